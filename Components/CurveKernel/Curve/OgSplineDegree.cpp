/*
 * Raises spline degrees, moves the ends of Bezier spans, changes dimension and rational form, and
 * brings splines to common knots. Degree raising copies the node chain into flat knot and
 * homogeneous control arrays, builds a new spline from them and swaps it into the old one, so the
 * caller's pointer stays good. Making two splines compatible runs in a fixed order: degree,
 * clamping, weights, domain, snapping of near knots, missing knots, then multiplicities. The ring
 * and curve functions at the end apply these steps from spline to spline. Runs of equal knots are
 * recognised by shared knot storage, not by value, and the code here relies on that throughout.
 */
#include "CurveKernel/Curve/OgSplineDegree.h"

#include <cmath>
#include <cstring>

#include "CurveKernel/Objects/OgAttachment.h"
#include "CurveKernel/Objects/OgBox.h"
#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Knots/OgKnotInsert.h"
#include "CurveKernel/Knots/OgKnotVector.h"
#include "CurveKernel/Knots/OgReparam.h"
#include "CurveKernel/Spline/OgSpan.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineBuild.h"
#include "CurveKernel/Knots/OgSplineEdit.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplineNodes.h"
#include "CurveKernel/Spline/OgSplinePredicates.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

bool complete(const og_spline* s) {
    return og_spline_has_domain(s) != 0 && s->node0->Pw != nullptr;
}

// n counts knot spans, empty ones included: a cubic with n = 4 has 7 control points, held by the
// nodes from node0 to the end of the chain.
int control_count(const og_spline* s) {
    return s->n + s->m;
}

// The clamped textbook knot vector: N + m + 1 values for N control points, the two outermost knots
// (not stored) repeating their neighbours.
void textbook_knots(const og_spline* s, double* U) {
    // A cubic with 4 control points stores six knots, 0 0 0 1 1 1. They fill U[1] to U[6], and
    // U[0] = 0 and U[7] = 1 complete the eight.
    int k = 1;
    for (const og_snode* p = og_spline_first_node(s); p != nullptr; p = p->next) {
        U[k++] = *p->t;
    }
    U[0] = U[1];
    U[k] = U[k - 1];
}

// Control rows of the spline, homogeneous for a rational one.
void homogeneous_points(const og_spline* s, double* P) {
    const int w = og_spline_width(s);
    int i = 0;
    for (const og_snode* p = s->node0; p != nullptr; p = p->next, ++i) {
        std::memcpy(P + i * w, p->Pw, sizeof(double) * static_cast<size_t>(w));
        // Only rat 1 keeps plain coordinates beside the weight: (2, 3, w 0.5) becomes (1, 1.5, w
        // 0.5). Other forms are copied as they are.
        if (s->rat == 1) {
            for (int c = 0; c < s->dim; ++c) {
                P[i * w + c] *= P[i * w + s->dim];
            }
        }
    }
}

// A lone spline of degree m from a textbook knot vector of count values and homogeneous rows (turned
// back into (x, w) form for rat 1).
og_spline* build_spline(const og_spline* like, int m, const double* V, int count, const double* P) {
    const int N = count - m - 1;
    og_spline* s = og_spline_new(like->dim, nullptr, nullptr, 0, m, N - m, like->rat, -2);
    const int w = og_spline_width(s);
    int k = 1;
    for (og_snode* p = og_spline_first_node(s); p != nullptr; p = p->next, ++k) {
        // Equal neighbours must share one knot, because runs are later found by comparing the t
        // pointers; separate storage would make a double knot look like two distinct ones. The
        // test on values is exact, so callers must pass bit-equal copies.
        if (p->prev != nullptr && V[k] == V[k - 1]) {
            og_snode_share_knot(p, p->prev);
        } else {
            og_snode_new_knot(p, V[k]);
        }
    }
    int i = 0;
    for (og_snode* p = s->node0; p != nullptr; p = p->next, ++i) {
        std::memcpy(p->Pw, P + i * w, sizeof(double) * static_cast<size_t>(w));
    }
    if (s->rat == 1) {
        og_snodes_convert_rational(0, s->node0, N, s->dim);
    }
    return s;
}

