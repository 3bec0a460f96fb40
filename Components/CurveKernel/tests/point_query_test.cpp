// Point queries: points located on splines, curves, lines, Bezier and conic spans; conic recognition of
// quadratic spans; the orientation of closed outlines in space; the line queries.
#include <cmath>
#include <random>

#include "CurveKernel/Conics/OgConic.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Projection/OgPointQuery.h"
#include "CurveKernel/Spline/OgSplinePredicates.h"
#include "CurveKernel/Math/OgVector.h"
#include "KernelFixture.h"

namespace {

class PointQuery : public KernelTest {
protected:
    // One rational quadratic span on [0, 1] from three points and weights (non-homogeneous form).
    static og_spline* quadratic(const double (&P)[3][2], const double (&w)[3], int dim = 2) {
        og_spline* s = og_spline_new_knots(dim, nullptr, nullptr, 0, 2, 1, 1, 0, 1);
        int k = 0;
        for (og_snode* p = s->node0; p != nullptr; p = p->next, ++k) {
            p->Pw[0] = P[k][0];
            p->Pw[1] = P[k][1];
            if (dim == 3) {
                p->Pw[2] = 0.0;
            }
            p->Pw[dim] = w[k];
        }
        return s;
    }

    // A closed degree-1 square through (1, 0), (0, 1), (-1, 0), (0, -1), counter-clockwise about +z.
    static og_spline* square(int dim) {
        og_spline* s = make(1, 4, dim);
        const double pts[5][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
        int k = 0;
        for (og_snode* p = s->node0; p != nullptr; p = p->next, ++k) {
            p->Pw[0] = pts[k][0];
            p->Pw[1] = pts[k][1];
            if (dim == 3) {
                p->Pw[2] = 0.0;
            }
        }
        return s;
    }
};

TEST_F(PointQuery, PointsOnASplineAreFound) {
    og_spline* s = make(3, 4);
    int status = -1;
    double t = -1, P[2];
    // A point on the joint of two spans belongs to the first span's end.
    og_point_at(1.0, s, P);
    ASSERT_EQ(og_spline_point_parameter(s, P, 1e-9, &t, &status), 1);
    EXPECT_EQ(t, 1.0);
    EXPECT_EQ(status, 0);
    std::mt19937 random(4);
    std::uniform_real_distribution<double> param(0.0, 4.0);
    for (int i = 0; i < 100; ++i) {
        double t0 = param(random);
        og_point_at(t0, s, P);
        ASSERT_EQ(og_spline_point_parameter(s, P, 1e-9, &t, &status), 1) << t0;
        EXPECT_NEAR(t, t0, 1e-7);
        P[1] += 1e-3;
        EXPECT_EQ(og_spline_point_parameter(s, P, 1e-6, &t, &status), 0) << t0;
    }
    // The curve form goes through its splines.
    og_curve* c = og_curve_new(2);
    c->bs0 = s;
    c->nbs = 1;
    og_point_at(2.5, s, P);
    ASSERT_EQ(og_curve_point_parameter(c, P, &t, 1e-9, &status), 1);
    EXPECT_NEAR(t, 2.5, 1e-7);
    const double far[2] = {100, 100};
    EXPECT_EQ(og_curve_point_parameter(c, far, &t, 1.0, &status), 0);
    og_free(&c);
}

TEST_F(PointQuery, LineAndBezierSpans) {
    og_spline* line = make(1, 1);  // (0, 1) to (1, 2)
    double t = -1;
    const double on[2] = {0.25, 1.25}, beyond[2] = {2, 3};
    ASSERT_EQ(og_line_point_parameter(line, on, &t, 1e-18), 1);
    EXPECT_DOUBLE_EQ(t, 0.25);
    // Beyond the end the fraction is clamped to 1 and the distance test fails.
    EXPECT_EQ(og_line_point_parameter(line, beyond, &t, 1e-12), 0);
    og_spline* cubic = og_spline_new_knots(2, nullptr, nullptr, 0, 3, 1, 0, 0, 1);
    const double pts[4][2] = {{0, 0}, {1, 2}, {2, -1}, {3, 1}};
    int k = 0;
    for (og_snode* p = cubic->node0; p != nullptr; p = p->next, ++k) {
        p->Pw[0] = pts[k][0];
        p->Pw[1] = pts[k][1];
    }
    double P[2];
    og_point_at(0.4, cubic, P);
    ASSERT_EQ(og_bezier_point_parameter(cubic, P, &t, 1e-18), 1);
    EXPECT_NEAR(t, 0.4, 1e-12);
    P[1] += 0.01;
    EXPECT_EQ(og_bezier_point_parameter(cubic, P, &t, 1e-12), 0);
    og_free(&cubic);
    og_free(&line);
}

TEST_F(PointQuery, ConicRecognitionAndPointsOnConics) {
    const double r = std::sqrt(0.5);
    og_spline* arc = quadratic({{1, 0}, {1, 1}, {0, 1}}, {1, r, 1});
    og_conic_info info;
    EXPECT_EQ(og_conic_recognize(arc, &info), OG_CONIC_CIRCLE);
    // In the plane the normal follows the sign of A x B (A = P0 - P1, B = P2 - P1): here -1.
    EXPECT_EQ(info.normal[2], -1.0);
    double t = -1;
    int status = -1;
    const double start[2] = {1, 0}, end[2] = {0, 1};
    ASSERT_EQ(og_conic_point_parameter(arc, &info, start, &t, 1e-9, &status), 1);
    EXPECT_EQ(t, 0.0);
    ASSERT_EQ(og_conic_point_parameter(arc, &info, end, &t, 1e-9, &status), 1);
    EXPECT_EQ(t, 1.0);
    for (double t0 : {0.1, 0.3, 0.5, 0.77}) {
        double P[2];
        og_point_at(t0, arc, P);
        ASSERT_EQ(og_conic_point_parameter(arc, &info, P, &t, 1e-9, &status), 1);
        EXPECT_NEAR(t, t0, 1e-12);
        const double outside[2] = {P[0] * 1.01, P[1] * 1.01};
        EXPECT_EQ(og_conic_point_parameter(arc, &info, outside, &t, 1e-6, &status), 0);
    }
    // Through the spline query, which hands quadratic spans to the conic test.
    double P[2];
    og_point_at(0.6, arc, P);
    ASSERT_EQ(og_spline_point_parameter(arc, P, 1e-9, &t, &status), 1);
    EXPECT_NEAR(t, 0.6, 1e-12);
    og_free(&arc);

    struct shape {
        double P[3][2];
        double w[3];
        int type;
    };
    const shape shapes[] = {
        {{{-1, 1}, {0, -1}, {1, 1}}, {1, 1, 1}, OG_CONIC_PARABOLA},
        {{{1, 0}, {1, 1}, {0, 1}}, {1, 0.5, 1}, OG_CONIC_ELLIPSE},
        {{{1, 0}, {1, 1}, {0, 1}}, {1, 2, 1}, OG_CONIC_HYPERBOLA},
        {{{0, 0}, {1, 1}, {2, 2}}, {1, 1, 1}, OG_CONIC_NONE},
    };
    for (const shape& sh : shapes) {
        og_spline* s = quadratic(sh.P, sh.w);
        EXPECT_EQ(og_conic_recognize(s, &info), sh.type);
        if (sh.type != OG_CONIC_NONE) {
            og_point_at(0.35, s, P);
            ASSERT_EQ(og_conic_point_parameter(s, nullptr, P, &t, 1e-9, &status), 1) << sh.type;
            EXPECT_NEAR(t, 0.35, 1e-10);
        }
        og_free(&s);
    }
    // In space the normal is B x A, the opposite sign.
    og_spline* lifted = quadratic({{1, 0}, {1, 1}, {0, 1}}, {1, r, 1}, 3);
    EXPECT_EQ(og_conic_recognize(lifted, &info), OG_CONIC_CIRCLE);
    EXPECT_NEAR(info.normal[2], 1.0, 1e-15);
    og_free(&lifted);
    og_spline* line = make(1, 1);
    EXPECT_EQ(og_conic_point_parameter(line, nullptr, start, &t, 1e-9, &status), 0);
    EXPECT_EQ(status, 1);
    og_free(&line);
}

TEST_F(PointQuery, OrientationOfClosedOutlines) {
    og_spline* s = square(3);
    const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    EXPECT_EQ(og_spline_orientation(s, up), 1);
    EXPECT_EQ(og_spline_orientation(s, down), -1);
    double normal[3];
    // A closed outline's plane normal is turned against its sense of rotation.
    ASSERT_EQ(og_spline_plane(s, normal), 1);
    EXPECT_NEAR(normal[2], -1.0, 1e-15);
    og_curve* c = og_curve_new(3);
    c->bs0 = s;
    c->nbs = 1;
    EXPECT_EQ(og_curve_orientation(c, up), 1);
    ASSERT_EQ(og_curve_plane(c, normal), 1);
    EXPECT_NEAR(normal[2], -1.0, 1e-15);
    og_free(&c);
    og_spline* flat = square(2);
    EXPECT_EQ(og_spline_orientation(flat, up), 0);
    og_free(&flat);

    std::mt19937 random(9);
    std::normal_distribution<double> g;
    for (int i = 0; i < 50; ++i) {
        double n[3] = {g(random), g(random), g(random)}, u[3], v[3];
        og_vec_normalize(n, 3);
        og_plane_basis(n, u, v);
        EXPECT_NEAR(og_vec_dot(u, n, 3), 0.0, 1e-15);
        EXPECT_NEAR(og_vec_dot(v, n, 3), 0.0, 1e-15);
        EXPECT_NEAR(og_vec_dot(u, v, 3), 0.0, 1e-15);
        EXPECT_NEAR(og_vec_length(u, 3), 1.0, 1e-15);
        EXPECT_NEAR(og_vec_length(v, 3), 1.0, 1e-15);
    }
}

TEST_F(PointQuery, LineQueries) {
    const double A[3] = {0, 0, 0}, u[3] = {1, 0, 0}, B[3] = {0, 1, 2}, v[3] = {0, 0, 1};
    double dist = 0, P1[3], P2[3];
    // The y axis shifted: skew lines one apart in y, meeting points (0, 0, 0) and (0, 1, 0).
    EXPECT_EQ(og_line_line_closest(A, u, B, v, &dist, P1, P2, 3), 0);
    EXPECT_DOUBLE_EQ(dist, 1.0);
    EXPECT_EQ(P1[0], 0.0);
    EXPECT_EQ(P2[2], 0.0);
    const double C[3] = {4, 3, 0};
    EXPECT_EQ(og_line_line_closest(A, u, C, u, &dist, P1, P2, 3), 1);
    EXPECT_DOUBLE_EQ(dist, 3.0);
    EXPECT_DOUBLE_EQ(P1[0], 2.0);
    EXPECT_DOUBLE_EQ(og_point_line_distance_n(C, A, u, 3), 3.0);
}

}  // namespace
