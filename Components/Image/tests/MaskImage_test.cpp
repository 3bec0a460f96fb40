// The polygon rasteriser and the selection mask: exact pixel sets of polygons, combining, inverting,
// offsets, select-all, the manager's polygons and the blender seam.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Image/Masks/MaskBlending.h"
#include "Image/Masks/MaskImage.h"
#include "MaskFixtures.h"

using namespace maskfixtures;

namespace {

// The pixel set of a polygon as rows of inclusive [x0, x1] runs, read back from the mask.
std::vector<uint8_t> rasterise(const PolygonEdgeList& edges, const ilTile& box) {
    om::RefPtr<ilSmartImage> image = newMask();
    {
        ilImage* holder = image.get();
        // The generator takes over the reference in holder and sets the pointer to null, as the
        // check below confirms. The extra retain pays for that reference, so image still owns its
        // own when the pixels are read after the block.
        holder->retain();
        Masking::SelectionMaskGenerator generator(holder);
        EXPECT_EQ(holder, nullptr);
        generator.fillEdges(edges);
    }
    return readBox(image.get(), box);
}

// Each box leaves a margin around its shape, so a pixel set outside the outline fails the
// comparison just as a missing one does.
struct RasterCase {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> points;
    ilTile box;
    // Inclusive runs per row of box, x relative to the plane; rows not listed are empty.
    std::vector<std::tuple<int32_t, int32_t, int32_t>> runs;  // y, x0, x1
};

TEST(SelectionMaskGenerator, PolygonsSetExactlyTheirPixels) {
    std::vector<RasterCase> cases = {
        {"rectangle, both end rows and columns", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, {-2, -2, 0, 16, 10, 1}, {}},
        {"triangle", {{0, 0}, {10, 10}, {-10, 10}}, {-12, -2, 0, 26, 14, 1}, {}},
        {"diamond: top and bottom vertices cross twice", {{0, 0}, {5, 5}, {0, 10}, {-5, 5}}, {-7, -2, 0, 16, 14, 1}, {}},
        {"negative coordinates", {{-300, -200}, {-290, -200}, {-290, -190}, {-300, -190}}, {-305, -205, 0, 20, 20, 1}, {}},
    };
    // Both end rows and both end columns belong to the polygon: 0..5 is six rows, and each has the
    // eleven pixels 0..10.
    for (int32_t y = 0; y <= 5; ++y)
        cases[0].runs.emplace_back(y, 0, 10);
    cases[1].runs.emplace_back(0, 0, 0);
    for (int32_t y = 1; y <= 10; ++y)
        cases[1].runs.emplace_back(y, -y, y);
    // The half width grows to 5 at the middle row and shrinks again: rows 3 and 7 both run from -3
    // to 3, and rows 0 and 10 hold the single vertex pixel.
    for (int32_t y = 0; y <= 10; ++y)
        cases[2].runs.emplace_back(y, -std::min(y, 10 - y), std::min(y, 10 - y));
    for (int32_t y = -200; y <= -190; ++y)
        cases[3].runs.emplace_back(y, -300, -290);

    for (const RasterCase& c : cases) {
        // Runs are in plane coordinates and the bytes are relative to the box. For the triangle's
        // box, which starts at (-12, -2) and is 26 wide, pixel (0, 0) lands at 2 * 26 + 12 = 64.
        std::vector<uint8_t> expected(static_cast<size_t>(c.box.nx) * c.box.ny, 0);
        for (const auto& [y, x0, x1] : c.runs)
            for (int32_t x = x0; x <= x1; ++x)
                expected[(y - c.box.y) * c.box.nx + (x - c.box.x)] = 255;
        EXPECT_EQ(rasterise(polygon(c.points), c.box), expected) << c.name;
    }
    EXPECT_EQ(sum(rasterise(PolygonEdgeList(), {-5, -5, 0, 10, 10, 1})), 0);
    EXPECT_EQ(SmartImageCache::fault(), 0);
}

TEST(SelectionMaskGenerator, OddRowsFillTheFirstPairAndFarVerticesKeepTheirPairs) {
    // Three crossings in one row fill only between the first two.
    om::RefPtr<ilSmartImage> image = newMask();
    {
        ilImage* holder = image.get();
        holder->retain();
        Masking::SelectionMaskGenerator generator(holder);
        generator.fillEdges(polygon({{0, 0}, {10, 0}, {10, 5}, {0, 5}}));
        EXPECT_EQ(generator.spans.find(3).value().size(), 2);
    }
    // A notch whose tip (0, 0) lies 65,536 rows from both neighbours: the product of the two differences
    // would wrap to 0 in 32 bits and lose the tip's second crossing, leaving 1..10 of row 0 unfilled.
    const std::vector<uint8_t> row =
        rasterise(polygon({{-10, -65536}, {0, 0}, {10, -65536}, {10, 65536}, {-10, 65536}}), {-12, 0, 0, 24, 1, 1});
    for (int32_t x = -12; x < 12; ++x)
        EXPECT_EQ(row[x + 12], x >= -10 && x <= 10 ? 255 : 0) << x;
}

// The lattice points inside the polygon or on its outline, by exact integer arithmetic.
std::vector<uint8_t> latticeOf(const std::vector<std::pair<int32_t, int32_t>>& points, const ilTile& box) {
    std::vector<uint8_t> out(static_cast<size_t>(box.nx) * box.ny, 0);
    const size_t n = points.size();
    for (int32_t y = box.y; y < box.y + box.ny; ++y) {
        for (int32_t x = box.x; x < box.x + box.nx; ++x) {
            bool on = false, inside = false;
            for (size_t i = 0; i < n; ++i) {
                const int64_t ax = points[i].first, ay = points[i].second;
                const int64_t bx = points[(i + 1) % n].first, by = points[(i + 1) % n].second;
                // A zero cross product puts the point on the infinite line through the edge, and
                // the range checks below then limit it to the segment. The operands are 64-bit, so
                // the products are formed without 32-bit wrapping.
                const int64_t cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
                if (cross == 0 && x >= std::min(ax, bx) && x <= std::max(ax, bx) && y >= std::min(ay, by) &&
                    y <= std::max(ay, by))
                    on = true;
                // An edge counts when exactly one end lies below the row, so a shared vertex is
                // counted once and horizontal edges not at all. The second part asks whether the
                // crossing is right of x without dividing, so its sense turns with the edge's
                // direction. For x = 4, y = 2 and the edge (10, 0) to (10, 5), 0 > -30 is true and
                // by > ay is true, so the edge toggles. Run backwards, 0 > 30 and by > ay are both
                // false, and it toggles again.
                if ((ay > y) != (by > y) && (((bx - ax) * (y - ay) > (x - ax) * (by - ay)) == (by > ay)))
                    inside = !inside;
            }
            // Outline points count whatever the parity says, because the rasteriser includes the
            // boundary pixels.
            out[static_cast<size_t>(y - box.y) * box.nx + (x - box.x)] = on || inside ? 255 : 0;
        }
    }
    return out;
}

// The pixels where two boxes of bytes differ, as "x,y" (none when they agree).
std::string differences(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want,
                        const ilTile& box) {
    std::string out;
    // Both vectors must cover the same box, since an index is turned back into a position with its
    // width. In a box at (-18, -12) that is 36 wide, index 40 is column 4 of row 1 and prints as
    // -14,-11.
    for (size_t i = 0; i < got.size() && i < want.size(); ++i) {
        if (got[i] != want[i])
            out += " " + std::to_string(box.x + int32_t(i % box.nx)) + "," +
                   std::to_string(box.y + int32_t(i / box.nx));
    }
    return out;
}

TEST(SelectionMaskGenerator, FlatTopsAndBottomsKeepTheirBoundaryPixelsInEitherOrientation) {
    const std::vector<std::vector<std::pair<int32_t, int32_t>>> shapes = {
        {{0, 0}, {10, 0}, {10, 5}, {7, 5}, {7, 2}, {3, 2}, {3, 5}, {0, 5}},  // a notch in the bottom
        {{0, 0}, {12, 0}, {12, 3}, {9, 3}, {9, 6}, {6, 6}, {6, 9}, {0, 9}},  // a staircase
        {{0, 0}, {14, 0}, {14, 6}, {11, 6}, {11, 2}, {8, 2}, {8, 6}, {5, 6}, {5, 3}, {2, 3}, {2, 6}, {0, 6}},
    };
    // The shapes reach 14 in x and 9 in y, so this box around the origin holds them with a margin
    // after either mirroring.
    const ilTile box{-18, -12, 0, 36, 24, 1};
    for (size_t s = 0; s < shapes.size(); ++s) {
        // The three low bits choose the variant: 1 mirrors x, 2 mirrors y and 4 reverses the point
        // order. Variant 5, for example, is mirrored in x and walked backwards. Each placement is
        // thus tried in both winding directions, and the pixels must not depend on it.
        for (int32_t variant = 0; variant < 8; ++variant) {
            std::vector<std::pair<int32_t, int32_t>> points = shapes[s];
            for (auto& [x, y] : points) {
                if (variant & 1)
                    x = -x;
                if (variant & 2)
                    y = -y;
            }
            if (variant & 4)
                std::reverse(points.begin(), points.end());
            EXPECT_EQ(differences(rasterise(polygon(points), box), latticeOf(points, box), box), "")
                << "shape " << s << " variant " << variant;
        }
    }
    // An edge through (61, 7): 7 × (122 / 14) comes out just below 61 in floating point.
    const std::vector<std::pair<int32_t, int32_t>> wedge = {{0, 0}, {122, 14}, {0, 14}};
    const ilTile wide{-2, -2, 0, 128, 20, 1};
    // Row 7 must run from 0 through 61. Rounding the computed crossing down without allowing for
    // the error would end it at 60.
    EXPECT_EQ(differences(rasterise(polygon(wedge), wide), latticeOf(wedge, wide), wide), "");
}

TEST(SelectionMaskGenerator, PolygonsFarBeyondTheAddressableSquareFillOnlyItsPart) {
    // Writes beyond ±102,400 have no effect, so those rows and columns are never listed or walked. The
    // shapes reach far out along one axis and stay narrow along the other, so that the part inside the
    // square is small while the rows or columns outside it would still be walked without the clip.
    const struct {
        const char* name;
        // An edge stores the difference of its end points in 32 bits, so neighbouring vertices
        // must not lie further apart than that holds. The diamond's side vertices are 4 × 10^9
        // apart, but no edge joins them directly and each edge spans only 2 × 10^9.
        std::vector<std::pair<int32_t, int32_t>> points;
        bool wide;  // crosses the whole square along x
    } cases[] = {
        {"triangle over y ±10^7", {{0, -10000000}, {1000, 10000000}, {-1000, 10000000}}, false},
        {"rectangle over y ±10^9", {{-10, -1000000000}, {10, -1000000000}, {10, 1000000000}, {-10, 1000000000}},
         false},
        {"rectangle over x ±10^9", {{-1000000000, -10}, {1000000000, -10}, {1000000000, 10}, {-1000000000, 10}},
         true},
        {"diamond over x ±2 × 10^9", {{0, -100}, {2000000000, 0}, {0, 100}, {-2000000000, 0}}, true},
    };
    for (const auto& c : cases) {
        om::RefPtr<ilSmartImage> image = newMask();
        {
            ilImage* holder = image.get();
            holder->retain();
            Masking::SelectionMaskGenerator generator(holder);
            generator.fillEdges(polygon(c.points));
        }
        EXPECT_EQ(at(image.get(), 0, 0), 255) << c.name;
        // The addressable range is half open, -102,400 to 102,399, so the last column tested is
        // one less than the limit. Both extremes must be filled, which shows that the clip does
        // not cut a row or column too many.
        if (c.wide) {
            EXPECT_EQ(at(image.get(), -102400, 0), 255) << c.name;
            EXPECT_EQ(at(image.get(), 102399, 0), 255) << c.name;
        } else {
            EXPECT_EQ(at(image.get(), 0, -102400), 255) << c.name;
            EXPECT_EQ(at(image.get(), 0, 102399), 255) << c.name;
        }
        ilTile bounds;
        image->getDataBounds(bounds);
        EXPECT_GE(bounds.x, -102400) << c.name;
        // The sum is formed in 64 bits so that bounds lying far out would fail the check instead
        // of overflowing.
        EXPECT_LE(int64_t{bounds.x} + bounds.nx, 102400) << c.name;
        EXPECT_GE(bounds.y, -102400) << c.name;
        EXPECT_LE(int64_t{bounds.y} + bounds.ny, 102400) << c.name;
    }
    EXPECT_EQ(SmartImageCache::fault(), 0);
}

// Ellipse polygon with n rounded vertices.
PolygonEdgeList ellipse(double cx, double cy, double a, double b, int32_t n) {
    // Rounding can put neighbouring vertices on the same pixel, which gives edges of length zero
    // that the fill has to accept. With centre (150, 100), radii 120 and 70 and n = 720, i = 1 and
    // i = 2 both give (270, 101).
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int32_t i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n;
        points.emplace_back(static_cast<int32_t>(std::lround(cx + a * std::cos(t))),
                            static_cast<int32_t>(std::lround(cy + b * std::sin(t))));
    }
    return polygon(points);
}

