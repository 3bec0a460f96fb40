/*
 * Builds and frees the doubly linked nodes that carry a spline's control points and knots, and
 * converts single spans between B-spline, Bezier and power form. A repeated knot is one double
 * shared by adjacent nodes, and creating, freeing and comparing nodes all rest on that.
 * og_spline_span_bezier is the core: the end value, span extraction and span points are read from
 * its weighted rows. og_span_to_power chains extraction with the change to power coefficients, the
 * form og_power_eval_core evaluates. Differences, recurrences and Horner steps run on weighted
 * coordinates, so rational splines pass through homogeneous storage on the way.
 */
#include "CurveKernel/Spline/OgSplineNodes.h"

#include <cstring>

#include "CurveKernel/Objects/OgAttachment.h"
#include "CurveKernel/Objects/OgBox.h"
#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgLimits.h"
#include "CurveKernel/Objects/OgPool.h"
#include "CurveKernel/Objects/OgSort.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplineGeometry.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

// Two knots of one node pair coincide: the same run, or (in a corrupt list) the same value.
bool same_knot(const og_snode* a, const og_snode* b) {
    return a->t == b->t || (a->t != nullptr && b->t != nullptr && *a->t == *b->t);
}

// Applies fn to the first width doubles of every control point from node0.
template <class Fn>
void for_each_weighted_point(og_spline* spline, Fn fn) {
    // Runs until a null next, so it relies on the list being open and not a ring.
    for (og_snode* p = spline->node0; p != nullptr; p = p->next) {
        if (p->Pw != nullptr) {
            fn(p->Pw);
        }
    }
}

// The control points P_0..P_m of a one-span spline from node0, as rows for work in place; ok() is false
// when one is missing.
class span_rows {
public:
    // The rows point into the nodes, so writing through them edits the spline itself. The
    // constructor stops at the first gap and leaves later rows unset, so ok() has to be tested
    // before indexing.
    explicit span_rows(og_spline* spline) : count_(spline->m + 1) {
        if (count_ > kLocal) {
            rows_ = static_cast<double**>(og_alloc(sizeof(double*) * static_cast<size_t>(count_)));
        }
        og_snode* p = spline->node0;
        for (int i = 0; i < count_; ++i, p = p != nullptr ? p->next : nullptr) {
            if (p == nullptr || p->Pw == nullptr) {
                ok_ = false;
                return;
            }
            rows_[i] = p->Pw;
        }
    }
    ~span_rows() {
        // Frees the pointer table if it came from the heap; the points stay with their nodes.
        if (rows_ != local_) {
            og_release_ptr(&rows_, sizeof(double*) * static_cast<size_t>(count_));
        }
    }
    // A copy would point into the other object's local table, or release the same heap table
    // twice.
    span_rows(const span_rows&) = delete;
    span_rows& operator=(const span_rows&) = delete;

    bool ok() const { return ok_; }
    double* operator[](int i) const { return rows_[i]; }

private:
    static constexpr int kLocal = OG_SPAN_POINTS_MAX_DEGREE + 1;
    int count_;
    bool ok_ = true;
    double* local_[kLocal];
    // Equal to local_ as long as no heap table was needed, which is how the destructor tells the
    // two apart.
    double** rows_ = local_;
};

}  // namespace

// Links the node in both directions, so passing two adjacent nodes inserts it between them. Pw and
// t are stored as pointers, not copied, and the spline's own end pointers are left to the caller.
og_snode* og_snode_new(og_snode* next, og_snode* prev, double* Pw, double* t) {
    auto* node = static_cast<og_snode*>(og_alloc(sizeof(og_snode)));
    node->next = next;
    node->prev = prev;
    node->Pw = Pw;
    node->t = t;
    if (prev != nullptr) {
        prev->next = node;
    }
    if (next != nullptr) {
        next->prev = node;
    }
    return node;
}

