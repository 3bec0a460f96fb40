// Nearest-point projection onto 2-D cubic splines of 10, 100 and 1000 spans, as a guide tool queries
// them with the pen position. Ours is the box-ordered search that stops at the first span farther than
// the best point; the reference solves every span's polynomial problem (no pruning), the cost a search
// without bounds pays. Heap allocations per query after a warm-up query are counted through the
// kernel's allocation hooks and the global operator new; 0 is expected. After the ratios the time per
// query is printed per size with its growth.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "BenchReport.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Projection/OgProject.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineBuild.h"
#include "KernelAllocationCount.h"

namespace {

constexpr int kQueries = 256;

// A wandering stroke: x advances by one per control point, y swings and jitters.
og_spline* stroke(int spans) {
    og_init();
    og_spline* s = og_spline_new_knots(2, nullptr, nullptr, 0, 3, spans, 0, 0, 1);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> jitter(-0.4, 0.4);
    int i = 0;
    for (og_snode* p = s->node0; p != nullptr; p = p->next, ++i) {
        p->Pw[0] = i + jitter(random);
        p->Pw[1] = 6.0 * std::sin(0.21 * i) + jitter(random);
    }
    return s;
}

// Pen positions within a few units of the stroke.
std::vector<double> queries(int spans) {
    std::mt19937 random(9);
    std::uniform_real_distribution<double> x(0.0, spans + 3.0), dy(-3.0, 3.0);
    std::vector<double> q;
    for (int k = 0; k < kQueries; ++k) {
        double px = x(random);
        q.push_back(px);
        q.push_back(6.0 * std::sin(0.21 * px) + dy(random));
    }
    return q;
}

// Every span solved from scratch: the nearest of all spans' answers.
int every_span(og_spline* s, const double* Q, double* t) {
    double best = -2.0;
    for (og_snode* p = s->node0; p != s->noden; p = p->next) {
        s->node = p;
        double span_best = -2.0, u = 0.0;
        int status = 0;
        if (og_span_closest(s, og_default_candidates, nullptr, Q, &span_best, &u, &status) != 0 &&
            (best < -1.0 || span_best < best)) {
            best = span_best;
            *t = u;
        }
    }
    return best >= 0.0 ? 1 : 0;
}

template <bool Ours>
void BM_Projection(benchmark::State& state) {
    const int spans = static_cast<int>(state.range(0));
    og_spline* s = stroke(spans);
    std::vector<double> q = queries(spans);
    double t = 0.0;
    int status = 0;
    og_set_alloc_hooks(counting_alloc, counting_release);
    // Warm-up: pools and the search arrays reach their size.
    for (int k = 0; k < kQueries; ++k) {
        Ours ? og_spline_closest_point(s, &q[2 * k], &t, &status) : every_span(s, &q[2 * k], &t);
    }
    s_allocations = 0;
    long done = 0;
    for (auto _ : state) {
        for (int k = 0; k < kQueries; ++k) {
            int r = Ours ? og_spline_closest_point(s, &q[2 * k], &t, &status) : every_span(s, &q[2 * k], &t);
            benchmark::DoNotOptimize(r);
            benchmark::DoNotOptimize(t);
        }
        done += kQueries;
    }
    og_set_alloc_hooks(nullptr, nullptr);
    state.counters["allocations_per_query"] = static_cast<double>(s_allocations) / static_cast<double>(done);
    state.SetItemsProcessed(done);
    og_free(&s);
}

void register_all() {
    for (int spans : {10, 100, 1000}) {
        benchmark::RegisterBenchmark("projection/ours", BM_Projection<true>)->Arg(spans);
        benchmark::RegisterBenchmark("projection/reference", BM_Projection<false>)->Arg(spans);
    }
}

}  // namespace

// Heap allocations outside the kernel's hooks count too.
void* operator new(size_t bytes) {
    ++s_allocations;
    if (void* p = std::malloc(bytes != 0 ? bytes : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

int main(int argc, char** argv) {
    register_all();
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) {
        return 1;
    }
    double first = 0.0;
    for (int spans : {10, 100, 1000}) {
        std::string name = "projection/ours/" + std::to_string(spans);
        double per_query = 1e6 / reporter.rate(name, "items_per_second");
        double allocations = reporter.rate(name, "allocations_per_query");
        if (!(per_query > 0.0) || std::isinf(per_query)) {
            continue;
        }
        if (first == 0.0) {
            first = per_query;
        }
        std::printf("%4d spans: %.2f us per query (%.1f x the 10-span time), %.3f allocations per query\n",
                    spans, per_query, per_query / first, allocations);
    }
    return 0;
}
