/*
 * Lets a curve built from linked splines answer geometric queries and edits by passing them to its
 * splines and combining the results. Walks start at bs0 and are bounded by nbs, while bs remembers
 * the spline last used by evaluation or the nearness test. The box is computed on demand and kept,
 * so code that changes the geometry must move it along or invalidate it. The closing functions
 * work on several curves: domains are matched first, then every curve is split at the shared
 * breaks, and only then are splines paired by position.
 */
#include "CurveKernel/Curve/OgCurveOps.h"

#include <algorithm>
#include <cmath>

#include "CurveKernel/Objects/OgBox.h"
#include "CurveKernel/Objects/OgClass.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Curve/OgCurveParts.h"
#include "CurveKernel/Curve/OgCurveBuild.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Knots/OgReparam.h"
#include "CurveKernel/Objects/OgSlots.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineBuild.h"
#include "CurveKernel/Curve/OgSplineDegree.h"
#include "CurveKernel/Knots/OgSplineEdit.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

using og_curve_parts::end_of;
using og_curve_parts::has_domain;
using og_curve_parts::last_of;
using og_curve_parts::start_of;

// Runs fn on the nbs splines from bs0; -1 when any answered non-zero, else 0.
template <class F>
int each_spline(og_curve* curve, F fn) {
    // A failing spline does not stop the walk: fn still runs on the rest, and the failure shows
    // only in the final -1.
    int result = 0;
    og_spline* s = curve->bs0;
    for (int i = 0; s != nullptr && i < curve->nbs; ++i, s = s->next) {
        if (fn(s) != 0) {
            result = -1;
        }
    }
    return result;
}

// Adapter for the evaluation slot, which passes the object as an untyped pointer.
int evaluate_slot(double t, void* obj, int side, int k, double* const* out) {
    return og_curve_evaluate(t, static_cast<og_curve*>(obj), side, k, out);
}

// Frees the neighbours first and the given spline last, so the ring can be followed from it
// throughout. The loop relies on og_free unlinking each freed neighbour, since otherwise next
// would never change.
void free_loop(og_spline** spline) {
    if (*spline == nullptr) {
        return;
    }
    while ((*spline)->next != nullptr && (*spline)->next != *spline) {
        og_spline* other = (*spline)->next;
        og_free(&other);
    }
    og_free(spline);
}

// Start knots of every spline but bs0, rising.
int interior_breaks(og_curve* c, double* out) {
    // At most nbs - 1 values are written, and splines without a domain add none, so the count can
    // be lower.
    int count = 0;
    og_spline* s = c->bs0 != nullptr ? c->bs0->next : nullptr;
    for (int i = 1; s != nullptr && i < c->nbs; ++i, s = s->next) {
        if (has_domain(s)) {
            out[count++] = start_of(s);
        }
    }
    return count;
}

}  // namespace

void og_curve_fill_slots(og_class_record* r) {
    r->gob.get_box = og_slot<og_curve_get_box>;
    r->gob.invalidate_box = og_slot<og_curve_invalidate_box>;
    r->gob.get_box_corners = og_slot<og_curve_get_box_corners>;
    r->gob.set_box = og_slot<og_curve_set_box>;
    r->gob.dimension = og_slot<og_curve_dimension>;
    r->gob.reflect = og_slot<og_curve_reflect>;
    r->gob.scale = og_slot<og_curve_scale>;
    r->gob.transform = og_slot<og_curve_transform>;
    r->gob.translate = og_slot<og_curve_translate>;
    r->pob.closest_parameter = og_slot<og_curve_closest_parameter>;
    r->pob.domain = og_slot<og_curve_domain>;
    r->pob.parametric_dimension = 1;
    r->pob.near_point = og_slot<og_curve_near_point>;
    r->pob1.classify_parameter = og_slot<og_curve_classify_parameter>;
    r->pob1.evaluate = evaluate_slot;
    r->pob1.span_count = og_slot<og_curve_span_count>;
    r->pob1.breakpoints = og_slot<og_curve_breakpoints>;
    r->pob1.split = og_slot_pointer<og_curve_split_at>;
}

