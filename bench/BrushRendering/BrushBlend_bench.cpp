// The brush and mask blend modes with their plain and their SSE2 kernels: Normal, Replace, Paint and
// SolidColorPaint on 32-bit pixels and on a 16-bit destination pair, Marker, Smudge and Pastel on a
// 16-bit destination pair (Smudge and Pastel with their 16-bit pick-up pair), GlowBrush, Clear,
// LayerMask, LayerMaskInverse and MaskMultiply on 32-bit pixels, and MaskMultiply on one-byte images.
// Every case goes through a mask (the brush modes draw only through one), Normal, Replace, Clear and the
// layer masks also without. Each is set against the memory bandwidth (the memcpy rate over the bytes a
// pixel moves), and where pixman has the same operator, against it on the same buffers: Normal is its
// OVER, Clear its OUT_REVERSE, the masked 32-bit MaskMultiply its SRC through an a8 mask
// (benchmark-only reference).
//
// Ours runs on one core: the box is blended in strips of at most 40000 pixels, which stay on the calling
// thread. The same destination is blended again on every iteration, except for Clear: it (and its
// OUT_REVERSE) would run the destination down to zero after a few passes, and ours skips what is already
// clear, so both sides copy the original destination back before every pass (the copy is timed on both).
// The table after the run gives time ratios: below 1 the first named is faster.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../../Engine/BrushRendering/tests/TestPixels.h"
#include "../BenchReport.h"
#include "BlendBench.h"
#include "BrushRendering/BlenderFactory.h"
#include "BrushRendering/GenericBlender.h"
#include "BrushRendering/WetMediaBlenders.h"

#if QS_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

constexpr int kSizes[] = {1024, 4096};

enum class Layout { k32, k16, k16Pickup, k8 };

struct Mode {
    int number;
    const char* name;
    Layout layout;
    bool unmasked;  // also measured without a mask
    int pixmanOp;   // −1: no counterpart
};

#if QS_HAVE_PIXMAN
#define PIX(op) static_cast<int>(op)
#else
#define PIX(op) -1
#endif

const Mode kModes[] = {
    {0, "Normal", Layout::k32, true, PIX(PIXMAN_OP_OVER)},
    {0, "Normal16", Layout::k16, false, -1},
    {24, "Replace", Layout::k32, true, -1},
    {24, "Replace16", Layout::k16, false, -1},
    {30, "Paint", Layout::k32, false, -1},
    {30, "Paint16", Layout::k16, false, -1},
    {32, "SolidColorPaint", Layout::k32, false, -1},
    {32, "SolidColorPaint16", Layout::k16, false, -1},
    {25, "Marker", Layout::k16, false, -1},
    {27, "Smudge", Layout::k16Pickup, false, -1},
    {29, "Pastel", Layout::k16Pickup, false, -1},
    {28, "GlowBrush", Layout::k32, false, -1},
    {33, "Clear", Layout::k32, true, PIX(PIXMAN_OP_OUT_REVERSE)},
    {34, "LayerMask", Layout::k32, true, -1},
    {35, "LayerMaskInverse", Layout::k32, true, -1},
    {100, "MaskMultiply", Layout::k32, false, PIX(PIXMAN_OP_SRC)},
    {100, "MaskMultiply8", Layout::k8, false, -1},
};

// Bytes a pixel moves: destination read and written, the source or pick-up read (and the pick-up
// written), the mask read. MaskMultiply never reads its destination.
int bytesPerPixel(const Mode& mode, bool masked) {
    const int mask = masked ? 1 : 0;
    switch (mode.layout) {
        case Layout::k16: return 16 + 4 + mask;
        case Layout::k16Pickup: return 16 + 16 + mask;
        case Layout::k8: return 1 + 1 + mask;
        case Layout::k32: return (mode.number == 100 ? 8 : 12) + mask;
    }
    return 12;
}

