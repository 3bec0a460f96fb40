// Walker throughput: points emitted per second along a 10,000-sample pen stroke at 1 px spacing, the
// rate at which the brush engine asks for stamp positions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "CurveKernel/Interpolate2D.h"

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

void BM_FltInterpolate2D(benchmark::State& state) {
    const bool continuous = state.range(0) != 0;
    const std::vector<float> stroke = make_stroke(10000);
    int64_t emitted = 0;
    for (auto _ : state) {
        FltInterpolate2D walker(continuous);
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
    }
    state.SetItemsProcessed(emitted);
    state.counters["points_per_stroke"] =
        benchmark::Counter(static_cast<double>(emitted) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FltInterpolate2D)->Arg(1)->Arg(0)->ArgName("continuous");

}  // namespace

BENCHMARK_MAIN();
