#pragma once
// Scalar polynomials in the power basis (a caller-owned array of d + 1 coefficients, constant term
// first; degree -1 is the zero polynomial), their arithmetic, the scalar polynomials formed from one-span
// power-form splines, and their real roots on an interval. Every operation writes into caller storage and
// reports the degree of its result; root buffers hold at least degree + 2 values.
struct og_spline;

// r = p + q, p - q, p * q, x * p, p, p'. Each returns the degree of r; scale by exactly 0 writes nothing.
int og_poly_add(const double* p, int dp, const double* q, int dq, double* r);
int og_poly_sub(const double* p, int dp, const double* q, int dq, double* r);
int og_poly_mul(const double* p, int dp, const double* q, int dq, double* r);
int og_poly_scale(double x, const double* p, int dp, double* r);
int og_poly_copy(const double* p, int dp, double* r);
int og_poly_deriv(const double* p, int dp, double* r);
double og_poly_eval(const double* p, int dp, double t);

// The derivative of a power-form spline of degree m >= 1: into out, or a new one-span spline of degree
// m - 1 when out is null; null for a null spline or degree below 1.
og_spline* og_spline_power_deriv(og_spline* s, og_spline* out);
// The weight coordinate as a polynomial of degree m (the constant 1 when not rational); 0, -1 for null.
int og_spline_power_weight_poly(const og_spline* s, double* out, int* degree_out);
// out = s1 . s2 over the first n coordinates, degree m1 + m2 (out zeroed first); 0, -1 for a null spline.
int og_spline_power_dot(const og_spline* s1, const og_spline* s2, double* out, int* degree_out, int n);

// Real roots in [lo, hi] in increasing order, ends included only when asked; -1 when the polynomial is
// numerically zero on the interval. og_poly_roots is the fast finder of the projection road;
// og_poly_roots_isolated isolates the roots between those of the successive derivatives.
int og_poly_roots(const double* p, int d, double lo, int include_lo, double hi, int include_hi,
                  double* roots);
int og_poly_roots_isolated(const double* p, int d, double lo, int include_lo, double hi, int include_hi,
                           double* roots);
// 1 when a root lies within 1e-10 of t; 0 otherwise and for degrees above 32.
int og_poly_has_root_near(const double* p, int d, double t);
// A root in [a, b], where p changes sign. Keeps p in process-wide state: not re-entrant.
double og_poly_root_bracketed(const double* p, int d, double a, double b);

// Real roots of a t^2 + b t + c, increasing: 0, 1 or 2; -1 when every coefficient vanishes.
int og_quadratic_roots(double a, double b, double c, double* roots);
// 1 above tol, -1 below -tol, else 0.
int og_sign_tol(double v, double tol);
// out = p / sum |p|: 0, or 1 (nothing written) when the sum is below 1e-20.
int og_normalize_l1(const double* p, int n, double* out);

// The largest degree the fixed-size root and coefficient arrays serve.
constexpr int OG_POLY_NEAR_MAX_DEGREE = 32;
