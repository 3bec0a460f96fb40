/*
 * Builds, joins, cuts and rearranges curves by relinking their rings of splines. Joining moves
 * splines instead of copying them, and the curve that gives them away is emptied so that no spline
 * has two owners. Operations that change the ring reset what may no longer hold, the cached form
 * and the box, and several shift parameters so that each spline starts where the one before ends.
 * Splitting at a parameter is the base for trimming, for cutting out and for dividing the curves
 * of a list at their corners.
 */
#include "CurveKernel/Curve/OgCurveBuild.h"

#include <cmath>

#include "CurveKernel/Objects/OgBox.h"
#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Curve/OgCurveParts.h"
#include "CurveKernel/Objects/OgCurveList.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Spline/OgSpan.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineBuild.h"
#include "CurveKernel/Curve/OgSplineDegree.h"
#include "CurveKernel/Knots/OgSplineEdit.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplineGeometry.h"
#include "CurveKernel/Spline/OgSplinePredicates.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

using og_curve_parts::end_of;
using og_curve_parts::has_domain;
using og_curve_parts::last_of;
using og_curve_parts::start_of;

void invalidate_box(og_curve* c) {
    og_box_invalidate(c->box);
}

int ring_count(og_spline* first) {
    if (first == nullptr) {
        return 0;
    }
    int count = 1;
    for (og_spline* s = first->next; s != nullptr && s != first; s = s->next) {
        ++count;
    }
    return count;
}

// Sets just the two outer links; those between first and last must already be right.
void close_ring(og_spline* first, og_spline* last) {
    first->prev = last;
    last->next = first;
}

// Closes the gap between the neighbours of s before linking it to itself.
void make_lone(og_spline* s) {
    if (s->next != nullptr && s->next != s) {
        s->next->prev = s->prev;
    }
    if (s->prev != nullptr && s->prev != s) {
        s->prev->next = s->next;
    }
    s->next = s;
    s->prev = s;
}

// Drops the splines without freeing them, so another owner must already hold the ring.
void empty(og_curve* c) {
    c->bs0 = nullptr;
    c->bs = nullptr;
    c->nbs = 0;
    c->form = -2;
    invalidate_box(c);
}

// The last node of the run of knots that p belongs to, and the first node of the following run.
og_snode* run_end(og_snode* p) {
    // Nodes of a multiple knot share one t, so pointers are compared, not values; equal values
    // stored apart are separate runs.
    while (p->next != nullptr && p->next->t == p->t) {
        p = p->next;
    }
    return p;
}

og_snode* run_start(og_snode* p) {
    while (p->prev != nullptr && p->prev->t == p->t) {
        p = p->prev;
    }
    return p;
}

// The node that starts the first interior knot run after p's run, or null at noden.
og_snode* next_interior(og_spline* s, og_snode* p) {
    og_snode* q = run_end(p)->next;
    return q != nullptr && q->t != s->noden->t ? q : nullptr;
}

double dist2_between_ends(og_curve* a, int a_end, og_curve* b, int b_end, int dim) {
    og_work_array P(dim), Q(dim);
    og_curve_terminal_point(a, a_end, P.get());
    og_curve_terminal_point(b, b_end, Q.get());
    return og_vec_dist2(P.get(), Q.get(), dim);
}

// For unit vectors the dot product is the cosine of the angle between them, so a tangent that
// turns straight back gives -1 and counts as a corner.
bool tangents_parallel(const double* a, const double* b, int dim) {
    return og_vec_dot(a, b, dim) >= og_cos_angle_tol;
}

}  // namespace

