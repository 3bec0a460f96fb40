// The untyped containers against their standard counterparts: typed-array append against std::vector,
// tree insert/find/erase against std::map, hash insert/find against std::unordered_map. Each pair is
// registered as "<case>/om" and "<case>/std"; the ratio om/std is printed at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <numeric>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Base/HashTable.h"
#include "Base/Tree.h"
#include "Base/TypedArray.h"
#include "BenchReport.h"

namespace {

constexpr int kCount = 1000000;

const std::vector<int>& shuffledKeys() {
    static const std::vector<int> keys = [] {
        std::vector<int> k(kCount);
        std::iota(k.begin(), k.end(), 0);
        std::shuffle(k.begin(), k.end(), std::mt19937(130));
        return k;
    }();
    return keys;
}

void arrayAppendOm(benchmark::State& state) {
    for (auto _ : state) {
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
            Map gone;
            gone.swap(map);
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

template <class Map>
void findAll(benchmark::State& state) {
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

// Prints om/std for every pair of cases that both ran.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the mean stands for the case; otherwise its single run does.
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean") {
                times_[run.run_name.str()] = run.GetAdjustedRealTime();
                means_.insert(run.run_name.str());
            } else if (run.run_type == Run::RT_Iteration && !means_.count(run.run_name.str())) {
                times_[run.run_name.str()] = run.GetAdjustedRealTime();
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::ostream& out = GetOutputStream();
        for (const auto& [name, time] : times_) {
            const std::string suffix = "/om";
            if (name.size() < suffix.size() ||
                name.compare(name.size() - suffix.size(), suffix.size(), suffix)) {
                continue;
            }
            const std::string base = name.substr(0, name.size() - suffix.size());
            auto reference = times_.find(base + "/std");
            if (reference == times_.end() || reference->second <= 0)
                continue;
            out << "ratio " << base << " om/std: " << time / reference->second << "\n";
        }
    }

private:
    std::map<std::string, double> times_;
    std::set<std::string> means_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("ArrayAppend1e6/om", arrayAppendOm)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ArrayAppend1e6/std", arrayAppendStd)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TreeInsert1e6/om", insertAll<OmTree>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TreeInsert1e6/std", insertAll<StdTree>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TreeFind1e6/om", findAll<OmTree>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TreeFind1e6/std", findAll<StdTree>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TreeErase1e6/om", eraseAll<OmTree>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TreeErase1e6/std", eraseAll<StdTree>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("HashInsert1e6/om", insertAll<OmHash>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("HashInsert1e6/std", insertAll<StdHash>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("HashFind1e6/om", findAll<OmHash>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("HashFind1e6/std", findAll<StdHash>)->Unit(benchmark::kMillisecond);

    RatioReporter reporter;
    return runBenchmarks(argc, argv, reporter) ? 0 : 1;
}
