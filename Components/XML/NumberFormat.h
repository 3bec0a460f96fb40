#pragma once
// The text of numbers in dialogs and fields: fixed decimals, percent, degrees and byte sizes.
//
// Numbers take the "C" form (a full stop before the decimals) unless the user's locale is asked for;
// then only the calling thread formats in the user's numeric conventions for the length of the call.
// The process locale is never switched, so no other thread ever writes a decimal comma into a file.

#include <cstdint>

#include "Base/String.h"

struct omNumberFormat {
    enum Kind : std::int32_t {
        kPlain = 0,
        kPercent = 1,   // "%" appended
        kDegrees = 2,   // "°" appended
        kByteSize = 3,  // formatByteSize; the other fields are ignored
    };

    std::int32_t kind = kPlain;
    std::int32_t decimals = 0;
    // Trailing zeros of the decimals go, and the separator with them when no decimal is left
    // ("12.500" becomes "12.5", "3.000" becomes "3").
    bool trimZeros = false;

    static omString::IString format(const omNumberFormat& record, double value, bool userLocale);
    // "%.*f" with decimals.
    static omString::IString formatFixed(double value, std::int32_t decimals, bool userLocale);
    // The value rounded to whole bytes, in bytes below 1024 ("532 bytes"), otherwise in KB, MB, GB,
    // TB, PB or EB (powers of 1024) with three significant digits, truncated ("1.50 KB", "22.9 KB",
    // "1000 bytes" but "0.97 MB" for 1000 KB and more); empty for a negative or unrepresentable value.
    static omString::IString formatByteSize(double value);

    // Reads the number at the start of the text, as strtod does (leading blanks, sign, decimals,
    // exponent; the rest of the text is left); *out gets it, or 0 when the text starts with no number.
    // True when at least one character was read.
    static bool parseLeading(const omString::IString& text, double* out, bool userLocale);
};
