/*
 * Locates the knot span of a spline, or the spline of a curve, that holds a parameter, and counts
 * or copies knots along the node chain. The searches start from the position kept in spline->node
 * and curve->bs and, except for og_spline_node_at, move it, so nearby queries take few steps but
 * concurrent searches on one object would race. Nodes belong to one repeated knot when their t
 * pointers are equal, which also marks the span between them as empty; og_find_interval has only
 * plain doubles and compares values.
 */
#include "CurveKernel/Spline/OgSpan.h"

#include <cmath>

#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineBuild.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Math/OgVector.h"

namespace {

// Decides which span wins when x equals a knot, and which ends of the found span count as inside.
// Closed keeps the current span if x is at either of its ends.
enum class Side { Closed, Left, Right };

// Checks the two end knots and the first link only; t of interior nodes is not tested here.
bool span_complete(const og_spline* s) {
    return s != nullptr && s->node0 != nullptr && s->noden != nullptr && s->node0->t != nullptr &&
           s->noden->t != nullptr && s->node0->next != nullptr;
}

// Dereferences t unchecked, so callers must have established that the node carries a knot.
double value(const og_snode* p) {
    return *p->t;
}

// x brought into [a, b] by whole periods.
double wrap_period(double x, double a, double b) {
    // Values already in [a, b] stay as they are, b included. On [0, 4], x = 9 moves back ceil(5 /
    // 4) = 2 periods to 1, and x = 8 moves back one period and ends at 4, not 0.
    double period = b - a;
    if (period <= 0.0) {
        return x;
    }
    if (x < a) {
        x += std::ceil((a - x) / period) * period;
    } else if (x > b) {
        x -= std::ceil((x - b) / period) * period;
    }
    return x;
}

// Makes the span for x current and returns 1 if x lies in it under the rule of side. Outside the
// domain the result is 0, yet s->node still moves to the nearest non-empty end span.
int find_span(double x, og_spline* s, Side side) {
    if (!span_complete(s)) {
        return 0;
    }
    og_snode* node = s->node != nullptr ? s->node : s->node0;
    // noden closes the last span and starts none inside the domain, so the search steps back to
    // the node before it.
    if (node == s->noden) {
        node = s->noden->prev;
        s->node = node;
    }
    if (og_spline_form_cached(s) == 2) {
        x = wrap_period(x, value(s->node0), value(s->noden));
    }
    // A current node that is missing, has no neighbour on one side or starts an empty span is no
    // usable start; the walk then begins at node0.
    og_snode* p = node != nullptr ? node->next : nullptr;
    if (node == nullptr || p == nullptr || node->prev == nullptr || p->t == node->t) {
        node = s->node0;
        p = node->next;
    }
    // With knots 0, 1, 2, the span [0, 1] current and x = 1, Right moves on to [1, 2], while
    // Closed and Left stay.
    auto beyond_right = [&](const og_snode* q) { return side == Side::Right ? x >= value(q) : x > value(q); };
    auto beyond_left = [&](const og_snode* q) { return side == Side::Left ? x <= value(q) : x < value(q); };
    if (beyond_right(p)) {
        while (beyond_right(p) && p != s->noden && p->next != nullptr) {
            p = p->next;
        }
        node = p->prev;
    } else if (beyond_left(node)) {
        while (beyond_left(node) && node != s->node0 && node->prev != nullptr) {
            node = node->prev;
        }
        p = node->next;
    }
    // A search that stopped at an end of the domain may stand on an empty end span, on which nothing
    // evaluates: the first or the last non-empty span takes its place.
    if (node->t == p->t) {
        // At the start of the domain the way to a non-empty span leads forward, anywhere else
        // backward.
        if (node->t == s->node0->t) {
            while (node->next != s->noden && node->next->t == node->t) {
                node = node->next;
            }
        } else {
            while (node != s->node0 && node->prev != nullptr && node->t == node->next->t) {
                node = node->prev;
            }
        }
        p = node->next;
    }
    s->node = node;
    double lo = value(node), hi = value(p);
    switch (side) {
        case Side::Closed:
            return lo <= x && x <= hi ? 1 : 0;
        case Side::Left:
            return lo < x && x <= hi ? 1 : 0;
        case Side::Right:
            return lo <= x && x < hi ? 1 : 0;
    }
    return 0;
}

// The spline's domain; false without one.
bool domain(const og_spline* s, double* a, double* b) {
    if (!span_complete(s)) {
        return false;
    }
    *a = value(s->node0);
    *b = value(s->noden);
    return true;
}

// Selects curve->bs only; the node inside the chosen spline is left for a span search to set. A 0
// can also mean that x falls in a gap between two neighbouring domains.
int find_spline(double x, og_curve* curve, Side side) {
    if (curve == nullptr || curve->bs0 == nullptr) {
        return 0;
    }
    og_spline* s = curve->bs != nullptr ? curve->bs : curve->bs0;
    double a, b;
    if (!domain(s, &a, &b)) {
        return 0;
    }
    if (og_spline_form_cached(s) == 2) {
        x = wrap_period(x, a, b);
    }
    auto after = [&](double hi) { return side == Side::Right ? x >= hi : x > hi; };
    auto before = [&](double lo) { return side == Side::Left ? x <= lo : x < lo; };
    // Set when the walk runs off the chain, comes round to bs0 or meets a spline without a domain.
    // Testing against bs0 is what ends the walk on a closed ring.
    bool lost = false;
    if (after(b)) {
        while (!lost && after(b)) {
            s = s->next;
            lost = s == nullptr || s == curve->bs0 || !domain(s, &a, &b);
        }
    } else if (before(a)) {
        while (!lost && before(a)) {
            lost = s == curve->bs0 || s->prev == nullptr;
            if (!lost) {
                s = s->prev;
                lost = !domain(s, &a, &b);
            }
        }
    }
    if (lost) {
        curve->bs = curve->bs0->prev != nullptr ? curve->bs0->prev : curve->bs0;
        return 0;
    }
    curve->bs = s;
    switch (side) {
        case Side::Closed:
            return a <= x && x <= b ? 1 : 0;
        case Side::Left:
            return a < x && x <= b ? 1 : 0;
        case Side::Right:
            return a <= x && x < b ? 1 : 0;
    }
    return 0;
}

}  // namespace

