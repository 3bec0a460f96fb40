/*
 * Decides whether a spline or curve is open, closed or periodic, and answers related questions of
 * clamping, Bezier shape, conic type and end points. The result is cached in the form field, where
 * -2 asks for a new computation: the cached getters compute on that value and the reset functions
 * put it back. Tolerances shrink for small boxes and short knot ranges before points and knots are
 * compared. Clamping is judged by shared knot pointers, so it depends on how knots are stored, not
 * only on their values.
 */
#include "CurveKernel/Spline/OgSplineForm.h"

#include <cmath>

#include "CurveKernel/Objects/OgAttachment.h"
#include "CurveKernel/Objects/OgBox.h"
#include "CurveKernel/Objects/OgClass.h"
#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Curve/OgCurveOps.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineGeometry.h"
#include "CurveKernel/Spline/OgSplineNodes.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

// Squared diagonal of the spline's box, computed and kept when missing; -1 without a box. The box is a
// cache of the spline, so computing it does not change the spline's meaning.
double box_diagonal2(const og_spline* spline) {
    og_box* box = og_spline_get_box(const_cast<og_spline*>(spline));
    return og_box_is_valid(box) != 0 ? og_vec_dist2(box->min, box->max, spline->dim) : -1.0;
}

// Cartesian end point of a spline (end 0 start, 1 end); false without a span.
bool end_point(const og_spline* spline, int end, double* P) {
    og_work_array value(og_spline_width(spline));
    if (og_spline_end_value(spline, end, value.get()) != 0) {
        return false;
    }
    // The evaluated value is taken as homogeneous for both rational storages; a zero weight leaves
    // the coordinates undivided.
    for (int c = 0; c < spline->dim; ++c) {
        P[c] = spline->rat != 0 && value[spline->dim] != 0.0 ? value[c] / value[spline->dim] : value[c];
    }
    return true;
}

bool points_within(const double* a, const double* b, int n, double tol) {
    if (tol <= 0.0) {
        return og_vec_equal(a, b, n) != 0;
    }
    return og_vec_dist2(a, b, n) <= tol * tol;
}

int spline_form(const og_spline* s, double a, double b) {
    if (s->dim < 1 || s->node0 == nullptr || s->noden == nullptr || s->node0->t == nullptr || s->noden->t == nullptr) {
        return 0;
    }
    double diagonal2 = box_diagonal2(s);
    // Also catches the -1 of a missing box, so a spline without one counts as open, like one with
    // a diagonal under 1e-6.
    if (diagonal2 < 1e-12) {
        return 0;
    }
    int w = og_spline_width(s);
    double t0 = *s->node0->t, t1 = *s->noden->t;
    // Periodic: the control data and knot offsets repeat one period along on both sides.
    bool periodic = s->node0->Pw != nullptr && s->noden->Pw != nullptr && points_within(s->noden->Pw, s->node0->Pw, w, b);
    const og_snode *p = s->noden->next, *q = s->node0->prev, *r = s->noden->prev, *u = s->node0->next;
    double tol = a > 0.0 ? a : 0.0;
    // p and u step right from noden and node0, q and r step left from node0 and noden, and each
    // pair must lie at the same offset from its end. With uniform knots from 0 to 4, p = 5 matches
    // u = 1 and q = -1 matches r = 3. Degree 1 has no outer nodes, so equal first and last points
    // are enough for 2.
    while (periodic && p != nullptr) {
        if (u == nullptr || p->t == nullptr || u->t == nullptr || p->Pw == nullptr || u->Pw == nullptr ||
            std::fabs((*p->t - t1) - (*u->t - t0)) > tol || !points_within(p->Pw, u->Pw, w, b)) {
            periodic = false;
            break;
        }
        if (q != nullptr && (r == nullptr || q->t == nullptr || r->t == nullptr ||
                             std::fabs((*q->t - t0) - (*r->t - t1)) > tol)) {
            periodic = false;
            break;
        }
        p = p->next;
        u = u->next;
        q = q != nullptr ? q->prev : nullptr;
        r = r != nullptr ? r->prev : nullptr;
    }
    if (periodic) {
        return 2;
    }
    // Weights no longer count here: ends at the same place with different weights fail the
    // periodic test but still close as 1.
    og_work_array start(s->dim), end(s->dim);
    if (!end_point(s, 0, start.get()) || !end_point(s, 1, end.get())) {
        return 0;
    }
    return points_within(start.get(), end.get(), s->dim, b) ? 1 : 0;
}

