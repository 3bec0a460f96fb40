// Polynomial arithmetic and real roots (power and Bernstein form) against GSL's complex solver and
// hand-made fixtures with double roots and roots at the interval ends; the bracketed finder; the
// fixed-size arrays refused beyond their degree.
#include <gtest/gtest.h>

#include <gsl/gsl_poly.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "CurveKernel/Projection/OgPoly.h"
#include "CurveKernel/Projection/OgRoots.h"
#include "KernelFixture.h"

namespace {

// Builds the monic polynomial with the given roots, coefficients in ascending powers, by
// multiplying in one factor (t - r) at a time: the old coefficients shifted up by one, minus r
// times the old ones. For {0.5, 0.5} it goes from {1} to {-0.5, 1} to {0.25, -1, 1}. A repeated
// root is listed once per multiplicity, and an empty list gives the constant 1.
std::vector<double> from_roots(const std::vector<double>& roots) {
    std::vector<double> p{1.0};
    for (double r : roots) {
        std::vector<double> q(p.size() + 1, 0.0);
        for (size_t k = 0; k < p.size(); ++k) {
            q[k + 1] += p[k];
            q[k] -= r * p[k];
        }
        p = q;
    }
    return p;
}

using finder = int (*)(const double*, int, double, int, double, int, double*);

// Calls either finder through the same signature. The degree is one less than the coefficient
// count, so p must not be empty.
std::vector<double> run(finder f, const std::vector<double>& p, double lo, int inc_lo, double hi, int inc_hi,
                        int* count = nullptr) {
    std::vector<double> out(p.size() + 2);
    int n = f(p.data(), static_cast<int>(p.size()) - 1, lo, inc_lo, hi, inc_hi, out.data());
    if (count != nullptr) {
        *count = n;
    }
    // The finders return -1 for a zero polynomial, which becomes an empty vector here. Callers
    // that must tell this from "no roots" read the raw value through count.
    out.resize(std::max(n, 0));
    return out;
}

// The inc flags say whether a root lying exactly on lo or hi counts. The expected roots are
// ascending and name a multiple root once.
struct root_case {
    const char* name;
    std::vector<double> p;
    double lo, hi;
    int inc_lo, inc_hi;
    std::vector<double> expected;
};

// Both finders must meet the same contract on every fixture: ascending order, no repeats, ends
// only on request. The sizes are asserted first, so the comparison by index stays within both
// vectors.
TEST(PolyRoots, HandMadeFixturesForBothFinders) {
    const std::vector<root_case> cases = {
        {"ends included", {-1, 0, 1}, -1, 1, 1, 1, {-1, 1}},
        {"ends excluded", {-1, 0, 1}, -1, 1, 0, 0, {}},
        {"double root once", from_roots({0.5, 0.5}), 0, 1, 1, 1, {0.5}},
        {"double root beside a simple one", from_roots({0.25, 0.25, 0.75}), 0, 1, 1, 1, {0.25, 0.75}},
        {"roots at both ends and inside", from_roots({0, 0.3, 1}), 0, 1, 1, 1, {0, 0.3, 1}},
        {"triple root", from_roots({0.4, 0.4, 0.4}), 0, 1, 1, 1, {0.4}},
        {"no real roots", {1, 0, 1}, -3, 3, 1, 1, {}},
        {"roots outside", from_roots({-2, 3}), 0, 1, 1, 1, {}},
        {"linear", {-0.5, 2}, 0, 1, 1, 1, {0.25}},
        {"quintic on a shifted interval",
         from_roots({2.1, 2.5, 2.6, 3.9, 7}),
         2,
         4,
         1,
         1,
         {2.1, 2.5, 2.6, 3.9}},
    };
    for (finder f : {&og_poly_roots, &og_poly_roots_isolated}) {
        for (const root_case& c : cases) {
            SCOPED_TRACE(c.name);
            std::vector<double> got = run(f, c.p, c.lo, c.inc_lo, c.hi, c.inc_hi);
            ASSERT_EQ(got.size(), c.expected.size());
            // Double rounding is about 2e-16 and its cube root about 6e-6, so 1e-5 leaves just
            // enough room for the triple root at 0.4.
            for (size_t i = 0; i < got.size(); ++i) {
                // A multiple root is only determined to the cube root of the rounding.
                EXPECT_NEAR(got[i], c.expected[i], 1e-5);
            }
        }
    }
}

// A polynomial that vanishes everywhere has no finite root count, so -1 keeps it apart from 0, "no
// roots". Coefficients of 1e-17 on [1, 3] already count as zero for the first finder; the second
// is given exact zeros.
TEST(PolyRoots, NumericallyZeroPolynomialReportsMinusOne) {
    const std::vector<double> tiny = {1e-17, -1e-17, 1e-17};
    int n = 0;
    run(og_poly_roots, tiny, 1, 1, 3, 1, &n);
    EXPECT_EQ(n, -1);
    run(og_poly_roots_isolated, {0, 0, 0}, 0, 1, 1, 1, &n);
    EXPECT_EQ(n, -1);
}

// Random polynomials with simple roots: the real roots GSL finds inside the interval.
TEST(PolyRoots, AgreeWithGslOnRandomPolynomials) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coef(-1.0, 1.0);
    int compared = 0;
    for (int trial = 0; trial < 400; ++trial) {
        // The degree cycles through 2 to 10.
        int d = 2 + trial % 9;
        std::vector<double> p(d + 1);
        for (double& c : p) {
            c = coef(random);
        }
        // GSL takes the coefficients in ascending order together with their number, d + 1, and
        // writes each root as a pair of real and imaginary part, hence 2 * d values.
        std::vector<double> z(2 * d);
        gsl_poly_complex_workspace* w = gsl_poly_complex_workspace_alloc(d + 1);
        ASSERT_EQ(gsl_poly_complex_solve(p.data(), d + 1, w, z.data()), 0);
        gsl_poly_complex_workspace_free(w);
        std::vector<double> real;
        bool ambiguous = false;
        for (int i = 0; i < d; ++i) {
            // An imaginary part below 1e-9 is taken as rounding on a real root. From there up to
            // 1e-3 a slight change of the coefficients could turn the pair into two real roots, so
            // the whole trial is dropped.
            double re = z[2 * i], im = z[2 * i + 1];
            bool inside = re > -1.0 && re < 1.0;
            if (std::fabs(im) < 1e-9 && inside) {
                real.push_back(re);
            }
            // Near-real pairs, roots near the ends or near each other make the count ill-posed.
            ambiguous |= (std::fabs(im) >= 1e-9 && std::fabs(im) < 1e-3 && inside) ||
                         std::fabs(std::fabs(re) - 1) < 1e-6;
        }
        std::sort(real.begin(), real.end());
        // Only neighbours need comparing because the roots have just been sorted. The finders are
        // compared with this list by index, which relies on the same order.
        for (size_t i = 1; i < real.size(); ++i) {
            ambiguous |= real[i] - real[i - 1] < 1e-4;
        }
        if (ambiguous) {
            continue;
        }
        ++compared;
        for (finder f : {&og_poly_roots, &og_poly_roots_isolated}) {
            std::vector<double> got = run(f, p, -1, 1, 1, 1);
            ASSERT_EQ(got.size(), real.size()) << "trial " << trial;
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_NEAR(got[i], real[i], 1e-9) << "trial " << trial;
            }
        }
    }
    // Guards the skipping above: if the filter threw out too many of the 400 trials, the agreement
    // would prove little.
    EXPECT_GT(compared, 300);
}

