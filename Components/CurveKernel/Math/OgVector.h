#pragma once
// Vector and scalar primitives of the kernel. Vectors are arrays of n doubles whose length the caller
// passes; n <= 0 does nothing (reductions answer 0). Element-wise routines may write their output over
// any of their inputs. Rational points carry their weight at index n: form 0 has no weight, form 1 is
// (x1..xn, w) and form -1 the homogeneous (w x1..w xn, w).

// 1 when every element is finite (neither infinite nor NaN), else 0.
int og_vec_is_finite(const double* a, int n);

// Element-wise family.
void og_vec_copy(const double* a, double* out, int n);
void og_vec_fill(double* out, double value, int n);
void og_vec_zero(double* out, int n);
void og_vec_swap(double* a, double* b, int n);
void og_vec_add(const double* a, const double* b, double* out, int n);
void og_vec_sub(const double* a, const double* b, double* out, int n);
void og_vec_mul(const double* a, const double* b, double* out, int n);
void og_vec_mid(const double* a, const double* b, double* out, int n);
void og_vec_negate(const double* a, double* out, int n);
void og_vec_scale(double x, const double* a, double* out, int n);
void og_vec_add_scalar(double x, const double* a, double* out, int n);
void og_vec_add_scaled(const double* a, double x, const double* b, double* out, int n);
void og_vec_sub_scaled(const double* a, double x, const double* b, double* out, int n);
void og_vec_lerp(const double* a, double x, const double* b, double* out, int n);
void og_vec_scale_add(double x, const double* a, const double* b, double* out, int n);
void og_vec_scale_sub(double x, const double* a, const double* b, double* out, int n);
void og_vec_mul_scaled(double x, const double* a, const double* b, double* out, int n);
void og_vec_combine2(double x, const double* a, double y, const double* b, double* out, int n);
void og_vec_combine2_sub(double x, const double* a, double y, const double* b, double* out, int n);
void og_vec_combine2_plus(double x, const double* a, double y, const double* b, const double* c, double* out,
                          int n);
void og_vec_combine2_minus(double x, const double* a, double y, const double* b, const double* c, double* out,
                           int n);
void og_vec_add2_scaled(const double* a, double x, const double* b, double y, const double* c, double* out,
                        int n);
void og_vec_combine3(double x, const double* a, double y, const double* b, double z, const double* c,
                     double* out, int n);
void og_vec_combine4(double x, const double* a, double y, const double* b, double z, const double* c,
                     double w, const double* d, double* out, int n);
void og_vec_add_scaled_in_place(double x, const double* a, double* q, int n);
void og_vec_sub_scaled_in_place(double x, const double* a, double* q, int n);
void og_vec_clean(const double* a, double* out, int n);
void og_vec_set2(double* out, double x, double y);
void og_vec_set3(double* out, double x, double y, double z);
void og_vec_set4(double* out, double x, double y, double z, double w);

// Reductions.
double og_vec_dot(const double* a, const double* b, int n);
double og_vec_length2(const double* a, int n);
double og_vec_length(const double* a, int n);
double og_vec_norm_l1(const double* a, int n);
double og_vec_sum(const double* a, int n);
double og_vec_dist2(const double* a, const double* b, int n);
double og_vec_dist(const double* a, const double* b, int n);
double og_vec_dist_l1(const double* a, const double* b, int n);
// Sum of (p - q) . v: the signed offset of p from the plane through q with unit normal v.
double og_vec_dot_diff(const double* p, const double* q, const double* v, int n);
// Index of the first largest (smallest) element; -1 for n <= 0.
int og_vec_argmax(const double* a, int n);
int og_vec_argmin(const double* a, int n);
// Angle in radians, 0 when either vector is shorter than ten epsilon.
double og_vec_angle(const double* a, const double* b, int n);

