#include "Base/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace omString::utf8 {

namespace {

inline bool isTrail(unsigned char b) {
    return (b & 0xC0) == 0x80;
}
inline bool isHigh(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
inline bool isLow(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}
inline bool isSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDFFF;
}

// ASCII runs are the common case in every text of the program; they are scanned, widened and
// narrowed 16 elements at a time.

// Bytes from p that are all below 0x80.
inline std::size_t asciiPrefix(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i < n && i < 8; ++i) {  // short runs are common: no vector load for them
        if (p[i] >= 0x80) {
            return i;
        }
    }
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        if (_mm_movemask_epi8(v) != 0) {
            break;
        }
    }
#endif
    while (i < n && p[i] < 0x80) {
        ++i;
    }
    return i;
}

// Units from p that are all below 0x80.
inline std::size_t asciiPrefix(const char16_t* p, std::size_t n) {
    std::size_t i = 0;
    for (; i < n && i < 8; ++i) {  // short runs are common: no vector load for them
        if (p[i] >= 0x80) {
            return i;
        }
    }
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (; i + 32 <= n; i += 32) {
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16)));
        const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 24)));
        const __m128i bits = _mm_and_si128(_mm_or_si128(a, b), high);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(bits, _mm_setzero_si128())) != 0xFFFF) {
            break;
        }
    }
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8));
        const __m128i bits = _mm_and_si128(_mm_or_si128(a, b), high);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(bits, _mm_setzero_si128())) != 0xFFFF) {
            break;
        }
    }
#endif
    while (i < n && p[i] < 0x80) {
        ++i;
    }
    return i;
}

#if defined(__SSE2__)
// For a block of 16 elements at p whose non-ASCII ones are the bits of mask: moves p and out past
// the ASCII prefix, and marks the element after the block's last non-ASCII one as where whole
// blocks may start again.
template <class In, class Out>
inline void passAsciiPrefix(unsigned mask, In*& p, Out*& out, In*& scalarUntil) {
    const unsigned ascii = unsigned(__builtin_ctz(mask));
    scalarUntil = p + 32 - __builtin_clz(mask);
    out += ascii;
    p += ascii;
}
#endif

// The sequence at p (p < end) as decodeOne answers it; inlined into the conversion loops.
[[gnu::always_inline]] inline int decodeSequence(const unsigned char* p, const unsigned char* end, char32_t& cp) {
    const unsigned char b0 = p[0];
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    // Length and the allowed range of the second byte, per lead byte.
    int len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0) {
            lo = 0xA0;
        } else if (b0 == 0xED) {
            hi = 0x9F;
        }
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) {
            lo = 0x90;
        } else if (b0 == 0xF4) {
            hi = 0x8F;
        }
    } else {
        return -1;
    }
    const std::ptrdiff_t avail = end - p;
    if (avail < 2 || p[1] < lo || p[1] > hi) {
        return -1;
    }
    char32_t c = b0 & (0x7F >> len);
    c = (c << 6) | (p[1] & 0x3F);
    for (int k = 2; k < len; ++k) {
        if (k >= avail || !isTrail(p[k])) {
            return -k;
        }
        c = (c << 6) | (p[k] & 0x3F);
    }
    cp = c;
    return len;
}

}  // namespace

int decodeOne(const unsigned char* p, const unsigned char* end, char32_t& cp) {
    return decodeSequence(p, end, cp);
}

std::size_t measureUtf16(const char* bytes, std::size_t n, bool& wellFormed) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const auto* end = p + n;
    wellFormed = true;
    std::size_t units = 0;
    while (p < end) {
        if (*p < 0x80) {
            const std::size_t ascii = asciiPrefix(p, static_cast<std::size_t>(end - p));
            units += ascii;
            p += ascii;
            continue;
        }
        char32_t cp;
        const int r = decodeSequence(p, end, cp);
        if (r > 0) {
            units += cp >= 0x10000 ? 2 : 1;
            p += r;
        } else {
            wellFormed = false;
            ++units;
            p += -r;
        }
    }
    return units;
}

