// Walker throughput: points emitted per second along a 10,000-sample pen stroke at 1 px spacing, the
// rate at which the brush engine asks for stamp positions: the raw polyline walker, the smoothing walker
// with one and two levels of spring filtering (6 and 36 sub-samples per pen sample), and the stand-alone
// filter of the paint manager's path smoother. BM_SmoothedPenStroke walks the brush stroke benchmark's
// 2,000-sample pen path at the dab spacing of radius 32, where most sub-samples are passed over between dabs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "CurveKernel/Walkers/Interpolate2D.h"
#include "CurveKernel/Walkers/SmoothInterpolate2D.h"

namespace {

// A wavy stroke with about 3 px between samples, as a tablet delivers it at moderate speed.
std::vector<float> make_stroke(int samples) {
    std::vector<float> xy;
    xy.reserve(2 * static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        float t = static_cast<float>(i);
        xy.push_back(2.5f * t);
        xy.push_back(200.0f * std::sin(t * 0.01f) + 3.0f * std::sin(t * 0.7f));
    }
    return xy;
}

// Walks the stroke as the stroke interpolator does: after every sample, every point due, with its direction.
int64_t walk_stroke(Interpolate2D& walker, const std::vector<float>& stroke) {
    int64_t emitted = 0;
    float point[2], fraction, dx, dy;
    for (size_t i = 0; i < stroke.size(); i += 2) {
        walker.addPoint(&stroke[i]);
        while (walker.nextPoint(1.0f, point, &fraction)) {
            walker.direction(&dx, &dy);
            benchmark::DoNotOptimize(point);
            benchmark::DoNotOptimize(fraction);
            ++emitted;
        }
    }
    return emitted;
}

void report(benchmark::State& state, int64_t emitted) {
    state.SetItemsProcessed(emitted);
    state.counters["points_per_stroke"] =
        benchmark::Counter(static_cast<double>(emitted) / static_cast<double>(state.iterations()));
}

void BM_FltInterpolate2D(benchmark::State& state) {
    const bool continuous = state.range(0) != 0;
    const std::vector<float> stroke = make_stroke(10000);
    int64_t emitted = 0;
    for (auto _ : state) {
        FltInterpolate2D walker(continuous);
        emitted += walk_stroke(walker, stroke);
    }
    report(state, emitted);
}
BENCHMARK(BM_FltInterpolate2D)->Arg(1)->Arg(0)->ArgName("continuous");

// The brush engine's smoothed strokes use two levels.
void BM_SmoothInterpolate2D(benchmark::State& state) {
    const auto levels = static_cast<int32_t>(state.range(0));
    const std::vector<float> stroke = make_stroke(10000);
    int64_t emitted = 0;
    for (auto _ : state) {
        SmoothInterpolate2D walker(0.9f, 0.921f, 6, levels);
        emitted += walk_stroke(walker, stroke);
    }
    report(state, emitted);
}
BENCHMARK(BM_SmoothInterpolate2D)->Arg(1)->Arg(2)->ArgName("levels");

// The brush stroke benchmark's pen path: 2,000 samples about 2.5 px apart across a 4000 x 3000 layer.
std::vector<float> make_pen_path() {
    constexpr int kPoints = 2000;
    std::vector<float> xy;
    xy.reserve(2 * kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const float x = 100.0f + 3800.0f * static_cast<float>(i) / static_cast<float>(kPoints - 1);
        xy.push_back(x);
        xy.push_back(1500.0f + 1000.0f * std::sin(x / 600.0f));
    }
    return xy;
}

// The brush engine's smoothed walker at 9.6 px, the spacing of a radius 32 dab; items are pen samples.
void BM_SmoothedPenStroke(benchmark::State& state) {
    const std::vector<float> path = make_pen_path();
    int64_t emitted = 0;
    for (auto _ : state) {
        SmoothInterpolate2D walker(0.9f, 0.921f, 6, 2);
        float point[2], fraction, dx, dy;
        for (size_t i = 0; i < path.size(); i += 2) {
            walker.addPoint(&path[i]);
            while (walker.nextPoint(9.6f, point, &fraction)) {
                walker.direction(&dx, &dy);
                benchmark::DoNotOptimize(point);
                benchmark::DoNotOptimize(fraction);
                ++emitted;
            }
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(path.size() / 2));
    state.counters["dabs_per_stroke"] =
        benchmark::Counter(static_cast<double>(emitted) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SmoothedPenStroke);

// Filtered sub-samples per second.
void BM_Smooth2D(benchmark::State& state) {
    const std::vector<float> stroke = make_stroke(10000);
    int64_t produced = 0;
    for (auto _ : state) {
        Smooth2D smoother(0.9f, 0.921f, 6);
        float point[2];
        for (size_t i = 0; i < stroke.size(); i += 2) {
            smoother.addPoint(&stroke[i]);
            while (smoother.nextPoint(point)) {
                benchmark::DoNotOptimize(point);
                ++produced;
            }
        }
    }
    state.SetItemsProcessed(produced);
}
BENCHMARK(BM_Smooth2D);

}  // namespace

BENCHMARK_MAIN();
