// The command manager's own cost, with the services of a program that has no windows yet (every tool,
// view and window call does nothing): executeCommand over the ids that have dispatch rows, colours and a
// brush command, against a plain std::unordered_map from the same ids to do-nothing handlers: one handler for
// all (BM_ExecuteCommand) and one of its own for each id (BM_ExecuteCommandDistinct); the table lookup alone
// against the map's; and the
// menu tests a menu update runs (every item of the menu table) against the same tests reached through a
// std::unordered_map of the same command numbers. The open document is a still image whose layer stack
// holds one painted layer, so the availability tests read a real paint manager.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <utility>
#include <unordered_map>
#include <vector>

#include "../BenchReport.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/CommandManager/CommandContext.h"
#include "Commands/CommandManager/CommandDispatch.h"
#include "Commands/CommandManager/CommandManager.h"
#include "Commands/CommandManager/CommandTests.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"

namespace {

class StillDocument : public TpPindleDocument {
public:
    void setModified(bool) override {}
};

// The ids of the dispatch rows (less Scroll Bars, which writes the preference file), the colours, a brush
// command, the page keys and ids that go to the layer pane.
const std::vector<int32_t>& commandIds() {
    static const std::vector<int32_t> ids = [] {
        std::vector<int32_t> all = {500,  501,  502,  503,  504,  505,  506,  507,  508,  513,  532,  533,  534,
                                    535,  536,  537,  538,  539,  540,  541,  542,  543,  544,  545,  546,  547,
                                    548,  549,  550,  551,  552,  553,  554,  555,  559,  574,  576,  578,  582,
                                    585,  587,  589,  590,  593,  604,  605,  606,  607,  608,  612,  637,  638,
                                    682,  683,  684,  687,  688,  689,  690,  691,  736,  742,  743,  749,  880,
                                    881,  883,  885,  888,  889,  2000, 2002, 2003, 2010, 2022, 2023, 2030, 2041,
                                    2050, 2060, 2070, 2080, 2110, 2128, 2150, 2155, 2500, 2510, 2511, 2512, 591,
                                    597,  9009, 9010, 10001};
        for (int32_t color = 556; color <= 573; ++color) {
            all.push_back(color);
        }
        return all;
    }();
    return ids;
}

struct Setting {
    StillDocument document;
    TpCommandManager manager;
    TpCommandContext context;