// Takes over spline with the ring it is in, puts it behind the curve's last spline and shifts each
// new one to start where its forerunner ends: after a curve on [0, 2], a spline starting at 5 is
// moved to start at 2. A missing link makes spline a ring of one.
void og_curve_add_loop(og_curve* curve, og_spline* spline) {
    if (curve == nullptr || spline == nullptr) {
        return;
    }
    if (spline->next == nullptr || spline->prev == nullptr) {
        make_lone(spline);
    } else {
        spline->next->prev = spline;
        spline->prev->next = spline;
    }
    // Read before the splice, after which last_of would give the new last spline.
    og_spline* before = last_of(curve);
    if (curve->bs0 == nullptr) {
        curve->bs0 = spline;
        curve->bs = spline;
    } else {
        og_loop_splice(curve->bs0, spline);
    }
    invalidate_box(curve);
    curve->form = -2;
    og_spline* s = spline;
    // The last new spline is followed by bs0, so this counts just the added ones, also when spline
    // has itself become bs0.
    do {
        ++curve->nbs;
        if (before != nullptr && has_domain(before) && has_domain(s)) {
            og_spline_shift(end_of(before), s);
        }
        before = s;
        s = s->next;
    } while (s != curve->bs0 && s != nullptr);
}

// The curve takes ownership of the spline. Null passes through as null, which lets builders chain
// into this without a test.
og_curve* og_curve_from_spline(og_spline* spline) {
    if (spline == nullptr) {
        return nullptr;
    }
    og_curve* curve = og_curve_new(spline->dim);
    if (curve != nullptr) {
        og_curve_add_loop(curve, spline);
    }
    return curve;
}

// Copies into a new curve or into the one given. The ring pointer of into is overwritten, not
// freed, so it has to be empty beforehand, and its dimension is left as it is.
og_curve* og_curve_copy(og_curve* curve, og_curve* into) {
    if (curve == nullptr) {
        return nullptr;
    }
    og_curve* target = into != nullptr ? into : og_curve_new(curve->dim);
    if (target == nullptr) {
        return nullptr;
    }
    target->form = curve->form;
    og_spline* first = nullptr;
    og_spline* last = nullptr;
    int count = 0;
    og_spline* s = curve->bs0;
    for (int i = 0; s != nullptr && i < curve->nbs; ++i, s = s->next) {
        og_spline* copy = og_spline_copy(s);
        if (first == nullptr) {
            first = copy;
        } else {
            copy->prev = last;
            last->next = copy;
        }
        last = copy;
        ++count;
    }
    if (first != nullptr) {
        close_ring(first, last);
    }
    target->bs0 = first;
    target->bs = first;
    target->nbs = count;
    // Marked invalid first, so that an old box in into does not outlast its splines when the
    // source has no valid one.
    invalidate_box(target);
    if (curve->box != nullptr && og_box_is_valid(curve->box) != 0) {
        if (target->box == nullptr) {
            target->box = og_box_create(curve->dim);
        }
        og_box_copy(curve->box, target->box, curve->dim);
    }
    return target;
}

// Moves the splines of b behind those of a and returns a. b stays allocated but empty, for the
// caller to free; with a null a the result is a copy and b keeps its splines. Two valid boxes are
// united, and if either is missing or invalid that of a is marked invalid.
og_curve* og_curve_append(og_curve* a, og_curve* b) {
    if (a == nullptr) {
        return og_curve_copy(b, nullptr);
    }
    if (b == nullptr) {
        return a;
    }
    if (b->bs0 != nullptr) {
        if (a->bs0 == nullptr) {
            a->bs0 = b->bs0;
            a->bs = b->bs0;
            invalidate_box(a);
            if (b->box != nullptr && og_box_is_valid(b->box) != 0) {
                if (a->box == nullptr) {
                    a->box = og_box_create(a->dim);
                }
                og_box_copy(b->box, a->box, a->dim);
            }
        } else {
            // A form of -1 leaves b with the parameters it has; og_curve_cut_out relies on this.
            if (og_curve_form_cached(a) != -1 && has_domain(last_of(a))) {
                og_curve_reparametrize(end_of(last_of(a)), b);
            }
            if (a->box != nullptr && b->box != nullptr && og_box_is_valid(a->box) != 0 &&
                og_box_is_valid(b->box) != 0) {
                og_box_union(a->box, b->box, a->box, a->dim);
            } else {
                invalidate_box(a);
            }
            og_loop_splice(a->bs0, b->bs0);
        }
    }
    a->nbs += b->nbs;
    // Without this, freeing b would free splines that a now owns.
    b->bs0 = nullptr;
    b->bs = nullptr;
    b->nbs = 0;
    a->form = -2;
    return a;
}

