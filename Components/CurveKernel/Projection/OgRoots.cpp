/*
 * Finds roots of scalar functions by bracketing, and the real roots of a Bernstein polynomial by
 * recursion over its derivatives. The polynomial search builds a triangle of successive
 * coefficient differences, then climbs from the linear row back to the polynomial itself. The
 * roots of each row cut [t0, t1] into pieces on which the next row is monotone, so a sign change
 * there brackets one root. A callback evaluates the row by de Casteljau while the bracket is
 * refined.
 */
#include "CurveKernel/Projection/OgRoots.h"

#include <cmath>
#include <cstring>

#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Projection/OgPoly.h"
#include "CurveKernel/Objects/OgWork.h"

double og_root_refine(double a, double b, double tol, og_scalar_fn f, void* user) {
    double fa = f(a, user);
    if (std::fabs(fa) < OG_EPS) {
        return a;
    }
    double fb = f(b, user);
    if (std::fabs(fb) < OG_EPS) {
        return b;
    }
    return og_zeroin(a, b, fa, fb, tol, f, user);
}

// Bisection guards every interpolation step, so the bracket shrinks to tol1 even on NaN values.
double og_zeroin(double a, double b, double fa, double fb, double tol, og_scalar_fn f, void* user) {
    // b is the current estimate, a the previous one, and c the end that keeps the root bracketed
    // with b. d is the latest step and e the one before it.
    double c = a, fc = fa;
    double d = b - a, e = d;
    for (;;) {
        if ((fb > 0.0 && fc > 0.0) || (fb < 0.0 && fc < 0.0)) {
            c = a;
            fc = fa;
            d = b - a;
            e = d;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        double tol1 = 2.0 * OG_EPS * std::fabs(b) + 0.5 * tol;
        double m = 0.5 * (c - b);
        // Written as a negated comparison so that a NaN bracket width also ends the loop.
        if (!(std::fabs(m) > tol1) || fb == 0.0) {
            return b;
        }
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            double p, q, r;
            double s = fb / fa;
            if (a == c) {
                p = 2.0 * m * s;  // secant
                q = 1.0 - s;
            } else {
                q = fa / fc;  // inverse quadratic interpolation
                r = fb / fc;
                p = s * (2.0 * m * q * (q - r) - (b - a) * (r - 1.0));
                q = (q - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0.0) {
                q = -q;
            } else {
                p = -p;
            }
            // Interpolation is accepted only when it lands within about three quarters of the way
            // from b to c and is shorter than half the step e; otherwise the bracket is halved.
            // With a = c = 0, fa = -2, b = 1, fb = 1, p / q is -1/3 and b moves to 2/3.
            if (2.0 * p < 3.0 * m * q - std::fabs(tol1 * q) && p < std::fabs(0.5 * e * q)) {
                e = d;
                d = p / q;
            } else {
                d = m;
                e = m;
            }
        } else {
            d = m;
            e = m;
        }
        a = b;
        fa = fb;
        // A step of at least tol1 keeps b moving when the interpolated step is negligible.
        b += std::fabs(d) > tol1 ? d : (m > 0.0 ? tol1 : -tol1);
        fb = f(b, user);
    }
}

double og_bernstein_eval(const double* coeffs, double t0, double t1, int d, double t) {
    if (d < 0 || d > OG_BERNSTEIN_MAX_DEGREE) {
        return std::nan("");
    }
    double c[OG_BERNSTEIN_MAX_DEGREE + 1];
    // The blending overwrites its input, and the root search evaluates the same row many times, so
    // it runs on a copy.
    std::memcpy(c, coeffs, sizeof(double) * static_cast<size_t>(d + 1));
    double s = (t - t0) / (t1 - t0);
    double r = 1.0 - s;
    for (int k = d; k > 0; --k) {
        for (int i = 0; i < k; ++i) {
            c[i] = r * c[i] + s * c[i + 1];
        }
    }
    return c[0];
}

double* og_bernstein_differences(const double* coeffs, int d, double* out) {
    for (int i = 0; i < d; ++i) {
        out[i] = coeffs[i + 1] - coeffs[i];
    }
    return out;
}

namespace {

struct bernstein_row {
    const double* c;
    int d;
    double t0, t1;
};

double row_value(double x, void* user) {
    auto* r = static_cast<bernstein_row*>(user);
    return og_bernstein_eval(r->c, r->t0, r->t1, r->d, x);
}

}  // namespace

int og_bernstein_roots(const double* coeffs, int d, double t0, int with_start, double t1, int with_end,
                       double* roots) {
    if (coeffs == nullptr || roots == nullptr || d < 0 || d > OG_BERNSTEIN_MAX_DEGREE) {
        return 0;
    }
    const double z = OG_TEN_EPS;
    // The difference triangle: row k (d + 1 - k values) starts at offset k (2d + 3 - k) / 2.
    int cells = (d + 1) * (d + 2) / 2;
    og_work_array storage(cells + 2 * (d + 2));
    double* triangle = storage.get();
    auto row = [&](int k) { return triangle + k * (2 * d + 3 - k) / 2; };
    std::memcpy(row(0), coeffs, sizeof(double) * static_cast<size_t>(d + 1));
    // Differences omit the derivative's constant factor, which scales the values but leaves the
    // roots in place. For d = 3 the rows start at 0, 4, 7 and 9.
    for (int k = 1; k <= d; ++k) {
        og_bernstein_differences(row(k - 1), d + 1 - k, row(k));
    }
    double* below = triangle + cells;  // roots of the next higher derivative
    double* found = below + d + 2;
    int nbelow = 0;
    for (int k = d - 1; k >= 0; --k) {
        bernstein_row r{row(k), d - k, t0, t1};
        int nfound = 0;
        double prev = t0;
        int u = og_sign_tol(row_value(t0, &r), z);
        for (int i = 0; i <= nbelow; ++i) {
            double w = i < nbelow ? below[i] : t1;
            int g = og_sign_tol(row_value(w, &r), z);
            // A piece starting at zero is skipped, since a monotone row has no second root there.
            // Coefficients 1, -1, 1 on [0, 1] give the double root 0.5 once: the first piece ends
            // on it and the second starts on it.
            if (u != 0) {
                if (g == 0) {
                    found[nfound++] = w;
                } else if (g != u) {
                    found[nfound++] = og_root_refine(prev, w, 0.0, row_value, &r);
                }
            }
            u = g;
            prev = w;
        }
        // Roots at t1 are dropped in every row; the end tests after the loop alone decide whether
        // t0 and t1 are reported.
        if (nfound > 0 && found[nfound - 1] == t1) {
            --nfound;
        }
        std::memcpy(below, found, sizeof(double) * static_cast<size_t>(nfound));
        nbelow = nfound;
    }
    int count = 0;
    if (with_start != 0 && og_sign_tol(og_bernstein_eval(coeffs, t0, t1, d, t0), z) == 0) {
        roots[count++] = t0;
    }
    for (int i = 0; i < nbelow; ++i) {
        roots[count++] = below[i];
    }
    if (with_end != 0 && og_sign_tol(og_bernstein_eval(coeffs, t0, t1, d, t1), z) == 0) {
        roots[count++] = t1;
    }
    return count;
}
