#include "LayerGeometry/Transform2D.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <type_traits>

static_assert(std::is_trivially_copyable_v<Transform2D> && std::is_standard_layout_v<Transform2D>);
static_assert(offsetof(Transform2D, rotation) == 6 * sizeof(float) &&
                  offsetof(Transform2D, cosNegRot) == 12 * sizeof(float) && sizeof(Transform2D) == 60,
              "the record's layout is shared with its users");

namespace {

// A pair of factors within 0.000001 of 1 (strictly) is not multiplied at all, so that a unit scale
// leaves the point bit for bit.
constexpr float kUnitScaleTolerance = 0.000001f;

bool isUnit(float f) {
    return f - 1.0f < kUnitScaleTolerance && 1.0f - f < kUnitScaleTolerance;
}

bool isUnitPair(float fx, float fy) {
    return isUnit(fx) && isUnit(fy);
}

// (c*x - s*y, s*x + c*y) about (px, py).
void rotateAbout(float& x, float& y, float s, float c, float px, float py) {
    const float dx = x - px;
    const float dy = y - py;
    x = c * dx - s * dy + px;
    y = s * dx + c * dy + py;
}

}  // namespace

void Transform2D::updateCache() {
    invScaleX = scaleX == 0.0f ? 0.0f : 1.0f / scaleX;
    invScaleY = scaleY == 0.0f ? 0.0f : 1.0f / scaleY;
    // Turns times two in single precision, then the radians in double.
    const float halfTurns = rotation / 360.0f * 2.0f;
    const double radians = double(halfTurns) * std::numbers::pi;
    sinRot = float(std::sin(radians));
    cosRot = float(std::cos(radians));
    sinNegRot = float(std::sin(-radians));
    cosNegRot = float(std::cos(-radians));
}

// A NaN rotation counts as a rotation: it must not be mistaken for the identity.
void Transform2D::apply(float& x, float& y, bool skipRotation) const {
    if (!isUnitPair(scaleX, scaleY)) {
        x = scaleX * x;
        y = scaleY * y;
    }
    x -= translateX;
    y -= translateY;
    if (!skipRotation && rotation != 0.0f) {
        rotateAbout(x, y, sinRot, cosRot, pivotX, pivotY);
    }
}

void Transform2D::applyInverse(float& x, float& y, bool skipRotation) const {
    if (!skipRotation && rotation != 0.0f) {
        rotateAbout(x, y, sinNegRot, cosNegRot, pivotX, pivotY);
    }
    x += translateX;
    y += translateY;
    if (!isUnitPair(invScaleX, invScaleY)) {
        x = invScaleX * x;
        y = invScaleY * y;
    }
}