// Joins two curves at whichever ends meet, tried in the order end to start, end to end, start to
// end, start to start. Success clears both pointers, since one curve is returned and the other
// freed; failure leaves both as they were.
og_curve* og_curve_concat(og_curve** pa, og_curve** pb) {
    if (pa == nullptr || pb == nullptr || *pa == nullptr || *pb == nullptr || (*pa)->dim != (*pb)->dim ||
        (*pa)->bs0 == nullptr || (*pb)->bs0 == nullptr) {
        return nullptr;
    }
    og_curve* a = *pa;
    og_curve* b = *pb;
    const int d = a->dim;
    og_curve* result = nullptr;
    // Squared distances are compared: 1e-12 stands for 1e-6 between the points.
    if (dist2_between_ends(a, 1, b, 0, d) <= 1e-12) {
        result = og_curve_append(a, b);
    } else if (dist2_between_ends(a, 1, b, 1, d) <= 1e-12) {
        og_curve_reverse_raw(b);
        result = og_curve_append(a, b);
    } else if (dist2_between_ends(a, 0, b, 1, d) <= 1e-12) {
        result = og_curve_append(b, a);
    } else if (dist2_between_ends(a, 0, b, 0, d) <= 1e-12) {
        // Reversed, b ends where a begins, so a goes behind it and b is the result.
        og_curve_reverse_raw(b);
        result = og_curve_append(b, a);
    } else {
        return nullptr;
    }
    og_curve* emptied = result == a ? b : a;
    og_free(&emptied);
    *pa = nullptr;
    *pb = nullptr;
    return result;
}

// Lays the splines end to end from t, passing over those without a domain. The result is the last
// stored knot, not the end of the domain, when that knot exists.
double og_curve_reparametrize(double t, og_curve* curve) {
    if (curve == nullptr || curve->bs0 == nullptr) {
        return t;
    }
    double end = t;
    og_spline* s = curve->bs0;
    for (int i = 0; s != nullptr && i < curve->nbs; ++i, s = s->next) {
        if (has_domain(s)) {
            og_spline_shift(end, s);
            end = end_of(s);
        }
    }
    // The rightmost stored knot of the last spline.
    og_spline* last = last_of(curve);
    og_snode* p = last != nullptr ? og_spline_last_node(last) : nullptr;
    return p != nullptr && p->t != nullptr ? *p->t : end;
}

// Reverses each spline and swaps its next and prev. For A, B, C the ring then reads A, C, B, and
// starting it at C gives C, B, A. Parameters are not made to follow on again; og_curve_reverse
// does that.
void og_curve_reverse_raw(og_curve* curve) {
    if (curve == nullptr || curve->bs0 == nullptr) {
        return;
    }
    og_spline* first = curve->bs0;
    og_spline* s = first;
    do {
        og_spline* next = s->next;
        og_spline_reverse(s);
        s->next = s->prev;
        s->prev = next;
        s = next;
    } while (s != first && s != nullptr);
    // The old last spline, now after the old first in the reversed ring, starts the curve.
    curve->bs0 = first->next;
    curve->bs = curve->bs0;
}

void og_curve_reverse(og_curve* curve) {
    if (curve == nullptr || curve->bs0 == nullptr || !has_domain(curve->bs0)) {
        return;
    }
    // Read before reversing, which can put another spline first.
    const double t0 = start_of(curve->bs0);
    og_curve_reverse_raw(curve);
    og_curve_reparametrize(t0, curve);
}

void og_curve_mirror_domain(og_curve* curve) {
    if (curve == nullptr || curve->bs0 == nullptr || !has_domain(curve->bs0) || !has_domain(last_of(curve))) {
        return;
    }
    const double x = end_of(last_of(curve)) + start_of(curve->bs0);
    og_spline* s = curve->bs0;
    for (int i = 0; s != nullptr && i < curve->nbs; ++i, s = s->next) {
        for (og_snode* p = og_spline_first_node(s); p != nullptr; p = p->next) {
            if (p->t != nullptr && (p->prev == nullptr || p->prev->t != p->t)) {
                *p->t -= x;
            }
        }
        og_spline_invalidate_box(s);
    }
}

