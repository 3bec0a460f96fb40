// Linear and radial gradients of 4096^2, rendered through the fill renderer's colour table (dither off and
// on), against pixman's linear and radial gradient images composited with SRC into a8b8g8r8 pixels of the
// same size, when pixman is installed. Mpix/s, and ours / reference time ratios (one core each).

#include <benchmark/benchmark.h>

#include <vector>

#include "../BenchReport.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintOps/Fill/GradientFill.h"

#ifdef QS_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

// Ours and pixman each fill 4096 x 4096 four-byte pixels, 64 MiB a run, so equal times mean equal
// Mpix/s.
constexpr int32_t kSide = 4096;

// Called after the timing loop, when the iteration count is final. A run counts as 4096 * 4096 /
// 1e6, about 16.78 Mpix, and kIsRate divides the total by the measured time: 10 runs in one second
// give about 167.8.
void pixelRate(benchmark::State& state) {
    state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSide * kSide / 1e6,
                                                  benchmark::Counter::kIsRate);
}

// Mode 1 sets up the linear case, running from (0, 0) to (4096, 1365.3). The other mode used, 2,
// starts at the centre (2048, 2048) and ends at (4096, 2048), a span of 2048 that equals the outer
// radius BM_Pixman uses.
void BM_Ours(benchmark::State& state, int mode, bool dither) {
    GradientFillParams params;
    params.mode = mode;
    params.dither = dither;
    params.setRegion(ilTile{0, 0, 0, kSide, kSide, 1});
    params.startX = mode == 1 ? 0.0f : kSide / 2.0f;
    params.startY = mode == 1 ? 0.0f : kSide / 2.0f;
    params.endX = kSide;
    params.endY = mode == 1 ? kSide / 3.0f : kSide / 2.0f;
    // The stops are prepared once, ahead of the loop, so this cost stays out of the measured time;
    // setup() is inside the loop and is counted in each run.
    params.stops.prepareRender();
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(kSide, kSide, 1, 4, ilUChar, ilInterleaved));
    image->validate();
    FillAlgorithm& renderer = FillAlgorithm::instance();
    for (auto _ : state) {
        renderer.setup(&params, image.get());
        renderer.render();
        benchmark::DoNotOptimize(image->pixelData);
    }
    // The renderer comes from instance() and outlives this function, while params and image are
    // locals. Setting it up with nulls here, before they go out of scope, ends its work with them.
    renderer.setup(nullptr, nullptr);
    pixelRate(state);
}

#ifdef QS_HAVE_PIXMAN
void BM_Pixman(benchmark::State& state, int mode) {
    std::vector<uint32_t> pixels(size_t(kSide) * kSide);
    // pixman draws straight into the vector and does not own it, so pixels must outlive target.
    // The last argument is the row stride in bytes, 4096 * 4 = 16384.
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_a8b8g8r8, kSide, kSide, pixels.data(), kSide * 4);
    // Stop colours have 16 bits a channel: opaque white at 0 to opaque mid grey at 1.
    pixman_gradient_stop_t stops[2] = {{pixman_int_to_fixed(0), {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
                                       {pixman_int_to_fixed(1), {0x8080, 0x8080, 0x8080, 0xFFFF}}};
    pixman_image_t* gradient = nullptr;
    if (mode == 1) {
        const pixman_point_fixed_t p1{0, 0}, p2{pixman_int_to_fixed(kSide), pixman_int_to_fixed(kSide / 3)};
        gradient = pixman_image_create_linear_gradient(&p1, &p2, stops, 2);
    } else {
        const pixman_point_fixed_t c{pixman_int_to_fixed(kSide / 2), pixman_int_to_fixed(kSide / 2)};
        // Both circles share the centre c, with radii 0 and 2048. Coordinates are 16.16 fixed
        // point, whose whole part ends at 32767, so a much larger kSide would overflow them.
        gradient = pixman_image_create_radial_gradient(&c, &c, 0, pixman_int_to_fixed(kSide / 2), stops, 2);
    }
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, gradient, nullptr, target, 0, 0, 0, 0, 0, 0, kSide, kSide);
        benchmark::DoNotOptimize(pixels.data());
    }
    pixman_image_unref(gradient);
    pixman_image_unref(target);
    pixelRate(state);
}
#endif

BENCHMARK_CAPTURE(BM_Ours, linear, 1, false)->Name("Gradient/linear/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ours, linear_dither, 1, true)->Name("Gradient/linear_dither/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ours, radial, 2, false)->Name("Gradient/radial/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ours, radial_dither, 2, true)->Name("Gradient/radial_dither/ours")->Unit(benchmark::kMillisecond);
#ifdef QS_HAVE_PIXMAN
BENCHMARK_CAPTURE(BM_Pixman, linear, 1)->Name("Gradient/linear/reference")->Unit(benchmark::kMillisecond);
// BM_Pixman has no dither parameter: this runs the plain linear case again under the dithered
// name, so that the dithered case of ours has a reference too.
BENCHMARK_CAPTURE(BM_Pixman, linear_dither, 1)->Name("Gradient/linear_dither/reference")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pixman, radial, 2)->Name("Gradient/radial/reference")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pixman, radial_dither, 2)->Name("Gradient/radial_dither/reference")->Unit(benchmark::kMillisecond);
#endif

}  // namespace

QS_BENCHMARK_MAIN_WITH_RATIOS();
