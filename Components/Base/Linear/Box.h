#pragma once
// omLinear ranges: a closed interval of doubles and axis-aligned boxes in 2D and 3D.
//
// Each has an unset state, decided for boxes by the x range alone (min.x > max.x). Unset means "no
// bound": it contains and intersects everything, stays unset when extended or united, and gives the
// other operand when intersected. Routines that collect hits start unset, so an unset result there
// means nothing was hit. Measures of an unset value are -1. Default construction gives the canonical
// unset value.

#include "Base/Linear/Vector3.h"

namespace omLinear {

struct Line3d;
struct Plane3d;

struct Interval {
    double lo = 1;
    double hi = 0;

    constexpr Interval() = default;
    // Stored as given, without ordering.
    constexpr Interval(double lo_, double hi_) : lo(lo_), hi(hi_) {}

    void setUnset() {
        lo = 1;
        hi = 0;
    }
    void set(double x) { lo = hi = x; }
    void set(double lo_, double hi_) {
        lo = lo_;
        hi = hi_;
    }
    constexpr bool isUnset() const { return lo > hi; }

    // Widens the interval to hold x; nothing when unset.
    void extend(double x) {
        if (isUnset()) {
            return;
        }
        if (x < lo) {
            lo = x;
        }
        if (x > hi) {
            hi = x;
        }
    }
    // The covering interval; unset when either is unset.
    void unite(const Interval& other);
    // The overlap; for a gap narrower than the tolerance the gap itself [H, L]; otherwise [0, 0].
    Interval intersectWithin(const Interval& other, double tolerance) const;
    bool contains(const Interval& other, double tolerance) const;
    bool contains(double x, double tolerance) const {
        return isUnset() || (lo - tolerance <= x && x <= hi + tolerance);
    }
    // With tolerance 0, intervals that only touch at an end do not intersect.
    bool intersects(const Interval& other, double tolerance) const {
        if (isUnset() || other.isUnset()) {
            return true;
        }
        return !(other.hi <= lo - tolerance || other.lo >= hi + tolerance);
    }
    double distance(const Interval& other) const;
    double distance(double x) const {
        if (isUnset() || (lo <= x && x <= hi)) {
            return 0;
        }
        return x < lo ? lo - x : x - hi;
    }
    constexpr double center() const { return (lo + hi) * 0.5; }
    constexpr double length() const { return isUnset() ? -1 : hi - lo; }

    bool operator==(const Interval&) const = default;
    bool equals(const Interval& o, double tolerance) const {
        return std::fabs(lo - o.lo) < tolerance && std::fabs(hi - o.hi) < tolerance;
    }
};

struct Box2d {
    Point2d min{1, 1};
    Point2d max{0, 0};

    constexpr Box2d() = default;
    constexpr explicit Box2d(const Point2d& p) : min(p), max(p) {}
    constexpr explicit Box2d(const Point2f& p) : min(p), max(p) {}
    constexpr Box2d(double x, double y) : min(x, y), max(x, y) {}
    // The box of a extended by b.
    Box2d(const Point2d& a, const Point2d& b) : min(a), max(a) { extend(b); }
    // min and max stored as given, without reordering.
    static constexpr Box2d fromMinMax(const Point2d& min, const Point2d& max) {
        Box2d box;
        box.min = min;
        box.max = max;
        return box;
    }

    static const Box2d unit;

    void setUnset() { *this = Box2d(); }
    constexpr bool isUnset() const { return min.x > max.x; }
    void get(Point2d& min_, Point2d& max_) const {
        min_ = min;
        max_ = max;
    }

    void extend(double x, double y);
    void extend(const Point2d& p) { extend(p.x, p.y); }
    void extend(const Point2f& p) { extend(p.x, p.y); }
    void unite(const Box2d& other);
    void intersect(const Box2d& other);
    Box2d intersectWithin(const Box2d& other, double tolerance) const;
    bool contains(const Box2d& other, double tolerance) const;
    bool contains(const Point2d& p, double tolerance) const {
        return isUnset() || (min.x - tolerance <= p.x && p.x <= max.x + tolerance &&
                             min.y - tolerance <= p.y && p.y <= max.y + tolerance);
    }
    bool intersects(const Box2d& other, double tolerance) const;
    double distance(const Point2d& p) const;
    double distance(const Box2d& other) const;