class Mask : public testing::Test {
protected:
    // Declared before the mask and so destroyed after it: the canvas query stays installed while
    // the mask is released, and the fault check at the end covers that release too.
    CanvasScope canvas{300, 200};
    om::RefPtr<MaskImage> mask{new MaskImage};
    // This reaches 20 pixels past the canvas on every side, so sums over it also catch pixels set
    // outside the canvas.
    const ilTile all{-20, -20, 0, 340, 240, 1};
};

TEST_F(Mask, RectanglesAreExactAndEllipsesCoverTheirArea) {
    mask->fillPolygon(polygon({{10, 20}, {109, 20}, {109, 69}, {10, 69}}), Masking::Replace, 1);
    // Smoothing adds nothing along straight edges: exactly the 100 x 50 pixels.
    const std::vector<uint8_t> rect = readBox(mask->getImage().get(), all);
    EXPECT_EQ(sum(rect), 255 * 100 * 50);
    EXPECT_EQ(at(mask->getImage().get(), 10, 20), 255);
    EXPECT_EQ(at(mask->getImage().get(), 109, 69), 255);
    EXPECT_EQ(at(mask->getImage().get(), 110, 69), 0);

    const double a = 120, b = 70;
    mask->fillPolygon(ellipse(150, 100, a, b, 720), Masking::Replace, 1);
    const double covered = sum(readBox(mask->getImage().get(), all)) / 255.0;
    // The boundary pixels are included and smoothed: the error stays within a pixel along the outline.
    const double perimeter = M_PI * (3 * (a + b) - std::sqrt((3 * a + b) * (a + 3 * b)));
    // Dividing by 255 counts softened pixels as fractions. The area is about 26,389 pixels and the
    // perimeter, by Ramanujan's approximation, about 607, so the tolerance is a little over 2
    // percent.
    EXPECT_NEAR(covered, M_PI * a * b, perimeter);
    EXPECT_TRUE(mask->hasChanged());
}

