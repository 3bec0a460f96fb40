// Polygon centroids, triangle frames, collinearity, circumcentres and the triangle-box test.

#include <gtest/gtest.h>

#include "Base/Linear/Polygon.h"

using namespace omLinear;

namespace {

// The vertex order decides the sign of the shoelace area, and dividing the moments by that same
// signed area cancels it, so both orders of the square must give (1, 1).
TEST(LinearPolygon, CentroidInEitherOrientation) {
    const Point2d square[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const Point2d reversed[] = {{0, 2}, {2, 2}, {2, 0}, {0, 0}};
    Point2d c(-1, -1);
    EXPECT_TRUE(polygonCentroid(4, square, c));
    EXPECT_EQ(c, Point2d(1, 1));
    EXPECT_TRUE(polygonCentroid(4, reversed, c));
    EXPECT_EQ(c, Point2d(1, 1));

    // An L shape: the area weighting pulls the centroid into the larger arm.
    const Point2d ell[] = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
    // The 3 by 1 bar has area 3 and centre (1.5, 0.5), the 1 by 2 bar above it area 2 and centre
    // (0.5, 2). Weighted by area, x is (4.5 + 1) / 5 = 1.1, and y is (1.5 + 4) / 5 = 1.1.
    EXPECT_TRUE(polygonCentroid(6, ell, c));
    EXPECT_TRUE(c.equals({1.1, 1.1}, 1e-12));

    const Point2d line[] = {{0, 0}, {1, 1}, {2, 2}};
    // Points on one line enclose no area to divide by. The call reports failure and also
    // overwrites c with the origin, so callers can't rely on their old value surviving.
    EXPECT_FALSE(polygonCentroid(3, line, c));
    EXPECT_EQ(c, Point2d(0, 0));
    // Without this reset, the (0, 0) left by the previous failure would hide whether the
    // two-vertex call writes its output.
    c = {-1, -1};
    EXPECT_FALSE(polygonCentroid(2, square, c));
    EXPECT_EQ(c, Point2d(0, 0));
    EXPECT_FALSE(polygonCentroid(0, square, c));
}

TEST(LinearPolygon, DecomposeAndFrameCoordinates) {
    double s = -1, t = -1;
    EXPECT_TRUE(decompose({1, 0}, {0, 1}, {3, 4}, s, t));
    EXPECT_EQ(s, 3);
    EXPECT_EQ(t, 4);
    s = t = -1;
    // (2, 4) is twice (1, 2), so the determinant 1 * 4 - 2 * 2 is zero and no unique s and t
    // exist. On this failure both outputs keep their earlier values.
    EXPECT_FALSE(decompose({1, 2}, {2, 4}, {3, 4}, s, t));
    EXPECT_EQ(s, -1);
    EXPECT_EQ(t, -1);

    // Barycentric weights in the triangle (origin, a, b).
    EXPECT_TRUE(frameCoordinates({4, 1}, {1, 3}, {1, 1}, {2, 2}, s, t));
    // The arguments are a, b, origin and point. Relative to the origin (1, 1), a is (3, 0), b is
    // (0, 2) and the point is (1, 1), which gives s = 1/3 and t = 1/2.
    EXPECT_NEAR(s, 1.0 / 3, 1e-15);
    EXPECT_NEAR(t, 0.5, 1e-15);
}

// The middle point lies 0.05 off a side of length 10, a ratio of 0.005. That falls between the two
// tolerances, 0.01 and 0.001, whereas an absolute comparison would reject both.
TEST(LinearPolygon, CollinearityIsRelativeToTheLongestSide) {
    EXPECT_TRUE(areCollinear({0, 0, 0}, {10, 0, 0}, {5, 0.05, 0}, 0.01));
    EXPECT_FALSE(areCollinear({0, 0, 0}, {10, 0, 0}, {5, 0.05, 0}, 0.001));
    // The longest side is chosen whatever the argument order.
    EXPECT_TRUE(areCollinear({5, 0.05, 0}, {0, 0, 0}, {10, 0, 0}, 0.01));
    EXPECT_TRUE(areCollinear({10, 0, 0}, {5, 0.05, 0}, {0, 0, 0}, 0.01));
    EXPECT_FALSE(areCollinear({10, 0, 0}, {5, 0.05, 0}, {0, 0, 0}, 0.001));
    // Two coincident points make any triple collinear.
    EXPECT_TRUE(areCollinear({1, 1, 1}, {1, 1, 1.0005}, {7, -3, 2}, 0.001));
    // The hypotenuse is about 1.41 long and the right-angled corner lies about 0.71 from it, a
    // ratio of 0.5, far above 0.1.
    EXPECT_FALSE(areCollinear({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.1));
}

TEST(LinearPolygon, Circumcentres) {
    Point2d c2(-9, -9);
    EXPECT_TRUE(circumcenter(Point2d(0, 0), Point2d(2, 0), Point2d(0, 2), c2, kEpsilon));
    // In a right triangle the circumcentre is the midpoint of the hypotenuse, here between (2, 0)
    // and (0, 2).
    EXPECT_EQ(c2, Point2d(1, 1));
    c2 = {-9, -9};
    EXPECT_FALSE(circumcenter(Point2d(0, 0), Point2d(1, 1), Point2d(3, 3), c2, kEpsilon));
    // A failed circumcenter leaves the output as it was, unlike polygonCentroid, which resets it
    // to the origin.
    EXPECT_EQ(c2, Point2d(-9, -9));

    Point3d c3(-9, -9, -9);
    EXPECT_TRUE(circumcenter(Point3d(0, 0, 0), Point3d(2, 0, 0), Point3d(0, 2, 0), c3, 1e-9));
    EXPECT_TRUE(c3.equals({1, 1, 0}, 1e-15));
    // Off the coordinate planes: equidistant from all three points.
    const Point3d a(1, 2, 3), b(4, -1, 2), c(0, 5, -2);
    EXPECT_TRUE(circumcenter(a, b, c, c3, 1e-9));
    EXPECT_NEAR(distance(c3, a), distance(c3, b), 1e-12);
    EXPECT_NEAR(distance(c3, a), distance(c3, c), 1e-12);
    // c3 still holds the last centre found, so it gets a recognisable value before the failing
    // call.
    c3 = {-9, -9, -9};
    EXPECT_FALSE(circumcenter(Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(2, 0, 0), c3, 1e-9));
    EXPECT_EQ(c3, Point3d(-9, -9, -9));
}

TEST(LinearPolygon, TriangleAgainstBox) {
    const Point2f centre(0, 0);
    const Vector2f half(1, 1);
    struct Case {
        const char* name;
        Point2f p, q, r;
        bool overlaps;
    };
    // The box spans -1 to 1 on both axes, and contact counts as overlap. "beside the corner" needs
    // the slanted edge as a separating line: the bounding boxes overlap from 0.9 to 1, but that
    // edge lies on x + y = 3.9 while the box corner reaches just 2.
    const Case cases[] = {
        {"inside", {-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}, true},
        {"around the box", {-10, -10}, {10, -10}, {0, 10}, true},
        {"touching the right edge", {1, -0.5f}, {2, 0}, {1, 0.5f}, true},
        {"touching a corner with its hypotenuse", {2, 0}, {0, 2}, {2, 2}, true},
        {"beside the corner", {0.9f, 3}, {3, 0.9f}, {3, 3}, false},
        {"right of the box", {1.1f, -0.5f}, {2, 0}, {1.1f, 0.5f}, false},
        {"above the box", {-1, 1.5f}, {1, 1.5f}, {0, 3}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(triangleOverlapsBox(centre, half, c.p, c.q, c.r), c.overlaps) << c.name;
        // Starting from another vertex must not change the answer, so each case runs again with
        // its corners shifted by one.
        EXPECT_EQ(triangleOverlapsBox(centre, half, c.r, c.p, c.q), c.overlaps) << c.name << " (rotated)";
    }
    // The box centre moves the test.
    EXPECT_TRUE(triangleOverlapsBox({5, 5}, half, {5.5f, 5.5f}, {9, 5.5f}, {5.5f, 9}));
}

}  // namespace