// Cuts the ring at t: the part before t is returned as a new curve and curve keeps the rest.
// Callers have to test for two special results: null when t is at the start or outside the domain,
// and curve itself when t is at the end and nothing lies after it.
og_curve* og_curve_split(og_curve* curve, double t) {
    if (curve == nullptr || curve->bs0 == nullptr || !has_domain(curve->bs0)) {
        return nullptr;
    }
    og_spline* last = last_of(curve);
    // A parameter the search rejects is still taken within 1e-10 of either end of the domain.
    if (og_curve_find_spline(t, curve) != 1) {
        if (has_domain(last) && std::fabs(t - end_of(last)) <= 1e-10) {
            curve->bs = last;
        } else if (std::fabs(t - start_of(curve->bs0)) <= 1e-10) {
            curve->bs = curve->bs0;
        } else {
            return nullptr;
        }
    }
    og_spline* s = curve->bs;
    og_spline* left = og_spline_split(s, t);
    invalidate_box(curve);
    og_spline* first = curve->bs0;
    og_spline* cut = s;
    // No left piece means the cut falls on the joint before s. A left piece equal to s means it
    // falls on the joint after, so the rest begins with the next spline. Otherwise s was divided
    // and keeps the right half, with the new piece before it.
    if (left == nullptr) {
        if (s == curve->bs0) {
            return nullptr;
        }
    } else if (left == s) {
        if (s == last) {
            return curve;
        }
        cut = s->next;
    } else if (s == curve->bs0) {
        first = left;
    }
    // Read before the rings are closed, because that overwrites cut->prev.
    og_spline* new_last = cut->prev;
    og_curve* part = og_curve_new(curve->dim);
    close_ring(first, new_last);
    close_ring(cut, last);
    part->bs0 = first;
    part->bs = first;
    part->nbs = ring_count(first);
    part->form = -2;
    curve->bs0 = cut;
    curve->bs = cut;
    curve->nbs = ring_count(cut);
    curve->form = -2;
    return part;
}

// Works on a copy and leaves curve whole. Bounds are clamped to the domain: on [0, 10], -3 and 4
// give [0, 4]. The copy is cut at a and loses its left part, then cut at b and keeps it. Null when
// nothing lies between the bounds.
og_curve* og_curve_trim(og_curve* curve, double a, double b) {
    double d[2];
    if (og_curve_domain_of(curve, d) != 0) {
        return nullptr;
    }
    a = a < d[0] ? d[0] : (a > d[1] ? d[1] : a);
    b = b < d[0] ? d[0] : (b > d[1] ? d[1] : b);
    if (a >= d[1]) {
        return nullptr;
    }
    og_curve* copy = og_curve_copy(curve, nullptr);
    og_curve* before = og_curve_split(copy, a);
    if (before == copy) {
        og_free(&copy);
        return nullptr;
    }
    og_free(&before);
    if (b >= d[1]) {
        return copy;
    }
    og_curve* part = og_curve_split(copy, b);
    if (part == copy) {
        return copy;
    }
    og_free(&copy);
    return part;
}

// Returns a copy without the part from a to b. On [0, 10] with a = 3 and b = 7, the first cut
// gives [0, 7] and [7, 10], the second takes [0, 3] off [0, 7], and the two outer parts become one
// curve.
og_curve* og_curve_cut_out(og_curve* curve, double a, double b) {
    if (curve == nullptr || curve->bs0 == nullptr) {
        return nullptr;
    }
    og_curve* after = og_curve_copy(curve, nullptr);
    og_curve* upto_b = og_curve_split(after, b);
    if (upto_b == after) {
        after = nullptr;  // nothing lies after b
    }
    if (upto_b == nullptr) {
        return after;  // b at or before the start: nothing is cut
    }
    og_curve* before = og_curve_split(upto_b, a);
    if (before == upto_b) {
        before = nullptr;  // a at or after b
    }
    og_free(&upto_b);
    if (before == nullptr) {
        return after;
    }
    // Keeps og_curve_append from shifting the second part, which in the example still starts at 7.
    before->form = -1;
    if (after != nullptr) {
        og_curve_append(before, after);
        og_free(&after);
    }
    return before;
}

