/*
 * Does arithmetic on coefficient arrays, turns one-span power-form splines into such arrays (node
 * k supplies the coefficient of t^k), and finds real roots. Both interval finders rest on one
 * fact: between neighbouring roots of its derivative a polynomial is monotone, so such a piece
 * holds at most one root, which a sign change reveals. og_poly_roots gets there by recursing on
 * the derivative, og_poly_roots_isolated by tabulating the successive derivatives and working from
 * the linear one back to the input. Both divide by the sum of absolute coefficients first, so that
 * a value near zero means the same for large and small inputs.
 */
#include "CurveKernel/Projection/OgPoly.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgPool.h"
#include "CurveKernel/Projection/OgRoots.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Objects/OgWork.h"

// The result keeps the larger input degree even when leading terms cancel: 1 + t plus 1 - t comes
// back as 2 + 0t with degree 1. r may be p or q, since index k is read before it is written.
int og_poly_add(const double* p, int dp, const double* q, int dq, double* r) {
    int d = std::max(dp, dq);
    for (int k = 0; k <= d; ++k) {
        r[k] = (k <= dp ? p[k] : 0.0) + (k <= dq ? q[k] : 0.0);
    }
    return d;
}

int og_poly_sub(const double* p, int dp, const double* q, int dq, double* r) {
    int d = std::max(dp, dq);
    for (int k = 0; k <= d; ++k) {
        r[k] = (k <= dp ? p[k] : 0.0) - (k <= dq ? q[k] : 0.0);
    }
    return d;
}

// r must not overlap p or q, because it is zeroed before they are read, and it needs dp + dq + 1
// places. (1 + 2t)(3 + t) accumulates 3, then 1 + 6 = 7, then 2.
int og_poly_mul(const double* p, int dp, const double* q, int dq, double* r) {
    if (dp < 0 || dq < 0) {
        return -1;
    }
    std::fill(r, r + dp + dq + 1, 0.0);
    for (int i = 0; i <= dp; ++i) {
        for (int j = 0; j <= dq; ++j) {
            r[i + j] += p[i] * q[j];
        }
    }
    return dp + dq;
}

int og_poly_scale(double x, const double* p, int dp, double* r) {
    if (x == 0.0) {
        return -1;
    }
    for (int k = 0; k <= dp; ++k) {
        r[k] = x * p[k];
    }
    return dp;
}

int og_poly_copy(const double* p, int dp, double* r) {
    if (dp >= 0 && r != p) {
        std::memmove(r, p, sizeof(double) * static_cast<size_t>(dp + 1));
    }
    return dp;
}

// p[k] is read before any later write can reach it, so r may be p. 5 + 3t + 2t^2 becomes 3, 4; a
// constant has the zero polynomial as derivative, hence -1.
int og_poly_deriv(const double* p, int dp, double* r) {
    if (dp <= 0) {
        return -1;
    }
    for (int k = 1; k <= dp; ++k) {
        r[k - 1] = k * p[k];
    }
    return dp - 1;
}

// Horner's scheme from the top coefficient down: 2 + 3t + t^2 at t = 2 runs through 1, 5, 12.
// Degree -1 skips the loop and gives 0.
double og_poly_eval(const double* p, int dp, double t) {
    double v = 0.0;
    for (int k = dp; k >= 0; --k) {
        v = v * t + p[k];
    }
    return v;
}

og_spline* og_spline_power_deriv(og_spline* s, og_spline* out) {
    if (s == nullptr || s->m < 1 || s->node0 == nullptr) {
        return nullptr;
    }
    int m = s->m;
    if (out == nullptr) {
        out = og_pool_spline_new(m - 1, s->rat, s->ctype, s->dim);
        if (out == nullptr) {
            return nullptr;
        }
    }
    out->ctype = s->ctype;
    int w = og_spline_width(s);
    // The constant term drops out, so reading starts one node ahead of writing: output node k
    // receives (k + 1) times input node k + 1. Coordinates are differentiated one by one, without
    // any division by a weight.
    const og_snode* from = s->node0->next;
    og_snode* to = out->node0;
    for (int k = 0; k < m && from != nullptr && to != nullptr; ++k, from = from->next, to = to->next) {
        for (int c = 0; c < w; ++c) {
            to->Pw[c] = (k + 1) * from->Pw[c];
        }
    }
    if (out->node0->t != nullptr && s->node0->t != nullptr) {
        *out->node0->t = *s->node0->t;
    }
    if (m >= 2 && out->node0->next != nullptr && out->node0->next->t != nullptr &&
        s->node0->next->t != nullptr) {
        *out->node0->next->t = *s->node0->next->t;
    }
    og_spline_touch(out);
    return out;
}

