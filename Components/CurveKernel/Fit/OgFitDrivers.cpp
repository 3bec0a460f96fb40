/*
 * Drives the least-squares fitter through whole jobs: fitting a spline to points, tangents and
 * derivatives, and adding geometric conditions to a fit the caller already runs. The whole-job
 * functions create a fit on one spline, close or fix what must hold, prepare, add hard and soft
 * rows, solve and destroy the fit on every path after its creation. That order matters, because
 * fixing and ties decide which control values are unknowns before the system is built. The
 * condition functions only add rows, so their caller prepares before them and solves after them.
 * Fairing draws its parameters from the span sampler, which walks the non-empty knot spans.
 */
#include "CurveKernel/Fit/OgFitDrivers.h"

#include "CurveKernel/Objects/OgClass.h"
#include "CurveKernel/Spline/OgEval.h"
#include "CurveKernel/Fit/OgFit.h"
#include "CurveKernel/Fit/OgFitRows.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Fit/OgLsq.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Fit/OgPatch.h"
#include "CurveKernel/Projection/OgProject.h"
#include "CurveKernel/Spline/OgSpan.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

// A fairing weight at or below this switches its term off.
constexpr double FAIRING_OFF = 1e-20;
// The mean tie keeps its terms in local storage.
constexpr int MEAN_TIE_TERMS = 50;

// Status pointers are optional throughout: a null one discards the value.
void set_driver_status(int* status, int value) {
    if (status != nullptr) {
        *status = value;
    }
}

// Keeps the larger status, so that with non-negative statuses a later row that succeeds cannot
// hide an earlier one that failed.
int worse_driver_status(int a, int b) {
    return a > b ? a : b;
}

double fit_drivers_knot(const og_snode* p) {
    return *p->t;
}

// Equal neighbouring knots give a span of zero length, which would yield a zero step and repeated
// samples. The last node of the domain starts no span, even when further nodes follow it.
bool non_empty_span(const og_spline* s, const og_snode* p) {
    return p != s->noden && p->next != nullptr && fit_drivers_knot(p->next) > fit_drivers_knot(p);
}

// The first non-empty span at or after p, or null.
og_snode* span_from(const og_spline* s, og_snode* p) {
    for (; p != nullptr && p != s->noden; p = p->next) {
        if (non_empty_span(s, p)) {
            return p;
        }
    }
    return nullptr;
}

// Places the sampler on the first sample of a span cut into k equal parts. On the span [0, 1] with
// k = 4 the step is 0.25; mode 1 starts at 0.125, the middle of the first part, the other modes at
// 0. The span must be non-empty and k positive.
void start_span(og_span_sampler* it, og_snode* span) {
    it->span = span;
    it->index = 0;
    it->step = (fit_drivers_knot(span->next) - fit_drivers_knot(span)) / it->k;
    it->value = fit_drivers_knot(span) + (it->mode == 1 ? it->step / 2 : 0.0);
}

// Adds the fairing rows of the drivers: first and second derivative zero at the midpoint samples,
// weighted by the sub-interval length.
void add_fairing(og_fit* fit, og_spline* spline, int N, double w1, double w2) {
    int m = spline->m;
    int n = spline->n;
    // Each term is judged by its own weight, so one can be on while the other is off. The
    // second-derivative term also needs m above 1.
    bool first = w1 > FAIRING_OFF;
    bool second = w2 > FAIRING_OFF && m > 1;
    if (!first && !second) {
        return;
    }
    og_span_sampler it;
    // A spline that cannot be sampled gets no fairing rows, and the fit goes on without them.
    if (og_span_sampler_init(spline, m, &it, 1) != 0) {
        return;
    }
    // The factor N + 1 lets fairing grow with the number of data points, whose rows have weight 1
    // each, and keeps it above zero when N is 0. With N = 19, m = 2 and n = 5, scale1 is w1 * 1e-4
    // * 20 / 20 = w1 * 1e-4, and scale2 is half as much per unit of w2. The cast makes the whole
    // product floating point, so it cannot overflow an int.
    double scale1 = w1 * 1e-4 * (N + 1) / (static_cast<double>(m) * m * n);
    double scale2 = w2 * 1e-4 * (N + 1) / (static_cast<double>(m) * m * m * n);
    const int order1[1] = {1};
    const int order2[1] = {2};
    while (og_span_sampler_next(&it) != 0) {
        double t = it.value;
        if (first) {
            // The rows go to object 0, so this helper suits only fits whose first object is this
            // spline. The null right-hand side stands for zero.
            og_fit_soft_eval(fit, 1.0, nullptr, 0, &t, order1, scale1 * it.step);
        }
        if (second) {
            og_fit_soft_eval(fit, 1.0, nullptr, 0, &t, order2, scale2 * it.step);
        }
    }
}

