// The ellipse guide's geometry: strokes snapped onto it land on the curve the kernel describes, and the
// box, outline, handles and size limits follow from the axis ends and the rotation.
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "CurveKernel/Conics/OgConicBuild.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgEval.h"
#include "CurveKernel/Spline/OgSplineGeometry.h"
#include "Tools/Guides/EllipseDefinition.h"

namespace {

// Checks the ellipse guide's arithmetic without a tool or view, mostly against numbers that follow
// from the default ellipse: centre (700, 500) with half-axes 300 and 100. Snapped points are also
// measured against an ellipse built separately by the spline kernel. Box size and box position are
// stored results, so the helper computes them in order, after the rotation is set, before a test
// reads them.
constexpr double kPi = std::numbers::pi;

// The definition with its box computed and placed, as the tool keeps it.
TpEllipseDefinition placed(float rotation) {
    TpEllipseDefinition d;
    // A new definition has an empty box, which makes this call fill in the default axes.
    d.validateSize();
    d.setRotation(rotation);
    int32_t w = 0, h = 0;
    d.computeBoxSize(w, h);
    // The position depends on the box size, so it follows computeBoxSize.
    d.updateBoxPosition();
    return d;
}

// The kernel's ellipse of the definition's centre, half-axes and (negated) rotation.
og_spline* kernelEllipse(const TpEllipseDefinition& d) {
    // The definition turns the opposite way to the kernel. A rotation of 30 gives phi = -30
    // degrees, U = (259.8, -150) and V = (50, 86.6).
    const double phi = -d.rotation() * kPi / 180.0;
    const double C[2] = {d.center().x, d.center().y};
    const double U[2] = {d.halfAxisX() * std::cos(phi), d.halfAxisX() * std::sin(phi)};
    const double V[2] = {-d.halfAxisY() * std::sin(phi), d.halfAxisY() * std::cos(phi)};
    int status = 0;
    // The caller has to free the returned spline.
    return og_ellipse_arc(C, U, V, 0.0, 2.0 * kPi, 2, &status);
}

double distanceToCurve(og_spline* curve, float x, float y) {
    const double p[2] = {x, y};
    double t = 0;
    EXPECT_EQ(og_spline_closest_parameter(curve, p, &t), 0);
    double q[3] = {0, 0, 0};
    EXPECT_EQ(og_spline_point(t, curve, q), 0);
    return std::hypot(q[0] - p[0], q[1] - p[1]);
}

TEST(EllipseDefinition, SnappedPointsLieOnTheKernelsEllipse) {
    for (float rotation : {0.0f, 30.0f, -75.0f, 180.0f}) {
        const TpEllipseDefinition d = placed(rotation);
        og_spline* curve = kernelEllipse(d);
        ASSERT_NE(curve, nullptr);
        // A mix of points outside, inside and close to the centre, where a small error in
        // direction matters most.
        const float samples[][2] = {{700, 900}, {120, 500}, {1500, 480}, {705, 510}, {650, 420}, {910, 620},
                                    {700, 100}, {310, 333}};
        for (const auto& s : samples) {
            float x = s[0], y = s[1];
            d.projectPoint(x, y);
            EXPECT_LT(distanceToCurve(curve, x, y), 0.1) << "rotation " << rotation << " at " << s[0] << "," << s[1];
        }
        og_spline_free(&curve);
    }
}

TEST(EllipseDefinition, ProjectionIsRadialAndSafeAtTheCentre) {
    const TpEllipseDefinition d = placed(0);
    struct Case {
        // Each point moves along its ray from the centre, so those straight above, below or beside
        // it land on the axis ends.
        float x, y, ex, ey;
    } cases[] = {{700, 650, 700, 600}, {700, 300, 700, 400}, {100, 500, 400, 500}, {1200, 500, 1000, 500}};
    for (const Case& c : cases) {
        float x = c.x, y = c.y;
        d.projectPoint(x, y);
        EXPECT_NEAR(x, c.ex, 1e-3) << c.x << "," << c.y;
        EXPECT_NEAR(y, c.ey, 1e-3) << c.x << "," << c.y;
    }
    // The centre has no direction to move in, so it stays put.
    float x = 700, y = 500;
    d.projectPoint(x, y);
    EXPECT_EQ(x, 700);
    EXPECT_EQ(y, 500);

    TpEllipseDefinition flat = placed(0);
    // Puts the end of the y axis on the centre, which makes that half-axis zero; the result need
    // only be finite.
    flat.setYAxisEnd({700, 500});
    x = 650, y = 560;
    flat.projectPoint(x, y);
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
}

TEST(EllipseDefinition, BoxOutlineAndHandles) {
    TpEllipseDefinition d = placed(0);
    // The box is 1.2 times the full axes: 600 * 1.2 = 720 and 200 * 1.2 = 240. Centred on (700,
    // 500), its corner is (700 - 360, 500 - 120) = (340, 380).
    EXPECT_EQ(d.boxWidth(), 720);
    EXPECT_EQ(d.boxHeight(), 240);
    int32_t bx = 0, by = 0;
    d.boxPosition(bx, by);
    EXPECT_EQ(bx, 340);
    EXPECT_EQ(by, 380);

    std::vector<TpGuidePoint> outline;
    d.buildOutline(outline);
    ASSERT_GT(outline.size(), 200u);
    // The outline is in box coordinates with the centre at (360, 120), and it starts at the end of
    // the x half-axis.
    EXPECT_FLOAT_EQ(outline.front().x, 300 + 360);
    EXPECT_FLOAT_EQ(outline.front().y, 120);
    // The last point meets the first, so the outline is closed.
    EXPECT_NEAR(outline.back().x, outline.front().x, 1e-3);
    EXPECT_NEAR(outline.back().y, outline.front().y, 1e-3);

    TpGuidePoint h[4];
    d.handlePoints(42, h);
    // Each handle stands 42 beyond an axis end: 600 + 42 = 642 above, 400 - 42 = 358 to the left.
    const float expected[4][2] = {{700, 642}, {358, 500}, {1042, 500}, {700, 358}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(h[i].x, expected[i][0], 1e-3) << i;
        EXPECT_NEAR(h[i].y, expected[i][1], 1e-3) << i;
    }
    d.setRotation(-90);  // a quarter turn counter-clockwise on screen
    d.handlePoints(42, h);
    // The right-hand handle, 342 from the centre, moves to 500 + 342 = 842.
    EXPECT_NEAR(h[2].x, 700, 1e-3);
    EXPECT_NEAR(h[2].y, 842, 1e-3);

    int32_t w = 0, hgt = 0;
    d.computeBoxSize(w, hgt);
    EXPECT_EQ(w, 240);
    EXPECT_EQ(hgt, 720);
}

TEST(EllipseDefinition, ScaleProportionAndSavedState) {
    TpEllipseDefinition d = placed(0);
    // Scale and proportion work from the saved state, so it has to be saved first.
    d.saveState();
    d.applyScale(2);
    EXPECT_FLOAT_EQ(d.xAxisEnd().x, 100);
    EXPECT_FLOAT_EQ(d.yAxisEnd().y, 700);
    EXPECT_FLOAT_EQ(d.halfAxisX(), 600);
    EXPECT_FLOAT_EQ(d.halfAxisY(), 200);
    d.applyProportion(0.5f);
    // Half of the saved 100 gives 550; half of the scaled 200 would have given 600. The x axis
    // keeps its scaling.
    EXPECT_FLOAT_EQ(d.yAxisEnd().y, 550);
    EXPECT_FLOAT_EQ(d.xAxisEnd().x, 100);
    d.restoreState();
    EXPECT_FLOAT_EQ(d.xAxisEnd().x, 400);
    EXPECT_FLOAT_EQ(d.yAxisEnd().y, 600);
}

TEST(EllipseDefinition, SizeLimits) {
    TpEllipseDefinition d;
    d.setXAxisEnd({10, 20});
    d.validateSize();  // a new definition's 0 by 0 box is never allowed
    EXPECT_FLOAT_EQ(d.xAxisEnd().x, 400);
    // Signed, as centre minus axis end: 500 - 600 = -100.
    EXPECT_FLOAT_EQ(d.referenceHalfAxisY(), -100);
    EXPECT_TRUE(d.fitsTripleSize());

    d.setXAxisEnd({700 - 1e7f, 500});
    EXPECT_FALSE(d.fitsTripleSize());
    int32_t w = 0, h = 0;
    // validateSize judges the stored box, so the huge one has to be computed first.
    d.computeBoxSize(w, h);
    d.validateSize();
    EXPECT_FLOAT_EQ(d.xAxisEnd().x, 400) << "a box beyond the canvas limits restores the defaults";
}

}  // namespace
