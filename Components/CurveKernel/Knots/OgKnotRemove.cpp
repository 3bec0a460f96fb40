/*
 * Takes knots out of a spline and computes the control points that remain, with a measured error
 * deciding whether a removal is allowed. The basic step works on the knot at s->node and ignores
 * periodicity; the layers above it choose between that step, the step followed by recopying the
 * changed data into the other periods, and a refit from samples when a period has fewer spans than
 * the degree. The remaining functions drop empty end spans and surplus copies, or try every
 * interior knot in turn. As s->node selects the knot, callers set it again after calls that may
 * move it.
 */
#include "CurveKernel/Knots/OgKnotRemove.h"

#include <cmath>
#include <cstring>

#include "CurveKernel/Objects/OgAttachment.h"
#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Fit/OgFitDrivers.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Knots/OgKnotInsert.h"
#include "CurveKernel/Knots/OgKnotVector.h"
#include "CurveKernel/Objects/OgLimits.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Objects/OgSettings.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineBuild.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplineGeometry.h"
#include "CurveKernel/Spline/OgSplineNodes.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

// Runs are recognised by shared pointer, so an equal value held separately ends the run.
og_snode* run_first(og_snode* p) {
    while (p->prev != nullptr && p->prev->t == p->t) {
        p = p->prev;
    }
    return p;
}

og_snode* run_last(og_snode* p) {
    while (p->next != nullptr && p->next->t == p->t) {
        p = p->next;
    }
    return p;
}

// The target's sharing with its predecessor made equal to the source's.
void match_relation(og_snode* target, const og_snode* source) {
    if (target->prev == nullptr || source->prev == nullptr) {
        return;
    }
    bool want = source->prev->t == source->t;
    bool have = target->prev->t == target->t;
    if (want && !have) {
        og_snode_join_next_knot(target->prev);
    } else if (!want && have) {
        // The split gives target and the nodes after it the new value; the predecessor keeps the
        // old one.
        og_snode_split_next_knot(target->prev);
    }
}

void copy_from(og_snode* target, const og_snode* source, double shift, int width) {
    if (target->t == nullptr || source->t == nullptr) {
        return;
    }
    // Sharing is settled before the value is written, since writing through a pointer still shared
    // with the predecessor would change that knot too.
    match_relation(target, source);
    *target->t = *source->t + shift;
    if (target->Pw != nullptr && source->Pw != nullptr) {
        std::memcpy(target->Pw, source->Pw, sizeof(double) * static_cast<size_t>(width));
    }
}

}  // namespace

