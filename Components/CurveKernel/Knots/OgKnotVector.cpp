/*
 * Knots are written onto an existing node list from points, other splines or a plain interval, and
 * a finished parametrisation can be evened out. The clamped writers collect n + 1 values in a work
 * array and hand them to write_clamped, which replaces the old knots and lets the nodes outside
 * the domain share the ends. A knot run is recognised by address: its nodes hold the same t
 * pointer, so runs are found by comparing pointers and a shared value is rescaled through one node
 * only. og_spline_normalize works in a fixed order, domain, then speed, then removal, each stage
 * starting from the knots the previous one left.
 */
#include "CurveKernel/Knots/OgKnotVector.h"

#include <cmath>

#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Knots/OgKnotInsert.h"
#include "CurveKernel/Knots/OgKnotRemove.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Knots/OgReparam.h"
#include "CurveKernel/Spline/OgSpan.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineBuild.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplineNodes.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

// Tests the node structure only, not whether the nodes hold knot values; functions that read
// existing knots test t themselves.
bool knots_complete(const og_spline* s) {
    return s != nullptr && s->m >= 1 && s->n >= 1 && s->node0 != nullptr && s->noden != nullptr;
}

// The nodes outside the domain share the end knots.
void clamp_outer(og_spline* s) {
    // The pointer is copied, not the value, so a later change of the end knot moves its whole run.
    // This must therefore come after node0 and noden have received their new values.
    for (og_snode* p = s->node0->prev; p != nullptr; p = p->prev) {
        p->t = s->node0->t;
    }
    for (og_snode* p = s->noden->next; p != nullptr; p = p->next) {
        p->t = s->noden->t;
    }
}

// Knot values for node0 .. noden from values[0..n]; the ends clamped.
void write_clamped(og_spline* s, const double* values) {
    // The old knots are released before the new ones are written, so values must not point into
    // the spline's own knots.
    og_spline_clear_knots(s);
    og_snode* p = s->node0;
    for (int i = 0; i <= s->n && p != nullptr; ++i, p = p->next) {
        og_snode_new_knot(p, values[i]);
    }
    clamp_outer(s);
    s->node = s->node0;
}

// A Cartesian control point.
void knots_cartesian(const og_spline* s, const double* P, double* out) {
    for (int c = 0; c < s->dim; ++c) {
        // Only a negative rat stores coordinates multiplied by the weight, so only then is the
        // weight divided out. A zero weight has no Cartesian point and leaves the stored
        // coordinates as they are.
        out[c] = s->rat < 0 && P[s->dim] != 0.0 ? P[c] / P[s->dim] : P[c];
    }
}

}  // namespace

// Each source interval is cut into k equal parts: values 0, 1, 3 with k = 2 give 2 * 2 + 1 = 5
// results, 0, 0.5, 1, 2, 3. A single value is returned alone.
double* og_refine_parameters(const double* values, int count, double* out, int* count_out, int k) {
    if (values == nullptr || count < 1 || k < 1 || count_out == nullptr) {
        return nullptr;
    }
    const int total = k * (count - 1) + 1;
    // A count of 0 skips the size check, so the caller then vouches that out has room for total
    // values.
    if (out != nullptr && *count_out != 0 && *count_out != total) {
        return nullptr;
    }
    if (out == nullptr) {
        out = og_alloc_doubles(total);
    }
    int at = 0;
    for (int i = 0; i + 1 < count; ++i) {
        for (int j = 0; j < k; ++j) {
            out[at++] = ((k - j) * values[i] + j * values[i + 1]) / k;
        }
    }
    // The loop writes the left end of each interval and the points inside it, so the last value is
    // still due; it is copied without arithmetic and stays exact.
    out[at] = values[count - 1];
    *count_out = total;
    return out;
}

double* og_spline_greville(const og_spline* s, double* out, int* count) {
    if (!knots_complete(s)) {
        return nullptr;
    }
    const int total = s->n + s->m;
    if (out != nullptr && count != nullptr && *count != 0 && *count != total) {
        return nullptr;
    }
    if (out == nullptr) {
        out = og_alloc_doubles(total);
    }
    // Abscissa i averages the m knots that start i nodes after the leftmost one. For degree 2 with
    // knots 0, 0, 1, 1 and n = 1 there are three: 0, 0.5 and 1.
    og_snode* start = og_spline_first_node(s);
    for (int i = 0; i < total; ++i, start = start != nullptr ? start->next : nullptr) {
        double sum = 0.0;
        og_snode* p = start;
        for (int j = 0; j < s->m && p != nullptr; ++j, p = p->next) {
            sum += p->t != nullptr ? *p->t : 0.0;
        }
        out[i] = sum / s->m;
    }
    if (count != nullptr) {
        *count = total;
    }
    return out;
}

