#pragma once
// Affine2D: the 2D affine map in which selection and layer transforms are held, composed and stored in
// undo commands. Row-major view of the six values: row 0 is (m00 m01 m02) = (a c tx), row 1 is
// (m10 m11 m12) = (b d ty), the third row (0 0 1) implied; a point maps to (a x + c y + tx, b x + d y + ty).
// Angles are in degrees. A default value is the identity.

#include "LayerGeometry/Transform2D.h"

struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const Affine2D&) const = default;

    // row 0 or 1, column 0 to 2.
    float at(int row, int column) const;
    void set(int row, int column, float value);
    void setIdentity() { *this = Affine2D{}; }
    // Exact float comparisons.
    bool isIdentity() const { return *this == Affine2D{}; }
    bool equals(const Affine2D& other) const { return *this == other; }
    void assign(const Affine2D& other) { *this = other; }

    static Affine2D translation(float x, float y);
    static Affine2D rotationAbout(float cx, float cy, float degrees);
    static Affine2D scaleAbout(float cx, float cy, float sx, float sy);
    // this * other: other is applied first, then this.
    Affine2D multiply(const Affine2D& other) const;
    void map(float& x, float& y) const;
    // The linear part only.
    void mapVector(float& x, float& y) const;

    // Column lengths as the scales, the rotation from acos of the second column (negated when m01 is
    // positive) and the translation; a shear has no place in the result.
    struct Parts {
        float scaleX, scaleY, rotation, translateX, translateY;
    };
    Parts decompose() const;
    // The layers' transform record of decompose: translation, scales and rotation, pivot 0, caches set.
    Transform2D toTransform2D() const;
};
