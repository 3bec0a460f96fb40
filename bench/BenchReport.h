#pragma once
// The report of every benchmark program: Google Benchmark's console table, then for every case named
// ".../ours..." with a partner of the same name but "/reference" in place of "/ours", the ratio of
// their real times per iteration, ours / reference: below 1 means ours is faster. With repetitions the
// median of each case stands for it, also when only the aggregates are reported.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            const std::string name = run.run_name.str();
            // In seconds, so that partners measured in different units still compare.
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median" && run.aggregate_unit == benchmark::kTime) {
                    m_times[name] = seconds;
                    m_realTimes[name] = run.GetAdjustedRealTime();
                    m_counters[name] = run.counters;
                    m_medians.insert(name);
                }
            } else if (!m_medians.count(name)) {
                m_times[name] = seconds;
                m_realTimes[name] = run.GetAdjustedRealTime();
                m_counters[name] = run.counters;
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        bool header = false;
        for (const auto& [name, time] : m_times) {
            const std::size_t at = oursAt(name);
            if (at == std::string::npos) {
                continue;
            }
            const auto reference = m_times.find(std::string(name).replace(at, 5, "/reference"));
            if (reference == m_times.end() || reference->second <= 0) {
                continue;
            }
            if (!header) {
                std::printf("\nratio ours / reference (time%s; below 1 is faster):\n",
                            m_medians.empty() ? "" : ", medians");
                header = true;
            }
            std::printf("  %-56s %6.2f\n", std::string(name).erase(at, 5).c_str(), time / reference->second);
        }
        std::fflush(stdout);
    }

    // A counter (for example "items_per_second") of a case by its name, its median when repeated; 0 when
    // absent. For programs that print figures of their own beside the ratio table.
    double rate(const std::string& benchmark, const std::string& counter) const {
        const auto b = m_counters.find(benchmark);
        if (b == m_counters.end()) {
            return 0;
        }
        const auto c = b->second.find(counter);
        return c == b->second.end() ? 0 : c->second.value;
    }

    // The real time per iteration of a case (its median when repeated) in the case's time unit; 0 when
    // absent.
    double time(const std::string& benchmark) const {
        const auto t = m_realTimes.find(benchmark);
        return t == m_realTimes.end() ? 0 : t->second;
    }

private:
    // Where the name's "/ours" segment starts, or npos.
    static std::size_t oursAt(const std::string& name) {
        for (std::size_t at = name.find("/ours"); at != std::string::npos; at = name.find("/ours", at + 1)) {
            if (at + 5 == name.size() || name[at + 5] == '/') {
                return at;
            }
        }
        return std::string::npos;
    }

    std::map<std::string, double> m_times;
    std::map<std::string, double> m_realTimes;
    std::map<std::string, benchmark::UserCounters> m_counters;
    std::set<std::string> m_medians;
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

// Runs every registered benchmark with the ratio reporter.
#define QS_BENCHMARK_MAIN_WITH_RATIOS()                     \
    int main(int argc, char** argv) {                       \
        RatioReporter reporter;                             \
        return runBenchmarks(argc, argv, reporter) ? 0 : 1; \
    }
