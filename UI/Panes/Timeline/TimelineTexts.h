#pragma once
// The timeline's user-visible texts through the resource manager's localisation, the English text as
// the key; the key itself where no resource manager exists.

#include "Base/String.h"

omString::IString timelineText(const char16_t* english);
