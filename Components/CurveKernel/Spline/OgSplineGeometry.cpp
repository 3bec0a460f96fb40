/*
 * Bounds, moves, draws and queries a spline through its linked control points. The box is lazy:
 * og_spline_get_box returns a valid stored one, and otherwise rebuilds it from a procedural
 * record, from the control points, or, when a homogeneous weight is zero or negative, by splitting
 * the spline and the Bezier segments under it. The transforms share map_points, which drops the
 * attachments before it changes coordinates, and then either invalidate the box or carry it along.
 * The sign of rat steers most of the arithmetic: 0 means no weight, negative means coordinates
 * already multiplied by the weight behind them, positive means plain coordinates followed by a
 * weight.
 */
#include "CurveKernel/Spline/OgSplineGeometry.h"

#include <cmath>
#include <cstring>

#include "CurveKernel/Objects/OgAttachment.h"
#include "CurveKernel/Objects/OgBox.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Projection/OgProject.h"
#include "CurveKernel/Length/OgSampledBounds.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Curve/OgSplineDegree.h"
#include "CurveKernel/Knots/OgSplineEdit.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplineNodes.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

// Bounds the halving in bezier_box, which would otherwise have no stop while some weight keeps the
// wrong sign; going deeper yields -2.
constexpr int kBezierBoxDepth = 64;

// The control points from node0 (n + m of them); false when one is missing.
template <class Fn>
bool spline_geometry_for_each_point(og_spline* s, Fn fn) {
    // Degree 3 with 2 spans visits 5 nodes. Points ahead of a missing one have already been
    // through fn when false comes back.
    og_snode* p = s->node0;
    for (int i = 0; i < s->n + s->m; ++i, p = p->next) {
        if (p == nullptr || p->Pw == nullptr) {
            return false;
        }
        fn(p->Pw);
    }
    return true;
}

// Looks at the first point alone; a gap further along is found by the walk itself.
bool has_points(const og_spline* s) {
    return s != nullptr && s->dim >= 1 && s->n + s->m >= 1 && s->node0 != nullptr && s->node0->Pw != nullptr;
}

// With first set, x overwrites both corners, so callers need not initialise min and max.
void grow(double* min, double* max, const double* x, int d, bool first) {
    for (int c = 0; c < d; ++c) {
        if (first || x[c] < min[c]) {
            min[c] = x[c];
        }
        if (first || x[c] > max[c]) {
            max[c] = x[c];
        }
    }
}

// While all weights share one sign the curve stays inside the hull of its projected points, so
// their extents suffice. A weight of the other sign, or zero, breaks that, so the segment is
// halved and the two boxes are merged. Weights 1, -0.5, 1 halve into 1, 0.25, 0.25 and 0.25, 0.25,
// 1, which need no further halving.
int bezier_box(int d, int rational, int k, const double* points, double* min, double* max, int depth) {
    if (depth > kBezierBoxDepth) {
        return -2;
    }
    const int w = d + (rational != 0 ? 1 : 0);
    og_work_array x(d);
    if (rational == 0) {
        for (int i = 0; i <= k; ++i) {
            grow(min, max, points + i * w, d, i == 0);
        }
        return 0;
    }
    double w0 = points[d], wk = points[k * w + d];
    // The end weights are values of the weight function itself. If they differ in sign the weight
    // passes through zero inside the segment, and halving cannot remove that.
    if (w0 == 0.0 || wk == 0.0 || (w0 > 0.0) != (wk > 0.0)) {
        return -1;
    }
    for (int i = 0; i <= k; ++i) {
        const double* P = points + i * w;
        if (P[d] == 0.0 || (P[d] > 0.0) != (w0 > 0.0)) {
            // Points before i may already have grown min and max. That does no harm, because the
            // first half starts afresh and overwrites them.
            og_work_array halves((2 * k + 1) * w);
            og_bezier_halve(w, k, points, halves.get());
            // The second half needs corners of its own, since its first point would overwrite the
            // result of the first half.
            og_work_array lo(2 * d);
            double* min2 = lo.get();
            double* max2 = lo.get() + d;
            int a = bezier_box(d, rational, k, halves.get(), min, max, depth + 1);
            int b = a == 0 ? bezier_box(d, rational, k, halves.get() + k * w, min2, max2, depth + 1) : a;
            if (a != 0 || b != 0) {
                // An inverted first axis keeps the partial extents from being read as a box.
                min[0] = 1.0;
                max[0] = -1.0;
                return a != 0 ? a : b;
            }
            for (int c = 0; c < d; ++c) {
                min[c] = min2[c] < min[c] ? min2[c] : min[c];
                max[c] = max2[c] > max[c] ? max2[c] : max[c];
            }
            return 0;
        }
        // Dividing by the weight is also right when all weights are negative, as the signs cancel.
        og_vec_scale(1.0 / P[d], P, x.get(), d);
        grow(min, max, x.get(), d, i == 0);
    }
    return 0;
}

