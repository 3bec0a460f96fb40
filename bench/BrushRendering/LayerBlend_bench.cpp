// The layer blend modes, unmasked and through an 8-bit mask, with their plain and their SSE2 kernels,
// against pixman's separable PDF and HSL operators on the same premultiplied pixels (a8b8g8r8 is the
// engine's byte order), and against the memory bandwidth. Mode 99 (the scaled-mask blender, mask at
// half resolution, constant colour) is set against pixman's OVER of a solid colour through a full-size
// a8 mask.
//
// Ours runs on one core: the box is blended in strips of at most 40000 pixels, which stay on the calling
// thread, as pixman does. Both blend the same destination again on every iteration. pixman's ADD is
// the saturating sum, not the linear dodge of mode 2, and it has no linear burn, glow or soft glow: for
// those only our rates and the memcpy limit are given. The limit is bandwidth / bytes per pixel (12
// unmasked, 13 masked).

#include <benchmark/benchmark.h>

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
#include "BrushRendering/ScaledMaskBlender.h"

#if QS_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

// Times each blend mode over square images and prints a table of rates and time ratios.
// registerAll queues the cases for each size and mode, with ours() running the engine's blender
// and reference() the pixman operator, both on the pixels that pixels() builds once per size.
// After the run, main looks the rates up again by the strings that name() builds, so registration
// and report must walk the same modes, sizes and mask states.
constexpr int kSizes[] = {1024, 4096};

struct Mode {
    int number;
    const char* name;
    int pixmanOp;  // −1: no counterpart
};

#if QS_HAVE_PIXMAN
#define PIX(op) static_cast<int>(op)
#else
// Drops its argument, so the table below compiles without pixman's header, and every mode then
// counts as having no counterpart.
#define PIX(op) -1
#endif

const Mode kModes[] = {
    {1, "Multiply", PIX(PIXMAN_OP_MULTIPLY)},
    {2, "Add", PIX(PIXMAN_OP_ADD)},
    {3, "Screen", PIX(PIXMAN_OP_SCREEN)},
    {4, "Overlay", PIX(PIXMAN_OP_OVERLAY)},
    {5, "Lighten", PIX(PIXMAN_OP_LIGHTEN)},
    {6, "Darken", PIX(PIXMAN_OP_DARKEN)},
    {8, "Color", PIX(PIXMAN_OP_HSL_COLOR)},
    {9, "Hue", PIX(PIXMAN_OP_HSL_HUE)},
    {10, "Saturation", PIX(PIXMAN_OP_HSL_SATURATION)},
    {11, "Luminosity", PIX(PIXMAN_OP_HSL_LUMINOSITY)},
    {13, "ColorBurn", PIX(PIXMAN_OP_COLOR_BURN)},
    {14, "LinearBurn", -1},
    {15, "HardLight", PIX(PIXMAN_OP_HARD_LIGHT)},
    {16, "SoftLight", PIX(PIXMAN_OP_SOFT_LIGHT)},
    {21, "ColorDodge", PIX(PIXMAN_OP_COLOR_DODGE)},
    {22, "Glow", -1},
    {23, "SoftGlow", -1},
    {99, "ScaledMask", PIX(PIXMAN_OP_OVER)},
};

struct Pixels {
    std::vector<uint32_t> src, dst;
    std::vector<uint8_t> mask, lowMask;
};

// Built on the first call for a size and kept until exit, so generating the pixels is paid once,
// outside the timed loops. The fixed seed gives the plain, SSE2 and pixman cases the same data in
// every run.
const Pixels& pixels(int n) {
    static std::unique_ptr<Pixels> cache[2];
    // One slot for each entry of kSizes: any n other than 1024 lands in slot 1, so a third size
    // would need a slot of its own.
    auto& slot = cache[n == kSizes[0] ? 0 : 1];
    if (slot == nullptr) {
        std::mt19937 rng(42);
        slot = std::make_unique<Pixels>();
        const std::size_t count = static_cast<std::size_t>(n) * n;
        slot->src.resize(count);
        slot->dst.resize(count);
        slot->mask.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            slot->src[i] = randomPixel(rng);
            slot->dst[i] = randomPixel(rng);
            slot->mask[i] = static_cast<uint8_t>(rng());
        }
        // The half-resolution mask of mode 99 and its full-size replica for the reference.
        slot->lowMask.resize(count / 4);
        // The low mask is the top left quarter of the full mask, not a scaled-down copy; its
        // values are as random as the rest.
        for (int y = 0; y < n / 2; ++y) {
            for (int x = 0; x < n / 2; ++x) {
                slot->lowMask[static_cast<std::size_t>(y) * (n / 2) + x] = slot->mask[static_cast<std::size_t>(y) * n + x];
            }
        }
    }
    return *slot;
}

