// Resampled reads of the in-memory image through its read transform.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Image/Memory/KVMemoryImg.h"
#include "Image/Resample/SampleKernels.h"
#include "SampledImages.h"

using sampled::Pixels;

namespace {

// Writes the two fields directly; the image's own setFilters also empties the x table, as the test
// below checks.
void setFilters(ilKVMemoryImg* img, int32_t filter) {
    img->minifyFilter = filter;
    img->magnifyFilter = filter;
}

TEST(ReadTransform, SettersNormaliseTheAngleAndDropTablesOfChangedAxes) {
    om::RefPtr<ilKVMemoryImg> img(new ilKVMemoryImg(4, 4, 1, 1, ilUChar, ilInterleaved));
    struct Case {
        float angle, stored;
    };
    // Stored angles lie in the range from 0 up to 360: -30 becomes 330, and 720.5 loses two full
    // turns to become 0.5. A stored 360 would fail, as the tolerance is a thousandth of a degree.
    for (const Case& c : {Case{-30, 330}, Case{370, 10}, Case{0.0005f, 0}, Case{360, 0}, Case{720.5f, 0.5f}}) {
        ilImage::setReadTransform(img.get(), 1, 1, c.angle, 3, 4);
        EXPECT_NEAR(img->readAngle, c.stored, 1e-3) << c.angle;
    }
    EXPECT_EQ(img->readOffset[0], 3.0f);
    EXPECT_EQ(img->readOffset[1], 4.0f);

    // The scale is set before the tables are built so that the next call changes the y scale
    // alone: x keeps its table, y loses it.
    ilImage::setReadScale(img.get(), 2, 2);
    ASSERT_TRUE(img->xTable.build(0, 4, 0, 4));
    ASSERT_TRUE(img->yTable.build(0, 4, 0, 4));
    ilImage::setReadScale(img.get(), 2, 3);
    EXPECT_FALSE(img->xTable.isEmpty());
    EXPECT_TRUE(img->yTable.isEmpty());
    img->setFilters(0, 1);
    EXPECT_TRUE(img->xTable.isEmpty());
}

TEST(ReadTransform, TableEntriesInFixedPoint) {
    ilResampleTable table;
    table.scale = 2;
    ASSERT_TRUE(table.build(0, 4, 0, 4));
    EXPECT_EQ(table.first, 0);
    EXPECT_EQ(table.last, 8);
    // Both ends clamp alike: the positions reach the first and the last pixel's centre, whatever the filter.
    const std::vector<int32_t> expected = {0, 0, 128, 256, 384, 512, 640, 768, 768};
    // Entry i is 256 × (i / 2 - 0.5), limited to 0 and 3 × 256. Entry 2 is 256 × 0.5 = 128; entry
    // 0 would be -128 and becomes 0, entry 8 would be 896 and becomes 768.
    EXPECT_EQ(std::vector<int32_t>(table.entries, table.entries + 9), expected);
    table.minifyFilterCopy = 0;
    ASSERT_TRUE(table.build(0, 4, 0, 4));
    EXPECT_EQ(std::vector<int32_t>(table.entries, table.entries + 9), expected);
}

// The edges of a resampled read mirror each other: a B-spline enlargement ends on the last column as it
// starts on the first, and a four-channel nearest reduction takes the last column, not a repeat.
TEST(ReadTransform, TheLastColumnIsSampledAsTheFirstIs) {
    const auto ramp = [](int32_t x, int32_t, int32_t) { return static_cast<uint8_t>(x * 60); };
    auto one = sampled::image(5, 1, 1, ramp);
    setFilters(one.get(), 2);
    ilImage::setReadScale(one.get(), 4, 1);
    Pixels wide(20, 0);
    ASSERT_EQ(one->readResampled(0, 0, 5, 1, wide.data(), 0, 0, 20, 1), 0);
    // The same ramp read from the other end, so that output i of one picture can be held against
    // output 19 - i of the other; an edge treated differently on one side would show at the ends.
    auto mirrored = sampled::image(5, 1, 1, [&](int32_t x, int32_t y, int32_t c) { return ramp(4 - x, y, c); });
    setFilters(mirrored.get(), 2);
    ilImage::setReadScale(mirrored.get(), 4, 1);
    Pixels back(20, 0);
    ASSERT_EQ(mirrored->readResampled(0, 0, 5, 1, back.data(), 0, 0, 20, 1), 0);
    // Within one level: the tables put pixel centres at i / 4 - 0.5, a quarter step off the mirror.
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(wide[i], back[19 - i], 16) << i;
    // Output 19 is centred on the last column with no fraction: about a sixth of the weight falls
    // on 180 and the rest on 240 and its clamped repeat, which comes to about 230.
    EXPECT_GT(wide[19], 220);

    auto four = sampled::image(5, 1, 4, [](int32_t x, int32_t, int32_t c) { return static_cast<uint8_t>(x * 50 + c); });
    setFilters(four.get(), 0);
    ilImage::setReadScale(four.get(), 0.5f, 1);
    Pixels small(3 * 4, 0);
    // Half a pixel goes on the start, so with a step of 2 the positions are 0.5, 2.5 and 4.5, the
    // last held at 4. They show columns 0, 2 and 4, whose first channels are 0, 100 and 200.
    ASSERT_EQ(four->readResampled(0, 0, 5, 1, small.data(), 0, 0, 3, 1), 0);
    EXPECT_EQ(small, (Pixels{0, 1, 2, 3, 100, 101, 102, 103, 200, 201, 202, 203}));
}

// lerp4 blends four packed bytes by one fraction; lerp4Twice must give the same two-step result,
// cuts included, pairing a with c and b with d by f1 and then the two results by f2.
TEST(ReadTransform, VectorBilinearEqualsTheScalarBlendsBitForBit) {
    uint32_t state = 99;
    const auto next = [&] { return state = state * 1664525u + 1013904223u; };
    for (int i = 0; i < 20000; ++i) {
        const uint32_t a = next(), b = next(), c = next(), d = next();
        // The first 256 rounds take f1 through each of its values, 0 and 255 included; later
        // rounds draw it at random.
        const uint32_t f1 = i < 256 ? static_cast<uint32_t>(i) : next() >> 24, f2 = next() >> 24;
        const uint32_t want = ilSample::lerp4(ilSample::lerp4(a, c, f1), ilSample::lerp4(b, d, f1), f2);
        ASSERT_EQ(ilSample::lerp4Twice(a, b, c, d, f1, f2), want) << i;
    }
}

// The four-channel kernels against the per-channel ones, on a small random image whose every pixel is
// taken as the centre once (the edges clamp their taps), with every weight entry.
TEST(ReadTransform, VectorBSplineAndRowBlendEqualTheScalarKernelsBitForBit) {
    uint32_t state = 7;
    const auto next = [&] { return state = state * 1664525u + 1013904223u; };
    const int32_t w = 9, h = 7;
    std::vector<uint8_t> data(w * h * 4);
    for (uint8_t& b : data)
        b = static_cast<uint8_t>(next() >> 24);
    const uint32_t* weights = ilBSplineWeights();
    for (int32_t row = 0; row < h; ++row) {
        for (int32_t col = 0; col < w; ++col) {
            // Steps of 5 reach both end entries of the table, 0 and 255, for the horizontal
            // weights; the vertical ones are drawn at random.
            for (int32_t e = 0; e < 256; e += 5) {
                const uint32_t wx = weights[e], wy = weights[next() >> 24];
                uint32_t want = 0;
                for (int32_t ch = 0; ch < 4; ++ch)
                    want |= uint32_t{ilSample::bspline(data.data(), w, h, 4, ch, col, row, wx, wy)} << (8 * ch);
                ASSERT_EQ(ilSample::bspline4At(data.data(), w, h, col, row, wx, wy), want) << col << "," << row << " " << e;
                // lerp4Rows gets plain pointers to two rows and blends in the pixel to the right
                // in both, so the last column and row are left out; there the copies below would
                // run into the next row or past the data.
                if (col + 1 < w && row + 1 < h) {
                    const uint8_t* top = data.data() + (row * w + col) * 4;
                    uint32_t p[4];
                    std::memcpy(p, top, 8);
                    std::memcpy(p + 2, top + w * 4, 8);
                    const uint32_t fx = next() >> 24, fy = static_cast<uint32_t>(e);
                    // p holds upper left, upper right, lower left, lower right. lerp4Twice blends
                    // its first argument with its third, so p[2] and p[1] change places to have fx
                    // work across and fy down.
                    ASSERT_EQ(ilSample::lerp4Rows(top, top + w * 4, fx, fy), ilSample::lerp4Twice(p[0], p[2], p[1], p[3], fx, fy));
                }
            }
        }
    }
}

// A sum of 256 makes the shift by 8 exact on flat areas. At 255 a constant 99 would come out as
// 25245 >> 8, which is 98.
TEST(ReadTransform, BSplineWeightsSumTo256) {
    const uint32_t* w = ilBSplineWeights();
    for (int i = 0; i < 256; ++i) {
        const uint32_t v = w[i];
        EXPECT_EQ((v & 0xFF) + (v >> 8 & 0xFF) + (v >> 16 & 0xFF) + (v >> 24), 256u) << i;
    }
    EXPECT_EQ(w[0] >> 24, 0u);         // f near 0: no weight two pixels ahead
    EXPECT_EQ(w[0] >> 8 & 0xFF, 171u);  // 256 × 4 / 6 on the centre tap
}

// At scale 1 without a turn the filter must not act at all. A B-spline gives its centre tap just
// 171 of 256 even at fraction 0, so going through the kernel would blur the noise.
TEST(ReadTransform, IdentityCopiesTheRectangleExactly) {
    for (int32_t c : {1, 4}) {
        auto src = sampled::image(9, 7, c, sampled::noise);
        for (int32_t filter : {0, 1, 2}) {
            setFilters(src.get(), filter);
            Pixels buffer(12 * 10 * c, 9);
            ASSERT_EQ(src->readResampled(2, 1, 5, 4, buffer.data(), 3, 2, 12, 10), 0);
            for (int32_t y = 0; y < 10; ++y)
                for (int32_t x = 0; x < 12; ++x)
                    for (int32_t k = 0; k < c; ++k) {
                        // The 5 × 4 rectangle lands at (3, 2) and so fills columns 3 to 7 and rows
                        // 2 to 5. Destination (3, 2) shows source (2, 1), hence x - 1 and y - 1.
                        const bool inside = x >= 3 && x < 8 && y >= 2 && y < 6;
                        const uint8_t want = inside ? sampled::noise(x - 1, y - 1, k) : 9;
                        ASSERT_EQ(buffer[(y * 12 + x) * c + k], want) << c << " " << x << "," << y;
                    }
        }
    }
}

// Destination pixels whose centre maps back well inside the source hold the constant.
TEST(ReadTransform, ConstantImagesStayConstantUnderEveryFilterScaleAndAngle) {
    const Pixels grey = {77}, colour = {40, 80, 120, 200};
    for (const Pixels* value : {&grey, &colour}) {
        const auto c = static_cast<int32_t>(value->size());
        auto src = sampled::constant(24, 20, *value);
        for (int32_t filter : {0, 1, 2}) {
            for (float scale : {0.3f, 0.5f, 1.0f, 2.0f, 3.7f}) {
                for (float angle : {0.0f, 30.0f, 90.0f, 200.0f}) {
                    setFilters(src.get(), filter);
                    ilImage::setReadTransform(src.get(), scale, scale, angle, 12, 10);
                    int32_t bw, bh, bx, by;
                    src->transformedBounds(0, 0, 24, 20, bw, bh, bx, by);
                    Pixels buffer(int64_t{bw} * bh * c, 1);
                    // With destOrigin at 0 both reads put the box's first pixel at the buffer's.
                    for (bool toOrigin : {false, true}) {
                        const int32_t r = toOrigin ? src->readResampledToOrigin(0, 0, 24, 20, buffer.data(), bw, bh)
                                                   : src->readResampled(0, 0, 24, 20, buffer.data(), 0, 0, bw, bh);
                        ASSERT_EQ(r, 0);
                        const double th = angle * M_PI / 180, cs = std::cos(th), sn = std::sin(th);
                        for (int32_t y = 0; y < bh; ++y) {
                            for (int32_t x = 0; x < bw; ++x) {
                                // Inverse of the transform at the pixel centre.
                                const double qx = bx + x + 0.5 - 12 * scale, qy = by + y + 0.5 - 10 * scale;
                                // Undoes the turn about the pivot, which sits at (12, 10) × scale
                                // in the destination, then divides by the scale to get back to
                                // source pixels.
                                const double u = (qx * cs + qy * sn) / scale + 12, v = (qy * cs - qx * sn) / scale + 10;
                                // One output step covers 1 / scale source pixels, so the border
                                // left out grows as the scale shrinks. At 0.3 it is 8.67 pixels,
                                // which leaves source rows 8.67 to 11.33 to compare; at 2 it is 3.
                                const double margin = 2 + 2 / scale;  // the walker samples after each step
                                if (u < margin || v < margin || u > 24 - margin || v > 20 - margin)
                                    continue;
                                for (int32_t k = 0; k < c; ++k)
                                    ASSERT_EQ(buffer[(int64_t{y} * bw + x) * c + k], (*value)[k])
                                        << "channels " << c << " filter " << filter << " scale " << scale
                                        << " angle " << angle << " at " << x << "," << y;
                            }
                        }
                    }
                }
            }
        }
    }
}

// Clamped taps repeat the constant, and the weights sum to 256, so no border is left out here,
// unlike in the turned reads above.
TEST(ReadTransform, AxisAlignedBSplineOfAConstantHoldsAtTheEdgesToo) {
    for (int32_t c : {1, 4}) {
        auto src = sampled::constant(6, 5, Pixels(c, 99));
        setFilters(src.get(), 2);
        for (float scale : {0.5f, 2.0f}) {
            ilImage::setReadScale(src.get(), scale, scale);
            const auto w = static_cast<int32_t>(std::ceil(6 * scale)), h = static_cast<int32_t>(std::ceil(5 * scale));
            Pixels buffer(w * h * c, 0);
            ASSERT_EQ(src->readResampled(0, 0, 6, 5, buffer.data(), 0, 0, w, h), 0);
            EXPECT_EQ(buffer, Pixels(w * h * c, 99)) << c << " " << scale;
        }
    }
}

TEST(ReadTransform, EnlargingThenReducingComesBackClose) {
    // A smooth picture (slopes up to 8 levels a pixel): bilinear reads at 2 and then 0.5 stay within 6
    // levels of it. The one-channel table reads place output i at source i / scale - 0.5, so the round trip
    // shifts by 0.75 pixels; the four-channel reads step from i / scale.
    const auto smooth = [](int32_t x, int32_t y, int32_t k) {
        // Values run from 28 to 228, so the cast to a byte cannot wrap.
        return static_cast<uint8_t>(128 + 100 * std::sin(x * 0.04 + k) * std::cos(y * 0.04));
    };
    for (int32_t c : {1, 4}) {
        auto src = sampled::image(32, 24, c, smooth);
        ilImage::setReadScale(src.get(), 2, 2);
        // Serves as the destination of the first read and the source of the second: the enlarged
        // pixels are written straight into its pixelData.
        auto big = sampled::image(64, 48, c, [](int32_t, int32_t, int32_t) { return 0; });
        ASSERT_EQ(src->readResampledToOrigin(0, 0, 32, 24, big->pixelData, 64, 48), 0);
        ilImage::setReadScale(big.get(), 0.5f, 0.5f);
        Pixels back(32 * 24 * c, 0);
        ASSERT_EQ(big->readResampledToOrigin(0, 0, 64, 48, back.data(), 32, 24), 0);
        const Pixels original = sampled::pixels(src.get());
        for (size_t i = 0; i < back.size(); ++i)
            ASSERT_NEAR(back[i], original[i], 6) << c << " at " << i;
    }
}

TEST(ReadTransform, DestinationOriginCutsTheRectangle) {
    // A ramp of 10 per column: the read starts at source x 5 and writes from column 0.
    auto src = sampled::image(20, 10, 4, [](int32_t x, int32_t, int32_t) { return static_cast<uint8_t>(10 * x); });
    ilImage::setReadScale(src.get(), 2, 2);
    // The origin counts destination pixels: 10 at scale 2 is source column 5, whose value 50
    // arrives in the first pixel. Each output pixel then adds half a column: 50, 55, 60.
    src->destOrigin[0] = 10;
    Pixels buffer(40 * 20 * 4, 1);
    ASSERT_EQ(src->readResampledToOrigin(0, 0, 20, 10, buffer.data(), 40, 20), 0);
    EXPECT_EQ(buffer[0], 50);
    EXPECT_EQ(buffer[2 * 4], 60);
    EXPECT_EQ(buffer[4], 55);  // halfway to column 6
}

TEST(ReadTransform, HugeMagnificationFillsWithTheCornerPixel) {
    auto src = sampled::image(4, 4, 4, sampled::noise);
    // A 16.16 step at this scale is 65536 / 8192 = 8. Even the fifth column drawn is 32 from the
    // start, below the 256 that would make a fraction of one, so each pixel drawn equals source
    // (2, 1).
    ilImage::setReadScale(src.get(), 8192, 8192);
    Pixels buffer(6 * 5 * 4, 1);
    ASSERT_EQ(src->readResampled(2, 1, 1, 1, buffer.data(), 1, 2, 6, 5), 0);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x)
            for (int32_t k = 0; k < 4; ++k)
                ASSERT_EQ(buffer[(y * 6 + x) * 4 + k], x >= 1 && y >= 2 ? sampled::noise(2, 1, k) : 1);
}

