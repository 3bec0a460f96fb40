// The ellipse fit: the direct conic fit recovers the drawn ellipse, nearly round ones become circles,
// strokes that circle more than once become a clean full ellipse, and the limits reject the rest.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "StrokeSamples.h"
#include "Tools/Fitting/ConfigurableEllipse.h"

namespace {

using namespace PredictedPath;

constexpr double kPi = std::numbers::pi;

// Half the width and height of the output's box.
void halfExtents(const std::vector<PathPoint>& points, double& w, double& h) {
    // The box starts from the first point, so the list must not be empty.
    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const PathPoint& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    w = (maxX - minX) / 2.0;
    h = (maxY - minY) / 2.0;
}

// Turns the fit trace off for the length of a test and points it back at std::cout afterwards. The
// trace is set through a free function and outlives the fixture object, so without the TearDown a
// later test in the same program would inherit the silence.
class EllipseTest : public ::testing::Test {
protected:
    void SetUp() override { setFitTrace(nullptr); }
    void TearDown() override { setFitTrace(&std::cout); }
};

TEST_F(EllipseTest, RecoversTheDrawnEllipseAnywhereOnTheCanvas) {
    struct Size {
        double a, b;
    };
    // Three sizes, five turns and three centres make 45 strokes. The far centres matter because
    // the squared coordinates in a conic grow large there and cost precision.
    for (const Size size : {Size{120, 70}, Size{300, 180}, Size{520, 400}}) {
        for (double turn : {0.0, 25.0, 70.0, 110.0, 160.0}) {
            for (double cx : {600.0, 1500.0, 3500.0}) {
                const double cy = cx == 1500 ? 900 : 0.7 * cx;
                // The sweep of 370 degrees overlaps its own start by 10, as a hand-drawn closed
                // stroke does, yet still counts as one circuit. The seed differs for each pair of
                // turn and centre, so the noise is repeatable but not shared between them.
                const std::vector<PathPoint> input =
                    stroke::ellipse(cx, cy, size.a, size.b, turn, 30, 370, 2, 1.0, static_cast<unsigned>(turn + cx));
                // A circle margin of 0 keeps the two semi-axes apart, and no angle snap keeps the
                // drawn turn. Otherwise the comparisons below would measure the snapping instead
                // of the fit.
                const ConfigurableEllipse ellipse(input, false, 10, 0);
                SCOPED_TRACE(::testing::Message() << size.a << " x " << size.b << " turned " << turn << " at " << cx);
                ASSERT_LT(ellipse.error(), kShapeFitLevels[0].ellipseThreshold);
                EXPECT_NEAR(ellipse.centerX(), cx, 1);
                EXPECT_NEAR(ellipse.centerY(), cy, 1);
                EXPECT_NEAR(ellipse.semiMajor(), size.a, 0.005 * size.a + 1);
                EXPECT_NEAR(ellipse.semiMinor(), size.b, 0.005 * size.b + 1);
                // An axis has no direction, so turns that differ by 180 degrees are the same
                // ellipse. A fitted rotation of -20 degrees matches a turn of 160: the difference
                // of -180 has remainder 0.
                EXPECT_NEAR(std::remainder(ellipse.rotation() * 180 / kPi - turn, 180), 0, 1);
                // The conic kept in the caller's coordinates passes through the fitted ellipse.
                const double* k = ellipse.coefficients();
                const double t = ellipse.rotation();
                const double px = ellipse.centerX() + std::cos(t) * ellipse.semiMajor();
                const double py = ellipse.centerY() + std::sin(t) * ellipse.semiMajor();
                // A conic's coefficients are fixed only up to a common factor. Dividing by this
                // sum removes the factor and leaves a residual in squared units, which is why the
                // tolerance grows with the square of the semi-major axis.
                const double scale = std::fabs(k[0]) + std::fabs(k[2]);
                EXPECT_NEAR((k[0] * px * px + k[1] * px * py + k[2] * py * py + k[3] * px + k[4] * py + k[5]) / scale, 0,
                            1e-3 * size.a * size.a);
                // A single circuit keeps the stroke's own points, each moved onto the ellipse.
                const std::vector<PathPoint> out = ellipse.points();
                EXPECT_EQ(out.size(), stroke::resampled(input).size());
                for (const PathPoint& p : out) {
                    const double dx = p.x - ellipse.centerX();
                    const double dy = p.y - ellipse.centerY();
                    // The offset is turned back into the ellipse's own frame and divided by the
                    // semi-axes, where the ellipse becomes the unit circle.
                    const double u = (std::cos(t) * dx + std::sin(t) * dy) / ellipse.semiMajor();
                    const double v = (std::cos(t) * dy - std::sin(t) * dx) / ellipse.semiMinor();
                    ASSERT_NEAR(u * u + v * v, 1, 1e-3);
                }
            }
        }
    }
}

TEST_F(EllipseTest, CircleMarginByLevel) {
    struct Case {
        double ratio;
        float margin;
        bool circle;
    };
    // The ratios lie on both sides of 1 + margin: 1.15 is within 1.2, while 1.25 is beyond 1.2 but
    // within 1.3. The last row shows that a margin of 0 leaves even a ratio of 1.15 alone.
    const Case cases[] = {
        {1.15, 0.2f, true},  {1.25, 0.2f, false}, {1.25, 0.3f, true},
        {1.35, 0.3f, false}, {1.0, 0.2f, true},   {1.15, 0.0f, false},
    };
    for (const Case& c : cases) {
        const std::vector<PathPoint> input = stroke::ellipse(800, 600, 200 * c.ratio, 200, 30, 0, 365, 2, 0.5, 9);
        const ConfigurableEllipse ellipse(input, false, 10, c.margin);
        SCOPED_TRACE(::testing::Message() << "ratio " << c.ratio << ", margin " << c.margin);
        ASSERT_LT(ellipse.error(), kRejected);
        // Exact equality is meant: a circle has one radius stored for both axes, whereas a noisy
        // fit that merely comes out round would differ in the last digits.
        EXPECT_EQ(ellipse.semiMajor() == ellipse.semiMinor(), c.circle);
        EXPECT_NEAR(ellipse.semiMinor(), 200, 2);  // a circle takes the minor radius
    }
    // The levels' own margins.
    EXPECT_EQ(shapeFitParameters(3).circleMargin, 0.2f);
    EXPECT_EQ(shapeFitParameters(4).circleMargin, 0.3f);
}

TEST_F(EllipseTest, LimitsTable) {
    struct Case {
        const char* name;
        std::vector<PathPoint> input;
        bool accepted;
    };
    // Several rows come in pairs on either side of a limit. For the repeated circuits, 2 degrees
    // is 0.0349 radians, so a semi-major axis of 560 gives a largest gap of about 19.5 units and
    // one of 600 about 20.9.
    const Case cases[] = {
        // The size limit applies after the circle snap.
        {"1050 x 900 becomes a circle of 900", stroke::ellipse(2000, 1500, 1050, 900, 0, 0, 362, 3), true},
        {"1050 x 500", stroke::ellipse(2000, 1500, 1050, 500, 0, 0, 362, 3), false},
        {"an arc of 290 degrees", stroke::ellipse(500, 400, 200, 120, 15, 0, 290, 2, 0.5), true},
        {"an arc of 250 degrees", stroke::ellipse(500, 400, 200, 120, 15, 0, 250, 2, 0.5), false},
        // Circled one and a half times, an ellipse is redrawn with points 2 degrees apart: beyond a
        // semi-major axis of about 573 they are more than 20 units apart.
        {"one and a half circuits of 560", stroke::ellipse(900, 800, 560, 300, 0, 0, 540, 3, 0.5), true},
        {"one and a half circuits of 600", stroke::ellipse(900, 800, 600, 300, 0, 0, 540, 3, 0.5), false},
        {"a straight stroke", stroke::line(0, 0, 400, 100, 2), false},
        {"exactly collinear points", stroke::line(100, 100, 500, 100, 2), false},
        {"collinear at realistic coordinates", stroke::line(1500, 900, 1900, 1300, 2, 0.0), false},
        {"all points equal", std::vector<PathPoint>(60, stroke::at(700, 700)), false},
        {"five points", {stroke::at(0, 0), stroke::at(9, 3), stroke::at(12, 12), stroke::at(3, 9), stroke::at(0, 1)}, false},
        {"an S curve", stroke::polygon({{100, 100}, {300, 300}, {100, 500}, {300, 700}}, 2), false},
    };
    for (const Case& c : cases) {
        const ConfigurableEllipse ellipse(c.input, false, 10, 0.2f);
        // Acceptance here means that the error is not the rejection value. The thresholds of the
        // levels play no part.
        EXPECT_EQ(ellipse.error() < kRejected, c.accepted) << c.name;
    }
    const ConfigurableEllipse circle(stroke::ellipse(2000, 1500, 1050, 900, 0, 0, 362, 3), false, 10, 0.2f);
    EXPECT_EQ(circle.semiMajor(), circle.semiMinor());
    EXPECT_NEAR(circle.semiMinor(), 900, 3);
}

TEST_F(EllipseTest, ARepeatedCircuitBecomesACleanFullEllipse) {
    const std::vector<PathPoint> input = stroke::ellipse(700, 500, 250, 140, 30, 10, 540, 2, 1.0, 4);
    const ConfigurableEllipse ellipse(input, false, 10, 0.2f);
    ASSERT_LT(ellipse.error(), kRejected);
    const std::vector<PathPoint> out = ellipse.points();
    // Steps of 2 degrees over a full turn make 180 intervals, and the closing point repeats the
    // first.
    ASSERT_EQ(out.size(), 181u);
    EXPECT_EQ(out.front().x, out.back().x);
    EXPECT_NEAR(out.front().y, out.back().y, 1e-3);
    // Every point carries the stroke's mean attributes (the pressure rises from 0.1 to 0.9 along it).
    const std::vector<PathPoint> points = stroke::resampled(input);
    // The mean is taken over the resampled points because the drawn ones are evenly spaced in
    // parameter angle, not in length, and would weight the pressures differently.
    double mean = 0;
    for (const PathPoint& p : points) mean += p.attributes[0];
    mean /= static_cast<double>(points.size());
    for (const PathPoint& p : out) {
        EXPECT_NEAR(p.attributes[0], mean, 1e-4);
        EXPECT_NEAR(p.attributes[1], 1.2f, 1e-4);
    }
    // The points lie on the fitted ellipse, 2 degrees of its parameter apart.
    const double t = ellipse.rotation();
    for (std::size_t l = 0; l < out.size(); ++l) {
        const double dx = out[l].x - ellipse.centerX();
        const double dy = out[l].y - ellipse.centerY();
        const double u = std::cos(t) * dx + std::sin(t) * dy;
        const double v = std::cos(t) * dy - std::sin(t) * dx;
        // Dividing by the semi-axes gives the parameter angle, which differs from the direction
        // seen from the centre: at 45 degrees of parameter this ellipse's point lies at about 29.
        // The remainder is needed because atan2 ends at pi while the expected angle runs on to 2
        // pi; point 135 gives -90 degrees against 270.
        EXPECT_NEAR(std::remainder(std::atan2(v / ellipse.semiMinor(), u / ellipse.semiMajor()) - l * kPi / 90, 2 * kPi),
                    0, 1e-4);
    }
}

TEST_F(EllipseTest, AngleSnapTurnsNearlyAlignedAxesOntoTheAxes) {
    struct Case {
        double turn;
        bool snap;
        bool aligned;
    };
    // Turns count by their distance from the nearest axis: 170 is 10 degrees off the horizontal,
    // and 100 and -80 are the same ellipse, 10 off the vertical. Here 12 degrees still snaps,
    // while 20 does not.
    const Case cases[] = {
        {10, true, true},  {-12, true, true}, {170, true, true}, {100, true, true}, {-80, true, true},
        {20, true, false}, {60, true, false}, {10, false, false},
    };
    for (const Case& c : cases) {
        // One and a half circuits, so the output is the clean ellipse.
        const std::vector<PathPoint> input = stroke::ellipse(700, 500, 250, 140, c.turn, 0, 540, 2);
        const ConfigurableEllipse ellipse(input, c.snap, 10, 0.2f);
        SCOPED_TRACE(::testing::Message() << c.turn << (c.snap ? " snapped" : " free"));
        ASSERT_LT(ellipse.error(), kRejected);
        double w;
        double h;
        halfExtents(ellipse.points(), w, h);
        // Tells which box side holds the major axis. A turn of 170 reduces to -10 and is lying,
        // 100 reduces to -80 and is upright.
        const bool upright = std::fabs(std::remainder(c.turn, 180)) > 45;
        const double a = ellipse.semiMajor();
        const double b = ellipse.semiMinor();
        if (c.aligned) {
            // The tolerance is tight enough to expose a missing snap: left at 10 degrees, a 250 by
            // 140 ellipse has a half width of about 247.4 instead of 250.
            EXPECT_NEAR(upright ? h : w, a, 0.05);
            EXPECT_NEAR(upright ? w : h, b, 0.05);
        } else {
            const double r = c.turn * kPi / 180;
            // The half extents of an ellipse turned by r, which show that the drawn turn was kept.
            EXPECT_NEAR(w, std::hypot(a * std::cos(r), b * std::sin(r)), 0.5);
            EXPECT_NEAR(h, std::hypot(a * std::sin(r), b * std::cos(r)), 0.5);
        }
    }
}

TEST_F(EllipseTest, ClosestPointMatchesADenseSearch) {
    struct Case {
        double a, b, u, v;
    };
    // The points on the axes are the delicate ones. For 200 x 100, a point on the major axis
    // nearer the centre than (200² - 100²) / 200 = 150 has its closest point off that axis: from
    // (120, 0) it is (160, 60) at about 72.1, not the vertex at 80. From (190, 0) it is the
    // vertex.
    const Case cases[] = {
        {200, 100, 250, 30},  {200, 100, 50, 20},  {200, 100, 0, 40},    {200, 100, 0, 300}, {200, 100, 120, 0},
        {200, 100, 190, 0},   {200, 100, 400, 0},  {200, 100, 199.9, 0.5}, {150, 150, 30, 40}, {150, 150, 300, 1},
        {500, 20, 3, 19},     {500, 20, 480, 10},  {200, 100, 0, 0},
    };
    for (const Case& c : cases) {
        const EllipsePoint q = closestPointOnEllipse(c.a, c.b, c.u, c.v);
        double best = 1e300;
        for (int i = 0; i <= 400000; ++i) {
            // A quarter turn is enough because all the cases have u and v at or above zero, and by
            // symmetry a closest point lies in that same quadrant.
            const double t = kPi / 2 * i / 400000;
            best = std::min(best, std::hypot(c.a * std::cos(t) - c.u, c.b * std::sin(t) - c.v));
        }
        SCOPED_TRACE(::testing::Message() << c.a << " x " << c.b << " from " << c.u << "," << c.v);
        EXPECT_NEAR(q.distance, best, 1e-4);
        // A right distance could still come with a wrong point, so the point must also lie on the
        // ellipse and be that far away.
        EXPECT_NEAR(q.x * q.x / (c.a * c.a) + q.y * q.y / (c.b * c.b), 1, 1e-9);
        EXPECT_NEAR(std::hypot(q.x - c.u, q.y - c.v), q.distance, 1e-9);
    }
    // The centre of a circle goes to (a, 0).
    const EllipsePoint centre = closestPointOnEllipse(80, 80, 0, 0);
    // All points of a circle are equally near its centre, so the search above could not tell which
    // one is returned.
    EXPECT_EQ(centre.x, 80);
    EXPECT_EQ(centre.y, 0);
    EXPECT_EQ(centre.distance, 80);
}

TEST_F(EllipseTest, PerimeterEstimate) {
    EXPECT_NEAR(ellipsePerimeter(100, 100), 2 * kPi * 100, 1e-9);
    // The circle alone would also pass with pi * (a + b), which gives about 1256.6 here.
    EXPECT_NEAR(ellipsePerimeter(300, 100), 1336.489, 0.06);  // within 0.005 % of the exact length
}

}  // namespace
