// The undo history's own cost: 100,000 small commands done, undone and redone through the undo manager
// (each its own group, one undo step, as paint strokes are; and all in one open stepped group, as a
// tool's interactive edit is) against the plainest history there is, a std::vector of commands with a
// cursor. The commands themselves only bump a counter, so the times are the bookkeeping. Memory per
// command is the live heap that a full history holds, from glibc's allocator statistics.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "../BenchReport.h"
#include "Commands/Undo/Undo.h"

namespace {

constexpr int kCommands = 100'000;

long g_value = 0;

class BumpCommand final : public omUndo::Command {
public:
    explicit BumpCommand(omUndo::Group* group) : omUndo::Command(group, nullptr) {}
    bool doCommand() override {
        ++g_value;
        return true;
    }
    bool undoCommand() override {
        --g_value;
        return true;
    }
    std::uint64_t size() override { return 16; }
};

// The reference: a vector of owned commands and the number of them in effect.
struct ReferenceCommand {
    virtual ~ReferenceCommand() = default;
    virtual void apply() { ++g_value; }
    virtual void revert() { --g_value; }
};

struct ReferenceHistory {
    std::vector<std::unique_ptr<ReferenceCommand>> commands;
    std::size_t cursor = 0;

    void add() {
        commands.resize(cursor);
        commands.push_back(std::make_unique<ReferenceCommand>());
        commands.back()->apply();
        ++cursor;
    }
    void undo() {
        if (cursor > 0) {
            commands[--cursor]->revert();
        }
    }
    void redo() {
        if (cursor < commands.size()) {
            commands[cursor++]->apply();
        }
    }
};

// No limits: every command stays, so undo and redo walk the whole history.
omUndo::Manager* unlimitedManager() {
    omUndo::Manager* manager = omUndo::createManager();
    manager->setMaxGroups(0);
    manager->setMaxBytes(0);
    return manager;
}

void fillSteps(omUndo::Manager* manager) {
    for (int i = 0; i < kCommands; ++i) {
        (new BumpCommand(manager->newGroup("step", false, false)))->doCommand();
    }
}

omUndo::Group* fillOneGroup(omUndo::Manager* manager) {
    omUndo::Group* group = manager->newGroup("edit", false, true);
    group->setStep(1);
    for (int i = 0; i < kCommands; ++i) {
        (new BumpCommand(group))->doCommand();
    }
    return group;
}

void BM_Steps_ours(benchmark::State& state) {
    for (auto _ : state) {
        omUndo::Manager* manager = unlimitedManager();
        fillSteps(manager);
        for (int i = 0; i < kCommands; ++i) {
            manager->undoIt(nullptr);
        }
        for (int i = 0; i < kCommands; ++i) {
            manager->doIt(nullptr);
        }
        state.PauseTiming();
        delete manager;
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(g_value);
    state.SetItemsProcessed(state.iterations() * kCommands);
}

void BM_Steps_reference(benchmark::State& state) {
    for (auto _ : state) {
        auto* history = new ReferenceHistory;
        for (int i = 0; i < kCommands; ++i) {
            history->add();
        }
        for (int i = 0; i < kCommands; ++i) {
            history->undo();
        }
        for (int i = 0; i < kCommands; ++i) {
            history->redo();
        }
        state.PauseTiming();
        delete history;
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(g_value);
    state.SetItemsProcessed(state.iterations() * kCommands);
}

void BM_SteppedGroup_ours(benchmark::State& state) {
    for (auto _ : state) {
        omUndo::Manager* manager = unlimitedManager();
        fillOneGroup(manager);
        for (int i = 0; i < kCommands; ++i) {
            manager->undoIt(nullptr);
        }
        for (int i = 0; i < kCommands; ++i) {
            manager->doIt(nullptr);
        }
        state.PauseTiming();
        delete manager;
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(g_value);
    state.SetItemsProcessed(state.iterations() * kCommands);
}

// The document's settings: 50 steps and the 10 MB byte limit, checked at each new group. A long session
// of strokes: the history stays full and the oldest step goes.
void BM_NewStepAtTheLimits_ours(benchmark::State& state) {
    omUndo::Manager* manager = omUndo::createManager();
    manager->setMaxGroups(50);
    for (auto _ : state) {
        (new BumpCommand(manager->newGroup("GenericDovezUdod", false, false)))->doCommand();
    }
    delete manager;
    benchmark::DoNotOptimize(g_value);
}

void BM_NewStepAtTheLimits_reference(benchmark::State& state) {
    ReferenceHistory history;
    for (auto _ : state) {
        history.add();
        if (history.commands.size() > 50) {
            history.commands.erase(history.commands.begin());
            --history.cursor;
        }
    }
    benchmark::DoNotOptimize(g_value);
}

BENCHMARK(BM_Steps_ours)->Name("DoUndoRedo/steps/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Steps_reference)->Name("DoUndoRedo/steps/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteppedGroup_ours)->Name("DoUndoRedo/stepped_group/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Steps_reference)->Name("DoUndoRedo/stepped_group/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewStepAtTheLimits_ours)->Name("NewStepAtTheLimits/ours");
BENCHMARK(BM_NewStepAtTheLimits_reference)->Name("NewStepAtTheLimits/reference");

std::size_t liveHeap() { return mallinfo2().uordblks; }

template <class Fill>
double bytesPerCommand(Fill fill) {
    const std::size_t before = liveHeap();
    auto owner = fill();
    const std::size_t after = liveHeap();
    return static_cast<double>(after - before) / kCommands;
}

void printMemory() {
    const double steps = bytesPerCommand([] {
        omUndo::Manager* manager = unlimitedManager();
        fillSteps(manager);
        return std::unique_ptr<omUndo::Manager>(manager);
    });
    const double oneGroup = bytesPerCommand([] {
        omUndo::Manager* manager = unlimitedManager();
        fillOneGroup(manager);
        return std::unique_ptr<omUndo::Manager>(manager);
    });
    const double reference = bytesPerCommand([] {
        auto history = std::make_unique<ReferenceHistory>();
        for (int i = 0; i < kCommands; ++i) {
            history->add();
        }
        return history;
    });
    std::printf("\nlive heap per command (%d commands):\n", kCommands);
    std::printf("  %-40s %8.1f bytes\n", "each its own step (ours)", steps);
    std::printf("  %-40s %8.1f bytes\n", "one stepped group (ours)", oneGroup);
    std::printf("  %-40s %8.1f bytes\n", "vector of commands (reference)", reference);
    std::printf("  %-40s %8.2f\n", "ratio ours / reference (steps)", steps / reference);
    std::printf("  %-40s %8.2f\n", "ratio ours / reference (one group)", oneGroup / reference);
}

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) {
        return 1;
    }
    printMemory();
    return 0;
}
