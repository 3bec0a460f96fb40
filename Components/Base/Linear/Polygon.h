#pragma once
// omLinear fitting and classification on a handful of points: polygon centroid, coordinates in a
// triangle's frame, collinearity, circumcentres and the triangle-box overlap test. Degenerate input
// gives false.

#include "Base/Linear/Vector3.h"

namespace omLinear {

// Area-weighted centroid of the closed polygon; false (centroid (0, 0)) when its signed area is 0.
bool polygonCentroid(int count, const Point2d* points, Point2d& centroid);

// s and t with v = s*a + t*b; false (s and t not written) when a and b are parallel.
bool decompose(const Vector2d& a, const Vector2d& b, const Vector2d& v, double& s, double& t);

// s and t with point = origin + s*(a - origin) + t*(b - origin): the barycentric weights of a and b in
// the triangle (origin, a, b).
bool frameCoordinates(const Point2d& a, const Point2d& b, const Point2d& origin, const Point2d& point,
                      double& s, double& t);

// True when one point lies within tolerance * (longest side) of the line through the other two, or
// two of them coincide within the tolerance.
bool areCollinear(const Point3d& a, const Point3d& b, const Point3d& c, double tolerance);

// Centre of the circle through three points; false (centre not written) for collinear points.
bool circumcenter(const Point2d& a, const Point2d& b, const Point2d& c, Point2d& centre, double tolerance);
bool circumcenter(const Point3d& a, const Point3d& b, const Point3d& c, Point3d& centre, double tolerance);

// Separating-axis test of the triangle (p, q, r) against the box centre +- halfSize; touching counts.
bool triangleOverlapsBox(const Point2f& centre, const Vector2f& halfSize, const Point2f& p, const Point2f& q,
                         const Point2f& r);

}  // namespace omLinear
