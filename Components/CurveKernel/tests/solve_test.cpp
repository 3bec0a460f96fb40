// Small, dense, banded and tridiagonal solvers against reference solutions, and the geometric helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Math/OgSolve.h"
#include "CurveKernel/Math/OgVector.h"

namespace {

using Dense = std::vector<std::vector<double>>;

// Solves A x = b in long double by partial-pivot elimination and back-substitution: the reference.
std::vector<double> reference_solve(Dense a, std::vector<double> b) {
    // Both arguments come by value, so the caller's matrix and right-hand side stay intact. The
    // matrix must be non-singular, because no pivot is tested before it divides.
    int n = static_cast<int>(b.size());
    std::vector<std::vector<long double>> m(n, std::vector<long double>(n + 1));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            m[i][j] = a[i][j];
        }
        // Column n of the augmented matrix holds the right-hand side, so the row swaps and
        // eliminations below carry it along with the coefficients.
        m[i][n] = b[i];
    }
    // The row with the largest remaining entry in column j moves up to be the pivot row, which
    // keeps each factor f at magnitude 1 or less and limits the growth of rounding errors.
    for (int j = 0; j < n; ++j) {
        int p = j;
        for (int i = j + 1; i < n; ++i) {
            if (std::fabs(m[i][j]) > std::fabs(m[p][j])) {
                p = i;
            }
        }
        std::swap(m[p], m[j]);
        for (int i = j + 1; i < n; ++i) {
            long double f = m[i][j] / m[j][j];
            for (int k = j; k <= n; ++k) {
                m[i][k] -= f * m[j][k];
            }
        }
    }
    std::vector<double> x(n);
    // Back-substitution reads the long double values, not the rounded ones in x, so rounding to
    // double touches only the returned result.
    std::vector<long double> lx(n);
    for (int i = n - 1; i >= 0; --i) {
        long double s = m[i][n];
        for (int k = i + 1; k < n; ++k) {
            s -= m[i][k] * lx[k];
        }
        lx[i] = s / m[i][i];
        x[i] = static_cast<double>(lx[i]);
    }
    return x;
}

// Entries are drawn from [-1, 1) and diagonal_boost is added to the diagonal. With a boost of 0
// nothing favours the diagonal, so a solver has to choose its pivots well.
Dense random_dense(std::mt19937& rng, int n, double diagonal_boost) {
    std::uniform_real_distribution<double> dist(-1, 1);
    Dense a(n, std::vector<double>(n));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            a[i][j] = dist(rng);
        }
        a[i][i] += diagonal_boost;
    }
    return a;
}

// The coefficients go in row by row, each row followed by its right-hand side: 2x + y = 5 and x +
// 3y = 10 give x = 1, y = 3. The result is 1 for a solution and 0 for none.
TEST(SmallSolves, TwoByTwo) {
    double out[2];
    EXPECT_EQ(og_solve2(out, 2, 1, 5, 1, 3, 10), 1);
    EXPECT_DOUBLE_EQ(out[0], 1);
    EXPECT_DOUBLE_EQ(out[1], 3);
    // |x| would be 1e12: counts as no solution.
    EXPECT_EQ(og_solve2(out, 1e-12, 0, 1, 0, 1, 1), 0);
    // A refusal also clears the output; otherwise the 1 and 3 of the first solve would still be
    // there.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    // The second equation is twice the first, right-hand side included, so infinitely many
    // solutions exist. That still counts as no solution.
    EXPECT_EQ(og_solve2(out, 1, 2, 3, 2, 4, 6), 0);  // singular
}

