// The tolerance seed fill: regions against a plain breadth-first fill on random images, the fill colour
// acting as a border, four-way connectivity, and the outside handling of fills open to the surroundings.

#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "Image/Smart/PageAccessCache.h"
#include "PaintOpsTestImages.h"
#include "PaintOps/Fill/FloodFill.h"

namespace {

PaintColor colourOf(uint32_t w) {
    PaintColor c;
    c.red = float(w & 255) / 255.0f;
    c.green = float((w >> 8) & 255) / 255.0f;
    c.blue = float((w >> 16) & 255) / 255.0f;
    c.alpha = float(w >> 24) / 255.0f;
    return c;
}

// Pixels connected to the seed (four-way) whose bytes each lie within tol of the seed's.
std::vector<bool> referenceRegion(const std::vector<uint32_t>& px, int w, int h, int sx, int sy, int tol,
                                  int channels) {
    std::vector<bool> in(px.size(), false);
    const uint32_t seed = px[sy * w + sx];
    auto near = [&](uint32_t p) {
        for (int c = 0; c < channels; ++c)
            if (std::abs(int((p >> (8 * c)) & 255) - int((seed >> (8 * c)) & 255)) > tol)
                return false;
        return true;
    };
    std::deque<std::pair<int, int>> queue{{sx, sy}};
    in[sy * w + sx] = true;
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        const int nb[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (const auto& n : nb) {
            if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h || in[n[1] * w + n[0]] || !near(px[n[1] * w + n[0]]))
                continue;
            in[n[1] * w + n[0]] = true;
            queue.emplace_back(n[0], n[1]);
        }
    }
    return in;
}

// Blocky random pictures from a few nearby colours, so regions of every shape appear.
std::vector<uint32_t> blockyPixels(std::mt19937& rng, int w, int h, int channels) {
    const uint32_t palette[4] = {0xFF202020u, 0xFF242222u, 0xFFA0A0A0u, 0xFE202020u};
    std::vector<uint32_t> px(size_t(w) * h);
    for (uint32_t& p : px) {
        p = palette[rng() % 4];
        if (channels == 1)
            p = (p & 255) + (rng() % 3);
    }
    return px;
}

TEST(FloodFillOperation, RegionsMatchABreadthFirstFillOnRandomImages) {
    struct Case {
        int channels;
        float tolerance;
        int tol;
    };
    const Case cases[] = {{4, 0.0f, 0}, {4, 4.0f / 255, 4}, {4, 1.0f / 255, 1}, {4, 1.0f, 255}, {1, 0.0f, 0},
                          {1, 2.0f / 255, 2}, {1, 0.5f, 128}};
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        for (int round = 0; round < 4; ++round) {
            const int w = 37, h = 23;
            const std::vector<uint32_t> px = blockyPixels(rng, w, h, c.channels);
            SmartRef src = smartImage(c.channels);
            writePixels(src.get(), tile(0, 0, w, h), px);
            // Into a one-channel mask placed at an offset, through the alpha byte of the colour.
            SmartRef dst = smartImage(1);
            const int sx = int(rng() % w), sy = int(rng() % h);
            {
                ilPageAccessCache s(src.get(), 0, 0), d(dst.get(), 0, 0);
                FloodFillOperation op(sx, sy, 5, -3, c.tolerance, colourOf(0xC8000000u), &s, &d, c.channels == 1, true);
                EXPECT_EQ(op.tolerance, c.tol);
                op.fill(sx, sy, 0, 0, w - 1, h - 1, false);
                EXPECT_FALSE(op.touchedBounds);
            }
            const std::vector<bool> expected = referenceRegion(px, w, h, sx, sy, c.tol, c.channels);
            const std::vector<uint32_t> got = readPixels(dst.get(), tile(5, -3, w, h));
            for (int i = 0; i < w * h; ++i)
                ASSERT_EQ(got[i], expected[i] ? 0xC8u : 0u)
                    << "channels " << c.channels << " tol " << c.tol << " at " << i % w << "," << i / w;
        }
    }
}

