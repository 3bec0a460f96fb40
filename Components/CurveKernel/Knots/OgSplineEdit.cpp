/*
 * Splines are lengthened, shifted, reversed, cut and joined by relinking their nodes and rewriting
 * knots and control points in place. A list has n + 2m - 1 nodes: m - 1 outer ones without control
 * points, then node0, from which the n + m control points run to the last node, with noden n steps
 * after node0. Extension goes through og_extrapolate_end, which rebuilds the end span from
 * blossoms. Cutting and joining rest on clamped ends, so both clamp before touching the links.
 * Edits that move knots or points drop the attached data, and knot values shared by pointer are
 * changed or freed once per run.
 */
#include "CurveKernel/Knots/OgSplineEdit.h"

#include <cmath>
#include <cstring>

#include "CurveKernel/Objects/OgAttachment.h"
#include "CurveKernel/Objects/OgBox.h"
#include "CurveKernel/Spline/OgEval.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Knots/OgKnotInsert.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Spline/OgSpan.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineBuild.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplineGeometry.h"
#include "CurveKernel/Spline/OgSplineNodes.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

// Every node of the list from the leftmost, into an allocated array of count entries.
class NodeArray {
public:
    // Takes a snapshot of the node pointers, not ownership of the nodes. It goes stale as soon as
    // the list is relinked.
    explicit NodeArray(const og_spline* s) {
        for (og_snode* p = og_spline_first_node(s); p != nullptr; p = p->next) {
            ++count_;
        }
        // At least one entry is allocated even for an empty list, and the destructor must release
        // the same size.
        nodes_ = static_cast<og_snode**>(
            og_alloc(sizeof(og_snode*) * static_cast<size_t>(count_ > 0 ? count_ : 1)));
        int i = 0;
        for (og_snode* p = og_spline_first_node(s); p != nullptr; p = p->next) {
            nodes_[i++] = p;
        }
    }
    ~NodeArray() {
        og_release_ptr(&nodes_, sizeof(og_snode*) * static_cast<size_t>(count_ > 0 ? count_ : 1));
    }
    // A copy would release the same array twice.
    NodeArray(const NodeArray&) = delete;
    NodeArray& operator=(const NodeArray&) = delete;

    int size() const { return count_; }
    og_snode*& operator[](int i) { return nodes_[i]; }

private:
    int count_ = 0;
    og_snode** nodes_ = nullptr;
};

// The blossom of the span's polynomial at the m arguments, by de Boor's recurrence over its m + 1 rows
// and 2m knots.
void spline_edit_blossom(const double* rows, int width, const double* U, int m, const double* args, double* out) {
    og_work_array d((m + 1) * width);
    std::memcpy(d.get(), rows, sizeof(double) * static_cast<size_t>((m + 1) * width));
    for (int r = 1; r <= m; ++r) {
        // k runs downwards so that row k - 1 still holds the previous level when row k is
        // overwritten.
        for (int k = m; k >= r; --k) {
            double left = U[k - 1], right = U[k + m - r];
            // An argument outside the knots extrapolates: for degree 1 with knots 0 and 1, rows 2
            // and 6 and argument 1.5, alpha is 1.5 and the result -0.5 * 2 + 1.5 * 6 = 8. Equal
            // knots take alpha 0 instead of dividing by zero.
            double alpha = right != left ? (args[r - 1] - left) / (right - left) : 0.0;
            for (int c = 0; c < width; ++c) {
                d[k * width + c] = (1.0 - alpha) * d[(k - 1) * width + c] + alpha * d[k * width + c];
            }
        }
    }
    std::memcpy(out, &d[m * width], sizeof(double) * static_cast<size_t>(width));
}

