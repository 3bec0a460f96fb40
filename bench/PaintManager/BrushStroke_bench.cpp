// One 2,000-point brush stroke through the paint manager on a 4000 × 3000 layer, against the "blit
// floor": one thread alpha-blending the same dab sequence into a flat RGBA buffer.
//
// Stroke/r<R>/ours: BeginBrushStroke, 2,000 AddBrushStrokePoint calls along a wave across the layer and
// EndBrushStroke, with undo off (the stroke folds into the layer). A stand-in host composites the dirty
// area into the display plane whenever the stroke asks for an immediate refresh (deferred requests are
// answered and left to the next one). Counters split the time: begin_ms, points_ms (point mapping and
// rendering, the tile callback and the display refreshes taken out), tiles_ms (the tile callback: dirty
// area and page map), display_ms (the host's refreshes), commit_ms (EndBrushStroke), pages (touched
// 128 × 128 pages) and faults (minor page faults of the process from begin to end: first writes into
// page memory the system had taken back).
// Stroke/r<R>/reference: the dabs the stroke renderer's interpolator yields for the same points and
// settings, each a hard antialiased disc blended source-over into an 8-bit RGBA buffer of the layer's
// size, one pixel at a time on the calling thread. The two rasterisers differ in their edges: this
// compares cost, not pixels.
//
// IdleAfterStroke: one r32 stroke, then three seconds (QS_IDLE_SECONDS to change) of doing nothing; the
// counter "idle_cpu_percent" is the CPU time all threads of the process used in those seconds, against one
// core (the goal is 0), and "idle_wakeups" the context switches of the process in them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "../BenchReport.h"
#include "Base/MemoryManager.h"
#include "Base/PlatformHooks.h"
#include "BrushRendering/StrokeInterpolator.h"
#include "BrushRendering/StrokeRenderer.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kPoints = 2000;

using Clock = std::chrono::steady_clock;

Clock::duration displayTime{};

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

std::vector<npc::DrawStampParams> strokePoints(float radius) {
    std::vector<npc::DrawStampParams> points;
    for (int i = 0; i < kPoints; ++i) {
        npc::DrawStampParams p;
        p.x = 100.0f + 3800.0f * float(i) / float(kPoints - 1);
        p.y = 1500.0f + 1000.0f * std::sin(p.x / 600.0f);
        p.radius = radius;
        p.flow = 1.0f;
        p.opacity = 1.0f;
        p.scaleX = p.scaleY = 1.0f;
        p.textureDepth = 1.0f;
        points.push_back(p);
    }
    return points;
}

PaintParams brush(float radius) {
    PaintParams p;
    p.color = PaintColor{1.0f, 0.0f, 0.0f, 1.0f};
    p.hardness = 1.0f;
    p.minimumRadius = p.maximumRadius = radius;
    p.minimumFlow = p.maximumFlow = 1.0f;
    return p;
}

// One stack with one filled 4000 × 3000 layer, made once.
struct Canvas {
    PaintManager& pm = PaintManager::Instance();
    int32_t slot = -1;
    Canvas() {
        slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        LayerStack* stack = pm.GetLayerStack(slot);
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        ilImage* image = stack->currentLayer->GetImage();
        const uint32_t grey = 0xFF808080u;
        image->fillTile(0, 0, 0, kWidth, kHeight, 1, &grey, nullptr, nullptr);
        pm.SetUndoSuspended(true);
        // The host renders the dirty area when asked, which ends the stack's dirty bookkeeping.
        stack->hostCookie = stack;
        stack->hostDrawsStack = 1;
        platformHooks.refreshDirtyRegion = [](void* host) {
            const auto start = Clock::now();
            auto* s = static_cast<LayerStack*>(host);
            s->BeginRender();
            s->CompositeDirtyRegion();
            s->EndRender();
            displayTime += Clock::now() - start;
        };
    }
};

Canvas& canvas() {
    static Canvas c;
    return c;
}

void strokeOurs(benchmark::State& state) {
    Canvas& c = canvas();
    PaintManager& pm = c.pm;
    const float radius = float(state.range(0));
    pm.SetPaintParams(brush(radius), true);
    pm.SetStrokeSettings(StrokeSettings());
    const std::vector<npc::DrawStampParams> points = strokePoints(radius);
    double begin = 0, adding = 0, tiles = 0, display = 0, commit = 0;
    size_t pages = 0;
    long faults = 0;
    for (auto _ : state) {
        displayTime = {};
        const long faultsBefore = minorFaults();
        auto t0 = Clock::now();
        pm.BeginBrushStroke();
        auto t1 = Clock::now();
        Clock::duration inTiles{};
        pm.activeStrokeRenderer->setTileCallback([&](const ilTile& tile) {
            const auto s = Clock::now();
            pm.OnStrokeTile(tile);
            inTiles += Clock::now() - s;
        });
        for (const npc::DrawStampParams& p : points) {
            pm.AddBrushStrokePoint(p);
        }
        auto t2 = Clock::now();
        const Clock::duration inDisplay = displayTime;
        pages = pm.strokeTiles.pages().size();
        pm.EndBrushStroke();
        auto t3 = Clock::now();
        faults += minorFaults() - faultsBefore;
        begin += ms(t1 - t0);
        adding += ms(t2 - t1 - inTiles - inDisplay);
        tiles += ms(inTiles);
        display += ms(inDisplay);
        commit += ms(t3 - t2);
    }
    const double n = double(state.iterations());
    state.counters["begin_ms"] = begin / n;
    state.counters["points_ms"] = adding / n;
    state.counters["tiles_ms"] = tiles / n;
    state.counters["display_ms"] = display / n;
    state.counters["commit_ms"] = commit / n;
    state.counters["pages"] = double(pages);
    state.counters["faults"] = double(faults) / n;
}

