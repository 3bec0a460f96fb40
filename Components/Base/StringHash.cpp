#include "Base/StringHash.h"

#include <bit>
#include <cstring>
#include <vector>

#include "Base/String.h"

namespace omString {

namespace detail {
extern const std::uint32_t kHashTables[4][256];
}

namespace {

const auto& S1 = detail::kHashTables[0];
const auto& S2 = detail::kHashTables[1];
const auto& S3 = detail::kHashTables[2];
const auto& S4 = detail::kHashTables[3];

// The four groups of the 15-position byte pattern, each combining its entries left to right.
inline std::uint32_t groupA(std::uint32_t x0, std::uint32_t x1, std::uint32_t x2) {
    return (x0 ^ x1) + x2;
}
inline std::uint32_t groupB(std::uint32_t y0, std::uint32_t y1, std::uint32_t y2, std::uint32_t y3) {
    return ((y0 - y1) + y2) ^ y3;
}
inline std::uint32_t groupC(std::uint32_t z0, std::uint32_t z1, std::uint32_t z2, std::uint32_t z3) {
    return ((z0 + z1) ^ z2) - z3;
}
inline std::uint32_t groupD(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2, std::uint32_t w3) {
    return ((w0 ^ w1) - w2) + w3;
}

// The table of each of the 15 positions.
constexpr const std::uint32_t* kByteTables[15] = {S2, S3, S4, S2, S3, S4, S1, S3, S4, S1, S2, S4, S1, S2, S3};

}  // namespace

std::uint32_t hashString(const char* text) {
    if (!text) {
        return 0;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    std::uint32_t h = 0;
    while (p[0]) {
        std::uint32_t v = S1[p[0]];
        if (!p[1]) {
            h ^= v;
            break;
        }
        v += S2[p[1]];
        if (!p[2]) {
            h ^= v;
            break;
        }
        v -= S3[p[2]];
        if (!p[3]) {
            h ^= v;
            break;
        }
        v ^= S4[p[3]];
        h ^= v;
        p += 4;
    }
    return h;
}

std::uint32_t hashBytesInto(std::uint32_t state, const void* bytes, std::int64_t length) {
    if (length <= 0) {
        return state;
    }
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (; length >= 15; length -= 15, p += 15) {
        state ^= groupA(S2[p[0]], S3[p[1]], S4[p[2]]);
        state ^= groupB(S2[p[3]], S3[p[4]], S4[p[5]], S1[p[6]]);
        state ^= groupC(S3[p[7]], S4[p[8]], S1[p[9]], S2[p[10]]);
        state ^= groupD(S4[p[11]], S1[p[12]], S2[p[13]], S3[p[14]]);
    }
    if (length > 0) {
        // The rest takes the last positions of the pattern; missing leading entries count as 0.
        std::uint32_t e[15] = {};
        const int first = 15 - static_cast<int>(length);
        for (int k = first; k < 15; ++k) {
            e[k] = kByteTables[k][p[k - first]];
        }
        state ^= groupA(e[0], e[1], e[2]);
        state ^= groupB(e[3], e[4], e[5], e[6]);
        state ^= groupC(e[7], e[8], e[9], e[10]);
        state ^= groupD(e[11], e[12], e[13], e[14]);
    }
    return state;
}

std::uint32_t hashWide(const char16_t* units, std::int64_t count) {
    if (count <= 0) {
        return 0;
    }
    if constexpr (std::endian::native == std::endian::little) {
        return hashBytes(units, count * 2);
    } else {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * 2);
        for (std::int64_t i = 0; i < count; ++i) {
            bytes[2 * i] = static_cast<unsigned char>(units[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<unsigned char>(units[i] >> 8);
        }
        return hashBytes(bytes.data(), count * 2);
    }
}

std::uint32_t hashWords(const std::uint32_t* values, std::int64_t count) {
    if (count <= 0) {
        return 0;
    }
    // The table of each of the 16 positions; it is indexed by the element's position in the whole
    // array, and its entry XOR the element's value is the position's entry.
    constexpr const std::uint32_t* kTables[16] = {S1, S2, S3, S4, S2, S3, S4, S1,
                                                  S3, S4, S1, S2, S4, S1, S2, S3};
    std::uint32_t state = 0;
    for (std::int64_t base = 0; base < count; base += 16) {
        // A final short run takes the last positions; missing leading entries count as 0.
        const std::int64_t run = count - base < 16 ? count - base : 16;
        const int first = 16 - static_cast<int>(run);
        std::uint32_t e[16] = {};
        for (int k = first; k < 16; ++k) {
            const std::int64_t i = base + (k - first);
            e[k] = kTables[k][i & 0xFF] ^ values[i];
        }
        state ^= groupD(e[0], e[1], e[2], e[3]);
        state ^= groupB(e[4], e[5], e[6], e[7]);
        state ^= groupC(e[8], e[9], e[10], e[11]);
        state ^= groupD(e[12], e[13], e[14], e[15]);
    }
    return state;
}

void HashAccumulator::flush() {
    m_state = hashBytesInto(m_state, m_buffer, std::int64_t(m_count) * 8);
    m_count = 0;
}

void HashAccumulator::add(const void* item8) {
    if (m_count == kItems) {
        flush();
    }
    std::memcpy(m_buffer + m_count * 8, item8, 8);
    ++m_count;
}

std::uint32_t CString::hash() const {
    return hashBytes(c_str(), length());
}

std::uint32_t IString::hash() const {
    return hashWide(c_str(), length());
}

}  // namespace omString
