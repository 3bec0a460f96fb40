// The legacy blend operations: the numbering, the walk over a rectangle, Normal and the brush operations
// against the brush engine's plain kernels, Lighten and Darken against the premultiplied max/min operators,
// and the skip rules of the table.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "BrushRendering/BasicBlendModes.h"
#include "BrushRendering/tests/TestPixels.h"
#include "PaintOps/LegacyBlenders.h"

namespace {

using Blender = om::RefPtr<blender::LegacyBlender>;
using Brush = blender::BrushBase<unsigned, unsigned>;

uint32_t ch(uint32_t p, int i) {
    return (p >> (8 * i)) & 255;
}

int maxChannelDifference(uint32_t a, uint32_t b) {
    int most = 0;
    for (int i = 0; i < 4; ++i) most = std::max(most, std::abs(int(ch(a, i)) - int(ch(b, i))));
    return most;
}

// One row through a blender: per-pixel source, or a constant colour.
std::vector<uint32_t> blendRow(int number, std::vector<uint32_t> d, std::vector<uint32_t> s, bool constant) {
    Blender b = createLegacyBlender(number);
    const int n = static_cast<int>(d.size());
    b->setup(n, 1, d.data(), s.data(), constant ? 1 : 0, n, n, nullptr);
    b->run();
    return d;
}

TEST(LegacyBlenders, NumbersMakeTheirOperations) {
    for (int n = -1; n <= 23; ++n) {
        const bool exists = n >= 0 && n <= 21 && n != 9;
        EXPECT_EQ(static_cast<bool>(createLegacyBlender(n)), exists) << n;
    }
    EXPECT_NE(dynamic_cast<Brush*>(createLegacyBlender(8).get()), nullptr);
    EXPECT_EQ(dynamic_cast<Brush*>(createLegacyBlender(5).get()), nullptr);
}

TEST(LegacyBlenders, NormalIsWithinOneOfTheEnginesNormalAndWalksStridedRows) {
    std::mt19937 rng(1);
    std::vector<uint32_t> d(4096), s(4096);
    for (size_t i = 0; i < d.size(); ++i) {
        d[i] = randomPixel(rng);
        s[i] = i % 5 == 0 ? randomPixel(rng) | 0xFF000000u : randomPixel(rng);
    }
    const std::vector<uint32_t> out = blendRow(0, d, s, false);
    for (size_t i = 0; i < d.size(); ++i) {
        const uint32_t engine = npc::pixel::normal(s[i], d[i]);
        if ((s[i] >> 24) == 0) {
            EXPECT_EQ(out[i], d[i]);
        } else {
            ASSERT_LE(maxChannelDifference(out[i], engine), 1) << std::hex << s[i] << " over " << d[i];
        }
    }
    // A 16 x 8 rectangle inside rows of 40 pixels: only the rectangle changes, as row by row.
    std::vector<uint32_t> page(40 * 8), sourceRows(24 * 8);
    for (uint32_t& p : page) p = randomPixel(rng);
    for (uint32_t& p : sourceRows) p = randomPixel(rng);
    std::vector<uint32_t> expected = page;
    for (int r = 0; r < 8; ++r) {
        for (int x = 0; x < 16; ++x) {
            expected[r * 40 + 3 + x] =
                blendRow(0, {page[r * 40 + 3 + x]}, {sourceRows[r * 24 + 2 + x]}, false)[0];
        }
    }
    Blender b = createLegacyBlender(0);
    b->setup(16, 8, page.data() + 3, sourceRows.data() + 2, 0, 40, 24, nullptr);
    b->run();
    EXPECT_EQ(page, expected);
}

TEST(LegacyBlenders, LightenAndDarkenUseTheMaxAndMinOperators) {
    std::mt19937 rng(2);
    for (int number : {4, 5}) {
        for (int i = 0; i < 2000; ++i) {
            const uint32_t s = randomPixel(rng), d = randomPixel(rng);
            const uint32_t out = blendRow(number, {d}, {s}, false)[0];
            if (s == 0) {
                ASSERT_EQ(out, d);
                continue;
            }
            const double sa = ch(s, 3) / 255.0, da = ch(d, 3) / 255.0;
            for (int c = 0; c < 3; ++c) {
                const double cs = ch(s, c) / 255.0, cd = ch(d, c) / 255.0;
                const double pick = number == 4 ? std::max(cs * da, cd * sa) : std::min(cs * da, cd * sa);
                const double expected = 255.0 * (pick + cs * (1 - da) + cd * (1 - sa));
                ASSERT_NEAR(double(ch(out, c)), expected, 3.0) << number << " " << std::hex << s << " " << d;
            }
            ASSERT_NEAR(double(ch(out, 3)), 255.0 * (sa + da - sa * da), 2.0);
        }
    }
}

TEST(LegacyBlenders, SkipRulesOfTheTable) {
    const uint32_t d = 0x80402010u;
    // Normal: a semi-transparent constant over the empty word gives the colour.
    EXPECT_EQ(blendRow(0, {0, 0}, {0x80604020u}, true), (std::vector<uint32_t>{0x80604020u, 0x80604020u}));
    EXPECT_EQ(blendRow(0, {d}, {0x00FFFFFFu}, false)[0], d);
    // Multiply: opaque white and a grey equal to its alpha leave the destination.
    EXPECT_EQ(blendRow(1, {d}, {0xFFFFFFFFu}, false)[0], d);
    EXPECT_EQ(blendRow(1, {d}, {0x80808080u}, false)[0], d);
    EXPECT_NE(blendRow(1, {d}, {0xFF808080u}, false)[0], d);
    // Screen and Add: an opaque black source changes nothing, not even alpha.
    EXPECT_EQ(blendRow(2, {d}, {0xFF000000u}, false)[0], d);
    EXPECT_EQ(blendRow(3, {d}, {0xFF000000u}, true)[0], d);
    // ColorDodge with s = s_A divides by 1 and the min term is capped.
    const uint32_t dodged = blendRow(10, {d}, {0x80808080u}, false)[0];
    EXPECT_EQ(ch(dodged, 0), std::min<uint32_t>(255, 0x80 + 0x10 - ((0x80 * 0x80) >> 8) - ((0x10 * 0x80) >> 8) +
                                                         ((0x80 * 0x80) >> 8)));
    // A destination of word 0 becomes the source in the burn and dodge modes.
    for (int number : {10, 11, 12}) EXPECT_EQ(blendRow(number, {0}, {0x80402010u}, false)[0], 0x80402010u);
    // Color and Luminosity with a constant source set the colour.
    EXPECT_EQ(blendRow(17, {d, 0}, {0xFF0000FFu}, true), (std::vector<uint32_t>{0xFF0000FFu, 0xFF0000FFu}));
    EXPECT_EQ(blendRow(19, {d}, {0}, true)[0], d);
}

TEST(LegacyBlenders, ArbitraryWordsNeverTrap) {
    std::mt19937 rng(4);
    std::vector<uint32_t> d(512), s(512);
    for (size_t i = 0; i < d.size(); ++i) {
        d[i] = rng();
        s[i] = i % 7 == 0 ? (rng() & 0x00FFFFFFu) : rng();
    }
    d[0] = 0x00FFFFFFu;
    s[1] = 0x00FF00FFu;
    for (int number = 0; number <= 21; ++number) {
        if (number >= 6 && number <= 9) continue;
        blendRow(number, d, s, false);
        blendRow(number, d, s, true);
    }
}

std::vector<uint32_t> brushRow(int number, std::vector<uint32_t> d, uint32_t colour, const std::vector<uint8_t>& mask,
                               float opacity, std::vector<uint32_t>* low = nullptr,
                               std::vector<uint32_t>* buffer = nullptr, std::vector<uint32_t>* bufferLow = nullptr) {
    Blender made = createLegacyBlender(number);
    auto* b = dynamic_cast<Brush*>(made.get());
    const int n = static_cast<int>(d.size());
    std::vector<uint32_t> constant{colour};
    uint32_t* source = buffer != nullptr ? buffer->data() : constant.data();
    b->setup_brush(n, 1, d.data(), low != nullptr ? low->data() : nullptr, source,
                   bufferLow != nullptr ? bufferLow->data() : nullptr, buffer != nullptr ? 0 : 1, low != nullptr ? 1 : 0,
                   mask.data(), n, n, n, n, n, opacity, 0, nullptr);
    b->run();
    return d;
}

TEST(LegacyBlenders, BrushOperationsTouchOnlyCoveredPixels) {
    const std::vector<uint32_t> d{0x80404040u, 0xFF102030u, 0x40202020u, 0x11111111u};
    const std::vector<uint8_t> mask{0, 0, 255, 0};
    for (int number : {6, 7}) {
        for (bool twoPlanes : {false, true}) {
            std::vector<uint32_t> low(4, 0x80808080u);
            const std::vector<uint32_t> out = brushRow(number, d, 0xFF0000FFu, mask, 1.0f, twoPlanes ? &low : nullptr);
            for (int i : {0, 1, 3}) EXPECT_EQ(out[i], d[i]) << number << " " << i;
            EXPECT_NE(out[2], d[2]) << number;
        }
    }
    // The eraser at full coverage keeps 1/256 of every channel: nothing of 8 bits, D / 256 of 16 bits.
    EXPECT_EQ(brushRow(7, {0xFFFFFFFFu}, 0, {255}, 1.0f)[0], 0u);
    std::vector<uint32_t> low{0xFFFFFFFFu};
    EXPECT_EQ(brushRow(7, {0xFFFFFFFFu}, 0, {255}, 1.0f, &low)[0], 0u);
    EXPECT_EQ(low[0], 0xFFFFFFFFu);
    // One-plane smudging does nothing.
    EXPECT_EQ(brushRow(8, d, 0xFF0000FFu, {255, 255, 255, 255}, 1.0f), d);
}

TEST(LegacyBlenders, BrushNormalFollowsTheEnginesMaskedNormal) {
    std::mt19937 rng(6);
    for (int i = 0; i < 3000; ++i) {
        const uint32_t s = randomPixel(rng), d = randomPixel(rng);
        const uint8_t m = static_cast<uint8_t>(rng() % 255 + 1);
        const float opacity = (rng() % 256) / 255.0f;
        const uint32_t out = brushRow(6, {d}, s, {m}, opacity)[0];
        const uint32_t engine = npc::pixel::normal_masked(s, d, m, static_cast<uint32_t>(opacity * 65535.0f));
        ASSERT_LE(maxChannelDifference(out, engine), 3) << std::hex << s << " " << d << " m " << int(m);
    }
}

TEST(LegacyBlenders, SmudgeExchangesTheBufferWithTheDestination) {
    std::vector<uint32_t> d{0xFF000000u, 0x80808080u}, low(2, 0);
    std::vector<uint32_t> buffer{0xFFFFFFFFu, 0}, bufferLow(2, 0);
    Blender made = createLegacyBlender(8);
    const float rate = 1.0f;
    auto* b = dynamic_cast<Brush*>(made.get());
    const std::vector<uint8_t> mask{255, 255};
    b->setup_brush(2, 1, d.data(), low.data(), buffer.data(), bufferLow.data(), 0, 1, mask.data(), 2, 2, 2, 2, 2, 1.0f,
                   0, &rate);
    b->run();
    // Full coverage takes the buffer; the buffer takes the old destination one 16-bit unit lower.
    EXPECT_EQ(ch(d[0], 0), 0xFEu);
    EXPECT_EQ(ch(buffer[0], 3), 0xFEu);
    EXPECT_EQ(ch(buffer[1], 0), 0x7Fu);
    EXPECT_EQ(ch(bufferLow[1], 0), 0xFFu);
}

}  // namespace