    Setting() {
        PaintManager& pm = PaintManager::Instance();
        const int32_t slot = pm.CreateLayerStack(nullptr);
        if (LayerStack* stack = pm.GetLayerStack(slot)) {
            stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
            stack->FillCurrentLayer();
        }
        currentDocumentSlot()->document = &document;
        context.commandManager = &manager;
        TpCommandContext::install(&context);
    }
};

Setting& setting() {
    static Setting* s = new Setting;
    return *s;
}

void BM_ExecuteCommand_ours(benchmark::State& state) {
    TpCommandManager& manager = setting().manager;
    const std::vector<int32_t>& ids = commandIds();
    for (auto _ : state) {
        for (int32_t id : ids) {
            benchmark::DoNotOptimize(manager.executeCommand(id));
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(ids.size()));
}

long g_handled = 0;

void BM_ExecuteCommand_reference(benchmark::State& state) {
    std::unordered_map<int32_t, void (*)()> table;
    for (int32_t id : commandIds()) {
        table.emplace(id, [] { ++g_handled; });
    }
    const std::vector<int32_t>& ids = commandIds();
    for (auto _ : state) {
        for (int32_t id : ids) {
            const auto found = table.find(id);
            if (found != table.end()) {
                found->second();
            }
        }
        benchmark::DoNotOptimize(g_handled);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(ids.size()));
}

// The map as a program's own would hold it: a handler of its own for each id (each adds a different
// number, so that none is folded into another), so that the target of the call changes from one id to the
// next as it does for ours. With one handler for every id the call above always goes to the same place and
// is always predicted, which no dispatch of distinct commands is.
template <std::size_t... N>
std::array<void (*)(), sizeof...(N)> distinctHandlers(std::index_sequence<N...>) {
    return {+[] { g_handled += long(N) + 1; }...};
}

void BM_ExecuteCommandDistinct_reference(benchmark::State& state) {
    static const auto handlers = distinctHandlers(std::make_index_sequence<256>());
    std::unordered_map<int32_t, void (*)()> table;
    std::size_t next = 0;
    for (int32_t id : commandIds()) {
        table.emplace(id, handlers[next++ % handlers.size()]);
    }
    const std::vector<int32_t>& ids = commandIds();
    for (auto _ : state) {
        for (int32_t id : ids) {
            const auto found = table.find(id);
            if (found != table.end()) {
                found->second();
            }
        }
        benchmark::DoNotOptimize(g_handled);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(ids.size()));
}

// The lookup alone: the dispatch table's compile-time index against the map's hash lookup.
void BM_DispatchLookup_ours(benchmark::State& state) {
    const std::vector<int32_t>& ids = commandIds();
    for (auto _ : state) {
        for (int32_t id : ids) {
            benchmark::DoNotOptimize(hasDispatchRow(id));
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(ids.size()));
}

void BM_DispatchLookup_reference(benchmark::State& state) {
    std::unordered_map<int32_t, void (*)()> table;
    for (int32_t id : commandIds()) {
        table.emplace(id, [] { ++g_handled; });
    }
    const std::vector<int32_t>& ids = commandIds();
    for (auto _ : state) {
        for (int32_t id : ids) {
            benchmark::DoNotOptimize(table.find(id) != table.end());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(ids.size()));
}

void BM_MenuTests_ours(benchmark::State& state) {
    setting();
    int32_t count = 0;
    const TpMenuItemTest* items = menuItemTests(count);
    for (auto _ : state) {
        for (int32_t i = 0; i < count; ++i) {
            bool enabled = false, checked = false;
            menuItemState(items[i].menuNumber, &setting().context, enabled, checked);
            benchmark::DoNotOptimize(enabled);
            benchmark::DoNotOptimize(checked);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_MenuTests_reference(benchmark::State& state) {
    setting();
    int32_t count = 0;
    const TpMenuItemTest* items = menuItemTests(count);
    std::unordered_map<int32_t, TpMenuItemTest> table;
    for (int32_t i = 0; i < count; ++i) {
        table.emplace(items[i].menuNumber, items[i]);
    }
    for (auto _ : state) {
        for (int32_t i = 0; i < count; ++i) {
            const TpMenuItemTest& item = table.find(items[i].menuNumber)->second;
            const bool enabled = item.enabled == nullptr || item.enabled(&setting().context);
            const bool checked = item.checked != nullptr && item.checked(&setting().context);
            benchmark::DoNotOptimize(enabled);
            benchmark::DoNotOptimize(checked);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_ExecuteCommand_ours)->Name("BM_ExecuteCommand/ours");
BENCHMARK(BM_ExecuteCommand_reference)->Name("BM_ExecuteCommand/reference");
BENCHMARK(BM_ExecuteCommand_ours)->Name("BM_ExecuteCommandDistinct/ours");
BENCHMARK(BM_ExecuteCommandDistinct_reference)->Name("BM_ExecuteCommandDistinct/reference");
BENCHMARK(BM_DispatchLookup_ours)->Name("BM_DispatchLookup/ours");
BENCHMARK(BM_DispatchLookup_reference)->Name("BM_DispatchLookup/reference");
BENCHMARK(BM_MenuTests_ours)->Name("BM_MenuTests/ours");
BENCHMARK(BM_MenuTests_reference)->Name("BM_MenuTests/reference");

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) {
        return 1;
    }
    int32_t items = 0;
    menuItemTests(items);
    const double perCall = reporter.time("BM_ExecuteCommand/ours") / double(commandIds().size());
    std::printf("\nexecuteCommand: %.1f ns per command over %zu ids\n", perCall, commandIds().size());
    std::printf("menu tests: %.2f us for all %d menu items (goal: one menu's tests under 50 us)\n",
                reporter.time("BM_MenuTests/ours") / 1000.0, items);
    return 0;
}
