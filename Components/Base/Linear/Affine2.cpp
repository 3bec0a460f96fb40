#include "Base/Linear/Affine2.h"

#include <utility>

namespace omLinear {

namespace {

// Gauss-Jordan inversion with partial pivoting, shared by the float and double transforms. The rows
// of the working matrix are (a, b) and (c, d), the transpose of the linear part, so its inverse read
// back row by row is the inverse linear part. Ties in the pivot search keep the upper row.
template <class Affine, class T>
bool invertAffine2(Affine& m, T threshold) {
    T left[2][2] = {{m.a, m.b}, {m.c, m.d}};
    T right[2][2] = {{1, 0}, {0, 1}};
    for (int k = 0; k < 2; ++k) {
        int pivotRow = k;
        for (int i = k + 1; i < 2; ++i) {
            if (std::fabs(left[i][k]) > std::fabs(left[pivotRow][k])) {
                pivotRow = i;
            }
        }
        if (pivotRow != k) {
            std::swap(left[pivotRow], left[k]);
            std::swap(right[pivotRow], right[k]);
        }
        const T pivot = left[k][k];
        if (std::fabs(pivot) < threshold) {
            return false;
        }
        for (int j = 0; j < 2; ++j) {
            left[k][j] /= pivot;
            right[k][j] /= pivot;
        }
        const int other = 1 - k;
        const T factor = left[other][k];
        for (int j = 0; j < 2; ++j) {
            left[other][j] -= factor * left[k][j];
            right[other][j] -= factor * right[k][j];
        }
    }
    const T a = right[0][0], b = right[0][1], c = right[1][0], d = right[1][1];
    const T tx = -(a * m.tx + c * m.ty);
    const T ty = -(b * m.tx + d * m.ty);
    m = Affine(a, b, c, d, tx, ty);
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