// The blossom of the old curve's polynomial on textbook span l at the m arguments y, skipping
// argument skip: de Boor's triangle over the old knots.
void blossom(const double* U, const double* P, int w, int m, int l, const double* y, int skip, double* work,
             double* out) {
    // Only the m + 1 control rows l - m to l act on span l, so work must hold (m + 1) * w doubles.
    for (int j = 0; j <= m; ++j) {
        std::memcpy(work + j * w, P + (l - m + j) * w, sizeof(double) * static_cast<size_t>(w));
    }
    // r is the triangle level and advances only for arguments really used, so after the m
    // remaining ones the result stands in the last row.
    int r = 1;
    for (int a = 0; a <= m; ++a) {
        if (a == skip) {
            continue;
        }
        // Going downwards, row j - 1 still holds the previous level when row j reads it.
        for (int j = m; j >= r; --j) {
            const int idx = l - m + j;
            const double den = U[idx + m + 1 - r] - U[idx];
            // An empty knot interval would divide by zero; the row is carried to the next level
            // unchanged.
            if (den <= OG_EPS) {
                continue;
            }
            const double alpha = (y[a] - U[idx]) / den;
            for (int c = 0; c < w; ++c) {
                work[j * w + c] = (1.0 - alpha) * work[(j - 1) * w + c] + alpha * work[j * w + c];
            }
        }
        ++r;
    }
    std::memcpy(out, work + m * w, sizeof(double) * static_cast<size_t>(w));
}

// Interior distinct knots (values strictly inside the domain, first node of each run) in order.
int interior_runs(og_spline* s, og_snode** runs, int capacity) {
    int count = 0;
    // Knots are compared by address: a new run begins where the storage changes, and the walk
    // stops at the first node sharing the end knot. For 0 0 0 1 1 2 3 3 3 the runs found start at
    // the first 1 and at 2.
    for (og_snode* p = s->node0->next; p != nullptr && p->t != s->noden->t; p = p->next) {
        if (p->t != p->prev->t && count < capacity) {
            runs[count++] = p;
        }
    }
    return count;
}

// Walks by the same rule as interior_runs, since callers size that function's array with this
// count.
int interior_count(const og_spline* s) {
    int count = 0;
    for (const og_snode* p = s->node0->next; p != nullptr && p->t != s->noden->t; p = p->next) {
        if (p->t != p->prev->t) {
            ++count;
        }
    }
    return count;
}

// A box of dim coordinates given one more (drop < 0: of the value) or one fewer (coordinate drop); a
// stale box is released.
void resize_box(og_box** boxp, int dim, double value, int drop) {
    og_box* old = *boxp;
    if (old == nullptr) {
        return;
    }
    // Stale bounds are not worth carrying over; with the box gone there is nothing wrong to
    // extend.
    if (og_box_is_valid(old) == 0) {
        og_box_free(boxp, dim);
        return;
    }
    // Dropping coordinate 1 of a 3-D box keeps the bounds of 0 and 2. An added coordinate is
    // constant over the spline, so its minimum and maximum are both the value.
    const int new_dim = drop < 0 ? dim + 1 : dim - 1;
    og_box* box = og_box_create(new_dim);
    for (int c = 0, k = 0; c < dim; ++c) {
        if (c != drop) {
            box->min[k] = old->min[c];
            box->max[k] = old->max[c];
            ++k;
        }
    }
    if (drop < 0) {
        box->min[new_dim - 1] = value;
        box->max[new_dim - 1] = value;
    }
    og_box_free(boxp, dim);
    *boxp = box;
}

// For changes of the control points in place: the cached box and whatever is attached to the
// spline describe the former shape.
void invalidate(og_spline* s) {
    og_box_invalidate(s->box);
    og_spline_touch(s);
    og_detach_all(&s->data);
}

double knot_after(const og_snode* p, const og_snode* end) {
    // The end of the domain has no successor. Infinity lets the comparisons in
    // og_spline_snap_knots treat it as too far away to matter, without a separate case.
    if (p == end) {
        return HUGE_VAL;
    }
    const og_snode* q = p;
    while (q->next != nullptr && q->next->t == q->t) {
        q = q->next;
    }
    return q->next != nullptr ? *q->next->t : HUGE_VAL;
}

og_snode* run_after(og_snode* p) {
    while (p->next != nullptr && p->next->t == p->t) {
        p = p->next;
    }
    return p->next;
}

double domain_length(const og_spline* s) {
    return *s->noden->t - *s->node0->t;
}

// One end knot of a one-span Bezier moved to t, de Casteljau keeping the geometry; a (x, w) spline is
// worked on in homogeneous form.
void move_bezier_end(og_spline* spline, double t, bool at_end) {
    const og_spline_edit_scope edit(spline);
    // An empty domain would make the ratio (t - a) / (b - a) below a division by zero.
    if (!complete(spline) || domain_length(spline) == 0.0) {
        return;
    }
    const double a = *spline->node0->t, b = *spline->noden->t;
    const bool convert = spline->rat == 1;
    // De Casteljau blends all columns linearly, which keeps a rational curve's shape only when the
    // rows are homogeneous.
    if (convert) {
        og_spline_to_homogeneous(spline);
    }
    // The ratio uses the old ends, so the knot is written after the cut. On [0, 2] a new end at 1
    // gives u = 0.5; a new end at 3 gives u = 1.5, which extends the span by extrapolation.
    // Writing through t moves every node that shares the end knot.
    if (at_end) {
        og_bezier_keep_left(spline, (t - a) / (b - a));
        *spline->noden->t = t;
    } else {
        og_bezier_keep_right(spline, (t - a) / (b - a));
        *spline->node0->t = t;
    }
    if (convert) {
        og_spline_to_nonhomogeneous(spline);
    }
}

}  // namespace