void og_spline_parametrise(og_spline* s, const og_snode* points, int choice) {
    const og_spline_edit_scope edit(s);
    if (!knots_complete(s) || points == nullptr || choice < 0 || choice > 3) {
        return;
    }
    const int n = s->n, d = s->dim;
    og_work_array values(n + 1);
    if (choice == 3) {
        const og_snode* p = points;
        for (int i = 0; i <= n && p != nullptr && choice == 3; ++i, p = p->next) {
            values[i] = p->Pw[d];
            // Written as a negated comparison so that a NaN parameter also fails. Setting choice
            // to 1 ends the loop, and the uniform branch below overwrites whatever was read so
            // far.
            if (i > 0 && !(values[i] - values[i - 1] >= 1e-10)) {
                choice = 1;
            }
        }
        if (choice == 3) {
            write_clamped(s, values.get());
            return;
        }
    }
    // With one span, rescaling the square root to the chord would only give the chord again, so
    // the plain chord rule is used.
    if (choice == 2 && n == 1) {
        choice = 0;
    }
    values[0] = 0.0;
    double chord = 0.0, sum = 0.0;
    const og_snode* p = points;
    for (int k = 1; k <= n; ++k) {
        double f = 1.0;
        if (choice != 1) {
            const og_snode* q = p != nullptr ? p->next : nullptr;
            double distance = p != nullptr && q != nullptr ? og_vec_dist(p->Pw, q->Pw, d) : 0.0;
            // The floor of 1e-6 keeps the knots strictly rising when neighbouring points coincide
            // or the chain ends early.
            f = distance > 1e-6 ? distance : 1e-6;
            chord += f;
            if (choice == 2) {
                f = std::sqrt(f);
            }
        }
        sum += f;
        values[k] = sum;
        p = p != nullptr ? p->next : nullptr;
    }
    if (choice == 2) {
        // The square roots set the proportions and the chord length sets the total. Distances 1
        // and 4 have roots 1 and 2, sum 3 and chord 5, so the factor 5/3 gives knots 0, 1.667 and
        // 5.
        double scale = sum != 0.0 ? chord / sum : 1.0;
        for (int k = 1; k <= n; ++k) {
            values[k] *= scale;
        }
        // Replaces the scaled sum, so that rounding does not shift the end of the domain away from
        // the chord length.
        values[n] = chord;
    }
    write_clamped(s, values.get());
}

void og_spline_uniform_knots(double a, double b, og_spline* s) {
    const og_spline_edit_scope edit(s);
    if (!knots_complete(s)) {
        return;
    }
    // The form is asked for while the old knots are still there; the call that clears them
    // follows.
    const bool periodic = og_spline_form_cached(s) == 2;
    const int n = s->n;
    const double h = n != 0 ? (b - a) / n : 0.0;
    og_spline_clear_knots(s);
    og_snode* p = s->node0;
    for (int i = 0; i <= n && p != nullptr; ++i, p = p->next) {
        // The last knot is b itself rather than a + n * h, which could miss it by rounding.
        og_snode_new_knot(p, i == n ? b : a + i * h);
    }
    if (!periodic) {
        clamp_outer(s);
    } else {
        int i = 1;
        // Counts outwards from the domain: with a = 0, b = 1 and n = 4 the nodes to the left get
        // -0.25, -0.5 and so on, and those to the right 1.25, 1.5.
        for (p = s->node0->prev; p != nullptr; p = p->prev, ++i) {
            og_snode_new_knot(p, a - i * h);
        }
        i = 1;
        for (p = s->noden->next; p != nullptr; p = p->next, ++i) {
            og_snode_new_knot(p, b + i * h);
        }
    }
    s->node = s->node0;
}