int og_spline_remove_knot_here(og_spline* s, double tol, int mode) {
    const og_spline_edit_scope edit(s);
    if (mode < 0 || mode > 2 || og_spline_has_domain(s) == 0 || s->node == nullptr || s->node->t == nullptr) {
        return 0;
    }
    const int m = s->m, d = s->dim, e = og_spline_width(s);
    if (m > OG_REMOVE_MAX_DEGREE || e > OG_REMOVE_MAX_WIDTH) {
        return 0;
    }
    og_snode* x = s->node;
    if (x->t == s->node0->t || x->t == s->noden->t) {
        return 0;
    }
    const double u = *x->t;
    if (!(*s->node0->t < u && u < *s->noden->t)) {
        return 0;
    }
    og_snode* q = run_first(x);
    // A node that survives the removal: another copy of the knot if there is one, otherwise the
    // node before it.
    og_snode* after = q->next != nullptr && q->next->t == q->t ? q->next : q->prev;
    double P[OG_REMOVE_MAX_DEGREE + 2][OG_REMOVE_MAX_WIDTH];
    double knots[2 * OG_REMOVE_MAX_DEGREE + 1];
    // Shifted so that K[0] is the knot being removed and indices -m to m are valid.
    double* K = knots + m;
    og_snode* p = q->prev;
    // P[0] and P[m + 1] border the change and stay as they are. A list that is too short on either
    // side ends the attempt before anything has been modified.
    for (int i = 0; i <= m + 1; ++i, p = p != nullptr ? p->next : nullptr) {
        if (p == nullptr || p->Pw == nullptr) {
            return 0;
        }
        std::memcpy(P[i], p->Pw, sizeof(double) * static_cast<size_t>(e));
        if (s->rat > 0) {
            for (int c = 0; c < d; ++c) {
                P[i][c] *= p->Pw[d];
            }
        }
    }
    p = og_snode_walk(q, -m);
    for (int i = -m; i <= m; ++i, p = p != nullptr ? p->next : nullptr) {
        if (p == nullptr || p->t == nullptr) {
            return 0;
        }
        K[i] = *p->t;
    }
    // The kept points are computed from both ends towards the middle. One recurrence from the left alone
    // divides by factors that vanish when the knot lies close to its left neighbour, and turns rounding
    // into an error far above what an exactly removable knot has. Old point i is share(i) of new point i
    // and 1 - share(i) of new point i - 1. Points 1 .. mult - 1 of a knot of multiplicity mult stay
    // (share 1); the rest split into a left half ending at point h and a right half.
    int mult = 1;
    for (og_snode* r = q->next; r != nullptr && r->t == q->t && mult < m; r = r->next) {
        ++mult;
    }
    auto share = [&](int i) { return (u - K[i - m - 1]) / (K[i] - K[i - m - 1]); };
    // These are the equations that still say something once the fixed points are set aside. They
    // have count - 1 unknowns, and the one left over measures the error.
    const int count = m - mult + 1;
    // For m = 3 and a single knot, count is 3 and h is 1: L[1] comes from point 1, R[3] from point
    // 3, and point 2 is the check. For a double knot, count is 2 and h is 2, so L[2] and R[3] are
    // two results for the same point.
    const int h = mult - 1 + count / 2;
    double L[OG_REMOVE_MAX_DEGREE + 2][OG_REMOVE_MAX_WIDTH];
    double R[OG_REMOVE_MAX_DEGREE + 2][OG_REMOVE_MAX_WIDTH];
    std::memcpy(L[0], P[0], sizeof(double) * static_cast<size_t>(e));
    for (int i = 1; i <= h; ++i) {
        const double a = share(i);
        for (int c = 0; c < e; ++c) {
            L[i][c] = i < mult ? P[i][c] : (P[i][c] - (1.0 - a) * L[i - 1][c]) / a;
        }
    }
    std::memcpy(R[m + 1], P[m + 1], sizeof(double) * static_cast<size_t>(e));
    const int right_end = count % 2 != 0 ? h + 2 : h + 1;
    // R is indexed one higher than L: R[i] holds new point i - 1, which is why R[m + 1] starts
    // from the unchanged last point.
    for (int i = m; i >= right_end; --i) {
        const double a = share(i);
        for (int c = 0; c < e; ++c) {
            R[i][c] = (P[i][c] - a * R[i + 1][c]) / (1.0 - a);
        }
    }
    double error = 0.0;
    // With an odd count, the middle old point is rebuilt from both halves and compared. With an
    // even count, the halves meet in one new point. Either way error is the sum of the absolute
    // differences over all coordinates, in homogeneous form for a rational spline.
    if (count % 2 != 0) {
        const double a = share(h + 1);
        for (int c = 0; c < e; ++c) {
            error += std::fabs(P[h + 1][c] - (a * R[h + 2][c] + (1.0 - a) * L[h][c]));
        }
    } else {
        for (int c = 0; c < e; ++c) {
            error += std::fabs(L[h][c] - R[h + 1][c]);
        }
    }
    // The m - 1 points that replace points 1 .. m.
    for (int i = 1; i < m; ++i) {
        std::memcpy(P[i], i <= h ? L[i] : R[i + 1], sizeof(double) * static_cast<size_t>(e));
        // A weight that is zero, negative or tiny rules the removal out in every mode, including
        // the forced one.
        if (s->rat != 0 && P[i][d] < OG_EPS) {
            return 0;
        }
    }
    // Mode 0 tests, mode 1 removes if the error is within tol, and mode 2 removes whatever the
    // error. Up to here the spline's knots and points are unchanged.
    if (mode == 0) {
        return error <= tol ? 1 : 0;
    }
    if (mode == 1 && !(error <= tol)) {
        return 0;
    }
    // Read before q is freed; the new points go into the m - 1 nodes that start here.
    og_snode* follower = q->next;
    og_snode_free(&q, e);
    s->n -= 1;
    p = follower;
    for (int i = 1; i < m && p != nullptr; ++i, p = p->next) {
        double* Q = P[i];
        if (s->rat > 0 && Q[d] != 0.0) {
            for (int c = 0; c < d; ++c) {
                Q[c] /= Q[d];
            }
        }
        std::memcpy(p->Pw, Q, sizeof(double) * static_cast<size_t>(e));
    }
    // run_last is skipped for noden because its run can continue past the end of the domain.
    s->node = after == s->noden ? after : run_last(after);
    og_detach_all(&s->data);
    og_spline_invalidate_box(s);
    return 1;
}

