// Conic arcs, ellipse, parabola and hyperbola arcs, shoulders and straight pieces: every construction
// lies on its conic, has the span layout and curve type of its weight, and refuses degenerate input.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CurveKernel/Conics/OgArc.h"
#include "CurveKernel/Conics/OgConic.h"
#include "CurveKernel/Conics/OgConicBuild.h"
#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Conics/OgLineSegment.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Projection/OgPointQuery.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgVectorList.h"
#include "KernelFixture.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The error hook's parameters have no user pointer, so it has to reach its log through this
// function. The vector is a local static that outlives a single test, which is why SetUp clears
// it.
std::vector<int>& raised() {
    static std::vector<int> errors;
    return errors;
}

// Appends the code to the log, copies it to the caller's status when there is one, and returns it
// as the hook's result.
int record_error(int error, int, int, int, int* status) {
    raised().push_back(error);
    if (status != nullptr) {
        *status = error;
    }
    return error;
}

// Installs the recording hook around each test. The base fixture is set up first and torn down
// last, and the hook is removed before the base teardown, so errors raised there do not reach the
// log.
class ConicBuildTest : public KernelTest {
protected:
    void SetUp() override {
        KernelTest::SetUp();
        og_register_vec_list_classes();
        raised().clear();
        og_set_error_hook(record_error);
    }
    void TearDown() override {
        og_set_error_hook(nullptr);
        KernelTest::TearDown();
    }

    // The largest value of |f(P)| over dense samples of the spline's domain.
    static double worst(og_spline* s, const std::function<double(const double*)>& f) {
        // The domain is cut into 400 equal steps, which gives 401 samples with both ends included.
        // The product with i is taken in double before the division, so no step is lost to integer
        // division.
        double t[2];
        EXPECT_EQ(og_spline_domain(s, t), 0);
        double largest = 0.0;
        for (int i = 0; i <= 400; ++i) {
            double P[3] = {};
            EXPECT_GE(og_point_at(t[0] + (t[1] - t[0]) * i / 400, s, P), 0);
            largest = std::fmax(largest, std::fabs(f(P)));
        }
        return largest;
    }

    // Evaluates the spline at both ends of its domain. The buffers must hold as many doubles as
    // the spline has dimensions; callers pass three, enough for 2-D and 3-D.
    static void end_points(og_spline* s, double* first, double* last) {
        double t[2];
        og_spline_domain(s, t);
        og_point_at(t[0], s, first);
        og_point_at(t[1], s, last);
    }

    // Walks i links from the first node. A node stores its coordinates first and its weight in the
    // slot after them, so index dim is the weight. This holds only for rational splines with more
    // than i nodes.
    static double weight(const og_spline* s, int i) {
        og_snode* p = s->node0;
        for (int k = 0; k < i; ++k) {
            p = p->next;
        }
        return p->Pw[s->dim];
    }
};

