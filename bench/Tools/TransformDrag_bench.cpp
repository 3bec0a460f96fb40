// A live drag of the layer transform tool over a 4000 x 3000 layer: every pen move is one proxy preview of
// the layer (moved, or turned and scaled), composited into the stack's display as the program's view would
// draw it. Frames per second are the items per second; goal: at least 30 on one core at zoom 1.
//
// TransformDrag/ours: pen moves of a move drag through the tool's action.
// TransformRotate/ours: pen moves of a rotate drag.
// TransformRotate/reference: QPainter drawing the same 4000 x 3000 pixels turned and scaled into a canvas
// image of the same size with smooth transformation, once per frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../BenchReport.h"
#include "Base/PlatformHooks.h"
#include "BrushRendering/WorkerPool.h"
#include "Canvas/Input/PenEvent.h"
#include "Commands/Undo/LayerPaneController.h"
#include "Commands/Undo/Undo.h"
#include "Image/Base/Image.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Transform/TransformLayerTool.h"

// After the paint manager: Qt's keyword macros would rewrite its members.
#include <QImage>
#include <QPainter>
#include <QTransform>

namespace {

constexpr int kWidth = 4000, kHeight = 3000;
constexpr int kMoves = 30;

struct LayerPane : TpLayerPaneController {
    void blockUpdates(bool, bool) override {}
    std::vector<int64_t> getSelectedLayers() override { return selected; }
    std::vector<int64_t> selected;
};

TpPenEvent pen(float x, float y) { return TpPenEvent(x, y, 1.0f, 0.0f, 90.0f, 0.0f, 0, 0, 1.0f); }

struct Setup {
    PaintManager& pm = PaintManager::Instance();
    LayerPane pane;
    std::vector<uint8_t> display;
    std::unique_ptr<TpPindleToolManager> manager;
    TpTransformLayerToolImpl* tool = nullptr;

    Setup() {
        omUndo::setCurrentManager(omUndo::createManager());
        const int32_t slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        LayerStack* stack = pm.GetLayerStack(slot);
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        // A picture with detail everywhere, so that no page is blank.
        std::vector<uint32_t> row(kWidth);
        ilImage* image = stack->currentLayer->GetImage();
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                row[size_t(x)] = 0xFF000000u | uint32_t((x * 7) & 255) | uint32_t(((y * 5) & 255) << 8) |
                                 uint32_t(((x + y) & 255) << 16);
            }
            image->setTile(0, y, 0, kWidth, 1, 1, row.data(), 0, y, 0, kWidth, 1, 1, nullptr);
        }
        // The view's pixels at zoom 1: the preview composites into them.
        display.assign(size_t(kWidth) * kHeight * 4, 0);
        pm.SetDisplayBitmap(display.data(), kWidth, kHeight, slot);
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
        std::vector<TpPindleToolManager::ToolEntry> table = TpPindleToolManager::toolTable();
        for (auto& entry : table) {
            if (entry.id == TpToolId::kTransformLayer) {
                entry.make = [](TpPindleToolManager& m) -> omTool* { return new TpTransformLayerToolImpl(&m); };
            }
        }
        manager = std::make_unique<TpPindleToolManager>(table);
        tool = static_cast<TpTransformLayerToolImpl*>(manager->getTool(TpToolId::kTransformLayer));
        manager->omToolManager::setCurrentTool(TpToolId::kTransformLayer);
    }

    // Presses on the puck's part at (dx, dy) from its centre, at the view point.
    void press(float x, float y, int32_t dx, int32_t dy) {
        tool->puck()->disengage();
        tool->puck()->setOffset(-dx, -dy);
        manager->penHoverCallbacks.emitArgs<const TpPenEvent&>(pen(x, y));
        tool->penDown(pen(x, y));
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void drag(benchmark::State& state, int32_t dx, int32_t dy, bool turn) {
    Setup& s = setup();
    const float cx = 2000, cy = 1500;
    s.press(cx, cy - 30, dx, dy);
    int i = 0;
    for (auto _ : state) {
        for (int m = 0; m < kMoves; ++m, ++i) {
            const double a = 0.01 * i;
            const float x = turn ? float(cx + 300 * std::sin(a)) : float(cx + (i % 200));
            const float y = turn ? float(cy - 300 * std::cos(a)) : float(cy - 30 + (i % 100));
            s.tool->penMove(pen(x, y));
        }
    }
    s.tool->penUp(pen(cx, cy));
    state.SetItemsProcessed(state.iterations() * kMoves);
}

void moveDrag(benchmark::State& state) { drag(state, 50, 0, false); }
void rotateDrag(benchmark::State& state) { drag(state, 0, 30, true); }

void painterRotate(benchmark::State& state) {
    QImage source(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(source.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            line[x] = 0xFF000000u | uint32_t((x * 7) & 255) | uint32_t(((y * 5) & 255) << 8) |
                      uint32_t(((x + y) & 255) << 16);
        }
    }
    QImage canvas(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        for (int m = 0; m < kMoves; ++m, ++i) {
            canvas.fill(0);
            QPainter p(&canvas);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            QTransform t;
            t.translate(2000, 1500).rotate(0.57 * i).scale(1.1, 1.1).translate(-2000, -1500);
            p.setTransform(t);
            p.drawImage(0, 0, source);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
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
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("TransformDrag/ours", [](benchmark::State& s) { oneCore(s, moveDrag); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TransformRotate/ours", [](benchmark::State& s) { oneCore(s, rotateDrag); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TransformRotate/reference", painterRotate)->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