int og_spline_power_weight_poly(const og_spline* s, double* out, int* degree_out) {
    if (s == nullptr || out == nullptr || degree_out == nullptr) {
        return -1;
    }
    if (s->rat == 0) {
        out[0] = 1.0;
        *degree_out = 0;
        return 0;
    }
    const og_snode* p = s->node0;
    for (int k = 0; k <= s->m && p != nullptr; ++k, p = p->next) {
        out[k] = p->Pw[s->dim];
    }
    *degree_out = s->m;
    return 0;
}

int og_spline_power_dot(const og_spline* s1, const og_spline* s2, double* out, int* degree_out, int n) {
    if (s1 == nullptr || s2 == nullptr || out == nullptr) {
        if (degree_out != nullptr) {
            *degree_out = -1;
        }
        return -1;
    }
    int d = s1->m + s2->m;
    std::fill(out, out + d + 1, 0.0);
    int i = 0;
    for (const og_snode* a = s1->node0; a != nullptr && i <= s1->m; a = a->next, ++i) {
        int j = 0;
        for (const og_snode* b = s2->node0; b != nullptr && j <= s2->m; b = b->next, ++j) {
            double dot = 0.0;
            for (int c = 0; c < n; ++c) {
                dot += a->Pw[c] * b->Pw[c];
            }
            // The same accumulation as in og_poly_mul, with the dot product of two coefficient
            // vectors in place of a product of two numbers. out therefore needs m1 + m2 + 1
            // places.
            out[i + j] += dot;
        }
    }
    if (degree_out != nullptr) {
        *degree_out = d;
    }
    return 0;
}

namespace {

// Doubles of one og_poly_roots level: local for the common low degrees (up to 20), else allocated.
using level_storage = og_local_array<double, 3 * 22>;

// Travels through the user pointer of og_zeroin, so that og_poly_roots needs no shared state and
// can call itself.
struct poly_ref {
    const double* p;
    int d;
};

double poly_value(double x, void* user) {
    auto* r = static_cast<poly_ref*>(user);
    return og_poly_eval(r->p, r->d, x);
}

}  // namespace

int og_poly_roots(const double* p, int d, double lo, int include_lo, double hi, int include_hi,
                  double* roots) {
    if (p == nullptr || roots == nullptr || d < 0) {
        return -1;
    }
    double scale = 0.0;
    for (int k = 0; k <= d; ++k) {
        scale += std::fabs(p[k]);
    }
    // Serves first as the floor for the coefficient sum and then, on the normalised coefficients,
    // as the limit for a negligible leading term, a value counted as zero and two roots counted as
    // one. The negated comparison below also rejects a NaN sum.
    double tol = (std::fabs(lo) + std::fabs(hi)) * (d + 1) * OG_EPS;
    if (!(scale > tol)) {
        return -1;
    }
    // One block holds three runs of d + 2 values: the normalised coefficients, the derivative and
    // its roots. The split is made before d is lowered below, so the runs stay large enough.
    level_storage storage(3 * (d + 2));
    double* c = storage.get();
    double* deriv = c + (d + 2);
    double* crit = deriv + (d + 2);
    for (int k = 0; k <= d; ++k) {
        c[k] = p[k] / scale;
    }
    while (d > 0 && std::fabs(c[d]) < tol) {
        --d;
    }
    if (d <= 0) {
        return 0;
    }
    if (d == 1) {
        // A root up to tol outside an included end is kept and then clamped onto that end; at an
        // excluded end it must lie more than tol inside.
        double r = -c[0] / c[1];
        bool above = include_lo != 0 ? r > lo - tol : r > lo + tol;
        bool below = include_hi != 0 ? r < hi + tol : r < hi - tol;
        if (!above || !below) {
            return 0;
        }
        roots[0] = include_lo != 0 && r < lo ? lo : (include_hi != 0 && r > hi ? hi : r);
        return 1;
    }
    int dd = og_poly_deriv(c, d, deriv);
    // The ends are left out here because the loop below uses lo and hi as limits anyway. Each
    // level lowers the degree by at least one, which ends the recursion at the linear case.
    int ncrit = og_poly_roots(deriv, dd, lo, 0, hi, 0, crit);
    if (ncrit < 0) {
        return 0;
    }
    poly_ref ref{c, d};
    int count = 0;
    double prev = lo;
    double fprev = og_poly_eval(c, d, lo);
    bool accepted = false;
    if (include_lo != 0 && std::fabs(fprev) <= tol) {
        roots[count++] = lo;
        accepted = true;
    }
    // With ncrit critical points there are ncrit + 1 pieces, the last one closed by hi. For (t -
    // 0.5)^2 on [0, 1] the only critical point is 0.5, where the value vanishes, so the double
    // root is found without a sign change.
    for (int i = 0; i <= ncrit; ++i) {
        bool last = i == ncrit;
        double e = last ? hi : crit[i];
        double fe = og_poly_eval(c, d, e);
        bool was_accepted = accepted;
        accepted = false;
        if (std::fabs(fe) < tol && (!last || include_hi != 0)) {
            if (count == 0 || e > roots[count - 1]) {
                roots[count++] = e;
            }
            // Remembered for the next piece, which then skips its sign test: rounding noise at
            // this root could otherwise report it a second time.
            accepted = true;
        } else if (!was_accepted && ((fprev < 0.0 && fe > 0.0) || (fprev > 0.0 && fe < 0.0))) {
            double r = og_zeroin(prev, e, fprev, fe, 0.0, poly_value, &ref);
            if (count > 0 && r >= roots[count - 1] && r - roots[count - 1] <= tol) {
                roots[count - 1] = 0.5 * (roots[count - 1] + r);
            } else {
                roots[count++] = r;
            }
        }
        prev = e;
        fprev = fe;
    }
    return count;
}

