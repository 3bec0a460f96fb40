#pragma once
// Evaluation of one spline at x: the position and the derivatives up to order d, polynomial, rational or
// homogeneous rational, on the span that starts at the spline's current node (the span search finds it
// first). Power-form splines go through the power-form evaluator, procedural ones through their
// definition. Results go to arrays (out[k] receives dim doubles for order k; null skips the order) or to
// a chain of nodes whose Pw receives order k at the k-th node.
struct og_spline;
struct og_snode;
struct og_curve;

// The work area of one evaluation: rows of W + 1 doubles for orders 0..R, result pointers, and the
// knot window, whose U[0] lies at knots + R.
struct og_eval_work {
    double** rows;
    double** out;
    double* knots;
    int R;
    int W;
};

// 0 success; -1 empty span or zero weight at x; -3 the procedural definition failed; -4 null spline.
int og_spline_eval_span(double x, int d, og_spline* spline, double* const* out, og_eval_work* work);
int og_spline_eval_list(double x, int d, og_spline* spline, og_snode* chain, og_eval_work* work);
int og_spline_eval(double x, int d, og_spline* spline, og_snode* chain);
int og_spline_eval_array(double x, int d, og_spline* spline, double* const* out);
int og_power_eval(double x, int d, og_spline* spline, og_snode* chain);
int og_spline_point(double x, og_spline* spline, double* P);
int og_spline_point_d1(double x, og_spline* spline, double* P, double* D1);
int og_spline_point_d1_d2(double x, og_spline* spline, double* P, double* D1, double* D2);
// Weighted coordinates with the weight last, and their derivatives.
int og_spline_eval_homogeneous(double x, int d, og_spline* spline, og_snode* chain);
int og_power_derivative(double x, og_spline* spline, double* D1);
// Homogeneous rows 0..d to Cartesian ones in place; -1 for a zero weight.
int og_rational_derivatives(int d, double* const* rows, int dim);
// -2 null spline, -1 failed, else 1 when x lies in the current span, 0 when not.
int og_spline_eval_in_span(double x, int d, og_spline* spline, og_snode* chain);
// One static one-spline curve over the spline (shared: one user at a time).
og_curve* og_curve_view_of_spline(og_spline* spline);
// Locates x on the curve, then evaluates its current spline: -1 failure, else 1 inside, 0 outside.
int og_curve_eval(double x, int d, og_curve* curve, og_snode* chain);
int og_spline_eval_via_curve(double x, int d, og_spline* spline, og_snode* chain);

// The spline class's evaluate slot: finds the span of t (side >= 0 the span right of a knot, < 0 the
// left one), evaluates there; -1 failure, 1 at an interior knot whose continuity is below nder, else 0.
int og_spline_evaluate(double t, og_spline* spline, int side, int nder, double* const* out);

// Forwarding entry points to the generic one-parameter operations (right-hand limits).
int og_spline_pos(double x, og_spline* spline, double* P);
int og_spline_pos_tan(double x, og_spline* spline, double* P, double* T);
int og_spline_pos_tan_curv(double x, og_spline* spline, double* P, double* T, double* K);
int og_spline_pos_d1(double x, og_spline* spline, double* P, double* D1);
int og_spline_pos_d1_d2(double x, og_spline* spline, double* P, double* D1, double* D2);
int og_curve_pos(double x, og_curve* curve, double* P);
int og_curve_pos_tan(double x, og_curve* curve, double* P, double* T);
int og_curve_pos_d1(double x, og_curve* curve, double* P, double* D1);
int og_curve_unit_tangent(double x, og_curve* curve, double* T);
