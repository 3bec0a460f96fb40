/*
 * Finds the parameter at which a spline or curve comes closest to a point, and the parameters
 * where that distance is extremal. The global search is a best-first branch and bound: a curve
 * queues its splines and a spline its spans by a lower bound on the squared distance, and each
 * span taken out is turned into power form on [0, 1] and tested at candidate parameters. The best
 * squared distance and its parameter are passed by pointer through all levels, so that a result
 * from one span prunes the rest. The local road is a Newton iteration that hands a failing step to
 * a derivative-free minimiser; og_closest_point tries it first and falls back on the search.
 * Current-span and current-spline pointers inside the objects act as hidden arguments and results.
 */
#include "CurveKernel/Projection/OgProject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CurveKernel/Objects/OgAttachment.h"
#include "CurveKernel/Objects/OgBox.h"
#include "CurveKernel/Objects/OgClass.h"
#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Spline/OgEval.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Projection/OgPointQuery.h"
#include "CurveKernel/Objects/OgPool.h"
#include "CurveKernel/Projection/OgRoots.h"
#include "CurveKernel/Objects/OgSort.h"
#include "CurveKernel/Spline/OgSpan.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplineNodes.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

// Up to this many spans or splines the search arrays live on the stack.
constexpr int kLocalEntries = 10;

// The search arrays of one level (curve or spline). Above the local size they come from a process-wide
// block that only grows, so that repeated queries allocate nothing once warmed up; a nested search at
// the same level (a candidate generator that projects) takes a block of its own.
struct scratch_block {
    void* data = nullptr;
    size_t bytes = 0;
    bool busy = false;
};
// One block per level, 0 for curves and 1 for splines, because a curve search still holds its
// arrays while the spline searches inside it run.
scratch_block s_scratch[2];
bool s_exit_registered = false;

// Zeroing the sizes makes the next large search allocate again, and clearing the flag makes it
// register this handler again.
void release_scratch() {
    for (scratch_block& b : s_scratch) {
        og_release(&b.data, b.bytes);
        b.bytes = 0;
        b.busy = false;
    }
    s_exit_registered = false;
}

// Storage for n bounds, n item pointers and n heap indices, taken from the object itself, the
// shared block of the level or a private block, in that order of preference. Copying is disabled
// because the three array pointers may point into the object itself and the destructor gives the
// block back.
class search_arrays {
public:
    search_arrays(int level, int n) : n_(n) {
        size_t bytes = static_cast<size_t>(n) * (sizeof(double) + sizeof(int) + sizeof(void*));
        if (n <= kLocalEntries) {
            set(local_);
            return;
        }
        scratch_block& b = s_scratch[level];
        if (!b.busy) {
            // The old contents are not carried over on growth: the block is idle at this point,
            // and each search fills its arrays from scratch.
            if (b.bytes < bytes) {
                og_release(&b.data, b.bytes);
                b.data = og_alloc(bytes);
                b.bytes = bytes;
                if (!s_exit_registered) {
                    og_at_exit(release_scratch);
                    s_exit_registered = true;
                }
            }
            b.busy = true;
            shared_ = &b;
            set(b.data);
            return;
        }
        own_ = og_alloc(bytes);
        own_bytes_ = bytes;
        set(own_);
    }
    // The shared block is only marked idle and keeps its memory for the next search; a private
    // block is released.
    ~search_arrays() {
        if (shared_ != nullptr) {
            shared_->busy = false;
        }
        if (own_ != nullptr) {
            og_release(&own_, own_bytes_);
        }
    }
    search_arrays(const search_arrays&) = delete;
    search_arrays& operator=(const search_arrays&) = delete;

    double* bounds = nullptr;
    void** items = nullptr;
    int* idx = nullptr;

private:
    void set(void* block) {
        // Pointers and doubles first keeps every array aligned.
        auto* base = static_cast<unsigned char*>(block);
        // With 8-byte doubles and pointers and n = 12, bounds start at byte 0, items at 96 and idx
        // at 192.
        bounds = reinterpret_cast<double*>(base);
        items = reinterpret_cast<void**>(base + sizeof(double) * static_cast<size_t>(n_));
        idx = reinterpret_cast<int*>(base + (sizeof(double) + sizeof(void*)) * static_cast<size_t>(n_));
    }

    int n_;
    alignas(double) unsigned char local_[kLocalEntries * (sizeof(double) + sizeof(int) + sizeof(void*))];
    scratch_block* shared_ = nullptr;
    void* own_ = nullptr;
    size_t own_bytes_ = 0;
};

