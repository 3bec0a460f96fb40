// Sparse row elimination of the curve kernel on the KKT systems of a least-squares curve fit, against
// Eigen's SimplicialLDLT (and dense LDLT below 200 unknowns) on the same systems. Each iteration
// assembles the system from the same rows and solves it for 2-D points; the memory counter is the
// storage of the factor (our entry pool, Eigen's factor L).
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "CurveKernel/Fit/OgRowMatrix.h"
#include "CurveKernel/Fit/OgSparseElimination.h"

namespace {

constexpr int kSizes[] = {25, 500, 2000, 5000};
constexpr int kDim = 2;

struct Element {
    int row, column;
    double value;
};

// A cubic fit: three soft rows per unknown over four neighbouring unknowns (the normal equations are a
// band), and a hard row at both ends and every 50 unknowns, stored as the lower triangle of the KKT
// matrix with its right-hand sides.
struct KktSystem {
    int unknowns = 0;
    int rows = 0;
    std::vector<Element> lower;
    std::vector<double> rhs;  // rows x kDim
};

KktSystem make_system(int n) {
    std::mt19937 rng(n);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<std::vector<double>> normal(n, std::vector<double>(4, 0.0));  // band below the diagonal
    KktSystem s;
    s.unknowns = n;
    std::vector<double> rhs(static_cast<size_t>(2 * n) * kDim, 0.0);
    for (int r = 0; r < 3 * n; ++r) {
        int first = std::min(r / 3, n - 4 > 0 ? n - 4 : 0);
        double a[4], total = 0;
        for (double& v : a) {
            v = 0.1 + unit(rng);
            total += v;
        }
        double target[kDim] = {unit(rng) * 100, unit(rng) * 100};
        for (int p = 0; p < 4 && first + p < n; ++p) {
            for (int q = 0; q <= p; ++q) {
                normal[first + p][p - q] += 2 * a[p] * a[q] / (total * total);
            }
            for (int d = 0; d < kDim; ++d) {
                rhs[(first + p) * kDim + d] += 2 * a[p] / total * target[d];
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        for (int b = 0; b < 4 && b <= i; ++b) {
            s.lower.push_back({i, i - b, normal[i][b]});
        }
    }
    int row = n;
    for (int at = 0; at < n && row < 2 * n; at = at == 0 ? 50 : at + 50) {
        int first = std::min(at, n - 1);
        for (int p = 0; p < 3 && first + p < n; ++p) {
            s.lower.push_back({row, first + p, 1.0 + p});
        }
        for (int d = 0; d < kDim; ++d) {
            rhs[row * kDim + d] = unit(rng) * 100;
        }
        ++row;
    }
    if (row < 2 * n) {
        for (int p = 0; p < 3 && p < n; ++p) {
            s.lower.push_back({row, n - 1 - p, 1.0 + p});
        }
        rhs[row * kDim] = 50;
        ++row;
    }
    s.rows = row;
    rhs.resize(static_cast<size_t>(row) * kDim);
    s.rhs = rhs;
    return s;
}

const KktSystem& system_of(int n) {
    static std::vector<KktSystem> systems;
    for (const KktSystem& s : systems) {
        if (s.unknowns == n) {
            return s;
        }
    }
    systems.push_back(make_system(n));
    return systems.back();
}

size_t pool_bytes(const og_row_matrix* m) {
    size_t entries = 0;
    for (const og_row_entry* h = m->pool; h != nullptr; h = h->next) {
        entries += static_cast<size_t>(h->height);
    }
    return entries * sizeof(og_row_entry);
}

// Ours, as the fitter does it: packed KKT storage up to 25 unknowns, tree rows above, then list rows,
// mirrored, eliminated.
std::vector<double> solve_ours(const KktSystem& s, size_t* bytes) {
    int n = s.unknowns;
    og_row_matrix* m = og_row_matrix_new(2 * n, 2 * n <= 50 ? OG_KKT_PACKED : OG_ROWS_TREE);
    m->used = s.rows;
    for (const Element& e : s.lower) {
        *og_row_matrix_at(m, e.row, e.column) += e.value;
    }
    std::vector<double> x = s.rhs;
    std::vector<double*> rhs(s.rows);
    for (int i = 0; i < s.rows; ++i) {
        rhs[i] = &x[i * kDim];
    }
    og_row_matrix_convert(m, OG_ROWS_LIST);
    og_row_matrix_mirror_lower(m);
    int status = 1;
    og_row_solve(m, rhs.data(), kDim, &status);
    if (bytes != nullptr) {
        *bytes = pool_bytes(m);
    }
    og_row_matrix_free(&m);
    if (status != 0) {
        return {};
    }
    // The right-hand sides moved with their rows: gather the solution by unknown.
    std::vector<double> out(x.size());
    for (int i = 0; i < s.rows; ++i) {
        for (int d = 0; d < kDim; ++d) {
            out[i * kDim + d] = rhs[i][d];
        }
    }
    return out;
}

using SparseMatrix = Eigen::SparseMatrix<double>;
// Natural order keeps the normal block ahead of the zero block of the multipliers, which LDLT without
// pivoting needs.
using EigenLdlt = Eigen::SimplicialLDLT<SparseMatrix, Eigen::Lower, Eigen::NaturalOrdering<int>>;

Eigen::MatrixXd eigen_rhs(const KktSystem& s) {
    Eigen::MatrixXd b(s.rows, kDim);
    for (int i = 0; i < s.rows; ++i) {
        for (int d = 0; d < kDim; ++d) {
            b(i, d) = s.rhs[i * kDim + d];
        }
    }
    return b;
}

Eigen::MatrixXd solve_eigen_sparse(const KktSystem& s, size_t* bytes) {
    std::vector<Eigen::Triplet<double>> triplets;
    triplets.reserve(s.lower.size());
    for (const Element& e : s.lower) {
        triplets.emplace_back(e.row, e.column, e.value);
    }
    SparseMatrix a(s.rows, s.rows);
    a.setFromTriplets(triplets.begin(), triplets.end());
    EigenLdlt ldlt(a);
    if (ldlt.info() != Eigen::Success) {
        return {};
    }
    if (bytes != nullptr) {
        *bytes = static_cast<size_t>(ldlt.matrixL().nestedExpression().nonZeros()) * (sizeof(double) + sizeof(int));
    }
    return ldlt.solve(eigen_rhs(s));
}

Eigen::MatrixXd solve_eigen_dense(const KktSystem& s) {
    Eigen::MatrixXd a = Eigen::MatrixXd::Zero(s.rows, s.rows);
    for (const Element& e : s.lower) {
        a(e.row, e.column) += e.value;
        if (e.row != e.column) {
            a(e.column, e.row) += e.value;
        }
    }
    return a.ldlt().solve(eigen_rhs(s));
}

void BM_RowSolve(benchmark::State& state) {
    const KktSystem& s = system_of(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        auto x = solve_ours(s, &bytes);
        benchmark::DoNotOptimize(x.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_EigenSimplicialLDLT(benchmark::State& state) {
    const KktSystem& s = system_of(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        auto x = solve_eigen_sparse(s, &bytes);
        benchmark::DoNotOptimize(x.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_EigenDenseLDLT(benchmark::State& state) {
    const KktSystem& s = system_of(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto x = solve_eigen_dense(s);
        benchmark::DoNotOptimize(x.data());
    }
}

void register_benchmarks() {
    for (int n : kSizes) {
        benchmark::RegisterBenchmark("BM_RowSolve", BM_RowSolve)->Arg(n)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_EigenSimplicialLDLT", BM_EigenSimplicialLDLT)
            ->Arg(n)
            ->Unit(benchmark::kMicrosecond);
        if (n < 200) {
            benchmark::RegisterBenchmark("BM_EigenDenseLDLT", BM_EigenDenseLDLT)->Arg(n)->Unit(benchmark::kMicrosecond);
        }
    }
}

// The largest difference between our solution and Eigen's, so that the times compare equal work.
double max_difference(int n) {
    const KktSystem& s = system_of(n);
    std::vector<double> ours = solve_ours(s, nullptr);
    Eigen::MatrixXd theirs = solve_eigen_sparse(s, nullptr);
    if (ours.empty() || theirs.rows() != s.rows) {
        return INFINITY;
    }
    double worst = 0;
    for (int i = 0; i < s.rows; ++i) {
        for (int d = 0; d < kDim; ++d) {
            worst = std::max(worst, std::fabs(ours[i * kDim + d] - theirs(i, d)));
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
        double ours = reporter.time("BM_RowSolve" + arg);
        double sparse = reporter.time("BM_EigenSimplicialLDLT" + arg);
        double ours_bytes = reporter.rate("BM_RowSolve" + arg, "bytes");
        double sparse_bytes = reporter.rate("BM_EigenSimplicialLDLT" + arg, "bytes");
        if (ours > 0 && sparse > 0) {
            std::printf("%5d unknowns: ours %10.1f us, SimplicialLDLT %10.1f us, time ratio %.2f, memory ratio %.2f, "
                        "max difference %.1e\n",
                        n, ours, sparse, ours / sparse, sparse_bytes > 0 ? ours_bytes / sparse_bytes : 0.0,
                        max_difference(n));
        }
        double dense = reporter.time("BM_EigenDenseLDLT" + arg);
        if (ours > 0 && dense > 0) {
            std::printf("%5d unknowns: ours %10.1f us, dense LDLT %10.1f us, time ratio %.2f\n", n, ours, dense,
                        ours / dense);
        }
    }
    return 0;
}
