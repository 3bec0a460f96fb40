/*
 * Answers point, tangent and orientation queries on splines by turning each into a small root or
 * sign problem. The point lookups go from curve to spline to span: boxes of control points discard
 * distant pieces, then an extracted span goes to a line, conic or Bernstein solver according to
 * its degree. Candidates from the line and Bernstein solvers count after the point evaluated there
 * lies within tolerance, while the conic solver tests an implicit equation. Perpendicular feet
 * come from a polynomial in the power basis, and common tangents from Newton callbacks run by
 * og_param_solver. A spline's current span, node, is shared state: the queries that move it
 * themselves save it first and put it back.
 */
#include "CurveKernel/Projection/OgPointQuery.h"

#include <algorithm>
#include <cmath>

#include "CurveKernel/Objects/OgAttachment.h"
#include "CurveKernel/Conics/OgConic.h"
#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Spline/OgEval.h"
#include "CurveKernel/Projection/OgParamSolver.h"
#include "CurveKernel/Projection/OgPoly.h"
#include "CurveKernel/Objects/OgPool.h"
#include "CurveKernel/Projection/OgProject.h"
#include "CurveKernel/Projection/OgRoots.h"
#include "CurveKernel/Math/OgSolve.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplineNodes.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

// Degree limit of the feet: the rational numerator has degree 3m - 1 and at most 3m + 1 roots.
constexpr int kExtremaMaxDegree = 32;
// At degree 32 the rational numerator has degree 95, so 96 coefficients, which fit in these 98
// places.
constexpr int kPolyCapacity = 3 * kExtremaMaxDegree + 2;

// Follows k links from p and gives null when the chain ends first.
const double* node_point(const og_snode* p, int k) {
    for (int i = 0; i < k && p != nullptr; ++i) {
        p = p->next;
    }
    return p != nullptr ? p->Pw : nullptr;
}

// Cartesian coordinates of a control point into out.
void query_cartesian(const og_spline* s, const double* Pw, double* out) {
    // Coordinates are divided by the weight for rat -1, where they are stored multiplied by it. A
    // zero weight leaves them as stored instead of dividing by zero.
    double w = s->rat == -1 && Pw[s->dim] != 0.0 ? Pw[s->dim] : 1.0;
    for (int c = 0; c < s->dim; ++c) {
        out[c] = Pw[c] / w;
    }
}

// Neighbouring nodes may share one knot pointer or hold equal knot values; both mean a span of no
// length. p itself must not be null.
bool query_non_empty(const og_snode* p) {
    return p->next != nullptr && p->t != nullptr && p->next->t != nullptr && p->t != p->next->t &&
           *p->t < *p->next->t;
}

}  // namespace

