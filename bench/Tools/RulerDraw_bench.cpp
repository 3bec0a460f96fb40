// The rulers' redraws and snapping. A drag step of the straight ruler redraws its overlay (two passes of
// the guide pen across the whole view and the end marks, composited through its private layer stack); the
// curve ruler's picture is 201 samples drawn the same way into a new image. Goal: under 16 ms per redraw
// at 1920 x 1080. Snapping must keep far ahead of a pen's 1000 points per second.
//
// RulerDrag/ours/W: one drag-step redraw of a W x (W * 9 / 16) view.
// RulerDrag/reference/W: QPainter drawing the same two antialiased lines into an image of that size (the
// lower bound of any brush-like line).
// CurveRulerRedraw/ours/W: one picture of the default curve.
// RulerSnap, CurveRulerSnap: one snapped stroke point.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "../BenchReport.h"
#include "Base/PlatformHooks.h"
#include "BrushRendering/WorkerPool.h"
#include "Canvas/Render/ViewerParms.h"
#include "Image/Memory/MemoryImg.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Tools/Framework/ToolViewServices.h"
#include "Tools/Guides/CurveRulerTool.h"
#include "Tools/Guides/RulerTool.h"

// After the paint manager: Qt's keyword macros would rewrite its members.
#include <QImage>
#include <QPainter>

namespace {

struct View : TpToolViewServices {
    void canvasWindowSize(int32_t& w, int32_t& h) override { w = width, h = height; }
    int32_t width = 1920, height = 1080;
};

// The program's answers for stacks made with viewer parameters: they composite into its display image.
void installHostHooks() {
    platformHooks.createHost = [](int32_t, void* hostData) -> void* { return hostData; };
    platformHooks.hostViewerParms = [](void* host) -> void* { return host; };
    platformHooks.hostDisplayImage = [](void* host) -> void* {
        return host != nullptr ? static_cast<ViewerParms*>(host)->displayImage.get() : nullptr;
    };
    platformHooks.imageSize = [](void* bitmap, int32_t& w, int32_t& h) {
        const auto* image = static_cast<const ilImage*>(bitmap);
        w = image != nullptr ? image->size.x : 2024;
        h = image != nullptr ? image->size.y : 2024;
    };
    platformHooks.imagePixels = [](void* bitmap) -> void* {
        auto* image = dynamic_cast<ilMemoryImg*>(static_cast<ilImage*>(bitmap));
        if (image == nullptr) {
            return nullptr;
        }
        image->validate();
        return image->pixelData;
    };
}

struct Scene {
    View view;
    Scene(int width) {
        static bool once = [] {
            installHostHooks();
            PaintManager& pm = PaintManager::Instance();
            const int32_t document = pm.CreateLayerStack(nullptr);
            pm.SetCurrentLayerStack(document);
            pm.GetLayerStack(document)->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0,
                                                 false, 0, true);
            return true;
        }();
        (void)once;
        view.width = width;
        view.height = width * 9 / 16;
        TpToolViewServices::install(&view);
    }
    ~Scene() { TpToolViewServices::install(nullptr); }
};

void rulerDrag(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    TpRulerTool ruler(nullptr);
    ruler.drawOverlay();
    int i = 0;
    for (auto _ : state) {
        // A ruler never shown redraws only when asked: the line and end marks of a drag step (no strip).
        ruler.setEnds({300.0f + float(i % 50), 200.0f}, {900.0f, 600.0f + float(i % 30)});
        ruler.drawOverlay();
        ++i;
    }
}

void painterLines(benchmark::State& state) {
    const int w = int(state.range(0)), h = w * 9 / 16;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QLineF line(0, 100 + i % 50, w, h - 100);
        p.setPen(QPen(QColor(255, 255, 255), 2.8));
        p.drawLine(line);
        p.setPen(QPen(QColor(0, 0, 0), 2.8));
        p.drawLine(line);
        ++i;
    }
}

void curveRedraw(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    TpCurveRulerTool curve(nullptr);
    TpCurveRulerRenderer renderer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer.render(curve.guideCurve(), scene.view.width, scene.view.height));
    }
}

template <class Tool>
void snap(benchmark::State& state) {
    Scene scene(1920);
    Tool tool(nullptr);
    float x = 0, y = 0;
    int i = 0;
    for (auto _ : state) {
        x = float(i % 1900), y = float((i * 7) % 1000);
        tool.snapPoint(x, y, nullptr);
        benchmark::DoNotOptimize(x);
        ++i;
    }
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
    for (int w : {1920, 3840}) {
        benchmark::RegisterBenchmark("RulerDrag/ours", [](benchmark::State& s) { oneCore(s, rulerDrag); })
            ->Arg(w)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("RulerDrag/reference", painterLines)->Arg(w)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("CurveRulerRedraw/ours", [](benchmark::State& s) { oneCore(s, curveRedraw); })
            ->Arg(w)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("RulerSnap", snap<TpRulerTool>)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("CurveRulerSnap", snap<TpCurveRulerTool>)->Unit(benchmark::kMicrosecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