TEST_F(Mask, CombineModesOnBytes) {
    om::RefPtr<ilSmartImage> start = newMask();
    writeBox(start.get(), {0, 0, 0, 3, 1, 1}, {100, 200, 200});
    // setImage takes over the caller's reference and leaves start null, so the image can
    // afterwards be reached only through the mask.
    mask->setImage(start);
    EXPECT_FALSE(start);
    om::RefPtr<ilSmartImage> coverage = newMask();
    writeBox(coverage.get(), {0, 0, 0, 3, 1, 1}, {200, 0, 0});
    // Adding stops at the top of the range: 100 + 200 gives 255. Where the coverage is 0 the mask
    // keeps its value.
    mask->combine(coverage, Masking::Add);
    EXPECT_EQ(readBox(mask->getImage().get(), {0, 0, 0, 3, 1, 1}), (std::vector<uint8_t>{255, 200, 200}));
    coverage = newMask();
    writeBox(coverage.get(), {0, 0, 0, 3, 1, 1}, {255, 128, 0});
    // Subtracting scales the mask by the uncovered share and does not take a plain difference: 200
    // * (255 - 128) / 255 is 99.6, stored as 100, where 200 - 128 would give 72.
    mask->combine(coverage, Masking::Subtract);
    EXPECT_EQ(readBox(mask->getImage().get(), {0, 0, 0, 3, 1, 1}), (std::vector<uint8_t>{0, 100, 200}));

    // An unknown mode changes no pixel and still marks the mask.
    mask->clearChanged();
    coverage = newMask();
    writeBox(coverage.get(), {0, 0, 0, 1, 1, 1}, {9});
    mask->combine(coverage, 7);
    EXPECT_EQ(readBox(mask->getImage().get(), {0, 0, 0, 3, 1, 1}), (std::vector<uint8_t>{0, 100, 200}));
    EXPECT_TRUE(mask->hasChanged());
}