int og_spline_removal_is_interior(const og_spline* s) {
    if (og_spline_has_domain(s) == 0 || s->node == nullptr || s->n < s->m) {
        return 0;
    }
    // Index of the run's first node from node0: the removal rewrites control points index .. index +
    // m - 1 and one knot, all clear of the repeated data when m <= index <= n - m.
    og_snode* q = run_first(s->node);
    int index = 0;
    for (og_snode* p = s->node0; p != nullptr && p != q; p = p->next) {
        ++index;
    }
    // The test is index >= m in another form. With m = 3 and n = 8, indices 3 to 5 count as
    // interior.
    int left = index + s->m - 1;
    return left >= 2 * s->m - 1 && index <= s->n - s->m ? 1 : 0;
}

int og_spline_remove_knot(og_spline* s, double tol, int mode) {
    const og_spline_edit_scope edit(s);
    if (og_spline_has_domain(s) == 0 || mode < 0 || mode > 2) {
        return 0;
    }
    og_snode* at = s->node;
    int form = og_spline_form_cached(s);
    // Put back so that the knot removed is the one the caller selected, whatever the form query
    // does with node.
    s->node = at;
    if (mode == 0 || form != 2 || og_spline_removal_is_interior(s) != 0) {
        return og_spline_remove_knot_here(s, tol, mode);
    }
    // The forced call below may end in the refit, which takes no tolerance, so tol has to be
    // checked beforehand.
    if (mode == 1) {
        int test = og_spline_remove_knot_here(s, tol, 0);
        s->node = at;
        if (test != 1) {
            return 0;
        }
    }
    return og_spline_remove_knot_periodic(s, tol, 2);
}

int og_spline_remove_knot_periodic(og_spline* s, double tol, int mode) {
    const og_spline_edit_scope edit(s);
    if (og_spline_has_domain(s) == 0 || s->node == nullptr || s->node->t == nullptr) {
        return 0;
    }
    if (s->n < s->m) {
        return og_spline_remove_knot_refit(s);
    }
    // Saved now because the node may be gone after the removal, while the rewrap still needs to
    // know where the change took place.
    double x = *s->node->t;
    if (og_spline_remove_knot_here(s, tol, mode) != 1) {
        return 0;
    }
    if (mode != 0) {
        og_spline_rewrap_periodic(s, x);
    }
    return 1;
}

void og_spline_rewrap_periodic(og_spline* s, double x) {
    const og_spline_edit_scope edit(s);
    if (og_spline_has_domain(s) == 0) {
        return;
    }
    const int n = s->n, e = og_spline_width(s);
    // At most one period of nodes is copied per block, even when the degree exceeds n.
    const int k = s->m < n ? s->m : n;
    const double h = *s->noden->t - *s->node0->t;
    double f = 1e-10;
    og_get_parameter_floor(&f);
    // S is the first node after node0 at or beyond x, less a small margin for rounding. The
    // changed data starts here, and the other periods are rewritten from it.
    og_snode* S = s->node0->next;
    while (S != nullptr && S != s->noden && !(*S->t >= x - f)) {
        S = S->next;
    }
    if (S == nullptr) {
        S = s->noden;
    }
    // Blocks are filled from left to right, so each one reads from the block n nodes earlier,
    // which is already up to date.
    for (int b = 1;; ++b) {
        og_snode* block = og_snode_walk(S, b * n);
        if (block == nullptr) {
            break;
        }
        og_snode* target = block;
        for (int i = 0; i < k && target != nullptr; ++i, target = target->next) {
            copy_from(target, og_snode_walk(target, -n), h, e);
        }
    }
    // With n = 5 and m = 3, k is 3 and the first target is two nodes left of S, copied from three
    // nodes right of it. Moving left means that a source which is itself a copy has already been
    // renewed.
    for (og_snode* target = og_snode_walk(S, -(n - k)); target != nullptr; target = target->prev) {
        og_snode* source = og_snode_walk(target, n);
        if (source == nullptr) {
            continue;
        }
        copy_from(target, source, -h, e);
    }
}

