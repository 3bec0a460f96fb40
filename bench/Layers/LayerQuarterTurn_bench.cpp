// Exact quarter turns and mirrors of a 4096 x 4096 layer against memory bandwidth: memcpy of the same
// 64 MB of pixels. Full: every page holds varying pixels, so every page is read once and written once,
// straight into its target page. Sparse: one page in sixteen varies and the rest are solid, which move without touching
// pixels, so the operation should beat a copy of the whole layer by far.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "../BenchReport.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"

namespace {

constexpr int32_t kSide = 4096;
constexpr size_t kBytes = size_t(kSide) * kSide * 4;

om::RefPtr<Layer> makeLayer(bool sparse) {
    const uint8_t zero[4] = {0, 0, 0, 0};
    om::RefPtr<ilImage> image(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
    image->validate();
    const uint8_t solid[4] = {10, 20, 30, 255};
    image->fillTile(0, 0, 0, kSide, kSide, 1, solid, nullptr, nullptr);
    std::mt19937 rng(5);
    std::vector<uint32_t> page(128 * 128);
    for (int32_t py = 0; py < kSide; py += 128) {
        for (int32_t px = 0; px < kSide; px += 128) {
            if (sparse && ((px / 128) % 4 != 0 || (py / 128) % 4 != 0)) {
                continue;
            }
            for (uint32_t& v : page) v = rng() | 0xFF000000u;
            image->setTile(px, py, 0, 128, 128, 1, page.data(), px, py, 0, 128, 128, 1, nullptr);
        }
    }
    return om::RefPtr<Layer>(new Layer(image.get(), nullptr, false, false, LayerFlags::kStackLayer, 0, 0));
}

void BM_Rotate90(benchmark::State& state, bool sparse) {
    om::RefPtr<Layer> layer = makeLayer(sparse);
    for (auto _ : state) {
        layer->Rotate90(true);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void BM_Flip(benchmark::State& state, bool sparse) {
    om::RefPtr<Layer> layer = makeLayer(sparse);
    bool columns = true;
    for (auto _ : state) {
        layer->Flip(columns, !columns);
        columns = !columns;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint8_t> from(kBytes, 1), to(kBytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

BENCHMARK_CAPTURE(BM_Rotate90, full, false)->Name("Rotate90/full/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Name("Rotate90/full/reference")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Rotate90, sparse, true)->Name("Rotate90/sparse/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Name("Rotate90/sparse/reference")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Flip, full, false)->Name("Flip/full/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Name("Flip/full/reference")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Flip, sparse, true)->Name("Flip/sparse/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Name("Flip/sparse/reference")->Unit(benchmark::kMillisecond);

}  // namespace

QS_BENCHMARK_MAIN_WITH_RATIOS();
