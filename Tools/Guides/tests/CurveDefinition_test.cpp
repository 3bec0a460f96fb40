// The French-curve shapes as curve definitions: snapping against the kernel's nearest point, the outline,
// the change thresholds, mirroring, and switching shapes at the same displayed height.
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "CurveKernel/Objects/OgObjectOps.h"
#include "Tools/Guides/CurveDefinition.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Each test builds its own set, because a provider carries its mirror state and a flip would
// otherwise leak into the next test. The array holds the addresses of this object's own members,
// so a copy of the struct would still point into the original.
struct Shapes {
    TpFrenchCurve1DataProvider one;
    TpFrenchCurve2DataProvider two;
    TpFrenchCurve3DataProvider three;
    TpBSplineDataProvider* all[3] = {&one, &two, &three};
};

// The curve densely sampled through the kernel, for distances that do not depend on its nearest-point
// search.
struct Samples {
    // Entry i here and entry i of the parameter list belong together: the search finds an index by
    // distance, then goes back to the parameters on either side of it.
    std::vector<TpGuidePoint> points;
    std::vector<double> t;
    og_spline* spline = nullptr;
    // Keeps the reference that the raw spline pointer came from. The distance search evaluates the
    // spline again long after the sampling, so this must live as long as the samples do.
    om::RefPtr<OgSplineRef> holder;
};

// Samples the curve in the pose it has at the call, with n + 1 points so that both ends of the
// domain are included. A later turn, scale or flip of the definition does not reach the stored
// points, so take new samples after changing the pose.
Samples dense(TpBSplineCurveDefinition& d, int n = 20000) {
    Samples s;
    s.holder = d.spline();
    s.spline = s.holder->get();
    double range[2] = {0, 0};
    EXPECT_EQ(og_domain(s.spline, range), 0);
    for (int i = 0; i <= n; ++i) {
        double P[3] = {0, 0, 0};
        const double t = range[0] + (range[1] - range[0]) * i / n;
        og_point_at(t, s.spline, P);
        s.points.push_back({float(P[0]), float(P[1])});
        s.t.push_back(t);
    }
    return s;
}

// The distance from the point to the curve: the nearest sample, refined by a golden-section search over
// the parameters of its two neighbours.
double distanceTo(const Samples& s, double x, double y) {
    size_t best = 0;
    double bestDistance = std::numeric_limits<double>::max();
    for (size_t i = 0; i < s.points.size(); ++i) {
        const double dd = std::hypot(s.points[i].x - x, s.points[i].y - y);
        if (dd < bestDistance) {
            bestDistance = dd, best = i;
        }
    }
    // Evaluates the spline itself in double precision, while the stored samples have been rounded
    // to float.
    const auto at = [&](double t) {
        double P[3] = {0, 0, 0};
        og_point_at(t, s.spline, P);
        return std::hypot(P[0] - x, P[1] - y);
    };
    // The bracket is clamped at the ends of the list: with best 0 it runs from the first to the
    // second parameter, and it does not reach across the seam of the closed loop.
    double lo = s.t[best == 0 ? 0 : best - 1], hi = s.t[std::min(best + 1, s.t.size() - 1)];
    // About 0.618. Each round keeps that share of the bracket, so 60 rounds shrink it by a factor
    // of roughly 3e-13.
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int k = 0; k < 60; ++k) {
        const double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
        if (at(a) < at(b)) {
            hi = b;
        } else {
            lo = a;
        }
    }
    // The nearest sample stays a candidate, so the refinement can only lower the result.
    return std::min(bestDistance, at((lo + hi) / 2));
}

TEST(CurveDefinition, EachShapeIsAClosedLoopOfTheStatedSize) {
    Shapes shapes;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TpBSplineCurveDefinition d;
        d.setDataProvider(shapes.all[i]);
        EXPECT_FLOAT_EQ(d.scale(), 12.0f);
        EXPECT_GT(d.baseWidth(), 0.0f);
        EXPECT_GT(d.baseHeight(), 0.0f);
        EXPECT_EQ(d.pictureName(), shapes.all[i]->pictureName());
        for (bool coarse : {false, true}) {
            std::vector<TpGuidePoint> outline;
            d.buildOutline(outline, 0.0f, coarse);
            ASSERT_EQ(outline.size(), coarse ? 101u : 201u);
            EXPECT_NEAR(outline.front().x, outline.back().x, 1e-3);
            EXPECT_NEAR(outline.front().y, outline.back().y, 1e-3);
            // The box is centred on the origin, so twice the largest absolute coordinate is the
            // extent to compare. Base sizes are for scale 1 and are multiplied by the starting
            // scale of 12.
            float mx = 0, my = 0;
            for (const TpGuidePoint& p : outline) {
                mx = std::max(mx, std::fabs(p.x));
                my = std::max(my, std::fabs(p.y));
            }
            EXPECT_LE(2 * mx, d.baseWidth() * 12.0f + 1e-2f) << "the box bounds the curve";
            EXPECT_LE(2 * my, d.baseHeight() * 12.0f + 1e-2f);
        }
    }
}