// Here a, b and c are the columns of the matrix, and the return value runs the other way from
// og_solve2: 0 means solved, 1 means singular. The solution is 3a - b + 4c = (2, 3, 4), which the
// test confirms by recombining the columns.
TEST(SmallSolves, ThreeByThree) {
    double a[3] = {1, 0, 0}, b[3] = {1, 1, 0}, c[3] = {0, 1, 1}, d[3] = {2, 3, 4}, out[3], det = 0;
    EXPECT_EQ(og_solve3(a, b, c, d, out, &det), 0);
    EXPECT_DOUBLE_EQ(det, 1);
    double check[3];
    og_vec_combine3(out[0], a, out[1], b, out[2], c, check, 3);
    EXPECT_DOUBLE_EQ(check[0], 2);
    EXPECT_DOUBLE_EQ(check[1], 3);
    EXPECT_DOUBLE_EQ(check[2], 4);
    // All three columns now have z = 0, so the determinant is exactly 0 and the outputs are
    // cleared.
    double coplanar[3] = {2, 1, 0};
    EXPECT_EQ(og_solve3(a, b, coplanar, d, out, &det), 1);
    EXPECT_EQ(det, 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 0);
}

TEST(DenseSolve, MatchesTheReference) {
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> dist(-10, 10);
    for (int n = 1; n <= 12; ++n) {
        for (double boost : {0.0, 3.0}) {
            Dense a = random_dense(rng, n, boost);
            // Rows of very different size: equilibration handles them.
            for (double& x : a[0]) {
                x *= 1e6;
            }
            std::vector<double> b(n);
            for (double& x : b) {
                x = dist(rng);
            }
            std::vector<double> ref = reference_solve(a, b);
            Dense work = a;
            // The solver takes an array of row pointers. They point into work, so work must not be
            // resized before the call.
            std::vector<double*> rows(n);
            for (int i = 0; i < n; ++i) {
                rows[i] = work[i].data();
            }
            std::vector<double> rhs = b, x(n);
            ASSERT_EQ(og_solve_dense(rows.data(), rhs.data(), x.data(), n), 1) << n;
            for (int i = 0; i < n; ++i) {
                // The tolerance is absolute for small components and relative for large ones:
                // 1e-10 near 0, about 1e-7 for a component of 1000.
                EXPECT_NEAR(x[i], ref[i], 1e-10 * (1 + std::fabs(ref[i]))) << "n " << n << " i " << i;
            }
        }
    }
}

// Return value 0 means refused. The last two matrices are invertible on paper, but their second
// unknown would be 1 / 1e-300 = 1e300 and 1e10 / 1e-10 = 1e20, and the solver is expected to turn
// such systems down.
TEST(DenseSolve, Refusals) {
    struct Case {
        const char* name;
        Dense a;
        std::vector<double> b;
    } cases[] = {
        {"zero row", {{1, 2}, {0, 0}}, {1, 1}},
        {"singular", {{1, 2}, {2, 4}}, {1, 2}},
        {"vanishing row", {{1, 0}, {0, 1e-300}}, {1, 1}},
        {"right-hand side beyond the row's reach", {{1, 0}, {0, 1e-10}}, {1, 1e10}},
    };
    for (Case& c : cases) {
        std::vector<double*> rows = {c.a[0].data(), c.a[1].data()};
        double x[2];
        EXPECT_EQ(og_solve_dense(rows.data(), c.b.data(), x, 2), 0) << c.name;
    }
}

// A banded matrix with L sub- and U super-diagonals, as diagonal arrays and as a dense matrix.
struct Band {
    Band(std::mt19937& rng, int n, int lower, int upper) : n(n), lower(lower), upper(upper) {
        std::uniform_real_distribution<double> dist(-1, 1);
        // Each diagonal has n slots indexed by row, not by position along the diagonal. Slots
        // whose column would fall outside the matrix keep their 0.
        diagonals.assign(lower + upper + 1, std::vector<double>(n, 0.0));
        dense.assign(n, std::vector<double>(n, 0.0));
        for (int r = 0; r < n; ++r) {
            for (int c = std::max(0, r - lower); c <= std::min(n - 1, r + upper); ++c) {
                double v = dist(rng) + (r == c ? 4.0 : 0.0);
                // The index counts diagonals from the lowest one up. With lower = 1, row 2 puts
                // column 1 in diagonals[0][2], column 2 in diagonals[1][2] and column 3 in
                // diagonals[2][2].
                diagonals[lower + c - r][r] = v;
                dense[r][c] = v;
            }
        }
        // The pointers refer to this object's own arrays. A copied Band would still point into the
        // original, so pass it by reference.
        for (auto& d : diagonals) {
            pointers.push_back(d.data());
        }
    }
    int n, lower, upper;
    std::vector<std::vector<double>> diagonals;
    std::vector<double*> pointers;
    Dense dense;
};

