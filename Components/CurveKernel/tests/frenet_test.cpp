// Frenet frames against closed forms (helix, circle, line), one-sided and signed curvature, and the
// chord-length estimate.
#include <cmath>

#include "KernelFixture.h"
#include "ProceduralCurves.h"
#include "CurveKernel/Conics/OgArc.h"
#include "CurveKernel/Spline/OgEval.h"
#include "CurveKernel/Curve/OgFrenet.h"
#include "CurveKernel/Math/OgVector.h"

namespace {

// The helix below runs over two full turns, 0 to 4 pi, so both ends of the domain and several
// points between them can be sampled.
constexpr double kPi = 3.141592653589793;
constexpr double kR = 2.0;  // helix radius
// With a radius of 2 and a rise of 0.5 the squared speed is 4 + 0.25 = 4.25 everywhere, so
// curvature is 2 / 4.25 = 0.4706 and torsion 0.5 / 4.25 = 0.1176 at each x.
constexpr double kC = 0.5;  // helix rise per radian

// (r cos x, r sin x, c x) with its derivatives.
int helix(double x, int d, og_spline*, double* const* out) {
    // Each row is the exact derivative of the row above it. The third one is needed because
    // torsion depends on the third derivative; the linear z term drops out from the second on.
    const double c = std::cos(x), s = std::sin(x);
    put(out, d, 0, kR * c, kR * s, kC * x, 3);
    put(out, d, 1, -kR * s, kR * c, kC, 3);
    put(out, d, 2, -kR * c, -kR * s, 0, 3);
    put(out, d, 3, kR * s, -kR * c, 0, 3);
    return 0;
}

using FrenetTest = KernelTest;

TEST_F(FrenetTest, HelixHasItsAnalyticCurvatureAndTorsion) {
    og_spline* s = procedural_spline(3, 4, 0.0, 4 * kPi, helix);
    const double kappa = kR / (kR * kR + kC * kC), tau = kC / (kR * kR + kC * kC);
    for (double x : {0.0, 0.3, 2.0, kPi, 7.5, 4 * kPi}) {
        double T[3], N[3], B[3], curvature = 0, torsion = 0;
        ASSERT_EQ(og_spline_frenet(x, s, T, &curvature, N, B, &torsion), 0) << x;
        EXPECT_NEAR(curvature, kappa, 1e-14) << x;
        EXPECT_NEAR(torsion, tau, 1e-14) << x;
        // N points at the axis; T, N, B is a right-handed orthonormal frame.
        EXPECT_NEAR(N[0], -std::cos(x), 1e-14);
        EXPECT_NEAR(N[1], -std::sin(x), 1e-14);
        EXPECT_NEAR(N[2], 0.0, 1e-14);
        double TxN[3];
        og_vec_cross(T, N, TxN);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(TxN[i], B[i], 1e-14);
        }
        EXPECT_NEAR(og_vec_length(T, 3), 1.0, 1e-15);
        EXPECT_NEAR(og_vec_dot(T, N, 3), 0.0, 1e-15);
    }
    // Null outputs are allowed.
    double torsion = 0;
    // Torsion is asked for alone, so it must not depend on the caller supplying room for T, N or
    // B.
    EXPECT_EQ(og_spline_frenet(1.0, s, nullptr, nullptr, nullptr, nullptr, &torsion), 0);
    EXPECT_NEAR(torsion, tau, 1e-14);
    og_free(&s);
}

