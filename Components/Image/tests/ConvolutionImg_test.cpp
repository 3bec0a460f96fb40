// Convolution kernels and the convolution image.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>

#include "Image/Adjust/ConvolutionImg.h"
#include "SampledImages.h"

using sampled::Pixels;

namespace {

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros return from the function without a
// value and so need a void function. After a failed validation the image is still returned, and
// the caller goes on with it.
om::RefPtr<ilConvolutionImg> convolutionCopy(ilKVMemoryImg* source) {
    om::RefPtr<ilConvolutionImg> img(new ilConvolutionImg(source));
    EXPECT_EQ(img->validate(), 0);
    return img;
}

TEST(ConvolutionKernel, BuiltKernels) {
    // Expected size is twice the radius cut to a whole number, plus one: 0.9 gives 1, 2 gives 5, 5
    // gives 11. The identity rows reach the same result three ways: an amount of 0, a radius below
    // 1, and a negative sigma.
    struct Case {
        float amount, radius, sigma;
        int32_t size;
        bool identity, fixed;
    };
    for (const Case& c : {Case{0, 5, 1, 11, true, true}, Case{1, 0.9f, 1, 1, true, true},
                          Case{1, 1, -3, 3, true, true}, Case{1, 2, 0.5f, 5, false, true},
                          Case{40, 1, 1, 3, false, false}, Case{-1, 3, 1.0f / 3, 7, false, true}}) {
        ConvolutionKernel k(c.amount, c.radius, c.sigma);
        ASSERT_EQ(k.getSize(), c.size) << c.amount << " " << c.radius;
        EXPECT_TRUE(k.isBuilt());
        // The row with sigma -3 makes this matter: a sigma that is not positive has to come back
        // raised to a small positive value, and with it the 3 x 3 kernel is the identity.
        EXPECT_GE(k.getSigma(), 1e-5f);
        EXPECT_EQ(k.getFixedWeights() != nullptr, c.fixed) << c.amount;
        const int32_t count = c.size * c.size;
        double sum = 0;
        for (int32_t i = 0; i < count; ++i) {
            sum += k.getWeights()[i];
            if (c.identity) {
                // Sizes here are odd, so count / 2 is the centre: for 3 x 3 it is index 4, in row
                // 1 and column 1.
                EXPECT_EQ(k.getWeights()[i], i == count / 2 ? 1.0f : 0.0f) << i;
            }
        }
        EXPECT_NEAR(sum, 1.0, 1e-5);  // every unsharp mask keeps flat areas
        // The kernel is still destroyed at the end of the loop body, so release must leave a state
        // that the destructor can handle: size 0 and no weights.
        k.release();
        EXPECT_EQ(k.getSize(), 0);
        EXPECT_EQ(k.getWeights(), nullptr);
    }
    // Weights supplied by the caller are accepted with an even size too. Such a kernel reports
    // that it was not built and gives 0.5 as its amount. Its copy must hold equal weights in a
    // buffer of its own.
    const float w[4] = {1, 2, 3, 4};
    ConvolutionKernel given(w, 2);
    EXPECT_FALSE(given.isBuilt());
    EXPECT_EQ(given.getAmount(), 0.5f);
    ConvolutionKernel copy(given);
    float out[4] = {};
    copy.copyWeights(out);
    EXPECT_EQ(out[3], 4.0f);
    EXPECT_NE(copy.getWeights(), given.getWeights());
}

TEST(ConvolutionImg, AnImpulseGivesTheKernelTurnedAbout) {
    // The kernel is applied without mirroring, so the impulse response is the kernel turned by 180 degrees.
    const float w[9] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
    for (int32_t c : {1, 4}) {
        // The impulse sits in the middle of 9 x 9, so its whole 3 x 3 response lies well inside
        // the edge band. A height of 100 turns a weight of 0.4 into the pixel value 40.
        auto src = sampled::image(9, 9, c, [](int32_t x, int32_t y, int32_t) { return x == 4 && y == 4 ? 100 : 0; });
        for (bool integer : {false, true}) {
            ConvolutionKernel k(w, 3);
            if (!integer) {
                // Fixed weights count in steps of 1/2048. 20 would need 40960 steps, more than a
                // signed 16-bit number holds, while the 15 used in a later test needs 30720 and
                // still has a fixed copy.
                const float big[9] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 20.0f};  // no fixed copy
                k.reset(big, 3);
            }
            // Makes sure that both ways of filtering are really taken. Without this check a change
            // in the range of the fixed weights could leave one of them untested.
            ASSERT_EQ(k.getFixedWeights() != nullptr, integer);
            auto img = convolutionCopy(src.get());
            img->convolve(k);
            const Pixels p = sampled::pixels(img.get());
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                    for (int32_t ch = 0; ch < c; ++ch) {
                        // The pixel right of the impulse (dx 1, dy 0) sees it through its left
                        // weight, index 1 * 3 + 0 = 3, so 0.4 and not 0.6 is expected there.
                        const float weight = k.getWeights()[(1 - dy) * 3 + (1 - dx)];
                        // Only the upper end needs a limit since no weight is negative. The weight
                        // 20 gives 2000 and must show as 255. Fractions are cut off here, which
                        // the float path has to match exactly.
                        const int want = std::min(255, static_cast<int>(100 * weight));
                        EXPECT_NEAR(p[((4 + dy) * 9 + 4 + dx) * c + ch], want, integer ? 1 : 0) << dx << "," << dy;
                    }
        }
    }
}