// Merges neighbours where og_spline_join_if_continuous allows it, then lays out what remains from
// t and returns its end. The joint from the last spline back to the first is not tried.
double og_curve_join_splines(double t, og_curve* curve) {
    if (curve == nullptr || curve->bs0 == nullptr) {
        return t;
    }
    bool broken = false;
    og_spline* s = curve->bs0;
    while (s->next != curve->bs0 && s->next != nullptr) {
        og_spline* next = s->next;
        const int result = og_spline_join_if_continuous(s, &next);
        if (result >= 0 && result <= 2) {
            --curve->nbs;
            if (result == 1) {
                broken = true;
            }
            // After a result of 0 s stays, so that it is tried against its new neighbour.
            if (result != 0) {
                s = s->next;
            }
        } else {
            broken = broken || result == -2;
            s = s->next;
        }
    }
    curve->bs = curve->bs0;
    curve->form = curve->nbs == 1 ? og_spline_form_cached(curve->bs0) : (broken ? -1 : 0);
    return og_curve_reparametrize(t, curve);
}

// Brings the splines of a copy to the highest degree among them, and makes all rational if one is,
// so that they can be merged. The caller owns the result, the first spline of the ring that the
// join leaves.
og_spline* og_curve_to_spline(og_curve* curve) {
    if (curve == nullptr || curve->bs0 == nullptr || !has_domain(curve->bs0)) {
        return nullptr;
    }
    const double t0 = start_of(curve->bs0);
    og_curve* copy = og_curve_copy(curve, nullptr);
    int m = 0;
    bool rational = false, differ = false;
    og_spline* s = copy->bs0;
    for (int i = 0; i < copy->nbs; ++i, s = s->next) {
        differ = differ || s->m != copy->bs0->m;
        m = s->m > m ? s->m : m;
        rational = rational || s->rat != 0;
    }
    if (differ || rational) {
        s = copy->bs0;
        for (int i = 0; i < copy->nbs; ++i, s = s->next) {
            og_spline_raise_degree(s, m);
            if (rational) {
                og_spline_make_rational(s);
            }
        }
    }
    og_curve_join_splines(t0, copy);
    og_spline* first = copy->bs0;
    // Detaches the ring so that freeing the copy leaves the result alive.
    empty(copy);
    og_free(&copy);
    return first;
}

// Moves bs0 to the spline with the lowest start parameter and returns 1 if that changed it. No
// link changes, so the count and the box still hold.
int og_curve_start_at_lowest(og_curve* curve) {
    if (curve == nullptr || curve->nbs < 2 || curve->bs0 == nullptr || og_curve_form_cached(curve) == -1) {
        return 0;
    }
    og_spline* best = curve->bs0;
    og_spline* s = curve->bs0->next;
    for (int i = 1; i < curve->nbs; ++i, s = s->next) {
        if (has_domain(s) && has_domain(best) && start_of(s) < start_of(best)) {
            best = s;
        }
    }
    if (best == curve->bs0) {
        return 0;
    }
    curve->bs0 = best;
    curve->bs = best;
    return 1;
}

// Compares the tangent at the cursor's knot with the one from the left. Writes t only when they
// differ enough to be a corner.
int og_spline_corner_at_node(og_spline* spline, double* t) {
    if (spline == nullptr || spline->node == nullptr || spline->node->t == nullptr || spline->dim < 1) {
        return 0;
    }
    og_snode* node = spline->node;
    const double x = *node->t;
    og_work_array right(spline->dim), left(spline->dim);
    og_unit_tangent_at(x, spline, right.get());
    og_unit_tangent_left(x, spline, left.get());
    // Put back in case the evaluations moved the cursor.
    spline->node = node;
    if (tangents_parallel(right.get(), left.get(), spline->dim)) {
        return 0;
    }
    if (t != nullptr) {
        *t = x;
    }
    return 1;
}

