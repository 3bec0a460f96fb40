// The layer list's lookups and the index sort they use.
//
// Lookups: every index of a stack of 1000 layers in 50 groups (19 members each), counted through groups,
// resolved by LayerAt and back by IndexOfLayer; the reference is a flat array indexed directly, the
// floor any numbering structure can reach. The lookups walk the lists, so a loop over all indices is
// quadratic: the ratio guards against it growing worse.
//
// Adds: n empty layers added one by one on top of a stack, each becoming the current layer (what the
// layer pane's New Layer does n times, without the display), against making the same layers and keeping
// them in a std::vector. The goal: linear, 10,000 adds under 0.3 s.
//
// Sort: omUtil::smpSort of n indices by random keys, on the built-in one-thread pool and on pools of 2 and
// 4 threads (threads started for every pass), against std::stable_sort of the same indices. Below
// omUtil::kSmpSortCutoff the pooled sort must stay within 1.1 of the one-thread form; above it, it should
// gain.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

#include "../BenchReport.h"
#include "Base/Utility/ThreadedAlg.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/LayerStack.h"

namespace {

constexpr int32_t kGroups = 50;
constexpr int32_t kMembers = 19;

om::RefPtr<LayerStack> groupedStack() {
    om::RefPtr<LayerStack> stack(new LayerStack(nullptr, 0));
    for (int32_t g = 0; g < kGroups; ++g) {
        const int64_t group = stack->AddLayerGroup(omString::IString("G", omString::kUTF8Encoding), 0, -2, true);
        for (int32_t m = 0; m < kMembers; ++m) {
            stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, m == 0 ? 0 : -2, false, 0, 0, false,
                            group, true);
        }
        stack->SetCurrentLayer(stack->LayerCount(false), false, false, false);
    }
    return stack;
}

void BM_Lookups_ours(benchmark::State& state) {
    om::RefPtr<LayerStack> stack = groupedStack();
    const int32_t count = stack->LayerCount(true);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t i = 1; i <= count; ++i) {
            sum += stack->IndexOfLayer(stack->LayerAt(i, true), true);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["lookups/s"] = benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate);
}

void BM_Lookups_reference(benchmark::State& state) {
    om::RefPtr<LayerStack> stack = groupedStack();
    const int32_t count = stack->LayerCount(true);
    std::vector<Layer*> flat(size_t(count) + 1);
    for (int32_t i = 1; i <= count; ++i) {
        flat[size_t(i)] = stack->LayerAt(i, true);
    }
    std::vector<int32_t> indexOf(size_t(count) + 1);
    std::iota(indexOf.begin(), indexOf.end(), 0);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t i = 1; i <= count; ++i) {
            Layer* layer = flat[size_t(i)];
            benchmark::DoNotOptimize(layer);
            sum += indexOf[size_t(i)];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["lookups/s"] = benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate);
}

void BM_Adds_ours(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    for (auto _ : state) {
        om::RefPtr<LayerStack> stack(new LayerStack(nullptr, 0));
        for (int32_t i = 0; i < n; ++i) {
            stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        }
        benchmark::DoNotOptimize(stack->LayerCount(true));
        state.PauseTiming();
        stack.reset();
        state.ResumeTiming();
    }
    state.counters["us/layer"] = benchmark::Counter(double(state.iterations()) * n, benchmark::Counter::kIsRate |
                                                                                      benchmark::Counter::kInvert);
}

void BM_Adds_reference(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    for (auto _ : state) {
        std::vector<om::RefPtr<Layer>> layers;
        for (int32_t i = 0; i < n; ++i) {
            layers.emplace_back(new Layer(nullptr, nullptr, false, false, LayerFlags::kStackLayer, 0, 0));
        }
        benchmark::DoNotOptimize(layers.data());
        state.PauseTiming();
        layers.clear();
        state.ResumeTiming();
    }
    state.counters["us/layer"] = benchmark::Counter(double(state.iterations()) * n, benchmark::Counter::kIsRate |
                                                                                      benchmark::Counter::kInvert);
}

// Runs thread 0 on the caller and the others on their own threads, joined before it returns.
class ThreadsPool final : public omUtil::ThreadPool {
public:
    explicit ThreadsPool(int threads) { threadCount = threads; }
    void runChunked(omUtil::ThreadedChunkAlg&) override {}
    void run(omUtil::ThreadedAlg& algorithm) override {
        algorithm.begin(threadCount);
        std::vector<std::thread> others;
        for (int i = 1; i < threadCount; ++i) {
            others.emplace_back([&algorithm, i, this] { algorithm.run(i, threadCount); });
        }
        algorithm.run(0, threadCount);
        for (std::thread& t : others) {
            t.join();
        }
        algorithm.end();
    }
};

std::vector<int32_t> randomKeys(int64_t n) {
    std::mt19937 rng(7);
    std::vector<int32_t> keys(static_cast<size_t>(n));
    for (int32_t& key : keys) {
        key = int32_t(rng() % uint32_t(std::max<int64_t>(1, n / 4)));  // many equal keys
    }
    return keys;
}

void BM_Sort_ours(benchmark::State& state, int threads) {
    const std::vector<int32_t> keys = randomKeys(state.range(0));
    std::vector<int32_t> order(keys.size());
    ThreadsPool pool(threads);
    if (threads > 1) {
        omUtil::ThreadPool::install(&pool);
    }
    for (auto _ : state) {
        std::iota(order.begin(), order.end(), 0);
        omUtil::smpSort(order.data(), order.data() + order.size(), keys.data());
        benchmark::DoNotOptimize(order.data());
    }
    omUtil::ThreadPool::install(nullptr);
}

void BM_Sort_reference(benchmark::State& state) {
    const std::vector<int32_t> keys = randomKeys(state.range(0));
    std::vector<int32_t> order(keys.size());
    for (auto _ : state) {
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return keys[size_t(a)] < keys[size_t(b)]; });
        benchmark::DoNotOptimize(order.data());
    }
}

BENCHMARK(BM_Lookups_ours)->Name("Lookups/1000in50groups/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lookups_reference)->Name("Lookups/1000in50groups/reference")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Adds_ours)->Name("Adds/ours")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Adds_reference)->Name("Adds/reference")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

#define QS_SORT(threads)                                                                                        \
    BENCHMARK_CAPTURE(BM_Sort_ours, t##threads, threads)                                                        \
        ->Name("Sort/" #threads "threads/ours")                                                                 \
        ->RangeMultiplier(10)                                                                                   \
        ->Range(10, 1000000)                                                                                    \
        ->Unit(benchmark::kMicrosecond);                                                                       \
    BENCHMARK(BM_Sort_reference)                                                                                \
        ->Name("Sort/" #threads "threads/reference")                                                            \
        ->RangeMultiplier(10)                                                                                   \
        ->Range(10, 1000000)                                                                                    \
        ->Unit(benchmark::kMicrosecond);
QS_SORT(1)
QS_SORT(2)
QS_SORT(4)
#undef QS_SORT

}  // namespace

QS_BENCHMARK_MAIN_WITH_RATIOS();
