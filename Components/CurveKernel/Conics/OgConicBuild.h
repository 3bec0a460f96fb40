#pragma once
// Exact conic arcs as splines: one quadratic span with separate weights (rat 1) running from P0 (weight
// 1) through its shoulder S (weight w) to P2 (weight 1); w < 1 is an ellipse, w = 1 a parabola, w > 1 a
// hyperbola. Ellipse arcs of up to four such spans, parabola and hyperbola arcs, the shoulder and weight
// helpers that fix a span from its ends, tangents and one more point, and the adaptive approximation of
// a parametric curve by conic spans. The shoulder of circular pieces, the chord length and the node
// filling these share with the circle constructors live in OgArc.h.
//
// Points are dim coordinates (2 or 3); status words (null allowed) are 0 on success.
struct og_curve;
struct og_spline;

// Errors raised through the error hook (geometry module) for degenerate shoulders: a plane conic
// (severity 2) and a spatial one (severity 3).
constexpr int OG_ERROR_CONIC_SHOULDER_2D = 1349;
constexpr int OG_ERROR_CONIC_SHOULDER_3D = 1375;

// The curve type of a conic span's middle weight: OG_ELLIPSE below 1 - 10 eps, OG_HYPERBOLA above
// 1 + 10 eps, else OG_PARABOLA.
int og_conic_weight_type(double w);

// A new conic span over [*t0, *t1]; t0 null means 0, t1 null means t0 plus the chord length. ctype < 0
// classifies by w.
og_spline* og_conic_arc(const double* P0, const double* S, const double* P2, double w, const double* t0,
                        const double* t1, int dim, int ctype);
// The conic span as a new curve; null when there is no span.
og_curve* og_conic_curve(const double* P0, const double* S, const double* P2, double w, const double* t0,
                         const double* t1, int dim, int ctype);
// The span of shape factor s = w / (1 + w) (0.5 the parabola) over [0, chord length].
og_spline* og_conic_arc_shape(const double* P0, const double* S, const double* P2, double s, int dim);
// The conic through P0 and P2 with shoulder S that passes through Q; null when P0, S and P2 span no plane.
og_spline* og_conic_arc_through_point(const double* P0, const double* S, const double* P2, const double* Q,
                                      int dim);
// For a quadratic rational span with end weights other than 1: end weights 1 and the middle weight
// w1 / sqrt(w0 w2), the same curve.
void og_conic_normalize_weights(og_spline* spline);

// The arc of C + cos(a) U + sin(a) V from a0 to a1 in one to four joined pieces of at most a quarter
// turn (a sweep beyond a full turn is cut to one); null for a sweep of at most 1e-10. Status 1 when a
// piece failed (it is left out).
og_spline* og_ellipse_arc(const double* C, const double* U, const double* V, double a0, double a1, int dim,
                          int* status);
// One piece of that arc: its ends, the meeting point of their tangents and its middle point.
og_spline* og_ellipse_arc_piece(const double* C, const double* U, const double* V, double a0, double a1,
                                int dim, int* status);
// A piece of at most 0.05 radians: cut from a wider piece at the parameters of its ends. Status 1 when
// those were not found.
og_spline* og_ellipse_arc_short(const double* C, const double* U, const double* V, double a0, double a1,
                                int dim, int* status);
// The arc of the ellipse with unit axes U, V and radii a, b from P0 to P2 (increasing angle; the whole
// ellipse when the two coincide).
og_spline* og_ellipse_arc_between_points(const double* C, const double* U, double a, const double* V,
                                         double b, const double* P0, const double* P2, int dim, int* status);
// The arc of p + s q + s^2 r for s from x0 to x1.
og_spline* og_parabola_arc(const double* p, const double* q, const double* r, double x0, double x1, int dim);
// The parabola with vertex Vx, tangent direction axis there and opening direction dir at focal length f,
// from P0 to P2 (measured along axis).
og_spline* og_parabola_arc_between_points(const double* Vx, const double* axis, const double* dir, double f,
                                          const double* P0, const double* P2, int dim);
// The arc of p + s q + sqrt(1 + s^2) r for s from x0 to x1.
og_spline* og_hyperbola_arc(const double* p, const double* q, const double* r, double x0, double x1, int dim);
// The branch C + s a U + sqrt(1 + s^2) b V from P0 to P2.
og_spline* og_hyperbola_arc_between_points(const double* C, const double* U, double a, const double* V,
                                           double b, const double* P0, const double* P2, int dim);

// Shoulder S and weight w of the plane conic from P0 (tangent T0) through Q to P2 (tangent T2): 1 when
// the tangents meet and give a weight in [0.01, 99]; 0 with the shoulder mirrored from the chord through
// Q (weight from the areas when in range, else 1), or on a degenerate chord (error raised).
int og_conic_shoulder_2d(const double* P0, const double* T0, const double* Q, const double* P2,
                         const double* T2, double* S, double* w, int* status);
// The same in space with the plane normal N: 1 when the tangents meet; 0 with the mirrored shoulder and
// weight 1 when not, status 3 and an error for a chord shorter than 1e-6.
int og_conic_shoulder_3d(const double* P0, const double* T0, const double* Q, const double* P2,
                         const double* T2, const double* N, double* S, double* w, int* status);
// The split of a conic between P and Q whose middle X should lie at ratio along R to the chord's midpoint
// (kind 1) or on the line from R through X (other kinds), with u the chord parameter: 1 when accepted,
// else 0 with ratio = u = 0.5. Points are 3-D.
int og_conic_mid_parameter(const double* P, const double* Q, int kind, const double* R, const double* X,
                           double tol, double* ratio, double* u);
// Shape factor s of the conic from P0 with shoulder S to P2 through Q, from the triangle areas: 1, or 0
// with s = 0.5 when Q does not lie properly inside the control triangle.
int og_conic_shape_from_areas(const double* P0, const double* S, const double* P2, const double* Q, double* s,
                              int dim);
// 1 when a >= 0, b > 0, c >= 0, or all three <= 0.
int og_same_sign3(double a, double b, double c);

// Point and tangent of a parametric curve at t: 0 on success.
using og_point_tangent_fn = int (*)(double t, void* user, double* P, double* T);
// Conic spans through the curve's points over [a, b], split in halves until each half fits; a > b runs
// backwards with the knots negated (domain [-a, -b]). Status 1 when an evaluation failed, 2 when the
// interval has no extent.
og_spline* og_conic_arc_from_function(double a, double b, og_point_tangent_fn fn, void* user, int dim,
                                      int* status);