// Visits entries in increasing order of their bounds: a heap over the negated bounds, so that a search
// that stops after a few entries pays for the few it took rather than for sorting them all.
class bound_queue {
public:
    // The keys stay in place and only the indices move, so an index taken out still addresses the
    // caller's items. Sifting starts at the last parent: n = 5 starts at 1, n = 1 at 0, and n = 0
    // skips the loop.
    bound_queue(double* negated, int* idx, int n) : key_(negated), idx_(idx), size_(n) {
        for (int i = 0; i < n; ++i) {
            idx_[i] = i;
        }
        for (int i = (n - 2) / 2; i >= 0; --i) {
            og_sift_indices(n, i, key_, idx_);
        }
    }
    bool empty() const { return size_ == 0; }
    // The entry of the smallest bound, taken out.
    int pop() {
        // The queue must not be empty. The last index fills the root and sinks to its place, while
        // the key of the entry taken out stays readable through bound().
        int k = idx_[0];
        idx_[0] = idx_[--size_];
        og_sift_indices(size_, 0, key_, idx_);
        return k;
    }
    double bound(int k) const { return -key_[k]; }

private:
    double* key_;
    int* idx_;
    int size_;
};

// Neighbouring nodes may point to the same knot value, which marks an empty span just as two equal
// values do.
bool project_non_empty(const og_snode* p) {
    return p->next != nullptr && p->t != nullptr && p->next->t != nullptr && p->t != p->next->t &&
           *p->t < *p->next->t;
}

// Squared distances are never negative, so callers start with -2.0 to say that nothing is known
// yet. A caller may also start with a real squared distance, and then only closer points count as
// a result.
bool has_best(double best) {
    return best >= -1.0;
}

}  // namespace

// Squared distance from Q to the bounding box of the control points. With positive weights a span
// lies in the hull of its control points, so this never exceeds the true squared distance, which
// is what makes it usable for pruning. Only rat == -1 points are divided by their weight, and a
// zero weight is read as 1.
double og_points_box_distance2(const og_spline* s, const og_snode* node, int count, const double* Q) {
    const int dim = s->dim;
    constexpr int kLocalDim = 8;
    if (dim > kLocalDim) {
        // Wide points: one coordinate at a time, no storage.
        double sum = 0.0;
        for (int c = 0; c < dim; ++c) {
            double lo = HUGE_VAL, hi = -HUGE_VAL;
            int k = 0;
            for (const og_snode* p = node; p != nullptr && k < count; p = p->next, ++k) {
                if (p->Pw != nullptr) {
                    double w = s->rat == -1 && p->Pw[dim] != 0.0 ? p->Pw[dim] : 1.0;
                    lo = std::min(lo, p->Pw[c] / w);
                    hi = std::max(hi, p->Pw[c] / w);
                }
            }
            double d = lo <= hi ? og_axis_distance(Q[c], lo, hi) : 0.0;
            sum += d * d;
        }
        return sum;
    }
    double lo[kLocalDim], hi[kLocalDim];
    for (int c = 0; c < dim; ++c) {
        lo[c] = HUGE_VAL;
        hi[c] = -HUGE_VAL;
    }
    const bool homogeneous = s->rat == -1;
    int k = 0;
    for (const og_snode* p = node; p != nullptr && k < count; p = p->next, ++k) {
        const double* Pw = p->Pw;
        if (Pw == nullptr) {
            continue;
        }
        double r = homogeneous && Pw[dim] != 0.0 ? 1.0 / Pw[dim] : 1.0;
        for (int c = 0; c < dim; ++c) {
            double x = Pw[c] * r;
            lo[c] = std::min(lo[c], x);
            hi[c] = std::max(hi[c], x);
        }
    }
    double sum = 0.0;
    for (int c = 0; c < dim; ++c) {
        // A coordinate for which no point was seen still has lo above hi and adds nothing, which
        // keeps the bound low rather than pruning wrongly.
        double d = lo[c] <= hi[c] ? og_axis_distance(Q[c], lo[c], hi[c]) : 0.0;
        sum += d * d;
    }
    return sum;
}

// Prefers the box attached to the spline and otherwise builds one from all n + m control points.
double og_spline_box_distance2(og_spline* s, const double* Q) {
    og_box* box = og_get_box(s);
    if (box != nullptr && og_box_is_valid(box)) {
        return og_box_distance_sq(box, Q, s->dim);
    }
    return og_points_box_distance2(s, s->node0, s->n + s->m, Q);
}