// With both end weights 1, the middle weight alone fixes the type: below 1 an ellipse, exactly 1 a
// parabola, above 1 a hyperbola.
TEST_F(ConicBuildTest, TheWeightDecidesTheCurveTypeAndIsRecognisedBack) {
    const double P0[2] = {0, 0}, S[2] = {1, 1}, P2[2] = {2, 0};
    struct Case {
        double w;
        int ctype;
        int recognised;
    };
    // The last three rows pin down how sharp the comparison with 1 is. Adding 1e-16 is less than
    // half the spacing of doubles at 1, so the sum rounds back to 1.0 and stays a parabola. A
    // change of 1e-14 survives rounding and must already change the type.
    const Case cases[] = {
        {0.5, OG_ELLIPSE, OG_CONIC_ELLIPSE},
        {1.0, OG_PARABOLA, OG_CONIC_PARABOLA},
        {2.0, OG_HYPERBOLA, OG_CONIC_HYPERBOLA},
        {1.0 + 1e-16, OG_PARABOLA, OG_CONIC_PARABOLA},
        {1.0 + 1e-14, OG_HYPERBOLA, OG_CONIC_HYPERBOLA},
        {1.0 - 1e-14, OG_ELLIPSE, OG_CONIC_ELLIPSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        og_spline* s = og_conic_arc(P0, S, P2, c.w, nullptr, nullptr, 2, -1);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(og_spline_check(s), 0);
        EXPECT_EQ(s->ctype, c.ctype);
        EXPECT_EQ(s->m, 2);
        EXPECT_EQ(s->rat, 1);
        EXPECT_DOUBLE_EQ(weight(s, 1), c.w);
        double t[2];
        og_spline_domain(s, t);
        EXPECT_EQ(t[0], 0.0);
        // Without given knots the domain starts at 0 and ends at the length computed from the same
        // points and weight.
        EXPECT_DOUBLE_EQ(t[1], og_conic_chord_length(P0, S, P2, c.w, 2));
        // Of the table's weights, 0.5 and 2 pass this test; the others lie within 1e-13 of 1, so
        // for them only the stored ctype is compared.
        if (std::fabs(c.w - 1.0) > 1e-13) {
            EXPECT_EQ(og_conic_type(s), c.recognised);
        }
        og_free(&s);
    }
    // Given knots and a caller's type; the shape factor form is a lone loop.
    const double t0 = 2.0, t1 = 5.0;
    // Weight 0.5 with type -1 gave OG_ELLIPSE above. Here the caller's OG_CIRCLE is stored
    // instead, so an explicit type takes precedence over the one derived from the weight.
    og_spline* s = og_conic_arc(P0, S, P2, 0.5, &t0, &t1, 2, OG_CIRCLE);
    double t[2];
    og_spline_domain(s, t);
    EXPECT_EQ(t[0], 2.0);
    EXPECT_EQ(t[1], 5.0);
    EXPECT_EQ(s->ctype, OG_CIRCLE);
    og_free(&s);
    // The shape factor s maps to the weight s / (1 - s): 0.25 gives 0.25 / 0.75 = 1/3, and 0.5
    // gives exactly 1, the parabola.
    s = og_conic_arc_shape(P0, S, P2, 0.25, 2);
    EXPECT_EQ(s->next, s);
    EXPECT_EQ(s->ctype, OG_ELLIPSE);
    EXPECT_NEAR(weight(s, 1), 1.0 / 3.0, 1e-15);
    og_free(&s);
    s = og_conic_arc_shape(P0, S, P2, 0.5, 2);
    EXPECT_EQ(weight(s, 1), 1.0);
    EXPECT_EQ(s->ctype, OG_PARABOLA);
    og_free(&s);
    // At s = 1 the denominator 1 - s is zero and there is no finite weight, so the construction is
    // refused.
    EXPECT_EQ(og_conic_arc_shape(P0, S, P2, 1.0, 2), nullptr);
    // Coincident points give no domain.
    EXPECT_EQ(og_conic_arc(P0, P0, P0, 1.0, nullptr, nullptr, 2, -1), nullptr);
}

TEST_F(ConicBuildTest, EllipseArcsLieOnTheEllipseWithTheirPieceCount) {
    const double C[3] = {1, -2, 0.5};
    const double a = 3.0, b = 1.25;
    // Axes in a tilted plane.
    double U[3] = {std::cos(0.4), std::sin(0.4), 0.3}, V[3], N[3];
    const double tilt[3] = {0.2, -0.3, 1.0};
    og_vec_normalize(U, 3);
    // The cross product with U makes V perpendicular to U whatever the tilt is, and N completes
    // the frame. U and V are normalised first, so N has unit length without a step of its own.
    og_vec_cross(tilt, U, V);
    og_vec_normalize(V, 3);
    og_vec_cross(U, V, N);
    double u3[3], v3[3];
    og_vec_scale(a, U, u3, 3);
    og_vec_scale(b, V, v3, 3);
    // The 2-D axes are the same semi-axes turned by 0.4 in the plane. The 2-D cases use only the
    // first two coordinates of C.
    const double u2[2] = {a * std::cos(0.4), a * std::sin(0.4)},
                 v2[2] = {-b * std::sin(0.4), b * std::cos(0.4)};
    struct Case {
        double a0, a1;
        int dim;
        int spans;  // node intervals: k pieces give 2k - 1
    };
    // The expected counts follow from pieces of at most a quarter turn. From 2.0 to -1.5 is 3.5
    // radians, or 2.23 quarter turns, so 3 pieces and 2 * 3 - 1 = 5 intervals. A sweep of 5 pi is
    // cut to one full turn: 4 pieces and 7 intervals. Rows with a1 below a0 run backwards.
    const Case cases[] = {
        {0, kPi / 2, 2, 1}, {0, kPi, 2, 3},    {0, 2 * kPi, 3, 7}, {0.3, 0.33, 2, 1},
        {1.0, 0.97, 3, 1},  {2.0, -1.5, 3, 5}, {0, 5 * kPi, 2, 7}, {-0.2, kPi / 2 + 0.1, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a0 << " to " << c.a1 << " in " << c.dim << "-D");
        const double* UU = c.dim == 3 ? u3 : u2;
        const double* VV = c.dim == 3 ? v3 : v2;
        const double* UV = c.dim == 3 ? U : nullptr;
        int status = -1;
        og_spline* s = og_ellipse_arc(C, UU, VV, c.a0, c.a1, c.dim, &status);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(og_spline_check(s), 0);
        EXPECT_EQ(s->n, c.spans);
        if (c.spans == 1) {
            EXPECT_EQ(s->ctype, OG_ELLIPSE);  // joined pieces carry no single type
            EXPECT_EQ(og_conic_type(s), OG_CONIC_ELLIPSE);
        }
        // Measures how far a point is from the ellipse after scaling it to the unit circle. In 3-D
        // the height above the plane is joined in by hypot, so an arc that leaves the plane fails
        // even if its projection fits.
        auto off = [&](const double* P) {
            double x[3];
            og_vec_sub(P, C, x, c.dim);
            double p, q;
            if (UV != nullptr) {
                p = og_vec_dot(x, U, 3) / a;
                q = og_vec_dot(x, V, 3) / b;
                return std::hypot(std::hypot(p, q) - 1.0, og_vec_dot(x, N, 3));
            }
            // Coordinates in the rotated frame of the plane.
            p = (x[0] * std::cos(0.4) + x[1] * std::sin(0.4)) / a;
            q = (-x[0] * std::sin(0.4) + x[1] * std::cos(0.4)) / b;
            return std::hypot(p, q) - 1.0;
        };
        EXPECT_LT(worst(s, off), 1e-12);
        double first[3], last[3], want[3];
        end_points(s, first, last);
        auto at = [&](double angle, double* P) {
            og_vec_combine2_plus(std::cos(angle), UU, std::sin(angle), VV, C, P, c.dim);
        };
        at(c.a0, want);
        EXPECT_LT(og_vec_dist(first, want, c.dim), 1e-12);
        // A sweep of more than a full turn ends where it began. For 0 to 5 pi, the point at angle
        // a1 would be the opposite end of the axis, so the start angle is used instead.
        at(std::fabs(c.a1 - c.a0) > 2 * kPi ? c.a0 : c.a1, want);
        EXPECT_LT(og_vec_dist(last, want, c.dim), 1e-12);
        og_free(&s);
    }
    // An empty sweep yields no spline. The status pointer is null here, so the refusal also has to
    // work without one.
    EXPECT_EQ(og_ellipse_arc(C, u2, v2, 1.0, 1.0, 2, nullptr), nullptr);
}

TEST_F(ConicBuildTest, ArcsBetweenPointsRunFromTheFirstPointToTheSecond) {
    const double O[2] = {0, 0}, X[2] = {1, 0}, Y[2] = {0, 1};
    // Ellipse x^2/9 + y^2/4 = 1 from (3, 0) to (0, 2); the same point twice is the whole ellipse.
    const double E0[2] = {3, 0}, E2[2] = {0, 2};
    int status = -1;
    og_spline* e = og_ellipse_arc_between_points(O, X, 3, Y, 2, E0, E2, 2, &status);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_LT(worst(e, [](const double* P) { return P[0] * P[0] / 9 + P[1] * P[1] / 4 - 1; }), 1e-12);
    double first[3], last[3];
    end_points(e, first, last);
    EXPECT_LT(og_vec_dist(first, E0, 2), 1e-12);
    EXPECT_LT(og_vec_dist(last, E2, 2), 1e-12);
    // From (3, 0) to (0, 2) is a quarter turn, hence one piece and one interval.
    EXPECT_EQ(e->n, 1);
    og_free(&e);
    // Equal end points are read as a full turn, not as an empty arc, and so give four pieces with
    // 7 intervals.
    e = og_ellipse_arc_between_points(O, X, 3, Y, 2, E2, E2, 2, &status);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->n, 7);
    og_free(&e);

    // y = x^2 / 4: vertex at the origin, focal length 1, opening upwards.
    const double P0[2] = {-2, 1}, P2[2] = {4, 4};
    // With focal length f the curve is y = x^2 / (4f). Both ends satisfy it for f = 1: 4 / 4 = 1
    // at x = -2 and 16 / 4 = 4 at x = 4.
    og_spline* p = og_parabola_arc_between_points(O, X, Y, 1.0, P0, P2, 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ctype, OG_PARABOLA);
    EXPECT_LT(worst(p, [](const double* P) { return P[1] - P[0] * P[0] / 4; }), 1e-12);
    end_points(p, first, last);
    EXPECT_LT(og_vec_dist(first, P0, 2), 1e-12);
    EXPECT_LT(og_vec_dist(last, P2, 2), 1e-12);
    og_free(&p);
    // Unlike the ellipse, a parabola does not close, so equal end points leave no arc and the
    // result is null. The next call fails for another reason: its axis direction has zero length.
    EXPECT_EQ(og_parabola_arc_between_points(O, X, Y, 1.0, P0, P0, 2), nullptr);
    EXPECT_EQ(og_parabola_arc_between_points(O, O, Y, 1.0, P0, P2, 2), nullptr);

    // The branch y = 2 sqrt(1 + x^2 / 9) of y^2 / 4 - x^2 / 9 = 1.
    const double H0[2] = {-3, 2 * std::sqrt(2.0)}, H2[2] = {6, 2 * std::sqrt(5.0)};
    // The second direction, Y, is the transverse one here. The end points check out as 8 / 4 - 9 /
    // 9 = 1 and 20 / 4 - 36 / 9 = 1, both on the branch with positive y.
    og_spline* h = og_hyperbola_arc_between_points(O, X, 3, Y, 2, H0, H2, 2);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->ctype, OG_HYPERBOLA);
    EXPECT_LT(worst(h, [](const double* P) { return P[1] * P[1] / 4 - P[0] * P[0] / 9 - 1; }), 1e-11);
    end_points(h, first, last);
    EXPECT_LT(og_vec_dist(first, H0, 2), 1e-12);
    EXPECT_LT(og_vec_dist(last, H2, 2), 1e-12);
    og_free(&h);
    EXPECT_EQ(og_hyperbola_arc(O, X, Y, 0.5, 0.5, 2), nullptr);
}

