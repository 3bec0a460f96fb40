// Kernel constants, binomial coefficients and the vector and scalar primitives.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Math/OgVector.h"

namespace {

// Fixture for the vector and scalar functions. The constants are set up before every test, so no
// test depends on another having run first.
class Vectors : public ::testing::Test {
protected:
    void SetUp() override { og_init_constants(); }
};

TEST_F(Vectors, ConstantsHoldTheirStoredValues) {
    // The stored values are tied to each other: this one is the square of OG_EPS, and OG_ROOT_EPS
    // is its square root.
    EXPECT_EQ(OG_ZERO_LENGTH2, 4.930380657631324e-32);
    EXPECT_EQ(OG_EPS, 2.220446049250313e-16);
    EXPECT_EQ(OG_TEN_EPS, 2.220446049250313e-15);
    EXPECT_EQ(OG_ROOT_EPS, 1.4901161193847656e-8);
    EXPECT_EQ(og_point_tol, 1e-6);
    EXPECT_EQ(og_point_tol2, 1e-12);
    EXPECT_EQ(og_ten_point_tol, 9.999999999999999e-6);
    // The angle tolerance is half a degree, converted to radians before the sine is taken.
    EXPECT_DOUBLE_EQ(og_sin_angle_tol, std::sin(0.5 * std::numbers::pi / 180.0));
    EXPECT_DOUBLE_EQ(og_sin2_angle_tol, og_sin_angle_tol * og_sin_angle_tol);
    EXPECT_DOUBLE_EQ(og_cos_angle_tol * og_cos_angle_tol + og_sin2_angle_tol, 1.0);
}

TEST_F(Vectors, BinomialTableAndRecursionAgree) {
    const double* const* rows = og_binomial_table();
    for (int n = 0; n < 66; ++n) {
        double row_sum = 0.0;
        for (int k = 0; k <= n; ++k) {
            row_sum += rows[n][k];
            // The recursion is compared with the table only below row 60; the remaining rows are
            // covered by their sums.
            if (n < 60) {
                ASSERT_EQ(og_binomial(n, k), rows[n][k]) << n << " " << k;
            }
        }
        // Row n of the binomial coefficients adds up to 2 to the power n. The comparison allows a
        // few units of rounding, because the large entries of the last rows exceed what a double
        // holds exactly.
        EXPECT_DOUBLE_EQ(row_sum, std::ldexp(1.0, n));
    }
    EXPECT_EQ(og_binomial(52, 26), 495918532948104.0);
    // An index below 0 or above n gives 0 and must not read outside the table.
    EXPECT_EQ(og_binomial(5, -1), 0);
    EXPECT_EQ(og_binomial(5, 6), 0);
    EXPECT_EQ(og_binomial(7, 5), 21);
}

TEST_F(Vectors, ElementWiseFamilyAllowsOutputOverInput) {
    double a[4] = {1, 2, 3, 4}, b[4] = {4, 3, 2, 1}, c[4] = {1, 1, 1, 1}, d[4] = {0, 1, 0, 1}, out[4];
    // Compares as many elements as the list holds, so a short list would leave the rest of the
    // output unchecked.
    auto expect = [&](const double* got, std::initializer_list<double> want) {
        int i = 0;
        for (double w : want) {
            EXPECT_DOUBLE_EQ(got[i], w) << "element " << i;
            ++i;
        }
    };
    // The first element is 1*1 + 2*4 + 3*1 + 4*0 = 12.
    og_vec_combine4(1, a, 2, b, 3, c, 4, d, out, 4);
    expect(out, {12, 15, 10, 13});
    og_vec_lerp(a, 0.25, b, out, 4);
    expect(out, {1.75, 2.25, 2.75, 3.25});
    // The last vector is subtracted without a factor: 2*1 - 1*4 - 1 = -3.
    og_vec_combine2_minus(2, a, -1, b, c, out, 4);
    expect(out, {-3, 0, 3, 6});
    og_vec_add2_scaled(a, 2, b, 3, d, out, 4);
    expect(out, {9, 11, 7, 9});
    og_vec_mul_scaled(0.5, a, b, out, 4);
    expect(out, {2, 3, 3, 2});
    og_vec_scale_sub(2, a, b, out, 4);
    expect(out, {-2, 1, 4, 7});

    double q[4] = {1, 2, 3, 4};
    // Each element has to be read from both inputs before it is written: 1 + 2*1 = 3. The calls
    // that follow build on the changed q, so their order matters.
    og_vec_add_scaled(q, 2, q, q, 4);  // output over both inputs
    expect(q, {3, 6, 9, 12});
    og_vec_sub_scaled_in_place(1, a, q, 4);
    expect(q, {2, 4, 6, 8});
    og_vec_mid(q, a, q, 4);
    expect(q, {1.5, 3, 4.5, 6});
    og_vec_swap(q, out, 4);
    expect(out, {1.5, 3, 4.5, 6});

    double tiny[3] = {1e-17, -3, -1e-16};
    // Entries of about 1e-16 and below become exactly 0, whatever their sign, while -3 is kept.
    og_vec_clean(tiny, tiny, 3);
    expect(tiny, {0, -3, 0});
    double z = 0.0;
    og_vec_negate(&z, &z, 1);
    // Negating 0.0 gives -0.0, which compares equal to 0.0, so only the sign bit shows the
    // difference.
    EXPECT_TRUE(std::signbit(z));

    og_vec_fill(out, 7, 0);  // n <= 0 does nothing
    EXPECT_EQ(out[0], 1.5);
}

TEST_F(Vectors, ReductionsAndTests) {
    double a[5] = {3, -4, 0, 0, 12}, b[5] = {0, 0, 0, 0, 0};
    for (int n : {2, 3, 4, 5}) {
        // The first four entries give 9 + 16 = 25, and the fifth adds 144.
        double expected = n == 5 ? 169 : 25;
        EXPECT_DOUBLE_EQ(og_vec_length2(a, n), expected) << n;
        EXPECT_DOUBLE_EQ(og_vec_dist2(a, b, n), expected) << n;
    }
    EXPECT_DOUBLE_EQ(og_vec_length(a, 2), 5);
    EXPECT_DOUBLE_EQ(og_vec_norm_l1(a, 5), 19);
    EXPECT_DOUBLE_EQ(og_vec_sum(a, 5), 11);
    EXPECT_DOUBLE_EQ(og_vec_dist_l1(a, b, 5), 19);
    EXPECT_EQ(og_vec_dot(a, a, 0), 0);
    double dup[4] = {1, 5, 5, -2};
    // Of the two equal maxima the first index is returned. An empty vector has no index and gives
    // -1.
    EXPECT_EQ(og_vec_argmax(dup, 4), 1);
    EXPECT_EQ(og_vec_argmin(dup, 4), 3);
    EXPECT_EQ(og_vec_argmax(dup, 0), -1);
    double p[3] = {1, 1, 5}, q0[3] = {0, 0, 2}, up[3] = {0, 0, 1};
    // The difference is taken first, then the dot product: (1, 1, 3) with (0, 0, 1) gives 3.
    EXPECT_DOUBLE_EQ(og_vec_dot_diff(p, q0, up, 3), 3);

    double x[2] = {1, 0}, y[2] = {0, 2}, tiny[2] = {1e-16, 0}, back[2] = {-1, 0};
    EXPECT_DOUBLE_EQ(og_vec_angle(x, y, 2), std::numbers::pi / 2);
    // A vector too short to have a direction gives the angle 0, not NaN.
    EXPECT_EQ(og_vec_angle(x, tiny, 2), 0);
    EXPECT_EQ(og_vec_angle(x, back, 2), std::numbers::pi);
    EXPECT_EQ(og_vec_angle(x, x, 2), 0);

    // A power of two makes 2 + gap exact, so the distance is exactly gap and the test at the limit
    // does not depend on rounding. The limit itself counts as within.
    const double gap = std::ldexp(1.0, -20);
    double u[2] = {1, 2}, v[2] = {1, 2 + gap};
    EXPECT_EQ(og_points_within(u, v, gap * 0.99, 2), 0);
    EXPECT_EQ(og_points_within(u, v, gap, 2), 1);
    EXPECT_EQ(og_points_within2(u, v, gap * gap * 0.99, 2), 0);
    EXPECT_EQ(og_points_within_l1(u, v, gap, 2), 1);
    EXPECT_EQ(og_vec_within(a, 5, 2), 1);
    EXPECT_EQ(og_vec_within2(a, 24.9, 2), 0);
    EXPECT_EQ(og_vec_within_l1(a, 7, 2), 1);
    double nan[1] = {NAN};
    // NaN differs even from itself, so a vector holding one is not equal to its own copy.
    EXPECT_EQ(og_vec_equal(nan, nan, 1), 0);
    EXPECT_EQ(og_vec_equal(u, u, 2), 1);
    double big[2] = {1e8, 1e8}, big2[2] = {1e8, 1e8 + 1e-9};
    EXPECT_EQ(og_vec_equal_rel(big, big2, 2), 1);
    EXPECT_EQ(og_vec_equal_rel(u, v, 2), 0);
    // A matrix is passed as an array of row pointers. The two share their first row and differ
    // only in the second.
    const double* rows1[2] = {u, x};
    const double* rows2[2] = {u, back};
    EXPECT_EQ(og_mat_equal(rows1, rows1, 2, 2), 1);
    EXPECT_EQ(og_mat_equal(rows1, rows2, 2, 2), 0);
    // The tolerance widens the range 0 to 1 to -0.05 to 1.05, which takes in 1.04 and leaves out
    // -0.06.
    EXPECT_EQ(og_in_range_tol(1.04, 1, 0, 0.05), 1);
    EXPECT_EQ(og_in_range_tol(-0.06, 1, 0, 0.05), 0);
}

TEST_F(Vectors, EqualDigits) {
    // The difference is measured relative to the first value, so the order matters when one is 0:
    // from 0 to 1e-4 passes as an absolute difference for k = 3, while 1e-4 to 0 is a change of
    // the full value. For k of 0 or less a tight limit applies, between 1e-15 and 1e-14.
    struct Case {
        double a, b;
        int k, expected;
    } cases[] = {
        {1.0, 1.0, 3, 1},  {1.0, 1.0005, 3, 1}, {1.0, 1.002, 3, 0},       {-2.0, -2.0 * (1 + 1e-6), 5, 1},
        {0.0, 1e-4, 3, 1}, {1e-4, 0.0, 5, 0},   {1.0, 1.0 + 1e-15, 0, 1}, {1.0, 1.0 + 1e-14, -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(og_equal_digits(c.a, c.b, c.k), c.expected) << c.a << " " << c.b << " " << c.k;
    }
}

TEST_F(Vectors, NormalisationZeroRules) {
    double tiny[3] = {1e-17, 0, 0};
    EXPECT_EQ(og_vec_normalize(tiny, 3), 0);
    // The entry that was too small is replaced by 0 and not left at 1e-17.
    EXPECT_EQ(tiny[0], 0);
    double v[2] = {3, 4};
    EXPECT_EQ(og_vec_normalize(v, 2), 1);
    EXPECT_DOUBLE_EQ(v[0], 0.6);
    EXPECT_DOUBLE_EQ(v[1], 0.8);

    double zero[3] = {0, 0, 0}, out[3];
    int status = 7;
    // A zero vector has no direction, so the last axis is put out instead, and the status -1 tells
    // the caller.
    og_vec_normalize_or_axis(zero, out, 3, &status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 1);
    double w[3] = {0, 2, 0};
    og_vec_normalize_or_axis(w, w, 3, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(w[1], 1);

    double small[2] = {1e-3, 0};
    // Below the minimum length the vector is copied without scaling and 0 is returned. The same
    // vector passes when the minimum drops to 1e-4.
    EXPECT_EQ(og_vec_normalize_min(small, out, 2, 1e-2), 0);
    EXPECT_EQ(out[0], 1e-3);
    EXPECT_EQ(og_vec_normalize_min(small, out, 2, 1e-4), 1);
    EXPECT_EQ(out[0], 1);

    double mixed[3] = {1, -2, 1};
    status = 0;
    // Divides by the sum of the absolute values, 1 + 2 + 1 = 4, so -2 becomes -0.5. The plain sum
    // would be 0.
    og_vec_normalize_sum(mixed, out, 3, &status);
    EXPECT_DOUBLE_EQ(out[1], -0.5);
    EXPECT_EQ(status, 0);
    out[0] = 42;
    og_vec_normalize_sum(zero, out, 3, &status);  // raises 7122 and leaves out alone
    EXPECT_EQ(status, 7122);
    EXPECT_EQ(out[0], 42);
}

TEST_F(Vectors, CrossProductsAndFrames) {
    // The results are 1 and 2 for a zero first or second vector, 3 for both, 4 for parallel
    // vectors and 0 for a usable product. The last case shows that almost opposite directions
    // count as parallel.
    struct Case {
        double a[3], b[3];
        int expected;
    } cases[] = {
        {{1, 0, 0}, {2, 0, 0}, 4}, {{0, 0, 0}, {1, 0, 0}, 1}, {{1, 0, 0}, {0, 0, 0}, 2},
        {{0, 0, 0}, {0, 0, 0}, 3}, {{1, 0, 0}, {0, 1, 0}, 0}, {{1, 0, 0}, {-3, 1e-9, 0}, 4},
    };
    for (const Case& c : cases) {
        double out[3];
        EXPECT_EQ(og_vec_cross_classified(c.a, c.b, out), c.expected);
    }

    double a2[2] = {1, 2}, b2[2] = {3, 4};
    EXPECT_EQ(og_cross2(a2, b2), -2);
    double e1[3] = {1, 0, 0}, e2[3] = {0, 1, 0}, e3[3] = {0, 0, 1};
    EXPECT_EQ(og_det3(e1, e2, e3), 1);
    // For dimension 2 the first vector plays no part, and the result is that of og_cross2: 1*4 -
    // 2*3 = -2.
    EXPECT_EQ(og_det(e1, a2, b2, 2), -2);
    EXPECT_EQ(og_cross_length(e1, e2), 1);
    double n2[2];
    // In the plane the normal is the direction turned by a quarter to the left, (1, 2) to (-2, 1);
    // the flag 1 reverses it. In space the first vector is used as well, and the flag turns e1 x
    // e2 into (0, 0, -1).
    og_vec_normal(nullptr, 0, a2, n2, 2);
    EXPECT_EQ(n2[0], -2);
    EXPECT_EQ(n2[1], 1);
    og_vec_normal(nullptr, 1, a2, n2, 2);
    EXPECT_EQ(n2[0], 2);
    EXPECT_EQ(n2[1], -1);
    double n3[3];
    og_vec_normal(e1, 1, e2, n3, 3);
    EXPECT_EQ(n3[2], -1);

    // The stated frames, then random directions: orthonormal and right-handed (w1 x w2 = u).
    double u[3], w1[3], w2[3];
    double z5[3] = {0, 0, 5};
    ASSERT_EQ(og_vec_frame(z5, u, w1, w2), 1);
    EXPECT_EQ(u[2], 1);
    EXPECT_EQ(w1[0], 1);
    EXPECT_EQ(w1[1], 0);
    EXPECT_EQ(w2[1], 1);
    double diag[3] = {1, 1, 0};
    og_vec_frame(diag, u, w1, w2);
    EXPECT_EQ(w1[2], 0);  // k = 0, m = 1: w1 lies in the x-y plane
    EXPECT_DOUBLE_EQ(w1[0], -std::sqrt(0.5));
    EXPECT_EQ(og_vec_frame(n3 /*(0,0,-1)*/, u, w1, w2), 1);
    double zero[3] = {0, 0, 0};
    EXPECT_EQ(og_vec_frame(zero, u, w1, w2), 0);

    // Only properties of the frame are checked, not its numbers, because the values drawn by
    // uniform_real_distribution can differ between standard libraries.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> dist(-10, 10);
    for (int i = 0; i < 200; ++i) {
        double v[3] = {dist(rng), dist(rng), dist(rng)};
        if (i % 3 == 0) {
            // The zeroed component is the first for even i and the second for odd i. The third is
            // never set to 0, so the vector does not vanish.
            v[i % 2] = 0;  // components exactly zero too
        }
        ASSERT_EQ(og_vec_frame(v, u, w1, w2), 1);
        EXPECT_NEAR(og_vec_length(u, 3), 1, 1e-14);
        EXPECT_NEAR(og_vec_length(w1, 3), 1, 1e-14);
        EXPECT_NEAR(og_vec_length(w2, 3), 1, 1e-14);
        EXPECT_NEAR(og_vec_dot(u, w1, 3), 0, 1e-14);
        EXPECT_NEAR(og_vec_dot(u, w2, 3), 0, 1e-14);
        EXPECT_NEAR(og_vec_dot(w1, w2, 3), 0, 1e-14);
        EXPECT_NEAR(og_det3(w1, w2, u), 1, 1e-14);
        // The product equals the length of v only when u points along v and not against it. The
        // bound is wider than above because v is not a unit vector.
        EXPECT_NEAR(og_vec_dot(u, v, 3), og_vec_length(v, 3), 1e-12);
    }
}

TEST_F(Vectors, DirectionComparison) {
    double x[2] = {1, 0};
    // A slope of 0.008 is about 0.46 degrees and passes the half-degree tolerance, while 0.01,
    // about 0.57 degrees, does not. The results are 1 for the same direction, -1 for opposite, 0
    // for neither, 2 for a zero second vector and 3 for a zero first one.
    struct Case {
        double b[2];
        int expected;
    } cases[] = {
        {{1, 0.008}, 1}, {{1, 0.01}, 0}, {{-1, 0}, -1}, {{-1, -0.008}, -1}, {{0, 1}, 0}, {{1e-17, 0}, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(og_compare_directions_default(x, c.b, 2), c.expected) << c.b[0] << "," << c.b[1];
    }
    double zero[2] = {0, 0};
    EXPECT_EQ(og_compare_directions(zero, x, 0.1, 2), 3);
}

TEST_F(Vectors, RationalPointForms) {
    // The same point in three forms: 0 has no weight, 1 keeps the weight beside the plain
    // coordinates, and -1 has the coordinates multiplied by it, so (1, 2) with weight 0.5 is
    // stored as (0.5, 1, 0.5).
    double plain[2] = {1, 2}, nonhom[3] = {1, 2, 0.5}, hom[3] = {0.5, 1, 0.5}, out[3];
    og_point_convert(plain, 0, out, 1, 2);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[2], 1);
    og_point_convert(nonhom, 1, out, -1, 2);
    EXPECT_EQ(out[0], 0.5);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 0.5);
    // A marker that shows whether the conversion writes past the two coordinates.
    out[2] = 99;
    og_point_convert(hom, -1, out, 0, 2);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 99);  // form 0 has no weight
    og_point_convert(hom, -1, out, 1, 2);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 0.5);
    og_point_to_homogeneous(nonhom, out, 2);
    EXPECT_EQ(out[1], 1);
    og_point_from_homogeneous(out, out, 2);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 0.5);
}

