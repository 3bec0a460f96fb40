#include "BrushRendering/CpuFeatures.h"

#include <cpuid.h>

namespace npc {

namespace {

CpuFeatures readFeatures() {
    CpuFeatures f;
    unsigned a = 0, b = 0, c = 0, d = 0;
    const unsigned maxLeaf = __get_cpuid_max(0, nullptr);
    if (maxLeaf >= 1 && __get_cpuid(1, &a, &b, &c, &d)) {
        f.mmx = (d >> 23) & 1;
        f.sse = (d >> 25) & 1;
        f.sse2 = (d >> 26) & 1;
        f.sse3 = c & 1;
        f.sse41 = (c >> 19) & 1;
        f.sse42 = (c >> 20) & 1;
        f.avx = (c >> 28) & 1;
    }
    // Above the highest basic leaf the instruction answers with another leaf's data.
    if (maxLeaf >= 7 && __get_cpuid_count(7, 0, &a, &b, &c, &d)) {
        f.avx2 = (b >> 5) & 1;
    }
    return f;
}

}  // namespace

const CpuFeatures& cpu_features() {
    static const CpuFeatures features = readFeatures();
    return features;
}

}  // namespace npc
