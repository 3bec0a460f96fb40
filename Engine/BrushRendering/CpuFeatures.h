#pragma once
// What the processor reports it can do: the kernels choose between their plain and SSE2 forms by it.

namespace npc {

// The raw identification bits (leaf 1 and leaf 7, sub-leaf 0); no operating-system support test is
// made, since only the SSE2 flag is consulted. The last flag is never set.
struct CpuFeatures {
    bool mmx = false;     // leaf 1, EDX bit 23
    bool sse = false;     // leaf 1, EDX bit 25
    bool sse2 = false;    // leaf 1, EDX bit 26
    bool sse3 = false;    // leaf 1, ECX bit 0
    bool sse41 = false;   // leaf 1, ECX bit 19
    bool sse42 = false;   // leaf 1, ECX bit 20
    bool avx = false;     // leaf 1, ECX bit 28
    bool avx2 = false;    // leaf 7, EBX bit 5
    bool unused = false;  // always false
};

// The process-wide record, filled on the first call (once, whichever threads call first) and never
// refreshed.
const CpuFeatures& cpu_features();

}  // namespace npc
