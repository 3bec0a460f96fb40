#pragma once
// omLinear 3D affine transform in doubles, with the float and 4x4 forms it converts from.
//
// Storage is column-major: the columns X, Y, Z of the linear part L, then the translation T. A point
// p maps to p.x*X + p.y*Y + p.z*Z + T, a vector without T, a homogeneous point (x, y, z, w) to
// (L*(x, y, z) + w*T, w).
//
// Composition reads "first, then second", as for Affine2f; the modifiers act in the transform's own
// coordinates (the new operation first, the existing transform after it). Default construction
// gives the identity.

#include "Base/Linear/Affine2.h"
#include "Base/Linear/RayLinePlane.h"

namespace omLinear {

// Twelve floats, column-major like Affine3d.
struct Affine3f {
    float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
};

// Sixteen doubles, column-major.
struct Matrix4d {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

class Affine3d {
public:
    constexpr Affine3d() = default;
    // The uniform scale by s.
    constexpr explicit Affine3d(double s) : X_(s, 0, 0), Y_(0, s, 0), Z_(0, 0, s) {}
    constexpr Affine3d(const Vector3d& translation, const Vector3d& xAxis, const Vector3d& yAxis,
                       const Vector3d& zAxis)
        : X_(xAxis), Y_(yAxis), Z_(zAxis), T_(translation) {}
    // X = (a, b, 0), Y = (c, d, 0), Z = (0, 0, 1), T = (tx, ty, 0).
    constexpr explicit Affine3d(const Affine2d& m)
        : X_(m.a, m.b, 0), Y_(m.c, m.d, 0), Z_(0, 0, 1), T_(m.tx, m.ty, 0) {}
    constexpr explicit Affine3d(const Affine3f& f)
        : X_(f.m[0], f.m[1], f.m[2]),
          Y_(f.m[3], f.m[4], f.m[5]),
          Z_(f.m[6], f.m[7], f.m[8]),
          T_(f.m[9], f.m[10], f.m[11]) {}
    // The top three rows of each column; the bottom row is dropped.
    constexpr explicit Affine3d(const Matrix4d& q)
        : X_(q.m[0], q.m[1], q.m[2]),
          Y_(q.m[4], q.m[5], q.m[6]),
          Z_(q.m[8], q.m[9], q.m[10]),
          T_(q.m[12], q.m[13], q.m[14]) {}

    static const Affine3d identity;

    void setIdentity() { *this = Affine3d(); }
    void zero() { *this = Affine3d(0.0); }
    void getAxes(Vector3d& translation, Vector3d& xAxis, Vector3d& yAxis, Vector3d& zAxis) const {
        translation = T_;
        xAxis = X_;
        yAxis = Y_;
        zAxis = Z_;
    }
    constexpr const Vector3d& xAxis() const { return X_; }
    constexpr const Vector3d& yAxis() const { return Y_; }
    constexpr const Vector3d& zAxis() const { return Z_; }
    constexpr const Vector3d& translation() const { return T_; }

    bool operator==(const Affine3d&) const = default;
    bool equals(const Affine3d& o, double tolerance) const {
        return X_.equals(o.X_, tolerance) && Y_.equals(o.Y_, tolerance) && Z_.equals(o.Z_, tolerance) &&
               T_.equals(o.T_, tolerance);
    }

    // Element-wise sum, difference and scalar product of all twelve numbers.
    Affine3d& operator+=(const Affine3d& o) {
        X_ += o.X_;
        Y_ += o.Y_;
        Z_ += o.Z_;
        T_ += o.T_;
        return *this;
    }
    Affine3d& operator-=(const Affine3d& o) {
        X_ -= o.X_;
        Y_ -= o.Y_;
        Z_ -= o.Z_;
        T_ -= o.T_;
        return *this;
    }
    Affine3d& operator*=(double s) {
        X_ *= s;
        Y_ *= s;
        Z_ *= s;
        T_ *= s;
        return *this;
    }

    // out = m first, then this.
    void concatenate(const Affine3d& m, Affine3d& out) const;
    // This first, then m.
    Affine3d& operator*=(const Affine3d& m) {
        m.concatenate(*this, *this);
        return *this;
    }
    // m first, then this.
    void prepend(const Affine3d& m) { concatenate(m, *this); }

