#pragma once
// The small windows' texts: looked up with the English text as key, the key itself while no resource
// manager is installed.

#include "Base/String.h"

omString::IString smallLocalized(const char16_t* key);
