#pragma once
// omLinear intersection routines and the quadratic solver they rest on. Degenerate and parallel
// input is reported through the result and flags, with the tolerances of Tolerances.h.

#include "Base/Linear/Box.h"
#include "Base/Linear/RayLinePlane.h"

namespace omLinear {

// Real roots of a*t^2 + b*t + c = 0 in ascending order, computed without cancellation; returns 0, 1
// (a linear equation) or 2 (a double root counts twice).
int solveQuadratic(double a, double b, double c, double roots[2]);

// The ray origin + t*direction against the segment from start (s = 0) to end (s = 1). single is true
// when the answer is one point or none, false when the segment lies along the ray over a stretch
// (t and s are then not written).
bool intersectRaySegment(const Point2d& origin, const Vector2d& direction, const Point2d& start,
                         const Point2d& end, double& t, double& s, bool& single);

// Segment a0-a1 against b0-b1; t is the parameter on the first segment. Collinear overlaps give the
// start of the overlap (single only when it shrinks to a point); crossings just beyond an end point
// count when within the tolerance of it.
bool intersectSegments(const Point2d& a0, const Point2d& a1, const Point2d& b0, const Point2d& b1, double& t,
                       Point2d& point, bool& single, double tolerance);

// Slab test on the open parameter range (tMin, tMax); every ray hits an unset box.
bool rayHitsBox(const Point2d& origin, const Vector2d& direction, const Box2d& box, double tMin, double tMax);

// hit is false (and the line's origin returned) when |direction . normal| is below the tolerance.
Point3d intersectLinePlane(const Line3d& line, const Plane3d& plane, bool& hit, double tolerance);

// The point of b closest to line a (their crossing when they meet); found is false for parallel lines.
Point3d closestPointToLine(const Line3d& a, const Line3d& b, bool& found, double tolerance);

// The line common to both planes; found is false for parallel planes.
Line3d intersectPlanes(const Plane3d& a, const Plane3d& b, bool& found);

// The point common to three planes; point is not written when a and b are parallel.
void intersectThreePlanes(const Plane3d& a, const Plane3d& b, const Plane3d& c, Point3d& point, bool& found);

// The range of ray parameters inside the box; unset when the ray misses it (and for an unset box).
Interval intersectRayBox(const Ray3d& ray, const Box3d& box);

// Ray parameters where the ray meets the infinite cylinder: 0, 1 (tangent) or 2. A ray parallel to
// the axis reports none.
int intersectRayCylinder(const Ray3d& ray, const Line3d& axis, double radius, double roots[2]);

// The range of ray parameters inside the capped cylinder around the z axis from z = 0 to z = height;
// unset when the ray misses it.
Interval intersectRayCylinderZ(const Ray3d& ray, double radius, double height);

}  // namespace omLinear
