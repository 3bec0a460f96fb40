#pragma once
// omLinear 2D value types: points and vectors in float and double, and the double unit direction.
//
// Points and vectors are distinct types: a point minus a point is a vector, a point plus a vector is a
// point. Float and double types never convert implicitly. Exact == compares component by component
// (a NaN component makes it false); equals(other, tolerance) needs every difference strictly below the
// tolerance.

#include <cmath>
#include <concepts>

#include "Base/Linear/Tolerances.h"

namespace omLinear {

struct Point2d;
struct Vector2d;

struct Vector2f {
    using Scalar = float;
    float x = 0;
    float y = 0;

    constexpr Vector2f() = default;
    constexpr Vector2f(float x_, float y_) : x(x_), y(y_) {}

    static const Vector2f xAxis;
    static const Vector2f yAxis;

    bool operator==(const Vector2f&) const = default;
    bool equals(const Vector2f& o, float tolerance) const {
        return std::fabs(x - o.x) < tolerance && std::fabs(y - o.y) < tolerance;
    }

    // The float sum of squares, square-rooted in double and narrowed back.
    float length() const { return float(std::sqrt(double(x * x + y * y))); }
    // Unit length when the float squared length exceeds kEpsilonSquaredF; otherwise (0, 0) and false.
    bool normalize() {
        const float sq = x * x + y * y;
        if (sq > kEpsilonSquaredF) {
            const float inv = 1.0f / std::sqrt(sq);
            x *= inv;
            y *= inv;
            return true;
        }
        x = 0;
        y = 0;
        return false;
    }
    void negate() {
        x = -x;
        y = -y;
    }

    // Counter-clockwise angle in [0, 2*pi) from this vector to the other (y up).
    double angleTo(const Vector2f& other) const;
    // As above when both lengths are non-zero; otherwise stores pi/2 and returns false.
    bool angleTo(const Vector2f& other, double& angle) const;