// Looks only at the start of the first spline and the end of the last; og_curve_form_compute
// checks the joints between.
int curve_form(const og_curve* c, double b) {
    if (c->dim < 1 || c->bs0 == nullptr || c->bs0->prev == nullptr) {
        return 0;
    }
    og_work_array start(c->dim), end(c->dim);
    if (!end_point(c->bs0, 0, start.get()) || !end_point(c->bs0->prev, 1, end.get())) {
        return 0;
    }
    return points_within(start.get(), end.get(), c->dim, b) ? 1 : 0;
}

}  // namespace

int og_spline_form(const void* object, double knot_tol, double point_tol) {
    int32_t id = og_object_class(object);
    if (id == OG_SPLINE) {
        return spline_form(static_cast<const og_spline*>(object), knot_tol, point_tol);
    }
    if (id == OG_CURVE) {
        return curve_form(static_cast<const og_curve*>(object), point_tol);
    }
    return 0;
}

int og_spline_form_compute(og_spline* spline) {
    if (spline == nullptr) {
        return 0;
    }
    // A Bezier spline of degree 1 or 2 is set open without a test, even over a form set earlier,
    // unless it carries procedural data.
    if (og_spline_is_bezier(spline) && spline->m < 3 && !og_has_procedural(spline)) {
        spline->form = 0;
        return 0;
    }
    if (spline->form != -2) {
        return spline->form;
    }
    double d = 1e-6, p = 1e-10;
    double diagonal2 = box_diagonal2(spline);
    if (diagonal2 >= 0.0) {
        double L = std::sqrt(diagonal2);
        if (L < 1e-6) {
            spline->form = 0;
            return 0;
        }
        // d is the point tolerance and p the knot tolerance. A diagonal of 0.01 gives d = 1e-8 and
        // a knot range of 0.5 gives p = 5e-11, before OG_EPS is applied as the floor.
        if (L < 1.0) {
            d *= L;
        }
        if (spline->node0 != nullptr && spline->noden != nullptr && spline->node0->t != nullptr &&
            spline->noden->t != nullptr) {
            double D = *spline->noden->t - *spline->node0->t;
            if (D < 1.0) {
                p *= D;
            }
        }
        d = d > OG_EPS ? d : OG_EPS;
        p = p > OG_EPS ? p : OG_EPS;
    }
    spline->form = og_spline_form(spline, p, d);
    return spline->form;
}

int og_spline_form_cached(og_spline* spline) {
    if (spline == nullptr) {
        return 0;
    }
    if (spline->form == -2) {
        og_spline_form_compute(spline);
    }
    return spline->form;
}

void og_spline_form_reset(og_spline* spline) {
    if (spline != nullptr) {
        spline->form = -2;
    }
}

// A value other than -2 is not recomputed later, apart from the low-degree Bezier case in
// og_spline_form_compute. Unlike computing or resetting the form, this changes the revision.
void og_spline_set_form(og_spline* spline, int value) {
    const og_spline_edit_scope edit(spline);
    if (spline != nullptr) {
        spline->form = value;
    }
}

// The end node and the m - 1 nodes outside it must share one knot pointer; equal values in
// separate doubles do not count. For m = 3 that is two neighbours, for m = 1 none, so a degree 1
// end is clamped whenever its node exists.
int og_spline_end_clamped(const og_spline* spline, int at_end) {
    if (spline == nullptr) {
        return 0;
    }
    const og_snode* end = at_end != 0 ? spline->noden : spline->node0;
    if (end == nullptr) {
        return 0;
    }
    const og_snode* p = end;
    for (int i = 1; i < spline->m; ++i) {
        p = at_end != 0 ? p->next : p->prev;
        if (p == nullptr || p->t != end->t) {
            return 0;
        }
    }
    return 1;
}

