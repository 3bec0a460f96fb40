// The lasso fill on a 6000 x 3000 canvas: a lasso drawn as an ellipse of 600 samples that grows to
// 5800 x 2800 canvas pixels, through the tool's steps as its recorded action calls them.
//
// LassoFillPreview/moves: one lasso stroke's moves, the reduction-factor switches included (items: moves).
// LassoFill/ours: the pen-up fill of the whole lasso at full resolution (items: commits).
// LassoFill/reference: QPainter filling the same polygon, antialiased, with the even-odd rule, into a
// canvas-sized image, once per item.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../BenchReport.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/Undo/LayerPaneController.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Fill/FloodFillTools.h"
#include "Tools/Fill/LassoFillTool.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolCoordinates.h"

// After the paint manager: Qt's keyword macros would rewrite its members.
#include <QImage>
#include <QPainter>
#include <QPolygonF>

namespace {

constexpr int kWidth = 6000, kHeight = 3000;
constexpr int kSamples = 600;

struct LayerPane : TpLayerPaneController {
    void blockUpdates(bool, bool) override {}
    std::vector<int64_t> getSelectedLayers() override { return selected; }
    // Filled once by Setup with the handle of the one layer it adds, so the pane reports that
    // layer as the selection on every call.
    std::vector<int64_t> selected;
};

struct Document : TpPindleDocument {
    void setModified(bool) override {}
};

// Canvas points of the lasso, in stroke order.
std::vector<std::pair<float, float>> outline() {
    std::vector<std::pair<float, float>> out;
    // The bound is inclusive: 601 points come out, and the last, at a full turn, falls back on the
    // first up to rounding, which closes the ellipse.
    for (int i = 0; i <= kSamples; ++i) {
        const double t = 2 * M_PI * i / kSamples;
        // Centre (3000, 1500) with radii 2900 and 1400 keeps x within 100 to 5900 and y within 100
        // to 2900, a margin of 100 pixels to each canvas edge.
        out.emplace_back(float(3000 + 2900 * std::cos(t)), float(1500 + 1400 * std::sin(t)));
    }
    return out;
}

// State shared by both lasso benchmarks. The document slot is given the address of a member, so
// the object must stay where it was built. The manager is declared after the pane and the document
// and is therefore destroyed before them.
struct Setup {
    PaintManager& pm = PaintManager::Instance();
    LayerPane pane;
    Document document;
    std::unique_ptr<TpPindleToolManager> manager;
    TpLassoFillTool* lasso = nullptr;
    std::vector<std::pair<float, float>> view;

    Setup() {
        const int32_t slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        pm.SetCurrentCanvasTile(ilTile{0, 0, 0, kWidth, kHeight, 1}, 0);
        LayerStack* stack = pm.GetLayerStack(slot);
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        pm.SetUndoSuspended(true);
        pane.selected = {stack->currentLayer->handle};
        TpLayerPaneController::install(&pane);
        currentDocumentSlot()->document = &document;
        installBrushTool();
        installFillTools();
        // Made after both installs; the casts below use the brush and fill tools it returns
        // without a null check.
        manager = std::make_unique<TpPindleToolManager>();
        manager->activateBrushTool();
        static_cast<TpBrush*>(manager->getTool(TpToolId::kBrush))->setBrushColor(PaintColor{0, 1, 0, 1});
        manager->setCurrentTool(TpToolId::kFloodFill);
        auto* group = static_cast<TpFloodFillTools*>(manager->getTool(TpToolId::kFloodFill));
        group->setFillMode(3);
        // The index matches the fill mode set just above. The cast is unchecked, so entry 3 of the
        // group has to be the lasso tool.
        lasso = static_cast<TpLassoFillTool*>(group->fillToolAt(3));
        // x and y are copies, which canvasToView overwrites in place. Converting here, once, keeps
        // the conversion out of the timed loops.
        for (auto [x, y] : outline()) {
            canvasToView(x, y);
            view.emplace_back(x, y);
        }
    }

    // Leaves the lasso open after its last point: each caller has to call endLasso before drawing
    // again.
    void drawLasso() {
        lasso->beginLasso();
        lasso->startAt(view[0].first, view[0].second);
        for (size_t i = 1; i < view.size(); ++i) {
            lasso->extendTo(view[i].first, view[i].second);
        }
    }
};

// Built on the first call, which both benchmarks make ahead of their loops, so construction is not
// timed and either can run alone under a filter.
Setup& setup() {
    static Setup s;
    return s;
}

void extend(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        s.drawLasso();
        state.PauseTiming();
        // Ends the stroke without finishAt, and off the clock, so the time covers the drawing
        // steps alone.
        s.lasso->endLasso();
        state.ResumeTiming();
    }
    // startAt takes the first of the 601 points, which leaves exactly kSamples calls of extendTo
    // per iteration.
    state.SetItemsProcessed(state.iterations() * kSamples);
}

void commit(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        s.drawLasso();
        state.ResumeTiming();
        // Repeats the point the last extendTo was given, so the pen lifts where the outline
        // closes.
        s.lasso->finishAt(s.view.back().first, s.view.back().second);
        state.PauseTiming();
        s.lasso->endLasso();
        // The clock must run again before the iteration ends, because the next one opens by
        // pausing it.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

void reference(benchmark::State& state) {
    QPolygonF polygon;
    for (const auto& [x, y] : outline()) {
        polygon << QPointF(x, y);
    }
    QImage canvas(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Clearing is part of the measured time, as is the painter's destruction at the end of
        // each iteration.
        canvas.fill(0);
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        // Without this the default pen would also stroke the outline.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 255, 0));
        p.drawPolygon(polygon, Qt::OddEvenFill);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("LassoFillPreview/moves", extend)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LassoFill/ours", commit)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LassoFill/reference", reference)->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