// Splits nested inside one box request: each level halves the spans left, so a sound spline never comes
// near it, and a deeper nesting means the box is being asked for again through a split's form.
constexpr int kMaxBoxSplitDepth = 64;
// Held per thread, so that boxes computed in parallel do not use up each other's depth.
thread_local int s_box_split_depth = 0;

// Fills box for a homogeneous spline with a weight of 0 or less; false on failure.
bool box_through_splits(og_spline* s, og_box* box) {
    const int d = s->dim, m = s->m, w = og_spline_width(s);
    if (s_box_split_depth >= kMaxBoxSplitDepth) {
        return false;
    }
    // The destructor lowers the depth on every return below, including the failing ones.
    struct Nesting {
        Nesting() { ++s_box_split_depth; }
        ~Nesting() { --s_box_split_depth; }
    } nesting;
    double t0 = *s->node0->t, t1 = *s->noden->t;
    if (og_spline_span_count(s) > 1) {
        // The cut goes to the first knot whose node has a weight of 0 or less, provided it lies
        // strictly inside the domain. Otherwise x falls back to the first knot that is not in the
        // starting run, found by comparing pointers because repeated knots share one double.
        double x = t0;
        for (og_snode* p = s->node0; p != nullptr; p = p->next) {
            if (p->Pw != nullptr && p->Pw[d] <= 0.0 && p->t != nullptr) {
                x = *p->t;
                break;
            }
        }
        if (!(x > t0 && x < t1)) {
            for (og_snode* p = s->node0->next; p != nullptr && p != s->noden; p = p->next) {
                if (p->t != s->node0->t) {
                    x = *p->t;
                    break;
                }
            }
        }
        // The split changes its argument, so it works on a copy and s keeps its nodes.
        og_spline* copy = og_spline_copy(s);
        if (copy == nullptr) {
            return false;
        }
        // The split asks the copy's form, which needs a box: a point box stands in meanwhile, so that the
        // copy is treated as open and its box is not computed through another split.
        og_box_free(&copy->box, d);
        copy->box = og_box_create(d);
        // A zero first weight is replaced by 1 to avoid a division by zero.
        const double w0 = s->node0->Pw[d] != 0.0 ? s->node0->Pw[d] : 1.0;
        og_vec_scale(1.0 / w0, s->node0->Pw, copy->box->min, d);
        og_vec_copy(copy->box->min, copy->box->max, d);
        if (og_vec_is_finite(copy->box->min, d) == 0) {
            og_spline_free(&copy);
            return false;
        }
        copy->form = 0;
        og_spline* left = og_spline_split(copy, x);
        // Getting copy itself back means that no cut was made. It counts as failure, and the test
        // before the release keeps copy from being freed twice.
        bool ok = left != nullptr && left != copy;
        // Either part may come back into this function if it still has such weights. The boxes
        // belong to the parts, so the union has to be taken before they are freed.
        og_box* a = ok ? og_spline_get_box(left) : nullptr;
        og_box* b = ok ? og_spline_get_box(copy) : nullptr;
        ok = a != nullptr && b != nullptr;
        if (ok) {
            og_box_union(a, b, box, d);
        }
        if (left != copy) {
            og_spline_free(&left);
        }
        og_spline_free(&copy);
        return ok;
    }
    // With one span left, step to the last node of the starting knot run: og_spline_span_bezier
    // rejects a node whose next knot is the same.
    og_snode* span = s->node0;
    while (span != s->noden && span->next != nullptr && span->next->t == span->t) {
        span = span->next;
    }
    og_work_array points((m + 1) * w);
    if (og_spline_span_bezier(s, span, points.get()) != 0) {
        return false;
    }
    return og_bezier_box(d, 1, m, points.get(), box->min, box->max) == 0;
}

