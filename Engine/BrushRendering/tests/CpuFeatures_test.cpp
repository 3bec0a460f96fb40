/*
 * Checks the processor's feature record and the engine's small float helpers. The first tests take
 * the record from eight threads at once and feed hand-made CPUID answers to the function that
 * derives it, so the AVX cases do not depend on the machine. The jitter tests steer the random
 * generator: they invert its state step to choose a draw, seed it, and compare the moved value
 * exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "Base/Random.h"
#include "BrushRendering/CpuFeatures.h"
#include "BrushRendering/EngineMath.h"

namespace {

TEST(CpuFeatures, OneRecordForEveryThreadWithSse2OnThisProcessor) {
    std::vector<const npc::CpuFeatures*> seen(8);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot of a vector that is never resized, so the captured
    // reference stays good, and join() orders those writes before the comparison.
    for (auto& s : seen) {
        threads.emplace_back([&s] { s = &npc::cpu_features(); });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (const auto* s : seen) {
        EXPECT_EQ(s, &npc::cpu_features());
    }
#if defined(__x86_64__)
    EXPECT_TRUE(npc::cpu_features().sse2);
    EXPECT_TRUE(npc::cpu_features().sse);
#endif
    EXPECT_FALSE(npc::cpu_features().unused);
}

TEST(CpuFeatures, AvxCountsOnlyWhereTheSystemSavesItsRegisters) {
    // The last answer is XCR0, where bit 1 means saved XMM state and bit 2 saved YMM state: 0x3
    // lacks bit 2 and 0x4 lacks bit 1.
    constexpr unsigned kAvx = 1u << 28, kOsxsave = 1u << 27, kAvx2 = 1u << 5, kSse2 = 1u << 26;
    const struct {
        const char* name;
        npc::CpuIdAnswers answers;
        bool avx, avx2;
    } cases[] = {
        {"supported and saved", {7, kAvx | kOsxsave, kSse2, kAvx2, 0x7}, true, true},
        {"no OSXSAVE", {7, kAvx, kSse2, kAvx2, 0x7}, false, false},
        {"YMM state not saved", {7, kAvx | kOsxsave, kSse2, kAvx2, 0x3}, false, false},
        {"XMM state not saved", {7, kAvx | kOsxsave, kSse2, kAvx2, 0x4}, false, false},
        {"AVX2 without AVX", {7, kOsxsave, kSse2, kAvx2, 0x7}, false, false},
        {"no leaf 7", {1, kAvx | kOsxsave, kSse2, kAvx2, 0x7}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const npc::CpuFeatures f = npc::features_from(c.answers);
        EXPECT_EQ(f.avx, c.avx);
        EXPECT_EQ(f.avx2, c.avx2);
        EXPECT_TRUE(f.sse2);
    }
}

// The seed whose first draw is q: the generator's state step inverted (214013 is odd, so it has an
// inverse modulo 2^32).
uint32_t seedFor(int q) {
    uint32_t inverse = 214013u;
    // Newton's iteration doubles the correct low bits. An odd number is its own inverse modulo 8,
    // so 3 bits grow to 6, 12, 24 and 48.
    for (int i = 0; i < 5; ++i) {
        inverse *= 2u - 214013u * inverse;
    }
    const uint32_t state = static_cast<uint32_t>(q) << 16;
    return (state - 2531011u) * inverse;
}

TEST(EngineMath, JittersFollowTheGenerator) {
    for (const int q : {0, 32767, 16384}) {
        omSrand(seedFor(q));
        ASSERT_EQ(omRand(), q);
    }
    float v = 10.0f;
    omSrand(seedFor(32767));
    EXPECT_EQ(npc::jitter_symmetric(v, 2.5f), 7.5f);  // lowered by exactly the amount
    EXPECT_EQ(v, 7.5f);
    omSrand(seedFor(0));
    EXPECT_EQ(npc::jitter_symmetric(v, 2.5f), 10.0f);  // raised by the amount
    omSrand(seedFor(123));
    EXPECT_EQ(npc::jitter_symmetric(v, 0.0f), 10.0f);
    omSrand(seedFor(32767));
    EXPECT_EQ(npc::jitter_down(v, 4.0f), 6.0f);
    omSrand(seedFor(0));
    EXPECT_EQ(npc::jitter_down(v, 4.0f), 6.0f);
    omSrand(1);
    for (int i = 0; i < 1000; ++i) {
        // jitter_symmetric leaves its result in x, so jitter_down starts from j and may only keep
        // or lower it.
        float x = 0.0f;
        const float j = npc::jitter_symmetric(x, 3.0f);
        ASSERT_LE(std::fabs(j), 3.0f);
        ASSERT_LE(npc::jitter_down(x, 3.0f), j);
    }
}

TEST(EngineMath, ReciprocalAndDegrees) {
    EXPECT_EQ(npc::radians_to_degrees(3.1415927f), 180.0f);
    alignas(16) float in[4] = {1.0f, 3.0f, 0.001f, 12345.0f};
    alignas(16) float out[4];
    _mm_store_ps(out, npc::rcp_ps(_mm_load_ps(in)));
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(out[i] * in[i], 1.0f, 1e-6f) << in[i];
    }
}

}  // namespace