// Moves one end of the spline to t (at_end 0 the start, 1 the end) and clamps it there.
int extend(og_spline* s, double t, int at_end) {
    if (og_spline_has_domain(s) == 0) {
        return 0;
    }
    const int m = s->m, d = s->dim, e = og_spline_width(s);
    og_snode* end = at_end != 0 ? s->noden : s->node0;
    og_snode* inner = at_end != 0 ? end->prev : end->next;
    // The end span must not be empty, because its polynomial is what carries the curve to t.
    if (inner == nullptr || inner->t == nullptr || inner->t == end->t) {
        return 0;
    }
    // t may lie beyond the present end or inside the end span, which shortens the curve, but must
    // stay more than 1e-10 away from the inner knot. The current end itself is accepted and just
    // gets clamped.
    if (at_end != 0 ? !(t > *inner->t + 1e-10) : !(t < *inner->t - 1e-10)) {
        return 0;
    }
    // The end span starts at k; its rows are nodes k .. k + m, its knots k + 1 - m .. k + m.
    og_snode* k = at_end != 0 ? s->noden->prev : s->node0;
    og_snode* first_knot = og_snode_walk(k, 1 - m);
    if (first_knot == nullptr || og_snode_walk(k, m) == nullptr) {
        return 0;
    }
    // The work is done on copies, so every return of 0 up to the extrapolation leaves the spline
    // as it was.
    og_work_array rows((m + 1) * e), U(2 * m);
    og_snode* p = k;
    for (int i = 0; i <= m; ++i, p = p->next) {
        if (p->Pw == nullptr) {
            return 0;
        }
        std::memcpy(&rows[i * e], p->Pw, sizeof(double) * static_cast<size_t>(e));
        // Blossoms combine rows linearly, which is right for rational curves only in homogeneous
        // coordinates. Points stored with plain coordinates are multiplied by their weight here
        // and converted back after being written.
        if (s->rat > 0) {
            for (int c = 0; c < d; ++c) {
                rows[i * e + c] *= p->Pw[d];
            }
        }
    }
    p = first_knot;
    for (int a = 0; a < 2 * m; ++a, p = p->next) {
        if (p->t == nullptr) {
            return 0;
        }
        U[a] = *p->t;
    }
    double** P = static_cast<double**>(og_alloc(sizeof(double*) * static_cast<size_t>(m + 1)));
    for (int i = 0; i <= m; ++i) {
        // The pointers lead into rows, so og_extrapolate_end leaves its results there and the
        // nodes are written afterwards.
        P[i] = &rows[i * e];
    }
    og_extrapolate_end(P, e, U.get(), m, t, at_end);
    og_release_ptr(&P, sizeof(double*) * static_cast<size_t>(m + 1));
    p = k;
    for (int i = 0; i <= m; ++i, p = p->next) {
        std::memcpy(p->Pw, &rows[i * e], sizeof(double) * static_cast<size_t>(e));
    }
    if (s->rat > 0) {
        og_snodes_convert_rational(0, k, m + 1, d);
    }
    // The m nodes of the end share one new knot t; their old values, held by none of the other nodes
    // (the inner neighbour has a knot of its own), go once each.
    double old_end = *end->t;
    double* knot = og_alloc_doubles(1);
    *knot = t;
    double* previous = nullptr;
    // The end run reaches outwards from the domain: from noden to the right, or from m - 1 nodes
    // left of node0 up to node0.
    og_snode* from = at_end != 0 ? end : og_snode_walk(end, 1 - m);
    for (int i = 0; i < m && from != nullptr; ++i, from = from->next) {
        double* old = from->t;
        from->t = knot;
        // Neighbours sharing an old value are skipped after its first release; previous is only
        // compared, never read through.
        if (old != nullptr && old != previous) {
            previous = old;
            og_free_doubles(&old, 1);
        }
    }
    og_detach_all(&s->data);
    og_spline_invalidate_box(s);
    if (t != old_end) {
        og_spline_form_reset(s);
    }
    return 1;
}

// The weight of the spline's start (end 0) or end (1): the end control point's when clamped, else
// that of the homogeneous point there.
double end_weight(og_spline* s, int end) {
    if (s->rat == 0) {
        return 1.0;
    }
    if (og_spline_end_clamped(s, end) != 0) {
        // The last control point sits m - 1 nodes after noden.
        og_snode* p = end != 0 ? og_snode_walk(s->noden, s->m - 1) : s->node0;
        return p != nullptr && p->Pw != nullptr ? p->Pw[s->dim] : 1.0;
    }
    og_work_array value(og_spline_width(s));
    return og_spline_end_value(s, end, value.get()) == 0 ? value[s->dim] : 1.0;
}