TEST(CurveDefinition, SnappedPointsAreTheNearestPointsOfTheCurve) {
    Shapes shapes;
    struct Pose {
        float scale, angle;
        bool flipped;
    } poses[] = {{12.0f, 0.0f, false}, {20.0f, 0.7f, false}, {7.5f, -2.2f, true}};
    for (int i = 0; i < 3; ++i) {
        for (const Pose& pose : poses) {
            SCOPED_TRACE(testing::Message()
                         << "shape " << i << " scale " << pose.scale << " angle " << pose.angle);
            TpBSplineCurveDefinition d;
            d.setDataProvider(shapes.all[i]);
            // The first pose asks for the scale the definition already has, which is refused as no
            // change, so a false result is accepted for 12 only.
            ASSERT_TRUE(d.setScale(pose.scale) || pose.scale == 12.0f);
            d.setAngle(pose.angle);
            if (pose.flipped) {
                ASSERT_EQ(d.flip(), 0);
            }
            const Samples curve = dense(d);
            const float reach = d.baseWidth() * d.scale() * 0.6f;
            for (int k = 0; k < 24; ++k) {
                // Spreads the pens without random numbers, so a failure repeats. The last factor
                // runs from 0.2 to 0.5, which keeps x within 0.5 * 0.6 = 0.3 of the shown width on
                // either side of the centre.
                const float px = reach * float(std::cos(k * 0.9)) * (0.2f + 0.05f * float(k % 7));
                const float py = reach * float(std::sin(k * 1.3)) * 0.5f;
                // The call overwrites its arguments with the snapped point, so the pen position is
                // kept apart for the distance check.
                float x = px, y = py;
                ASSERT_TRUE(d.closestPoint(x, y, 0.0f));
                // This check alone would accept any point of the curve; the next one also bounds
                // how far the pen was moved.
                EXPECT_LT(distanceTo(curve, x, y), 0.1) << "the snapped point lies on the curve";
                EXPECT_LT(std::hypot(x - px, y - py), distanceTo(curve, px, py) + 0.1)
                    << "and nearest to the pen";
            }
            // A point on the curve stays where it is.
            float x = curve.points[1234].x, y = curve.points[1234].y;
            ASSERT_TRUE(d.closestPoint(x, y, 0.0f));
            EXPECT_NEAR(x, curve.points[1234].x, 1e-3);
            EXPECT_NEAR(y, curve.points[1234].y, 1e-3);
        }
    }
}

TEST(CurveDefinition, AnOffsetLiesBesideTheCurveAtThatDistance) {
    Shapes shapes;
    TpBSplineCurveDefinition d;
    d.setDataProvider(&shapes.two);
    const Samples curve = dense(d);
    std::vector<TpGuidePoint> plain, left, right;
    d.buildOutline(plain, 0.0f, false);
    d.buildOutline(left, 5.0f, false);
    d.buildOutline(right, -5.0f, false);
    // The outlines are compared index by index, which relies on an offset moving each point
    // sideways without changing the number or order of points.
    for (size_t i = 0; i < plain.size(); i += 10) {
        EXPECT_NEAR(std::hypot(left[i].x - plain[i].x, left[i].y - plain[i].y), 5.0, 1e-3);
        EXPECT_NEAR(left[i].x - plain[i].x, plain[i].x - right[i].x, 1e-3)
            << "the two sides mirror each other";
    }
    float x = curve.points[500].x, y = curve.points[500].y;
    ASSERT_TRUE(d.closestPoint(x, y, 3.0f));
    EXPECT_NEAR(std::hypot(x - curve.points[500].x, y - curve.points[500].y), 3.0, 1e-2);
}

TEST(CurveDefinition, ChangesBelowTheThresholdsAreRefused) {
    Shapes shapes;
    TpBSplineCurveDefinition d;
    d.setDataProvider(&shapes.one);
    std::vector<TpGuidePoint> before, after;
    d.buildOutline(before, 0.0f, true);
    // The scale threshold is bracketed from both sides: from 12, a step of 0.019 is refused here
    // and one of 0.03 is accepted below. The angle is treated the same way with 0.0169 and 0.018.
    EXPECT_FALSE(d.setScale(12.019f));
    EXPECT_FALSE(d.setAngle(0.0169f));
    EXPECT_FALSE(d.setScale(std::numeric_limits<float>::quiet_NaN())) << "a ratio of a degenerate drag";
    EXPECT_FALSE(d.setScale(-3.0f));
    d.buildOutline(after, 0.0f, true);
    // Exact comparison is intended: a refused change must leave scale, angle and outline
    // untouched, not merely close.
    EXPECT_EQ(d.scale(), 12.0f);
    EXPECT_EQ(d.angle(), 0.0f);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].x, after[i].x);
        EXPECT_EQ(before[i].y, after[i].y);
    }
    EXPECT_TRUE(d.setScale(12.03f));
    EXPECT_TRUE(d.setAngle(0.018f));
    // Reset goes to scale 1, not back to the 12 a new definition starts with.
    EXPECT_TRUE(d.resetScale());
    EXPECT_EQ(d.scale(), 1.0f);
    EXPECT_TRUE(d.resetAngle());
    EXPECT_FALSE(d.resetAngle()) << "already at angle 0";
}

