// The curve walker's two length queries on a guide curve at tolerance 1e-6: per pen sample the arc
// length to the pen's projection (projection, then the length to its parameter) and per stamp the
// point at an arc length. Curves: a one-span rational quadratic quarter circle (the curve ruler), a
// 100-span cubic guide and one cubic span with a cusp (the integrator's hardest case). Ours reads the
// per-span table and integrates the partial span with adaptive Gauss-Kronrod; the reference does the same walk but
// integrates the partial span with GSL's adaptive Gauss-Kronrod rule (QAG, 21 points) when GSL is
// present. Each case reports the integrations per query, showing that the table is not rebuilt. The
// length cases measure the whole curve from scratch, span by span, against QAG on the same spans.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "BenchReport.h"
#include "CurveKernel/Objects/OgAttachment.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Curve/OgCurveBuild.h"
#include "CurveKernel/Spline/OgEval.h"
#include "CurveKernel/Length/OgIntegrate.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Length/OgLength.h"
#include "CurveKernel/Projection/OgProject.h"
#include "CurveKernel/Spline/OgSpan.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineBuild.h"
#include "CurveKernel/Spline/OgSplineNodes.h"

#ifdef QS_HAVE_GSL
#include <gsl/gsl_integration.h>
#endif

namespace {

constexpr int kQueries = 256;
constexpr double kTol = 1e-6;

og_spline* with_points(int m, int n, int rat, const std::vector<double>& points) {
    og_spline* s = og_spline_new_knots(2, nullptr, nullptr, 0, m, n, rat, 0, 1);
    size_t i = 0;
    for (og_snode* p = s->node0; p != nullptr; p = p->next) {
        for (int c = 0; c < 2 + (rat != 0 ? 1 : 0); ++c) {
            p->Pw[c] = points[i++];
        }
    }
    return s;
}

og_spline* fixture(int which) {
    og_init();
    if (which == 0) {
        og_spline* s = with_points(2, 1, 1, {100, 0, 1, 100, 100, std::sqrt(0.5), 0, 100, 1});
        s->ctype = OG_CIRCLE;
        return s;
    }
    if (which == 2) {
        return with_points(3, 1, 0, {0, 0, 100, 100, 0, 100, 100, 0});
    }
    std::mt19937 random(5);
    std::uniform_real_distribution<double> jitter(-4.0, 4.0);
    std::vector<double> points;
    for (int i = 0; i < 103; ++i) {
        points.push_back(10.0 * i + jitter(random));
        points.push_back(60.0 * std::sin(0.21 * i) + jitter(random));
    }
    return with_points(3, 100, 0, points);
}

const char* kNames[] = {"arc", "cubic100", "cusp"};

#ifdef QS_HAVE_GSL
// The reference's partial span: the table's whole spans, then GSL on [span start, t].
double gsl_length_to_param(og_spline* s, double t, gsl_integration_workspace* w) {
    int flag = 0;
    og_spline_length(s, kTol, &flag);
    s->node = s->node0;
    og_spline_find_span(t, s);
    auto* table = static_cast<og_arc_table*>(og_find_attachment(s->data, OG_ATTACH_ARC_TABLE));
    double sum = 0.0;
    for (og_arc_entry* e = table->first; e->span != s->node; e = e->next) {
        sum += e->length;
    }
    gsl_function F;
    F.function = og_speed;
    F.params = s;
    double result = 0.0, err = 0.0;
    gsl_integration_qag(&F, *s->node->t, t, kTol, 0.0, 1000, GSL_INTEG_GAUSS21, w, &result, &err);
    return sum + result;
}
#endif

// Pen positions near the curve: points on it, moved off by up to 3 units.
std::vector<double> pen_samples(og_spline* s) {
    std::mt19937 random(9);
    std::uniform_real_distribution<double> u(0.0, 1.0), off(-3.0, 3.0);
    const double t0 = *s->node0->t, t1 = *s->noden->t;
    std::vector<double> q;
    for (int k = 0; k < kQueries; ++k) {
        double P[2];
        const double t = t0 + (t1 - t0) * u(random);
        og_spline_find_span(t, s);
        og_spline_point(t, s, P);
        q.push_back(P[0] + off(random));
        q.push_back(P[1] + off(random));
    }
    return q;
}

template <bool Ours>
void BM_LengthToPoint(benchmark::State& state) {
    og_spline* s = fixture(static_cast<int>(state.range(0)));
    og_curve* curve = og_curve_from_spline(s);
    std::vector<double> q = pen_samples(s);
#ifdef QS_HAVE_GSL
    gsl_integration_workspace* w = gsl_integration_workspace_alloc(1000);
#endif
    int flag = 0, status = 0;
    og_curve_length(curve, kTol, &flag);  // the walker measures the curve once when it takes it
    const int64_t calls = og_integration_count();
    long done = 0;
    for (auto _ : state) {
        for (int k = 0; k < kQueries; ++k) {
            double t = 0.0;
            og_spline_closest_point(s, &q[2 * k], &t, &status);
            double length = 0.0;
            if (Ours) {
                length = og_curve_length_to_param(curve, t, kTol, &flag);
            } else {
#ifdef QS_HAVE_GSL
                length = gsl_length_to_param(s, t, w);
#endif
            }
            benchmark::DoNotOptimize(length);
        }
        done += kQueries;
    }
    state.counters["integrations_per_query"] =
        static_cast<double>(og_integration_count() - calls) / static_cast<double>(done);
    state.SetItemsProcessed(done);
#ifdef QS_HAVE_GSL
    gsl_integration_workspace_free(w);
#endif
    og_free(&curve);
}

// The whole length from scratch: the table dropped before every measure. The reference integrates the
// same spans of the same spline with QAG at the same share of the tolerance.
template <bool Ours>
void BM_Length(benchmark::State& state) {
    og_spline* s = fixture(static_cast<int>(state.range(0)));
#ifdef QS_HAVE_GSL
    gsl_integration_workspace* w = gsl_integration_workspace_alloc(1000);
#endif
    int flag = 0;
    const double span_tol = kTol / s->n;
    for (auto _ : state) {
        double length = 0.0;
        if (Ours) {
            og_spline_drop_lengths(s);
            length = og_spline_length(s, kTol, &flag);
        } else {
#ifdef QS_HAVE_GSL
            gsl_function F;
            F.function = og_speed;
            F.params = s;
            for (og_snode* p = s->node0; p != s->noden && p->next != nullptr; p = p->next) {
                if (*p->t == *p->next->t) {
                    continue;
                }
                s->node = p;
                double result = 0.0, err = 0.0;
                gsl_integration_qag(&F, *p->t, *p->next->t, span_tol, 0.0, 1000, GSL_INTEG_GAUSS21, w, &result, &err);
                length += result;
            }
#endif
        }
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations());
#ifdef QS_HAVE_GSL
    gsl_integration_workspace_free(w);
#endif
}

void BM_PointAtLength(benchmark::State& state) {
    og_spline* s = fixture(static_cast<int>(state.range(0)));
    og_curve* curve = og_curve_from_spline(s);
    int flag = 0;
    const double total = og_curve_length(curve, kTol, &flag);
    const double spacing = total / 997.0;
    const int64_t calls = og_integration_count();
    long done = 0;
    double at = 0.0;
    for (auto _ : state) {
        for (int k = 0; k < kQueries; ++k) {
            at = std::fmod(at + spacing, total);
            double P[2], t = 0.0;
            benchmark::DoNotOptimize(og_curve_point_at_length(curve, at, kTol, P, &t, &flag));
            benchmark::DoNotOptimize(P[0]);
        }
        done += kQueries;
    }
    state.counters["integrations_per_query"] =
        static_cast<double>(og_integration_count() - calls) / static_cast<double>(done);
    state.SetItemsProcessed(done);
    og_free(&curve);
}

void register_all() {
    for (int which = 0; which < 3; ++which) {
        const std::string name = kNames[which];
        benchmark::RegisterBenchmark(("length_to_point/" + name + "/ours").c_str(), BM_LengthToPoint<true>)
            ->Arg(which);
#ifdef QS_HAVE_GSL
        benchmark::RegisterBenchmark(("length_to_point/" + name + "/reference").c_str(), BM_LengthToPoint<false>)
            ->Arg(which);
#endif
        benchmark::RegisterBenchmark(("length/" + name + "/ours").c_str(), BM_Length<true>)->Arg(which);
#ifdef QS_HAVE_GSL
        benchmark::RegisterBenchmark(("length/" + name + "/reference").c_str(), BM_Length<false>)->Arg(which);
#endif
        benchmark::RegisterBenchmark(("point_at_length/" + name).c_str(), BM_PointAtLength)->Arg(which);
    }
}

}  // namespace

int main(int argc, char** argv) {
    register_all();
    RatioReporter reporter;
    return runBenchmarks(argc, argv, reporter) ? 0 : 1;
}