namespace {

// The polynomial of og_poly_root_bracketed, read by its callback.
const double* s_bracket_poly = nullptr;
int s_bracket_degree = -1;

// Ignores its user argument and reads the two statics, so both must be set before the refinement
// starts.
double bracket_value(double x, void*) {
    return og_poly_eval(s_bracket_poly, s_bracket_degree, x);
}

}  // namespace

double og_poly_root_bracketed(const double* p, int d, double a, double b) {
    s_bracket_poly = p;
    s_bracket_degree = d;
    return og_root_refine(a, b, 0.0, bracket_value, nullptr);
}

int og_poly_roots_isolated(const double* p, int d, double lo, int include_lo, double hi, int include_hi,
                           double* roots) {
    if (p == nullptr || roots == nullptr || d < 0) {
        return -1;
    }
    const double z = OG_TEN_EPS;
    og_work_array storage((d + 3) * (d + 2) / 2 + 2 * (d + 2));
    double* tri = storage.get();
    if (og_normalize_l1(p, d + 1, tri) != 0) {
        return -1;
    }
    while (d > 0 && std::fabs(tri[d]) <= OG_EPS) {
        --d;
    }
    if (d == 0) {
        return 0;
    }
    // Row k holds the k-th derivative (degree d - k) at offset k (2d + 3 - k) / 2.
    auto row = [&](int k) { return tri + k * (2 * d + 3 - k) / 2; };
    for (int k = 1; k <= d; ++k) {
        og_poly_deriv(row(k - 1), d - k + 1, row(k));
    }
    // The lists of roots follow the triangle. For d = 3 the rows start at 0, 4, 7 and 9 and end at
    // 10, where above begins; found begins at 15.
    double* above = tri + (d + 1) * (d + 2) / 2;
    double* found = above + d + 2;
    int nabove = 0;
    double o = (std::fabs(lo) + std::fabs(hi)) * OG_TEN_EPS;
    // The linear derivative comes first and has no separators, so its one piece is the whole
    // interval. The roots of each row then separate the pieces of the next, until row 0 yields
    // those of the polynomial itself.
    for (int k = d - 1; k >= 0; --k) {
        const double* r = row(k);
        int deg = d - k;
        int nfound = 0;
        double prev = lo;
        int u = og_sign_tol(og_poly_eval(r, deg, lo), 0.0);
        for (int i = 0; i <= nabove; ++i) {
            bool at_hi = i == nabove;
            double w = at_hi ? hi : above[i];
            // Separators are computed roots, so a value within z of zero there counts as a root;
            // the ends are held to exactly 0 because a nearly vanishing end is judged after the
            // loops.
            int g = og_sign_tol(og_poly_eval(r, deg, w), at_hi ? 0.0 : z);
            if (g == 0 && u != 0) {
                found[nfound++] = w;
            } else if (g * u < 0) {
                double root = og_poly_root_bracketed(r, deg, prev, w);
                // A root closer than o to lo is dropped here, and one that close to hi after the
                // loop, so that an end is not listed both as an interior root and as an end.
                if (i > 0 || root >= lo + o) {
                    found[nfound++] = root;
                }
            }
            u = g;
            prev = w;
        }
        if (nfound > 0 && hi - found[nfound - 1] < o) {
            --nfound;
        }
        std::memcpy(above, found, sizeof(double) * static_cast<size_t>(nfound));
        nabove = nfound;
    }
    const double* P = row(0);
    int count = 0;
    double flo = std::fabs(og_poly_eval(P, d, lo));
    // A tiny value at an end makes it a root of its own only if |P| is larger halfway to the
    // nearest interior root. Otherwise the small value is taken to belong to that root.
    if (include_lo != 0 && flo <= z &&
        (nabove == 0 || std::fabs(og_poly_eval(P, d, 0.5 * (lo + above[0]))) > flo)) {
        roots[count++] = lo;
    }
    for (int i = 0; i < nabove; ++i) {
        roots[count++] = above[i];
    }
    double fhi = std::fabs(og_poly_eval(P, d, hi));
    if (include_hi != 0 && fhi <= z &&
        (nabove == 0 || std::fabs(og_poly_eval(P, d, 0.5 * (above[nabove - 1] + hi))) > fhi)) {
        roots[count++] = hi;
    }
    return count;
}