// Null coords leave the node without a point, whereas og_snode_set_point turns them into zeros.
og_snode* og_snode_new_copy(og_snode* next, og_snode* prev, int n, const double* coords) {
    og_snode* node = og_snode_new(next, prev, nullptr, nullptr);
    if (coords != nullptr) {
        og_snode_set_point(node, n, coords);
    }
    return node;
}

void og_snode_set_point(og_snode* node, int n, const double* coords) {
    if (node == nullptr) {
        return;
    }
    node->Pw = og_alloc_doubles(n);
    if (node->Pw != nullptr) {
        if (coords != nullptr) {
            std::memcpy(node->Pw, coords, sizeof(double) * static_cast<size_t>(n));
        } else {
            std::memset(node->Pw, 0, sizeof(double) * static_cast<size_t>(n));
        }
    }
}

// Starts a new knot run, even if the value equals a neighbour's; further nodes of the same run
// take this pointer through og_snode_share_knot.
double* og_snode_new_knot(og_snode* node, double value) {
    if (node == nullptr) {
        return nullptr;
    }
    node->t = og_alloc_doubles(1);
    *node->t = value;
    return node->t;
}

// Sharing the pointer is what makes a multiple knot, so a new value written through one node moves
// the whole run.
void og_snode_share_knot(og_snode* node, const og_snode* from) {
    if (node != nullptr && from != nullptr) {
        node->t = from->t;
    }
}

// Drops the pointer without releasing the double, which other nodes of the run may still use.
void og_snode_clear_knot(og_snode* node) {
    if (node != nullptr) {
        node->t = nullptr;
    }
}

void og_snode_free_point(og_snode* node, int n) {
    if (node != nullptr) {
        og_free_doubles(&node->Pw, n);
    }
}

// Releases the double itself, so no other node may still share it; og_snode_free checks this
// before calling.
void og_snode_free_knot(og_snode* node) {
    if (node != nullptr) {
        og_free_doubles(&node->t, 1);
    }
}

// Unlinks the node and frees its point of n doubles, but frees the knot only when neither
// neighbour shares it. Runs are adjacent, so two neighbours are enough to check: of three nodes on
// one knot, freeing the first two leaves the double and freeing the third releases it.
void og_snode_free(og_snode** node, int n) {
    if (node == nullptr || *node == nullptr) {
        return;
    }
    og_snode* p = *node;
    // A node that is its own neighbour (the last of a ring) shares with nobody.
    og_snode* next = p->next != p ? p->next : nullptr;
    og_snode* prev = p->prev != p ? p->prev : nullptr;
    bool shared = p->t != nullptr && ((next != nullptr && next->t == p->t) || (prev != nullptr && prev->t == p->t));
    if (prev != nullptr) {
        prev->next = next;
    }
    if (next != nullptr) {
        next->prev = prev;
    }
    og_snode_free_point(p, n);
    if (!shared) {
        og_snode_free_knot(p);
    }
    og_release_ptr(node, sizeof(og_snode));
}

// Accepts any node of an open list or of a ring, freeing forwards, then backwards, and the given
// node last. In a ring the forward pass removes all the others and leaves the start linked to
// itself, so the backward pass finds nothing to do.
void og_snode_free_list(og_snode** node, int n) {
    if (node == nullptr || *node == nullptr) {
        return;
    }
    og_snode* start = *node;
    for (og_snode* p = start->next; p != nullptr && p != start;) {
        // Read before the node is freed, since the link goes with it.
        og_snode* next = p->next;
        og_snode_free(&p, n);
        p = next;
    }
    for (og_snode* p = start->prev; p != nullptr && p != start;) {
        og_snode* prev = p->prev;
        og_snode_free(&p, n);
        p = prev;
    }
    og_snode_free(node, n);
}

// Multiplies plain coordinates by their weight and leaves the weight: (3, 2) with weight 2 becomes
// (6, 4, 2). Splines without weights or already homogeneous are left alone, so a repeated call
// does not multiply twice.
void og_spline_to_homogeneous(og_spline* spline) {
    const og_spline_edit_scope edit(spline);
    if (spline == nullptr || spline->rat <= 0) {
        return;
    }
    int d = spline->dim;
    for_each_weighted_point(spline, [d](double* P) {
        for (int i = 0; i < d; ++i) {
            P[i] *= P[d];
        }
    });
    spline->rat = -1;
}

