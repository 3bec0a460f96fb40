#pragma once
// Yes-or-no questions about splines, curves and small point sets: closedness, parameters at the ends
// and on knots, shared knots or control data, tangent joins, smoothness at a node, weights, planes of
// control points, and the point-set predicates of planar outlines. Distances are Euclidean over the
// first dim coordinates unless stated.
struct og_spline;
struct og_curve;

int og_spline_is_closed(og_spline* spline);
// -1 within 1e-10 of t0, 1 within it of t1, else 0; -2 for null.
int og_spline_param_end(const og_spline* spline, double t);
int og_spline_has_knot(double t, const og_spline* spline);
int og_spline_same_knots(const og_spline* a, const og_spline* b);
// 1 (dir 1) same control data forwards, -1 (dir -1) reversed, else 0; distances are L1 sums over the
// coordinates and the weight.
int og_spline_same_control(const og_spline* a, const og_spline* b, double tol, int* dir);
int og_bezier_same(const og_spline* a, const og_spline* b, double tol, int direction);
int og_spline_ends_meet(const og_spline* a, const og_spline* b, double tol, int a_end, int b_end);
int og_spline_tangent_join(og_spline* a, og_spline* b);
int og_spline_smooth_at_node(og_spline* spline, double cosine);
int og_spline_has_weights(const og_spline* spline, double tol);
// 1 planar (normal written), -1 all control points on a line, -2 degenerate or no spans, 0 not planar.
int og_spline_plane(const og_spline* spline, double* normal);
int og_curve_plane(const og_curve* curve, double* normal);
int og_splines_plane(const og_spline* a, const og_spline* b, double* normal);
int og_spline_in_plane(const og_spline* spline, const double* point, const double* normal);
int og_point_in_plane(const double* p, const double* point, const double* normal);
int og_points_near_line(const double* p, const double* q, const double* r, int dim, int* degenerate);
// Plane through segments pq and rs: 1, 0 not coplanar, -1 collinear, -2 degenerate.
int og_lines_plane(const double* p, const double* q, const double* r, const double* s, double* normal);
int og_points_coplanar4(const double* p, const double* q, const double* r, const double* s);
// 0, 1 nearly straight, 2 degenerate, 3 all close.
int og_angle_class3(const double* p, const double* q, const double* r, double angle, double tol, int dim);
int og_corner_normal(const double* p, const double* q, const double* r, const double* s, double* normal);
int og_quad_planar(const double* p, const double* q, const double* r, const double* s);
int og_segments_near(const double* p, const double* q, const double* r, const double* s, const double* u, double tol,
                     int dim);
int og_curve_end_point(og_curve* curve, int at_end, double* point);
// -1 near the start (t = t0), 1 near the end (t = t1), else 0.
int og_curve_end_near(const double* point, og_curve* curve, double tol, double* t);
// 1 when t was found: at an end within tol, else by the closest-point search within tol.
int og_curve_project(const double* point, og_curve* curve, double tol, double* t, int* flag);
double og_ratio_difference(double a, double b, double c, double d, int mode, int* code);