TEST_F(Mask, ReplaceDropsThePendingOffsetAndAddAppliesIt) {
    const PolygonEdgeList square = polygon({{10, 10}, {19, 10}, {19, 19}, {10, 19}});
    mask->fillPolygon(square, Masking::Replace, 0);
    mask->setOffset(5, 0);
    // Adding needs the old pixels in their final place, so the pending offset is applied first:
    // columns 10..19 become 15..24. The offset then reads 0, since keeping it would move the same
    // pixels twice.
    mask->fillPolygon(polygon({{100, 100}, {101, 100}, {101, 101}, {100, 101}}), Masking::Add, 0);
    EXPECT_EQ(at(mask->getImage().get(), 24, 10), 255);  // moved by the offset first
    EXPECT_EQ(at(mask->getImage().get(), 10, 10), 0);
    int32_t dx, dy;
    mask->getOffset(dx, dy);
    EXPECT_EQ(dx, 0);

    mask->setOffset(50, 50);
    // Replacing discards the old pixels, and their offset must go with them. If it were kept for
    // the new square, that square would appear at 60..69 instead of 10..19.
    mask->fillPolygon(square, Masking::Replace, 0);
    EXPECT_EQ(sum(readBox(mask->getImage().get(), all)), 255 * 100);
    EXPECT_EQ(at(mask->getImage().get(), 10, 10), 255);
}

