/*
 * Gives callers flat entries that check their arguments and answer with codes: building and
 * copying splines, evaluating curves, measuring length to a point and reading end points. The
 * evaluation entries go through evaluate, which supplies scratch rows for orders not asked for;
 * the end-point entries share terminal_point, which picks the call by the object's class.
 * og_spline_from_data hands back a spline only when its input passed, and frees the half-built one
 * otherwise. og_program_calls_builtin gathers some of these entries and other kernel functions
 * into one table.
 */
#include "CurveKernel/Objects/OgProgramApi.h"

#include <cmath>
#include <cstring>

#include "CurveKernel/Objects/OgClass.h"
#include "CurveKernel/Objects/OgConvert.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Curve/OgCurveBuild.h"
#include "CurveKernel/Objects/OgCurveList.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Length/OgLength.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Projection/OgProject.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineBuild.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Spline/OgSplineNodes.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

constexpr double kProgramApiPointTol = 1e-6;

void program_api_set_status(int* status, int value) {
    if (status != nullptr) {
        *status = value;
    }
}

// Shares or gives values to the knots of the list from its leftmost node; false for a domain of 1e-10
// or less, a decreasing knot or a run longer than the degree.
bool fill_knots(og_spline* s, const double* knots) {
    const og_spline_edit_scope edit(s);
    const int m = s->m, n = s->n;
    // A spline of degree m with n spans stores n + 2m - 1 knots, and its domain runs between
    // indices m - 1 and m + n - 1. For m = 3, n = 2 that is 7 knots with the domain from knots[2]
    // to knots[4]. The test below is a negated comparison so that a NaN end fails too.
    const double L = knots[m + n - 1] - knots[m - 1];
    if (!(L > 1e-10)) {
        return false;
    }
    // Relative only above length 1: a domain of 50 gives 5e-9, one of 0.5 stays at 1e-10.
    const double tol = L > 1.0 ? 1e-10 * L : 1e-10;
    int run = 0;
    int i = 0;
    for (og_snode* p = og_spline_first_node(s); p != nullptr && i < n + 2 * m - 1; p = p->next, ++i) {
        const double v = knots[i];
        if (!std::isfinite(v)) {
            return false;
        }
        if (p->prev != nullptr && p->prev->t != nullptr) {
            // The comparison is with the stored value of the run, not the previous array entry, so
            // small steps cannot add up and drift along a run.
            const double current = *p->prev->t;
            if (!(v >= current - tol)) {
                return false;
            }
            if (v <= current + tol) {
                // The first knot of a run counts as 1, so with m = 3 three equal knots pass and
                // the fourth fails.
                if (++run > m) {
                    return false;
                }
                og_snode_share_knot(p, p->prev);
                continue;
            }
        }
        og_snode_new_knot(p, v);
        run = 1;
    }
    return true;
}

// Evaluates orders 0..k at t; the orders the caller does not ask for go to scratch rows of the
// object's own dimension: 0, or -1.
int evaluate(og_curve* curve, double t, int k, double* point, double* d1, double* d2) {
    const int dim = og_dimension(curve);
    if (dim < 1) {
        return -1;
    }
    // og_evaluate gets a row for each order, so the missing ones point into scratch: row i starts
    // at i * dim, and its contents are dropped on return.
    og_work_array scratch(3 * dim);
    double* given[3] = {point, d1, d2};
    double* out[3];
    for (int i = 0; i < 3; ++i) {
        out[i] = given[i] != nullptr ? given[i] : scratch.get() + i * dim;
    }
    return og_evaluate(t, curve, 1, k, out) < 0 ? -1 : 0;
}

int single_order(og_curve* curve, double t, int k, double* out) {
    if (out == nullptr) {
        return -1;
    }
    if (curve == nullptr) {
        return -2;
    }
    double* rows[3] = {nullptr, nullptr, nullptr};
    rows[k] = out;
    return evaluate(curve, t, k, rows[0], rows[1], rows[2]) == 0 ? 0 : -3;
}

