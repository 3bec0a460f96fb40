#pragma once
// The parameter of the point of a spline or curve nearest to a given point. The global search visits
// splines and spans in the order of the squared distance to their boxes, solves each span as a power-form
// polynomial problem and stops at the first box farther than the best point found, so it finds the true
// nearest point. The Newton projection refines a guess, falling back to bisection and a golden-section
// minimisation. Distances are compared squared; a best below -1 means none yet and never prunes.
struct og_spline;
struct og_curve;
struct og_snode;

// Candidate parameters in [0, 1] on a power-form segment: their number with list pointed at them, or -1
// for the default set (the stationary points of the distance from the query point, with 0 and 1).
using og_candidate_fn = int (*)(og_spline* segment, void* data, double** list);
// A scalar function of an object's parameter.
using og_param_fn = double (*)(void* object, double x, void* data);

// 1 found (t written; the curve's bs and that spline's node at it), 0 not; status 0.
int og_curve_closest_point(og_curve* curve, const double* P, double* t, int* status);
int og_spline_closest_point(og_spline* spline, const double* P, double* t, int* status);
// Among the feet of the perpendiculars from A, the one nearest to Q.
int og_spline_closest_point_from(og_spline* spline, const double* A, const double* Q, double* t, int* status);
int og_curve_closest_point_from(og_curve* curve, const double* A, const double* Q, double* t, int* status);

// The searches improve best and t and answer 1 when they did.
int og_curve_closest_search(og_curve* curve, og_candidate_fn generator, void* data, const double* Q,
                            double* best, double* t, int* status);
int og_spline_closest_search(og_spline* spline, og_candidate_fn generator, void* data, const double* Q,
                             double* best, double* t, int* status);
int og_span_closest(og_spline* spline, og_candidate_fn generator, void* data, const double* Q, double* best,
                    double* t, int* status);
int og_segment_closest(og_spline* segment, og_candidate_fn generator, void* data, const double* Q,
                       double* best, double* u);
int og_segment_closest_default(og_spline* segment, const double* Q, double* u);
int og_spline_closest_unit(og_spline* spline, const double* Q, double* t);
int og_default_candidates(og_spline* segment, void* data, double** list);
// data: the point whose perpendicular feet are the candidates. The list lives in process-wide storage.
int og_foot_candidates(og_spline* segment, void* data, double** list);

// 0 found; -1 null or unsuitable object; -2 / -3 / -4 the spline / curve / other search failed after
// Newton, -5 / -6 without Newton. With iterations > 0 the Newton projection from the guess t runs first.
int og_closest_point(void* object, const double* P, int iterations, double* t);
// 0 converged, 1 iteration limit, -1 evaluation failed or object unsuitable, -2 zero derivative, -3 no
// bracket in the bisection, -4 the minimisation did not converge.
int og_project_newton(void* object, const double* P, double* t, int iterations);
// Golden sections with parabolic steps over [min(a, c), max(a, c)] from x with fx the squared distance
// there: 0 converged, 1 iteration limit, -1 dimension outside 1..32.
int og_minimize_distance(void* object, const double* P, double a, double x, double c, double fx,
                         int iterations, double* t);

struct og_root_function {
    void* object;
    og_param_fn f;  // null: the first coordinate of the object's point
    void* data;
};
// Roots of f on [a, b], at most one in each of 5..10 subintervals; the number written (at most count).
int og_find_roots(void* object, og_param_fn f, void* data, double a, double b, int count, double* out);
double og_root_function_value(double x, const og_root_function* record);
// (C(x) - P) . C'(x) with P = data.
double og_distance_derivative(void* object, double x, void* data);
// Parameters in [a, b] (or the whole domain) where the distance from P is stationary, at most count.
int og_spline_distance_extrema(const double* P, og_spline* spline, double a, double b, double* out,
                               int count);
int og_spline_distance_extrema_all(const double* P, const double* N, og_spline* spline, double* out,
                                   int count);
// Squared distance from Q to the box of count control points from node (Cartesian coordinates), and to
// the spline's cached box or, without one, the box of all its control points.
double og_points_box_distance2(const og_spline* spline, const og_snode* node, int count, const double* Q);
double og_spline_box_distance2(og_spline* spline, const double* Q);

// The side (1 or -1) of the plane through P with normal N on which a spline touching P at its start
// (end -1) or end (end 1) lies; 0 undetermined.
int og_spline_plane_side(const double* P, const double* N, og_spline* spline, int end);