TEST_F(Mask, AddThenSubtractRestoresAndReplaceKeepsOnlyTheLastPolygon) {
    mask->fillPolygon(polygon({{10, 10}, {60, 10}, {60, 60}, {10, 60}}), Masking::Replace, 1);
    const std::vector<uint8_t> before = readBox(mask->getImage().get(), all);
    // The ellipse covers about x 140..260 and y 60..140, clear of the square that ends at 60. That
    // makes the round trip exact: where the two overlapped, subtracting would also clear pixels
    // the square had set before.
    const PolygonEdgeList blob = ellipse(200, 100, 60, 40, 90);
    mask->fillPolygon(blob, Masking::Add, 0);
    EXPECT_NE(readBox(mask->getImage().get(), all), before);
    mask->fillPolygon(blob, Masking::Subtract, 0);
    EXPECT_EQ(readBox(mask->getImage().get(), all), before);

    std::vector<PolygonEdgeList> two = {polygon({{0, 0}, {9, 0}, {9, 9}, {0, 9}}),
                                        polygon({{50, 50}, {59, 50}, {59, 59}, {50, 59}})};
    // Each polygon of the list replaces the result of the one before it, so only the second
    // square's 100 pixels remain.
    mask->fillPolygons(two, Masking::Replace, 1);
    EXPECT_EQ(at(mask->getImage().get(), 5, 5), 0);
    EXPECT_EQ(sum(readBox(mask->getImage().get(), all)), 255 * 100);
}

