// Normal blending, unmasked and through an 8-bit mask, against pixman's OVER composite on the same
// premultiplied pixels (a8b8g8r8 is the engine's byte order) and against the memory bandwidth.
//
// ours/one-core: a memory-image destination blended in strips of at most 40000 pixels, which stay on
// the calling thread. ours/pool: one blend_rect of the whole box over 128 × 128 pages, one pool task per
// page piece on the painting pool's workers. reference: pixman_image_composite32, which has no threads
// of its own: the pool case is not like for like, its ratio to pixman is the pool's N workers against
// one thread (N is printed), while one-core against pixman is one thread against one. The memcpy rate of
// the same buffer gives the ceiling: bandwidth / bytes per pixel (12 unmasked, 13 masked). The ratios
// after the run are time ratios: below 1 the first named is faster.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../../Engine/BrushRendering/tests/FakePagedImage.h"
#include "../../Engine/BrushRendering/tests/TestPixels.h"
#include "../BenchReport.h"
#include "BlendBench.h"
#include "BrushRendering/BasicBlenders.h"
#include "BrushRendering/WorkerPool.h"

#if QS_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

constexpr int kSizes[] = {128, 1024, 4096};

struct Pixels {
    std::vector<uint32_t> src, dst;
    std::vector<uint8_t> mask;
};

Pixels makePixels(int n) {
    std::mt19937 rng(42);
    Pixels p;
    const std::size_t count = static_cast<std::size_t>(n) * n;
    p.src.resize(count);
    p.dst.resize(count);
    p.mask.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        p.src[i] = randomPixel(rng);
        p.dst[i] = randomPixel(rng);
        p.mask[i] = static_cast<uint8_t>(rng());
    }
    return p;
}

om::RefPtr<FakePagedImage> pagedImage(int n, int channels, const void* pixels) {
    om::RefPtr<FakePagedImage> image(new FakePagedImage(128, 128, channels));
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; x += 128) {
            const int w = std::min(128, n - x);
            std::memcpy(image->pixel(x, y), bytes + (static_cast<std::size_t>(y) * n + x) * channels,
                        static_cast<std::size_t>(w) * channels);
        }
    }
    return image;
}

void oursOneCore(benchmark::State& state, int n, bool masked) {
    const Pixels p = makePixels(n);
    auto dst = benchImage(n, n, 4, p.dst.data());
    auto src = benchImage(n, n, 4, p.src.data());
    auto mask = benchImage(n, n, 1, p.mask.data());
    npc::NormalBlender blender(dst.get(), 0, 0);
    blender.set_source(src.get(), 0, 0, false);
    blender.set_mask(masked ? mask.get() : nullptr, 0, 0, false);
    const int rows = std::max(1, 40000 / n);
    for (auto _ : state) {
        for (int y = 0; y < n; y += rows) {
            blender.blend_rect(ilTile{0, y, 0, n, std::min(rows, n - y), 1});
        }
        benchmark::ClobberMemory();
    }
    setBlendRates(state, n, masked);
}

void oursPool(benchmark::State& state, int n, bool masked) {
    const Pixels p = makePixels(n);
    auto dst = pagedImage(n, 4, p.dst.data());
    auto src = pagedImage(n, 4, p.src.data());
    auto mask = pagedImage(n, 1, p.mask.data());
    npc::NormalBlender blender(dst.get(), 0, 0);
    blender.set_source(src.get(), 0, 0, false);
    blender.set_mask(masked ? mask.get() : nullptr, 0, 0, false);
    npc::WorkerPool::instance();
    for (auto _ : state) {
        blender.blend_rect(ilTile{0, 0, 0, n, n, 1});
        benchmark::ClobberMemory();
    }
    setBlendRates(state, n, masked);
}

#if QS_HAVE_PIXMAN
void reference(benchmark::State& state, int n, bool masked) {
    Pixels p = makePixels(n);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8b8g8r8, n, n, p.dst.data(), n * 4);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8b8g8r8, n, n, p.src.data(), n * 4);
    pixman_image_t* mask =
        masked ? pixman_image_create_bits(PIXMAN_a8, n, n, reinterpret_cast<uint32_t*>(p.mask.data()), n) : nullptr;
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, n, n);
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

std::string name(const char* what, bool masked, int n, const char* who) {
    return std::string("Normal/") + (masked ? "masked/" : "unmasked/") + std::to_string(n) + "/" + what + "/" + who;
}

void registerAll() {
    for (const int n : kSizes) {
        for (const bool masked : {false, true}) {
            benchmark::RegisterBenchmark(name("blend", masked, n, "ours_one_core").c_str(),
                                         [=](benchmark::State& s) { oursOneCore(s, n, masked); })
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(name("blend", masked, n, "ours_pool").c_str(),
                                         [=](benchmark::State& s) { oursPool(s, n, masked); })
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
#if QS_HAVE_PIXMAN
            benchmark::RegisterBenchmark(name("blend", masked, n, "reference").c_str(),
                                         [=](benchmark::State& s) { reference(s, n, masked); })
                ->Unit(benchmark::kMicrosecond);
#endif
        }
        benchmark::RegisterBenchmark(("memcpy/" + std::to_string(n)).c_str(),
                                     [=](benchmark::State& s) { copyBandwidth(s, n); })
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) {
        return 1;
    }
    const std::size_t workers = npc::WorkerPool::instance().worker_count();
    std::printf("\npool: %zu workers; pixman: 1 thread. Rates in Mpix/s, then time ratios (below 1 faster)\n",
                workers);
    std::printf("%-26s %10s %10s %10s %10s %9s %9s %9s\n", "", "one core", "pool", "pixman", "limit",
                "one/pix", "pool/pix", "pool/one");
    for (const int n : kSizes) {
        const double bandwidth = reporter.rate("memcpy/" + std::to_string(n), "bytes_per_second");
        for (const bool masked : {false, true}) {
            const double one = reporter.rate(name("blend", masked, n, "ours_one_core"), "items_per_second") / 1e6;
            const double pool =
                reporter.rate(name("blend", masked, n, "ours_pool") + "/real_time", "items_per_second") / 1e6;
            const double pix = reporter.rate(name("blend", masked, n, "reference"), "items_per_second") / 1e6;
            const double limit = bandwidth / (masked ? 13 : 12) / 1e6;
            std::printf("%-26s %10.1f %10.1f %10.1f %10.1f %9.2f %9.2f %9.2f\n",
                        (std::string(masked ? "masked " : "unmasked ") + std::to_string(n) + "^2").c_str(), one,
                        pool, pix, limit, one > 0 ? pix / one : 0.0, pool > 0 ? pix / pool : 0.0,
                        pool > 0 ? one / pool : 0.0);
        }
    }
    return 0;
}
