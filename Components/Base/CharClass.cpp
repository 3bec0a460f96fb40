/*
 * Classifies and maps bytes through the C runtime's narrow functions and UTF-16 units through its
 * wide ones, and converts between UTF-16 and UTF-32. The wide tests for alphanumeric, letter,
 * graphic, printable and punctuation also consult a sorted symbol table through isExtraSymbol.
 * Both converters check for room before they write and return false when they stop early, with
 * count giving what that call wrote.
 */
#include "Base/CharClass.h"

#include <algorithm>
#include <cctype>
#include <cwctype>

namespace omString {

// Must stay in ascending order with 178 entries before the closing 0: isExtraSymbol searches by
// halving and has that length written into it.
const char16_t extraSymbolChars[179] = {
    0x2103, 0x2116, 0x2121, 0x2190, 0x2191, 0x2192, 0x2193, 0x21D2, 0x21D4, 0x2200, 0x2202, 0x2203, 0x2207,
    0x2208, 0x220B, 0x2211, 0x221A, 0x221D, 0x221E, 0x221F, 0x2220, 0x2225, 0x2227, 0x2228, 0x2229, 0x222A,
    0x222B, 0x222C, 0x222E, 0x2234, 0x2235, 0x223D, 0x2252, 0x2260, 0x2261, 0x2266, 0x2267, 0x226A, 0x226B,
    0x2282, 0x2283, 0x2286, 0x2287, 0x22A5, 0x22BF, 0x2312, 0x2460, 0x2461, 0x2462, 0x2463, 0x2464, 0x2465,
    0x2466, 0x2467, 0x2468, 0x2469, 0x246A, 0x246B, 0x246C, 0x246D, 0x246E, 0x246F, 0x2470, 0x2471, 0x2472,
    0x2473, 0x2500, 0x2501, 0x2502, 0x2503, 0x250C, 0x250F, 0x2510, 0x2513, 0x2514, 0x2517, 0x2518, 0x251B,
    0x251C, 0x251D, 0x2520, 0x2523, 0x2524, 0x2525, 0x2528, 0x252B, 0x252C, 0x252F, 0x2530, 0x2533, 0x2534,
    0x2537, 0x2538, 0x253B, 0x253C, 0x253F, 0x2542, 0x254B, 0x25A0, 0x25A1, 0x25B2, 0x25B3, 0x25BC, 0x25BD,
    0x25C6, 0x25C7, 0x25CB, 0x25CE, 0x25CF, 0x25EF, 0x2605, 0x2606, 0x2640, 0x2642, 0x266A, 0x266D, 0x266F,
    0x3005, 0x3012, 0x3013, 0x309B, 0x309C, 0x309D, 0x309E, 0x30FC, 0x30FD, 0x30FE, 0x3231, 0x3232, 0x3239,
    0x32A4, 0x32A5, 0x32A6, 0x32A7, 0x32A8, 0x3303, 0x330D, 0x3314, 0x3318, 0x3322, 0x3323, 0x3326, 0x3327,
    0x332B, 0x3336, 0x333B, 0x3349, 0x334A, 0x334D, 0x3351, 0x3357, 0x337B, 0x337C, 0x337D, 0x337E, 0x338E,
    0x338F, 0x339C, 0x339D, 0x339E, 0x33A1, 0x33C4, 0x33CD, 0xFF04, 0xFF0B, 0xFF1C, 0xFF1D, 0xFF1E, 0xFF3E,
    0xFF40, 0xFF5C, 0xFF5E, 0xFFE0, 0xFFE1, 0xFFE2, 0xFFE3, 0xFFE4, 0xFFE5, 0,
};

namespace {

// The runtime's tests are undefined for negative values other than EOF, and a signed char above
// 0x7F arrives negative: -23 becomes 233 here.
inline unsigned char byteOf(int c) {
    return static_cast<unsigned char>(c);
}
inline wint_t wideOf(char16_t u) {
    return static_cast<wint_t>(u);
}

}  // namespace

bool isAlnum(int c) {
    return std::isalnum(byteOf(c)) != 0;
}
bool isAlpha(int c) {
    return isAlnum(c) && !isDigit(c);
}
bool isCntrl(int c) {
    return std::iscntrl(byteOf(c)) != 0;
}
bool isDigit(int c) {
    return std::isdigit(byteOf(c)) != 0;
}
bool isGraph(int c) {
    return std::isgraph(byteOf(c)) != 0;
}
bool isLower(int c) {
    return std::islower(byteOf(c)) != 0;
}
bool isPrint(int c) {
    return std::isprint(byteOf(c)) != 0;
}
bool isPunct(int c) {
    return std::ispunct(byteOf(c)) != 0;
}
bool isSpace(int c) {
    return std::isspace(byteOf(c)) != 0;
}
bool isUpper(int c) {
    return std::isupper(byteOf(c)) != 0;
}
bool isXDigit(int c) {
    return std::isxdigit(byteOf(c)) != 0;
}
// The result is a byte value from 0 to 255, even for a negative argument.
int toLower(int c) {
    return std::tolower(byteOf(c));
}
int toUpper(int c) {
    return std::toupper(byteOf(c));
}

bool isAscii(const char* text) {
    if (!text) {
        return true;
    }
    for (; *text; ++text) {
        // Without the cast, a signed char with its top bit set would be negative and pass as
        // ASCII.
        if (static_cast<unsigned char>(*text) >= 0x80) {
            return false;
        }
    }
    return true;
}

// The table is sorted, so a binary search gives the same answer as walking it up to the first
// greater entry.
bool isExtraSymbol(char16_t u) {
    constexpr const char16_t* first = extraSymbolChars;
    // Stops short of the closing 0, which would break the ascending order the search relies on.
    constexpr const char16_t* last = extraSymbolChars + 178;
    if (u < first[0] || u > last[-1]) {
        return false;
    }
    return std::binary_search(first, last, u);
}

bool isAlnum(char16_t u) {
    return std::iswalnum(wideOf(u)) != 0 || isExtraSymbol(u);
}
// Extra symbols get in through isAlnum, so they count as letters unless iswdigit accepts them.
bool isAlpha(char16_t u) {
    return isAlnum(u) && std::iswdigit(wideOf(u)) == 0;
}
bool isCntrl(char16_t u) {
    return std::iswcntrl(wideOf(u)) != 0;
}
bool isDigit(char16_t u) {
    return std::iswdigit(wideOf(u)) != 0;
}
bool isGraph(char16_t u) {
    return std::iswgraph(wideOf(u)) != 0 || isExtraSymbol(u);
}
bool isLower(char16_t u) {
    return std::iswlower(wideOf(u)) != 0;
}
bool isPrint(char16_t u) {
    return !isTab(u) && (std::iswprint(wideOf(u)) != 0 || isExtraSymbol(u));
}
// Extra symbols already pass isAlnum, so they are taken out here even where the runtime calls them
// punctuation.
bool isPunct(char16_t u) {
    return std::iswpunct(wideOf(u)) != 0 && !isExtraSymbol(u);
}
bool isSpace(char16_t u) {
    return std::iswspace(wideOf(u)) != 0;
}
bool isUpper(char16_t u) {
    return std::iswupper(wideOf(u)) != 0;
}
bool isXDigit(char16_t u) {
    return std::iswxdigit(wideOf(u)) != 0;
}
char16_t toLower(char16_t u) {
    return static_cast<char16_t>(std::towlower(wideOf(u)));
}
char16_t toUpper(char16_t u) {
    return static_cast<char16_t>(std::towupper(wideOf(u)));
}

namespace {

inline bool isHighSurrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
inline bool isLowSurrogate(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

bool utf16ToUtf32(const char16_t*& in, const char16_t* inEnd, char32_t*& out, char32_t* outEnd, int& count,
                  bool strict) {
    count = 0;
    // Both cursors move only when a code point is written, so on false the input cursor stands at
    // the first unit not converted and the caller can resume there with more input or room.
    while (in < inEnd) {
        char32_t u = *in;
        int used = 1;
        if (isHighSurrogate(u)) {
            // Tested before in[1] is read, and it stops a lenient conversion too.
            if (in + 1 == inEnd) {
                return false;  // the low half has not arrived yet
            }
            if (isLowSurrogate(in[1])) {
                // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                u = 0x10000 + ((u - 0xD800) << 10) + (char32_t(in[1]) - 0xDC00);
                used = 2;
            } else if (strict) {
                return false;
            }
        } else if (isLowSurrogate(u) && strict) {
            return false;
        }
        if (out >= outEnd) {
            return false;
        }
        *out++ = u;
        in += used;
        ++count;
    }
    return true;
}

bool utf32ToUtf16(const char32_t* in, const char32_t* inEnd, char16_t* out, char16_t* outEnd, int& count,
                  bool strict) {
    count = 0;
    bool result = true;
    for (; in < inEnd; ++in) {
        if (out >= outEnd) {
            return false;
        }
        char32_t c = *in;
        if (c <= 0xFFFF) {
            if (c >= 0xD800 && c <= 0xDFFF) {
                if (strict) {
                    return false;
                }
                c = 0xFFFD;
            }
            *out++ = static_cast<char16_t>(c);
            ++count;
        } else if (c <= 0x10FFFF) {
            // Asks for room for the whole pair, so half a pair is never written.
            if (outEnd - out < 2) {
                return false;
            }
            // 0x1F600 leaves 0xF600; its upper ten bits 0x3D and lower ten 0x200 give D83D DE00.
            c -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
            count += 2;
        } else if (strict) {
            // Unlike a surrogate, a value above the range is dropped and the conversion goes on,
            // with only the result telling of it.
            result = false;
        } else {
            *out++ = 0xFFFD;
            ++count;
        }
    }
    return result;
}

}  // namespace omString
