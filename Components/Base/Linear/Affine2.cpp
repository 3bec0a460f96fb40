#include "Base/Linear/Affine2.h"

#include <utility>

namespace omLinear {

namespace {

// Gauss-Jordan inversion with partial pivoting, shared by the float and double transforms and
// written out for the 2x2 case. The rows of the working matrix are (a, b) and (c, d), the transpose
// of the linear part, beside the identity; the inverse read back row by row is the inverse linear
// part. A tie in the pivot search keeps the upper row. Only the entries that later steps read are
// computed.
template <class Affine, class T>
bool invertAffine2(Affine& m, T threshold) {
    // Row i is (l[i][0], l[i][1] | r[i][0], r[i][1]).
    T l00 = m.a, l01 = m.b, l10 = m.c, l11 = m.d;
    T r00 = 1, r01 = 0, r10 = 0, r11 = 1;
    if (std::fabs(l10) > std::fabs(l00)) {
        std::swap(l00, l10);
        std::swap(l01, l11);
        std::swap(r00, r10);
        std::swap(r01, r11);
    }
    // Column 0: divide row 0 by its pivot, then clear column 0 of row 1.
    if (std::fabs(l00) < threshold) {
        return false;
    }
    l01 /= l00;
    r00 /= l00;
    r01 /= l00;
    l11 -= l10 * l01;
    r10 -= l10 * r00;
    r11 -= l10 * r01;
    // Column 1: divide row 1 by its pivot, then clear column 1 of row 0.
    if (std::fabs(l11) < threshold) {
        return false;
    }
    r10 /= l11;
    r11 /= l11;
    r00 -= l01 * r10;
    r01 -= l01 * r11;
    const T tx = -(r00 * m.tx + r10 * m.ty);
    const T ty = -(r01 * m.tx + r11 * m.ty);
    m = Affine(r00, r01, r10, r11, tx, ty);
    return true;
}

template <class Affine>
void concatenateAffine2(const Affine& t, const Affine& m, Affine& out) {
    out = Affine(t.a * m.a + t.c * m.b, t.b * m.a + t.d * m.b, t.a * m.c + t.c * m.d, t.b * m.c + t.d * m.d,
                 t.a * m.tx + t.c * m.ty + t.tx, t.b * m.tx + t.d * m.ty + t.ty);
}

template <class Affine, class T>
bool equalsAffine2(const Affine& p, const Affine& q, T tolerance) {
    return std::fabs(p.a - q.a) < tolerance && std::fabs(p.b - q.b) < tolerance &&
           std::fabs(p.c - q.c) < tolerance && std::fabs(p.d - q.d) < tolerance &&
           std::fabs(p.tx - q.tx) < tolerance && std::fabs(p.ty - q.ty) < tolerance;
}

// The box starts at the first mapped corner and is extended by the other three.
template <class Map>
Box2d boundingBoxOfCorners(const Box2d& box, Map map) {
    if (box.isUnset()) {
        return box;
    }
    Box2d result(map(box.min.x, box.min.y));
    result.extend(map(box.min.x, box.max.y));
    result.extend(map(box.max.x, box.min.y));
    result.extend(map(box.max.x, box.max.y));
    return result;
}

}  // namespace

Box2d Affine2f::transformBox(const Box2d& box) const {
    return boundingBoxOfCorners(
        box, [this](double x, double y) { return Point2d(transformPoint(Point2f(float(x), float(y)))); });
}

void Affine2f::concatenate(const Affine2f& m, Affine2f& out) const {
    concatenateAffine2(*this, m, out);
}

void Affine2f::rotate(float angle) {
    if (angle == 0.0f) {
        return;
    }
    const float s = std::sin(angle);
    const float k = std::cos(angle);
    *this = Affine2f(k * a + s * c, k * b + s * d, -s * a + k * c, -s * b + k * d, tx, ty);
}

bool Affine2f::invert() {
    return invertAffine2(*this, kEpsilonF);
}

bool Affine2f::equals(const Affine2f& o, float tolerance) const {
    return equalsAffine2(*this, o, tolerance);
}

Box2d Affine2d::transformBox(const Box2d& box) const {
    return boundingBoxOfCorners(box, [this](double x, double y) { return transformPoint(Point2d(x, y)); });
}

void Affine2d::concatenate(const Affine2d& m, Affine2d& out) const {
    concatenateAffine2(*this, m, out);
}

bool Affine2d::invert() {
    return invertAffine2(*this, kEpsilon);
}

bool Affine2d::equals(const Affine2d& o, double tolerance) const {
    return equalsAffine2(*this, o, tolerance);
}

void Matrix2d::rotate(double angle) {
    const double s = std::sin(angle);
    const double k = std::cos(angle);
    *this = Matrix2d(k * a + s * c, k * b + s * d, -s * a + k * c, -s * b + k * d);
}

}  // namespace omLinear