og_spline* og_spline_elevate(og_spline* spline) {
    const og_spline_edit_scope edit(spline);
    // The textbook arrays repeat the outer knots, which describes the spline correctly only when
    // its ends are clamped.
    if (!complete(spline) || og_spline_is_clamped(spline) == 0) {
        return nullptr;
    }
    const int m = spline->m, p = m + 1, w = og_spline_width(spline);
    const int N = control_count(spline), K = N + m + 1;
    og_work_array U(K), P(N * w);
    textbook_knots(spline, U.get());
    homogeneous_points(spline, P.get());
    // Every distinct knot, the clamped ends included, gains one more copy.
    const int distinct = interior_count(spline) + 2;
    const int K2 = K + distinct, N2 = K2 - p - 1;
    og_work_array V(K2), Q(N2 * w), work((m + 1) * w), sum(w), value(w);
    int k = 0;
    // The extra copy is written after the last member of each run, so 0 0 0 1 2 2 2 becomes 0 0 0
    // 0 1 1 2 2 2 2.
    for (int i = 0; i < K; ++i) {
        V[k++] = U[i];
        if (i + 1 == K || U[i + 1] != U[i]) {
            V[k++] = U[i];
        }
    }
    // Each new control point is the mean of p blossoms of the old curve, taken at its p knots V[i
    // + 1] to V[i + p] with one left out in turn. For a line from 0 to 1 the middle point has the
    // knots 0 and 1; leaving out one gives 1, leaving out the other gives 0, and the mean is 0.5.
    for (int i = 0; i < N2; ++i) {
        // A non-empty span of the new basis function's support inside the domain, and the old span
        // over the same interval.
        int span = -1;
        for (int j = (i > p ? i : p); j <= i + p && j <= N2 - 1; ++j) {
            if (V[j + 1] > V[j]) {
                span = j;
                break;
            }
        }
        // With no non-empty span in the support, the index is still forced into p to N2 - 1, so
        // that the search for the old span starts from a knot inside the domain.
        if (span < 0) {
            span = i < p ? p : (i > N2 - 1 ? N2 - 1 : i);
        }
        // Stops at the last old span starting at or before the new one, held within m to N - 1 so
        // that the blossom reads existing control rows.
        int l = m;
        while (l < N - 1 && U[l + 1] <= V[span]) {
            ++l;
        }
        const double* y = &V[i + 1];
        for (int c = 0; c < w; ++c) {
            sum[c] = 0.0;
        }
        for (int skip = 0; skip <= m; ++skip) {
            blossom(U.get(), P.get(), w, m, l, y, skip, work.get(), value.get());
            for (int c = 0; c < w; ++c) {
                sum[c] += value[c];
            }
        }
        for (int c = 0; c < w; ++c) {
            Q[i * w + c] = sum[c] / p;
        }
    }
    return build_spline(spline, p, V.get(), K2, Q.get());
}

// Returns 0 when done or already at that degree, 2 for null, -1 when the degree asked for is
// lower, and 1 when clamping or a raise fails. After a failure the spline may already be clamped
// or partly raised.
int og_spline_raise_degree(og_spline* spline, int degree) {
    const og_spline_edit_scope edit(spline);
    if (spline == nullptr) {
        return 2;
    }
    if (degree < spline->m) {
        return -1;
    }
    if (degree == spline->m) {
        return 0;
    }
    // og_spline_elevate refuses unclamped splines, so the ends are clamped before the first raise.
    if (og_spline_clamp_ends(spline, 0) != 0) {
        return 1;
    }
    while (spline->m < degree) {
        og_spline* raised = og_spline_elevate(spline);
        if (raised == nullptr) {
            return 1;
        }
        // The raised data moves into the caller's spline, so spline->m in the loop condition is
        // the new degree.
        og_spline_replace(spline, &raised);
    }
    og_spline_reset_type(spline);
    return 0;
}