// Depending on the spline, the feet come from a procedural callback, from the power coefficients
// directly, or from a temporary power form. Invalid input and failed conversions give 0. The
// caller's out needs room for OG_EXTREMA_MAX values.
int og_segment_distance_extrema(const double* P, og_spline* spline, const double* range, double* out) {
    if (P == nullptr || spline == nullptr || range == nullptr || out == nullptr || spline->node0 == nullptr ||
        spline->noden == nullptr || spline->node0->t == nullptr || spline->noden->t == nullptr) {
        return 0;
    }
    double t0 = *spline->node0->t, t1 = *spline->noden->t;
    auto* proc = static_cast<og_procedural*>(og_find_attachment(spline->data, OG_ATTACH_PROCEDURAL));
    if (proc != nullptr) {
        if (proc->ops == nullptr || proc->ops->extremes_fn == nullptr || !(t1 > t0)) {
            return 0;
        }
        // The callback works in real parameters while the caller gives and receives fractions. On
        // a domain from 2 to 6, a range of 0.25 to 0.5 becomes 3 to 4, and a foot at 3.5 is
        // returned as 0.375.
        double a = t0 + range[0] * (t1 - t0), b = t0 + range[1] * (t1 - t0);
        int n = proc->ops->extremes_fn(P, spline, a, b, out, OG_EXTREMA_MAX);
        for (int i = 0; i < n; ++i) {
            out[i] = (out[i] - t0) / (t1 - t0);
        }
        return std::max(n, 0);
    }
    og_spline* segment = spline;
    bool own = false;
    // Other bases are converted into a temporary spline that this function owns. Marking it
    // OG_POWER makes the code below map range and roots through its domain, which is why t0 and t1
    // are read again from it.
    if (spline->ctype != OG_POWER && spline->ctype != OG_POWER01) {
        segment = og_span_to_power(spline, nullptr, nullptr);
        if (segment == nullptr) {
            return 0;
        }
        segment->ctype = OG_POWER;
        own = true;
        t0 = *segment->node0->t;
        t1 = *segment->noden->t;
    }
    int m = segment->m, dim = segment->dim;
    int result = 0;
    // A failed degree or domain test skips the solving but still reaches the release of an owned
    // segment, so do not turn this into an early return.
    if (m >= 1 && m <= kExtremaMaxDegree && (segment->ctype == OG_POWER01 || t1 > t0)) {
        bool unit = segment->ctype == OG_POWER01;
        // The polynomial variable runs from 0 to 1 over the span. With t0 = 2 and t1 = 6, a range
        // of 3 to 5 becomes 0.25 to 0.75; OG_POWER01 takes the range as it is.
        double lo = unit ? range[0] : (range[0] - t0) / (t1 - t0);
        double hi = unit ? range[1] : (range[1] - t0) / (t1 - t0);
        // Q_k = S_k - W_k P (W = 1 for polynomials): the coefficients of the offset from P.
        og_work_array Q((m + 1) * dim);
        double W[kExtremaMaxDegree + 1], Wd[kExtremaMaxDegree];
        bool rational = segment->rat != 0;
        const og_snode* p = segment->node0;
        for (int k = 0; k <= m; ++k, p = p->next) {
            // Without weights W is the constant polynomial 1, so P is subtracted from the constant
            // coefficient alone.
            W[k] = rational ? p->Pw[dim] : (k == 0 ? 1.0 : 0.0);
            for (int c = 0; c < dim; ++c) {
                Q[k * dim + c] = p->Pw[c] - W[k] * P[c];
            }
        }
        // A = Q . Q', the whole condition for polynomials; with B = Q . Q, A W - B W' is the numerator
        // of (Q / W) . (Q / W)' over W^3 for rational ones.
        double A[kPolyCapacity] = {}, B[kPolyCapacity] = {};
        // The term j Q_j of the derivative sits one power lower, hence the index i + j - 1. For
        // the segment from (0,0) to (2,0) and P = (1,1), Q_0 = (-1,1) and Q_1 = (2,0) give A = -2
        // + 4x, whose root 0.5 is the foot (1,0).
        for (int i = 0; i <= m; ++i) {
            for (int j = 0; j <= m; ++j) {
                double dot = og_vec_dot(&Q[i * dim], &Q[j * dim], dim);
                B[i + j] += dot;
                if (j >= 1) {
                    A[i + j - 1] += j * dot;
                }
            }
        }
        double N[kPolyCapacity], AW[kPolyCapacity], BW[kPolyCapacity];
        int dn = 2 * m - 1;
        const double* poly = A;
        // W^3 is left out because a nonzero denominator does not move the zeros. When the
        // derivative of W reports a negative degree, the B W' term drops out and AW is solved
        // alone.
        if (rational) {
            int dw = og_poly_deriv(W, m, Wd);
            int da = og_poly_mul(A, 2 * m - 1, W, m, AW);
            int db = dw < 0 ? -1 : og_poly_mul(B, 2 * m, Wd, dw, BW);
            dn = db < 0 ? da : og_poly_sub(AW, da, BW, db, N);
            poly = db < 0 ? AW : N;
        }
        int n = og_poly_roots(poly, dn, lo, 1, hi, 1, out);
        // A negative count from the root finder is reported as no feet.
        result = std::clamp(n, 0, OG_EXTREMA_MAX);
        // Roots go back to the span's own parameter: with t0 = 2 and t1 = 6, a root of 0.5 becomes
        // 4.
        if (!unit) {
            for (int i = 0; i < result; ++i) {
                out[i] = t0 + (t1 - t0) * out[i];
            }
        }
    }
    if (own) {
        og_pool_spline_free(&segment);
    }
    return result;
}