// Tests the joint from the cursor's spline to the next one; on the last spline that is the joint
// back to the first. A ring of one has none.
int og_curve_end_corner(og_curve* curve, double* t) {
    if (curve == nullptr || curve->bs0 == nullptr) {
        return 0;
    }
    og_spline* s = curve->bs != nullptr ? curve->bs : curve->bs0;
    og_spline* next = s->next;
    if (next == nullptr || next == s || !has_domain(s) || !has_domain(next)) {
        return 0;
    }
    og_work_array left(curve->dim), right(curve->dim);
    og_unit_tangent_left(end_of(s), s, left.get());
    og_unit_tangent_at(start_of(next), next, right.get());
    if (tangents_parallel(left.get(), right.get(), curve->dim)) {
        return 0;
    }
    if (t != nullptr) {
        *t = end_of(s);
    }
    return 1;
}

// Searches the cursor's spline from its start on each call, so a corner is found again until the
// curve is split there.
int og_curve_find_corner(og_curve* curve, double* t, int check_end) {
    if (curve == nullptr || curve->bs0 == nullptr) {
        return 0;
    }
    og_spline* s = curve->bs != nullptr ? curve->bs : curve->bs0;
    if (has_domain(s)) {
        for (og_snode* p = next_interior(s, s->node0); p != nullptr; p = next_interior(s, p)) {
            s->node = run_end(p);
            if (og_spline_corner_at_node(s, t) != 0) {
                return 1;
            }
        }
    }
    return check_end != 0 ? og_curve_end_corner(curve, t) : 0;
}

// Divides splines at interior knots where the tangent breaks, keeping the pieces in the same ring,
// and returns the number of cuts.
int og_curve_split_at_corners(og_curve* curve) {
    if (curve == nullptr || curve->bs0 == nullptr) {
        return 0;
    }
    int splits = 0;
    // Taken before cutting, so that the pieces added below do not lengthen the loop.
    const int count = curve->nbs;
    og_spline* s = curve->bs0;
    for (int i = 0; i < count; ++i) {
        og_spline* following = s->next;
        bool again = true;
        while (again && has_domain(s) && og_spline_span_count(s) > 1) {
            again = false;
            for (og_snode* p = next_interior(s, s->node0); p != nullptr; p = next_interior(s, p)) {
                s->node = run_end(p);
                if (og_spline_smooth_at_node(s, og_cos_angle_tol) != 0) {
                    continue;
                }
                og_spline* left = static_cast<og_spline*>(og_split_at(s, *p->t));
                if (left == nullptr || left == s) {
                    continue;
                }
                // The left piece is a new spline before s, so the curve has to start there if s
                // was first.
                if (s == curve->bs0) {
                    curve->bs0 = left;
                }
                ++curve->nbs;
                ++splits;
                // The knots of s have changed, so its scan starts again from node0.
                again = true;
                break;
            }
        }
        s = following;
    }
    curve->bs = curve->bs0;
    if (splits > 0) {
        invalidate_box(curve);
        curve->form = -2;
    }
    return splits;
}

void og_curve_list_append(og_curve_list* list, og_curve* curve) {
    if (list == nullptr) {
        return;
    }
    og_curve_link* last = list->first;
    // Finds the last link whether the list ends in null or closes on itself.
    while (last != nullptr && last->next != nullptr && last->next != list->first) {
        last = last->next;
    }
    og_curve_link* link = og_curve_link_new(nullptr, last, curve);
    if (list->first == nullptr) {
        list->first = link;
        list->current = link;
    }
    ++list->count;
}

// Moves the splines of the listed curves into one new curve, in list order and following on in
// parameter, and frees the links. If the first link has no curve, the dimension comes from the
// first curve that has splines.
og_curve* og_curve_list_merge(og_curve_list* list) {
    if (list == nullptr || list->first == nullptr) {
        return nullptr;
    }
    og_curve* merged = og_curve_new(list->first->curve != nullptr ? list->first->curve->dim : 0);
    for (og_curve_link* p = list->first; p != nullptr; p = p->next == list->first ? nullptr : p->next) {
        og_curve* c = p->curve;
        if (c == nullptr || c->bs0 == nullptr) {
            continue;
        }
        if (merged->dim == 0) {
            merged->dim = c->dim;
        }
        og_curve_add_loop(merged, c->bs0);
        // The ring now belongs to merged, so c must not hold it when the links are freed.
        empty(c);
    }
    og_curve_links_free(&list->first);
    list->current = nullptr;
    list->count = 0;
    return merged;
}