TEST(BandSolve, MatchesTheDenseSolutionForEveryVector) {
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> dist(-5, 5);
    struct Shape {
        int n, lower, upper, k;
    } shapes[] = {{1, 0, 0, 1}, {6, 1, 1, 2}, {9, 2, 1, 3}, {10, 0, 3, 1}, {8, 3, 0, 2}, {12, 2, 2, 2}};
    // The shapes include a single equation, a purely upper band (lower = 0) and a purely lower one
    // (upper = 0). Each rhs[i] holds the k values of row i, so one system is a column c across all
    // rows.
    for (const Shape& s : shapes) {
        Band band(rng, s.n, s.lower, s.upper);
        std::vector<std::vector<double>> rhs(s.n, std::vector<double>(s.k));
        for (auto& v : rhs) {
            for (double& x : v) {
                x = dist(rng);
            }
        }
        // The solver overwrites the right-hand sides with the solution, so it works on a copy and
        // rhs stays available for the reference.
        std::vector<std::vector<double>> solution = rhs;
        std::vector<double*> pointers;
        for (auto& v : solution) {
            pointers.push_back(v.data());
        }
        // Starting from a value other than 0 proves that the solver itself reports success.
        int status = 9;
        og_solve_band(s.n, band.pointers.data(), s.lower, s.upper, pointers.data(), s.k, &status);
        ASSERT_EQ(status, 0);
        for (int c = 0; c < s.k; ++c) {
            std::vector<double> b(s.n);
            for (int i = 0; i < s.n; ++i) {
                b[i] = rhs[i][c];
            }
            std::vector<double> ref = reference_solve(band.dense, b);
            for (int i = 0; i < s.n; ++i) {
                EXPECT_NEAR(solution[i][c], ref[i], 1e-12)
                    << "n " << s.n << " L " << s.lower << " U " << s.upper;
            }
        }
    }
    // A vanishing pivot stops with status 1.
    Band band(rng, 4, 1, 1);
    // The solver sees these edits through band.pointers; band.dense is now out of date and must
    // not be used. With row 2 column 1 and row 1 column 2 also cleared, eliminating column 1
    // changes nothing in row 2, so its pivot stays exactly 0.
    band.diagonals[1][2] = 0.0;
    band.diagonals[0][2] = 0.0;  // and nothing below to rescue it: row 2 column 1 is 0
    band.diagonals[2][1] = 0.0;
    std::vector<double> v(4, 1.0);
    std::vector<double*> pointers = {&v[0], &v[1], &v[2], &v[3]};
    int status = 0;
    og_solve_band(4, band.pointers.data(), 1, 1, pointers.data(), 1, &status);
    EXPECT_EQ(status, 1);
}

// n right-hand sides of dimension dim in a chain of nodes.
struct Chain {
    // The nodes point into vectors and at each other, so neither container may be resized and a
    // Chain must not be copied. Both ends are null, for the cyclic solver too: the wrap-around
    // lives in the coefficients, not in the links.
    Chain(int n, int dim) : vectors(n, std::vector<double>(dim)), nodes(n) {
        for (int i = 0; i < n; ++i) {
            nodes[i].data = vectors[i].data();
            nodes[i].prev = i > 0 ? &nodes[i - 1] : nullptr;
            nodes[i].next = i + 1 < n ? &nodes[i + 1] : nullptr;
        }
    }
    std::vector<std::vector<double>> vectors;
    std::vector<og_result_node> nodes;
};

