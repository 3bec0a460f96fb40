// A drag step of a pending gradient's end handle over the flood region of an empty layer (the whole
// canvas): each step moves the end point, puts the kept pixels back and renders the preview anew.
// Items per second are drag steps; goal: one step within a 16 ms frame.
//
// GradientDrag/ours: end-handle drag steps through the linear gradient tool.
// GradientDrag/reference: QPainter filling an image of the region's size with a QLinearGradient of the
// same three stops, once per step. CPU times are the process's: QPainter fills large areas on Qt's threads.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "../BenchReport.h"
#include "Base/MemoryManager.h"
#include "BrushRendering/WorkerPool.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/Undo/Undo.h"
#include "Layers/Stack/FillRegionRecord.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Fill/FloodFillTools.h"
#include "Tools/Fill/GradientFillTool.h"
#include "Tools/Fill/tests/FillTestSupport.h"
#include "Tools/Framework/PindleToolManager.h"

// After the paint manager: Qt's keyword macros would rewrite its members.
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace {

// Presses a second apart: none makes a double tap.
double g_now = 0.0;
double slowClock() { return g_now += 1.0; }

struct Setup {
    PaintManager& pm = PaintManager::Instance();
    FakeLayerPane pane;
    FakeDocument document;
    std::unique_ptr<TpPindleToolManager> manager;
    TpGradientFillTool* tool = nullptr;
    int32_t width = 0, height = 0;

    Setup() {
        TpTool::setClock(&slowClock);
        omUndo::setCurrentManager(omUndo::createManager());
        const int32_t slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        LayerStack* stack = pm.GetLayerStack(slot);
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        int32_t x = 0, y = 0;
        pm.GetCanvasRect(x, y, width, height, slot);
        pm.SetUndoSuspended(true);
        pane.selected = {stack->currentLayer->handle};
        currentDocumentSlot()->document = &document;
        installBrushTool();
        installFillTools();
        manager = std::make_unique<TpPindleToolManager>();
        manager->setCurrentTool(TpToolId::kFloodFill);
        auto* group = static_cast<TpFloodFillTools*>(manager->getTool(TpToolId::kFloodFill));
        group->setFillMode(1);
        tool = static_cast<TpGradientFillTool*>(group->currentFillTool());
        tool->pressAt(5, 5);
        tool->dragTo(float(width) / 2, 5);
        tool->releaseAt(float(width) / 2, 5);
    }
};

void ours(benchmark::State& state) {
    static Setup s;
    float ex = 0, ey = 0;
    s.tool->manipulators().viewEnd(ex, ey);
    s.tool->pressAt(ex, ey);
    if (s.tool->gestureMode() != 4) {
        state.SkipWithError("the end handle was not pressed");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        s.tool->dragTo(float(s.width) / 2 + float(i % 200), 5 + float(i % 150));
        ++i;
    }
    s.tool->releaseAt(float(s.width) / 2, 5);
    state.SetItemsProcessed(state.iterations());
    state.counters["pixels"] = double(s.width) * s.height;
}

void reference(benchmark::State& state) {
    int32_t w = 0, h = 0, x = 0, y = 0;
    PaintManager& pm = PaintManager::Instance();
    const int32_t slot = pm.CreateLayerStack(nullptr);
    pm.GetCanvasRect(x, y, w, h, slot);
    pm.DeleteLayerStack(slot);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        QLinearGradient g(5, 5, w / 2.0 + (i % 200), 5 + (i % 150));
        g.setColorAt(0, QColor::fromRgbF(1, 1, 1, 1));
        g.setColorAt(0.5, QColor::fromRgbF(0.75, 0.75, 0.75, 1));
        g.setColorAt(1, QColor::fromRgbF(0.5, 0.5, 0.5, 1));
        QPainter p(&image);
        p.fillRect(0, 0, w, h, g);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void oneCore(benchmark::State& state, void (*body)(benchmark::State&)) {
    npc::WorkerPool& pool = npc::WorkerPool::instance();
    const std::size_t workers = pool.worker_count();
    pool.stop();
    body(state);
    pool.start(workers);
}

}  // namespace

int main(int argc, char** argv) {
    // As the program does at start-up: pixel pages come from the paint memory manager.
    omMemoryManagerInit(std::getenv("QSP_DISABLE_MEMMGMT") == nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("GradientDrag/ours", [](benchmark::State& s) { oneCore(s, ours); })
        ->MeasureProcessCPUTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GradientDrag/reference", reference)
        ->MeasureProcessCPUTime()
        ->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