// Returns the kept box while it is valid, else rebuilds it as the union of the member boxes. Null
// means no positive dimension or no member that could give a box.
og_box* og_curve_get_box(og_curve* curve) {
    if (curve == nullptr || curve->dim <= 0) {
        return nullptr;
    }
    if (curve->box == nullptr) {
        curve->box = og_box_create(curve->dim);
    }
    if (og_box_is_valid(curve->box) != 0) {
        return curve->box;
    }
    // A member's box holds only its own coordinates: a member of lower dimension than the curve (which
    // the check rejects, but the box may be asked first) counts as lying at 0 in the coordinates it lacks.
    bool any = false;
    og_spline* first = curve->bs0;
    for (og_spline* s = first; s != nullptr;) {
        if (og_box* b = og_get_box(s)) {
            // With a curve of dimension 3 and a member of dimension 2, own is 2, so the third
            // coordinate contributes the range 0 to 0.
            const int own = s->dim < curve->dim ? s->dim : curve->dim;
            for (int c = 0; c < curve->dim; ++c) {
                const double lo = c < own ? b->min[c] : 0.0;
                const double hi = c < own ? b->max[c] : 0.0;
                // The first member box overwrites the old corners instead of widening them, since
                // an invalidated box holds no usable bounds.
                if (!any) {
                    curve->box->min[c] = lo;
                    curve->box->max[c] = hi;
                } else {
                    curve->box->min[c] = std::min(curve->box->min[c], lo);
                    curve->box->max[c] = std::max(curve->box->max[c], hi);
                }
            }
            any = true;
        }
        s = static_cast<og_spline*>(og_next(s));
        if (s == first) {
            break;
        }
    }
    return any ? curve->box : nullptr;
}

int og_curve_invalidate_box(og_curve* curve) {
    if (curve != nullptr) {
        og_box_invalidate(curve->box);
    }
    return 0;
}

int og_curve_get_box_corners(og_curve* curve, double* min, double* max) {
    og_box* box = og_get_box(curve);
    if (box == nullptr) {
        return -1;
    }
    for (int c = 0; c < curve->dim; ++c) {
        if (min != nullptr) {
            min[c] = box->min[c];
        }
        if (max != nullptr) {
            max[c] = box->max[c];
        }
    }
    return 0;
}

// Sets the stored corners without looking at the splines. A null min or max leaves that corner as
// it was.
int og_curve_set_box(og_curve* curve, const double* min, const double* max) {
    if (curve == nullptr || curve->dim <= 0) {
        return -1;
    }
    if (curve->box == nullptr) {
        curve->box = og_box_create(curve->dim);
    }
    for (int c = 0; c < curve->dim; ++c) {
        if (min != nullptr) {
            curve->box->min[c] = min[c];
        }
        if (max != nullptr) {
            curve->box->max[c] = max[c];
        }
    }
    return 0;
}

int og_curve_dimension(og_curve* curve) {
    return curve->dim;
}

int og_curve_reflect(og_curve* curve, const double* point, const double* normal) {
    const int result = each_spline(curve, [&](og_spline* s) { return og_reflect(s, point, normal); });
    // A reflected box need not be aligned with the axes, so the box is dropped and rebuilt from
    // the splines at the next request.
    og_curve_invalidate_box(curve);
    return result;
}

int og_curve_scale(og_curve* curve, const double* centre, double factor) {
    const int result = each_spline(curve, [&](og_spline* s) { return og_scale(s, centre, factor); });
    // Scaling about a centre keeps box sides parallel to the axes, so the box can follow the
    // splines without being rebuilt.
    if (curve->box != nullptr) {
        og_box_scale(curve->box, centre, factor, curve->dim);
    }
    return result;
}

int og_curve_transform(og_curve* curve, double* const* rows) {
    const int result = each_spline(curve, [&](og_spline* s) { return og_transform(s, rows); });
    og_curve_invalidate_box(curve);
    return result;
}

int og_curve_translate(og_curve* curve, const double* vector) {
    const int result = each_spline(curve, [&](og_spline* s) { return og_translate(s, vector); });
    if (curve->box != nullptr) {
        og_box_translate(curve->box, vector, curve->dim);
    }
    return result;
}

int og_curve_closest_parameter(og_curve* curve, const double* point, double* t) {
    if (curve->nbs <= 0 || curve->bs0 == nullptr) {
        return -1;
    }
    if (curve->nbs == 1) {
        return og_closest_parameter(curve->bs0, point, t);
    }
    // Several splines are searched as one spline built from a joined copy, so the curve itself
    // keeps its splines.
    og_spline* joined = og_curve_to_spline(curve);
    if (joined == nullptr) {
        return -1;
    }
    const int result = og_closest_parameter(joined, point, t);
    // Splines that could not be joined stay in the temporary's loop.
    free_loop(&joined);
    return result;
}

