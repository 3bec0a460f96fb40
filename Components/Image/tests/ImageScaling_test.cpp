// Scaled copies: by factors, to a size, fitted, box-reduced and tileable.

#include <gtest/gtest.h>

#include <cmath>

#include "Image/Memory/ImageScaling.h"
#include "SampledImages.h"

using sampled::Pixels;

namespace {

TEST(ImageScaling, SizesByFactorAndToASize) {
    auto source = sampled::image(101, 100, 4, sampled::noise);
    auto same = ilScaleImage(source.get(), 1.0f, 1.0f);
    ASSERT_TRUE(same);
    EXPECT_EQ(sampled::pixels(same.get()), sampled::pixels(source.get()));

    auto half = ilScaleImage(source.get(), 0.5f, 0.5f);
    ASSERT_TRUE(half);
    // 101 * 0.5 = 50.5 rounds up to 51, while 100 gives exactly 50.
    EXPECT_EQ(half->size.x, 51);
    EXPECT_EQ(half->size.y, 50);
    EXPECT_EQ(half->size.c, 4);

    // Exact target sizes even where target ÷ current is not exact in floating point.
    struct Case {
        int32_t w, h;
    };
    // 303 / 101 is exactly 3, but 7 / 101 and 299 / 100 have no exact float, so a size recomputed
    // from the factor could miss by one.
    for (const Case& c : {Case{7, 3}, Case{1, 1}, Case{303, 299}, Case{50, 200}}) {
        // Integer arguments select the overload that takes a target size, float arguments the one
        // that takes factors. Writing 1 for 1.0f would ask for a single pixel.
        auto scaled = ilScaleImage(source.get(), c.w, c.h);
        ASSERT_TRUE(scaled);
        EXPECT_EQ(scaled->size.x, c.w);
        EXPECT_EQ(scaled->size.y, c.h);
        EXPECT_EQ(scaled->size.c, 4);
    }
    EXPECT_TRUE(ilScaleImageToSize(source.get(), 7, 3));

    auto into = ilScaleImageInto(source.get(), 2, 2, 50, 40);
    // The factors set the size, 2 * 101 = 202, and the last two arguments do not shrink it.
    ASSERT_TRUE(into);
    EXPECT_EQ(into->size.x, 202);
    const Pixels p = sampled::pixels(into.get());
    // (60, 45) lies beyond 50 x 40, although its source position of about (30, 22) does not. The
    // limit therefore counts in result pixels.
    EXPECT_EQ(p[(int64_t{45} * 202 + 60) * 4 + 3], 0);  // beyond the buffer the read was told of

    EXPECT_FALSE(ilScaleImage(source.get(), 0, 10));
    EXPECT_FALSE(ilScaleImage(source.get(), 0.0f, 1.0f));
    // Comparisons with NaN are false, so a plain test for factors at or below zero would let it
    // through.
    EXPECT_FALSE(ilScaleImage(source.get(), NAN, 1.0f));
    EXPECT_FALSE(ilScaleImage(source.get(), 1000.0f, 1.0f));  // beyond the canvas side limit
    EXPECT_FALSE(ilScaleImage(nullptr, 1.0f, 1.0f));
}

TEST(ImageScaling, ConstantImagesStayConstant) {
    for (const Pixels& value : {Pixels{77}, Pixels{10, 20, 30, 40}}) {
        auto flat = sampled::constant(9, 9, value);
        // Covers reducing, a fractional enlargement and a whole one. Filter weights that do not
        // add up to one would shift the constant value.
        for (float f : {0.3f, 1.5f, 2.0f}) {
            auto scaled = ilScaleImage(flat.get(), f, f);
            ASSERT_TRUE(scaled);
            const Pixels p = sampled::pixels(scaled.get());
            for (size_t i = 0; i < p.size(); ++i)
                ASSERT_EQ(p[i], value[i % value.size()]) << f;
        }
        // The target starts at zero, so the value found below must come from the fit. 9 x 9 into 4
        // x 3 also needs a different factor for each side.
        auto target = sampled::constant(4, 3, Pixels(value.size(), 0));
        ASSERT_TRUE(fitImageInto(flat.get(), target.get()));
        EXPECT_EQ(sampled::pixels(target.get())[0], value[0]);
    }
}

TEST(ImageScaling, FitReducesInHalvingStagesFirst) {
    auto source = sampled::constant(1000, 1000, {60, 70, 80, 255});
    auto target = sampled::constant(100, 100, {0, 0, 0, 0});
    ASSERT_TRUE(fitImageInto(source.get(), target.get()));
    // Three halvings to 125 × 125, then 0.8.
    EXPECT_FLOAT_EQ(source->xTable.scale, 0.125f);
    const Pixels p = sampled::pixels(target.get());
    EXPECT_EQ((Pixels{p[0], p[1], p[2], p[3]}), (Pixels{60, 70, 80, 255}));
    // The last pixel of the last row shows that the result reaches the far corner.
    EXPECT_EQ(p[(99 * 100 + 99) * 4 + 3], 255);

    auto grey = sampled::constant(100, 100, {5});
    EXPECT_FALSE(fitImageInto(source.get(), grey.get()));  // channel counts differ
    // The refusal comes before any write, so the target keeps its 5.
    EXPECT_EQ(sampled::pixels(grey.get())[0], 5);
}

TEST(ImageScaling, BoxReductionGivesTheMeanOfEachBlock) {
    // Block means: 2 × 2 blocks of the values below.
    auto source = sampled::image(4, 2, 4, [](int32_t x, int32_t y, int32_t k) {
        return static_cast<uint8_t>(x < 2 ? (x + y * 2) * 10 + k : 200 + y + k);
    });
    auto half = reduceImage(source.get(), 0.3f);  // 2 × 2 boxes: half the size, not 0.3
    ASSERT_TRUE(half);
    EXPECT_EQ(half->size.x, 2);
    EXPECT_EQ(half->size.y, 1);
    const Pixels p = sampled::pixels(half.get());
    EXPECT_EQ(p, (Pixels{15, 16, 17, 18, 200, 201, 202, 203}));  // (0+10+20+30)/4 + k; (200*2+201*2)/4 + k

    struct Case {
        float factor;
        int32_t side;  // of a 64 × 64 source; 0 for none
    };
    auto big = sampled::constant(64, 64, {9, 9, 9, 9});
    // The box side is the largest power of two within 1 / factor: 0.2 allows 5, takes 4 and gives
    // 64 / 4 = 16. It stops at 16, so 0.01 still gives side 4. Factors above a half leave no box
    // of two and return nothing, and so does 1e-6.
    for (const Case& c : {Case{0.5f, 32}, Case{0.25f, 16}, Case{0.2f, 16}, Case{0.125f, 8}, Case{0.01f, 4},
                          Case{0.6f, 0}, Case{1.0f, 0}, Case{1e-6f, 0}}) {
        auto r = reduceImage(big.get(), c.factor);
        EXPECT_EQ(r ? r->size.x : 0, c.side) << c.factor;
        if (r) {
            EXPECT_EQ(sampled::pixels(r.get()), Pixels(int64_t{c.side} * c.side * 4, 9));
        }
    }
    // A one-channel image gets no reduction, even at a factor that works for four channels.
    auto grey = sampled::constant(8, 8, {1});
    EXPECT_FALSE(reduceImage(grey.get(), 0.5f));
}

TEST(ImageScaling, TileableTexturesWrapAtTheSeams) {
    // A 1-pixel-wide tile: every result row is constant.
    auto column = sampled::image(1, 3, 1, [](int32_t, int32_t y, int32_t) { return static_cast<uint8_t>(y * 90); });
    // Both horizontal neighbours of the only column are that column itself once the tile wraps, so
    // widening cannot change a row.
    auto wide = rescaleTileable(column.get(), 4, 1);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->size.x, 4);
    EXPECT_EQ(wide->size.y, 3);
    const Pixels w = sampled::pixels(wide.get());
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 1; x < 4; ++x)
            EXPECT_EQ(w[y * 4 + x], w[y * 4]);
    // Enlarging a two-pixel tile (0, 200): the outer quarters blend across the seam, 200 · 1/4 and 200 · 3/4.
    auto pair = sampled::image(2, 1, 1, [](int32_t x, int32_t, int32_t) { return static_cast<uint8_t>(x * 200); });
    auto four = rescaleTileable(pair.get(), 2, 1);
    ASSERT_TRUE(four);
    // The result centres fall at source positions -0.25, 0.25, 0.75 and 1.25. The first takes 1/4
    // of the wrapped 200 and the last 3/4 of 200 plus 1/4 of the wrapped 0. Without wrapping the
    // ends would be 0 and 200.
    EXPECT_EQ(sampled::pixels(four.get()), (Pixels{50, 50, 150, 150}));
    auto tiny = rescaleTileable(pair.get(), 0.01f, 0.01f);
    ASSERT_TRUE(tiny);
    // 2 * 0.01 would round to no pixels at all, so a side never drops below one.
    EXPECT_EQ(tiny->size.x, 1);
    EXPECT_FALSE(rescaleTileable(sampled::constant(2, 2, {1, 2, 3, 4}).get(), 2, 2));
}

