#pragma once
// A console reporter that also remembers each benchmark's rate counters and time, so that a benchmark
// program can print the ratio of our code against its outside reference after the run.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RateCapturingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto& values = rates_[run.benchmark_name()];
            for (const auto& [name, counter] : run.counters) {
                values[name] = counter.value;
            }
            values[kRealTime] = run.GetAdjustedRealTime();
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

    // The real time per iteration of a benchmark (or its median) in the benchmark's time unit; 0 when
    // absent.
    double time(const std::string& benchmark) const { return rate(benchmark, kRealTime); }

private:
    // Kept beside the counters under a name no counter takes.
    static constexpr const char* kRealTime = " real_time";

    std::map<std::string, std::map<std::string, double>> rates_;
};

// Reads the command line, then runs every registered benchmark through the reporter; false when an
// argument is not understood (after saying so).
inline bool runBenchmarks(int& argc, char** argv, benchmark::BenchmarkReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return false;
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}