// Appends one curve per chain of splines that meet, each laid out from t. A curve that joins or
// has one spline is copied and stays as it was; otherwise its splines are moved and curve is left
// empty. Splines are not reversed, so two that meet end to end are not linked to each other.
og_curve_list* og_curve_split_chains(double t, og_curve* curve, int join, og_curve_list** list) {
    if (list == nullptr) {
        return nullptr;
    }
    if (*list == nullptr) {
        *list = og_curve_list_new(nullptr);
    }
    if (curve == nullptr || curve->bs0 == nullptr || *list == nullptr) {
        return *list;
    }
    auto finish = [&](og_curve* c) {
        if (join != 0) {
            og_curve_join_splines(t, c);
        } else {
            og_curve_reparametrize(t, c);
        }
    };
    if (og_curve_form_cached(curve) != -1 || curve->nbs == 1) {
        og_curve* copy = og_curve_copy(curve, nullptr);
        finish(copy);
        og_curve_list_append(*list, copy);
        return *list;
    }
    const int d = curve->dim;
    const int count = curve->nbs;
    og_local_array<og_spline*, 64> rest(count);
    og_spline* s = curve->bs0;
    for (int i = 0; i < count; ++i, s = s->next) {
        rest[i] = s;
    }
    for (int i = 0; i < count; ++i) {
        // Each spline becomes a ring of one that can be spliced into a chain; the array keeps
        // track of them once their links are gone.
        rest[i]->next = rest[i];
        rest[i]->prev = rest[i];
    }
    empty(curve);
    int left = count;
    og_work_array P(d), Q(d);
    while (left > 0) {
        og_curve* chain = og_curve_new(d);
        og_spline* first = rest[0];
        // The last waiting spline fills the gap, so the order of rest changes.
        rest[0] = rest[--left];
        chain->bs0 = first;
        chain->bs = first;
        chain->nbs = 1;
        // An added spline gives the chain a new end, so the search over the rest starts afresh
        // until none fits.
        for (bool found = true; found;) {
            found = false;
            for (int i = 0; i < left; ++i) {
                og_spline* r = rest[i];
                og_spline_end_point(chain->bs0->prev, 1, P.get());
                og_spline_end_point(r, 0, Q.get());
                // The tolerance is squared: 2^-26 stands for a distance of 2^-13, about 1.2e-4.
                const bool after = og_vec_dist2(P.get(), Q.get(), d) <= 0x1p-26;
                og_spline_end_point(chain->bs0, 0, P.get());
                og_spline_end_point(r, 1, Q.get());
                const bool before = !after && og_vec_dist2(P.get(), Q.get(), d) <= 0x1p-26;
                if (!after && !before) {
                    continue;
                }
                // In a ring the place after the last spline is also the place before the first, so
                // one splice serves both cases and bs0 alone tells them apart.
                og_loop_splice(chain->bs0, r);
                if (before) {
                    chain->bs0 = r;
                    chain->bs = r;
                }
                ++chain->nbs;
                rest[i] = rest[--left];
                found = true;
                break;
            }
        }
        finish(chain);
        // Joining writes 0 for several splines without testing whether the chain closes, so the
        // form goes back to undetermined.
        chain->form = -2;
        og_curve_list_append(*list, chain);
    }
    return *list;
}

// Moves the curve's cursor along until a spline has a corner and leaves it there. The joint after
// the last spline is not tested, so a closed curve is not reported for a corner at its start.
int og_curve_list_next_corner(og_curve_list* list, double* t) {
    if (list == nullptr || list->current == nullptr || list->current->curve == nullptr) {
        return 0;
    }
    og_curve* c = list->current->curve;
    og_spline* s = c->bs0;
    for (int i = 0; s != nullptr && i < c->nbs; ++i, s = s->next) {
        c->bs = s;
        if (og_curve_find_corner(c, t, i + 1 < c->nbs ? 1 : 0) != 0) {
            return 1;
        }
    }
    c->bs = c->bs0;
    return 0;
}

