// Resampled reads of an in-memory image (bilinear and B-spline at 0.5x, 2x and a 30-degree turn) and
// convolutions (3x3 and 11x11 kernels, the fast blur at radius 3, 10 and 50) of 1024 x 1024 RGBA, against
// OpenCV's warpAffine, filter2D and GaussianBlur on the same data when OpenCV is installed (scripts/setup
// --bench). Like for like: the reads and convolutions run on one thread on both sides (OpenCV held to one
// thread); the fast blur also on the painting workers against OpenCV's default thread count ("threads:0";
// "own-threads" is the blur starting its own threads, without a partner). The report is the time ratio
// ours / reference.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../BenchReport.h"
#include "BrushRendering/ImageTaskRunner.h"
#include "Image/Adjust/ConvolutionImg.h"
#include "Image/Memory/KVMemoryImg.h"

#ifdef QS_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int32_t kSource = 2048;
constexpr int32_t kOut = 1024;

void fillNoise(uint8_t* bytes, size_t count) {
    uint32_t s = 12345;
    for (size_t i = 0; i < count; ++i) {
        s = s * 1664525u + 1013904223u;
        bytes[i] = static_cast<uint8_t>(s >> 24);
    }
}

om::RefPtr<ilKVMemoryImg> noiseImage(int32_t w, int32_t h) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved));
    image->validate();
    fillNoise(static_cast<uint8_t*>(image->pixelData), size_t(w) * h * 4);
    return image;
}

#ifdef QS_HAVE_OPENCV
// OpenCV on one thread for the scope, or on its default count (threads 0).
class OpenCvThreads {
public:
    explicit OpenCvThreads(int threads) : previous_(cv::getNumThreads()) { cv::setNumThreads(threads == 0 ? -1 : threads); }
    ~OpenCvThreads() { cv::setNumThreads(previous_); }

private:
    int previous_;
};
#endif

int32_t blurThreads = 1;

// The three read cases: scale, angle, source rectangle side.
struct ReadCase {
    float scale;
    float angle;
    int32_t side;
};
const ReadCase kReads[] = {{0.5f, 0.0f, 2048}, {2.0f, 0.0f, 512}, {1.0f, 30.0f, 1024}};

void readOurs(benchmark::State& state) {
    const ReadCase rc = kReads[state.range(0)];
    const int32_t filter = static_cast<int32_t>(state.range(1));
    om::RefPtr<ilKVMemoryImg> source = noiseImage(kSource, kSource);
    const float centre = rc.side * 0.5f;
    ilKVMemoryImg::setReadTransform(source.get(), rc.scale, rc.scale, rc.angle, centre, centre);
    source->minifyFilter = filter;
    source->magnifyFilter = filter;
    int32_t bw, bh, bx, by;
    source->transformedBounds(0, 0, static_cast<float>(rc.side), static_cast<float>(rc.side), bw, bh, bx, by);
    std::vector<uint32_t> out(size_t(bw) * bh);
    for (auto _ : state) {
        source->readResampled(0, 0, static_cast<float>(rc.side), static_cast<float>(rc.side), out.data(), -bx, -by,
                              bw, bh);
        benchmark::DoNotOptimize(out.data());
    }
}

#ifdef QS_HAVE_OPENCV
void readReference(benchmark::State& state) {
    const ReadCase rc = kReads[state.range(0)];
    const int interpolation = state.range(1) == 1 ? cv::INTER_LINEAR : cv::INTER_CUBIC;
    cv::Mat source(rc.side, rc.side, CV_8UC4);
    fillNoise(source.data, source.total() * 4);
    const float c = rc.side * 0.5f;
    cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(c, c), rc.angle, rc.scale);
    const double rad = rc.angle * M_PI / 180.0;
    const int side = static_cast<int>(std::ceil(rc.side * rc.scale * (std::fabs(std::cos(rad)) + std::fabs(std::sin(rad)))));
    m.at<double>(0, 2) += side * 0.5 - c;
    m.at<double>(1, 2) += side * 0.5 - c;
    cv::Mat out(side, side, CV_8UC4);
    OpenCvThreads one(1);
    for (auto _ : state) {
        cv::warpAffine(source, out, m, out.size(), interpolation);
        benchmark::DoNotOptimize(out.data);
    }
}
#endif

