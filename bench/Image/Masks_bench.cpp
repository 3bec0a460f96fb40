// Selection masks on an 8k x 8k plane: rectangle, ellipse and 100,000-edge lasso fills in Mpix/s of the
// filled area (the rasteriser alone against OpenCV's fillPoly, the smoothed mask fill against its
// antialiased fillPoly), incremental lasso updates of 10 points along a 5,000-point stroke (p50 and p99 per
// update, frame budget 16 ms), and outline tracing of an ellipse and of a noisy thresholded mask against
// findContours. The references are built only when OpenCV is installed (scripts/setup --bench).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "../BenchReport.h"
#include "Image/Base/CanvasBounds.h"
#include "Image/Masks/IncrementalSelectionFill.h"
#include "Image/Masks/LineSegments.h"
#include "Image/Masks/MarchingAnts.h"
#include "Image/Masks/MaskImage.h"
#include "Image/Smart/SmartImage.h"

#ifdef QS_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// Measures polygon fills, incremental lasso updates and outline tracing on one plane of this side
// length. Polygons are built once as edge lists and handed to the mask code directly, or to OpenCV
// as points, so both sides work on the same shape. The tracing cases prepare their mask before the
// timed loop and then run it through segment conversion and path drawing. The fill and trace
// helpers install the global canvasRectQuery with the full plane before they use masks, and it
// stays installed afterwards.
constexpr int32_t kSide = 8192;

// Builds a closed polygon of n edges around the centre of the plane, each vertex moved in or out
// by up to wobble. The fixed seed gives the same shape on every run. Radius plus wobble has to
// stay below kSide / 2 to keep the points on the plane: the lasso's 4056 + 30 reaches from 10 to
// 8182.
PolygonEdgeList loop(int32_t n, double radius, double wobble, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-wobble, wobble);
    PolygonEdgeList edges;
    std::vector<std::pair<int32_t, int32_t>> p;
    for (int32_t i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n, r = radius + jitter(random);
        p.emplace_back(static_cast<int32_t>(kSide / 2 + r * std::cos(t)), static_cast<int32_t>(kSide / 2 + r * std::sin(t)));
    }
    // An edge is a start point and the step to the next one; the modulo joins the last point to
    // the first. Points cut to the same integer position leave an edge with a zero step.
    for (size_t i = 0; i < p.size(); ++i) {
        const auto [x, y] = p[i];
        const auto [nx, ny] = p[(i + 1) % p.size()];
        edges.append({x, y, nx - x, ny - y});
    }
    return edges;
}

