// The span and page kernels.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "PaintKernels/SpanKernels.h"

namespace {

// Packs r into the lowest byte and a into the highest, so rgba(1, 2, 3, 4) is 0x04030201. Nothing
// is masked: an argument above 255 would spill into the next channel.
uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | g << 8 | b << 16 | a << 24;
}

TEST(SpanKernels, FillsAndUniformPages) {
    for (uint32_t value : {0u, 0xffffffffu, 0x11223344u}) {
        for (int64_t n : {0, 1, 7, 8, 13}) {
            std::vector<uint32_t> span(16, 0xabababab);
            fillWordSpan(span.data(), value, n);
            // The second fill starts in the middle of the 16 words, so its count is capped at 8 to
            // stay inside the buffer when n is 13.
            fillPixelSpan(span.data() + 8, value, n > 8 ? 8 : n);
            for (int64_t i = 0; i < 8; ++i)
                ASSERT_EQ(span[i], i < n ? value : (i < 8 ? 0xababababu : span[i]));
        }
    }
    std::vector<uint32_t> page(kPagePixels);
    fillWordPage(page.data(), 0x01020304u);
    EXPECT_EQ(isUniformPage32(page.data(), nullptr), 1);
    // Pixel (64, 64) is now the odd one out. The left rectangle ends at column 63 and does not see
    // it, while the middle one spans 60 to 67 both ways and does.
    page[64 * kPageSide + 64] = 0;
    EXPECT_EQ(isUniformPage32(page.data(), nullptr), 0);
    const PageRect left{0, 0, 64, 128};
    EXPECT_EQ(isUniformPage32(page.data(), &left), 1);
    const PageRect middle{60, 60, 8, 8};
    EXPECT_EQ(isUniformPage32(page.data(), &middle), 0);
    page[kPagePixels - 1] = 5;
    EXPECT_EQ(isUniformPage32(page.data(), &left), 1);

    std::vector<uint8_t> mask(kPagePixels, 9);
    EXPECT_EQ(isUniformPage8(mask.data(), nullptr), 1);
    mask[5 * kPageSide + 100] = 8;
    EXPECT_EQ(isUniformPage8(mask.data(), nullptr), 0);
    // A rectangle of one pixel is uniform whatever it holds, here the very pixel that made the
    // whole page fail.
    const PageRect corner{100, 5, 1, 1};
    EXPECT_EQ(isUniformPage8(mask.data(), &corner), 1);
}

TEST(SpanKernels, FadeEraseAndBehind) {
    uint32_t fade[1] = {rgba(255, 128, 0, 255)};
    // Even a fade by 0 darkens, because the factor is 255 and the shift divides by 256: 255
    // becomes 65025 >> 8 = 254, and 128 becomes 32640 >> 8 = 127.
    fadeSpan(fade, 0, 1);
    EXPECT_EQ(fade[0], rgba(254, 127, 0, 254));

    std::vector<uint32_t> erase(6, rgba(200, 100, 50, 200));
    // Mask 255 leaves a factor of 1, and 200 >> 8 is 0, so the pixel clears completely. Mask 0
    // gives 256 and keeps the pixel exactly; mask 128 halves it.
    const uint8_t masks[6] = {255, 255, 255, 255, 0, 128};
    eraseSpanByMask(erase.data(), masks, 6);
    EXPECT_EQ(erase[0], 0u);
    EXPECT_EQ(erase[3], 0u);
    EXPECT_EQ(erase[4], rgba(200, 100, 50, 200));
    EXPECT_EQ(erase[5], rgba(100, 50, 25, 100));

    const uint32_t white = rgba(255, 255, 255, 255);
    std::vector<uint32_t> behind = {0, 0, 0, 0, white, white, white, white, rgba(10, 20, 30, 128)};
    behindColourSpan(behind.data(), rgba(1, 2, 3, 4), 8);
    EXPECT_EQ(behind[0], rgba(1, 2, 3, 4));
    EXPECT_EQ(behind[4], white);
    behindColourSpan(behind.data() + 8, white, 1);
    EXPECT_EQ(behind[8], rgba(136, 146, 156, 254));  // each channel gains (255 * 127) >> 8 = 126

    // The third pixel has alpha 200, so each channel gains (250 * 55) >> 8 = 53: colour 100
    // becomes 153 and alpha 200 becomes 253.
    std::vector<uint32_t> under = {0, rgba(0, 0, 0, 255), rgba(100, 100, 100, 200), 0, 0};
    const std::vector<uint32_t> source(5, rgba(250, 250, 250, 250));
    behindSpan(under.data(), source.data(), 5);
    EXPECT_EQ(under[0], source[0]);
    EXPECT_EQ(under[1], rgba(0, 0, 0, 255));
    EXPECT_EQ(under[2], rgba(153, 153, 153, 253));
    EXPECT_EQ(under[4], source[4]);
}

