#pragma once
// The om formatter: printf-style formatting into caller buffers, the engine behind
// CString::sprintf and IString::sprintf.
//
// One convention in 8-bit and wide formats alike: %s and %c take 8-bit text and an 8-bit character
// (read as UTF-8 when the output is wide), %S and %C take UTF-16 text and a UTF-16 unit (written as
// UTF-8 when the output is 8-bit). %hs and %hc are 8-bit too; %ls, %ws, %lc and %wc are UTF-16.
// Other conversions have their C meaning; %n is refused. Widths and precisions count output
// elements (bytes or UTF-16 units); a character is never split.
//
// The formats are never checked by the compiler (its printf checks would misread %S): a format is
// always a constant, and outside text is always an argument.

#include <cstdarg>
#include <string>

// Formats into buffer, which holds size elements. Returns the number of elements written (without
// the NUL) when that leaves at least two elements free, else -1: a result that fills size - 1
// elements counts as too long. The buffer contents are undefined after -1.
int omFormatV(char* buffer, unsigned size, const char* format, va_list args);
int omFormat(char* buffer, unsigned size, const char* format, ...);
int omFormatVW(char16_t* buffer, unsigned size, const char16_t* format, va_list args);
int omFormatW(char16_t* buffer, unsigned size, const char16_t* format, ...);

// Without the result rule: the length of the whole output (which may exceed the buffer; as much as
// fits is written and NUL-terminated when size is not 0), or -1 for a bad format.
int omFormatVRaw(char* buffer, unsigned size, const char* format, va_list args);
int omFormatVWRaw(char16_t* buffer, unsigned size, const char16_t* format, va_list args);

// The format with %s/%S and %c/%C swapped where a conversion carries at most a "-" flag, a width
// and a precision: the rewrite for a formatter whose wide formats read %s as UTF-16. A doubled
// percent sign is skipped; conversions with other flags, a * width or precision, or a length
// modifier keep their letters.
std::u16string omConvertWideFormat(const char16_t* format);
