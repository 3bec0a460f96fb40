// The polygon rasteriser of the shape fill renderer (the selection's polygons): outlines of 4, 100 and
// 10,000 vertices filling boxes of 64, 1024 and 4096 pixels, in Mpix/s of mask output.
//
// Both sides make the whole mask in a buffer of any content. PolygonFill/ours: the rows (which write every
// byte), columns and smoothing; PolygonFill/reference: Cairo's even-odd antialiased fill, which adds to its
// A8 surface of the same size, so that surface is cleared first (when Cairo is installed).
// PolygonMask: the whole selection road, the renderer's coverage stored into a new smart-image mask.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "../BenchReport.h"
#include "Layers/Shapes/ShapeFillRenderer.h"

#if defined(QS_HAVE_CAIRO)
#include <cairo.h>
#endif

namespace {

// A star of n vertices (a diamond for 4) that fills a box of about size x size pixels, off the sample lines.
std::vector<double> outline(int n, int size) {
    std::vector<double> xy;
    const double c = size / 2.0 + 0.137;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * (i + 0.31) / n;
        const double r = (n <= 4 || i % 2 == 0 ? 0.5 : 0.35) * (size - 9);
        xy.push_back(c + r * std::cos(a));
        xy.push_back(c + r * std::sin(a));
    }
    return xy;
}

std::unique_ptr<ShapeEdge[]> edgesOf(const std::vector<double>& xy) {
    const size_t n = xy.size() / 2;
    auto edges = std::make_unique<ShapeEdge[]>(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        edges[i] = ShapeEdge{float(xy[2 * i]), float(xy[2 * i + 1]), float(xy[2 * j] - xy[2 * i]),
                             float(xy[2 * j + 1] - xy[2 * i + 1])};
    }
    return edges;
}

void setRate(benchmark::State& state, int size) {
    state.counters["Mpix/s"] =
        benchmark::Counter(double(size) * size * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PolygonFill_ours(benchmark::State& state) {
    const int n = int(state.range(0)), size = int(state.range(1));
    const std::vector<double> xy = outline(n, size);
    ShapeFillRenderer renderer;
    renderer.SetEdges(edgesOf(xy), n);
    const ilTile box{0, 0, 0, size, size, 1};
    std::vector<uint8_t> buffer(size_t(size) * size_t(size));
    for (auto _ : state) {
        renderer.Rasterise(box, buffer.data());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    setRate(state, size);
}

void BM_PolygonMask(benchmark::State& state) {
    const int n = int(state.range(0)), size = int(state.range(1));
    const std::vector<double> xy = outline(n, size);
    const ilTile box{0, 0, 0, size, size, 1};
    for (auto _ : state) {
        ShapeFillRenderer renderer(edgesOf(xy), n, box);
        benchmark::DoNotOptimize(renderer.maskImage.get());
    }
    setRate(state, size);
}

#if defined(QS_HAVE_CAIRO)
void BM_PolygonFill_reference(benchmark::State& state) {
    const int n = int(state.range(0)), size = int(state.range(1));
    const std::vector<double> xy = outline(n, size);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const size_t bytes = size_t(cairo_image_surface_get_stride(surface)) * size_t(size);
    for (auto _ : state) {
        cairo_surface_flush(surface);
        std::memset(data, 0, bytes);
        cairo_surface_mark_dirty(surface);
        cairo_new_path(cr);
        cairo_move_to(cr, xy[0], xy[1]);
        for (size_t i = 2; i < xy.size(); i += 2) {
            cairo_line_to(cr, xy[i], xy[i + 1]);
        }
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    setRate(state, size);
}
#endif

void polygonArgs(benchmark::internal::Benchmark* b) {
    for (int n : {4, 100, 10000}) {
        for (int size : {64, 1024, 4096}) {
            b->Args({n, size});
        }
    }
    b->ArgNames({"vertices", "box"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PolygonFill_ours)->Name("PolygonFill/ours")->Apply(polygonArgs);
#if defined(QS_HAVE_CAIRO)
BENCHMARK(BM_PolygonFill_reference)->Name("PolygonFill/reference")->Apply(polygonArgs);
#endif
BENCHMARK(BM_PolygonMask)->Name("PolygonMask")->Apply(polygonArgs);

}  // namespace

QS_BENCHMARK_MAIN_WITH_RATIOS();