// Leaves the part before t in the current link and puts the rest in a new link behind it, which
// becomes current. Gives -1 when t is at an end, as one part would be empty.
int og_curve_list_split_current(og_curve_list* list, double t) {
    if (list == nullptr || list->current == nullptr || list->current->curve == nullptr) {
        return -1;
    }
    og_curve_link* link = list->current;
    og_curve* right = link->curve;
    og_curve* left = og_curve_split(right, t);
    if (left == nullptr || left == right) {
        return -1;
    }
    link->curve = left;
    og_curve_link* added = og_curve_link_new(link->next, link, right);
    list->current = added;
    ++list->count;
    return 0;
}

// Corners are found from the start of a curve, so after a cut the left part has none and the
// search goes on in the right part, now in list->current. A failed cut ends the whole run, since
// the same corner would be found again.
void og_curve_list_split_corners(og_curve_list* list) {
    if (list == nullptr) {
        return;
    }
    for (og_curve_link* link = list->first; link != nullptr; link = link->next == list->first ? nullptr : link->next) {
        list->current = link;
        double t = 0.0;
        while (og_curve_list_next_corner(list, &t) != 0) {
            if (og_curve_list_split_current(list, t) != 0) {
                return;
            }
            link = list->current;
        }
    }
}

int og_curve_domain_of(og_curve* curve, double* t) {
    if (curve == nullptr || curve->bs0 == nullptr || t == nullptr || !has_domain(curve->bs0) ||
        !has_domain(last_of(curve))) {
        return -1;
    }
    t[0] = start_of(curve->bs0);
    t[1] = end_of(last_of(curve));
    return 0;
}

// Steps to the next knot and gives the last node of its run. In place of a spline's end knot it
// gives node0 of the next spline, so a joint is visited once: with knots 0, 1, 2 the steps from 0
// are 1, then the next spline's start. Returns 0 at the end of a curve of form 0; other forms
// wrap.
int og_curve_next_knot(og_curve* curve, og_spline** spline, og_snode** node) {
    if (curve == nullptr || spline == nullptr || node == nullptr || *spline == nullptr || *node == nullptr) {
        return 0;
    }
    og_spline* s = *spline;
    og_snode* after = run_end(*node)->next;
    if (after == nullptr || after->t == s->noden->t || *node == s->noden || (*node)->t == s->noden->t) {
        if (s == last_of(curve) && og_curve_form_cached(curve) == 0) {
            return 0;
        }
        *spline = s->next;
        *node = s->next->node0;
        return 1;
    }
    *node = run_end(after);
    return 1;
}

// Mirrors og_curve_next_knot: from a spline's start knot it goes to the knot before the end of the
// previous spline, as the joint has just been visited.
int og_curve_prev_knot(og_curve* curve, og_spline** spline, og_snode** node) {
    if (curve == nullptr || spline == nullptr || node == nullptr || *spline == nullptr || *node == nullptr) {
        return 0;
    }
    og_spline* s = *spline;
    if ((*node)->t == s->node0->t) {
        if (s == curve->bs0 && og_curve_form_cached(curve) == 0) {
            return 0;
        }
        og_spline* p = s->prev;
        *spline = p;
        *node = run_start(p->noden)->prev;
        return 1;
    }
    og_snode* before = run_start(*node)->prev;
    if (before == nullptr) {
        return 0;
    }
    *node = before;
    return 1;
}

// Values within 1e-10 of an end are snapped onto it as well: on [0, 5], 5 - 5e-11 becomes 5 with
// result 1. Returns -1 at the start, 0 between the ends and -2 without a domain, so -1 is no
// failure.
int og_curve_clamp_param(og_curve* curve, double* t) {
    double d[2];
    if (t == nullptr || og_curve_domain_of(curve, d) != 0) {
        return -2;
    }
    if (*t < d[0] + 1e-10) {
        *t = d[0];
        return -1;
    }
    if (*t > d[1] - 1e-10) {
        *t = d[1];
        return 1;
    }
    return 0;
}