TEST(TridiagonalSolves, MatchDenseSolves) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> dist(-1, 1);
    for (bool cyclic : {false, true}) {
        for (int n : {1, 2, 3, 4, 5, 10, 33}) {
            // Below n = 3 the corner entries fall on places already taken: for n = 2, row 0 column
            // 1 would be both upper[0] and the corner.
            if (cyclic && n < 3) {
                continue;
            }
            const int dim = 3;
            std::vector<double> lower(n), diag(n), upper(n);
            Dense dense(n, std::vector<double>(n, 0.0));
            for (int i = 0; i < n; ++i) {
                // The diagonal lies in [2, 4) and the two neighbours add up to at most 2 in
                // magnitude, so the rows are diagonally dominant. lower[0] and upper[n - 1] are
                // random as well but stay out of the open system's dense matrix, so the open
                // solver has to ignore them.
                lower[i] = dist(rng), upper[i] = dist(rng), diag[i] = 3.0 + dist(rng);
                dense[i][i] = diag[i];
                if (i > 0) {
                    dense[i][i - 1] = lower[i];
                }
                if (i + 1 < n) {
                    dense[i][i + 1] = upper[i];
                }
            }
            if (cyclic) {
                // In the cyclic system these two coefficients wrap around: lower[0] ties the first
                // unknown to the last, upper[n - 1] the last to the first.
                dense[0][n - 1] += lower[0];
                dense[n - 1][0] += upper[n - 1];
            }
            Chain chain(n, dim);
            for (auto& v : chain.vectors) {
                for (double& x : v) {
                    x = dist(rng);
                }
            }
            // The solution replaces the node data, so the right-hand sides are saved first.
            std::vector<std::vector<double>> rhs = chain.vectors;
            int status = 0;
            int result = cyclic ? og_solve_tridiag_cyclic(n, lower.data(), diag.data(), upper.data(),
                                                          chain.nodes.data(), dim, &status)
                                : og_solve_tridiag(n, lower.data(), diag.data(), upper.data(),
                                                   chain.nodes.data(), dim, &status);
            ASSERT_EQ(result, 0);
            ASSERT_EQ(status, 0);
            // Each coordinate of the vectors is a separate system with the same matrix.
            for (int c = 0; c < dim; ++c) {
                std::vector<double> b(n);
                for (int i = 0; i < n; ++i) {
                    b[i] = rhs[i][c];
                }
                std::vector<double> ref = reference_solve(dense, b);
                for (int i = 0; i < n; ++i) {
                    EXPECT_NEAR(chain.vectors[i][c], ref[i], 1e-13) << (cyclic ? "cyclic " : "") << "n " << n;
                }
            }
        }
    }
}

TEST(TridiagonalSolves, VanishingPivotsRaiseTheirErrors) {
    int status = 0;
    Chain chain(3, 1);
    // The matrix has determinant -2, so it is invertible. The error reports the zero first pivot,
    // not a singular system; the same holds for the cyclic matrix below.
    double lower[3] = {0, 1, 1}, diag[3] = {0, 2, 2}, upper[3] = {1, 1, 0};
    EXPECT_EQ(og_solve_tridiag(3, lower, diag, upper, chain.nodes.data(), 1, &status),
              OG_ERROR_TRIDIAG_PIVOT);
    EXPECT_EQ(status, 9075);
    // Cleared so that the code checked next can only come from the cyclic call.
    status = 0;
    double clower[3] = {1, 1, 1}, cdiag[3] = {0, 2, 2}, cupper[3] = {1, 1, 1};
    EXPECT_EQ(og_solve_tridiag_cyclic(3, clower, cdiag, cupper, chain.nodes.data(), 1, &status),
              OG_ERROR_CYCLIC_PIVOT);
    EXPECT_EQ(status, 9095);
    // A chain shorter than n is refused, not run off its end.
    Chain shorter(2, 1);
    // With these diagonals the second pivot of the open system would be 1 - 1 * 1 = 0. The
    // expected -1 therefore also says that a short chain is reported ahead of a bad pivot.
    double d3[3] = {1, 1, 1};
    EXPECT_EQ(og_solve_tridiag(3, lower, d3, upper, shorter.nodes.data(), 1, &status), -1);
    EXPECT_EQ(og_solve_tridiag_cyclic(3, clower, d3, cupper, shorter.nodes.data(), 1, &status), -1);
    EXPECT_EQ(og_solve_tridiag_cyclic(2, clower, d3, cupper, shorter.nodes.data(), 1, &status), 0);
    // With n = 0 there is no node to visit, so a null chain is accepted.
    EXPECT_EQ(og_solve_tridiag(0, lower, d3, upper, nullptr, 1, &status), 0);
}