struct Pixels {
    std::vector<uint32_t> src, dst, low, pickLow;
    std::vector<uint8_t> mask, bytes;
};

const Pixels& pixels(int n) {
    static std::unique_ptr<Pixels> cache[2];
    auto& slot = cache[n == kSizes[0] ? 0 : 1];
    if (slot == nullptr) {
        std::mt19937 rng(42);
        slot = std::make_unique<Pixels>();
        const std::size_t count = static_cast<std::size_t>(n) * n;
        for (auto* v : {&slot->src, &slot->dst, &slot->low, &slot->pickLow}) {
            v->resize(count);
        }
        slot->mask.resize(count);
        slot->bytes.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            slot->src[i] = randomPixel(rng);
            slot->dst[i] = randomPixel(rng);
            slot->low[i] = rng();
            slot->pickLow[i] = rng();
            slot->mask[i] = static_cast<uint8_t>(rng());
            slot->bytes[i] = static_cast<uint8_t>(rng());
        }
    }
    return *slot;
}

// Clear takes the destination to zero and then has nothing left to do: its passes start from the original.
bool restores(const Mode& mode) {
    return std::strcmp(mode.name, "Clear") == 0;
}

void ours(benchmark::State& state, const Mode& mode, int n, bool masked, bool vector) {
    const Pixels& p = pixels(n);
    const bool eight = mode.layout == Layout::k8;
    auto dst = eight ? benchImage(n, n, 1, p.bytes.data()) : benchImage(n, n, 4, p.dst.data());
    auto low = benchImage(n, n, 4, p.low.data());
    auto src = eight ? benchImage(n, n, 1, p.mask.data()) : benchImage(n, n, 4, p.src.data());
    auto srcLow = benchImage(n, n, 4, p.pickLow.data());
    auto mask = benchImage(n, n, 1, p.mask.data());
    auto blender = std::dynamic_pointer_cast<npc::GenericBlender>(npc::CreateBlender(mode.number));
    if (mode.number == 29) {
        auto& pastel = static_cast<npc::PastelBlender&>(*blender);
        pastel.set_color(0xC0402010);
        pastel.set_mix_rate(0.4f);
        pastel.set_canvas_share(0.3f);
        pastel.set_deposit(0.2f);
    }
    blender->set_factor1(0.7f);  // MaskMultiply's texture depth
    blender->install_kernels(vector);
    blender->set_output(dst.get(), 0, 0);
    if (mode.layout == Layout::k16 || mode.layout == Layout::k16Pickup) {
        blender->set_output_low(low.get(), 0, 0);
    }
    const bool pickup = mode.layout == Layout::k16Pickup;
    blender->set_source(src.get(), 0, 0, pickup);
    if (pickup) {
        blender->set_source_low(srcLow.get(), 0, 0, true);
    }
    blender->set_mask(masked ? mask.get() : nullptr, 0, 0, false);
    const int rows = std::max(1, 40000 / n);
    const bool restore = restores(mode);
    for (auto _ : state) {
        if (restore) {
            std::memcpy(dst->pixelData, p.dst.data(), p.dst.size() * 4);
        }
        for (int y = 0; y < n; y += rows) {
            blender->blend_rect(ilTile{0, y, 0, n, std::min(rows, n - y), 1});
        }
        benchmark::ClobberMemory();
    }
    const int64_t count = static_cast<int64_t>(state.iterations()) * n * n;
    state.SetItemsProcessed(count);
    state.SetBytesProcessed(count * bytesPerPixel(mode, masked));
}

