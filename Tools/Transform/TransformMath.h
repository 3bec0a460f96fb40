#pragma once
// The plane maps of the layer transform: products, rotations and scales about a point and the
// decomposition into the layers' transform record. Canvas coordinates, y up; a positive angle turns
// counter-clockwise.

#include "Commands/Document/ToolSeams.h"
#include "LayerGeometry/Transform2D.h"

namespace TpAffine {

Affine2D identity();
bool isIdentity(const Affine2D& m);
// first * second: second is applied first.
Affine2D product(const Affine2D& first, const Affine2D& second);
Affine2D rotationAbout(float px, float py, float degrees);
Affine2D scaleAbout(float px, float py, float sx, float sy);
void apply(const Affine2D& m, float& x, float& y);

// Translation, scale x and y and rotation in degrees, as x' = T + R(rotation) S(sx, sy) x about (0, 0).
struct Decomposition {
    float translateX = 0, translateY = 0, scaleX = 1, scaleY = 1, rotation = 0;
};
Decomposition decompose(const Affine2D& m);
// The layers' transform record of the decomposition, pivot (0, 0), with the translation added.
Transform2D toLayerTransform(const Decomposition& d, float addX, float addY);

}  // namespace TpAffine
