#pragma once
// omLinear parametric primitives: 2D and 3D rays (also segments from t = 0 to t = 1), 3D lines with a
// unit direction, planes with a unit normal, and plane frames with two in-plane axes.
//
// A line or plane whose direction or normal is invalid (from coincident or collinear points) is
// degenerate; the routines that need the direction report it through their flags.

#include "Base/Linear/Vector3.h"

namespace omLinear {

// origin + t * direction; the direction is not normalised.
struct Ray2d {
    Point2d origin;
    Vector2d direction;

    constexpr Ray2d() = default;
    constexpr Ray2d(const Point2d& from, const Point2d& to) : origin(from), direction(to - from) {}
    constexpr Ray2d(const Point2d& o, const Vector2d& d) : origin(o), direction(d) {}

    bool operator==(const Ray2d&) const = default;

    constexpr Point2d pointAt(double t) const { return origin + t * direction; }
    // 0 for a direction whose squared length is below kEpsilonSquared.
    double parameterOf(const Point2d& point) const { return projectionParameter(point - origin, direction); }
    // The closest point of the infinite line; t is not limited.
    Point2d closestPoint(const Point2d& point, double& t) const {
        t = parameterOf(point);
        return pointAt(t);
    }
    // The parameter clamped to [low, high] (low tested first); with 0 and 1 the closest point of the segment.
    Point2d closestPointClamped(const Point2d& point, double low, double high) const {
        return pointAt(clamp(parameterOf(point), low, high));
    }

    // Crossing of the two rays' lines: t on this ray, s on the other; withinBoth when both lie in
    // [0, 1]. False with t = s = 0 for parallel rays.
    bool intersect(const Ray2d& other, double& t, double& s, bool& withinBoth) const;
};

constexpr Ray2d operator+(const Ray2d& r, const Vector2d& v) {
    return {r.origin + v, r.direction};
}
constexpr Ray2d operator-(const Ray2d& r, const Vector2d& v) {
    return {r.origin - v, r.direction};
}

struct Ray3d {
    Point3d origin;
    Vector3d direction;

    constexpr Ray3d() = default;
    constexpr Ray3d(const Point3d& from, const Point3d& to) : origin(from), direction(to - from) {}
    constexpr Ray3d(const Point3d& o, const Vector3d& d) : origin(o), direction(d) {}

    bool operator==(const Ray3d&) const = default;

    constexpr Point3d pointAt(double t) const { return origin + t * direction; }
    double parameterOf(const Point3d& point) const { return projectionParameter(point - origin, direction); }
    Point3d closestPoint(const Point3d& point, double& t) const {
        t = parameterOf(point);
        return pointAt(t);
    }
    Point3d closestPointClamped(const Point3d& point, double low, double high) const {
        return pointAt(clamp(parameterOf(point), low, high));
    }
    UnitVector3d unitDirection() const { return UnitVector3d(direction); }
};

constexpr Ray3d operator+(const Ray3d& r, const Vector3d& v) {
    return {r.origin + v, r.direction};
}
constexpr Ray3d operator-(const Ray3d& r, const Vector3d& v) {
    return {r.origin - v, r.direction};
}

// An infinite line; t measures distance from the origin along the unit direction.
struct Line3d {
    Point3d origin;
    UnitVector3d direction;

    constexpr Line3d() = default;
    // Invalid when the points are no more than 1e-12 apart.
    Line3d(const Point3d& from, const Point3d& to) : origin(from), direction(to - from) {}
    Line3d(const Point3d& o, const Vector3d& d) : origin(o), direction(d) {}
    Line3d(const Point3d& o, const UnitVector3d& d) : origin(o), direction(d) {}
    explicit Line3d(const Ray3d& ray) : origin(ray.origin), direction(ray.direction) {}

    bool operator==(const Line3d&) const = default;
    bool isValid() const { return direction.isValid(); }

    Point3d pointAt(double t) const { return origin + t * direction.vector(); }
    double parameterOf(const Point3d& point) const { return dot(point - origin, direction); }
    Point3d closestPoint(const Point3d& point) const { return pointAt(parameterOf(point)); }
    Point3d closestPoint(const Point3d& point, double& t) const {
        t = parameterOf(point);
        return pointAt(t);
    }
    double distanceSquared(const Point3d& point) const { return perpendicularTo(point).lengthSquared(); }
    double distance(const Point3d& point) const { return perpendicularTo(point).length(); }
    // Same line, either direction: both valid, |dot| >= kCosAngleTolerance, and this origin within
    // kEpsilon of the other line.
    bool coincides(const Line3d& other) const;

private:
    Vector3d perpendicularTo(const Point3d& point) const {
        return componentPerpendicular(point - origin, direction);
    }
};

inline Line3d operator+(const Line3d& l, const Vector3d& v) {
    return {l.origin + v, l.direction};
}
inline Line3d operator-(const Line3d& l, const Vector3d& v) {
    return {l.origin - v, l.direction};
}

// The points x with (x - point).normal = 0; the normal's side is positive.
struct Plane3d {
    Point3d point;
    UnitVector3d normal;