TEST_F(ConicBuildTest, TheConicThroughAPointPassesThroughIt) {
    const double P0[3] = {0, 0, 1}, S[3] = {1, 2, 1}, P2[3] = {3, 0, 1};
    // The points lie strictly inside the triangle P0, S, P2, in its plane z = 1. At x = 1.5 the
    // upper edge is at y = 1.5, for example, above both 0.6 and 1.0.
    const double inside[][3] = {{1.5, 0.6, 1}, {1.2, 1.1, 1}, {1.5, 1.0, 1}};
    for (const auto& Q : inside) {
        og_spline* s = og_conic_arc_through_point(P0, S, P2, Q, 3);
        ASSERT_NE(s, nullptr);
        double t = 0.0;
        int status = 0;
        // The result 1 means that Q was found on the arc within 1e-9, which tests the weight
        // chosen by the construction without comparing it to a formula.
        EXPECT_EQ(og_conic_point_parameter(s, nullptr, Q, &t, 1e-9, &status), 1);
        og_free(&s);
    }
    // A straight control polygon spans no plane.
    const double line[3] = {1.5, 0, 1};
    EXPECT_EQ(og_conic_arc_through_point(P0, line, P2, inside[0], 3), nullptr);
}

// Scaling the weights may change the parametrisation but not the curve, as long as w1^2 / (w0 w2)
// is kept. Normalising must therefore preserve that ratio.
TEST_F(ConicBuildTest, NormalisedWeightsHaveUnitEndsAndTheSameInvariant) {
    const double P0[2] = {0, 0}, S[2] = {1, 1}, P2[2] = {2, 0};
    og_spline* s = og_conic_arc(P0, S, P2, 0.6, nullptr, nullptr, 2, -1);
    og_spline* scaled = og_spline_copy(s);
    og_snode* p = scaled->node0;
    // The weights become 2, 1.8 and 4.5. The invariant is 1.8^2 / (2 * 4.5) = 0.36 = 0.6^2, so
    // with unit ends the middle weight has to return to 0.6.
    p->Pw[2] = 2.0;
    p->next->Pw[2] = 0.6 * 3.0;
    p->next->next->Pw[2] = 4.5;
    og_conic_normalize_weights(scaled);
    EXPECT_EQ(p->Pw[2], 1.0);
    EXPECT_EQ(p->next->next->Pw[2], 1.0);
    EXPECT_NEAR(p->next->Pw[2], 0.6, 1e-15);
    og_free(&scaled);
    og_free(&s);
}