// The foot of a perpendicular from the point onto the spline nearest to it: 0 when one was found.
int project_onto_spline(og_spline* spline, const double* point, double* t) {
    int status = 0;
    // Only the answer 1 counts as a foot found; t should not be used after any other.
    return og_spline_closest_point_from(spline, point, point, t, &status) == 1 ? 0 : 1;
}

// A clamped end's control point is the end point itself (times its weight when stored homogeneous).
void set_control_point(const og_patch* patch, int k, const double* P) {
    double* Pw = patch->points[k];
    // With homogeneous storage the weight sits after the coordinates and stays as it is: for
    // weight 2, the point (1, 3) is stored as (2, 6).
    og_vec_scale(patch->rat < 0 ? Pw[patch->dim] : 1.0, P, Pw, patch->dim);
    if (patch->source != nullptr) {
        // The control point has just been changed in place, so a box computed from the old one no
        // longer holds.
        og_invalidate_box(patch->source);
    }
}

bool is_spline(const og_fit* fit, int i) {
    void* object = og_fit_object(fit, i);
    return object != nullptr && og_object_class(object) == OG_SPLINE;
}

// The rows (v . D = rhs) perpendicular to dir in 2-D (one) or 3-D (two).
int perpendicular_rows(og_fit* fit, int i, const double* t, const double* dir, int order, const double* q,
                       bool soft, double w) {
    int dim = og_fit_dim(fit, i);
    double v[2][3];
    int rows = 1;
    if (dim == 2) {
        // A quarter turn of dir: (3, 4) gives (-4, 3), whose dot product with dir is 0. The row
        // vector keeps the length of dir; it is not normalised.
        v[0][0] = -dir[1];
        v[0][1] = dir[0];
    } else {
        double u[3];
        // In 3-D two directions perpendicular to dir are needed to pin a vector to its line. When
        // no frame can be built from dir, no row is added and the answer is 0.
        if (og_vec_frame(dir, u, v[0], v[1]) == 0) {
            return 0;
        }
        rows = 2;
    }
    const int orders[1] = {order};
    int result = 0;
    for (int r = 0; r < rows; ++r) {
        if (q != nullptr) {
            // The right-hand side is handed over just before the row it belongs to, so the two
            // calls must stay together. For a line through q = (1, 2) along (1, 0), v is (0, 1)
            // and the right-hand side 2, which demands y = 2. Without q the row demands v . D = 0.
            og_fit_add_rhs(fit, og_vec_dot(v[r], q, dim));
        }
        result = worse_driver_status(result, soft ? og_fit_soft_perp(fit, i, t, orders, v[r], w)
                                                  : og_fit_hard_perp(fit, i, t, orders, v[r]));
    }
    return result;
}

// Makes the first derivative at t parallel to dir by setting its perpendicular components to zero;
// its length and sense stay open. Each row mixes the coordinates of a point, hence the demand for
// coordinates mode. Status -1 is a wrong mode, -2 an object that is not a spline, -3 a dimension
// other than 2 or 3; otherwise it is the worst row status.
void tangent_direction(og_fit* fit, int i, const double* t, const double* dir, bool soft, double w,
                       int* status) {
    if (og_fit_mode(fit) != OG_FIT_COORDS) {
        set_driver_status(status, -1);
    } else if (!is_spline(fit, i)) {
        set_driver_status(status, -2);
    } else if (og_fit_dim(fit, i) != 2 && og_fit_dim(fit, i) != 3) {
        set_driver_status(status, -3);
    } else {
        set_driver_status(status, perpendicular_rows(fit, i, t, dir, 1, nullptr, soft, w));
    }
}

