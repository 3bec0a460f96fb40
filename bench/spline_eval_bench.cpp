// Evaluation of a 2-D cubic spline of 100 spans, polynomial and rational, at derivative orders 0, 1 and
// 2, against Eigen's fixed-degree cubic Spline on the same knots and points: the position alone through
// its evaluation call, derivatives through its derivatives of a compile-time order (no allocation; the
// rational case as Eigen's homogeneous spline plus the quotient rule). Both sides take the same 256
// parameters, in random order and sorted (the order of a walk along the curve, where our span search
// starts from the last span found). Heap allocations per evaluation are counted through the kernel's
// allocation hooks and the global operator new; 0 is expected. Time ratios, ours / Eigen, are printed
// after the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <unsupported/Eigen/Splines>

#include "BenchReport.h"
#include "KernelAllocationCount.h"
#include "CurveKernel/Spline/OgEval.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineBuild.h"

namespace {

constexpr int kSpans = 100;
constexpr int kSamples = 256;

struct Fixture {
    og_spline* spline[2] = {};  // polynomial, rational
    Eigen::Spline<double, 2, 3> eigen2;
    Eigen::Spline<double, 3, 3> eigen3;
    std::vector<double> ts[2];  // random order, sorted

    Fixture() {
        og_init();
        std::mt19937 random(1);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int r = 0; r < 2; ++r) {
            og_spline* s = og_spline_new_knots(2, nullptr, nullptr, 0, 3, kSpans, r, 0, 1);
            std::mt19937 points(2);
            for (og_snode* p = s->node0; p != nullptr; p = p->next) {
                p->Pw[0] = unit(points);
                p->Pw[1] = unit(points);
                if (r != 0) {
                    p->Pw[2] = 0.5 + unit(points);
                }
            }
            spline[r] = s;
        }
        Eigen::Array<double, 1, Eigen::Dynamic> U(kSpans + 7);
        for (int i = 0; i < kSpans + 7; ++i) {
            U(i) = i < 4 ? 0.0 : i >= kSpans + 3 ? kSpans : i - 3;
        }
        Eigen::Array<double, 2, Eigen::Dynamic> P2(2, kSpans + 3);
        Eigen::Array<double, 3, Eigen::Dynamic> P3(3, kSpans + 3);
        int i = 0;
        for (og_snode *p = spline[0]->node0, *q = spline[1]->node0; p != nullptr; p = p->next, q = q->next, ++i) {
            P2(0, i) = p->Pw[0];
            P2(1, i) = p->Pw[1];
            P3(0, i) = q->Pw[0] * q->Pw[2];
            P3(1, i) = q->Pw[1] * q->Pw[2];
            P3(2, i) = q->Pw[2];
        }
        eigen2 = Eigen::Spline<double, 2, 3>(U, P2);
        eigen3 = Eigen::Spline<double, 3, 3>(U, P3);
        for (int k = 0; k < kSamples; ++k) {
            ts[0].push_back(kSpans * unit(random));
        }
        ts[1] = ts[0];
        std::sort(ts[1].begin(), ts[1].end());
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_Kernel(benchmark::State& state) {
    Fixture& f = fixture();
    og_spline* s = f.spline[state.range(0)];
    const int order = static_cast<int>(state.range(1));
    const std::vector<double>& ts = f.ts[state.range(2)];
    double values[3][2];
    double* out[3] = {values[0], values[1], values[2]};
    og_set_alloc_hooks(counting_alloc, counting_release);
    s_allocations = 0;
    long evaluations = 0;
    for (auto _ : state) {
        for (double t : ts) {
            og_spline_evaluate(t, s, 1, order, out);
            benchmark::DoNotOptimize(values);
        }
        evaluations += kSamples;
    }
    og_set_alloc_hooks(nullptr, nullptr);
    state.counters["allocations_per_eval"] = static_cast<double>(s_allocations) / static_cast<double>(evaluations);
    state.SetItemsProcessed(evaluations);
}

// Derivatives 0..Order of a fixed-degree spline with the order fixed at compile time: fixed-size
// results, nothing allocated.
template <int Order, class Spline>
auto eigenDerivatives(const Spline& spline, double t) {
    return spline.template derivatives<Order>(t);
}

template <int Order>
void eigenPass(const Fixture& f, const std::vector<double>& ts, bool rational) {
    for (double t : ts) {
        if constexpr (Order == 0) {
            // The position alone through the spline's own call, which skips the derivative tables.
            if (!rational) {
                auto P = f.eigen2(t);
                double x = P(0), y = P(1);
                benchmark::DoNotOptimize(x);
                benchmark::DoNotOptimize(y);
            } else {
                auto A = f.eigen3(t);
                double x = A(0) / A(2), y = A(1) / A(2);
                benchmark::DoNotOptimize(x);
                benchmark::DoNotOptimize(y);
            }
        } else if (!rational) {
            auto d = eigenDerivatives<Order>(f.eigen2, t);
            benchmark::DoNotOptimize(d);
        } else {
            auto A = eigenDerivatives<Order>(f.eigen3, t);
            double w = A(2, 0);
            double x = A(0, 0) / w, y = A(1, 0) / w;
            if constexpr (Order >= 1) {
                double x1 = (A(0, 1) - x * A(2, 1)) / w, y1 = (A(1, 1) - y * A(2, 1)) / w;
                if constexpr (Order >= 2) {
                    x = (A(0, 2) - 2 * x1 * A(2, 1) - x * A(2, 2)) / w;
                    y = (A(1, 2) - 2 * y1 * A(2, 1) - y * A(2, 2)) / w;
                }
                benchmark::DoNotOptimize(x1);
                benchmark::DoNotOptimize(y1);
            }
            benchmark::DoNotOptimize(x);
            benchmark::DoNotOptimize(y);
        }
    }
}

void BM_Eigen(benchmark::State& state) {
    Fixture& f = fixture();
    const bool rational = state.range(0) != 0;
    const int order = static_cast<int>(state.range(1));
    const std::vector<double>& ts = f.ts[state.range(2)];
    for (auto _ : state) {
        if (order == 0) {
            eigenPass<0>(f, ts, rational);
        } else if (order == 1) {
            eigenPass<1>(f, ts, rational);
        } else {
            eigenPass<2>(f, ts, rational);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

BENCHMARK(BM_Kernel)->ArgsProduct({{0, 1}, {0, 1, 2}, {0, 1}})->ArgNames({"rational", "order", "sorted"});
BENCHMARK(BM_Eigen)->ArgsProduct({{0, 1}, {0, 1, 2}, {0, 1}})->ArgNames({"rational", "order", "sorted"});

// The ratio reporter, also keeping each case's CPU time (its median when repeated): on a shared machine
// the real time of a pinned run still counts the time the core was taken away.
class CpuRatioReporter : public RatioReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        RatioReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median" && run.aggregate_unit == benchmark::kTime) {
                    m_cpu[run.run_name.str()] = run.GetAdjustedCPUTime();
                    m_medians.insert(run.run_name.str());
                }
            } else if (!m_medians.count(run.run_name.str())) {
                m_cpu[run.run_name.str()] = run.GetAdjustedCPUTime();
            }
        }
    }