TEST(PolyRoots, RootNearAndDegreeLimit) {
    std::vector<double> p = from_roots({0.3, 0.8});
    // The root at 0.3 is recognised, but a parameter 5e-10 away is not, so the query's tolerance
    // is tighter than that.
    EXPECT_EQ(og_poly_has_root_near(p.data(), 2, 0.3), 1);
    EXPECT_EQ(og_poly_has_root_near(p.data(), 2, 0.3 + 5e-10), 0);
    // Beyond the 34 local roots the query refuses instead of overrunning.
    std::vector<double> high(41, 0.0);
    // The polynomial is t - 0.3 padded with zero leading coefficients, so it has the root 0.3
    // whatever degree is passed. The 0 for degree 40 therefore means refusal, not absence, while
    // at degree 32 the root is found.
    high[0] = -0.3;
    high[1] = 1.0;
    EXPECT_EQ(og_poly_has_root_near(high.data(), 40, 0.3), 0);
    EXPECT_EQ(og_poly_has_root_near(high.data(), 32, 0.3), 1);
    // The bracket must hold a sign change: p(0) = 0.24 and p(0.5) = -0.06, with the other root,
    // 0.8, outside.
    EXPECT_NEAR(og_poly_root_bracketed(p.data(), 2, 0.0, 0.5), 0.3, 1e-15);
}