// The per-pixel rules, written out channel by channel.
uint32_t modelErase(uint32_t d, uint8_t m) {
    uint32_t out = 0;
    // The factor 256 - m lies between 1 and 256, so a result is at most (255 * 256) >> 8 = 255 and
    // cannot carry into the channel above.
    for (int k = 0; k < 4; ++k)
        out |= (((d >> (8 * k)) & 0xff) * (256u - m) >> 8) << (8 * k);
    return out;
}

uint32_t modelBehind(uint32_t d, uint32_t s) {
    // The whole word is tested, not just alpha: a pixel with alpha 0 but some colour goes through
    // the sum below. The shortcut is needed for an exact copy, since the sum would turn a source
    // channel of 255 into (255 * 255) >> 8 = 254.
    if (d == 0)
        return s;
    const uint32_t a = d >> 24;
    if (a == 255)
        return d;
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        const uint32_t v = ((d >> (8 * k)) & 0xff) + ((((s >> (8 * k)) & 0xff) * (255 - a)) >> 8);
        // Pixels that are not premultiplied can pass 255: channel 250 at alpha 128 over a source
        // channel of 250 gives 250 + 124 = 374, which is held at 255.
        out |= std::min(v, 255u) << (8 * k);
    }
    return out;
}

// Runs of clear, opaque, premultiplied and arbitrary pixels (these saturate), each run long enough to
// fill groups of four at some offsets and not at others.
std::vector<uint32_t> randomPixels(std::mt19937& rng, size_t n) {
    std::vector<uint32_t> out;
    while (out.size() < n) {
        const uint32_t kind = rng() % 4;
        const size_t run = 1 + rng() % 9;
        for (size_t i = 0; i < run; ++i) {
            const uint32_t a = rng() & 0xff;
            // The modulus a + 1 keeps each colour channel at or below alpha and avoids a division
            // by zero when a is 0.
            const uint32_t premultiplied = rgba(rng() % (a + 1), rng() % (a + 1), rng() % (a + 1), a);
            // All four candidates are built before one is picked. The order in which function
            // arguments draw from rng is unspecified in C++, so the same seed may give other
            // pixels with another compiler.
            const uint32_t pixel[] = {0, rgba(rng() & 0xff, rng() & 0xff, rng() & 0xff, 255), premultiplied,
                                      static_cast<uint32_t>(rng())};
            out.push_back(pixel[kind]);
        }
    }
    // The last run may overshoot n by up to eight pixels; the surplus is cut off.
    out.resize(n);
    return out;
}