void og_spline_chord_reparam_span(og_spline* s, int k, const og_snode* points) {
    const og_spline_edit_scope edit(s);
    if (!knots_complete(s) || s->node == nullptr || s->node->t == nullptr || k < 1 || points == nullptr) {
        return;
    }
    og_snode* start = s->node;
    og_snode* end = start;
    // Takes k + 1 steps, so that exactly k nodes lie between start and end; these are the ones
    // rewritten, while both end knots stay fixed.
    for (int i = 0; i <= k && end != nullptr; ++i) {
        end = end->next;
    }
    if (end == nullptr || end->t == nullptr) {
        return;
    }
    const int d = s->dim;
    const double u0 = *start->t, u1 = *end->t;
    og_work_array work(2 * d), provisional(k);
    double* A = work.get();
    double* B = work.get() + d;
    og_point_at(u0, s, A);
    og_point_at(u1, s, B);
    // Puts the cursor back on the start node after the two evaluations.
    s->node = start;
    double D = 0.0;
    const double* previous = A;
    const og_snode* p = points;
    for (int i = 0; i < k && p != nullptr; ++i, p = p->next) {
        D += og_vec_dist(previous, p->Pw, d);
        provisional[i] = D;
        previous = p->Pw;
    }
    D += og_vec_dist(previous, B, d);
    // With all points and both curve ends in one place there are no proportions to use, and the
    // knots stay as they were.
    if (!(D > 0.0)) {
        return;
    }
    // Knot i lands at the share of the path covered up to point i. For u from 0 to 10 and
    // distances 1, 3, 1 the running sums 1 and 4 out of 5 give knots 2 and 8.
    og_snode* q = start->next;
    for (int i = 0; i < k && q != nullptr; ++i, q = q->next) {
        *q->t = u0 + (u1 - u0) * provisional[i] / D;
    }
}

void og_average_knots(int count, og_spline* const* splines, og_spline* target) {
    const og_spline_edit_scope edit(target);
    if (count < 1 || splines == nullptr || !knots_complete(target)) {
        return;
    }
    auto** cursors = static_cast<og_snode**>(og_alloc(sizeof(og_snode*) * static_cast<size_t>(count)));
    for (int i = 0; i < count; ++i) {
        cursors[i] = og_spline_first_node(splines[i]);
    }
    og_spline_clear_knots(target);
    og_snode* q = og_spline_first_node(target);
    og_snode_new_knot(q, 0.0);
    double running = 0.0;
    // The list has n + 2m - 1 nodes and the leftmost is already set to 0, which leaves n + 2m - 2
    // steps.
    const int total = target->n + 2 * target->m - 2;
    for (int j = 0; j < total && q->next != nullptr; ++j) {
        og_snode* first = cursors[0];
        q = q->next;
        // The first spline alone decides where target's nodes share a knot, which is why the
        // splines must agree in node structure.
        if (first != nullptr && first->next != nullptr && first->next->t == first->t) {
            q->t = q->prev->t;
        } else {
            double sum = 0.0;
            for (int i = 0; i < count; ++i) {
                og_snode* c = cursors[i];
                if (c != nullptr && c->next != nullptr && c->t != nullptr && c->next->t != nullptr) {
                    sum += *c->next->t - *c->t;
                }
            }
            // Spans are averaged, not knot values, so the splines may start at different
            // parameters: spans of 1 and 3 advance the knot by 2. A spline without a span here
            // adds 0 but still counts in the divisor.
            running += sum / count;
            og_snode_new_knot(q, running);
        }
        for (int i = 0; i < count; ++i) {
            cursors[i] = cursors[i] != nullptr ? cursors[i]->next : nullptr;
        }
    }
    og_release_ptr(&cursors, sizeof(og_snode*) * static_cast<size_t>(count));
    target->node = target->node0;
}

void og_average_chord_knots(og_spline* sections, og_spline* target) {
    const og_spline_edit_scope edit(target);
    if (sections == nullptr || !knots_complete(target)) {
        return;
    }
    const int n = target->n;
    og_work_array values(n + 1);
    values[0] = 0.0;
    og_spline* a = sections;
    for (int k = 1; k <= n; ++k) {
        og_spline* b = a != nullptr ? a->next : nullptr;
        double step = 0.0;
        if (a != nullptr && b != nullptr) {
            const int count = a->n + a->m, d = a->dim;
            og_work_array pa(d), pb(d);
            og_snode* p = a->node0;
            og_snode* q = b->node0;
            int used = 0;
            for (int i = 0; i < count && p != nullptr && q != nullptr; ++i, p = p->next, q = q->next) {
                if (p->Pw != nullptr && q->Pw != nullptr) {
                    knots_cartesian(a, p->Pw, pa.get());
                    knots_cartesian(b, q->Pw, pb.get());
                    step += og_vec_dist(pa.get(), pb.get(), d);
                    ++used;
                }
            }
            // The step is the mean over the point pairs found: pairs 1 and 3 apart give 2. Control
            // points are counted from node0, since the nodes to its left lie outside the control
            // polygon.
            step = used > 0 ? step / used : 0.0;
        }
        values[k] = values[k - 1] + step;
        a = b;
    }
    write_clamped(target, values.get());
}

