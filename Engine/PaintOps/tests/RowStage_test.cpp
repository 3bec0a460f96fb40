// rect_copy through the software paint operations for every blend pair and channel count, per-pixel and
// constant sources, on page-aligned and misaligned boxes that span page corners, against a direct
// per-pixel model written from the pair rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

#include "PaintOps/PaintOps.h"
#include "PaintOpsTestImages.h"

namespace {

// Runs rect_copy on random images and compares the target, pixel by pixel, with values computed
// independently in plain integer arithmetic. The helpers split a packed 32-bit pixel into bytes
// and join them again, and the model built on them gives either a new value or "unchanged" for one
// target and source pixel. runCase puts one blend pair, placement and source kind through the
// paint operations and applies the model to the pixels read beforehand. Two further tests cover a
// source smaller than the box and a zoomed copy. The random generators have fixed seeds, so the
// order of the draws decides which pixels each case sees.
uint32_t ch(uint32_t p, int i) {
    return (p >> (8 * i)) & 255;
}
template <class F>
uint32_t perChannel(F f) {
    // The clamp comes before the shift, so a sum above 255 saturates in its own byte instead of
    // carrying into the next channel.
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) out |= std::min<uint32_t>(255, f(i)) << (8 * i);
    return out;
}

// The expected target value, or none when the pixel stays as it is.
std::optional<uint32_t> model(int tc, int sc, int sf, int df, uint32_t d, uint32_t s, bool constant) {
    const uint32_t sa = s >> 24, da = d >> 24;
    // This comes before the channel-count branches because a plain copy gives the source value
    // whatever the format.
    if (sf == 1 && df == 0) return s;
    if (tc == 4 && sc == 4) {
        if (sf == 1 && df == 7) {
            if (sa == 0) return std::nullopt;
            if (sa == 255) return s;
            // With sa 128, source channel 100 and target channel 200, the result is 100 + (200 *
            // 127 >> 8) = 100 + 99 = 199.
            return perChannel([&](int i) { return ch(s, i) + ((ch(d, i) * (255 - sa)) >> 8); });
        }
        if (sf == 9 && df == 1) {
            if (constant && s == 0) return std::nullopt;
            if (d == 0) return s;
            if (da == 255) return d;
            return perChannel([&](int i) { return ch(d, i) + ((ch(s, i) * (255 - da)) >> 8); });
        }
        if (sf == 8 && df == 0) {
            // Only a constant source changes the target for this pair; with a per-pixel source the
            // pixels must stay as they were.
            if (!constant || d == 0) return std::nullopt;
            if (da == 255) return s;
            return perChannel([&](int i) { return (ch(s, i) * da) >> 8; });
        }
        if (sf == 0 && df == 6) {
            // The per-pixel form multiplies by sa and the constant form by sa + 1, so they round
            // differently: channel 255 at alpha 128 gives 127 here and 128 there. Even at sa 255
            // this form takes 255 down to 254, while an opaque constant changes nothing.
            if (!constant) return perChannel([&](int i) { return (ch(d, i) * sa) >> 8; });
            if (sa == 255) return std::nullopt;
            if (sa == 0) return 0u;
            return perChannel([&](int i) { return (ch(d, i) * (sa + 1)) >> 8; });
        }
        return std::nullopt;
    }
    const uint32_t m = s & 255;
    if (tc == 4 && sc == 1) {
        if (sf == 0 && df == 7) {
            // The factor is 256 - m here, so m 0 keeps the channel exactly. The constant form uses
            // 255 - m, which would turn 255 into 254 at m 0; its early return for m 0 is therefore
            // part of the expected result.
            if (!constant) return perChannel([&](int i) { return (ch(d, i) * (256 - m)) >> 8; });
            if (m == 0) return std::nullopt;
            if (m == 255) return 0u;
            return perChannel([&](int i) { return (ch(d, i) * (255 - m)) >> 8; });
        }
        if (sf == 0 && df == 6) {
            // Both shortcuts agree with the formula below: a factor of 1 shifts down to 0, and a
            // factor of 256 gives the channel back. Constant and per-pixel sources therefore share
            // this rule.
            if (m == 0) return 0u;
            if (m == 255) return std::nullopt;
            return perChannel([&](int i) { return (ch(d, i) * (m + 1)) >> 8; });
        }
        return std::nullopt;
    }
    if (tc == 1 && sc == 1) {
        if (sf == 0 && df == 6) return constant && m == 0 ? std::optional<uint32_t>(0u) : std::nullopt;
        if (sf == 1 && df == 7) {
            if (m == 255) return 255u;
            if (constant) return m == 0 ? std::nullopt : std::optional<uint32_t>(m + d * (256 - m) / 256);
            // No clamp is needed: the added part is at most 255 - m. For m 100 and d 200 it is 156
            // * 200 >> 8 = 121, giving 221.
            return d == 0 ? m : m + (((256 - m) * d) >> 8);
        }
        if (sf == 9 && df == 0) {
            if (constant && m == 0) return 0u;
            return d == 255 ? 0u : (m * (256 - d)) >> 8;
        }
        if (sf == 0 && df == 7) return constant ? std::nullopt : std::optional<uint32_t>(m == 255 ? 0 : ((256 - m) * d) >> 8);
        if (sf == 1 && df == 1) return constant ? std::nullopt : std::optional<uint32_t>(std::min<uint32_t>(255, d + m));
    }
    // Pairs without a rule for their channel counts end here and must leave the target unchanged.
    return std::nullopt;
}

