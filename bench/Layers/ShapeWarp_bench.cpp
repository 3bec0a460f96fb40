// The warp of a 2048 x 2048 picture through a fitted multilevel B-spline grid, against OpenCV's remap
// (INTER_LINEAR, constant 0 border) given the same map, evaluated point by point from the same grid.
// Both produce the same four-byte pixels; ours includes its per-column and per-row weight set-up, the
// reference reads a ready map.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "../BenchReport.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Layers/Shapes/WarpSpline.h"

namespace {

constexpr int32_t kSide = 2048;

struct Scene {
    om::RefPtr<ilKVMemoryImg> source{new ilKVMemoryImg(kSide, kSide, 1, 4, ilUChar, ilInterleaved)};
    om::RefPtr<ilKVMemoryImg> output{new ilKVMemoryImg(kSide, kSide, 1, 4, ilUChar, ilInterleaved)};
    std::unique_ptr<WarpSpline> spline;
    ilTile box{0, 0, 0, kSide, kSide, 1};
    cv::Mat mapX, mapY, cvSource, cvOutput;

    Scene() {
        source->validate();
        output->validate();
        uint32_t* p = static_cast<uint32_t*>(source->pixelData);
        for (size_t i = 0; i < size_t(kSide) * kSide; ++i) {
            p[i] = 0xFF000000u | uint32_t((i * 2654435761u) & 0xFFFFFFu);
        }
        // A swirl about the centre sampled on a 64-pixel lattice: a warp that needs several levels.
        std::vector<float> positions, targets;
        for (float y = 64.0f; y < kSide - 64; y += 64.0f) {
            for (float x = 64.0f; x < kSide - 64; x += 64.0f) {
                const float dx = x - kSide / 2, dy = y - kSide / 2;
                const float a = 0.3f * std::exp(-(dx * dx + dy * dy) / (600.0f * 600.0f));
                positions.insert(positions.end(), {x, y});
                targets.insert(targets.end(), {kSide / 2 + dx * std::cos(a) - dy * std::sin(a),
                                               kSide / 2 + dx * std::sin(a) + dy * std::cos(a)});
            }
        }
        float cell = 0.0025f * 40.0f * kSide;
        float x0 = (std::floor(64.0f / cell) - 4.0f) * cell, y0 = x0;
        int32_t columns = int32_t((kSide - 64 - x0) / cell) + 6, rows = columns;
        spline = FitMultilevel(positions.data(), targets.data(), int32_t(positions.size() / 2), cell, columns, rows,
                               x0, y0);
        mapX.create(kSide, kSide, CV_32FC1);
        mapY.create(kSide, kSide, CV_32FC1);
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) {
                spline->Evaluate(float(x), float(y), mapX.at<float>(y, x), mapY.at<float>(y, x));
            }
        }
        cvSource = cv::Mat(kSide, kSide, CV_8UC4, source->pixelData);
        cvOutput = cv::Mat(kSide, kSide, CV_8UC4, output->pixelData);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_Warp_ours(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.spline->WarpImage(s.source.get(), s.output.get(), s.box);
        benchmark::DoNotOptimize(s.output->pixelData);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

void BM_Warp_reference(benchmark::State& state) {
    Scene& s = scene();
    cv::setNumThreads(1);  // ours runs on one thread
    for (auto _ : state) {
        cv::remap(s.cvSource, s.cvOutput, s.mapX, s.mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
        benchmark::DoNotOptimize(s.output->pixelData);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

}  // namespace

BENCHMARK(BM_Warp_ours)->Name("Warp2048/ours")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Warp_reference)->Name("Warp2048/reference")->Unit(benchmark::kMillisecond)->MinTime(1.0);

QS_BENCHMARK_MAIN_WITH_RATIOS();
