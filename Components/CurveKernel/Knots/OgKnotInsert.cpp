/*
 * Inserts knots into a spline held as a linked list of nodes, and keeps the knot pointers shared
 * by neighbouring nodes in order. An insertion finds where x belongs, links one node per missing
 * copy and recomputes the points around it. Near the seam of a periodic spline it works on a
 * longer temporary spline and cuts one period back out. Insertion counts multiplicity by value,
 * while joining, splitting and releasing compare pointers, so the nodes that share a value must
 * stay consecutive in the list.
 */
#include "CurveKernel/Knots/OgKnotInsert.h"

#include <cmath>
#include <cstring>

#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Length/OgLength.h"
#include "CurveKernel/Spline/OgSpan.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineBuild.h"
#include "CurveKernel/Knots/OgSplineEdit.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplineGeometry.h"
#include "CurveKernel/Spline/OgSplineNodes.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

// Where x goes: the existing knot it snaps to (s copies), and the node the new copies follow.
struct Site {
    og_snode* last;  // the node the new nodes are linked after (the end of the run at value, if any)
    double* knot;    // the existing run's pointer, or null for a new value
    double value;
    int s;
};

// False when x lies within tol of an end of the domain (or outside it).
bool locate(og_spline* spline, double x, double tol, Site* site) {
    double a = *spline->node0->t, b = *spline->noden->t;
    // The negated comparisons also turn away a NaN x. The margin keeps the knot that x may snap to
    // strictly inside the domain, so the end knots do not gain copies here.
    if (!(x - a >= tol) || !(b - x >= tol)) {
        return false;
    }
    og_spline_find_span(x, spline);
    og_snode* N = spline->node;
    if (N == nullptr || N->t == nullptr || N->next == nullptr || N->next->t == nullptr) {
        return false;
    }
    site->s = 0;
    // The left knot is tried first and wins when the span is so short that both are in reach. With
    // knots 1 and 2 and tol 0.01, x = 1.005 snaps to 1, x = 1.995 snaps to 2, and x = 1.5 becomes
    // a new value.
    if (x - *N->t < tol) {
        site->value = *N->t;
        site->knot = N->t;
        og_snode* first = N;
        site->s = 1;
        while (first->prev != nullptr && first->prev->t != nullptr && *first->prev->t == site->value) {
            first = first->prev;
            ++site->s;
        }
        // This puts node before the run, where it already stands when x snaps to the right-hand
        // knot.
        spline->node = first->prev;
        site->last = N;
    } else if (*N->next->t - x < tol) {
        site->value = *N->next->t;
        site->knot = N->next->t;
        og_snode* last = N->next;
        site->s = 1;
        while (last->next != nullptr && last->next->t != nullptr && *last->next->t == site->value) {
            last = last->next;
            ++site->s;
        }
        site->last = last;
    } else {
        site->value = x;
        site->knot = nullptr;
        site->last = N;
    }
    return true;
}

// One Boehm insertion of u after node k (t_k <= u < t_k+1 along the list): m new points replace the
// m - 1 after k, one node more. Points of rat 1 are combined in homogeneous form.
void boehm_once(og_spline* spline, og_snode* k, double u, double* knot) {
    const int m = spline->m, d = spline->dim, e = og_spline_width(spline);
    og_work_array P((m + 1) * e), Q((m + 1) * e), U(2 * m);
    og_snode* p = k;
    // The points are combined from copies, because the results go back into the nodes they are
    // read from.
    for (int i = 0; i <= m; ++i, p = p->next) {
        std::memcpy(&P[i * e], p->Pw, sizeof(double) * static_cast<size_t>(e));
        if (spline->rat > 0) {
            for (int c = 0; c < d; ++c) {
                P[i * e + c] *= p->Pw[d];
            }
        }
    }
    // U[a] = t_(k + 1 - m + a), a = 0 .. 2m - 1.
    p = og_snode_walk(k, 1 - m);
    for (int a = 0; a < 2 * m; ++a, p = p->next) {
        U[a] = *p->t;
    }
    for (int j = 1; j <= m; ++j) {
        // For m = 2, knots 0, 0, 1, 1 and u = 0.5, both steps get alpha 0.5, so Q[1] is the
        // midpoint of P[0] and P[1], and Q[2] that of P[1] and P[2].
        double lo = U[j - 1], hi = U[j + m - 1];
        // Equal knots would divide by zero; alpha 0 makes the new point a copy of P[j - 1].
        double alpha = hi > lo ? (u - lo) / (hi - lo) : 0.0;
        for (int c = 0; c < e; ++c) {
            Q[j * e + c] = (1.0 - alpha) * P[(j - 1) * e + c] + alpha * P[j * e + c];
        }
    }
    // Node k keeps P[0], and the node that held P[m] keeps it one place further on. The m results
    // fill the new node and the m - 1 nodes behind it.
    og_snode* fresh = og_snode_new(k->next, k, nullptr, knot);
    og_snode_set_point(fresh, e, nullptr);
    p = fresh;
    for (int j = 1; j <= m; ++j, p = p->next) {
        std::memcpy(p->Pw, &Q[j * e], sizeof(double) * static_cast<size_t>(e));
    }
    if (spline->rat > 0) {
        og_snodes_convert_rational(0, fresh, m, d);
    }
}