TEST_F(ConicBuildTest, ShouldersFromTangentsAndAMiddlePoint) {
    const double h = std::sqrt(0.5);
    // A quarter of the unit circle: the tangents at (1, 0) and (0, 1) meet at (1, 1), and Q is the
    // arc's midpoint at 45 degrees. The weight is the cosine of half the opening angle, sqrt(0.5).
    const double P0[3] = {1, 0, 0}, T0[3] = {0, 1, 0}, Q[3] = {h, h, 0}, P2[3] = {0, 1, 0},
                 T2[3] = {-1, 0, 0};
    const double N[3] = {0, 0, 1};
    double S[3] = {}, w = 0.0;
    int status = -1;
    EXPECT_EQ(og_conic_shoulder_2d(P0, T0, Q, P2, T2, S, &w, &status), 1);
    EXPECT_NEAR(S[0], 1, 1e-15);
    EXPECT_NEAR(S[1], 1, 1e-15);
    EXPECT_NEAR(w, h, 1e-15);
    EXPECT_EQ(og_conic_shoulder_3d(P0, T0, Q, P2, T2, N, S, &w, &status), 1);
    EXPECT_NEAR(w, h, 1e-15);
    double s = 0.0;
    EXPECT_EQ(og_conic_shape_from_areas(P0, S, P2, Q, &s, 3), 1);
    // This is the inverse of the shape factor mapping, s = w / (1 + w), about 0.414 for w = 0.707.
    EXPECT_NEAR(s, h / (1 + h), 1e-15);
    // Q outside the control triangle has no shape factor.
    const double far[3] = {2, 2, 0};
    // A result of 0 comes with s = 0.5, the parabola's value, overwriting the 0.414 left by the
    // previous call.
    EXPECT_EQ(og_conic_shape_from_areas(P0, S, P2, far, &s, 3), 0);
    EXPECT_EQ(s, 0.5);

    // Parallel tangents: the shoulder mirrored from the chord through Q.
    const double up[3] = {0, 1, 0}, A[3] = {0, 0, 0}, B[3] = {2, 0, 0}, M[3] = {1, 0.5, 0};
    // The chord runs from (0, 0) to (2, 0) and M is 0.5 above its middle. The shoulder is put
    // twice as high, at (1, 1); with weight 1 the arc passes halfway between chord and shoulder,
    // which is M. The result is 0 although the case is handled, so status and the empty error log
    // tell it from a failure.
    EXPECT_EQ(og_conic_shoulder_2d(A, up, M, B, up, S, &w, &status), 0);
    EXPECT_NEAR(S[0], 1, 1e-15);
    EXPECT_NEAR(S[1], 1, 1e-15);
    EXPECT_EQ(og_conic_shoulder_3d(A, up, M, B, up, N, S, &w, &status), 0);
    EXPECT_NEAR(S[1], 1, 1e-15);
    EXPECT_EQ(w, 1.0);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(raised().empty());
    // A chord of no length.
    EXPECT_EQ(og_conic_shoulder_2d(A, up, M, A, up, S, &w, &status), 0);
    EXPECT_EQ(og_conic_shoulder_3d(A, up, M, A, up, N, S, &w, &status), 0);
    EXPECT_EQ(status, 3);
    // The return value is 0 here as well, so the log is what shows that each of the two calls
    // raised its own error, once and in this order.
    EXPECT_EQ(raised(), (std::vector<int>{OG_ERROR_CONIC_SHOULDER_2D, OG_ERROR_CONIC_SHOULDER_3D}));

    struct Sign {
        double a, b, c;
        int same;
    };
    // The three arguments are not interchangeable. A zero in an outer place is tolerated, as in
    // (0, 1, 0) and (-1, -2, 0), but a zero between two ones gives 0.
    for (const Sign& c : {Sign{0, 1, 0, 1}, Sign{1, 0, 1, 0}, Sign{-1, -2, 0, 1}, Sign{1, -1, 1, 0}}) {
        EXPECT_EQ(og_same_sign3(c.a, c.b, c.c), c.same) << c.a << " " << c.b << " " << c.c;
    }
}

