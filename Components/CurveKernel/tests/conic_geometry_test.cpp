// The geometry of recognised conic spans (centre, foci, vertex, radii, axes, normal) against the conics
// they were built from, and implicit conics: classification, segments between two points, and the
// coefficients of a conic from its geometry.
#include <cmath>
#include <functional>
#include <vector>

#include "CurveKernel/Conics/OgConic.h"
#include "CurveKernel/Conics/OgConicBuild.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Math/OgVector.h"
#include "KernelFixture.h"

namespace {

constexpr double kPi = 3.141592653589793;

class ConicGeometryTest : public KernelTest {
protected:
    // A one-span quadratic through the three points with the weights (rat 1), or polynomial.
    static og_spline* span(const std::vector<std::vector<double>>& P, std::vector<double> w, int dim = 2) {
        // Without weights the spline is built as polynomial and its nodes have no weight to fill
        // in, which is why the weight is written only under the same condition.
        og_spline* s = og_spline_new_knots(dim, nullptr, nullptr, 0, 2, 1, w.empty() ? 0 : 1, 0, 1);
        og_snode* p = s->node0;
        for (int i = 0; i < 3; ++i, p = p->next) {
            for (int c = 0; c < dim; ++c) {
                // Coordinates a point does not supply become zero, so a short point is placed in
                // the plane of the remaining axes. They are stored as given, not multiplied by the
                // weight: {1, 1} with weight 0.707 is the control point (1, 1).
                p->Pw[c] = c < static_cast<int>(P[i].size()) ? P[i][c] : 0.0;
            }
            if (!w.empty()) {
                p->Pw[dim] = w[i];
            }
        }
        return s;
    }

    // Compares only as many coordinates as want holds, so a two-entry list against a 3-D result
    // leaves z unchecked. The buffer got must be at least that long.
    static void expect_point(const double* got, std::vector<double> want, double tol = 1e-12) {
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(got[i], want[i], tol) << "coordinate " << i;
        }
    }

    // The coefficient order is x^2, xy, y^2, x, y, constant, as in the library calls below. k[1]
    // is the whole xy coefficient, not half of it.
    static double implicit(const double* k, const double* P) {
        double x = P[0], y = P[1];
        return k[0] * x * x + k[1] * x * y + k[2] * y * y + k[3] * x + k[4] * y + k[5];
    }

    // The largest |implicit| over dense samples, scaled by the gradient so it measures distance.
    static double worst(og_spline* s, const double* k) {
        double t[2];
        og_spline_domain(s, t);
        double largest = 0.0;
        for (int i = 0; i <= 200; ++i) {
            double P[3] = {};
            og_point_at(t[0] + (t[1] - t[0]) * i / 200, s, P);
            // Dividing the residual by the gradient's length gives the distance to first order and
            // removes the equation's arbitrary scale. The floor of 1e-3 keeps the quotient finite
            // where the gradient vanishes, such as at the centre of an ellipse.
            double gx = 2 * k[0] * P[0] + k[1] * P[1] + k[3], gy = k[1] * P[0] + 2 * k[2] * P[1] + k[4];
            largest = std::fmax(largest, std::fabs(implicit(k, P)) / std::fmax(std::hypot(gx, gy), 1e-3));
        }
        return largest;
    }
};