// Same rows as for a tangent direction, but on the position (order 0) and with q supplying the
// right-hand sides: the offset from q may have no component perpendicular to dir. The object need
// not be a spline here, so status -2 does not occur.
void point_on_line(og_fit* fit, int i, const double* t, const double* q, const double* dir, bool soft,
                   double w, int* status) {
    if (og_fit_mode(fit) != OG_FIT_COORDS) {
        set_driver_status(status, -1);
    } else if (og_fit_dim(fit, i) != 2 && og_fit_dim(fit, i) != 3) {
        set_driver_status(status, -3);
    } else {
        set_driver_status(status, perpendicular_rows(fit, i, t, dir, 0, q, soft, w));
    }
}

// A single row, n . x = n . q, is enough for a plane in whatever dimension the object has. Since n
// is used as given, its length scales both sides of the row alike.
void point_on_plane(og_fit* fit, int i, const double* t, const double* q, const double* n, bool soft,
                    double w, int* status) {
    if (og_fit_mode(fit) != OG_FIT_COORDS) {
        set_driver_status(status, -1);
        return;
    }
    const int orders[1] = {0};
    og_fit_add_rhs(fit, og_vec_dot(n, q, og_fit_dim(fit, i)));
    set_driver_status(
        status, soft ? og_fit_soft_perp(fit, i, t, orders, n, w) : og_fit_hard_perp(fit, i, t, orders, n));
}

// The current value of fit object i at params (orders 0).
bool object_value(og_fit* fit, int i, const double* params, double* out) {
    const int orders[OG_PATCH_MAX_DIRS] = {};
    int st = 0;
    // The index is checked first because it goes straight into the object array.
    return i >= 0 && i < fit->nobj && og_patch_eval(fit->objects[i], params, orders, out, &st) == 0;
}

}  // namespace

// Prepares the sampler without delivering a value; the first call of og_span_sampler_next does
// that. The sampler keeps a pointer to the spline, which must outlive it with its knots unchanged.
// The answer is -1 when an argument or an end node is null, or when every span is empty.
int og_span_sampler_init(og_spline* spline, int k, og_span_sampler* it, int mode) {
    if (spline == nullptr || it == nullptr || spline->node0 == nullptr || spline->noden == nullptr) {
        return -1;
    }
    og_snode* first = span_from(spline, spline->node0);
    if (first == nullptr) {
        return -1;
    }
    int m = spline->m;
    // k = 0 chooses the samples per span from the size of the spline, with integer division: m =
    // 3, n = 8 and 5 distinct spans give 10 / 5 + 1 = 3. A negative k asks for that many more than
    // m: k = -2 with m = 3 gives 5.
    if (k == 0) {
        int distinct = og_spline_distinct_spans(spline);
        k = (m + spline->n - 1) / (distinct > 0 ? distinct : 1) + 1;
    } else if (k < 0) {
        k = m - k;
    }
    it->mode = mode;
    // State -1 means that the first value is ready but not yet delivered, 0 that sampling is under
    // way, 1 that it is finished.
    it->state = -1;
    it->spline = spline;
    it->end = fit_drivers_knot(spline->noden);
    it->k = k;
    start_span(it, first);
    return 0;
}