void og_spline_to_nonhomogeneous(og_spline* spline) {
    const og_spline_edit_scope edit(spline);
    if (spline == nullptr || spline->rat >= 0) {
        return;
    }
    int d = spline->dim;
    for_each_weighted_point(spline, [d](double* P) {
        double w = P[d];
        // Weight 1 needs no division, and a point of weight 0 has no finite projection, so its
        // coordinates stay as they are.
        if (w != 1.0 && w != 0.0) {
            for (int i = 0; i < d; ++i) {
                P[i] /= w;
            }
        }
    });
    spline->rat = 1;
}

// Direction 1 multiplies by the weight and any other value divides. It works on at most count
// nodes and knows no spline, so keeping rat in step is up to the caller. Weights 1 and 0 are
// skipped both ways.
void og_snodes_convert_rational(int direction, og_snode* node, int count, int d) {
    if (d <= 0) {
        return;
    }
    for (og_snode* p = node; p != nullptr && count > 0; p = p->next, --count) {
        if (p->Pw == nullptr) {
            continue;
        }
        double w = p->Pw[d];
        if (w == 1.0 || w == 0.0) {
            continue;
        }
        for (int i = 0; i < d; ++i) {
            p->Pw[i] = direction == 1 ? p->Pw[i] * w : p->Pw[i] / w;
        }
    }
}

// c_i = C(m, i) times the i-th forward difference of P_0, differences taken in place.
void og_bezier_to_power(og_spline* spline) {
    const og_spline_edit_scope edit(spline);
    if (spline == nullptr || spline->m < 1) {
        return;
    }
    spline->ctype = spline->ctype == OG_BEZIER01 ? OG_POWER01 : OG_POWER;
    // Differences of rational points make sense only in weighted coordinates, so this comes before
    // they are taken.
    og_spline_to_homogeneous(spline);
    int m = spline->m;
    int w = og_spline_width(spline);
    span_rows P(spline);
    if (P.ok()) {
        // Values 1, 3, 2 of degree 2 become 1, 2, -1 and then 1, 2, -3; scaling the middle one by
        // C(2, 1) gives 1 + 4u - 3u^2, which is 2 at u = 1 as it should be.
        for (int i = 1; i <= m; ++i) {
            // Runs downwards so that row j - 1 still holds the previous order of difference when
            // row j uses it.
            for (int j = m; j >= i; --j) {
                for (int c = 0; c < w; ++c) {
                    P[j][c] -= P[j - 1][c];
                }
            }
            // Row i - 1 gets its binomial only now, because the pass just done still needed the
            // bare difference. The first and last rows have the factor 1 and need none.
            if (i >= 2) {
                double b = og_binomial(m, i - 1);
                for (int c = 0; c < w; ++c) {
                    P[i - 1][c] *= b;
                }
            }
        }
    }
}

// b_i = sum over j <= i of C(i, j) / C(m, j) c_j, formed from the top so that the lower c_j are still
// power coefficients.
void og_power_to_bezier(og_spline* spline) {
    const og_spline_edit_scope edit(spline);
    if (spline == nullptr || spline->m < 1) {
        return;
    }
    spline->ctype = spline->ctype == OG_POWER01 ? OG_BEZIER01 : OG_BEZIER;
    int m = spline->m;
    int w = og_spline_width(spline);
    span_rows P(spline);
    if (P.ok()) {
        // Undoes og_bezier_to_power: coefficients 1, 4, -3 give -3 + 1 + 4 = 2 for the last point,
        // 4 / 2 + 1 = 3 for the middle one and 1 for the first.
        for (int i = m; i >= 0; --i) {
            for (int c = 0; c < w; ++c) {
                double b = P[i][c] / og_binomial(m, i);
                for (int j = 0; j < i; ++j) {
                    b += og_binomial(i, j) / og_binomial(m, j) * P[j][c];
                }
                P[i][c] = b;
            }
        }
    }
    // The points come out weighted and are divided back here. The stored form is then dropped and
    // the type is decided again from the new control points.
    og_spline_to_nonhomogeneous(spline);
    og_spline_form_reset(spline);
    og_spline_classify_type(spline);
}