// The draw hook's Bezier segment of one span: 4-vectors (x, y, z, w) with weighted coordinates.
int draw_span(og_spline* s, og_snode* node, double* bezier, double* out) {
    const int m = s->m, d = s->dim, w = og_spline_width(s);
    if (og_spline_span_bezier(s, node, bezier) != 0) {
        return 0;
    }
    // Coordinates past the third are dropped and absent ones stay 0, so a planar point becomes (x,
    // y, 0, w).
    const int shown = d < 3 ? d : 3;
    double lo = *node->t, hi = *node->next->t;
    int count = m + 1;
    for (int i = 0; i <= m; ++i) {
        const double* P = bezier + i * w;
        double* Q = out + 4 * i;
        double weight = s->rat != 0 ? P[d] : 1.0;
        Q[0] = Q[1] = Q[2] = 0.0;
        for (int c = 0; c < shown; ++c) {
            Q[c] = P[c];
        }
        Q[3] = weight;
    }
    // A one-dimensional spline is drawn as a graph, with the parameter as x and the value as y.
    if (d == 1) {
        if (s->rat == 0) {
            // Evenly spaced abscissas reproduce the parameter exactly: degree 2 on [0, 4] gets 0,
            // 2, 4. The value must move to y before x is overwritten.
            for (int i = 0; i <= m; ++i) {
                double* Q = out + 4 * i;
                Q[1] = Q[0];
                Q[0] = lo + i * (hi - lo) / m;
            }
        } else {
            // Raised one degree so that the weighted abscissa u w(u) has Bezier coefficients.
            og_work_array raised(4 * (m + 2));
            for (int i = 0; i <= m + 1; ++i) {
                // Degree elevation: new point i mixes old points i - 1 and i with weights a and 1
                // - a. The abscissa is the product of w(u) and the linear function from lo to hi,
                // so unit weights of degree 1 on [0, 4] give 0, 2, 4.
                double a = static_cast<double>(i) / (m + 1);
                const double* left = i > 0 ? out + 4 * (i - 1) : nullptr;
                const double* right = i <= m ? out + 4 * i : nullptr;
                double value =
                    (left != nullptr ? a * left[0] : 0.0) + (right != nullptr ? (1.0 - a) * right[0] : 0.0);
                double weight =
                    (left != nullptr ? a * left[3] : 0.0) + (right != nullptr ? (1.0 - a) * right[3] : 0.0);
                double abscissa = (left != nullptr ? a * hi * left[3] : 0.0) +
                                  (right != nullptr ? (1.0 - a) * lo * right[3] : 0.0);
                raised[4 * i] = abscissa;
                raised[4 * i + 1] = value;
                raised[4 * i + 2] = 0.0;
                raised[4 * i + 3] = weight;
            }
            // The result is built aside because the loop still reads the old points from out,
            // which must have room for m + 2 rows.
            std::memcpy(out, raised.get(), sizeof(double) * 4 * static_cast<size_t>(m + 2));
            count = m + 2;
        }
    }
    return count;
}

// Releases the attachments and applies fn to every control point; -1 before the first point when the
// spline has none, or midway at a missing one.
template <class Fn>
int map_points(og_spline* s, Fn fn) {
    if (!has_points(s)) {
        return -1;
    }
    // The attachments go before the first point changes, so they are gone even when the walk ends
    // in -1.
    og_detach_all(&s->data);
    const og_spline_edit_scope edit(s);
    return spline_geometry_for_each_point(s, fn) ? 0 : -1;
}

}  // namespace

