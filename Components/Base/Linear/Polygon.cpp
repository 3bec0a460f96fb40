/*
 * Works out centroids, frame coordinates, collinearity, circumcentres and triangle-box overlap
 * from cross and dot products alone, with no angles or square roots. Functions that divide first
 * test the divisor or the collinearity behind it and return false on degenerate input. The 3D
 * circumcentre relies on the collinearity test for this, and the overlap test shares one helper
 * among its three edges.
 */
#include "Base/Linear/Polygon.h"

#include <algorithm>

namespace omLinear {

bool polygonCentroid(int count, const Point2d* points, Point2d& centroid) {
    centroid = {0, 0};
    double area = 0, cx = 0, cy = 0;
    for (int i = 0; i < count; ++i) {
        const Point2d& p = points[i];
        // The index wraps so that the last point joins the first; a count of 0 never enters the
        // loop and ends with area 0.
        const Point2d& q = points[(i + 1) % count];
        const double k = p.x * q.y - q.x * p.y;
        cx += (p.x + q.x) * k;
        cy += (p.y + q.y) * k;
        area += k * 0.5;
    }
    if (area == 0) {
        return false;
    }
    // Clockwise input makes both the sums and the area negative, so the signs cancel. For the
    // square (0, 0), (2, 0), (2, 2), (0, 2), cx = 24 and area = 4, giving x = 1.
    centroid = {cx / (6 * area), cy / (6 * area)};
    return true;
}

bool decompose(const Vector2d& a, const Vector2d& b, const Vector2d& v, double& s, double& t) {
    const double det = cross(a, b);
    if (std::fabs(det) < kEpsilon) {
        return false;
    }
    // Cramer's rule: with a = (2, 0), b = (0, 4) and v = (4, 2), det = 8, s = 16 / 8 = 2 and t = 4
    // / 8 = 0.5.
    s = cross(v, b) / det;
    t = cross(a, v) / det;
    return true;
}

bool frameCoordinates(const Point2d& a, const Point2d& b, const Point2d& origin, const Point2d& point,
                      double& s, double& t) {
    return decompose(a - origin, b - origin, point - origin, s, t);
}

bool areCollinear(const Point3d& a, const Point3d& b, const Point3d& c, double tolerance) {
    if (a.equals(b, tolerance) || a.equals(c, tolerance) || b.equals(c, tolerance)) {
        return true;
    }
    const double sAB = distanceSquared(a, b);
    const double sAC = distanceSquared(a, c);
    const double sBC = distanceSquared(b, c);
    // The longest side P-Q and the third point R; ties prefer (a, b), then (a, c).
    const Point3d *p = &a, *q = &b, *r = &c;
    if (sBC > std::max(sAB, sAC)) {
        p = &b;
        q = &c;
        r = &a;
    } else if (sAB < sAC) {
        q = &c;
        r = &b;
    }
    const Vector3d side = *q - *p;
    const double f = side.lengthSquared();
    const Vector3d w = *r - midpoint(*p, *q);
    const double g = dot(side, w);
    // distance(R, line PQ) <= tolerance * |PQ|, without square roots.
    const double tf = tolerance * f;
    // w.lengthSquared() * f - g * g is the squared distance from the line times f. For side (10,
    // 0, 0) and R = (4, 1, 0), w = (-1, 1, 0), so a tolerance of 0.05 compares 100 + 25 with 200
    // and fails.
    return g * g + tf * tf >= w.lengthSquared() * f;
}

bool circumcenter(const Point2d& a, const Point2d& b, const Point2d& c, Point2d& centre, double tolerance) {
    const Vector2d u = b - a;
    const Vector2d v = c - a;
    // f is four times the signed triangle area, so the tolerance here is an absolute area, unlike
    // the side-relative one of the 3D overload.
    const double f = 2 * cross(u, v);
    if (std::fabs(f) < tolerance) {
        return false;
    }
    const double h = u.lengthSquared();
    const double l = v.lengthSquared();
    centre = {a.x + (h * v.y - l * u.y) / f, a.y + (l * u.x - h * v.x) / f};
    return true;
}

bool circumcenter(const Point3d& a, const Point3d& b, const Point3d& c, Point3d& centre, double tolerance) {
    if (areCollinear(a, b, c, tolerance)) {
        return false;
    }
    const double dA = dot(b - a, c - a);
    const double dB = dot(a - b, c - b);
    const double dC = dot(a - c, b - c);
    // Barycentric weights of the centre, which need no plane or normal. With a right angle at a,
    // dA and wa are 0 and wb equals wc, putting the centre midway between b and c.
    const double wa = dA * (dB + dC);
    const double wb = dB * (dA + dC);
    const double wc = dC * (dA + dB);
    centre = (wa * a + wb * b + wc * c) / (2 * (dA * dB + dB * dC + dC * dA));
    return true;
}

namespace {

// Projection of p on the normal of edge e, against the box radius on that axis.
bool separatedOnEdgeNormal(const Vector2f& e, const Point2f& p, const Point2f& q, const Vector2f& halfSize) {
    const float pp = e.y * p.x - e.x * p.y;
    const float pq = e.y * q.x - e.x * q.y;
    const float radius = float(double(std::fabs(e.x)) * halfSize.y + double(std::fabs(e.y)) * halfSize.x);
    // Strict comparisons let touching count as overlap, and a zero-length edge gives 0 throughout,
    // so it never separates.
    return std::min(pp, pq) > radius || std::max(pp, pq) < -radius;
}

}  // namespace

bool triangleOverlapsBox(const Point2f& centre, const Vector2f& halfSize, const Point2f& p, const Point2f& q,
                         const Point2f& r) {
    const Vector2f offset(centre.x, centre.y);
    // With the box centred on the origin, its projection on any axis is symmetric and a single
    // radius describes it.
    const Point2f p0 = p - offset, p1 = q - offset, p2 = r - offset;
    if (std::min({p0.x, p1.x, p2.x}) > halfSize.x || std::max({p0.x, p1.x, p2.x}) < -halfSize.x) {
        return false;
    }
    if (std::min({p0.y, p1.y, p2.y}) > halfSize.y || std::max({p0.y, p1.y, p2.y}) < -halfSize.y) {
        return false;
    }
    // Each edge's own two vertices project alike, so one of them and the opposite vertex suffice.
    if (separatedOnEdgeNormal(p1 - p0, p1, p2, halfSize) ||
        separatedOnEdgeNormal(p0 - p2, p1, p2, halfSize) ||
        separatedOnEdgeNormal(p2 - p1, p0, p1, halfSize)) {
        return false;
    }
    return true;
}

}  // namespace omLinear