    constexpr Vector2f& operator+=(const Vector2f& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2f& operator-=(const Vector2f& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2f& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Multiplies by 1/s; no test for s = 0.
    constexpr Vector2f& operator/=(float s) { return *this *= 1.0f / s; }
};

struct Point2f {
    using Scalar = float;
    float x = 0;
    float y = 0;

    constexpr Point2f() = default;
    constexpr Point2f(float x_, float y_) : x(x_), y(y_) {}
    // Integer pixel coordinates, converted to float.
    template <std::integral I>
    constexpr Point2f(I x_, I y_) : x(float(x_)), y(float(y_)) {}
    // Narrows each coordinate.
    constexpr explicit Point2f(const Point2d& p);

    bool operator==(const Point2f&) const = default;
    bool equals(const Point2f& o, float tolerance) const {
        return std::fabs(x - o.x) < tolerance && std::fabs(y - o.y) < tolerance;
    }

    constexpr Point2f& operator+=(const Point2f& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Point2f& operator+=(const Vector2f& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    constexpr Point2f& operator-=(const Vector2f& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    constexpr Point2f& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
};

struct Vector2d {
    using Scalar = double;
    double x = 0;
    double y = 0;

    constexpr Vector2d() = default;
    constexpr Vector2d(double x_, double y_) : x(x_), y(y_) {}
    constexpr explicit Vector2d(const Point2d& p);

    static const Vector2d xAxis;
    static const Vector2d yAxis;
    static const Vector2d zero;

    bool operator==(const Vector2d&) const = default;
    bool equals(const Vector2d& o, double tolerance) const {
        return std::fabs(x - o.x) < tolerance && std::fabs(y - o.y) < tolerance;
    }

    constexpr double lengthSquared() const { return x * x + y * y; }
    double length() const { return std::sqrt(lengthSquared()); }
    // Unit length when the length is at least kEpsilon; otherwise the vector stays as it was.
    bool normalize() {
        const double len = length();
        if (len >= kEpsilon) {
            const double inv = 1.0 / len;
            x *= inv;
            y *= inv;
            return true;
        }
        return false;
    }
    void negate() {
        x = -x;
        y = -y;
    }
    // Turned 90 degrees counter-clockwise.
    constexpr Vector2d perpendicular() const { return {-y, x}; }

    constexpr Vector2d& operator+=(const Vector2d& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2d& operator-=(const Vector2d& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2d& operator*=(double s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Multiplies by 1/s; no test for s = 0.
    constexpr Vector2d& operator/=(double s) { return *this *= 1.0 / s; }
};

struct Point2d {
    using Scalar = double;
    double x = 0;
    double y = 0;

    constexpr Point2d() = default;
    constexpr Point2d(double x_, double y_) : x(x_), y(y_) {}
    // Widens each coordinate.
    constexpr explicit Point2d(const Point2f& p) : x(p.x), y(p.y) {}
    constexpr explicit Point2d(const Vector2d& v) : x(v.x), y(v.y) {}

    static const Point2d origin;

    void set(double x_, double y_) {
        x = x_;
        y = y_;
    }
    void get(double& x_, double& y_) const {
        x_ = x;
        y_ = y;
    }

    bool operator==(const Point2d&) const = default;
    bool equals(const Point2d& o, double tolerance) const {
        return std::fabs(x - o.x) < tolerance && std::fabs(y - o.y) < tolerance;
    }

    constexpr Point2d& operator+=(const Point2d& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Point2d& operator+=(const Vector2d& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    constexpr Point2d& operator-=(const Vector2d& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    constexpr Point2d& operator*=(double s) {
        x *= s;
        y *= s;
        return *this;
    }
};

constexpr Point2f::Point2f(const Point2d& p) : x(float(p.x)), y(float(p.y)) {}
constexpr Vector2d::Vector2d(const Point2d& p) : x(p.x), y(p.y) {}

// A direction of length 1 with valid true, or (0, 0) with valid false. Every construction and
// assignment normalises (squared length above kEpsilonSquared), copies included, except trusted().
class UnitVector2d {
public:
    constexpr UnitVector2d() = default;
    UnitVector2d(double x, double y) { set(x, y); }
    explicit UnitVector2d(const Vector2d& v) { set(v.x, v.y); }
    UnitVector2d(const UnitVector2d& o) { set(o.v_.x, o.v_.y); }
    UnitVector2d& operator=(const UnitVector2d& o) {
        set(o.v_.x, o.v_.y);
        return *this;
    }
    UnitVector2d& operator=(const Vector2d& v) {
        set(v.x, v.y);
        return *this;
    }
    // Stores the components unchanged with valid true, for callers that already hold a unit vector.
    static constexpr UnitVector2d trusted(double x, double y) { return UnitVector2d(x, y, true); }

    static const UnitVector2d xAxis;
    static const UnitVector2d yAxis;

    void set(double x, double y) {
        const double sq = x * x + y * y;
        if (sq > kEpsilonSquared) {
            const double inv = 1.0 / std::sqrt(sq);
            v_ = {x * inv, y * inv};
            valid_ = true;
        } else {
            v_ = {0, 0};
            valid_ = false;
        }
    }

    constexpr double x() const { return v_.x; }
    constexpr double y() const { return v_.y; }
    constexpr bool isValid() const { return valid_; }
    // The direction seen as a plain vector.
    constexpr const Vector2d& vector() const { return v_; }
    constexpr operator const Vector2d&() const { return v_; }

    // Both valid and |dot| >= tolerance.
    bool isParallel(const UnitVector2d& o, double tolerance) const {
        return valid_ && o.valid_ && std::fabs(v_.x * o.v_.x + v_.y * o.v_.y) >= tolerance;
    }
    // The flag stays as it was.
    void negate() { v_.negate(); }
    UnitVector2d operator-() const { return UnitVector2d(-v_.x, -v_.y, valid_); }

    bool operator==(const UnitVector2d& o) const { return v_ == o.v_ && valid_ == o.valid_; }

private:
    constexpr UnitVector2d(double x, double y, bool valid) : v_(x, y), valid_(valid) {}

    Vector2d v_;
    bool valid_ = false;
};

inline constexpr Vector2f Vector2f::xAxis{1, 0};
inline constexpr Vector2f Vector2f::yAxis{0, 1};
inline constexpr Vector2d Vector2d::xAxis{1, 0};
inline constexpr Vector2d Vector2d::yAxis{0, 1};
inline constexpr Vector2d Vector2d::zero{0, 0};
inline constexpr Point2d Point2d::origin{0, 0};
inline constexpr UnitVector2d UnitVector2d::xAxis = UnitVector2d::trusted(1, 0);
inline constexpr UnitVector2d UnitVector2d::yAxis = UnitVector2d::trusted(0, 1);

// Arithmetic: vector +- vector, point +- vector, point - point (a vector), point + point and scalar
// products (for weighted combinations), negation, division of a vector by a scalar (times 1/s).
// clang-format off
#define OM_LINEAR_2D_ARITHMETIC(P, V, S)                                                            \
    constexpr V operator+(const V& a, const V& b) { return {a.x + b.x, a.y + b.y}; }                 \
    constexpr V operator-(const V& a, const V& b) { return {a.x - b.x, a.y - b.y}; }                 \
    constexpr V operator-(const V& a) { return {-a.x, -a.y}; }                                       \
    constexpr V operator*(S s, const V& a) { return {s * a.x, s * a.y}; }                            \
    constexpr V operator*(const V& a, S s) { return {a.x * s, a.y * s}; }                            \
    constexpr V operator/(const V& a, S s) { return a * (S(1) / s); }                                \
    constexpr P operator+(const P& a, const V& b) { return {a.x + b.x, a.y + b.y}; }                 \
    constexpr P operator-(const P& a, const V& b) { return {a.x - b.x, a.y - b.y}; }                 \
    constexpr V operator-(const P& a, const P& b) { return {a.x - b.x, a.y - b.y}; }                 \
    constexpr P operator+(const P& a, const P& b) { return {a.x + b.x, a.y + b.y}; }                 \
    constexpr P operator-(const P& a) { return {-a.x, -a.y}; }                                       \
    constexpr P operator*(S s, const P& a) { return {s * a.x, s * a.y}; }                            \
    constexpr P operator*(const P& a, S s) { return {a.x * s, a.y * s}; }                            \
    inline S distanceSquared(const P& a, const P& b) {                                               \
        const S dx = a.x - b.x, dy = a.y - b.y;                                                      \
        return dx * dx + dy * dy;                                                                    \
    }                                                                                                \
    inline S distance(const P& a, const P& b) { return std::sqrt(distanceSquared(a, b)); }           \
    constexpr S dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y; }                        \
    /* The z of the 3D cross product: positive when b lies counter-clockwise of a (y up). */         \
    constexpr S cross(const V& a, const V& b) { return a.x * b.y - a.y * b.x; }

OM_LINEAR_2D_ARITHMETIC(Point2f, Vector2f, float)
OM_LINEAR_2D_ARITHMETIC(Point2d, Vector2d, double)
#undef OM_LINEAR_2D_ARITHMETIC
// clang-format on

// The 3D parameter of v along d, in 2D: (v.d)/(d.d), or 0 when d.d is below kEpsilonSquared.
inline double projectionParameter(const Vector2d& v, const Vector2d& d) {
    const double dd = dot(d, d);
    return dd < kEpsilonSquared ? 0.0 : dot(v, d) / dd;
}

// Angle from a to b in [-pi, pi], negative when b lies clockwise of a; 0 when either has no direction.
double signedAngle(const Vector2d& a, const Vector2d& b);

// Points and vectors that the combination functions below accept.
template <class T>
inline constexpr bool kIsLinearValue = false;
template <>
inline constexpr bool kIsLinearValue<Point2f> = true;
template <>
inline constexpr bool kIsLinearValue<Vector2f> = true;
template <>
inline constexpr bool kIsLinearValue<Point2d> = true;
template <>
inline constexpr bool kIsLinearValue<Vector2d> = true;

template <class T>
concept LinearValue = kIsLinearValue<T>;

// (a + b) * 0.5 per component.
template <LinearValue T>
constexpr T midpoint(const T& a, const T& b) {
    return (a + b) * typename T::Scalar(0.5);
}

// s*a + t*b.
template <LinearValue T>
constexpr T combine(typename T::Scalar s, const T& a, typename T::Scalar t, const T& b) {
    return s * a + t * b;
}

// The sum of weights[i]*points[i]; the first term starts the sum, so count must be at least 1.
template <LinearValue T>
constexpr T weightedSum(int count, const typename T::Scalar* weights, const T* points) {
    T sum = weights[0] * points[0];
    for (int i = 1; i < count; ++i) {
        sum += weights[i] * points[i];
    }
    return sum;
}

// The sum of the points times 1/count; count must be at least 1.
template <LinearValue T>
constexpr T average(int count, const T* points) {
    T sum = points[0];
    for (int i = 1; i < count; ++i) {
        sum += points[i];
    }
    return sum * (typename T::Scalar(1) / typename T::Scalar(count));
}

}  // namespace omLinear
