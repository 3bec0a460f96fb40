// The span and page kernels.

#include <gtest/gtest.h>

#include <vector>

#include "PaintOps/Kernels/SpanKernels.h"

namespace {

// Red goes in the low byte and alpha in the high one, the order the kernels' shifts expect.
uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | g << 8 | b << 16 | a << 24;
}

TEST(SpanKernels, FillsAndUniformPages) {
    for (uint32_t value : {0u, 0xffffffffu, 0x11223344u}) {
        // 7 and 8 lie on either side of the memset threshold; 1, 7 and 13 leave an odd word after
        // the pairs.
        for (int64_t n : {0, 1, 7, 8, 13}) {
            std::vector<uint32_t> span(16, 0xabababab);
            fillWordSpan(span.data(), value, n);
            // Starts at word 8 and is cut to 8 words, so that it stays inside the 16-word span.
            fillPixelSpan(span.data() + 8, value, n > 8 ? 8 : n);
            for (int64_t i = 0; i < 8; ++i)
                ASSERT_EQ(span[i], i < n ? value : (i < 8 ? 0xababababu : span[i]));
        }
    }
    std::vector<uint32_t> page(kPagePixels);
    fillWordPage(page.data(), 0x01020304u);
    EXPECT_EQ(isUniformPage32(page.data(), nullptr), 1);
    // This is one of the sampled positions, so the page is rejected before the full scan.
    page[64 * kPageSide + 64] = 0;
    EXPECT_EQ(isUniformPage32(page.data(), nullptr), 0);
    // Covers columns 0 to 63 and so just misses the changed pixel in column 64.
    const PageRect left{0, 0, 64, 128};
    EXPECT_EQ(isUniformPage32(page.data(), &left), 1);
    // The changed pixel is inside this box but not on a corner, so only the row scan can find it.
    const PageRect middle{60, 60, 8, 8};
    EXPECT_EQ(isUniformPage32(page.data(), &middle), 0);
    page[kPagePixels - 1] = 5;
    EXPECT_EQ(isUniformPage32(page.data(), &left), 1);

    std::vector<uint8_t> mask(kPagePixels, 9);
    EXPECT_EQ(isUniformPage8(mask.data(), nullptr), 1);
    // Not a sampled position: the full scan has to find it.
    mask[5 * kPageSide + 100] = 8;
    EXPECT_EQ(isUniformPage8(mask.data(), nullptr), 0);
    const PageRect corner{100, 5, 1, 1};
    EXPECT_EQ(isUniformPage8(mask.data(), &corner), 1);
}

TEST(SpanKernels, FadeEraseAndBehind) {
    uint32_t fade[1] = {rgba(255, 128, 0, 255)};
    fadeSpan(fade, 0, 1);
    // Amount 0 still scales by 255 / 256: 255 becomes 254, 128 becomes 127 and 0 stays.
    EXPECT_EQ(fade[0], rgba(254, 127, 0, 254));

    std::vector<uint32_t> erase(6, rgba(200, 100, 50, 200));
    // The first four bytes form a full group that is cleared at once; the last two go through the
    // remainder loop, where 0 gives factor 256 (unchanged) and 128 gives factor 128 (half).
    const uint8_t masks[6] = {255, 255, 255, 255, 0, 128};
    eraseSpanByMask(erase.data(), masks, 6);
    EXPECT_EQ(erase[0], 0u);
    EXPECT_EQ(erase[3], 0u);
    EXPECT_EQ(erase[4], rgba(200, 100, 50, 200));
    EXPECT_EQ(erase[5], rgba(100, 50, 25, 100));

    const uint32_t white = rgba(255, 255, 255, 255);
    std::vector<uint32_t> behind = {0, 0, 0, 0, white, white, white, white, rgba(10, 20, 30, 128)};
    // Two groups of four, one empty and one opaque, take the two shortcuts; the ninth pixel is
    // blended on its own below.
    behindColourSpan(behind.data(), rgba(1, 2, 3, 4), 8);
    EXPECT_EQ(behind[0], rgba(1, 2, 3, 4));
    EXPECT_EQ(behind[4], white);
    behindColourSpan(behind.data() + 8, white, 1);
    EXPECT_EQ(behind[8], rgba(136, 146, 156, 254));  // each channel gains (255 * 127) >> 8 = 126

    // The first four pixels are mixed, so neither shortcut applies and each is blended singly; the
    // fifth is the remainder.
    std::vector<uint32_t> under = {0, rgba(0, 0, 0, 255), rgba(100, 100, 100, 200), 0, 0};
    const std::vector<uint32_t> source(5, rgba(250, 250, 250, 250));
    behindSpan(under.data(), source.data(), 5);
    EXPECT_EQ(under[0], source[0]);
    EXPECT_EQ(under[1], rgba(0, 0, 0, 255));
    // 250 * (255 - 200) >> 8 = 53 is added to the colour and to the alpha.
    EXPECT_EQ(under[2], rgba(153, 153, 153, 253));
    EXPECT_EQ(under[4], source[4]);
}

TEST(SpanKernels, SplitSixteenBitAlpha) {
    // Colour 0x4000 under alpha 0x8000; halving alpha halves the colour; zero alpha is left alone.
    uint32_t high[2] = {rgba(0x40, 0x20, 0, 0x80), rgba(9, 9, 9, 0)};
    uint32_t low[2] = {rgba(0, 0x10, 0, 0), rgba(1, 1, 1, 0)};
    const uint32_t alphaHigh[2] = {rgba(0, 0, 0, 0x40), rgba(0, 0, 0, 0x40)};
    setAlphaSplit16(0, 0, 2, 1, 2, 2, high, low, alphaHigh, nullptr);
    EXPECT_EQ(high[0], rgba(0x20, 0x10, 0, 0x40));
    // Green is 0x2010 across both words; halved it is 0x1008, so 0x10 lands in the high word and
    // 0x08 in the low one.
    EXPECT_EQ(low[0], rgba(0, 0x08, 0, 0));
    EXPECT_EQ(high[1], rgba(9, 9, 9, 0));
    // The same alpha keeps the colour up to the truncation of v * q.
    uint32_t same[1] = {rgba(0x40, 0x20, 0x10, 0x80)};
    const uint32_t sameAlpha[1] = {rgba(0, 0, 0, 0x80)};
    setAlphaSplit16(0, 0, 1, 1, 1, 1, same, nullptr, sameAlpha, nullptr);
    // Equal alphas give q = 0x10000 exactly, so v * q >> 16 returns v.
    EXPECT_EQ(same[0], rgba(0x40, 0x20, 0x10, 0x80));
}

}  // namespace
