// Rays, lines, planes and plane frames.

#include <gtest/gtest.h>

#include "Base/Linear/RayLinePlane.h"

using namespace omLinear;

namespace {

TEST(LinearRay, ParametersAndClosestPoints) {
    const Ray3d ray(Point3d(0, 0, 0), Vector3d(2, 0, 0));
    // A ray keeps its direction unnormalised, so parameters count direction lengths: dot((1, 5,
    // 0), (2, 0, 0)) / 4 = 0.5.
    EXPECT_EQ(ray.parameterOf(Point3d(1, 5, 0)), 0.5);
    // A zero direction would mean dividing by a zero squared length; the parameter is defined as 0
    // instead.
    EXPECT_EQ(Ray3d(Point3d(1, 1, 1), Vector3d()).parameterOf(Point3d(5, 5, 5)), 0);
    double t = 0;
    EXPECT_EQ(ray.closestPoint(Point3d(-3, 1, 0), t), Point3d(-3, 0, 0));  // not limited
    EXPECT_EQ(t, -1.5);

    const Ray2d segment(Point2d(1, 1), Point2d(3, 1));
    // Building from two points stores their difference as the direction, so parameters 0 to 1
    // cover exactly the segment between them.
    EXPECT_EQ(segment.direction, Vector2d(2, 0));
    EXPECT_EQ(segment.closestPointClamped(Point2d(-4, 7), 0, 1), Point2d(1, 1));
    EXPECT_EQ(segment.closestPointClamped(Point2d(9, -2), 0, 1), Point2d(3, 1));
    EXPECT_EQ(segment.closestPointClamped(Point2d(2.5, 4), 0, 1), Point2d(2.5, 1));
    // The unclamped call runs past the end: (9 - 1) * 2 / 4 = 4, which puts the point at x = 1 + 4
    // * 2 = 9.
    EXPECT_EQ(segment.closestPoint(Point2d(9, -2), t), Point2d(9, 1));
    EXPECT_EQ(t, 4);
    EXPECT_EQ((segment + Vector2d(0, 1)).pointAt(1), Point2d(3, 2));
}

TEST(LinearLine, DegenerateLineKeepsItsOrigin) {
    const Line3d line(Point3d(1, 2, 3), Point3d(1, 2, 3));
    EXPECT_FALSE(line.isValid());
    double t = 7;
    // With no usable direction, the closest point falls back to the origin, and t is overwritten
    // with 0 rather than left at 7.
    EXPECT_EQ(line.closestPoint(Point3d(9, 9, 9), t), Point3d(1, 2, 3));
    EXPECT_EQ(t, 0);
    EXPECT_FALSE(Line3d().isValid());
    // Points 1e-13 apart count as coincident, because normalising so short a difference would give
    // an unreliable direction.
    EXPECT_FALSE(Line3d(Point3d(), Point3d(1e-13, 0, 0)).isValid());
}

TEST(LinearLine, DistanceAndCoincidence) {
    const Line3d line(Point3d(1, 0, 0), Point3d(3, 0, 0));
    EXPECT_TRUE(line.isValid());
    // Unlike a ray, a line normalises its direction, so the parameter is a true distance from the
    // origin: 4 - 1 = 3, where the raw difference (2, 0, 0) would give 1.5.
    EXPECT_EQ(line.parameterOf(Point3d(4, 1, 1)), 3);
    // The part along x drops out, leaving the offset (3, 4) in y and z: 9 + 16 = 25.
    EXPECT_EQ(line.distanceSquared(Point3d(4, 3, 4)), 25);
    EXPECT_EQ(line.distance(Point3d(4, 3, 4)), 5);
    EXPECT_EQ(Line3d(Ray3d(Point3d(), Vector3d(0, 0, 5))).direction.vector(), Vector3d(0, 0, 1));

    // Coincidence compares the infinite lines, so opposite directions and different origins still
    // match. The next checks show that a sideways shift of 1e-9 or a tilt of 1e-5 is already too
    // much, and that an invalid line does not match.
    EXPECT_TRUE(line.coincides(Line3d(Point3d(7, 0, 0), Vector3d(-2, 0, 0))));  // reversed, shifted
    EXPECT_FALSE(line.coincides(Line3d(Point3d(7, 1e-9, 0), Vector3d(-2, 0, 0))));
    EXPECT_FALSE(line.coincides(Line3d(Point3d(1, 0, 0), Vector3d(1, 1e-5, 0))));
    EXPECT_FALSE(line.coincides(Line3d()));
}

TEST(LinearPlane, ConstructionSidesAndDistances) {
    const Plane3d plane(Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(0, 1, 0));
    EXPECT_EQ(plane.normal.vector(), Vector3d(0, 0, 1));
    EXPECT_FALSE(Plane3d(Point3d(0, 0, 0), Point3d(1, 1, 1), Point3d(2, 2, 2)).isValid());
    // The normal is the cross product of the two vectors in the order given, so passing y before x
    // turns it to -z.
    EXPECT_EQ(Plane3d(Point3d(), Vector3d(0, 1, 0), Vector3d(1, 0, 0)).normal.vector(), Vector3d(0, 0, -1));

    const Plane3d raised = plane + Vector3d(0, 0, 2);
    EXPECT_EQ(raised.signedDistance(Point3d(5, 5, 1)), -1);
    EXPECT_EQ(raised.distance(Point3d(5, 5, 1)), 1);
    EXPECT_EQ(raised.distanceSquared(Point3d(5, 5, 5)), 9);
    // d is minus the dot product of normal and point, so that dot(normal, p) + d is zero on the
    // plane. Here the plane is z = 2.
    EXPECT_EQ(raised.d(), -2);
    // The tolerance widens the upper side downwards: -0.05 still counts as above with a tolerance
    // of 0.1, and -0.2 does not.
    EXPECT_TRUE(plane.isAbove(Point3d(0, 0, -0.05), 0.1));
    EXPECT_FALSE(plane.isAbove(Point3d(0, 0, -0.2), 0.1));
    EXPECT_EQ((-raised).signedDistance(Point3d(5, 5, 1)), 1);
    EXPECT_EQ(raised.flipped().point, raised.point);

    // Neither the chosen point nor the sign of the normal matters for coincidence. A caller that
    // needs the orientation must compare the normals itself.
    EXPECT_TRUE(raised.coincides(Plane3d(Point3d(9, -4, 2), UnitVector3d(0, 0, -1))));
    EXPECT_FALSE(raised.coincides(plane));
}

TEST(LinearPlane, Projection) {
    const Plane3d plane(Point3d(0, 0, 1), UnitVector3d::zAxis);
    EXPECT_EQ(plane.projectPoint(Point3d(3, 4, 5)), Point3d(3, 4, 1));
    // A vector has no position, so the plane's height of 1 plays no part and just the component
    // along the normal is removed.
    EXPECT_EQ(plane.projectVector(Vector3d(3, 4, 5)), Vector3d(3, 4, 0));
    bool ok = false;
    const Line3d slanted = plane.projectLine(Line3d(Point3d(0, 0, 5), Vector3d(1, 0, 1)), ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(slanted.origin, Point3d(0, 0, 1));
    // Projecting the slanted direction shortens it, so it is normalised again to length 1.
    EXPECT_TRUE(slanted.direction.vector().equals({1, 0, 0}, 1e-15));
    // A line along the normal projects to a single point and leaves no direction. ok is still true
    // from the call before, so the check proves that it gets written.
    plane.projectLine(Line3d(Point3d(2, 2, 5), Vector3d(0, 0, 1)), ok);
    EXPECT_FALSE(ok);
}

TEST(LinearPlaneFrame, ConstructionOrthogonalises) {
    const PlaneFrame3d frame = PlaneFrame3d::fromPoints(Point3d(0, 0, 0), Point3d(2, 0, 0), Point3d(1, 5, 0));
    EXPECT_EQ(frame.u(), Vector3d(2, 0, 0));
    // The third point gives (1, 5, 0). Removing its part along u leaves (0, 5, 0), which is then
    // scaled to the length of u, giving (0, 2, 0).
    EXPECT_TRUE(frame.v().equals({0, 2, 0}, 1e-15));
    EXPECT_EQ(frame.normal().vector(), Vector3d(0, 0, 1));

    const PlaneFrame3d loose =
        PlaneFrame3d::fromAxes(Point3d(1, 1, 1), Vector3d(2, 0, 0), Vector3d(1, 3, 0), false);
    // Passing false keeps the length v has after orthogonalising: (1, 3, 0) becomes (0, 3, 0) and
    // is not scaled to 2.
    EXPECT_TRUE(loose.v().equals({0, 3, 0}, 1e-15));
    const Point3d p = loose.pointAt(0.5, 2);
    EXPECT_EQ(p, Point3d(2, 7, 1));
    Point2d st;
    // closestPoint inverts pointAt for points on the plane. The height above it is dropped, and st
    // returns the coordinates in units of u and v.
    EXPECT_EQ(loose.closestPoint(Point3d(2, 7, 9), st), p);
    EXPECT_EQ(st, Point2d(0.5, 2));

    // A v with no component across u stays zero instead of dividing by zero.
    const PlaneFrame3d flat(Point3d(), UnitVector3d::zAxis, Vector3d(1, 0, 0), Vector3d(3, 0, 0), true);
    EXPECT_EQ(flat.v(), Vector3d());
}

TEST(LinearPlaneFrame, FlipAndEquality) {
    const PlaneFrame3d frame = PlaneFrame3d::fromPoints(Point3d(0, 0, 0), Point3d(2, 0, 0), Point3d(1, 5, 0));
    const PlaneFrame3d flipped = frame.flipped();
    EXPECT_EQ(flipped.normal().vector(), Vector3d(0, 0, -1));
    // Reversing the normal alone would make the frame left-handed, so u is negated with it while v
    // stays.
    EXPECT_EQ(flipped.u(), Vector3d(-2, 0, 0));
    EXPECT_EQ(flipped.v(), frame.v());
    // Still right-handed: u x v points along the normal.
    EXPECT_GT(dot(cross(flipped.u(), flipped.v()), flipped.normal()), 0);

    // equals allows differences around 1e-13, while the exact operator at the end of this test
    // rejects the same shift.
    EXPECT_TRUE(frame.equals(frame + Vector3d(1e-13, 0, 0)));
    EXPECT_FALSE(frame.equals(frame + Vector3d(1e-11, 0, 0)));
    EXPECT_FALSE(frame.equals(flipped));
    EXPECT_TRUE(frame == frame);
    EXPECT_FALSE(frame == frame + Vector3d(1e-13, 0, 0));
}

}  // namespace