int og_spline_find_span(double x, og_spline* spline) {
    return find_span(x, spline, Side::Closed);
}

int og_spline_find_span_left(double x, og_spline* spline) {
    return find_span(x, spline, Side::Left);
}

int og_spline_find_span_right(double x, og_spline* spline) {
    return find_span(x, spline, Side::Right);
}

// Returns the node whose half-open span [t, next t) holds x, without touching s->node. The wrapped
// parameter is written back through x, so the caller must evaluate at the changed value.
og_snode* og_spline_node_at(og_spline* s, double* x) {
    if (!span_complete(s) || x == nullptr || s->noden->prev == nullptr) {
        return nullptr;
    }
    double a = value(s->node0), b = value(s->noden);
    // Unlike wrap_period, this sends x = b to a. fmod keeps the sign of its first argument, hence
    // the correction: on [1, 5], x = -2 gives fmod(-3, 4) = -3, then 1, and x becomes 2.
    if (og_spline_form_cached(s) != 0 && (*x < a || *x >= b) && b > a) {
        double r = std::fmod(*x - a, b - a);
        *x = a + (r < 0.0 ? r + (b - a) : r);
    }
    og_snode* last = s->noden->prev;
    if (*x < value(s->node0->next)) {
        return s->node0;
    }
    if (*x >= value(last)) {
        return last;
    }
    // The current node may lie outside the domain, among the nodes before node0 or after the last
    // span; it is first brought back to the domain's edge.
    og_snode* p = s->node;
    if (p != nullptr && p->t != nullptr && value(p) < a) {
        while (p->t != s->node0->t && p->next != nullptr) {
            p = p->next;
        }
    } else if (p != nullptr && p->t != nullptr && value(p) > value(last)) {
        while (p->t != last->t && p->prev != nullptr) {
            p = p->prev;
        }
    } else if (p == nullptr || p->t == nullptr) {
        // Without a current node the walk starts from the end nearer to x, judged by the midpoint
        // of the domain.
        p = a + b >= 2.0 * *x ? s->node0 : last;
    }
    while (*x < value(p) && p->prev != nullptr) {
        p = p->prev;
    }
    // Using >= carries p past all nodes of a repeated knot to the last one, whose span is not
    // empty.
    while (p->next != nullptr && p->next->t != nullptr && *x >= value(p->next)) {
        p = p->next;
    }
    return p;
}

