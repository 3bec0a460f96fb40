/*
 * Evaluates B-spline basis functions on a single knot span, their derivatives, the rational
 * versions of both, and Taylor sums. One triangular table supplies values and knot differences for
 * all derivative orders, and the single-order function runs that same computation and keeps its
 * last row. The rational function takes the finished polynomial rows as input, so those must be
 * computed first.
 */
#include "CurveKernel/Spline/OgBasis.h"

#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Objects/OgWork.h"

// Triangular table of the basis functions of every degree up to p (Cox-de Boor), kept with the knot
// differences so that the derivatives follow by the derivative recurrence without a second pass over
// the knots; the divisions only use differences that span U[0] < U[1].
void og_basis_derivs(const double* U, int p, double x, double* const* rows, int d) {
    if (p < 0 || d < 0) {
        return;
    }
    // Orders above p are cut off here because they would index columns of the table left of zero.
    const int n = d < p ? d : p;
    const int w = p + 1;
    og_work_array ndu(w * w), left(w), right(w), a(2 * w);
    auto NDU = [&](int r, int c) -> double& { return ndu[r * w + c]; };
    auto A = [&](int s, int c) -> double& { return a[s * w + c]; };
    NDU(0, 0) = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = x - U[1 - j];
        right[j] = U[j] - x;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            NDU(j, r) = right[r + 1] + left[j - r];  // knot differences below the diagonal
            double temp = NDU(r, j - 1) / NDU(j, r);
            // Each quotient feeds two neighbouring functions: the right part goes to r, and the
            // left part is carried in saved to r + 1. With p = 1, span [0, 2] and x = 0.5 the
            // values are 0.75 and 0.25, which sum to 1.
            NDU(r, j) = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        NDU(j, j) = saved;
    }
    for (int k = 0; k <= p; ++k) {
        rows[0][k] = NDU(k, p);
    }
    for (int r = 0; r <= p; ++r) {
        int s1 = 0, s2 = 1;
        A(0, 0) = 1.0;
        for (int k = 1; k <= n; ++k) {
            double v = 0.0;
            int rk = r - k, pk = p - k;
            if (r >= k) {
                A(s2, 0) = A(s1, 0) / NDU(pk + 1, rk);
                v = A(s2, 0) * NDU(rk, pk);
            }
            // These bounds leave out lower-degree functions that do not exist at either end of the
            // span. The two rows of a alternate, as order k needs only the coefficients of order k
            // - 1.
            int j1 = rk >= -1 ? 1 : -rk;
            int j2 = r - 1 <= pk ? k - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                A(s2, j) = (A(s1, j) - A(s1, j - 1)) / NDU(pk + 1, rk + j);
                v += A(s2, j) * NDU(rk + j, pk);
            }
            if (r <= pk) {
                A(s2, k) = -A(s1, k - 1) / NDU(pk + 1, r);
                v += A(s2, k) * NDU(r, pk);
            }
            rows[k][r] = v;
            int t = s1;
            s1 = s2;
            s2 = t;
        }
    }
    // The recurrence leaves out the factor p! / (p - k)!, applied here as a running product: 3, 6,
    // 6 for p = 3.
    double factor = p;
    for (int k = 1; k <= n; ++k) {
        for (int j = 0; j <= p; ++j) {
            rows[k][j] *= factor;
        }
        factor *= p - k;
    }
    for (int k = n + 1; k <= d; ++k) {
        for (int j = 0; j <= p; ++j) {
            rows[k][j] = 0.0;
        }
    }
}

void og_basis_deriv(const double* U, int p, double x, double* row, int a) {
    if (p < 0 || a < 0) {
        return;
    }
    if (a > p) {
        for (int k = 0; k <= p; ++k) {
            row[k] = 0.0;
        }
        return;
    }
    og_work_array table((a + 1) * (p + 1));
    constexpr int kLocal = 32;
    double* local[kLocal];
    double** rows = local;
    // Up to 32 row pointers fit on the stack; a larger order takes them from the allocator and
    // returns them below.
    if (a + 1 > kLocal) {
        rows = static_cast<double**>(og_alloc(sizeof(double*) * static_cast<size_t>(a + 1)));
    }
    for (int j = 0; j <= a; ++j) {
        rows[j] = &table[j * (p + 1)];
    }
    og_basis_derivs(U, p, x, rows, a);
    for (int k = 0; k <= p; ++k) {
        row[k] = rows[a][k];
    }
    if (rows != local) {
        og_release_ptr(&rows, sizeof(double*) * static_cast<size_t>(a + 1));
    }
}

// Leibniz on R = w N / W: w N^(j) = sum C(j, i) W^(j-i) R^(i), solved for R^(j).
void og_rational_basis_derivs(int p, const double* const* N, int d, const double* w, double* const* R) {
    const int n = p + 1;
    double W = 0.0;
    for (int k = 0; k < n; ++k) {
        R[0][k] = w[k] * N[0][k];
        W += R[0][k];
    }
    // The division waits until W holds the full sum, which must not be zero.
    for (int k = 0; k < n; ++k) {
        R[0][k] /= W;
    }
    og_work_array S(d + 1);
    for (int j = 1; j <= d; ++j) {
        S[j] = 0.0;
        for (int k = 0; k < n; ++k) {
            R[j][k] = w[k] * N[j][k] / W;
            // S[j] becomes the j-th derivative of the weight sum divided by W.
            S[j] += R[j][k];
        }
    }
    // Orders must rise, because each one subtracts finished lower rows: order 2 removes S[2] R[0]
    // and 2 S[1] R[1]. Orders above p need not vanish, even though their polynomial rows are zero.
    for (int j = 1; j <= d; ++j) {
        for (int i = 0; i < j; ++i) {
            double c = og_binomial(j, i) * S[j - i];
            for (int k = 0; k < n; ++k) {
                R[j][k] -= c * R[i][k];
            }
        }
    }
}

double og_taylor_eval(double x, const double* c, int n) {
    if (n < 0) {
        return 0.0;
    }
    double v = c[n];
    // Horner's scheme divides by k at each step, so no factorial is formed. With c = 1, 1, 1 and x
    // = 1, v goes 1, 1.5, 2.5.
    for (int k = n; k >= 1; --k) {
        v = v * x / k + c[k - 1];
    }
    return v;
}