std::size_t decodeToUtf16(const char* bytes, std::size_t n, char16_t* out, std::size_t room, bool& wellFormed) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const auto* const end = p + n;
    char16_t* const start = out;
    char16_t* const outEnd = out + room;
    // Up to here ASCII is copied byte by byte: the last block held other characters after it.
    const unsigned char* scalarUntil = p;
    bool ok = true;
    while (p < end) {
        const unsigned char b0 = *p;
        if (b0 < 0x80) {
#if defined(__SSE2__)
            // ASCII 16 bytes at a time. All 16 are widened even when only a prefix is ASCII, where
            // out has room for them; the rest is overwritten by the characters that follow.
            if (p >= scalarUntil && end - p >= 16 && outEnd - out >= 16) {
                const __m128i zero = _mm_setzero_si128();
                std::ptrdiff_t limit = std::min(end - p, outEnd - out);
                // Long ASCII runs 64 bytes at a time, one test for all four blocks; a group with other
                // bytes in it is left to the block loop below.
                for (; limit >= 64; limit -= 64) {
                    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
                    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
                    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
                    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0) {
                        break;
                    }
                    auto* o = reinterpret_cast<__m128i*>(out);
                    _mm_storeu_si128(o, _mm_unpacklo_epi8(a, zero));
                    _mm_storeu_si128(o + 1, _mm_unpackhi_epi8(a, zero));
                    _mm_storeu_si128(o + 2, _mm_unpacklo_epi8(b, zero));
                    _mm_storeu_si128(o + 3, _mm_unpackhi_epi8(b, zero));
                    _mm_storeu_si128(o + 4, _mm_unpacklo_epi8(c, zero));
                    _mm_storeu_si128(o + 5, _mm_unpackhi_epi8(c, zero));
                    _mm_storeu_si128(o + 6, _mm_unpacklo_epi8(d, zero));
                    _mm_storeu_si128(o + 7, _mm_unpackhi_epi8(d, zero));
                    p += 64;
                    out += 64;
                }
                for (std::ptrdiff_t blocks = limit / 16; blocks > 0; --blocks) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, zero));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, zero));
                    const unsigned mask = unsigned(_mm_movemask_epi8(v));
                    if (mask != 0) {
                        passAsciiPrefix(mask, p, out, scalarUntil);
                        break;
                    }
                    out += 16;
                    p += 16;
                }
                continue;
            }
#endif
            *out++ = b0;
            ++p;
            continue;
        }
        // The two-, three- and four-byte forms decoded here; ill-formed input by decodeSequence.
        const std::ptrdiff_t avail = end - p;
        if (b0 >= 0xE0 && b0 <= 0xEF) {
            if (avail >= 3) {
                const unsigned char b1 = p[1], b2 = p[2];
                const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
                const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
                if (b1 >= lo && b1 <= hi && isTrail(b2)) {
                    *out++ = static_cast<char16_t>(((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
                    p += 3;
                    continue;
                }
            }
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            if (avail >= 2 && isTrail(p[1])) {
                *out++ = static_cast<char16_t>(((b0 & 0x1F) << 6) | (p[1] & 0x3F));
                p += 2;
                continue;
            }
        } else if (b0 >= 0xF0 && b0 <= 0xF4 && avail >= 4) {
            const unsigned char b1 = p[1];
            const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
            const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
            if (b1 >= lo && b1 <= hi && isTrail(p[2]) && isTrail(p[3])) {
                const char32_t cp = ((char32_t(b0) & 0x07) << 18) | ((char32_t(b1) & 0x3F) << 12) |
                                    ((char32_t(p[2]) & 0x3F) << 6) | (char32_t(p[3]) & 0x3F);
                out[0] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
                out[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
                out += 2;
                p += 4;
                continue;
            }
        }
        char32_t cp;
        const int r = decodeSequence(p, end, cp);
        if (r < 0) {
            *out++ = 0xFFFD;
            ok = false;
            p += -r;
        } else if (cp >= 0x10000) {
            cp -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
            p += r;
        } else {
            *out++ = static_cast<char16_t>(cp);
            p += r;
        }
    }
    wellFormed = ok;
    return std::size_t(out - start);
}

std::size_t measureUtf8(const char16_t* units, std::size_t n, bool& paired) {
    paired = true;
    std::size_t bytes = 0;
    std::size_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        // Eight units at a time: one byte each, one more from U+0080, another from U+0800, and a
        // surrogate pair 4 bytes. Blocks with an unpaired surrogate go one unit at a time.
        if (i + 8 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
            const __m128i zero = _mm_setzero_si128();
            if (units[i] < 0x80 &&
                _mm_movemask_epi8(_mm_cmpeq_epi16(
                    _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))), zero)) == 0xFFFF) {
                const std::size_t run = asciiPrefix(units + i, n - i);
                bytes += run;
                i += run;
                continue;
            }
            // Bytes per lane: 3, less one below U+0800, less one more below U+0080, and one less for
            // each half of a surrogate pair (4 bytes for the two).
            const __m128i top9 = _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80)));
            const __m128i top5 = _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800)));
            const __m128i surrogate = _mm_cmpeq_epi16(top5, _mm_set1_epi16(static_cast<short>(0xD800)));
            __m128i perLane = _mm_add_epi16(
                _mm_set1_epi16(3), _mm_add_epi16(_mm_cmpeq_epi16(top9, zero), _mm_cmpeq_epi16(top5, zero)));
            unsigned lanes = 8;
            bool blockOk = true;
            if (_mm_movemask_epi8(surrogate) != 0) {
                const __m128i top6 = _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFC00)));
                unsigned high = unsigned(
                    _mm_movemask_epi8(_mm_cmpeq_epi16(top6, _mm_set1_epi16(static_cast<short>(0xD800)))));
                const unsigned low = unsigned(
                    _mm_movemask_epi8(_mm_cmpeq_epi16(top6, _mm_set1_epi16(static_cast<short>(0xDC00)))));
                perLane = _mm_add_epi16(perLane, surrogate);
                if (high & 0xC000) {  // a pair across the block's end: leave its high half for later
                    high &= 0x3FFF;
                    lanes = 7;
                    perLane = _mm_and_si128(perLane, _mm_set_epi16(0, -1, -1, -1, -1, -1, -1, -1));
                }
                blockOk = ((high << 2) & 0xFFFF) == low;
            }
            if (blockOk) {
                __m128i sum = _mm_madd_epi16(perLane, _mm_set1_epi16(1));
                sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
                sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
                bytes += std::size_t(_mm_cvtsi128_si32(sum));
                i += lanes;
                continue;
            }
        }