// The answer -1 asks og_segment_closest for its built-in candidates; 0 would mean that there are
// none to try.
int og_default_candidates(og_spline*, void*, double**) {
    return -1;
}

// Offers the distance extrema as seen from the point in data, while og_segment_closest still ranks
// them by their distance to Q. The list is static: it holds until the next call, and the ends 0
// and 1 are not added to it here.
int og_foot_candidates(og_spline* segment, void* data, double** list) {
    static double feet[OG_EXTREMA_MAX];
    const double range[2] = {0.0, 1.0};
    *list = feet;
    return og_segment_distance_extrema(static_cast<const double*>(data), segment, range, feet);
}

// Evaluates the candidates on a segment over [0, 1] and keeps the nearest to Q. best and u are
// changed only by a strictly smaller distance, so the first of equal candidates wins and a
// caller's earlier result survives when the return is 0.
int og_segment_closest(og_spline* segment, og_candidate_fn generator, void* data, const double* Q,
                       double* best, double* u) {
    if (segment == nullptr || Q == nullptr || best == nullptr || u == nullptr) {
        return 0;
    }
    double local[OG_EXTREMA_MAX + 2];
    double* list = nullptr;
    int n = generator != nullptr ? generator(segment, data, &list) : -1;
    if (n == -1) {
        const double range[2] = {0.0, 1.0};
        // The ends join the extrema because the nearest point of a segment can be an end where the
        // derivative of the distance does not vanish.
        local[0] = 0.0;
        int k = og_segment_distance_extrema(Q, segment, range, local + 1);
        local[k + 1] = 1.0;
        list = local;
        n = k + 2;
    }
    // One place more than the dimension leaves room for a weight; the distance below uses only the
    // first dim values.
    og_work_array position(segment->dim + 1);
    og_snode out{nullptr, nullptr, position.get(), nullptr};
    int improved = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0 && list[i] == list[i - 1]) {
            continue;
        }
        if (og_power_eval(list[i], 0, segment, &out) != 0) {
            continue;
        }
        double d2 = og_vec_dist2(position.get(), Q, segment->dim);
        if (!has_best(*best) || d2 < *best) {
            *best = d2;
            *u = list[i];
            improved = 1;
        }
    }
    return improved;
}

int og_segment_closest_default(og_spline* segment, const double* Q, double* u) {
    double best = -2.0;
    return og_segment_closest(segment, og_default_candidates, nullptr, Q, &best, u);
}

// Searches the span that spline->node marks, on an extracted copy, so the conversion to power form
// leaves the spline's own points alone.
int og_span_closest(og_spline* spline, og_candidate_fn generator, void* data, const double* Q, double* best,
                    double* t, int* status) {
    (void)status;
    og_spline* span = og_spline_extract_span(spline, nullptr);
    if (span == nullptr) {
        return 0;
    }
    int improved = 0;
    double u0 = *span->node0->t, u1 = *span->noden->t;
    // The span is bounded again from its own Bezier points, which can lie closer to the curve than
    // the spline's control points; this may save the conversion and the root finding.
    if (!has_best(*best) || !(*best < og_points_box_distance2(span, span->node0, span->m + 1, Q))) {
        og_bezier_to_power(span);
        span->ctype = OG_POWER01;
        double u = 0.0;
        // The local parameter is mapped back to the knots, so u = 0.25 on [2, 4] gives 2.5; the
        // minimum with u1 stops rounding from stepping past the span.
        if (og_segment_closest(span, generator, data, Q, best, &u) != 0) {
            *t = std::min(u0 + (u1 - u0) * u, u1);
            improved = 1;
        }
    }
    og_pool_spline_free(&span);
    return improved;
}

