#pragma once
// omLinear 2D transforms: Affine2f (the per-stamp transform of the brush engine), Affine2d and the
// 2x2 Matrix2d.
//
// A point (x, y) maps to (a*x + c*y + tx, b*x + d*y + ty): (a, b) is the image of the x axis, (c, d)
// that of the y axis, (tx, ty) that of the origin. Vectors map without the translation.
//
// Composition reads "first, then second": first * second applies first, then second. The modifiers
// (rotate, scale, translate) act in the transform's own coordinates: the new operation is applied
// before the existing mapping. Every form that writes into a destination accepts the source itself.
// Default construction gives the identity.

#include "Base/Linear/Box.h"

namespace omLinear {

class Affine2f {
public:
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr Affine2f() = default;
    // The uniform scale by s.
    constexpr explicit Affine2f(float s) : a(s), b(0), c(0), d(s), tx(0), ty(0) {}
    constexpr Affine2f(float a_, float b_, float c_, float d_, float tx_, float ty_)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}
    constexpr Affine2f(const Point2f& origin, const Vector2f& xAxis, const Vector2f& yAxis)
        : a(xAxis.x), b(xAxis.y), c(yAxis.x), d(yAxis.y), tx(origin.x), ty(origin.y) {}

    static const Affine2f identity;

    void setIdentity() { *this = Affine2f(); }
    void zero() { *this = Affine2f(0, 0, 0, 0, 0, 0); }
    void getAxes(Point2f& origin, Vector2f& xAxis, Vector2f& yAxis) const {
        origin = {tx, ty};
        xAxis = {a, b};
        yAxis = {c, d};
    }
    constexpr Point2f translation() const { return {tx, ty}; }

    // Plain float arithmetic, no branches: called for every stamp.
    constexpr Point2f transformPoint(const Point2f& p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    constexpr Vector2f transformVector(const Vector2f& v) const {
        return {a * v.x + c * v.y, b * v.x + d * v.y};
    }
    constexpr void transformPoint(const Point2f& source, Point2f& destination) const {
        destination = transformPoint(source);
    }
    constexpr void transformVector(const Vector2f& source, Vector2f& destination) const {
        destination = transformVector(source);
    }
    // The bounding box of the four mapped corners (mapped in float); unset stays unset.
    Box2d transformBox(const Box2d& box) const;

    // out = m first, then this.
    void concatenate(const Affine2f& m, Affine2f& out) const;
    // This first, then m.
    Affine2f& operator*=(const Affine2f& m) {
        m.concatenate(*this, *this);
        return *this;
    }
    // m first, then this.
    void prepend(const Affine2f& m) { concatenate(m, *this); }

    // Counter-clockwise (y up) rotation applied first; an angle of exactly 0 changes nothing.
    void rotate(float angle);
    void scale(float s) { scale(s, s); }
    void scale(float sx, float sy) {
        a *= sx;
        b *= sx;
        c *= sy;
        d *= sy;
    }
    void translate(const Vector2f& v) { translate(v.x, v.y); }
    void translate(float x, float y) {
        tx += a * x + c * y;
        ty += b * x + d * y;
    }

    // False, leaving the transform unchanged, when a pivot falls below kEpsilonF.
    bool invert();
    // A singular transform comes back unchanged.
    Affine2f inverse() const {
        Affine2f copy = *this;
        copy.invert();
        return copy;
    }

    bool operator==(const Affine2f&) const = default;
    bool equals(const Affine2f& o, float tolerance) const;
};

// first, then second.
inline Affine2f operator*(const Affine2f& first, const Affine2f& second) {
    Affine2f out;
    second.concatenate(first, out);
    return out;
}

class Affine2d {
public:
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr Affine2d() = default;
    constexpr explicit Affine2d(double s) : a(s), b(0), c(0), d(s), tx(0), ty(0) {}
    constexpr Affine2d(double a_, double b_, double c_, double d_, double tx_, double ty_)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}
    constexpr Affine2d(const Point2d& origin, const Vector2d& xAxis, const Vector2d& yAxis)
        : a(xAxis.x), b(xAxis.y), c(yAxis.x), d(yAxis.y), tx(origin.x), ty(origin.y) {}

    static const Affine2d identity;

    void setIdentity() { *this = Affine2d(); }
    void zero() { *this = Affine2d(0, 0, 0, 0, 0, 0); }
    void getAxes(Point2d& origin, Vector2d& xAxis, Vector2d& yAxis) const {
        origin = {tx, ty};
        xAxis = {a, b};
        yAxis = {c, d};
    }
    constexpr Point2d translation() const { return {tx, ty}; }

    constexpr Point2d transformPoint(const Point2d& p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    constexpr void transformPoint(const Point2d& source, Point2d& destination) const {
        destination = transformPoint(source);
    }
    Box2d transformBox(const Box2d& box) const;

    void concatenate(const Affine2d& m, Affine2d& out) const;
    Affine2d& operator*=(const Affine2d& m) {
        m.concatenate(*this, *this);
        return *this;
    }
    void prepend(const Affine2d& m) { concatenate(m, *this); }

    void translate(const Vector2d& v) { translate(v.x, v.y); }
    void translate(double x, double y) {
        tx += a * x + c * y;
        ty += b * x + d * y;
    }

    // False, leaving the transform unchanged, when a pivot falls below kEpsilon.
    bool invert();
    Affine2d inverse() const {
        Affine2d copy = *this;
        copy.invert();
        return copy;
    }

    bool operator==(const Affine2d&) const = default;
    bool equals(const Affine2d& o, double tolerance) const;
};

inline Affine2d operator*(const Affine2d& first, const Affine2d& second) {
    Affine2d out;
    second.concatenate(first, out);
    return out;
}

// A 2x2 linear map: (x, y) to (a*x + c*y, b*x + d*y). Default construction gives the identity.
class Matrix2d {
public:
    double a = 1, b = 0, c = 0, d = 1;

    constexpr Matrix2d() = default;
    constexpr Matrix2d(double a_, double b_, double c_, double d_) : a(a_), b(b_), c(c_), d(d_) {}

    constexpr Vector2d transformVector(const Vector2d& v) const {
        return {a * v.x + c * v.y, b * v.x + d * v.y};
    }
    constexpr void transformVector(const Vector2d& source, Vector2d& destination) const {
        destination = transformVector(source);
    }
    // Counter-clockwise rotation applied first (computed for every angle, 0 included).
    void rotate(double angle);
    void scale(double s) { scale(s, s); }
    void scale(double sx, double sy) {
        a *= sx;
        b *= sx;
        c *= sy;
        d *= sy;
    }

    bool operator==(const Matrix2d&) const = default;
};

inline constexpr Affine2f Affine2f::identity{};
inline constexpr Affine2d Affine2d::identity{};

}  // namespace omLinear
