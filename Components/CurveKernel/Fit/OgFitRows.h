#pragma once
// Condition rows of a prepared fit (OgFit.h). A row is a linear combination of slot values with a
// right-hand side of rhs_len doubles, built in the fit's current row and committed hard (an equation
// the solution satisfies exactly) or soft with a weight w (w times the squared residual is minimised).
// Parametric positions hold one double per direction, derivative orders one int per direction (0 the
// position, negative a left-sided derivative). A null target means zero.
//
// Primitives answer 0, or -1 without a prepared system or outside the evaluation limits. Conditions
// answer the largest status of their commits (OgLsq.h), or -1 (nothing added) when they need
// coordinates mode and the fit is in points mode.
struct og_fit;

// Adds x times the slot: a fixed slot moves to the right-hand side, a parameter slot to the row's
// parameter coefficients, an unknown to its coefficient.
int og_fit_add_slot(og_fit* fit, double x, int slot);
int og_fit_add_point(og_fit* fit, double x, int i, const int* multi_c);
// x times the derivative of object i of the given orders at params, coordinate c (ignored in points
// mode), as coefficients on its control points.
int og_fit_add_eval(og_fit* fit, double x, int i, const double* params, const int* orders, int c);
// x (v . D) for the derivative D (coordinates mode).
int og_fit_add_deriv_dot(og_fit* fit, double x, const double* v, int i, const double* params,
                         const int* orders);
// x sum_d coef[d] (dS/du_d . v).
int og_fit_add_partials_dot(og_fit* fit, double x, const double* v, const double* coef, int i,
                            const double* params);
// x (v . P) for a control point P (coordinates mode).
int og_fit_add_point_dot(og_fit* fit, double x, const double* v, int i, const int* multi);
int og_fit_add_rhs(og_fit* fit, double x);
int og_fit_add_rhs_vec(og_fit* fit, const double* v);
// The row's coefficient of parameter k decreases by x.
int og_fit_add_param(og_fit* fit, double x, int k);
void og_fit_commit_hard(og_fit* fit, int* status);
void og_fit_commit_soft(og_fit* fit, double w, int* status);

// x D = target at params (one row in points mode, one per coordinate in coordinates mode).
int og_fit_hard_eval(og_fit* fit, double x, const double* target, int i, const double* params,
                     const int* orders);
int og_fit_soft_eval(og_fit* fit, double x, const double* target, int i, const double* params,
                     const int* orders, double w);
// S(params) = P.
int og_fit_hard_point(og_fit* fit, const double* P, int i, const double* params);
int og_fit_soft_point(og_fit* fit, const double* P, int i, const double* params, double w);
// sum_j coefs[j] D_j = target, D_j the derivative of object objs[j] at params[j] of orders[j].
int og_fit_hard_combination(og_fit* fit, int n, const double* coefs, const int* objs,
                            const double* const* params, const int* const* orders, const double* target);
int og_fit_soft_combination(og_fit* fit, int n, const double* coefs, const int* objs,
                            const double* const* params, const int* const* orders, const double* target,
                            double w);
// sum_j coefs[j] P_j = target on control points.
int og_fit_hard_points(og_fit* fit, int n, const double* coefs, const int* objs, const int* const* multis,
                       const double* target);
int og_fit_soft_points(og_fit* fit, int n, const double* coefs, const int* objs, const int* const* multis,
                       const double* target, double w);
// D . v = the current right-hand side (normally 0).
int og_fit_hard_perp(og_fit* fit, int i, const double* params, const int* orders, const double* v);
int og_fit_soft_perp(og_fit* fit, int i, const double* params, const int* orders, const double* v, double w);
// dS/du_d . v = 0 for every direction d.
int og_fit_hard_normal(og_fit* fit, int i, const double* params, const double* v);
int og_fit_soft_normal(og_fit* fit, int i, const double* params, const double* v, double w);
// D parallel to v: the rows remove D's component perpendicular to v (none for a zero v).
int og_fit_hard_parallel(og_fit* fit, int i, const double* params, const int* orders, const double* v);
int og_fit_soft_parallel(og_fit* fit, int i, const double* params, const int* orders, const double* v,
                         double w);
// 3-D: the directional derivative along coef parallel to v.
int og_fit_hard_dir_parallel(og_fit* fit, int i, const double* params, const double* coef, const double* v);
// 3-D: sum_d e_k[d] (dS/du_d . r) = 0 for the two unit vectors e_k completing v.
int og_fit_hard_dir_perp2(og_fit* fit, int i, const double* params, const double* v, const double* r);
// n-th differences of the control polygon (chord-length divided differences when chordal is set), weight
// w / (number of points); status 1 for objects of more than two directions.
int og_fit_soft_polygon_fairing(og_fit* fit, int i, double w, int n, int chordal);
// Every unknown slot of object i stays near its current value.
int og_fit_soft_keep(og_fit* fit, int i, double w);