TEST_F(Mask, InvertClipsToTheCanvasAndTwiceIsTheIdentity) {
    EXPECT_TRUE(mask->isEmpty());
    EXPECT_TRUE(mask->bounds().isEmpty());
    // getImage hands out the mask's own image, not a copy, so writing to it changes the mask
    // directly.
    om::RefPtr<ilSmartImage> outside = mask->getImage();
    writeBox(outside.get(), {-10, -10, 0, 1, 1, 1}, {255});
    mask->invert();
    EXPECT_EQ(sum(readBox(mask->getImage().get(), {0, 0, 0, 300, 200, 1})), 255 * 300 * 200);
    EXPECT_EQ(at(mask->getImage().get(), -10, -10), 0);  // dropped with everything outside the canvas
    EXPECT_EQ(at(mask->getImage().get(), 300, 0), 0);

    writeBox(mask->getImage().get(), {0, 0, 0, 4, 1, 1}, {1, 100, 128, 254});
    mask->invert();
    EXPECT_EQ(readBox(mask->getImage().get(), {0, 0, 0, 4, 1, 1}), (std::vector<uint8_t>{254, 155, 127, 1}));

    // This ellipse spans x 60..240 and y 50..150, wholly on the canvas. Inverting twice restores a
    // mask only in that case, because pixels beyond the canvas are dropped by the first inversion.
    mask->fillPolygon(ellipse(150, 100, 90, 50, 200), Masking::Replace, 1);
    const std::vector<uint8_t> before = readBox(mask->getImage().get(), all);
    mask->invert();
    mask->invert();
    EXPECT_EQ(readBox(mask->getImage().get(), all), before);
}

TEST_F(Mask, SelectAllClearAndTheWholeCanvasFlag) {
    mask->selectAll();
    EXPECT_TRUE(mask->isWholeCanvas());
    EXPECT_EQ(sum(readBox(mask->getImage().get(), all)), 255 * 300 * 200);
    const ilTile b = mask->bounds();
    EXPECT_EQ(b.nx, 300);
    EXPECT_EQ(b.ny, 200);
    // Even a zero offset clears the flag; the values passed are not compared with the current
    // offset first.
    mask->setOffset(0, 0);
    EXPECT_FALSE(mask->isWholeCanvas());
    mask->clear();
    EXPECT_TRUE(mask->isEmpty());
}

