// Recorded flipbook frame edits with 100 and 1,000 frames: each keeps two clones of the whole frame list,
// so the cost grows with the number of frames, not with their pixels.
//
// FrameEdit/<N>/move: one recorded MoveFrame swapping the first and last frame (snapshot before and
// after, one "AnimFrameOper" record added to the paint undo list); the list is emptied outside the timing
// every 256 edits.
// FrameEdit/<N>/undoRedo: undo and redo of one such record by its handle (each restores a snapshot).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "../BenchReport.h"
#include "Base/PlatformHooks.h"
#include "PaintManager/Frames/AnimFrameList.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/PntUndoDatabase.h"
#include "PaintManager/Undo/PntUndoOper.h"

namespace {

int hostToken = 0;

// A flipbook of n frames at 1..n over an owned background, with a stand-in host.
std::unique_ptr<AnimFrameList> flipbook(int n) {
    platformHooks.createHost = [](int32_t, void*) -> void* { return &hostToken; };
    platformHooks.hostViewerParms = [](void* host) -> void* { return host; };
    if (GetPntUndoDatabase() == nullptr) {
        InstallPntUndoList(nullptr);
    }
    PaintManager& pm = PaintManager::Instance();
    pm.ClearUndo();
    pm.SetUndoSuspended(false);
    auto list = std::make_unique<AnimFrameList>();
    list->InitBackground(&hostToken, -1, nullptr, true);
    list->Configure(64, 48, uint32_t(n), 24);
    for (int i = 2; i <= n; ++i) {
        list->AddFrame(uint32_t(i), -1, nullptr, false, false);
    }
    return list;
}

void move(benchmark::State& state) {
    const int n = int(state.range(0));
    auto list = flipbook(n);
    PaintManager& pm = PaintManager::Instance();
    int edits = 0;
    for (auto _ : state) {
        list->MoveFrame(uint32_t(n), 1, false, true);
        if (++edits % 256 == 0) {
            state.PauseTiming();
            pm.ClearUndo();
            state.ResumeTiming();
        }
    }
    state.counters["frames"] = double(list->FrameCount());
    pm.ClearUndo();
}

void undoRedo(benchmark::State& state) {
    const int n = int(state.range(0));
    auto list = flipbook(n);
    PaintManager& pm = PaintManager::Instance();
    list->MoveFrame(uint32_t(n), 1, false, true);
    const int handle = GetPntUndoDatabase()->GetEntries().back()->GetUndoHandle();
    bool refresh = false;
    for (auto _ : state) {
        GetPntUndoDatabase()->UndoByHandle(handle, &refresh);
        GetPntUndoDatabase()->RedoByHandle(handle, &refresh);
    }
    pm.ClearUndo();
}

}  // namespace

BENCHMARK(move)->Name("FrameEdit/move")->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(undoRedo)->Name("FrameEdit/undoRedo")->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

QS_BENCHMARK_MAIN_WITH_RATIOS();