// Runs de Casteljau at one half inside the output array. The inputs sit in the even slots and each
// round fills the slots between them. For k = 2 the values 0, 4, 0 become 0, 2, 2, 2, 0, which is
// 0, 2, 2 for the first half and 2, 2, 0 for the second.
int og_bezier_halve(int width, int k, const double* in, double* out) {
    if (width < 1) {
        return -1;
    }
    if (k < 1) {
        return -2;
    }
    if (in == nullptr) {
        return -3;
    }
    if (out == nullptr) {
        return -4;
    }
    for (int i = 0; i <= k; ++i) {
        std::memmove(out + 2 * i * width, in + i * width, sizeof(double) * static_cast<size_t>(width));
    }
    for (int r = 1; r <= k; ++r) {
        // The range shrinks by one slot at both ends per round, which leaves the finished outer
        // points alone.
        for (int j = r; j <= 2 * k - r; j += 2) {
            for (int c = 0; c < width; ++c) {
                out[j * width + c] = 0.5 * (out[(j - 1) * width + c] + out[(j + 1) * width + c]);
            }
        }
    }
    return 0;
}

// k = 0 is allowed and gives the box of one point; it cannot reach the halving, which needs degree
// 1 or more.
int og_bezier_box(int d, int rational, int k, const double* points, double* min, double* max) {
    if (d < 1 || k < 0 || points == nullptr || min == nullptr || max == nullptr) {
        return -1;
    }
    return bezier_box(d, rational, k, points, min, max, 0);
}

// The returned box belongs to the spline, so callers must not free it. A failed attempt leaves it
// invalid, and the next call tries again.
og_box* og_spline_get_box(og_spline* s) {
    if (s == nullptr || s->dim < 1) {
        return nullptr;
    }
    if (og_box_is_valid(s->box) != 0) {
        return s->box;
    }
    // Power forms store polynomial coefficients, not points, so their extents say nothing about
    // the curve. A box set earlier has already been returned above.
    if (s->ctype == OG_POWER || s->ctype == OG_POWER01 || s->ctype == OG_POWER_STD || !has_points(s)) {
        return nullptr;
    }
    if (s->box == nullptr) {
        s->box = og_box_create(s->dim);
    }
    const int d = s->dim;
    og_box* box = s->box;
    auto* record = static_cast<og_procedural*>(og_find_attachment(s->data, OG_ATTACH_PROCEDURAL));
    // A procedural spline's control data does not bound it: its definition's callback, else sampling.
    if (record != nullptr) {
        if (og_procedural_box(s, 0, box) != 0) {
            og_box_invalidate(s->box);
            return nullptr;
        }
        return box;
    }
    bool nonpositive = false;
    if (s->rat < 0) {
        spline_geometry_for_each_point(s, [&](const double* P) { nonpositive = nonpositive || P[d] <= 0.0; });
    }
    if (nonpositive) {
        if (s->node0->t == nullptr || s->noden == nullptr || s->noden->t == nullptr ||
            !box_through_splits(s, box) || og_vec_is_finite(box->min, d) == 0 ||
            og_vec_is_finite(box->max, d) == 0) {
            og_box_invalidate(s->box);
            return nullptr;
        }
        return box;
    }
    og_work_array x(d);
    // The homogeneous point (6, 4, 2) of a planar spline counts as (3, 2); the test above has
    // ruled out dividing by zero here.
    bool first = true;
    bool ok = spline_geometry_for_each_point(s, [&](const double* P) {
        if (s->rat < 0) {
            og_vec_scale(1.0 / P[d], P, x.get(), d);
            grow(box->min, box->max, x.get(), d, first);
        } else {
            grow(box->min, box->max, P, d, first);
        }
        first = false;
    });
    if (!ok || og_vec_is_finite(box->min, d) == 0 || og_vec_is_finite(box->max, d) == 0) {
        og_box_invalidate(s->box);
        return nullptr;
    }
    return box;
}

int og_spline_invalidate_box(og_spline* spline) {
    // Called after every edit of the control data, so the revision goes stale with the box.
    if (spline != nullptr) {
        og_box_invalidate(spline->box);
        og_spline_touch(spline);
    }
    return 0;
}

// Copies the corners out, computing the box first if needed; either destination may be null.
int og_spline_get_box_corners(og_spline* spline, double* min, double* max) {
    og_box* box = og_spline_get_box(spline);
    if (box == nullptr) {
        return -1;
    }
    if (min != nullptr) {
        og_vec_copy(box->min, min, spline->dim);
    }
    if (max != nullptr) {
        og_vec_copy(box->max, max, spline->dim);
    }
    return 0;
}

