/*
 * Compares lines, planes and frames within tolerances, ignoring which way a direction or normal
 * points, and makes a frame's axes perpendicular.
 */
#include "Base/Linear/RayLinePlane.h"

namespace omLinear {

bool Line3d::coincides(const Line3d& other) const {
    return direction.isParallel(other.direction, kCosAngleTolerance) && other.distance(origin) < kEpsilon;
}

bool Plane3d::coincides(const Plane3d& other) const {
    return normal.isParallel(other.normal, kCosAngleTolerance) && other.distance(point) < kEpsilon;
}

void PlaneFrame3d::orthogonalize(bool square) {
    const UnitVector3d w(cross(normal_, u_));
    // The projection keeps its sign, so v stays on its original side of u.
    v_ = dot(v_, w) * w.vector();
    if (square) {
        const double lengthV = v_.length();
        // A zero v has no direction to scale, and dividing by its length would give NaN.
        if (lengthV > 0) {
            v_ *= u_.length() / lengthV;
        }
    }
}

bool PlaneFrame3d::equals(const PlaneFrame3d& other) const {
    return normal_.isParallel(other.normal_, kCosAngleTolerance) && origin_.equals(other.origin_, kEpsilon) &&
           u_.equals(other.u_, kEpsilon) && v_.equals(other.v_, kEpsilon);
}

}  // namespace omLinear
