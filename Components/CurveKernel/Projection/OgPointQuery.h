#pragma once
// Queries relating points to splines and curves: the parameter at which a point lies on a spline or
// curve within a tolerance, the feet of the perpendiculars from a point to one span, a common tangent of
// two splines, the orientation of closed planar outlines in space, and two line queries.
struct og_spline;
struct og_curve;
struct og_conic_info;

// Point parameter queries: 1 found (t written), 0 not; status 0 unless stated.
int og_curve_point_parameter(og_curve* curve, const double* P, double* t, double tol, int* status);
int og_spline_point_parameter(og_spline* spline, const double* P, double tol, double* t, int* status);
// On the degree-1 span at node0; tol2 is a squared distance.
int og_line_point_parameter(og_spline* spline, const double* P, double* t, double tol2);
// On the one span from node0, through the Bernstein roots of the offset along the chord.
int og_bezier_point_parameter(og_spline* spline, const double* P, double* t, double tol2);
// On a quadratic span; info (may be null) is refilled when it belongs to another spline or span. status 1
// for a span that is not quadratic.
int og_conic_point_parameter(og_spline* spline, og_conic_info* info, const double* P, double* t, double tol,
                             int* status);
// 1 when P lies within the squared distance tol2 of the box of the current span's control points.
int og_span_near_point(og_spline* spline, const double* P, double tol2);

// Parameters of the single span in [range[0], range[1]] where (S(t) - P) . S'(t) = 0 (in the span's own
// parameter; fractions of the domain for a procedural definition), increasing, at most 99.
int og_segment_distance_extrema(const double* P, og_spline* spline, const double* range, double* out);
constexpr int OG_EXTREMA_MAX = 99;

// The kept state of a common-tangent search: the spline forms written before the run, and the view
// direction of 3-D splines (the caller's).
struct og_tangent_record {
    int form1, form2;
    double view[3];
};
// Newton iteration for a line touching both splines: s and t updated; 0 converged, 1 not, -1 error.
int og_curves_closest_points(og_spline* S1, double* s, og_spline* S2, double* t, og_tangent_record* record);

// u, v: an orthonormal basis of the plane with the 3-D normal n.
void og_plane_basis(const double* n, double* u, double* v);
// The area of the spline's control polygon projected to (u, v): 0, or -1 (weight <= 0, no nodes).
int og_spline_signed_area(og_spline* spline, const double* u, const double* v, double* area);
// 1, -1 or 0: the turning sense about n of a 3-D spline or curve; 0 otherwise.
int og_spline_orientation(og_spline* spline, const double* n);
int og_curve_orientation(og_curve* curve, const double* n);

double og_point_line_distance_n(const double* P, const double* A, const double* D, int dim);
// Closest points of the lines A + s u and B + s v (unit u, v): 1 parallel, 0 otherwise.
int og_line_line_closest(const double* A, const double* u, const double* B, const double* v, double* dist,
                         double* P1, double* P2, int dim);