// A null corner keeps the value already stored, so one side can be set alone. The corners are
// taken as given, without comparing them with the control points.
int og_spline_set_box(og_spline* spline, const double* min, const double* max) {
    if (spline == nullptr || spline->dim < 1) {
        return -1;
    }
    if (spline->box == nullptr) {
        spline->box = og_box_create(spline->dim);
    }
    if (min != nullptr) {
        og_vec_copy(min, spline->box->min, spline->dim);
    }
    if (max != nullptr) {
        og_vec_copy(max, spline->box->max, spline->dim);
    }
    return 0;
}

int og_spline_draw(og_spline* s) {
    if (s == nullptr || s->dim < 1 || s->m < 1 || s->n < 1 || s->node0 == nullptr || s->noden == nullptr) {
        return -1;
    }
    // Without a hook there is nothing to draw into.
    og_draw_hook hook = og_set_draw_hook(nullptr);
    // Setting the hook returns the previous one, so reading it means swapping in null and putting
    // it back at once.
    og_set_draw_hook(hook);
    if (hook == nullptr) {
        return -1;
    }
    const int m = s->m, w = og_spline_width(s);
    // Room for m + 2 points, since draw_span raises a one-dimensional rational span by one degree.
    og_work_array bezier((m + 1) * w), points(4 * (m + 2));
    int result = 0;
    for (og_snode* p = s->node0; p != nullptr && p != s->noden; p = p->next) {
        // Neighbours sharing a knot enclose an empty span, which has no Bezier form.
        if (p->next == nullptr || p->t == nullptr || p->next->t == nullptr || p->next->t == p->t) {
            continue;
        }
        int count = draw_span(s, p, bezier.get(), points.get());
        // A span that fails turns the result into -1, but the remaining spans are still drawn.
        if (count == 0 || og_call_draw_hook(count, points.get(), nullptr, nullptr) != 0) {
            result = -1;
        }
    }
    return result;
}

// Adds twice the signed distance to the plane along normal, which must have unit length. With the
// plane x = 1, a point at x = 3 has b = -2 and lands at -1. For homogeneous points the plane term
// is multiplied by the weight, so the projected point moves the same way.
int og_spline_reflect(og_spline* s, const double* point, const double* normal) {
    if (!has_points(s) || point == nullptr || normal == nullptr) {
        return -1;
    }
    const int d = s->dim;
    const double pu = og_vec_dot(point, normal, d);
    int result = map_points(s, [&](double* P) {
        double w = s->rat < 0 ? P[d] : 1.0;
        double b = w * pu - og_vec_dot(P, normal, d);
        og_vec_add_scaled(P, 2.0 * b, normal, P, d);
    });
    og_spline_invalidate_box(s);
    return result;
}

// Weighted points need the centre weighted too: centre 1, factor 3 and the point 2 stored as (4,
// 2) give 2 + 3 * (4 - 2) = 8, which projects to 4.
int og_spline_scale(og_spline* s, const double* centre, double factor) {
    if (!has_points(s) || centre == nullptr) {
        return -1;
    }
    const int d = s->dim;
    int result = map_points(s, [&](double* P) {
        double w = s->rat < 0 ? P[d] : 1.0;
        for (int c = 0; c < d; ++c) {
            P[c] = w * centre[c] + factor * (P[c] - w * centre[c]);
        }
    });
    // A negative factor would swap the box's corners, so the box is rebuilt later instead of being
    // scaled.
    if (factor < 0.0) {
        og_spline_invalidate_box(s);
    } else if (og_box_is_valid(s->box) != 0) {
        og_box_scale(s->box, centre, factor, d);
    }
    return result;
}

// A homogeneous point moves by w times the vector, so that its projection moves by the vector
// itself.
int og_spline_translate(og_spline* s, const double* vector) {
    if (!has_points(s) || vector == nullptr) {
        return -1;
    }
    const int d = s->dim;
    int result = map_points(s, [&](double* P) {
        double w = s->rat < 0 ? P[d] : 1.0;
        og_vec_add_scaled(P, w, vector, P, d);
    });
    if (og_box_is_valid(s->box) != 0) {
        og_box_translate(s->box, vector, d);
    }
    return result;
}