    constexpr Point3d transformPoint(const Point3d& p) const {
        return Point3d(p.x * X_ + p.y * Y_ + p.z * Z_ + T_);
    }
    constexpr Vector3d transformVector(const Vector3d& v) const { return v.x * X_ + v.y * Y_ + v.z * Z_; }
    constexpr void transformPoint(const Point3d& source, Point3d& destination) const {
        destination = transformPoint(source);
    }
    constexpr void transformVector(const Vector3d& source, Vector3d& destination) const {
        destination = transformVector(source);
    }
    // w is kept.
    constexpr Point4d transformPoint4(const Point4d& p) const {
        const Vector3d v = p.x * X_ + p.y * Y_ + p.z * Z_ + p.w * T_;
        return {v.x, v.y, v.z, p.w};
    }
    // The direction is mapped as a vector and not normalised, so ray parameters are kept.
    Ray3d transformRay(const Ray3d& ray) const {
        return {transformPoint(ray.origin), transformVector(ray.direction)};
    }
    Line3d transformLine(const Line3d& line) const {
        return {transformPoint(line.origin), transformVector(line.direction)};
    }
    // The normal goes through the normal matrix (L itself when L is singular) and is normalised.
    Plane3d transformPlane(const Plane3d& plane) const;
    PlaneFrame3d transformPlaneFrame(const PlaneFrame3d& frame) const;
    // The bounding box of the eight mapped corners; unset stays unset.
    Box3d transformBox(const Box3d& box) const;

    // det L = X . (Y x Z).
    double determinant() const { return dot(X_, cross(Y_, Z_)); }
    // The same value by expanding the 4x4 matrix with the bottom row (0, 0, 0, 1).
    double determinant4x4() const;
    bool isInvertible() const { return std::fabs(determinant()) >= kEpsilon; }
    // Gauss-Jordan elimination with partial pivoting; false, leaving the transform unchanged, when a
    // pivot falls below kEpsilon.
    bool invert();
    Affine3d inverse() const {
        Affine3d copy = *this;
        copy.invert();
        return copy;
    }
    // Adjugate over the determinant (expanded along the first column); false below kEpsilon.
    bool invertByCofactors();
    // The inverse transpose of L with T = 0, for mapping normals; when L is singular, ok is false and
    // the transform itself comes back.
    Affine3d normalMatrix(bool& ok) const;
    // The normal matrix, negated for a mirroring transform (determinant below 0).
    Affine3d orientedNormalMatrix(bool& ok) const;
    // L transposed, T = 0.
    Affine3d transposedLinear() const;
    // L*w = w x v, T = 0.
    static Affine3d crossProductMatrix(const Vector3d& v) {
        return {Vector3d(), Vector3d(0, -v.z, v.y), Vector3d(v.z, 0, -v.x), Vector3d(-v.y, v.x, 0)};
    }
    // L*w = (u . w) v, T = 0.
    static Affine3d outerProduct(const Vector3d& u, const Vector3d& v) {
        return {Vector3d(), u.x * v, u.y * v, u.z * v};
    }

    // Right-handed rotations about the coordinate axes (radians), applied first; T is unchanged.
    void rotateX(double angle);
    void rotateY(double angle);
    void rotateZ(double angle);
    // Right-handed rotation about the axis through the origin, applied first. An invalid axis
    // changes nothing.
    void rotate(double angle, const UnitVector3d& axis);
    // The rotation that maps from onto to (a half turn about a perpendicular for opposite directions),
    // applied first; nothing for equal directions or an invalid input.
    void rotateBetween(const UnitVector3d& from, const UnitVector3d& to);
    // Rotation about the line (its points stay fixed), applied first.
    void rotateAboutLine(const Line3d& line, double angle);
    // Mirror image in the plane, applied first.
    void reflect(const Plane3d& plane);
    void scale(double s) { scale(s, s, s); }
    void scale(double sx, double sy, double sz) {
        X_ *= sx;
        Y_ *= sy;
        Z_ *= sz;
    }
    void translate(const Vector3d& v) { translate(v.x, v.y, v.z); }
    void translate(double x, double y, double z) { T_ += x * X_ + y * Y_ + z * Z_; }

private:
    Vector3d X_{1, 0, 0};
    Vector3d Y_{0, 1, 0};
    Vector3d Z_{0, 0, 1};
    Vector3d T_{0, 0, 0};
};

inline constexpr Affine3d Affine3d::identity{};

// first, then second.
inline Affine3d operator*(const Affine3d& first, const Affine3d& second) {
    Affine3d out;
    second.concatenate(first, out);
    return out;
}
inline Affine3d operator+(Affine3d a, const Affine3d& b) {
    return a += b;
}
inline Affine3d operator-(Affine3d a, const Affine3d& b) {
    return a -= b;
}
inline Affine3d operator*(double s, Affine3d a) {
    return a *= s;
}
inline Affine3d operator*(Affine3d a, double s) {
    return a *= s;
}

}  // namespace omLinear
