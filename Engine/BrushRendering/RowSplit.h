#pragma once
// How the row drivers cut a row for the kernel table: the unaligned entries take the head and tail, the
// `_aligned` entries the 16-byte-aligned middle.

#include <cstddef>
#include <cstdint>

namespace npc {

// Cuts a row of n pixels at the 16-byte boundaries of its destination: the head up to the first
// boundary and the tail after the last go to f(k, false), the aligned middle (whole groups of 16 bytes)
// to f(k, true). A row that reaches no boundary is all head.
template <class F>
inline void splitRow(const void* dst, std::size_t n, std::size_t pixelBytes, F&& f) {
    if (n == 0) {
        return;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(dst);
    const std::size_t head = address % pixelBytes != 0 ? n : ((16 - address % 16) % 16) / pixelBytes;
    if (head >= n) {
        f(n, false);
        return;
    }
    const std::size_t tail = (n - head) % (16 / pixelBytes);
    const std::size_t middle = n - head - tail;
    if (head > 0) {
        f(head, false);
    }
    if (middle > 0) {
        f(middle, true);
    }
    if (tail > 0) {
        f(tail, false);
    }
}

}  // namespace npc