int og_spline_transform(og_spline* s, double* const* rows) {
    if (!has_points(s) || rows == nullptr) {
        return -1;
    }
    const int d = s->dim;
    double divisor = 1.0;
    // A bottom row that is zero but for its last entry keeps all weights equal, so dividing by
    // that entry is enough and the spline stays polynomial. A zero entry is refused before
    // anything changes.
    if (s->rat == 0) {
        bool affine = true;
        for (int c = 0; c < d; ++c) {
            affine = affine && rows[d][c] == 0.0;
        }
        if (affine) {
            divisor = rows[d][d];
            if (divisor == 0.0) {
                return -1;
            }
        } else {
            og_spline_make_rational(s);
        }
    }
    bool converted = false;
    // The matrix acts linearly only on weighted coordinates, so plain ones are converted first.
    if (s->rat > 0) {
        og_spline_to_homogeneous(s);
        converted = true;
    }
    const bool rational = s->rat != 0;
    bool positive = true;
    og_work_array in(d + 1), out(d + 1);
    int result = map_points(s, [&](double* P) {
        // Every output row reads the whole old point, so it is copied before P is overwritten.
        og_vec_copy(P, in.get(), d);
        in[d] = rational ? P[d] : 1.0;
        for (int r = 0; r <= d; ++r) {
            out[r] = og_vec_dot(rows[r], in.get(), d + 1);
        }
        if (rational) {
            og_vec_copy(out.get(), P, d + 1);
            positive = positive && P[d] > 0.0;
        } else {
            og_vec_scale(1.0 / divisor, out.get(), P, d);
        }
    });
    // Plain storage comes back only if all new weights are positive; otherwise the spline stays
    // homogeneous, the storage for which og_spline_get_box tests weights.
    if (converted && positive) {
        og_spline_to_nonhomogeneous(s);
    }
    og_spline_invalidate_box(s);
    return result;
}

int og_spline_closest_parameter(og_spline* s, const double* point, double* t) {
    if (s == nullptr || point == nullptr || t == nullptr || s->node0 == nullptr || s->noden == nullptr ||
        s->node0->t == nullptr || s->noden->t == nullptr) {
        return -1;
    }
    const int d = s->dim;
    // One straight polynomial span is solved by projection onto the segment, clamped to its ends.
    // From (0, 0) to (4, 0) with knots 2 and 4, the point (1, 3) gives f = 4 / 16 and t = 2.5. A
    // segment of no length answers t0.
    if (s->m == 1 && s->n == 1 && s->rat == 0 && s->node0->Pw != nullptr && s->node0->next != nullptr &&
        s->node0->next->Pw != nullptr) {
        const double* P0 = s->node0->Pw;
        const double* P1 = s->node0->next->Pw;
        double t0 = *s->node0->t, t1 = *s->noden->t;
        og_work_array v(2 * d);
        og_vec_sub(P1, P0, v.get(), d);
        og_vec_sub(point, P0, v.get() + d, d);
        double length2 = og_vec_length2(v.get(), d);
        double f = length2 > 0.0 ? og_vec_dot(v.get() + d, v.get(), d) / length2 : 0.0;
        *t = f <= 0.0 || length2 == 0.0 ? t0 : f >= 1.0 ? t1 : t0 + f * (t1 - t0);
        return 0;
    }
    int status = 0;
    return og_spline_closest_point(s, point, t, &status) == 1 ? 0 : -1;
}

// The margin is 1e-10 of the domain length. On [0, 10] that is 1e-9, so -5e-10 gives 3, 5e-10
// gives 2, 5 gives 1 and -1 gives 0. A closed spline answers before t is looked at, and an
// unreadable domain answers 0 like an outside parameter.
int og_spline_classify_parameter(og_spline* s, double t) {
    if (og_spline_form_cached(s) > 0) {
        return 1;
    }
    double domain[2];
    if (og_spline_domain(s, domain) != 0) {
        return 0;
    }
    double a = domain[0], b = domain[1];
    double c = std::fabs(b - a) * 1e-10;
    if (t < a - c || t > b + c) {
        return 0;
    }
    if (t < a || t > b) {
        return 3;
    }
    if (t <= a + c || t >= b - c) {
        return 2;
    }
    return 1;
}

og_spline* og_spline_split_at(og_spline* spline, double t) {
    return og_spline_split(spline, t);
}