// The form is a x^2 + b x y + c y^2, and the result counts its null directions, or is -1 when the
// form is zero everywhere. For x^2 - y^2 they are y = -x and y = x, the one with the smaller y
// first.
TEST(QuadraticForms, NullDirections) {
    double d1[2], d2[2];
    const double h = std::sqrt(0.5);
    EXPECT_EQ(og_quadratic_form_null_dirs_default(1, 0, -1, d1, d2), 2);
    EXPECT_NEAR(d1[0], h, 1e-15);
    EXPECT_NEAR(d1[1], -h, 1e-15);
    EXPECT_NEAR(d2[0], h, 1e-15);
    EXPECT_NEAR(d2[1], h, 1e-15);
    // x^2 + y^2 vanishes only at the origin, so there is no direction and the outputs are cleared.
    EXPECT_EQ(og_quadratic_form_null_dirs_default(1, 0, 1, d1, d2), 0);
    EXPECT_EQ(d1[0], 0);
    EXPECT_EQ(d2[1], 0);
    EXPECT_EQ(og_quadratic_form_null_dirs_default(0, 1, 0, d1, d2), 2);
    EXPECT_EQ(d1[0], 1);
    EXPECT_EQ(d1[1], 0);
    EXPECT_EQ(d2[0], 0);
    EXPECT_EQ(d2[1], 1);
    EXPECT_EQ(og_quadratic_form_null_dirs_default(1, 0, 0, d1, d2), 1);  // x^2 = 0: the y axis
    EXPECT_EQ(d1[0], 0);
    EXPECT_EQ(d1[1], 1);
    EXPECT_EQ(og_quadratic_form_null_dirs_default(0, 0, 1, d1, d2), 1);
    EXPECT_EQ(d1[0], 1);
    EXPECT_EQ(d1[1], 0);
    EXPECT_EQ(og_quadratic_form_null_dirs_default(1, -2, 1, d1, d2), 1);  // (x - y)^2: a double direction
    // A double root moves by about the square root of a rounding error in the discriminant, hence
    // 1e-8 here against 1e-15 above.
    EXPECT_NEAR(d1[0], h, 1e-8);
    EXPECT_NEAR(d1[1], h, 1e-8);
    EXPECT_EQ(og_quadratic_form_null_dirs_default(0, 0, 0, d1, d2), -1);

    // Random forms with two real directions: both annihilate the form and are unit, x >= 0.
    std::mt19937 rng(6);
    std::uniform_real_distribution<double> dist(-1, 1);
    for (int i = 0; i < 100; ++i) {
        double a = dist(rng), b = 3 * dist(rng), c = dist(rng);
        // Skips forms with no real direction and those close to a double one, where the count of 2
        // and the tight tolerance could not be relied on.
        if (b * b - 4 * a * c < 0.1) {
            continue;
        }
        ASSERT_EQ(og_quadratic_form_null_dirs_default(a, b, c, d1, d2), 2);
        for (const double* d : {d1, d2}) {
            EXPECT_NEAR(a * d[0] * d[0] + b * d[0] * d[1] + c * d[1] * d[1], 0, 1e-14);
            EXPECT_NEAR(og_vec_length(d, 2), 1, 1e-15);
            EXPECT_GE(d[0], 0);
        }
        EXPECT_LE(d1[1], d2[1]);
    }
}

