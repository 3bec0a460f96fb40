// Sparse row elimination against a dense long-double solve of the same systems.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "CurveKernel/Fit/OgRowMatrix.h"
#include "CurveKernel/Fit/OgSparseElimination.h"
#include "CurveKernel/Math/OgVector.h"

namespace {

using Dense = std::vector<std::vector<double>>;

// Solves A X = B (B with any number of columns) by partial-pivot elimination in long double.
Dense reference_solve(const Dense& a, const Dense& b) {
    int n = static_cast<int>(a.size());
    int k = n > 0 ? static_cast<int>(b[0].size()) : 0;
    std::vector<std::vector<long double>> m(n, std::vector<long double>(n + k));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            m[i][j] = a[i][j];
        }
        for (int c = 0; c < k; ++c) {
            m[i][n + c] = b[i][c];
        }
    }
    for (int j = 0; j < n; ++j) {
        int p = j;
        for (int i = j + 1; i < n; ++i) {
            if (std::fabs(m[i][j]) > std::fabs(m[p][j])) {
                p = i;
            }
        }
        std::swap(m[p], m[j]);
        for (int i = 0; i < n; ++i) {
            if (i != j) {
                long double f = m[i][j] / m[j][j];
                for (int c = j; c < n + k; ++c) {
                    m[i][c] -= f * m[j][c];
                }
            }
        }
    }
    Dense x(n, std::vector<double>(k));
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < k; ++c) {
            x[i][c] = static_cast<double>(m[i][n + c] / m[i][i]);
        }
    }
    return x;
}

// A random sparse system: about a third of the entries set, and one dominant entry per row that keeps it
// regular. Permuted, the dominant entries leave the diagonal weak or missing, so that the pivot search
// has to exchange rows; otherwise the system suits natural-order pivoting.
Dense random_sparse(std::mt19937& rng, int n, bool permuted = true) {
    std::uniform_real_distribution<double> value(-1, 1);
    std::uniform_int_distribution<int> coin(0, 2);
    Dense a(n, std::vector<double>(n, 0.0));
    std::vector<int> perm(n);
    for (int i = 0; i < n; ++i) {
        perm[i] = i;
    }
    if (permuted) {
        std::shuffle(perm.begin(), perm.end(), rng);
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (coin(rng) == 0) {
                a[i][j] = value(rng);
            }
        }
        a[i][perm[i]] += 4.0 * (value(rng) > 0 ? 1 : -1);
    }
    return a;
}

Dense random_dense(std::mt19937& rng, int rows, int cols) {
    std::uniform_real_distribution<double> value(-10, 10);
    Dense b(rows, std::vector<double>(cols));
    for (auto& row : b) {
        for (double& v : row) {
            v = value(rng);
        }
    }
    return b;
}

// The system in a row matrix of the given kind, and its right-hand sides as row pointers.
struct System {
    og_row_matrix* m = nullptr;
    std::vector<std::vector<double>> storage;
    std::vector<double*> rhs;

    System(const Dense& a, const Dense& b, int kind) : storage(b) {
        int n = static_cast<int>(a.size());
        m = og_row_matrix_new(n, kind);
        m->used = n;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                if (a[i][j] != 0.0) {
                    *og_row_matrix_at(m, i, j) = a[i][j];
                }
            }
        }
        for (auto& row : storage) {
            rhs.push_back(row.data());
        }
    }
    ~System() { og_row_matrix_free(&m); }
    double* const* solution() const { return rhs.data(); }
    // Which row of the storage right-hand side i is, after the exchanges.
    int storage_row(int i) const {
        for (size_t r = 0; r < storage.size(); ++r) {
            if (storage[r].data() == rhs[i]) {
                return static_cast<int>(r);
            }
        }
        return -1;
    }
};

void expect_solution(const System& s, const Dense& x, double tol, const char* what) {
    for (size_t i = 0; i < x.size(); ++i) {
        for (size_t c = 0; c < x[i].size(); ++c) {
            EXPECT_NEAR(s.solution()[i][c], x[i][c], tol * (1 + std::fabs(x[i][c]))) << what << " unknown " << i;
        }
    }
}

