#pragma once
// The fixed texts of the document dialogs, looked up in the string table under their English text.

#include <QString>

#include "Base/String.h"

omString::IString localizedText(const omString::IString& key);
QString localizedQString(const char* key);
