#pragma once
// Language identifiers and locale information, in place of the system's national-language support.
//
// A language identifier is 16 bits: the low 10 the primary language, the high 6 the sublanguage;
// 1033 (0x0409) is English (United States). The layer knows the languages of its own table (the
// program's user-interface languages and their regional variants); every other identifier has no
// information. Names come from Qt's locale data, so they are Qt's words, not another system's.

#include <string>
#include <vector>

#include "native/Types.h"

namespace native {

using LANGID = std::uint16_t;
using LCID = DWORD;  // a language identifier in the low 16 bits
using LCTYPE = DWORD;

// The kinds of locale information asked for.
inline constexpr LCTYPE LOCALE_SLANGUAGE = 2;            // display name, in the language itself
inline constexpr LCTYPE LOCALE_SENGLANGUAGE = 0x1001;    // English name of the language
inline constexpr LCTYPE LOCALE_SENGCOUNTRY = 0x1002;     // English name of the country
inline constexpr LCTYPE LOCALE_SISO639LANGNAME = 0x59;   // "fr"
inline constexpr LCTYPE LOCALE_SISO3166CTRYNAME = 0x5A;  // "CA"

constexpr LANGID PRIMARYLANGID(LANGID id) {
    return static_cast<LANGID>(id & 0x3FF);
}
constexpr LANGID SUBLANGID(LANGID id) {
    return static_cast<LANGID>(id >> 10);
}
constexpr LANGID MAKELANGID(LANGID primary, LANGID sublanguage) {
    return static_cast<LANGID>((sublanguage << 10) | primary);
}

// The user's interface language: the first of Qt's system UI languages that the table knows,
// else 1033.
LANGID GetUserDefaultUILanguage();

// The information of that type for the language, with its terminating NUL, into buffer. With size 0
// nothing is written and the size it needs (NUL included) is returned. 0 when the language or type
// is unknown or the buffer is too small.
int GetLocaleInfo(LCID locale, LCTYPE type, char16_t* buffer, int size);

// The identifier for a list of language tags ("fr-CA", "zh-Hant-TW", "de"), best first: the first
// tag whose language and country the table holds; else the first tag whose language it holds, as
// that language's main variant; else 0.
LANGID languageIdForTags(const std::vector<std::string>& tags);

}  // namespace native
