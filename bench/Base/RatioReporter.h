#pragma once
// A console reporter that also prints, for every benchmark named ".../ours" with a partner named
// ".../reference", the ratio of their times (below 1 means ours is faster).

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <map>
#include <string>

#include "../BenchReport.h"

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nratio ours / reference (time):\n");
        for (const auto& [name, time] : m_times) {
            const std::size_t at = name.rfind("/ours");
            if (at == std::string::npos) {
                continue;
            }
            std::string reference = name;
            reference.replace(at, 5, "/reference");
            const auto it = m_times.find(reference);
            if (it != m_times.end() && it->second > 0) {
                std::printf("  %-48s %6.2f\n", name.substr(0, at).c_str(), time / it->second);
            }
        }
    }

private:
    std::map<std::string, double> m_times;
};

// Runs every registered benchmark with the ratio reporter.
#define QS_BENCHMARK_MAIN_WITH_RATIOS()                     \
    int main(int argc, char** argv) {                       \
        RatioReporter reporter;                             \
        return runBenchmarks(argc, argv, reporter) ? 0 : 1; \
    }