TEST(SparseElimination, RandomSystemsMatchTheDenseSolve) {
    std::mt19937 rng(41);
    // 150 unknowns take the solve past its interrupt poll.
    for (int n : {1, 2, 3, 6, 15, 40, 150}) {
        for (int k : {1, 3}) {
            Dense a = random_sparse(rng, n);
            Dense b = random_dense(rng, n, k);
            Dense x = reference_solve(a, b);
            for (int kind : {OG_ROWS_TREE, OG_ROWS_LIST, OG_DENSE_FULL}) {
                System s(a, b, kind);
                s.m->block_size = 3;  // fill-in then grows the pool block by block
                int status = -1;
                og_row_solve(s.m, s.rhs.data(), k, &status);
                ASSERT_EQ(status, 0) << "n " << n;
                EXPECT_EQ(s.m->kind, OG_ROWS_LIST);
                expect_solution(s, x, 1e-9, "scaled");
            }
            Dense d = random_sparse(rng, n, false);
            System natural(d, b, OG_ROWS_TREE);
            int status = -1;
            og_row_solve_natural(natural.m, natural.rhs.data(), k, &status);
            ASSERT_EQ(status, 0) << "n " << n;
            expect_solution(natural, reference_solve(d, b), 1e-9, "natural");
        }
    }
}

TEST(SparseElimination, EliminatedRowsFormAUnitUpperTriangleWithoutDiagonal) {
    std::mt19937 rng(43);
    Dense a = random_sparse(rng, 12);
    System s(a, random_dense(rng, 12, 1), OG_ROWS_LIST);
    int status = -1;
    og_row_solve(s.m, s.rhs.data(), 1, &status);
    ASSERT_EQ(status, 0);
    for (int i = 0; i < 12; ++i) {
        for (const og_row_entry* e = s.m->rows[i].first; e != nullptr; e = e->next) {
            EXPECT_GT(e->column, i);
        }
    }
}

TEST(SparseElimination, TrackedSolveCarriesTheCompanionLikeMoreRightHandSides) {
    // A x = b + C s: the solve gives A^-1 b in the right-hand sides and A^-1 C in the companion.
    std::mt19937 rng(47);
    std::uniform_int_distribution<int> coin(0, 3);
    for (int n : {1, 4, 20}) {
        constexpr int P = 5;
        Dense a = random_sparse(rng, n);
        Dense b = random_dense(rng, n, 2);
        Dense c(n, std::vector<double>(P, 0.0));
        og_row_matrix* companion = og_row_matrix_new(std::max(n, P), OG_ROWS_TREE);  // columns are the variables
        companion->used = n;
        for (int i = 0; i < n; ++i) {
            for (int p = 0; p < P; ++p) {
                if (coin(rng) == 0) {
                    c[i][p] = p + 1.0;
                    *og_row_matrix_at(companion, i, p) = c[i][p];
                }
            }
        }
        System s(a, b, OG_ROWS_LIST);
        int status = -1;
        og_row_solve_tracked(s.m, s.rhs.data(), 2, companion, &status);
        ASSERT_EQ(status, 0);
        expect_solution(s, reference_solve(a, b), 1e-9, "tracked");
        Dense cx = reference_solve(a, c);
        for (int i = 0; i < n; ++i) {
            for (int p = 0; p < P; ++p) {
                const double* v = og_row_matrix_find(companion, i, p);
                EXPECT_NEAR(v != nullptr ? *v : 0.0, cx[i][p], 1e-9 * (1 + std::fabs(cx[i][p])))
                    << "companion (" << i << ", " << p << ")";
            }
        }
        og_row_matrix_free(&companion);
    }

    // Without a companion it is the plain solve.
    Dense a = random_sparse(rng, 6);
    Dense b = random_dense(rng, 6, 1);
    System s(a, b, OG_ROWS_TREE);
    int status = -1;
    og_row_solve_tracked(s.m, s.rhs.data(), 1, nullptr, &status);
    ASSERT_EQ(status, 0);
    expect_solution(s, reference_solve(a, b), 1e-9, "no companion");
}