// Leaves the next parameter in it->value. The answer is -1 for the first sample of a span, 1 for a
// further one and 0 at the end, so loops must test against 0 and not for a positive result. Once
// finished, it goes on answering 0.
int og_span_sampler_next(og_span_sampler* it) {
    if (it == nullptr || it->state == 1) {
        return 0;
    }
    if (it->state == -1) {
        it->state = 0;
        return -1;
    }
    const og_spline* s = it->spline;
    if (it->span == s->noden) {
        it->state = 1;  // the domain end was the last value
        return 0;
    }
    // The next value is reached by adding the step; each new span starts again from its own knot,
    // so rounding does not build up across spans.
    if (it->index + 1 < it->k) {
        ++it->index;
        it->value += it->step;
        return 1;
    }
    og_snode* next = span_from(s, it->span->next);
    if (next != nullptr) {
        start_span(it, next);
        return -1;
    }
    // Mode 2 adds the domain end as one last sample, taken from the stored knot and not from added
    // steps. Two spans with k = 2 thus give five values in mode 2 and four in the others. Moving
    // the span to the last node makes the next call finish.
    if (it->mode == 2) {
        it->span = s->noden;
        it->value = it->end;
        return 1;
    }
    it->state = 1;
    return 0;
}

// Fits the spline to N points at given parameters, with optional exact end points and end tangent
// directions. The answer is 0, or 1 for any failure. A null entry in points is skipped, though it
// still counts in N for the fairing scale.
int og_fit_spline_points(og_spline* spline, int N, const double* const* points, const double* params,
                         const double* P_start, const double* T_start, const double* P_end,
                         const double* T_end, double w1, double w2) {
    if (spline == nullptr || N < 0 || (N > 0 && (points == nullptr || params == nullptr))) {
        return 1;
    }
    bool clamped_start = og_spline_end_clamped(spline, 0) != 0;
    bool clamped_end = og_spline_end_clamped(spline, 1) != 0;
    bool periodic = og_spline_form_cached(spline) == 2;
    int st = 0;
    og_fit* fit = og_fit_new_one(spline, OG_FIT_COORDS, &st);
    if (fit == nullptr) {
        return 1;
    }
    // Only tangents count as end conditions here; given end points leave the flag set.
    fit->plain_ends = T_start == nullptr && T_end == nullptr ? 1 : 0;
    const og_patch* patch = fit->objects[0];
    int last = patch->ncp[0] - 1;
    double t0 = patch->knots[0][0];
    double t1 = patch->knots[0][patch->spans[0]];
    // At a clamped end the control point is the curve's end, so it is written directly and fixed,
    // which removes it from the unknowns and needs no row. An end that is not clamped depends on
    // several control points and gets a hard row after the preparation.
    if (P_start != nullptr && clamped_start) {
        set_control_point(patch, 0, P_start);
        const int first_point = 0;
        og_fit_fix_point(fit, 0, &first_point);
    }
    if (P_end != nullptr && clamped_end) {
        set_control_point(patch, last, P_end);
        og_fit_fix_point(fit, 0, &last);
    }
    bool failed = false;
    // Closing ties slots together, so it has to come before the unknowns are numbered.
    if (periodic) {
        og_fit_close_periodic(fit, 0, 0, &st);
        failed = st != 0;
    }
    if (!failed) {
        og_fit_prepare(fit, &st);
        if (P_start != nullptr && !clamped_start) {
            og_fit_hard_point(fit, P_start, 0, &t0);
        }
        // On a periodic spline both domain ends are the same curve point, so a second hard row
        // would repeat or contradict the first. P_start wins and P_end is ignored when both are
        // given; the tangents below follow the same rule.
        if (P_end != nullptr && !clamped_end && !(periodic && P_start != nullptr)) {
            og_fit_hard_point(fit, P_end, 0, &t1);
        }
        const int order1[1] = {1};
        if (T_start != nullptr && og_fit_hard_parallel(fit, 0, &t0, order1, T_start) != 0) {
            failed = true;
        }
        if (!failed && T_end != nullptr && !(periodic && T_start != nullptr) &&
            og_fit_hard_parallel(fit, 0, &t1, order1, T_end) != 0) {
            failed = true;
        }
    }
    if (!failed) {
        add_fairing(fit, spline, N, w1, w2);
        for (int i = 0; i < N; ++i) {
            if (points[i] != nullptr) {
                og_fit_soft_point(fit, points[i], 0, &params[i], 1.0);
            }
        }
        og_fit_solve(fit, &st);
        failed = st != 0;
    }
    og_fit_destroy(&fit, nullptr);
    return failed ? 1 : 0;
}