// Grey pictures of several pages with long runs, read as one channel (the fill takes sixteen pixels at a
// time) and as four equal channels (pixel by pixel), into masks that already hold the fill in scattered
// strokes: both give the same mask, box and mask bounds.
TEST(FloodFillOperation, OneChannelRunsMatchThePixelByPixelFill) {
    std::mt19937 rng(11);
    const int w = 300, h = 200;
    for (const int tol : {0, 1, 3, 40}) {
        for (int round = 0; round < 3; ++round) {
            std::vector<uint32_t> grey(size_t(w) * h);
            for (size_t i = 0; i < grey.size();) {
                const uint32_t v = 100 + rng() % 6 * (rng() % 4 == 0 ? 20 : 1);
                for (size_t n = 1 + rng() % 60; n > 0 && i < grey.size(); --n)
                    grey[i++] = v;
            }
            std::vector<uint32_t> wide(grey.size()), strokes(grey.size(), 0);
            for (size_t i = 0; i < grey.size(); ++i)
                wide[i] = grey[i] * 0x01010101u;
            for (int k = 0; k < 40; ++k) {
                const int x = int(rng() % w), y = int(rng() % h), n = 1 + int(rng() % 40);
                for (int j = 0; j < n && x + j < w; ++j)
                    strokes[size_t(y) * w + x + j] = 0xC8;
            }
            const int sx = int(rng() % w), sy = int(rng() % h);
            struct Result {
                std::vector<uint32_t> mask;
                int box[4];
                ilTile bounds;
            };
            auto run = [&](int channels) {
                SmartRef src = smartImage(channels);
                writePixels(src.get(), tile(-70, 50, w, h), channels == 1 ? grey : wide);
                SmartRef dst = smartImage(1);
                writePixels(dst.get(), tile(-70, 50, w, h), strokes);
                Result r;
                {
                    ilPageAccessCache s(src.get(), 0, 0), d(dst.get(), 0, 0);
                    FloodFillOperation op(sx - 70, sy + 50, 0, 0, float(tol) / 255.0f, colourOf(0xC8000000u), &s, &d,
                                          channels == 1, true);
                    op.fill(sx - 70, sy + 50, -70, 50, w - 71, h + 49, false);
                    r.box[0] = op.minX, r.box[1] = op.minY, r.box[2] = op.maxX, r.box[3] = op.maxY;
                }
                r.mask = readPixels(dst.get(), tile(-70, 50, w, h));
                dst->getDataBounds(r.bounds);
                return r;
            };
            const Result fast = run(1), plain = run(4);
            SCOPED_TRACE(testing::Message() << "tol " << tol << " round " << round);
            EXPECT_EQ(fast.mask, plain.mask);
            EXPECT_EQ(std::vector<int>(fast.box, fast.box + 4), std::vector<int>(plain.box, plain.box + 4));
            EXPECT_TRUE(sameBox(fast.bounds, plain.bounds));
        }
    }
}

// What a fill reaches: the seed, then within the bounds any inside pixel next to a reached one along its
// row, and any inside pixel above or below a reached one that did not hold the fill before. Indices are of
// a w x h grid; the box is inclusive (x0, y0, x1, y1).
struct Reach {
    std::vector<bool> reached;
    int box[4];
};
Reach reachModel(int w, int h, const std::vector<bool>& inside, const std::vector<bool>& held, int sx, int sy,
                 const int bounds[4]) {
    Reach r{std::vector<bool>(size_t(w) * h, false), {sx, sy, sx, sy}};
    std::vector<std::pair<int, int>> stack{{sx, sy}};
    r.reached[size_t(sy) * w + sx] = true;
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        r.box[0] = std::min(r.box[0], x), r.box[1] = std::min(r.box[1], y);
        r.box[2] = std::max(r.box[2], x), r.box[3] = std::max(r.box[3], y);
        const int nb[4][3] = {{x + 1, y, 0}, {x - 1, y, 0}, {x, y + 1, 1}, {x, y - 1, 1}};
        for (const auto& n : nb) {
            if (n[0] < bounds[0] || n[1] < bounds[1] || n[0] > bounds[2] || n[1] > bounds[3])
                continue;
            const size_t i = size_t(n[1]) * w + n[0];
            if (r.reached[i] || !inside[i] || (n[2] == 1 && held[i]))
                continue;
            r.reached[i] = true;
            stack.emplace_back(n[0], n[1]);
        }
    }
    return r;
}