// The pair (p, p->next) shares a pointer.
bool shares(const og_snode* p) {
    return p != nullptr && p->next != nullptr && p->next->t == p->t;
}

// Gives the run from p rightwards that shares p's pointer a new pointer of the same value.
void renew_run(og_snode* p) {
    // The old value is not released, since nodes to the left of p may still point to it.
    double* old = p->t;
    double* knot = og_alloc_doubles(1);
    *knot = *old;
    for (; p != nullptr && p->t == old; p = p->next) {
        p->t = knot;
    }
}

// The mirror image of renew_run, for the right-hand cut, where the nodes to keep lie to the left.
void renew_run_left(og_snode* p) {
    double* old = p->t;
    double* knot = og_alloc_doubles(1);
    *knot = *old;
    for (; p != nullptr && p->t == old; p = p->prev) {
        p->t = knot;
    }
}

// The run left of node takes node's knot pointer (the run's own value is released).
void join_prev_knot(og_snode* node) {
    double* old = node->prev->t;
    if (old == node->t) {
        return;
    }
    // The whole run has to be switched before its value is released, or some nodes would be left
    // pointing at freed memory.
    for (og_snode* p = node->prev; p != nullptr && p->t == old; p = p->prev) {
        p->t = node->t;
    }
    og_free_doubles(&old, 1);
}

