#pragma once
// Circular arcs and circles as exact rational splines of curve type OG_CIRCLE with separate weights
// (rat 1): one to four quadratic pieces of at most a quarter turn each, joined at double knots, or a
// whole circle of twelve quartic pieces with a nearly uniform parameter. Each quadratic piece runs from
// its start through its shoulder (the meeting point of the end tangents, weight cos of half the piece's
// angle) to its end; the knots grow by each piece's chord-length estimate, so the parameter follows arc
// length. Also the circle through three points, the meeting point of two lines, and the helpers shared
// with the conic constructors: the shoulder of a circular piece, a conic span's chord length and the
// filling of a new spline's node list in order.
//
// Points are dim coordinates (2 or 3; in 2-D the third coordinate counts as 0); plane normals are always
// three. Status words (null allowed) are 0 on success.
struct og_curve;
struct og_spline;

// The error raised when a circular piece's shoulder falls on its centre.
constexpr int OG_ERROR_ARC_SHOULDER = 1141;

// Chord length of the conic span (P0, S with weight w, P2) through its midpoint.
double og_conic_chord_length(const double* P0, const double* S, const double* P2, double w, int dim);
// Shoulder S and weight w of the circular piece from P0 to P2 about C (3-D). 0 found; 1 not: a
// degenerate piece (nothing written), or a shoulder on the centre (w = 1, status 1, error raised).
int og_circle_arc_shoulder(const double* P0, const double* P2, const double* C, double* S, double* w, int* status);
// node0 (and the nodes left of it) get a new knot t0, node0 the point P and, when rational, weight w;
// node becomes node0.
void og_spline_start_nodes(og_spline* spline, double t0, const double* P, double w);
// node moves on and gets a new knot *t (null: the previous node's knot, raising its multiplicity), the
// point P and, when rational, weight w.
void og_spline_next_node(og_spline* spline, const double* t, const double* P, double w);

// The midpoint of the closest points of the lines P1 + s D1 and P2 + t D2 (unit directions) into out; 1
// when they meet within the point tolerance, 0 when not or parallel.
int og_line_intersection(const double* P1, const double* D1, const double* P2, const double* D2, double* out, int n);
// Centre (dim coordinates), radius and unit normal (p1 - p2) x (p3 - p2) of the circle through the
// points. 0; 1 or 2 a chord without a bisector (centre p1); 3 collinear or coincident points; 4 the
// bisectors do not meet; -1 a dimension other than 2 and 3.
int og_circle_through_points(const double* p1, const double* p2, const double* p3, int dim, double* centre,
                             double* radius, double* normal);

// The arc from P0 to P1 about C, clockwise seen from the tip of N. Status 1 dimension, 2 no direction
// (null), 3 a shoulder failed (the spline is still answered).
og_spline* og_arc_from_center(const double* P0, const double* P1, const double* C, const double* N, double R,
                              int dim, int* status);
// The arc from p1 through p2 to p3. Status 1 dimension, 2 no circle, else as og_arc_from_center.
og_spline* og_arc_through_points(const double* p1, const double* p2, const double* p3, int dim, int* status);
// The arc from angle a0 to a1 (radians) about C, measured from the direction of ref: in 2-D either way
// round, in 3-D counter-clockwise about N. A sweep within the point tolerance of a full turn is a whole
// circle. Null for a radius below 1e-6, a sweep too small (or negative in 3-D), or another dimension.
og_spline* og_arc_by_angles(const double* C, const double* N, double R, const double* ref, double a0, double a1,
                            int dim);
og_spline* og_arc_by_angles_2d(const double* C, double R, const double* ref, double a0, double a1);
og_spline* og_arc_by_angles_3d(const double* C, const double* N, double R, const double* ref, double a0, double a1);
// The arc through the points as a new curve; null when the arc's status is positive (a failed shoulder
// included) or there is no arc.
og_curve* og_arc_curve_through_points(const double* p1, const double* p2, const double* p3, int dim, int* status);
// The arc by angles as a new curve; null when there is no arc.
og_curve* og_arc_curve_by_angles(const double* C, const double* N, double R, const double* ref, double a0,
                                 double a1, int dim);
// The arc through the points as a figure: kind 1 closes it by its chord, kind 2 by two radii, other kinds
// leave it open (also when p1 and p3 lie within 1e-6). Null as the arc curve; status 4 when the centre
// cannot be found again for kind 2. The form is left undetermined.
og_curve* og_arc_figure_through_points(const double* p1, const double* p2, const double* p3, int kind, int dim,
                                       int* status);
// The closed circle through the points in four quarter pieces from p1. Status 1 dimension, 2 no
// circle, 3 a shoulder failed.
og_spline* og_circle_closed_through_points(const double* p1, const double* p2, const double* p3, int dim,
                                           int* status);
// The closed circle of radius R about C in the plane of N (2-D: the plane itself). Status 1 radius at
// most 1e-6, 2 zero normal, 4 dimension, 3 the construction through three points failed.
og_spline* og_circle_from_center(const double* C, double R, const double* N, int dim, int* status);
// The circle through the points as twelve quartic pieces on [0, 1]. Status 1 dimension or a failed
// piece, 2 no circle, 3 no shape factor.
og_spline* og_circle_quartic(const double* p1, const double* p2, const double* p3, int dim, int* status);
// The five control points (Q: 5 x dim doubles) and weights of the quartic piece from A to B about C,
// reparametrised by the shape factor x (1: the degree elevation of the quadratic piece). 0, or 1 with
// status 1 for a degenerate piece.
int og_arc_quartic_piece(const double* A, const double* B, const double* C, double x, int dim, double* Q, double* w,
                         int* status);
// The shape factor of quartic pieces from half their angle; 1 with status 1 when degenerate.
double og_arc_shape_factor(double angle, int* status);
