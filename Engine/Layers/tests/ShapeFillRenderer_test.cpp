// The polygon rasteriser of the shape fill renderer: coverage of rectangles, ellipses, concave and
// self-intersecting outlines against their exact areas and a finely supersampled even-odd reference,
// sample lines through vertices and along edges, slivers narrower than a pixel, lines with thousands of
// crossings, and the fill opacity.
#include <gtest/gtest.h>

#include <cmath>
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