og_snode* og_spline_node_at_value(og_spline* spline, double x) {
    return og_spline_node_at(spline, &x);
}

// Sets both the current spline and its current node. Returns 1 inside the curve's domain, 0
// outside and -1 on failure; x may be replaced by its wrapped value.
int og_curve_find_span(og_curve* curve, double* x) {
    if (curve == nullptr || curve->bs0 == nullptr || x == nullptr) {
        return -1;
    }
    og_spline* bs = curve->bs;
    double a, b;
    // Shortcut for x still in the current non-empty span. Both ends count, so at a knot the answer
    // depends on the preceding position: the span left of the knot is kept if it was current.
    if (bs != nullptr && bs->node != nullptr && bs->node->next != nullptr && domain(bs, &a, &b) &&
        bs->node->t != nullptr && bs->node->next->t != nullptr && bs->node->t != bs->node->next->t) {
        double u0 = value(bs->node), u1 = value(bs->node->next);
        if (a <= *x && *x <= b && u0 <= *x && *x <= u1 && u0 >= a && u0 < b) {
            return 1;
        }
    }
    if (bs == nullptr) {
        bs = curve->bs0;
    }
    // In a ring bs0->prev is the last spline; in an open chain it is null and the last one is
    // reached by counting nbs.
    og_spline* last = curve->bs0->prev;
    if (last == nullptr) {
        last = curve->bs0;
        for (int i = 1; i < curve->nbs && last->next != nullptr; ++i) {
            last = last->next;
        }
    }
    double start, end, ignored;
    if (!domain(curve->bs0, &start, &ignored) || !domain(last, &ignored, &end)) {
        return -1;
    }
    if (og_curve_form_cached(curve) > 0 || (curve->nbs == 1 && og_spline_form_cached(curve->bs0) > 0)) {
        og_wrap_parameter(start, end, x);
    }
    if (curve->nbs > 1) {
        double last_start, bs0_end;
        domain(last, &last_start, &ignored);
        domain(curve->bs0, &ignored, &bs0_end);
        // At a junction the later spline is taken, since each earlier one owns only x below its
        // end.
        if (*x >= last_start) {
            bs = last;
        } else if (*x < bs0_end) {
            bs = curve->bs0;
        } else {
            // Bounded by the ring: a broken ring ends the walk where it stands.
            for (int i = 0; i < curve->nbs && domain(bs, &a, &b); ++i) {
                if (*x < a && bs->prev != nullptr && bs != curve->bs0) {
                    bs = bs->prev;
                } else if (*x >= b && bs->next != nullptr && bs != last) {
                    bs = bs->next;
                } else {
                    break;
                }
            }
        }
    }
    curve->bs = bs;
    if (!span_complete(bs)) {
        return -1;
    }
    // node0 serves any x below the second knot, including x before the domain. The walks below
    // keep p from reaching noden, so p->next always exists as the span's end.
    og_snode* p = bs->node0;
    og_snode* before_end = bs->noden->prev;
    if (bs->n > 1 && bs->node0->next->t != nullptr && *x >= value(bs->node0->next)) {
        if (before_end != nullptr && *x >= value(before_end)) {
            p = before_end;
        } else {
            if (bs->node != nullptr && bs->node->next != nullptr && bs->node->t != nullptr &&
                bs->node->next->t != nullptr && bs->node->t != bs->node->next->t) {
                p = bs->node;
            }
            while (*x < value(p) && p != bs->node0 && p->prev != nullptr) {
                p = p->prev;
            }
            while (p->next != nullptr && p->next != bs->noden && *x >= value(p->next)) {
                p = p->next;
            }
        }
    }
    bs->node = p;
    return start <= *x && *x <= end ? 1 : 0;
}

int og_curve_find_spline(double x, og_curve* curve) {
    return find_spline(x, curve, Side::Closed);
}

int og_curve_find_spline_left(double x, og_curve* curve) {
    return find_spline(x, curve, Side::Left);
}

int og_curve_find_spline_right(double x, og_curve* curve) {
    return find_spline(x, curve, Side::Right);
}

