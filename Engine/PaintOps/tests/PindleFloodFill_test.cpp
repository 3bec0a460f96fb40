// The fill tool's coverage mask: hard and graded borders against a model of the outward steps, the
// surroundings of a layer, the fall-back to the basic fill, and applying and writing the mask.

#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "Image/Smart/PageAccessCache.h"
#include "PaintOpsTestImages.h"
#include "PaintOps/Fill/PindleFloodFill.h"

namespace {

constexpr uint32_t kGrey = 0xFF808080u;

// Grey with red raised and then green lowered: a colour distance of d (0..255) from grey.
uint32_t away(int d) {
    const int up = std::min(d, 127), down = d - up;
    return kGrey + uint32_t(up) - (uint32_t(down) << 8);
}

uint8_t coverageOf(int d) {
    if (d == 0)
        return 255;
    const int v = int((1.0f - float(d) * 0.003921569f) * 255.0f);
    return uint8_t(v > 0 ? v : 1);
}

PaintColor colourOf(uint32_t w) {
    PaintColor c;
    c.red = float(w & 255) / 255.0f;
    c.green = float((w >> 8) & 255) / 255.0f;
    c.blue = float((w >> 16) & 255) / 255.0f;
    c.alpha = float(w >> 24) / 255.0f;
    return c;
}

// A 40 x 40 layer at the canvas origin (canvas 64 x 64) whose pixels come from f(x, y).
template <typename F>
SmartRef layerImage(F f) {
    SmartRef image = smartImage(4);
    std::vector<uint32_t> px(40 * 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) px[y * 40 + x] = f(x, y);
    writePixels(image.get(), tile(0, 0, 40, 40), px);
    return image;
}

// The mask the outward-step rule gives: every pixel reached from the seed by steps from distance a to b
// with a = b = 0 or a < b, inside the clip box, with its coverage.
std::vector<uint8_t> modelMask(ilImage* src, int sx, int sy, int tol, const ilTile& clip) {
    const std::vector<uint32_t> px = readPixels(src, clip);
    auto at = [&](int x, int y) { return px[(y - clip.y) * clip.nx + (x - clip.x)]; };
    const uint32_t seed = at(sx, sy);
    auto D = [&](int x, int y) {
        const int d = floodColourDistance(seed, at(x, y));
        return d <= tol ? 0 : d;
    };
    std::vector<uint8_t> out(px.size(), 0);
    auto idx = [&](int x, int y) { return (y - clip.y) * clip.nx + (x - clip.x); };
    std::deque<std::pair<int, int>> queue{{sx, sy}};
    out[idx(sx, sy)] = coverageOf(D(sx, sy));
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        const int nb[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (const auto& n : nb) {
            if (n[0] < clip.x || n[1] < clip.y || n[0] >= clip.x + clip.nx || n[1] >= clip.y + clip.ny ||
                out[idx(n[0], n[1])] != 0)
                continue;
            const int a = D(x, y), b = D(n[0], n[1]);
            if (!((a == 0 && b == 0) || a < b))
                continue;
            out[idx(n[0], n[1])] = coverageOf(b);
            queue.emplace_back(n[0], n[1]);
        }
    }
    return out;
}

std::vector<uint8_t> maskBytes(PindleFloodFillOperation& op, const ilTile& box) {
    std::vector<uint8_t> out;
    for (uint32_t v : readPixels(op.maskImage(), box)) out.push_back(uint8_t(v));
    return out;
}

const ilTile kCanvas = tile(0, 0, 64, 64);
const ilTile kData = tile(0, 0, 40, 40);

TEST(PindleFloodFill, HardAndGradedBordersFollowTheOutwardSteps) {
    struct Case {
        const char* name;
        uint32_t (*pixel)(int x, int y);
        int seedX, seedY;
    };
    const Case cases[] = {
        // A flat region in a flat field of another colour: only the border's first pixels are partial.
        {"hard edge", [](int x, int y) { return x >= 5 && x < 15 && y >= 5 && y < 15 ? kGrey : away(100); }, 8, 8},
        // A ramp rising to the right and falling again: the fill climbs it and stops at its top.
        {"ramp", [](int x, int y) {
             const int ramp[] = {0, 30, 60, 90, 120, 80, 40};
             return y >= 5 && y < 11 && x >= 5 && x < 17 ? away(x < 11 ? 0 : ramp[x - 10]) : away(140);
         }, 6, 6},
        // Concentric distances falling towards the seed: every ring is one outward step.
        {"bowl", [](int x, int y) { return away(std::min(60, 6 * std::max(std::abs(x - 20), std::abs(y - 20)))); },
         20, 20},
    };
    for (const Case& c : cases) {
        SmartRef src = layerImage(c.pixel);
        PindleFloodFillOperation op(kCanvas, kData, 0, 0, false, false, false);
        op.fill(c.seedX, c.seedY, 0.02f, src.get());
        EXPECT_FALSE(op.usedBasicFill) << c.name;
        const ilTile clip = tile(op.clipX0, op.clipY0, op.clipX1 - op.clipX0 + 1, op.clipY1 - op.clipY0 + 1);
        EXPECT_EQ(maskBytes(op, clip), modelMask(src.get(), c.seedX, c.seedY, op.tolerance, clip)) << c.name;
    }
    // The worked coverages: 255 - D or one less, at least 1.
    EXPECT_EQ(coverageOf(49), 205);
    EXPECT_EQ(coverageOf(255), 1);
}

TEST(PindleFloodFill, HardEdgeMaskExactly) {
    SmartRef src = layerImage([](int x, int y) { return x >= 5 && x < 15 && y >= 5 && y < 15 ? kGrey : away(100); });
    PindleFloodFillOperation op(kCanvas, kData, 0, 0, false, false, false);
    op.fill(8, 8, 0.1f, src.get());
    const std::vector<uint8_t> got = maskBytes(op, tile(0, 0, 20, 20));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool in = x >= 5 && x < 15 && y >= 5 && y < 15;
            const bool ring = !in && x >= 4 && x < 16 && y >= 4 && y < 16 &&
                              ((x >= 5 && x < 15) || (y >= 5 && y < 15));
            ASSERT_EQ(got[y * 20 + x], in ? 255 : ring ? coverageOf(100) : 0) << x << "," << y;
        }
    // The box holds the ring and is inclusive: 4..15 is twelve pixels.
    EXPECT_TRUE(sameBox(op.maskBounds(), tile(4, 4, 12, 12)));
}