// Each iteration fills a new mask, so Replace never meets an earlier selection, and creating and
// freeing the mask is part of the time.
void fill(benchmark::State& state, const PolygonEdgeList& edges, double area) {
    canvasRectQuery = [](int32_t) { return CanvasRect{0, 0, kSide, kSide}; };
    for (auto _ : state) {
        om::RefPtr<MaskImage> mask(new MaskImage);
        mask->fillPolygon(edges, Masking::Replace, 1);
        benchmark::DoNotOptimize(mask.get());
    }
    // The counter takes the area of one iteration and the library multiplies it by the iteration
    // count: 67.1 Mpix filled 3 times in 0.3 s reads as 671 Mpix/s.
    state.counters["Mpix/s"] = benchmark::Counter(area / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// Runs the edge filler on a bare image, without MaskImage around it.
void rasterise(benchmark::State& state, const PolygonEdgeList& edges, double area) {
    for (auto _ : state) {
        ilImage* image = new ilSmartImage(ilZeroGreyPixel());
        image->retain();
        {
            ilImage* holder = image;
            // This second reference is taken for the generator and has no release here. The inner
            // scope ends the generator before the function drops its own reference below.
            holder->retain();
            Masking::SelectionMaskGenerator generator(holder);
            generator.fillEdges(edges);
        }
        benchmark::DoNotOptimize(image);
        image->release();
    }
    state.counters["Mpix/s"] = benchmark::Counter(area / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// The corners run from 0 to 8191, the last pixel of the plane, and the four steps add up to zero,
// which closes the outline.
PolygonEdgeList rectangle() {
    PolygonEdgeList edges;
    edges.append({0, 0, kSide - 1, 0});
    edges.append({kSide - 1, 0, 0, kSide - 1});
    edges.append({kSide - 1, kSide - 1, -(kSide - 1), 0});
    edges.append({0, kSide - 1, 0, -(kSide - 1)});
    return edges;
}
const double kRectArea = double(kSide) * kSide;
// A nominal area for both round shapes, using the full radius of 4096 where the ellipse has 4094
// and the lasso about 4056. Both sides divide by the same figure, so their ratio does not depend
// on it.
const double kDiscArea = M_PI * (kSide / 2.0) * (kSide / 2.0);
// Built on the first call and then shared by the fill, OpenCV and tracing cases. With a wobble of
// 0 the seed has no effect.
const PolygonEdgeList& ellipseEdges() {
    static const PolygonEdgeList edges = loop(4096, kSide / 2 - 2, 0, 1);
    return edges;
}
const PolygonEdgeList& lassoEdges() {
    static const PolygonEdgeList edges = loop(100000, kSide / 2 - 40, 30, 2);
    return edges;
}

void BM_RasteriseRectangle(benchmark::State& state) { rasterise(state, rectangle(), kRectArea); }
void BM_RasteriseEllipse(benchmark::State& state) { rasterise(state, ellipseEdges(), kDiscArea); }
void BM_RasteriseLasso(benchmark::State& state) { rasterise(state, lassoEdges(), kDiscArea); }
void BM_FillRectangle(benchmark::State& state) { fill(state, rectangle(), kRectArea); }
void BM_FillEllipse(benchmark::State& state) { fill(state, ellipseEdges(), kDiscArea); }
void BM_FillLasso(benchmark::State& state) { fill(state, lassoEdges(), kDiscArea); }

#ifdef QS_HAVE_OPENCV
// The start points are enough, because each edge ends where the next begins and fillPoly closes
// the polygon itself.
std::vector<cv::Point> pointsOf(const PolygonEdgeList& edges) {
    std::vector<cv::Point> points;
    for (const PolygonEdge& e : edges)
        points.emplace_back(e.x, e.y);
    return points;
}

void fillPoly(benchmark::State& state, const PolygonEdgeList& edges, double area, int lineType) {
    const std::vector<std::vector<cv::Point>> polygons{pointsOf(edges)};
    for (auto _ : state) {
        // Allocated and cleared inside the loop, to match the new image that each iteration of
        // ours creates.
        cv::Mat mask = cv::Mat::zeros(kSide, kSide, CV_8UC1);
        cv::fillPoly(mask, polygons, cv::Scalar(255), lineType);
        benchmark::DoNotOptimize(mask.data);
    }
    state.counters["Mpix/s"] = benchmark::Counter(area / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
void BM_CvRectangle(benchmark::State& state) { fillPoly(state, rectangle(), kRectArea, cv::LINE_8); }
void BM_CvEllipse(benchmark::State& state) { fillPoly(state, ellipseEdges(), kDiscArea, cv::LINE_8); }
void BM_CvLasso(benchmark::State& state) { fillPoly(state, lassoEdges(), kDiscArea, cv::LINE_8); }
void BM_CvRectangleAA(benchmark::State& state) { fillPoly(state, rectangle(), kRectArea, cv::LINE_AA); }
void BM_CvEllipseAA(benchmark::State& state) { fillPoly(state, ellipseEdges(), kDiscArea, cv::LINE_AA); }
void BM_CvLassoAA(benchmark::State& state) { fillPoly(state, lassoEdges(), kDiscArea, cv::LINE_AA); }
#endif

// Feeds one closed stroke to the generator in 500 batches of 10 points. The benchmark's own time
// covers the whole stroke with its setup, while the two counters describe single updates.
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
            // Reads ten points without a bounds check, so the stroke length must stay a multiple
            // of 10.
            for (size_t k = i; k < i + 10; ++k)
                batch.append(stroke[k]);
            // The clock starts after the batch is filled, so that building it does not count as
            // update time.
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(generator->update(batch, 0));
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        // This last call has no points and passes 1 instead of 0; it is left out of the
        // percentiles.
        generator->update({}, 1);
    }
    std::sort(times.begin(), times.end());
    state.counters["p50_ms"] = times[times.size() / 2];
    // Multiplying before dividing keeps the integer index right: 500 samples give index 495,
    // whereas 99 / 100 alone would be 0.
    state.counters["p99_ms"] = times[times.size() * 99 / 100];
}

// The image is only read through a second handle, not duplicated, so each iteration traces the
// same pixels. Conversion to segments and drawing them into paths are timed together.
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

// Sets the canvas query before the mask is filled, as this runs ahead of trace. The last fill
// argument is 0 here, where the timed fills pass 1.
om::RefPtr<ilSmartImage> ellipseMask() {
    canvasRectQuery = [](int32_t) { return CanvasRect{0, 0, kSide, kSide}; };
    om::RefPtr<MaskImage> mask(new MaskImage);
    mask->fillPolygon(ellipseEdges(), Masking::Replace, 0);
    return mask->getImage();
}

// A 1024^2 corner of the plane thresholded from noise, with a blur so that blobs form.
constexpr int32_t kNoiseSide = 1024;
// The fixed seed gives our tracer and findContours identical blobs.
std::vector<uint8_t> noiseBytes() {
    std::mt19937 random(5);
    std::vector<uint8_t> noise(static_cast<size_t>(kNoiseSide) * kNoiseSide), bytes(noise.size());
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>(random());
    for (int32_t y = 0; y < kNoiseSide; ++y)
        for (int32_t x = 0; x < kNoiseSide; ++x) {
            // Sums three pixels across and three down, so the centre counts twice and the divisor
            // is 6. Clamping repeats the border pixel: at x = 0 the left neighbour is column 0
            // again.
            int32_t s = 0;
            for (int32_t d = -1; d <= 1; ++d)
                s += noise[y * kNoiseSide + std::clamp(x + d, 0, kNoiseSide - 1)] +
                     noise[std::clamp(y + d, 0, kNoiseSide - 1) * kNoiseSide + x];
            // The division truncates, so a sum of 773 gives 128 and stays 0, while 774 gives 129
            // and becomes 255.
            bytes[y * kNoiseSide + x] = s / 6 > 128 ? 255 : 0;
        }
    return bytes;
}

void BM_TraceEllipse(benchmark::State& state) { trace(state, ellipseMask()); }

// Only the corner tile is written, yet trace walks the full plane, so the time includes the empty
// remainder.
void BM_TraceNoise(benchmark::State& state) {
    om::RefPtr<ilSmartImage> image(new ilSmartImage(ilZeroGreyPixel()));
    const std::vector<uint8_t> bytes = noiseBytes();
    ilPixelLayout one;
    // Describes the buffer as one byte per pixel, matching noiseBytes.
    ilPixelLayout::init(one, ilUChar, ilInterleaved, 1, nullptr, 0, 0, 0);
    image->setTile(0, 0, 0, kNoiseSide, kNoiseSide, 1, bytes.data(), 0, 0, 0, kNoiseSide, kNoiseSide, 1, &one);
    trace(state, image);
}

#ifdef QS_HAVE_OPENCV
void contours(benchmark::State& state, const cv::Mat& mask) {
    for (auto _ : state) {
        // The clone is inside the timed loop, so each iteration also copies the 64 MiB mask.
        cv::Mat work = mask.clone();  // older versions of findContours change their input
        std::vector<std::vector<cv::Point>> found;
        cv::findContours(work, found, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
        benchmark::DoNotOptimize(found.size());
    }
}

void BM_CvContoursEllipse(benchmark::State& state) {
    cv::Mat mask = cv::Mat::zeros(kSide, kSide, CV_8UC1);
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{pointsOf(ellipseEdges())}, cv::Scalar(255), cv::LINE_8);
    contours(state, mask);
}

void BM_CvContoursNoise(benchmark::State& state) {
    cv::Mat mask = cv::Mat::zeros(kSide, kSide, CV_8UC1);
    const std::vector<uint8_t> bytes = noiseBytes();
    // Copied row by row because a mask row is 8192 bytes wide and a noise row 1024.
    for (int32_t y = 0; y < kNoiseSide; ++y)
        std::copy_n(bytes.data() + y * kNoiseSide, kNoiseSide, mask.ptr<uint8_t>(y));
    contours(state, mask);
}
#endif

}  // namespace

// A fixed iteration count replaces the library's own search for one, which keeps these slow cases
// short.
#define QS_MASK_CASE(fn, name, n) BENCHMARK(fn)->Name(name)->Unit(benchmark::kMillisecond)->Iterations(n)
QS_MASK_CASE(BM_RasteriseRectangle, "Rasterise/rectangle8k/ours", 3);
QS_MASK_CASE(BM_RasteriseEllipse, "Rasterise/ellipse8k/ours", 3);
QS_MASK_CASE(BM_RasteriseLasso, "Rasterise/lasso100k8k/ours", 3);
QS_MASK_CASE(BM_FillRectangle, "SmoothedFill/rectangle8k/ours", 3);
QS_MASK_CASE(BM_FillEllipse, "SmoothedFill/ellipse8k/ours", 3);
QS_MASK_CASE(BM_FillLasso, "SmoothedFill/lasso100k8k/ours", 3);
#ifdef QS_HAVE_OPENCV
QS_MASK_CASE(BM_CvRectangle, "Rasterise/rectangle8k/reference", 3);
QS_MASK_CASE(BM_CvEllipse, "Rasterise/ellipse8k/reference", 3);
QS_MASK_CASE(BM_CvLasso, "Rasterise/lasso100k8k/reference", 3);
QS_MASK_CASE(BM_CvRectangleAA, "SmoothedFill/rectangle8k/reference", 3);
QS_MASK_CASE(BM_CvEllipseAA, "SmoothedFill/ellipse8k/reference", 3);
QS_MASK_CASE(BM_CvLassoAA, "SmoothedFill/lasso100k8k/reference", 3);
#endif
// One iteration already yields 500 timed updates for the percentiles.
QS_MASK_CASE(BM_IncrementalLasso, "IncrementalLasso/5000points", 1);
QS_MASK_CASE(BM_TraceEllipse, "Outline/ellipse8k/ours", 3);
QS_MASK_CASE(BM_TraceNoise, "Outline/noise1k/ours", 3);
#ifdef QS_HAVE_OPENCV
QS_MASK_CASE(BM_CvContoursEllipse, "Outline/ellipse8k/reference", 3);
QS_MASK_CASE(BM_CvContoursNoise, "Outline/noise1k/reference", 3);
#endif

QS_BENCHMARK_MAIN_WITH_RATIOS();