TEST_F(ConicGeometryTest, CircleParabolaAndDegenerateSpans) {
    const double h = std::sqrt(0.5);
    // The quarter circle needs the middle weight cos(45 degrees) = 0.707 with these control
    // points; another weight would give an arc that is not circular.
    og_spline* quarter = span({{1, 0}, {1, 1}, {0, 1}}, {1, h, 1});
    og_conic conic;
    int status = -1;
    EXPECT_EQ(og_conic_describe(quarter, &conic, &status), OG_CONIC_CIRCLE);
    EXPECT_EQ(status, 0);
    expect_point(conic.centre, {0, 0});
    EXPECT_NEAR(conic.r1, 1.0, 1e-12);
    // A x B turns clockwise here (A = P0 - P1, B = P2 - P1): the plane normal points down, the reversed
    // span's up; lifted to 3-D the normal is B x A, up again.
    expect_point(conic.normal, {0, 0, -1});
    og_spline* backwards = span({{0, 1}, {1, 1}, {1, 0}}, {1, h, 1});
    double centre[3], radius = 0, normal[3];
    EXPECT_EQ(og_conic_circle(backwards, nullptr, centre, &radius, normal), 1);
    expect_point(normal, {0, 0, 1});
    og_spline* lifted = span({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, h, 1}, 3);
    EXPECT_EQ(og_conic_circle(lifted, nullptr, centre, &radius, normal), 1);
    expect_point(normal, {0, 0, 1});
    expect_point(centre, {0, 0, 0});
    // Asking for another type answers 0.
    double focus[3], vertex[3];
    // The span is recognised as a circle, so the parabola query declines.
    EXPECT_EQ(og_conic_parabola(quarter, nullptr, focus, vertex, normal), 0);

    // The middle control point at y = -1 pulls the curve down to (1 - 2 + 1) / 4 = 0 at t = 0.5.
    // The span is y = x^2, whose focus lies 1/4 above the vertex.
    og_spline* parabola = span({{-1, 1}, {0, -1}, {1, 1}}, {});
    EXPECT_EQ(og_conic_describe(parabola, &conic, &status), OG_CONIC_PARABOLA);
    expect_point(conic.vertex, {0, 0});
    expect_point(conic.focus, {0, 0.25});

    // The control points are collinear, so the result is OG_CONIC_NONE although the weight 0.5
    // would suggest an ellipse.
    og_spline* straight = span({{0, 0}, {1, 1}, {3, 3}}, {1, 0.5, 1});
    EXPECT_EQ(og_conic_describe(straight, &conic, &status), OG_CONIC_NONE);
    for (og_spline* s : {quarter, backwards, lifted, parabola, straight}) {
        og_free(&s);
    }
}