// Best-first search over the non-empty spans. Returns 1 only if some span improved on the incoming
// best, and then leaves spline->node on that span; otherwise the node it had on entry is put back.
int og_spline_closest_search(og_spline* spline, og_candidate_fn generator, void* data, const double* Q,
                             double* best, double* t, int* status) {
    if (spline == nullptr || spline->node0 == nullptr || Q == nullptr || best == nullptr || t == nullptr) {
        return 0;
    }
    int n = og_spline_distinct_spans(spline);
    if (n <= 0) {
        return 0;
    }
    search_arrays a(1, n);
    int count = 0;
    for (og_snode* p = spline->node0; p != spline->noden && p != nullptr && count < n; p = p->next) {
        if (project_non_empty(p)) {
            a.items[count] = p;
            a.bounds[count] = -og_points_box_distance2(spline, p, spline->m + 1, Q);
            ++count;
        }
    }
    bound_queue queue(a.bounds, a.idx, count);
    og_snode* kept = spline->node;
    og_snode* answer = nullptr;
    while (!queue.empty()) {
        int k = queue.pop();
        // Bounds come out in increasing order, so once one exceeds the best, no later span can
        // win. With bounds 9, 1 and 4 the span of bound 1 goes first; if it yields 3, the next
        // bound 4 ends the search and two spans are never converted.
        if (has_best(*best) && *best < queue.bound(k)) {
            break;
        }
        spline->node = static_cast<og_snode*>(a.items[k]);
        if (og_span_closest(spline, generator, data, Q, best, t, status) != 0) {
            answer = spline->node;
        }
    }
    spline->node = answer != nullptr ? answer : kept;
    return answer != nullptr ? 1 : 0;
}

// The same search one level up, with splines as entries. best is carried from spline to spline, so
// the last one that reports success holds the overall minimum, and curve->bs is moved to it.
int og_curve_closest_search(og_curve* curve, og_candidate_fn generator, void* data, const double* Q,
                            double* best, double* t, int* status) {
    if (curve == nullptr || curve->bs0 == nullptr || curve->nbs <= 0 || Q == nullptr || best == nullptr ||
        t == nullptr) {
        return 0;
    }
    search_arrays a(0, curve->nbs);
    int count = 0;
    og_spline* s = curve->bs0;
    for (int i = 0; i < curve->nbs && s != nullptr; ++i, s = s->next) {
        a.items[count] = s;
        a.bounds[count] = -og_spline_box_distance2(s, Q);
        ++count;
    }
    bound_queue queue(a.bounds, a.idx, count);
    og_spline* answer = nullptr;
    while (!queue.empty()) {
        int k = queue.pop();
        if (has_best(*best) && *best < queue.bound(k)) {
            break;
        }
        auto* candidate = static_cast<og_spline*>(a.items[k]);
        if (og_spline_closest_search(candidate, generator, data, Q, best, t, status) != 0) {
            answer = candidate;
        }
    }
    if (answer != nullptr) {
        curve->bs = answer;
    }
    return answer != nullptr ? 1 : 0;
}

int og_spline_closest_point(og_spline* spline, const double* P, double* t, int* status) {
    if (status != nullptr) {
        *status = 0;
    }
    double best = -2.0;
    return og_spline_closest_search(spline, og_default_candidates, nullptr, P, &best, t, status);
}

int og_curve_closest_point(og_curve* curve, const double* P, double* t, int* status) {
    if (status != nullptr) {
        *status = 0;
    }
    double best = -2.0;
    return og_curve_closest_search(curve, og_default_candidates, nullptr, P, &best, t, status);
}

// Only parameters that are distance extrema from A compete, and the one nearest to Q wins. The
// const_cast merely fits the untyped data argument, as og_foot_candidates just reads the point.
int og_spline_closest_point_from(og_spline* spline, const double* A, const double* Q, double* t,
                                 int* status) {
    if (status != nullptr) {
        *status = 0;
    }
    double best = -2.0;
    return og_spline_closest_search(spline, og_foot_candidates, const_cast<double*>(A), Q, &best, t, status);
}

int og_curve_closest_point_from(og_curve* curve, const double* A, const double* Q, double* t, int* status) {
    if (status != nullptr) {
        *status = 0;
    }
    double best = -2.0;
    return og_curve_closest_search(curve, og_foot_candidates, const_cast<double*>(A), Q, &best, t, status);
}