// The end point of a spline or curve; false for another class.
bool terminal_point(void* object, int at_end, double* point) {
    switch (og_object_class(object)) {
    case OG_SPLINE:
        og_spline_end_point(static_cast<og_spline*>(object), at_end, point);
        return true;
    case OG_CURVE:
        og_curve_terminal_point(static_cast<og_curve*>(object), at_end, point);
        return true;
    default:
        return false;
    }
}

}  // namespace

og_spline* og_spline_from_data(int m, int n, const double* knots, int stride, const double* points, int dim,
                               int rational, int* status) {
    if (m < 1 || n < 1) {
        program_api_set_status(status, m < 1 ? -1 : -2);
        return nullptr;
    }
    if (dim < 1) {
        program_api_set_status(status, -4);
        return nullptr;
    }
    const int rat = rational != 0 ? 1 : 0;
    og_spline* s = og_spline_new_knots(dim, nullptr, nullptr, 0, m, n, rat, 0, knots == nullptr ? 1 : 0);
    if (knots != nullptr && !fill_knots(s, knots)) {
        og_free(&s);
        program_api_set_status(status, -3);
        return nullptr;
    }
    const int width = dim + rat;
    // A planar rational spline has width 3: packed, point 2 starts at points[6]; with a stride of
    // 4 it starts at points[8]. The weight comes last, and the coordinates are copied as given,
    // not multiplied by it.
    const int step = stride > 0 ? stride : width;
    int i = 0;
    for (og_snode* p = s->node0; p != nullptr; p = p->next, ++i) {
        if (points != nullptr) {
            std::memcpy(p->Pw, points + static_cast<long>(i) * step,
                        sizeof(double) * static_cast<size_t>(width));
            if (og_vec_is_finite(p->Pw, width) == 0) {
                og_free(&s);
                program_api_set_status(status, -5);
                return nullptr;
            }
        } else {
            og_vec_zero(p->Pw, width);
            p->Pw[0] = i;
            if (rat != 0) {
                p->Pw[dim] = 1.0;
            }
        }
    }
    s->node = s->node0;
    program_api_set_status(status, 0);
    return s;
}

og_spline* og_copy_spline(og_spline* spline, og_spline* next, og_spline* prev) {
    if (spline == nullptr) {
        return nullptr;
    }
    if (spline->form == -2) {
        og_spline_form_compute(spline);
    }
    og_spline* copy = og_spline_copy(spline);
    if (copy == nullptr || (next == nullptr && prev == nullptr)) {
        return copy;
    }
    // The copy is alone; it goes between prev and next, before next or after prev.
    if (next == nullptr) {
        // With the ring A, B and prev = A this picks B, giving A, copy, B. A lone A is its own
        // next, which gives a ring of two. When both are given they are taken to be neighbours
        // already.
        next = prev->next;
    } else if (prev == nullptr) {
        prev = next->prev;
    }
    copy->next = next;
    copy->prev = prev;
    next->prev = copy;
    prev->next = copy;
    return copy;
}

int og_curve_is_closed(og_curve* curve) {
    if (curve == nullptr || curve->bs0 == nullptr || curve->dim < 1) {
        return 0;
    }
    og_work_array a(2 * curve->dim);
    og_vec_zero(a.get(), 2 * curve->dim);
    og_curve_terminal_point(curve, 0, a.get());
    og_curve_terminal_point(curve, 1, a.get() + curve->dim);
    // Squared distances are compared, so 1e-12 stands for a gap of 1e-6.
    return og_vec_dist2(a.get(), a.get() + curve->dim, curve->dim) <= 1e-12 ? 1 : 0;
}

int og_curve_eval_point(og_curve* curve, double t, double* point) {
    return single_order(curve, t, 0, point);
}

int og_curve_eval_tangent(og_curve* curve, double t, double* derivative) {
    return single_order(curve, t, 1, derivative);
}

int og_curve_eval_second(og_curve* curve, double t, double* second) {
    return single_order(curve, t, 2, second);
}

