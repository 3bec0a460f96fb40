// The paint undo: what recorded pixel changes cost in memory, and how long undo and redo by handle take in
// a long history.
//
// Memory: 10, 100 and 500 stroke records on a 4000 x 3000 layer, each change writing a 200 x 150 block of
// distinct pixels at a random place. What the page cache holds more since the first record, page buffers
// and patches (counter "held/touched"), and the sizes the records report (counter "reported/touched") are
// both put against the sum of the 128 x 128 pages the changes touched (64 KiB each): the goal is at most 1.5.
//
// Latency: undo followed by redo of a random one of 5,000 records (each a stroke record of one of 50
// layers), found by handle through the list ("ours"), against the same two calls on the record found by
// handle in a plain hash map of handles to records built beside it ("reference"): both sides look the
// handle up and run the same undo and redo, on one thread.
//
// Clear: dropping a history of 2,500, 5,000 and 10,000 stroke records on one layer, each writing a 16 x 16
// block of distinct pixels at a random place (the goal: linear, 10,000 records under 30 ms). The counter
// "held_MiB" is what the page cache holds more once the strokes are made (page buffers and patches),
// "layer_MiB" the part of it the layer's pixels take (the pages it shows, which a layer painted the same
// without any history holds too), "records_MiB" the rest, which the records hold, and "snapshot_MiB" what
// 16 x 16 snapshots of the same changes would hold: "records/touched" is records_MiB / snapshot_MiB (the
// goal: at most 4).
// "ClearOneByOne" drops the same histories with every record folded into the next one after another, as
// before runs of strokes folded in one pass: it is no reference, only the figure the one-pass fold started
// from, measured beside it under the same load.
// Every case runs on one thread; Memory and Clear have no partner, their goals being absolute.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "../BenchReport.h"
#include "Image/Smart/SmartImage.h"
#include "Image/Smart/SmartImagePage.h"
#include "Image/Smart/SmartImagePageCache.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/PntUndoDatabase.h"
#include "PaintManager/Undo/PntUndoOper.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;
constexpr int32_t kBlockW = 200;
constexpr int32_t kBlockH = 150;
constexpr double kPageBytes = 128.0 * 128.0 * 4.0;

int32_t addLayer(LayerStack& stack) {
    return stack.AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
}

// Writes a block of distinct pixels (no page it touches can turn solid) and returns the pages touched.
std::set<std::pair<int32_t, int32_t>> writeBlock(Layer* layer, int32_t x, int32_t y, uint32_t seed,
                                                 std::vector<uint32_t>& buffer) {
    for (size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = 0xFF000000u | uint32_t((i * 2654435761u + seed) & 0xFFFFFFu);
    }
    layer->colorImage->setTile(x, y, 0, kBlockW, kBlockH, 1, buffer.data(), x, y, 0, kBlockW, kBlockH, 1, nullptr);
    std::set<std::pair<int32_t, int32_t>> pages;
    for (int32_t py = y & ~127; py < y + kBlockH; py += 128) {
        for (int32_t px = x & ~127; px < x + kBlockW; px += 128) {
            pages.insert({px, py});
        }
    }
    return pages;
}

// Page buffers and patches.
double heldBytes() {
    const SmartImagePageCache& cache = SmartImagePageCache::get();
    return double(cache.bytesInMemory) + double(cache.patchBytes);
}

// The buffers of the distinct pages the layer's image shows over the canvas.
double shownPageBytes(Layer* layer) {
    ilSmartImage* image = ilSmartImage::isSmartImage(layer->colorImage.get());
    std::set<const SmartImagePage*> pages;
    double bytes = 0;
    for (int32_t y = 0; image != nullptr && y < kHeight; y += 128) {
        for (int32_t x = 0; x < kWidth; x += 128) {
            const SmartImagePage* page = image->pageMap.pageSeenAt(x, y);
            if (page != nullptr && pages.insert(page).second) {
                bytes += double(page->heldBytes());
            }
        }
    }
    return bytes;
}

void BM_UndoMemory(benchmark::State& state) {
    const int32_t changes = int32_t(state.range(0));
    PaintManager& pm = PaintManager::Instance();
    double held = 0, reported = 0, touched = 0;
    for (auto _ : state) {
        PntUndoList list;
        PntUndoList* saved = installedPntUndoList;
        installedPntUndoList = &list;
        const int32_t slot = pm.CreateLayerStack(nullptr);
        LayerStack* stack = pm.GetLayerStack(slot);
        addLayer(*stack);
        Layer* layer = stack->currentLayer.get();
        std::mt19937 random(7);
        std::vector<uint32_t> buffer(size_t(kBlockW) * kBlockH);
        std::vector<int> handles;
        const double before = heldBytes();
        double pages = 0;
        for (int32_t i = 0; i < changes; ++i) {
            om::RefPtr<PntUndoStroke> record = pm.RecordStrokeUndo(-2, slot, true);
            handles.push_back(record->GetUndoHandle());
            const int32_t x = int32_t(random() % uint32_t(kWidth - kBlockW));
            const int32_t y = int32_t(random() % uint32_t(kHeight - kBlockH));
            pages += double(writeBlock(layer, x, y, uint32_t(i), buffer).size());
        }
        held = heldBytes() - before;
        reported = 0;
        for (int handle : handles) {
            reported += double(list.SizeOf(handle));
        }
        touched = pages * kPageBytes;
        list.Clear();
        installedPntUndoList = saved;
        pm.DeleteLayerStack(slot);
    }
    state.counters["held/touched"] = held / touched;
    state.counters["reported/touched"] = reported / touched;
    state.counters["touched_MiB"] = touched / (1024.0 * 1024.0);
}

