// Resampling: the polygon shader rotating a 4096^2 four-channel image by 30 degrees with each filter on 1,
// 2, 4 and 8 threads, and a 4k smart image drawn scaled and rotated into a 1920 x 1080 view, against
// OpenCV's warpAffine with the matching interpolation and thread count when OpenCV is installed
// (scripts/setup --bench). OpenCV's Lanczos is an 8 x 8 windowed sinc, ours the widened cubic, which at
// this scale keeps 4 x 4 taps; the rest match in kind (OpenCV's cubic also has a = -0.75). Like for like:
// the rotations on the same thread count on both sides, the view drawing on one thread on both
// (one_thread:1: the shader's workers declined, OpenCV set to one thread) and on all threads on both
// (one_thread:0: the painting pool lent to the image library, as the program does, one thread per
// processor the process may use, against OpenCV's default count, which is the same), both writing into
// destinations made before the timed loop. The report is the time ratio ours / reference.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "../BenchReport.h"
#include "BrushRendering/ImageTaskRunner.h"
#include "Image/Base/TaskRunner.h"
#include "Image/Resample/PolygonShader.h"
#include "Image/Resample/PolygonShaderWorkers.h"
#include "Image/Resample/ResampleFilter.h"
#include "Image/Smart/SmartImage.h"
#include "Image/Tiled/TiledImageAdapter.h"

#ifdef QS_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int32_t kSide = 4096;
constexpr double kDegrees = 30.0;
// The rotated square's bounding box.
const int32_t kOut = int32_t(std::ceil(kSide * (std::cos(kDegrees * M_PI / 180) + std::sin(kDegrees * M_PI / 180))));

std::vector<uint32_t> noise(size_t count) {
    std::vector<uint32_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint32_t>((i + 1) * 2654435761u);
    return out;
}

const std::vector<uint32_t>& sourcePixels() {
    static const std::vector<uint32_t> pixels = noise(size_t(kSide) * kSide);
    return pixels;
}

ilOMTiledImage* sourceImage() {
    static ilOMTiledImage* image = [] {
        auto* made = new ilOMTiledImage(ilXYZCstruct<int32_t>{kSide, kSide, 1, 4}, sourcePixels().data());
        made->retain();
        return made;
    }();
    return image;
}

// The forward mapping: rotation about the source centre into the middle of the output box.
void rotationMatrix(double degrees, double side, double out, double m[6]) {
    const double r = degrees * M_PI / 180, c = std::cos(r), s = std::sin(r);
    m[0] = c, m[1] = -s, m[2] = out / 2 - (c * side / 2 - s * side / 2);
    m[3] = s, m[4] = c, m[5] = out / 2 - (s * side / 2 + c * side / 2);
}

std::vector<ShaderVertex> rotatedSquare() {
    double m[6];
    rotationMatrix(kDegrees, kSide, kOut, m);
    auto map = [&](double u, double v) {
        return ShaderVertex{m[0] * u + m[1] * v + m[2], m[3] * u + m[4] * v + m[5], 1, u, v};
    };
    const ShaderVertex a = map(0, 0), b = map(kSide, 0), c = map(kSide, kSide), d = map(0, kSide);
    return {a, b, c, c, d, a};
}

int32_t benchProcessors = 1;

// state.range(0): filter kind 0 to 3; state.range(1): threads.
void BM_Rotate_ours(benchmark::State& state) {
    const int32_t kind = int32_t(state.range(0)), threads = int32_t(state.range(1));
    ilOMTiledImage* source = sourceImage();
    const ilTile box{0, 0, 0, kOut, kOut, 1};
    om::RefPtr<ilOMTiledImage> destination(new ilOMTiledImage(box, ilPixel()));
    const std::vector<ShaderVertex> corners = rotatedSquare();
    // P threads draw: the calling one and P - 1 workers.
    benchProcessors = threads;
    resampleWorkerHooks.processors = [] { return benchProcessors; };
    auto draw = [&] {
        source->retain();
        destination->retain();
        ilImage* s = source;
        ilImage* d = destination.get();
        PolygonShader shader;
        shader.setImages(s, {0, 0, 0, kSide, kSide, 1}, d, box);
        shader.setThreaded(threads > 1);
        shader.prepare(0, 0, false, createResampleFilter(kind, ResampleFilter::kEdgeZero));
        shader.drawTriangles(corners);
        shader.finish();
    };
    // The reference writes into a destination made before its loop; so does this, once its tiles exist.
    draw();
    for (auto _ : state)
        draw();
    resampleWorkerHooks.processors = nullptr;
}

// A 4k layer drawn at half size, rotated by 30 degrees, into a 1920 x 1080 view (bilinear).
constexpr int32_t kLayerW = 3840, kLayerH = 2160, kViewW = 1920, kViewH = 1080;