TEST(ConvolutionImg, MatchesADirectCorrelationOnRandomImages) {
    // The fixed seed gives the same weight sequence on each run. Negative weights and weights near
    // 0.9 can push sums below 0 and above 255, so both ends of the clamp are in play.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> weight(-0.6f, 0.9f);
    for (int32_t c : {1, 4}) {
        for (int32_t s : {3, 5}) {
            std::vector<float> w(s * s);
            for (float& v : w)
                v = weight(rng);
            auto src = sampled::image(17, 13, c, sampled::noise);
            ConvolutionKernel k(w.data(), s);
            ASSERT_NE(k.getFixedWeights(), nullptr);
            auto viaInteger = convolutionCopy(src.get());
            viaInteger->convolve(k);
            const Pixels got = sampled::pixels(viaInteger.get());
            const Pixels in = sampled::pixels(src.get());
            // Half the kernel size is the width of the untouched band. For size 5 it is 2, so
            // columns 0, 1, 15 and 16 of the 17 keep the source.
            const int32_t h = s / 2;
            for (int32_t y = 0; y < 13; ++y)
                for (int32_t x = 0; x < 17; ++x)
                    for (int32_t ch = 0; ch < c; ++ch) {
                        const size_t at = (y * 17 + x) * c + ch;
                        if (x < h || y < h || x >= 17 - h || y >= 13 - h) {
                            ASSERT_EQ(got[at], in[at]);  // the edge band keeps the source
                            continue;
                        }
                        // The first weight multiplies the pixel up and to the left, at (x - h, y -
                        // h). Mirroring either index would turn this into a true convolution and
                        // no longer describe the filter.
                        double sum = 0;
                        for (int32_t i = 0; i < s; ++i)
                            for (int32_t j = 0; j < s; ++j)
                                sum += w[i * s + j] * in[((y - h + i) * 17 + x - h + j) * c + ch];
                        const double want = std::clamp(std::round(sum), 0.0, 255.0);
                        // Weights rounded to 1/2048 (the centre corrected), the exact sum rounded once.
                        ASSERT_NEAR(got[at], want, 1) << c << " " << s << " at " << x << "," << y;
                    }
        }
    }
}

