#pragma once
// Numerical integration: adaptive Gauss-Kronrod on an interval for scalar functions (behind every arc
// length), and a Romberg-type product-trapezoid cubature of vector functions over a box of up to five
// dimensions.
#include <cstdint>

using og_integrand = double (*)(double x, void* user);
// Writes m values of the integrand at point.
using og_vector_integrand = void (*)(const double* point, void* user, double* values);

// Adaptive 7-point Gauss, 15-point Kronrod: a piece is settled when the two rules differ by less than
// max(2^-52, tol) and gives the Kronrod value; one that does not is halved, each half with half the
// tolerance, within about 2^19 integrand values in all. 0 with the estimate in result; 1 when some piece
// did not settle or settled only at the rounding level above its tolerance, with the best estimate
// reached.
int og_integrate(og_integrand f, void* user, double a, double b, double tol, double* result);
// The same with the integrand's values at a and b given, for callers that hold them already.
int og_integrate_ends(og_integrand f, void* user, double a, double b, double fa, double fb, double tol,
                      double* result);
// Calls of og_integrate since start-up: how often lengths were integrated rather than read from a table.
int64_t og_integration_count();
// Counts one integration done outside og_integrate (a single rule on a short piece of an inlined integrand).
void og_note_integration();

// n <= 5 dimensions, m <= 15 components, max_levels >= 2 (at most 24); per component an absolute and
// a relative tolerance (relative ones below 10 eps are raised). 0 converged, 1 not (stalled or out of
// levels), -1 bad arguments; result holds the newest extrapolated values, err their last changes.
int og_cubature(og_vector_integrand f, void* user, const double* lo, const double* hi, int n, int m,
                const double* abs_tol, const double* rel_tol, int max_levels, double* result, double* err);
