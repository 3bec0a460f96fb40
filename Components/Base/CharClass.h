#pragma once
// Character tests and case mappings for 8-bit characters and UTF-16 code units, and the
// converters between UTF-16 and UTF-32.
//
// 8-bit tests take an int holding a byte (taken as unsigned) and use the C runtime's single-byte
// classification of the calling thread's locale. UTF-16 tests take one code unit and use the wide
// classification, widened by the table `extraSymbolChars`, whose symbols count as letters, graphic
// and printable characters and not as punctuation.

#include <cstdint>

namespace omString {

// 178 UTF-16 symbol units in ascending order, ended by 0.
extern const char16_t extraSymbolChars[179];

bool isAlnum(int c);
bool isAlpha(int c);
bool isCntrl(int c);
bool isDigit(int c);
bool isGraph(int c);
bool isLower(int c);
bool isPrint(int c);
bool isPunct(int c);
bool isSpace(int c);
bool isUpper(int c);
bool isXDigit(int c);
int toLower(int c);
int toUpper(int c);
inline bool isAscii(int c) {
    return static_cast<unsigned char>(c) < 0x80;
}
inline bool isNewline(int c) {
    return c == '\n' || c == '\r';
}
inline bool isTab(int c) {
    return c == '\t';
}
inline bool isExtraSymbol(int) {
    return false;
}
// True when every byte of the NUL-terminated text is below 0x80; a null pointer gives true.
bool isAscii(const char* text);

bool isExtraSymbol(char16_t u);
bool isAlnum(char16_t u);
bool isAlpha(char16_t u);
bool isCntrl(char16_t u);
bool isDigit(char16_t u);
bool isGraph(char16_t u);
bool isLower(char16_t u);
bool isPrint(char16_t u);
bool isPunct(char16_t u);
bool isSpace(char16_t u);
bool isUpper(char16_t u);
bool isXDigit(char16_t u);
char16_t toLower(char16_t u);
char16_t toUpper(char16_t u);
inline bool isAscii(char16_t u) {
    return u < 128;
}
inline bool isNewline(char16_t u) {
    return u == u'\n' || u == u'\r';
}
inline bool isTab(char16_t u) {
    return u == u'\t';
}

// Decodes UTF-16 from [in, inEnd) into code points at [out, outEnd), advancing both cursors;
// count receives the number of code points written. A high surrogate as the last unit stops the
// conversion (more input needed). Unpaired surrogates stop a strict conversion and pass through
// a lenient one. Returns true when the whole input was consumed.
bool utf16ToUtf32(const char16_t*& in, const char16_t* inEnd, char32_t*& out, char32_t* outEnd, int& count,
                  bool strict);

// Encodes code points from [in, inEnd) as UTF-16 into [out, outEnd); count receives the units
// written. Surrogate values end a strict conversion and become U+FFFD in a lenient one; values
// above U+10FFFF are skipped (strict, result false) or become U+FFFD. Returns true when every code
// point was written. The cursors are not advanced.
bool utf32ToUtf16(const char32_t* in, const char32_t* inEnd, char16_t* out, char16_t* outEnd, int& count,
                  bool strict);

}  // namespace omString
