#pragma once
// The B-spline basis functions of degree p that are nonzero on one non-empty knot span, with their
// derivatives and rational counterparts, on plain knot arrays. U points at the knot that starts the
// span: the span is [U[0], U[1]], and the functions read U[1 - p] .. U[p]; function k = 0..p has the
// support [U[k - p], U[k + 1]].

// rows[j][k] = j-th derivative of function k at x for j = 0..d; rows above p are zero.
void og_basis_derivs(const double* U, int p, double x, double* const* rows, int d);
// row[k] = a-th derivative of function k at x (zero when a > p).
void og_basis_deriv(const double* U, int p, double x, double* row, int a);
// R[j][k] = j-th derivative of w_k N_k / sum w_i N_i from the polynomial rows N[0..d].
void og_rational_basis_derivs(int p, const double* const* N, int d, const double* w, double* const* R);
// Sum of c_k x^k / k! for k = 0..n.
double og_taylor_eval(double x, const double* c, int n);
