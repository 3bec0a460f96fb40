// The polygon rasteriser of the shape fill renderer: coverage of rectangles, ellipses, concave and
// self-intersecting outlines against their exact areas and a finely supersampled even-odd reference,
// sample lines through vertices and along edges, slivers narrower than a pixel, lines with thousands of
// crossings, and the fill opacity.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <random>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Image/Smart/SmartImage.h"
#include "Layers/Shapes/ShapeFillRenderer.h"
#include "Layers/Shapes/ShapeImageParms.h"

namespace {

struct Point {
    double x, y;
};
using Polygon = std::vector<Point>;

std::unique_ptr<ShapeEdge[]> edgesOf(const Polygon& p) {
    auto edges = std::make_unique<ShapeEdge[]>(p.size());
    for (size_t i = 0; i < p.size(); ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % p.size()];
        edges[i] = ShapeEdge{float(a.x), float(a.y), float(b.x - a.x), float(b.y - a.y)};
    }
    return edges;
}

// The box the selection uses: whole-pixel bounds grown by 4.
ilTile boxOf(const Polygon& p) {
    double x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
    for (const Point& q : p) {
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    const int32_t bx = int32_t(std::floor(x0)) - 4, by = int32_t(std::floor(y0)) - 4;
    return ilTile{bx, by, 0, int32_t(std::ceil(x1)) + 4 - bx, int32_t(std::ceil(y1)) + 4 - by, 1};
}

std::vector<uint8_t> rasterise(const Polygon& p, const ilTile& box) {
    ShapeFillRenderer renderer(edgesOf(p), int32_t(p.size()), box);
    std::vector<uint8_t> out(size_t(box.nx) * size_t(box.ny));
    renderer.maskImage->getTile(box.x, box.y, 0, box.nx, box.ny, 1, out.data(), box.x, box.y, 0, box.nx, box.ny, 1,
                                nullptr);
    return out;
}

bool insideEvenOdd(const Polygon& p, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x) {
            in = !in;
        }
    }
    return in;
}

// Fraction of each pixel inside the outline, from 16 x 16 samples.
std::vector<double> reference(const Polygon& p, const ilTile& box) {
    std::vector<double> cov(size_t(box.nx) * size_t(box.ny));
    for (int32_t j = 0; j < box.ny; ++j) {
        for (int32_t i = 0; i < box.nx; ++i) {
            int n = 0;
            for (int sy = 0; sy < 16; ++sy) {
                for (int sx = 0; sx < 16; ++sx) {
                    n += insideEvenOdd(p, box.x + i + (sx + 0.5) / 16.0, box.y + j + (sy + 0.5) / 16.0);
                }
            }
            cov[size_t(j) * box.nx + i] = n / 256.0;
        }
    }
    return cov;
}

double perimeterOf(const Polygon& p) {
    double s = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % p.size()];
        s += std::hypot(b.x - a.x, b.y - a.y);
    }
    return s;
}