// Fits with soft data at params and exact data at hard_params; each data array, and each entry in
// it, may be null. The answer is 0 on success, 1 for bad arguments, a failed creation or
// preparation or a refused hard point, 2 for a hard tangent, 3 for a hard derivative, 4 when a
// periodic spline cannot be closed, 10 when there is no room for a hard row, and negative when the
// solve fails.
int og_spline_fit_general(og_spline* spline, int N, const double* const* points,
                          const double* const* tangents, const double* const* derivs, const double* params,
                          int M, const double* const* hard_points, const double* const* hard_tangents,
                          const double* const* hard_derivs, const double* hard_params, double w1, double w2) {
    if (spline == nullptr || N < 0 || M < 0 || (N > 0 && params == nullptr) ||
        (M > 0 && hard_params == nullptr)) {
        return 1;
    }
    int st = 0;
    og_fit* fit = og_fit_new_one(spline, OG_FIT_COORDS, &st);
    if (fit == nullptr) {
        return 1;
    }
    // The arrays themselves decide, not their entries: an array holding only nulls still clears
    // the flag.
    fit->plain_ends =
        tangents == nullptr && derivs == nullptr && hard_tangents == nullptr && hard_derivs == nullptr;
    int result = 0;
    if (og_spline_form_cached(spline) == 2) {
        og_fit_close_periodic(fit, 0, 0, &st);
        if (st != 0) {
            result = 4;
        }
    }
    if (result == 0) {
        og_fit_prepare(fit, &st);
        if (st != 0) {
            result = 1;
        }
    }
    const int order0[1] = {0};
    const int order1[1] = {1};
    for (int i = 0; i < N && result == 0; ++i) {
        const double* t = &params[i];
        if (points != nullptr && points[i] != nullptr) {
            og_fit_soft_point(fit, points[i], 0, t, 1.0);
        }
        if (tangents != nullptr && tangents[i] != nullptr) {
            // A tangent sets only the direction of the first derivative, while an entry of derivs
            // sets the full vector, length included.
            og_fit_soft_parallel(fit, 0, t, order1, tangents[i], 1.0);
        }
        if (derivs != nullptr && derivs[i] != nullptr) {
            og_fit_soft_eval(fit, 1.0, derivs[i], 0, t, order1, 1.0);
        }
    }
    // A hard row refused for lack of room is 10; any other failure names the kind of datum.
    auto hard = [&](int status, int code) {
        // The first failure is kept; the result == 0 tests then stop all further rows and the
        // solve.
        if (status != 0 && result == 0) {
            result = status == OG_ROW_NO_ROOM ? 10 : code;
        }
    };
    for (int i = 0; i < M && result == 0; ++i) {
        const double* t = &hard_params[i];
        if (hard_points != nullptr && hard_points[i] != nullptr) {
            hard(og_fit_hard_eval(fit, 1.0, hard_points[i], 0, t, order0), 1);
        }
        if (hard_derivs != nullptr && hard_derivs[i] != nullptr && result == 0) {
            hard(og_fit_hard_eval(fit, 1.0, hard_derivs[i], 0, t, order1), 3);
        }
        if (hard_tangents != nullptr && hard_tangents[i] != nullptr && result == 0) {
            hard(og_fit_hard_parallel(fit, 0, t, order1, hard_tangents[i]), 2);
        }
    }
    if (result == 0) {
        add_fairing(fit, spline, N, w1, w2);
        og_fit_solve(fit, &st);
        // The solver's status is negated to keep it apart from the positive codes above: its 1
        // comes back as -1.
        result = -st;
    }
    og_fit_destroy(&fit, nullptr);
    return result;
}

// The general fit without tangents, soft or hard, so result 2 cannot occur.
int og_spline_fit_simple(og_spline* spline, int N, const double* const* points, const double* const* derivs,
                         const double* params, int M, const double* const* hard_points,
                         const double* const* hard_derivs, const double* hard_params, double w1, double w2) {
    return og_spline_fit_general(spline, N, points, nullptr, derivs, params, M, hard_points, nullptr,
                                 hard_derivs, hard_params, w1, w2);
}