void ours(benchmark::State& state, const Mode& mode, int n, bool masked, bool vector) {
    const Pixels& p = pixels(n);
    auto dst = benchImage(n, n, 4, p.dst.data());
    auto src = benchImage(n, n, 4, p.src.data());
    const bool scaled = mode.number == 99;
    auto mask = scaled ? benchImage(n / 2, n / 2, 1, p.lowMask.data()) : benchImage(n, n, 1, p.mask.data());
    // The cast result is used unchecked, so the factory must return a GenericBlender for every
    // number in kModes.
    auto blender = std::dynamic_pointer_cast<npc::GenericBlender>(npc::CreateBlender(mode.number));
    blender->install_kernels(vector);
    blender->set_output(dst.get(), 0, 0);
    if (scaled) {
        blender->set_colour(0xC0603010);
    } else {
        blender->set_source(src.get(), 0, 0, false);
    }
    blender->set_mask(masked ? mask.get() : nullptr, 0, 0, false);
    auto* scaledBlender = dynamic_cast<npc::ScaledMaskBlender*>(blender.get());
    // Whole rows that fit in 40000 pixels: 39 rows (39936 pixels) at n = 1024, 9 rows (36864
    // pixels) at n = 4096. The lower bound of 1 keeps the strip loop advancing if a row alone is
    // longer than that.
    const int rows = std::max(1, 40000 / n);
    for (auto _ : state) {
        for (int y = 0; y < n; y += rows) {
            // The last strip is cut to the rows left: at n = 1024, 26 strips of 39 rows cover 1014
            // and the last has 10.
            const ilTile box{0, y, 0, n, std::min(rows, n - y), 1};
            if (scaledBlender != nullptr) {
                // The 2 is the mask's scale and must match the n / 2 mask made above.
                scaledBlender->blend_rect(box, 2);
            } else {
                blender->blend_rect(box);
            }
        }
        benchmark::ClobberMemory();
    }
    setBlendRates(state, n, masked);
}

#if QS_HAVE_PIXMAN
void reference(benchmark::State& state, const Mode& mode, int n, bool masked) {
    const Pixels& p = pixels(n);
    // Private copies, because pixman writes into the destination and the cached pixels are shared
    // by all cases. pixman keeps only pointers to them, so the vectors must outlive the images.
    std::vector<uint32_t> dstPixels = p.dst, srcPixels = p.src;
    std::vector<uint8_t> maskPixels = p.mask;
    if (mode.number == 99) {
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                // Each low mask value covers a 2 x 2 block: pixel (5, 3) at n = 1024 reads low
                // mask (2, 1), index 1 * 512 + 2 = 514.
                maskPixels[static_cast<std::size_t>(y) * n + x] =
                    p.lowMask[static_cast<std::size_t>(y / 2) * (n / 2) + x / 2];
            }
        }
    }
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8b8g8r8, n, n, dstPixels.data(), n * 4);
    pixman_image_t* src = nullptr;
    if (mode.number == 99) {
        // pixman takes red, green, blue, alpha in 16 bits each. Every byte is doubled up, 0x60 to
        // 0x6060, so that 0xFF would become 0xFFFF, full scale.
        const pixman_color_t colour{0x1010, 0x3030, 0x6060, 0xC0C0};  // the colour 0xC0603010
        src = pixman_image_create_solid_fill(&colour);
    } else {
        src = pixman_image_create_bits(PIXMAN_a8b8g8r8, n, n, srcPixels.data(), n * 4);
    }
    // pixman wants strides in bytes and in multiples of 4; for this one-byte format that holds
    // only because both sizes are divisible by 4.
    pixman_image_t* mask =
        masked ? pixman_image_create_bits(PIXMAN_a8, n, n, reinterpret_cast<uint32_t*>(maskPixels.data()), n)
               : nullptr;
    for (auto _ : state) {
        pixman_image_composite32(static_cast<pixman_op_t>(mode.pixmanOp), src, mask, dst, 0, 0, 0, 0, 0, 0, n, n);
        benchmark::ClobberMemory();
    }
    if (mask != nullptr) {
        pixman_image_unref(mask);
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    setBlendRates(state, n, masked);
}
#endif