// Channel counts of target and source, then the two pair values in the order set_blend_op takes
// them.
struct Case {
    int tc, sc, sf, df;
};

// Entries such as (4, 4, 6, 6) and (1, 4, 1, 7) match no rule in the model. For them the calls
// must still return 0 and the target must keep its pixels.
const Case kCases[] = {
    {4, 4, 1, 0}, {4, 4, 1, 7}, {4, 4, 9, 1}, {4, 4, 8, 0}, {4, 4, 0, 6}, {4, 4, 0, 7}, {4, 4, 6, 6},
    {4, 1, 0, 7}, {4, 1, 0, 6}, {4, 1, 1, 7},
    {1, 1, 1, 0}, {1, 1, 0, 6}, {1, 1, 1, 7}, {1, 1, 9, 0}, {1, 1, 0, 7}, {1, 1, 1, 1}, {1, 1, 9, 1},
    {1, 4, 1, 7},
};

// Boxes in the target and where they read the source: page-aligned, and misaligned across page corners
// with a source origin on other page offsets (negative coordinates included).
struct Placement {
    ilTile box;
    int sx, sy;
};
// The second box covers x 100 to 299 and y 90 to 189, crossing multiples of 128 on both axes; the
// third crosses zero as well.
const Placement kPlacements[] = {
    {tile(128, 128, 256, 128), 0, 0},
    {tile(100, 90, 200, 100), 37, 150},
    {tile(-30, -140, 170, 160), -200, 5},
};

void runCase(const Case& c, const Placement& at, bool constant, std::mt19937& rng) {
    SCOPED_TRACE(testing::Message() << "target " << c.tc << " source " << c.sc << " pair (" << c.sf << ", " << c.df
                                    << ") box " << at.box.x << "," << at.box.y << " constant " << constant);
    SmartRef target = smartImage(c.tc);
    // The area read back is three pixels wider than the box on each side, so a write outside the
    // box shows up as a mismatch.
    const ilTile around = tile(at.box.x - 3, at.box.y - 3, at.box.nx + 6, at.box.ny + 6);
    fillRandom(rng, target.get(), around);
    const std::vector<uint32_t> before = readPixels(target.get(), around);

    uint32_t fill = randomPixels(rng, 1, c.sc)[0];
    // About a third of the constant runs force the top byte, or the single channel, to 255,
    // because a random draw would rarely reach the model's branches for full coverage.
    if (constant) fill = rng() % 3 == 0 ? (c.sc == 4 ? 0xFF000000u | fill : 255u) : fill;
    SmartRef source = smartImage(c.sc, constant ? fill : 0);
    const ilTile sourceBox = tile(at.sx, at.sy, at.box.nx, at.box.ny);
    if (!constant) fillRandom(rng, source.get(), sourceBox);
    const std::vector<uint32_t> sourcePixels = readPixels(source.get(), sourceBox);

    PaintOps ops(target.get(), true);
    ASSERT_EQ(ops.set_blend_op(c.sf, c.df), 0);
    ASSERT_EQ(ops.rect_copy(at.box.x, at.box.y, at.box.nx, at.box.ny, source.get(), at.sx, at.sy, nullptr, 1, 1), 0);

    const std::vector<uint32_t> after = readPixels(target.get(), around);
    for (int y = 0; y < around.ny; ++y) {
        for (int x = 0; x < around.nx; ++x) {
            const size_t i = size_t(y) * around.nx + x;
            const int bx = x - 3, by = y - 3;
            uint32_t expected = before[i];
            if (bx >= 0 && by >= 0 && bx < at.box.nx && by < at.box.ny) {
                const uint32_t s = sourcePixels[size_t(by) * at.box.nx + bx];
                // An empty answer from the model falls back to the pixel read before the copy.
                expected = model(c.tc, c.sc, c.sf, c.df, before[i], s, constant).value_or(before[i]);
            }
            ASSERT_EQ(after[i], expected) << "pixel " << around.x + x << "," << around.y + y;
        }
    }
}