// The rows lie one after another in a single block, with a separate array of row pointers: for 3
// rows of 2, m[2] is block + 4. No columns still allocates one double per row, so that the block
// is never empty. Null for rows <= 0 or cols < 0.
double** og_alloc_matrix(int rows, int cols) {
    if (rows <= 0 || cols < 0) {
        return nullptr;
    }
    auto** m = static_cast<double**>(og_alloc(sizeof(double*) * static_cast<size_t>(rows)));
    double* block = static_cast<double*>(
        og_alloc(sizeof(double) * static_cast<size_t>(rows) * static_cast<size_t>(cols > 0 ? cols : 1)));
    for (int r = 0; r < rows; ++r) {
        m[r] = block + static_cast<size_t>(r) * cols;
    }
    return m;
}

// The sizes are computed again from rows and cols, so both must be those given to og_alloc_matrix.
// The block is reached through the first row pointer, so the rows must not have been reordered,
// and it has to be released before the pointer array.
void og_free_matrix(double*** m, int rows, int cols) {
    if (m == nullptr || *m == nullptr || rows <= 0) {
        return;
    }
    double* block = (*m)[0];
    og_release_ptr(&block,
                   sizeof(double) * static_cast<size_t>(rows) * static_cast<size_t>(cols > 0 ? cols : 1));
    og_release_ptr(m, sizeof(double*) * static_cast<size_t>(rows));
}

// Takes count parameters on S1 and pairs each with the parameter of its perpendicular foot on S2.
// Samples without a foot are left out, so n may be less than count; with none at all the answer is
// still 0 and pairs is null. The caller owns the result and frees it with og_free_matrix, using n
// rows and 2 columns.
int og_spline_projection_samples(og_spline* S1, og_spline* S2, int count, double*** pairs, int* n) {
    if (pairs != nullptr) {
        *pairs = nullptr;
    }
    if (n != nullptr) {
        *n = 0;
    }
    if (S1 == nullptr || S2 == nullptr || pairs == nullptr || n == nullptr || count < 1) {
        return -1;
    }
    double domain[2];
    if (og_spline_domain(S1, domain) != 0) {
        return -1;
    }
    og_work_array found(2 * count);
    og_work_array point(S1->dim);
    int k = 0;
    for (int i = 0; i < count; ++i) {
        // Both domain ends are included: [0, 2] with count 5 gives 0, 0.5, 1, 1.5, 2. A single
        // sample is taken at the start, which avoids dividing by zero.
        double t = count == 1 ? domain[0] : domain[0] + (domain[1] - domain[0]) * i / (count - 1);
        double u = 0.0;
        if (og_spline_pos(t, S1, point.get()) >= 0 && project_onto_spline(S2, point.get(), &u) == 0) {
            // Hits are packed at the front as (t, u) pairs; the array has room for the case that
            // every sample hits.
            found[2 * k] = t;
            found[2 * k + 1] = u;
            ++k;
        }
    }
    if (k > 0) {
        *pairs = og_alloc_matrix(k, 2);
        for (int r = 0; r < k; ++r) {
            (*pairs)[r][0] = found[2 * r];
            (*pairs)[r][1] = found[2 * r + 1];
        }
    }
    *n = k;
    return 0;
}

void og_fit_tangent_direction_hard(og_fit* fit, int i, const double* t, const double* dir, int* status) {
    tangent_direction(fit, i, t, dir, false, 0.0, status);
}

void og_fit_tangent_direction_soft(og_fit* fit, int i, const double* t, const double* dir, double w,
                                   int* status) {
    tangent_direction(fit, i, t, dir, true, w, status);
}

// Adds one hard row in 2-D and two in 3-D.
void og_fit_point_on_line_hard(og_fit* fit, int i, const double* t, const double* q, const double* dir,
                               int* status) {
    point_on_line(fit, i, t, q, dir, false, 0.0, status);
}

