// Adding and duplicating layers through the paint manager on a 400 x 300 canvas, one run per case (the
// cases build stacks of thousands of layers). "us/layer" is the time per layer added: it stays flat as
// the stack grows when adds are linear in the layers they touch.
//
// LayerAdds/empty/<N>: N empty layers added one after another, each on top and current, with the display
// refreshed after every add.
// LayerAdds/painted/<N>: the same with a 24 x 24 box in each layer, at a place of its own.
// LayerAdds/recorded/<N>: N empty adds, each with its undo record.
// LayerAdds/aboveClipping/<N>: N empty layers added above a painted base with a run of 20 painted
// clipping layers.
// LayerAdds/duplicate/<K>: one request of K indices (every index of a 1,000-layer stack, over and over)
// duplicating each of the 1,000 layers once; "us/layer" is per layer made.
// LayerAdds/duplicateAll/<N>: one request naming every layer of a stack of N empty layers.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "../BenchReport.h"
#include "Base/PlatformHooks.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/PntUndoDatabase.h"
#include "PaintOps/PaintOps.h"

namespace {

constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 300;

struct Host {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kWidth) * kHeight * 4);
};
Host host;

void installHost() {
    platformHooks.createHost = [](int32_t, void*) -> void* { return &host; };
    platformHooks.hostViewerParms = [](void* h) -> void* { return h; };
    platformHooks.hostDisplayImage = [](void* h) -> void* { return h; };
    platformHooks.imageSize = [](void*, int32_t& w, int32_t& h) {
        w = kWidth;
        h = kHeight;
    };
    platformHooks.imagePixels = [](void* h) -> void* { return static_cast<Host*>(h)->pixels.data(); };
}

om::RefPtr<ilImage> box(int32_t x, int32_t y, int32_t side, uint32_t rgba) {
    om::RefPtr<ilImage> image(new ilSmartImage(ilPixel(ilUChar, 4, "\0\0\0\0")));
    PaintOps ops(image.get(), true);
    const uint8_t pixel[4] = {uint8_t(rgba), uint8_t(rgba >> 8), uint8_t(rgba >> 16), uint8_t(rgba >> 24)};
    ops.set_blend_op(kFactorOne, kFactorZero);
    ops.fill_rect(x, y, side, side, pixel, nullptr);
    return image;
}

int64_t add(PaintManager& pm, int32_t slot, ilImage* image) {
    return pm.AddLayer(image, nullptr, false, 0, false, slot, 0, 0, false, false, -2, false, -1, true);
}

// Runs setup untimed, then body once (it returns how many layers it made), and reports the time per layer.
template <class Setup, class Body>
void runOnce(benchmark::State& state, Setup setup, Body body) {
    installHost();
    PaintManager& pm = PaintManager::Instance();
    for (auto _ : state) {
        const int32_t slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        setup(pm, slot);
        const auto start = std::chrono::steady_clock::now();
        const int64_t made = body(pm, slot);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["us/layer"] = seconds * 1e6 / double(made > 0 ? made : 1);
        state.counters["layers"] = double(pm.GetLayerStack(slot)->LayerCount(true));
        pm.DeleteLayerStack(slot);
    }
}

void empty(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    runOnce(state, [](PaintManager&, int32_t) {}, [n](PaintManager& pm, int32_t slot) {
        for (int32_t i = 0; i < n; ++i) {
            add(pm, slot, nullptr);
        }
        return int64_t(n);
    });
}

void painted(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    std::vector<om::RefPtr<ilImage>> boxes;
    for (int32_t i = 0; i < n; ++i) {
        boxes.push_back(box((i * 37) % (kWidth - 24), (i * 53) % (kHeight - 24), 24, 0xFF000000u | uint32_t(i * 2654435761u)));
    }
    runOnce(state, [](PaintManager&, int32_t) {}, [&](PaintManager& pm, int32_t slot) {
        for (int32_t i = 0; i < n; ++i) {
            add(pm, slot, boxes[size_t(i)].get());
        }
        return int64_t(n);
    });
}