    double cpuTime(const std::string& benchmark) const {
        const auto t = m_cpu.find(benchmark);
        return t == m_cpu.end() ? 0 : t->second;
    }

private:
    std::map<std::string, double> m_cpu;
    std::set<std::string> m_medians;
};

}  // namespace

int main(int argc, char** argv) {
    CpuRatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) {
        return 1;
    }
    for (int sorted = 0; sorted <= 1; ++sorted) {
        for (int rational = 0; rational <= 1; ++rational) {
            for (int order = 0; order <= 2; ++order) {
                char name[64];
                std::snprintf(name, sizeof name, "rational:%d/order:%d/sorted:%d", rational, order, sorted);
                const std::string kernel = std::string("BM_Kernel/") + name, eigen = std::string("BM_Eigen/") + name;
                const double ours = reporter.time(kernel), theirs = reporter.time(eigen);
                const double oursCpu = reporter.cpuTime(kernel), theirsCpu = reporter.cpuTime(eigen);
                const double allocations = reporter.rate(kernel, "allocations_per_eval");
                if (ours > 0 && theirs > 0 && theirsCpu > 0) {
                    std::printf("%s cubic, order %d, %s: %.1f ns per evaluation, Eigen %.1f ns, time ratio ours / "
                                "Eigen %.2f, CPU time ratio %.2f (below 1 faster), %.2f allocations per evaluation\n",
                                rational != 0 ? "rational" : "polynomial", order, sorted != 0 ? "sorted" : "random order",
                                ours / kSamples, theirs / kSamples, ours / theirs, oursCpu / theirsCpu, allocations);
                }
            }
        }
    }
    return 0;
}
