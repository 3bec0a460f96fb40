#pragma once
// What the processor reports it can do: the kernels choose between their plain and SSE2 forms by it.

namespace npc {

// The identification bits (leaf 1 and leaf 7, sub-leaf 0). AVX and AVX2 count only where the
// operating system saves their registers (OSXSAVE set and XCR0 holding the SSE and AVX states), since
// an AVX instruction traps otherwise. The last flag is never set.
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

// What the identification instructions answered: the highest basic leaf, leaf 1's ECX and EDX, leaf
// 7's EBX and the extended control register XCR0 (read only when leaf 1 reports OSXSAVE).
struct CpuIdAnswers {
    unsigned maxLeaf = 0;
    unsigned leaf1Ecx = 0;
    unsigned leaf1Edx = 0;
    unsigned leaf7Ebx = 0;
    unsigned long long xcr0 = 0;
};

CpuFeatures features_from(const CpuIdAnswers& answers);

// The process-wide record, filled on the first call (once, whichever threads call first) and never
// refreshed.
const CpuFeatures& cpu_features();

}  // namespace npc
