// The SSE2 forms of the drivers' alpha routines against the plain ones on premultiplied pixels.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "BrushRendering/VectorKernels.h"
#include "TestPixels.h"

namespace {

using npc::GenericBlender;

// The fixed seed makes a failure repeatable. Both values of the last argument of the SSE2
// routines, kept in `one` and `four`, must agree with the plain result within the same tolerance.
TEST(VectorAlpha, RoundsWherePlainTruncates) {
    std::mt19937 rng(17);
    std::vector<uint32_t> pixels(4096);
    std::vector<uint8_t> bytes(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Every ninth pixel is forced to zero, so the special case of fully transparent input is
        // met often and at changing positions.
        pixels[i] = i % 9 == 0 ? 0 : randomPixel(rng);
        bytes[i] = static_cast<uint8_t>(rng());
    }
    for (const bool apply : {false, true}) {
        // The routines work in place, so each gets its own copy of the input.
        std::vector<uint32_t> plain = pixels, one = pixels, four = pixels;
        if (apply) {
            GenericBlender::apply_alpha(plain.data(), bytes.data(), plain.size());
            npc::apply_alpha_sse2(one.data(), bytes.data(), one.size(), false);
            npc::apply_alpha_sse2(four.data(), bytes.data(), four.size(), true);
        } else {
            GenericBlender::set_alpha(plain.data(), 200, plain.size());
            npc::set_alpha_sse2(one.data(), 200, one.size(), false);
            npc::set_alpha_sse2(four.data(), 200, four.size(), true);
        }
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const uint32_t v = apply ? bytes[i] : 200;
            if (pixels[i] == 0) {
                // A zero pixel has no colour to rescale: it takes the new alpha and stays black.
                EXPECT_EQ(one[i], v << 24);
                EXPECT_EQ(four[i], v << 24);
                continue;
            }
            EXPECT_EQ(one[i] >> 24, v);
            for (int x = 0; x < 4; ++x) {
                const int p = static_cast<int>((plain[i] >> (8 * x)) & 255);
                const int o = static_cast<int>((one[i] >> (8 * x)) & 255);
                const int f = static_cast<int>((four[i] >> (8 * x)) & 255);
                // Rounding can exceed truncation by one at most and never falls below it: 99.7
                // gives 99 plain and 100 here.
                EXPECT_TRUE(o == p || o == p + 1) << std::hex << pixels[i] << " channel " << x;
                EXPECT_TRUE(f == p || f == p + 1) << std::hex << pixels[i] << " channel " << x;
            }
        }
    }
}

}  // namespace