void og_power_std_toggle(og_spline* spline) {
    // Switches a one-span spline between coefficients in u = (t - t0) / (t1 - t0), under OG_POWER,
    // and coefficients in t itself, under OG_POWER_STD. On [2, 6] the pair 1 + 8u has e = 0.25 and
    // d = -0.5 and becomes -3 + 2t; both are 1 at t = 2 and 9 at t = 6. The way back uses d = 2
    // and e = 4.
    const og_spline_edit_scope edit(spline);
    if (spline == nullptr || spline->n != 1 || (spline->ctype != OG_POWER_STD && spline->ctype != OG_POWER) ||
        spline->node0 == nullptr || spline->noden == nullptr || spline->node0->t == nullptr ||
        spline->noden->t == nullptr || spline->node0->Pw == nullptr || spline->node0->next == nullptr ||
        spline->node0->next->Pw == nullptr) {
        return;
    }
    double t0 = *spline->node0->t, t1 = *spline->noden->t;
    double d, e;
    if (spline->ctype == OG_POWER_STD) {
        d = t0;
        e = t1 - t0;
        spline->ctype = OG_POWER;
    } else {
        e = 1.0 / (t1 - t0);
        d = -t0 * e;
        spline->ctype = OG_POWER_STD;
    }
    double* c0 = spline->node0->Pw;
    double* c1 = spline->node0->next->Pw;
    for (int c = 0; c < og_spline_width(spline); ++c) {
        // c0 needs the old c1, so it is updated before c1 is scaled.
        c0[c] += d * c1[c];
        c1[c] *= e;
    }
}

// The Bezier points of the span [u_i, u_i+1] starting at node p are blossom values: point b takes
// m - b arguments u_i and b arguments u_i+1, each through de Boor's recurrence on the m + 1 control
// points from p and the 2m knots around the span.
int og_spline_span_bezier(const og_spline* spline, const og_snode* node, double* out) {
    // The node must be the last of its knot run, as an empty span is refused. The rows written are
    // homogeneous for a rational spline, whichever way it stores its points. A result of 1 means a
    // missing neighbour, knot or point, and out has not been touched.
    if (spline == nullptr || node == nullptr || out == nullptr || spline->m < 1 || node->next == nullptr ||
        node->t == nullptr || node->next->t == nullptr || same_knot(node, node->next)) {
        return 1;
    }
    int m = spline->m;
    int w = og_spline_width(spline);
    og_work_array knots(2 * m);
    // knots[a] is u_(i - m + 1 + a): m - 1 to the left of p, p itself at m - 1.
    const og_snode* q = node;
    for (int a = m - 1; a >= 0; --a) {
        if (q == nullptr || q->t == nullptr) {
            return 1;
        }
        knots[a] = *q->t;
        q = q->prev;
    }
    q = node->next;
    // The right half starts with the end knot of the span at index m, followed by m - 1 knots
    // beyond it. For degree 2 on knots 0, 1, 2, 3 the span [1, 2] has lo at index 1 and hi at
    // index 2.
    for (int a = m; a < 2 * m; ++a) {
        if (q == nullptr || q->t == nullptr) {
            return 1;
        }
        knots[a] = *q->t;
        q = q->next;
    }
    og_work_array control((m + 1) * w);
    q = node;
    for (int k = 0; k <= m; ++k) {
        if (q == nullptr || q->Pw == nullptr) {
            return 1;
        }
        std::memcpy(&control[k * w], q->Pw, sizeof(double) * static_cast<size_t>(w));
        // The recurrence has to run on weighted coordinates; negative rat means that they already
        // are.
        if (spline->rat > 0) {
            for (int c = 0; c < spline->dim; ++c) {
                control[k * w + c] *= q->Pw[spline->dim];
            }
        }
        q = q->next;
    }
    og_work_array d((m + 1) * w);
    double lo = knots[m - 1], hi = knots[m];
    for (int b = 0; b <= m; ++b) {
        // Each Bezier point starts again from the control points, because the recurrence
        // overwrites d.
        std::memcpy(d.get(), control.get(), sizeof(double) * static_cast<size_t>((m + 1) * w));
        for (int r = 1; r <= m; ++r) {
            // For degree 2 the arguments are lo, lo, then lo, hi, then hi, hi. On knots 0, 1, 2, 3
            // the control values 0, 4, 2 give the Bezier values 2, 4, 3.
            double x = r <= m - b ? lo : hi;
            // Goes downwards, since entry k needs entry k - 1 from the previous round.
            for (int k = m; k >= r; --k) {
                double left = knots[k - 1], right = knots[k + m - r];
                // Coinciding knots would divide by zero, so alpha is 0 there and the left point is
                // taken.
                double alpha = right != left ? (x - left) / (right - left) : 0.0;
                for (int c = 0; c < w; ++c) {
                    d[k * w + c] = (1.0 - alpha) * d[(k - 1) * w + c] + alpha * d[k * w + c];
                }
            }
        }
        std::memcpy(out + b * w, &d[m * w], sizeof(double) * static_cast<size_t>(w));
    }
    return 0;
}