TEST(GeometricHelpers, PlaneParameters) {
    // Looks for u, v with p = q + u r + v s. Here p - q = (1, 2, 7) and u r + v s = (u + v, v, 0),
    // so v = 2 and u = -1; the 7 is perpendicular to the plane and has no effect.
    double p[3] = {2, 3, 7}, q[3] = {1, 1, 0}, r[3] = {1, 0, 0}, s[3] = {1, 1, 0}, uv[2];
    EXPECT_EQ(og_plane_params(p, q, r, s, uv), 1);
    EXPECT_DOUBLE_EQ(uv[0], -1);
    EXPECT_DOUBLE_EQ(uv[1], 2);
    double zero[3] = {0, 0, 0}, twice[3] = {2, 0, 0};
    EXPECT_EQ(og_plane_params(p, q, zero, zero, uv), 0);
    EXPECT_EQ(uv[0], 0);
    EXPECT_EQ(uv[1], 0);
    EXPECT_EQ(og_plane_params(p, q, r, twice, uv), 1);  // parallel spanning vectors: the longer one alone
    EXPECT_DOUBLE_EQ(uv[0], 0);
    // p - q has x = 1, which is half of twice.
    EXPECT_DOUBLE_EQ(uv[1], 0.5);
}

TEST(GeometricHelpers, TangentCorners) {
    // The corner is where the line from p along x meets the line through r along y. It lies ahead
    // of p but behind r: p + 2x = r - 2y = (2, 0, 0). Both outputs get it, and the result is 1.
    double p[3] = {0, 0, 0}, x[3] = {1, 0, 0}, r[3] = {2, 2, 0}, y[3] = {0, 1, 0}, c1[3], c2[3];
    EXPECT_EQ(og_tangent_corner(p, x, r, y, c1, c2), 1);
    EXPECT_DOUBLE_EQ(c1[0], 2);
    EXPECT_DOUBLE_EQ(c1[1], 0);
    EXPECT_DOUBLE_EQ(c2[1], 0);

    double lifted[3] = {2, 2, 1};  // skew: the nearest points lie one apart
    EXPECT_EQ(og_tangent_corner(p, x, lifted, y, c1, c2), 2);
    EXPECT_DOUBLE_EQ(c1[2], 0);
    EXPECT_DOUBLE_EQ(c2[2], 1);

    double ahead[3] = {5, 1, 0};  // parallel rays
    EXPECT_EQ(og_tangent_corner(p, x, ahead, x, c1, c2), 0);
    // Without a corner both outputs fall back to the midpoint of p and the other end, here (2.5,
    // 0.5, 0).
    EXPECT_DOUBLE_EQ(c1[0], 2.5);
    EXPECT_DOUBLE_EQ(c2[1], 0.5);
    double minus_x[3] = {-1, 0, 0};  // anti-parallel: no corner either
    EXPECT_EQ(og_tangent_corner(p, x, ahead, minus_x, c1, c2), 0);
    // The corner (10, 0, 0) exists, 10 from p but only 1 from the other end, and is refused as too
    // lopsided. The first case, with 2 and 2, has the balanced ratio 0.5.
    double far_right[3] = {10, 1, 0};  // a corner far from the middle (u / (u + v) = 10 / 11)
    EXPECT_EQ(og_tangent_corner(p, x, far_right, y, c1, c2), 0);

    double out[2], p2[2] = {0, 0}, x2[2] = {1, 0}, r2[2] = {2, 2}, y2[2] = {0, 1};
    EXPECT_EQ(og_tangent_corner_n(p2, x2, r2, y2, out, 2), 1);
    EXPECT_DOUBLE_EQ(out[0], 2);
    EXPECT_DOUBLE_EQ(out[1], 0);
    // The lines cross at (-2, 0), which is -2 along the first ray, so the output is the midpoint
    // (-1, 1) instead.
    double behind[2] = {-2, 2};  // the corner would lie behind the first ray
    EXPECT_EQ(og_tangent_corner_n(p2, x2, behind, y2, out, 2), 0);
    EXPECT_DOUBLE_EQ(out[0], -1);
}

}  // namespace
