// The four-stage polygon clipper: a table of polygons against one rectangle, the crossing formula,
// NaN vertices, the rotated canvas, and the clipper driven point by point.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "LayerGeometry/PolygonClipper.h"
#include "LayerGeometry/Transform2D.h"

namespace {

using Point = PolygonClipper::Point;
using Points = std::vector<Point>;

Points clip(const Points& input, float minX = 0, float minY = 0, float maxX = 10, float maxY = 10) {
    PolygonClipper clipper(minX, minY, maxX, maxY);
    Points out = {{99, 99}, {98, 98}};  // emptied first
    clipper.Clip(input, out);
    return out;
}

std::string describe(const Points& points) {
    std::string s;
    for (const Point& p : points) {
        s += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
    }
    return s;
}

// Twice the signed area (shoelace).
double signedArea2(const Points& points) {
    double sum = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % points.size()];
        sum += double(a.x) * b.y - double(b.x) * a.y;
    }
    return sum;
}

TEST(PolygonClipper, Table) {
    struct Case {
        const char* name;
        Points input;
        Points expected;
    };
    const Case cases[] = {
        {"inside", {{2, 3}, {8, 3}, {8, 7}, {2, 7}}, {{2, 3}, {8, 3}, {8, 7}, {2, 7}}},
        {"on the bounds", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"outside right", {{11, 2}, {15, 2}, {15, 8}}, {}},
        {"outside left", {{-1, 2}, {-5, 2}, {-5, 8}}, {}},
        {"outside above", {{2, 11}, {8, 11}, {8, 15}}, {}},
        {"outside below", {{2, -0.001f}, {8, -3}, {8, -0.5f}}, {}},
        // Its box overlaps the rectangle's corner, its hypotenuse passes beside it.
        {"outside beside the corner", {{9, 12}, {12, 9}, {12, 12}}, {}},
        {"empty", {}, {}},
        {"one point inside", {{4, 5}}, {{4, 5}}},
        {"one point outside", {{4, 11}}, {}},
        {"across max x", {{5, 2}, {15, 2}, {15, 8}, {5, 8}}, {{5, 2}, {10, 2}, {10, 8}, {5, 8}}},
        {"across max y", {{2, 5}, {8, 5}, {8, 15}, {2, 15}}, {{2, 5}, {8, 5}, {8, 10}, {2, 10}}},
        {"across min x", {{-5, 2}, {5, 2}, {5, 8}, {-5, 8}}, {{0, 2}, {5, 2}, {5, 8}, {0, 8}}},
        {"across min y", {{2, -5}, {8, -5}, {8, 5}, {2, 5}}, {{2, 0}, {8, 0}, {8, 5}, {2, 5}}},
        {"across the max corner", {{5, 5}, {15, 5}, {15, 15}, {5, 15}}, {{5, 5}, {10, 5}, {10, 10}, {5, 10}}},
        {"across the min corner", {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}, {{0, 0}, {5, 0}, {5, 5}, {0, 5}}},
        {"around the rectangle", {{-10, -10}, {20, -10}, {20, 20}, {-10, 20}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        // A line out through max x: its crossing comes out once per direction.
        {"segment", {{5, 5}, {15, 5}}, {{10, 5}, {10, 5}, {5, 5}}},
        {"clockwise", {{2, 7}, {8, 7}, {8, 3}, {2, 3}}, {{2, 7}, {8, 7}, {8, 3}, {2, 3}}},
    };
    for (const Case& c : cases) {
        const Points out = clip(c.input);
        EXPECT_EQ(out, c.expected) << c.name << ": " << describe(out);
    }
}

TEST(PolygonClipper, CrossingsFollowTheFormula) {
    // Leaves through max x on (2, 1) -> (13, 7) and comes back on (13, 7) -> (2, 9).
    const Points out = clip({{2, 1}, {13, 7}, {2, 9}});
    const float leave = (7.0f - 1.0f) / (13.0f - 2.0f) * (10.0f - 2.0f) + 1.0f;
    const float enter = (9.0f - 7.0f) / (2.0f - 13.0f) * (10.0f - 13.0f) + 7.0f;
    EXPECT_EQ(out, (Points{{2, 1}, {10, leave}, {10, enter}, {2, 9}})) << describe(out);

    // Horizontal bounds: out through max y on (1, 2) -> (4, 13), back on (4, 13) -> (9, 3).
    const Points up = clip({{1, 2}, {4, 13}, {9, 3}});
    const float upLeave = (4.0f - 1.0f) / (13.0f - 2.0f) * (10.0f - 2.0f) + 1.0f;
    const float upEnter = (9.0f - 4.0f) / (3.0f - 13.0f) * (10.0f - 13.0f) + 4.0f;
    EXPECT_EQ(up, (Points{{1, 2}, {upLeave, 10}, {upEnter, 10}, {9, 3}})) << describe(up);
}

TEST(PolygonClipper, NaNVerticesAreOutsideAndLeaveNoNaN) {
    // The vertex and its two edges go; what remains is the triangle of the other three, in the same
    // cyclic order (one point fewer in the chain shifts where it starts).
    const Points out = clip({{2, 2}, {8, 2}, {8, 8}, {NAN, 8}});
    EXPECT_EQ(out, (Points{{8, 2}, {8, 8}, {2, 2}})) << describe(out);

    for (const Points& input : {Points{{NAN, 5}}, Points{{5, NAN}, {NAN, NAN}}, Points{{NAN, 1}, {2, NAN}, {3, 3}},
                                Points{{INFINITY, 5}, {5, 5}, {5, -INFINITY}}}) {
        for (const Point& p : clip(input)) {
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << describe(input);
        }
    }
}

TEST(PolygonClipper, RotatedCanvasGivesAnOctagon) {
    // A 100 x 100 canvas turned 45 degrees about its centre, seen through a window smaller than its
    // diagonal: each canvas corner is cut off.
    Transform2D view;
    view.pivotX = 50;
    view.pivotY = 50;
    view.rotation = 45;
    view.updateCache();
    Points corners = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    for (Point& p : corners) {
        view.apply(p.x, p.y, false);
    }
    const Points out = clip(corners, 10, 10, 90, 90);
    ASSERT_EQ(out.size(), 8u) << describe(out);
    const double halfDiagonal = 50 * std::sqrt(2.0);
    for (const Point& p : out) {
        EXPECT_TRUE(p.x >= 10 && p.x <= 90 && p.y >= 10 && p.y <= 90) << p.x << ", " << p.y;
        EXPECT_TRUE(p.x == 10 || p.x == 90 || p.y == 10 || p.y == 90) << p.x << ", " << p.y;
        EXPECT_NEAR(std::fabs(p.x - 50) + std::fabs(p.y - 50), halfDiagonal, 1e-3);
    }
    EXPECT_GT(signedArea2(out) * signedArea2(corners), 0) << "winding kept";
    const double cut = 80 - halfDiagonal;
    EXPECT_NEAR(std::fabs(signedArea2(out)) / 2, 80.0 * 80 - 2 * cut * cut, 0.05);
}

TEST(PolygonClipper, PointByPointReuseAndInPlaceMatchAFreshClip) {
    const Points triangle = {{2, 1}, {13, 7}, {2, 9}};
    const Points square = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};

    PolygonClipper clipper(0, 0, 10, 10);
    Points out;
    clipper.Begin(out);
    for (const Point& p : triangle) {
        clipper.AddPoint(p);
    }
    clipper.Close();
    EXPECT_EQ(out, clip(triangle));

    // A second polygon through the same clipper is not joined to the first.
    clipper.Clip(square, out);
    EXPECT_EQ(out, clip(square));

    // In place.
    Points list = square;
    PolygonClipper(0, 0, 10, 10).Clip(list, list);
    EXPECT_EQ(list, clip(square));
}

}  // namespace