int og_spline_is_clamped(const og_spline* spline) {
    return og_spline_end_clamped(spline, 0) != 0 && og_spline_end_clamped(spline, 1) != 0 ? 1 : 0;
}

int og_spline_is_bezier(const og_spline* spline) {
    if (spline == nullptr || spline->n != 1) {
        return 0;
    }
    if (spline->ctype == OG_BEZIER || spline->ctype == OG_BEZIER01) {
        return 1;
    }
    // These points are power-basis coefficients, so clamped knots would not make them Bezier
    // control points.
    if (spline->ctype == OG_POWER || spline->ctype == OG_POWER01) {
        return 0;
    }
    return og_spline_is_clamped(spline);
}

// Rewrites ctype from the shape, giving 0 to anything but one-span splines of degree 1 and 2.
// Procedural data keeps the type as it is, and the revision changes only when the type does.
int og_spline_classify_type(og_spline* spline) {
    if (spline == nullptr) {
        return 0;
    }
    if (og_has_procedural(spline)) {
        return spline->ctype;
    }
    int type = 0;
    if (spline->m == 1 && spline->n == 1) {
        type = OG_LINE;
    } else if (spline->m == 2 && spline->n == 1) {
        type = OG_PARABOLA;
        const og_snode* p = spline->node0;
        if (spline->rat != 0 && p != nullptr && p->next != nullptr && p->next->next != nullptr && p->Pw != nullptr &&
            p->next->Pw != nullptr && p->next->next->Pw != nullptr) {
            int d = spline->dim;
            double w0 = p->Pw[d], w1 = p->next->Pw[d], w2 = p->next->next->Pw[d];
            if (w1 * w1 <= OG_ZERO_LENGTH2) {
                type = 0;
            } else {
                // Weights 1, 0.5, 1 give k = 4, an ellipse; 1, 2, 1 give 0.25, a hyperbola. A
                // circular arc is classed as OG_ELLIPSE too.
                double k = w0 * w2 / (w1 * w1);
                type = std::fabs(k - 1.0) < OG_WEIGHT_RATIO_TOL ? OG_PARABOLA : k > 1.0 ? OG_ELLIPSE : OG_HYPERBOLA;
            }
        }
    }
    if (spline->ctype != type) {
        spline->ctype = type;
        og_spline_touch(spline);
    }
    return type;
}

// P is left unwritten when a needed node or point is missing or the evaluation fails, so a caller
// needs a defined value in it beforehand.
void og_spline_end_point(og_spline* spline, int end, double* P) {
    if (spline == nullptr || P == nullptr || spline->node0 == nullptr || spline->noden == nullptr) {
        return;
    }
    int d = spline->dim;
    if (og_spline_end_clamped(spline, end) != 0) {
        const og_snode* p = spline->node0;
        if (end != 0) {
            p = spline->noden;
            // The last control point lies m - 1 nodes past noden: with m = 3 and n = 2, noden has
            // index 2 and the last point index 4.
            for (int i = 1; i < spline->m && p != nullptr; ++i) {
                p = p->next;
            }
        }
        if (p == nullptr || p->Pw == nullptr) {
            return;
        }
        for (int c = 0; c < d; ++c) {
            P[c] = spline->rat == -1 && p->Pw[d] != 0.0 ? p->Pw[c] / p->Pw[d] : p->Pw[c];
        }
        return;
    }
    // An unclamped end moves the spline's hint, so a caller keeping a position in node loses it.
    spline->node = end != 0 ? spline->noden->prev : spline->node0;
    end_point(spline, end, P);
}