// The key of a case, such as "Multiply/masked/1024/ours_sse2". A changed format stays consistent
// because registration and report both call this.
std::string name(const Mode& mode, bool masked, int n, const char* who) {
    return std::string(mode.name) + (masked ? "/masked/" : "/unmasked/") + std::to_string(n) + "/" + who;
}

void registerAll() {
    for (const int n : kSizes) {
        for (const Mode& mode : kModes) {
            for (const bool masked : {false, true}) {
                if (mode.number == 99 && !masked) {
                    continue;
                }
                // The lambdas run after this function has returned. mode may be held by reference
                // because kModes has static storage; the loop variables n and masked must be
                // copied.
                benchmark::RegisterBenchmark(name(mode, masked, n, "ours_plain").c_str(),
                                             [&mode, n, masked](benchmark::State& s) { ours(s, mode, n, masked, false); })
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(name(mode, masked, n, "ours_sse2").c_str(),
                                             [&mode, n, masked](benchmark::State& s) { ours(s, mode, n, masked, true); })
                    ->Unit(benchmark::kMillisecond);
#if QS_HAVE_PIXMAN
                if (mode.pixmanOp >= 0) {
                    benchmark::RegisterBenchmark(name(mode, masked, n, "reference").c_str(),
                                                 [&mode, n, masked](benchmark::State& s) { reference(s, mode, n, masked); })
                        ->Unit(benchmark::kMillisecond);
                }
#endif
            }
        }
        benchmark::RegisterBenchmark(("memcpy/" + std::to_string(n)).c_str(),
                                     [n](benchmark::State& s) { copyBandwidth(s, n); })
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    RatioReporter reporter;
    // A failed run ends here, before any table is printed.
    if (!runBenchmarks(argc, argv, reporter)) {
        return 1;
    }
    std::printf("\n%-28s %9s %9s %9s %9s %9s %9s %9s\n", "Mpix/s, one core", "plain", "sse2", "pixman", "limit",
                "sse2/pix", "sse2/pln", "sse2/lim");
    // The group titles span their columns: four of width 9 with three spaces make 39, three with
    // two spaces make 29.
    std::printf("%-28s %39s %29s\n", "", "(rates)", "(time ratios, below 1 faster)");
    for (const int n : kSizes) {
        const double bandwidth = reporter.rate("memcpy/" + std::to_string(n), "bytes_per_second");
        for (const Mode& mode : kModes) {
            for (const bool masked : {false, true}) {
                if (mode.number == 99 && !masked) {
                    continue;
                }
                const auto mpix = [&](const char* who) {
                    return reporter.rate(name(mode, masked, n, who), "items_per_second") / 1e6;
                };
                const double plain = mpix("ours_plain"), sse2 = mpix("ours_sse2"), pix = mpix("reference");
                // Unmasked, a pixel costs 4 bytes of source read, 4 of destination read and 4
                // written; the mask adds 1. At 12e9 bytes per second the limit is 1000 Mpix/s
                // unmasked and about 923 masked.
                const double limit = bandwidth / (masked ? 13 : 12) / 1e6;
                const std::string label =
                    std::string(mode.name) + (masked ? " masked " : " ") + std::to_string(n) + "^2";
                // A time ratio is the inverse of the rate ratio, so our rate is the divisor:
                // pixman at 500 and SSE2 at 1000 Mpix/s give 0.50, half the time. A zero SSE2 rate
                // prints 0.00 instead of dividing by zero.
                std::printf("%-28s %9.1f %9.1f %9.1f %9.1f %9.2f %9.2f %9.2f\n", label.c_str(), plain, sse2, pix,
                            limit, sse2 > 0 ? pix / sse2 : 0.0, sse2 > 0 ? plain / sse2 : 0.0,
                            sse2 > 0 ? limit / sse2 : 0.0);
            }
        }
    }
    return 0;
}