double og_control_polygon_length(const og_spline* s) {
    if (!knots_complete(s) || s->node0->Pw == nullptr) {
        return 0.0;
    }
    const int d = s->dim;
    og_work_array a(d), b(d);
    knots_cartesian(s, s->node0->Pw, a.get());
    double length = 0.0;
    for (og_snode* p = s->node0->next; p != nullptr; p = p->next) {
        // A gap in the control points gives 0 rather than a partial length, and
        // og_spline_normalize takes 0 as a reason to stop.
        if (p->Pw == nullptr) {
            return 0.0;
        }
        knots_cartesian(s, p->Pw, b.get());
        length += og_vec_dist(a.get(), b.get(), d);
        og_vec_copy(b.get(), a.get(), d);
    }
    return length;
}

void og_spline_normalize(og_spline* s, int chord, int speed, int remove, double tol) {
    const og_spline_edit_scope edit(s);
    if (!knots_complete(s) || s->node0->t == nullptr || s->noden->t == nullptr) {
        return;
    }
    if (chord != 0) {
        double L = og_control_polygon_length(s);
        if (!(L > 0.0)) {
            return;
        }
        og_spline_map_domain(s, 0.0, L);
    }
    if (speed != 0) {
        const int d = s->dim;
        // Read after the optional chord mapping, so the domain restored at the end of this stage
        // is the mapped one.
        const double start = *s->node0->t, end = *s->noden->t;
        og_work_array work(4 * d);
        double* P = work.get();
        double* left = P + d;
        double* right = P + 2 * d;
        for (og_snode* p = s->node0->next; p != nullptr && p->t != s->noden->t; p = p->next) {
            if (p->next != nullptr && p->next->t == p->t) {
                continue;  // the group is taken at its last node
            }
            // A knot of multiplicity below the degree leaves the curve smooth there, so only knots
            // of full multiplicity are compared.
            if (p->t == s->node0->t || og_knot_multiplicity(p) < s->m) {
                continue;
            }
            const double u = *p->t;
            og_point_tangent_left(u, s, P, left);
            og_point_tangent(u, s, P, right);
            double l2 = og_vec_length2(left, d), r2 = og_vec_length2(right, d);
            if (!(l2 > 0.0 && r2 > 0.0)) {
                continue;
            }
            // The parameter right of u stretched by |right| / |left| brings the right speed to the left one.
            double f = std::sqrt(r2 / l2);
            if (std::fabs((*s->noden->t - u) * (1.0 - f)) > 1e-10) {
                // Starting after the last node of the run leaves u itself fixed, and the pointer
                // test scales each shared value once. With left speed 2, right speed 4, u = 1 and
                // end 2, f is 2, the end moves to 3 and the right speed drops to 2.
                for (og_snode* q = p->next; q != nullptr; q = q->next) {
                    if (q->prev->t != q->t) {
                        *q->t = u + (*q->t - u) * f;
                    }
                }
            }
        }
        // One linear map back to the former domain changes the speeds on both sides of each knot
        // by the same factor, so the agreement survives.
        if (std::fabs(*s->noden->t - end) > 1e-10) {
            og_spline_map_domain(s, start, end);
        }
    }
    if (remove != 0) {
        for (og_snode* p = s->node0->next; p != nullptr && p->t != s->noden->t;) {
            og_snode* last = p;
            while (last->next != nullptr && last->next->t == last->t) {
                last = last->next;
            }
            // Kept as a number because a removal can release both the node and its knot value; the
            // run is then found again by this value.
            const double u = *last->t;
            const int multiplicity = og_knot_multiplicity(last);
            s->node = last;
            for (int i = 0; i < multiplicity && og_spline_remove_knot(s, tol, 1) == 1; ++i) {
                og_snode* again = nullptr;
                for (og_snode* q = s->node0; q != nullptr && q != s->noden; q = q->next) {
                    if (q->t != nullptr && *q->t == u) {
                        again = q;
                    }
                }
                if (again == nullptr) {
                    break;
                }
                s->node = again;
            }
            // The next run beyond u.
            p = s->node0->next;
            // The walk restarts from node0, as p may no longer exist, and passing every knot up to
            // u keeps a knot that resisted removal from being tried forever.
            while (p != nullptr && p->t != s->noden->t && *p->t <= u) {
                p = p->next;
            }
        }
        s->node = s->node0;
    }
    og_spline_form_reset(s);
    og_spline_reset_type(s);
}