int og_curve_domain(og_curve* curve, double* t) {
    if (og_curve_form_cached(curve) < 0 || curve->nbs <= 0 || curve->bs0 == nullptr) {
        return -1;
    }
    if (curve->nbs == 1) {
        return og_spline_domain(curve->bs0, t);
    }
    return og_curve_domain_of(curve, t);
}

// Answers 1 for the first spline in ring order whose closest point lies within distance, which
// need not be the nearest spline of the curve. result then receives that parameter and bs that
// spline. 0 means none was found, -1 a null point or a curve without splines.
int og_curve_near_point(og_curve* curve, const double* point, double distance, void* result) {
    if (point == nullptr) {
        return -1;
    }
    // Distances are compared squared to avoid roots: a distance of 0.5 is tested as 0.25.
    const double d2 = distance * distance;
    if (og_box* box = og_get_box(curve)) {
        if (og_box_near_point(box, point, d2, curve->dim) == 0) {
            return 0;
        }
    }
    if (curve->nbs <= 0 || curve->bs0 == nullptr) {
        return -1;
    }
    og_work_array P(curve->dim);
    og_spline* s = curve->bs0;
    for (int i = 0; s != nullptr && i < curve->nbs; ++i, s = s->next) {
        og_box* box = og_get_box(s);
        double t = 0.0;
        // The box test comes first because it spares the costlier closest point search. A spline
        // whose search or evaluation fails is passed over like one too far away.
        if ((box != nullptr && og_box_near_point(box, point, d2, curve->dim) == 0) ||
            og_closest_parameter(s, point, &t) != 0 || og_point_at(t, s, P.get()) < 0) {
            continue;
        }
        if (og_vec_dist2(P.get(), point, curve->dim) <= d2) {
            if (result != nullptr) {
                *static_cast<double*>(result) = t;
            }
            curve->bs = s;
            return 1;
        }
    }
    return 0;
}

