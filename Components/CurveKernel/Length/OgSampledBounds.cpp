/*
 * Estimates boxes and chord flatness by sampling an interval at doubling interval counts. One
 * function samples a single level, and a driver runs it up to five times on the same box, using
 * the growth each level reports to decide when to stop and how far to widen. The levels must run
 * from one interval upwards, because the first starts the box and the later ones add just the
 * points in between. The procedural functions prefer the callback of the definition attached to
 * the spline and fall back on the driver, with the two chord samplers supplying one value per
 * parameter for the deviation.
 */
#include "CurveKernel/Length/OgSampledBounds.h"

#include <cmath>

#include "CurveKernel/Objects/OgAttachment.h"
#include "CurveKernel/Objects/OgBox.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

// The deviation's defaults: the angle is sampled to 0.001 and stops once the smallest squared sine is
// below 0.75; the squared distance is sampled to 1e-12.
constexpr double kAngleTol = 0.001;
constexpr double kAngleStop = 0.75;
constexpr double kDistanceTol = 1e-12;
constexpr double kBoxTol = 1e-6;
constexpr double kShortChord = 1e-6;
constexpr double kDegenerateChord2 = 1e-12;

// A callback's result passes through unchanged and the callers drop the sample unless it is 0.
// Without a callback, a negative og_point_at result is the one failure, so positive codes still
// count as a point.
int sample(void* object, double x, og_sampler sampler, void* data, double* out) {
    return sampler != nullptr ? sampler(object, x, data, out) : (og_point_at(x, object, out) < 0 ? -1 : 0);
}

bool beyond_limits(const og_box* box, int n, const og_sample_limits* limits) {
    if (limits == nullptr) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        // The comparisons are strict, so a box that just touches a limit goes on. A null flag or
        // bound array switches that side off for every coordinate.
        if (limits->check_min != nullptr && limits->check_min[i] != 0 && limits->lower != nullptr &&
            box->min[i] < limits->lower[i]) {
            return true;
        }
        if (limits->check_max != nullptr && limits->check_max[i] != 0 && limits->upper != nullptr &&
            box->max[i] > limits->upper[i]) {
            return true;
        }
    }
    return false;
}

void widen(og_box* box, int n, double margin) {
    for (int i = 0; i < n; ++i) {
        box->min[i] -= margin;
        box->max[i] += margin;
    }
}

double max3(double a, double b, double c) {
    double m = a > b ? a : b;
    return m > c ? m : c;
}

og_procedural* definition_of(const og_spline* spline) {
    return spline != nullptr ? static_cast<og_procedural*>(og_find_attachment(spline->data, OG_ATTACH_PROCEDURAL))
                             : nullptr;
}

}  // namespace

int og_sample_box(void* object, double a, double b, int c, int n, og_sampler sampler, void* data, og_box* box,
                  double* growth, int limits_on, const og_sample_limits* limits) {
    if (box == nullptr || n <= 0) {
        return -1;
    }
    const og_sample_limits* active = limits_on != 0 ? limits : nullptr;
    // One allocation holds three runs of n doubles: the current sample, then the box's min and max
    // as they were before this level.
    og_work_array work(3 * n);
    double* value = work.get();
    double* before_min = value + n;
    double* before_max = before_min + n;
    if (growth != nullptr) {
        *growth = 0.0;
    }
    if (c <= 1) {
        const double xs[2] = {a, b};
        bool have = false;
        for (double x : xs) {
            if (sample(object, x, sampler, data, value) != 0) {
                continue;
            }
            // Passing null as the old box makes the first sample that succeeds start a new one, so
            // whatever the box held before is not merged in. If the sample at a fails, the one at
            // b starts it.
            og_box_add_point(have ? box : nullptr, value, box, n);
            have = true;
            if (beyond_limits(box, n, active)) {
                return 1;
            }
        }
        return 0;
    }
    og_vec_copy(box->min, before_min, n);
    og_vec_copy(box->max, before_max, n);
    int result = 0;
    // Even i would repeat points of the previous level. With c = 8 the samples lie at 1/8, 3/8,
    // 5/8 and 7/8 of the interval, since 2/8, 4/8 and 6/8 were taken at c = 4 and c = 2. The box
    // must therefore already hold the coarser levels.
    for (int i = 1; i < c; i += 2) {
        if (sample(object, a + (b - a) * i / c, sampler, data, value) != 0) {
            continue;
        }
        og_box_add_point(box, value, box, n);
        if (beyond_limits(box, n, active)) {
            result = 1;
            break;
        }
    }
    if (growth != nullptr) {
        double g = 0.0;
        for (int i = 0; i < n; ++i) {
            g = max3(g, before_min[i] - box->min[i], box->max[i] - before_max[i]);
        }
        *growth = g;
    }
    return result;
}

