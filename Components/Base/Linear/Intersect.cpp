/*
 * Solves for where rays, segments, lines, planes, boxes and cylinders meet, answering with
 * parameters along a ray or with a point and a flag. Line against plane is the shared step:
 * closest points, plane pairs and triples, the 3D box and the cylinder caps all reduce to it,
 * while the cylinder walls go through the quadratic solver. A ray's parameter counts in lengths of
 * its direction vector but a line's is plain distance, so points found on a line are converted
 * back through the ray. No state is kept between calls.
 */
#include "Base/Linear/Intersect.h"

#include <algorithm>
#include <cmath>

#include "Base/Linear/Affine3.h"

namespace omLinear {

int solveQuadratic(double a, double b, double c, double roots[2]) {
    if (std::fabs(a) < kEpsilon) {
        if (std::fabs(b) < kEpsilon) {
            return 0;
        }
        roots[0] = -c / b;
        return 1;
    }
    const double h = b / (2 * a);
    // q is b^2/(4a), the divisor of k below, so a negligible value has to take its own branch
    // first.
    const double q = h * a * h;
    if (std::fabs(q) < kEpsilon) {
        // No linear term to speak of: t^2 = -c/a.
        if (std::fabs(c) < kEpsilon) {
            roots[0] = roots[1] = 0;
            return 2;
        }
        if (!(c <= 0)) {  // c > 0 or NaN
            return 0;
        }
        const double r = std::sqrt(-c / a);
        roots[0] = -r;
        roots[1] = r;
        return 2;
    }
    // With k = 4ac/b^2 the roots are -h(1 +- sqrt(1 - k)); the one of smaller magnitude comes from
    // the product of the roots (c/a) instead, which avoids the cancellation.
    const double k = c / q;
    const double e = 1 - k;
    if (e < 0) {
        return 0;
    }
    const double s = std::sqrt(e);
    // 1 + s adds two non-negative terms, so nothing cancels in either root. For t^2 - 5t + 6, h =
    // -2.5, k = 0.96 and s = 0.2, giving r0 = 3 and r1 = 2, which are then stored in ascending
    // order.
    const double r0 = -h * (1 + s);
    const double r1 = k * h / -(1 + s);
    roots[0] = r0 < r1 ? r0 : r1;
    roots[1] = r0 < r1 ? r1 : r0;
    return 2;
}

bool Ray2d::intersect(const Ray2d& other, double& t, double& s, bool& withinBoth) const {
    const double e = cross(direction, other.direction);
    if (std::fabs(e) < kEpsilon) {
        t = s = 0;
        withinBoth = false;
        return false;
    }
    const Vector2d w = origin - other.origin;
    // Crossing both sides of origin + t*d = other.origin + s*d' with d' removes s, and crossing
    // them with d removes t, so both parameters share the divisor e.
    t = cross(other.direction, w) / e;
    s = cross(direction, w) / e;
    withinBoth = 0 <= t && t <= 1 && 0 <= s && s <= 1;
    return true;
}

bool intersectRaySegment(const Point2d& origin, const Vector2d& direction, const Point2d& start,
                         const Point2d& end, double& t, double& s, bool& single) {
    single = false;
    if (direction.length() < kEpsilon || start.equals(end, kEpsilon)) {
        return false;
    }
    const Vector2d e = end - start;
    const Vector2d w = origin - start;
    const double u = cross(direction, e);
    const double v = cross(e, w);
    single = true;
    if (std::fabs(u) >= kEpsilon) {
        t = v / u;
        s = cross(direction, w) / u;
        // t has no upper limit because the ray is endless, while s must stay on the segment.
        return t >= 0 && s >= 0 && s <= 1;
    }
    if (std::fabs(v) >= kEpsilon) {  // parallel, beside the ray's line
        t = s = 0;
        return false;
    }
    // On the ray's line: a and b are the ray parameters of start and end.
    const Ray2d ray(origin, direction);
    const double a = ray.parameterOf(start);
    const double b = ray.parameterOf(end);
    const bool aNearZero = std::fabs(a) < kEpsilon;
    const bool bNearZero = std::fabs(b) < kEpsilon;
    // The two touching cases come before the test for lying behind, since an end within kEpsilon
    // of the origin may carry a slightly negative parameter and would be rejected there.
    if (aNearZero && b < 0) {  // starts at the origin and runs backwards
        t = s = 0;
        return true;
    }
    if (bNearZero && a < 0) {  // ends at the origin
        t = 0;
        s = 1;
        return true;
    }
    if (bNearZero) {
        single = false;
        return true;
    }
    // single stays true here, meaning no stretch was found; t and s are left unwritten.
    if (a < 0 && b < 0) {  // wholly behind the origin
        return false;
    }
    // At least one end lies ahead, so a stretch is shared. With a = -1 and b = 2 the origin is
    // inside the segment and the ray covers it from 0 to 2.
    single = false;
    return true;
}

bool intersectSegments(const Point2d& a0, const Point2d& a1, const Point2d& b0, const Point2d& b1, double& t,
                       Point2d& point, bool& single, double tolerance) {
    t = -1;
    single = false;
    const Point3d pa0(a0), pa1(a1), pb0(b0), pb1(b1);
    const Ray3d rayA(pa0, pa1);
    const Ray3d rayB(pb0, pb1);
    const Line3d lineA(rayA);
    const Line3d lineB(rayB);
    if (!lineA.isValid() || !lineB.isValid()) {
        return false;
    }
    double tb0 = 0, tb1 = 0;
    const Point3d onA0 = rayA.closestPoint(pb0, tb0);
    const Point3d onA1 = rayA.closestPoint(pb1, tb1);
    const double toleranceSquared = tolerance * tolerance;
    // Both ends of b must lie near a's line; one alone can also happen when the segments cross or
    // touch at an angle.
    if (distanceSquared(pb0, onA0) < toleranceSquared && distanceSquared(pb1, onA1) < toleranceSquared) {
        // Collinear: the overlap of b's parameter span on a with [0, 1]; touching ends do not count.
        Interval span;
        span.set(tb0);
        span.extend(tb1);
        if (!span.intersects(Interval(0, 1), 0)) {
            return false;
        }
        // With a from (0, 0) to (10, 0) and b from (15, 0) to (4, 0), the span is 0.4 to 1.5 and
        // the overlap 0.4 to 1, so t = 0.4 while single stays false and point is not written.
        const double lo = std::max(span.lo, 0.0);
        const double hi = std::min(span.hi, 1.0);
        // The parameter gap alone does not prove a point: 0.0005 of a segment 10000 long is still
        // 5 units, so the distance is checked as well.
        if (hi - lo < 0.001) {
            const Point3d p = rayA.pointAt(lo);
            const Point3d q = rayA.pointAt(hi);
            if (p.equals(q, tolerance)) {
                single = true;
                point = {p.x, p.y};
            }
        }
        t = lo;
        return true;
    }
    bool found = false;
    const Point3d x = closestPointToLine(lineA, lineB, found, kSinAngleToleranceSquared);
    single = found;
    if (!found) {
        return false;
    }
    point = {x.x, x.y};
    // Measured on the rays, not the lines, because only there do 0 and 1 mark the segment's ends.
    const double o = rayA.parameterOf(x);
    const double r = rayB.parameterOf(x);
    // A parameter just outside [0, 1] still counts when the point is within the tolerance of that end.
    auto accepts = [&](double p, const Point2d& start, const Point2d& end) {
        return (0 <= p && p <= 1) || (p < 0 && point.equals(start, tolerance)) ||
               (p > 1 && point.equals(end, tolerance));
    };
    if (accepts(o, a0, a1) && accepts(r, b0, b1)) {
        // t is not clamped, so a crossing accepted through the end tolerance can return a value
        // slightly below 0 or above 1.
        t = o;
        return true;
    }
    return false;
}

bool rayHitsBox(const Point2d& origin, const Vector2d& direction, const Box2d& box, double tMin,
                double tMax) {
    if (box.isUnset()) {
        return true;
    }
    // A direction negligible on both axes bounds neither: the ray is then the point test of its origin.
    double tNear = -INFINITY;
    double tFar = INFINITY;
    double nearOf[2] = {0, 0}, farOf[2] = {0, 0};
    bool bounded[2] = {false, false};
    const double o[2] = {origin.x, origin.y};
    const double dir[2] = {direction.x, direction.y};
    const double lo[2] = {box.min.x, box.min.y};
    const double hi[2] = {box.max.x, box.max.y};
    for (int axis = 0; axis < 2; ++axis) {
        if (std::fabs(dir[axis]) < kEpsilon) {
            // A ray that does not move along this axis stays in the slab or outside it for every
            // t, so its origin decides.
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) {
                return false;
            }
            continue;
        }
        const double inv = 1 / dir[axis];
        double n = (lo[axis] - o[axis]) * inv;
        double f = (hi[axis] - o[axis]) * inv;
        // Going in the negative direction, the high side is reached first. For a slab 0 to 10,
        // origin 20 and direction -5, n = 4 and f = 2, which swap to entry 2 and exit 4.
        if (inv < 0) {
            std::swap(n, f);
        }
        nearOf[axis] = n;
        farOf[axis] = f;
        bounded[axis] = true;
        tNear = std::max(tNear, n);
        tFar = std::min(tFar, f);
    }
    // Leaving one slab before entering the other means the box is missed; equal values, a pass
    // through a corner, go on to the range test.
    if (bounded[0] && bounded[1] && (nearOf[0] > farOf[1] || nearOf[1] > farOf[0])) {
        return false;
    }
    // The comparisons are strict, so a box first reached exactly at tMax, or left exactly at tMin,
    // is no hit.
    return tMax > tNear && tFar > tMin;
}

