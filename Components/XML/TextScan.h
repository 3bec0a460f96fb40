#pragma once
// Internal to the XML library: a small scanf over UTF-16 text with the "C" number conventions, for
// the value text forms and the preference file.

#include <cstdint>

#include "Base/String.h"

namespace omXML::detail {

// Runs format over text the way swscanf does in the "C" locale and answers the number of fields
// stored, or -1 when the text ends (or holds only white space) before the first conversion.
// Conversions: "%d" (int32_t*, an optional width as in "%4d"), "%u" (uint32_t*), "%f" (float*),
// "%lc" (char16_t*, no white space skipped). Any other format character must match the text
// exactly. Integers beyond 32 bits read as the nearest end of the range.
int scanText(const omString::IString& text, const char* format, ...);

// strtod and strtof in the "C" locale over the ASCII start of units; *consumed receives the number
// of units read (0 when there is no number).
double parseCDouble(const char16_t* units, int count, int* consumed);
float parseCFloat(const char16_t* units, int count, int* consumed);

// ASCII text (for example a number formatted by std::to_chars) as UTF-16, cut to maxUnits units.
omString::IString asciiText(const char* text, int length, int maxUnits);

}  // namespace omXML::detail
