// B-spline basis functions against Eigen's spline module, and their defining properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <unsupported/Eigen/Splines>

#include "CurveKernel/Spline/OgBasis.h"
#include "CurveKernel/Objects/OgConstants.h"

namespace {

// A clamped knot vector of degree p with random interior knots, a few of them repeated.
std::vector<double> random_knots(int p, int interior, std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> inner;
    for (int i = 0; i < interior; ++i) {
        inner.push_back(unit(random));
        // The draw comes before the degree test, so the random sequence advances equally for each
        // degree. Degree one gets no deliberate repeats, since a double knot there would make the
        // basis discontinuous.
        if (random() % 4 == 0 && p > 1) {
            inner.push_back(inner.back());
        }
    }
    std::sort(inner.begin(), inner.end());
    std::vector<double> knots(p + 1, 0.0);
    knots.insert(knots.end(), inner.begin(), inner.end());
    knots.insert(knots.end(), p + 1, 1.0);
    return knots;
}

// A table of derivative rows in the pointer-per-row form the basis functions take; row j holds the
// j-th derivatives of the p + 1 functions. The pointers lead into this object's own data, so a
// copy would still point at the source.
struct Rows {
    explicit Rows(int d, int p) : data((d + 1) * (p + 1)), rows(d + 1) {
        for (int j = 0; j <= d; ++j) {
            rows[j] = &data[j * (p + 1)];
        }
    }
    std::vector<double> data;
    std::vector<double*> rows;
};

TEST(Basis, AgreesWithEigenForDegreesOneToSeven) {
    og_init_constants();
    // The fixed seed repeats the same knots and parameters on each run with the same library.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int p = 1; p <= 7; ++p) {
        std::vector<double> knots = random_knots(p, 6, random);
        Eigen::Array<double, 1, Eigen::Dynamic> eigen_knots(knots.size());
        for (size_t i = 0; i < knots.size(); ++i) {
            eigen_knots(static_cast<Eigen::Index>(i)) = knots[i];
        }
        // Visits just the spans inside the domain: with p = 2 and 12 knots, i runs from 2 to 8.
        for (size_t i = p; i + 1 < knots.size() - p; ++i) {
            // An empty span has no interior to sample, and its length is a divisor in the
            // tolerance below.
            if (knots[i] == knots[i + 1]) {
                continue;
            }
            for (int sample = 0; sample < 5; ++sample) {
                // The first sample sits exactly on the left knot, which tests the values taken
                // from the right there.
                double x = sample == 0 ? knots[i] : knots[i] + unit(random) * (knots[i + 1] - knots[i]);
                // One order beyond the degree is requested, because that row has to be exactly
                // zero.
                int d = p + 1;
                Rows ours(d, p);
                og_basis_derivs(&knots[i], p, x, ours.rows.data(), d);
                auto reference = Eigen::Spline<double, 1>::BasisFunctionDerivatives(x, p, p, eigen_knots);
                double sum = 0.0;
                for (int k = 0; k <= p; ++k) {
                    sum += ours.rows[0][k];
                    EXPECT_GE(ours.rows[0][k], -1e-15);
                    EXPECT_EQ(ours.rows[d][k], 0.0);
                    for (int j = 0; j <= p; ++j) {
                        // A j-th derivative grows like the span length to the power -j, so the
                        // tolerance follows it: a span of 0.01 at order 2 allows about 1e-8.
                        double scale = std::pow(1.0 / (knots[i + 1] - knots[i]), j);
                        EXPECT_NEAR(ours.rows[j][k], reference(j, k), 1e-12 * (1.0 + scale))
                            << "p " << p << " span " << i << " x " << x << " order " << j;
                    }
                }
                EXPECT_NEAR(sum, 1.0, 1e-14);
                // The functions sum to one everywhere, so their derivatives must cancel. Rounding
                // in that sum grows with its largest term, hence the scaled bound.
                for (int j = 1; j <= p; ++j) {
                    double derivative_sum = 0.0, largest = 0.0;
                    for (int k = 0; k <= p; ++k) {
                        derivative_sum += ours.rows[j][k];
                        largest = std::max(largest, std::fabs(ours.rows[j][k]));
                    }
                    EXPECT_NEAR(derivative_sum, 0.0, 1e-13 * (1.0 + largest)) << p << " " << j;
                }
                // Holds p + 1 values, so 8 is just enough for degree 7.
                double row[8];
                og_basis_deriv(&knots[i], p, x, row, 1);
                for (int k = 0; k <= p; ++k) {
                    EXPECT_NEAR(row[k], ours.rows[1][k], 1e-12);
                }
            }
        }
    }
}

TEST(Basis, DegreeZeroAndRationalWithEqualWeights) {
    og_init_constants();
    const double U0[2] = {0.0, 1.0};
    Rows zero(2, 0);
    og_basis_derivs(U0, 0, 0.3, zero.rows.data(), 2);
    EXPECT_EQ(zero.rows[0][0], 1.0);
    EXPECT_EQ(zero.rows[1][0], 0.0);
    EXPECT_EQ(zero.rows[2][0], 0.0);

    const double knots[] = {0, 0, 0, 1, 2, 3, 3, 3};
    const double* U = &knots[3];  // span [1, 2]
    Rows N(3, 2), R(3, 2);
    og_basis_derivs(U, 2, 1.4, N.rows.data(), 3);
    // A common weight cancels from numerator and denominator, leaving the plain basis.
    const double equal[3] = {2.5, 2.5, 2.5};
    og_rational_basis_derivs(2, N.rows.data(), 3, equal, R.rows.data());
    for (int j = 0; j <= 3; ++j) {
        for (int k = 0; k <= 2; ++k) {
            EXPECT_NEAR(R.rows[j][k], N.rows[j][k], 1e-14);
        }
    }
    // Unequal weights: against differences of the rational functions themselves.
    const double w[3] = {1.0, 0.5, 2.0};
    og_rational_basis_derivs(2, N.rows.data(), 3, w, R.rows.data());
    auto rational = [&](double x, int k) {
        Rows v(0, 2);
        og_basis_derivs(U, 2, x, v.rows.data(), 0);
        double W = w[0] * v.rows[0][0] + w[1] * v.rows[0][1] + w[2] * v.rows[0][2];
        return w[k] * v.rows[0][k] / W;
    };
    // Both 1.4 - h and 1.4 + h stay inside [1, 2], so U remains the right span.
    const double h = 1e-5;
    for (int k = 0; k <= 2; ++k) {
        EXPECT_NEAR(R.rows[0][k], rational(1.4, k), 1e-14);
        EXPECT_NEAR(R.rows[1][k], (rational(1.4 + h, k) - rational(1.4 - h, k)) / (2 * h), 1e-8);
    }
    // Coefficients are derivatives, each divided by its factorial: at 2 the terms are 1 + 2 + 4 +
    // 8 = 15.
    const double c[4] = {1, 1, 2, 6};  // 1 + x + x^2 + x^3
    EXPECT_DOUBLE_EQ(og_taylor_eval(2.0, c, 3), 15.0);
    EXPECT_DOUBLE_EQ(og_taylor_eval(2.0, c, 0), 1.0);
}

}  // namespace