Point3d intersectLinePlane(const Line3d& line, const Plane3d& plane, bool& hit, double tolerance) {
    const double den = dot(line.direction, plane.normal);
    if (std::fabs(den) < tolerance) {
        hit = false;
        return line.origin;
    }
    // Puts the line into normal.x + d = 0 and solves for t. For the plane z = 5 and a line rising
    // from z = 1, t = -(1 - 5) / 1 = 4.
    const double t = -(dot(plane.normal, Vector3d(line.origin)) + plane.d()) / den;
    hit = true;
    return line.pointAt(t);
}

Point3d closestPointToLine(const Line3d& a, const Line3d& b, bool& found, double tolerance) {
    const Vector3d p = cross(a.direction, b.direction);
    // For unit directions this is the squared sine of the angle between the lines, so the
    // tolerance must be a squared sine too.
    if (p.lengthSquared() < tolerance) {
        found = false;
        return a.origin;
    }
    // The plane through line a that holds the common perpendicular.
    const Plane3d plane(a.origin, UnitVector3d(cross(p, a.direction)));
    bool hit = false;
    // hit is not consulted: the divisor in the call below equals the sine of the angle, whose
    // square has just passed the tolerance, so for tolerances below 1 it passes as well.
    found = true;
    return intersectLinePlane(b, plane, hit, tolerance);
}

