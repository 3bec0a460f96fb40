// The curve ruler: the fitted quadratic passes through its three points, the near-straight and coincident
// cases, the refined symmetric arc, the kernel curve it hands out and the smoothness test.

#include <gtest/gtest.h>

#include <cmath>

#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Objects/OgBaseClasses.h"
#include "CurveKernel/Objects/OgClass.h"
#include "CurveKernel/Objects/OgCurveList.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Objects/OgList.h"
#include "CurveKernel/Objects/OgProgramApi.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "PaintOps/Warp/CurveRulerGeometry.h"

namespace {

using P = CurveRulerPoint;

float distance(P a, P b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The closest the curve comes to q over a dense parameter walk.
float closestApproach(const QuadraticCurve& c, P q) {
    float best = 1e30f;
    for (int i = 0; i <= 20000; ++i)
        best = std::min(best, distance(c.pointAt(float(i) / 20000.0f), q));
    return best;
}

float greatestCurvature(const QuadraticCurve& c) {
    float best = 0.0f;
    for (int i = 0; i <= 20000; ++i)
        best = std::max(best, c.curvatureAt(float(i) / 20000.0f, false));
    return best;
}

TEST(CurveRulerTest, CurvePassesThroughItsThreePoints) {
    const struct {
        P p, q, r;
    } cases[] = {
        {{0, 0}, {50, 50}, {100, 0}},      // symmetric arc
        {{0, 0}, {20, 80}, {200, 10}},     // lopsided arc, refined
        {{10, 10}, {40, 12}, {300, 20}},   // nearly straight: the chord fit
        {{0, 0}, {30, 0}, {100, 0}},       // straight
        {{-50, 300}, {0, 0}, {400, 250}},  // sharp turn
    };
    for (const auto& c : cases) {
        const P pts[3] = {c.p, c.q, c.r};
        CurveRulerGeometry ruler(pts);
        const QuadraticCurve& curve = ruler.curve();
        EXPECT_EQ(distance(curve.P0, c.p), 0.0f);
        EXPECT_EQ(distance(curve.P2, c.r), 0.0f);
        EXPECT_LT(closestApproach(curve, c.q), 0.05f) << c.q.x << "," << c.q.y;
    }
}

TEST(CurveRulerTest, SymmetricArcAndStraightCaseGiveTheirControlPoints) {
    const P arc[3] = {{0, 0}, {50, 50}, {100, 0}};
    CurveRulerGeometry ruler(arc);
    EXPECT_NEAR(ruler.curve().P1.x, 50.0f, 0.05f);
    EXPECT_NEAR(ruler.curve().P1.y, 100.0f, 0.05f);

    // Collinear: t = 0.3 is q's chord parameter and B(0.3) is q exactly.
    const P line[3] = {{0, 0}, {30, 0}, {100, 0}};
    ruler = CurveRulerGeometry(line);
    const P at = ruler.curve().pointAt(0.3f);
    EXPECT_NEAR(at.x, 30.0f, 1e-3f);
    EXPECT_NEAR(at.y, 0.0f, 1e-3f);
}

TEST(CurveRulerTest, CoincidentPointsGiveTheStraightCase) {
    const struct {
        P p, q, r;
    } cases[] = {
        {{5, 5}, {5, 5}, {80, 20}},
        {{5, 5}, {80, 20}, {80, 20}},
        {{7, 7}, {7, 7}, {7, 7}},
    };
    for (const auto& c : cases) {
        const P pts[3] = {c.p, c.q, c.r};
        CurveRulerGeometry ruler(pts);
        EXPECT_EQ(ruler.curve().P1.x, c.q.x);
        EXPECT_EQ(ruler.curve().P1.y, c.q.y);
        EXPECT_FALSE(CurveRulerGeometry::isSmoothEnough(pts, 25.0f));
    }
}

TEST(CurveRulerTest, SetPointRefitsAndIgnoresBadIndex) {
    const P pts[3] = {{0, 0}, {30, 0}, {100, 0}};
    CurveRulerGeometry ruler(pts);
    ruler.setPoint(1, {50, 50});
    EXPECT_EQ(ruler.points()[1].y, 50.0f);
    EXPECT_NEAR(ruler.curve().P1.y, 100.0f, 0.05f);
    ruler.setPoint(3, {1, 1});
    EXPECT_EQ(ruler.points()[2].x, 100.0f);
}

TEST(CurveRulerTest, KernelCurveMatchesTheQuadratic) {
    og_init();
    og_init_class_table();
    og_register_list_class();
    og_register_spline_class();
    og_register_curve_class();
    og_register_curve_list_class();
    const P pts[3] = {{0, 0}, {20, 80}, {200, 10}};
    CurveRulerGeometry ruler(pts);
    og_curve* curve = ruler.makeKernelCurve();
    ASSERT_NE(curve, nullptr);
    for (double t : {0.0, 0.25, 0.5, 0.8, 1.0}) {
        double point[3] = {0, 0, 0};
        ASSERT_EQ(og_curve_eval_point(curve, t, point), 0);
        const P expected = ruler.curve().pointAt(float(t));
        EXPECT_NEAR(point[0], expected.x, 1e-3);
        EXPECT_NEAR(point[1], expected.y, 1e-3);
    }
    og_curve_free(&curve);
}

TEST(CurveRulerTest, SmoothnessLimitIsCurvatureBelowPointNineFiveOverWidth) {
    // Both ends in the same direction from the middle point.
    const P folded[3] = {{100, 0}, {0, 0}, {200, 0}};
    EXPECT_FALSE(CurveRulerGeometry::isSmoothEnough(folded, 25.0f));
    const P sameSide[3] = {{100, 0}, {0, 0}, {50, 0}};
    EXPECT_FALSE(CurveRulerGeometry::isSmoothEnough(sameSide, 25.0f));

    // The symmetric arc peaks at its apex; widths on either side of 0.95 / peak.
    const P arc[3] = {{0, 0}, {300, 60}, {600, 0}};
    const float t = 0.5f;
    const QuadraticCurve curve{arc[0], {300, 120}, arc[2]};
    ASSERT_NEAR(curve.pointAt(t).y, 60.0f, 1e-3f);
    const float peak = greatestCurvature(curve);
    const float limitWidth = 0.95f / peak;
    EXPECT_TRUE(CurveRulerGeometry::isSmoothEnough(arc, limitWidth * 0.99f));
    EXPECT_FALSE(CurveRulerGeometry::isSmoothEnough(arc, limitWidth * 1.01f));
}

}  // namespace