// One period step of a periodic spline; forward moves the domain one knot interval up.
int shift_period(og_spline* s, bool forward) {
    // A step needs a periodic spline with unclamped ends and at least m spans, so that the
    // repeated points and knots can be copied from inside the domain.
    if (og_spline_has_domain(s) == 0 || og_spline_form_cached(s) != 2 || s->n < s->m ||
        og_spline_end_clamped(s, 0) != 0 || og_spline_end_clamped(s, 1) != 0) {
        return 0;
    }
    const int m = s->m, e = og_spline_width(s);
    const double h = *s->noden->t - *s->node0->t;
    og_snode* first = og_spline_first_node(s);
    og_snode* last = og_spline_last_node(s);
    if (first == nullptr || last == nullptr || first == last) {
        return 0;
    }
    // The leftmost node is moved to the right end of the list, so the node count and n stay the
    // same. The control point array of node0, which drops out of the control points, is reused for
    // the copy of P_m at the moved node.
    if (forward) {
        og_snode* source = og_snode_walk(s->node0, m);  // P_m repeats as P_(n + m)
        if (source == nullptr || source->Pw == nullptr || source->prev == nullptr) {
            return 0;
        }
        // Whether the new knot repeats its predecessor is decided by the knot one period earlier,
        // so multiplicities carry over to the new period.
        bool share = source->prev->t == source->t;
        double value = *source->t + h;
        // Taken before relinking: with degree 1 node0 is the node being moved, and its next link
        // is cut below.
        og_snode* new_node0 = s->node0->next;
        double* array = s->node0->Pw;
        s->node0->Pw = nullptr;
        std::memcpy(array, source->Pw, sizeof(double) * static_cast<size_t>(e));
        og_snode* second = first->next;
        // The knot value is freed only when the second node does not share it.
        if (second->t != first->t) {
            og_free_doubles(&first->t, 1);
        }
        second->prev = nullptr;
        first->next = nullptr;
        first->prev = last;
        last->next = first;
        if (first->Pw != nullptr && first->Pw != array) {
            og_free_doubles(&first->Pw, e);
        }
        first->Pw = array;
        if (share) {
            first->t = last->t;
        } else {
            first->t = og_alloc_doubles(1);
            *first->t = value;
        }
        s->node0 = new_node0;
        // Taken after relinking: with degree 1 noden was the last node, and its successor is the
        // node just moved there.
        s->noden = s->noden->next;
    } else {
        og_snode* source = og_snode_walk(s->noden, -1);  // P_(n - 1) repeats as P_(-1)
        // The new leftmost node lies m places before the old node0, so its knot is the one at
        // noden - m less a period.
        og_snode* knot_source = og_snode_walk(s->noden, -m);
        if (source == nullptr || source->Pw == nullptr || knot_source == nullptr ||
            knot_source->next == nullptr) {
            return 0;
        }
        bool share = knot_source->next->t == knot_source->t;
        double value = *knot_source->t - h;
        double* array = last->Pw;
        last->Pw = nullptr;
        std::memcpy(array, source->Pw, sizeof(double) * static_cast<size_t>(e));
        og_snode* before = last->prev;
        og_snode* new_noden = s->noden->prev;  // computed first: with degree 1 the moved node is noden
        if (before->t != last->t) {
            og_free_doubles(&last->t, 1);
        }
        before->next = nullptr;
        last->prev = nullptr;
        last->next = first;
        first->prev = last;
        if (share) {
            last->t = first->t;
        } else {
            last->t = og_alloc_doubles(1);
            *last->t = value;
        }
        // Read after relinking, because with degree 1 the node before node0 is the one just moved
        // to the front.
        og_snode* new_node0 = s->node0->prev;
        if (new_node0->Pw != nullptr) {
            og_free_doubles(&new_node0->Pw, e);
        }
        new_node0->Pw = array;
        s->node0 = new_node0;
        s->noden = new_noden;
    }
    s->node = s->node0;
    og_detach_all(&s->data);
    return 1;
}

}  // namespace