// Writes the weighted end point, so a rational result still has to be divided by its last entry. A
// failure returns 1 and leaves out alone.
int og_spline_end_value(const og_spline* spline, int end, double* out) {
    if (spline == nullptr || spline->node0 == nullptr || spline->noden == nullptr || spline->m < 1) {
        return 1;
    }
    const og_snode* p = nullptr;
    if (end == 0) {
        p = spline->node0;
        // Moves to the last node of the starting run, where the first non-empty span begins.
        while (p != spline->noden && p->next != nullptr && same_knot(p, p->next)) {
            p = p->next;
        }
    } else {
        // Walks back to the first node of the closing run; the node before it starts the last
        // non-empty span. With knots 0, 0, 1, 1 that is the second node. Reaching node0 means that
        // all knots coincide and there is no span.
        const og_snode* q = spline->noden;
        while (q != spline->node0 && q->prev != nullptr && same_knot(q, q->prev)) {
            q = q->prev;
        }
        p = q->prev;
        if (q == spline->node0) {
            p = nullptr;
        }
    }
    int w = og_spline_width(spline);
    og_work_array bezier((spline->m + 1) * w);
    if (p == nullptr || og_spline_span_bezier(spline, p, bezier.get()) != 0) {
        return 1;
    }
    std::memcpy(out, end == 0 ? bezier.get() : &bezier[spline->m * w], sizeof(double) * static_cast<size_t>(w));
    return 0;
}

// Works on the span at spline->node, which the caller must have set to a non-empty one. The result
// is a one-span Bezier piece over the same parameter interval.
og_spline* og_spline_extract_span(og_spline* spline, og_spline* target) {
    if (spline == nullptr || spline->node == nullptr || spline->node->next == nullptr || spline->n < 1 ||
        spline->node->t == nullptr || spline->node->next->t == nullptr || same_knot(spline->node, spline->node->next)) {
        return nullptr;
    }
    og_snode* p = spline->node;
    int m = spline->m;
    int w = og_spline_width(spline);
    og_work_array bezier((m + 1) * w);
    if (og_spline_span_bezier(spline, p, bezier.get()) != 0) {
        return nullptr;
    }
    // A target passed in must already have this degree and point width, because the rows are
    // copied into its existing points. With none, one is taken from the pool.
    if (target == nullptr) {
        target = og_pool_spline_new(m, spline->rat, spline->ctype, spline->dim);
    }
    // The copied rows are weighted, so the target is marked homogeneous first; the conversion
    // below then divides them and sets rat to 1.
    target->rat = spline->rat != 0 ? -1 : 0;
    *target->node0->t = *p->t;
    *target->noden->t = *p->next->t;
    og_snode* q = target->node0;
    for (int k = 0; k <= m && q != nullptr; ++k, q = q->next) {
        std::memcpy(q->Pw, &bezier[k * w], sizeof(double) * static_cast<size_t>(w));
    }
    if (target->rat != 0) {
        og_spline_to_nonhomogeneous(target);
    }
    // A reused target may still carry the box of its previous contents.
    og_spline_invalidate_box(target);
    return target;
}