// An inner joint needs matching end points and continuing knots, the closing one only matching
// points. f is -1 for a broken joint, 0 for open and 1 for closed; 2 comes only from the form of a
// single spline. The result is stored only over -2, and any earlier form is returned unchanged.
int og_curve_form_compute(og_curve* curve) {
    if (curve == nullptr || curve->form == 2 || curve->bs0 == nullptr) {
        return curve != nullptr ? curve->form : 0;
    }
    // Both are squared: s limits distances, q knot gaps. A squared diagonal of 0.01 gives s =
    // 1e-14, a length of 1e-7, and a knot range of 0.5 gives q = 2.5e-21, before the floor is
    // applied.
    double s = 1e-12, q = 1e-20;
    bool tiny = false;
    // The tolerances scale with the curve's box (the union of its splines' boxes, kept by the curve).
    const og_box* box = og_curve_get_box(curve);
    const double diagonal2 = og_box_is_valid(box) != 0 ? og_vec_dist2(box->min, box->max, curve->dim) : -1.0;
    if (diagonal2 >= 0.0 && diagonal2 < 1.0) {
        if (diagonal2 < 1e-12) {
            tiny = true;
        } else {
            s *= diagonal2;
        }
    }
    og_spline* last = curve->bs0->prev;
    if (last != nullptr && curve->bs0->node0 != nullptr && last->noden != nullptr && curve->bs0->node0->t != nullptr &&
        last->noden->t != nullptr) {
        double D = *last->noden->t - *curve->bs0->node0->t;
        if (D * D < 1.0) {
            q *= D * D;
        }
    }
    s = s > OG_ZERO_LENGTH2 ? s : OG_ZERO_LENGTH2;
    q = q > OG_ZERO_LENGTH2 ? q : OG_ZERO_LENGTH2;
    int d = curve->dim;
    if (d < 1) {
        return curve->form;
    }
    og_work_array a(d), b(d);
    og_vec_zero(a.get(), d);
    og_vec_zero(b.get(), d);
    int f = 0;
    // Consecutive splines, from bs0 to the pair ending at the last spline; a broken ring ends the walk.
    og_spline* sp = curve->bs0;
    for (int i = 1; i < curve->nbs && sp != nullptr && sp->next != nullptr && sp->next != curve->bs0; ++i) {
        og_spline* next = sp->next;
        // End points are read at the curve's dimension; a member of another cannot join.
        if (sp->dim != d || next->dim != d) {
            f = -1;
            break;
        }
        og_spline_form_compute(sp);
        og_spline_form_compute(next);
        og_spline_end_point(sp, 1, a.get());
        og_spline_end_point(next, 0, b.get());
        double gap = sp->noden != nullptr && next->node0 != nullptr && sp->noden->t != nullptr && next->node0->t != nullptr
                         ? *next->node0->t - *sp->noden->t
                         : 1.0;
        if (og_vec_dist2(a.get(), b.get(), d) > s || gap * gap > q) {
            f = -1;
            break;
        }
        sp = next;
    }
    if (f == 0) {
        if (curve->nbs <= 1 || curve->bs0->next == curve->bs0) {
            f = og_spline_form_cached(curve->bs0);
        } else if (last != nullptr && !tiny && last->dim == d && curve->bs0->dim == d) {
            og_spline_end_point(last, 1, a.get());
            og_spline_end_point(curve->bs0, 0, b.get());
            f = og_vec_dist2(a.get(), b.get(), d) <= s ? 1 : 0;
        }
    }
    if (curve->form == -2) {
        curve->form = f;
    }
    return curve->form;
}

// Can still answer -2: a curve without splines or with a dimension below 1 stays undetermined.
int og_curve_form_cached(og_curve* curve) {
    if (curve == nullptr) {
        return 0;
    }
    if (curve->form == -2) {
        og_curve_form_compute(curve);
    }
    return curve->form;
}

void og_curve_form_reset(og_curve* curve) {
    if (curve != nullptr) {
        curve->form = -2;
    }
}

void og_curve_set_form(og_curve* curve, int value) {
    if (curve != nullptr) {
        curve->form = value;
    }
}

// Also stores the count in nbs, which bounds the joint walk in og_curve_form_compute; a value that
// is too small there leaves joints untested.
int og_curve_count_splines(og_curve* curve) {
    if (curve == nullptr) {
        return 0;
    }
    int count = 0;
    for (og_spline* s = curve->bs0; s != nullptr; s = s->next) {
        ++count;
        if (s->next == curve->bs0) {
            break;
        }
    }
    curve->nbs = count;
    return count;
}
