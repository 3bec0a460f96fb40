// Clearing and filling a whole 4096 x 4096 layer through the stack, against the machine's limit for the
// same bytes: a memset of 64 MiB (clear), and a fill of the same 32-bit words (fill).
//
// Clear: ClearLayer of a layer whose every page holds distinct pixels. Fill: FillCurrentLayer over that
// layer (the Replace blend of a constant colour across the canvas). The stack draws through its host
// (hostDrawsStack), so no display composite runs inside the measured call.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "../BenchReport.h"
#include "Base/PlatformHooks.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Stack/LayerStack.h"

namespace {

constexpr int32_t kSide = 4096;
constexpr int64_t kBytes = int64_t(kSide) * kSide * 4;

struct Bitmap {
    std::vector<uint8_t> pixels;
};

Bitmap& hostBitmap() {
    static Bitmap bitmap;
    return bitmap;
}

void installHost() {
    hostBitmap().pixels.assign(size_t(kBytes), 0);
    platformHooks.createHost = [](int32_t, void*) -> void* { return &hostBitmap(); };
    platformHooks.hostDisplayImage = [](void* host) -> void* { return host; };
    platformHooks.imageSize = [](void*, int32_t& w, int32_t& h) { w = h = kSide; };
    platformHooks.imagePixels = [](void* bitmap) -> void* { return static_cast<Bitmap*>(bitmap)->pixels.data(); };
    platformHooks.displaySize = [](int32_t& w, int32_t& h) { w = h = kSide; };
}

// Every page of the canvas written with distinct pixels, so that no page is solid.
void paintNoise(ilImage* image) {
    constexpr int32_t kStrip = 128;
    std::vector<uint32_t> rows(size_t(kSide) * kStrip);
    for (int32_t y = 0; y < kSide; y += kStrip) {
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i] = 0xFF000000u | uint32_t((i * 2654435761u + size_t(y)) & 0xFFFFFFu);
        }
        image->setTile(0, y, 0, kSide, kStrip, 1, rows.data(), 0, y, 0, kSide, kStrip, 1, nullptr);
    }
}

struct Scene {
    om::RefPtr<LayerStack> stack;
    Layer* layer = nullptr;

    Scene() {
        installHost();
        stack = om::RefPtr<LayerStack>(new LayerStack(nullptr, 0));
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        layer = stack->currentLayer.get();
        stack->hostDrawsStack = 1;
        stack->resetStrokeRegionAfterRender = 1;
    }
};

void BM_Clear_ours(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        state.PauseTiming();
        paintNoise(scene.layer->GetImage());
        scene.stack->EndRender();
        state.ResumeTiming();
        scene.stack->ClearLayer(false);
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_Clear_reference(benchmark::State& state) {
    std::vector<uint8_t> buffer(size_t(kBytes), 1);
    for (auto _ : state) {
        std::memset(buffer.data(), 0, buffer.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_Fill_ours(benchmark::State& state) {
    Scene scene;
    scene.stack->fillColor = PaintColor{0.2f, 0.4f, 0.6f, 1.0f};
    for (auto _ : state) {
        state.PauseTiming();
        paintNoise(scene.layer->GetImage());
        scene.stack->EndRender();
        state.ResumeTiming();
        scene.stack->FillCurrentLayer();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_Fill_reference(benchmark::State& state) {
    std::vector<uint32_t> buffer(size_t(kSide) * kSide, 1);
    for (auto _ : state) {
        std::fill(buffer.begin(), buffer.end(), 0xFF996633u);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

}  // namespace

BENCHMARK(BM_Clear_ours)->Name("Clear4096/ours")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Clear_reference)->Name("Clear4096/reference")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Fill_ours)->Name("Fill4096/ours")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Fill_reference)->Name("Fill4096/reference")->Unit(benchmark::kMillisecond)->MinTime(1.0);

QS_BENCHMARK_MAIN_WITH_RATIOS();
