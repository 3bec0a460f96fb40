// Dabs and strokes of the brush engine against Cairo's drawing of the same round dabs (benchmark-only
// reference, built when Cairo is installed: scripts/setup --bench).
//
// Dab/r<R>/h<H>/<hit|off>: batches of 16 opaque red dabs of radius R and hardness H at 16 places of a
// 1280 × 1280 image. "hit": the places share their quantised geometry, so after the first batch every
// dab's mask comes from the stamp image cache; "off": the cache is off and every dab is rasterised.
// The reference draws the same dabs (same radius, hardness, aspect 1, angle 0) as radial-gradient circles
// on a Cairo ARGB32 surface of the same size (bench/CairoDabs.h). The two dab profiles differ: this
// compares cost, not pixels. The reference has no dab cache: in the "hit" cases it still draws every dab,
// ours reuses cached masks.
//
// Stroke/r<R>/<plain|jitter>/<none|x|radial8>: one stroke of 100 points on a circle of 2000 pixels'
// length through the stroke renderer (interpolation, jitters, symmetry, rasterisation, blending); the
// reference draws the same dabs, copies included, with Cairo, on one surface kept across iterations as
// ours keeps its canvas. Ours may hand large dabs to the painting pool; Cairo draws on the calling
// thread: the thread counts are printed after the run.
//
// IdleAfterStroke/r<R>: the process's processor time, as a share of one core, during 2 s of waiting after
// one such stroke: the goal is none.
//
// PoolDab/r<R>: the same batch of rasterised dabs (cache off) with the painting pool running (ours)
// and stopped (reference), so every band is drawn on the calling thread: the pool must never make a
// dab slower.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "BrushRendering/StampRenderer.h"
#include "BrushRendering/StrokeRenderer.h"
#include "BrushRendering/SymmetryStrokeRenderer.h"
#include "BrushRendering/WorkerPool.h"
#include "Image/Memory/KVMemoryImg.h"
#include "../BenchReport.h"

#if QS_HAVE_CAIRO
#include "../CairoDabs.h"
#endif

namespace {

using npc::DrawStampParams;

constexpr int kBatch = 16;
constexpr int kDabCanvas = 1280;
constexpr int kStrokeCanvas = 1024;

om::RefPtr<ilImage> canvas(int side) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(side, side, 1, 4, ilUChar, ilInterleaved));
    image->validate();
    return om::RefPtr<ilImage>(image.get());
}

PaintParams redBrush(float radius, float hardness) {
    PaintParams p;
    p.color = PaintColor{1.0f, 0.0f, 0.0f, 1.0f};
    p.hardness = hardness;
    p.minimumRadius = radius;
    p.maximumRadius = radius;
    p.minimumFlow = 1.0f;
    p.maximumFlow = 1.0f;
    return p;
}

// Sixteen places inside the canvas; whole-pixel steps keep the quantised geometry the same.
std::vector<DrawStampParams> dabPlaces(float radius) {
    std::vector<DrawStampParams> dabs;
    const float margin = radius * 1.4f + 4.0f;
    const float span = std::max(0.0f, static_cast<float>(kDabCanvas) - 2.0f * margin);
    for (int i = 0; i < kBatch; ++i) {
        const float x = margin + std::floor(span * static_cast<float>(i % 4) / 3.0f) + 0.3f;
        const float y = margin + std::floor(span * static_cast<float>(i / 4) / 3.0f) + 0.6f;
        dabs.push_back(DrawStampParams{x, y, radius, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f});
    }
    return dabs;
}

void oursDabs(benchmark::State& state, float radius, float hardness, bool cache) {
    npc::StampRenderer renderer(canvas(kDabCanvas), nullptr);
    const PaintParams p = redBrush(radius, hardness);
    renderer.setPaintParams(&p);
    renderer.setCacheEnabled(cache ? 1 : 0);
    const std::vector<DrawStampParams> dabs = dabPlaces(radius);
    renderer.begin(0);
    for (auto _ : state) {
        for (const DrawStampParams& d : dabs) {
            benchmark::DoNotOptimize(renderer.draw(d));
        }
    }
    renderer.end();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
}

// A polyline of 100 points around a circle of 2000 pixels' length.
std::vector<DrawStampParams> strokePoints(float radius) {
    std::vector<DrawStampParams> points;
    const double r = 2000.0 / (2.0 * 3.141592653589793);
    for (int i = 0; i < 100; ++i) {
        const double a = 2.0 * 3.141592653589793 * i / 99.0;
        points.push_back(DrawStampParams{static_cast<float>(512.0 + r * std::cos(a)),
                                         static_cast<float>(512.0 + r * std::sin(a)), radius, 1.0f, 1.0f, 0.0f,
                                         1.0f, 1.0f, 1.0f});
    }
    return points;
}