// Canvases of several pages at an unaligned origin, riddled with small blocks outside the tolerance (many
// short runs, rows meeting again past each block), into masks at an unaligned offset that already hold the
// fill in scattered strokes, and in place: the mask and the box are what the reach model gives.
TEST(FloodFillOperation, ManyShortRunsOverSeveralPagesMatchTheReachModel) {
    struct Case {
        int sourceChannels;  // 0: in place on a one-channel image
        int tol;
        int holes;           // blocks per 1,000 pixels
        int fill;            // the fill byte
        bool subBounds;
    };
    const Case cases[] = {{1, 8, 12, 200, false}, {1, 8, 40, 200, true}, {1, 0, 5, 255, false},
                          {4, 8, 12, 200, false}, {4, 3, 30, 255, true}, {0, 8, 12, 101, false},
                          {0, 8, 20, 250, true},  {1, 30, 60, 200, false}};
    std::mt19937 rng(23);
    const int w = 420, h = 300, ox = -150, oy = 70, dx = 7, dy = -130;
    for (const Case& c : cases) {
        for (int round = 0; round < 3; ++round) {
            std::vector<uint32_t> grey(size_t(w) * h);
            for (uint32_t& g : grey) g = 100 + rng() % 5;
            for (int k = 0; k < w * h * c.holes / 1000; ++k) {
                const int x = int(rng() % w), y = int(rng() % h), bw = 1 + int(rng() % 4), bh = 1 + int(rng() % 4);
                const uint32_t v = rng() % 3 == 0 ? 112 : 200;
                for (int yy = y; yy < std::min(h, y + bh); ++yy)
                    for (int xx = x; xx < std::min(w, x + bw); ++xx) grey[size_t(yy) * w + xx] = v;
            }
            const bool inPlace = c.sourceChannels == 0;
            std::vector<uint32_t> mask(grey.size(), 0);
            for (int k = 0; k < 60; ++k) {
                const int x = int(rng() % w), y = int(rng() % h), n = 1 + int(rng() % 50);
                for (int j = 0; j < n && x + j < w; ++j) {
                    mask[size_t(y) * w + x + j] = uint32_t(c.fill);
                    if (inPlace)
                        grey[size_t(y) * w + x + j] = uint32_t(c.fill);
                }
            }
            int sx = 0, sy = 0;
            do {
                sx = 20 + int(rng() % (w - 40)), sy = 20 + int(rng() % (h - 40));
            } while (grey[size_t(sy) * w + sx] > 104);
            const int bounds[4] = {c.subBounds ? 13 : 0, c.subBounds ? 9 : 0, c.subBounds ? w - 30 : w - 1,
                                   c.subBounds ? h - 17 : h - 1};
            const uint32_t seed = grey[size_t(sy) * w + sx];
            std::vector<bool> inside(grey.size()), held(grey.size());
            for (size_t i = 0; i < grey.size(); ++i) {
                inside[i] = std::abs(int(grey[i]) - int(seed)) <= c.tol;
                held[i] = (inPlace ? grey[i] : mask[i]) == uint32_t(c.fill);
            }
            const Reach expected = reachModel(w, h, inside, held, sx, sy, bounds);

            SmartRef src = smartImage(inPlace ? 1 : c.sourceChannels), dst = inPlace ? src : smartImage(1);
            std::vector<uint32_t> wide(grey.size());
            for (size_t i = 0; i < grey.size(); ++i) wide[i] = grey[i] * 0x01010101u;
            writePixels(src.get(), tile(ox, oy, w, h), c.sourceChannels == 4 ? wide : grey);
            const int mx = inPlace ? ox : ox + dx, my = inPlace ? oy : oy + dy;
            if (!inPlace)
                writePixels(dst.get(), tile(mx, my, w, h), mask);
            int box[4];
            {
                ilPageAccessCache s(src.get(), 0, 0), d(dst.get(), 0, 0);
                FloodFillOperation op(ox + sx, oy + sy, inPlace ? 0 : dx, inPlace ? 0 : dy, float(c.tol) / 255.0f,
                                      colourOf(uint32_t(c.fill) << 24), &s, inPlace ? &s : &d,
                                      c.sourceChannels != 4, true);
                op.fill(ox + sx, oy + sy, ox + bounds[0], oy + bounds[1], ox + bounds[2], oy + bounds[3], false);
                box[0] = op.minX - ox, box[1] = op.minY - oy, box[2] = op.maxX - ox, box[3] = op.maxY - oy;
            }
            SCOPED_TRACE(testing::Message() << "channels " << c.sourceChannels << " tol " << c.tol << " round "
                                            << round);
            const std::vector<uint32_t> got = readPixels(dst.get(), tile(mx, my, w, h));
            for (size_t i = 0; i < got.size(); ++i) {
                const uint32_t before = inPlace ? grey[i] : mask[i];
                ASSERT_EQ(got[i], expected.reached[i] ? uint32_t(c.fill) : before) << i % w << "," << i / w;
            }
            EXPECT_EQ(std::vector<int>(box, box + 4), std::vector<int>(expected.box, expected.box + 4));
        }
    }
}

