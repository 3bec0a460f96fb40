// The guide-curve walker on a 100-span cubic guide: the cost of one pen sample (projection onto the
// curve and the arc length to it) and of one stamp (the point and the direction at an arc length), as
// the stroke interpolator drives it at a 2-pixel spacing. A pen at 1000 Hz leaves 1 ms per sample; the
// target is under 0.1 ms. The reference walks the same guide flattened once into a dense polyline
// (64 chords per span, cumulative lengths): every sample a scan of all chords for the nearest point,
// every stamp a binary search of the lengths. The stamp case counts the integrations of the arc length
// each stamp costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "BenchReport.h"
#include "CurveKernel/Walkers/CurveInterpolate2D.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Curve/OgCurveBuild.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Length/OgIntegrate.h"
#include "CurveKernel/Length/OgLength.h"
#include "CurveKernel/Objects/OgObjectRef.h"
#include "CurveKernel/Objects/OgProgramApi.h"
#include "CurveKernel/Spline/OgSpline.h"

namespace {

constexpr int kSpans = 100;
constexpr float kSpacing = 2.0f;

og_curve* guide() {
    og_init();
    std::mt19937 random(5);
    std::uniform_real_distribution<double> jitter(-4.0, 4.0);
    std::vector<double> points;
    for (int i = 0; i < kSpans + 3; ++i) {
        points.push_back(10.0 * i + jitter(random));
        points.push_back(60.0 * std::sin(0.21 * i) + jitter(random));
    }
    int status = 0;
    return og_curve_from_spline(og_spline_from_data(3, kSpans, nullptr, 0, points.data(), 2, 0, &status));
}

// Pen samples about 3 units apart along the guide, up to 3 units off it, there and back.
std::vector<float> pen_samples(og_curve* curve) {
    int count = 0;
    const double total = og_curve_length(curve, 0.0, &count);
    std::mt19937 random(9);
    std::uniform_real_distribution<double> off(-3.0, 3.0);
    std::vector<float> xy;
    for (double s = 0.0; s < total; s += 3.0) {
        double P[2], t = 0.0;
        int flag = 0;
        og_curve_point_at_length(curve, s, 0.0, P, &t, &flag);
        xy.push_back(static_cast<float>(P[0] + off(random)));
        xy.push_back(static_cast<float>(P[1] + off(random)));
    }
    for (size_t i = xy.size(); i >= 2; i -= 2) {
        xy.push_back(xy[i - 2]);
        xy.push_back(xy[i - 1]);
    }
    return xy;
}

// The reference's walker: the same walk on a dense polyline of the guide.
class PolylineWalker {
public:
    explicit PolylineWalker(og_curve* curve) {
        og_spline* s = curve->bs0;
        const double t0 = *s->node0->t, t1 = *s->noden->t;
        const int n = 64 * kSpans;
        double previous[2] = {0, 0};
        for (int i = 0; i <= n; ++i) {
            double P[2];
            og_curve_eval_point(curve, t0 + (t1 - t0) * i / n, P);
            x_.push_back(P[0]);
            y_.push_back(P[1]);
            s_.push_back(i == 0 ? 0.0 : s_.back() + std::hypot(P[0] - previous[0], P[1] - previous[1]));
            previous[0] = P[0];
            previous[1] = P[1];
        }
    }
    double project(const float p[2]) const {
        double best = 1e300, at = 0.0;
        for (size_t i = 0; i + 1 < x_.size(); ++i) {
            const double dx = x_[i + 1] - x_[i], dy = y_[i + 1] - y_[i];
            const double len2 = dx * dx + dy * dy;
            double u = len2 > 0 ? ((p[0] - x_[i]) * dx + (p[1] - y_[i]) * dy) / len2 : 0.0;
            u = std::clamp(u, 0.0, 1.0);
            const double ex = x_[i] + u * dx - p[0], ey = y_[i] + u * dy - p[1];
            const double d2 = ex * ex + ey * ey;
            if (d2 < best) {
                best = d2;
                at = s_[i] + u * (s_[i + 1] - s_[i]);
            }
        }
        return at;
    }
    void point_at(double s, float out[2], float dir[2]) const {
        s = std::clamp(s, 0.0, s_.back());
        size_t i = static_cast<size_t>(std::upper_bound(s_.begin(), s_.end(), s) - s_.begin());
        i = std::clamp<size_t>(i, 1, s_.size() - 1);
        const double h = s_[i] - s_[i - 1];
        const double u = h > 0 ? (s - s_[i - 1]) / h : 0.0;
        out[0] = static_cast<float>(x_[i - 1] + u * (x_[i] - x_[i - 1]));
        out[1] = static_cast<float>(y_[i - 1] + u * (y_[i] - y_[i - 1]));
        dir[0] = static_cast<float>((x_[i] - x_[i - 1]) / (h > 0 ? h : 1.0));
        dir[1] = static_cast<float>((y_[i] - y_[i - 1]) / (h > 0 ? h : 1.0));
    }

private:
    std::vector<double> x_, y_, s_;
};

// Per pen sample: addPoint alone, after the walk has caught up.
void BM_SampleOurs(benchmark::State& state) {
    og_curve* curve = guide();
    const std::vector<float> pen = pen_samples(curve);
    CurveInterpolate2D walker(om::RefPtr<OgCurveRef>(new OgCurveRef(curve)));
    size_t i = 0;
    for (auto _ : state) {
        walker.addPoint(&pen[i]);
        i = (i + 2) % pen.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SampleReference(benchmark::State& state) {
    og_curve* curve = guide();
    const std::vector<float> pen = pen_samples(curve);
    PolylineWalker walker(curve);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(walker.project(&pen[i]));
        i = (i + 2) % pen.size();
    }
    state.SetItemsProcessed(state.iterations());
    og_free(&curve);
}

// Per stamp: one step with its point and direction; a new sample (amortised over the stamps of the
// whole guide) whenever the walk reaches the end of the segment.
void BM_StampOurs(benchmark::State& state) {
    og_curve* curve = guide();
    const std::vector<float> pen = pen_samples(curve);
    CurveInterpolate2D walker(om::RefPtr<OgCurveRef>(new OgCurveRef(curve)));
    const float* ends[2] = {&pen[0], &pen[pen.size() / 2 - 2]};
    int end = 0;
    walker.addPoint(ends[end]);
    float point[2], fraction, dx, dy;
    const int64_t integrations = og_integration_count();
    for (auto _ : state) {
        if (!walker.nextPoint(kSpacing, point, &fraction)) {
            end ^= 1;
            walker.addPoint(ends[end]);
            walker.nextPoint(kSpacing, point, &fraction);
        }
        walker.direction(&dx, &dy);
        benchmark::DoNotOptimize(point);
        benchmark::DoNotOptimize(dx);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["integrations/stamp"] =
        double(og_integration_count() - integrations) / double(std::max<int64_t>(1, state.iterations()));
}

void BM_StampReference(benchmark::State& state) {
    og_curve* curve = guide();
    PolylineWalker walker(curve);
    int count = 0;
    const double total = og_curve_length(curve, 0.0, &count);
    double s = 0.0, step = kSpacing;
    float point[2], dir[2];
    for (auto _ : state) {
        s += step;
        if (s > total || s < 0.0) {
            step = -step;
            s += 2.0 * step;
        }
        walker.point_at(s, point, dir);
        benchmark::DoNotOptimize(point);
        benchmark::DoNotOptimize(dir);
    }
    state.SetItemsProcessed(state.iterations());
    og_free(&curve);
}

BENCHMARK(BM_SampleOurs)->Name("walker/sample/cubic100/ours");
BENCHMARK(BM_SampleReference)->Name("walker/sample/cubic100/reference");
BENCHMARK(BM_StampOurs)->Name("walker/stamp/cubic100/ours");
BENCHMARK(BM_StampReference)->Name("walker/stamp/cubic100/reference");

}  // namespace

QS_BENCHMARK_MAIN_WITH_RATIOS()