// Insertion near the seam of a periodic spline: the whole period is laid out over enough periods on
// either side, x is inserted in every period, and the spline takes the window of its own domain back.
int insert_periodic_window(double x, int r, og_spline* spline, double tol) {
    const int m = spline->m, n = spline->n, e = og_spline_width(spline);
    const double a = *spline->node0->t, b = *spline->noden->t, h = b - a;
    if (!(h > 0.0)) {
        return 0;
    }
    // fmod keeps the sign of its first argument, hence the correction below. With a = 0 and h = 4,
    // x = -1 first gives -1 and then 3.
    x = a + std::fmod(x - a, h);
    if (x < a) {
        x += h;
    }
    og_snode* inner_first = spline->node0;
    // 2m / n rounded up, plus one period, so the window and the points it depends on stay clear of
    // the temporary spline's ends. For m = 3 and n = 2 this is 4 periods on each side, 18 spans in
    // all.
    int L = (2 * m + n - 1) / n + 1;
    // The inner nodes 0..n by index: knot j of the infinite sequence and the sharing of j - 1 and j
    // come from them by periodicity.
    og_snode** nodes = static_cast<og_snode**>(og_alloc(sizeof(og_snode*) * static_cast<size_t>(n + 1)));
    og_snode* p = inner_first;
    for (int j = 0; j <= n; ++j, p = p->next) {
        nodes[j] = p;
    }
    // Plain division rounds towards zero, which would put negative indices in the wrong period.
    // For n = 4, j = -1 gives q = -1, so its knot is that of inner node 3 less one period.
    auto floor_div = [](int j, int q) { return j >= 0 ? j / q : -((-j + q - 1) / q); };
    auto knot_at = [&](int j) {
        int q = floor_div(j, n);
        return *nodes[j - q * n]->t + q * h;
    };
    auto shared_before = [&](int j) {  // nodes j - 1 and j share their knot
        // base runs from 1 to n, so the pair can be looked up without leaving the inner nodes. For
        // j = 0 it is n, the pair that ends at noden.
        int base = ((j - 1) % n + n) % n + 1;
        return nodes[base - 1]->t == nodes[base]->t;
    };
    const int spans = n + 2 * L * n;
    og_spline* temp = og_spline_new(spline->dim, nullptr, nullptr, 0, m, spans, spline->rat, 0);
    // A spline's list begins m - 1 nodes before node0, so the temporary one starts that far left
    // of its first whole period. Index 0 then falls on the original node0.
    const int first_index = -L * n - (m - 1);
    p = og_spline_first_node(temp);
    og_snode* window0 = nullptr;
    for (int j = first_index; p != nullptr; ++j, p = p->next) {
        if (j > first_index && shared_before(j)) {
            p->t = p->prev->t;
        } else {
            og_snode_new_knot(p, knot_at(j));
        }
        if (p->Pw != nullptr) {
            int base = ((j % n) + n) % n;
            std::memcpy(p->Pw, nodes[base]->Pw, sizeof(double) * static_cast<size_t>(e));
        }
        if (j == 0) {
            window0 = p;
        }
    }
    og_release_ptr(&nodes, sizeof(og_snode*) * static_cast<size_t>(n + 1));
    int count = 0;
    // Each period needs its copy, because the window reaches m - 1 nodes past both seams and the
    // recomputed points spread over neighbouring spans. The middle period's count is the one the
    // spline grows by.
    for (int i = -L; i <= L; ++i) {
        int c = og_spline_insert_knot_open(x + i * h, r, temp, tol);
        if (i == 0) {
            count = c;
        }
    }
    if (count == 0) {
        og_spline_free(&temp);
        return 0;
    }
    const int n1 = n + count;
    og_snode* leftmost = og_snode_walk(window0, -(m - 1));
    og_snode* last = og_snode_walk(window0, n1 + m - 1);
    og_snode* before = leftmost->prev;
    og_snode* after = last->next;
    // Cut the window out; runs crossing a cut get a value of their own on the window's side.
    if (before != nullptr && before->t == leftmost->t) {
        renew_run(leftmost);
    }
    if (after != nullptr && after->t == last->t) {
        renew_run_left(last);
    }
    if (before != nullptr) {
        before->next = nullptr;
        leftmost->prev = nullptr;
        og_snode_free_list(&before, e);
    }
    if (after != nullptr) {
        after->prev = nullptr;
        last->next = nullptr;
        og_snode_free_list(&after, e);
    }
    // With its node pointers cleared, freeing temp leaves the window's nodes alone; they now
    // belong to the caller's spline.
    temp->node0 = temp->noden = temp->node = nullptr;
    og_spline_free(&temp);
    // Nodes ahead of node0 carry no control point, but these held one as inner nodes of the longer
    // spline.
    for (p = leftmost; p != window0; p = p->next) {
        og_snode_free_point(p, e);
    }
    og_spline_free_nodes(spline);
    spline->node0 = window0;
    spline->noden = og_snode_walk(window0, n1);
    spline->node = window0;
    spline->n = n1;
    return count;
}

}  // namespace

int og_spline_insert_knot_open(double x, int r, og_spline* spline, double tol) {
    const og_spline_edit_scope edit(spline);
    if (og_spline_has_domain(spline) == 0) {
        return 0;
    }
    Site site{};
    if (!locate(spline, x, tol, &site)) {
        return 0;
    }
    // With r = 3 and one copy already present, two are inserted. A run that has r copies or more
    // is left as it is.
    int count = r - site.s;
    if (count <= 0) {
        return 0;
    }
    double* knot = site.knot;
    og_snode* k = site.last;
    for (int j = 0; j < count; ++j) {
        // The value is allocated for the first copy and then shared by the later ones. A snapped x
        // uses the pointer of the existing run, so no second value arises for the same knot.
        if (knot == nullptr) {
            knot = og_alloc_doubles(1);
            *knot = site.value;
        }
        boehm_once(spline, k, site.value, knot);
        k = k->next;
    }
    spline->n += count;
    og_spline_invalidate_box(spline);
    og_spline_drop_lengths(spline);
    return count;
}

