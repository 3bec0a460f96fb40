#pragma once
// Allocation hooks for the curve kernel: counting_alloc/counting_release count the blocks handed out,
// for benchmarks that report heap allocations per call; tracking_alloc/tracking_release follow the live
// bytes and their peak, for benchmarks that report memory. Install a pair with og_set_alloc_hooks.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <unordered_map>

#include "CurveKernel/Objects/OgHooks.h"

inline long s_allocations = 0;

inline void* counting_alloc(size_t bytes) {
    ++s_allocations;
    return og_checked_malloc(bytes);
}

inline void counting_release(void** p, size_t) {
    std::free(*p);
    *p = nullptr;
}

inline std::unordered_map<void*, size_t> s_live_blocks;
inline size_t s_live_bytes = 0;
inline size_t s_peak_bytes = 0;

inline void* tracking_alloc(size_t bytes) {
    void* p = std::malloc(bytes != 0 ? bytes : 1);
    s_live_blocks[p] = bytes;
    s_live_bytes += bytes;
    s_peak_bytes = std::max(s_peak_bytes, s_live_bytes);
    return p;
}

inline void tracking_release(void** p, size_t) {
    if (*p == nullptr) {
        return;
    }
    s_live_bytes -= s_live_blocks[*p];
    s_live_blocks.erase(*p);
    std::free(*p);
    *p = nullptr;
}