// The manager has a selection when its mask has a part on the canvas or it holds polygons, the answer
// of the mask's bounds; an empty mask does not ask the canvas.
TEST_F(Mask, TheManagersSelectionIsTheMasksPartOnTheCanvasOrItsPolygons) {
    static int32_t canvasQueries = 0;
    // The lambda captures nothing, so its counter has to be static. It replaces the query that the
    // fixture installed, and the fixture's destructor resets the pointer, so nothing needs
    // restoring here.
    canvasRectQuery = [](int32_t) {
        ++canvasQueries;
        return CanvasRect{0, 0, 300, 200};
    };
    struct Case {
        const char* name;
        int32_t x, y;  // a set pixel, or none for x < -1000
        bool withPolygon;
        bool expected;
    };
    const Case cases[] = {
        {"empty", -2000, 0, false, false},       {"empty with a polygon", -2000, 0, true, true},
        {"inside", 10, 20, false, true},         {"on the last pixel", 299, 199, false, true},
        {"beyond the canvas", 300, 50, false, false}, {"left of it", -1, 50, false, false},
        {"beyond, with a polygon", 500, 500, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        om::RefPtr<MaskImageManager> manager(new MaskImageManager);
        if (c.x > -1000) {
            const uint8_t on = 255;
            ASSERT_EQ(manager->selectionMask().getImage()->setTile(c.x, c.y, 0, 1, 1, 1, &on, c.x, c.y, 0, 1, 1, 1,
                                                                   nullptr),
                      0);
        }
        if (c.withPolygon) {
            manager->polygons().append({new float[6]{1, 1, 9, 1, 9, 9}, 3});
        }
        MaskImage* const selection = &manager->selectionMask();
        EXPECT_EQ(selection, manager->findMask(MaskImageManager::kSelectionKey).get());
        // The count starts here so that canvas queries made while the case was set up are left
        // out.
        canvasQueries = 0;
        EXPECT_EQ(manager->hasSelection(), c.expected);
        // One query is expected even when polygons are present, so the mask is examined before the
        // polygon list. This has to be checked before the next line, which asks for the bounds
        // again.
        EXPECT_EQ(canvasQueries, c.x > -1000 ? 1 : 0);
        EXPECT_EQ(manager->hasSelection(), !manager->selectionMask().bounds().isEmpty() || c.withPolygon);
        manager->clearPolygons();
    }
}

TEST_F(Mask, ManagerPolygonsBoundsEdgesAndTheCachedImage) {
    om::RefPtr<MaskImageManager> manager(new MaskImageManager);
    EXPECT_EQ(manager->getMask(), manager->getMask());
    EXPECT_FALSE(manager->findMask(2));
    EXPECT_FALSE(manager->hasSelection());
    EXPECT_FALSE(manager->polygonImage());

    // The second field counts points, not floats, and the halving drops an odd trailing value:
    // three floats make one point.
    auto add = [&](std::vector<float> xy) {
        auto* points = new float[xy.size()];
        std::copy(xy.begin(), xy.end(), points);
        manager->polygons().append({points, static_cast<int32_t>(xy.size() / 2)});
    };
    add({1.0f, 1.0f, 5.0f});  // two points first: no bounds
    add({0, 0, 0, 0});
    add({-2.5f, 2.5f, 40.4f, 2.5f, 40.4f, 30.6f});
    EXPECT_TRUE(manager->hasSelection());  // polygons count even with an empty mask
    const ilTile none = manager->polygonBounds();
    EXPECT_EQ(none.nx, 0);
    EXPECT_EQ(none.nz, 1);
    manager->clearPolygons();
    add({-2.5f, 2.5f, 40.4f, 2.5f, 40.4f, 30.6f});
    add({1.0f, 1.0f});
    // Coordinates are rounded with halves away from zero, so -2.5 becomes -3 and 30.6 becomes 31.
    // The sizes are plain differences, 40 - (-3) = 43 and 31 - 1 = 30. The top comes from the
    // single point at (1, 1), so a short polygon still widens the bounds when it is not the first.
    const ilTile b = manager->polygonBounds();
    EXPECT_EQ(b.x, -3);
    EXPECT_EQ(b.y, 1);
    EXPECT_EQ(b.nx, 43);
    EXPECT_EQ(b.ny, 30);
    std::vector<PolygonEdgeList> edges;
    // The single point yields no edge list, so one remains. The triangle's third edge closes it
    // from (40, 31) back to (-3, 3), which gives the differences -43 and -28.
    manager->polygonEdges(edges);
    ASSERT_EQ(edges.size(), 1u);
    ASSERT_EQ(edges[0].size(), 3);
    EXPECT_EQ(edges[0][2].x, 40);
    EXPECT_EQ(edges[0][2].dx, -43);
    EXPECT_EQ(edges[0][2].dy, -28);

    om::RefPtr<ilSmartImage> image = manager->polygonImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size.c, 1);
    EXPECT_EQ(at(image.get(), 30, 5), 255);
    EXPECT_EQ(manager->polygonImage(), image);
    manager->releasePolygonImage();
    // The variable image still holds the old picture, so a new one cannot be allocated at the same
    // address and the comparison really shows a rebuild.
    EXPECT_NE(manager->polygonImage(), image);
}