// The page by page walk against the span walk on one-byte pictures of several pages: holes, runs of mask
// already holding the fill, walls that make the region wind, seeds anywhere (outside the tolerance, on page
// borders), bounds inside and beyond the data, masks offset by whole pages: the same bytes, box and outcome.
TEST(FloodFillOperation, PageWalkFillsWhatTheSpanWalkFills) {
    std::mt19937 rng(61);
    const int w = 420, h = 300, ox = -150, oy = 70;
    for (int round = 0; round < 40; ++round) {
        std::vector<uint32_t> grey(size_t(w) * h);
        for (uint32_t& g : grey) g = 100 + rng() % 5;
        const int holes = int(rng() % 80);
        for (int k = 0; k < w * h * holes / 1000; ++k) {
            const int x = int(rng() % w), y = int(rng() % h), bw = 1 + int(rng() % 4), bh = 1 + int(rng() % 4);
            const uint32_t v = rng() % 3 == 0 ? 112 : 200;
            for (int yy = y; yy < std::min(h, y + bh); ++yy)
                for (int xx = x; xx < std::min(w, x + bw); ++xx) grey[size_t(yy) * w + xx] = v;
        }
        for (int k = 0; k < 10; ++k) {
            const bool across = rng() % 2 == 0;
            const int at = int(rng() % (across ? h : w)), from = int(rng() % 200), length = 50 + int(rng() % 250);
            for (int i = from; i < std::min(across ? w : h, from + length); ++i)
                grey[across ? size_t(at) * w + i : size_t(i) * w + at] = 250;
        }
        if (round % 5 == 0) {
            // A wall down the first column of a page: the region's box ends on the page before it.
            for (int y = 0; y < h; ++y) grey[size_t(y) * w + 128 - ox] = 250;
        }
        const uint32_t fill = rng() % 2 == 0 ? 255 : 101 + rng() % 3;
        std::vector<uint32_t> mask(grey.size(), 0);
        for (int k = 0; k < 80; ++k) {
            const int x = int(rng() % w), y = int(rng() % h), n = 1 + int(rng() % 60);
            for (int j = 0; j < n && x + j < w; ++j) mask[size_t(y) * w + x + j] = rng() % 4 == 0 ? 7 : fill;
        }
        const int shifts[3][2] = {{0, 0}, {128, -256}, {7, -130}};
        const int dx = shifts[round % 3][0], dy = shifts[round % 3][1];
        int sx = int(rng() % w), sy = int(rng() % h);
        if (round % 4 == 1) {
            sx = std::clamp(128 * int(rng() % 4) - 22 - int(rng() % 2), 0, w - 1);  // page borders lie at 128k - 22
            sy = std::clamp(128 * int(rng() % 3) - 70 - int(rng() % 2), 0, h - 1);
        }
        const int tol = int(rng() % 4 == 0 ? rng() % 120 : rng() % 10);
        const bool sub = rng() % 2 == 0, outside = rng() % 2 == 0;
        const int bounds[4] = {sub ? 13 : -40, sub ? 9 : -30, sub ? w - 30 : w + 50, sub ? h - 17 : h + 60};
        std::vector<uint32_t> results[2];
        std::vector<int> boxes[2];
        for (int walk = 0; walk < 2; ++walk) {
            SmartRef src = smartImage(1), dst = smartImage(1);
            writePixels(src.get(), tile(ox, oy, w, h), grey);
            writePixels(dst.get(), tile(ox + dx, oy + dy, w, h), mask);
            {
                ilPageAccessCache s(src.get(), 0, 0), d(dst.get(), 0, 0);
                FloodFillOperation op(ox + sx, oy + sy, dx, dy, float(tol) / 255.0f, colourOf(fill << 24), &s, &d, true, true);
                op.pageWalk = walk == 1;
                op.fill(ox + sx, oy + sy, ox + bounds[0], oy + bounds[1], ox + bounds[2], oy + bounds[3], outside);
                boxes[walk] = {op.minX, op.minY, op.maxX, op.maxY, op.touchedBounds ? 1 : 0};
            }
            results[walk] = readPixels(dst.get(), tile(ox + dx - 200, oy + dy - 200, w + 400, h + 400));
        }
        SCOPED_TRACE(testing::Message() << "round " << round << " tol " << tol << " seed " << sx << "," << sy);
        EXPECT_EQ(boxes[1], boxes[0]);
        for (size_t i = 0; i < results[0].size(); ++i)
            ASSERT_EQ(results[1][i], results[0][i]) << "at " << int(i % (w + 400)) - 200 << "," << int(i / (w + 400)) - 200;
    }
}

