// A 2048^2 four-channel layer warped onto a convex quadrilateral: our full-resolution mesh drawn through
// the polygon shader with the bilinear filter on the worker bands (the painting pool lent to the image
// library, as the program does), against OpenCV's warpPerspective
// (INTER_LINEAR) with the same thread count, when it is installed, both writing into an output made before
// the timed loop. Also the mesh generation alone, and small warps of 10 to 10^6 output pixels on the lent
// pool against the same warp on one thread (a runner of one thread, the calling one), where the pool
// must cost at most 1.1 x.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "../BenchReport.h"
#include "Base/SystemInfo.h"
#include "BrushRendering/ImageTaskRunner.h"
#include "Image/Base/TaskRunner.h"
#include "Image/Resample/PolygonShader.h"
#include "Image/Resample/ResampleFilter.h"
#include "Image/Tiled/TiledImageAdapter.h"
#include "PaintOps/Warp/WarpEngine.h"

#ifdef QS_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int32_t kSide = 2048;
// Left-bottom, right-bottom, left-top, right-top.
constexpr float kQuad[4][2] = {{120, 60}, {1900, 200}, {300, 1980}, {1750, 1800}};

const std::vector<uint32_t>& pixels() {
    static const std::vector<uint32_t> px = [] {
        std::mt19937 rng(3);
        std::vector<uint32_t> p(size_t(kSide) * kSide);
        for (uint32_t& v : p) v = rng() | 0xFF000000u;
        return p;
    }();
    return px;
}

void setQuad(WarpEngine& engine) {
    engine.setCorners(kQuad[2], kQuad[0], kQuad[1], kQuad[3]);
    engine.setSourceBounds({0, 0, 0, kSide, kSide, 1});
}

void pixelRate(benchmark::State& state) {
    state.counters["Mpix/s"] =
        benchmark::Counter(double(kSide) * kSide * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_Mesh(benchmark::State& state) {
    WarpEngine engine;
    setQuad(engine);
    for (auto _ : state) {
        engine.buildMesh(0, 0);
        benchmark::DoNotOptimize(engine.gridTexCoords().data());
    }
}

void BM_Render(benchmark::State& state) {
    npc::lendWorkersToImageLibrary();
    WarpEngine engine;
    setQuad(engine);
    engine.buildMesh(0, 0);
    const ilTile target = engine.meshBounds();
    om::RefPtr<ilOMTiledImage> source(new ilOMTiledImage(ilXYZCstruct<int32_t>{kSide, kSide, 1, 4}, pixels().data()));
    om::RefPtr<ilOMTiledImage> destination(new ilOMTiledImage(target, ilPixel()));
    auto draw = [&] {
        destination->retain();
        source->retain();
        ilImage* src = source.get();
        ilImage* dst = destination.get();
        PolygonShader shader;
        shader.setImages(src, {0, 0, 0, kSide, kSide, 1}, dst, target);
        shader.prepare(0, 0, true, createResampleFilter(ResampleFilter::kBilinear, ResampleFilter::kEdgeZero));
        engine.drawCoordTriangles(shader);
        shader.finish();
    };
    // The reference writes into the output it made on its first pass; so does this, once its tiles exist.
    draw();
    for (auto _ : state)
        draw();
    pixelRate(state);
    imageTaskRunner = nullptr;
}

// The one-thread form: the warp's bands are planned for one thread and drawn on the caller.
class CallerOnlyRunner final : public ilTaskRunner {
public:
    int32_t threads() const override { return 1; }
    void run(int32_t count, void (*body)(void*), void* context) override {
        for (int32_t k = 0; k < count; ++k)
            body(context);
    }
};

// A square of side pixels warped onto a slightly skewed quadrilateral of about the same area.
void BM_SmallWarp(benchmark::State& state, bool pooled) {
    const int32_t side = int32_t(state.range(0));
    CallerOnlyRunner callerOnly;
    if (pooled)
        npc::lendWorkersToImageLibrary();
    else
        imageTaskRunner = &callerOnly;
    const float s = float(side);
    const float lb[2] = {0.3f, 0.2f}, rb[2] = {s + 0.4f, 0.1f + 0.05f * s}, lt[2] = {0.05f * s, s + 0.3f},
                rt[2] = {s + 0.2f, s + 0.1f};
    WarpEngine engine;
    engine.setCorners(lt, lb, rb, rt);
    engine.setSourceBounds({0, 0, 0, side, side, 1});
    engine.buildMesh(0, 0);
    const ilTile target = engine.meshBounds();
    std::vector<uint32_t> px(size_t(side) * size_t(side), 0xFF336699u);
    om::RefPtr<ilOMTiledImage> source(new ilOMTiledImage(ilXYZCstruct<int32_t>{side, side, 1, 4}, px.data()));
    om::RefPtr<ilOMTiledImage> destination(new ilOMTiledImage(target, ilPixel()));
    auto draw = [&] {
        destination->retain();
        source->retain();
        ilImage* src = source.get();
        ilImage* dst = destination.get();
        PolygonShader shader;
        shader.setImages(src, {0, 0, 0, side, side, 1}, dst, target);
        shader.prepare(0, 0, true, createResampleFilter(ResampleFilter::kBilinear, ResampleFilter::kEdgeZero));
        engine.drawCoordTriangles(shader);
        shader.finish();
    };
    draw();
    for (auto _ : state)
        draw();
    state.counters["pixels"] = double(side) * side;
    imageTaskRunner = nullptr;
}

// Sides of about 10, 100, ... 10^6 pixels.
void smallWarpArgs(benchmark::internal::Benchmark* b) {
    for (int side : {3, 10, 32, 100, 316, 1000})
        b->Arg(side);
    b->ArgName("side")->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(BM_SmallWarp, pooled, true)->Name("SmallWarp/ours")->Apply(smallWarpArgs);
BENCHMARK_CAPTURE(BM_SmallWarp, one_thread, false)->Name("SmallWarp/reference")->Apply(smallWarpArgs);

#ifdef QS_HAVE_OPENCV
void BM_OpenCV(benchmark::State& state) {
    cv::setNumThreads(omSystemInfo::instance().processorCount());
    const cv::Mat source(kSide, kSide, CV_8UC4, const_cast<uint32_t*>(pixels().data()));
    const cv::Point2f from[4] = {{0, 0}, {kSide, 0}, {0, kSide}, {kSide, kSide}};
    const cv::Point2f to[4] = {{kQuad[0][0], kQuad[0][1]}, {kQuad[1][0], kQuad[1][1]}, {kQuad[2][0], kQuad[2][1]},
                               {kQuad[3][0], kQuad[3][1]}};
    const cv::Mat transform = cv::getPerspectiveTransform(from, to);
    cv::Mat out;
    for (auto _ : state) {
        cv::warpPerspective(source, out, transform, cv::Size(kSide, kSide), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        benchmark::DoNotOptimize(out.data);
    }
    pixelRate(state);
}
BENCHMARK(BM_OpenCV)->Name("Warp/2048/reference")->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

BENCHMARK(BM_Mesh)->Name("WarpMesh/2048")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render)->Name("Warp/2048/ours")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

QS_BENCHMARK_MAIN_WITH_RATIOS();