int og_spline_insert_knot_periodic(double x, int r, og_spline* spline, double tol) {
    const og_spline_edit_scope edit(spline);
    if (og_spline_has_domain(spline) == 0) {
        return 0;
    }
    // Strictly between these two nodes, an insertion touches neither knots nor points that are
    // repeated across the seam, so the plain method keeps the spline periodic. When n is small the
    // interval is empty and the window method takes over.
    og_snode* lo = og_snode_walk(spline->node0, spline->m - 1);
    og_snode* hi = og_snode_walk(spline->noden, -(spline->m - 1));
    if (lo != nullptr && hi != nullptr && lo->t != nullptr && hi->t != nullptr && *lo->t < x && x < *hi->t) {
        return og_spline_insert_knot_open(x, r, spline, tol);
    }
    int count = insert_periodic_window(x, r, spline, tol);
    if (count > 0) {
        og_spline_invalidate_box(spline);
        og_spline_drop_lengths(spline);
        og_spline_find_span(x - 1e-10, spline);
    }
    return count;
}

int og_spline_insert_knot(double x, int r, og_spline* spline, double tol) {
    const og_spline_edit_scope edit(spline);
    if (og_spline_has_domain(spline) == 0) {
        return 0;
    }
    int count = og_spline_form(spline, 1e-10, 1e-6) == 2 ? og_spline_insert_knot_periodic(x, r, spline, tol)
                                                         : og_spline_insert_knot_open(x, r, spline, tol);
    if (count == 0) {
        return 0;
    }
    // For a periodic spline x may lie outside the domain, and then node stays where the insertion
    // left it. The walk stops at the last node not above x, which is before the knot if x snapped
    // upwards.
    if (*spline->node0->t <= x && x <= *spline->noden->t) {
        og_snode* p = spline->node0;
        while (p != spline->noden && p->next != nullptr && p->next->t != nullptr && *p->next->t <= x) {
            p = p->next;
        }
        spline->node = p;
    }
    // With a knot added, the curve is no longer held as a single Bezier segment.
    if (spline->ctype == OG_BEZIER || spline->ctype == OG_BEZIER01) {
        spline->ctype = 0;
    }
    return count;
}

int og_spline_insert_knot_default(double x, int r, og_spline* spline) {
    const og_spline_edit_scope edit(spline);
    if (og_spline_has_domain(spline) == 0) {
        return 0;
    }
    return og_spline_form(spline, 1e-10, 1e-6) == 2 ? og_spline_insert_knot_periodic(x, r, spline, 1e-10)
                                                    : og_spline_insert_knot_open(x, r, spline, 1e-10);
}

int og_spline_insert_knot_nodes(double x, int r, og_spline* spline) {
    const og_spline_edit_scope edit(spline);
    if (og_spline_has_domain(spline) == 0) {
        return 0;
    }
    Site site{};
    if (!locate(spline, x, 1e-10, &site)) {
        return 0;
    }
    int count = r - site.s;
    if (count <= 0) {
        return 0;
    }
    double* knot = site.knot;
    // Allocated after the checks on count, so an early return has nothing to release.
    if (knot == nullptr) {
        knot = og_alloc_doubles(1);
        *knot = site.value;
    }
    og_snode* k = site.last;
    for (int j = 0; j < count; ++j) {
        k = og_snode_new(k->next, k, nullptr, knot);
        og_snode_set_point(k, og_spline_width(spline), nullptr);
    }
    spline->n += count;
    og_spline_drop_lengths(spline);
    return count;
}