TEST_F(Vectors, ScalarHelpers) {
    double t = 2;
    og_wrap_parameter(0, 1, &t);
    EXPECT_EQ(t, 1);  // wraps onto the start from above: stays at the end
    t = 1.25;
    og_wrap_parameter(0, 1, &t);
    EXPECT_EQ(t, 0.25);
    t = -0.25;
    og_wrap_parameter(0, 1, &t);
    EXPECT_EQ(t, 0.75);
    t = 1;
    og_wrap_parameter(0, 1, &t);
    EXPECT_EQ(t, 1);
    // Unlike og_wrap_parameter, this one excludes the upper end, so 1 goes to 0. For 7.5 in the
    // range 2 to 4, two periods of 2 come off and leave 3.5.
    EXPECT_EQ(og_wrap(1, 0, 1), 0);
    EXPECT_EQ(og_wrap(-3, 0, 1), 0);
    EXPECT_DOUBLE_EQ(og_wrap(7.5, 2, 4), 3.5);

    // A non-zero multiple of the period gives the period itself and not 0, while 0 stays 0.
    EXPECT_EQ(og_fmod_period(2, 1), 1);
    EXPECT_EQ(og_fmod_period(2.5, 1), 0.5);
    EXPECT_EQ(og_fmod_period(0, 1), 0);
    EXPECT_EQ(og_fmod_period(-2, -1), -1);

    struct Pow {
        double x;
        int k;
        double expected;
    } pows[] = {{2, 10, 1024}, {2, -3, 0.125}, {0, 0, 1}, {3, 7, 2187}, {-1.5, 9, -38.443359375}, {2, 0, 1}};
    for (const Pow& c : pows) {
        EXPECT_EQ(og_pow_int(c.x, c.k), c.expected) << c.x << "^" << c.k;
    }

    double lo = 0.2;
    EXPECT_EQ(og_clamp_report(&lo, 0.5, 1), -1);
    EXPECT_EQ(lo, 0.5);
    EXPECT_EQ(og_clamp_report(&lo, 0, 0.5), 1);  // t at hi reports 1
    double mid = 0.3;
    EXPECT_EQ(og_clamp_report(&mid, 0, 1), 0);
    EXPECT_EQ(og_clamp(5, 0, 1), 1);

    double unset = OG_UNSET, half = 0.5;
    // The marker value is left alone and reported with 1. Otherwise the parameter is replaced by
    // the result: 0.5 between 2 and 4 gives 3.
    EXPECT_EQ(og_lerp_unless_unset(2, 4, &unset), 1);
    EXPECT_EQ(unset, OG_UNSET);
    EXPECT_EQ(og_lerp_unless_unset(2, 4, &half), 0);
    EXPECT_EQ(half, 3);
}