// A blender the paint operations could install: counts its uses and forwards to the stand-in.
int blenderCalls = 0;
class CountingBlender : public ilMaskBlender {
public:
    // The software blender is created directly. Asking the installed factory here would make
    // another CountingBlender, and that one another, without end.
    explicit CountingBlender(ilImage* target) : inner(ilCreateSoftwareMaskBlender(target)) {}
    bool setBlendOp(int32_t op, int32_t mode) override { return inner->setBlendOp(op, mode); }
    int32_t rectCopy(int32_t x, int32_t y, int32_t w, int32_t h, ilImage* s, int32_t sx, int32_t sy) override {
        ++blenderCalls;
        return inner->rectCopy(x, y, w, h, s, sx, sy);
    }
    int32_t fillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t v) override {
        ++blenderCalls;
        return inner->fillRect(x, y, w, h, v);
    }
    std::unique_ptr<ilMaskBlender> inner;
};

TEST_F(Mask, TheInstalledBlenderServesTheMasksAndTheStandInRefusesOtherPairs) {
    ilInstallMaskBlenderFactory([](ilImage* target) -> ilMaskBlender* { return new CountingBlender(target); });
    mask->fillPolygon(polygon({{0, 0}, {9, 0}, {9, 9}}), Masking::Add, 1);
    mask->invert();
    // The factory is removed before the checks, so the blenders created below are the software
    // ones and add nothing to the count.
    ilInstallMaskBlenderFactory(nullptr);
    EXPECT_EQ(blenderCalls, 3);  // the smoother's merge, the combine and the inversion

    om::RefPtr<ilSmartImage> image = newMask();
    std::unique_ptr<ilMaskBlender> blender = ilCreateMaskBlender(image.get());
    // A refused pair leaves the blender without a usable operation: the fill that follows reports
    // the error and writes nothing.
    EXPECT_FALSE(blender->setBlendOp(2, 3));
    EXPECT_EQ(blender->fillRect(0, 0, 4, 4, 255), ilStatusUnsupported);
    EXPECT_EQ(sum(readBox(image.get(), {0, 0, 0, 4, 4, 1})), 0);
    // (1, 7) into a four-channel target writes nothing.
    const uint8_t clear[4] = {0, 0, 0, 0};
    om::RefPtr<ilSmartImage> colour(new ilSmartImage(ilPixel(ilUChar, 4, clear)));
    om::RefPtr<ilSmartImage> ramp = newMask();
    writeBox(ramp.get(), {0, 0, 0, 1, 1, 1}, {200});
    std::unique_ptr<ilMaskBlender> over = ilCreateMaskBlender(colour.get());
    // The pair itself is accepted, and the refusal comes only from the copy, where the
    // four-channel target matters. A caller therefore has to check both results.
    EXPECT_TRUE(over->setBlendOp(1, 7));
    EXPECT_EQ(over->rectCopy(0, 0, 1, 1, ramp.get(), 0, 0), ilStatusUnsupported);
    // The word starts at 1, so reading 0 shows both that getTile filled it and that all four
    // channels are still clear.
    uint32_t word = 1;
    colour->getTile(0, 0, 0, 1, 1, 1, &word, 0, 0, 0, 1, 1, 1, nullptr);
    EXPECT_EQ(word, 0u);
}

}  // namespace