void og_extrapolate_end(double* const* P, int width, double* U, int m, double x, int at_end) {
    if (P == nullptr || U == nullptr || m < 1 || width < 1) {
        return;
    }
    og_work_array rows((m + 1) * width), next(2 * m), out((m + 1) * width);
    for (int i = 0; i <= m; ++i) {
        std::memcpy(&rows[i * width], P[i], sizeof(double) * static_cast<size_t>(width));
    }
    for (int a = 0; a < 2 * m; ++a) {
        // Half of the 2m knots belong to the moved end and all become x. For degree 2, knots 0, 0,
        // 1, 1 and x = 3 at the end, the new knots are 0, 0, 3, 3 and the rows are the blossoms at
        // (0, 0), (0, 3) and (3, 3); the last is the curve point at 3.
        next[a] = (at_end != 0 ? a >= m : a < m) ? x : U[a];
    }
    // Row i of the new span is the blossom at its knots i .. i + m - 1.
    for (int i = 0; i <= m; ++i) {
        // Each blossom reads the old rows and the old knots, so results gather in out and U is
        // replaced last.
        spline_edit_blossom(rows.get(), width, U, m, &next[i], &out[i * width]);
    }
    for (int i = 0; i <= m; ++i) {
        std::memcpy(P[i], &out[i * width], sizeof(double) * static_cast<size_t>(width));
    }
    for (int a = 0; a < 2 * m; ++a) {
        U[a] = next[a];
    }
}

int og_spline_extend_start(og_spline* spline, double t) {
    const og_spline_edit_scope edit(spline);
    return extend(spline, t, 0);
}

int og_spline_extend_end(og_spline* spline, double t) {
    const og_spline_edit_scope edit(spline);
    return extend(spline, t, 1);
}

// The ends are handled one after the other and independently; a refusal at one does not stop the
// other.
void og_spline_extend(double t0, double t1, og_spline* spline) {
    const og_spline_edit_scope edit(spline);
    og_spline_extend_start(spline, t0);
    og_spline_extend_end(spline, t1);
}

double og_spline_shift(double t, og_spline* spline) {
    const og_spline_edit_scope edit(spline);
    if (og_spline_has_domain(spline) == 0) {
        return 0.0;
    }
    double d = t - *spline->node0->t;
    if (d == 0.0) {
        return 0.0;
    }
    og_snode* p = og_spline_first_node(spline);
    og_snode* last = p;
    for (; p != nullptr; p = p->next) {
        // One addition per shared value, found by comparing pointers with the node before.
        if (p->t != nullptr && (p->prev == nullptr || p->prev->t != p->t)) {
            *p->t += d;
        }
        last = p;
    }
    og_detach_all(&spline->data);
    // The result is the knot of the rightmost node after the shift. It is 0 when there was no
    // domain or nothing to move, so 0 does not tell these cases apart.
    return last != nullptr && last->t != nullptr ? *last->t : 0.0;
}

int og_spline_reverse(og_spline* spline) {
    const og_spline_edit_scope edit(spline);
    if (spline == nullptr) {
        return -1;
    }
    if (spline->n < 1 || og_spline_has_domain(spline) == 0) {
        return -2;
    }
    NodeArray nodes(spline);
    const int total = nodes.size();
    // Swapping pointers keeps runs shared, and negating each value once makes the order rise
    // again: 0, 1, 3 becomes 3, 1, 0 and then -3, -1, 0. node0 and noden stay the same nodes, as
    // the list has m - 1 outer nodes on either side.
    for (int i = 0, j = total - 1; i < j; ++i, --j) {
        double* t = nodes[i]->t;
        nodes[i]->t = nodes[j]->t;
        nodes[j]->t = t;
    }
    for (int i = 0; i < total; ++i) {
        if (nodes[i]->t != nullptr && (i == 0 || nodes[i - 1]->t != nodes[i]->t)) {
            *nodes[i]->t = -*nodes[i]->t;
        }
    }
    // Control points begin at node0, index m - 1, so the outer nodes to its left take no part in
    // this exchange.
    for (int i = spline->m - 1, j = total - 1; i < j; ++i, --j) {
        double* P = nodes[i]->Pw;
        nodes[i]->Pw = nodes[j]->Pw;
        nodes[j]->Pw = P;
    }
    spline->node = spline->node0;
    og_detach_all(&spline->data);
    return 0;
}