TEST(FloodFillOperation, InPlaceFillStopsAtTheFillColourAndAtCorners) {
    const uint32_t A = 0xFF102030u, B = 0xFF0000FFu, F = 0xFF00FF00u;
    // Two regions of A touching only at a corner; a pixel of the fill colour F and one of A with alpha one
    // lower inside the left region; everything else B.
    const int w = 8, h = 6;
    std::vector<uint32_t> px(w * h, B);
    auto set = [&](int x, int y, uint32_t v) { px[y * w + x] = v; };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) set(x, y, A);
    for (int y = 3; y < 6; ++y)
        for (int x = 4; x < 8; ++x) set(x, y, A);
    set(1, 1, F);
    set(2, 1, A - 0x01000000u);
    SmartRef image = smartImage(4);
    writePixels(image.get(), tile(0, 0, w, h), px);
    ilTile bounds{};
    {
        ilPageAccessCache cache(image.get(), 0, 0);
        FloodFillOperation op(0, 0, 0.0f, colourOf(F), &cache, false);
        op.fill(0, 0, 0, 0, w - 1, h - 1, false);
        bounds = ilTile{op.minX, op.minY, 0, op.maxX - op.minX + 1, op.maxY - op.minY + 1, 1};
    }
    std::vector<uint32_t> expected = px;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            if (!(x == 2 && y == 1)) expected[y * w + x] = F;
    EXPECT_EQ(readPixels(image.get(), tile(0, 0, w, h)), expected);
    EXPECT_TRUE(sameBox(bounds, tile(0, 0, 4, 3)));

    // A region already of the fill colour stays as it is: only the seed's row is visited.
    SmartRef flat = smartImage(4);
    writePixels(flat.get(), tile(0, 0, w, h), std::vector<uint32_t>(w * h, F));
    ilPageAccessCache cache(flat.get(), 0, 0);
    FloodFillOperation op(3, 2, 0.1f, colourOf(F), &cache, false);
    op.fill(3, 2, 0, 0, w - 1, h - 1, false);
    EXPECT_EQ(op.minY, 2);
    EXPECT_EQ(op.maxY, 2);
    EXPECT_EQ(op.minX, 0);
    EXPECT_EQ(op.maxX, w - 1);
}