// A cheap filter, not a proof that P is on the span. It reads the m + 1 control points from
// spline->node, so the caller must set the current span first.
int og_span_near_point(og_spline* spline, const double* P, double tol2) {
    if (spline == nullptr || P == nullptr || spline->node == nullptr) {
        return 0;
    }
    return og_points_box_distance2(spline, spline->node, spline->m + 1, P) <= tol2 ? 1 : 0;
}

// The ratio of distances from P0 gives one candidate, and evaluating the spline there decides. t
// is written on success alone.
int og_line_point_parameter(og_spline* spline, const double* P, double* t, double tol2) {
    if (spline == nullptr || P == nullptr || t == nullptr || spline->node0 == nullptr ||
        spline->node0->next == nullptr || spline->node0->t == nullptr || spline->node0->next->t == nullptr) {
        return 0;
    }
    int dim = spline->dim;
    og_work_array buf(3 * dim);
    double* P0 = buf.get();
    double* P1 = P0 + dim;
    double* X = P1 + dim;
    query_cartesian(spline, spline->node0->Pw, P0);
    query_cartesian(spline, spline->node0->next->Pw, P1);
    double chord2 = og_vec_dist2(P0, P1, dim);
    // The ratio has no sign, so a point before P0 also gets a positive e. With ends (0,0) and
    // (4,0), P = (-1,0) gives e = 0.25; the point there is (1,0), 2 away from P, and the last test
    // rejects it. A chord of no length uses the start.
    double e = chord2 > 0.0 ? std::sqrt(og_vec_dist2(P, P0, dim) / chord2) : 0.0;
    // Weights make the point move unevenly along the chord, so the length fraction is converted to
    // a parameter fraction. With w0 = 1, w1 = 3 and e = 0.5 the result is 0.5 / (1.5 + 0.5) =
    // 0.25.
    if (spline->rat == 1) {
        double w0 = spline->node0->Pw[dim], w1 = spline->node0->next->Pw[dim];
        double den = (1.0 - e) * w1 + e * w0;
        e = den != 0.0 ? e * w0 / den : e;
    }
    e = og_clamp(e, 0.0, 1.0);
    double u = (1.0 - e) * *spline->node0->t + e * *spline->node0->next->t;
    og_snode* kept = spline->node;
    // The evaluation runs with node0 as the current span; the caller's span is put back before
    // either return.
    spline->node = spline->node0;
    int failed = og_spline_point(u, spline, X);
    spline->node = kept;
    if (failed != 0 || og_vec_dist2(X, P, dim) > tol2) {
        return 0;
    }
    *t = u;
    return 1;
}

// A point of the span equal to P must also have the same component along the chord. That single
// condition is a polynomial whose Bernstein coefficients follow directly from the control points;
// its roots are candidates for the distance test.
int og_bezier_point_parameter(og_spline* spline, const double* P, double* t, double tol2) {
    // The degree limit protects the fixed arrays c and roots; a higher degree is answered with 0.
    if (spline == nullptr || P == nullptr || t == nullptr || spline->node0 == nullptr ||
        spline->noden == nullptr || spline->m > OG_BERNSTEIN_MAX_DEGREE) {
        return 0;
    }
    int dim = spline->dim, m = spline->m;
    og_work_array buf(3 * dim);
    double* S = buf.get();
    double* E = S + dim;
    double* X = E + dim;
    og_spline_end_point(spline, 0, S);
    og_spline_end_point(spline, 1, E);
    // From here E holds the chord from start to end, no longer the end point.
    og_vec_sub(E, S, E, dim);
    double c[OG_BERNSTEIN_MAX_DEGREE + 1];
    double pd = og_vec_dot(P, E, dim);
    const og_snode* p = spline->node0;
    for (int i = 0; i <= m; ++i, p = p->next) {
        if (p == nullptr || p->Pw == nullptr) {
            return 0;
        }
        // For control points (0,0), (1,2), (3,2), (4,0) and P = (2,1.5) the chord is (4,0) and the
        // coefficients are 8, 4, -4, -8. Their polynomial is zero halfway, where the span passes
        // through (2,1.5).
        double w = spline->rat != 0 ? p->Pw[dim] : 1.0;
        // Homogeneous points already carry their weight.
        c[i] = spline->rat == -1 ? w * pd - og_vec_dot(p->Pw, E, dim) : w * (pd - og_vec_dot(p->Pw, E, dim));
    }
    double t0 = *spline->node0->t, t1 = *spline->noden->t;
    double roots[OG_BERNSTEIN_MAX_DEGREE + 2];
    int n = og_bernstein_roots(c, m, t0, 0, t1, 0, roots);
    og_snode* kept = spline->node;
    spline->node = spline->node0;
    int found = 0;
    // A root fixes the position along the chord but not across it, so each is evaluated and the
    // first one within tolerance ends the search.
    for (int i = 0; i < n && found == 0; ++i) {
        if (og_spline_point(roots[i], spline, X) == 0 && og_vec_dist2(X, P, dim) <= tol2) {
            *t = roots[i];
            found = 1;
        }
    }
    spline->node = kept;
    return found;
}