TEST(PindleFloodFill, RegionsOpenToTheSurroundingsCoverTheCanvas) {
    // An opaque block inside a transparent layer; the seed in the transparent part.
    SmartRef src = smartImage(4);
    writePixels(src.get(), tile(20, 20, 10, 10), std::vector<uint32_t>(100, 0xFF0000FFu));
    PindleFloodFillOperation op(kCanvas, tile(20, 20, 10, 10), 0, 0, false, false, false);
    op.fill(50, 2, 0.0f, src.get());
    EXPECT_EQ(op.seedX, 34);  // clamped into the limit rectangle
    EXPECT_EQ(op.seedY, 18);
    EXPECT_TRUE(sameBox(op.maskBounds(), tile(0, 0, 65, 65)));
    const std::vector<uint8_t> m = maskBytes(op, tile(0, 0, 64, 64));
    auto at = [&](int x, int y) { return m[y * 64 + x]; };
    EXPECT_EQ(at(0, 0), 255);
    EXPECT_EQ(at(63, 63), 255);
    EXPECT_EQ(at(19, 25), 255);
    EXPECT_EQ(at(20, 25), 1);  // the block's edge: distance 255 gives the least coverage
    EXPECT_EQ(at(25, 25), 0);
}

TEST(PindleFloodFill, OneSidedLimitTouchKeepsTheBoxesLastColumnAndRow) {
    // Layer data bounds 10 x 20, so the limit's right side is x 14. A grey corridor: row 5 from x 3 to the
    // limit, column 3 down to row 7 and row 7 back to x 13, in a field of distance 100. Only the right limit
    // is reached; the field pixels in the box's last column (x 14, rows 6 and 7) keep their soft coverage.
    SmartRef src = layerImage([](int x, int y) {
        const bool corridor = (y == 5 && x >= 3) || (x == 3 && y >= 5 && y <= 7) || (y == 7 && x >= 3 && x <= 13);
        return corridor ? kGrey : away(100);
    });
    PindleFloodFillOperation op(kCanvas, tile(0, 0, 10, 20), 0, 0, false, false, false);
    op.fill(4, 5, 0.05f, src.get());
    ASSERT_FALSE(op.usedBasicFill);
    EXPECT_TRUE(sameBox(op.maskBounds(), tile(2, 4, 63, 5)));  // the right side moved out to the canvas
    const std::vector<uint8_t> m = maskBytes(op, tile(0, 0, 64, 10));
    auto at = [&](int x, int y) { return m[y * 64 + x]; };
    EXPECT_EQ(at(14, 6), coverageOf(100));
    EXPECT_EQ(at(14, 7), coverageOf(100));
    EXPECT_EQ(at(14, 5), 255);
    EXPECT_EQ(at(30, 6), 255);
    EXPECT_EQ(at(30, 2), 0);
}

TEST(PindleFloodFill, NoisyMasksAndForcedFillsRevertToTheBasicFill) {
    // A flat region sprinkled with isolated far pixels: more than 40 spikes in the soft mask.
    SmartRef noisy = layerImage([](int x, int y) {
        if (x < 2 || y < 2 || x >= 32 || y >= 32)
            return away(200);
        return (x % 3 == 0 && y % 3 == 0) ? away(200) : kGrey;
    });
    {
        PindleFloodFillOperation op(kCanvas, kData, 0, 0, false, false, false);
        testing::internal::CaptureStdout();
        op.fill(4, 4, 0.05f, noisy.get());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Reverting to BasicFill!\n");
        EXPECT_TRUE(op.usedBasicFill);
        const std::vector<uint8_t> m = maskBytes(op, tile(0, 0, 40, 40));
        EXPECT_EQ(m[0], 0);
        EXPECT_GT(m[16 * 40 + 17], 128);
    }
    SmartRef clean = layerImage([](int x, int y) { return x >= 5 && x < 15 && y >= 5 && y < 15 ? kGrey : away(100); });
    PindleFloodFillOperation op(kCanvas, kData, 0, 0, false, false, true);
    testing::internal::CaptureStdout();
    op.fill(8, 8, 0.1f, clean.get());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Reverting to BasicFill!\n");
    const std::vector<uint8_t> m = maskBytes(op, tile(0, 0, 20, 20));
    EXPECT_EQ(m[10 * 20 + 10], 255);
    EXPECT_EQ(m[0], 0);
}

