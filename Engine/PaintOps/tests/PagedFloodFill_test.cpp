// The paged magic-wand fill: the coverage table, solid canvases filled page by page without pixels, and
// regions that wander across page borders against a per-pixel model of the coverage.

#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "Image/Smart/SmartImagePage.h"
#include "PaintOpsTestImages.h"
#include "PaintOps/Fill/PagedFloodFill.h"

namespace {

int distanceOf(uint32_t s, uint32_t p) {
    auto ch = [](uint32_t v, int shift) { return int((v >> shift) & 255); };
    const float f = float(ch(s, 24)) * 0.003921569f;
    const int sum = std::abs(ch(s, 0) - ch(p, 0)) + std::abs(ch(s, 8) - ch(p, 8)) + std::abs(ch(s, 16) - ch(p, 16));
    return std::max(std::min(255, int(float(sum) * f)), std::abs(ch(s, 24) - ch(p, 24)));
}

int pageState(ilSmartImage* image, int x, int y, uint32_t* value = nullptr) {
    SmartImagePage** slot = image->pageMap.pageAt(x, y, false);
    if (slot == nullptr || *slot == nullptr)
        return -1;
    if (value != nullptr)
        *value = (*slot)->solidValue;
    return (*slot)->state;
}

TEST(PagedFloodFill, CoverageTablesFallFromTheToleranceLessTheSoftBand) {
    SmartImageFloodFillAlg alg;
    struct Case {
        int tolerance, index, value;
    };
    const Case cases[] = {
        // (t - i - min(t, 32)) * 255 / n + 255, n = min(t, 32) + (t > 127 ? 255 - t : 128), truncated.
        {32, 0, 255},   {32, 1, 254},   {32, 60, 160},  {32, 128, 51},   {32, 160, 0},   {0, 0, 255},
        {0, 1, 254},    {0, 127, 2},    {0, 128, 0},    {255, 223, 255}, {255, 224, 248}, {255, 254, 8},
        {255, 255, 0},  {128, 96, 255}, {128, 97, 254}, {128, 223, 52},  {128, 255, 0},
    };
    for (const Case& c : cases) {
        alg.setTolerance(uint8_t(c.tolerance));
        EXPECT_EQ(alg.coverage()[c.index], c.value) << c.tolerance << " " << c.index;
    }
}

TEST(PagedFloodFill, UniformCanvasesBecomeSolidPagesWithoutPixels) {
    SmartRef src = smartImage(4);
    const uint32_t colour = 0xFF336699u;
    src->fillTile(-128, 0, 0, 512, 384, 1, &colour, nullptr, nullptr);
    SmartRef dst = smartImage(1);
    SmartImageFloodFillAlg alg;
    alg.setImages(src.get(), dst.get());
    EXPECT_EQ(alg.pagesPerRow, 4);
    EXPECT_EQ(alg.pageCount, 12);
    alg.setSeed(300, 200);
    alg.run();
    for (int y = 0; y < 384; y += 128)
        for (int x = -128; x < 384; x += 128) {
            uint32_t value = 0;
            ASSERT_EQ(pageState(src.get(), x, y), Solid) << x << "," << y;
            ASSERT_EQ(pageState(dst.get(), x, y, &value), Solid) << x << "," << y;
            EXPECT_EQ(value, 255u);
        }
    // Nothing beyond the grid.
    EXPECT_EQ(readPixels(dst.get(), tile(384, 0, 1, 1))[0], 0u);
    EXPECT_EQ(readPixels(dst.get(), tile(0, -1, 1, 1))[0], 0u);
}

// Blobs of a few colours over several pages, the region winding across page borders and back.
std::vector<uint32_t> blobs(std::mt19937& rng, int w, int h) {
    const uint32_t palette[3] = {0xFF404040u, 0xFF464040u, 0xFFC0C0C0u};
    std::vector<uint32_t> cells(size_t((w / 8 + 1) * (h / 8 + 1)));
    for (uint32_t& c : cells) c = palette[rng() % 3];
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            px[y * w + x] = cells[(y / 8) * (w / 8 + 1) + x / 8];
            if (rng() % 50 == 0) px[y * w + x] = 0xFF000000u | (rng() & 0xFFFFFF);
        }
    return px;
}