int og_curve_eval_d2(og_curve* curve, double t, double* point, double* derivative, double* second) {
    if (point == nullptr || derivative == nullptr || second == nullptr) {
        return -1;
    }
    if (curve == nullptr) {
        return -2;
    }
    if (evaluate(curve, t, 2, point, derivative, second) == 0) {
        return 0;
    }
    // Which order failed: the lower ones again on their own.
    if (evaluate(curve, t, 0, point, nullptr, nullptr) != 0) {
        return -3;
    }
    // The full evaluation has already failed, so if the point and the first derivative succeed on
    // their own, the second derivative is the one that failed.
    return evaluate(curve, t, 1, point, derivative, nullptr) != 0 ? -4 : -5;
}

// A given *t wins and point is then ignored. Otherwise the start, the end and last the
// closest-point search are tried in turn, the first two needing no search.
int og_curve_length_to_point(void* object, const double* point, double* t, double* length) {
    if (length == nullptr) {
        return -1;
    }
    *length = 0.0;
    if (object == nullptr) {
        return -2;
    }
    og_curve* temporary = nullptr;
    og_curve* curve = nullptr;
    if (og_object_class(object) == OG_CURVE) {
        curve = static_cast<og_curve*>(object);
    } else {
        if (og_object_to_curve(object, &temporary) != 0 || temporary == nullptr) {
            return -3;
        }
        curve = temporary;
    }
    // From here on outcomes are collected in result instead of returned early, so that each path
    // reaches the release of the temporary curve.
    int result = 0;
    double x = 0.0;
    bool measure = true;
    if (t != nullptr) {
        x = *t;
    } else if (point == nullptr || curve->dim < 1) {
        result = -4;
        measure = false;
    } else {
        og_work_array end(curve->dim);
        og_vec_zero(end.get(), curve->dim);
        og_curve_terminal_point(curve, 0, end.get());
        // The start is tried first, so on a closed curve a point at the seam gives length 0 and
        // not the full length.
        if (og_vec_dist(point, end.get(), curve->dim) <= kProgramApiPointTol) {
            measure = false;
        } else {
            og_vec_zero(end.get(), curve->dim);
            og_curve_terminal_point(curve, 1, end.get());
            if (og_vec_dist(point, end.get(), curve->dim) <= kProgramApiPointTol) {
                int count = 0;
                *length = og_curve_length(curve, kProgramApiPointTol, &count);
                result = count != 0 ? -5 : 0;
                measure = false;
            } else {
                int status = 0;
                if (og_curve_closest_point(curve, point, &x, &status) != 1) {
                    result = -4;
                    measure = false;
                }
            }
        }
    }
    if (measure) {
        int flag = 0;
        *length = og_curve_length_to_param(curve, x, kProgramApiPointTol, &flag);
        result = flag != 0 ? -6 : 0;
    }
    if (temporary != nullptr) {
        og_free(&temporary);
    }
    return result;
}

int og_start_point(void* object, double* point) {
    if (point == nullptr) {
        return -1;
    }
    return object != nullptr && terminal_point(object, 0, point) ? 0 : -2;
}

int og_end_point(void* object, double* point) {
    if (object == nullptr) {
        return -1;
    }
    // The class is settled before point is looked at, so a wrong class with no point answers -2,
    // not -3. After this test terminal_point cannot answer false, which is why its result is not
    // used below.
    if (og_object_class(object) != OG_SPLINE && og_object_class(object) != OG_CURVE) {
        return -2;
    }
    if (point == nullptr) {
        return -3;
    }
    terminal_point(object, 1, point);
    return 0;
}

const og_program_calls& og_program_calls_builtin() {
    // Filled by position, so the order must be that of the members of og_program_calls. No two
    // members have the same type, so two swapped entries do not compile. The table is built once,
    // and later calls return the same one.
    static const og_program_calls calls = {
        og_free,
        og_curve_is_closed,
        og_curve_from_spline,
        og_curve_length,
        og_curve_eval_tangent,
        og_curve_length_to_point,
        og_curve_point_at_length,
        og_curve_copy,
        og_copy_spline,
        og_spline_length,
        og_spline_point_at_length,
        og_curve_point_after,
        og_curve_point_at_length_stepped,
    };
    return calls;
}