[[maybe_unused]] void viewMatrix(double m[6]) {
    const double r = kDegrees * M_PI / 180, c = std::cos(r) * 0.5, s = std::sin(r) * 0.5;
    m[0] = c, m[1] = -s, m[2] = kViewW / 2.0 - (c * kLayerW / 2 - s * kLayerH / 2);
    m[3] = s, m[4] = c, m[5] = kViewH / 2.0 - (s * kLayerW / 2 + c * kLayerH / 2);
}

// Declines every worker: the shader then draws all its tiles on the calling thread.
omUtil::Error noWorker(omThread::Thread&) {
    return omUtil::Error(1, "%s", "one thread");
}

// state.range(0): 1 for one thread, 0 for all.
void BM_TransformView_ours(benchmark::State& state) {
    const bool oneThread = state.range(0) == 1;
    if (oneThread)
        resampleWorkerHooks.start = &noWorker;
    else
        npc::lendWorkersToImageLibrary();
    om::RefPtr<ilSmartImage> layer(new ilSmartImage(ilPixel()));
    const auto pixels = noise(size_t(kLayerW) * kLayerH);
    layer->setTile(0, 0, 0, kLayerW, kLayerH, 1, pixels.data(), 0, 0, 0, kLayerW, kLayerH, 1, nullptr);
    layer->setTransform(0.5f, 0.5f, float(kDegrees), kLayerW / 2.0f, kLayerH / 2.0f);
    layer->setMinifyFilter(1);
    // The transformed layer's centre at the view's centre.
    const float tx = kViewW / 2.0f - kLayerW / 4.0f, ty = kViewH / 2.0f - kLayerH / 4.0f;
    for (auto _ : state) {
        om::RefPtr<ilSmartImage> view(new ilSmartImage(ilPixel()));
        int32_t ox = 0, oy = 0;
        layer->transformWholeInto(view.get(), {0, 0, 0, kViewW, kViewH, 1}, 0, 0, tx, ty, ox, oy, nullptr, 1.0f, false);
        benchmark::DoNotOptimize(view.get());
    }
    resampleWorkerHooks.start = nullptr;
    imageTaskRunner = nullptr;
}

#ifdef QS_HAVE_OPENCV
int interpolation(int32_t kind) {
    switch (kind) {
        case 0: return cv::INTER_NEAREST;
        case 1: return cv::INTER_LINEAR;
        case 2: return cv::INTER_CUBIC;
        default: return cv::INTER_LANCZOS4;
    }
}

void BM_Rotate_reference(benchmark::State& state) {
    const int32_t kind = int32_t(state.range(0)), threads = int32_t(state.range(1));
    const cv::Mat source(kSide, kSide, CV_8UC4, const_cast<uint32_t*>(sourcePixels().data()));
    cv::Mat destination(kOut, kOut, CV_8UC4, cv::Scalar::all(0));
    double m[6];
    rotationMatrix(kDegrees, kSide, kOut, m);
    const cv::Mat matrix(2, 3, CV_64F, m);
    const int previous = cv::getNumThreads();
    cv::setNumThreads(threads);
    for (auto _ : state) {
        cv::warpAffine(source, destination, matrix, destination.size(), interpolation(kind), cv::BORDER_CONSTANT);
        benchmark::DoNotOptimize(destination.data);
    }
    cv::setNumThreads(previous);
}

void BM_TransformView_reference(benchmark::State& state) {
    const auto pixels = noise(size_t(kLayerW) * kLayerH);
    const cv::Mat layer(kLayerH, kLayerW, CV_8UC4, const_cast<uint32_t*>(pixels.data()));
    double m[6];
    viewMatrix(m);
    const cv::Mat matrix(2, 3, CV_64F, m);
    const int previous = cv::getNumThreads();
    if (state.range(0) == 1)
        cv::setNumThreads(1);
    for (auto _ : state) {
        cv::Mat view(kViewH, kViewW, CV_8UC4, cv::Scalar::all(0));
        cv::warpAffine(layer, view, matrix, view.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        benchmark::DoNotOptimize(view.data);
    }
    cv::setNumThreads(previous);
}
#endif

void filterAndThreads(benchmark::internal::Benchmark* b) {
    b->ArgNames({"filter", "threads"});
    for (int64_t kind : {0, 1, 2, 3})
        for (int64_t threads : {1, 2, 4, 8})
            b->Args({kind, threads});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Rotate_ours)->Name("Rotate30/ours")->Apply(filterAndThreads);
BENCHMARK(BM_TransformView_ours)->Name("TransformView4k/ours")->ArgName("one_thread")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef QS_HAVE_OPENCV
BENCHMARK(BM_Rotate_reference)->Name("Rotate30/reference")->Apply(filterAndThreads);
BENCHMARK(BM_TransformView_reference)->Name("TransformView4k/reference")->ArgName("one_thread")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

QS_BENCHMARK_MAIN_WITH_RATIOS();