// Treats the whole spline as one segment in power form. Its end knots and type are overwritten for
// the duration of the search, which spares a copy, and nothing may return between the change and
// the restore.
int og_spline_closest_unit(og_spline* spline, const double* Q, double* t) {
    const og_spline_edit_scope edit(spline);
    if (spline == nullptr || Q == nullptr || t == nullptr || spline->node0 == nullptr ||
        spline->noden == nullptr || spline->node0->t == nullptr || spline->noden->t == nullptr) {
        return 0;
    }
    double a = *spline->node0->t, b = *spline->noden->t;
    if (og_has_procedural(spline)) {
        double found = 0.0;
        if (og_spline_distance_extrema(Q, spline, a, b, &found, 1) < 1) {
            return 0;
        }
        *t = found;
        return 1;
    }
    int ctype = spline->ctype;
    *spline->node0->t = 0.0;
    *spline->noden->t = 1.0;
    spline->ctype = OG_POWER01;
    double u = 0.0;
    int found = og_segment_closest_default(spline, Q, &u);
    *spline->node0->t = a;
    *spline->noden->t = b;
    spline->ctype = ctype;
    // Maps back from [0, 1]: with knots 3 and 5, u = 0.25 gives 3.5. Without a result t stays as
    // it was.
    if (found != 0) {
        *t = a + (b - a) * u;
    }
    return found;
}

namespace {

// Position and derivative, from the left in the right half of the span [s0, s1].
int point_tangent_in_span(void* obj, double t, double s0, double s1, double* C, double* D) {
    // At a knot shared by two spans the derivative may differ on its two sides; this picks the
    // side that belongs to the given span, so a Newton step at its right end still uses its own
    // tangent.
    return t > 0.5 * (s0 + s1) ? og_point_tangent_left(t, obj, C, D) : og_point_tangent(t, obj, C, D);
}

// Breakpoints below 64 spans live on the stack.
using breakpoint_array = og_local_array<double, 64>;

double distance2_at(void* obj, const double* P, double x, double* C, int dim, bool* ok) {
    *ok = og_point_at(x, obj, C) >= 0;  // 1 only marks a knot of low continuity
    return og_vec_dist2(C, P, dim);
}

}  // namespace