// Answers 0 outside, 1 inside, 2 at an end within tolerance and 3 just beyond an end. On an open
// domain [0, 10] the tolerance c is 1e-9: t = -1 gives 0, -5e-10 gives 3, 5e-10 gives 2 and 5
// gives 1. A form above 0 gives 1 for any t, matching the wrapping done in evaluation.
int og_curve_classify_parameter(og_curve* curve, double t) {
    if (og_curve_form_cached(curve) > 0) {
        return 1;
    }
    double d[2];
    if (og_curve_domain(curve, d) != 0) {
        return 0;
    }
    const double a = d[0], b = d[1], c = std::fabs((a - b) * 1e-10);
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

// Evaluates on the spline that holds t, with side choosing the neighbour at a joint: negative
// takes the spline ending there, otherwise the one starting there. With several splines, success
// gives 1 at a joint and 0 elsewhere; a single spline's own result is passed through.
int og_curve_evaluate(double t, og_curve* curve, int side, int nder, double* const* out) {
    double d[2];
    if (curve == nullptr || og_curve_domain(curve, d) != 0) {
        return -1;
    }
    const int form = og_curve_form_cached(curve);
    if (form > 0) {
        og_wrap_parameter(d[0], d[1], &t);
    }
    if (curve->nbs == 1) {
        curve->bs = curve->bs0;
        return og_evaluate(t, curve->bs0, side, nder, out);
    }
    og_spline* first = curve->bs0;
    og_spline* last = last_of(curve);
    og_spline* s = nullptr;
    // The end splines also take parameters beyond the domain, so an open curve evaluated outside
    // it uses its first or last spline.
    if (t < end_of(first)) {
        s = first;
    } else if (t >= start_of(last)) {
        s = last;
    } else {
        // The search resumes from the spline used last, which keeps steps short for neighbouring
        // parameters. The first and last splines are already ruled out here, so their inner
        // neighbours replace them. bs must belong to this ring or be null.
        s = curve->bs == nullptr || curve->bs == first ? first->next : (curve->bs == last ? last->prev : curve->bs);
        while (t >= end_of(s) && s != last) {
            s = s->next;
        }
        while (start_of(s) > t && s != first) {
            s = s->prev;
        }
    }
    const double h = std::fabs((d[1] - d[0]) * 1e-10);
    if (side < 0) {
        // For splines [0, 1] and [1, 2], t = 1 first selects the second; a negative side steps
        // back to the first and evaluates its end. The second comparison demands that the start be
        // the nearer end, which matters for a spline about as short as the tolerance.
        if (std::fabs(t - start_of(s)) <= h && t - start_of(s) < end_of(s) - t) {
            // At the seam of a wrapping curve, approaching the start from the left means
            // evaluating the end of the last spline, so t must jump along with s.
            if (form > 0 && std::fabs(t - d[0]) <= h) {
                t = d[1];
                s = last;
            } else if (s != first) {
                s = s->prev;
            }
        }
    } else if (std::fabs(end_of(s) - t) <= h && end_of(s) - t < t - start_of(s)) {
        if (form > 0 && std::fabs(t - d[1]) <= h) {
            t = d[0];
            s = first;
        } else if (s != last && std::fabs(start_of(s->next) - t) <= h) {
            // The step forward needs the next spline to start at t as well; across a parameter gap
            // the evaluation stays at the end of s.
            s = s->next;
        }
    }
    curve->bs = s;
    const int result = og_evaluate(t, s, side, nder, out);
    if (result != 0) {
        return result;
    }
    const bool at_joint = side < 0 ? end_of(s) - t <= h : t - start_of(s) <= h;
    if (!at_joint) {
        return 0;
    }
    // The outer ends of an open curve have no neighbour, so they do not count as joints.
    if (form == 0 && ((side < 0 && s == last) || (side >= 0 && s == first))) {
        return 0;
    }
    return 1;
}

int og_curve_span_count(og_curve* curve) {
    int count = 0;
    og_spline* s = curve->bs0;
    for (int i = 0; s != nullptr && i < curve->nbs; ++i, s = s->next) {
        count += og_span_count(s);
    }
    return count;
}

// Returns the number of values written, 0 for a curve without splines, or -1 when out is null or a
// spline gives no breakpoints.
int og_curve_breakpoints(og_curve* curve, double* out) {
    if (out == nullptr) {
        return -1;
    }
    int total = 0;
    og_spline* s = curve->bs0;
    for (int i = 0; s != nullptr && i < curve->nbs; ++i, s = s->next) {
        const int count = og_breakpoints(s, out + total);
        if (count <= 0) {
            return -1;
        }
        // Advancing by one less lets the next spline overwrite the shared joint: counts of 3 and 4
        // give 6 values, not 7.
        total += count - 1;
    }
    return total != 0 ? total + 1 : 0;
}

og_curve* og_curve_split_at(og_curve* curve, double t) {
    return og_curve_split(curve, t);
}

// Splits the curve at the given parameters. Returns 0, or the complement of the failing value's
// index, so a failure at index 2 gives -3; splits made before it remain. A negative tol asks for a
// default: 5e-10 for a domain of length 5, and 1e-10 for any length up to 1.
int og_curve_insert_breaks(og_curve* curve, double tol, int n, const double* values) {
    if (curve == nullptr || curve->bs0 == nullptr || values == nullptr) {
        return n > 0 ? ~0 : 0;
    }
    if (tol < 0.0) {
        double d[2] = {0.0, 0.0};
        og_curve_domain_of(curve, d);
        tol = std::fmax(1.0, d[1] - d[0]) * 1e-10;
    }
    og_spline* current = curve->bs0;
    og_spline* last = last_of(curve);
    for (int k = 0; k < n; ++k) {
        const double v = values[k];
        // Walking back and then forward finds the spline for v whatever the order of the values,
        // though rising values need the fewest steps.
        while (current != curve->bs0 && start_of(current) >= v - tol) {
            current = current->prev;
        }
        while (current != last && end_of(current) <= v + tol) {
            current = current->next;
        }
        // Only a value strictly inside a spline by more than tol splits it. Existing joints,
        // repeated values and values outside the domain are therefore skipped, and no sliver is
        // created.
        if (v - tol > start_of(current) && v + tol < end_of(current)) {
            og_spline* left = og_spline_split(current, v);
            if (left == nullptr || left == current) {
                return ~k;
            }
            ++curve->nbs;
            // The split hands back the left part and current remains the right one, so bs0 must
            // move to the new part, while last stays correct even when it was the spline split.
            if (current == curve->bs0) {
                curve->bs0 = left;
            }
        }
    }
    curve->bs = curve->bs0;
    og_curve_invalidate_box(curve);
    return 0;
}

// Gives the curves a common domain and the same interior breaks, editing them in place. Returns 0,
// -1 for a null array, or the complement of the index of the curve that is unusable or could not
// be split.
int og_curves_make_compatible(int n, og_curve** curves) {
    if (n <= 0) {
        return 0;
    }
    if (curves == nullptr) {
        return -1;
    }
    int most = 0, total = 0;
    for (int i = 0; i < n; ++i) {
        if (curves[i] == nullptr || curves[i]->bs0 == nullptr || !has_domain(curves[i]->bs0)) {
            return ~i;
        }
        if (i > 0 && og_curve_form_cached(curves[i]) == -1) {
            og_curve_reparametrize(start_of(curves[i]->bs0), curves[i]);
        }
        most = curves[i]->nbs > most ? curves[i]->nbs : most;
        total += curves[i]->nbs;
    }
    double first[2], d[2];
    og_curve_domain_of(curves[0], first);
    double tol = std::fmax(1.0, first[1] - first[0]) * 1e-10;
    bool differ = false;
    for (int i = 1; i < n; ++i) {
        og_curve_domain_of(curves[i], d);
        differ = differ || std::fabs(d[0] - first[0]) > tol || std::fabs(d[1] - first[1]) > tol;
    }
    // One differing domain sends all curves, the first included, to [0, 1], so the tolerance is
    // reset for unit length.
    if (differ) {
        for (int i = 0; i < n; ++i) {
            og_curve_map_domain(curves[i], 0.0, 1.0);
        }
        tol = 1e-10;
    }
    if (most == 1 || n == 1) {
        return 0;
    }
    // Each curve has fewer interior breaks than splines, so the total number of splines is room
    // enough for the merged list.
    og_local_array<double, 64> merged(total), next(total), breaks(total);
    int count = interior_breaks(curves[n - 1], merged.get());
    for (int i = n - 2; i >= 0; --i) {
        const int k = interior_breaks(curves[i], breaks.get());
        count = og_knots_merge(tol, merged.get(), count, breaks.get(), k, next.get());
        for (int j = 0; j < count; ++j) {
            merged[j] = next[j];
        }
    }
    // Every curve receives the full list, and breaks it already has are skipped. Curves broken at
    // 0.5 and at 0.25 and 0.5 both end with three splines.
    for (int i = n - 1; i >= 0; --i) {
        if (og_curve_insert_breaks(curves[i], tol, count, merged.get()) != 0) {
            return ~i;
        }
    }
    return 0;
}

int og_curves_make_splines_compatible(int n, og_curve** curves) {
    const int compatible = og_curves_make_compatible(n, curves);
    if (compatible != 0 || n < 2) {
        return compatible;
    }
    double d[2];
    og_curve_domain_of(curves[0], d);
    const double tol = std::fmax(1.0, d[1] - d[0]) * 1e-10;
    // bs0 serves as a moving cursor in the loops below, so the true starts are kept here and put
    // back before returning.
    og_local_array<og_spline*, 16> starts(n);
    for (int i = 0; i < n; ++i) {
        starts[i] = curves[i]->bs0;
    }
    int result = 0;
    og_spline* S = curves[n - 1]->bs0;
    // The walk pairs splines by position, which works because the preceding step gave the curves
    // matching breaks.
    for (int pos = 0; pos < curves[n - 1]->nbs; ++pos, S = S->next) {
        for (int i = n - 2; i >= 0; --i) {
            if (og_spline_make_compatible(S, 0.5 * tol, curves[i]->bs0, 0.5 * tol) != 0) {
                // A pair that fails sets the result to 1 but does not stop the remaining pairs
                // from being tried.
                result = 1;
            }
            curves[i]->bs0 = curves[i]->bs0->next;
        }
        // The earlier matches are repeated against the refined spline so that all agree.
        for (int i = n - 3; i >= 0; --i) {
            if (og_spline_make_compatible(S, 0.5 * tol, curves[i]->bs0->prev, 0.5 * tol) != 0) {
                result = 1;
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        curves[i]->bs0 = starts[i];
        curves[i]->bs = starts[i];
        og_curve_invalidate_box(curves[i]);
    }
    return result;
}