// Each operation returns the degree of its result and writes the coefficients in ascending order;
// -1 stands for the zero polynomial. The product here is -1 - t - t^2 + 3t^3.
TEST(PolyArithmetic, DegreesAndValues) {
    const double p[] = {1, 2, 3};  // 1 + 2t + 3t^2
    const double q[] = {-1, 1};
    double r[8] = {};
    EXPECT_EQ(og_poly_add(p, 2, q, 1, r), 2);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[2], 3);
    EXPECT_EQ(og_poly_sub(q, 1, p, 2, r), 2);
    EXPECT_EQ(r[2], -3);
    EXPECT_EQ(r[1], -1);
    EXPECT_EQ(og_poly_mul(p, 2, q, 1, r), 3);
    for (double t : {-1.5, 0.0, 0.7, 2.0}) {
        EXPECT_DOUBLE_EQ(og_poly_eval(r, 3, t), og_poly_eval(p, 2, t) * og_poly_eval(q, 1, t));
    }
    // A factor of degree -1 makes the product zero as well, and the derivative of a constant is
    // reported in the same way.
    EXPECT_EQ(og_poly_mul(p, 2, q, -1, r), -1);
    EXPECT_EQ(og_poly_deriv(p, 2, r), 1);
    EXPECT_EQ(r[0], 2);
    EXPECT_EQ(r[1], 6);
    EXPECT_EQ(og_poly_deriv(p, 0, r), -1);
    // The marker 42 shows that scaling by zero reports -1 without writing any coefficient, so a
    // caller must go by the returned degree and not read the output.
    r[0] = 42;
    EXPECT_EQ(og_poly_scale(0.0, p, 2, r), -1);
    EXPECT_EQ(r[0], 42);
    EXPECT_EQ(og_poly_scale(2.0, p, 2, r), 2);
    EXPECT_EQ(r[2], 6);
}

// The arguments are the coefficients of t^2, t and 1. The result is -1 when all are zero,
// otherwise the number of distinct roots, written in ascending order. A zero leading coefficient
// falls back to the linear case: 2t - 1 gives 0.5.
TEST(PolyArithmetic, QuadraticRoots) {
    double r[2] = {};
    EXPECT_EQ(og_quadratic_roots(0, 0, 0, r), -1);
    EXPECT_EQ(og_quadratic_roots(0, 0, 1, r), 0);
    EXPECT_EQ(og_quadratic_roots(0, 2, -1, r), 1);
    EXPECT_EQ(r[0], 0.5);
    ASSERT_EQ(og_quadratic_roots(1, -3, 2, r), 2);
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[1], 2);
    EXPECT_EQ(og_quadratic_roots(1, 0, 1, r), 0);
    ASSERT_EQ(og_quadratic_roots(1, -2, 1, r), 1);
    EXPECT_EQ(r[0], 1);
    // Roots 1e-8 and 1e8: the textbook formula loses every digit of the small one to cancellation.
    ASSERT_EQ(og_quadratic_roots(1, -(1e8 + 1e-8), 1, r), 2);
    // The tolerances are relative, 1e-14 of each root. An absolute bound suited to the large root
    // would let a completely wrong small one pass.
    EXPECT_NEAR(r[0], 1e-8, 1e-8 * 1e-14);
    EXPECT_NEAR(r[1], 1e8, 1e8 * 1e-14);
    EXPECT_EQ(og_sign_tol(0.5, 1), 0);
    EXPECT_EQ(og_sign_tol(-2, 1), -1);
    // The sum of magnitudes, 1e-21, is too small to divide by, so the call returns 1 and leaves
    // the output at its marker value 7.
    double out[2] = {7, 7};
    const double zero[2] = {0, 1e-21};
    EXPECT_EQ(og_normalize_l1(zero, 2, out), 1);
    EXPECT_EQ(out[0], 7);
}