// Three-dimensional and planar products.
void og_vec_cross(const double* a, const double* b, double* out);
// out = a x b; 1 when a is negligible against b, plus 2 when b is negligible against a; when neither,
// 4 when the two are parallel within the root epsilon, else 0.
int og_vec_cross_classified(const double* a, const double* b, double* out);
double og_cross2(const double* a, const double* b);
double og_det3(const double* a, const double* b, const double* c);
double og_det(const double* a, const double* b, const double* c, int dim);
double og_cross_length2(const double* a, const double* b);
double og_cross_length(const double* a, const double* b);
// dim 3: a x b (negated when the flag is set); dim 2: b turned by +90 degrees (-90 with the flag).
void og_vec_normal(const double* a, int negate, const double* b, double* out, int dim);
// Orthonormal right-handed frame (w1, w2, u) around the direction of v; 0 (nothing written) for a zero v.
int og_vec_frame(const double* v, double* u, double* w1, double* w2);

// Normalisation.
// 1 after scaling a to unit length; 0 with a zeroed when its squared length is below 2^-104.
int og_vec_normalize(double* a, int n);
// out = unit a, or the last axis with status -1 when a is zero.
void og_vec_normalize_or_axis(const double* a, double* out, int n, int* status);
// 1 with out = unit a; 0 with out = a when the length is below the tolerance or epsilon.
int og_vec_normalize_min(const double* a, double* out, int n, double tolerance);
// out = a / sum |a[i]|; a zero vector raises error 7122 and leaves out unchanged.
void og_vec_normalize_sum(const double* a, double* out, int n, int* status);

// Rational point conversions (weight at index n).
void og_point_to_homogeneous(const double* a, double* out, int n);
void og_point_from_homogeneous(const double* a, double* out, int n);
void og_point_convert(const double* a, int from_form, double* out, int to_form, int n);

// Tests: 1 true, 0 false.
int og_vec_equal(const double* a, const double* b, int n);
int og_mat_equal(const double* const* a, const double* const* b, int rows, int cols);
int og_vec_equal_rel(const double* a, const double* b, int n);
int og_points_within(const double* a, const double* b, double d, int n);
int og_points_within2(const double* a, const double* b, double d2, int n);
int og_points_within_l1(const double* a, const double* b, double d, int n);
int og_vec_within(const double* v, double d, int n);
int og_vec_within2(const double* v, double d2, int n);
int og_vec_within_l1(const double* v, double d, int n);
int og_in_range_tol(double x, double a, double b, double tol);
// a and b agree to k significant decimal digits.
int og_equal_digits(double a, double b, int k);

// 3 when a is negligible, 2 when b is; else 1 same direction, -1 opposite, 0 neither, within tol on
// the cosine.
int og_compare_directions(const double* a, const double* b, double tol, int n);
// The same with tol = sin^2(0.5 degree) / 2.
int og_compare_directions_default(const double* a, const double* b, int n);

// Scalar helpers.
double og_clamp(double a, double lo, double hi);
// -1 with t = lo when t <= lo; 1 with t = hi when t >= hi; else 0.
int og_clamp_report(double* t, double lo, double hi);
// a wrapped into [lo, hi).
double og_wrap(double a, double lo, double hi);
// t wrapped into [lo, hi]; a value that wraps onto the start from above stays at the end.
void og_wrap_parameter(double lo, double hi, double* t);
// fmod(a, b), except b where the remainder of a true multiple beyond b is 0.
double og_fmod_period(double a, double b);
double og_pow_int(double x, int k);
// Locates x in the rising array values[0..count]: 0 with i the interval, -1 below, 1 above.
int og_value_interval(int* i, double x, const double* values, int count);
// 1 and t unchanged when t is OG_UNSET; else t = (1 - t) a + t b and 0.
int og_lerp_unless_unset(double a, double b, double* t);
// Merges two rising lists, averaging values that agree within tol; the number of values written.
int og_knots_merge(double tol, const double* a, int na, const double* b, int nb, double* out);
