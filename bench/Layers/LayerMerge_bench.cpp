// Merging and flattening N full-canvas translucent layers (N = 4, 16, 64 on a 2048 x 2048 canvas) against
// the full recomposite of the same stack (every layer blended in order over the background into a new
// image). A merge composites each input once over the canvas and adds one layer, so its time should track
// the recomposite's: the ratio ours / reference is printed for each N.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "../BenchReport.h"
#include "Base/PlatformHooks.h"
#include "Image/Base/Image.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintOps/PaintOps.h"

namespace {

constexpr int32_t kSize = 2048;

// One 32-bit-per-pixel canvas, zeroed: 2048 x 2048 x 4 = 16,777,216 bytes. The cast comes first so
// the product is computed in size_t.
struct Bitmap {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kSize) * kSize * 4, 0);
};

// Made on first use and kept until the process ends. Every stack built here shares these pixels,
// so they carry over from one run to the next.
Bitmap& hostBitmap() {
    static Bitmap bitmap;
    return bitmap;
}

// createHost and hostDisplayImage both hand back the same Bitmap pointer, which is what makes the
// cast in imagePixels valid. Setting the hooks again for each stack just stores the same
// functions.
void installHost() {
    platformHooks.createHost = [](int32_t, void*) -> void* { return &hostBitmap(); };
    platformHooks.hostDisplayImage = [](void* host) -> void* { return host; };
    platformHooks.imageSize = [](void*, int32_t& w, int32_t& h) { w = h = kSize; };
    platformHooks.imagePixels = [](void* bitmap) -> void* { return static_cast<Bitmap*>(bitmap)->pixels.data(); };
    platformHooks.displaySize = [](int32_t& w, int32_t& h) { w = h = kSize; };
}

// The hooks go in before the stack is constructed. Each pass paints currentLayer, so it relies on
// AddLayer having made the new layer current.
om::RefPtr<LayerStack> buildStack(int32_t layers) {
    installHost();
    om::RefPtr<LayerStack> stack(new LayerStack(nullptr, 0));
    for (int32_t i = 0; i < layers; ++i) {
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        PaintOps ops(stack->currentLayer->GetImage(), true);
        // Each layer gets its own colour: layer 63 has 0x10 + 189 = 205 in the first byte, and
        // that byte would wrap from i = 80. Alpha 0x80 keeps every layer translucent, so none
        // hides those below.
        const uint8_t pixel[4] = {uint8_t(0x10 + 3 * i), uint8_t(0x30 + i), 0x20, 0x80};
        // Source times one plus destination times zero: the fill stores the pixel as given, alpha
        // included, instead of blending it.
        ops.set_blend_op(kFactorOne, kFactorZero);
        ops.fill_rect(0, 0, kSize, kSize, pixel, nullptr);
    }
    stack->GetCanvasRect();
    return stack;
}

// Layer indices start at 1: for 4 layers the result is 1, 2, 3, 4.
std::vector<int32_t> allIndices(int32_t layers) {
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= layers; ++i) {
        out.push_back(i);
    }
    return out;
}

// The value is the work of one iteration, which the library multiplies by the iteration count and
// divides by the time: 4 layers give about 16.8.
void setCounters(benchmark::State& state) {
    state.counters["Mpix*layers/s"] = benchmark::Counter(double(kSize) * kSize * double(state.range(0)) * 1e-6,
                                                         benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Merge(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    buildStack(n)->MergeLayers(allIndices(n), false, -1, false);  // the painting workers start untimed
    for (auto _ : state) {
        state.PauseTiming();
        // Merging changes the stack, so each iteration needs a new one, built with the clock
        // stopped.
        om::RefPtr<LayerStack> stack = buildStack(n);
        state.ResumeTiming();
        benchmark::DoNotOptimize(stack->MergeLayers(allIndices(n), false, -1, false));
        state.PauseTiming();
        // Released while paused, so that freeing the layers is not measured; the timer must run
        // again before the loop ends.
        stack.reset();
        state.ResumeTiming();
    }
    setCounters(state);
}

void BM_Flatten(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        om::RefPtr<LayerStack> stack = buildStack(n);
        state.ResumeTiming();
        stack->MergeAll(false);
        state.PauseTiming();
        stack.reset();
        state.ResumeTiming();
    }
    setCounters(state);
}

void BM_Recomposite(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    // Compositing leaves the layers in place, so one stack serves all iterations.
    om::RefPtr<LayerStack> stack = buildStack(n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(stack->CompositeLayersWithFlags(-1));
    }
    setCounters(state);
}

// The count is fixed because paused time does not count towards the library's minimum time, and
// the untimed rebuilding could otherwise go on for long.
BENCHMARK(BM_Merge)->Name("Merge/ours")->Arg(4)->Arg(16)->Arg(64)->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Recomposite)->Name("Merge/reference")->Arg(4)->Arg(16)->Arg(64)->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Flatten)->Name("Flatten/ours")->Arg(4)->Arg(16)->Arg(64)->Iterations(4)->Unit(benchmark::kMillisecond);
// The same recomposite again, under a name that pairs it with Flatten/ours.
BENCHMARK(BM_Recomposite)->Name("Flatten/reference")->Arg(4)->Arg(16)->Arg(64)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace

QS_BENCHMARK_MAIN_WITH_RATIOS();
