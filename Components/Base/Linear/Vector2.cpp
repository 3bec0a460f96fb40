/*
 * Measures angles between 2D vectors: acos of the dot product gives the size of the turn, and the
 * sign of the cross product picks the side.
 */
#include "Base/Linear/Vector2.h"

#include "Base/Linear/Vector3.h"

namespace omLinear {

double Vector2f::angleTo(const Vector2f& other) const {
    Vector2f a = *this;
    Vector2f b = other;
    a.normalize();
    b.normalize();
    // Rounding can push the dot product slightly past 1, where acos would return NaN.
    const double angle = std::acos(clamp(double(dot(a, b)), -1.0, 1.0));
    // A cross product in [-1e-6, 0) still counts as counter-clockwise.
    return double(cross(a, b)) < -1e-6 ? kTwoPi - angle : angle;
}

bool Vector2f::angleTo(const Vector2f& other, double& angle) const {
    if (length() != 0.0f && other.length() != 0.0f) {
        angle = angleTo(other);
        return true;
    }
    angle = kHalfPi;
    return false;
}

double signedAngle(const Vector2d& a, const Vector2d& b) {
    const UnitVector3d ua{Vector3d(a)};
    const UnitVector3d ub{Vector3d(b)};
    if (!ua.isValid() || !ub.isValid()) {
        return 0.0;
    }
    const double angle = std::acos(clamp(dot(ua, ub), -1.0, 1.0));
    // From (1, 0) to (0, -1) the cross z is -1, giving -pi/2; exactly opposite axes give +pi.
    return cross(ua, ub).z < 0 ? -angle : angle;
}

}  // namespace omLinear