using PowerSpline = KernelTest;

// The polynomial helpers over a one-span power-form spline: its derivative and the dot product.
TEST_F(PowerSpline, DerivativeAndDotProduct) {
    // In power form node k holds the coefficient of t^k, so the curve is x = 1 + 2t + t^3, y = t -
    // t^2 + 2t^3.
    og_spline* s = og_spline_new_knots(2, nullptr, nullptr, OG_POWER01, 3, 1, 0, 0, 1);
    const double coeff[4][2] = {{1, 0}, {2, 1}, {0, -1}, {1, 2}};
    int k = 0;
    for (og_snode* p = s->node0; p != nullptr; p = p->next, ++k) {
        p->Pw[0] = coeff[k][0];
        p->Pw[1] = coeff[k][1];
    }
    og_spline* d = og_spline_power_deriv(s, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m, 2);
    EXPECT_EQ(d->node0->next->next->Pw[0], 3.0);
    EXPECT_EQ(d->node0->next->Pw[1], -2.0);
    // Degree 3 times degree 2 gives degree 5, so the six coefficients fill this array exactly.
    double dot[6];
    int deg = 0;
    ASSERT_EQ(og_spline_power_dot(s, d, dot, &deg, 2), 0);
    EXPECT_EQ(deg, 5);
    for (double t : {0.0, 0.3, 1.0}) {
        double x = 1 + 2 * t + t * t * t, y = t - t * t + 2 * t * t * t;
        double dx = 2 + 3 * t * t, dy = 1 - 2 * t + 6 * t * t;
        EXPECT_NEAR(og_poly_eval(dot, deg, t), x * dx + y * dy, 1e-12);
    }
    // The spline is not rational, so its weight is the constant polynomial 1 of degree 0.
    double w[4];
    ASSERT_EQ(og_spline_power_weight_poly(s, w, &deg), 0);
    EXPECT_EQ(deg, 0);
    EXPECT_EQ(w[0], 1.0);
    EXPECT_EQ(og_spline_power_deriv(nullptr, nullptr), nullptr);
    og_free(&d);
    og_free(&s);
}

double cos_minus_x(double x, void*) {
    return std::cos(x) - x;
}

TEST(RootFinding, ZeroinAndRefine) {
    // The caller supplies the function values at both ends, 1 and about -0.46, whose opposite
    // signs bracket the root. Zero tolerance asks for the full precision of a double.
    double r = og_zeroin(0, 1, cos_minus_x(0, nullptr), cos_minus_x(1, nullptr), 0, cos_minus_x, nullptr);
    EXPECT_NEAR(r, 0.7390851332151607, 1e-15);
    // A bracket end whose value is below eps is returned as it is.
    EXPECT_EQ(og_root_refine(0.7390851332151607, 2, 0, cos_minus_x, nullptr), 0.7390851332151607);
    std::vector<double> p = from_roots({0.5});
    // The root lies exactly on the upper end of the bracket and must come back exactly.
    EXPECT_EQ(og_poly_root_bracketed(p.data(), 1, 0.0, 0.5), 0.5);
}