int og_spline_remove_knot_refit(og_spline* s) {
    const og_spline_edit_scope edit(s);
    if (og_spline_has_domain(s) == 0 || s->node == nullptr || s->node->t == nullptr ||
        !(*s->node0->t < *s->node->t && *s->node->t < *s->noden->t)) {
        return 0;
    }
    // The work is done on a copy, which replaces the spline only when the refit succeeded: a failed fit
    // leaves the spline as it was instead of with a knot less and its old control points.
    og_spline* w = og_spline_copy(s);
    if (w == nullptr) {
        return 0;
    }
    // The position is carried over as an index, since the copy has nodes of its own.
    int index = 0;
    for (og_snode* p = s->node0; p != nullptr && p != s->node; p = p->next) {
        ++index;
    }
    w->node = og_snode_walk(w->node0, index);
    // A rational spline is refitted as a polynomial one of dim + 1 coordinates in homogeneous form.
    const int rat = w->rat, dim = w->dim;
    if (rat == 1) {
        og_spline_to_homogeneous(w);
    }
    if (rat != 0) {
        w->rat = 0;
        w->dim = dim + 1;
    }
    const int e = w->dim;
    const double a = *w->node0->t, b = *w->noden->t;
    int greville_count = 0;
    double* greville = og_spline_greville(w, nullptr, &greville_count);
    int refined_count = 0;
    double* refined = greville != nullptr ? og_refine_parameters(greville, greville_count, nullptr, &refined_count, 2)
                                          : nullptr;
    og_free_doubles(&greville, greville_count);
    int N = 0;
    for (int i = 0; i < refined_count; ++i) {
        // Parameters at either end of the domain are dropped, and the start point is handed to the
        // fit separately. Compacting in place works because N does not overtake i.
        if (std::fabs(refined[i] - a) >= 1e-10 && std::fabs(refined[i] - b) >= 1e-10) {
            refined[N++] = refined[i];
        }
    }
    double* samples = N > 0 ? og_alloc_doubles(N * e) : nullptr;
    double* start = og_alloc_doubles(e);
    bool ok = w->node != nullptr && refined != nullptr && samples != nullptr && start != nullptr &&
              og_point_at(a, w, start) >= 0;
    // Sampling has to be finished before the knot is taken out, while the copy still describes the
    // original curve.
    for (int i = 0; ok && i < N; ++i) {
        ok = og_point_at(refined[i], w, samples + static_cast<size_t>(i) * e) >= 0;
    }
    if (ok) {
        og_snode* q = run_first(w->node);
        og_snode* after = q->next != nullptr && q->next->t == q->t ? q->next : q->prev;
        og_snode_free(&q, e);
        w->n -= 1;
        w->node = after == w->noden ? after : run_last(after);
        // The nodes outside the domain still mirror the old knots, so they are rebuilt before the
        // fit uses them.
        og_spline_wrap_knots(w);
        og_work_array rows(N);
        const double** points = reinterpret_cast<const double**>(rows.get());
        static_assert(sizeof(double) >= sizeof(const double*), "a double slot holds a pointer");
        for (int i = 0; i < N; ++i) {
            points[i] = samples + static_cast<size_t>(i) * e;
        }
        ok = og_fit_spline_points(w, N, points, refined, start, nullptr, nullptr, nullptr, -1, -1) == 0;
    }
    // The arrays are released on success and failure alike. refined goes back with refined_count,
    // its size when obtained, and not with the smaller N.
    og_free_doubles(&start, e);
    og_free_doubles(&samples, N * e);
    og_free_doubles(&refined, refined_count);
    // The fitted coordinates are homogeneous, so the spline is first labelled that way and then
    // converted back if its points were stored divided by their weights.
    if (rat != 0) {
        w->dim = dim;
        w->rat = -1;
        if (rat == 1) {
            og_spline_to_nonhomogeneous(w);
        }
    }
    if (!ok) {
        og_spline_free(&w);
        return 0;
    }
    // Read before the replacement, which takes w. The node stays usable because s takes over the
    // copy's nodes.
    og_snode* at = w->node;
    og_spline_replace(s, &w);
    s->node = at;
    og_detach_all(&s->data);
    og_spline_invalidate_box(s);
    return 1;
}