// The integer path against exact filtering: flat areas keep their value and the mean stays put, for
// sharpening and blurring kernels, on images wide enough for the vector rows and their ends.
TEST(ConvolutionImg, TheIntegerPathRoundsToNearest) {
    // 0.04 is 81.92 steps of 1/2048 and rounds to 82. Twenty-five of those make 2050 instead of
    // 2048, so this kernel depends on the correction at the centre: uncorrected, mid-grey would
    // drift by about 0.12.
    const float box[25] = {0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f,
                           0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f};
    const ConvolutionKernel kernels[] = {ConvolutionKernel(0.5f, 5, 1.0f / 3), ConvolutionKernel(2.0f, 5, 0.5f),
                                         ConvolutionKernel(-0.9f, 2, 0.5f), ConvolutionKernel(box, 5),
                                         ConvolutionKernel(1.0f, 1, 1.0f / 3)};
    for (const ConvolutionKernel& k : kernels) {
        ASSERT_NE(k.getFixedWeights(), nullptr);
        const int32_t s = k.getSize(), h = s / 2;
        for (int32_t c : {1, 4}) {
            // Levels 1 and 254 lie next to the ends of the range, where an error of one in either
            // direction is still visible. At 0 and 255 clamping can hide an error that points
            // outwards.
            for (int32_t level : {0, 1, 97, 254, 255}) {
                // The test's own reference to the source ends with this statement, before convolve
                // runs.
                auto flat = convolutionCopy(sampled::constant(41, 23, Pixels(c, static_cast<uint8_t>(level))).get());
                flat->convolve(k);
                EXPECT_EQ(sampled::pixels(flat.get()), Pixels(41 * 23 * c, static_cast<uint8_t>(level)))
                    << s << " " << c << " " << level;
            }
            // Mid-grey noise of small amplitude, so that nothing clamps and the mean must come back.
            const int32_t W = 53, H = 29;
            auto src = sampled::image(W, H, c, [](int32_t x, int32_t y, int32_t ch) {
                return static_cast<uint8_t>(100 + sampled::noise(x, y, ch) % 56);
            });
            auto img = convolutionCopy(src.get());
            img->convolve(k);
            const Pixels in = sampled::pixels(src.get()), got = sampled::pixels(img.get());
            double difference = 0;
            int64_t n = 0;
            for (int32_t y = h; y < H - h; ++y)
                for (int32_t x = h; x < W - h; ++x)
                    for (int32_t ch = 0; ch < c; ++ch) {
                        // Uses the float weights, not the fixed ones, so the rounding of the
                        // weights counts as part of the error being measured.
                        double exact = 0;
                        for (int32_t i = 0; i < s; ++i)
                            for (int32_t j = 0; j < s; ++j)
                                exact += double{k.getWeights()[i * s + j]} * in[((y - h + i) * W + x - h + j) * c + ch];
                        const uint8_t value = got[(y * W + x) * c + ch];
                        ASSERT_NEAR(value, std::clamp(exact, 0.0, 255.0), 1.0) << s << " " << c << " at " << x << "," << y;
                        // The sign is kept on purpose, so rounding errors in both directions
                        // cancel. A path that cut fractions off would pass the check within 1 for
                        // each pixel, yet drift by about -0.5 on average and fail the limit of
                        // 0.1.
                        difference += value - exact;
                        ++n;
                    }
            EXPECT_LT(std::fabs(difference / n), 0.1) << s << " " << c;
        }
    }
}