enum class Symmetry { None, X, Radial8 };

StrokeSettings strokeSettings(bool jitter) {
    StrokeSettings s;
    s.interpolate = 0;
    if (jitter) {
        s.radiusJitter = 10.0f;
        s.flowJitter = 5.0f;
        s.rotationJitter = 20.0f;
        s.spacingNoise = 0.2f;
    }
    return s;
}

std::shared_ptr<npc::StrokeRenderer> strokeRenderer(const std::shared_ptr<npc::StampRenderer>& stamps,
                                                    const StrokeSettings& s, const PaintParams& p, Symmetry sym) {
    auto main = std::make_shared<npc::StrokeRenderer>(stamps);
    main->setSettings(s, &p);
    if (sym == Symmetry::None) {
        return main;
    }
    auto symmetric = std::make_shared<npc::SymmetryStrokeRenderer>(main);
    if (sym == Symmetry::X) {
        symmetric->setSymmetry(0, 2, 512.0f, 512.0f, 1.0f, 0.0f, 0);
    } else {
        symmetric->setSymmetry(1, 8, 512.0f, 512.0f, 1.0f, 0.0f, 0);
    }
    symmetric->setStampRenderer(stamps);
    symmetric->setSettings(s, &p);
    return symmetric;
}

// Draws the stroke once; the dabs it drew (box centres and radii) for the reference.
int64_t drawStroke(npc::StrokeRenderer& r, const std::vector<DrawStampParams>& points) {
    int64_t dabs = 0;
    r.beginStroke(true);
    r.setTileCallback([&dabs](const ilTile&) { ++dabs; });
    for (const DrawStampParams& p : points) {
        r.addPoint(p);
    }
    r.flush();
    return dabs;
}

void oursStroke(benchmark::State& state, float radius, bool jitter, Symmetry sym) {
    auto stamps = std::make_shared<npc::StampRenderer>(canvas(kStrokeCanvas), nullptr);
    const PaintParams p = redBrush(radius, 0.5f);
    const StrokeSettings s = strokeSettings(jitter);
    const std::vector<DrawStampParams> points = strokePoints(radius);
    int64_t dabs = 0;
    for (auto _ : state) {
        auto r = strokeRenderer(stamps, s, p, sym);
        dabs += drawStroke(*r, points);
    }
    state.SetItemsProcessed(dabs);
}

// What the process spends while it waits after a stroke, as a share of one core: nothing is painted, so
// any processor time is the painting workers not going to sleep.
void idleAfterStroke(benchmark::State& state, float radius) {
    auto stamps = std::make_shared<npc::StampRenderer>(canvas(kStrokeCanvas), nullptr);
    const PaintParams p = redBrush(radius, 0.5f);
    const std::vector<DrawStampParams> points = strokePoints(radius);
    const auto processSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    double share = 0;
    for (auto _ : state) {
        auto r = strokeRenderer(stamps, strokeSettings(false), p, Symmetry::None);
        drawStroke(*r, points);
        const auto start = std::chrono::steady_clock::now();
        const double before = processSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        share = (processSeconds() - before) / wall;
        state.SetIterationTime(wall);
    }
    state.counters["idle_cpu_%"] = share * 100.0;
}

#if QS_HAVE_CAIRO
void drawDabs(CairoDabCanvas& c, const std::vector<DrawStampParams>& dabs, float hardness) {
    for (const DrawStampParams& d : dabs) {
        c.dab(d.x, d.y, d.radius, hardness);
    }
    c.finish();
}

