// Affine2f, the per-stamp transform of the brush engine, against Eigen's 2D affine transform: points
// and vectors mapped over an array, and one inversion. Cases are "<what>/ours" and "<what>/reference".

#include <benchmark/benchmark.h>
#include <Eigen/Geometry>

#include <random>
#include <vector>

#include "Base/Linear/Affine2.h"
#include "BenchReport.h"

namespace {

// Times the two libraries on identical work. The mapping cases share one loop, mapPoints, which
// takes the operation as a callable, while the inversion cases run loops of their own. Both sides
// start from stampTransform, and eigenTransform copies its coefficients, so a pair differs in the
// library code and its types, not in the numbers.
constexpr int kPoints = 4096;

std::vector<omLinear::Point2f> randomPoints() {
    // The fixed seed gives each call the same points, so both sides of a pair map equal data.
    std::mt19937 random(1);
    std::uniform_real_distribution<float> coordinate(-1000, 1000);
    std::vector<omLinear::Point2f> points(kPoints);
    for (auto& p : points) {
        p = {coordinate(random), coordinate(random)};
    }
    return points;
}

omLinear::Affine2f stampTransform() {
    omLinear::Affine2f m;
    m.translate(120.5f, -33.25f);
    // A rotation has determinant 1, so the linear part's determinant is 1.5 * 0.75 = 1.125 and the
    // inversion cases have an inverse to find.
    m.rotate(0.7f);
    m.scale(1.5f, 0.75f);
    return m;
}

Eigen::Affine2f eigenTransform(const omLinear::Affine2f& m) {
    Eigen::Affine2f e = Eigen::Affine2f::Identity();
    // The comma initializer fills row by row, so x becomes a * x + c * y + tx and y becomes b * x
    // + d * y + ty.
    e.matrix() << m.a, m.c, m.tx, m.b, m.d, m.ty, 0, 0, 1;
    return e;
}

// Maps every point through map, copied first into an array of the input type of each benchmark, so that
// the compiler sees the same (non-)aliasing of input and output in each.
template <class In, class Map>
void mapPoints(benchmark::State& state, Map map) {
    const auto points = randomPoints();
    std::vector<In> in(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        in[i] = {points[i].x, points[i].y};
    }
    std::vector<decltype(map(in[0]))> out(kPoints);
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) {
            out[i] = map(in[i]);
        }
        // Together with the clobber below, this makes the stores to out count as observed;
        // otherwise the compiler could drop the mapping loop.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_Affine2f_TransformPoint(benchmark::State& state) {
    const omLinear::Affine2f m = stampTransform();
    mapPoints<omLinear::Point2f>(state, [&m](const omLinear::Point2f& p) { return m.transformPoint(p); });
}
BENCHMARK(BM_Affine2f_TransformPoint)->Name("Affine2f/transformPoint/ours");

void BM_Eigen_Affine2f_TransformPoint(benchmark::State& state) {
    const Eigen::Affine2f m = eigenTransform(stampTransform());
    mapPoints<Eigen::Vector2f>(state, [&m](const Eigen::Vector2f& p) -> Eigen::Vector2f { return m * p; });
}
BENCHMARK(BM_Eigen_Affine2f_TransformPoint)->Name("Affine2f/transformPoint/reference");

void BM_Affine2f_TransformVector(benchmark::State& state) {
    const omLinear::Affine2f m = stampTransform();
    mapPoints<omLinear::Vector2f>(state, [&m](const omLinear::Vector2f& v) { return m.transformVector(v); });
}
BENCHMARK(BM_Affine2f_TransformVector)->Name("Affine2f/transformVector/ours");

void BM_Eigen_Affine2f_TransformVector(benchmark::State& state) {
    const Eigen::Affine2f m = eigenTransform(stampTransform());
    // The explicit return type forces evaluation; a deduced one would be Eigen's lazy product
    // expression, which mapPoints would then take as its output element type.
    mapPoints<Eigen::Vector2f>(state,
                               [&m](const Eigen::Vector2f& v) -> Eigen::Vector2f { return m.linear() * v; });
}
BENCHMARK(BM_Eigen_Affine2f_TransformVector)->Name("Affine2f/transformVector/reference");

void BM_Affine2f_Invert(benchmark::State& state) {
    omLinear::Affine2f m = stampTransform();
    for (auto _ : state) {
        // Makes the compiler assume m may have changed, so the inverse cannot be computed once and
        // reused.
        benchmark::DoNotOptimize(m);
        // invert works in place, so each iteration inverts a new copy and the copying is timed
        // too.
        omLinear::Affine2f inverse = m;
        inverse.invert();
        benchmark::DoNotOptimize(inverse);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Affine2f_Invert)->Name("Affine2f/invert/ours");

void BM_Eigen_Affine2f_Invert(benchmark::State& state) {
    Eigen::Affine2f m = eigenTransform(stampTransform());
    for (auto _ : state) {
        benchmark::DoNotOptimize(m);
        Eigen::Affine2f inverse = m.inverse(Eigen::Affine);
        benchmark::DoNotOptimize(inverse);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Eigen_Affine2f_Invert)->Name("Affine2f/invert/reference");

}  // namespace

QS_BENCHMARK_MAIN_WITH_RATIOS()