int og_sampled_box(void* object, double a, double b, int n, og_sampler sampler, void* data, double tol, og_box* box,
                   int limits_on, const og_sample_limits* limits) {
    if (box == nullptr || n <= 0) {
        return -1;
    }
    double g[5] = {};  // growths of the calls with 1, 2, 4, 8 and 16 intervals
    // Three levels, five points in all, run before any convergence test, so a curve whose first
    // midpoint happens not to move the box is not accepted too early. A stop by a limit returns
    // the box without a margin.
    for (int k = 0; k < 3; ++k) {
        if (og_sample_box(object, a, b, 1 << k, n, sampler, data, box, &g[k], limits_on, limits) != 0) {
            return 1;
        }
    }
    for (int k = 3; k < 5; ++k) {
        if (og_sample_box(object, a, b, 1 << k, n, sampler, data, box, &g[k], limits_on, limits) != 0) {
            return 1;
        }
        // Two successive levels must both be quiet, the newer one to half the tolerance. With tol
        // = 1e-6, g[2] = 8e-7 and g[3] = 3e-7 it stops at 8 intervals and widens by 8e-7; the tol
        // / 10 term keeps a small margin even when nothing grew.
        if (g[k - 1] <= tol && g[k] <= tol / 2) {
            widen(box, n, max3(g[k], g[k - 1], tol / 10));
            return 0;
        }
    }
    // Still growing after 17 samples, so the margin is ten times the largest recent growth, and at
    // least ten times tol. The 0.0 keeps a negative tol from shrinking the box.
    widen(box, n, 10.0 * max3(max3(g[2], g[3], g[4]), tol, 0.0));
    return 0;
}

int og_procedural_box(og_spline* spline, int one_span, og_box* box) {
    og_procedural* definition = definition_of(spline);
    if (definition == nullptr) {
        return 1;
    }
    if (definition->ops != nullptr && definition->ops->bounds_fn != nullptr) {
        return definition->ops->bounds_fn(spline, one_span, box);
    }
    og_snode* start = one_span != 0 ? spline->node : spline->node0;
    const og_snode* end = spline->noden;
    // Two nodes may share one knot through the same pointer, so the pointers are compared as well
    // as the values. An empty first span is refused here, while empty spans further on are merely
    // skipped by the b > a test below.
    if (box == nullptr || start == nullptr || end == nullptr || end->t == nullptr || start->t == nullptr ||
        start->next == nullptr || start->next->t == nullptr || start->next->t == start->t ||
        *start->next->t <= *start->t || *start->t >= *end->t) {
        return 1;
    }
    const int dim = spline->dim;
    og_work_array corners(2 * dim);
    og_box span{corners.get(), corners.get() + dim};
    bool have = false;
    for (og_snode* p = start; p != end && p->next != nullptr && p->next->t != nullptr; p = p->next) {
        double a = *p->t, b = *p->next->t;
        if (b > a) {
            og_sampled_box(spline, a, b, dim, nullptr, nullptr, kBoxTol, &span, 0, nullptr);
            if (have) {
                // The caller's box is overwritten by the first non-empty span and joined with the
                // later ones, so it needs no initial value.
                og_box_union(box, &span, box, dim);
            } else {
                og_box_copy(&span, box, dim);
                have = true;
            }
        }
        if (one_span != 0) {
            break;
        }
    }
    return 0;
}