TEST(ConvolutionImg, IdentityKernelsAndLargeSumsOnTheIntegerPath) {
    auto src = sampled::image(20, 20, 4, sampled::noise);
    for (const ConvolutionKernel& k : {ConvolutionKernel(0, 5, 1), ConvolutionKernel(1, 0.9f, 1), ConvolutionKernel(1, 1, -3)}) {
        auto img = convolutionCopy(src.get());
        img->convolve(k);
        EXPECT_EQ(sampled::pixels(img.get()), sampled::pixels(src.get())) << k.getSize();
    }
    // Nine weights of 15 on a bright image: sums far above a 16-bit accumulator saturate, never wrap.
    const float fifteen[9] = {15, 15, 15, 15, 15, 15, 15, 15, 15};
    ConvolutionKernel k(fifteen, 3);
    ASSERT_NE(k.getFixedWeights(), nullptr);
    auto bright = convolutionCopy(sampled::constant(6, 6, {200, 100, 30, 255}).get());
    bright->convolve(k);
    const Pixels p = sampled::pixels(bright.get());
    // Looks at pixel (3, 3), because the outermost ring of the 6 x 6 image keeps its source
    // values. Even the channel at 30 sums to 9 * 15 * 30 = 4050 and has to end at 255.
    for (int32_t ch = 0; ch < 4; ++ch)
        EXPECT_EQ(p[(3 * 6 + 3) * 4 + ch], 255) << ch;
}