// Gives the Bezier points of the span at spline->node as plain coordinates followed by the weight.
// out is either one block of m + 1 rows or, with pointer_rows set, a table of row pointers; the
// degree limit applies to the block alone.
int og_spline_span_points(og_spline* spline, double* out, int pointer_rows) {
    if (spline == nullptr || out == nullptr || spline->node == nullptr || spline->node->next == nullptr) {
        return 1;
    }
    int m = spline->m;
    if (pointer_rows == 0 && m > OG_SPAN_POINTS_MAX_DEGREE) {
        return 1;
    }
    int w = og_spline_width(spline);
    og_work_array bezier((m + 1) * w);
    if (og_spline_span_bezier(spline, spline->node, bezier.get()) != 0) {
        return 1;
    }
    for (int k = 0; k <= m; ++k) {
        double* row = pointer_rows != 0 ? reinterpret_cast<double**>(out)[k] : out + k * w;
        double* P = &bezier[k * w];
        for (int c = 0; c < w; ++c) {
            row[c] = P[c];
        }
        // A row of weight 0 stays undivided.
        if (spline->rat != 0 && P[spline->dim] != 0.0) {
            for (int c = 0; c < spline->dim; ++c) {
                row[c] /= P[spline->dim];
            }
        }
    }
    return 0;
}

// The status is 0 whatever happens, so failure shows as a null result. A rational result comes out
// homogeneous, because the power conversion weights the points again.
og_spline* og_span_to_power(og_spline* spline, og_spline* target, int* status) {
    if (status != nullptr) {
        *status = 0;
    }
    og_spline* span = og_spline_extract_span(spline, target);
    if (span != nullptr) {
        og_bezier_to_power(span);
    }
    return span;
}

// Turns derivatives into Taylor coefficients by dividing entry i by i!: 6, 6, 6, 6 becomes 6, 6,
// 3, 1. dst may be src, as each entry is read before it is written.
void og_taylor_scale(const double* src, double* dst, int k) {
    double factorial = 1.0;
    for (int i = 0; i <= k; ++i) {
        if (i > 1) {
            factorial *= i;
        }
        dst[i] = src[i] / factorial;
    }
}