TEST(ImageScaling, BoundsOfATransformAndRawPixelBlocks) {
    int32_t w, h, x, y;
    // The left edge doubles to 0.8 and is rounded down to 0, so the whole-pixel box still covers
    // the transformed one.
    transformedBoundsOf(0.4f, 0, 99.6f, 50, 2, 2, 0, 0, 0, w, h, x, y);
    EXPECT_EQ((std::vector<int32_t>{w, h, x, y}), (std::vector<int32_t>{200, 100, 0, 0}));

    const auto src = sampled::image(4, 4, 4, sampled::noise);
    Pixels out(8 * 8 * 4, 0);
    // The request only points at the pixels, so src and out must live until the call is done. Its
    // scale keeps the default.
    ilResampleRequest request;
    request.source = src->pixelData;
    request.sourceWidth = request.sourceHeight = 4;
    request.dest = out.data();
    request.destWidth = request.destHeight = 8;
    request.width = request.height = 4;
    request.destX = 2;
    request.destY = 3;
    ASSERT_EQ(resamplePixels(request), 0);  // scale 1: a plain copy at (2, 3)
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(out[(3 * 8 + 2) * 4 + k], sampled::noise(0, 0, k));
    request.dest = nullptr;
    EXPECT_EQ(resamplePixels(request), ilStatusBadInput);
}

}  // namespace
