// Profile evaluation per call, through the virtual interface as the brush engine calls it per stamp and per
// sample, against an inlined Horner (polynomial) and de Casteljau (Bernstein) evaluation of the same
// function: "Profile/<kind>/ours" against "Profile/<kind>/reference".
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchReport.h"
#include "CurveKernel/Walkers/Profile.h"

namespace {

constexpr int kSweep = 256;  // x values per iteration, spread over [0, 1]

const std::vector<float>& sweep() {
    static const std::vector<float> xs = [] {
        std::vector<float> v(kSweep);
        for (int i = 0; i < kSweep; ++i) {
            v[i] = static_cast<float>((i * 97) % kSweep) / (kSweep - 1);
        }
        return v;
    }();
    return xs;
}

void run(benchmark::State& state, const GenericFunction& f) {
    const std::vector<float>& xs = sweep();
    for (auto _ : state) {
        float sum = 0;
        for (float x : xs) {
            sum += f.evaluate(x);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSweep);
}

std::vector<float> pairs(int count) {
    std::vector<float> p;
    for (int i = 0; i < count; ++i) {
        const float x = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0;
        p.push_back(x);
        p.push_back(1 - x * x);
    }
    return p;
}

void BM_Poly1D(benchmark::State& state) {
    Poly1D f(1, 0, 1.42525f, -7.01f, 4.587f, 0, 0, 0);  // the default stamp falloff
    run(state, f);
}
BENCHMARK(BM_Poly1D)->Name("Profile/poly1D/ours");

void BM_HornerInline(benchmark::State& state) {
    const std::vector<float>& xs = sweep();
    for (auto _ : state) {
        float sum = 0;
        for (float x : xs) {
            sum += (((4.587f * x - 7.01f) * x + 1.42525f) * x + 0) * x + 1;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSweep);
}
BENCHMARK(BM_HornerInline)->Name("Profile/poly1D/reference");

void BM_SolidProfile(benchmark::State& state) {
    SolidProfile f(0.5f);
    run(state, f);
}
BENCHMARK(BM_SolidProfile);

// A linear scan over the segments: the cost grows with the point count.
void BM_LinearProfile(benchmark::State& state) {
    const std::vector<float> p = pairs(static_cast<int>(state.range(0)));
    LinearProfile f(static_cast<int32_t>(state.range(0)), p.data());
    run(state, f);
}
BENCHMARK(BM_LinearProfile)->Arg(2)->Arg(10)->Arg(60)->ArgName("points");

void BM_SplineProfile(benchmark::State& state) {
    const std::vector<float> p = pairs(static_cast<int>(state.range(0)));
    SplineProfile f(static_cast<int32_t>(state.range(0)), p.data());
    run(state, f);
}
BENCHMARK(BM_SplineProfile)->Name("Profile/spline/ours")->Arg(8)->Arg(31)->ArgName("values");

// The same Bernstein polynomial (control values y_0 .. y_(n-1) and 0) by de Casteljau's algorithm.
void BM_DeCasteljauInline(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> p = pairs(n);
    const std::vector<float>& xs = sweep();
    std::vector<float> control(n + 1, 0.0f);
    for (int i = 0; i < n; ++i) {
        control[i] = p[2 * i + 1];
    }
    float work[64];
    for (auto _ : state) {
        float sum = 0;
        for (float x : xs) {
            for (int i = 0; i <= n; ++i) {
                work[i] = control[i];
            }
            for (int level = n; level > 0; --level) {
                for (int i = 0; i < level; ++i) {
                    work[i] = work[i] + x * (work[i + 1] - work[i]);
                }
            }
            sum += work[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSweep);
}
BENCHMARK(BM_DeCasteljauInline)->Name("Profile/spline/reference")->Arg(8)->Arg(31)->ArgName("values");

}  // namespace

QS_BENCHMARK_MAIN_WITH_RATIOS()
