#pragma once
// A console reporter that also remembers each benchmark's rate counters, so that a benchmark program
// can print the ratio of our code against its outside reference after the run.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RateCapturingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            for (const auto& [name, counter] : run.counters) {
                rates_[run.benchmark_name()][name] = counter.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The counter (for example "items_per_second") of a benchmark by its name, or its median over
    // repetitions; 0 when absent.
    double rate(const std::string& benchmark, const std::string& counter) const {
        auto b = rates_.find(benchmark + "_median");
        if (b == rates_.end()) {
            b = rates_.find(benchmark);
        }
        if (b == rates_.end()) {
            return 0;
        }
        const auto c = b->second.find(counter);
        return c == b->second.end() ? 0 : c->second;
    }

private:
    std::map<std::string, std::map<std::string, double>> rates_;
};