int og_spline_reverse_keep(og_spline* spline) {
    const og_spline_edit_scope edit(spline);
    if (spline == nullptr) {
        return -1;
    }
    if (og_spline_has_domain(spline) == 0) {
        return -2;
    }
    double t0 = *spline->node0->t;
    int result = og_spline_reverse(spline);
    if (result == 0) {
        // Reversal turns the domain [t0, t1] into [-t1, -t0]; moving its start to t0 gives back
        // [t0, t1].
        og_spline_shift(t0, spline);
    }
    return result;
}

int og_spline_shift_period(og_spline* spline) {
    const og_spline_edit_scope edit(spline);
    return shift_period(spline, true);
}

int og_spline_shift_period_back(og_spline* spline) {
    const og_spline_edit_scope edit(spline);
    return shift_period(spline, false);
}

// The part left of t is returned as a new spline and the argument keeps the part to the right.
// Null comes back when t is at the start, and the argument itself when t is at the end, so callers
// must compare the pointers before freeing anything.
og_spline* og_spline_split(og_spline* spline, double t) {
    const og_spline_edit_scope edit(spline);
    if (og_spline_has_domain(spline) == 0) {
        return nullptr;
    }
    og_detach_all(&spline->data);
    const int m = spline->m;
    double t0 = *spline->node0->t, t1 = *spline->noden->t;
    if (og_spline_form_cached(spline) == 2 && t1 > t0) {
        og_wrap_parameter(t0, t1, &t);
    }
    // A parameter within 1e-10 of an end counts as that end, which avoids a sliver span.
    if (std::fabs(t - t0) <= 1e-10) {
        t = t0;
    } else if (std::fabs(t - t1) <= 1e-10) {
        t = t1;
    }
    // Done before the early returns, so the ends are clamped even when no cut follows.
    og_spline_clamp_ends(spline, 0);
    if (t <= t0) {
        return nullptr;
    }
    if (t >= t1) {
        return spline;
    }
    // Of the m + 1 nodes wanted at t, the first m close the left piece and the last becomes node0
    // of the right one, so each piece has its own control point at the cut.
    og_spline_insert_knot(t, m + 1, spline, 1e-10);
    // q: the first node of the run at t, which must now hold m + 1 nodes.
    og_snode* q = spline->node0;
    int left_n = 0;
    while (q != spline->noden && !(std::fabs(*q->t - t) <= 1e-10)) {
        q = q->next;
        ++left_n;
    }
    og_snode* right0 = og_snode_walk(q, m);
    if (q == spline->noden || right0 == nullptr || right0->t != q->t || og_snode_walk(q, m - 1)->t != q->t) {
        return nullptr;
    }
    og_spline* left = og_spline_alloc(spline->dim, spline, nullptr, spline->ctype, m, left_n, spline->rat, 0);
    left->node0 = spline->node0;
    left->node = left->node0;
    left->noden = q;
    og_snode* left_last = right0->prev;
    left_last->next = nullptr;
    right0->prev = nullptr;
    // The left piece takes left_n spans and the m nodes of its end run. A cubic with one span has
    // n = 5 after four insertions; with left_n = 1 the right piece keeps 5 - 1 - 3 = 1.
    spline->n -= left_n + m;
    spline->node0 = right0;
    spline->node = right0;
    // The right piece needs a knot value of its own, as the old one stays with the left piece. The
    // m - 1 outer nodes added in front then share it and complete the clamped start.
    og_snode_new_knot(right0, *q->t);
    for (int i = 1; i < m; ++i) {
        og_snode* front = og_snode_new(og_spline_first_node(spline), nullptr, nullptr, nullptr);
        front->t = right0->t;
    }
    left->form = -2;
    spline->form = -2;
    og_spline_invalidate_box(spline);
    return left;
}