TEST_F(ConicGeometryTest, EllipseAndHyperbolaDataMatchTheirConstruction) {
    const double C[2] = {1, 2};
    const double c = std::cos(0.3), s = std::sin(0.3);
    const double a = 3.0, b = 1.5;
    const double U[2] = {a * c, a * s}, V[2] = {-b * s, b * c};
    // A sweep of 1.2 stays below a quarter turn, so the arc is a single span, as the description
    // needs. The arc from 2.0 passes the end of the major axis at pi, the one from 4.0 passes the
    // end of the minor axis at 3 pi / 2, and the first passes neither, so the data cannot simply
    // be read off the arc.
    for (double a0 : {0.2, 2.0, 4.0}) {
        SCOPED_TRACE(a0);
        int status = 0;
        og_spline* e = og_ellipse_arc(C, U, V, a0, a0 + 1.2, 2, &status);
        ASSERT_NE(e, nullptr);
        og_conic conic;
        ASSERT_EQ(og_conic_describe(e, &conic, &status), OG_CONIC_ELLIPSE);
        expect_point(conic.centre, {1, 2}, 1e-10);
        EXPECT_NEAR(conic.r1, a, 1e-10);
        EXPECT_NEAR(conic.r2, b, 1e-10);
        // The distance from centre to focus is sqrt(9 - 2.25), about 2.598.
        double f = std::sqrt(a * a - b * b);
        // The foci and axis ends up to the sign of each axis.
        double d1 = std::fabs((conic.focus[0] - C[0]) * c + (conic.focus[1] - C[1]) * s);
        EXPECT_NEAR(d1, f, 1e-10);
        // The two foci are symmetric about the centre, so their sum must be 2C = (2, 4) whichever
        // of them comes first.
        EXPECT_NEAR(std::hypot(conic.focus[0] + conic.focus2[0] - 2, conic.focus[1] + conic.focus2[1] - 4), 0,
                    1e-10);
        EXPECT_NEAR(std::fabs((conic.major_end[0] - C[0]) * c + (conic.major_end[1] - C[1]) * s), a, 1e-10);
        EXPECT_NEAR(std::fabs(-(conic.minor_end[0] - C[0]) * s + (conic.minor_end[1] - C[1]) * c), b, 1e-10);
        og_free(&e);
    }

    // The branch C + s a U + sqrt(1 + s^2) b V: transverse along V with semi-axis b.
    const double X[2] = {c, s}, Y[2] = {-s, c};
    // The end points use s = -0.5 and s = 1.5, which give the factors sqrt(1.25) and sqrt(3.25).
    // They lie on either side of the vertex at s = 0, on the same branch.
    const double P0[2] = {C[0] + a * X[0] * -0.5 + b * Y[0] * std::sqrt(1.25),
                          C[1] + a * X[1] * -0.5 + b * Y[1] * std::sqrt(1.25)};
    const double P2[2] = {C[0] + a * X[0] * 1.5 + b * Y[0] * std::sqrt(3.25),
                          C[1] + a * X[1] * 1.5 + b * Y[1] * std::sqrt(3.25)};
    og_spline* h = og_hyperbola_arc_between_points(C, X, a, Y, b, P0, P2, 2);
    ASSERT_NE(h, nullptr);
    og_conic conic;
    int status = 0;
    ASSERT_EQ(og_conic_describe(h, &conic, &status), OG_CONIC_HYPERBOLA);
    expect_point(conic.centre, {1, 2}, 1e-10);
    // For a hyperbola r1 is the semi-axis through the vertices, here 1.5, even though the other
    // one is longer. It is not the larger of the two, as it is for the ellipse above.
    EXPECT_NEAR(conic.r1, b, 1e-10);
    expect_point(conic.vertex, {C[0] + b * Y[0], C[1] + b * Y[1]}, 1e-10);
    // A hyperbola's focal distance adds the squares where the ellipse subtracts them: sqrt(9 +
    // 2.25), about 3.354.
    double e = std::sqrt(a * a + b * b);
    expect_point(conic.focus, {C[0] + e * Y[0], C[1] + e * Y[1]}, 1e-10);
    // The side points are a away from the vertex when measured along X. Only that component is
    // checked, and either sign is accepted.
    for (const double* side : conic.side) {
        double along = (side[0] - conic.vertex[0]) * X[0] + (side[1] - conic.vertex[1]) * X[1];
        EXPECT_NEAR(std::fabs(along), a, 1e-9);
    }
    og_free(&h);
}