int og_poly_has_root_near(const double* p, int d, double t) {
    if (d > OG_POLY_NEAR_MAX_DEGREE) {
        return 0;
    }
    double roots[OG_POLY_NEAR_MAX_DEGREE + 2];
    // The interval is twice as wide as the accepted distance, so that a root that counts lies well
    // away from the ends. A numerically zero polynomial gives n = -1 and thus the answer 0.
    int n = og_poly_roots_isolated(p, d, t - 2e-10, 1, t + 2e-10, 1, roots);
    for (int i = 0; i < n; ++i) {
        if (std::fabs(t - roots[i]) < 1e-10) {
            return 1;
        }
    }
    return 0;
}

int og_quadratic_roots(double a, double b, double c, double* roots) {
    double fa = std::fabs(a), fb = std::fabs(b), fc = std::fabs(c);
    // When a is negligible beside b and c, the linear equation is solved instead; when b is
    // negligible too, only c decides between no root and a vanishing polynomial.
    if ((fc + fb + OG_EPS) * OG_EPS > fa) {
        if (fb < (fc + OG_EPS) * OG_EPS) {
            return fc < OG_EPS ? -1 : 0;
        }
        roots[0] = -c / b;
        return 1;
    }
    // For t^2 - 3t + 2, h is 1 and r1 = -(-3 - 1) / 2 = 2, then r2 = 2 / (1 * 2) = 1, stored as 1,
    // 2. A positive h keeps r1 away from 0, so the division is defined.
    double h = b * b - 4.0 * a * c;
    if (h > 0.0) {
        // The root of larger magnitude first, the other from the product of the roots: no cancellation.
        double r1 = -(b + std::copysign(std::sqrt(h), b)) / (2.0 * a);
        double r2 = c / (a * r1);
        roots[0] = std::min(r1, r2);
        roots[1] = std::max(r1, r2);
        return 2;
    }
    // Here h is zero or negative; if it is tiny beside a, it is taken as the rounding of a double
    // root, placed at the vertex.
    if (std::sqrt(std::fabs(h)) <= OG_TEN_EPS * fa) {
        roots[0] = -b / (2.0 * a);
        return 1;
    }
    return 0;
}

int og_sign_tol(double v, double tol) {
    return v > tol ? 1 : (v < -tol ? -1 : 0);
}

int og_normalize_l1(const double* p, int n, double* out) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        sum += std::fabs(p[i]);
    }
    if (sum < 1e-20) {
        return 1;
    }
    for (int i = 0; i < n; ++i) {
        out[i] = p[i] / sum;
    }
    return 0;
}