// Empty adds that each leave an undo record, the history emptied first.
void recorded(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    if (GetPntUndoDatabase() == nullptr) {
        InstallPntUndoList(nullptr);
    }
    PaintManager::Instance().ClearUndo();
    PaintManager::Instance().SetUndoSuspended(false);
    runOnce(state, [](PaintManager&, int32_t) {}, [n](PaintManager& pm, int32_t slot) {
        for (int32_t i = 0; i < n; ++i) {
            pm.AddLayer(nullptr, nullptr, false, 0, true, slot, 0, 0, false, false, -2, false, -1, true);
        }
        return int64_t(n);
    });
    PaintManager::Instance().ClearUndo();
}

void aboveClipping(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    const auto setup = [](PaintManager& pm, int32_t slot) {
        LayerStack* stack = pm.GetLayerStack(slot);
        const om::RefPtr<ilImage> base = box(20, 20, 300, 0xFF0000FFu);
        add(pm, slot, base.get());
        for (int32_t i = 0; i < 20; ++i) {
            const om::RefPtr<ilImage> clip = box(10 * i, 5 * i, 150, 0xFF00FF00u | uint32_t(i * 12));
            add(pm, slot, clip.get());
            pm.SetLayerClippingMask(true, stack->GetCurrentLayerIndex(), slot, false);
        }
    };
    runOnce(state, setup, [n](PaintManager& pm, int32_t slot) {
        for (int32_t i = 0; i < n; ++i) {
            add(pm, slot, nullptr);
        }
        return int64_t(n);
    });
}

void duplicate(benchmark::State& state) {
    const int32_t k = int32_t(state.range(0));
    constexpr int32_t kLayers = 1000;
    std::vector<int32_t> indices(static_cast<size_t>(k));
    for (int32_t i = 0; i < k; ++i) {
        indices[size_t(i)] = 1 + i % kLayers;
    }
    installHost();
    PaintManager& pm = PaintManager::Instance();
    for (auto _ : state) {
        const int32_t slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        for (int32_t i = 0; i < kLayers; ++i) {
            const om::RefPtr<ilImage> image = box((i * 37) % (kWidth - 24), (i * 53) % (kHeight - 24), 24, 0xFF0000FFu);
            add(pm, slot, image.get());
        }
        std::vector<int32_t> out;
        const auto start = std::chrono::steady_clock::now();
        pm.DuplicateLayers(indices, out, slot);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["us/layer"] = seconds * 1e6 / double(out.empty() ? 1 : out.size());
        state.counters["layers"] = double(pm.GetLayerStack(slot)->LayerCount(true));
        pm.DeleteLayerStack(slot);
    }
}

// Every layer of a stack of n empty layers (made straight in the stack, without refreshes) duplicated by
// one request.
void duplicateAll(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    std::vector<int32_t> indices(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        indices[size_t(i)] = i + 1;
    }
    installHost();
    PaintManager& pm = PaintManager::Instance();
    for (auto _ : state) {
        const int32_t slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        LayerStack* stack = pm.GetLayerStack(slot);
        for (int32_t i = 0; i < n; ++i) {
            stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        }
        std::vector<int32_t> out;
        const auto start = std::chrono::steady_clock::now();
        pm.DuplicateLayers(indices, out, slot);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["us/layer"] = seconds * 1e6 / double(out.empty() ? 1 : out.size());
        state.counters["layers"] = double(pm.GetLayerStack(slot)->LayerCount(true));  // the edit swaps the stack
        pm.DeleteLayerStack(slot);
    }
}

}  // namespace

BENCHMARK(empty)->Name("LayerAdds/empty")->Arg(1000)->Arg(2500)->Arg(7000)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(painted)->Name("LayerAdds/painted")->Arg(1000)->Arg(2500)->Arg(7000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(recorded)->Name("LayerAdds/recorded")->Arg(250)->Arg(500)->Arg(1000)->Arg(2500)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(aboveClipping)->Name("LayerAdds/aboveClipping")->Arg(400)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(duplicateAll)->Name("LayerAdds/duplicateAll")->Arg(1000)->Arg(4000)->Arg(16000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(duplicate)->Name("LayerAdds/duplicate")->Arg(100000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

QS_BENCHMARK_MAIN_WITH_RATIOS();
