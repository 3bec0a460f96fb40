#pragma once
// Allocation hooks for the curve kernel that count the blocks handed out, for benchmarks that report
// heap allocations per call. Install with og_set_alloc_hooks(counting_alloc, counting_release).
#include <cstddef>
#include <cstdlib>

#include "CurveKernel/OgHooks.h"

inline long s_allocations = 0;

inline void* counting_alloc(size_t bytes) {
    ++s_allocations;
    return og_checked_malloc(bytes);
}

inline void counting_release(void** p, size_t) {
    std::free(*p);
    *p = nullptr;
}