#endif
        const char16_t u = units[i++];
        if (u < 0x80) {
            bytes += 1;
        } else if (u < 0x800) {
            bytes += 2;
        } else if (!isSurrogate(u)) {
            bytes += 3;
        } else if (isHigh(u) && i < n && isLow(units[i])) {
            bytes += 4;
            ++i;
        } else {
            paired = false;
            bytes += 3;
        }
    }
    return bytes;
}

int encodeOne(char32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

std::size_t encodeToUtf8(const char16_t* units, std::size_t n, char* out, std::size_t room, bool& paired) {
    const char16_t* p = units;
    const char16_t* const end = units + n;
    char* const start = out;
    char* const outEnd = out + room;
    // Up to here ASCII is copied unit by unit: the last block held other characters after it.
    const char16_t* scalarUntil = p;
    bool ok = true;
    while (p < end) {
        char32_t cp = *p;
        if (cp < 0x80) {
#if defined(__SSE2__)
            // ASCII 16 units at a time, all 16 narrowed where out has room for them; what follows
            // the ASCII prefix is overwritten by the characters after it.
            if (p >= scalarUntil && end - p >= 16 && outEnd - out >= 16) {
                const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
                const __m128i zero = _mm_setzero_si128();
                for (std::ptrdiff_t blocks = std::min(end - p, outEnd - out) / 16; blocks > 0; --blocks) {
                    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a, b));
                    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), high), zero)) !=
                        0xFFFF) {
                        const unsigned nonAscii =
                            ~unsigned(_mm_movemask_epi8(
                                _mm_packs_epi16(_mm_cmpeq_epi16(_mm_and_si128(a, high), zero),
                                                _mm_cmpeq_epi16(_mm_and_si128(b, high), zero)))) &
                            0xFFFF;
                        passAsciiPrefix(nonAscii, p, out, scalarUntil);
                        break;
                    }
                    out += 16;
                    p += 16;
                }
                continue;
            }
#endif
            *out++ = static_cast<char>(cp);
            ++p;
            continue;
        }
        ++p;
        if (cp < 0x800) {
            out[0] = static_cast<char>(0xC0 | (cp >> 6));
            out[1] = static_cast<char>(0x80 | (cp & 0x3F));
            out += 2;
            continue;
        }
        if (isSurrogate(static_cast<char16_t>(cp))) {
            if (isHigh(static_cast<char16_t>(cp)) && p < end && isLow(*p)) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
                out[0] = static_cast<char>(0xF0 | (cp >> 18));
                out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                out[3] = static_cast<char>(0x80 | (cp & 0x3F));
                out += 4;
                continue;
            }
            cp = 0xFFFD;
            ok = false;
        }
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        out += 3;
    }
    paired = ok;
    return std::size_t(out - start);
}

}  // namespace omString::utf8