void og_bezier_elevate(og_spline* spline) {
    const og_spline_edit_scope edit(spline);
    if (!complete(spline) || og_spline_is_clamped(spline) == 0) {
        return;
    }
    const int m = spline->m, w = og_spline_width(spline);
    const int N = control_count(spline), K = N + m + 1;
    // Neighbouring segments share an end point, so s segments of degree m have s * m + 1 rows. The
    // interior knots are taken to have multiplicity m. Two cubic segments have 7 rows and become 2
    // * 4 + 1 = 9.
    if ((N - 1) % m != 0) {
        return;
    }
    const int segments = (N - 1) / m, N2 = segments * (m + 1) + 1, K2 = N2 + m + 2;
    og_work_array U(K), P(N * w), V(K2), Q(N2 * w);
    textbook_knots(spline, U.get());
    homogeneous_points(spline, P.get());
    int k = 0;
    for (int i = 0; i < K; ++i) {
        V[k++] = U[i];
        if (i + 1 == K || U[i + 1] != U[i]) {
            V[k++] = U[i];
        }
    }
    for (int s = 0; s < segments; ++s) {
        const double* Ps = P.get() + s * m * w;
        double* Qs = Q.get() + s * (m + 1) * w;
        std::memcpy(Qs, Ps, sizeof(double) * static_cast<size_t>(w));
        // The inner rows of a segment blend two old neighbours; the ends are copied. The quadratic
        // rows 0, 3, 6 give 1/3 * 0 + 2/3 * 3 = 2 and 2/3 * 3 + 1/3 * 6 = 4, so the cubic rows are
        // 0, 2, 4, 6.
        for (int i = 1; i <= m; ++i) {
            const double a = static_cast<double>(i) / (m + 1);
            for (int c = 0; c < w; ++c) {
                Qs[i * w + c] = a * Ps[(i - 1) * w + c] + (1.0 - a) * Ps[i * w + c];
            }
        }
        std::memcpy(Qs + (m + 1) * w, Ps + m * w, sizeof(double) * static_cast<size_t>(w));
    }
    og_spline* raised = build_spline(spline, m + 1, V.get(), K2, Q.get());
    // Taken before the replacement and put back after it, so the raised spline keeps the form of
    // the old one.
    const int form = spline->form;
    og_spline_replace(spline, &raised);
    spline->form = form;
    spline->ctype = 0;
    og_box_invalidate(spline->box);
}

void og_spline_to_bezier(og_spline* spline) {
    const og_spline_edit_scope edit(spline);
    if (!complete(spline)) {
        return;
    }
    og_spline_clamp_ends(spline, 0);
    const int count = interior_count(spline);
    og_local_array<og_snode*, 64> runs(count);
    og_work_array values(count);
    interior_runs(spline, runs.get(), count);
    // The values are copied out first because the insertions below change the node chain that the
    // run pointers refer to.
    for (int i = 0; i < count; ++i) {
        values[i] = *runs[i]->t;
    }
    for (int i = 0; i < count; ++i) {
        // At multiplicity m an interior knot separates the curve into Bezier pieces that share
        // only their joint control point.
        og_spline_insert_knot(values[i], spline->m, spline, 1e-10);
    }
}

// Keeps the part from the start to fraction u of a one-span Bezier, in place: P points at the
// nodes' own rows. The knots are not changed here; move_bezier_end sets the end knot afterwards.
// For a line from 0 to 10 and u = 0.25 the rows become 0 and 2.5.
void og_bezier_keep_left(og_spline* spline, double u) {
    const og_spline_edit_scope edit(spline);
    if (!complete(spline)) {
        return;
    }
    const int m = spline->m, w = og_spline_width(spline);
    og_snode* last = og_spline_last_node(spline);
    og_local_array<double*, 64> P(m + 1);
    og_snode* p = last;
    for (int j = m; j >= 0 && p != nullptr; --j, p = p->prev) {
        P[j] = p->Pw;
    }
    for (int k = 1; k <= m; ++k) {
        // Downwards, so that row j - 1 is still the previous level's when row j is blended with
        // it.
        for (int j = m; j >= k; --j) {
            for (int c = 0; c < w; ++c) {
                P[j][c] = u * P[j][c] + (1.0 - u) * P[j - 1][c];
            }
        }
    }
    invalidate(spline);
}

// The mirror of og_bezier_keep_left, keeping the part from u to the end: the line from 0 to 10
// with u = 0.25 becomes 2.5 to 10. The start knot is again left to the caller.
void og_bezier_keep_right(og_spline* spline, double u) {
    const og_spline_edit_scope edit(spline);
    if (!complete(spline)) {
        return;
    }
    const int m = spline->m, w = og_spline_width(spline);
    og_local_array<double*, 64> P(m + 1);
    og_snode* p = spline->node0;
    for (int j = 0; j <= m && p != nullptr; ++j, p = p->next) {
        P[j] = p->Pw;
    }
    for (int k = 1; k <= m; ++k) {
        // Upwards here, because row j reads row j + 1 of the previous level.
        for (int j = 0; j <= m - k; ++j) {
            for (int c = 0; c < w; ++c) {
                P[j][c] = u * P[j + 1][c] + (1.0 - u) * P[j][c];
            }
        }
    }
    invalidate(spline);
}

