/*
 * Builds, composes and splits 2D affine maps. The factories fold a fixed point into the
 * translation, so a rotation or scale about it needs one map only. decompose reduces a map to
 * scales, an angle and a translation, and toTransform2D passes these on as a layer transform.
 */
#include "Commands/Document/Affine2D.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

float Affine2D::at(int row, int column) const {
    const float values[2][3] = {{a, c, tx}, {b, d, ty}};
    if (row < 0 || row > 1 || column < 0 || column > 2) {
        return 0.0f;
    }
    return values[row][column];
}

void Affine2D::set(int row, int column, float value) {
    float* slots[2][3] = {{&a, &c, &tx}, {&b, &d, &ty}};
    if (row >= 0 && row <= 1 && column >= 0 && column <= 2) {
        *slots[row][column] = value;
    }
}

Affine2D Affine2D::translation(float x, float y) {
    Affine2D m;
    m.tx = x, m.ty = y;
    return m;
}

Affine2D Affine2D::rotationAbout(float cx, float cy, float degrees) {
    const double r = double(degrees) * kPi / 180.0;
    const double cs = std::cos(r), sn = std::sin(r);
    Affine2D m;
    // The translation is the centre less its rotated image, so the centre stays fixed: 90 degrees
    // about (10, 0) gives tx 10 and ty -10, and (10, 0) maps to itself.
    m.a = float(cs), m.c = float(-sn), m.tx = float(sn * cy - cs * cx + cx);
    m.b = float(sn), m.d = float(cs), m.ty = float(-cx * sn - cs * cy + cy);
    return m;
}

Affine2D Affine2D::scaleAbout(float cx, float cy, float sx, float sy) {
    Affine2D m;
    // Keeps cx in place: cx 10 with sx 2 gives tx -10, and 10 maps to 20 - 10 = 10.
    m.a = sx, m.tx = cx - cx * sx;
    m.d = sy, m.ty = cy - cy * sy;
    return m;
}

Affine2D Affine2D::multiply(const Affine2D& s) const {
    Affine2D r;
    r.a = a * s.a + c * s.b;
    r.b = b * s.a + d * s.b;
    r.c = a * s.c + c * s.d;
    r.d = b * s.c + d * s.d;
    r.tx = a * s.tx + c * s.ty + tx;
    r.ty = b * s.tx + d * s.ty + ty;
    return r;
}

void Affine2D::map(float& x, float& y) const {
    // The old x is still needed for y, so the new one waits in nx.
    const float nx = a * x + c * y + tx;
    y = b * x + d * y + ty;
    x = nx;
}

void Affine2D::mapVector(float& x, float& y) const {
    const float nx = a * x + c * y;
    y = b * x + d * y;
    x = nx;
}

Affine2D::Parts Affine2D::decompose() const {
    Parts p{};
    p.scaleX = std::sqrt(a * a + b * b);
    p.scaleY = std::sqrt(c * c + d * d);
    // acos is only defined on [-1, 1]; rounding can push the ratio just past it.
    const float ratio = p.scaleY > 0 ? std::fmax(-1.0f, std::fmin(1.0f, d / p.scaleY)) : 1.0f;
    p.rotation = std::acos(ratio) * 57.29578f;
    // acos yields only 0 to 180, so the sign comes from c: a rotation of 30 has c = -0.5 and stays
    // 30, one of -30 has c = 0.5 and is negated.
    if (p.scaleX > 0 && c / p.scaleX > 0) {
        p.rotation = -p.rotation;
    }
    p.translateX = tx, p.translateY = ty;
    return p;
}

Transform2D Affine2D::toTransform2D() const {
    const Parts p = decompose();
    Transform2D t;
    t.translateX = p.translateX, t.translateY = p.translateY;
    t.scaleX = p.scaleX, t.scaleY = p.scaleY;
    t.pivotX = t.pivotY = 0;
    t.rotation = p.rotation;
    t.updateCache();
    return t;
}
