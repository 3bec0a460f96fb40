#pragma once
// The foundation's UTF-8 codec between 8-bit text and UTF-16 units.
//
// Well-formed UTF-8 follows Unicode's table of well-formed byte sequences: no overlong forms, no
// surrogates, nothing above U+10FFFF. Where a conversion replaces bad input, each maximal subpart
// of an ill-formed sequence becomes one U+FFFD, and an unpaired surrogate unit becomes EF BF BD.
// Conversions go in one pass into a buffer of the worst-case size; the measuring functions give the
// exact size where that would be too large.

#include <cstddef>
#include <string>

namespace omString::utf8 {

// Decodes the sequence at p (p < end). Returns its length (1 to 4) and sets cp, or returns minus
// the length of the maximal subpart when the bytes start no well-formed sequence.
int decodeOne(const unsigned char* p, const unsigned char* end, char32_t& cp);

// Number of UTF-16 units that n bytes decode to, each ill-formed subpart counted as one U+FFFD;
// wellFormed tells whether there was none.
std::size_t measureUtf16(const char* bytes, std::size_t n, bool& wellFormed);
// Decodes n bytes into out in one pass and returns the number of units written. out has room for
// `room` units, at least measureUtf16's count; n always suffices (no byte yields more than one unit).
// Units beyond the result may be overwritten. wellFormed tells whether no ill-formed subpart was
// replaced.
std::size_t decodeToUtf16(const char* bytes, std::size_t n, char16_t* out, std::size_t room, bool& wellFormed);
// decodeToUtf16 into a string of `room` units that is then cut to the units written. Where the standard
// library allows it, the string's memory is not zero-filled before the decoder writes it.
void decodeIntoString(const char* bytes, std::size_t n, std::size_t room, std::u16string& out, bool& wellFormed);

// Number of bytes that n units encode to, an unpaired surrogate counted as the 3 bytes of U+FFFD;
// paired tells whether every surrogate was paired.
std::size_t measureUtf8(const char16_t* units, std::size_t n, bool& paired);
// Encodes n units into out in one pass and returns the number of bytes written. out has room for
// `room` bytes, at least measureUtf8's count; 3 * n always suffice. Bytes beyond the result may be
// overwritten. paired tells whether every surrogate was paired.
std::size_t encodeToUtf8(const char16_t* units, std::size_t n, char* out, std::size_t room, bool& paired);

// Writes one code point (at most U+10FFFF, not a surrogate) as UTF-8; returns the byte count.
int encodeOne(char32_t cp, char* out);

}  // namespace omString::utf8