TEST(CurveDefinition, TransformsActAboutTheOriginAndFlipMirrorsAcrossTheTurnedAxis) {
    Shapes shapes;
    TpBSplineCurveDefinition d, plain;
    d.setDataProvider(&shapes.three);
    plain.setDataProvider(&shapes.three);
    std::vector<TpGuidePoint> base, turned;
    plain.buildOutline(base, 0.0f, false);
    const float a = 0.6f;
    ASSERT_TRUE(d.setAngle(a));
    ASSERT_TRUE(d.setScale(18.0f));
    d.buildOutline(turned, 0.0f, false);
    for (size_t i = 0; i < base.size(); i += 20) {
        // The untouched definition is still at scale 12, so 18 / 12 = 1.5 takes its points to the
        // new size before the rotation.
        const double x = base[i].x * 1.5, y = base[i].y * 1.5;
        EXPECT_NEAR(turned[i].x, x * std::cos(a) - y * std::sin(a), 2e-3);
        EXPECT_NEAR(turned[i].y, x * std::sin(a) + y * std::cos(a), 2e-3);
    }
    ASSERT_EQ(d.flip(), 0);
    EXPECT_TRUE(d.isFlipped());
    EXPECT_TRUE(shapes.three.isFlipped()) << "the shape keeps its own mirror state";
    const Samples flipped = dense(d);
    // The unit vector along the turned x axis. Subtracting twice the component along it mirrors a
    // point: at angle 0, (3, 4) becomes (-3, 4).
    const double nx = std::cos(a), ny = std::sin(a);
    for (size_t i = 0; i < turned.size(); i += 20) {
        const double dot = turned[i].x * nx + turned[i].y * ny;
        // Measured against the whole curve instead of the same index, so the check holds whichever
        // parameter the mirrored point falls on.
        EXPECT_LT(distanceTo(flipped, turned[i].x - 2 * dot * nx, turned[i].y - 2 * dot * ny), 0.05) << i;
    }
    ASSERT_EQ(d.flip(), 0);
    EXPECT_FALSE(d.isFlipped());
    std::vector<TpGuidePoint> back;
    d.buildOutline(back, 0.0f, false);
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_NEAR(back[i].x, turned[i].x, 1e-3) << "flipping twice gives the first form";
        EXPECT_NEAR(back[i].y, turned[i].y, 1e-3);
    }

    TpGuidePoint h[4];
    d.handlePoints(20, h);
    // Half the shown box plus the margin of 20, which is added after scaling and so does not grow
    // with the shape. At angle 0 the expected handles are (0, e), (-f, 0), (f, 0) and (0, -e), in
    // that order.
    const double e = d.baseHeight() / 2.0 * d.scale() + 20, f = d.baseWidth() / 2.0 * d.scale() + 20;
    const double expected[4][2] = {{-e * std::sin(a), e * std::cos(a)},
                                   {-f * std::cos(a), -f * std::sin(a)},
                                   {f * std::cos(a), f * std::sin(a)},
                                   {e * std::sin(a), -e * std::cos(a)}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(h[i].x, expected[i][0], 1e-3) << i;
        EXPECT_NEAR(h[i].y, expected[i][1], 1e-3) << i;
    }
}

TEST(CurveDefinition, SwitchingShapesKeepsTheShownHeightTheAngleAndEachShapesMirror) {
    Shapes shapes;
    TpBSplineCurveDefinition d;
    d.setDataProvider(&shapes.two);
    ASSERT_TRUE(d.setScale(15.0f));
    ASSERT_TRUE(d.setAngle(1.0f));
    ASSERT_EQ(d.flip(), 0);
    const float height = d.baseHeight() * d.scale();
    d.setDataProvider(&shapes.three);
    // The scale gives way to keep the height: with base heights of 2 and 3, for example, 15 would
    // become 10.
    EXPECT_NEAR(d.baseHeight() * d.scale(), height, 1e-3);
    EXPECT_FLOAT_EQ(d.angle(), 1.0f);
    EXPECT_FALSE(d.isFlipped()) << "the third shape was never mirrored";
    EXPECT_EQ(d.pictureScale(), shapes.three.pictureScale());

    // Back on the second shape: mirrored again, and the same curve as one built that way directly.
    d.setDataProvider(&shapes.two);
    EXPECT_TRUE(d.isFlipped());
    EXPECT_NEAR(d.scale(), 15.0f, 1e-3);
    // A new provider is needed because the one in the set is already mirrored, and flipping it
    // again would undo that.
    TpFrenchCurve2DataProvider fresh;
    TpBSplineCurveDefinition direct;
    direct.setDataProvider(&fresh);
    direct.setScale(15.0f);
    direct.setAngle(1.0f);
    direct.flip();
    std::vector<TpGuidePoint> a, b;
    d.buildOutline(a, 0.0f, true);
    direct.buildOutline(b, 0.0f, true);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].x, b[i].x, 2e-2);
        EXPECT_NEAR(a[i].y, b[i].y, 2e-2);
    }
}

}  // namespace