void referenceDabs(benchmark::State& state, float radius, float hardness) {
    CairoDabCanvas c(kDabCanvas);
    const std::vector<DrawStampParams> dabs = dabPlaces(radius);
    for (auto _ : state) {
        drawDabs(c, dabs, hardness);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
}

// The dabs the stroke draws, copies included, recorded from one run of the interpolators.
std::vector<DrawStampParams> strokeDabs(float radius, bool jitter, Symmetry sym) {
    const StrokeSettings s = strokeSettings(jitter);
    std::unique_ptr<npc::StrokeInterpolator> in;
    if (sym == Symmetry::None) {
        in = std::make_unique<npc::StrokeInterpolator>();
    } else if (sym == Symmetry::X) {
        in = std::make_unique<npc::SymmetryStrokeInterpolator>(0, 2, 512.0f, 512.0f, 1.0f, 0.0f, 0);
    } else {
        in = std::make_unique<npc::SymmetryStrokeInterpolator>(1, 8, 512.0f, 512.0f, 1.0f, 0.0f, 0);
    }
    in->begin(&s);
    std::vector<DrawStampParams> dabs;
    for (DrawStampParams p : strokePoints(radius)) {
        in->addPoint(p);
        DrawStampParams d;
        while (in->nextDab(d)) {
            dabs.push_back(d);
        }
    }
    return dabs;
}

void referenceStroke(benchmark::State& state, float radius, bool jitter, Symmetry sym) {
    const std::vector<DrawStampParams> dabs = strokeDabs(radius, jitter, sym);
    CairoDabCanvas c(kStrokeCanvas);
    for (auto _ : state) {
        drawDabs(c, dabs, 0.5f);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(dabs.size()));
}
#endif

// The dab batch with the pool stopped: every band on this thread. The pool is started again after.
void dabsWithoutPool(benchmark::State& state, float radius) {
    npc::WorkerPool& pool = npc::WorkerPool::instance();
    const std::size_t workers = pool.worker_count();
    pool.stop();
    oursDabs(state, radius, 0.5f, false);
    pool.start(workers);
}

// "Dab/r5/h50/hit" and the like.
std::string caseName(const char* kind, float radius, const char* a, const char* b) {
    char text[96];
    std::snprintf(text, sizeof text, "%s/r%d/%s/%s", kind, static_cast<int>(radius), a, b);
    return text;
}

void registerAll() {
    for (const float radius : {1.0f, 5.0f, 25.0f, 100.0f, 500.0f}) {
        for (const float hardness : {0.0f, 0.5f, 1.0f}) {
            for (const bool cache : {true, false}) {
                char h[8];
                std::snprintf(h, sizeof h, "h%d", static_cast<int>(hardness * 100.0f + 0.5f));
                const std::string base = caseName("Dab", radius, h, cache ? "hit" : "off");
                benchmark::RegisterBenchmark((base + "/ours").c_str(), [=](benchmark::State& st) {
                    oursDabs(st, radius, hardness, cache);
                })->Unit(benchmark::kMicrosecond)->UseRealTime();
#if QS_HAVE_CAIRO
                benchmark::RegisterBenchmark((base + "/reference").c_str(), [=](benchmark::State& st) {
                    referenceDabs(st, radius, hardness);
                })->Unit(benchmark::kMicrosecond)->UseRealTime();
#endif
            }
        }
    }
    for (const float radius : {100.0f, 500.0f}) {
        const std::string base = "PoolDab/r" + std::to_string(static_cast<int>(radius));
        benchmark::RegisterBenchmark((base + "/ours").c_str(), [=](benchmark::State& st) {
            oursDabs(st, radius, 0.5f, false);
        })->Unit(benchmark::kMicrosecond)->UseRealTime();
        benchmark::RegisterBenchmark((base + "/reference").c_str(), [=](benchmark::State& st) {
            dabsWithoutPool(st, radius);
        })->Unit(benchmark::kMicrosecond)->UseRealTime();
    }
    for (const float radius : {5.0f, 80.0f, 500.0f}) {
        benchmark::RegisterBenchmark(("IdleAfterStroke/r" + std::to_string(static_cast<int>(radius))).c_str(),
                                     [=](benchmark::State& st) { idleAfterStroke(st, radius); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    const std::pair<Symmetry, const char*> symmetries[] = {
        {Symmetry::None, "none"}, {Symmetry::X, "x"}, {Symmetry::Radial8, "radial8"}};
    for (const float radius : {5.0f, 20.0f, 80.0f}) {
        for (const bool jitter : {false, true}) {
            for (const auto& [sym, symName] : symmetries) {
                const std::string base = caseName("Stroke", radius, jitter ? "jitter" : "plain", symName);
                benchmark::RegisterBenchmark((base + "/ours").c_str(), [=](benchmark::State& st) {
                    oursStroke(st, radius, jitter, sym);
                })->Unit(benchmark::kMillisecond)->UseRealTime();
#if QS_HAVE_CAIRO
                benchmark::RegisterBenchmark((base + "/reference").c_str(), [=](benchmark::State& st) {
                    referenceStroke(st, radius, jitter, sym);
                })->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) {
        return 1;
    }
    std::printf("\nthreads: ours the calling thread and %zu pool workers (Dab, Stroke); Cairo the calling "
                "thread (Dab, Stroke); PoolDab reference: the calling thread alone\n",
                npc::WorkerPool::instance().worker_count());
    return 0;
}