TEST(SparseElimination, SymmetricKktSystemsFromLowerTriangles) {
    // The fitter's road: normal equations in the lower triangle, constraint rows below, converted to
    // lists, mirrored and solved. n = 6 uses the packed kind, n = 40 tree rows.
    std::mt19937 rng(53);
    for (auto [n, kind] : {std::pair{6, OG_KKT_PACKED}, std::pair{40, OG_ROWS_TREE}}) {
        int hard = n / 3;
        int total = n + hard;
        Dense j = random_dense(rng, n + 4, n);  // soft rows
        Dense kkt(total, std::vector<double>(total, 0.0));
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) {
                for (const auto& row : j) {
                    kkt[r][c] += 2 * row[r] * row[c];
                }
            }
        }
        Dense hard_rows = random_dense(rng, hard, n);
        for (int h = 0; h < hard; ++h) {
            for (int c = 0; c < n; ++c) {
                kkt[n + h][c] = kkt[c][n + h] = hard_rows[h][c];
            }
        }
        Dense b = random_dense(rng, total, 2);

        og_row_matrix* m = og_row_matrix_new(2 * n, kind);
        m->used = total;
        for (int r = 0; r < total; ++r) {
            for (int c = 0; c <= r && c < n; ++c) {
                *og_row_matrix_at(m, r, c) = kkt[r][c];
            }
        }
        ASSERT_EQ(og_row_matrix_convert(m, OG_ROWS_LIST), 0);
        ASSERT_EQ(og_row_matrix_mirror_lower(m), 0);
        std::vector<std::vector<double>> storage = b;
        std::vector<double*> rhs;
        for (auto& row : storage) {
            rhs.push_back(row.data());
        }
        int status = -1;
        og_row_solve(m, rhs.data(), 2, &status);
        ASSERT_EQ(status, 0) << "n " << n;
        Dense x = reference_solve(kkt, b);
        for (int r = 0; r < total; ++r) {
            for (int c = 0; c < 2; ++c) {
                EXPECT_NEAR(rhs[r][c], x[r][c], 1e-8 * (1 + std::fabs(x[r][c]))) << "n " << n << " row " << r;
            }
        }
        og_row_matrix_free(&m);
    }
}