TEST_F(ConicBuildTest, MidParameterOfASplit) {
    const double P[3] = {0, 0, 0}, Q[3] = {2, 0, 0}, R[3] = {1, 2, 0};
    double ratio = 0, u = 0;
    // Kind 1: X on the line from R to the chord's midpoint.
    const double X[3] = {1, 1.4, 0};
    EXPECT_EQ(og_conic_mid_parameter(P, Q, 1, R, X, 1e-3, &ratio, &u), 1);
    // R is at height 2 above the chord's midpoint (1, 0) and X is 0.6 below R, so the ratio is 0.6
    // / 2 = 0.3, measured from R.
    EXPECT_NEAR(ratio, 0.3, 1e-15);
    EXPECT_EQ(u, 0.5);
    // Kind 0 answers 0 and resets the ratio to the neutral 0.5, even with the same points.
    EXPECT_EQ(og_conic_mid_parameter(P, Q, 0, R, X, 1e-3, &ratio, &u), 0);
    EXPECT_EQ(ratio, 0.5);
    // Other kinds: the line from R through X meets the chord at y = 0.25, moved towards the middle.
    const double Y[3] = {0.75, 1.0, 0};
    EXPECT_EQ(og_conic_mid_parameter(P, Q, 2, R, Y, 1e-3, &ratio, &u), 1);
    // From R (1, 2) through Y (0.75, 1) the line reaches the chord at (0.5, 0). Y is halfway
    // along, so the ratio is 0.5, and 0.5 on a chord of length 2 is u = 0.25 before the shift by
    // 1e-3.
    EXPECT_NEAR(ratio, 0.5, 1e-15);
    EXPECT_NEAR(u, 0.25 + 1e-3, 1e-15);
    // The line from R through this point meets the chord's line at x = 5, or u = 2.5, beyond its
    // end.
    const double beyond[3] = {3, 1, 0};
    EXPECT_EQ(og_conic_mid_parameter(P, Q, 2, R, beyond, 1e-3, &ratio, &u), 0);
}