TEST(ReadTransform, OneChannelBicubicIsBilinearWhenPlacedByTheOrigin) {
    auto src = sampled::image(16, 16, 1, sampled::noise);
    ilImage::setReadScale(src.get(), 1.5f, 1.5f);
    const auto read = [&](int32_t filter, bool toOrigin) {
        setFilters(src.get(), filter);
        Pixels buffer(24 * 24, 0);
        EXPECT_EQ(toOrigin ? src->readResampledToOrigin(0, 0, 16, 16, buffer.data(), 24, 24)
                           : src->readResampled(0, 0, 16, 16, buffer.data(), 0, 0, 24, 24),
                  0);
        return buffer;
    };
    EXPECT_EQ(read(2, true), read(1, true));
    // Noise makes this check possible: the two filters give different pictures on it, which shows
    // that the equal result above comes from the placed read and not from the filter setting being
    // lost.
    EXPECT_NE(read(2, false), read(1, false));
}

TEST(ReadTransform, TransformedBounds) {
    // A default image is enough, as the box comes from the rectangle and the transform and not
    // from pixels.
    om::RefPtr<ilKVMemoryImg> img(new ilKVMemoryImg());
    struct Case {
        float sx, angle, ox, oy;
        int32_t w, h, x, y;
    };
    // Without a turn the offset cancels, (u - ox) × s + ox × s = u × s, so the second case starts
    // at 0 in spite of its offset. A half turn about (50, 25) maps the 100 × 50 rectangle onto
    // itself, and its box grows by one pixel on each side.
    for (const Case& c : {Case{2, 0, 0, 0, 200, 100, 0, 0}, Case{0.5f, 0, 33.3f, 7.1f, 50, 25, 0, 0},
                          // Angles in degrees become radians through a single-precision constant, so a quarter
                          // turn is not exact and the box takes in the neighbouring pixels.
                          Case{1, 90, 0, 0, 51, 101, -51, -1}, Case{1, 180, 50, 25, 102, 52, -1, -1}}) {
        ilImage::setReadTransform(img.get(), c.sx, c.sx, c.angle, c.ox, c.oy);
        int32_t w, h, x, y;
        img->transformedBounds(0, 0, 100, 50, w, h, x, y);
        EXPECT_EQ(w, c.w) << c.sx << " " << c.angle;
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST(ReadTransform, OneChannelBilinearSamplesWhereFourChannelsDoUpToTheLastPixel) {
    // A ramp along x (every row alike) and one along y: each read of one channel equals the first channel
    // of the same read of four, so a mask lands on its layer; the ends reach the last pixel's value.
    for (bool alongX : {true, false}) {
        const int32_t w = alongX ? 9 : 3, h = alongX ? 3 : 9;
        const auto ramp = [&](int32_t x, int32_t y, int32_t) {
            return static_cast<uint8_t>(20 * (alongX ? x : y));
        };
        auto one = sampled::image(w, h, 1, ramp), four = sampled::image(w, h, 4, ramp);
        for (float scale : {2.0f, 4.0f, 0.5f, 0.25f}) {
            for (bool toOrigin : {false, true}) {
                SCOPED_TRACE(testing::Message() << (alongX ? "x" : "y") << " ramp, scale " << scale
                                                << (toOrigin ? ", placed" : ""));
                const int32_t W = static_cast<int32_t>(std::ceil(w * scale)),
                              H = static_cast<int32_t>(std::ceil(h * scale));
                Pixels a(static_cast<size_t>(W) * H, 0), b(static_cast<size_t>(W) * H * 4, 0);
                for (ilKVMemoryImg* img : {one.get(), four.get()}) {
                    setFilters(img, 1);
                    ilImage::setReadScale(img, scale, scale);
                    uint8_t* out = img == one.get() ? a.data() : b.data();
                    ASSERT_EQ(toOrigin ? img->readResampledToOrigin(0, 0, w, h, out, W, H)
                                       : img->readResampled(0, 0, w, h, out, 0, 0, W, H),
                              0);
                }
                // Pixel i of the four-channel result starts at byte 4 × i, and its first channel
                // is the one compared.
                for (size_t i = 0; i < a.size(); ++i)
                    ASSERT_EQ(a[i], b[4 * i]) << "pixel " << i % W << ", " << i / W;
                // At scale 2 the last of 18 outputs along the ramp asks for 17 / 2 = 8.5 and is
                // held at 8, the last pixel, whose value is 20 × 8.
                if (scale > 1) {
                    EXPECT_EQ(a.back(), 160);
                }
            }
        }
    }
}

TEST(ReadTransform, NonFiniteAndExtremeArgumentsGiveAnEmptyBoxAndWriteNothing) {
    om::RefPtr<ilKVMemoryImg> img(new ilKVMemoryImg());
    const float inf = INFINITY;
    struct Case {
        float x, y, w, h;
    };
    for (const Case& c :
         {Case{0, 0, -inf, 10}, Case{0, 0, 1e30f, 10}, Case{NAN, 0, 5, 5}, Case{0, 0, 5, inf}}) {
        // Starting at 7 shows that the call writes its results even when it gives up, instead of
        // leaving them as they were.
        int32_t w = 7, h = 7, x = 7, y = 7;
        img->transformedBounds(c.x, c.y, c.w, c.h, w, h, x, y);
        EXPECT_EQ(w, 0) << c.x << " " << c.w << " " << c.h;
        EXPECT_EQ(h, 0);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
    }
    ilImage::setReadTransform(img.get(), 1e30f, 1e30f, 30, 0, 0);
    int32_t w = 7, h = 7, x = 7, y = 7;
    img->transformedBounds(0, 0, 10, 10, w, h, x, y);
    EXPECT_EQ(w, 0);

    for (int32_t c : {1, 4}) {
        auto src = sampled::image(8, 8, c, sampled::noise);
        setFilters(src.get(), 1);
        const Pixels untouched(16 * 16 * 4, 7);
        Pixels buffer = untouched;
        // Scales so small that one destination pixel stands for 10^30 source pixels, rotated or not.
        for (float angle : {0.0f, 30.0f}) {
            ilImage::setReadTransform(src.get(), 1e-30f, 1e-30f, angle, 4, 4);
            EXPECT_EQ(src->readResampled(0, 0, 8, 8, buffer.data(), 0, 0, 16, 16), 0);
            EXPECT_EQ(src->readResampledToOrigin(0, 0, 8, 8, buffer.data(), 16, 16), 0);
        }
        EXPECT_EQ(buffer, untouched);
        ilImage::setReadScale(src.get(), 2, 2);
        src->destOrigin[0] = NAN;
        EXPECT_EQ(src->readResampledToOrigin(0, 0, 8, 8, buffer.data(), 16, 16), 0);
        // Back to a finite value, so that the second coordinate is tested by itself.
        src->destOrigin[0] = 0;
        src->destOrigin[1] = -inf;
        EXPECT_EQ(src->readResampledToOrigin(0, 0, 8, 8, buffer.data(), 16, 16), 0);
        EXPECT_EQ(buffer, untouched);
    }
}

TEST(ReadTransform, RemapAppliesOnlyWithColoursOtherThanTheDefaults) {
    auto src = sampled::image(8, 8, 4, sampled::noise);
    ilImage::setReadScale(src.get(), 2, 2);
    const auto read = [&] {
        Pixels buffer(16 * 16 * 4, 0);
        EXPECT_EQ(src->readResampled(0, 0, 8, 8, buffer.data(), 0, 0, 16, 16), 0);
        return buffer;
    };
    const Pixels plain = read();
    ilKVMemoryImg::setRemapColors(src.get(), 2, 1, 1, 1, 0, 0, -1, 0);  // clamped: the defaults
    EXPECT_EQ(src->remapHigh, 0xFFFFFFFFu);
    EXPECT_EQ(src->remapLow, 0u);
    EXPECT_EQ(read(), plain);
    ilKVMemoryImg::setRemapColors(src.get(), 0, 0, 0, 1, 1, 1, 1, 0);
    const Pixels remapped = read();
    // i % 4 == 3 picks the fourth channel, which keeps its plain value; the other three become 255
    // whatever the source held.
    for (size_t i = 0; i < remapped.size(); ++i)
        ASSERT_EQ(remapped[i], i % 4 == 3 ? plain[i] : 255) << i;
}

TEST(ReadTransform, WrappedReadBlendsTheLastColumnWithTheFirst) {
    auto src = sampled::image(2, 1, 1, [](int32_t x, int32_t, int32_t) { return static_cast<uint8_t>(x * 200); });
    ilImage::setReadScale(src.get(), 2, 2);
    Pixels buffer(4 * 2, 0);
    ASSERT_EQ(src->readWrapped(0, 0, 2, 1, buffer.data(), 4, 2), 0);
    // The values fit source positions 0.25, 0.75, 1.25 and 1.75. At 1.25 a quarter of the weight
    // has passed from column 1 to column 0, 0.75 × 200 = 150, and at 1.75 three quarters, leaving
    // 50. The source has one row, so both output rows are alike.
    EXPECT_EQ(buffer, (Pixels{50, 150, 150, 50, 50, 150, 150, 50}));
    // The axis tables of a wrapped read are not reused by an ordinary one, nor the other way: the ordinary
    // one-channel read repeats the last column instead of wrapping.
    Pixels plain(4 * 2, 1);
    ASSERT_EQ(src->readResampledToOrigin(0, 0, 2, 1, plain.data(), 4, 2), 0);
    // Positions are 0, 0.5, 1 and 1.5 here, the last held at column 1.
    EXPECT_EQ(plain, (Pixels{0, 100, 200, 200, 0, 100, 200, 200}));
    Pixels again(4 * 2, 0);
    ASSERT_EQ(src->readWrapped(0, 0, 2, 1, again.data(), 4, 2), 0);
    EXPECT_EQ(again, buffer);
}

TEST(ReadTransform, BadArgumentsWriteNothingAndLeaveTheImageUsable) {
    auto src = sampled::image(4, 4, 4, sampled::noise);
    ilImage::setReadScale(src.get(), 2, 2);
    EXPECT_EQ(src->readResampled(0, 0, 4, 4, nullptr, 0, 0, 8, 8), ilStatusBadInput);
    EXPECT_EQ(src->readResampledToOrigin(0, 0, 4, 4, nullptr, 8, 8), ilStatusBadInput);
    EXPECT_EQ(src->readRotatedOverBackground(0, 0, 4, 4, nullptr, 0, 0, 8, 8, false), ilStatusBadInput);
    // A refused call must not put the image itself into an error state.
    EXPECT_EQ(src->validate(), 0);
    Pixels buffer(8 * 8 * 4, 7);
    // Negative or undefined rectangles and a zero-width buffer count as nothing to draw, status 0,
    // and not as bad input like a null buffer.
    EXPECT_EQ(src->readResampled(0, 0, -4, 4, buffer.data(), 0, 0, 8, 8), 0);
    EXPECT_EQ(src->readResampled(0, 0, NAN, 4, buffer.data(), 0, 0, 8, 8), 0);
    EXPECT_EQ(src->readResampled(0, 0, 4, 4, buffer.data(), 0, 0, 0, 8), 0);
    // A destination position left of or below the buffer writes only what lands inside it.
    EXPECT_EQ(src->readResampled(0, 0, 4, 4, buffer.data(), -3, -5, 8, 8), 0);
    ilImage::setReadScale(src.get(), 0, 2);
    EXPECT_EQ(src->readResampled(0, 0, 4, 4, buffer.data(), 0, 0, 8, 8), 0);
}

TEST(ReadTransform, RotatedOverBackgroundTakesTheDocumentBackground) {
    auto src = sampled::constant(10, 10, {50, 60, 70, 255});
    ilImage::setReadTransform(src.get(), 1, 1, 45, 5, 5);
    int32_t bw, bh, bx, by;
    src->transformedBounds(0, 0, 10, 10, bw, bh, bx, by);
    // The query is set through a free function and stays in force after the read, so it is taken
    // back with nullptr below; otherwise later tests could see red as their background.
    ilSetBackgroundColourQuery([](float rgba[4]) {
        rgba[0] = 1;
        rgba[1] = 0;
        rgba[2] = 0;
        rgba[3] = 1;
        return true;
    });
    Pixels buffer(int64_t{bw} * bh * 4, 0);
    ASSERT_EQ(src->readRotatedOverBackground(0, 0, 10, 10, buffer.data(), 0, 0, bw, bh, false), 0);
    ilSetBackgroundColourQuery(nullptr);
    // The box's corner lies outside the turned square, its centre inside.
    EXPECT_EQ((Pixels{buffer[0], buffer[1], buffer[2], buffer[3]}), (Pixels{255, 0, 0, 255}));
    // The turned 10 × 10 square has a box of 16 × 16, so this is row 8, column 8, next to the
    // pivot.
    const int64_t centre = (int64_t{bh / 2} * bw + bw / 2) * 4;
    EXPECT_EQ((Pixels{buffer[centre], buffer[centre + 1], buffer[centre + 2], buffer[centre + 3]}),
              (Pixels{50, 60, 70, 255}));
}

}  // namespace

namespace {

TEST(ReadTransform, RotatedReadsTurnTheWayTheTransformSays) {
    // A bright 3 × 3 block lands where D maps its centre, within two pixels: samples take pixel corners
    // for centres and the walker steps before it samples.
    auto src = sampled::image(20, 20, 1, [](int32_t x, int32_t y, int32_t) {
        return static_cast<uint8_t>(x >= 5 && x < 8 && y >= 2 && y < 5 ? 255 : 10);
    });
    for (int32_t filter : {0, 1, 2}) {
        for (float angle : {30.0f, 135.0f, 300.0f}) {
            src->minifyFilter = src->magnifyFilter = filter;
            ilImage::setReadTransform(src.get(), 1.5f, 1.5f, angle, 10, 10);
            int32_t bw, bh, bx, by;
            src->transformedBounds(0, 0, 20, 20, bw, bh, bx, by);
            Pixels buffer(int64_t{bw} * bh, 0);
            ASSERT_EQ(src->readResampled(0, 0, 20, 20, buffer.data(), 0, 0, bw, bh), 0);
            // Collects the centroid of the pixels above 128, about midway between 10 and 255, so
            // blended edge pixels fall on both sides of the cut and hardly pull it one way.
            double sx = 0, sy = 0, n = 0;
            for (int32_t y = 0; y < bh; ++y)
                for (int32_t x = 0; x < bw; ++x)
                    if (buffer[int64_t{y} * bw + x] > 128) {
                        sx += x + 0.5;
                        sy += y + 0.5;
                        ++n;
                    }
            ASSERT_GT(n, 0);
            // The block covers columns 5 to 7 and rows 2 to 4, so its centre is (6.5, 3.5). Taken
            // from the pivot (10, 10) and scaled this is (-5.25, -9.75); the pivot itself goes to
            // 15. At 30 degrees the centre lands at (15.33, 3.93) before the box's corner is taken
            // off.
            const double th = angle * M_PI / 180, a = (6.5 - 10) * 1.5, b = (3.5 - 10) * 1.5;
            const double wantX = a * std::cos(th) - b * std::sin(th) + 15 - bx;
            const double wantY = b * std::cos(th) + a * std::sin(th) + 15 - by;
            EXPECT_NEAR(sx / n, wantX, 2.0) << filter << " " << angle;
            EXPECT_NEAR(sy / n, wantY, 2.0) << filter << " " << angle;
        }
    }
}

}  // namespace