// All cutting happens on a copy, so the given spline is unchanged and the result belongs to the
// caller. For [0, 10] with a = 2 and b = 5 the first cut leaves [2, 10] in the copy, the second
// returns [2, 5], and the remaining [5, 10] is freed.
og_spline* og_spline_sub(og_spline* spline, double a, double b) {
    if (og_spline_has_domain(spline) == 0 || b <= a || a >= *spline->noden->t) {
        return nullptr;
    }
    og_spline* copy = og_spline_copy(spline);
    if (copy == nullptr) {
        return nullptr;
    }
    og_spline* left = og_spline_split(copy, a);
    // a fell within the tolerance of the end, so no curve remains to its right.
    if (left == copy) {
        og_spline_free(&copy);
        return nullptr;
    }
    og_spline_free(&left);
    if (b >= *copy->noden->t) {
        return copy;
    }
    og_spline* piece = og_spline_split(copy, b);
    // b fell within the tolerance of the end, so the copy already is the wanted piece.
    if (piece == copy) {
        return copy;
    }
    og_spline_free(&copy);
    return piece;
}

// On success the nodes of the second spline move into the first and its shell is freed through
// next_address. When degree or rational form differ, or a domain is missing, both splines stay as
// they are and nothing is reported.
void og_spline_append(og_spline* spline, og_spline** next_address) {
    const og_spline_edit_scope edit(spline);
    if (og_spline_has_domain(spline) == 0 || next_address == nullptr ||
        og_spline_has_domain(*next_address) == 0) {
        return;
    }
    og_spline* next = *next_address;
    if (next == spline || next->m != spline->m || next->rat != spline->rat) {
        return;
    }
    // The joint needs both meeting ends clamped; clamping keeps the curves.
    og_spline_clamp_ends(spline, 1);
    og_spline_clamp_ends(next, -1);
    const int m = spline->m, d = spline->dim, e = og_spline_width(spline);
    double end = *spline->noden->t;
    // A second spline that starts elsewhere is shifted as a whole; a difference within 1e-10 is
    // closed by setting its start knot alone.
    if (std::fabs(*next->node0->t - end) > 1e-10) {
        og_spline_shift(end, next);
    } else {
        *next->node0->t = end;
    }
    if (spline->rat != 0) {
        double wa = end_weight(spline, 1), wb = end_weight(next, 0);
        if (wa != wb && wb != 0.0) {
            // Both sides must have the same weight at the joint, since one control point serves
            // them both. Scaling all weights of the second spline by one factor keeps its curve;
            // homogeneous points scale with their coordinates.
            double ratio = wa / wb;
            for (og_snode* p = next->node0; p != nullptr; p = p->next) {
                if (p->Pw == nullptr) {
                    continue;
                }
                for (int c = spline->rat < 0 ? 0 : d; c <= d; ++c) {
                    p->Pw[c] *= ratio;
                }
            }
        }
    }
    og_snode* last = og_spline_last_node(spline);
    og_snode* start = next->node0;
    og_snode* after = start->next;
    // Both links are cut before the release, so the list freed is only node0 of the second spline
    // and its outer nodes. The control point lost with node0 is the joint, which the first spline
    // already holds as its last one.
    after->prev = nullptr;
    start->next = nullptr;
    og_snode_free_list(&start, e);
    last->next = after;
    after->prev = last;
    spline->noden = next->noden;
    // The joint keeps m equal knots, which add m - 1 empty spans: two cubics of one span each give
    // 1 + 3 + 1 - 1 = 4.
    spline->n += m + next->n - 1;
    if (og_box_is_valid(spline->box) != 0 && og_box_is_valid(next->box) != 0) {
        og_box_union(spline->box, next->box, spline->box, d);
    } else {
        og_spline_invalidate_box(spline);
    }
    // The moved nodes are detached first, or freeing the second spline would release them too.
    next->node0 = next->noden = next->node = nullptr;
    og_spline_free(next_address);
    spline->ctype = 0;
    spline->node = spline->node0;
    og_detach_all(&spline->data);
    og_spline_form_reset(spline);
}

