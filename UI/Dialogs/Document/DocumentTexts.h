#pragma once
// The fixed texts of the document dialogs, looked up in the string table under their English text.

#include <QString>

#include "Base/String.h"

omString::IString localizedText(const omString::IString& key);
QString localizedQString(const char* key);
// The text with its first two "%S" replaced in order; the text is never a format of its own.
omString::IString fillPlaceholders(const omString::IString& text, const omString::IString& first,
                                   const omString::IString& second);
