// Two costs of the document's history.
//
// newGroup with a full history: 50 (and 500) undo steps, each a stepped transform group of 300 commands (a
// long drag of the layer transform tool records one command per step), under a step limit of that many and
// a byte limit above what they hold. Every newGroup weighs the history against the byte limit and drops
// the oldest step; the goal is a cost per step that does not grow with the history. The reference keeps
// the same steps as vectors in a deque.
//
// A canvas rotation by 90 degrees of a 6-layer document of 8000 x 8000 pixels (QS_BENCH_SIDE sets another
// side): its undo and its redo against the forward rotation itself, which crops every layer, records the
// stack and turns every layer. The goal is at most 1.2 x the forward rotation. QS_BENCH_EACH prints every
// forward rotation's time, so that the first in the process (on memory never touched) shows apart.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#include "../BenchReport.h"
#include "Base/MemoryManager.h"
#include "Base/PlatformHooks.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/Document/CanvasCommands.h"
#include "Commands/Document/ToolCommands.h"
#include "Commands/Undo/DovezUdodCommand.h"
#include "Image/Base/Image.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/PntUndoDatabase.h"

namespace {

constexpr int kSteps = 50;
constexpr int kCommandsPerStep = 300;

// ---- newGroup with a full history --------------------------------------------------------------------

void fillTransformStep(omUndo::Group* group) {
    group->setStep(1);
    const float pair[2] = {0, 0};
    Affine2D t;
    for (int i = 0; i < kCommandsPerStep; ++i) {
        t.tx = float(i);
        new TpTransformLayerCommand(group, t, pair, t, pair);
    }
    group->setOpen(false);
}

void BM_NewGroup_ours(benchmark::State& state) {
    const int steps = int(state.range(0));
    omUndo::Manager* manager = omUndo::createManager();
    manager->setMaxGroups(steps);
    // Room for all the steps (0.3 MB of commands a step); the byte check still runs at every newGroup.
    manager->setMaxBytes(int64_t(steps) * 1'300'000);
    for (int i = 0; i < steps; ++i) {
        fillTransformStep(manager->newGroup("LayerTransform", false, true));
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        omUndo::Group* group = manager->newGroup("LayerTransform", false, true);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        fillTransformStep(group);
    }
    state.counters["steps"] = manager->numGroups(true);
    delete manager;
}

void BM_NewGroup_reference(benchmark::State& state) {
    const std::size_t steps = std::size_t(state.range(0));
    std::deque<std::vector<std::unique_ptr<Affine2D>>> history;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        history.emplace_back();
        if (history.size() > steps) {
            history.pop_front();
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        for (int i = 0; i < kCommandsPerStep; ++i) {
            history.back().push_back(std::make_unique<Affine2D>());
        }
    }
}

BENCHMARK(BM_NewGroup_ours)->Name("NewGroupFullHistory/ours")->Arg(kSteps)->Arg(10 * kSteps)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewGroup_reference)->Name("NewGroupFullHistory/reference")->Arg(kSteps)->Arg(10 * kSteps)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- rotation of a large document --------------------------------------------------------------------

constexpr int kLayers = 6;

struct BenchDocument : TpPindleDocument {
    void setModified(bool) override {}
};

struct BenchHost {
    om::RefPtr<ilImage> bitmap;
};

BenchHost g_host;
BenchDocument g_document;
bool g_ready = false;

int32_t side() {
    const char* text = std::getenv("QS_BENCH_SIDE");
    const int value = text != nullptr ? std::atoi(text) : 0;
    return value >= 64 ? value : 8000;
}

void setUpDocument() {
    if (g_ready) {
        return;
    }
    g_ready = true;
    const int32_t n = side();
    // As in the program, the host's display image is the canvas's size and the stack composites into its
    // pixels.
    g_host.bitmap = om::RefPtr<ilImage>(new ilKVMemoryImg(n, n, 1, 4, ilUChar, ilInterleaved));
    platformHooks.createHost = [](int32_t, void*) -> void* { return &g_host; };
    platformHooks.hostDisplayImage = [](void* host) -> void* { return static_cast<BenchHost*>(host)->bitmap.get(); };
    platformHooks.setHostBitmap = [](void* host, void* bitmap) {
        static_cast<BenchHost*>(host)->bitmap = om::RefPtr<ilImage>(static_cast<ilImage*>(bitmap));
    };
    platformHooks.imageSize = [](void* bitmap, int32_t& w, int32_t& h) {
        auto* image = static_cast<ilImage*>(bitmap);
        image->validate();
        w = image->size.x, h = image->size.y;
    };
    platformHooks.imagePixels = [](void* bitmap) -> void* {
        auto* image = static_cast<ilKVMemoryImg*>(static_cast<ilImage*>(bitmap));
        image->validate();
        return image->pixelData;
    };
    InstallPntUndoList(onPaintUndoRecordAdded, onPaintUndoRecordResized);
    currentDocumentSlot()->document = &g_document;
    omUndo::setCurrentManager(omUndo::createManager());
    PaintManager& pm = PaintManager::Instance();
    const int32_t slot = pm.CreateLayerStack(nullptr);
    pm.SetCurrentLayerStack(slot);
    // Every layer full of a different row pattern, so that no page stays solid.
    std::vector<uint32_t> row(std::size_t(n), 0);
    for (int layer = 0; layer < kLayers; ++layer) {
        const int64_t handle = pm.AddLayerAt(-1, nullptr, false, PaintManager::LayerAddDesc{});
        int32_t x = 0, y = 0;
        ilImage* image = pm.GetLayerImage(handle, x, y, -2);
        for (int32_t r = 0; r < n; ++r) {
            for (int32_t c = 0; c < n; ++c) {
                row[std::size_t(c)] = 0xFF000000u | uint32_t((c * 7 + r * 3 + layer * 29) & 0xFFFFFF);
            }
            image->setTile(0, r, 0, n, 1, 1, row.data(), 0, r, 0, n, 1, 1, nullptr);
        }
    }
    omUndo::currentManager()->clearAllGroups();
}

double seconds(void (*work)()) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void rotate() { TpRotateCommand::performCommand(true); }
void undo() { g_document.undo(nullptr); }
void redo() { g_document.redo(nullptr); }

void BM_Rotate_reference(benchmark::State& state) {
    setUpDocument();
    for (auto _ : state) {
        const double t = seconds(rotate);
        if (std::getenv("QS_BENCH_EACH") != nullptr) {
            std::fprintf(stderr, "rotate %.3f s\n", t);  // the first one in the process apart
        }
        state.SetIterationTime(t);
        undo();
    }
}

void BM_RotateUndo_ours(benchmark::State& state) {
    setUpDocument();
    for (auto _ : state) {
        rotate();
        state.SetIterationTime(seconds(undo));
    }
}

void BM_RotateRedo_ours(benchmark::State& state) {
    setUpDocument();
    for (auto _ : state) {
        rotate();
        undo();
        state.SetIterationTime(seconds(redo));
        undo();
    }
}

BENCHMARK(BM_RotateUndo_ours)->Name("RotateUndo/ours")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate_reference)->Name("RotateUndo/reference")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateRedo_ours)->Name("RotateRedo/ours")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate_reference)->Name("RotateRedo/reference")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // As the program does at start-up: pixel pages come from the paint memory manager.
    omMemoryManagerInit(std::getenv("QSP_DISABLE_MEMMGMT") == nullptr);
    RatioReporter reporter;
    return runBenchmarks(argc, argv, reporter) ? 0 : 1;
}
