/*
 * Combines, compares and measures intervals and axis-aligned boxes. The tolerant overlap and the
 * box-to-box distance split boxes into per-axis intervals, let Interval do the work and join the
 * results; the other box tests compare coordinates directly. Most functions settle unset operands
 * before doing arithmetic, because the numbers stored in an unset value are not real bounds. The
 * corner-based functions start from corner 0 and extend over the other seven, since extending an
 * unset value has no effect.
 */
#include "Base/Linear/Box.h"

#include <algorithm>

#include "Base/Linear/RayLinePlane.h"

namespace omLinear {

// --- Interval ---

void Interval::unite(const Interval& other) {
    // An unset operand absorbs the other one, so a running union must start from a real value and
    // not from a default interval.
    if (other.isUnset()) {
        setUnset();
    } else if (!isUnset()) {
        lo = std::min(lo, other.lo);
        hi = std::max(hi, other.hi);
    }
}

Interval Interval::intersectWithin(const Interval& other, double tolerance) const {
    if (isUnset()) {
        return other;
    }
    if (other.isUnset()) {
        return *this;
    }
    const double l = std::max(lo, other.lo);
    const double h = std::min(hi, other.hi);
    if (l <= h) {
        return {l, h};
    }
    // The bounds are swapped because l is above h here. For [0, 1] and [1.05, 2] with tolerance
    // 0.1, l is 1.05 and h is 1, and the result is the gap [1, 1.05].
    if (l - h < tolerance) {
        return {h, l};
    }
    // This is a set interval of length 0, so isUnset() does not tell a caller that the operands
    // were apart.
    return {0, 0};
}

bool Interval::contains(const Interval& other, double tolerance) const {
    // The order of the two tests matters: an unset interval contains another unset one, while a
    // bounded interval never contains an unset one.
    if (isUnset()) {
        return true;
    }
    if (other.isUnset()) {
        return false;
    }
    return other.lo >= lo - tolerance && other.hi <= hi + tolerance;
}

double Interval::distance(const Interval& other) const {
    if (isUnset() || other.isUnset()) {
        return 0;
    }
    // The interval that starts lower decides which gap is measured, and overlap gives a negative
    // gap that is clamped to 0. [0, 1] and [3, 4] give 2; [0, 5] and [2, 3] give 2 - 5 = -3, hence
    // 0.
    return lo < other.lo ? std::max(0.0, other.lo - hi) : std::max(0.0, lo - other.hi);
}

// --- Box2d ---

namespace {

// The per-axis ranges of a box.
Interval xRange(const Box2d& b) {
    // The Interval constructor does not order its arguments, so an axis with min above max arrives
    // as an unset interval.
    return {b.min.x, b.max.x};
}
Interval yRange(const Box2d& b) {
    return {b.min.y, b.max.y};
}
Interval xRange(const Box3d& b) {
    return {b.min.x, b.max.x};
}
Interval yRange(const Box3d& b) {
    return {b.min.y, b.max.y};
}
Interval zRange(const Box3d& b) {
    return {b.min.z, b.max.z};
}

// How far x lies outside [lo, hi].
double outside(double x, double lo, double hi) {
    if (x < lo) {
        return lo - x;
    }
    if (x > hi) {
        return x - hi;
    }
    return 0;
}

// One axis of the box overlap test: the other range ends at or before this one starts, or starts at
// or after it ends (touching counts as separated with tolerance 0).
bool separated(double lo, double hi, double otherLo, double otherHi, double tolerance) {
    // A positive tolerance lets nearby ranges count as overlapping. For [0, 1] and [1.05, 2] with
    // tolerance 0.1, 1.05 is below 1.1, so they are not separated.
    return otherHi <= lo - tolerance || otherLo >= hi + tolerance;
}

}  // namespace

void Box2d::extend(double x, double y) {
    if (isUnset()) {
        return;
    }
    // The current bound is the first argument on purpose: std::min and std::max return the first
    // one when the comparison is false, so a NaN coordinate leaves the bound unchanged.
    min.x = std::min(min.x, x);
    min.y = std::min(min.y, y);
    max.x = std::max(max.x, x);
    max.y = std::max(max.y, y);
}

void Box2d::unite(const Box2d& other) {
    if (other.isUnset()) {
        setUnset();
    } else if (!isUnset()) {
        min = {std::min(min.x, other.min.x), std::min(min.y, other.min.y)};
        max = {std::max(max.x, other.max.x), std::max(max.y, other.max.y)};
    }
}

void Box2d::intersect(const Box2d& other) {
    // An unset box sets no limit, so the result is whichever operand is bounded.
    if (other.isUnset()) {
        return;
    }
    if (isUnset()) {
        *this = other;
        return;
    }
    // Disjoint boxes end with min above max, which reads as unset.
    min = {std::max(min.x, other.min.x), std::max(min.y, other.min.y)};
    max = {std::min(max.x, other.max.x), std::min(max.y, other.max.y)};
}

Box2d Box2d::intersectWithin(const Box2d& other, double tolerance) const {
    if (isUnset()) {
        return other;
    }
    if (other.isUnset()) {
        return *this;
    }
    // Each axis is resolved independently, so one axis can yield an overlap and the other a gap
    // within the tolerance.
    const Interval x = xRange(*this).intersectWithin(xRange(other), tolerance);
    const Interval y = yRange(*this).intersectWithin(yRange(other), tolerance);
    return fromMinMax({x.lo, y.lo}, {x.hi, y.hi});
}

bool Box2d::contains(const Box2d& other, double tolerance) const {
    if (isUnset()) {
        return true;
    }
    if (other.isUnset()) {
        return false;
    }
    return other.min.x >= min.x - tolerance && other.max.x <= max.x + tolerance &&
           other.min.y >= min.y - tolerance && other.max.y <= max.y + tolerance;
}

bool Box2d::intersects(const Box2d& other, double tolerance) const {
    if (isUnset() || other.isUnset()) {
        return true;
    }
    // Separation on a single axis is enough to rule out an intersection.
    return !(separated(min.x, max.x, other.min.x, other.max.x, tolerance) ||
             separated(min.y, max.y, other.min.y, other.max.y, tolerance));
}

double Box2d::distance(const Point2d& p) const {
    if (isUnset()) {
        return 0;
    }
    // At most one side per axis is exceeded, so dx and dy are the legs of a right triangle to the
    // nearest border point. For the unit box and (4, 5) they are 3 and 4, giving 5.
    const double dx = outside(p.x, min.x, max.x);
    const double dy = outside(p.y, min.y, max.y);
    return std::sqrt(dx * dx + dy * dy);
}

double Box2d::distance(const Box2d& other) const {
    const double dx = xRange(*this).distance(xRange(other));
    const double dy = yRange(*this).distance(yRange(other));
    return std::sqrt(dx * dx + dy * dy);
}

int Box2d::classifySegment(const Point2d& p, const Point2d& q) const {
    const int a = outcode(p);
    const int b = outcode(q);
    // A shared bit means both ends lie beyond the same side, so the segment cannot reach the box.
    if (a & b) {
        return 0;
    }
    if (a == 0 && b == 0) {
        return 1;
    }
    if (a == 0 || b == 0) {
        return 2;
    }
    // Both codes are nonzero and share no bit here, so 3 (1 | 2) means one end is left, the other
    // right, and neither is above or below. In the unit box, (-1, 0.5) and (2, 0.5) have codes 1
    // and 2. The value 12 (4 | 8) is the same case for y.
    if ((a | b) == 3 || (a | b) == 12) {
        return 3;
    }
    // A corner may be cut or missed. For the unit box, (-1, 0.5) and (0.5, 2) have codes 1 and 8,
    // which do not settle it.
    return 4;
}

// --- Box3d ---

void Box3d::extend(double x, double y, double z) {
    if (isUnset()) {
        return;
    }
    min = {std::min(min.x, x), std::min(min.y, y), std::min(min.z, z)};
    max = {std::max(max.x, x), std::max(max.y, y), std::max(max.z, z)};
}

void Box3d::unite(const Box3d& other) {
    if (other.isUnset()) {
        setUnset();
    } else if (!isUnset()) {
        min = {std::min(min.x, other.min.x), std::min(min.y, other.min.y), std::min(min.z, other.min.z)};
        max = {std::max(max.x, other.max.x), std::max(max.y, other.max.y), std::max(max.z, other.max.z)};
    }
}

void Box3d::intersect(const Box3d& other) {
    if (other.isUnset()) {
        return;
    }
    if (isUnset()) {
        *this = other;
        return;
    }
    min = {std::max(min.x, other.min.x), std::max(min.y, other.min.y), std::max(min.z, other.min.z)};
    max = {std::min(max.x, other.max.x), std::min(max.y, other.max.y), std::min(max.z, other.max.z)};
}

Box3d Box3d::intersectWithin(const Box3d& other, double tolerance) const {
    if (isUnset()) {
        return other;
    }
    if (other.isUnset()) {
        return *this;
    }
    // The unset cases are handled above for the whole box, because the unset state is decided by x
    // alone and the y and z ranges could not show it reliably.
    const Interval x = xRange(*this).intersectWithin(xRange(other), tolerance);
    const Interval y = yRange(*this).intersectWithin(yRange(other), tolerance);
    const Interval z = zRange(*this).intersectWithin(zRange(other), tolerance);
    return fromMinMax({x.lo, y.lo, z.lo}, {x.hi, y.hi, z.hi});
}

bool Box3d::contains(const Box3d& other, double tolerance) const {
    if (isUnset()) {
        return true;
    }
    if (other.isUnset()) {
        return false;
    }
    return other.min.x >= min.x - tolerance && other.max.x <= max.x + tolerance &&
           other.min.y >= min.y - tolerance && other.max.y <= max.y + tolerance &&
           other.min.z >= min.z - tolerance && other.max.z <= max.z + tolerance;
}

bool Box3d::intersects(const Box3d& other, double tolerance) const {
    if (isUnset() || other.isUnset()) {
        return true;
    }
    return !(separated(min.x, max.x, other.min.x, other.max.x, tolerance) ||
             separated(min.y, max.y, other.min.y, other.max.y, tolerance) ||
             separated(min.z, max.z, other.min.z, other.max.z, tolerance));
}

void Box3d::inflate(double d) {
    if (isUnset()) {
        return;
    }
    // A negative d shrinks the box, and shrinking x by more than half its width makes it unset:
    // the unit box with d = -0.6 ends with min.x = 0.6 above max.x = 0.4.
    min -= Vector3d(d, d, d);
    max += Vector3d(d, d, d);
}

// Leaves out the square root, which is enough for comparing distances; distance() takes the root
// of this value.
double Box3d::distanceSquared(const Point3d& p) const {
    if (isUnset()) {
        return 0;
    }
    const double dx = outside(p.x, min.x, max.x);
    const double dy = outside(p.y, min.y, max.y);
    const double dz = outside(p.z, min.z, max.z);
    return dx * dx + dy * dy + dz * dz;
}

double Box3d::distance(const Box3d& other) const {
    const double dx = xRange(*this).distance(xRange(other));
    const double dy = yRange(*this).distance(yRange(other));
    const double dz = zRange(*this).distance(zRange(other));
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

namespace {

// Evaluates measure at the eight corners and returns the range of the values. That covers the
// whole box only for a measure that varies linearly with position, whose extremes fall on corners;
// a curved measure could peak inside.
template <class Measure>
Interval cornerRange(const Box3d& box, Measure measure) {
    Interval range;
    if (box.isUnset()) {
        return range;
    }
    // set() turns the unset interval into a single value; without it the extend() calls below
    // would be ignored.
    range.set(measure(box.corner(0)));
    for (int i = 1; i < 8; ++i) {
        range.extend(measure(box.corner(i)));
    }
    return range;
}

}  // namespace

Interval Box3d::parameterRange(const Line3d& line) const {
    return cornerRange(*this, [&](const Point3d& p) { return line.parameterOf(p); });
}

Interval Box3d::parameterRange(const Plane3d& plane) const {
    return cornerRange(*this, [&](const Point3d& p) { return plane.signedDistance(p); });
}

Box3d Box3d::projectOntoPlane(const Plane3d& plane) const {
    if (isUnset()) {
        return *this;
    }
    // The result is again axis-aligned, so for a tilted plane it also covers space off the plane.
    // The unit box projected onto z = 5 gives the flat box from (0, 0, 5) to (1, 1, 5).
    Box3d result(plane.projectPoint(corner(0)));
    for (int i = 1; i < 8; ++i) {
        result.extend(plane.projectPoint(corner(i)));
    }
    return result;
}

}  // namespace omLinear