void og_fit_point_on_line_soft(og_fit* fit, int i, const double* t, const double* q, const double* dir,
                               double w, int* status) {
    point_on_line(fit, i, t, q, dir, true, w, status);
}

void og_fit_point_on_plane_hard(og_fit* fit, int i, const double* t, const double* q, const double* n,
                                int* status) {
    point_on_plane(fit, i, t, q, n, false, 0.0, status);
}

void og_fit_point_on_plane_soft(og_fit* fit, int i, const double* t, const double* q, const double* n,
                                double w, int* status) {
    point_on_plane(fit, i, t, q, n, true, w, status);
}

// Pulls the second derivative of spline i towards zero at midpoint samples, with the automatic
// number per span. Unlike the fairing of the whole-job fits, each row has the same weight w / m,
// whatever the length of its span. Status 1 means that the object is not a spline; a spline that
// cannot be sampled adds nothing and gives 0.
void og_fit_soft_fairing(og_fit* fit, int i, double w, int* status) {
    if (!is_spline(fit, i)) {
        set_driver_status(status, 1);
        return;
    }
    auto* spline = static_cast<og_spline*>(og_fit_object(fit, i));
    og_span_sampler it;
    int result = 0;
    const int order2[1] = {2};
    if (og_span_sampler_init(spline, 0, &it, 1) == 0) {
        while (og_span_sampler_next(&it) != 0) {
            double t = it.value;
            result = worse_driver_status(result,
                                         og_fit_soft_eval(fit, 1.0, nullptr, i, &t, order2, w / spline->m));
        }
    }
    set_driver_status(status, result);
}

void og_fit_tie_to_surface(og_fit* fit, int i, double t, int j, const double* uv, const double* w,
                           int* status) {
    og_fit_tie_to_mean(fit, i, 1, t, j, uv, w, status);
}

void og_fit_tie_to_mean(og_fit* fit, int i, int count, double t, int j, const double* uv_list,
                        const double* w, int* status) {
    // Each mean point needs a term besides the one for t, so at most 49 points fit into the local
    // arrays.
    if (og_fit_mode(fit) != OG_FIT_COORDS || count < 1 || count + 1 > MEAN_TIE_TERMS || fit->nobj < 2) {
        set_driver_status(status, -1);
        return;
    }
    int dim = og_fit_dim(fit, 0);
    og_work_array target(dim);
    og_work_array value(dim);
    // Evaluation comes before any row is added, so a failure here or in the loop leaves the system
    // as it was.
    if (!object_value(fit, i, &t, target.get())) {
        set_driver_status(status, -1);
        return;
    }
    double coefs[MEAN_TIE_TERMS];
    int objs[MEAN_TIE_TERMS];
    const double* params[MEAN_TIE_TERMS];
    const int* orders[MEAN_TIE_TERMS];
    const int zero[OG_PATCH_MAX_DIRS] = {};
    coefs[0] = 1.0 / count;
    objs[0] = 0;
    params[0] = &t;
    orders[0] = zero;
    for (int k = 0; k < count; ++k) {
        const double* uv = uv_list + 2 * k;
        if (!object_value(fit, j, uv, value.get())) {
            set_driver_status(status, -1);
            return;
        }
        og_vec_sub_scaled_in_place(1.0 / count, value.get(), target.get(), dim);
        coefs[k + 1] = -1.0 / count;
        objs[k + 1] = 1;
        // The term arrays hold pointers to t and into uv_list, not copies; both stay valid until
        // the row call below.
        params[k + 1] = uv;
        orders[k + 1] = zero;
    }
    int n = count + 1;
    // A null w asks for an exact condition, otherwise *w is the weight of a soft one.
    set_driver_status(status,
                      w == nullptr
                          ? og_fit_hard_combination(fit, n, coefs, objs, params, orders, target.get())
                          : og_fit_soft_combination(fit, n, coefs, objs, params, orders, target.get(), *w));
}

void og_fit_surface_closure(og_fit* fit, int i, int* status) {
    (void)fit;
    (void)i;
    set_driver_status(status, 1);
}