// Resolves P in the triangle of the quadratic's control points, checks the implicit conic equation
// and reads the parameter from the coordinates, without root finding. Lines and nearly degenerate
// triangles go to the line and Bernstein solvers, which take the squared tolerance.
int og_conic_point_parameter(og_spline* spline, og_conic_info* info, const double* P, double* t, double tol,
                             int* status) {
    if (status != nullptr) {
        *status = 0;
    }
    if (spline == nullptr || P == nullptr || t == nullptr) {
        return 0;
    }
    if (spline->m != 2) {
        if (status != nullptr) {
            *status = 1;
        }
        return 0;
    }
    og_conic_info local;
    og_conic_info* ci = info != nullptr ? info : &local;
    // A caller that tests many points against one span can pass info to avoid recognizing the
    // conic again; with null the work is repeated in a local record.
    if (info == nullptr || og_conic_info_current(info, spline) == 0) {
        og_conic_recognize(spline, ci);
    }
    if (ci->type == OG_CONIC_LINE) {
        return og_line_point_parameter(spline, P, t, tol * tol);
    }
    if (ci->type == OG_CONIC_NONE || std::fabs(ci->G_neg) < OG_TEN_EPS ||
        ci->BB * ci->AA * OG_ROOT_EPS > std::fabs(ci->G_neg)) {
        return og_bezier_point_parameter(spline, P, t, tol * tol);
    }
    // For a planar spline r[2] stays 0, so it adds nothing to the three-component dot products
    // below.
    double r[3] = {0.0, 0.0, 0.0};
    for (int c = 0; c < spline->dim && c < 3; ++c) {
        r[c] = P[c] - ci->P1[c];
    }
    // In space P must first lie within tol of the conic's plane, because the in-plane coordinates
    // below cannot show an offset along the normal.
    if (spline->dim == 3 && std::fabs(og_vec_dot(r, ci->normal, 3)) > tol) {
        return 0;
    }
    double rA = og_vec_dot(r, ci->A, 3), rB = og_vec_dot(r, ci->B, 3);
    double G = -ci->G_neg;
    // Cramer's rule on the dot products of r with ci->A and ci->B; the division by G is why a
    // small G_neg was sent elsewhere above. b0, b1 and b2 sum to 1.
    double b0 = (rA * ci->BB - rB * ci->AB) / G;
    double b2 = (rB * ci->AA - rA * ci->AB) / G;
    double b1 = 1.0 - b0 - b2;
    // Rounding can push a coordinate just below zero for a point on the triangle's edge, such as
    // an end of the span. Without this the sign test would reject it; the square roots further
    // down also need values that are not negative.
    auto snap = [](double& b) {
        if (b < 0.0 && b > -OG_TEN_EPS) {
            b = 0.0;
        }
    };
    snap(b0);
    snap(b2);
    snap(b1);
    if (b0 < 0.0 || b1 < 0.0 || b2 < 0.0) {
        return 0;
    }
    // Inside the triangle, points of the conic are those where b0 b2 equals b1^2 times ci->v.
    if (std::fabs(b2 * b0 - b1 * b1 * ci->v) > tol) {
        return 0;
    }
    // The square roots are proportional to f and 1 - f, so f = X / (X + Y). With both weights 1,
    // b0 = 0.5625 and b2 = 0.0625 give Y = 0.75, X = 0.25 and f = 0.25.
    double X = std::sqrt(b2 * ci->w0), Y = std::sqrt(b0 * ci->w2);
    double f;
    // Both quotients are the same value in different form. The end cases are set directly, so b2 =
    // 0 gives exactly 0 and b0 = 0 gives exactly 1 without a division.
    if (b0 >= 0.5) {
        f = b2 == 0.0 ? 0.0 : X / (Y + X);
    } else if (b0 > 0.0) {
        f = 1.0 - Y / (X + Y);
    } else {
        f = 1.0;
    }
    double u = ci->t0 + f * (ci->t1 - ci->t0);
    // Parameters within 1e-10 of an end become the exact end value, so comparisons with the knots
    // hold.
    if (std::fabs(u - ci->t0) <= 1e-10) {
        u = ci->t0;
    } else if (std::fabs(u - ci->t1) <= 1e-10) {
        u = ci->t1;
    }
    *t = u;
    return 1;
}

