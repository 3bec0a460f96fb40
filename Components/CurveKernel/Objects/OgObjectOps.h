#pragma once
// Generic geometric operations on any OG_GOB object: each checks the class level and its arguments,
// answers -1 (null for a box) without calling anything when they fail, else calls the object's slot.
struct og_box;

og_box* og_get_box(void* obj);
int og_get_box_corners(void* obj, double* min, double* max);
int og_set_box(void* obj, const double* min, const double* max);
int og_invalidate_box(void* obj);
int og_dimension(void* obj);
// Mirror in the plane through point with the unit normal; dimension above 1.
int og_reflect(void* obj, const double* point, const double* normal);
int og_scale(void* obj, const double* centre, double factor);
int og_translate(void* obj, const double* vector);
// rows: dimension + 1 row pointers of a homogeneous matrix.
int og_transform(void* obj, double* const* rows);

// m: a 4 x 4 matrix, 16 doubles row by row, applied to an object of dimension 1 to 3.
int og_transform_4x4(void* obj, const double* m);
// Rotation by an angle in degrees about the axis through centre (2-D objects turn about (0, 0, 1)).
int og_rotate(void* obj, const double* centre, const double* axis, double degrees);
int og_project_to_plane(void* obj, const double* point, const double* normal);

// Parametric level.
int og_closest_parameter(void* obj, const double* point, double* t);
int og_domain(void* obj, double* interval);
int og_parametric_dimension(void* obj);
int og_near_point(void* obj, const double* point, double distance, void* result);

// One-parameter level. Side 1 takes right-hand limits, -1 left-hand ones.
int og_classify_parameter(void* obj, double t);
// k is lowered to the highest order with an output; 0 without evaluating when there is none.
int og_evaluate(double t, void* obj, int side, int k, double* const* out);
int og_point_at(double t, void* obj, double* P);
int og_point_tangent(double t, void* obj, double* P, double* D1);
int og_point_d1_d2(double t, void* obj, double* P, double* D1, double* D2);
int og_point_at_left(double t, void* obj, double* P);
int og_point_tangent_left(double t, void* obj, double* P, double* D1);
int og_point_d1_d2_left(double t, void* obj, double* P, double* D1, double* D2);
// Position, unit tangent T and curvature vector K (any may be null).
int og_point_frame(double t, void* obj, int side, double* P, double* T, double* K);
int og_unit_tangent_at(double t, void* obj, double* T);
int og_unit_tangent_left(double t, void* obj, double* T);
int og_curvature_at(double t, void* obj, double* K);
int og_curvature_at_left(double t, void* obj, double* K);
int og_span_count(void* obj);
int og_breakpoints(void* obj, double* out);
// The leading piece [t0, t] (the object keeps [t, t1]); the object itself at the end; null at the start.
void* og_split_at(void* obj, double t);
void* og_sub_object(void* obj, double a, double b);
int og_is_g1(void* obj);
int og_is_g1_at(void* obj, double t, double c);
// 0, 1 when the first derivative is shorter than tol (T and K zeroed), -1 for bad arguments.
int og_unit_tangent_curvature(const double* D1, const double* D2, double tol, int n, double* T, double* K);
int og_tangent_fallback(void* obj, double t, int side, double* T);
int og_osculating_circle(void* spline, double t, double* centre, double* radius);
// 0, 1 nearly straight (nothing written), 2 no curvature (radius 0).
int og_osculating_circle_from_derivatives(const double* P, const double* D1, const double* D2, double* centre,
                                          double* radius, int n);