int og_spline_clamp_ends(og_spline* spline, int side) {
    const og_spline_edit_scope edit(spline);
    if (side < -1 || side > 1 || spline == nullptr || spline->m <= 0) {
        return 1;
    }
    const int m = spline->m;
    // Counts p and the nodes outward from it that share its pointer. Full multiplicity is m: the
    // end node and the m - 1 nodes outside the domain.
    auto run = [](og_snode* p, bool right) {
        int count = 1;
        for (og_snode* q = right ? p->next : p->prev; q != nullptr && q->t == p->t;
             q = right ? q->next : q->prev) {
            ++count;
        }
        return count;
    };
    // Starting at m marks an end as needing no work, which is how the side not asked for is
    // skipped. Both ends are checked before either is changed, so an error code means that no knot
    // was inserted.
    int c0 = m, c1 = m;
    if (side <= 0) {
        og_snode* p = spline->node0;
        if (p == nullptr || p->next == nullptr || p->t == nullptr || p->next->t == nullptr) {
            return 2;
        }
        c0 = run(p, false);
        if (c0 > m || (c0 < m && *p->next->t - *p->t < 1e-10)) {
            return 2;
        }
    }
    if (side >= 0) {
        og_snode* p = spline->noden;
        if (p == nullptr || p->prev == nullptr || p->t == nullptr || p->prev->t == nullptr) {
            return 3;
        }
        c1 = run(p, true);
        if (c1 > m || (c1 < m && *p->t - *p->prev->t < 1e-10)) {
            return 3;
        }
    }
    bool changed = false;
    if (c0 < m) {
        // The call stands first in the expression, so it runs whatever changed already holds.
        changed = og_spline_extend_start(spline, *spline->node0->t) != 0 || changed;
    }
    if (c1 < m) {
        changed = og_spline_extend_end(spline, *spline->noden->t) != 0 || changed;
    }
    // A clamped end no longer repeats the knots of the opposite end, so the periodic form is given
    // up.
    if (changed && spline->form == 2) {
        spline->form = 1;
    }
    return 0;
}

void og_snode_join_next_knot(og_snode* node) {
    if (node == nullptr || node->next == nullptr || node->next->t == node->t) {
        return;
    }
    double* old = node->next->t;
    for (og_snode* p = node->next; p != nullptr && p->t == old; p = p->next) {
        p->t = node->t;
    }
    og_free_doubles(&old, 1);
}

void og_snode_split_next_knot(og_snode* node) {
    if (node == nullptr || node->next == nullptr || node->next->t != node->t || node->t == nullptr) {
        return;
    }
    renew_run(node->next);
}

void og_spline_wrap_knots(og_spline* spline) {
    const og_spline_edit_scope edit(spline);
    if (og_spline_has_domain(spline) == 0) {
        return;
    }
    const double h = *spline->noden->t - *spline->node0->t;
    // The walk goes outwards from the seam, so a joined node takes a value that is already right.
    // If the outside is longer than one period, the nodes read there were written in earlier
    // steps. Knots 0, 1, 2, 3, 4 continue with 5 on the right and -1 on the left.
    for (og_snode *R = spline->noden, *L = spline->node0; R->next != nullptr && L->next != nullptr;
         R = R->next, L = L->next) {
        if (shares(L)) {
            og_snode_join_next_knot(R);
        } else {
            og_snode_split_next_knot(R);
            *R->next->t = *L->next->t + h;
        }
    }
    for (og_snode *L = spline->node0, *R = spline->noden; L->prev != nullptr && R->prev != nullptr;
         L = L->prev, R = R->prev) {
        if (shares(R->prev)) {
            join_prev_knot(L);
        } else {
            // The split gives L's side the new value and leaves the old one to the nodes on the
            // left, so the write below does not reach into the domain.
            og_snode_split_next_knot(L->prev);
            *L->prev->t = *R->prev->t - h;
        }
    }
}

void og_spline_copy_knots(og_spline* dst, const og_spline* src) {
    const og_spline_edit_scope edit(dst);
    if (og_spline_has_domain(dst) == 0 || og_spline_has_domain(src) == 0) {
        return;
    }
    og_spline_clear_knots(dst);
    og_snode* q = og_spline_first_node(dst);
    og_snode* p = og_spline_first_node(src);
    const int total = src->n + 2 * src->m - 1;
    for (int i = 0; i < total && p != nullptr && q != nullptr; ++i, p = p->next, q = q->next) {
        // Sharing is recognised by pointer, so equal values held separately in src stay separate
        // in dst.
        if (i > 0 && p->prev->t == p->t) {
            q->t = q->prev->t;
        } else if (p->t != nullptr) {
            og_snode_new_knot(q, *p->t);
        }
    }
}

void og_spline_clear_knots(og_spline* spline) {
    const og_spline_edit_scope edit(spline);
    for (og_snode* p = og_spline_first_node(spline); p != nullptr; p = p->next) {
        if (p->t == nullptr) {
            continue;
        }
        double* old = p->t;
        // Clearing the run before the release lets the outer loop skip its remaining nodes, so the
        // value is not freed twice.
        for (og_snode* r = p; r != nullptr && r->t == old; r = r->next) {
            r->t = nullptr;
        }
        og_free_doubles(&old, 1);
    }
}