void convolveOurs(benchmark::State& state) {
    const int32_t size = static_cast<int32_t>(state.range(0));
    ConvolutionKernel kernel(0.5f, static_cast<float>(size / 2), 0.5f);
    om::RefPtr<ilConvolutionImg> image(new ilConvolutionImg(kOut, kOut, 1, 4, ilUChar, ilInterleaved));
    image->validate();
    fillNoise(static_cast<uint8_t*>(image->pixelData), size_t(kOut) * kOut * 4);
    for (auto _ : state) {
        image->convolve(kernel);
        benchmark::DoNotOptimize(image->pixelData);
    }
}

// state.range(1): threads, 0 for the painting workers (the pool lent to the image library, as in the
// program); ownThreads: all threads, started by the blur for each call.
void blurWith(benchmark::State& state, bool ownThreads) {
    const float radius = static_cast<float>(state.range(0));
    blurThreads = static_cast<int32_t>(state.range(1));
    convolutionThreads = blurThreads == 0 ? nullptr : +[] { return blurThreads; };
    if (blurThreads == 0 && !ownThreads)
        npc::lendWorkersToImageLibrary();
    ConvolutionKernel kernel(-1.0f, radius, 1.0f / 3.0f);
    om::RefPtr<ilConvolutionImg> image(new ilConvolutionImg(kOut, kOut, 1, 4, ilUChar, ilInterleaved));
    image->validate();
    fillNoise(static_cast<uint8_t*>(image->pixelData), size_t(kOut) * kOut * 4);
    for (auto _ : state) {
        image->convolve(kernel);
        benchmark::DoNotOptimize(image->pixelData);
    }
    convolutionThreads = nullptr;
    imageTaskRunner = nullptr;
}

void blurOurs(benchmark::State& state) {
    blurWith(state, false);
}

void blurOwnThreads(benchmark::State& state) {
    blurWith(state, true);
}

#ifdef QS_HAVE_OPENCV
void convolveReference(benchmark::State& state) {
    const int32_t size = static_cast<int32_t>(state.range(0));
    ConvolutionKernel kernel(0.5f, static_cast<float>(size / 2), 0.5f);
    cv::Mat weights(kernel.getSize(), kernel.getSize(), CV_32F, const_cast<float*>(kernel.getWeights()));
    cv::Mat source(kOut, kOut, CV_8UC4);
    fillNoise(source.data, source.total() * 4);
    cv::Mat out;
    OpenCvThreads one(1);
    for (auto _ : state) {
        cv::filter2D(source, out, -1, weights);
        benchmark::DoNotOptimize(out.data);
    }
}

void blurReference(benchmark::State& state) {
    const int radius = static_cast<int>(state.range(0));
    cv::Mat source(kOut, kOut, CV_8UC4);
    fillNoise(source.data, source.total() * 4);
    cv::Mat out;
    OpenCvThreads threads(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        cv::GaussianBlur(source, out, cv::Size(2 * radius + 1, 2 * radius + 1), radius / 3.0);
        benchmark::DoNotOptimize(out.data);
    }
}
#endif

// Case argument names: read case (0 = 0.5x, 1 = 2x, 2 = 30 degrees), filter (1 bilinear, 2 B-spline).
// The blur's radius and thread count (1, or 0 for all).
void blurCases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"radius", "threads"})->ArgsProduct({{3, 10, 50}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(readOurs)->Name("read/ours")->ArgsProduct({{0, 1, 2}, {1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(convolveOurs)->Name("convolve/ours")->Arg(3)->Arg(11)->Unit(benchmark::kMillisecond);
BENCHMARK(blurOurs)->Name("blur/ours")->Apply(blurCases);
BENCHMARK(blurOwnThreads)->Name("blur/own-threads")->ArgNames({"radius", "threads"})->ArgsProduct({{3, 10, 50}, {0}})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef QS_HAVE_OPENCV
BENCHMARK(readReference)->Name("read/reference")->ArgsProduct({{0, 1, 2}, {1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(convolveReference)->Name("convolve/reference")->Arg(3)->Arg(11)->Unit(benchmark::kMillisecond);
BENCHMARK(blurReference)->Name("blur/reference")->Apply(blurCases);
#endif

}  // namespace

QS_BENCHMARK_MAIN_WITH_RATIOS()
