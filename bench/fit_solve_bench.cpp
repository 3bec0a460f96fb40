// The least-squares curve fitter on whole fits: a cubic spline with n control points (n unknowns in
// points mode) fitted to 3n data points with hard points at both ends and every 50 parameters. Ours
// assembles the rows into the fit's KKT system and solves it by sparse row elimination; the reference
// assembles the same KKT system as Eigen triplets and solves it with SimplicialLDLT (and dense LDLT below
// 200 unknowns). Memory: ours is the peak of the kernel's allocations during one fit, Eigen's the
// storage of its matrix and factor.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "KernelAllocationCount.h"
#include "CurveKernel/Spline/OgBasis.h"
#include "CurveKernel/Fit/OgFit.h"
#include "CurveKernel/Fit/OgFitRows.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Fit/OgPatch.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineBuild.h"

namespace {

constexpr int kSizes[] = {25, 500, 2000, 5000};
constexpr int kDim = 2;
constexpr int kHardEvery = 50;

struct Problem {
    int unknowns = 0;
    og_spline* spline = nullptr;
    std::vector<double> soft_t, soft_p;  // 3n parameters and points
    std::vector<double> hard_t, hard_p;
};

void curve_point(double t, double* P) {
    P[0] = t + 0.3 * std::sin(3 * t);
    P[1] = 2 * std::cos(0.7 * t);
}

const Problem& problem_of(int n) {
    static std::vector<Problem*> problems;
    for (const Problem* p : problems) {
        if (p->unknowns == n) {
            return *p;
        }
    }
    og_init();
    auto* p = new Problem;
    p->unknowns = n;
    int spans = n - 3;
    p->spline = og_spline_new_knots(kDim, nullptr, nullptr, 0, 3, spans, 0, 0, 1);
    for (int i = 0; i < 3 * n; ++i) {
        double t = spans * (i + 0.5) / (3.0 * n);
        double P[kDim];
        curve_point(t, P);
        p->soft_t.push_back(t);
        p->soft_p.insert(p->soft_p.end(), P, P + kDim);
    }
    for (int at = 0; at <= spans; at += kHardEvery) {
        p->hard_t.push_back(at);
    }
    if (p->hard_t.back() != spans) {
        p->hard_t.push_back(spans);
    }
    for (double t : p->hard_t) {
        double P[kDim];
        curve_point(t + 0.01, P);
        p->hard_p.insert(p->hard_p.end(), P, P + kDim);
    }
    problems.push_back(p);
    return *p;
}

// Ours: the fit as a caller builds it, solved into the spline's control points.
bool fit_ours(const Problem& p) {
    int st = 0;
    og_fit* fit = og_fit_new_one(p.spline, OG_FIT_POINTS, &st);
    og_fit_prepare(fit, &st);
    for (size_t i = 0; i < p.soft_t.size(); ++i) {
        og_fit_soft_point(fit, &p.soft_p[i * kDim], 0, &p.soft_t[i], 1.0);
    }
    for (size_t i = 0; i < p.hard_t.size(); ++i) {
        og_fit_hard_point(fit, &p.hard_p[i * kDim], 0, &p.hard_t[i]);
    }
    og_fit_solve(fit, &st);
    og_fit_destroy(&fit, nullptr);
    return st == 0;
}

// The same KKT system for Eigen: the normal block from the basis functions of every data point, the
// hard rows below it.
struct Kkt {
    Eigen::SparseMatrix<double> lower;
    Eigen::MatrixXd rhs;
};

Kkt assemble(const Problem& p) {
    og_patch patch{};
    og_patch_from_spline(&patch, p.spline, nullptr);
    int n = p.unknowns;
    int rows = n + static_cast<int>(p.hard_t.size());
    std::vector<Eigen::Triplet<double>> triplets;
    triplets.reserve(p.soft_t.size() * 10 + p.hard_t.size() * 4);
    Kkt k;
    k.rhs = Eigen::MatrixXd::Zero(rows, kDim);
    auto basis = [&](double t, int* span, double* N) {
        double used = t;
        og_knot_span(patch.knots[0], patch.spans[0], 0, t, span, &used, 0);
        og_basis_deriv(patch.knots[0] + *span, 3, used, N, 0);
    };
    for (size_t i = 0; i < p.soft_t.size(); ++i) {
        int span = 0;
        double N[4];
        basis(p.soft_t[i], &span, N);
        for (int a = 0; a < 4; ++a) {
            for (int b = 0; b <= a; ++b) {
                triplets.emplace_back(span + a, span + b, 2 * N[a] * N[b]);
            }
            for (int d = 0; d < kDim; ++d) {
                k.rhs(span + a, d) += 2 * N[a] * p.soft_p[i * kDim + d];
            }
        }
    }
    for (size_t h = 0; h < p.hard_t.size(); ++h) {
        int span = 0;
        double N[4];
        basis(p.hard_t[h], &span, N);
        int r = n + static_cast<int>(h);
        for (int a = 0; a < 4; ++a) {
            if (std::fabs(N[a]) > 0) {
                triplets.emplace_back(r, span + a, N[a]);
            }
        }
        for (int d = 0; d < kDim; ++d) {
            k.rhs(r, d) = p.hard_p[h * kDim + d];
        }
    }
    k.lower.resize(rows, rows);
    k.lower.setFromTriplets(triplets.begin(), triplets.end());
    og_patch_release(&patch, nullptr);
    return k;
}

// Natural order keeps the normal block ahead of the multipliers' zero block, which LDLT without pivoting
// needs.
using EigenLdlt =
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>, Eigen::Lower, Eigen::NaturalOrdering<int>>;

Eigen::MatrixXd fit_eigen_sparse(const Problem& p, size_t* bytes) {
    Kkt k = assemble(p);
    EigenLdlt ldlt(k.lower);
    if (ldlt.info() != Eigen::Success) {
        return {};
    }
    if (bytes != nullptr) {
        size_t entries =
            static_cast<size_t>(ldlt.matrixL().nestedExpression().nonZeros() + k.lower.nonZeros());
        *bytes = entries * (sizeof(double) + sizeof(int));
    }
    return ldlt.solve(k.rhs);
}

Eigen::MatrixXd fit_eigen_dense(const Problem& p) {
    Kkt k = assemble(p);
    Eigen::MatrixXd a = k.lower;
    a.triangularView<Eigen::StrictlyUpper>() = a.transpose().triangularView<Eigen::StrictlyUpper>();
    return a.ldlt().solve(k.rhs);
}

// Peak of the kernel's live allocations, through its allocation hooks.
size_t peak_bytes_ours(const Problem& p) {
    s_live_bytes = s_peak_bytes = 0;
    og_set_alloc_hooks(tracking_alloc, tracking_release);
    fit_ours(p);
    og_set_alloc_hooks(nullptr, nullptr);
    return s_peak_bytes;
}

void BM_FitOurs(benchmark::State& state) {
    const Problem& p = problem_of(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(fit_ours(p));
    }
    state.counters["bytes"] = static_cast<double>(peak_bytes_ours(p));
}

void BM_FitSimplicialLdlt(benchmark::State& state) {
    const Problem& p = problem_of(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        auto x = fit_eigen_sparse(p, &bytes);
        benchmark::DoNotOptimize(x.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_FitDenseLdlt(benchmark::State& state) {
    const Problem& p = problem_of(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto x = fit_eigen_dense(p);
        benchmark::DoNotOptimize(x.data());
    }
}

void register_benchmarks() {
    for (int n : kSizes) {
        benchmark::RegisterBenchmark("fit/ours", BM_FitOurs)->Arg(n)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("fit/reference", BM_FitSimplicialLdlt)
            ->Arg(n)
            ->Unit(benchmark::kMicrosecond);
        if (n < 200) {
            benchmark::RegisterBenchmark("fit_dense/ours", BM_FitOurs)->Arg(n)->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark("fit_dense/reference", BM_FitDenseLdlt)
                ->Arg(n)
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

// The largest difference between our control points and Eigen's solution, so that the times compare
// equal work.
double max_difference(int n) {
    const Problem& p = problem_of(n);
    if (!fit_ours(p)) {
        return INFINITY;
    }
    Eigen::MatrixXd theirs = fit_eigen_sparse(p, nullptr);
    if (theirs.rows() < n) {
        return INFINITY;
    }
    double worst = 0;
    int i = 0;
    for (og_snode* s = p.spline->node0; s != nullptr && i < n; s = s->next, ++i) {
        for (int d = 0; d < kDim; ++d) {
            worst = std::max(worst, std::fabs(s->Pw[d] - theirs(i, d)));
        }
    }
    return worst;
}

}  // namespace

int main(int argc, char** argv) {
    register_benchmarks();
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) {
        return 1;
    }
    for (int n : kSizes) {
        std::string arg = "/" + std::to_string(n);
        double ours = reporter.time("fit/ours" + arg);
        double sparse = reporter.time("fit/reference" + arg);
        double ours_bytes = reporter.rate("fit/ours" + arg, "bytes");
        double sparse_bytes = reporter.rate("fit/reference" + arg, "bytes");
        if (ours > 0 && sparse > 0) {
            std::printf(
                "%5d unknowns: ours %10.1f us %9.0f bytes, SimplicialLDLT %10.1f us %9.0f bytes, time ratio "
                "%.2f, memory ratio %.2f, max difference %.1e\n",
                n, ours, ours_bytes, sparse, sparse_bytes, ours / sparse,
                sparse_bytes > 0 ? ours_bytes / sparse_bytes : 0.0, max_difference(n));
        }
    }
    return 0;
}