// Brent's minimisation of the squared distance, for an x between a and c with fx already computed
// there. Returns 0 on convergence, 1 when the iterations run out and -1 on bad input or a failed
// evaluation; except for bad input, t receives the best parameter so far.
int og_minimize_distance(void* object, const double* P, double a, double x, double c, double fx,
                         int iterations, double* t) {
    int dim = og_dimension(object);
    if (dim < 1 || dim > 32 || P == nullptr || t == nullptr) {
        return -1;
    }
    double C[32];
    const double golden = 0.381966;
    // Near a minimum the function is flat to first order, so its position can be resolved only to
    // about the square root of the arithmetic precision.
    const double root_eps = std::sqrt(OG_EPS);
    double lo = std::min(a, c), hi = std::max(a, c);
    double x0 = x;
    // x is the best point so far, w the second best and v the previous w. All three start equal,
    // which the later tests on w == x and v == x allow for.
    double w = x, v = x, fw = fx, fv = fx;
    double d = 0.0, e = 0.0;
    int limit = std::max(iterations, 5);
    for (int i = 0; i < limit; ++i) {
        double xm = 0.5 * (lo + hi);
        double tol1 = std::fabs(x) * root_eps + (std::fabs(c - a) + std::fabs(x0)) * root_eps;
        double tol2 = 2.0 * tol1;
        if (std::fabs(x - xm) <= tol2 - 0.5 * (hi - lo)) {
            *t = x;
            return 0;
        }
        bool golden_step = true;
        if (std::fabs(e) > tol1) {
            double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            // p / q is the step from x to the vertex of the parabola through x, w and v; the sign
            // is moved into p so that q is not negative.
            double p = (x - v) * q - (x - w) * r;
            q = 2.0 * (q - r);
            if (q > 0.0) {
                p = -p;
            }
            q = std::fabs(q);
            double etemp = e;
            e = d;
            // The parabola is used only if its vertex lies inside the bracket and the step is
            // under half the one before last, which keeps the steps shrinking.
            if (std::fabs(p) < std::fabs(0.5 * q * etemp) && p > q * (lo - x) && p < q * (hi - x)) {
                d = p / q;
                double u = x + d;
                if (u - lo < tol2 || hi - u < tol2) {
                    d = xm >= x ? tol1 : -tol1;
                }
                golden_step = false;
            }
        }
        if (golden_step) {
            // Steps into the larger part of the bracket. For [0, 1] with x = 0.4 that part is 0.6
            // long, so d is about 0.229 and the next point about 0.629.
            e = x >= xm ? lo - x : hi - x;
            d = golden * e;
        }
        // No step is shorter than tol1, since values closer together than that could not be told
        // apart reliably.
        double u = std::fabs(d) >= tol1 ? x + d : x + (d > 0.0 ? tol1 : -tol1);
        bool ok = true;
        double fu = distance2_at(object, P, u, C, dim, &ok);
        if (!ok) {
            *t = x;
            return -1;
        }
        // If the new point is at least as good, the old x becomes a bracket end; otherwise the new
        // point does. Either way the best point stays within the bracket.
        if (fu <= fx) {
            (u >= x ? lo : hi) = x;
            v = w;
            fv = fw;
            w = x;
            fw = fx;
            x = u;
            fx = fu;
        } else {
            (u < x ? lo : hi) = u;
            if (fu <= fw || w == x) {
                v = w;
                fv = fw;
                w = u;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    *t = x;
    return 1;
}

// Moves x by the projection of P - C onto the tangent, which needs no second derivative. Returns 0
// when converged or resting at an end of the domain, 1 when the iterations run out, -1 for bad
// input or a failed evaluation, -2 for a zero derivative, and -3 or -4 when the fallback finds no
// bracket or does not converge.
int og_project_newton(void* object, const double* P, double* t, int iterations) {
    int dim = og_dimension(object);
    int spans = og_span_count(object);
    if (P == nullptr || t == nullptr || dim < 2 || dim > 16 || spans < 1) {
        return -1;
    }
    breakpoint_array breaks(spans + 1);
    double* U = breaks.get();
    if (og_breakpoints(object, U) < spans + 1) {
        return -1;
    }
    int last = spans;
    double x = og_clamp(*t, U[0], U[last]);
    int k = og_find_interval(x, U, last + 1);
    k = std::clamp(k, 0, last - 1);
    const double root_eps = std::sqrt(OG_EPS);
    double step_tol = (U[k + 1] - U[k]) * root_eps;
    int n = std::max(iterations, 5);
    double C[16], D[16];
    double prev_x = x, prev_d2 = 0.0;
    int direction = 0;
    for (int i = 0; i < n; ++i) {
        if (point_tangent_in_span(object, x, U[k], U[k + 1], C, D) < 0) {
            return -1;
        }
        double dd = og_vec_length2(D, dim);
        if (dd == 0.0) {
            return -2;
        }
        double diff[16];
        og_vec_sub(P, C, diff, dim);
        double delta = og_vec_dot(diff, D, dim) / dd;
        double d2 = og_vec_length2(diff, dim);
        // A step that points out of the domain while x is already at that end also counts as
        // converged: the end is then the local minimum.
        if (std::fabs(delta) <= step_tol || (delta < 0.0 && x <= U[0]) || (delta > 0.0 && x >= U[last])) {
            *t = x;
            return 0;
        }
        int sign = delta > 0.0 ? 1 : -1;
        if (i == 0) {
            // A reversed step or a growing distance shows that the last step went too far. Until
            // then all steps share the sign of the first, so direction is set only once.
            direction = sign;
        } else if (sign != direction || d2 > prev_d2) {
            // Divergence: halve the interval between the last two parameters.
            double lo = std::min(prev_x, x), hi = std::max(prev_x, x);
            double flo = prev_x < x ? prev_d2 : d2, fhi = prev_x < x ? d2 : prev_d2;
            for (int j = 0; j < n; ++j) {
                double mid = 0.5 * (lo + hi);
                if (og_point_tangent(mid, object, C, D) < 0) {
                    return -1;
                }
                og_vec_sub(P, C, diff, dim);
                double dm = og_vec_length2(diff, dim);
                // A midpoint closer to P than both ends brackets a minimum, which is what the
                // minimiser needs.
                if (dm < flo && dm < fhi) {
                    return og_minimize_distance(object, P, lo, mid, hi, dm, n, t) == 0 ? 0 : -4;
                }
                // A positive product means that the distance still falls as the parameter grows,
                // so the minimum is sought to the right of mid.
                if (og_vec_dot(diff, D, dim) > 0.0) {
                    lo = mid;
                    flo = dm;
                } else {
                    hi = mid;
                    fhi = dm;
                }
            }
            return -3;
        }
        prev_x = x;
        prev_d2 = d2;
        x += delta;
        // One step may enter the neighbouring span but not pass its far end, since the tangent
        // says little about spans further on. With breakpoints 0, 1, 2, 3, x = 0.9 and a step of
        // 1.6, the result is cut from 2.5 to 2.
        if (x > U[k + 1]) {
            if (k < last - 1) {
                ++k;
            }
            x = std::min(x, U[k + 1]);
        } else if (x < U[k]) {
            if (k > 0) {
                --k;
            }
            x = std::max(x, U[k]);
        }
        step_tol = (U[k + 1] - U[k]) * root_eps;
    }
    *t = x;
    return 1;
}

int og_closest_point(void* object, const double* P, int iterations, double* t) {
    if (object == nullptr || P == nullptr || t == nullptr) {
        return -1;
    }
    int32_t id = og_object_class(object);
    double guess = *t;
    bool newton = iterations > 0;
    if (newton) {
        // Works on a copy because a failed run may already have written its parameter, while the
        // search below still needs the guess.
        double x = guess;
        if (og_project_newton(object, P, &x, std::max(iterations, 5)) == 0) {
            *t = x;
            return 0;
        }
    }
    double found = guess;
    int status = 0;
    bool closed = false;
    if (id == OG_SPLINE) {
        auto* s = static_cast<og_spline*>(object);
        if (og_spline_closest_point(s, P, &found, &status) != 1) {
            return newton ? -2 : -5;
        }
        closed = og_spline_form_cached(s) >= 1;
    } else if (id == OG_CURVE) {
        auto* c = static_cast<og_curve*>(object);
        if (og_curve_closest_point(c, P, &found, &status) != 1) {
            return newton ? -3 : -6;
        }
        closed = og_curve_form_cached(c) >= 1;
    } else {
        return newton ? -4 : -6;
    }
    double domain[2];
    // On a closed object both domain ends are the same point, so the end on the guess's side is
    // preferred. On [0, 1] with guess 0.95, a result of 0 is more than 0.6 away and becomes 1.
    if (closed && newton && og_domain(object, domain) == 0) {
        double length = domain[1] - domain[0];
        double near = std::max(1.0, length) * 1e-10;
        if (std::fabs(found - guess) > 0.6 * length) {
            if (std::fabs(found - domain[0]) <= near) {
                found = domain[1];
            } else if (std::fabs(found - domain[1]) <= near) {
                found = domain[0];
            }
        }
    }
    *t = found;
    return 0;
}

// Without a function the first coordinate of the object serves as the value, so roots are then the
// parameters where that coordinate vanishes.
double og_root_function_value(double x, const og_root_function* record) {
    if (record->f != nullptr) {
        return record->f(record->object, x, record->data);
    }
    double C[32];
    if (og_dimension(record->object) > 32 || og_point_at(x, record->object, C) < 0) {
        return 0.0;
    }
    return C[0];
}

// Half the derivative of the squared distance to the point in data: zero where the connecting line
// is perpendicular to the tangent or the point is met, positive where the distance grows. Its
// arguments are in the order in which og_root_function_value calls f.
double og_distance_derivative(void* object, double x, void* data) {
    int dim = og_dimension(object);
    double C[32], D[32];
    if (dim < 1 || dim > 32 || og_point_tangent(x, object, C, D) < 0) {
        return 0.0;
    }
    og_vec_sub(C, static_cast<const double*>(data), C, dim);
    return og_vec_dot(C, D, dim);
}

namespace {

double root_record_value(double x, void* user) {
    return og_root_function_value(x, static_cast<const og_root_function*>(user));
}

}  // namespace

// Samples 5 to 10 equal pieces, depending on count, and reports at most one root for each, so
// roots that lie close together can share one entry.
int og_find_roots(void* object, og_param_fn f, void* data, double a, double b, int count, double* out) {
    if (out == nullptr || count <= 0 || !(b > a)) {
        return 0;
    }
    og_root_function record{object, f, data};
    int pieces = std::clamp(count, 5, 10);
    double h = (b - a) / pieces;
    int found = 0;
    for (int i = 0; i < pieces && found < count; ++i) {
        // The last piece ends at b itself, as adding up multiples of h could miss it by rounding.
        double lo = a + i * h, hi = i == pieces - 1 ? b : a + (i + 1) * h;
        double flo = og_root_function_value(lo, &record), fhi = og_root_function_value(hi, &record);
        // Two bisection steps look for a half with a sign change; a zero value counts as one.
        bool change = false;
        for (int step = 0; step < 2 && !change; ++step) {
            if (flo * fhi <= 0.0) {
                change = true;
                break;
            }
            double mid = 0.5 * (lo + hi);
            double fm = og_root_function_value(mid, &record);
            if (flo * fm <= 0.0) {
                hi = mid;
                fhi = fm;
            } else {
                lo = mid;
                flo = fm;
            }
        }
        // The second halving is not tested inside the loop, so its result is checked here. With
        // positive values at 0, 0.5 and 1 and a negative one at 0.75, the steps leave [0.5, 0.75],
        // and only this test sees the change.
        if (change || flo * fhi <= 0.0) {
            out[found++] = og_root_refine(lo, hi, std::sqrt(OG_EPS), root_record_value, &record);
        }
    }
    return found;
}

// Collects the extrema span by span in increasing order, at most count of them, unless a
// procedural attachment supplies its own routine.
int og_spline_distance_extrema(const double* P, og_spline* spline, double a, double b, double* out,
                               int count) {
    if (P == nullptr || spline == nullptr || out == nullptr || count <= 0 || spline->node0 == nullptr) {
        return 0;
    }
    auto* proc = static_cast<og_procedural*>(og_find_attachment(spline->data, OG_ATTACH_PROCEDURAL));
    if (proc != nullptr && proc->ops != nullptr && proc->ops->extremes_fn != nullptr) {
        return proc->ops->extremes_fn(P, spline, a, b, out, count);
    }
    og_snode* kept = spline->node;
    int found = 0;
    double local[OG_EXTREMA_MAX];
    for (og_snode* p = spline->node0; p != spline->noden && p != nullptr && found < count; p = p->next) {
        if (!project_non_empty(p) || *p->next->t < a || *p->t > b) {
            continue;
        }
        // The conversion is given no span and works on the current one, so the node is moved here
        // and put back after the loop.
        spline->node = p;
        og_spline* span = og_span_to_power(spline, nullptr, nullptr);
        if (span == nullptr) {
            continue;
        }
        // This type keeps the spline's own parameter, unlike the [0, 1] form used for the closest
        // point, so the range is given in knot values and the results need no mapping.
        span->ctype = OG_POWER;
        const double range[2] = {std::max(a, *p->t), std::min(b, *p->next->t)};
        int k = og_segment_distance_extrema(P, span, range, local);
        og_pool_spline_free(&span);
        for (int i = 0; i < k && found < count; ++i) {
            // An extremum at a shared knot can be reported by both neighbouring spans; requiring a
            // strict increase keeps one of them.
            if (found == 0 || local[i] > out[found - 1]) {
                out[found++] = local[i];
            }
        }
    }
    spline->node = kept;
    return found;
}

// Works over the whole domain. N matters only to a procedural routine; the general path does not
// use it.
int og_spline_distance_extrema_all(const double* P, const double* N, og_spline* spline, double* out,
                                   int count) {
    if (spline == nullptr) {
        return 0;
    }
    auto* proc = static_cast<og_procedural*>(og_find_attachment(spline->data, OG_ATTACH_PROCEDURAL));
    if (proc != nullptr && proc->ops != nullptr && proc->ops->roots_fn != nullptr) {
        return proc->ops->roots_fn(P, N, spline, out, count);
    }
    double domain[2];
    if (og_spline_domain(spline, domain) != 0) {
        return 0;
    }
    return og_spline_distance_extrema(P, spline, domain[0], domain[1], out, count);
}

// Tells on which side of the plane through P with normal N the spline lies, judged by its middle
// point. The answer is 0 when the distance to P has several extrema, or a single one away from the
// end that end names (-1 for the start, 1 for the finish).
int og_spline_plane_side(const double* P, const double* N, og_spline* spline, int end) {
    double domain[2];
    if (P == nullptr || N == nullptr || spline == nullptr || og_spline_domain(spline, domain) != 0) {
        return 0;
    }
    // Five places are enough, because only none, one or more than one is told apart.
    double found[5];
    int n = og_spline_distance_extrema(P, spline, domain[0], domain[1], found, 5);
    if (n > 1) {
        return 0;
    }
    if (n == 1) {
        double at = end == -1 ? domain[0] : domain[1];
        if ((end != -1 && end != 1) || std::fabs(found[0] - at) > 1e-10) {
            return 0;
        }
    }
    int dim = spline->dim;
    og_work_array M(dim);
    if (og_point_at(0.5 * (domain[0] + domain[1]), spline, M.get()) < 0) {
        return 0;
    }
    double g = og_vec_dot_diff(M.get(), P, N, dim);
    // A middle point exactly on the plane counts as the negative side, since 0 is reserved for no
    // answer.
    return g > 0.0 ? 1 : -1;
}
