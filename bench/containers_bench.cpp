// The untyped containers against their standard counterparts: typed-array append against std::vector,
// tree insert/find/erase against std::map, hash insert/find against std::unordered_map. Each pair is
// registered as "<case>/ours" and "<case>/reference".

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <unordered_map>
#include <vector>

#include "Base/HashTable.h"
#include "Base/Tree.h"
#include "Base/TypedArray.h"
#include "BenchReport.h"

namespace {

// The "1e6" in the names registered in main repeats this value as text, so change both together.
constexpr int kCount = 1000000;

// A permutation of 0 to kCount - 1, built on the first call and then shared. Each key occurs once,
// so inserts into an empty map never meet a duplicate and lookups after a fill always hit.
const std::vector<int>& shuffledKeys() {
    static const std::vector<int> keys = [] {
        // Parentheses make kCount elements; braces would make a vector holding the single value
        // kCount.
        std::vector<int> k(kCount);
        std::iota(k.begin(), k.end(), 0);
        std::shuffle(k.begin(), k.end(), std::mt19937(130));
        return k;
    }();
    return keys;
}

void arrayAppendOm(benchmark::State& state) {
    for (auto _ : state) {
        // Starts empty with no reserve, so the cost of growing is part of the measurement, as it
        // is in the std::vector case.
        omArrayOf<int> a;
        for (int i = 0; i < kCount; ++i)
            a.append(i);
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void arrayAppendStd(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int> a;
        for (int i = 0; i < kCount; ++i)
            a.push_back(i);
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Handles the standard maps, whose insert takes a key-value pair. The two specialisations below
// serve containers whose insert takes key and value as separate arguments.
template <class Map>
void fill(Map& map) {
    for (int k : shuffledKeys())
        map.insert({k, k});
}

template <>
void fill(omMapOf<int, int>& map) {
    for (int k : shuffledKeys())
        map.insert(k, k);
}

// Chosen only for exactly this type, hasher included, so the OmHash alias has to name the same
// arguments.
template <>
void fill(omHashMapOf<int, int, std::hash<int>>& map) {
    for (int k : shuffledKeys())
        map.insert(k, k);
}

template <class Map>
void insertAll(benchmark::State& state) {
    for (auto _ : state) {
        Map map;
        fill(map);
        benchmark::DoNotOptimize(&map);
        state.PauseTiming();  // destruction is not part of the case
        {
            // The swap moves the filled contents into gone, which is destroyed at the closing
            // brace while the clock is stopped. The map left behind is empty, so its own
            // destruction after ResumeTiming has no elements to free.
            Map gone;
            gone.swap(map);
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

template <class Map>
void findAll(benchmark::State& state) {
    // Filled once, outside the loop, since lookups leave the map unchanged. Every key is present,
    // so sum reaches 1000000 in each pass.
    Map map;
    fill(map);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int k : shuffledKeys())
            sum += map.find(k) != map.end();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

template <class Map>
void eraseAll(benchmark::State& state) {
    for (auto _ : state) {
        // Erasing empties the map, so each iteration needs a fresh one, filled with the clock
        // stopped. By the end every key is gone, and the destructor, which runs with the clock on,
        // finds no elements left.
        state.PauseTiming();
        Map map;
        fill(map);
        state.ResumeTiming();
        for (int k : shuffledKeys())
            map.erase(k);
        benchmark::DoNotOptimize(&map);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

using OmTree = omMapOf<int, int>;
using StdTree = std::map<int, int>;
using OmHash = omHashMapOf<int, int, std::hash<int>>;
using StdHash = std::unordered_map<int, int>;

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("ArrayAppend1e6/ours", arrayAppendOm)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ArrayAppend1e6/reference", arrayAppendStd)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TreeInsert1e6/ours", insertAll<OmTree>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TreeInsert1e6/reference", insertAll<StdTree>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TreeFind1e6/ours", findAll<OmTree>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TreeFind1e6/reference", findAll<StdTree>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TreeErase1e6/ours", eraseAll<OmTree>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TreeErase1e6/reference", eraseAll<StdTree>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("HashInsert1e6/ours", insertAll<OmHash>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("HashInsert1e6/reference", insertAll<StdHash>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("HashFind1e6/ours", findAll<OmHash>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("HashFind1e6/reference", findAll<StdHash>)->Unit(benchmark::kMillisecond);

    // The reporter is handed to the run, whose boolean result becomes the exit code: 0 for true, 1
    // for false.
    RatioReporter reporter;
    return runBenchmarks(argc, argv, reporter) ? 0 : 1;
}
