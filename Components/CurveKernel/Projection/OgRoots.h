#pragma once
// Bracketed scalar root finding (zeroin) driven by any callback, and the real roots of a polynomial in
// Bernstein form on [t0, t1], isolated between the roots of its successive differences.

using og_scalar_fn = double (*)(double x, void* user);

// a when |f(a)| < eps, b when |f(b)| < eps, else og_zeroin; f changes sign between a and b.
double og_root_refine(double a, double b, double tol, og_scalar_fn f, void* user);
double og_zeroin(double a, double b, double fa, double fb, double tol, og_scalar_fn f, void* user);

// Roots of sum c_i B_i^d((t - t0) / (t1 - t0)) in increasing order (at most d + 2), t0 and t1 only when
// asked; 0 for a degree outside 0..OG_BERNSTEIN_MAX_DEGREE.
int og_bernstein_roots(const double* coeffs, int d, double t0, int with_start, double t1, int with_end,
                       double* roots);
// De Casteljau at t; NaN for a degree outside 0..OG_BERNSTEIN_MAX_DEGREE.
double og_bernstein_eval(const double* coeffs, double t0, double t1, int d, double t);
// out[i] = coeffs[i + 1] - coeffs[i] for i < d; returns out.
double* og_bernstein_differences(const double* coeffs, int d, double* out);

// de Casteljau copies at most 34 coefficients.
constexpr int OG_BERNSTEIN_MAX_DEGREE = 33;
