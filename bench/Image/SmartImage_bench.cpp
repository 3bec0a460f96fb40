// Smart-image pixel access: box reads and writes through the pages against memcpy of the same bytes, and
// the cost of realizing a page that is already in memory.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Image/Smart/SmartImage.h"
#include "Image/Smart/SmartImagePage.h"
#include "Image/Smart/SmartImagePageCache.h"

namespace {

// With the 128-pixel pages of a 512 x 512 box holding 16, pixels 37 to 1036 on each axis touch 9 x
// 9 pages, of which only 7 x 7 are covered whole.
constexpr int32_t kCanvas = 2048, kBox = 1000, kAt = 37;  // an unaligned box: pages straddled on every side

ilPixel clear() {
    const uint8_t v[4] = {0, 0, 0, 0};
    return ilPixel(ilUChar, 4, v);
}

// The factor is odd, so the low 32 bits differ for every index below 2^32 and no two pixels of a
// buffer repeat; counting from i + 1 keeps the first one from being zero.
std::vector<uint32_t> noise(size_t count) {
    std::vector<uint32_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint32_t>((i + 1) * 2654435761u);
    return out;
}

// The whole canvas is written here, before any timed loop, so the box at 37 lies entirely over
// pixels already set.
om::RefPtr<ilSmartImage> canvas() {
    om::RefPtr<ilSmartImage> image(new ilSmartImage(clear()));
    const auto pixels = noise(size_t(kCanvas) * kCanvas);
    image->setTile(0, 0, 0, kCanvas, kCanvas, 1, pixels.data(), 0, 0, 0, kCanvas, kCanvas, 1, nullptr);
    return image;
}

// Call it after the loop, when the iteration count is final. One pass moves 1000 x 1000 pixels, so
// it counts as 1 Mpix and 4,000,000 bytes.
void pixelRate(benchmark::State& state) {
    state.counters["Mpix"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBox * kBox / 1e6,
                                                  benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * int64_t{kBox} * kBox * 4);
}

void BM_SmartGetTile_ours(benchmark::State& state) {
    auto image = canvas();
    std::vector<uint32_t> buffer(size_t(kBox) * kBox);
    for (auto _ : state) {
        // The buffer is described as the same box at (37, 37), so its first word receives pixel
        // (37, 37).
        image->getTile(kAt, kAt, 0, kBox, kBox, 1, buffer.data(), kAt, kAt, 0, kBox, kBox, 1, nullptr);
        benchmark::DoNotOptimize(buffer.data());
    }
    pixelRate(state);
}

void BM_SmartSetTile_ours(benchmark::State& state) {
    auto image = canvas();
    const auto buffer = noise(size_t(kBox) * kBox);
    for (auto _ : state) {
        image->setTile(kAt, kAt, 0, kBox, kBox, 1, buffer.data(), kAt, kAt, 0, kBox, kBox, 1, nullptr);
        // Makes the compiler assume the written memory is read, so the stores of a pass are kept.
        benchmark::ClobberMemory();
    }
    pixelRate(state);
}

// The limit: the same bytes moved by memcpy, one row at a time out of a canvas-wide buffer.
void BM_SmartTile_reference(benchmark::State& state) {
    const auto source = noise(size_t(kCanvas) * kCanvas);
    std::vector<uint32_t> buffer(size_t(kBox) * kBox);
    for (auto _ : state) {
        // Row 0 starts at word 37 * 2048 + 37 = 75813 of the source; the buffer's rows are packed.
        for (int32_t row = 0; row < kBox; ++row)
            std::memcpy(buffer.data() + size_t(row) * kBox, source.data() + size_t(row + kAt) * kCanvas + kAt,
                        size_t(kBox) * 4);
        benchmark::DoNotOptimize(buffer.data());
    }
    pixelRate(state);
}

void BM_SmartRealizeHit(benchmark::State& state) {
    auto image = canvas();
    SmartImageLock hold;
    // The slot is looked up once, outside the loop, so that only realize is timed.
    SmartImagePage** slot = image->pageMap.pageAt(128, 128, false);
    for (auto _ : state) {
        SmartImagePage::realize(slot, SmartImagePage::Read);
        benchmark::DoNotOptimize(*slot);
    }
    // Rate and invert together give elapsed seconds per iteration: 50 million passes in 0.25 s
    // come out as 5e-9.
    state.counters["ns/realize"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_SmartGetTile_ours)->Name("SmartGetTile/ours")->MinTime(0.2);
// The same copy loop is registered under both names, giving the read and the write each a
// reference row.
BENCHMARK(BM_SmartTile_reference)->Name("SmartGetTile/reference")->MinTime(0.2);
BENCHMARK(BM_SmartSetTile_ours)->Name("SmartSetTile/ours")->MinTime(0.2);
BENCHMARK(BM_SmartTile_reference)->Name("SmartSetTile/reference")->MinTime(0.2);
BENCHMARK(BM_SmartRealizeHit)->Name("SmartRealize/hit")->MinTime(0.1);
