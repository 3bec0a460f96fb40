// The software paint operations' rect_copy for the pairs copy (1, 0), normal (1, 7), behind (9, 1) and
// erase by a one-channel mask (0, 7), and fill_rect, on a 1024^2 box of paged images, page-aligned and
// misaligned in both images, in Mpix/s against memcpy/memset of the target's bytes (the limit).

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "../BenchReport.h"
#include "Image/Smart/SmartImage.h"
#include "PaintOps/PaintOps.h"

namespace {

constexpr int32_t kSide = 1024;

// The generator is seeded with 1 on each call, so two images with the same channel count get the
// same bytes, whatever their offsets, and runs are repeatable.
om::RefPtr<ilSmartImage> paged(int32_t channels, int32_t x, int32_t y) {
    const uint32_t zero = 0;
    om::RefPtr<ilSmartImage> image(new ilSmartImage(ilPixel(ilUChar, channels, &zero)));
    std::mt19937 rng(1);
    std::vector<uint8_t> bytes(size_t(kSide) * kSide * channels);
    for (size_t i = 0; i < bytes.size(); i += channels) {
        const uint8_t a = static_cast<uint8_t>(rng());
        for (int32_t c = 0; c < channels; ++c) {
            // Colours are premultiplied, so none may exceed its alpha: with a = 100 the remainder
            // by 101 gives 0 to 100. A one-channel image holds just the alpha value, which makes
            // it usable as the erase mask.
            bytes[i + c] = channels == 1 || c == 3 ? a : static_cast<uint8_t>(a == 0 ? 0 : rng() % (a + 1u));
        }
    }
    // The data is described as lying at the same (x, y) as the box written, so its first byte
    // lands on the box's corner; pixels outside the box keep the zero fill.
    image->setTile(x, y, 0, kSide, kSide, 1, bytes.data(), x, y, 0, kSide, kSide, 1, nullptr);
    return image;
}

// One iteration counts as 1024 * 1024 / 1e6, about 1.05 Mpix, for the references as well, so the
// rates compare directly.
void pixelRate(benchmark::State& state) {
    state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSide * kSide / 1e6,
                                                  benchmark::Counter::kIsRate);
}

// Target box at (tx, ty), source box at (sx, sy): 0 and 0 page-aligned, odd offsets misaligned.
void BM_RectCopy(benchmark::State& state, int32_t sourceFactor, int32_t destinationFactor, int32_t sourceChannels,
                 bool aligned) {
    // The misaligned offsets also differ between the images, so their page edges never coincide.
    // With 128-pixel pages, the first edge comes after 91 columns in the target (128 - 37) but
    // after 123 in the source (128 - 5). The box then spans 9 x 9 pages in each image instead of 8
    // x 8.
    const int32_t tx = aligned ? 0 : 37, ty = aligned ? 0 : 19, sx = aligned ? 0 : 5, sy = aligned ? 0 : 77;
    auto target = paged(4, tx, ty);
    auto source = paged(sourceChannels, sx, sy);
    om::RefPtr<PaintOps> ops(new PaintOps(target.get(), true));
    ops->set_blend_op(sourceFactor, destinationFactor);
    for (auto _ : state) {
        // The target is not refilled between iterations: the first call blends onto the random
        // pixels, and each later one onto what the call before it left.
        ops->rect_copy(tx, ty, kSide, kSide, source.get(), sx, sy, nullptr, 1.0f, 1.0f);
        benchmark::ClobberMemory();
    }
    pixelRate(state);
}

void BM_FillRect(benchmark::State& state, bool aligned) {
    const int32_t tx = aligned ? 0 : 37, ty = aligned ? 0 : 19;
    auto target = paged(4, tx, ty);
    om::RefPtr<PaintOps> ops(new PaintOps(target.get(), true));
    // Counting up from here changes the low bytes first; the top byte stays 0xFF for over 14
    // million iterations.
    uint32_t value = 0xFF204060u;
    for (auto _ : state) {
        ++value;  // a new value each time, so every page is written
        ops->fill_rect(tx, ty, kSide, kSide, &value, nullptr);
        benchmark::ClobberMemory();
    }
    pixelRate(state);
}

void BM_Copy_reference(benchmark::State& state) {
    // Filling both vectors beforehand touches their memory, so first-use page faults stay out of
    // the timing. Each copy moves 4 MiB, the size of the four-channel target box.
    std::vector<uint8_t> from(size_t(kSide) * kSide * 4, 7), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
    }
    pixelRate(state);
}

void BM_Fill_reference(benchmark::State& state) {
    std::vector<uint8_t> to(size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        std::memset(to.data(), 0x5a, to.size());
        // Nothing reads the buffer afterwards; without this the compiler could drop the memset.
        benchmark::DoNotOptimize(to.data());
    }
    pixelRate(state);
}

// Each use registers four benchmarks: ours and a reference, for aligned and misaligned boxes. The
// name is both pasted into the capture name and turned into a string for the reported one, so ours
// and its reference differ just in the last part. The memcpy is registered anew for each pair.
#define QS_PAIR(name, sf, df, channels)                                                                          \
    BENCHMARK_CAPTURE(BM_RectCopy, name##_aligned, sf, df, channels, true)                                     \
        ->Name("RectCopy/" #name "/aligned/ours")->Unit(benchmark::kMillisecond);                               \
    BENCHMARK(BM_Copy_reference)->Name("RectCopy/" #name "/aligned/reference")->Unit(benchmark::kMillisecond);  \
    BENCHMARK_CAPTURE(BM_RectCopy, name##_misaligned, sf, df, channels, false)                                 \
        ->Name("RectCopy/" #name "/misaligned/ours")->Unit(benchmark::kMillisecond);                            \
    BENCHMARK(BM_Copy_reference)->Name("RectCopy/" #name "/misaligned/reference")->Unit(benchmark::kMillisecond);
QS_PAIR(copy_1_0, 1, 0, 4)
QS_PAIR(normal_1_7, 1, 7, 4)
QS_PAIR(behind_9_1, 9, 1, 4)
QS_PAIR(erase_mask_0_7, 0, 7, 1)
#undef QS_PAIR

BENCHMARK_CAPTURE(BM_FillRect, aligned, true)->Name("FillRect/aligned/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill_reference)->Name("FillRect/aligned/reference")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FillRect, misaligned, false)->Name("FillRect/misaligned/ours")->Unit(benchmark::kMillisecond);
// The memset has no page layout to be misaligned with, so the same function is the reference for
// both fill cases.
BENCHMARK(BM_Fill_reference)->Name("FillRect/misaligned/reference")->Unit(benchmark::kMillisecond);

}  // namespace

QS_BENCHMARK_MAIN_WITH_RATIOS();