// The dab sequence of the same points and settings.
std::vector<npc::DrawStampParams> dabsOf(float radius) {
    StrokeSettings settings;
    npc::StrokeInterpolator interpolator;
    interpolator.begin(&settings);
    std::vector<npc::DrawStampParams> dabs;
    for (npc::DrawStampParams p : strokePoints(radius)) {
        interpolator.addPoint(p);
        npc::DrawStampParams d;
        while (interpolator.nextDab(d)) {
            dabs.push_back(d);
        }
    }
    return dabs;
}

void strokeReference(benchmark::State& state) {
    const float radius = float(state.range(0));
    const std::vector<npc::DrawStampParams> dabs = dabsOf(radius);
    std::vector<uint32_t> buffer(size_t(kWidth) * kHeight, 0xFF808080u);
    for (auto _ : state) {
        for (const npc::DrawStampParams& d : dabs) {
            const float r = d.radius;
            const int x0 = std::max(0, int(std::floor(d.x - r - 1))), x1 = std::min(kWidth - 1, int(d.x + r + 1));
            const int y0 = std::max(0, int(std::floor(d.y - r - 1))), y1 = std::min(kHeight - 1, int(d.y + r + 1));
            for (int y = y0; y <= y1; ++y) {
                uint32_t* row = buffer.data() + size_t(y) * kWidth;
                const float dy = float(y) + 0.5f - d.y;
                for (int x = x0; x <= x1; ++x) {
                    const float dx = float(x) + 0.5f - d.x;
                    const float cover = std::clamp(r + 0.5f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                    const uint32_t a = uint32_t(cover * 255.0f + 0.5f);
                    if (a == 0) {
                        continue;
                    }
                    // Opaque red over the pixel, premultiplied, by coverage.
                    const uint32_t px = row[x];
                    const uint32_t inv = 255 - a;
                    const uint32_t r8 = (255 * a + (px & 0xFF) * inv + 127) / 255;
                    const uint32_t g8 = (((px >> 8) & 0xFF) * inv + 127) / 255;
                    const uint32_t b8 = (((px >> 16) & 0xFF) * inv + 127) / 255;
                    const uint32_t a8 = (255 * a + (px >> 24) * inv + 127) / 255;
                    row[x] = r8 | (g8 << 8) | (b8 << 16) | (a8 << 24);
                }
            }
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.counters["dabs"] = double(dabs.size());
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

long contextSwitches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

int idleSeconds() {
    const char* text = std::getenv("QS_IDLE_SECONDS");
    const int seconds = text ? std::atoi(text) : 3;
    return seconds > 0 ? seconds : 3;
}

void idleAfterStroke(benchmark::State& state) {
    Canvas& c = canvas();
    PaintManager& pm = c.pm;
    pm.SetPaintParams(brush(32.0f), true);
    pm.SetStrokeSettings(StrokeSettings());
    const std::vector<npc::DrawStampParams> points = strokePoints(32.0f);
    double idle = 0;
    long wakeups = 0;
    for (auto _ : state) {
        pm.BeginBrushStroke();
        for (const npc::DrawStampParams& p : points) {
            pm.AddBrushStrokePoint(p);
        }
        pm.EndBrushStroke();
        const double before = cpuSeconds();
        const long switchesBefore = contextSwitches();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds()));
        // The sleeping thread's own wake-up is one of them.
        wakeups = contextSwitches() - switchesBefore;
        idle = (cpuSeconds() - before) / std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["idle_cpu_percent"] = 100.0 * idle;
    state.counters["idle_wakeups"] = double(wakeups);
}

}  // namespace

BENCHMARK(strokeOurs)->Name("Stroke/ours")->Arg(4)->Arg(32)->Arg(128)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(idleAfterStroke)->Name("IdleAfterStroke")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(strokeReference)->Name("Stroke/reference")->Arg(4)->Arg(32)->Arg(128)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // As the program does at start-up: pixel pages come from the paint memory manager.
    omMemoryManagerInit(std::getenv("QSP_DISABLE_MEMMGMT") == nullptr);
    RatioReporter reporter;
    return runBenchmarks(argc, argv, reporter) ? 0 : 1;
}