#if QS_HAVE_PIXMAN
void reference(benchmark::State& state, const Mode& mode, int n, bool masked) {
    const Pixels& p = pixels(n);
    std::vector<uint32_t> dstPixels = p.dst, srcPixels = p.src;
    std::vector<uint8_t> maskPixels = p.mask;
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8b8g8r8, n, n, dstPixels.data(), n * 4);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8b8g8r8, n, n, srcPixels.data(), n * 4);
    pixman_image_t* mask =
        masked ? pixman_image_create_bits(PIXMAN_a8, n, n, reinterpret_cast<uint32_t*>(maskPixels.data()), n)
               : nullptr;
    const bool restore = restores(mode);
    for (auto _ : state) {
        if (restore) {
            std::memcpy(dstPixels.data(), p.dst.data(), p.dst.size() * 4);
        }
        pixman_image_composite32(static_cast<pixman_op_t>(mode.pixmanOp), src, mask, dst, 0, 0, 0, 0, 0, 0, n, n);
        benchmark::ClobberMemory();
    }
    if (mask != nullptr) {
        pixman_image_unref(mask);
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    const int64_t count = static_cast<int64_t>(state.iterations()) * n * n;
    state.SetItemsProcessed(count);
    state.SetBytesProcessed(count * bytesPerPixel(mode, masked));
}
#endif

std::string name(const Mode& mode, bool masked, int n, const char* who) {
    return std::string(mode.name) + (masked ? "/masked/" : "/unmasked/") + std::to_string(n) + "/" + who;
}

template <class F>
void eachCase(F&& f) {
    for (const int n : kSizes) {
        for (const Mode& mode : kModes) {
            for (const bool masked : {false, true}) {
                if (masked || mode.unmasked) {
                    f(mode, n, masked);
                }
            }
        }
    }
}

void registerAll() {
    eachCase([](const Mode& mode, int n, bool masked) {
        benchmark::RegisterBenchmark(name(mode, masked, n, "ours_plain").c_str(),
                                     [&mode, n, masked](benchmark::State& s) { ours(s, mode, n, masked, false); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(name(mode, masked, n, "ours_sse2").c_str(),
                                     [&mode, n, masked](benchmark::State& s) { ours(s, mode, n, masked, true); })
            ->Unit(benchmark::kMillisecond);
#if QS_HAVE_PIXMAN
        if (mode.pixmanOp >= 0 && (mode.number != 100 || masked)) {
            benchmark::RegisterBenchmark(name(mode, masked, n, "reference").c_str(),
                                         [&mode, n, masked](benchmark::State& s) { reference(s, mode, n, masked); })
                ->Unit(benchmark::kMillisecond);
        }
#endif
    });
    for (const int n : kSizes) {
        benchmark::RegisterBenchmark(("memcpy/" + std::to_string(n)).c_str(),
                                     [n](benchmark::State& s) { copyBandwidth(s, n); })
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) {
        return 1;
    }
    std::printf("\n%-34s %9s %9s %9s %9s %9s %9s %9s\n", "Mpix/s, one core", "plain", "sse2", "pixman", "limit",
                "sse2/pix", "sse2/pln", "sse2/lim");
    std::printf("%-34s %39s %29s\n", "", "(rates)", "(time ratios, below 1 faster)");
    eachCase([&reporter](const Mode& mode, int n, bool masked) {
        const double bandwidth = reporter.rate("memcpy/" + std::to_string(n), "bytes_per_second");
        const auto mpix = [&](const char* who) {
            return reporter.rate(name(mode, masked, n, who), "items_per_second") / 1e6;
        };
        const double plain = mpix("ours_plain"), sse2 = mpix("ours_sse2"), pix = mpix("reference");
        const double limit = bandwidth / bytesPerPixel(mode, masked) / 1e6;
        const std::string label = std::string(mode.name) + (masked ? " masked " : " ") + std::to_string(n) + "^2";
        std::printf("%-34s %9.1f %9.1f %9.1f %9.1f %9.2f %9.2f %9.2f\n", label.c_str(), plain, sse2, pix, limit,
                    sse2 > 0 ? pix / sse2 : 0.0, sse2 > 0 ? plain / sse2 : 0.0, sse2 > 0 ? limit / sse2 : 0.0);
    });
    return 0;
}