TEST(PagedFloodFill, RegionsAcrossPagesMatchThePerPixelModel) {
    std::mt19937 rng(11);
    const int x0 = -70, y0 = 30, w = 330, h = 270;
    for (const int tolerance : {0, 10, 40, 255}) {
        for (int round = 0; round < 2; ++round) {
            const std::vector<uint32_t> px = blobs(rng, w, h);
            SmartRef src = smartImage(4);
            writePixels(src.get(), tile(x0, y0, w, h), px);
            SmartRef dst = smartImage(1);
            SmartImageFloodFillAlg alg;
            alg.setImages(src.get(), dst.get());
            alg.setTolerance(uint8_t(tolerance));
            const int sx = x0 + int(rng() % w), sy = y0 + int(rng() % h);
            alg.setSeed(sx, sy);
            alg.run();
            const std::vector<uint32_t> got = readPixels(dst.get(), tile(x0, y0, w, h));
            // The model: R, the pixels joined to the seed through distances below the tolerance, takes the
            // table's coverage, and so does every pixel next to R; pixels only diagonal to R may hold at most
            // half their coverage; all others stay 0.
            const uint32_t seed = px[(sy - y0) * w + (sx - x0)];
            auto D = [&](int i) { return distanceOf(seed, px[i]); };
            std::vector<char> inR(px.size(), 0);
            const int s = (sy - y0) * w + (sx - x0);
            std::deque<int> queue{s};
            inR[s] = 1;
            while (!queue.empty()) {
                const int i = queue.front();
                queue.pop_front();
                if (i != s && D(i) >= tolerance)
                    continue;
                const int x = i % w, y = i / w;
                const int nb[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
                for (const auto& n : nb) {
                    if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h || inR[n[1] * w + n[0]])
                        continue;
                    inR[n[1] * w + n[0]] = D(n[1] * w + n[0]) < tolerance ? 1 : 2;  // 2: the blocking rim
                    if (inR[n[1] * w + n[0]] == 1) queue.push_back(n[1] * w + n[0]);
                }
            }
            for (int i = 0; i < w * h; ++i) {
                const int c = alg.coverage()[D(i)];
                const int x = i % w, y = i / w;
                if (i == s) {
                    ASSERT_EQ(got[i], 255u);
                } else if (inR[i]) {
                    ASSERT_EQ(int(got[i]), c) << "tolerance " << tolerance << " at " << x << "," << y;
                } else {
                    bool diagonal = false;
                    for (int dy = -1; dy <= 1; dy += 2)
                        for (int dx = -1; dx <= 1; dx += 2) {
                            const int nx = x + dx, ny = y + dy;
                            diagonal = diagonal || (nx >= 0 && ny >= 0 && nx < w && ny < h && inR[ny * w + nx] == 1);
                        }
                    if (diagonal) {
                        ASSERT_LE(int(got[i]), c / 2) << "tolerance " << tolerance << " at " << x << "," << y;
                    } else {
                        ASSERT_EQ(got[i], 0u) << "tolerance " << tolerance << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

// The mask a fill of the picture px over box writes from the seed, read with two pixels round the box.
std::vector<uint32_t> fillMask(const std::vector<uint32_t>& px, const ilTile& box, int tolerance, int seedX,
                               int seedY) {
    SmartRef src = smartImage(4);
    writePixels(src.get(), box, px);
    SmartRef dst = smartImage(1);
    SmartImageFloodFillAlg alg;
    alg.setImages(src.get(), dst.get());
    alg.setTolerance(uint8_t(tolerance));
    alg.setSeed(seedX, seedY);
    alg.run();
    return readPixels(dst.get(), tile(box.x - 2, box.y - 2, box.nx + 4, box.ny + 4));
}

// Every byte of the coverage (the half marks beside the region included) on random blob pictures of several
// pages, against digests of what the pixel-by-pixel sweep wrote: a change to the sweep's loops must leave
// every mask as it was.
TEST(PagedFloodFill, MasksKeepTheirDigestsOnRandomPictures) {
    const uint64_t expected[8] = {0xd21200a736f288b5ull, 0x5307b394c3792600ull, 0x4ebbeccb00039c92ull,
                                  0x9ccadc19ebcf3611ull, 0xb40b90e08365b335ull, 0x83c88adb549fc7deull,
                                  0xf8238a2f279860a3ull, 0xf71cce96333ff7c5ull};
    std::mt19937 rng(23);
    const int x0 = -70, y0 = 30, w = 330, h = 270;
    int n = 0;
    for (const int tolerance : {0, 10, 40, 255}) {
        for (int round = 0; round < 2; ++round, ++n) {
            const std::vector<uint32_t> px = blobs(rng, w, h);
            const int seedY = y0 + int(rng() % h);  // drawn first, as the digests were taken
            const int seedX = x0 + int(rng() % w);
            uint64_t digest = 1469598103934665603ull;
            for (const uint32_t v : fillMask(px, tile(x0, y0, w, h), tolerance, seedX, seedY))
                digest = (digest ^ v) * 1099511628211ull;
            EXPECT_EQ(digest, expected[n]) << "tolerance " << tolerance << " round " << round;
        }
    }
}

// Noisy pictures (every channel, alpha too, a few steps off a base colour, with far blocks in them) give
// long rows of cells marked one after another, with seeds of any alpha: against digests of the masks the
// cell by cell marking wrote.
TEST(PagedFloodFill, NoisyPicturesKeepTheirDigests) {
    const uint64_t expected[8] = {0x4f1c28cb83a80624ull, 0x5e0dd8946d2072e3ull, 0x89738f3fefb510d9ull,
                                  0x726e20ec772f80c0ull, 0xbb5f93842a322030ull, 0x926fa22df016d303ull,
                                  0x9b293734913ee2a7ull, 0x64d09a40ff535454ull};
    std::mt19937 rng(31);
    const int x0 = -70, y0 = 30, w = 330, h = 270;
    int n = 0;
    for (const int tolerance : {9, 16, 40, 200}) {
        for (int round = 0; round < 2; ++round, ++n) {
            const uint32_t base = 0x60000000u * (1 + round) + 0x00405080u + uint32_t(rng() % 0x101010u);
            std::vector<uint32_t> px(size_t(w) * h);
            for (uint32_t& p : px) {
                p = 0;
                for (int c = 0; c < 4; ++c) {
                    const int v = int((base >> (8 * c)) & 255) + int(rng() % 9) - 4;
                    p |= uint32_t(std::clamp(v, 0, 255)) << (8 * c);
                }
            }
            for (int k = 0; k < 60; ++k) {
                const int x = int(rng() % w), y = int(rng() % h), bw = 1 + int(rng() % 12), bh = 1 + int(rng() % 12);
                const uint32_t v = rng();
                for (int yy = y; yy < std::min(h, y + bh); ++yy)
                    for (int xx = x; xx < std::min(w, x + bw); ++xx) px[size_t(yy) * w + xx] = v;
            }
            const int seedY = y0 + int(rng() % h);  // drawn first, as the digests were taken
            const int seedX = x0 + int(rng() % w);
            uint64_t digest = 1469598103934665603ull;
            int64_t marked = 0;
            for (const uint32_t v : fillMask(px, tile(x0, y0, w, h), tolerance, seedX, seedY)) {
                digest = (digest ^ v) * 1099511628211ull;
                marked += v != 0;
            }
            EXPECT_GT(marked, 1000);
            EXPECT_EQ(digest, expected[n]) << "tolerance " << tolerance << " round " << round << " digest 0x"
                                           << std::hex << digest;
        }
    }
}

// The scan-line traversal against the wave sweep, byte for byte and page state for page state: blob and
// noise pictures of several pages with solid pages among them, seeds of any alpha (often on page borders
// and corners), and destinations that already hold coverage, in pixels and as solid pages.
TEST(PagedFloodFill, TraversalWritesWhatTheWaveSweepWrites) {
    std::mt19937 rng(47);
    const int x0 = -100, y0 = 20, w = 420, h = 300;
    for (int round = 0; round < 48; ++round) {
        std::vector<uint32_t> px = blobs(rng, w, h);
        if (round % 3 == 2) {
            // Pixels open or far at random: ragged borders with many pixels only diagonal to the region,
            // on page borders too.
            for (uint32_t& p : px) p = rng() % 100 < 65 ? 0xFF404040u : 0xFFC0C0C0u;
        } else if (round % 3 == 1) {
            // Noise in every channel round one colour, alpha too.
            const uint32_t base = rng() | 0x20000000u;
            for (uint32_t& p : px) {
                p = 0;
                for (int c = 0; c < 4; ++c)
                    p |= uint32_t(std::clamp(int((base >> (8 * c)) & 255) + int(rng() % 9) - 4, 0, 255)) << (8 * c);
            }
        }
        // Walls that make the region wind.
        for (int k = 0; k < 12; ++k) {
            const bool across = rng() % 2 == 0;
            const int at = int(rng() % (across ? h : w)), from = int(rng() % 200), length = 50 + int(rng() % 250);
            for (int i = from; i < std::min(across ? w : h, from + length); ++i)
                px[across ? size_t(at) * w + i : size_t(i) * w + at] = 0xFFFFFFFFu;
        }
        SmartRef src[2] = {smartImage(4), smartImage(4)};
        SmartRef dst[2] = {smartImage(1), smartImage(1)};
        std::vector<uint32_t> held;
        const bool holding = round % 4 == 3;
        if (holding) {
            held.resize(px.size());
            for (uint32_t& v : held) v = rng() % 5 == 0 ? rng() % 256 : 0;
        }
        const uint32_t solidColour = px[rng() % px.size()];
        const uint8_t heldValue = uint8_t(rng() % 2 == 0 ? 255 : 90);
        for (int i = 0; i < 2; ++i) {
            writePixels(src[i].get(), tile(x0, y0, w, h), px);
            // Two whole pages of one colour: solid in the source.
            src[i]->fillTile(0, 128, 0, 128, 128, 1, &solidColour, nullptr, nullptr);
            src[i]->fillTile(128, 0, 0, 128, 128, 1, &px[0], nullptr, nullptr);
            if (holding) {
                writePixels(dst[i].get(), tile(x0, y0, w, h), held);
                dst[i]->fillTile(0, 128, 0, 128, 128, 1, &heldValue, nullptr, nullptr);
            }
        }
        int sx = x0 + int(rng() % w), sy = y0 + int(rng() % h);
        if (round % 2 == 0) {
            // On a page border or corner.
            sx = std::clamp(128 * (int(rng() % 4) - 1) - int(rng() % 2), x0, x0 + w - 1);
            if (rng() % 2 == 0) sy = std::clamp(128 * int(rng() % 3) - int(rng() % 2), y0, y0 + h - 1);
        }
        const int tolerance = int(rng() % 4 == 0 ? rng() % 256 : rng() % 60);
        for (int i = 0; i < 2; ++i) {
            SmartImageFloodFillAlg alg;
            alg.setImages(src[i].get(), dst[i].get());
            alg.setTolerance(uint8_t(tolerance));
            alg.setSeed(sx, sy);
            if (i == 0)
                alg.runWaves();
            else
                alg.run();
        }
        const ilTile box = tile(x0 - 2, y0 - 2, w + 4, h + 4);
        const std::vector<uint32_t> waves = readPixels(dst[0].get(), box), scan = readPixels(dst[1].get(), box);
        for (size_t i = 0; i < waves.size(); ++i)
            ASSERT_EQ(scan[i], waves[i]) << "round " << round << " tolerance " << tolerance << " seed " << sx << ","
                                         << sy << " at " << box.x + int(i % box.nx) << "," << box.y + int(i / box.nx);
        for (int y = -128; y < 384; y += 128)
            for (int x = -128; x < 384; x += 128)
                EXPECT_EQ(pageState(dst[1].get(), x, y), pageState(dst[0].get(), x, y)) << "round " << round << " page " << x << "," << y;
    }
}

TEST(PagedFloodFill, ToleranceZeroMarksTheSeedItsNeighboursAndHalfItsDiagonals) {
    SmartRef src = smartImage(4);
    std::vector<uint32_t> px(size_t(128) * 128, 0xFF808080u);
    px[5] = 0xFF000000u;  // one odd pixel keeps the page from being solid
    writePixels(src.get(), tile(0, 0, 128, 128), px);
    // Seeds on a page corner (reaching into three neighbour pages of the grid's edge) and inside.
    for (const auto& [sx, sy] : {std::pair{0, 0}, std::pair{127, 127}, std::pair{60, 70}}) {
        SmartRef dst = smartImage(1);
        SmartImageFloodFillAlg alg;
        alg.setImages(src.get(), dst.get());
        alg.setTolerance(0);
        alg.setSeed(sx, sy);
        alg.run();
        const std::vector<uint32_t> got = readPixels(dst.get(), tile(sx - 2, sy - 2, 5, 5));
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int x = sx + dx, y = sy + dy;
                const bool inImage = x >= 0 && y >= 0 && x < 128 && y < 128;
                const int manhattan = std::abs(dx) + std::abs(dy);
                uint32_t expected = 0;
                if (inImage && manhattan == 0) expected = 255;
                else if (inImage && manhattan == 1) expected = 255;  // distance 0: the table's 255
                else if (inImage && std::abs(dx) == 1 && std::abs(dy) == 1) expected = 127;
                EXPECT_EQ(got[(dy + 2) * 5 + dx + 2], expected) << sx << "," << sy << " " << dx << "," << dy;
            }
    }
}

TEST(PagedFloodFill, DegenerateInputWritesNothing) {
    SmartRef src = smartImage(4);
    writePixels(src.get(), tile(0, 0, 10, 10), std::vector<uint32_t>(100, 0xFF808080u));
    SmartRef dst = smartImage(1);
    SmartImageFloodFillAlg alg;
    alg.setSeed(3, 3);
    alg.run();  // no images
    alg.setImages(src.get(), dst.get());
    alg.setSeed(10, 3);  // just outside the data
    alg.run();
    alg.setSeed(-1, -1);
    alg.run();
    SmartRef empty = smartImage(4);
    alg.setImages(empty.get(), dst.get());
    EXPECT_EQ(alg.pageCount, 0);
    alg.setSeed(0, 0);
    alg.run();
    // A one-channel source is refused.
    SmartRef oneChannel = smartImage(1);
    writePixels(oneChannel.get(), tile(0, 0, 10, 10), std::vector<uint32_t>(100, 7));
    alg.setImages(oneChannel.get(), dst.get());
    alg.setSeed(2, 2);
    alg.run();
    ilTile bounds{};
    dst->getDataBounds(bounds);
    EXPECT_TRUE(bounds.isEmpty());
}

}  // namespace