// The elimination as a plain scan of every later row at each column, with the same row operations in the
// same order. The solver's column index must reproduce it exactly: the same pivots, the same
// eliminated rows, bit for bit the same right-hand sides.
int scan_solve(og_row_matrix* m, double** rhs, int k, og_row_matrix* companion, bool natural) {
    og_row_matrix_convert(m, OG_ROWS_LIST);
    if (companion != nullptr) {
        og_row_matrix_convert(companion, OG_ROWS_LIST);
    }
    int n = m->used;
    auto starts_at = [&](int i, int j) { return m->rows[i].first != nullptr && m->rows[i].first->column == j; };
    for (int j = 0; j < n; ++j) {
        int p = -1;
        if (natural) {
            for (int i = j; i < n && p == -1; ++i) {
                if (starts_at(i, j) && m->rows[i].first->value != 0.0) {
                    p = std::fabs(m->rows[i].first->value) > 0x1p-52 ? i : -2;
                }
            }
        } else {
            double best = 0.0;
            for (int i = j; i < n; ++i) {
                double q = og_row_pivot_ratio(m->rows[i].first, j);
                if (q > best) {
                    best = q;
                    p = i;
                }
            }
            p = best > 0x1p-52 ? p : -1;
        }
        if (p < 0) {
            return 1;
        }
        std::swap(m->rows[p], m->rows[j]);
        std::swap(rhs[p], rhs[j]);
        if (companion != nullptr) {
            std::swap(companion->rows[p], companion->rows[j]);
        }
        double inv = 1.0 / m->rows[j].first->value;
        og_row_matrix_pop_first(m, j);
        for (og_row_entry* e = m->rows[j].first; e != nullptr; e = e->next) {
            e->value *= inv;
        }
        og_vec_scale(inv, rhs[j], rhs[j], k);
        if (companion != nullptr) {
            for (og_row_entry* e = companion->rows[j].first; e != nullptr; e = e->next) {
                e->value *= inv;
            }
        }
        for (int i = j + 1; i < n; ++i) {
            if (!starts_at(i, j)) {
                continue;
            }
            double h = m->rows[i].first->value;
            og_row_matrix_pop_first(m, i);
            if (natural && std::fabs(h) < 0x1p-52) {
                continue;
            }
            og_vec_sub_scaled_in_place(h, rhs[j], rhs[i], k);
            og_row_matrix_add_row(m, -h, j, i);
            if (companion != nullptr) {
                og_row_matrix_add_row(companion, -h, j, i);
            }
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        for (const og_row_entry* e = m->rows[i].first; e != nullptr; e = e->next) {
            og_vec_sub_scaled_in_place(e->value, rhs[e->column], rhs[i], k);
            if (companion != nullptr) {
                og_row_matrix_add_row(companion, -e->value, e->column, i);
            }
        }
    }
    return 0;
}

void expect_same_rows(const og_row_matrix* a, const og_row_matrix* b, const char* what) {
    for (int i = 0; i < a->used; ++i) {
        const og_row_entry* x = a->rows[i].first;
        const og_row_entry* y = b->rows[i].first;
        for (; x != nullptr && y != nullptr; x = x->next, y = y->next) {
            ASSERT_EQ(x->column, y->column) << what << " row " << i;
            ASSERT_EQ(x->value, y->value) << what << " row " << i << " column " << x->column;
        }
        ASSERT_TRUE(x == nullptr && y == nullptr) << what << " row " << i << " differs in length";
    }
}

TEST(SparseElimination, ColumnIndexMatchesThePlainScanExactly) {
    // Permuted systems exchange rows at most columns (row j often starting in the pivot column too);
    // dense thirds fill rows in, so rows move between columns as they are eliminated. Nearly dependent
    // rows make natural-order pivots small, and a zero row stops both at the same column.
    std::mt19937 rng(59);
    std::uniform_real_distribution<double> value(-1, 1);
    for (int n : {2, 5, 17, 60, 130}) {
        for (int shape = 0; shape < 4; ++shape) {
            Dense a = random_sparse(rng, n, shape != 1);
            if (shape == 2) {
                a[n / 2].assign(n, 0.0);  // singular: both stop at the same column, equally far
            }
            if (shape == 3) {
                for (double& v : a[n - 1]) {
                    v = 0.0;
                }
                for (int r = 0; r + 1 < n; r += 2) {
                    for (int c = 0; c < n; ++c) {
                        a[n - 1][c] += a[r][c] * (1 + 1e-9 * value(rng));
                    }
                }
            }
            Dense b = random_dense(rng, n, 3);
            for (int variant = 0; variant < 3; ++variant) {
                System ours(a, b, OG_ROWS_TREE), plain(a, b, OG_ROWS_TREE);
                ours.m->block_size = plain.m->block_size = 7;
                og_row_matrix* companions[2] = {nullptr, nullptr};
                if (variant == 2) {
                    for (og_row_matrix*& c : companions) {
                        c = og_row_matrix_new(n, OG_ROWS_TREE);
                        c->used = n;
                    }
                    std::mt19937 same(n);
                    for (int i = 0; i < n; ++i) {
                        int column = static_cast<int>(same() % n);
                        for (og_row_matrix* c : companions) {
                            *og_row_matrix_at(c, i, column) = 1.0 + i;
                        }
                    }
                }
                int status = -1;
                if (variant == 0) {
                    og_row_solve(ours.m, ours.rhs.data(), 3, &status);
                } else if (variant == 1) {
                    og_row_solve_natural(ours.m, ours.rhs.data(), 3, &status);
                } else {
                    og_row_solve_tracked(ours.m, ours.rhs.data(), 3, companions[0], &status);
                }
                int expected = scan_solve(plain.m, plain.rhs.data(), 3, companions[1], variant == 1);
                SCOPED_TRACE(testing::Message() << "n " << n << " shape " << shape << " variant " << variant);
                ASSERT_EQ(status, expected);
                if (shape == 0 && variant != 1) {
                    EXPECT_EQ(status, 0);
                }
                expect_same_rows(ours.m, plain.m, "matrix");
                for (int i = 0; i < n; ++i) {
                    // The same storage row (the same exchanges) holding the same bits.
                    ASSERT_EQ(ours.storage_row(i), plain.storage_row(i)) << i;
                    ASSERT_EQ(std::memcmp(ours.rhs[i], plain.rhs[i], 3 * sizeof(double)), 0) << "unknown " << i;
                }
                if (variant == 2) {
                    expect_same_rows(companions[0], companions[1], "companion");
                    og_row_matrix_free(&companions[0]);
                    og_row_matrix_free(&companions[1]);
                }
            }
        }
    }
}

TEST(SparseElimination, SmallCases) {
    int status = -1;
    {  // [[0, 1], [1, 0]] x = (3, 4): the rows are exchanged.
        System s({{0, 1}, {1, 0}}, {{3}, {4}}, OG_ROWS_LIST);
        og_row_solve(s.m, s.rhs.data(), 1, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(s.solution()[0][0], 4);
        EXPECT_EQ(s.solution()[1][0], 3);
    }
    {  // An all-zero row is singular.
        System s({{1, 2, 0}, {0, 0, 0}, {0, 1, 3}}, {{1}, {1}, {1}}, OG_ROWS_LIST);
        og_row_solve(s.m, s.rhs.data(), 1, &status);
        EXPECT_EQ(status, 1);
    }
    {  // Equal qualities (both 0.5) keep the earlier row: its right-hand side is the one halved.
        System s({{2, 4}, {1, 2}}, {{6}, {5}}, OG_ROWS_LIST);
        double* first = s.rhs[0];
        og_row_solve(s.m, s.rhs.data(), 1, &status);
        EXPECT_EQ(status, 1);  // the two rows are dependent
        EXPECT_EQ(s.rhs[0], first);
        EXPECT_EQ(first[0], 3);
    }
    {  // A tiny diagonal: scaled pivoting looks below it, natural order takes it and fails.
        Dense a = {{1e-20, 1}, {1, 1}};
        System scaled(a, {{1}, {2}}, OG_ROWS_LIST);
        og_row_solve(scaled.m, scaled.rhs.data(), 1, &status);
        EXPECT_EQ(status, 0);
        EXPECT_NEAR(scaled.solution()[0][0], 1, 1e-15);
        EXPECT_NEAR(scaled.solution()[1][0], 1, 1e-15);
        System natural(a, {{1}, {2}}, OG_ROWS_LIST);
        og_row_solve_natural(natural.m, natural.rhs.data(), 1, &status);
        EXPECT_EQ(status, 1);
    }
    {  // Natural order exchanges a later row in only when the diagonal is missing.
        System s({{0, 2}, {4, 1}}, {{2}, {9}}, OG_ROWS_LIST);
        og_row_solve_natural(s.m, s.rhs.data(), 1, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(s.solution()[0][0], 2);
        EXPECT_EQ(s.solution()[1][0], 1);
    }
    {  // No unknowns: nothing to do.
        og_row_matrix* m = og_row_matrix_new(3, OG_ROWS_LIST);
        og_row_solve(m, nullptr, 1, &status);
        EXPECT_EQ(status, 0);
        og_row_matrix_free(&m);
    }
}

TEST(SparseElimination, RefusesUnusableInputWithoutTouchingIt) {
    int status = -1;
    og_row_solve(nullptr, nullptr, 1, &status);
    EXPECT_EQ(status, 1);

    // Row 1 refers to column 3 of a system of 3 unknowns: back-substitution would read past the
    // right-hand sides.
    og_row_matrix* m = og_row_matrix_new(4, OG_ROWS_LIST);
    m->used = 3;
    *og_row_matrix_at(m, 0, 0) = 1;
    *og_row_matrix_at(m, 1, 1) = 1;
    *og_row_matrix_at(m, 1, 3) = 5;
    *og_row_matrix_at(m, 2, 2) = 1;
    double b[3][1] = {{1}, {2}, {3}};
    double* rhs[3] = {b[0], b[1], b[2]};
    status = -1;
    og_row_solve(m, rhs, 1, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(*og_row_matrix_find(m, 0, 0), 1);
    EXPECT_EQ(*og_row_matrix_find(m, 1, 3), 5);
    EXPECT_EQ(b[1][0], 2);

    m->used = 5;  // more rows in use than the matrix has
    status = -1;
    og_row_solve(m, rhs, 1, &status);
    EXPECT_EQ(status, 1);

    m->used = 3;
    double* missing[3] = {b[0], nullptr, b[2]};
    status = -1;
    og_row_solve(m, missing, 1, &status);
    EXPECT_EQ(status, 1);

    og_row_matrix* small = og_row_matrix_new(2, OG_ROWS_LIST);  // fewer rows than the system
    status = -1;
    og_row_solve_tracked(m, rhs, 1, small, &status);
    EXPECT_EQ(status, 1);
    status = -1;
    og_row_solve_tracked(m, rhs, 1, m, &status);  // the matrix as its own companion
    EXPECT_EQ(status, 1);
    og_row_matrix_free(&small);
    og_row_matrix_free(&m);
}

}  // namespace