TEST(SpanKernels, VectorKernelsMatchThePixelRulesAtEveryAlignment) {
    // Span and source start 0..7 pixels past a 32-byte boundary, independently; lengths cover empty spans,
    // spans inside one group of four and every tail. Pixels outside the span must stay untouched.
    std::mt19937 rng(5);
    // The furthest span ends before index 7 + 40 = 47, so at least 17 pixels behind it remain to
    // reveal a write past the end.
    constexpr size_t kRoom = 64;
    alignas(32) uint32_t span[kRoom], source[kRoom];
    alignas(32) uint8_t mask[kRoom];
    for (int round = 0; round < 4; ++round) {
        const std::vector<uint32_t> before = randomPixels(rng, kRoom), from = randomPixels(rng, kRoom);
        std::vector<uint8_t> masks;
        // Masks are derived from random pixels so that they too come in runs of 0 and 255, mixed
        // with arbitrary values.
        for (uint32_t p : randomPixels(rng, kRoom))
            masks.push_back(p == 0 ? 0 : (p >> 24) == 255 ? 255 : static_cast<uint8_t>(p));
        std::copy(from.begin(), from.end(), source);
        std::copy(masks.begin(), masks.end(), mask);
        for (int head = 0; head < 8; ++head) {
            for (int sourceHead = 0; sourceHead < 8; ++sourceHead) {
                for (int n = 0; n <= 40; ++n) {
                    SCOPED_TRACE(testing::Message() << "head " << head << " source " << sourceHead << " n " << n);
                    // Compares the whole buffer, not just the span, so a stray write on either
                    // side fails as well. A failed ASSERT_EQ leaves this lambda alone, and the
                    // test goes on with the next kernel.
                    auto check = [&](const char* kernel, auto rule) {
                        for (int i = 0; i < static_cast<int>(kRoom); ++i) {
                            const bool inside = i >= head && i < head + n;
                            const uint32_t expected = inside ? rule(i) : before[i];
                            ASSERT_EQ(span[i], expected) << kernel << " pixel " << i - head;
                        }
                    };
                    // The kernels work in place, so the span is restored before each one; the
                    // rules read their input from the untouched copy in before.
                    std::copy(before.begin(), before.end(), span);
                    eraseSpanByMask(span + head, mask + sourceHead, n);
                    // Index i counts from the start of the buffer: with head 3 and sourceHead 5,
                    // span[4] is the second pixel and pairs with masks[6].
                    check("eraseSpanByMask", [&](int i) { return modelErase(before[i], masks[i - head + sourceHead]); });
                    std::copy(before.begin(), before.end(), span);
                    behindSpan(span + head, source + sourceHead, n);
                    check("behindSpan", [&](int i) { return modelBehind(before[i], from[i - head + sourceHead]); });
                    const uint32_t colour = from[sourceHead];
                    std::copy(before.begin(), before.end(), span);
                    behindColourSpan(span + head, colour, n);
                    check("behindColourSpan", [&](int i) { return modelBehind(before[i], colour); });
                }
            }
        }
    }
}

TEST(SpanKernels, SplitSixteenBitAlpha) {
    // Colour 0x4000 under alpha 0x8000; halving alpha halves the colour; zero alpha is left alone.
    uint32_t high[2] = {rgba(0x40, 0x20, 0, 0x80), rgba(9, 9, 9, 0)};
    // Green is 0x2010 across the two planes. Halved it is 0x1008, hence 0x10 expected in the high
    // plane and 0x08 in the low one.
    uint32_t low[2] = {rgba(0, 0x10, 0, 0), rgba(1, 1, 1, 0)};
    const uint32_t alphaHigh[2] = {rgba(0, 0, 0, 0x40), rgba(0, 0, 0, 0x40)};
    setAlphaSplit16(0, 0, 2, 1, 2, 2, high, low, alphaHigh, nullptr);
    EXPECT_EQ(high[0], rgba(0x20, 0x10, 0, 0x40));
    EXPECT_EQ(low[0], rgba(0, 0x08, 0, 0));
    EXPECT_EQ(high[1], rgba(9, 9, 9, 0));
    // The same alpha keeps the colour up to the truncation of v * q.
    uint32_t same[1] = {rgba(0x40, 0x20, 0x10, 0x80)};
    const uint32_t sameAlpha[1] = {rgba(0, 0, 0, 0x80)};
    setAlphaSplit16(0, 0, 1, 1, 1, 1, same, nullptr, sameAlpha, nullptr);
    EXPECT_EQ(same[0], rgba(0x40, 0x20, 0x10, 0x80));
}

}  // namespace