TEST_F(ConicGeometryTest, ImplicitConicsClassify) {
    struct Case {
        double k[6];
        int type;
        std::vector<double> centre;
        double r1, r2;
    };
    // Worked rows: x^2 + 4y^2 - 2x - 3 = 0 is (x - 1)^2 + 4y^2 = 4, with centre (1, 0) and radii 2
    // and 1. For a parabola, centre is the vertex and r1 the focal length, 1/4 for y = x^2. For
    // the line x + y = 2, centre is a point on it and both radii are 0.
    const Case cases[] = {
        {{1, 0, 1, 0, 0, -1}, OG_CONIC_CIRCLE, {0, 0}, 1, 1},
        {{1, 0, -1, 0, 0, -1}, OG_CONIC_HYPERBOLA, {0, 0}, 1, 1},
        {{-1, 0, 0, 0, 1, 0}, OG_CONIC_PARABOLA, {0, 0}, 0.25, 0},
        {{0, 0, 1, 1, 0, 0}, OG_CONIC_PARABOLA, {0, 0}, 0.25, 0},
        {{1, 0, 4, -2, 0, -3}, OG_CONIC_ELLIPSE, {1, 0}, 2, 1},
        {{0, 0, 0, 1, 1, -2}, OG_CONIC_LINE, {0, 2}, 0, 0},
        {{1, 0, 1, 0, 0, 1}, OG_CONIC_NONE, {}, 0, 0},   // no real points
        {{0, 0, 1, 0, 0, -1}, OG_CONIC_NONE, {}, 0, 0},  // two parallel lines
        {{0, 0, 0, 0, 0, 1}, OG_CONIC_NONE, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.k[0] << " " << c.k[1] << " " << c.k[2] << " " << c.k[3] << " "
                                        << c.k[4] << " " << c.k[5]);
        // The radii start at -1, a value no row expects, so a classification that leaves them
        // unset fails the comparison.
        double centre[2], d1[2], d2[2], r1 = -1, r2 = -1;
        int type = og_implicit_conic_classify(c.k[0], c.k[1], c.k[2], c.k[3], c.k[4], c.k[5], 2, centre, d1,
                                              &r1, d2, &r2);
        EXPECT_EQ(type, c.type);
        // Without a conic there is no geometry to compare, and the outputs are not read.
        if (type == OG_CONIC_NONE) {
            continue;
        }
        expect_point(centre, c.centre);
        EXPECT_NEAR(r1, c.r1, 1e-12);
        EXPECT_NEAR(r2, c.r2, 1e-12);
        EXPECT_NEAR(std::hypot(d1[0], d1[1]), 1, 1e-12);
    }
    // A parabola's first direction points towards its focus.
    double centre[2], d1[2], d2[2], r1, r2;
    // The equation x^2 + y = 0 is y = -x^2, which opens downwards, so the direction is (0, -1).
    og_implicit_conic_classify(1, 0, 0, 0, 1, 0, 2, centre, d1, &r1, d2, &r2);
    expect_point(d1, {0, -1});
}

