#pragma once
// omLinear 3D value types: points and vectors in float and double, the double unit direction and the
// homogeneous point, with rotation about an axis and interpolation of directions.
//
// The conventions of the 2D types hold (see Vector2.h). A 3D value made from a 2D one has z = 0.

#include "Base/Linear/Vector2.h"

namespace omLinear {

struct Point3d;
struct Vector3d;

struct Vector3f {
    using Scalar = float;
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr Vector3f() = default;
    constexpr Vector3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr explicit Vector3f(const Vector2f& v) : x(v.x), y(v.y), z(0) {}

    bool operator==(const Vector3f&) const = default;
    bool equals(const Vector3f& o, float tolerance) const {
        return std::fabs(x - o.x) < tolerance && std::fabs(y - o.y) < tolerance &&
               std::fabs(z - o.z) < tolerance;
    }
    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr Vector3f& operator+=(const Vector3f& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3f& operator-=(const Vector3f& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3f& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
};

struct Point3f {
    using Scalar = float;
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr Point3f() = default;
    constexpr Point3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    template <std::integral I>
    constexpr Point3f(I x_, I y_, I z_) : x(float(x_)), y(float(y_)), z(float(z_)) {}
    constexpr explicit Point3f(const Point2f& p) : x(p.x), y(p.y), z(0) {}
    // Narrows each coordinate.
    constexpr explicit Point3f(const Point3d& p);

    bool operator==(const Point3f&) const = default;
    bool equals(const Point3f& o, float tolerance) const {
        return std::fabs(x - o.x) < tolerance && std::fabs(y - o.y) < tolerance &&
               std::fabs(z - o.z) < tolerance;
    }
    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr Point3f& operator+=(const Point3f& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Point3f& operator+=(const Vector3f& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    constexpr Point3f& operator-=(const Vector3f& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    constexpr Point3f& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
};

struct Vector3d {
    using Scalar = double;
    double x = 0;
    double y = 0;
    double z = 0;

    constexpr Vector3d() = default;
    constexpr Vector3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    constexpr explicit Vector3d(const Vector2d& v) : x(v.x), y(v.y), z(0) {}
    constexpr explicit Vector3d(const Point3d& p);

    static const Vector3d xAxis;
    static const Vector3d yAxis;
    static const Vector3d zAxis;

    bool operator==(const Vector3d&) const = default;
    bool equals(const Vector3d& o, double tolerance) const {
        return std::fabs(x - o.x) < tolerance && std::fabs(y - o.y) < tolerance &&
               std::fabs(z - o.z) < tolerance;
    }
    constexpr double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr double lengthSquared() const { return x * x + y * y + z * z; }
    double length() const { return std::sqrt(lengthSquared()); }
    // The unit-vector rule: unit length when the squared length exceeds kEpsilonSquared, otherwise
    // (0, 0, 0) and false.
    bool normalize() {
        const double sq = lengthSquared();
        if (sq > kEpsilonSquared) {
            const double inv = 1.0 / std::sqrt(sq);
            x *= inv;
            y *= inv;
            z *= inv;
            return true;
        }
        x = y = z = 0;
        return false;
    }
    void negate() {
        x = -x;
        y = -y;
        z = -z;
    }
    // A vector perpendicular to this one, not normalised; zero only for the zero vector.
    Vector3d perpendicular() const;

    constexpr Vector3d& operator+=(const Vector3d& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3d& operator-=(const Vector3d& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3d& operator*=(double s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Multiplies by 1/s; no test for s = 0.
    constexpr Vector3d& operator/=(double s) { return *this *= 1.0 / s; }
};

struct Point3d {
    using Scalar = double;
    double x = 0;
    double y = 0;
    double z = 0;

    constexpr Point3d() = default;
    constexpr Point3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    constexpr explicit Point3d(const Point2d& p) : x(p.x), y(p.y), z(0) {}
    // Widens each coordinate.
    constexpr explicit Point3d(const Point3f& p) : x(p.x), y(p.y), z(p.z) {}
    constexpr explicit Point3d(const Vector3d& v) : x(v.x), y(v.y), z(v.z) {}

    static const Point3d origin;

    bool operator==(const Point3d&) const = default;
    bool equals(const Point3d& o, double tolerance) const {
        return std::fabs(x - o.x) < tolerance && std::fabs(y - o.y) < tolerance &&
               std::fabs(z - o.z) < tolerance;
    }
    constexpr double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr Point3d& operator+=(const Point3d& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Point3d& operator+=(const Vector3d& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    constexpr Point3d& operator-=(const Vector3d& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    constexpr Point3d& operator*=(double s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
};

constexpr Point3f::Point3f(const Point3d& p) : x(float(p.x)), y(float(p.y)), z(float(p.z)) {}
constexpr Vector3d::Vector3d(const Point3d& p) : x(p.x), y(p.y), z(p.z) {}

// Homogeneous point: (x/w, y/w, z/w) is the point it stands for.
struct Point4d {
    using Scalar = double;
    double x = 0;
    double y = 0;
    double z = 0;
    double w = 0;

    constexpr Point4d() = default;
    constexpr Point4d(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}

    bool operator==(const Point4d&) const = default;
    bool equals(const Point4d& o, double tolerance) const {
        return std::fabs(x - o.x) < tolerance && std::fabs(y - o.y) < tolerance &&
               std::fabs(z - o.z) < tolerance && std::fabs(w - o.w) < tolerance;
    }
    // Multiplies by 1/w; no test for w = 0 (which gives infinities or NaN).
    constexpr Point3d toPoint3d() const {
        const double inv = 1.0 / w;
        return {x * inv, y * inv, z * inv};
    }

    constexpr Point4d& operator+=(const Point4d& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    constexpr Point4d& operator*=(double s) {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
};

constexpr Point4d operator+(const Point4d& a, const Point4d& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Point4d operator*(double s, const Point4d& a) {
    return {s * a.x, s * a.y, s * a.z, s * a.w};
}
constexpr Point4d operator*(const Point4d& a, double s) {
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}

// The arithmetic of the 2D types (Vector2.h), in 3D.
// clang-format off
#define OM_LINEAR_3D_ARITHMETIC(P, V, S)                                                            \
    constexpr V operator+(const V& a, const V& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }      \
    constexpr V operator-(const V& a, const V& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }      \
    constexpr V operator-(const V& a) { return {-a.x, -a.y, -a.z}; }                                 \
    constexpr V operator*(S s, const V& a) { return {s * a.x, s * a.y, s * a.z}; }                   \
    constexpr V operator*(const V& a, S s) { return {a.x * s, a.y * s, a.z * s}; }                   \
    constexpr V operator/(const V& a, S s) { return a * (S(1) / s); }                                \
    constexpr P operator+(const P& a, const V& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }      \
    constexpr P operator-(const P& a, const V& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }      \
    constexpr V operator-(const P& a, const P& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }      \
    constexpr P operator+(const P& a, const P& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }      \
    constexpr P operator-(const P& a) { return {-a.x, -a.y, -a.z}; }                                 \
    constexpr P operator*(S s, const P& a) { return {s * a.x, s * a.y, s * a.z}; }                   \
    constexpr P operator*(const P& a, S s) { return {a.x * s, a.y * s, a.z * s}; }                   \
    constexpr P operator/(const P& a, S s) { return a * (S(1) / s); }                                \
    inline S distanceSquared(const P& a, const P& b) {                                               \
        const S dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;                                      \
        return dx * dx + dy * dy + dz * dz;                                                          \
    }                                                                                                \
    inline S distance(const P& a, const P& b) { return std::sqrt(distanceSquared(a, b)); }           \
    constexpr S dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }            \
    constexpr V cross(const V& a, const V& b) {                                                      \
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};                \
    }

OM_LINEAR_3D_ARITHMETIC(Point3f, Vector3f, float)
OM_LINEAR_3D_ARITHMETIC(Point3d, Vector3d, double)
#undef OM_LINEAR_3D_ARITHMETIC
// clang-format on

// A direction of length 1 with valid true, or (0, 0, 0) with valid false. Every construction and
// assignment normalises (squared length above kEpsilonSquared), copies included, except trusted().
class UnitVector3d {
public:
    constexpr UnitVector3d() = default;
    UnitVector3d(double x, double y, double z) { set(x, y, z); }
    explicit UnitVector3d(const Vector3d& v) { set(v.x, v.y, v.z); }
    UnitVector3d(const UnitVector3d& o) { set(o.v_.x, o.v_.y, o.v_.z); }
    UnitVector3d& operator=(const UnitVector3d& o) {
        set(o.v_.x, o.v_.y, o.v_.z);
        return *this;
    }
    UnitVector3d& operator=(const Vector3d& v) {
        set(v.x, v.y, v.z);
        return *this;
    }
    // Stores the components unchanged with valid true, for callers that already hold a unit vector.
    static constexpr UnitVector3d trusted(double x, double y, double z) {
        return UnitVector3d(x, y, z, true);
    }

    static const UnitVector3d xAxis;
    static const UnitVector3d yAxis;
    static const UnitVector3d zAxis;

    void set(double x, double y, double z) {
        v_ = {x, y, z};
        valid_ = v_.normalize();
    }

    constexpr double x() const { return v_.x; }
    constexpr double y() const { return v_.y; }
    constexpr double z() const { return v_.z; }
    constexpr double operator[](int i) const { return v_[i]; }
    constexpr bool isValid() const { return valid_; }
    // The direction seen as a plain vector.
    constexpr const Vector3d& vector() const { return v_; }
    constexpr operator const Vector3d&() const { return v_; }

    // acos of the clamped dot product, whatever the flags.
    double angleTo(const UnitVector3d& other) const { return std::acos(clamp(dot(v_, other.v_), -1.0, 1.0)); }
    // As above when both are valid; otherwise stores pi/2 and returns false.
    bool angleTo(const UnitVector3d& other, double& angle) const {
        if (valid_ && other.valid_) {
            angle = angleTo(other);
            return true;
        }
        angle = kHalfPi;
        return false;
    }
    // Both valid and |dot| >= tolerance: opposite directions count as parallel.
    bool isParallel(const UnitVector3d& o, double tolerance) const {
        return valid_ && o.valid_ && std::fabs(dot(v_, o.v_)) >= tolerance;
    }
    bool isPerpendicular(const UnitVector3d& o, double tolerance) const {
        return valid_ && o.valid_ && std::fabs(dot(v_, o.v_)) <= tolerance;
    }
    // atan2(this.v, this.u): in (-pi, pi], or [0, 2*pi) when positive; 0 when this is invalid.
    double angleInPlane(const Vector3d& u, const Vector3d& v, bool positive) const;

    // The flag stays as it was.
    void negate() { v_.negate(); }
    UnitVector3d operator-() const { return UnitVector3d(-v_.x, -v_.y, -v_.z, valid_); }

    bool operator==(const UnitVector3d& o) const { return v_ == o.v_ && valid_ == o.valid_; }
    bool equals(const UnitVector3d& o, double tolerance) const { return v_.equals(o.v_, tolerance); }

private:
    constexpr UnitVector3d(double x, double y, double z, bool valid) : v_(x, y, z), valid_(valid) {}

    Vector3d v_;
    bool valid_ = false;
};

inline constexpr Vector3d Vector3d::xAxis{1, 0, 0};
inline constexpr Vector3d Vector3d::yAxis{0, 1, 0};
inline constexpr Vector3d Vector3d::zAxis{0, 0, 1};
inline constexpr Point3d Point3d::origin{0, 0, 0};
inline constexpr UnitVector3d UnitVector3d::xAxis = UnitVector3d::trusted(1, 0, 0);
inline constexpr UnitVector3d UnitVector3d::yAxis = UnitVector3d::trusted(0, 1, 0);
inline constexpr UnitVector3d UnitVector3d::zAxis = UnitVector3d::trusted(0, 0, 1);

// (v.n) n and v - (v.n) n for a unit n.
inline Vector3d componentAlong(const Vector3d& v, const UnitVector3d& n) {
    return dot(v, n) * n.vector();
}
inline Vector3d componentPerpendicular(const Vector3d& v, const UnitVector3d& n) {
    return v - dot(v, n) * n.vector();
}

// (v.d)/(d.d), or 0 when d.d is below kEpsilonSquared.
inline double projectionParameter(const Vector3d& v, const Vector3d& d) {
    const double dd = dot(d, d);
    return dd < kEpsilonSquared ? 0.0 : dot(v, d) / dd;
}

// The angle between two float vectors taken to be of unit length, in float.
inline float angleBetweenUnit(const Vector3f& a, const Vector3f& b) {
    float c = dot(a, b);
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    return std::acos(c);
}

// 0, 1 or 2 for the component of largest magnitude. Ties: |x| = |y| >= |z| gives 1, |x| > |y| with
// |x| = |z| gives 2, |y| = |z| > |x| gives 1.
int dominantAxisIndex(const Vector3d& v);
// The coordinate axis of the dominant component, with its sign; invalid for the zero vector.
UnitVector3d closestAxis(const Vector3d& v);

// Right-handed rotation of p by angle (radians) about the axis line through the origin; p unchanged
// for an invalid axis.
Point3d rotateAboutAxis(const Point3d& p, const UnitVector3d& axis, double angle);
// Spherical interpolation from a (t = 0) to b (t = 1) along their great circle; a when either is
// invalid. Opposite directions turn about the perpendicular of a.
UnitVector3d slerp(const UnitVector3d& a, const UnitVector3d& b, double t);
// Direction by slerp, length interpolated linearly; the zero vector when a is zero.
Vector3d interpolate(const Vector3d& a, const Vector3d& b, double t);

template <>
inline constexpr bool kIsLinearValue<Point3f> = true;
template <>
inline constexpr bool kIsLinearValue<Vector3f> = true;
template <>
inline constexpr bool kIsLinearValue<Point3d> = true;
template <>
inline constexpr bool kIsLinearValue<Vector3d> = true;
template <>
inline constexpr bool kIsLinearValue<Point4d> = true;

}  // namespace omLinear