// One by one: each record folds into the next (inside a fold scope), then the list drops them, which is how
// the history was dropped before runs folded in one pass; same history, same timed span.
void clearOneByOne(PntUndoList& list) {
    {
        SmartImageFoldScope folding;
        for (const om::RefPtr<PntUndoOper>& entry : list.GetEntries()) {
            entry->Archive(&list);
        }
    }
    list.Clear();
}

void BM_Clear(benchmark::State& state, bool oneByOne) {
    const int32_t changes = int32_t(state.range(0));
    constexpr int32_t kSide = 16;
    PaintManager& pm = PaintManager::Instance();
    double held = 0, shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PntUndoList list;
        PntUndoList* saved = installedPntUndoList;
        installedPntUndoList = &list;
        const int32_t slot = pm.CreateLayerStack(nullptr);
        LayerStack* stack = pm.GetLayerStack(slot);
        addLayer(*stack);
        Layer* layer = stack->currentLayer.get();
        std::mt19937 random(11);
        std::vector<uint32_t> buffer(size_t(kSide) * kSide);
        const double before = heldBytes();
        for (int32_t i = 0; i < changes; ++i) {
            pm.RecordStrokeUndo(-2, slot, true);
            const int32_t x = int32_t(random() % uint32_t(kWidth - kSide));
            const int32_t y = int32_t(random() % uint32_t(kHeight - kSide));
            for (size_t p = 0; p < buffer.size(); ++p) {
                buffer[p] = 0xFF000000u | uint32_t((p * 2654435761u + uint32_t(i)) & 0xFFFFFFu);
            }
            layer->colorImage->setTile(x, y, 0, kSide, kSide, 1, buffer.data(), x, y, 0, kSide, kSide, 1, nullptr);
        }
        held = heldBytes() - before;
        shown = shownPageBytes(layer);
        state.ResumeTiming();
        if (oneByOne) {
            clearOneByOne(list);
        } else {
            list.Clear();
        }
        state.PauseTiming();
        installedPntUndoList = saved;
        pm.DeleteLayerStack(slot);
        state.ResumeTiming();
    }
    const double snapshot = double(changes) * kSide * kSide * 4;
    state.counters["held_MiB"] = held / (1024.0 * 1024.0);
    state.counters["layer_MiB"] = shown / (1024.0 * 1024.0);
    state.counters["records_MiB"] = (held - shown) / (1024.0 * 1024.0);
    state.counters["snapshot_MiB"] = snapshot / (1024.0 * 1024.0);
    state.counters["records/touched"] = (held - shown) / snapshot;
}

// 5,000 records over 50 layers of one stack, each with one page written.
struct History {
    PntUndoList list;
    PntUndoList* saved = nullptr;
    int32_t slot = -1;
    std::vector<int> handles;

    History() {
        PaintManager& pm = PaintManager::Instance();
        saved = installedPntUndoList;
        installedPntUndoList = &list;
        slot = pm.CreateLayerStack(nullptr);
        LayerStack* stack = pm.GetLayerStack(slot);
        for (int i = 0; i < 50; ++i) {
            addLayer(*stack);
        }
        const uint32_t pixel = 0xFF336699u;
        for (int i = 0; i < 5000; ++i) {
            const int32_t index = 1 + i % 50;
            om::RefPtr<PntUndoStroke> record = pm.RecordStrokeUndo(index, slot, true);
            Layer* layer = stack->LayerAt(index, true);
            layer->colorImage->setTile(i % 100, 0, 0, 1, 1, 1, &pixel, i % 100, 0, 0, 1, 1, 1, nullptr);
            handles.push_back(record->GetUndoHandle());
        }
    }
    ~History() {
        list.Clear();
        installedPntUndoList = saved;
        PaintManager::Instance().DeleteLayerStack(slot);
    }
};

void BM_UndoRedo_ours(benchmark::State& state) {
    History history;
    std::mt19937 random(3);
    bool refresh = false;
    for (auto _ : state) {
        const int handle = history.handles[random() % history.handles.size()];
        history.list.UndoByHandle(handle, &refresh);
        history.list.RedoByHandle(handle, &refresh);
    }
}

void BM_UndoRedo_reference(benchmark::State& state) {
    History history;
    std::unordered_map<int, om::RefPtr<PntUndoOper>> byHandle;
    for (const om::RefPtr<PntUndoOper>& entry : history.list.GetEntries()) {
        byHandle.emplace(entry->GetUndoHandle(), entry);
    }
    std::mt19937 random(3);
    bool refresh = false;
    for (auto _ : state) {
        const int handle = history.handles[random() % history.handles.size()];
        byHandle.find(handle)->second->Undo(&refresh);
        byHandle.find(handle)->second->Redo(&refresh);
    }
}

}  // namespace

BENCHMARK(BM_UndoMemory)->Name("UndoMemory")->Arg(10)->Arg(100)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Clear, runs, false)->Name("Clear")->Arg(2500)->Arg(5000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Clear, oneByOne, true)->Name("ClearOneByOne")->Arg(2500)->Arg(5000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedo_ours)->Name("UndoRedo5000/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoRedo_reference)->Name("UndoRedo5000/reference")->Unit(benchmark::kMicrosecond);

QS_BENCHMARK_MAIN_WITH_RATIOS();