Line3d intersectPlanes(const Plane3d& a, const Plane3d& b, bool& found) {
    const UnitVector3d direction(cross(a.normal, b.normal));
    if (!direction.isValid()) {
        found = false;
        // Only a filler built from plane a, with no relation to the intersection; found tells the
        // caller to ignore it.
        return Line3d(a.point, a.normal);
    }
    // a's normal without its b component runs within plane b towards plane a.
    const Vector3d g = a.normal.vector() - dot(a.normal, b.normal) * b.normal.vector();
    const Point3d origin = intersectLinePlane(Line3d(b.point, g), a, found, kEpsilonSquared);
    return Line3d(origin, direction);
}

void intersectThreePlanes(const Plane3d& a, const Plane3d& b, const Plane3d& c, Point3d& point, bool& found) {
    const Line3d line = intersectPlanes(a, b, found);
    if (found) {
        // If the common line runs parallel to c, found becomes false, yet point is still
        // overwritten with that line's origin.
        point = intersectLinePlane(line, c, found, kSinAngleToleranceSquared);
    }
}

// Intersects the ray's whole line with the six face planes and keeps the hits lying on the box, so
// the range can include negative parameters.
Interval intersectRayBox(const Ray3d& ray, const Box3d& box) {
    Interval result;
    if (box.isUnset()) {
        return result;
    }
    const Line3d line(ray);
    const UnitVector3d* axes[3] = {&UnitVector3d::xAxis, &UnitVector3d::yAxis, &UnitVector3d::zAxis};
    int records = 0;
    for (const Point3d& through : {box.min, box.max}) {
        for (const UnitVector3d* axis : axes) {
            bool hit = false;
            const Point3d p =
                intersectLinePlane(line, Plane3d(through, *axis), hit, kSinAngleToleranceSquared);
            if (!hit || !box.contains(p, kEpsilon)) {
                continue;
            }
            // With direction (2, 0, 0) from x = -2 and a box from x = 0 to 4, this gives 1 and 3,
            // where the line's own distances would be 2 and 6.
            const double t = ray.parameterOf(p);
            if (records++ == 0) {
                result.set(t);
            } else {
                result.extend(t);
            }
        }
    }
    // A line through the box meets at least two face planes on it, and one touching an edge meets
    // two at the same parameter, so a lone hit counts as a miss.
    if (records < 2) {
        result.setUnset();
    }
    return result;
}

