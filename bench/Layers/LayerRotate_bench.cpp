// An arbitrary rotation of a layer: a 3000 x 3000 layer of varied pixels (no page uniform) turned by 30
// degrees about its centre through the stack, bilinear, as the transform commands do, on the paint memory
// manager as in the program.
//
// Rotate30/first/ours: the first rotation of the process, on page memory nothing has touched yet (one run;
// it is registered first and must stay so). Rotate30/warm/ours: the same rotation again and again, each on
// a fresh copy of the layer made untimed, on memory the earlier rotations gave back. The goal: the first at
// most 1.5 x the warm one ("first/warm" below).
// Rotate30/<first|warm>/reference: pixman turning the same pixels by the same angle, bilinear, into a
// destination of the rotated box's size, freshly allocated (first) or reused (warm), on one thread; ours
// runs on the painting workers, as the program does. The counter "cpu_ms" is the process's CPU time over
// the rotation, every thread's: on a loaded machine the ratio of those is printed beside that of the times.
// The first rotation is the process's first only once: run the program again for repetitions.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>

#include "../BenchReport.h"
#include "Base/MemoryManager.h"
#include "Base/PlatformHooks.h"
#include "Image/Smart/SmartImage.h"
#include "LayerGeometry/Transform2D.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"

#if defined(QS_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

constexpr int32_t kSide = 3000;
constexpr float kDegrees = 30.0f;

struct Bitmap {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kSide) * kSide * 4);
};

Bitmap& hostBitmap() {
    static Bitmap bitmap;
    return bitmap;
}

void installHost() {
    platformHooks.createHost = [](int32_t, void*) -> void* { return &hostBitmap(); };
    platformHooks.hostDisplayImage = [](void* host) -> void* { return host; };
    platformHooks.imageSize = [](void*, int32_t& w, int32_t& h) { w = h = kSide; };
    platformHooks.imagePixels = [](void* bitmap) -> void* { return static_cast<Bitmap*>(bitmap)->pixels.data(); };
}

const std::vector<uint32_t>& sourcePixels() {
    static const std::vector<uint32_t> pixels = [] {
        std::vector<uint32_t> p(size_t(kSide) * kSide);
        for (size_t i = 0; i < p.size(); ++i) {
            p[i] = 0xFF000000u | uint32_t((i * 2654435761u) >> 8);
        }
        return p;
    }();
    return pixels;
}

// Resident memory in MiB.
double residentMiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    return double(resident) * 4096.0 / 1048576.0;
}

// The process's CPU time in seconds, every thread's (the rotation runs on the painting workers).
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

struct Document {
    om::RefPtr<LayerStack> stack;
    om::RefPtr<ilImage> original;

    Document() {
        installHost();
        stack = om::RefPtr<LayerStack>(new LayerStack(nullptr, 0));
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        original = om::RefPtr<ilImage>(new ilSmartImage(ilPixel(ilUChar, 4, "\0\0\0\0")));
        original->validate();
        original->setTile(0, 0, 0, kSide, kSide, 1, sourcePixels().data(), 0, 0, 0, kSide, kSide, 1, nullptr);
    }

    // The layer back to the original pixels (sharing its pages), untimed.
    void reset() {
        Layer* layer = stack->currentLayer.get();
        om::RefPtr<ilSmartImage> copy(new ilSmartImage(ilPixel(ilUChar, 4, "\0\0\0\0")));
        copy->copyTile(0, 0, 0, kSide, kSide, 1, original.get(), 0, 0, 0, nullptr, 1);
        layer->SetColorImage(copy.get());
        layer->SetPosition(0, 0);
    }

    void rotate() {
        Transform2D t;
        t.rotation = kDegrees;
        t.pivotX = t.pivotY = float(kSide) / 2.0f;
        t.updateCache();
        int32_t index = stack->GetCurrentLayerIndex();
        stack->TransformLayers(t, 1, &index, 1, 1, false);
    }
};

Document& document() {
    static Document d;
    return d;
}

double g_first = 0, g_warm = 0;
double g_firstCpu = 0, g_warmCpu = 0;

