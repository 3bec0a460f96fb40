/*
 * Builds and takes apart the plane maps x' = a·x + c·y + tx, y' = b·x + d·y + ty. The functions
 * hold no state; maps are chained through product and turned into a layer record by decompose,
 * then toLayerTransform.
 */
#include "Tools/Transform/TransformMath.h"

#include <cmath>

namespace TpAffine {

namespace {
constexpr double kDegrees = 57.29577951308232;
}

Affine2D identity() { return Affine2D{}; }

bool isIdentity(const Affine2D& m) { return m == Affine2D{}; }

Affine2D product(const Affine2D& f, const Affine2D& s) {
    Affine2D r;
    r.a = f.a * s.a + f.c * s.b;
    r.b = f.b * s.a + f.d * s.b;
    r.c = f.a * s.c + f.c * s.d;
    r.d = f.b * s.c + f.d * s.d;
    r.tx = f.a * s.tx + f.c * s.ty + f.tx;
    r.ty = f.b * s.tx + f.d * s.ty + f.ty;
    return r;
}

// The translation keeps the pivot fixed: 90 degrees about (10, 0) gives tx = 10, ty = -10, which
// maps (10, 0) to itself.
Affine2D rotationAbout(float px, float py, float degrees) {
    const double t = double(degrees) / kDegrees;
    const double c = std::cos(t), s = std::sin(t);
    Affine2D m;
    m.a = float(c), m.b = float(s), m.c = float(-s), m.d = float(c);
    m.tx = float(px - c * px + s * py);
    m.ty = float(py - s * px - c * py);
    return m;
}

Affine2D scaleAbout(float px, float py, float sx, float sy) {
    Affine2D m;
    m.a = sx, m.d = sy;
    m.tx = px - sx * px;
    m.ty = py - sy * py;
    return m;
}

void apply(const Affine2D& m, float& x, float& y) {
    // The new x waits in nx because the y line still needs the old x.
    const float nx = m.a * x + m.c * y + m.tx;
    y = m.b * x + m.d * y + m.ty;
    x = nx;
}

Decomposition decompose(const Affine2D& m) {
    Decomposition d;
    d.translateX = m.tx, d.translateY = m.ty;
    const double sx = std::hypot(double(m.a), double(m.b));
    d.scaleX = float(sx);
    d.rotation = float(std::atan2(double(m.b), double(m.a)) * kDegrees);
    // Determinant over scaleX, so a mirror shows as a negative scaleY: a = -1, d = 1 gives
    // rotation 180, scales 1 and -1. Shear is lost.
    d.scaleY = sx > 0 ? float((double(m.a) * m.d - double(m.b) * m.c) / sx) : 0.0f;
    return d;
}

Transform2D toLayerTransform(const Decomposition& d, float addX, float addY) {
    Transform2D t;
    t.translateX = d.translateX + addX;
    t.translateY = d.translateY + addY;
    t.scaleX = d.scaleX;
    t.scaleY = d.scaleY;
    t.rotation = d.rotation;
    t.updateCache();
    return t;
}

}  // namespace TpAffine