void og_bezier_set_end(og_spline* spline, double t) {
    const og_spline_edit_scope edit(spline);
    move_bezier_end(spline, t, true);
}

void og_bezier_set_start(og_spline* spline, double t) {
    const og_spline_edit_scope edit(spline);
    move_bezier_end(spline, t, false);
}

void og_spline_add_coordinate(og_spline* spline, double value) {
    const og_spline_edit_scope edit(spline);
    if (spline == nullptr || spline->dim < 0) {
        return;
    }
    const int d = spline->dim, w = og_spline_width(spline);
    for (og_snode* p = spline->node0; p != nullptr; p = p->next) {
        if (p->Pw == nullptr) {
            continue;
        }
        double* point = og_alloc_doubles(w + 1);
        std::memcpy(point, p->Pw, sizeof(double) * static_cast<size_t>(d));
        point[d] = value;
        // The weight stays the last column: (x, y, w) becomes (x, y, value, w).
        if (w > d) {
            point[d + 1] = p->Pw[d];
        }
        og_free_doubles(&p->Pw, w);
        p->Pw = point;
    }
    resize_box(&spline->box, d, value, -1);
    spline->dim = d + 1;
    og_detach_all(&spline->data);
}

void og_spline_drop_coordinate(og_spline* spline, int k) {
    const og_spline_edit_scope edit(spline);
    // k counts from 0 and must be below dim, so the weight column cannot be dropped, and neither
    // can the last remaining coordinate.
    if (spline == nullptr || k < 0 || k >= spline->dim || spline->dim < 2) {
        return;
    }
    const int d = spline->dim, w = og_spline_width(spline);
    for (og_snode* p = spline->node0; p != nullptr; p = p->next) {
        if (p->Pw == nullptr) {
            continue;
        }
        double* point = og_alloc_doubles(w - 1);
        for (int c = 0, j = 0; c < w; ++c) {
            if (c != k) {
                point[j++] = p->Pw[c];
            }
        }
        og_free_doubles(&p->Pw, w);
        p->Pw = point;
    }
    resize_box(&spline->box, d, 0.0, k);
    spline->dim = d - 1;
    og_detach_all(&spline->data);
}

namespace {

template <class F>
void spline_degree_each_spline(og_curve* curve, F fn) {
    og_spline* s = curve->bs0;
    // The splines form a ring, so the count nbs ends the walk; the null test only covers a broken
    // or empty one.
    for (int i = 0; s != nullptr && i < curve->nbs; ++i, s = s->next) {
        fn(s);
    }
}

}  // namespace

void og_curve_add_coordinate(og_curve* curve, double value) {
    if (curve == nullptr) {
        return;
    }
    spline_degree_each_spline(curve, [value](og_spline* s) { og_spline_add_coordinate(s, value); });
    // The curve's own box and dim are kept in step with its splines. A valid box is widened rather
    // than discarded, as the added bounds are known.
    resize_box(&curve->box, curve->dim, value, -1);
    curve->dim += 1;
}

void og_curve_drop_coordinate(og_curve* curve, int k) {
    if (curve == nullptr || k < 0 || k >= curve->dim || curve->dim < 2) {
        return;
    }
    spline_degree_each_spline(curve, [k](og_spline* s) { og_spline_drop_coordinate(s, k); });
    resize_box(&curve->box, curve->dim, 0.0, k);
    curve->dim -= 1;
}

void og_spline_make_rational(og_spline* spline) {
    const og_spline_edit_scope edit(spline);
    if (spline == nullptr || spline->rat != 0) {
        return;
    }
    const int d = spline->dim;
    for (og_snode* p = spline->node0; p != nullptr; p = p->next) {
        if (p->Pw == nullptr) {
            continue;
        }
        double* point = og_alloc_doubles(d + 1);
        std::memcpy(point, p->Pw, sizeof(double) * static_cast<size_t>(d));
        // With weight 1 the plain and the homogeneous coordinates are equal, so the points are
        // copied unchanged. The shape stays the same, and so the box is left alone.
        point[d] = 1.0;
        og_free_doubles(&p->Pw, d);
        p->Pw = point;
    }
    spline->rat = 1;
    og_detach_all(&spline->data);
}

void og_spline_normalize_weights(og_spline* spline) {
    const og_spline_edit_scope edit(spline);
    if (!complete(spline) || spline->rat == 0) {
        return;
    }
    const int d = spline->dim, count = control_count(spline);
    double sum = 0.0;
    int i = 0;
    for (og_snode* p = spline->node0; p != nullptr && i < count; p = p->next, ++i) {
        sum += std::fabs(p->Pw[d]);
    }
    // Weights that are all practically zero offer no usable scale, and count / sum would overflow
    // or divide by zero.
    if (sum <= OG_EPS) {
        return;
    }
    // Brings the mean absolute weight to 1: the weights 1 and 3 have sum 4, f is 0.5, and they
    // become 0.5 and 1.5. A common factor cancels in the quotient, so the curve does not move; in
    // homogeneous form the coordinates must therefore be scaled along.
    const double f = count / sum;
    i = 0;
    for (og_snode* p = spline->node0; p != nullptr && i < count; p = p->next, ++i) {
        if (spline->rat == 1) {
            p->Pw[d] *= f;
        } else {
            for (int c = 0; c <= d; ++c) {
                p->Pw[c] *= f;
            }
        }
    }
}