TEST_F(FrenetTest, CircleHasInverseRadiusAndThePlaneNormal) {
    // N has length 3 (1 + 4 + 4 = 9), so the unit normal expected below is N / 3. The offset from
    // C to ref is (3, 0, 0), whose dot product with N is 3, so ref itself lies off the plane of
    // the arc.
    const double C[3] = {1, -2, 0.5}, N[3] = {1, 2, 2}, ref[3] = {4, -2, 0.5};
    og_spline* arc = og_arc_by_angles_3d(C, N, 3.0, ref, 0.2, 5.0);
    ASSERT_NE(arc, nullptr);
    double interval[2];
    ASSERT_EQ(og_spline_domain(arc, interval), 0);
    for (int i = 0; i <= 20; ++i) {
        double x = interval[0] + (interval[1] - interval[0]) * i / 20;
        // Curvature starts at 0 and torsion at 1, the opposite of what is expected, so an output
        // that was never written fails the checks.
        double B[3], curvature = 0, torsion = 1;
        ASSERT_EQ(og_spline_frenet(x, arc, nullptr, &curvature, nullptr, B, &torsion), 0) << x;
        EXPECT_NEAR(curvature, 1.0 / 3.0, 1e-12) << x;
        // Torsion gets a looser bound than curvature because it also takes in third derivatives,
        // which carry more rounding error.
        EXPECT_NEAR(torsion, 0.0, 1e-10) << x;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(B[k], N[k] / 3.0, 1e-12);  // counter-clockwise about N
        }
    }
    og_free(&arc);
}

TEST_F(FrenetTest, StraightAndDegenerateCases) {
    const double D1[3] = {1, 2, 3}, zero[3] = {0, 0, 0}, D3[3] = {4, 5, 6};
    // The nines make sure that the zeros expected below were really written by the call.
    double T[3], N[3] = {9, 9, 9}, B[3] = {9, 9, 9}, curvature = 9, torsion = 9;
    // Result 2 means that there is a tangent but no bending: T is still normalised (1 + 4 + 9 =
    // 14, hence the root of 14), while N, B, curvature and torsion are set to zero.
    EXPECT_EQ(og_frenet(D1, zero, D3, 1e-12, T, N, B, &curvature, &torsion), 2);
    EXPECT_NEAR(T[2], 3 / std::sqrt(14.0), 1e-15);
    EXPECT_EQ(N[0], 0.0);
    EXPECT_EQ(B[2], 0.0);
    EXPECT_EQ(curvature, 0.0);
    EXPECT_EQ(torsion, 0.0);
    // Without a first derivative there is no direction either, so the result is 1 and T is cleared
    // as well. A usable second derivative does not help.
    EXPECT_EQ(og_frenet(zero, D1, D3, 1e-12, T, N, B, &curvature, &torsion), 1);
    EXPECT_EQ(T[0], 0.0);
    // The result code does not depend on the outputs: with all of them null it is still 2.
    EXPECT_EQ(og_frenet(D1, zero, D3, 1e-12, nullptr, nullptr, nullptr, nullptr, nullptr), 2);

    og_spline* line = make(1, 1, 3);
    EXPECT_EQ(og_spline_frenet(0.5, line, T, &curvature, N, B, &torsion), 1);
    og_spline* flat = make(2, 2, 2);
    EXPECT_EQ(og_spline_frenet(0.5, flat, T, &curvature, N, B, &torsion), -1);
    EXPECT_EQ(T[0], 0.0);
    // A null curve is refused with -1, the same code as the flat spline above.
    EXPECT_EQ(og_curve_frenet(0.5, nullptr, T, &curvature, N, B, &torsion), -1);
    og_free(&line);
    og_free(&flat);
}