TEST_F(ConicGeometryTest, CentralAndParabolaCoefficientsRoundTrip) {
    struct Case {
        double centre[2];
        double angle;
        double r1, r2;
        int hyperbola;
    };
    // The ellipses have r1 > r2, so that r1 comes back as the major radius. For the hyperbolas r1
    // belongs to the transverse axis. The angle pi / 2 swaps the roles of x and y without an xy
    // term beyond rounding.
    const Case cases[] = {
        {{1, -2}, 0.0, 3, 1, 0},      {{1, -2}, kPi / 2, 3, 1, 0}, {{0.5, 3}, 0.7, 2.5, 1.2, 0},
        {{0.5, 3}, 2.5, 2.5, 1.2, 0}, {{-1, 1}, 0.4, 2, 1, 1},     {{-1, 1}, kPi / 2, 2, 1, 1},
        {{2, 2}, 2.0, 1.5, 0.5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << (c.hyperbola != 0 ? " hyperbola" : " ellipse"));
        const double axis1[2] = {std::cos(c.angle), std::sin(c.angle)}, axis2[2] = {-axis1[1], axis1[0]};
        double k[6];
        ASSERT_EQ(og_implicit_from_central(c.centre, axis1, c.r1, axis2, c.r2, c.hyperbola, 2, &k[0], &k[1],
                                           &k[2], &k[3], &k[4], &k[5]),
                  0);
        // Points of the conic satisfy the equation.
        for (double t : {0.0, 0.7, 2.0, -1.3}) {
            // The pair cosh, sinh traces the branch on the positive side of axis1, and cos, sin
            // the whole ellipse.
            double p = c.hyperbola != 0 ? std::cosh(t) : std::cos(t),
                   q = c.hyperbola != 0 ? std::sinh(t) : std::sin(t);
            double P[2] = {c.centre[0] + c.r1 * p * axis1[0] + c.r2 * q * axis2[0],
                           c.centre[1] + c.r1 * p * axis1[1] + c.r2 * q * axis2[1]};
            // The sum k[0] + k[2] does not change under rotation, so dividing by it removes the
            // equation's scale at every angle. For a hyperbola it would vanish with equal radii;
            // the table's hyperbolas have unequal ones.
            EXPECT_NEAR(implicit(k, P) / std::fabs(k[0] + k[2]), 0.0, 1e-12);
        }
        double centre[2], d1[2], d2[2], r1, r2;
        int type =
            og_implicit_conic_classify(k[0], k[1], k[2], k[3], k[4], k[5], 2, centre, d1, &r1, d2, &r2);
        EXPECT_EQ(type, c.hyperbola != 0 ? OG_CONIC_HYPERBOLA : OG_CONIC_ELLIPSE);
        expect_point(centre, {c.centre[0], c.centre[1]}, 1e-10);
        EXPECT_NEAR(r1, c.r1, 1e-10);
        EXPECT_NEAR(r2, c.r2, 1e-10);
        // An axis has no preferred sense, so only the angle between the two lines counts and
        // either sign passes.
        EXPECT_NEAR(std::fabs(og_vec_dot(d1, axis1, 2)), 1.0, 1e-10);
    }
    // The value 7 marks coefficients that were not written. With axes that are not perpendicular
    // the call returns 1 and leaves the marker in place.
    double k[6] = {7, 7, 7, 7, 7, 7};
    const double centre[2] = {0, 0}, x[2] = {1, 0}, skew[2] = {1, 1}, zero[2] = {0, 0};
    EXPECT_EQ(og_implicit_from_central(centre, x, 1, skew, 1, 0, 2, &k[0], &k[1], &k[2], &k[3], &k[4], &k[5]),
              1);
    EXPECT_EQ(k[0], 7.0);
    EXPECT_EQ(og_implicit_from_central(centre, x, 1, zero, 1, 0, 2, &k[0], &k[1], &k[2], &k[3], &k[4], &k[5]),
              1);
    // The zero axis also returns 1, but here the first coefficient has been overwritten with 0.
    // The return value alone therefore does not say whether the outputs were touched.
    EXPECT_EQ(k[0], 0.0);

    // The axis has length 5 and need not be normalised by the caller; the direction read back is
    // (-3, 4) / 5 = (-0.6, 0.8).
    const double vertex[2] = {1, 2}, axis[2] = {-3, 4};
    ASSERT_EQ(og_implicit_from_parabola(axis, vertex, 0.5, 2, &k[0], &k[1], &k[2], &k[3], &k[4], &k[5]), 0);
    double V[2], d1[2], d2[2], r1, r2;
    EXPECT_EQ(og_implicit_conic_classify(k[0], k[1], k[2], k[3], k[4], k[5], 2, V, d1, &r1, d2, &r2),
              OG_CONIC_PARABOLA);
    expect_point(V, {1, 2}, 1e-10);
    EXPECT_NEAR(r1, 0.5, 1e-10);
    expect_point(d1, {-0.6, 0.8}, 1e-10);
    // With focal length 0 the parabola collapses onto its axis. The call returns 2 but still
    // writes coefficients, and the point vertex + axis = (-2, 6) has to satisfy them.
    EXPECT_EQ(og_implicit_from_parabola(axis, vertex, 0.0, 2, &k[0], &k[1], &k[2], &k[3], &k[4], &k[5]), 2);
    const double on_line[2] = {1 - 3, 2 + 4};
    EXPECT_NEAR(implicit(k, on_line), 0.0, 1e-12);
    EXPECT_EQ(og_implicit_from_parabola(zero, vertex, 0.5, 2, &k[0], &k[1], &k[2], &k[3], &k[4], &k[5]), 1);
}

