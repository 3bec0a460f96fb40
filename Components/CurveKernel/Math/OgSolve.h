#pragma once
// Small linear solvers and geometric helpers of the kernel. Every routine works on caller-owned doubles
// and allocates nothing; failed solves leave their arrays partly eliminated.
#include "CurveKernel/Objects/OgSort.h"

// Error numbers the tridiagonal solvers raise through the error hook (module 904, severity 2).
constexpr int OG_ERROR_TRIDIAG_PIVOT = 9075;
constexpr int OG_ERROR_CYCLIC_PIVOT = 9095;

// a x + b y = c, d x + e y = f: 1 with out = (x, y); 0 with out = (0, 0) when the solution would be
// larger than 1e10 (or there is none).
int og_solve2(double* out, double a, double b, double c, double d, double e, double f);
// x a + y b + z c = d for 3-vectors: 0 with out = (x, y, z); 1 with out zero when det is exactly 0.
int og_solve3(const double* a, const double* b, const double* c, const double* d, double* out, double* det);
// Dense n x n solve with row equilibration and partial pivoting; rows and rhs are overwritten (row
// pointers are exchanged). 1 on success, 0 on failure.
int og_solve_dense(double** rows, double* rhs, double* x, int n);
// Banded LU without pivoting: diagonals[L] is the main diagonal, diagonals[L + k] the k-th super- and
// diagonals[L - k] the k-th sub-diagonal, each indexed by row. rhs holds n pointers to vectors of k
// doubles, replaced by the solution. status 0, or 1 at a vanishing pivot.
void og_solve_band(int n, double* const* diagonals, int lower, int upper, double* const* rhs, int k,
                   int* status);
// Thomas algorithm on lower (sub), diag and upper (super) of n entries each; the right-hand sides are
// the n-vectors of the chain from nodes, replaced by the solution. 0; -1 for missing arguments or a
// chain shorter than n; the error number when a pivot vanishes (also raised through the error hook
// with status). diag and the vectors are overwritten.
int og_solve_tridiag(int n, const double* lower, double* diag, const double* upper, og_result_node* nodes,
                     int dim, int* status);
// The periodic form: lower[0] is element (0, n-1) and upper[n-1] element (n-1, 0); n >= 3 (smaller n does
// nothing). lower and diag are overwritten.
int og_solve_tridiag_cyclic(int n, double* lower, double* diag, const double* upper, og_result_node* nodes,
                            int dim, int* status);
// Unit directions (x, y) with a x^2 + b x y + c y^2 = 0: their number (0, 1, 2), or -1 for a vanishing
// form. Two directions come in ascending y.
int og_quadratic_form_null_dirs(double a, double b, double c, double tol, double* dir1, double* dir2);
int og_quadratic_form_null_dirs_default(double a, double b, double c, double* dir1, double* dir2);
// Parameters (u, v) of the point of the plane q + u r + v s nearest to p (3-D): 1, or 0 when both
// spanning vectors vanish.
int og_plane_params(const double* p, const double* q, const double* r, const double* s, double* uv);
// Nearest points of the 3-D lines p + u q and r - v s (unit tangents, s pointing back from r): 1 when they
// meet within the point tolerance, 2 when they do not, 0 (both at the midpoint of p and r) when the rays
// do not form a proper corner.
int og_tangent_corner(const double* p, const double* q, const double* r, const double* s, double* c1,
                      double* c2);
// The same in n dimensions, one corner point: 1, or 0 with the midpoint.
int og_tangent_corner_n(const double* p, const double* q, const double* r, const double* s, double* out,
                        int n);