// Changes both splines. Returns 1 when either is incomplete or the degree cannot be raised, else
// 0; the results of the later steps are not passed on.
int og_spline_make_compatible(og_spline* a, double tol_a, og_spline* b, double tol_b) {
    const og_spline_edit_scope edit_b(b);
    const og_spline_edit_scope edit(a);
    if (!complete(a) || !complete(b)) {
        return 1;
    }
    og_spline* lower = a->m < b->m ? a : b;
    og_spline* higher = lower == a ? b : a;
    if (og_spline_raise_degree(lower, higher->m) > 0) {
        return 1;
    }
    // Two unclamped splines stay as they are; only a mismatch leads to clamping, and then of the
    // unclamped one.
    const int clamped_a = og_spline_is_clamped(a), clamped_b = og_spline_is_clamped(b);
    if (clamped_a != clamped_b) {
        og_spline_clamp_ends(clamped_a != 0 ? b : a, 0);
    }
    if (a->rat != 0 || b->rat != 0) {
        // Normalizing skips a non-rational spline, which then receives unit weights; the other
        // already has mean absolute weight 1, so the two scales agree.
        og_spline_normalize_weights(a);
        og_spline_normalize_weights(b);
        og_spline_make_rational(a);
        og_spline_make_rational(b);
        og_spline_set_end_weights(a, 1.0, 1.0);
        og_spline_set_end_weights(b, 1.0, 1.0);
    }
    // The lengths are read before the domains change, because tolerances are given in each
    // spline's former parameter. Domains [0, 1] and [0, 3] both become [0, 2], so tol_a is
    // multiplied by 2 and tol_b by 2/3.
    const double len_a = domain_length(a), len_b = domain_length(b);
    const double l = 0.5 * (*a->node0->t + *b->node0->t), u = 0.5 * (*a->noden->t + *b->noden->t);
    og_spline_map_domain(a, l, u);
    og_spline_map_domain(b, l, u);
    og_spline_snap_knots(a, len_a > 0.0 ? tol_a * (u - l) / len_a : tol_a, b,
                         len_b > 0.0 ? tol_b * (u - l) / len_b : tol_b);
    // Must follow the snapping, or a pair of nearly equal knots would each be inserted beside the
    // other. Multiplicities come last because they are compared only for knots present in both.
    og_spline_merge_knots(a, b, 1e-10);
    og_spline_merge_multiplicities(a, b, 1e-10);
    return 0;
}

int og_spline_make_compatible_tol(og_spline* a, og_spline* b) {
    return og_spline_make_compatible(a, 1e-10, b, 1e-10);
}

void og_spline_snap_knots(og_spline* a, double tol_a, og_spline* b, double tol_b) {
    const og_spline_edit_scope edit_b(b);
    const og_spline_edit_scope edit(a);
    if (!complete(a) || !complete(b)) {
        return;
    }
    const double s = tol_a + tol_b;
    // Besides skipping pointless work, this protects the division by s in the weighted position.
    if (s <= OG_EPS) {
        return;
    }
    og_snode* pa = a->node0;
    og_snode* pb = b->node0;
    while (pa != nullptr && pb != nullptr) {
        const double c = *pa->t, d = *pb->t;
        const double na = knot_after(pa, a->noden), nb = knot_after(pb, b->noden);
        const bool a_end = pa->t == a->noden->t, b_end = pb->t == b->noden->t;
        // A pair is joined when closer than the combined tolerance, unless the next knot of the
        // lagging spline still lies before the other's knot and is therefore the nearer partner.
        if (std::fabs(c - d) < s && !(c < d && na < d) && !(d < c && nb < c)) {
            // The meeting point divides the gap by tolerance. Knots 1.0 and 1.1 with equal
            // tolerances meet at 1.05; with tol_a = 0 the value is c, so a's knot stays and only
            // b's moves. Writing through the shared storage moves the whole run.
            const double v = d + (c - d) * tol_b / s;
            *pa->t = v;
            *pb->t = v;
            pa = a_end ? nullptr : run_after(pa);
            pb = b_end ? nullptr : run_after(pb);
        } else if (std::fabs(na - d) <= std::fabs(nb - c)) {
            pa = a_end ? nullptr : run_after(pa);
        } else {
            pb = b_end ? nullptr : run_after(pb);
        }
    }
}

