// Intersections and the quadratic solver.

#include <gtest/gtest.h>

#include <cmath>

#include "Base/Linear/Intersect.h"

using namespace omLinear;

namespace {

// Roots come in ascending order, and a double root counts as two equal ones. With a = 0 the
// equation is linear: 2x - 4 = 0 has the one root 2. With b = 0 as well there is none, and a NaN
// coefficient also gives none.
TEST(LinearQuadratic, RootTable) {
    struct Case {
        double a, b, c;
        int count;
        double r0, r1;
    };
    const Case cases[] = {
        {1, -3, 2, 2, 1, 2},  {1, 0, -4, 2, -2, 2},    {1, 0, 4, 0, 0, 0}, {0, 2, -4, 1, 2, 0},
        {0, 0, 1, 0, 0, 0},   {1, 2, 1, 2, -1, -1},    {2, 0, 0, 2, 0, 0}, {1, 1, 1, 0, 0, 0},
        {1, 0, NAN, 0, 0, 0}, {4, -4, 1, 2, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        double roots[2] = {-99, -99};
        ASSERT_EQ(solveQuadratic(c.a, c.b, c.c, roots), c.count) << c.a << " " << c.b << " " << c.c;
        if (c.count >= 1) {
            EXPECT_DOUBLE_EQ(roots[0], c.r0);
        }
        if (c.count == 2) {
            EXPECT_DOUBLE_EQ(roots[1], c.r1);
        }
    }
}

// Roots by the stable formula in long double, as the reference.
void referenceRoots(long double a, long double b, long double c, long double roots[2]) {
    // The square root takes the sign of b, so the sum adds two numbers of like sign and cannot
    // cancel. The second root follows from the product of the roots, c / a. The discriminant must
    // not be negative, and a and q must not be zero.
    const long double q = -0.5L * (b + std::copysign(std::sqrt(b * b - 4 * a * c), b));
    const long double x0 = q / a, x1 = c / q;
    // Sorted to match the ascending order of solveQuadratic.
    roots[0] = std::fmin(x0, x1);
    roots[1] = std::fmax(x0, x1);
}

// For 1, 1e8, 1 the roots are about -1e8 and -1e-8. The textbook formula gets the small one by
// subtracting two numbers near 1e8, where doubles lie about 1.5e-8 apart, so nothing useful is
// left of it.
TEST(LinearQuadratic, NoCancellationAgainstLongDouble) {
    struct Case {
        double a, b, c;
    };
    // Roots far apart in magnitude: the naive formula loses the small one.
    const Case cases[] = {{1, 1e8, 1},  {1, -1e8, 1},     {1e-3, 1e5, 1e-5}, {1, -1e9, 1e-3},
                          {3, 7e7, -2}, {1, 1e6, 2.5e-1}, {2, -3, 1.125},    {1e4, 1e-3, -1e-6}};
    for (const Case& c : cases) {
        double roots[2];
        ASSERT_EQ(solveQuadratic(c.a, c.b, c.c, roots), 2);
        long double expected[2];
        referenceRoots(c.a, c.b, c.c, expected);
        for (int i = 0; i < 2; ++i) {
            // The error is relative to each root, so the small root is held to the same standard
            // as the large one.
            const long double error = std::fabs((roots[i] - expected[i]) / expected[i]);
            EXPECT_LT(error, 1e-14L) << c.a << " " << c.b << " " << c.c << " root " << i;
        }
    }
}

// t and s count in lengths of each ray's own direction: with direction (2, 0), the crossing at x =
// 1 has t = 0.5. The return value says whether the lines cross at one point; within says whether
// both parameters lie from 0 to 1, ends included.
TEST(LinearRayIntersect, RayAgainstRay) {
    double t = -1, s = -1;
    bool within = false;
    const Ray2d a(Point2d(0, 0), Vector2d(2, 0));
    EXPECT_TRUE(a.intersect(Ray2d(Point2d(1, -1), Vector2d(0, 2)), t, s, within));
    EXPECT_EQ(t, 0.5);
    EXPECT_EQ(s, 0.5);
    EXPECT_TRUE(within);
    EXPECT_TRUE(a.intersect(Ray2d(Point2d(3, -1), Vector2d(0, 2)), t, s, within));
    // The lines still cross, at x = 3, but beyond the end of the first direction vector.
    EXPECT_EQ(t, 1.5);
    EXPECT_FALSE(within);
    EXPECT_TRUE(a.intersect(Ray2d(Point2d(2, -1), Vector2d(0, 1)), t, s, within));  // touching both ends
    EXPECT_TRUE(within);
    // Opposite directions are parallel too. The outputs are then overwritten with zeros, not left
    // at their old values.
    EXPECT_FALSE(a.intersect(Ray2d(Point2d(0, 1), Vector2d(-4, 0)), t, s, within));
    EXPECT_EQ(t, 0);
    EXPECT_EQ(s, 0);
    EXPECT_FALSE(within);
}

TEST(LinearRayIntersect, RayAgainstSegmentTable) {
    const Point2d origin(0, 0);
    const Vector2d along(1, 0);
    struct Case {
        const char* name;
        Vector2d direction;
        Point2d start, end;
        bool result, single;
        bool writes;
        double t, s;
    };
    // The columns after the points are the return value, single, whether t and s are written, and
    // their values. single does not mean a hit: it is also true for a crossing behind the origin
    // and for a parallel segment beside the ray. A segment along the ray that touches only the
    // origin counts as single if it starts there or arrives from behind, but not if it arrives
    // from ahead.
    const Case cases[] = {
        {"zero direction", {0, 0}, {2, -1}, {2, 1}, false, false, false, 0, 0},
        {"zero segment", along, {2, 0}, {2, 0}, false, false, false, 0, 0},
        {"crossing", along, {2, -1}, {2, 1}, true, true, true, 2, 0.5},
        {"crossing behind", along, {-2, -1}, {-2, 1}, false, true, true, -2, 0.5},
        {"beside the segment's end", along, {2, 1}, {2, 3}, false, true, true, 2, -0.5},
        {"touching the segment's end", along, {2, 0}, {2, 3}, true, true, true, 2, 0},
        {"parallel beside", along, {2, 1}, {3, 1}, false, true, true, 0, 0},
        {"starts at the origin, runs back", along, {0, 0}, {-3, 0}, true, true, true, 0, 0},
        {"ends at the origin", along, {-3, 0}, {0, 0}, true, true, true, 0, 1},
        {"ends at the origin from ahead", along, {3, 0}, {0, 0}, true, false, false, 0, 0},
        {"wholly behind", along, {-3, 0}, {-2, 0}, false, true, false, 0, 0},
        {"ahead along the ray", along, {2, 0}, {3, 0}, true, false, false, 0, 0},
        {"around the origin", along, {-1, 0}, {1, 0}, true, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Values no case produces, so an untouched output can be told from a written one. single
        // starts as the opposite of the expected value, which proves that the call sets it.
        double t = 42, s = 42;
        bool single = !c.single;
        EXPECT_EQ(intersectRaySegment(origin, c.direction, c.start, c.end, t, s, single), c.result) << c.name;
        EXPECT_EQ(single, c.single) << c.name;
        if (c.writes) {
            EXPECT_DOUBLE_EQ(t, c.t) << c.name;
            EXPECT_DOUBLE_EQ(s, c.s) << c.name;
        } else {
            EXPECT_EQ(t, 42) << c.name;
            EXPECT_EQ(s, 42) << c.name;
        }
    }
}

TEST(LinearSegmentIntersect, CrossingTouchingAndCollinear) {
    double t = 0;
    Point2d point(-9, -9);
    bool single = false;
    const double tol = 1e-6;

    EXPECT_TRUE(intersectSegments({0, 0}, {2, 2}, {0, 2}, {2, 0}, t, point, single, tol));
    // t runs along the first segment, from 0 at its start to 1 at its end.
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_TRUE(point.equals({1, 1}, 1e-12));
    EXPECT_TRUE(single);

    // A T junction: the second segment starts on the first.
    EXPECT_TRUE(intersectSegments({0, 0}, {2, 0}, {1, 0}, {1, 1}, t, point, single, tol));
    EXPECT_DOUBLE_EQ(t, 0.5);

    // Crossing lines, segments apart.
    EXPECT_FALSE(intersectSegments({0, 0}, {1, 1}, {3, 0}, {2, 1}, t, point, single, tol));
    // single describes the lines, not the segments: y = x and x + y = 3 meet at (1.5, 1.5), which
    // is past the end of the first segment. Callers must look at the return value before using the
    // point.
    EXPECT_TRUE(single);
    EXPECT_TRUE(point.equals({1.5, 1.5}, 1e-12));  // written even on a miss

    // Just beyond an end point: accepted within the tolerance of that end only.
    EXPECT_TRUE(intersectSegments({0, 0}, {1, 0}, {1 + 5e-7, -1}, {1 + 5e-7, 1}, t, point, single, tol));
    // The parameter is not clamped, so an accepted hit may lie slightly outside 0 to 1.
    EXPECT_GT(t, 1);
    EXPECT_FALSE(intersectSegments({0, 0}, {1, 0}, {1 + 5e-6, -1}, {1 + 5e-6, 1}, t, point, single, tol));

    // Parallel, not collinear.
    EXPECT_FALSE(intersectSegments({0, 0}, {1, 0}, {0, 1}, {1, 1}, t, point, single, tol));
    EXPECT_FALSE(single);

    // Collinear end to end: touching does not count.
    EXPECT_FALSE(intersectSegments({0, 0}, {1, 0}, {1, 0}, {2, 0}, t, point, single, tol));
    // Collinear overlap: the start of the overlap, not a single point.
    point = {-9, -9};
    EXPECT_TRUE(intersectSegments({0, 0}, {2, 0}, {1, 0}, {3, 0}, t, point, single, tol));
    // The overlap begins at x = 1, halfway along the first segment. The point is left alone in
    // this case, so the caller has to derive it from t.
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_FALSE(single);
    EXPECT_EQ(point, Point2d(-9, -9));
    EXPECT_TRUE(intersectSegments({0, 0}, {2, 0}, {3, 0}, {-1, 0}, t, point, single, tol));  // reversed
    // The second segment covers the first one entirely, whichever way it runs, so the overlap
    // starts at the first segment's own start.
    EXPECT_DOUBLE_EQ(t, 0);
    // Collinear overlap shrunk to a point within the tolerance.
    EXPECT_TRUE(intersectSegments({0, 0}, {1, 0}, {1 - 1e-7, 0}, {2, 0}, t, point, single, tol));
    // The overlap is only 1e-7 long, below the tolerance of 1e-6, so it counts as one point and
    // the point is written. The exact end-to-end contact above is rejected instead.
    EXPECT_TRUE(single);
    EXPECT_NEAR(point.x, 1 - 1e-7, 1e-12);

    // Degenerate segments.
    EXPECT_FALSE(intersectSegments({0, 0}, {0, 0}, {0, 2}, {2, 0}, t, point, single, tol));
    // A first segment of zero length has no direction to measure along; t is set to -1, outside
    // the valid range.
    EXPECT_EQ(t, -1);
}

// The last two arguments bound the ray parameter, and both ends are open. From (-1, 0.5) along x
// the box is entered at t = 1, so an upper bound of 1 misses it and 1.01 hits. Touching an edge or
// a corner counts as a hit, unlike in Box2d::intersects at zero tolerance.
TEST(LinearRayIntersect, RayAgainstBox2d) {
    const Box2d box = Box2d::fromMinMax({0, 0}, {2, 1});
    const double inf = INFINITY;
    EXPECT_FALSE(rayHitsBox({-1, 2}, {1, 0}, box, 0, inf));   // above the box
    EXPECT_TRUE(rayHitsBox({-1, 0.5}, {1, 0}, box, 0, inf));  // through it
    EXPECT_TRUE(rayHitsBox({-1, 1}, {1, 0}, box, 0, inf));    // grazing the top edge
    EXPECT_FALSE(rayHitsBox({3, 0.5}, {1, 0}, box, 0, inf));  // box behind the origin
    EXPECT_FALSE(rayHitsBox({-1, 0.5}, {1, 0}, box, 0, 1));   // the hit starts at t = 1, range is open
    EXPECT_TRUE(rayHitsBox({-1, 0.5}, {1, 0}, box, 0, 1.01));
    EXPECT_TRUE(rayHitsBox({-1, -1}, {1, 1}, box, 0, inf));
    EXPECT_TRUE(rayHitsBox({-1, 0}, {1, 1}, box, 0, inf));     // touches the corner (0, 1)
    // At x = 0 the ray has reached y = 1.1, just above the corner.
    EXPECT_FALSE(rayHitsBox({-1, 0}, {1, 1.1}, box, 0, inf));  // passes above it
    // A zero direction cannot be divided by, so the test becomes whether the origin lies in the
    // box.
    EXPECT_TRUE(rayHitsBox({1, 0.5}, {0, 0}, box, 0, inf));    // a point inside
    EXPECT_FALSE(rayHitsBox({5, 0.5}, {0, 0}, box, 0, inf));
    EXPECT_TRUE(rayHitsBox({50, 50}, {1, 0}, Box2d(), 0, 1));  // unset box
}

TEST(LinearLineIntersect, LinesAndPlanes) {
    bool hit = true;
    const Plane3d ground(Point3d(0, 0, 0), UnitVector3d::zAxis);
    // A line parallel to the plane gets its own origin back, a valid-looking point, so only hit
    // tells the difference. It starts as true here to prove that the call clears it.
    EXPECT_EQ(intersectLinePlane(Line3d(Point3d(1, 2, 3), Vector3d(1, 0, 0)), ground, hit, kEpsilon),
              Point3d(1, 2, 3));
    EXPECT_FALSE(hit);
    // z falls from 3 to 0 after three steps of (1, 0, -1), which leads to (4, 2, 0).
    EXPECT_TRUE(intersectLinePlane(Line3d(Point3d(1, 2, 3), Vector3d(1, 0, -1)), ground, hit, kEpsilon)
                    .equals({4, 2, 0}, 1e-14));
    EXPECT_TRUE(hit);

    bool found = false;
    const Line3d xAxis(Point3d(), UnitVector3d::xAxis);
    const Line3d other(Point3d(0, 1, 1), UnitVector3d::yAxis);
    // The result lies on the second line, at its point nearest to the first: (0, 0, 1) is on the
    // line along y and not on the x axis.
    EXPECT_TRUE(closestPointToLine(xAxis, other, found, kSinAngleToleranceSquared).equals({0, 0, 1}, 1e-15));
    EXPECT_TRUE(found);
    EXPECT_EQ(closestPointToLine(xAxis, Line3d(Point3d(0, 1, 0), Vector3d(-3, 0, 0)), found,
                                 kSinAngleToleranceSquared),
              Point3d());
    // Parallel lines have no single nearest point. Opposite directions count as parallel, and the
    // length of the given vector does not matter.
    EXPECT_FALSE(found);
    // Lines that meet give their crossing.
    EXPECT_TRUE(closestPointToLine(xAxis, Line3d(Point3d(2, 5, 0), Vector3d(0, -1, 0)), found, 1e-12)
                    .equals({2, 0, 0}, 1e-14));

    const Line3d line = intersectPlanes(ground, Plane3d(Point3d(), UnitVector3d::xAxis), found);
    EXPECT_TRUE(found);
    EXPECT_TRUE(line.origin.equals({0, 0, 0}, 1e-15));
    // The direction is the cross product of the normals in argument order, z x x = y; exchanging
    // the planes would reverse it.
    EXPECT_EQ(line.direction.vector(), Vector3d(0, 1, 0));
    const Line3d offset = intersectPlanes(Plane3d(Point3d(0, 0, 2), UnitVector3d::zAxis),
                                          Plane3d(Point3d(3, 0, 0), UnitVector3d(1, 1, 0)), found);
    EXPECT_TRUE(found);
    // The line's origin may be any point on it, so the test only checks that it lies in both
    // planes: z = 2, and zero distance from the second plane.
    EXPECT_NEAR(offset.origin.z, 2, 1e-14);
    EXPECT_NEAR(dot(offset.origin - Point3d(3, 0, 0), UnitVector3d(1, 1, 0)), 0, 1e-14);
    // Opposite normals still make parallel planes, which have no common line.
    intersectPlanes(ground, Plane3d(Point3d(0, 0, 5), UnitVector3d(0, 0, -1)), found);
    EXPECT_FALSE(found);

    Point3d corner(-1, -1, -1);
    intersectThreePlanes(Plane3d(Point3d(1, 2, 3), UnitVector3d::xAxis),
                         Plane3d(Point3d(1, 2, 3), UnitVector3d::yAxis),
                         Plane3d(Point3d(1, 2, 3), UnitVector3d(1, 1, 1)), corner, found);
    EXPECT_TRUE(found);
    EXPECT_TRUE(corner.equals({1, 2, 3}, 1e-14));
    // Reset to a marker, because two of the next three planes are parallel and a failure must
    // leave the output untouched.
    corner = Point3d(-1, -1, -1);
    intersectThreePlanes(ground, ground + Vector3d(0, 0, 1), Plane3d(Point3d(), UnitVector3d::xAxis), corner,
                         found);
    EXPECT_FALSE(found);
    EXPECT_EQ(corner, Point3d(-1, -1, -1));
}

TEST(LinearRayIntersect, RayAgainstBox3d) {
    const Box3d unit = Box3d::fromMinMax({0, 0, 0}, {1, 1, 1});
    const Interval through = intersectRayBox(Ray3d(Point3d(-1, 0.5, 0.5), Vector3d(1, 0, 0)), unit);
    EXPECT_DOUBLE_EQ(through.lo, 1);
    EXPECT_DOUBLE_EQ(through.hi, 2);
    // Parameters are in units of the ray's own direction.
    const Interval scaled = intersectRayBox(Ray3d(Point3d(-1, 0.5, 0.5), Vector3d(4, 0, 0)), unit);
    // A direction four times as long divides the parameters by four: 1 and 2 become 0.25 and 0.5.
    // The points on the ray are the same.
    EXPECT_DOUBLE_EQ(scaled.lo, 0.25);
    EXPECT_DOUBLE_EQ(scaled.hi, 0.5);
    EXPECT_TRUE(intersectRayBox(Ray3d(Point3d(-1, 2, 0.5), Vector3d(1, 0, 0)), unit).isUnset());
    // Along an edge: the faces it touches still bound it.
    const Interval edge = intersectRayBox(Ray3d(Point3d(-1, 1, 1), Vector3d(1, 0, 0)), unit);
    EXPECT_DOUBLE_EQ(edge.lo, 1);
    EXPECT_DOUBLE_EQ(edge.hi, 2);
    // Starting inside: the range reaches behind the origin.
    const Interval inside = intersectRayBox(Ray3d(Point3d(0.5, 0.5, 0.5), Vector3d(0, 0, 1)), unit);
    // The range belongs to the whole line, so a caller interested only in what lies ahead has to
    // cut it at 0.
    EXPECT_DOUBLE_EQ(inside.lo, -0.5);
    EXPECT_DOUBLE_EQ(inside.hi, 0.5);
    // An unset result means no hit, and an unset box gives one here, whereas rayHitsBox treats the
    // same box as unbounded and reports a hit.
    EXPECT_TRUE(intersectRayBox(Ray3d(Point3d(), Vector3d(1, 0, 0)), Box3d()).isUnset());
}

TEST(LinearRayIntersect, RayAgainstCylinders) {
    // Infinite cylinder of radius 1 around the line through (0, 1, 0) along x.
    const Line3d axis(Point3d(0, 1, 0), Vector3d(1, 0, 0));
    double roots[2] = {0, 0};
    // The ray passes through the axis at z = 0, so it enters the surface at z = -1 and leaves at z
    // = 1, which are t = 2 and t = 4 from z = -3. Its x = 5 does not matter because the cylinder
    // has no ends.
    EXPECT_EQ(intersectRayCylinder(Ray3d(Point3d(5, 1, -3), Vector3d(0, 0, 1)), axis, 1, roots), 2);
    EXPECT_NEAR(roots[0], 2, 1e-12);
    EXPECT_NEAR(roots[1], 4, 1e-12);
    EXPECT_EQ(intersectRayCylinder(Ray3d(Point3d(5, 2, -3), Vector3d(0, 0, 1)), axis, 1, roots),
              1);  // tangent
    // A tangent ray reports one root, whereas solveQuadratic reports a double root as two.
    EXPECT_NEAR(roots[0], 3, 1e-12);
    // The ray starts inside and runs parallel to the axis, so it does not cross the surface: zero
    // roots do not mean that it lies outside.
    EXPECT_EQ(intersectRayCylinder(Ray3d(Point3d(5, 1.5, 0), Vector3d(2, 0, 0)), axis, 1, roots),
              0);  // along
    EXPECT_EQ(intersectRayCylinder(Ray3d(Point3d(5, 3, -3), Vector3d(0, 0, 1)), axis, 1, roots),
              0);  // misses

    // Finite cylinder around z from 0 to 2.
    const Interval caps = intersectRayCylinderZ(Ray3d(Point3d(0.2, 0.1, -1), Vector3d(0, 0, 1)), 1, 2);
    // Parallel to the axis and within the radius, only the caps bound the ray: z = 0 at t = 1 and
    // z = 2 at t = 3.
    EXPECT_DOUBLE_EQ(caps.lo, 1);
    EXPECT_DOUBLE_EQ(caps.hi, 3);
    const Interval side = intersectRayCylinderZ(Ray3d(Point3d(-3, 0, 1), Vector3d(1, 0, 0)), 1, 2);
    EXPECT_NEAR(side.lo, 2, 1e-12);
    EXPECT_NEAR(side.hi, 4, 1e-12);
    // The points are (t, 0, 1 + t). z reaches 0 at t = -1 and 2 at t = 1, where x is -1 and 1, so
    // cap and side give the same limits at both rims. Rounding must not turn that tie into a miss.
    const Interval slanted = intersectRayCylinderZ(Ray3d(Point3d(0, 0, 1), Vector3d(1, 0, 1)), 1, 2);
    EXPECT_NEAR(slanted.lo, -1, 1e-12);  // lower cap behind the origin
    EXPECT_NEAR(slanted.hi, 1, 1e-12);   // the side at z = 2, on the upper rim
    // One ray passes above the upper cap, the other runs parallel to the axis at distance 3,
    // outside the radius. Each fails just one of the two bounds, and either failure is enough for
    // an unset range.
    EXPECT_TRUE(intersectRayCylinderZ(Ray3d(Point3d(-3, 0, 5), Vector3d(1, 0, 0)), 1, 2).isUnset());
    EXPECT_TRUE(intersectRayCylinderZ(Ray3d(Point3d(3, 0, -1), Vector3d(0, 0, 1)), 1, 2).isUnset());
}

}  // namespace