// Tests the start point once, then the spans in order, each with its end point before its
// interior. A joint is therefore found as the end of the span before it, and the first match wins.
int og_spline_point_parameter(og_spline* spline, const double* P, double tol, double* t, int* status) {
    if (status != nullptr) {
        *status = 0;
    }
    if (spline == nullptr || P == nullptr || t == nullptr || spline->node0 == nullptr ||
        spline->noden == nullptr) {
        return 0;
    }
    double tol2 = tol * tol;
    if (og_spline_box_distance2(spline, P) > tol2) {
        return 0;
    }
    int dim = spline->dim;
    og_snode* kept = spline->node;
    og_work_array buf(dim);
    og_spline_end_point(spline, 0, buf.get());
    // The span is put back here because the return just below leaves before the restore at the
    // end.
    spline->node = kept;
    if (og_vec_dist2(buf.get(), P, dim) <= tol2) {
        *t = *spline->node0->t;
        return 1;
    }
    int found = 0;
    for (og_snode* p = spline->node0; p != nullptr && p != spline->noden && found == 0; p = p->next) {
        if (!query_non_empty(p)) {
            continue;
        }
        // Both the box test and the extraction below work on the current span, so it must be set
        // before them.
        spline->node = p;
        if (og_span_near_point(spline, P, tol2) == 0) {
            continue;
        }
        // The piece is owned here; each path after a successful extraction must reach the release
        // at the bottom of the loop.
        og_spline* piece = og_spline_extract_span(spline, nullptr);
        if (piece == nullptr) {
            continue;
        }
        // An end point match returns the knot value itself, not a computed root. The last control
        // point of the piece stands for its end.
        query_cartesian(piece, node_point(piece->node0, piece->m), buf.get());
        if (og_vec_dist2(buf.get(), P, dim) <= tol2) {
            *t = *piece->noden->t;
            // The piece has control points of its own, so this box can reject a point that the
            // span's box let through.
            found = 1;
        } else if (og_points_box_distance2(piece, piece->node0, piece->m + 1, P) <= tol2) {
            if (piece->m == 1) {
                found = og_line_point_parameter(piece, P, t, tol2);
            } else if (piece->m == 2) {
                // The conic solver takes tol itself, unlike its neighbours, which take the squared
                // value.
                found = og_conic_point_parameter(piece, nullptr, P, t, tol, status);
            } else {
                found = og_bezier_point_parameter(piece, P, t, tol2);
            }
        }
        og_pool_spline_free(&piece);
    }
    spline->node = kept;
    return found;
}

// The first pass looks at boxes alone and stops at the first one near P, so a distant point costs
// no span work. The second solves spline by spline; t belongs to the first spline that contains P,
// and status to the last one tried.
int og_curve_point_parameter(og_curve* curve, const double* P, double* t, double tol, int* status) {
    if (status != nullptr) {
        *status = 0;
    }
    if (curve == nullptr || curve->bs0 == nullptr || P == nullptr || t == nullptr) {
        return 0;
    }
    og_spline* s = curve->bs0;
    double tol2 = tol * tol;
    bool near = false;
    // The count nbs bounds the walk as well as the null test, so splines linked in a ring are
    // visited once.
    for (int i = 0; i < curve->nbs && s != nullptr && !near; ++i, s = s->next) {
        near = og_spline_box_distance2(s, P) <= tol2;
    }
    if (!near) {
        return 0;
    }
    s = curve->bs0;
    for (int i = 0; i < curve->nbs && s != nullptr; ++i, s = s->next) {
        if (og_spline_point_parameter(s, P, tol, t, status) == 1) {
            return 1;
        }
    }
    return 0;
}