// Passed through the user pointer so that the callbacks can count their evaluations.
struct Circle {
    int calls = 0;
};

// Supplies the point and the derivative at t, the form og_conic_arc_from_function expects;
// returning 0 means success. The user pointer must be a Circle, since it is dereferenced without a
// check.
int unit_circle(double t, void* user, double* P, double* T) {
    ++static_cast<Circle*>(user)->calls;
    og_vec_set2(P, std::cos(t), std::sin(t));
    og_vec_set2(T, -std::sin(t), std::cos(t));
    return 0;
}

int straight(double t, void* user, double* P, double* T) {
    ++static_cast<Circle*>(user)->calls;
    og_vec_set3(P, 1 + 2 * t, -t, 3 * t);
    og_vec_set3(T, 2, -1, 3);
    return 0;
}

// Reports failure once t passes 0.5, after filling P and T. It ignores the user pointer, so the
// test can pass null.
int failing(double t, void*, double* P, double* T) {
    og_vec_set2(P, t, 0);
    og_vec_set2(T, 1, 0);
    return t > 0.5 ? 1 : 0;
}

TEST_F(ConicBuildTest, AdaptiveConicsFollowTheCurve) {
    Circle count;
    int status = -1;
    og_spline* line = og_conic_arc_from_function(0.0, 2.0, straight, &count, 3, &status);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(status, 0);
    // Three evaluations are enough for a straight curve. The counter is not reset between calls,
    // so this has to be checked before the arcs below add to it.
    EXPECT_EQ(count.calls, 3);
    EXPECT_EQ(line->n, 1);
    // The fitted piece is a quadratic even for a straight curve, so its type is OG_PARABOLA and
    // not OG_LINE.
    EXPECT_EQ(line->ctype, OG_PARABOLA);
    og_free(&line);

    // The second range, about 6.18 radians, is almost a full turn, far more than one conic piece
    // with positive weights can cover, so it exercises the subdivision.
    for (double b : {kPi / 3, 2 * kPi - 0.1}) {
        og_spline* arc = og_conic_arc_from_function(0.0, b, unit_circle, &count, 2, &status);
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(og_spline_check(arc), 0);
        EXPECT_LT(worst(arc, [](const double* P) { return std::hypot(P[0], P[1]) - 1; }), 1e-12);
        double t[2];
        og_spline_domain(arc, t);
        EXPECT_EQ(t[0], 0.0);
        EXPECT_EQ(t[1], b);
        og_free(&arc);
    }
    // Backwards: from the point at 1 to the point at 0, over the negated parameter.
    og_spline* back = og_conic_arc_from_function(1.0, 0.0, unit_circle, &count, 2, &status);
    ASSERT_NE(back, nullptr);
    double first[3], last[3];
    end_points(back, first, last);
    EXPECT_NEAR(first[0], std::cos(1.0), 1e-14);
    EXPECT_NEAR(last[0], 1.0, 1e-14);
    og_free(&back);

    // The end of the range, t = 1, lies in the part where the callback fails. No partial spline is
    // returned.
    EXPECT_EQ(og_conic_arc_from_function(0.0, 1.0, failing, nullptr, 2, &status), nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(og_conic_arc_from_function(0.3, 0.3, unit_circle, &count, 2, &status), nullptr);
    EXPECT_EQ(status, 2);
}

TEST_F(ConicBuildTest, LineSegmentsAndPolylines) {
    // B - A is (3, 4, 0), so the segment has length 5. The point near is only 5e-7 from A and has
    // to count as coincident with it.
    const double A[3] = {1, 2, 3}, B[3] = {4, 6, 3}, near[3] = {1 + 5e-7, 2, 3};
    og_spline* s = og_line_segment(A, B, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(og_spline_check(s), 0);
    EXPECT_EQ(s->ctype, OG_LINE);
    EXPECT_EQ(s->m, 1);
    EXPECT_EQ(s->rat, 0);
    double t[2];
    og_spline_domain(s, t);
    EXPECT_EQ(t[0], 0.0);
    EXPECT_EQ(t[1], 5.0);
    double P[3];
    og_point_at(2.5, s, P);
    EXPECT_NEAR(P[0], 2.5, 1e-15);
    og_free(&s);
    EXPECT_EQ(og_line_segment(A, near, 3), nullptr);
    // With an explicit domain even a segment from A to A is accepted, because its parameter range
    // does not depend on the length. What is refused below is an empty range.
    s = og_line_segment_param(-1.0, 1.0, A, A, 3);
    ASSERT_NE(s, nullptr);
    og_free(&s);
    EXPECT_EQ(og_line_segment_param(1.0, 1.0, A, B, 3), nullptr);

    // Builds a 2-D vector list from the points. The caller owns the list and has to free it.
    auto list = [](const std::vector<std::vector<double>>& points) {
        og_vec_list* l = og_vec_list_new(nullptr, nullptr, 0, 2);
        for (const auto& p : points) {
            og_vec_list_append_copy(l, p.data(), 2);
        }
        return l;
    };
    og_vec_list* three = list({{0, 0}, {3, 4}, {3, 5}});
    s = og_polyline(three);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(og_spline_check(s), 0);
    EXPECT_EQ(s->n, 2);
    EXPECT_EQ(s->ctype, 0);
    // The knots are cumulative lengths: 5 for the step (3, 4), then 1 more up to (3, 5). Two
    // pieces leave ctype at 0, while the two-point list below gives OG_LINE.
    EXPECT_EQ(*s->node0->next->t, 5.0);
    EXPECT_EQ(*s->noden->t, 6.0);
    EXPECT_EQ(s->noden->Pw[1], 5.0);
    og_free(&s);
    og_vec_list* two = list({{0, 0}, {1, 0}});
    s = og_polyline(two);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ctype, OG_LINE);
    og_free(&s);
    og_vec_list* repeated = list({{0, 0}, {1, 0}, {1, 0}});
    og_vec_list* single = list({{0, 0}});
    // The repeated last point would make a piece of zero length, and with it a knot interval of
    // zero length. A single point has no piece at all.
    EXPECT_EQ(og_polyline(repeated), nullptr);
    EXPECT_EQ(og_polyline(single), nullptr);
    // og_polyline leaves the lists to the caller, including those it refused. The loop variable is
    // a copy of each pointer, so the four named pointers must not be used afterwards.
    for (og_vec_list* l : {three, two, repeated, single}) {
        og_free(&l);
    }
}

}  // namespace
