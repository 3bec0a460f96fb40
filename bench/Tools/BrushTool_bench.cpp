// A 1000-sample brush stroke from pen events to finished dabs on the layer, through the brush tool, against
// the same stroke fed to the paint manager directly and against Cairo drawing the stroke's dabs.
//
// BrushTool/ours: down, 998 moves and up emitted on the tool manager's pen lists; each becomes a brush-action
// event that the tool shapes and hands to the paint manager (AddBrushStrokePoint), ended with EndBrushStroke.
// BrushTool/reference: the stamp records the tool made for the same samples (radius and flow by pressure),
// fed straight to BeginBrushStroke, AddBrushStrokePoint and EndBrushStroke. Goal: ours at most 1.1 x.
// VsCairo/ours: the tool's stroke again, with the painting pool stopped (one thread).
// VsCairo/reference: the same samples stroked with Cairo on one thread: along each segment a round dab
// every half radius (radius 2 to 16 by pressure, opaque, hard), each a filled antialiased circle on an
// ARGB32 surface of the layer's size. Goal: ours at most 0.5 x. Only cost is compared: the two
// rasterisers differ.
// R20/...: the same three cases with a round brush of radius 20 whatever the pressure. R20/ours against
// R20/reference is the tool against the paint manager direct (goal at most 1.1 x); R20VsCairo/ours, the
// tool on one thread, against R20VsCairo/reference, Cairo stroking the samples' polyline at width 40 with
// round caps and joins on one thread (goal at most 1.0 x). R20OneThread/...: the tool against the paint
// manager direct with the pool stopped on both sides, the tool's own per-sample work without the pool's
// scheduling on a pinned core.
//
// Both sides paint a 2000 x 2000 layer with undo off. With QS_BENCH_DAB_BY_DAB=1 in the environment the
// engine draws every run of dabs one by one (no combined coverage), for the earlier figures in the same
// build.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "../BenchReport.h"
#include "Base/PlatformHooks.h"
#include "Brushes/Presets/BrushPreset.h"
#include "BrushRendering/StampRuns.h"
#include "BrushRendering/WorkerPool.h"
#include "Canvas/Input/PenEvent.h"
#include "Commands/Undo/LayerPaneController.h"
#include "Image/Base/Image.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Framework/PindleToolManager.h"

#if QS_HAVE_CAIRO
#include "../CairoDabs.h"
#endif

namespace {

constexpr int kSide = 2000;
constexpr int kSamples = 1000;
constexpr float kMinRadius = 2.0f;
constexpr float kMaxRadius = 16.0f;

struct LayerPane : TpLayerPaneController {
    void blockUpdates(bool, bool) override {}
    std::vector<int64_t> getSelectedLayers() override { return selected; }
    std::vector<int64_t> selected;
};

constexpr float kWideRadius = 20.0f;

// Command 1 the pressure-sized brush, command 2 the radius-20 one.
struct OneBrush : TpBrushCommandSource {
    bool hasBrush(int32_t command) override { return command == 1 || command == 2; }
    om::RefPtr<BrushPreset> brushForCommand(int32_t command) override {
        return command == 1 ? preset : command == 2 ? wide : nullptr;
    }
    int32_t firstCommandOfCurrentSet() override { return 1; }
    int32_t fallbackCommand() override { return 1; }
    om::RefPtr<BrushPreset> preset;
    om::RefPtr<BrushPreset> wide;
};

struct Sample {
    float x, y, pressure;
};

std::vector<Sample> samples() {
    std::vector<Sample> s;
    for (int i = 0; i < kSamples; ++i) {
        const float t = float(i) / float(kSamples - 1);
        s.push_back({100.0f + 1800.0f * t, 1000.0f + 600.0f * std::sin(t * 9.0f), 0.2f + 0.8f * std::fabs(std::sin(t * 5.0f))});
    }
    return s;
}

// The layer, the tool manager with the brush current, and one round brush.
struct Setup {
    PaintManager& pm = PaintManager::Instance();
    int32_t slot = -1;
    LayerPane pane;
    OneBrush brushes;
    std::unique_ptr<TpPindleToolManager> manager;
    std::vector<Sample> stroke = samples();

    Setup() {
        slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        LayerStack* stack = pm.GetLayerStack(slot);
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        const uint32_t grey = 0xFF808080u;
        stack->currentLayer->GetImage()->fillTile(0, 0, 0, kSide, kSide, 1, &grey, nullptr, nullptr);
        pm.SetUndoSuspended(true);
        stack->hostCookie = stack;
        stack->hostDrawsStack = 1;
        platformHooks.refreshDirtyRegion = [](void* host) {
            auto* s = static_cast<LayerStack*>(host);
            s->BeginRender();
            s->CompositeDirtyRegion();
            s->EndRender();
        };
        pane.selected = {stack->currentLayer->handle};
        TpLayerPaneController::install(&pane);
        brushes.preset = new BrushPreset();
        brushes.preset->setRadius(kMinRadius, kMaxRadius);
        brushes.preset->setFlow(1.0f, 1.0f);
        brushes.preset->setSquish(1.0f);
        brushes.wide = new BrushPreset();
        brushes.wide->setRadius(kWideRadius, kWideRadius);
        brushes.wide->setFlow(1.0f, 1.0f);
        brushes.wide->setSquish(1.0f);
        TpBrushCommandSource::install(&brushes);
        installBrushTool();
        manager = std::make_unique<TpPindleToolManager>();
        manager->activateBrushTool();
        // One untimed stroke with each brush, so that whichever case runs first finds the process's
        // one-off costs paid (display buffer, stamp caches, first touches of the layer's pages) and the
        // paint manager holding the tool's stroke settings, as every later case does.
        for (const int32_t command : {2, 1}) {
            TpBrush::selectBrushCommand(command);
            toolStroke();
            freshAction();
        }
    }