Polygon rectangle(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Polygon ellipse(double cx, double cy, double rx, double ry, int n) {
    Polygon p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * (i + 0.37) / n;
        p.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return p;
}

Polygon star(double cx, double cy, double outer, double inner, int points) {
    Polygon p;
    for (int i = 0; i < 2 * points; ++i) {
        const double a = M_PI * (i + 0.13) / points;
        const double r = i % 2 == 0 ? outer : inner;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

// Five points joined every second one: the even-odd rule leaves the inner pentagon out.
Polygon pentagram(double cx, double cy, double r) {
    Polygon p;
    for (int i = 0; i < 5; ++i) {
        const double a = 2 * M_PI * ((2 * i) % 5) / 5 + 0.21;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

double shoelace(const Polygon& p) {
    double s = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % p.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return std::fabs(s) / 2;
}

// Pentagram: the five outer triangles of a pentagram of radius r (the star's area less the pentagon).
double pentagramArea(double r) {
    const double starArea = shoelace(star(0, 0, r, r * std::cos(2 * M_PI / 5) / std::cos(M_PI / 5), 5));
    const double inner = r * std::cos(2 * M_PI / 5) / std::cos(M_PI / 5);
    const double pentagon = 2.5 * inner * inner * std::sin(2 * M_PI / 5);
    return starArea - pentagon;
}

struct CoverageCase {
    const char* name;
    Polygon polygon;
    double area;  // exact even-odd area
    // An edge lying on a sample line counts that line in the rows on both sides: up to a fifth of a pixel
    // per unit of such edges.
    double slack = 0.0;
};

// A simple outline: its area by the shoelace formula.
CoverageCase simple(const char* name, Polygon p) {
    const double area = shoelace(p);
    return CoverageCase{name, std::move(p), area};
}

class CoverageTable : public testing::TestWithParam<CoverageCase> {};

TEST_P(CoverageTable, MatchesTheExactAreaAndTheSupersampledCoverage) {
    const CoverageCase& c = GetParam();
    const ilTile box = boxOf(c.polygon);
    testing::internal::CaptureStdout();
    const std::vector<uint8_t> out = rasterise(c.polygon, box);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "") << "no sample line stays odd";
    const std::vector<double> ref = reference(c.polygon, box);

    double total = 0, worst = 0;
    int wrongInterior = 0, wrongExterior = 0;
    for (int32_t j = 0; j < box.ny; ++j) {
        for (int32_t i = 0; i < box.nx; ++i) {
            const size_t k = size_t(j) * box.nx + i;
            total += out[k] / 255.0;
            worst = std::max(worst, std::fabs(out[k] / 255.0 - ref[k]));
            bool solidIn = true, solidOut = true;
            for (int dj = -1; dj <= 1; ++dj) {
                for (int di = -1; di <= 1; ++di) {
                    const int32_t ii = i + di, jj = j + dj;
                    const double r = ii < 0 || jj < 0 || ii >= box.nx || jj >= box.ny ? 0.0
                                                                                       : ref[size_t(jj) * box.nx + ii];
                    solidIn = solidIn && r == 1.0;
                    solidOut = solidOut && r == 0.0;
                }
            }
            wrongInterior += solidIn && out[k] != 255;
            wrongExterior += solidOut && out[k] != 0;
        }
    }
    EXPECT_EQ(wrongInterior, 0);
    EXPECT_EQ(wrongExterior, 0);
    // Four sub-samples a pixel with truncated coverage: the sum stays within a small part of a pixel for
    // every unit of outline.
    EXPECT_NEAR(total, c.area, 0.05 * perimeterOf(c.polygon) + 0.5 + c.slack) << "sum " << total;
    EXPECT_LE(worst, 0.35) << "largest difference from the supersampled coverage";
}

INSTANTIATE_TEST_SUITE_P(
    Outlines, CoverageTable,
    testing::Values(simple("rectangle", rectangle(10.004, 10.004, 20.004, 20.004)),
                    CoverageCase{"rectangleOnSampleLines", rectangle(10.0, 10.0, 30.5, 17.25), 20.5 * 7.25, 0.2 * 41.0},
                    simple("thinRectangle", rectangle(3.3, 5.1, 40.7, 6.6)),
                    simple("vertexOnSampleLine", Polygon{{5.0, 10.5}, {15.0, 3.3}, {25.0, 10.7}, {15.0, 18.1}}),
                    simple("triangle", Polygon{{5.3, 4.1}, {40.2, 9.7}, {12.6, 33.3}}),
                    simple("ellipse", ellipse(30.2, 22.7, 24.1, 13.3, 96)),
                    simple("concaveStar", star(32.1, 31.7, 27.0, 9.0, 7)),
                    CoverageCase{"bowtie", Polygon{{4.2, 4.3}, {36.1, 28.4}, {36.1, 4.3}, {4.2, 28.4}}, 24.1 * 15.95},
                    CoverageCase{"pentagram", pentagram(40.3, 38.6, 30.0), pentagramArea(30.0)}),
    [](const testing::TestParamInfo<CoverageCase>& info) { return std::string(info.param.name); });

// The stored coverage of one pixel.
uint8_t at(const std::vector<uint8_t>& out, const ilTile& box, int32_t x, int32_t y) {
    return out[size_t(y - box.y) * box.nx + size_t(x - box.x)];
}

TEST(ShapeFillRendererTest, SpansInsideOnePixelAddTheirOwnLength) {
    // Half a pixel wide: each sample adds half a pixel of coverage, never both end coverages.
    const Polygon half = rectangle(10.1, 5.1, 10.6, 15.1);
    const ilTile box = boxOf(half);
    const std::vector<uint8_t> out = rasterise(half, box);
    for (int32_t y = 6; y < 15; ++y) {
        EXPECT_NEAR(at(out, box, 10, y), 127, 4) << "row " << y;
        EXPECT_EQ(at(out, box, 9, y), 0);
        EXPECT_EQ(at(out, box, 11, y), 0);
    }
    // Narrower than 1/255 of a pixel: nothing.
    const Polygon sliver = rectangle(10.1, 5.1, 10.102, 15.1);
    const std::vector<uint8_t> none = rasterise(sliver, boxOf(sliver));
    for (uint8_t v : none) {
        ASSERT_EQ(v, 0);
    }
}

TEST(ShapeFillRendererTest, LinesWithThousandsOfCrossingsKeepEverySpan) {
    // A comb of 2100 teeth: each sample row through the teeth meets 4200 edges.
    const int teeth = 2100;
    Polygon comb{{2.1, 2.1}, {2.1 + 4.0 * teeth, 2.1}, {2.1 + 4.0 * teeth, 4.1}};
    for (int k = teeth - 1; k >= 0; --k) {
        const double x = 2.1 + 4.0 * k;
        comb.push_back({x + 2.6, 4.1});
        comb.push_back({x + 2.6, 14.1});
        comb.push_back({x + 0.6, 14.1});
        comb.push_back({x + 0.6, 4.1});
    }
    comb.push_back({2.1, 4.1});
    const ilTile box = boxOf(comb);
    const std::vector<uint8_t> out = rasterise(comb, box);
    double total = 0;
    for (uint8_t v : out) {
        total += v / 255.0;
    }
    EXPECT_NEAR(total, shoelace(comb), 0.05 * perimeterOf(comb));
    EXPECT_EQ(at(out, box, 3 + 4 * 1500, 9), 255) << "a tooth far along the row";
    EXPECT_EQ(at(out, box, 5 + 4 * 1500, 9), 0) << "the gap beside it";
}

TEST(ShapeFillRendererTest, AnOddLineAddsNothingAndTheLastGoodLineSeedsTheNextRow) {
    // The edge to an infinite vertex crosses every row line from y = 0.1 on and its partner none, so only
    // the line at y = 0 keeps an even count (a span from 1.2 to 3.8). It is the last good line before the
    // first row is written, so it counts in the second row too.
    const Polygon p{{1.2, -1.0}, {3.8, -1.0}, {3.8, 0.1}, {2.5, HUGE_VAL}, {1.2, 0.1}};
    const ilTile box{0, 0, 0, 6, 4, 1};
    testing::internal::CaptureStdout();
    const std::vector<uint8_t> out = rasterise(p, box);
    EXPECT_NE(testing::internal::GetCapturedStdout(), "") << "the odd lines are reported";
    const std::vector<uint8_t> expected{0, 40, 51, 40, 0, 0, 0, 40, 51, 40, 0, 0,
                                        0, 0,  0,  0,  0, 0, 0, 0,  0,  0,  0, 0};
    EXPECT_EQ(out, expected);
}

TEST(ShapeFillRendererTest, WithoutEdgesTheMaskStaysEmpty) {
    const ilTile box{0, 0, 0, 16, 16, 1};
    ShapeFillRenderer renderer(nullptr, 5, box);
    EXPECT_EQ(renderer.EdgeCount(), 0) << "no array, no count";
    std::vector<uint8_t> out(256, 7);
    renderer.maskImage->getTile(0, 0, 0, 16, 16, 1, out.data(), 0, 0, 0, 16, 16, 1, nullptr);
    for (uint8_t v : out) {
        ASSERT_EQ(v, 0);
    }
}

TEST(ShapeFillRendererTest, RasteriseWritesEveryByteWhateverTheBufferHeld) {
    struct Case {
        const char* name;
        Polygon polygon;
        ilTile box;
    };
    const Polygon star12 = star(40.3, 30.2, 25.0, 9.0, 12);
    const ilTile starBox = boxOf(star12);
    const Case cases[] = {
        {"star", star12, starBox},
        {"pentagram", pentagram(30.4, 30.6, 22.0), boxOf(pentagram(30.4, 30.6, 22.0))},
        {"box cutting the star", star12, ilTile{starBox.x + 20, starBox.y + 15, 0, 30, 20, 1}},
        {"one row", star12, ilTile{starBox.x, starBox.y + 25, 0, starBox.nx, 1, 1}},
        {"one column", star12, ilTile{starBox.x + 40, starBox.y, 0, 1, starBox.ny, 1}},
        {"outline beside the box", rectangle(5.2, 5.2, 9.7, 9.7), ilTile{20, 0, 0, 16, 16, 1}},
        {"no edges", Polygon{}, ilTile{0, 0, 0, 16, 16, 1}},
    };
    for (const Case& c : cases) {
        const size_t bytes = size_t(c.box.nx) * size_t(c.box.ny);
        std::vector<uint8_t> zeroed(bytes, 0), dirty(bytes, 0xA5);
        for (std::vector<uint8_t>* buffer : {&zeroed, &dirty}) {
            ShapeFillRenderer renderer;
            if (!c.polygon.empty()) {
                renderer.SetEdges(edgesOf(c.polygon), int32_t(c.polygon.size()));
            }
            renderer.Rasterise(c.box, buffer->data());
        }
        EXPECT_EQ(dirty, zeroed) << c.name;
        if (!c.polygon.empty()) {
            EXPECT_EQ(rasterise(c.polygon, c.box), zeroed) << c.name << ": the mask the constructor stores";
        }
    }
}

TEST(ShapeFillRendererTest, FillOpacityScalesTheCoverage) {
    struct Case {
        float opacity;
        uint8_t full, half;
    };
    for (const Case c : {Case{0.5f, 127, 64}, Case{0.997f, 255, 128}, Case{1.0f, 255, 128}, Case{-1.0f, 0, 0}}) {
        ShapeFillRenderer renderer;
        renderer.SetMaskImage(NewShapeMask().get());
        om::RefPtr<ShapeImageParms> parms(new ShapeImageParms(ShapeImageParms::kMaskShape));
        parms->fillOpacity = c.opacity;
        uint8_t buffer[2] = {255, 128};
        const ilTile box{3, 4, 0, 2, 1, 1};
        renderer.ApplyOpacityAndStore(parms.get(), box, buffer);
        ilPixel p;
        renderer.maskImage->getPixel(3, 4, 0, p);
        EXPECT_EQ(p.channelValue(0), c.full) << c.opacity;
        renderer.maskImage->getPixel(4, 4, 0, p);
        EXPECT_EQ(p.channelValue(0), c.half) << c.opacity;
    }
}

}  // namespace

namespace {

// Random outlines of every kind the rows and columns meet (convex and self-intersecting, vertices on the
// sample lines, axis-parallel edges, boxes that cut the outline) against digests of the rasteriser's
// output as first written, so a faster form keeps every byte.
struct RandomOutline {
    Polygon polygon;
    ilTile box;
};

RandomOutline randomOutline(uint32_t seed) {
    std::mt19937 rng(seed);
    auto unit = [&rng] { return double(rng() >> 8) / double(1 << 24); };
    static const int kCounts[] = {3, 4, 5, 8, 13, 40, 100, 700};
    const int n = kCounts[rng() % 8];
    const double size = 4.0 + unit() * (seed % 3 == 0 ? 600.0 : 90.0);
    const double ox = unit() * 200.0 - 100.0, oy = unit() * 200.0 - 100.0;
    const int kind = int(rng() % 4);
    RandomOutline r;
    for (int i = 0; i < n; ++i) {
        double x = ox + unit() * size, y = oy + unit() * size;
        if (kind == 1) {  // a star: convex and concave turns in order
            const double a = 2.0 * M_PI * (i + unit() * 0.5) / n, radius = (i % 2 == 0 ? 0.5 : 0.2) * size;
            x = ox + size / 2 + radius * std::cos(a);
            y = oy + size / 2 + radius * std::sin(a);
        }
        if (kind == 2) {  // on the quarter-pixel sample lines
            x = std::round(x * 4.0) / 4.0;
            y = std::round(y * 4.0) / 4.0;
        }
        if (kind == 3 && i > 0 && rng() % 2 == 0) {  // axis-parallel edges
            (rng() % 2 == 0 ? x : y) = (rng() % 2 == 0 ? r.polygon.back().x : r.polygon.back().y);
        }
        r.polygon.push_back({x, y});
    }
    r.box = boxOf(r.polygon);
    if (seed % 5 == 4) {  // a box that cuts the outline on every side
        r.box.x += r.box.nx / 4, r.box.y += r.box.ny / 3;
        r.box.nx = std::max(1, r.box.nx / 2), r.box.ny = std::max(1, r.box.ny / 2);
    }
    return r;
}

uint64_t digest(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) {
        h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

// Each outline made from seeds 0, 1, ... rasterised against its digest; with QS_PRINT_FILL_DIGESTS set the
// digests of the first printCount seeds are printed instead, to take new ones.
void expectDigests(const uint64_t* digests, size_t count, size_t printCount, RandomOutline (*make)(uint32_t)) {
    const bool print = std::getenv("QS_PRINT_FILL_DIGESTS") != nullptr;
    for (uint32_t seed = 0; seed < (print ? printCount : count); ++seed) {
        const RandomOutline r = make(seed);
        const uint64_t d = digest(rasterise(r.polygon, r.box));
        if (print) {
            std::printf("0x%016llxull,\n", static_cast<unsigned long long>(d));
            continue;
        }
        EXPECT_EQ(d, digests[seed]) << "seed " << seed << ", " << r.polygon.size() << " vertices";
    }
}

TEST(ShapeFillRendererTest, RandomOutlinesKeepTheirBytes) {
    static const uint64_t kDigests[] = {
        0xa65ff438b66f9893ull, 0x87d6ecbfea57dc1aull, 0xf3a076af9071e407ull,
        0x0307cbc0a898a90bull, 0x15dd427747ddfc91ull, 0xf1bebf8bdb50bd12ull,
        0xf813b07e80e9ee5eull, 0xaa3c91475a532500ull, 0x0a085da00048bab7ull,
        0xb74f45e0137f3c75ull, 0xf3e765ec69099fa6ull, 0x052bf94f5bf9c3faull,
        0xed51584c756d4dd2ull, 0xa41c46bc9f202ad4ull, 0x672bc1358a2e8dc6ull,
        0x60ffda6364d52eecull, 0x5e259dffd473f80cull, 0x7e738e4751414632ull,
        0x46654216781c3bdaull, 0x525d3e33118a1c35ull, 0x0d696c88dc07adebull,
        0x60045de82827e298ull, 0x4b2887e81165fc99ull, 0x0514039ce24b7d6full,
        0x365b882f57e588faull, 0xa4c50ecf5c55979aull, 0x2e710af5f2db1e9cull,
        0x7880b13e56444b15ull, 0x39f9efef99520cf6ull, 0xb8c585fb1ac8bdb7ull,
        0x0fa222c39b2d6c22ull, 0xf4ab1364eb63472full, 0xc7ff8a74335b2b21ull,
        0x7e59096a1fd79ac7ull, 0xcef242439ed9a28bull, 0xe19f591f5b564ee7ull,
        0xa1c674451f15c8ddull, 0xefe84c1e9990b824ull, 0x11bc348ab4bc2858ull,
        0x923e6a08f3f206cfull, 0x9d26cfbe58488059ull, 0x15de5e08271e71ebull,
        0x00db5c19edcebdfaull, 0x8620d5bb67a72c81ull, 0xdbd596ae87e5d97dull,
        0xfa0f9de20cbc0634ull, 0x61af1facfe12d8a3ull, 0x0776b25ce59afe72ull,
        0x899aee70240be660ull, 0xa50e87198cc05f5cull, 0xea6687351720c93dull,
        0x98eabd44f809570eull, 0x26b5162e154c462full, 0x5868e8a3eaf8541cull,
        0x3f0ed99ff9a1a33eull, 0x3bbd6deddaa91fabull, 0x45c943897ef08e0aull,
        0xa35a14a5ddf3ec5full, 0xb6dd4ea026422d99ull, 0x2757ad601edd84f1ull,
        0xb7819d7939261ec9ull, 0xf9ea4e775548b193ull, 0x864bdb4ae10412d6ull,
        0x42bdcf2038879109ull, 0x66ca404e59eb7c2bull, 0x5560dba79eac4a28ull,
        0xa8c00433dbee7aebull, 0xc45dd1703f7cf939ull, 0xc5489a2ee7573cf5ull,
        0xc896ae8b0705ca20ull, 0xa1cb789ea82b5e06ull, 0x2b6ca67fb409268eull,
        0xf3a58e0965a17feaull, 0x677ee03f6169daa8ull, 0xb01142e8c4294b45ull,
        0x7387bc434855b581ull, 0x838a05103e69678aull, 0xfc162d5d279b80adull,
        0x7a4e49c24387593dull, 0xf6eefd0487f2c73bull, 0x58eadee4070bf896ull,
        0x13de0c2e3f1c06baull, 0x68dcae036f7139d3ull, 0xd65a0a07810753f2ull,
        0x49f1c973fc845907ull, 0xeb30ce876e79baccull, 0xd428660aef403fe8ull,
        0x9e4f3f5d95bbe214ull, 0xc8a1e35ac164a6f5ull, 0x5f5557d168f0c806ull,
        0x8e03ce7bb3f26666ull, 0x77b70bb47bc83448ull, 0x8c3c6b39cf1ce11aull,
        0x2f6077e086fa96ccull, 0xbef647c67e0df96full, 0x13aecb8434b66e3dull,
        0x47f52d14e670ee0cull, 0x1c62a679cdd31b32ull, 0xaf6f92203b08a0adull,
        0xa378138d0c9fd706ull, 0x81b21f8b6ce75b22ull, 0x2e497becc68237ccull,
        0xc4287bbc9fc86b33ull, 0x702bdeeee05c7356ull, 0xe4669acd74f44953ull,
        0x569bae13818dd9c7ull, 0xb7d5d063614d5906ull, 0xcb04d15f915ccfb9ull,
        0x86656e69560058f1ull, 0x53bd4b3d5998e928ull, 0x2234c16c15328f12ull,
        0x025db4df6dd81d90ull, 0x0e33d6d50a058cc5ull, 0xc2e0e4540e4bc4f9ull,
        0x423dd399e20c5e46ull, 0xc728cc00c3b5da50ull, 0x4192e205d9e47d27ull,
        0xf080e5192cadae2aull, 0xe33675d373ac9c7aull, 0xce738e3b583535edull,
    };
    expectDigests(kDigests, std::size(kDigests), 120, randomOutline);
}

}  // namespace

namespace {

// Outlines of thousands of edges (random walks that cross themselves everywhere, stars whose edges
// join and leave the sample lines in droves, combs of edges on the sample lines) and boxes two to five
// pixels across, where the first and last rows and columns meet.
RandomOutline denseOutline(uint32_t seed) {
    std::mt19937 rng(seed + 1000);
    auto unit = [&rng] { return double(rng() >> 8) / double(1 << 24); };
    const int kind = int(seed % 4);
    const int n = kind == 3 ? 40 : 1000 + int(rng() % 2000);
    const double size = 8.0 + unit() * (kind == 0 ? 60.0 : 300.0);
    const double ox = unit() * 100.0 - 50.0, oy = unit() * 100.0 - 50.0;
    RandomOutline r;
    for (int i = 0; i < n; ++i) {
        double x = ox + unit() * size, y = oy + unit() * size;
        if (kind == 1) {  // a star of many points
            const double a = 2.0 * M_PI * (i + unit() * 0.5) / n;
            const double radius = (i % 2 == 0 ? 0.5 : 0.1 + 0.3 * unit()) * size;
            x = ox + size / 2 + radius * std::cos(a);
            y = oy + size / 2 + radius * std::sin(a);
        }
        if (kind == 2 || kind == 3) {  // on the quarter-pixel sample lines
            x = std::round(x * 4.0) / 4.0;
            y = std::round(y * 4.0) / 4.0;
        }
        r.polygon.push_back({x, y});
    }
    r.box = boxOf(r.polygon);
    switch (seed / 4 % 3) {
        case 1:  // two to five columns through the middle
            r.box.x += r.box.nx / 2, r.box.nx = 2 + int32_t(seed / 12 % 4);
            break;
        case 2:  // two to five rows
            r.box.y += r.box.ny / 2, r.box.ny = 2 + int32_t(seed / 12 % 4);
            break;
        default:
            break;
    }
    return r;
}

TEST(ShapeFillRendererTest, DenseOutlinesAndNarrowBoxesKeepTheirBytes) {
    static const uint64_t kDigests[] = {
        0x952db841040085d7ull, 0xb323c3ffd15913e5ull, 0x17307096a57bb798ull,
        0x70035ee64f92da2eull, 0x50c2012fc2b425a6ull, 0x52311a6d592d3445ull,
        0x4547e0e9da0578d7ull, 0xf136c7cc256b6c23ull, 0x910f46038ce35013ull,
        0xf1b3b2f4b1ba5e8aull, 0x518e0b952846fd0dull, 0x4bac6f6ff4290097ull,
        0xc1d3c9040064b65bull, 0x15c58bd2459c1657ull, 0x2cee4d9fed900a9eull,
        0xbf937cf1a4b28a70ull, 0x5aaeeae9c6b57be2ull, 0x833c91367f3b0aafull,
        0x0e88d4d0dc05b5b5ull, 0xdf8f62648d07d663ull, 0xc55a78dc5e21ec34ull,
        0x5a6b96fd9934daaaull, 0xee75466108c07c61ull, 0x4241a651619e4db3ull,
        0x88313f32415a2ca5ull, 0xa47a377afc3dd914ull, 0xed6d2b79ccde3250ull,
        0x2f71b460d79e3c8dull, 0x162fc39d67007242ull, 0xab0eb5e001d6aae9ull,
        0x5c8c2940c068f7a7ull, 0x4011f618292f2aefull, 0x0e7c518f128ef01full,
        0xce3a52d18cbc1465ull, 0xc20fa087d965cf40ull, 0x60e64ef2a44769b9ull,
        0x2fb51f84f43ac490ull, 0x2e2f9c3cceae0288ull, 0x8991aea99d493fc6ull,
        0x694cd45a84d981d0ull, 0x675b9399f3387228ull, 0x1a5a391e8ed4c2dfull,
        0x93683521c4565211ull, 0x0f4ed316bc0ea1ffull, 0x40e20b7ebc303260ull,
        0x0c9185a41626e404ull, 0xfb5e09eddbbadfeeull, 0x3fee555247b713a2ull,
    };
    expectDigests(kDigests, std::size(kDigests), std::size(kDigests), denseOutline);
}

}  // namespace

namespace {

// Outlines of a few edges, where most sample lines meet the same two edges: convex, concave and crossed
// ones, edges near the axes, vertices on the sample lines and outlines smaller than a pixel, in boxes of
// 1 to 600 pixels.
RandomOutline fewEdgeOutline(uint32_t seed) {
    std::mt19937 rng(seed + 5000);
    auto unit = [&rng] { return double(rng() >> 8) / double(1 << 24); };
    const int kind = int(seed % 5);
    const int n = 3 + int(rng() % 5);
    const double size = std::exp(unit() * std::log(600.0));  // 1 to 600, as many small as large
    const double ox = unit() * 100.0 - 50.0, oy = unit() * 100.0 - 50.0;
    RandomOutline r;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * (i + unit() * 0.3) / n;
        double radius = 0.5 * size;
        if (kind == 1) {  // concave: every other vertex pulled in
            radius *= i % 2 == 0 ? 1.0 : 0.2 + 0.3 * unit();
        }
        double x = ox + size / 2 + radius * std::cos(a), y = oy + size / 2 + radius * std::sin(a);
        if (kind == 2) {  // crossed: anywhere in the square
            x = ox + unit() * size, y = oy + unit() * size;
        }
        if (kind == 3 && i > 0) {  // edges within a few hundredths of a pixel of the axes
            const double nudge = (unit() - 0.5) * 0.05;
            (rng() % 2 == 0 ? x : y) = (i % 2 == 0 ? r.polygon.back().x : r.polygon.back().y) + nudge;
        }
        if (kind == 4) {  // on the quarter-pixel sample lines
            x = std::round(x * 4.0) / 4.0, y = std::round(y * 4.0) / 4.0;
        }
        r.polygon.push_back({x, y});
    }
    r.box = boxOf(r.polygon);
    if (seed % 7 == 6) {  // a box that cuts the outline
        r.box.x += r.box.nx / 3, r.box.y += r.box.ny / 4;
        r.box.nx = std::max(1, r.box.nx / 2), r.box.ny = std::max(1, r.box.ny / 2);
    }
    return r;
}

// The outline's mask with two zero-width slivers outside the box, one along every row and one along
// every column: their crossings pair with each other and cover nothing, but every sample line then meets
// more than two edges, so the rasteriser's general line sums make the mask.
std::vector<uint8_t> rasteriseThroughGeneralSums(const Polygon& p, const ilTile& box) {
    const size_t n = p.size();
    auto edges = std::make_unique<ShapeEdge[]>(n + 4);
    const std::unique_ptr<ShapeEdge[]> outline = edgesOf(p);
    std::copy(outline.get(), outline.get() + n, edges.get());
    const float x = float(box.x - 10), y = float(box.y - 10);
    const float tall = float(box.ny + 20), wide = float(box.nx + 20);
    edges[n] = ShapeEdge{x, y, 0.0f, tall};
    edges[n + 1] = ShapeEdge{x, y + tall, 0.0f, -tall};
    edges[n + 2] = ShapeEdge{x, y, wide, 0.0f};
    edges[n + 3] = ShapeEdge{x + wide, y, -wide, 0.0f};
    ShapeFillRenderer renderer(std::move(edges), int32_t(n + 4), box);
    std::vector<uint8_t> out(size_t(box.nx) * size_t(box.ny));
    renderer.maskImage->getTile(box.x, box.y, 0, box.nx, box.ny, 1, out.data(), box.x, box.y, 0, box.nx, box.ny, 1,
                                nullptr);
    return out;
}

TEST(ShapeFillRendererTest, FewEdgeOutlinesMatchTheGeneralLineSums) {
    for (uint32_t seed = 0; seed < 300; ++seed) {
        const RandomOutline r = fewEdgeOutline(seed);
        const std::vector<uint8_t> fast = rasterise(r.polygon, r.box);
        const std::vector<uint8_t> general = rasteriseThroughGeneralSums(r.polygon, r.box);
        size_t differ = 0, first = fast.size();
        for (size_t i = 0; i < fast.size(); ++i) {
            if (fast[i] != general[i]) {
                first = std::min(first, i);
                ++differ;
            }
        }
        ASSERT_EQ(differ, 0u) << "seed " << seed << ", box " << r.box.nx << " x " << r.box.ny << ", first at "
                              << first % size_t(r.box.nx) << ", " << first / size_t(r.box.nx);
    }
}

}  // namespace