// u is built from the largest component of n and its cyclic neighbour, which keeps f away from
// zero for any nonzero n. For n = (0,0,1), k = 2 and j = 0 give u = (1,0,0) and v = (0,1,0). v has
// unit length only if n does; a zero n gives zero vectors.
void og_plane_basis(const double* n, double* u, double* v) {
    double a0 = std::fabs(n[0]), a1 = std::fabs(n[1]), a2 = std::fabs(n[2]);
    int k = a1 > a0 ? 1 : 0;
    if (a2 > a0 && a2 > a1) {
        k = 2;
    }
    int j = (k + 1) % 3;
    double f = std::sqrt(n[j] * n[j] + n[k] * n[k]);
    og_vec_zero(u, 3);
    if (f > 0.0) {
        u[k] = -n[j] / f;
        u[j] = n[k] / f;
    }
    og_vec_cross(n, u, v);
}

// Sums trapezoids under the edges of the projected control polygon, so the result is the polygon's
// area, not the curve's. Counterclockwise from u towards v is positive.
int og_spline_signed_area(og_spline* spline, const double* u, const double* v, double* area) {
    if (spline == nullptr || u == nullptr || v == nullptr || area == nullptr || spline->node0 == nullptr ||
        spline->noden == nullptr) {
        return -1;
    }
    int dim = std::min(spline->dim, 3);
    og_snode* kept = spline->node;
    double X[3] = {0.0, 0.0, 0.0};
    double first[2], prev[2];
    double sum = 0.0;
    int count = 0;
    auto add = [&](const double* x) {
        double q[2] = {og_vec_dot(x, u, dim), og_vec_dot(x, v, dim)};
        if (count == 0) {
            first[0] = q[0];
            first[1] = q[1];
        } else {
            // Twice the signed area under one edge. For the unit square (0,0), (1,0), (1,1), (0,1)
            // the edge along the top alone contributes, (1 + 1) * (1 - 0) = 2, and half of it is
            // the area 1.
            sum += (prev[1] + q[1]) * (prev[0] - q[0]);
        }
        prev[0] = q[0];
        prev[1] = q[1];
        ++count;
    };
    // The buffer has the spline's full dimension for the end point call, though at most three
    // coordinates are used.
    og_work_array end(spline->dim);
    og_spline_end_point(spline, 0, end.get());
    og_vec_copy(end.get(), X, dim);
    add(X);
    const og_snode* last = spline->node0;
    // The node chain can go on past the last control point with nodes whose Pw is null. The first
    // and last control points are replaced by evaluated end points, so the loop below covers those
    // strictly between.
    while (last->next != nullptr && last->next->Pw != nullptr) {
        last = last->next;
    }
    for (const og_snode* p = spline->node0->next; p != nullptr && p != last; p = p->next) {
        double w = spline->rat == -1 ? p->Pw[spline->dim] : 1.0;
        if (w <= 0.0) {
            spline->node = kept;
            return -1;
        }
        for (int c = 0; c < dim; ++c) {
            X[c] = p->Pw[c] / w;
        }
        add(X);
    }
    og_spline_end_point(spline, 1, end.get());
    og_vec_copy(end.get(), X, dim);
    add(X);
    // The edge back to the first point closes the polygon, also when the spline itself is open.
    sum += (prev[1] + first[1]) * (prev[0] - first[0]);
    spline->node = kept;
    *area = 0.5 * sum;
    return 0;
}