TEST_F(FrenetTest, CurvatureFromEitherSide) {
    // A quadratic spline is only tangent-continuous at its interior knot: there the two sides curve
    // differently (by 4 and 24 over |D1|^3 here).
    og_spline* s = make(2, 2, 2);
    // Raising this pole bends the piece after the knot and leaves the tangent at the knot alone.
    // Side 1 reads the left piece, 4 / 10^1.5 or about 0.126, and side 0 the right one, 24 /
    // 10^1.5 or about 0.759.
    s->noden->next->Pw[1] = 20;
    double K[2], left = 0, right = 0;
    EXPECT_GE(og_curvature_from_side(1.0, s, 1, &left, K), 0);
    // K receives the curvature as a vector, whose length must agree with the scalar result.
    EXPECT_NEAR(og_vec_length(K, 2), left, 1e-15);
    EXPECT_GE(og_curvature_from_side(1.0, s, 0, &right, K), 0);
    EXPECT_NEAR(left, 4 / std::pow(10.0, 1.5), 1e-15);
    EXPECT_NEAR(right, 24 / std::pow(10.0, 1.5), 1e-14);
    EXPECT_EQ(og_curvature_from_side(1.0, nullptr, 0, &right, K), -1);
    og_free(&s);

    // The joints of an exact circle curve alike from both sides.
    const double C[2] = {0, 0}, ref[2] = {1, 0};
    og_spline* circle = og_arc_by_angles_2d(C, 0.5, ref, 0.0, 2 * kPi);
    ASSERT_NE(circle, nullptr);
    double joint = *circle->node0->next->t;
    EXPECT_GE(og_curvature_from_side(joint, circle, 1, &left, K), 0);
    EXPECT_GE(og_curvature_from_side(joint, circle, 0, &right, K), 0);
    // The radius is 0.5, so both sides must give 1 / 0.5 = 2.
    EXPECT_NEAR(left, 2.0, 1e-12);
    EXPECT_NEAR(right, 2.0, 1e-12);
    og_free(&circle);
}

TEST_F(FrenetTest, SignedCurvature) {
    const double x = 0.7;
    // These are the derivatives of a unit circle run counter-clockwise; the z part of D1 x D2 is
    // sin^2 + cos^2 = 1, so the curvature is +1 seen from above. The last argument set to 1, or a
    // normal pointing down, turns the sign.
    const double D1[3] = {-std::sin(x), std::cos(x), 0}, D2[3] = {-std::cos(x), -std::sin(x), 0};
    const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1}, zero[3] = {0, 0, 0};
    EXPECT_NEAR(og_signed_curvature(D1, D2, nullptr, 0), 1.0, 1e-15);
    EXPECT_NEAR(og_signed_curvature(D1, D2, nullptr, 1), -1.0, 1e-15);
    EXPECT_NEAR(og_signed_curvature(D1, D2, up, 0), 1.0, 1e-15);
    EXPECT_NEAR(og_signed_curvature(D1, D2, down, 0), -1.0, 1e-15);
    // At three times the speed D1 grows by 3 and D2 by 9, so the quotient is 27 / 27 = 1. The
    // arrays hold two numbers, so a call with a null normal may read x and y at most.
    const double fast[2] = {3 * D1[0], 3 * D1[1]}, fast2[2] = {9 * D2[0], 9 * D2[1]};
    EXPECT_NEAR(og_signed_curvature(fast, fast2, nullptr, 0), 1.0, 1e-15);  // independent of speed
    // A zero tangent would mean a division by zero; the fixed value -1e10 is returned in its
    // place.
    EXPECT_EQ(og_signed_curvature(zero, D2, nullptr, 0), -1e10);
}

TEST_F(FrenetTest, ChordLength) {
    og_spline* line = make(1, 1, 2);
    // The ends are set to (1, 1) and (4, 5), a 3-4-5 triangle, so the length can be compared
    // exactly.
    line->node0->Pw[0] = 1;
    line->node0->Pw[1] = 1;
    line->noden->Pw[0] = 4;
    line->noden->Pw[1] = 5;
    EXPECT_EQ(og_spline_chord_length(line), 5.0);
    EXPECT_EQ(og_spline_chord_length(nullptr), 0.0);
    og_free(&line);

    // A circle of four quarter pieces, with empty spans at its double knots: between the inscribed
    // square and the circumference.
    const double C[2] = {0, 0}, ref[2] = {1, 0};
    og_spline* circle = og_arc_by_angles_2d(C, 1.0, ref, 0.0, 2 * kPi);
    ASSERT_NE(circle, nullptr);
    double length = og_spline_chord_length(circle);
    // The square has a length of about 5.657 and the circle one of 6.283. Exceeding the square
    // strictly means that a quarter is measured by more than its single end-to-end chord.
    EXPECT_GT(length, 4 * std::sqrt(2.0));
    EXPECT_LT(length, 2 * kPi);
    og_free(&circle);
}

}  // namespace