TEST(ConvolutionImg, FastBlur) {
    for (int32_t c : {1, 4}) {
        // Constants stay constant, edges included.
        auto flat = convolutionCopy(sampled::constant(30, 20, Pixels(c, 123)).get());
        flat->convolve(ConvolutionKernel(-1, 9, 1.0f / 3));
        EXPECT_EQ(sampled::pixels(flat.get()), Pixels(30 * 20 * c, 123));
        // Radius 0: every window is the pixel itself.
        auto src = sampled::image(12, 9, c, sampled::noise);
        auto same = convolutionCopy(src.get());
        // A radius of 0.5 is cut to 0, so all four boxes shrink to one sample and dividing by the
        // count of 4 returns the pixel.
        same->convolve(ConvolutionKernel(-1, 0.5f, 1.0f / 3));
        EXPECT_EQ(sampled::pixels(same.get()), sampled::pixels(src.get()));
        // An impulse spreads symmetrically and keeps its mass roughly.
        auto impulse = convolutionCopy(
            sampled::image(21, 21, c, [](int32_t x, int32_t y, int32_t) { return x == 10 && y == 10 ? 255 : 0; }).get());
        // Radius 1 gives box radii 0, 0, 1 and 1, which is 8 samples. The centre becomes 255 * 4 /
        // 8 = 127 after the rows and 63 after the columns, and its four direct neighbours become
        // 31.
        impulse->convolve(ConvolutionKernel(-1, 1, 1.0f / 3));
        const Pixels p = sampled::pixels(impulse.get());
        EXPECT_LT(p[(10 * 21 + 10) * c], 255);
        EXPECT_GT(p[(10 * 21 + 10) * c], 0);
        EXPECT_EQ(p[(10 * 21 + 11) * c], p[(10 * 21 + 9) * c]);
        EXPECT_EQ(p[(11 * 21 + 10) * c], p[(9 * 21 + 10) * c]);
    }
    // Against a direct model: along rows, then along columns, the four centred boxes clipped to the line,
    // summed and divided by the samples counted (integer division). Sizes not multiples of the vector widths,
    // radii larger than the image, and radii whose sums leave 16 bits (60); with the processor's widest
    // vector kernels and with the SSE2 ones.
    for (const auto vectors : {ilConvolutionVectors::Best, ilConvolutionVectors::Sse2})
    for (int32_t c : {1, 4}) {
        // This is a global switch. It stays set after the loops until it is put back to Best
        // below, or later tests would run with the SSE2 kernels.
        convolutionVectors = vectors;
        for (const auto& [radius, W, H] : {std::tuple{2.0f, 37, 23}, std::tuple{7.0f, 37, 23}, std::tuple{40.0f, 37, 23},
                                          std::tuple{3.0f, 203, 41}, std::tuple{10.0f, 203, 41}, std::tuple{50.0f, 203, 41},
                                          std::tuple{60.0f, 203, 41}, std::tuple{1.0f, 9, 130}}) {
            const int32_t r = static_cast<int32_t>(radius);
            // Each product is divided by 256 and rounded. Radius 7 gives 2, 3, 5 and 7, so 38
            // samples are counted away from the borders. Radius 60 gives 294 samples, whose sum
            // can reach 74970, whereas the 246 samples of radius 50 stay at 62730 or less.
            const int32_t radii[4] = {(65 * r + 128) >> 8, (122 * r + 128) >> 8, (176 * r + 128) >> 8, r};
            auto src = sampled::image(W, H, c, sampled::noise);
            Pixels model = sampled::pixels(src.get());
            const auto blurLine = [&](int32_t length, auto at) {
                // The line is copied before anything is written back, so that results already
                // stored do not enter the sums of the pixels after them.
                std::vector<int32_t> line(length);
                for (int32_t ch = 0; ch < c; ++ch) {
                    for (int32_t i = 0; i < length; ++i) line[i] = at(i, ch);
                    for (int32_t p = 0; p < length; ++p) {
                        int32_t sum = 0, count = 0;
                        // Boxes are clipped, not padded. With radius 2 the first pixel of a line
                        // counts 2 + 2 + 2 + 3 = 9 samples, while one in the middle counts 14.
                        for (int32_t rk : radii)
                            for (int32_t q = std::max(0, p - rk); q < std::min(length, p + rk + 1); ++q, ++count) sum += line[q];
                        at(p, ch) = static_cast<uint8_t>(sum / count);
                    }
                }
            };
            // Rows have to come before columns: each pass cuts its result to a whole byte, so the
            // other order could give different pixels and break the exact comparison.
            for (int32_t y = 0; y < H; ++y)
                blurLine(W, [&](int32_t i, int32_t ch) -> uint8_t& { return model[(y * W + i) * c + ch]; });
            for (int32_t x = 0; x < W; ++x)
                blurLine(H, [&](int32_t i, int32_t ch) -> uint8_t& { return model[(i * W + x) * c + ch]; });
            auto img = convolutionCopy(src.get());
            img->convolve(ConvolutionKernel(-1, radius, 1.0f / 3));
            EXPECT_EQ(sampled::pixels(img.get()), model) << c << " " << radius << " " << W << "x" << H;
        }
    }
    convolutionVectors = ilConvolutionVectors::Best;
    // Large images are spread over threads: the same pixels as on one thread, for both channel counts and
    // with a pass count above 1.
    for (int32_t c : {1, 4}) {
        auto src = sampled::image(700, 400, c, sampled::noise);
        Pixels results[2];
        for (int32_t threads : {1, 5}) {
            // Static storage lets the lambda read the value without a capture. Each round changes
            // it before the blur starts.
            static int32_t chosen;
            chosen = threads;
            convolutionThreads = [] { return chosen; };
            auto img = convolutionCopy(src.get());
            img->passes = 2;
            img->convolve(ConvolutionKernel(-1, 6, 1.0f / 3));
            results[threads == 1 ? 0 : 1] = sampled::pixels(img.get());
        }
        // Takes the thread hook away again so that later blurs do not keep the last chosen count.
        convolutionThreads = nullptr;
        EXPECT_EQ(results[0], results[1]) << c;
        // Two untouched images would also be equal to each other, so this makes sure that the blur
        // changed something.
        EXPECT_NE(results[0], sampled::pixels(src.get()));
    }
    // Passes repeat only for four channels.
    for (int32_t c : {1, 4}) {
        auto src = sampled::image(16, 16, c, sampled::noise);
        auto once = convolutionCopy(src.get());
        auto thrice = convolutionCopy(src.get());
        thrice->passes = 3;
        once->convolve(ConvolutionKernel(-1, 2, 1.0f / 3));
        thrice->convolve(ConvolutionKernel(-1, 2, 1.0f / 3));
        EXPECT_EQ(sampled::pixels(once.get()) == sampled::pixels(thrice.get()), c == 1) << c;
    }
}

}  // namespace