    static TpPenEvent event(const Sample& s) {
        return TpPenEvent(s.x, s.y, s.pressure, 0.0f, 90.0f, 0.0f, 0, TpPenDevice::kPen, 1.0f);
    }

    void toolStroke() {
        manager->penDownCallbacks.emitArgs<const TpPenEvent&>(event(stroke.front()));
        for (int i = 1; i + 1 < kSamples; ++i) {
            manager->penMoveCallbacks.emitArgs<const TpPenEvent&>(event(stroke[size_t(i)]));
        }
        manager->penUpCallbacks.emitArgs<const TpPenEvent&>(event(stroke.back()));
    }

    // A fresh brush action, so that events do not pile up across iterations (not timed).
    void freshAction() {
        manager->setCurrentTool(TpToolId::kScroll);
        manager->activateBrushTool();
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

// Runs a case with the brush of the command current, then goes back to the first brush.
template <void (*Case)(benchmark::State&)>
void withBrush2(benchmark::State& state) {
    setup();
    TpBrush::selectBrushCommand(2);
    Case(state);
    TpBrush::selectBrushCommand(1);
}

void toolStroke(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        s.toolStroke();
        state.PauseTiming();
        s.freshAction();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

void paintManagerStroke(benchmark::State& state) {
    Setup& s = setup();
    std::vector<npc::DrawStampParams> points;
    for (const Sample& sample : s.stroke) {
        npc::DrawStampParams p;
        TpBrush::makeStampParams(sample.x, sample.y, sample.pressure, 0, 90, 0, p);
        points.push_back(p);
    }
    for (auto _ : state) {
        s.pm.SetStrokeActive();
        s.pm.BeginBrushStroke();
        for (const npc::DrawStampParams& p : points) {
            s.pm.AddBrushStrokePoint(p);
        }
        s.pm.EndBrushStroke();
        s.pm.ClearStrokeActive();
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

// Runs a case with the painting pool stopped (one thread).
template <void (*Case)(benchmark::State&)>
void oneThread(benchmark::State& state) {
    npc::WorkerPool& pool = npc::WorkerPool::instance();
    const std::size_t workers = pool.worker_count();
    pool.stop();
    Case(state);
    pool.start(workers);
}

void toolStrokeOneThread(benchmark::State& state) { oneThread<toolStroke>(state); }

#if QS_HAVE_CAIRO
void cairoStroke(benchmark::State& state) {
    const std::vector<Sample> stroke = samples();
    CairoDabCanvas canvas(kSide);
    const auto radiusAt = [](float pressure) { return kMinRadius + (kMaxRadius - kMinRadius) * pressure; };
    for (auto _ : state) {
        float carry = 0.0f;  // distance walked since the last dab
        canvas.dab(stroke.front().x, stroke.front().y, radiusAt(stroke.front().pressure), 1.0);
        for (size_t i = 1; i < stroke.size(); ++i) {
            const Sample& a = stroke[i - 1];
            const Sample& b = stroke[i];
            const float length = std::hypot(b.x - a.x, b.y - a.y);
            float walked = 0.0f;
            for (;;) {
                const float t = length > 0.0f ? walked / length : 1.0f;
                const float radius = radiusAt(a.pressure + (b.pressure - a.pressure) * t);
                const float step = std::max(0.5f, radius * 0.5f) - carry;
                if (walked + step > length) {
                    carry += length - walked;
                    break;
                }
                walked += step;
                carry = 0.0f;
                const float u = walked / length;
                canvas.dab(a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, radius, 1.0);
            }
        }
        canvas.finish();
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

void cairoPathStroke(benchmark::State& state) {
    const std::vector<Sample> stroke = samples();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 1.0, 0.0, 0.0, 1.0);
    cairo_set_line_width(cr, 2.0 * kWideRadius);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (auto _ : state) {
        cairo_new_path(cr);
        cairo_move_to(cr, stroke.front().x, stroke.front().y);
        for (size_t i = 1; i < stroke.size(); ++i) {
            cairo_line_to(cr, stroke[i].x, stroke[i].y);
        }
        cairo_stroke(cr);
        cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.SetItemsProcessed(state.iterations() * kSamples);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (const char* v = std::getenv("QS_BENCH_DAB_BY_DAB"); v != nullptr && v[0] == '1') {
        npc::StampRun::setCombinedEnabled(false);
    }
    benchmark::RegisterBenchmark("BrushTool/ours", toolStroke)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BrushTool/reference", paintManagerStroke)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("VsCairo/ours", toolStrokeOneThread)->Unit(benchmark::kMillisecond);
#if QS_HAVE_CAIRO
    benchmark::RegisterBenchmark("VsCairo/reference", cairoStroke)->Unit(benchmark::kMillisecond);
#endif
    benchmark::RegisterBenchmark("R20/ours", withBrush2<toolStroke>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("R20/reference", withBrush2<paintManagerStroke>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("R20OneThread/ours", withBrush2<toolStrokeOneThread>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("R20OneThread/reference", withBrush2<oneThread<paintManagerStroke>>)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("R20VsCairo/ours", withBrush2<toolStrokeOneThread>)->Unit(benchmark::kMillisecond);
#if QS_HAVE_CAIRO
    benchmark::RegisterBenchmark("R20VsCairo/reference", cairoPathStroke)->Unit(benchmark::kMillisecond);
#endif
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