TEST_F(Vectors, ValueInterval) {
    const double values[6] = {0, 1, 2, 3, 4, 5};  // five intervals
    // A value on an inner boundary belongs to the interval that starts there, but the last value,
    // 5, still belongs to interval 4. Outside, the index stays at the nearest interval and the
    // result gives the side, -1 or 1.
    struct Case {
        double x;
        int i, result;
    } cases[] = {
        {-0.5, 0, -1}, {0, 0, 0}, {0.5, 0, 0}, {1, 1, 0},   {2.5, 2, 0},
        {3.99, 3, 0},  {4, 4, 0}, {5, 4, 0},   {5.5, 4, 1},
    };
    for (const Case& c : cases) {
        // Starts at an impossible index, so a call that does not set it is noticed.
        int i = -9;
        EXPECT_EQ(og_value_interval(&i, c.x, values, 5), c.result) << c.x;
        EXPECT_EQ(i, c.i) << c.x;
    }
}

TEST_F(Vectors, KnotsMerge) {
    double out[16];
    double a[3] = {0, 1, 2}, b[3] = {0.005, 1.5, 2};
    // 0 and 0.005 lie within the tolerance and merge into their mean, 0.0025; the two values 2
    // merge as well, so six inputs give four.
    ASSERT_EQ(og_knots_merge(0.01, a, 3, b, 3, out), 4);
    EXPECT_DOUBLE_EQ(out[0], 0.0025);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 1.5);
    EXPECT_EQ(out[3], 2);

    // Values within tol of a new current value are dropped with it; the rest of the longer list follows.
    double c[4] = {0, 1, 1.004, 1.008}, d[2] = {0.5, 3};
    // 1.004 is dropped because it is 0.004 from the kept 1, but 1.008 stays: it is measured from
    // 1, not from the dropped value.
    ASSERT_EQ(og_knots_merge(0.005, c, 4, d, 2, out), 5);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0.5);
    EXPECT_EQ(out[2], 1);
    EXPECT_EQ(out[3], 1.008);
    EXPECT_EQ(out[4], 3);
    double e[3] = {5, 6, 7};
    ASSERT_EQ(og_knots_merge(0.01, e, 3, d, 1, out), 4);  // b runs out first
    EXPECT_EQ(out[0], 0.5);
    EXPECT_EQ(out[3], 7);
    // An empty list on either side leaves the three values of the other.
    EXPECT_EQ(og_knots_merge(0.01, a, 0, b, 3, out), 3);
    EXPECT_EQ(og_knots_merge(0.01, a, 3, b, 0, out), 3);
}

}  // namespace
