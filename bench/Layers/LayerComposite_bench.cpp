// The road from layers to the screen on a 4096 x 4096 display.
//
// StrokeFrame: one frame of a stroke: 16 dirty pages (512 x 512) composited into the display plane and
// copied into the view at zoom 1, with N = 1, 10, 100 layers and warm caches (the current layer in the
// middle): the cost should not grow with N. StrokeFrameMultiplyAbove: the same with a Multiply layer on
// top, so that the layers above are blended one by one (the slope in N).
//
// FullRecomposite (2048 x 2048, 8 full-canvas layers, caches cold): the composite below the top layer
// rebuilt and the whole display composited, against pixman OVER of the same layers over the background,
// in Mpix x layers / s.
//
// FullRecompositeTextured (1024 x 1024, N = 1, 10, 100 full-canvas layers whose pixels vary, so that no
// page is uniform, caches cold): the same road against pixman OVER of the same pixels.
//
// The CPU column of the full recomposites counts every thread of the process: pinned to one core
// (taskset -c N, OM_NUM_CPUS=1) it is the per-core cost.
//
// GroupCacheHit: an unchanged isolated group of 10 children asked for its composite again.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "../BenchReport.h"
#include "Base/MemoryManager.h"
#include "Base/PlatformHooks.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/LayerComposite.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintOps/PaintOps.h"

#if defined(QS_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

struct Bitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

Bitmap& hostBitmap() {
    static Bitmap bitmap;
    return bitmap;
}

// A host whose view shows a bitmap of the given size; the screen buffer is as large.
void installHost(int32_t size) {
    Bitmap& b = hostBitmap();
    b.width = b.height = size;
    b.pixels.assign(size_t(size) * size_t(size) * 4, 0);
    platformHooks.createHost = [](int32_t, void*) -> void* { return &hostBitmap(); };
    platformHooks.hostDisplayImage = [](void* host) -> void* { return host; };
    platformHooks.imageSize = [](void* bitmap, int32_t& w, int32_t& h) {
        w = static_cast<Bitmap*>(bitmap)->width;
        h = static_cast<Bitmap*>(bitmap)->height;
    };
    platformHooks.imagePixels = [](void* bitmap) -> void* { return static_cast<Bitmap*>(bitmap)->pixels.data(); };
    platformHooks.displaySize = [](int32_t& w, int32_t& h) { w = h = hostBitmap().width; };
}