TEST(FloodFillOperation, ThinColumnsAndSeedsOutsideTheBounds) {
    // A comb: a row with one-pixel teeth hanging down, the rightmost tooth at the span's last column.
    const uint32_t A = 0xFF000000u, B = 0xFFFFFFFFu;
    const int w = 7, h = 5;
    std::vector<uint32_t> px(w * h, B);
    for (int x = 0; x < w; ++x) px[x] = A;
    for (int y = 1; y < h; ++y) {
        px[y * w + 0] = A;
        px[y * w + 3] = A;
        px[y * w + 6] = A;
    }
    SmartRef src = smartImage(4);
    writePixels(src.get(), tile(0, 0, w, h), px);
    SmartRef dst = smartImage(1);
    ilPageAccessCache s(src.get(), 0, 0), d(dst.get(), 0, 0);
    {
        FloodFillOperation op(2, 0, 0, 0, 0.0f, colourOf(0xFF000000u), &s, &d, false, true);
        op.fill(2, 0, -1, -1, w, h, true);
        EXPECT_FALSE(op.touchedBounds);  // the box stays inside the bounds
    }
    d.flush();
    const std::vector<uint32_t> got = readPixels(dst.get(), tile(0, 0, w, h));
    for (int i = 0; i < w * h; ++i) EXPECT_EQ(got[i], px[i] == A ? 255u : 0u) << i;

    // A seed outside the bounds writes nothing and keeps the box at the seed.
    SmartRef empty = smartImage(1);
    ilPageAccessCache e(empty.get(), 0, 0);
    FloodFillOperation op(50, 50, 0, 0, 0.0f, colourOf(0xFF000000u), &s, &e, false, true);
    op.fill(50, 50, 0, 0, w - 1, h - 1, true);
    EXPECT_EQ(op.minX, 50);
    EXPECT_EQ(op.maxY, 50);
    EXPECT_FALSE(op.touchedBounds);
    e.flush();
    ilTile data{};
    empty->getDataBounds(data);
    EXPECT_TRUE(data.isEmpty());
}

TEST(FloodFillOperation, FillsOpenToTheSurroundingsPaintTheMarginsAndTheFillValue) {
    // A 10 x 10 layer: an opaque ring around a hole, transparent outside. The layer stack's bounds for an
    // in-place fill reach 2 pixels before and 3 after the data.
    const uint32_t R = 0xFF0000FFu, F = 0xFF00FF00u;
    std::vector<uint32_t> px(100, R);
    for (int y = 3; y < 7; ++y)
        for (int x = 3; x < 7; ++x) px[y * 10 + x] = 0;
    for (const bool outside : {true, false}) {
        SmartRef image = smartImage(4);
        writePixels(image.get(), tile(0, 0, 10, 10), px);
        bool touched = false;
        {
            ilPageAccessCache cache(image.get(), 0, 0);
            FloodFillOperation op(-1, -1, 0.0f, colourOf(F), &cache, false);
            op.fill(-1, -1, -2, -2, 13, 13, outside);
            touched = op.touchedBounds;
        }
        EXPECT_EQ(touched, outside);
        const std::vector<uint32_t> got = readPixels(image.get(), tile(-2, -2, 16, 16));
        for (int y = -2; y < 14; ++y)
            for (int x = -2; x < 14; ++x) {
                const bool data = x >= 0 && y >= 0 && x < 10 && y < 10;
                const uint32_t expected = data ? px[y * 10 + x] : F;
                ASSERT_EQ(got[(y + 2) * 16 + (x + 2)], expected) << x << "," << y;
            }
        // Beyond the bounds only the outside handling paints: the page margins and the fill value.
        EXPECT_EQ(readPixels(image.get(), tile(100, 100, 1, 1))[0], outside ? F : 0u);
        EXPECT_EQ(readPixels(image.get(), tile(-129, 5, 1, 1))[0], outside ? F : 0u);
    }
}