// The basis has u x v along n, so a positive area means counterclockwise seen against n. A zero
// area and a failed area query both give 0.
int og_spline_orientation(og_spline* spline, const double* n) {
    if (spline == nullptr || n == nullptr || spline->dim != 3) {
        return 0;
    }
    double u[3], v[3], area = 0.0;
    og_plane_basis(n, u, v);
    if (og_spline_signed_area(spline, u, v, &area) != 0) {
        return 0;
    }
    return area > 0.0 ? 1 : (area < 0.0 ? -1 : 0);
}

int og_curve_orientation(og_curve* curve, const double* n) {
    if (curve == nullptr || n == nullptr || curve->dim != 3 || curve->bs0 == nullptr) {
        return 0;
    }
    double u[3], v[3], total = 0.0;
    og_plane_basis(n, u, v);
    og_spline* s = curve->bs0;
    // One basis serves all splines, so their areas have the same sign convention. A single failure
    // makes the whole answer 0.
    for (int i = 0; i < curve->nbs && s != nullptr; ++i, s = s->next) {
        double area = 0.0;
        if (og_spline_signed_area(s, u, v, &area) != 0) {
            return 0;
        }
        total += area;
    }
    return total > 0.0 ? 1 : (total < 0.0 ? -1 : 0);
}

// D must have unit length, since s is used as the distance along the line. With A at the origin, D
// = (1,0) and P = (3,4), s = 3 and the distance is 4.
double og_point_line_distance_n(const double* P, const double* A, const double* D, int dim) {
    double s = og_vec_dot_diff(P, A, D, dim);
    double sum = 0.0;
    for (int c = 0; c < dim; ++c) {
        double d = P[c] - (A[c] + s * D[c]);
        sum += d * d;
    }
    return std::sqrt(sum);
}

int og_line_line_closest(const double* A, const double* u, const double* B, const double* v, double* dist,
                         double* P1, double* P2, int dim) {
    double a = og_vec_dot(u, v, dim);
    // For unit directions this is the squared sine of the angle between the lines, and the divisor
    // below; near zero the lines count as parallel.
    double b = 1.0 - a * a;
    int parallel = std::fabs(b) < OG_ROOT_EPS ? 1 : 0;
    double s1 = 0.0, s2 = 0.0;
    for (int c = 0; c < dim; ++c) {
        double ba = B[c] - A[c];
        // Parallel lines have no unique closest pair, so each point goes half of the offset. For A
        // = (0,0), B = (4,3) and u = v = (1,0), s1 = 2 and s2 = -2 give (2,0) and (2,3), 3 apart.
        if (parallel != 0) {
            s1 += ba * u[c] / 2.0;
            s2 -= ba * v[c] / 2.0;
        } else {
            s1 += ba * (u[c] - a * v[c]) / b;
            s2 -= ba * (v[c] - a * u[c]) / b;
        }
    }
    og_vec_add_scaled(A, s1, u, P1, dim);
    og_vec_add_scaled(B, s2, v, P2, dim);
    if (dist != nullptr) {
        *dist = og_vec_dist(P1, P2, dim);
    }
    return parallel;
}