int og_procedural_deviation(og_spline* spline, double a, double b, og_chord_record* chord) {
    og_procedural* definition = definition_of(spline);
    if (definition == nullptr) {
        return 1;
    }
    if (definition->ops != nullptr && definition->ops->deviation_fn != nullptr) {
        return definition->ops->deviation_fn(spline, a, b, chord);
    }
    const int dim = spline->dim;
    double domain[2];
    // S, E and the chord direction have room for three coordinates, hence the bound on dim.
    if (chord == nullptr || dim < 1 || dim > 3 || og_spline_domain(spline, domain) != 0) {
        return -1;
    }
    a = og_clamp(a, domain[0], domain[1]);
    b = og_clamp(b, domain[0], domain[1]);
    double S[3] = {}, E[3] = {};
    if (og_point_at(a, spline, S) < 0 || og_point_at(b, spline, E) < 0) {
        return -1;
    }
    if (chord->start != nullptr) {
        og_vec_copy(S, chord->start, dim);
    }
    double L = og_vec_dist(S, E, dim);
    chord->length = L;
    og_vec_zero(chord->direction, 3);
    // A chord shorter than 1e-6 has no reliable direction, so the x axis stands in and the
    // direction remains a unit vector, as the angle sampler's formula needs.
    if (L < kShortChord) {
        chord->direction[0] = 1.0;
    } else {
        for (int i = 0; i < dim; ++i) {
            chord->direction[i] = (E[i] - S[i]) / L;
        }
    }
    double lo = 0.0, hi = 0.0;
    // The one-coordinate box points at lo and hi, so each sampling run leaves its result directly
    // in them.
    og_box value{&lo, &hi};
    const int check_min = 1, check_max = 0;
    const double lower = kAngleStop, upper = 0.0;
    const og_sample_limits stop = {&check_min, &check_max, &lower, &upper};
    og_sampled_box(spline, a, b, 1, og_chord_angle_sin_sq, chord->direction, kAngleTol, &value, 1, &stop);
    chord->max_sin2 = hi;
    const double* ends[2] = {S, E};
    og_sampled_box(spline, a, b, 1, og_chord_distance_sq, ends, kDistanceTol, &value, 0, nullptr);
    // hi includes the sampling margin: with every squared distance exactly 0 it is 1e-13, which
    // gives a distance near 3.2e-7 instead of 0. The absolute value protects the root from a
    // negative rounding remainder.
    chord->max_distance = std::sqrt(std::fabs(hi));
    return 0;
}

int og_chord_distance_sq(void* object, double x, void* chord, double* out) {
    const auto* const* ends = static_cast<const double* const*>(chord);
    int n = og_dimension(object);
    if (ends == nullptr || out == nullptr || n <= 0) {
        return -1;
    }
    og_work_array work(3 * n);
    double* P = work.get();
    double* v = P + n;
    double* w = v + n;
    if (og_point_at(x, object, P) < 0) {
        return -1;
    }
    og_vec_sub(ends[1], ends[0], v, n);
    og_vec_sub(P, ends[0], w, n);
    double c = og_vec_dot(w, v, n);
    double vv = og_vec_dot(v, v, n);
    // c / vv is the position of the foot along the chord, so c < 0 measures to the start and c >
    // vv to the end. For the chord (0,0)-(2,0), P = (1,1) gives c = 2, vv = 4 and 2 - 4/4 = 1,
    // while P = (3,1) gives c = 6 and the squared distance 2 to the end. The vv test must come
    // before the division.
    if (c < 0.0) {
        *out = og_vec_dot(w, w, n);
    } else if (c > vv) {
        *out = og_vec_dist2(P, ends[1], n);
    } else if (vv < kDegenerateChord2) {
        *out = og_vec_dot(w, w, n);
    } else {
        *out = og_vec_dot(w, w, n) - c * c / vv;
    }
    return 0;
}

int og_chord_angle_sin_sq(void* object, double x, void* direction, double* out) {
    const auto* d = static_cast<const double*>(direction);
    int n = og_dimension(object);
    if (d == nullptr || out == nullptr || n <= 0) {
        return -1;
    }
    og_work_array T(n);
    if (og_unit_tangent_at(x, object, T.get()) < 0) {
        return -1;
    }
    double c = og_vec_dot(T.get(), d, n < 3 ? n : 3);
    // Squaring the cosine makes opposite directions count as aligned. Rounding can take c * c
    // slightly above 1, so the result is held at 0.
    double s2 = 1.0 - c * c;
    *out = s2 > 0.0 ? s2 : 0.0;
    return 0;
}

int og_spline_points_at_knots(og_spline* spline) {
    if (spline == nullptr || spline->node0 == nullptr || spline->dim < 1) {
        return -1;
    }
    const int dim = spline->dim;
    int count = 0;
    // Checks every node before anything is evaluated, and counts them to size the buffer that the
    // next two loops walk in the same order.
    for (og_snode* p = spline->node0; p != nullptr; p = p->next) {
        if (p->t == nullptr || p->Pw == nullptr) {
            return -1;
        }
        ++count;
    }
    // All points first: the nodes may be the very control data being evaluated.
    og_work_array points(count * dim);
    int i = 0;
    for (og_snode* p = spline->node0; p != nullptr; p = p->next, ++i) {
        if (og_point_at(*p->t, spline, points.get() + i * dim) < 0) {
            return -1;
        }
    }
    i = 0;
    for (og_snode* p = spline->node0; p != nullptr; p = p->next, ++i) {
        og_vec_copy(points.get() + i * dim, p->Pw, dim);
    }
    // The control data has changed, so a box kept from the old values would no longer match the
    // spline.
    og_invalidate_box(spline);
    return 0;
}