TEST_F(ConicGeometryTest, SegmentsOfImplicitConicsRunBetweenThePoints) {
    struct Case {
        double k[6];
        std::vector<double> p, q;
        int type;
    };
    const double r3 = std::sqrt(3.0);
    // Both points lie on the conic, and for the hyperbolas on the same branch: x is positive in
    // the first row and negative in the second. In the rotated ellipse the points are axis ends at
    // distances 1 and 2 from the origin; the second gives 10 - 12 + 10 = 8.
    const Case cases[] = {
        {{1, 0, 1, 0, 0, -4}, {2, 0}, {-1, r3}, OG_CONIC_CIRCLE},
        {{1, 0, 4, -2, 0, -3}, {3, 0}, {1, 1}, OG_CONIC_ELLIPSE},
        {{-1, 0, 0, 0, 1, 0}, {-1, 1}, {2, 4}, OG_CONIC_PARABOLA},
        {{1, 0, -1, 0, 0, -1}, {std::sqrt(2.0), -1}, {std::sqrt(5.0), 2}, OG_CONIC_HYPERBOLA},
        {{1, 0, -1, 0, 0, -1}, {-std::sqrt(2.0), 1}, {-std::sqrt(5.0), -2}, OG_CONIC_HYPERBOLA},
        {{0, 0, 0, 1, 1, -2}, {0, 2}, {3, -1}, OG_CONIC_LINE},
        // A rotated ellipse: 5x^2 + 6xy + 5y^2 = 8 has its axes along the diagonals.
        {{5, 6, 5, 0, 0, -8},
         {1 / std::sqrt(2.0), 1 / std::sqrt(2.0)},
         {-std::sqrt(2.0), std::sqrt(2.0)},
         OG_CONIC_ELLIPSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " from " << c.p[0] << ", " << c.p[1]);
        // Starting from 7 shows that a status of 0 was written by the call and not left over.
        int status = 7;
        og_spline* s = og_conic_from_implicit(c.k[0], c.k[1], c.k[2], c.k[3], c.k[4], c.k[5], c.p.data(),
                                              c.q.data(), 2, &status);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(og_conic_type(s), c.type);
        // The spline may describe the conic with other coefficients, so it is sampled against the
        // given equation and not compared number by number.
        EXPECT_LT(worst(s, c.k), 1e-9);
        double t[2], first[3], last[3];
        og_spline_domain(s, t);
        og_point_at(t[0], s, first);
        og_point_at(t[1], s, last);
        expect_point(first, c.p, 1e-9);
        expect_point(last, c.q, 1e-9);
        og_free(&s);
    }
    int status = 0;
    const double p[2] = {0, 0}, q[2] = {1, 1};
    // The equation x^2 + y^2 + 1 = 0 has no real points, so there is nothing to run between p and
    // q.
    EXPECT_EQ(og_conic_from_implicit(1, 0, 1, 0, 0, 1, p, q, 2, &status), nullptr);
}

TEST_F(ConicGeometryTest, ArcFromControlPolygon) {
    const double h = std::sqrt(0.5);
    og_spline* quarter = span({{1, 0}, {1, 1}, {0, 1}}, {1, h, 1});
    double start[2], chord[2], apex[2], length = 0, sagitta = 0, normal[3];
    // The result splits the arc into a chord and a height. chord is the unit vector from the first
    // to the last control point, apex the unit vector across it towards the middle one, and length
    // is that of the chord, sqrt(2).
    ASSERT_EQ(og_arc_from_polygon(quarter, start, chord, apex, &length, &sagitta, normal), 1);
    expect_point(start, {1, 0});
    expect_point(chord, {-h, h});
    expect_point(apex, {h, h});
    EXPECT_NEAR(length, std::sqrt(2.0), 1e-15);
    // The arc's midpoint is 1 from the centre and the chord's midpoint sqrt(0.5), so the height of
    // the arc over its chord is about 0.293.
    EXPECT_NEAR(sagitta, 1 - h, 1e-15);
    // The normal points up here, opposite to the one og_conic_describe gives for the same 2-D
    // control points. Code that uses both has to allow for the sign.
    expect_point(normal, {0, 0, 1});
    // Collinear control points span no plane and have no height over the chord, so no arc is
    // found.
    og_spline* flat = span({{0, 0}, {1, 0}, {2, 0}}, {});
    EXPECT_EQ(og_arc_from_polygon(flat, start, chord, apex, &length, &sagitta, normal), 0);
    og_free(&quarter);
    og_free(&flat);
}

}  // namespace