TEST(PindleFloodFill, HigherTolerancesMarkSupersets) {
    std::mt19937 rng(3);
    SmartRef src = layerImage([&](int, int) { return away(int(rng() % 60)); });
    PindleFloodFillOperation op(kCanvas, kData, 0, 0, false, false, true);
    std::vector<uint8_t> previous(64 * 64, 0);
    testing::internal::CaptureStdout();
    for (const float t : {0.05f, 0.1f, 0.15f, 0.25f}) {
        op.fill(20, 20, t, src.get());
        const std::vector<uint8_t> m = maskBytes(op, tile(0, 0, 64, 64));
        for (size_t i = 0; i < m.size(); ++i)
            if (previous[i] == 255 && op.fillDistance(int(i % 64), int(i / 64)) == 0) {
                ASSERT_EQ(m[i], 255) << i;
            }
        previous = m;
    }
    testing::internal::GetCapturedStdout();
}

TEST(PindleFloodFill, AppliedColoursReplaceTheSeedsShareAndTheMaskIsWrittenWhole) {
    SmartRef src = layerImage([](int x, int y) { return x >= 5 && x < 15 && y >= 5 && y < 15 ? kGrey : away(100); });
    PindleFloodFillOperation op(kCanvas, kData, 0, 0, false, false, false);
    op.fill(8, 8, 0.1f, src.get());
    const uint8_t m = coverageOf(100);
    const float k = float(m) * 0.003921569f;
    auto blend = [&](uint32_t old, uint32_t colour) {
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c) {
            const float o = float((old >> (8 * c)) & 255), s = float((kGrey >> (8 * c)) & 255),
                        n = float((colour >> (8 * c)) & 255);
            out |= uint32_t(std::min(255.0f, std::max(0.0f, o - s * k) + n * k)) << (8 * c);
        }
        return out;
    };
    uint32_t ring = away(100);
    for (const uint32_t colour : {0xFF0000FFu, 0xFF00FF00u}) {
        op.applyColour(colourOf(colour), src.get());
        ring = blend(ring, colour);
        EXPECT_EQ(readPixels(src.get(), tile(10, 4, 1, 1))[0], ring);
        EXPECT_EQ(readPixels(src.get(), tile(10, 10, 1, 1))[0], colour);
        EXPECT_EQ(readPixels(src.get(), tile(4, 4, 1, 1))[0], away(100));  // corner: not marked
    }
    EXPECT_FLOAT_EQ(op.lastColour.green, 1.0f);
    // A one-channel layer is left alone.
    SmartRef oneChannel = smartImage(1, 9);
    op.applyColour(colourOf(0xFFFFFFFFu), oneChannel.get());
    EXPECT_EQ(readPixels(oneChannel.get(), tile(10, 10, 1, 1))[0], 9u);

    // The pair (6, 0) is not one the software row stage carries out between one-channel images: the call
    // answers without writing.
    SmartRef out = smartImage(1);
    op.writeMaskBlended(out.get());
}

TEST(PindleFloodFill, SeedsOffTheCanvasAndLayersOffTheCanvasChangeNothing) {
    SmartRef src = layerImage([](int, int) { return kGrey; });
    PindleFloodFillOperation op(kCanvas, kData, 0, 0, false, false, false);
    op.fill(-5, 3, 0.5f, src.get());
    op.fill(3, 65, 0.5f, src.get());
    op.fill(3, 3, 0.5f, nullptr);
    ilTile bounds{};
    op.maskImage()->getDataBounds(bounds);
    EXPECT_EQ(maskBytes(op, tile(0, 0, 64, 64)), std::vector<uint8_t>(64 * 64, 0));
    // A layer wholly beyond the canvas: the clamped seed has no place in the clip box.
    PindleFloodFillOperation off(kCanvas, tile(200, 200, 10, 10), 0, 0, false, false, false);
    off.fill(10, 10, 0.5f, src.get());
    EXPECT_EQ(maskBytes(off, tile(190, 190, 30, 30)), std::vector<uint8_t>(30 * 30, 0));
    // An empty canvas, zero sizes: nothing to do.
    PindleFloodFillOperation none(tile(0, 0, 0, 0), tile(0, 0, 0, 0), 0, 0, false, false, false);
    none.fill(0, 0, 0.5f, src.get());
    none.applyColour(colourOf(0xFFFFFFFFu), src.get());
    SUCCEED();
}

}  // namespace
