// The quadrilateral warp of the in-memory image.

#include <gtest/gtest.h>

#include <cmath>

#include "Image/Memory/KVMemoryImg.h"
#include "SampledImages.h"

using sampled::Pixels;

namespace {

// Calls warpQuad on a buffer filled with the background, so a byte the warp leaves alone keeps a
// known value. The filter set here stays on the image after the call, and EXPECT, unlike ASSERT,
// lets the helper go on to return its buffer.
Pixels warp(ilKVMemoryImg* src, const float quad[8], int32_t w, int32_t h, int32_t filter, uint8_t background,
            double eu = 1, double ev = 1, bool perspective = false) {
    src->minifyFilter = filter;
    Pixels buffer(int64_t{w} * h * src->size.c, background);
    EXPECT_EQ(src->warpQuad(quad, buffer.data(), w, h, perspective, eu, ev), 0);
    return buffer;
}

TEST(QuadWarp, TheImagesOwnRectangleReproducesIt) {
    // The pairs say where the source's (0, 0), (0, 12), (10, 12) and (10, 0) land, in that order:
    // down the left side, across the bottom and up the right.
    const float quad[8] = {0, 0, 0, 12, 10, 12, 10, 0};
    for (int32_t c : {1, 4}) {
        auto src = sampled::image(10, 12, c, sampled::noise);
        const Pixels original = sampled::pixels(src.get());
        EXPECT_EQ(warp(src.get(), quad, 10, 12, 0, 3), original) << c;
        const Pixels smooth = warp(src.get(), quad, 10, 12, 1, 3);
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 10; ++x)
                for (int32_t k = 0; k < c; ++k) {
                    // One channel draws nothing on the last column and row.
                    const bool edge = c == 1 && (x == 9 || y == 11);
                    ASSERT_EQ(smooth[(y * 10 + x) * c + k], edge ? 3 : original[(y * 10 + x) * c + k]) << c;
                }
    }
}

TEST(QuadWarp, TheTransposedQuadExchangesRowsAndColumns) {
    auto src = sampled::image(8, 8, 4, sampled::noise);
    // The source's lower left corner now lands at the upper right, so source column 1, row 3
    // appears in output column 3, row 1.
    const float quad[8] = {0, 0, 8, 0, 8, 8, 0, 8};
    const Pixels out = warp(src.get(), quad, 8, 8, 0, 0);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            for (int32_t k = 0; k < 4; ++k)
                ASSERT_EQ(out[(y * 8 + x) * 4 + k], sampled::noise(y, x, k));
}

TEST(QuadWarp, PixelsOutsideTheQuadKeepTheirValue) {
    auto src = sampled::constant(16, 16, {200});
    // A trapezoid (corner solver) and a parallelogram (projective solver) inside a larger buffer.
    const float trapezoid[8] = {4, 2, 2, 20, 22, 26, 20, 4};
    const float parallelogram[8] = {4, 2, 8, 20, 24, 20, 20, 2};
    for (const float* quad : {trapezoid, parallelogram}) {
        for (int32_t filter : {0, 1, 2}) {
            const Pixels out = warp(src.get(), quad, 30, 30, filter, 7);
            int32_t drawn = 0;
            for (uint8_t v : out) {
                // Blends of 200 with 200 stay 200, so a value between 7 and 200 would mean the
                // background had leaked into the filter at the quad's edge.
                ASSERT_TRUE(v == 7 || v == 200) << int{v};
                drawn += v == 200;
            }
            // The quads cover 360 and 288 square pixels, so 100 leaves wide room for how the edges
            // are rounded.
            EXPECT_GT(drawn, 100) << filter;
            EXPECT_EQ(out[0], 7);
            EXPECT_EQ(out[29 * 30 + 29], 7);
            EXPECT_EQ(out[12 * 30 + 12], 200);  // well inside
        }
    }
}

TEST(QuadWarp, UnknownFiltersAndDegenerateQuadsDrawNothing) {
    auto src = sampled::image(8, 8, 4, sampled::noise);
    const float quad[8] = {0, 0, 0, 8, 8, 8, 8, 0};
    EXPECT_EQ(warp(src.get(), quad, 8, 8, 3, 5), Pixels(8 * 8 * 4, 5));
    // Four corners in one point leave a quad of no area, which has to end in status 0 with the
    // background untouched.
    const float point[8] = {3, 3, 3, 3, 3, 3, 3, 3};
    for (int32_t filter : {0, 1, 2})
        EXPECT_EQ(warp(src.get(), point, 8, 8, filter, 5), Pixels(8 * 8 * 4, 5));
    EXPECT_EQ(src->warpQuad(quad, nullptr, 8, 8, false, 1, 1), ilStatusBadInput);
}

TEST(QuadWarp, ExponentsBendTheSourcePositions) {
    // Column ramp: with exponentU 2, destination column j shows source column (j / 16)² × 16.
    auto src = sampled::image(16, 4, 1, [](int32_t x, int32_t, int32_t) { return static_cast<uint8_t>(x * 10); });
    const float quad[8] = {0, 0, 0, 4, 16, 4, 16, 0};
    const Pixels out = warp(src.get(), quad, 16, 4, 0, 0, 2, 1);
    for (int32_t j = 0; j < 16; ++j) {
        const double u = j / 16.0;
        // Worked through for j = 8: u = 0.5, 0.25 × 16 + 0.5 = 4.5, cut to column 4, whose byte is
        // 40. The last one, j = 15, gives 14.56 and so column 14, still inside the source.
        EXPECT_EQ(out[j], static_cast<int32_t>(u * u * 16 + 0.5) * 10) << j;
    }
    // Forced perspective on the same rectangle gives the same picture.
    EXPECT_EQ(warp(src.get(), quad, 16, 4, 0, 0, 2, 1, true), out);
}

}  // namespace