// Evaluates a one-span power form and its derivatives up to order k into the results list. For
// OG_POWER01 t is the unit parameter and the derivatives are taken in it; otherwise both refer to
// the knot interval. work needs a row of the point width for each order up to the larger of k and
// m.
int og_power_eval_core(double t, int k, og_spline* spline, og_result_node* results, double* work) {
    if (spline == nullptr || work == nullptr || k < 0 || spline->node0 == nullptr || spline->noden == nullptr ||
        spline->node0->t == nullptr || spline->noden->t == nullptr) {
        return -1;
    }
    double t0 = *spline->node0->t, t1 = *spline->noden->t;
    bool unit = spline->ctype == OG_POWER01;
    if (og_has_procedural(spline)) {
        // The table of output pointers has a fixed size, so higher orders are refused.
        if (k >= OG_MAX_PARTIALS) {
            return -1;
        }
        double* out[OG_MAX_PARTIALS] = {};
        int count = 0;
        for (og_result_node* r = results; r != nullptr && count <= k; r = r->next) {
            out[count++] = r->data;
        }
        og_procedural_eval(unit ? (1.0 - t) * t0 + t * t1 : t, count - 1, spline, out);
        if (unit) {
            // Chain rule from the knot interval to the unit one: with knots 2 and 5 the first
            // derivative is multiplied by 3 and the second by 9.
            double f = 1.0;
            for (int j = 1; j < count; ++j) {
                f *= t1 - t0;
                for (int c = 0; c < spline->dim && out[j] != nullptr; ++c) {
                    out[j][c] *= f;
                }
            }
        }
        return 0;
    }
    int m = spline->m;
    int n = spline->dim;
    int d = og_spline_width(spline);
    double* P[OG_SPAN_POINTS_MAX_DEGREE + 1];
    if (m > OG_SPAN_POINTS_MAX_DEGREE) {
        return -1;
    }
    og_snode* node = spline->node0;
    for (int i = 0; i <= m; ++i, node = node->next) {
        if (node == nullptr || node->Pw == nullptr) {
            return -1;
        }
        P[i] = node->Pw;
    }
    double a = 1.0 / (t1 - t0);
    double u = unit ? t : (t - t0) * a;
    auto W = [work, d](int j) { return work + j * d; };
    // Horner, then repeated synthetic division: work[j] ends as the j-th derivative in u over j!.
    std::memcpy(W(m), P[m], sizeof(double) * static_cast<size_t>(d));
    // For 1 + 4u - 3u^2 at u = 0.5 the rows become -3, 2.5, 2.25, and row 0 is the value. The next
    // pass turns row 1 into 0.5 * -3 + 2.5 = 1, the first derivative.
    for (int j = m - 1; j >= 0; --j) {
        for (int c = 0; c < d; ++c) {
            W(j)[c] = u * W(j + 1)[c] + P[j][c];
        }
    }
    int top = k < m ? k : m;
    for (int j = 1; j <= top; ++j) {
        for (int i = m - 1; i >= j; --i) {
            for (int c = 0; c < d; ++c) {
                W(i)[c] = u * W(i + 1)[c] + W(i)[c];
            }
        }
    }
    bool rational = spline->rat != 0;
    // The quotient rule works on true derivatives, so the factorials go in here rather than in the
    // final factor.
    if (rational) {
        double factorial = 1.0;
        for (int j = 2; j <= top; ++j) {
            factorial *= j;
            for (int c = 0; c < d; ++c) {
                W(j)[c] *= factorial;
            }
        }
        // Numerator and weight have no derivatives above the degree, but their quotient may, so
        // these rows must be zero and not leftovers.
        for (int j = m + 1; j <= k; ++j) {
            std::memset(W(j), 0, sizeof(double) * static_cast<size_t>(d));
        }
        double weight = W(0)[n];
        if (weight < OG_EPS) {
            weight = 1.0;
        }
        for (int c = 0; c < n; ++c) {
            W(0)[c] /= weight;
        }
        // Leibniz: A^(j) = sum C(j, i) w^(i) C^(j-i), solved for C^(j) with the lower orders known.
        for (int j = 1; j <= k; ++j) {
            for (int c = 0; c < n; ++c) {
                // The weight derivatives in column n are still intact, because these loops
                // overwrite the coordinate columns alone.
                double v = W(j)[c] - W(0)[c] * W(j)[n];
                for (int i = 1; i < j; ++i) {
                    v -= og_binomial(j, i) * W(i)[n] * W(j - i)[c];
                }
                W(j)[c] = v / weight;
            }
        }
    }
    double factor = 1.0;
    int j = 0;
    for (og_result_node* r = results; r != nullptr && j <= k; r = r->next, ++j) {
        if (j > 0) {
            // Builds up j! for a polynomial and, outside the unit form, the power of 1 / (t1 -
            // t0). On a span of length 4 the second derivative of a polynomial is scaled by 2 / 16
            // = 0.125.
            factor *= (rational ? 1.0 : j) * (unit ? 1.0 : a);
        }
        // An entry without data is skipped, but its order still counts, so later entries keep the
        // right derivative and factor.
        if (r->data == nullptr) {
            continue;
        }
        for (int c = 0; c < n; ++c) {
            // Above the degree a polynomial's derivatives vanish; a rational one's do not.
            r->data[c] = (j > m && !rational) ? 0.0 : W(j)[c] * factor;
        }
    }
    return 0;
}
