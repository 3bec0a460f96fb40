/*
 * Finds perpendiculars and dominant axes of 3D vectors, and rotates and interpolates directions.
 * interpolate takes its direction from slerp, which turns its first argument through
 * rotateAboutAxis. An invalid unit vector ends a computation early with a fallback result.
 */
#include "Base/Linear/Vector3.h"

namespace omLinear {

Vector3d Vector3d::perpendicular() const {
    // Crossing with a rotated copy (c', a, b) never gives zero for a non-zero vector; the sign flip
    // covers the vectors for which the copy would be parallel, such as (1, 1, 1).
    const double c = (x * y > 0 && z * y > 0) ? -z : z;
    // For (1, 1, 1), c is -1 and the result is (0, 2, -2).
    return cross(Vector3d(c, x, y), *this);
}

double UnitVector3d::angleInPlane(const Vector3d& u, const Vector3d& v, bool positive) const {
    if (!valid_) {
        return 0.0;
    }
    double angle = std::atan2(dot(v_, v), dot(v_, u));
    if (positive && angle < 0) {
        angle += kTwoPi;
    }
    return angle;
}

int dominantAxisIndex(const Vector3d& v) {
    const double ax = std::fabs(v.x);
    const double ay = std::fabs(v.y);
    const double az = std::fabs(v.z);
    if (ax > ay) {
        return ax > az ? 0 : 2;
    }
    return ay >= az ? 1 : 2;
}

UnitVector3d closestAxis(const Vector3d& v) {
    Vector3d axis;
    const int i = dominantAxisIndex(v);
    axis[i] = v[i];
    return UnitVector3d(axis);
}

Point3d rotateAboutAxis(const Point3d& p, const UnitVector3d& axis, double angle) {
    if (!axis.isValid()) {
        return p;
    }
    const Vector3d v(p);
    const Vector3d along = componentAlong(v, axis);
    const Vector3d perp = v - along;
    // w is perp turned a quarter turn about the axis at equal length, so cos and sin blend the two
    // while along stays fixed.
    const Vector3d w = cross(axis.vector(), perp);
    return Point3d(std::cos(angle) * perp + along + std::sin(angle) * w);
}

UnitVector3d slerp(const UnitVector3d& a, const UnitVector3d& b, double t) {
    if (!a.isValid() || !b.isValid()) {
        return a;
    }
    UnitVector3d axis(cross(a.vector(), b.vector()));
    const double theta = a.angleTo(b);
    // The cross product vanishes for nearly equal and nearly opposite directions alike; theta
    // tells them apart, as only opposite ones need a substitute axis.
    if (!axis.isValid()) {
        if (theta <= kHalfPi) {
            return a;
        }
        axis = a.vector().perpendicular();
    }
    return UnitVector3d(Vector3d(rotateAboutAxis(Point3d(a.vector()), axis, t * theta)));
}

Vector3d interpolate(const Vector3d& a, const Vector3d& b, double t) {
    const UnitVector3d direction = slerp(UnitVector3d(a), UnitVector3d(b), t);
    // With b zero, slerp returns the direction of a, so t = 0.25 gives a at three quarters of its
    // length.
    const double length = (1 - t) * a.length() + t * b.length();
    return direction.vector() * length;
}

}  // namespace omLinear