int og_spline_join(og_spline* spline, og_spline** next) {
    const og_spline_edit_scope edit(spline);
    // A refused append is not visible in the result, which is then the form of the unchanged
    // spline.
    og_spline_append(spline, next);
    return og_spline_form_cached(spline);
}

int og_spline_join_if_continuous(og_spline* spline, og_spline** next) {
    const og_spline_edit_scope edit(spline);
    if (spline == nullptr || next == nullptr || *next == nullptr || spline->dim != (*next)->dim) {
        return -2;
    }
    const int d = spline->dim;
    og_work_array a(d), b(d);
    og_spline_end_point(spline, 1, a.get());
    og_spline_end_point(*next, 0, b.get());
    // The distance is squared, so ends up to 1e-6 apart count as meeting. Both splines must also
    // have form 0.
    if (og_vec_dist2(a.get(), b.get(), d) > 1e-12 || og_spline_form_cached(spline) != 0 ||
        og_spline_form_cached(*next) != 0) {
        return -2;
    }
    // A result of -1 says that the ends meet but degree or rational form differ; -2 covers the
    // other refusals.
    if (spline->m != (*next)->m || spline->rat != (*next)->rat) {
        return -1;
    }
    return og_spline_join(spline, next);
}

void og_spline_meet(og_spline* a, og_spline* b) {
    const og_spline_edit_scope edit_b(b);
    const og_spline_edit_scope edit(a);
    if (a == nullptr || b == nullptr || b->node0 == nullptr || b->node0->Pw == nullptr) {
        return;
    }
    double* P = og_spline_last_point(a);
    if (P == nullptr) {
        return;
    }
    // P receives the midpoint first and is then copied to the second spline, so both hold
    // identical numbers. Only the coordinates common to both dimensions change.
    og_vec_mid(P, b->node0->Pw, P, a->dim < b->dim ? a->dim : b->dim);
    og_vec_copy(P, b->node0->Pw, a->dim < b->dim ? a->dim : b->dim);
    og_spline_invalidate_box(a);
    og_spline_invalidate_box(b);
}

int og_spline_extend_to_point(og_spline* spline, const double* point, int at_end) {
    const og_spline_edit_scope edit(spline);
    if (og_spline_has_domain(spline) == 0 || point == nullptr) {
        return 0;
    }
    const int d = spline->dim;
    og_work_array work(2 * d);
    double* P = work.get();
    double* D = work.get() + d;
    double t = at_end != 0 ? *spline->noden->t : *spline->node0->t;
    if (at_end != 0) {
        double* out[2] = {P, D};
        // The derivative is taken from inside the curve: from the left at the end, and by
        // og_point_tangent at the start.
        og_evaluate(t, spline, -1, 1, out);
    } else {
        og_point_tangent(t, spline, P, D);
    }
    double speed = og_vec_length(D, d);
    // The parameter step is the distance divided by the speed: a point 6 away at speed 2 extends
    // an end at 1 to 4. A zero speed gives step 0, and the end is only clamped.
    double step_length = speed > 0.0 ? og_vec_dist(P, point, d) / speed : 0.0;
    if (at_end != 0) {
        og_spline_extend_end(spline, t + step_length);
    } else {
        og_spline_extend_start(spline, t - step_length);
    }
    // The old end becomes a knot, so the end control point influences only the added span. Moving
    // that point onto the target then leaves the original part of the curve in place.
    og_spline_insert_knot(t, 1, spline, 1e-10);
    double* target = at_end != 0 ? og_spline_last_point(spline) : spline->node0->Pw;
    if (target != nullptr) {
        // Homogeneous points store coordinates times weight; the weight itself stays as the
        // extension left it.
        double w = spline->rat < 0 ? target[d] : 1.0;
        for (int c = 0; c < d; ++c) {
            target[c] = point[c] * w;
        }
    }
    og_detach_all(&spline->data);
    og_spline_form_reset(spline);
    og_spline_invalidate_box(spline);
    return 1;
}