// Returns i with U[i] <= x < U[i + 1] for ascending U. Special results are -2 for fewer than two
// knots, -1 below the range, count above it and count - 1 exactly at the last knot.
int og_find_interval(double x, const double* U, int count) {
    if (count < 2) {
        return -2;
    }
    if (x < U[0]) {
        return -1;
    }
    if (x < U[1]) {
        return 0;
    }
    if (x > U[count - 1]) {
        return count;
    }
    if (x == U[count - 1]) {
        return count - 1;
    }
    if (x >= U[count - 2]) {
        return count - 2;
    }
    // Throughout, U[lo] <= x < U[hi], with lo the last index of its run of equal knots and hi the
    // first of its run, so the result never names an empty interval. For U = 0, 0, 1, 1, 2, 3 and
    // x = 1, lo starts at 1, mid = 3 raises it to 3, mid = 4 lowers hi to 4, and 3 is returned.
    int lo = 0;
    while (lo + 1 < count && U[lo + 1] == U[0]) {
        ++lo;
    }
    int hi = count - 1;
    while (hi > 0 && U[hi - 1] == U[count - 1]) {
        --hi;
    }
    while (lo + 1 < hi) {
        int mid = (lo + hi) / 2;
        if (x < U[mid]) {
            hi = mid;
            while (hi > 0 && U[hi - 1] == U[hi]) {
                --hi;
            }
        } else {
            lo = mid;
            while (lo + 1 < count && U[lo + 1] == U[lo]) {
                ++lo;
            }
        }
    }
    return lo;
}

int og_knot_multiplicity(const og_snode* node) {
    if (node == nullptr || node->t == nullptr) {
        return 0;
    }
    // Rewinding first gives the same count from any node of the run. The run may extend beyond
    // node0 or noden.
    while (node->prev != nullptr && node->prev->t == node->t) {
        node = node->prev;
    }
    int count = 1;
    while (node->next != nullptr && node->next->t == node->t) {
        node = node->next;
        ++count;
    }
    return count;
}

// Counts the links to follow from node to cross k non-empty spans, plus offset. From the first of
// knots 0, 1, 1, 2 with k = 2 it passes 3 links. The count stops early at the end of the chain.
int og_nodes_for_spans(const og_snode* node, int k, int offset) {
    int passed = 0;
    for (int i = 0; i < k && node != nullptr; ++i) {
        while (node->next != nullptr && node->next->t == node->t) {
            node = node->next;
            ++passed;
        }
        if (node->next == nullptr) {
            break;
        }
        node = node->next;
        ++passed;
    }
    return offset + passed;
}

int og_spline_distinct_spans(const og_spline* spline) {
    if (spline == nullptr) {
        return 0;
    }
    if (spline->n < 2) {
        return spline->n;
    }
    int count = 0;
    // Only spans between node0 and noden count; the nodes outside the domain do not.
    for (const og_snode* p = spline->node0; p != nullptr && p != spline->noden; p = p->next) {
        if (p->next != nullptr && p->next->t != p->t) {
            ++count;
        }
    }
    return count;
}

int og_curve_distinct_spans(const og_curve* curve) {
    if (curve == nullptr) {
        return 0;
    }
    int count = 0;
    const og_spline* s = curve->bs0;
    // The bound nbs is needed because next never becomes null in a ring.
    for (int i = 0; i < curve->nbs && s != nullptr; ++i, s = s->next) {
        count += og_spline_distinct_spans(s);
    }
    return count;
}

void og_spline_get_knots(const og_spline* spline, double* U) {
    if (spline == nullptr || U == nullptr) {
        return;
    }
    // The first node's knot goes to U[1 - m], for example U[-3] for m = 4. U must therefore point
    // at least m - 1 doubles into its storage, with room after it for the rest of the chain.
    double* out = U + 1 - spline->m;
    for (const og_snode* p = og_spline_first_node(spline); p != nullptr; p = p->next) {
        *out++ = p->t != nullptr ? *p->t : 0.0;
    }
}

// The last point sits m - 1 nodes past noden, three for m = 4. The result points into the node
// itself, not to a copy, and is null if the chain ends sooner.
double* og_spline_last_point(const og_spline* spline) {
    if (spline == nullptr || spline->noden == nullptr) {
        return nullptr;
    }
    og_snode* p = spline->noden;
    for (int i = 1; i < spline->m && p != nullptr; ++i) {
        p = p->next;
    }
    return p != nullptr ? p->Pw : nullptr;
}