int og_spline_drop_empty_end_spans(og_spline* s) {
    const og_spline_edit_scope edit(s);
    if (og_spline_has_domain(s) == 0 || *s->node0->t == *s->noden->t) {
        return -1;
    }
    const int e = og_spline_width(s);
    int count = 0;
    // Comparison is by value here. The loop ends inside the domain because the two ends were found
    // to differ.
    while (s->node0 != s->noden && s->node0->next != nullptr && s->node0->next->t != nullptr &&
           *s->node0->next->t == *s->node0->t) {
        og_snode* leftmost = og_spline_first_node(s);
        og_snode* next0 = s->node0->next;
        // The old node0 becomes one of the leading nodes, which carry no point. If it is itself
        // the leftmost node, as with degree 1, it is freed as a whole below.
        if (leftmost != s->node0) {
            og_snode_free_point(s->node0, e);
        }
        og_snode_free(&leftmost, e);
        s->node0 = next0;
        s->n -= 1;
        ++count;
    }
    // Dropping the outermost node while noden steps back by one keeps the number of nodes beyond
    // the domain unchanged.
    while (s->noden != s->node0 && s->noden->prev != nullptr && s->noden->prev->t != nullptr &&
           *s->noden->prev->t == *s->noden->t) {
        og_snode* rightmost = og_spline_last_node(s);
        og_snode* prevn = s->noden->prev;
        og_snode_free(&rightmost, e);
        s->noden = prevn;
        s->n -= 1;
        ++count;
    }
    s->node = s->node0;
    if (count > 0) {
        og_spline_invalidate_box(s);
    }
    return count;
}

int og_spline_drop_excess_knots(og_spline* s) {
    const og_spline_edit_scope edit(s);
    int count = og_spline_drop_empty_end_spans(s);
    if (count < 0) {
        return -1;
    }
    const int e = og_spline_width(s);
    int run = 1;
    for (og_snode* p = s->node0->next; p != nullptr && p != s->noden;) {
        og_snode* next = p->next;
        // With m = 3 and five equal knots, the fourth and fifth are freed and three remain.
        // Stepping run back after each release lets the next copy be judged against the same
        // limit.
        run = *p->t == *p->prev->t ? run + 1 : 1;
        if (run > s->m) {
            og_snode_free(&p, e);
            s->n -= 1;
            ++count;
            --run;
        }
        p = next;
    }
    // The current node may have been among those freed.
    s->node = s->node0;
    if (count > 0) {
        og_detach_all(&s->data);
        og_spline_invalidate_box(s);
    }
    return count;
}

int og_spline_remove_knots(og_spline* s, double tol) {
    const og_spline_edit_scope edit(s);
    if (og_spline_has_domain(s) == 0) {
        return 0;
    }
    int any = 0;
    // The largest value already tried. It grows with every pass, so a knot that cannot be removed
    // is not tried again and the loop ends.
    double done = *s->node0->t;
    for (;;) {
        // The last node of the first interior run beyond the knots already tried.
        og_snode* group = nullptr;
        // Starting behind the run at node0 and stopping at noden's pointer leaves the end knots
        // out. The search restarts from node0 each time because a refit may have replaced the
        // nodes.
        for (og_snode* p = run_last(s->node0)->next; p != nullptr && p->t != s->noden->t;
             p = run_last(p)->next) {
            if (*p->t > done) {
                group = run_last(p);
                break;
            }
        }
        if (group == nullptr) {
            break;
        }
        // Copied, since the removal may release the value that the node points to.
        const double u = *group->t;
        s->node = group;
        // One copy goes per call, so a triple knot can take three rounds. tol is applied to each
        // removal separately, against the curve as the earlier ones left it.
        while (og_spline_remove_knot(s, tol, 1) == 1) {
            any = 1;
            og_snode* again = nullptr;
            // The knot is looked up again by value, because the removal moves node. If no copy is
            // left, the next value is tried.
            for (og_snode* p = s->node0; p != nullptr && p != s->noden; p = p->next) {
                if (*p->t == u) {
                    again = run_last(p);
                    break;
                }
            }
            if (again == nullptr) {
                break;
            }
            s->node = again;
        }
        done = u;
    }
    s->node = s->node0;
    return any;
}
