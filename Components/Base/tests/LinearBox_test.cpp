// Intervals and boxes, above all their unset state.

#include <gtest/gtest.h>

#include "Base/Linear/Box.h"
#include "Base/Linear/RayLinePlane.h"

using namespace omLinear;

namespace {

static_assert(Box2d::unit.max.x == 1 && !Box2d::unit.isUnset());

// Passes the corners on unsorted, so reversed coordinates make an unset box, which the tests below
// rely on.
Box2d box2(double x0, double y0, double x1, double y1) {
    return Box2d::fromMinMax({x0, y0}, {x1, y1});
}

// An interval is unset when lo exceeds hi, whatever the two values are. It stands for the whole
// line, not for an empty set: uniting with it gives unset, intersecting with it changes nothing,
// it contains everything asked of it here, and its distance to anything tested is 0.
TEST(LinearInterval, UnsetActsAsNoBound) {
    const Interval unset;
    const Interval unit(0, 1);
    EXPECT_TRUE(unset.isUnset());
    EXPECT_TRUE(Interval(3, 2).isUnset());
    EXPECT_FALSE(Interval(2, 2).isUnset());

    Interval extended = unset;
    // Extending does not start an interval; set() has to give the first value, as the next test
    // does.
    extended.extend(5);
    EXPECT_TRUE(extended.isUnset());

    Interval united = unit;
    united.unite(unset);
    EXPECT_TRUE(united.isUnset());
    united = unset;
    united.unite(unit);
    EXPECT_TRUE(united.isUnset());
    united = unit;
    united.unite(Interval(3, 4));
    EXPECT_EQ(united, Interval(0, 4));

    EXPECT_EQ(unset.intersectWithin(unit, 0), unit);
    EXPECT_EQ(unit.intersectWithin(unset, 0), unit);
    EXPECT_TRUE(unset.contains(unit, 0));
    // No bounded interval can contain the unbounded one, so contains() is not symmetric here
    // although intersects() is.
    EXPECT_FALSE(unit.contains(unset, 0));
    EXPECT_TRUE(unset.contains(99.0, 0));
    EXPECT_TRUE(unset.intersects(unit, 0));
    EXPECT_TRUE(unit.intersects(unset, 0));
    EXPECT_EQ(unset.distance(unit), 0);
    EXPECT_EQ(unset.distance(-7.0), 0);
    EXPECT_EQ(unset.length(), -1);
    EXPECT_EQ(unset.center(), 0.5);
}

TEST(LinearInterval, SetIntervals) {
    Interval i;
    i.set(2);
    i.extend(-1);
    i.extend(0.5);
    EXPECT_EQ(i, Interval(-1, 2));
    EXPECT_EQ(i.length(), 3);
    EXPECT_EQ(i.center(), 0.5);

    EXPECT_EQ(Interval(0, 1).intersectWithin(Interval(0.5, 2), 0), Interval(0.5, 1));
    // The intervals are 0.05 apart. A tolerance of 0.1 accepts that and returns the gap itself,
    // from 1 to 1.05. With 0.01 the result is (0, 0), which counts as a set interval, so isUnset()
    // does not reveal the miss.
    EXPECT_EQ(Interval(0, 1).intersectWithin(Interval(1.05, 2), 0.1), Interval(1, 1.05));  // the gap
    EXPECT_EQ(Interval(0, 1).intersectWithin(Interval(1.05, 2), 0.01), Interval(0, 0));

    // Ends are open for intersects() but closed for contains(), which accepts 1.0 further down.
    EXPECT_FALSE(Interval(0, 1).intersects(Interval(1, 2), 0));  // touching ends
    EXPECT_TRUE(Interval(0, 1).intersects(Interval(1, 2), 0.5));
    EXPECT_TRUE(Interval(0, 1).intersects(Interval(0.99, 2), 0));

    EXPECT_TRUE(Interval(0, 1).contains(Interval(-0.05, 1), 0.1));
    EXPECT_FALSE(Interval(0, 1).contains(Interval(-0.2, 1), 0.1));
    EXPECT_TRUE(Interval(0, 1).contains(1.0, 0));
    // The upper end with tolerance is 1.4, still short of 1.5.
    EXPECT_FALSE(Interval(0, 1).contains(1.5, 0.4));

    EXPECT_EQ(Interval(0, 1).distance(Interval(3, 4)), 2);
    EXPECT_EQ(Interval(3, 4).distance(Interval(0, 1)), 2);
    EXPECT_EQ(Interval(0, 3).distance(Interval(1, 2)), 0);
    EXPECT_EQ(Interval(0, 1).distance(-2.0), 2);
    EXPECT_EQ(Interval(0, 1).distance(4.0), 3);
    EXPECT_EQ(Interval(0, 1).distance(0.5), 0);
}

TEST(LinearBox, UnsetTable) {
    const Box2d unset;
    EXPECT_TRUE(unset.isUnset());
    // Only the x range decides.
    EXPECT_FALSE(box2(0, 5, 1, 0).isUnset());
    EXPECT_TRUE(box2(1, 0, 0, 5).isUnset());

    Box2d extended = unset;
    extended.extend(Point2d(5, 5));
    EXPECT_TRUE(extended.isUnset());
    // A box built from one point is set and can grow, unlike the default box above.
    Box2d grown(Point2d(5, 5));
    grown.extend(Point2d(1, 7));
    EXPECT_EQ(grown, box2(1, 5, 5, 7));

    Box2d united = box2(0, 0, 1, 1);
    united.unite(unset);
    EXPECT_TRUE(united.isUnset());

    Box2d intersected = box2(0, 0, 1, 1);
    intersected.intersect(unset);
    EXPECT_EQ(intersected, box2(0, 0, 1, 1));
    intersected = unset;
    intersected.intersect(box2(2, 2, 3, 3));
    EXPECT_EQ(intersected, box2(2, 2, 3, 3));
    intersected = box2(0, 0, 1, 1);
    intersected.intersect(box2(2, 2, 3, 3));
    // The larger minimum (2, 2) and the smaller maximum (1, 1) are kept as they are. Disjoint
    // boxes thus yield a reversed box that reads as unset, the same state that elsewhere means no
    // bound.
    EXPECT_EQ(intersected, box2(2, 2, 1, 1));
    EXPECT_TRUE(intersected.isUnset());

    EXPECT_TRUE(unset.contains(Point2d(1e9, -1e9), 0));
    EXPECT_TRUE(unset.contains(box2(0, 0, 1, 1), 0));
    EXPECT_FALSE(box2(0, 0, 1, 1).contains(unset, 0));
    EXPECT_TRUE(unset.intersects(box2(0, 0, 1, 1), 0));
    EXPECT_EQ(unset.intersectWithin(Box2d::unit, 0), Box2d::unit);
    EXPECT_EQ(Box2d::unit.intersectWithin(unset, 0), Box2d::unit);

    // The product of the two sizes would be (-1) * (-1) = 1, so area() has to treat the unset box
    // separately.
    EXPECT_EQ(unset.area(), -1);
    EXPECT_EQ(unset.size(), Vector2d(-1, -1));
    EXPECT_EQ(unset.center(), Point2d(0.5, 0.5));
    EXPECT_EQ(unset.distance(Point2d(9, 9)), 0);
    EXPECT_EQ(Box3d().volume(), -1);
    EXPECT_EQ(Box3d().size(), Vector3d(-1, -1, -1));
    Box3d inflated;
    // With a size of -1 on each axis, growing by 1 on both sides would give a size of 1 and turn
    // no bound into a small set box. Inflating must leave it alone.
    inflated.inflate(1);
    EXPECT_EQ(inflated, Box3d());
}

TEST(LinearBox, SetBoxes) {
    const Box2d box = box2(0, 0, 2, 1);
    EXPECT_EQ(Box2d::unit, box2(0, 0, 1, 1));
    // The constructor from two points sorts each coordinate, which fromMinMax does not.
    EXPECT_EQ(Box2d(Point2d(3, 1), Point2d(1, 2)), box2(1, 1, 3, 2));
    EXPECT_EQ(Box2d(Point2f(0.5f, 2)), Box2d(0.5, 2.0));
    EXPECT_EQ(box.area(), 2);
    EXPECT_EQ(box.size(), Vector2d(2, 1));
    EXPECT_EQ(box.center(), Point2d(1, 0.5));

    EXPECT_TRUE(box.contains(Point2d(2, 1), 0));  // border
    EXPECT_FALSE(box.contains(Point2d(2.1, 1), 0));
    EXPECT_TRUE(box.contains(Point2d(2.1, 1), 0.2));
    EXPECT_TRUE(box.contains(box2(0.5, 0, 2, 1), 0));
    EXPECT_FALSE(box.contains(box2(0.5, 0, 2.5, 1), 0));

    // Sharing a side is not enough at zero tolerance, even though the border belongs to the box
    // for contains().
    EXPECT_FALSE(box.intersects(box2(2, 0, 3, 1), 0));  // touching side
    EXPECT_TRUE(box.intersects(box2(2, 0, 3, 1), 0.01));
    EXPECT_FALSE(box.intersects(box2(0, 1, 2, 2), 0));
    EXPECT_TRUE(box.intersects(box2(1, 0.5, 3, 3), 0));

    EXPECT_EQ(box.intersectWithin(box2(1, 0.5, 3, 3), 0), box2(1, 0.5, 2, 1));
    // The point is 3 beyond the box in x and 4 in y, so the distance is 5.
    EXPECT_EQ(box.distance(Point2d(5, 5)), 5);
    EXPECT_EQ(box.distance(Point2d(1, 0.5)), 0);
    EXPECT_EQ(box.distance(box2(5, 5, 6, 6)), 5);
}

TEST(LinearBox, OutcodesAndSegmentClasses) {
    const Box2d box = box2(0, 0, 1, 1);
    // Left and below together give 5, right and above give 10. The two codes share no bit, so a
    // bitwise AND of two outcodes is nonzero only if both points lie beyond the same side. The
    // border counts as inside.
    EXPECT_EQ(box.outcode(Point2d(-1, -1)), 5);
    EXPECT_EQ(box.outcode(Point2d(2, 2)), 10);
    EXPECT_EQ(box.outcode(Point2d(1, 0)), 0);
    struct Case {
        Point2d p, q;
        int expected;
    };
    // Class 4 leaves the question open: the segment from (-1, 0.5) to (0.5, 2) passes the corner
    // at (0, 1.5) and misses, while the diagonal from (-1, -1) to (2, 2) goes through the box.
    // Classes 0 to 3 are settled by the regions of the end points.
    const Case cases[] = {
        {{-1, -1}, {-2, 3}, 0},    // both left
        {{0.2, 0.2}, {1, 1}, 1},   // both inside (one on the corner)
        {{0.5, 0.5}, {3, 3}, 2},   // one inside
        {{-1, 0.5}, {2, 0.5}, 3},  // left to right through the box
        {{0.5, 2}, {0.5, -1}, 3},  // top to bottom
        {{-1, 0.5}, {0.5, 2}, 4},  // left region to top region
        {{-1, -1}, {2, 2}, 4},     // corner to corner
    };
    for (const Case& c : cases) {
        EXPECT_EQ(box.classifySegment(c.p, c.q), c.expected)
            << c.p.x << "," << c.p.y << " " << c.q.x << "," << c.q.y;
    }
}

TEST(LinearBox3, CornersRangesAndProjection) {
    const Box3d box = Box3d::fromMinMax({0, 0, 0}, {1, 2, 3});
    EXPECT_EQ(box.corner(0), box.min);
    EXPECT_EQ(box.corner(7), box.max);
    // Bits 0, 1 and 2 of the index choose the maximum in x, y and z. Index 6 is binary 110, so y
    // and z are at their maximum and x at its minimum.
    EXPECT_EQ(box.corner(1), Point3d(1, 0, 0));
    EXPECT_EQ(box.corner(6), Point3d(0, 2, 3));
    EXPECT_EQ(box.volume(), 6);
    EXPECT_EQ(box.center(), Point3d(0.5, 1, 1.5));
    EXPECT_EQ(box.distanceSquared(Point3d(2, 3, 4)), 3);
    EXPECT_EQ(box.distance(Box3d::fromMinMax({3, 0, 0}, {4, 1, 1})), 2);

    Box3d inflated = box;
    inflated.inflate(0.5);
    EXPECT_EQ(inflated, Box3d::fromMinMax({-0.5, -0.5, -0.5}, {1.5, 2.5, 3.5}));

    // The line runs along the x axis, on an edge of the box. Lying within two faces does not make
    // the range unset.
    const Line3d diagonal(Point3d(0, 0, 0), Vector3d(1, 0, 0));
    EXPECT_EQ(box.parameterRange(diagonal), Interval(0, 1));
    const Plane3d plane(Point3d(0, 0, 1), UnitVector3d::zAxis);
    // Signed distances from the plane z = 1: the box reaches from z = 0 to z = 3, hence -1 to 2.
    EXPECT_EQ(box.parameterRange(plane), Interval(-1, 2));
    EXPECT_EQ(box.projectOntoPlane(plane), Box3d::fromMinMax({0, 0, 1}, {1, 2, 1}));
    EXPECT_TRUE(Box3d().parameterRange(diagonal).isUnset());

    EXPECT_TRUE(box.contains(Point3d(1, 2, 3), 0));
    EXPECT_FALSE(box.intersects(Box3d::fromMinMax({0, 0, 3}, {1, 1, 4}), 0));
}

}  // namespace