void fill(ilImage* image, const ilTile& box, uint32_t word) {
    PaintOps ops(image, true);
    const uint8_t pixel[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    ops.set_blend_op(kFactorOne, kFactorZero);
    ops.fill_rect(box.x, box.y, box.nx, box.ny, pixel, nullptr);
}

Layer* addLayer(LayerStack& stack) {
    stack.AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
    return stack.currentLayer.get();
}

// N translucent layers, each a 1024-pixel block over the dirty area; the current one in the middle.
om::RefPtr<LayerStack> strokeStack(int32_t layers, bool multiplyOnTop) {
    installHost(4096);
    om::RefPtr<LayerStack> stack(new LayerStack(nullptr, 0));
    std::mt19937 rng(7);
    for (int32_t i = 0; i < layers; ++i) {
        Layer* layer = addLayer(*stack);
        const int32_t x = 1024 + int32_t(rng() % 512), y = 1024 + int32_t(rng() % 512);
        fill(layer->GetImage(), ilTile{x, y, 0, 1024, 1024, 1}, 0x80402010u + (uint32_t(i) & 0x0F));
    }
    if (multiplyOnTop) {
        Layer* layer = addLayer(*stack);
        fill(layer->GetImage(), ilTile{1024, 1024, 0, 1024, 1024, 1}, 0xFF808080u);
        layer->SetBlendMode(1);
    }
    stack->SetCurrentLayer((layers + 1) / 2, true, false, true);
    stack->Refresh(true, true);
    stack->RenderView(true);
    stack->EndRender();
    return stack;
}

void strokeFrame(benchmark::State& state, bool multiplyOnTop) {
    om::RefPtr<LayerStack> stack = strokeStack(int32_t(state.range(0)), multiplyOnTop);
    Layer* current = stack->currentLayer.get();
    const ilTile box{1536, 1536, 0, 512, 512, 1};
    uint32_t colour = 0xFF000000u;
    for (auto _ : state) {
        state.PauseTiming();
        const ilTile local{box.x - current->GetPositionX() + 100, box.y - current->GetPositionY() + 100, 0, 64, 64, 1};
        fill(current->GetImage(), local, colour++);
        state.ResumeTiming();
        stack->InvalidateRect(box);
        stack->CompositeDirtyRegion();
        benchmark::DoNotOptimize(stack->RenderView(true));
        stack->EndRender();
    }
    state.counters["Mpix/s"] =
        benchmark::Counter(double(box.nx) * box.ny * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StrokeFrame(benchmark::State& state) {
    strokeFrame(state, false);
}

void BM_StrokeFrameMultiplyAbove(benchmark::State& state) {
    strokeFrame(state, true);
}

constexpr int32_t kFullSize = 2048;
constexpr int32_t kFullLayers = 8;

uint32_t layerColour(int32_t i) {
    return 0x80000000u | uint32_t(0x20 + 8 * i) | uint32_t(0x40 + 4 * i) << 8;
}

void BM_FullRecomposite_ours(benchmark::State& state) {
    installHost(kFullSize);
    om::RefPtr<LayerStack> stack(new LayerStack(nullptr, 0));
    for (int32_t i = 0; i < kFullLayers; ++i) {
        fill(addLayer(*stack)->GetImage(), ilTile{0, 0, 0, kFullSize, kFullSize, 1}, layerColour(i));
    }
    Layer* bottom = stack->firstLayer.get();
    for (auto _ : state) {
        stack->MarkLayerChanged(om::RefPtr<Layer>(bottom), true);  // no cached prefix survives
        stack->Refresh(true, true);
        stack->EndRender();
    }
    state.counters["Mpix*layers/s"] = benchmark::Counter(double(kFullSize) * kFullSize * kFullLayers * 1e-6,
                                                         benchmark::Counter::kIsIterationInvariantRate);
}

#if defined(QS_HAVE_PIXMAN)
void BM_FullRecomposite_reference(benchmark::State& state) {
    const int stride = kFullSize * 4;
    std::vector<std::vector<uint32_t>> layers(kFullLayers, std::vector<uint32_t>(size_t(kFullSize) * kFullSize));
    std::vector<pixman_image_t*> sources;
    for (int32_t i = 0; i < kFullLayers; ++i) {
        std::fill(layers[size_t(i)].begin(), layers[size_t(i)].end(), layerColour(i));
        sources.push_back(pixman_image_create_bits(PIXMAN_a8b8g8r8, kFullSize, kFullSize, layers[size_t(i)].data(), stride));
    }
    std::vector<uint32_t> target(size_t(kFullSize) * kFullSize);
    pixman_image_t* dest = pixman_image_create_bits(PIXMAN_a8b8g8r8, kFullSize, kFullSize, target.data(), stride);
    for (auto _ : state) {
        std::fill(target.begin(), target.end(), 0xFFFFFFFFu);
        for (pixman_image_t* source : sources) {
            pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, dest, 0, 0, 0, 0, 0, 0, kFullSize, kFullSize);
        }
        benchmark::DoNotOptimize(target.data());
    }
    for (pixman_image_t* source : sources) {
        pixman_image_unref(source);
    }
    pixman_image_unref(dest);
    state.counters["Mpix*layers/s"] = benchmark::Counter(double(kFullSize) * kFullSize * kFullLayers * 1e-6,
                                                         benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FullRecomposite_reference)
    ->Name("FullRecomposite/reference")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
#endif

constexpr int32_t kTexturedSize = 1024;

// Premultiplied pixels of layer i, alpha 64..191, no two neighbours alike.
void texturedRow(int32_t i, int32_t y, std::vector<uint32_t>& row) {
    row.resize(size_t(kTexturedSize));
    for (int32_t x = 0; x < kTexturedSize; ++x) {
        const uint32_t a = 0x40u + uint32_t((x * 7 + y * 13 + i * 29) & 0x7F);
        const uint32_t r = uint32_t(x + i) % (a + 1), g = uint32_t(y + 3 * i) % (a + 1), b = uint32_t(x ^ y) % (a + 1);
        row[size_t(x)] = a << 24 | b << 16 | g << 8 | r;
    }
}

void BM_FullRecompositeTextured_ours(benchmark::State& state) {
    installHost(kTexturedSize);
    om::RefPtr<LayerStack> stack(new LayerStack(nullptr, 0));
    const auto layers = int32_t(state.range(0));
    std::vector<uint32_t> row;
    for (int32_t i = 0; i < layers; ++i) {
        ilImage* image = addLayer(*stack)->GetImage();
        for (int32_t y = 0; y < kTexturedSize; ++y) {
            texturedRow(i, y, row);
            image->setTile(0, y, 0, kTexturedSize, 1, 1, row.data(), 0, y, 0, kTexturedSize, 1, 1, nullptr);
        }
    }
    Layer* bottom = stack->firstLayer.get();
    const auto recomposite = [&] {
        stack->MarkLayerChanged(om::RefPtr<Layer>(bottom), true);
        stack->Refresh(true, true);
        stack->EndRender();
    };
    recomposite();  // the first one also faults the pages in
    for (auto _ : state) {
        recomposite();
    }
    state.counters["Mpix*layers/s"] = benchmark::Counter(double(kTexturedSize) * kTexturedSize * layers * 1e-6,
                                                         benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FullRecompositeTextured_ours)
    ->Name("FullRecompositeTextured/ours")
    ->MeasureProcessCPUTime()
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);

#if defined(QS_HAVE_PIXMAN)
void BM_FullRecompositeTextured_reference(benchmark::State& state) {
    const int stride = kTexturedSize * 4;
    const auto count = int32_t(state.range(0));
    std::vector<std::vector<uint32_t>> layers(static_cast<size_t>(count));
    std::vector<pixman_image_t*> sources;
    std::vector<uint32_t> row;
    for (int32_t i = 0; i < count; ++i) {
        std::vector<uint32_t>& pixels = layers[size_t(i)];
        pixels.resize(size_t(kTexturedSize) * kTexturedSize);
        // Our rows count upward from the bottom; the same rows in pixman's top-down order.
        for (int32_t y = 0; y < kTexturedSize; ++y) {
            texturedRow(i, y, row);
            std::copy(row.begin(), row.end(), pixels.begin() + std::ptrdiff_t(kTexturedSize - 1 - y) * kTexturedSize);
        }
        sources.push_back(pixman_image_create_bits(PIXMAN_a8b8g8r8, kTexturedSize, kTexturedSize, pixels.data(), stride));
    }
    std::vector<uint32_t> target(size_t(kTexturedSize) * kTexturedSize);
    pixman_image_t* dest = pixman_image_create_bits(PIXMAN_a8b8g8r8, kTexturedSize, kTexturedSize, target.data(), stride);
    for (auto _ : state) {
        std::fill(target.begin(), target.end(), 0xFFFFFFFFu);
        for (pixman_image_t* source : sources) {
            pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, dest, 0, 0, 0, 0, 0, 0, kTexturedSize,
                                     kTexturedSize);
        }
        benchmark::DoNotOptimize(target.data());
    }
    for (pixman_image_t* source : sources) {
        pixman_image_unref(source);
    }
    pixman_image_unref(dest);
    state.counters["Mpix*layers/s"] = benchmark::Counter(double(kTexturedSize) * kTexturedSize * count * 1e-6,
                                                         benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FullRecompositeTextured_reference)
    ->Name("FullRecompositeTextured/reference")
    ->MeasureProcessCPUTime()
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);
#endif

void BM_GroupCacheHit(benchmark::State& state) {
    om::RefPtr<LayerGroup> group(new LayerGroup(omString::IString("G", omString::kUTF8Encoding)));
    group->SetBlendMode(0);
    for (int i = 0; i < 10; ++i) {
        const uint8_t zero[4] = {0, 0, 0, 0};
        om::RefPtr<ilImage> image(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
        fill(image.get(), ilTile{i * 50, 0, 0, 512, 512, 1}, 0x80402010u);
        om::RefPtr<Layer> child(new Layer(image.get(), nullptr, false, false, LayerFlags::kStackLayer, 0, 0));
        group->InsertChild(child.get(), -2, group->lastChild.get(), false);
    }
    ilPageTileManager pages;
    pages.addTile(ilTile{0, 0, 0, 1024, 1024, 1});
    CompositeParams params;
    params.region = ilTile{0, 0, 0, 1024, 1024, 1};
    params.dirtyPages = &pages;
    group->Composite(params);
    for (auto _ : state) {
        benchmark::DoNotOptimize(group->Composite(params));
    }
}

BENCHMARK(BM_StrokeFrame)->Name("StrokeFrame")->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeFrameMultiplyAbove)
    ->Name("StrokeFrameMultiplyAbove")
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRecomposite_ours)
    ->Name("FullRecomposite/ours")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupCacheHit)->Name("GroupCacheHit")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // As the program does at start-up: pixel pages come from the paint memory manager.
    omMemoryManagerInit(std::getenv("QSP_DISABLE_MEMMGMT") == nullptr);
    RatioReporter reporter;
    return runBenchmarks(argc, argv, reporter) ? 0 : 1;
}