void BM_First_ours(benchmark::State& state) {
    Document& d = document();
    for (auto _ : state) {
        d.reset();
        const long faults = minorFaults();
        const double resident = residentMiB();
        const double cpu = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        d.rotate();
        g_first = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        g_firstCpu = processCpuSeconds() - cpu;
        state.counters["cpu_ms"] = g_firstCpu * 1e3;
        state.SetIterationTime(g_first);
        state.counters["faults"] = double(minorFaults() - faults);
        state.counters["grown_MiB"] = residentMiB() - resident;
    }
}

void BM_Warm_ours(benchmark::State& state) {
    Document& d = document();
    double total = 0, cpuTotal = 0;
    long faults = 0;
    for (auto _ : state) {
        d.reset();
        const long before = minorFaults();
        const double cpu = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        d.rotate();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuTotal += processCpuSeconds() - cpu;
        faults += minorFaults() - before;
        total += seconds;
        state.SetIterationTime(seconds);
    }
    g_warm = total / double(state.iterations());
    g_warmCpu = cpuTotal / double(state.iterations());
    state.counters["cpu_ms"] = g_warmCpu * 1e3;
    state.counters["faults"] = double(faults) / double(state.iterations());
}

#if defined(QS_HAVE_PIXMAN)
// The rotated square's bounding box.
int32_t rotatedSide() {
    const double r = double(kDegrees) * M_PI / 180.0;
    return int32_t(std::ceil(kSide * (std::cos(r) + std::sin(r))));
}

void pixmanRotate(uint32_t* destination, int32_t side) {
    pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8b8g8r8, kSide, kSide,
                                                      const_cast<uint32_t*>(sourcePixels().data()), kSide * 4);
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8b8g8r8, side, side, destination, side * 4);
    // Destination pixel to source: about the two centres, by the inverse angle.
    const double r = -double(kDegrees) * M_PI / 180.0;
    pixman_transform_t m;
    pixman_transform_init_translate(&m, pixman_double_to_fixed(-side / 2.0), pixman_double_to_fixed(-side / 2.0));
    pixman_transform_rotate(&m, nullptr, pixman_double_to_fixed(std::cos(r)), pixman_double_to_fixed(std::sin(r)));
    pixman_transform_translate(&m, nullptr, pixman_double_to_fixed(kSide / 2.0), pixman_double_to_fixed(kSide / 2.0));
    pixman_image_set_transform(source, &m);
    pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0, side, side);
    pixman_image_unref(target);
    pixman_image_unref(source);
}

void BM_First_reference(benchmark::State& state) {
    const int32_t side = rotatedSide();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto* destination = static_cast<uint32_t*>(std::malloc(size_t(side) * size_t(side) * 4));
        pixmanRotate(destination, side);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(destination[side]);
        std::free(destination);
    }
}

void BM_Warm_reference(benchmark::State& state) {
    const int32_t side = rotatedSide();
    std::vector<uint32_t> destination(size_t(side) * size_t(side));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pixmanRotate(destination.data(), side);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(destination.data());
    }
}
#endif

}  // namespace

int main(int argc, char** argv) {
    // As the program does at start-up: pixel pages come from the paint memory manager.
    omMemoryManagerInit(std::getenv("QSP_DISABLE_MEMMGMT") == nullptr);
    benchmark::Initialize(&argc, argv);
    document();  // the layer's own pages are made before anything is timed
    benchmark::RegisterBenchmark("Rotate30/first/ours", BM_First_ours)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Rotate30/warm/ours", BM_Warm_ours)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
#if defined(QS_HAVE_PIXMAN)
    benchmark::RegisterBenchmark("Rotate30/first/reference", BM_First_reference)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Rotate30/warm/reference", BM_Warm_reference)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (g_first > 0 && g_warm > 0) {
        std::printf("\nours first / warm: %.2f (goal at most 1.5)\n", g_first / g_warm);
    }
    if (g_firstCpu > 0 && g_warmCpu > 0) {
        std::printf("ours first / warm, process CPU time: %.2f\n", g_firstCpu / g_warmCpu);
    }
    return 0;
}