namespace {

// The state of one common-tangent run: the two splines and the step kept by the last evaluation.
struct tangent_state {
    og_spline* S1;
    og_spline* S2;
    int dim;
    // Used for 3-D splines, where a line has no single normal until a viewing direction fixes one.
    double view[3];
    // Multiplies the squared sines, so that a residual of 1 stands for a sum of OG_ROOT_EPS.
    double scale;
    // Written by tangent_evaluate and read by tangent_step; it starts as the caller's parameters.
    double next[2];
};

// The normal of the line direction D: D turned by -90 degrees in the plane, D x view in space.
void line_normal(const tangent_state& st, const double* D, double* n) {
    // The planar branch equals the cross product with (0,0,1), so both dimensions share one sign
    // convention.
    if (st.dim == 3) {
        og_vec_cross(D, st.view, n);
    } else {
        n[0] = D[1];
        n[1] = -D[0];
    }
}

// Measures how far both tangents are from the joining line and, from the same derivatives,
// prepares the next Newton step. A failed evaluation or an unsolvable system sets error, which
// ends the run.
void tangent_evaluate(og_param_solver* solver) {
    auto* st = static_cast<tangent_state*>(solver->user);
    double s = solver->spline_params[0], t = solver->spline_params[1];
    double P1[3] = {}, T1[3] = {}, K1[3] = {}, P2[3] = {}, T2[3] = {}, K2[3] = {};
    if (og_spline_point_d1_d2(s, st->S1, P1, T1, K1) != 0 ||
        og_spline_point_d1_d2(t, st->S2, P2, T2, K2) != 0) {
        solver->error = 1;
        return;
    }
    int k = st->dim;
    double D[3] = {}, n[3] = {}, m1[3] = {}, m2[3] = {};
    og_vec_sub(P1, P2, D, k);
    line_normal(*st, D, n);
    line_normal(*st, T1, m1);
    line_normal(*st, T2, m2);
    // F1 = S1' . n and F2 = S2' . n with n linear in D = S1(s) - S2(t).
    double F1 = og_vec_dot(T1, n, k), F2 = og_vec_dot(T2, n, k);
    // The partial derivatives of F1 and F2. Moving s also turns n by the normal of T1, but T1 is
    // perpendicular to that normal, so a keeps just the K1 term; e is reduced the same way.
    double a = og_vec_dot(K1, n, k), b = -og_vec_dot(T1, m2, k);
    double d = og_vec_dot(T2, m1, k), e = og_vec_dot(K2, n, k);
    double step[2];
    double l1 = og_vec_length2(T1, k), l2 = og_vec_length2(T2, k), dd = og_vec_length2(D, k);
    // A zero tangent or coincident points leave no direction to compare and would divide by zero
    // in the residual. The negated comparison also catches NaN.
    if (og_solve2(step, a, b, -F1, d, e, -F2) == 0 || !(l1 * l2 * dd > 0.0)) {
        solver->error = 1;
        return;
    }
    st->next[0] = s + step[0];
    st->next[1] = t + step[1];
    // Dividing by the squared lengths makes the residual independent of the splines' size and
    // parameter speed.
    solver->residual = (F1 * F1 / l1 + F2 * F2 / l2) * st->scale / dd;
}

// Nothing is computed here: the targets are those found at the last evaluated parameters.
void tangent_step(og_param_solver* solver) {
    auto* st = static_cast<tangent_state*>(solver->user);
    solver->error = 0;
    solver->spline_targets[0] = st->next[0];
    solver->spline_targets[1] = st->next[1];
}

}  // namespace

// Both splines must share dimension 2 or 3. The record may be null in the plane, but in space it
// must bring the view direction. The splines' current spans may be moved by the run.
int og_curves_closest_points(og_spline* S1, double* s, og_spline* S2, double* t, og_tangent_record* record) {
    if (S1 == nullptr || S2 == nullptr || s == nullptr || t == nullptr || S1->dim < 2 || S1->dim > 3 ||
        S2->dim != S1->dim) {
        return -1;
    }
    tangent_state st{S1, S2, S1->dim, {0.0, 0.0, 0.0}, 1.0 / OG_ROOT_EPS, {*s, *t}};
    if (record != nullptr) {
        if (st.dim == 3) {
            og_vec_copy(record->view, st.view, 3);
        }
        record->form1 = og_spline_form_cached(S1);
        record->form2 = og_spline_form_cached(S2);
    } else if (st.dim == 3) {
        return -1;  // a view direction is needed in space
    }
    og_spline* splines[2] = {S1, S2};
    // A form of at least 1 lets the parameter wrap around; otherwise it stops at the domain ends.
    int wrap[2] = {og_spline_form_cached(S1) >= 1 ? 1 : 0, og_spline_form_cached(S2) >= 1 ? 1 : 0};
    double params[2] = {*s, *t}, targets[2] = {*s, *t};
    og_param_solver solver{};
    solver.nspline = 2;
    solver.splines = splines;
    solver.spline_wrap = wrap;
    solver.spline_params = params;
    solver.spline_targets = targets;
    solver.step = tangent_step;
    solver.evaluate = tangent_evaluate;
    solver.user = &st;
    solver.max_iter = 20;
    solver.extra_iter = 2;
    int result = og_param_solver_run(&solver);
    *s = params[0];
    *t = params[1];
    // The last parameters have been handed back whatever the result, so a caller that needs its
    // start values after a failure must keep copies.
    return result;
}