int og_spline_merge_knots(og_spline* a, og_spline* b, double tol) {
    const og_spline_edit_scope edit_b(b);
    const og_spline_edit_scope edit(a);
    if (!complete(a) || !complete(b) || tol < 0.0 || domain_length(a) == 0.0 || domain_length(b) == 0.0) {
        return 1;
    }
    // The comparison is exact: when either end differs, both domains are normalized, so that the
    // interior values can be compared.
    if (*a->node0->t != *b->node0->t || *a->noden->t != *b->noden->t) {
        og_spline_normalize_domain(a);
        og_spline_normalize_domain(b);
    }
    const int na = interior_count(a), nb = interior_count(b);
    og_local_array<og_snode*, 64> ra(na), rb(nb);
    og_work_array ka(na), kb(nb);
    interior_runs(a, ra.get(), na);
    interior_runs(b, rb.get(), nb);
    // Both value lists are taken before the first insertion, so the merge runs over the original
    // knots while the splines grow.
    for (int i = 0; i < na; ++i) {
        ka[i] = *ra[i]->t;
    }
    for (int j = 0; j < nb; ++j) {
        kb[j] = *rb[j]->t;
    }
    int i = 0, j = 0;
    while (i < na || j < nb) {
        // An ordinary merge of two sorted lists. With interior knots 1, 2 in a and 1.5 in b, 1
        // goes into b, 1.5 into a, then 2 into b. Values within tol count as the same knot and are
        // both left as they are.
        if (j >= nb || (i < na && ka[i] < kb[j] - tol)) {
            og_spline_insert_knot(ka[i++], 1, b, 0.0);
        } else if (i >= na || kb[j] < ka[i] - tol) {
            og_spline_insert_knot(kb[j++], 1, a, 0.0);
        } else {
            ++i;
            ++j;
        }
    }
    a->node = a->node0;
    b->node = b->node0;
    return 0;
}

int og_spline_merge_multiplicities(og_spline* a, og_spline* b, double tol) {
    const og_spline_edit_scope edit_b(b);
    const og_spline_edit_scope edit(a);
    if (!complete(a) || !complete(b) || tol < 0.0) {
        return 1;
    }
    const int na = interior_count(a), nb = interior_count(b);
    og_work_array ka(na), kb(nb), ma(na), mb(nb);
    {
        // The node pointers live only in this block; the insertions below work from the copied
        // values and multiplicities.
        og_local_array<og_snode*, 64> ra(na), rb(nb);
        interior_runs(a, ra.get(), na);
        interior_runs(b, rb.get(), nb);
        for (int i = 0; i < na; ++i) {
            ka[i] = *ra[i]->t;
            ma[i] = og_knot_multiplicity(ra[i]);
        }
        for (int j = 0; j < nb; ++j) {
            kb[j] = *rb[j]->t;
            mb[j] = og_knot_multiplicity(rb[j]);
        }
    }
    int i = 0, j = 0;
    while (i < na && j < nb) {
        if (std::fabs(ka[i] - kb[j]) <= tol) {
            // The lower multiplicity is brought up to the higher, but no further than the degree:
            // with 1 in a, 3 in b and a->m = 2, the request for a is 2.
            if (ma[i] < mb[j]) {
                og_spline_insert_knot(ka[i], static_cast<int>(mb[j]) < a->m ? static_cast<int>(mb[j]) : a->m, a, tol);
            } else if (mb[j] < ma[i]) {
                og_spline_insert_knot(kb[j], static_cast<int>(ma[i]) < b->m ? static_cast<int>(ma[i]) : b->m, b, tol);
            }
            ++i;
            // A knot found in one spline only is passed over, not inserted; og_spline_merge_knots
            // has to run before this.
            ++j;
        } else if (ka[i] < kb[j]) {
            ++i;
        } else {
            ++j;
        }
    }
    a->node = a->node0;
    b->node = b->node0;
    return 0;
}

namespace {

void chain_from(og_spline* s) {
    // Follows the ring order, so each spline is shifted to the already shifted end of its
    // predecessor. The starting spline keeps its place.
    for (og_spline* c = s->next; c != s; c = c->next) {
        if (og_spline_has_domain(c->prev) != 0) {
            og_spline_shift(*c->prev->noden->t, c);
        }
    }
}

}  // namespace