TEST(RowStage, EveryPairOnAlignedAndMisalignedBoxesMatchesThePixelModel) {
    std::mt19937 rng(31);
    for (const Case& c : kCases) {
        for (const Placement& at : kPlacements) {
            for (bool constant : {false, true}) {
                runCase(c, at, constant, rng);
            }
        }
    }
}

// A source smaller than the box: the part it does not cover is blended with its fill value as a constant.
TEST(RowStage, TheUncoveredPartTakesTheSourceFillAsAConstant) {
    std::mt19937 rng(7);
    SmartRef target = smartImage(4);
    fillRandom(rng, target.get(), tile(0, 0, 300, 300));
    const std::vector<uint32_t> before = readPixels(target.get(), tile(0, 0, 300, 300));
    om::RefPtr<ilKVMemoryImg> source(new ilKVMemoryImg(50, 40, 1, 4, ilUChar, ilInterleaved));
    fillRandom(rng, source.get(), tile(0, 0, 50, 40));
    const std::vector<uint32_t> sourcePixels = readPixels(source.get(), tile(0, 0, 50, 40));

    // (0, 6) by a constant of alpha 0 (a memory image's fill) clears; per pixel it scales by alpha.
    PaintOps ops(target.get(), true);
    ops.set_blend_op(0, 6);
    ASSERT_EQ(ops.rect_copy(120, 100, 100, 80, source.get(), 0, 0, nullptr, 1, 1), 0);
    const std::vector<uint32_t> after = readPixels(target.get(), tile(0, 0, 300, 300));
    for (int y = 100; y < 180; ++y) {
        for (int x = 120; x < 220; ++x) {
            const size_t i = size_t(y) * 300 + x;
            const bool covered = x < 170 && y < 140;
            // Dereferencing the model is valid because (0, 6) with a per-pixel source always
            // yields a value.
            const uint32_t expected =
                covered ? *model(4, 4, 0, 6, before[i], sourcePixels[size_t(y - 100) * 50 + (x - 120)], false) : 0u;
            ASSERT_EQ(after[i], expected) << x << "," << y;
        }
    }
}

// A zoom other than (1, 1) samples the source at the nearest mapped pixel.
TEST(RowStage, ZoomedCopiesSampleTheNearestSourcePixel) {
    std::mt19937 rng(11);
    SmartRef target = smartImage(4);
    SmartRef source = smartImage(4);
    std::vector<uint32_t> opaque = randomPixels(rng, 64 * 64, 4);
    // With alpha 255 the pair (1, 7) gives the source pixel itself, so the comparison shows which
    // pixel was sampled.
    for (uint32_t& p : opaque) p |= 0xFF000000u;
    writePixels(source.get(), tile(0, 0, 64, 64), opaque);

    PaintOps ops(target.get(), true);
    ops.set_blend_op(1, 7);
    ASSERT_EQ(ops.rect_copy(100, 50, 160, 160, source.get(), 0, 0, nullptr, 2.0f, 2.0f), 0);
    const std::vector<uint32_t> after = readPixels(target.get(), tile(100, 50, 160, 160));
    for (int y = 0; y < 160; ++y) {
        for (int x = 0; x < 160; ++x) {
            // Truncating after adding 0.5 maps x 0 to 0, x 1 and 2 to 1, and x 126 to 63. From x
            // 127 on, the index is 64 and lies outside the source, where 0 is expected.
            const int sx = static_cast<int>(0.5 * x + 0.5), sy = static_cast<int>(0.5 * y + 0.5);
            const uint32_t expected = sx < 64 && sy < 64 ? opaque[size_t(sy) * 64 + sx] : 0u;
            ASSERT_EQ(after[size_t(y) * 160 + x], expected) << x << "," << y;
        }
    }
}

}  // namespace
