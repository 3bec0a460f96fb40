#include "BrushRendering/CpuFeatures.h"

#include <cpuid.h>

namespace npc {

namespace {

constexpr unsigned kOsxsave = 1u << 27;             // leaf 1, ECX: XGETBV may be used
constexpr unsigned long long kSseAvxState = 0x6;   // XCR0: XMM and YMM registers saved

unsigned long long readXcr0() {
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<unsigned long long>(high) << 32) | low;
}

CpuIdAnswers readAnswers() {
    CpuIdAnswers answers;
    unsigned a = 0, b = 0, c = 0, d = 0;
    answers.maxLeaf = __get_cpuid_max(0, nullptr);
    if (answers.maxLeaf >= 1 && __get_cpuid(1, &a, &b, &c, &d)) {
        answers.leaf1Ecx = c;
        answers.leaf1Edx = d;
        // XGETBV itself traps unless the system has enabled it.
        if ((c & kOsxsave) != 0) {
            answers.xcr0 = readXcr0();
        }
    }
    // Above the highest basic leaf the instruction answers with another leaf's data.
    if (answers.maxLeaf >= 7 && __get_cpuid_count(7, 0, &a, &b, &c, &d)) {
        answers.leaf7Ebx = b;
    }
    return answers;
}

}  // namespace

CpuFeatures features_from(const CpuIdAnswers& answers) {
    CpuFeatures f;
    if (answers.maxLeaf >= 1) {
        const unsigned c = answers.leaf1Ecx, d = answers.leaf1Edx;
        f.mmx = (d >> 23) & 1;
        f.sse = (d >> 25) & 1;
        f.sse2 = (d >> 26) & 1;
        f.sse3 = c & 1;
        f.sse41 = (c >> 19) & 1;
        f.sse42 = (c >> 20) & 1;
        const bool saved = (c & kOsxsave) != 0 && (answers.xcr0 & kSseAvxState) == kSseAvxState;
        f.avx = ((c >> 28) & 1) != 0 && saved;
    }
    if (answers.maxLeaf >= 7) {
        f.avx2 = f.avx && ((answers.leaf7Ebx >> 5) & 1) != 0;
    }
    return f;
}

const CpuFeatures& cpu_features() {
    static const CpuFeatures features = features_from(readAnswers());
    return features;
}

}  // namespace npc