TEST(FloodFillOperation, OneSidedLimitTouchKeepsTheBoxesLastColumnAndRow) {
    // Red everywhere within the bounds except a transparent corridor: row 5 from x 3 to the right bound 13,
    // column 3 down to row 7 and row 7 back to x 12. Only the right bound is touched; the red pixels in the
    // box's last column (x 13, rows 6 and 7) are not part of the region and must stay.
    const uint32_t R = 0xFF0000FFu, F = 0xFF00FF00u;
    const int x0 = -2, y0 = -2, w = 16, h = 16;
    std::vector<uint32_t> px(w * h, R);
    auto set = [&](int x, int y) { px[(y - y0) * w + (x - x0)] = 0; };
    for (int x = 3; x <= 13; ++x) set(x, 5);
    set(3, 6);
    for (int x = 3; x <= 12; ++x) set(x, 7);
    SmartRef image = smartImage(4);
    writePixels(image.get(), tile(x0, y0, w, h), px);
    {
        ilPageAccessCache cache(image.get(), 0, 0);
        FloodFillOperation op(5, 5, 0.0f, colourOf(F), &cache, false);
        op.fill(5, 5, -2, -2, 13, 13, true);
        EXPECT_TRUE(op.touchedBounds);
        EXPECT_EQ(op.minX, 3);
        EXPECT_EQ(op.maxX, 13);
        EXPECT_EQ(op.minY, 5);
        EXPECT_EQ(op.maxY, 7);
    }
    auto at = [&](int x, int y) { return readPixels(image.get(), tile(x, y, 1, 1))[0]; };
    EXPECT_EQ(at(13, 6), R);
    EXPECT_EQ(at(13, 7), R);
    EXPECT_EQ(at(12, 6), R);
    EXPECT_EQ(at(13, 5), F);
    EXPECT_EQ(at(12, 7), F);
    // Outside the box the surroundings take the fill, and it becomes the fill value.
    EXPECT_EQ(at(0, 0), F);
    EXPECT_EQ(at(13, 8), F);
    EXPECT_EQ(at(500, 500), F);
}

TEST(FloodFillOperation, MissingCachesAndTheBaseFillAnswerCleanly) {
    FloodFillOperation op(0, 0, 0, 0, 0.5f, colourOf(0xFFFFFFFFu), nullptr, nullptr, false, false);
    op.fill(0, 0, 0, 0, 10, 10, true);
    EXPECT_FALSE(op.touchedBounds);
    EXPECT_EQ(floodFillTolerance(-1.0f), 0);
    EXPECT_EQ(floodFillTolerance(2.0f), 255);
    EXPECT_EQ(floodFillTolerance(0.5f), 128);  // 127.5 rounds away from zero

    // The base class's own fill over a grid test: a plus-shaped region in a 5 x 5 grid.
    struct Grid : FloodFill {
        bool cells[5][5] = {};
        int written[5][5] = {};
        bool inside(int32_t x, int32_t y) override { return x >= 0 && y >= 0 && x < 5 && y < 5 && cells[y][x]; }
        void setPixel(int32_t x, int32_t y) override { ++written[y][x]; }
    } grid;
    for (int i = 0; i < 5; ++i) grid.cells[2][i] = grid.cells[i][2] = true;
    grid.cells[0][0] = true;  // joined only at a corner... not at all
    grid.fill(2, 2, 0, 0, 4, 4, false);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(grid.written[y][x], (x == 2 || y == 2) ? 1 : 0) << x << "," << y;
    EXPECT_EQ(grid.minX, 0);
    EXPECT_EQ(grid.maxY, 4);
}

}  // namespace
