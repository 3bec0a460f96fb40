#include "Base/Utf8.h"

#include <cstdint>
#include <cstring>

namespace omString::utf8 {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Bytes from p that are all below 0x80, checked eight at a time.
inline std::size_t asciiPrefix(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & kHighBits) {
            break;
        }
    }
    while (i < n && p[i] < 0x80) {
        ++i;
    }
    return i;
}

constexpr std::uint64_t kUnitHighBits = 0xFF80FF80FF80FF80ull;

// Units from p that are all below 0x80, checked four at a time.
inline std::size_t asciiPrefix(const char16_t* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & kUnitHighBits) {
            break;
        }
    }
    while (i < n && p[i] < 0x80) {
        ++i;
    }
    return i;
}

inline bool isTrail(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

}  // namespace

int decodeOne(const unsigned char* p, const unsigned char* end, char32_t& cp) {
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

std::size_t measureUtf16(const char* bytes, std::size_t n, bool& wellFormed) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const auto* end = p + n;
    wellFormed = true;
    std::size_t units = 0;
    while (p < end) {
        const std::size_t ascii = asciiPrefix(p, static_cast<std::size_t>(end - p));
        units += ascii;
        p += ascii;
        if (p == end) {
            break;
        }
        char32_t cp;
        const int r = decodeOne(p, end, cp);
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

void decodeToUtf16(const char* bytes, std::size_t n, char16_t* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const auto* end = p + n;
    while (p < end) {
        const std::size_t ascii = asciiPrefix(p, static_cast<std::size_t>(end - p));
        for (std::size_t i = 0; i < ascii; ++i) {
            out[i] = p[i];
        }
        out += ascii;
        p += ascii;
        if (p == end) {
            break;
        }
        char32_t cp;
        const int r = decodeOne(p, end, cp);
        if (r < 0) {
            *out++ = 0xFFFD;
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
}

std::size_t measureUtf8(const char16_t* units, std::size_t n, bool& paired) {
    paired = true;
    std::size_t bytes = 0;
    std::size_t i = 0;
    while (i < n) {
        const std::size_t ascii = asciiPrefix(units + i, n - i);
        bytes += ascii;
        i += ascii;
        if (i == n) {
            break;
        }
        const char16_t u = units[i++];
        if (u < 0x800) {
            bytes += 2;
        } else if (u >= 0xD800 && u <= 0xDBFF && i < n && units[i] >= 0xDC00 && units[i] <= 0xDFFF) {
            bytes += 4;
            ++i;
        } else {
            if (u >= 0xD800 && u <= 0xDFFF) {
                paired = false;
            }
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

void encodeToUtf8(const char16_t* units, std::size_t n, char* out) {
    std::size_t i = 0;
    while (i < n) {
        const std::size_t ascii = asciiPrefix(units + i, n - i);
        for (std::size_t k = 0; k < ascii; ++k) {
            out[k] = static_cast<char>(units[i + k]);
        }
        out += ascii;
        i += ascii;
        if (i == n) {
            break;
        }
        char32_t cp = units[i++];
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (cp <= 0xDBFF && i < n && units[i] >= 0xDC00 && units[i] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (char32_t(units[i]) - 0xDC00);
                ++i;
            } else {
                cp = 0xFFFD;
            }
        }
        out += encodeOne(cp, out);
    }
}

}  // namespace omString::utf8