// Expects a closed ring, since the loops follow next until they return to spline. That spline is
// never the one absorbed by a join, so the returned pointer is the one passed in.
og_spline* og_loop_unify(og_spline* spline) {
    if (!complete(spline)) {
        return spline;
    }
    int dim = 0, m = 0;
    bool rational = false, differ = false;
    og_spline* c = spline;
    do {
        if (c != spline && (c->dim != spline->dim || c->m != spline->m)) {
            differ = true;
        }
        dim = c->dim > dim ? c->dim : dim;
        m = c->m > m ? c->m : m;
        rational = rational || c->rat != 0;
        c = c->next;
    } while (c != spline);
    if (differ || rational) {
        c = spline;
        do {
            // Missing coordinates are filled with 0, so a plane spline in a spatial ring lies in
            // the plane z = 0.
            while (c->dim < dim) {
                og_spline_add_coordinate(c, 0.0);
            }
            og_spline_raise_degree(c, m);
            if (rational) {
                og_spline_make_rational(c);
            }
            c = c->next;
        } while (c != spline);
    }
    chain_from(spline);
    c = spline;
    while (c->next != spline) {
        og_spline* following = c->next;
        og_work_array e(dim), f(dim);
        og_spline_end_point(c, 1, e.get());
        og_spline_end_point(following, 0, f.get());
        // Joining needs touching ends within 1e-6 as well as equal degree and rational form. The
        // comparison with dim coordinates relies on the dimensions having been levelled above.
        if (og_vec_dist(e.get(), f.get(), dim) <= 1e-6 && c->m == following->m && c->rat == following->rat) {
            // The joined spline stays current to take its new successor.
            og_spline_join(c, &following);
            continue;
        }
        c = c->next;
    }
    c = spline;
    do {
        og_spline_normalize(c, 0, 0, 1, 1e-10);
        c = c->next;
    } while (c != spline);
    // Laid out again because the normalization above treats the splines one by one.
    chain_from(spline);
    og_spline* last = spline->prev;
    double* end = og_spline_last_point(last);
    if (end != nullptr && spline->node0->Pw != nullptr &&
        og_vec_dist(spline->node0->Pw, end, dim) <= 1e-6) {
        // Closes the ring exactly: an end within 1e-6 of the start receives the start's whole row,
        // weight included.
        std::memcpy(end, spline->node0->Pw, sizeof(double) * static_cast<size_t>(og_spline_width(spline)));
    }
    c = spline;
    do {
        c->form = -2;
        og_spline_reset_type(c);
        c = c->next;
    } while (c != spline);
    return spline;
}

int og_curve_make_compatible(og_curve* curve, double tol) {
    if (curve == nullptr || curve->nbs < 2 || curve->bs0 == nullptr) {
        return curve == nullptr ? 1 : 0;
    }
    og_spline* first = curve->bs0;
    // The first spline collects knots as it meets the others, so those handled early lack what
    // came later. If s1 brings 0.3 and s2 brings 0.6, s1 learns of 0.6 only in the second pass.
    for (int pass = 0; pass < 2; ++pass) {
        int changed = 0;
        for (og_spline* s = first->next; s != first; s = s->next) {
            if (og_spline_same_knots(first, s) != 0) {
                continue;
            }
            ++changed;
            og_spline_map_domain(s, *first->node0->t, *first->noden->t);
            // s already has the first spline's domain, so the averaging in
            // og_spline_make_compatible moves neither end. The tolerance 0 keeps the first
            // spline's knots fixed while those of s snap to them.
            if (og_spline_same_knots(first, s) == 0 && og_spline_make_compatible(first, 0.0, s, tol) != 0) {
                return 1;
            }
        }
        // With two splines a single change settles both; otherwise an earlier one may have fallen
        // behind.
        if (!(changed > 1 || (changed == 1 && curve->nbs > 2))) {
            break;
        }
    }
    return 0;
}

void og_curve_join_smooth(og_curve* curve) {
    if (curve == nullptr || curve->bs0 == nullptr) {
        return;
    }
    bool joined = true;
    while (curve->nbs > 1 && joined) {
        joined = false;
        og_spline* s = curve->bs0;
        // Stops before the last spline, so the seam back to bs0 is not joined and bs0 is never the
        // one absorbed.
        for (int i = 0; i < curve->nbs - 1; ++i, s = s->next) {
            og_spline* t = s->next;
            if (og_spline_tangent_join(s, t) == 0) {
                continue;
            }
            // og_spline_join is given splines of equal degree and rational form; for equal degrees
            // this call does nothing.
            og_spline_raise_degree(s->m < t->m ? s : t, s->m < t->m ? t->m : s->m);
            if (s->rat != 0 || t->rat != 0) {
                og_spline_make_rational(s);
                og_spline_make_rational(t);
            }
            og_spline_join(s, &t);
            curve->nbs -= 1;
            // The cursor may have pointed at the spline just absorbed, so it returns to the first
            // one.
            curve->bs = curve->bs0;
            og_curve_invalidate(curve);
            joined = true;
            // The ring and its count have changed, so the search starts again from bs0; it ends
            // after a pass that joins nothing.
            break;
        }
    }
}
