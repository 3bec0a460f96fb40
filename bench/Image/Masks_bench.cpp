// Selection masks on an 8k x 8k plane: rectangle, ellipse and 100,000-edge lasso fills in Mpix/s of the
// filled area, incremental lasso updates of 10 points along a 5,000-point stroke (p50 and p99 per update),
// and outline tracing of an ellipse and of a noisy thresholded mask.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "../BenchReport.h"
#include "Image/IncrementalSelectionFill.h"
#include "Image/LineSegments.h"
#include "Image/MarchingAnts.h"
#include "Image/MaskImage.h"
#include "Image/SmartImage.h"
#include "PaintManager/CanvasBounds.h"

namespace {

constexpr int32_t kSide = 8192;

PolygonEdgeList loop(int32_t n, double radius, double wobble, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-wobble, wobble);
    PolygonEdgeList edges;
    std::vector<std::pair<int32_t, int32_t>> p;
    for (int32_t i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n, r = radius + jitter(random);
        p.emplace_back(static_cast<int32_t>(kSide / 2 + r * std::cos(t)), static_cast<int32_t>(kSide / 2 + r * std::sin(t)));
    }
    for (size_t i = 0; i < p.size(); ++i) {
        const auto [x, y] = p[i];
        const auto [nx, ny] = p[(i + 1) % p.size()];
        edges.append({x, y, nx - x, ny - y});
    }
    return edges;
}

void fill(benchmark::State& state, const PolygonEdgeList& edges, double area) {
    canvasRectQuery = [](int32_t) { return CanvasRect{0, 0, kSide, kSide}; };
    for (auto _ : state) {
        om::RefPtr<MaskImage> mask(new MaskImage);
        mask->fillPolygon(edges, Masking::Replace, 1);
        benchmark::DoNotOptimize(mask.get());
    }
    state.counters["Mpix/s"] = benchmark::Counter(area / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FillRectangle(benchmark::State& state) {
    PolygonEdgeList edges;
    edges.append({0, 0, kSide - 1, 0});
    edges.append({kSide - 1, 0, 0, kSide - 1});
    edges.append({kSide - 1, kSide - 1, -(kSide - 1), 0});
    edges.append({0, kSide - 1, 0, -(kSide - 1)});
    fill(state, edges, double(kSide) * kSide);
}

void BM_FillEllipse(benchmark::State& state) {
    fill(state, loop(4096, kSide / 2 - 2, 0, 1), M_PI * (kSide / 2.0) * (kSide / 2.0));
}

void BM_FillLasso(benchmark::State& state) {
    fill(state, loop(100000, kSide / 2 - 40, 30, 2), M_PI * (kSide / 2.0) * (kSide / 2.0));
}

void BM_IncrementalLasso(benchmark::State& state) {
    std::vector<LassoPoint> stroke;
    for (int32_t i = 0; i < 5000; ++i) {
        const double t = 2 * M_PI * i / 5000;
        LassoPoint p;
        p.x = static_cast<int32_t>(2000 + 1500 * std::cos(t));
        p.y = static_cast<int32_t>(2000 + 1500 * std::sin(t) * (1 + 0.1 * std::sin(7 * t)));
        stroke.push_back(p);
    }
    std::vector<double> times;
    for (auto _ : state) {
        om::RefPtr<ilSmartImage> target(new ilSmartImage(ilZeroGreyPixel()));
        ilImage* holder = target.get();
        holder->retain();
        om::RefPtr<Masking::IncrementalSelectionFillGenerator> generator(
            new Masking::IncrementalSelectionFillGenerator(holder, 1));
        for (size_t i = 0; i < stroke.size(); i += 10) {
            omArrayOf<LassoPoint> batch;
            for (size_t k = i; k < i + 10; ++k)
                batch.append(stroke[k]);
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(generator->update(batch, 0));
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        generator->update({}, 1);
    }
    std::sort(times.begin(), times.end());
    state.counters["p50_ms"] = times[times.size() / 2];
    state.counters["p99_ms"] = times[times.size() * 99 / 100];
}

void trace(benchmark::State& state, om::RefPtr<ilSmartImage> image) {
    canvasRectQuery = [](int32_t) { return CanvasRect{0, 0, kSide, kSide}; };
    for (auto _ : state) {
        om::RefPtr<ilSmartImage> copy = image;
        Masking::ImageToLineSegsConvertor convertor(copy, {0, 0, 0, kSide, kSide, 1});
        om::RefPtr<Masking::LineSegments> segments(new Masking::LineSegments);
        segments->lists = convertor.convert(kSide, kSide, true);
        OutlinePathList out;
        Masking::MarchingAntDrawAlg().draw(*segments, out);
        benchmark::DoNotOptimize(out.size());
    }
}

void BM_TraceEllipse(benchmark::State& state) {
    canvasRectQuery = [](int32_t) { return CanvasRect{0, 0, kSide, kSide}; };
    om::RefPtr<MaskImage> mask(new MaskImage);
    mask->fillPolygon(loop(4096, kSide / 2 - 2, 0, 1), Masking::Replace, 0);
    trace(state, mask->getImage());
}

void BM_TraceNoise(benchmark::State& state) {
    om::RefPtr<ilSmartImage> image(new ilSmartImage(ilZeroGreyPixel()));
    std::mt19937 random(5);
    const int32_t side = 1024;  // a noisy region inside the plane
    std::vector<uint8_t> bytes(static_cast<size_t>(side) * side);
    for (uint8_t& b : bytes)
        b = random() % 2 ? 255 : 0;
    ilPixelLayout one;
    ilPixelLayout::init(one, ilUChar, ilInterleaved, 1, nullptr, 0, 0, 0);
    image->setTile(0, 0, 0, side, side, 1, bytes.data(), 0, 0, 0, side, side, 1, &one);
    trace(state, image);
}

}  // namespace

BENCHMARK(BM_FillRectangle)->Name("MaskFill/rectangle8k/ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FillEllipse)->Name("MaskFill/ellipse8k/ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FillLasso)->Name("MaskFill/lasso100k8k/ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IncrementalLasso)->Name("IncrementalLasso/5000points")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TraceEllipse)->Name("Outline/ellipse8k/ours")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TraceNoise)->Name("Outline/noise1k/ours")->Unit(benchmark::kMillisecond)->Iterations(2);

QS_BENCHMARK_MAIN_WITH_RATIOS();