TEST(RootFinding, BernsteinRoots) {
    // Coefficients refer to the local parameter s in [0, 1], while roots are returned on the given
    // interval: 1 - 2s on [0, 2] has s = 0.5 and so the root 1.
    double roots[40];
    const double falling[] = {1, -1};
    ASSERT_EQ(og_bernstein_roots(falling, 1, 0, 0, 2, 0, roots), 1);
    EXPECT_DOUBLE_EQ(roots[0], 1);
    const double touching[] = {0, 1, 1};
    ASSERT_EQ(og_bernstein_roots(touching, 2, 0, 1, 1, 0, roots), 1);
    EXPECT_EQ(roots[0], 0);
    EXPECT_EQ(og_bernstein_roots(touching, 2, 0, 0, 1, 0, roots), 0);
    // The curve touches zero without changing sign, so a finder looking only for sign changes
    // would miss this root.
    const double square[] = {1, -1, 1};  // (1 - 2s)^2
    ASSERT_EQ(og_bernstein_roots(square, 2, 0, 1, 1, 1, roots), 1);
    EXPECT_DOUBLE_EQ(roots[0], 0.5);
    // This is 3s(1 - s)(3s - 1): both ends are roots, and s = 1/3 maps to 1 + 2/3 on [1, 3].
    const double ends[] = {0, -1, 2, 0};
    ASSERT_EQ(og_bernstein_roots(ends, 3, 1, 1, 3, 1, roots), 3);
    EXPECT_EQ(roots[0], 1);
    EXPECT_EQ(roots[2], 3);
    EXPECT_NEAR(og_bernstein_eval(ends, 1, 3, 3, roots[1]), 0.0, 1e-15);
    double diff[3];
    og_bernstein_differences(ends, 3, diff);
    // These are plain differences of neighbours, -1, 3, -2, without the factor 3 that the
    // derivative would carry.
    EXPECT_EQ(diff[1], 3);
    // Degrees beyond the de Casteljau copy are refused.
    std::vector<double> high(41, 1.0);
    EXPECT_TRUE(std::isnan(og_bernstein_eval(high.data(), 0, 1, 40, 0.5)));
    EXPECT_EQ(og_bernstein_roots(high.data(), 40, 0, 1, 1, 1, roots), 0);
}

// Bernstein coefficients of random products of linear factors: the roots inside [0, 1] come back.
TEST(RootFinding, BernsteinAgreesWithPowerRoots) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> where(-0.5, 1.5);
    for (int trial = 0; trial < 200; ++trial) {
        int d = 1 + trial % 7;
        std::vector<double> r(d);
        for (double& x : r) {
            x = where(random);
        }
        std::sort(r.begin(), r.end());
        bool separated = true;
        for (int i = 0; i < d; ++i) {
            // Roots within 1e-3 of an end or of each other are skipped, since rounding in the
            // coefficients could change their count.
            separated &=
                std::fabs(r[i]) > 1e-3 && std::fabs(r[i] - 1) > 1e-3 && (i == 0 || r[i] - r[i - 1] > 1e-3);
        }
        if (!separated) {
            continue;
        }
        // Bernstein coefficients of prod (s - r_i) by blossoming: average of the factors over subsets.
        std::vector<double> b(d + 1, 0.0);
        for (int i = 0; i <= d; ++i) {
            // Coefficient i is the blossom at (1 x i, 0 x (d - i)), averaged over the placements.
            std::vector<int> pick(d, 0);
            std::fill(pick.begin(), pick.begin() + i, 1);
            // next_permutation visits every distinct arrangement only when it starts from
            // ascending order, so the ones must be moved behind the zeros.
            std::sort(pick.begin(), pick.end());
            int placements = 0;
            do {
                double v = 1.0;
                // For roots 0.25 and 0.75 and i = 1 the placements (0, 1) and (1, 0) give -0.0625
                // and -0.5625, so the coefficient is their mean, -0.3125.
                for (int k = 0; k < d; ++k) {
                    v *= pick[k] - r[k];
                }
                b[i] += v;
                ++placements;
            } while (std::next_permutation(pick.begin(), pick.end()));
            b[i] /= placements;
        }
        double roots[12];
        int n = og_bernstein_roots(b.data(), d, 0, 0, 1, 0, roots);
        std::vector<double> inside;
        // r is sorted, so the kept roots are ascending like the finder's output.
        for (double x : r) {
            if (x > 0 && x < 1) {
                inside.push_back(x);
            }
        }
        ASSERT_EQ(n, static_cast<int>(inside.size())) << "trial " << trial;
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(roots[i], inside[i], 1e-10);
        }
    }
}

}  // namespace