    constexpr Plane3d() = default;
    // Normal (b - a) x (c - a): counter-clockwise seen from the positive side; invalid when collinear.
    Plane3d(const Point3d& a, const Point3d& b, const Point3d& c) : point(a), normal(cross(b - a, c - a)) {}
    Plane3d(const Point3d& p, const Vector3d& u, const Vector3d& v) : point(p), normal(cross(u, v)) {}
    Plane3d(const Point3d& p, const UnitVector3d& n) : point(p), normal(n) {}

    bool operator==(const Plane3d&) const = default;
    bool isValid() const { return normal.isValid(); }

    double signedDistance(const Point3d& x) const { return dot(x - point, normal); }
    double distance(const Point3d& x) const { return std::fabs(signedDistance(x)); }
    double distanceSquared(const Point3d& x) const {
        const double d = signedDistance(x);
        return d * d;
    }
    bool isAbove(const Point3d& x, double tolerance) const { return signedDistance(x) >= -tolerance; }
    // The constant of normal.x + d = 0.
    double d() const { return -dot(normal, Vector3d(point)); }
    // Same plane, either side up.
    bool coincides(const Plane3d& other) const;

    Plane3d flipped() const { return {point, -normal}; }
    Plane3d operator-() const { return flipped(); }

    Point3d projectPoint(const Point3d& x) const { return x - signedDistance(x) * normal.vector(); }
    Vector3d projectVector(const Vector3d& v) const { return componentPerpendicular(v, normal); }
    // ok is false when the line is perpendicular to the plane (its projection has no direction).
    Line3d projectLine(const Line3d& line, bool& ok) const {
        Line3d result(projectPoint(line.origin), projectVector(line.direction));
        ok = result.isValid();
        return result;
    }
};

inline Plane3d operator+(const Plane3d& p, const Vector3d& v) {
    return {p.point + v, p.normal};
}
inline Plane3d operator-(const Plane3d& p, const Vector3d& v) {
    return {p.point - v, p.normal};
}

// A plane with in-plane axes: the point at (s, t) is origin + s*u + t*v. Construction makes v
// perpendicular to u (and, when square, of the same length).
class PlaneFrame3d {
public:
    PlaneFrame3d() = default;
    PlaneFrame3d(const Point3d& origin, const UnitVector3d& normal, const Vector3d& u, const Vector3d& v,
                 bool square)
        : origin_(origin), normal_(normal), u_(u), v_(v) {
        orthogonalize(square);
    }
    static PlaneFrame3d fromAxes(const Point3d& origin, const Vector3d& u, const Vector3d& v, bool square) {
        return PlaneFrame3d(origin, UnitVector3d(cross(u, v)), u, v, square);
    }
    // A square frame on the triangle: u = b - a, v of the same length towards c.
    static PlaneFrame3d fromPoints(const Point3d& a, const Point3d& b, const Point3d& c) {
        return fromAxes(a, b - a, c - a, true);
    }

    const Point3d& origin() const { return origin_; }
    const UnitVector3d& normal() const { return normal_; }
    const Vector3d& u() const { return u_; }
    const Vector3d& v() const { return v_; }

    // Keeps only v's component along normal x u; when square, scales v to the length of u. A v with
    // no such component stays zero.
    void orthogonalize(bool square);

    Point3d pointAt(double s, double t) const { return origin_ + s * u_ + t * v_; }
    Point3d pointAt(const Point2d& st) const { return pointAt(st.x, st.y); }
    // Exact when u and v are perpendicular, which construction ensures.
    Point2d coordinatesOf(const Point3d& point) const {
        const Vector3d w = point - origin_;
        return {projectionParameter(w, u_), projectionParameter(w, v_)};
    }
    Point3d closestPoint(const Point3d& point, Point2d& st) const {
        st = coordinatesOf(point);
        return pointAt(st);
    }

    bool operator==(const PlaneFrame3d&) const = default;
    // Normals within kCosAngleTolerance (either side); origin, u and v within kEpsilon.
    bool equals(const PlaneFrame3d& other) const;
    // Normal and u negated, v kept, so that u, v and the normal stay right-handed.
    PlaneFrame3d flipped() const {
        PlaneFrame3d f = *this;
        f.normal_.negate();
        f.u_.negate();
        return f;
    }

    PlaneFrame3d operator+(const Vector3d& offset) const {
        PlaneFrame3d f = *this;
        f.origin_ += offset;
        return f;
    }
    PlaneFrame3d operator-(const Vector3d& offset) const {
        PlaneFrame3d f = *this;
        f.origin_ -= offset;
        return f;
    }

private:
    Point3d origin_;
    UnitVector3d normal_;
    Vector3d u_;
    Vector3d v_;
};

}  // namespace omLinear
