// Flood fills of a 4096^2 canvas against OpenCV's floodFill (fixed range, four-way, mask only) on the same
// pixels and tolerance: a region riddled with holes and a nearly full canvas. The seed fill reads a
// one-channel paged source and writes a one-channel mask; the paged fill reads the four-channel source
// (OpenCV: its three colour channels, alpha being constant) and writes the coverage mask. Mpix/s of the
// canvas, and ours / reference time ratios. Both sides make a new zeroed mask for each fill.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "../BenchReport.h"
#include "Image/Smart/PageAccessCache.h"
#include "Image/Smart/SmartImage.h"
#include "PaintOps/Fill/FloodFill.h"
#include "PaintOps/Fill/PagedFloodFill.h"

#ifdef QS_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int32_t kSide = 4096;
constexpr int32_t kTolerance = 8;

// Grey 100 with small noise; holes of 200: one in every 8 x 8 cell for "holes", a few hundred for "full".
std::vector<uint8_t> canvas(bool holes) {
    std::mt19937 rng(5);
    std::vector<uint8_t> px(size_t(kSide) * kSide);
    for (uint8_t& p : px) p = uint8_t(98 + rng() % 5);
    const int32_t count = holes ? (kSide / 8) * (kSide / 8) : 300;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = int32_t(rng() % (kSide - 3)), y = int32_t(rng() % (kSide - 3));
        for (int32_t dy = 0; dy < 3; ++dy)
            for (int32_t dx = 0; dx < 3; ++dx) px[size_t(y + dy) * kSide + x + dx] = 200;
    }
    px[size_t(kSide / 2) * kSide + kSide / 2] = 100;
    return px;
}

const std::vector<uint8_t>& pixels(bool holes) {
    static const std::vector<uint8_t> withHoles = canvas(true), nearlyFull = canvas(false);
    return holes ? withHoles : nearlyFull;
}

om::RefPtr<ilSmartImage> paged(const std::vector<uint8_t>& grey, int32_t channels) {
    const uint32_t zero = 0;
    om::RefPtr<ilSmartImage> image(new ilSmartImage(ilPixel(ilUChar, channels, &zero)));
    if (channels == 1) {
        image->setTile(0, 0, 0, kSide, kSide, 1, grey.data(), 0, 0, 0, kSide, kSide, 1, nullptr);
    } else {
        std::vector<uint32_t> px(grey.size());
        for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | grey[i] * 0x010101u;
        image->setTile(0, 0, 0, kSide, kSide, 1, px.data(), 0, 0, 0, kSide, kSide, 1, nullptr);
    }
    return image;
}

void pixelRate(benchmark::State& state) {
    state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSide * kSide / 1e6,
                                                  benchmark::Counter::kIsRate);
}

void BM_SeedFill(benchmark::State& state, bool holes) {
    om::RefPtr<ilSmartImage> source = paged(pixels(holes), 1);
    PaintColor colour;
    colour.alpha = 1.0f;
    for (auto _ : state) {
        const uint8_t zero = 0;
        om::RefPtr<ilSmartImage> mask(new ilSmartImage(ilPixel(ilUChar, 1, &zero)));
        ilPageAccessCache s(source.get(), 0, 0), d(mask.get(), 0, 0);
        FloodFillOperation op(kSide / 2, kSide / 2, 0, 0, float(kTolerance) / 255.0f, colour, &s, &d, true, true);
        op.fill(kSide / 2, kSide / 2, 0, 0, kSide - 1, kSide - 1, false);
        benchmark::DoNotOptimize(op.maxX);
    }
    pixelRate(state);
}

void BM_PagedFill(benchmark::State& state, bool holes) {
    om::RefPtr<ilSmartImage> source = paged(pixels(holes), 4);
    for (auto _ : state) {
        const uint8_t zero = 0;
        om::RefPtr<ilSmartImage> mask(new ilSmartImage(ilPixel(ilUChar, 1, &zero)));
        SmartImageFloodFillAlg alg;
        alg.setImages(source.get(), mask.get());
        alg.setTolerance(3 * kTolerance + 1);  // the summed colour distance of three equal channels
        alg.setSeed(kSide / 2, kSide / 2);
        alg.run();
        benchmark::ClobberMemory();
    }
    pixelRate(state);
}

#ifdef QS_HAVE_OPENCV
void BM_OpenCV(benchmark::State& state, bool holes, int channels) {
    cv::Mat grey(kSide, kSide, CV_8UC1, const_cast<uint8_t*>(pixels(holes).data()));
    cv::Mat image;
    if (channels == 1)
        image = grey.clone();
    else
        cv::cvtColor(grey, image, cv::COLOR_GRAY2BGR);
    const cv::Scalar range = cv::Scalar::all(kTolerance);
    for (auto _ : state) {
        // A fresh zeroed mask each time, as our side makes a new mask image for each fill.
        cv::Mat mask(kSide + 2, kSide + 2, CV_8UC1, cv::Scalar(0));
        cv::floodFill(image, mask, cv::Point(kSide / 2, kSide / 2), cv::Scalar(), nullptr, range, range,
                      4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
        benchmark::ClobberMemory();
    }
    pixelRate(state);
}
#endif

#define QS_FILL(name, holes)                                                                                     \
    BENCHMARK_CAPTURE(BM_SeedFill, name, holes)->Name("SeedFill/" #name "/ours")->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(BM_PagedFill, name, holes)->Name("PagedFill/" #name "/ours")->Unit(benchmark::kMillisecond);
QS_FILL(holes, true)
QS_FILL(nearly_full, false)
#undef QS_FILL

#ifdef QS_HAVE_OPENCV
BENCHMARK_CAPTURE(BM_OpenCV, holes1, true, 1)->Name("SeedFill/holes/reference")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCV, full1, false, 1)->Name("SeedFill/nearly_full/reference")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCV, holes3, true, 3)->Name("PagedFill/holes/reference")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCV, full3, false, 3)->Name("PagedFill/nearly_full/reference")->Unit(benchmark::kMillisecond);
#endif

}  // namespace

QS_BENCHMARK_MAIN_WITH_RATIOS();