    double area() const { return isUnset() ? -1 : (max.x - min.x) * (max.y - min.y); }
    Vector2d size() const { return isUnset() ? Vector2d(-1, -1) : max - min; }
    Point2d center() const { return midpoint(min, max); }

    bool operator==(const Box2d&) const = default;
    bool equals(const Box2d& o, double tolerance) const {
        return min.equals(o.min, tolerance) && max.equals(o.max, tolerance);
    }

    // 1 left of min.x, 2 right of max.x, 4 below min.y, 8 above max.y; 0 inside or on the border.
    int outcode(const Point2d& p) const {
        return (p.x < min.x ? 1 : 0) | (p.x > max.x ? 2 : 0) | (p.y < min.y ? 4 : 0) | (p.y > max.y ? 8 : 0);
    }
    // 0 misses (both beyond one side), 1 both inside, 2 one inside, 3 crosses (opposite sides of one
    // axis, within the other range), 4 undecided without clipping.
    int classifySegment(const Point2d& p, const Point2d& q) const;
};

inline constexpr Box2d Box2d::unit = Box2d::fromMinMax({0, 0}, {1, 1});

struct Box3d {
    Point3d min{1, 1, 1};
    Point3d max{0, 0, 0};

    constexpr Box3d() = default;
    constexpr explicit Box3d(const Point3d& p) : min(p), max(p) {}
    constexpr explicit Box3d(const Point3f& p) : min(p), max(p) {}
    constexpr Box3d(double x, double y, double z) : min(x, y, z), max(x, y, z) {}
    Box3d(const Point3d& a, const Point3d& b) : min(a), max(a) { extend(b); }
    static constexpr Box3d fromMinMax(const Point3d& min, const Point3d& max) {
        Box3d box;
        box.min = min;
        box.max = max;
        return box;
    }

    void setUnset() { *this = Box3d(); }
    constexpr bool isUnset() const { return min.x > max.x; }
    void get(Point3d& min_, Point3d& max_) const {
        min_ = min;
        max_ = max;
    }

    void extend(double x, double y, double z);
    void extend(const Point3d& p) { extend(p.x, p.y, p.z); }
    void extend(const Point3f& p) { extend(p.x, p.y, p.z); }
    void unite(const Box3d& other);
    void intersect(const Box3d& other);
    Box3d intersectWithin(const Box3d& other, double tolerance) const;
    bool contains(const Box3d& other, double tolerance) const;
    bool contains(const Point3d& p, double tolerance) const {
        return isUnset() ||
               (min.x - tolerance <= p.x && p.x <= max.x + tolerance && min.y - tolerance <= p.y &&
                p.y <= max.y + tolerance && min.z - tolerance <= p.z && p.z <= max.z + tolerance);
    }
    bool intersects(const Box3d& other, double tolerance) const;

    // x from max when bit 0 is set, y by bit 1, z by bit 2.
    Point3d corner(int index) const {
        return {(index & 1) ? max.x : min.x, (index & 2) ? max.y : min.y, (index & 4) ? max.z : min.z};
    }
    // Grows every side by d; nothing when unset.
    void inflate(double d);

    double volume() const { return isUnset() ? -1 : (max.x - min.x) * (max.y - min.y) * (max.z - min.z); }
    Vector3d size() const { return isUnset() ? Vector3d(-1, -1, -1) : max - min; }
    Point3d center() const { return midpoint(min, max); }
    double distanceSquared(const Point3d& p) const;
    double distance(const Point3d& p) const { return std::sqrt(distanceSquared(p)); }
    double distance(const Box3d& other) const;

    // The range of the line parameters of the eight corners; unset for an unset box.
    Interval parameterRange(const Line3d& line) const;
    // The range of the signed distances of the eight corners from the plane; unset for an unset box.
    Interval parameterRange(const Plane3d& plane) const;
    // The bounding box of the corners projected onto the plane; unset for an unset box.
    Box3d projectOntoPlane(const Plane3d& plane) const;

    bool operator==(const Box3d&) const = default;
    bool equals(const Box3d& o, double tolerance) const {
        return min.equals(o.min, tolerance) && max.equals(o.max, tolerance);
    }
};

}  // namespace omLinear
