#pragma once
// One 128-pixel page row as 128 bits, bit u for column u: the seed fill's and the magic wand's page walks
// both work on these.

#include <cstdint>

namespace page_row_bits {

using Bits = unsigned __int128;

inline Bits bit(int32_t u) {
    return Bits{1} << u;
}

// The lowest and highest set column; bits must not be zero.
inline int32_t lowest(Bits bits) {
    const uint64_t low = static_cast<uint64_t>(bits);
    return low != 0 ? __builtin_ctzll(low) : 64 + __builtin_ctzll(static_cast<uint64_t>(bits >> 64));
}

inline int32_t highest(Bits bits) {
    const uint64_t high = static_cast<uint64_t>(bits >> 64);
    return high != 0 ? 127 - __builtin_clzll(high) : 63 - __builtin_clzll(static_cast<uint64_t>(bits));
}

}  // namespace page_row_bits