int intersectRayCylinder(const Ray3d& ray, const Line3d& axis, double radius, double roots[2]) {
    // Move the axis onto the z axis; a rigid map keeps ray parameters.
    Affine3d m;
    m.rotateBetween(axis.direction, UnitVector3d::zAxis);
    m.translate(-Vector3d(axis.origin));
    const Ray3d r = m.transformRay(ray);
    const Vector3d o(r.origin);
    const Vector3d& d = r.direction;
    double t[2];
    const int n = solveQuadratic(d.x * d.x + d.y * d.y, 2 * (o.x * d.x + o.y * d.y),
                                 o.x * o.x + o.y * o.y - radius * radius, t);
    // A single root comes from the solver's linear case, a ray practically parallel to the axis,
    // and is dropped along with no root.
    if (n != 2) {
        return 0;
    }
    roots[0] = t[0];
    if (std::fabs(t[1] - t[0]) < kEpsilon) {
        return 1;
    }
    roots[1] = t[1];
    return 2;
}

// Collects wall hits between the caps and cap hits within the radius; their extent is the range
// inside, because the solid is convex. A ray along z misses the walls and relies on the caps: from
// z = -5 with direction (0, 0, 5) and height 10 it gives 1 to 3.
Interval intersectRayCylinderZ(const Ray3d& ray, double radius, double height) {
    Interval result;
    auto include = [&result](double t) {
        if (result.isUnset()) {
            result.set(t);
        } else {
            result.extend(t);
        }
    };
    const Vector3d o(ray.origin);
    const Vector3d& d = ray.direction;
    double t[2];
    // In x and y alone, for radius 5, origin (-10, 3) and direction (1, 0), the equation is t^2 -
    // 20t + 84 = 0 with roots 6 and 14.
    if (solveQuadratic(d.x * d.x + d.y * d.y, 2 * (o.x * d.x + o.y * d.y),
                       o.x * o.x + o.y * o.y - radius * radius, t) == 2) {
        for (double root : t) {
            const double z = o.z + d.z * root;
            if (0 <= z && z <= height) {
                include(root);
            }
        }
    }
    const Line3d line(ray);
    const Point3d centres[2] = {Point3d::origin, Point3d(0, 0, height)};
    for (const Point3d& centre : centres) {
        bool hit = false;
        const Point3d p =
            intersectLinePlane(line, Plane3d(centre, UnitVector3d::zAxis), hit, kSinAngleToleranceSquared);
        if (hit && distanceSquared(p, centre) <= radius * radius) {
            include(ray.parameterOf(p));
        }
    }
    return result;
}

}  // namespace omLinear
