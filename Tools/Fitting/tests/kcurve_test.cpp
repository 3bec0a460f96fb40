// The free curve: corner-preserving resampling and the smoothing with both ends held.

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>

#include "StrokeSamples.h"
#include "Tools/Fitting/Kcurve.h"

namespace {

using namespace PredictedPath;

double distance(const PathPoint& a, const PathPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The free curve's own resampling of the input.
std::vector<PathPoint> curveResampled(const std::vector<PathPoint>& input, float spacing = 10) {
    Kcurve probe(input, spacing, 400);
    probe.resample(input, spacing);
    return probe.points();
}

// A wobbly stroke: a gentle wave with a fine ripple on it, a sample every 3 units.
std::vector<PathPoint> wobbly() {
    std::vector<PathPoint> points;
    for (int i = 0; i <= 200; ++i) {
        const float x = 100 + 3.0f * static_cast<float>(i);
        points.push_back(stroke::at(x, 300 + 40 * std::sin(x / 80) + 4 * std::sin(x / 4)));
    }
    return points;
}

// Sum of squared second differences: how rough a point list is.
double roughness(const std::vector<PathPoint>& p) {
    double sum = 0;
    for (std::size_t i = 2; i < p.size(); ++i) {
        const double x = p[i].x - 2 * p[i - 1].x + p[i - 2].x;
        const double y = p[i].y - 2 * p[i - 1].y + p[i - 2].y;
        sum += x * x + y * y;
    }
    return sum;
}

// The number of points within radius of (x, y).
int pointsNear(const std::vector<PathPoint>& points, float x, float y, double radius) {
    int count = 0;
    for (const PathPoint& p : points) {
        if (std::hypot(p.x - x, p.y - y) <= radius) ++count;
    }
    return count;
}

class KcurveTest : public ::testing::Test {
protected:
    void SetUp() override { setFitTrace(nullptr); }
    void TearDown() override { setFitTrace(&std::cout); }
};

TEST_F(KcurveTest, SmoothsWithTheEndsHeldAndMatchesTheDenseSystem) {
    const std::vector<PathPoint> input = wobbly();
    const std::vector<PathPoint> points = curveResampled(input);
    const Kcurve curve(input, 10, 1200);
    const std::vector<PathPoint> out = curve.points();
    ASSERT_EQ(out.size(), points.size());
    EXPECT_EQ(out.front().x, points.front().x);
    EXPECT_EQ(out.front().y, points.front().y);
    EXPECT_EQ(out.back().x, points.back().x);
    EXPECT_EQ(out.back().y, points.back().y);
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].attributes, points[i].attributes);
    }

    // The normal equations written out densely and solved with Eigen's dense LDLT give the same points.
    const auto n = static_cast<Eigen::Index>(points.size());
    const double lambda = 1200;
    const double mu = 10;
    Eigen::MatrixXd a = Eigen::MatrixXd::Zero(n, n);
    Eigen::MatrixX2d r = Eigen::MatrixX2d::Zero(n, 2);
    Eigen::MatrixX2d p(n, 2);
    for (Eigen::Index i = 0; i < n; ++i) {
        p(i, 0) = points[static_cast<std::size_t>(i)].x;
        p(i, 1) = points[static_cast<std::size_t>(i)].y;
    }
    const Eigen::RowVector4d third(1, -3, 3, -1);
    for (Eigen::Index k = 0; k + 3 < n; ++k) {
        a.block(k, k, 4, 4) += 2 * lambda * third.transpose() * third;
    }
    for (Eigen::Index k = 1; k < n; ++k) {
        Eigen::RowVectorXd e = Eigen::RowVectorXd::Zero(n);
        e(k - 1) = -1;
        e(k) = 1;
        a += 2 * mu * e.transpose() * e;
        r += 2 * mu * e.transpose() * (p.row(k) - p.row(k - 1));
    }
    for (const Eigen::Index fixed : {Eigen::Index{0}, n - 1}) {
        for (Eigen::Index i = 0; i < n; ++i) {
            if (i != fixed) {
                r.row(i) -= a(i, fixed) * p.row(fixed);
                a(i, fixed) = 0;
            }
        }
        a.row(fixed).setZero();
        a(fixed, fixed) = 1;
        r.row(fixed) = p.row(fixed);
    }
    const Eigen::MatrixX2d x = p + a.ldlt().solve(r - a * p);
    double sum = 0;
    for (Eigen::Index i = 0; i < n; ++i) {
        EXPECT_NEAR(out[static_cast<std::size_t>(i)].x, x(i, 0), 1e-3) << i;
        EXPECT_NEAR(out[static_cast<std::size_t>(i)].y, x(i, 1), 1e-3) << i;
        sum += (x.row(i) - p.row(i)).squaredNorm();
    }
    EXPECT_NEAR(curve.error(), normalizedError(sum, points.size(), boundingDiagonalSquared(points)), 1e-9);
    EXPECT_GT(curve.error(), 0);
}

TEST_F(KcurveTest, HigherLevelsSmoothMore) {
    const std::vector<PathPoint> input = wobbly();
    double previous = roughness(curveResampled(input));
    for (const ShapeFitParameters& level : kShapeFitLevels) {
        const double now = roughness(Kcurve(input, level.spacing, level.smoothingFactor * 200.0).points());
        EXPECT_LT(now, previous) << level.smoothingFactor;
        previous = now;
    }
}

TEST_F(KcurveTest, EvenlySpacedStraightPointsComeBackUnchanged) {
    // Samples 7.5 apart, 81 steps: resampling keeps every other one with a point between (the last
    // sample is appended without filling, so an odd count keeps the spacing even to the end).
    const std::vector<PathPoint> input = stroke::line(50, 80, 50 + 0.6 * 607.5, 80 + 0.8 * 607.5, 7.5);
    const std::vector<PathPoint> points = curveResampled(input);
    const std::vector<PathPoint> out = Kcurve(input, 10, 2000).points();
    ASSERT_EQ(out.size(), points.size());
    ASSERT_GT(out.size(), 6u);
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_NEAR(out[i].x, points[i].x, 1e-3);
        EXPECT_NEAR(out[i].y, points[i].y, 1e-3);
    }
}

TEST_F(KcurveTest, TooFewOrTooManyPointsStayUnsmoothed) {
    struct Case {
        const char* name;
        std::vector<PathPoint> input;
    };
    std::vector<PathPoint> longWave;
    for (int i = 0; i <= 1100; ++i) {
        const float x = 15.0f * static_cast<float>(i);
        longWave.push_back(stroke::at(x, 200 + 30 * std::sin(x / 200)));
    }
    const Case cases[] = {
        {"four points", stroke::line(0, 0, 20, 2, 10)},
        {"one point", {stroke::at(4, 4)}},
        {"all points equal", std::vector<PathPoint>(30, stroke::at(9, 9))},
        {"over a thousand points", longWave},
    };
    for (const Case& c : cases) {
        const std::vector<PathPoint> points = curveResampled(c.input);
        const Kcurve curve(c.input, 10, 800);
        const std::vector<PathPoint> out = curve.points();
        EXPECT_TRUE(points.size() < Kcurve::kMinPoints || points.size() > Kcurve::kMaxPoints) << c.name;
        EXPECT_EQ(curve.error(), kRejected) << c.name;
        ASSERT_EQ(out.size(), points.size()) << c.name;
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].x, points[i].x) << c.name;
            EXPECT_EQ(out[i].y, points[i].y) << c.name;
        }
    }
}

TEST_F(KcurveTest, SharpCornersKeepADenseRunOfPoints) {
    // A V with a sharp turn at (300, 100) between arms of 60 degrees, a sample every 2 units: the points
    // within about 10 units of the turn stay about a unit apart, the rest about a spacing apart.
    std::vector<PathPoint> v = stroke::line(100, 100 + 200 * std::sqrt(3.0), 300, 100, 2);
    const std::vector<PathPoint> up = stroke::line(300, 100, 500, 100 + 200 * std::sqrt(3.0), 2);
    v.insert(v.end(), up.begin() + 1, up.end());
    const std::vector<PathPoint> sharp = curveResampled(v);
    EXPECT_GE(pointsNear(sharp, 300, 100, 10), 18);
    EXPECT_LE(pointsNear(sharp, 300, 250, 20), 6);
    for (std::size_t i = 1; i < sharp.size(); ++i) {
        EXPECT_LT(distance(sharp[i], sharp[i - 1]), 10.01) << i;
    }
    // After smoothing the turn is still sharp: a point stays within a unit of it.
    const std::vector<PathPoint> smoothed = Kcurve(v, 10, 2000).points();
    EXPECT_GE(pointsNear(smoothed, 300, 100, 1.5), 1);

    // A gentle bend of 120 degrees between the arms is resampled at the normal spacing.
    std::vector<PathPoint> bend = stroke::line(100, 100, 300, 100, 2);
    const std::vector<PathPoint> on = stroke::line(300, 100, 400, 100 + 100 * std::sqrt(3.0), 2);
    bend.insert(bend.end(), on.begin() + 1, on.end());
    const std::vector<PathPoint> gentle = curveResampled(bend);
    EXPECT_LE(pointsNear(gentle, 300, 100, 10), 5);
    for (std::size_t i = 1; i + 1 < gentle.size(); ++i) {
        EXPECT_GE(distance(gentle[i], gentle[i - 1]), 4.99) << i;
    }
}

TEST_F(KcurveTest, CornerToleranceFollowsTheStrokeSize) {
    // A narrow spike 20 units high on a straight run: a corner in a stroke under 100 units high
    // (tolerance 10), passed over in one 400 wide and 300 high (tolerance 30).
    std::vector<PathPoint> run = stroke::line(0, 0, 195, 0, 2);
    for (const std::vector<PathPoint>& piece :
         {stroke::line(195, 0, 200, 20, 1), stroke::line(200, 20, 205, 0, 1), stroke::line(205, 0, 400, 0, 2)}) {
        run.insert(run.end(), piece.begin() + 1, piece.end());
    }
    std::vector<PathPoint> tall = run;
    const std::vector<PathPoint> leg = stroke::line(400, 0, 400, 300, 2);
    tall.insert(tall.end(), leg.begin() + 1, leg.end());

    EXPECT_GE(pointsNear(curveResampled(run), 200, 20, 12), 20);
    EXPECT_LE(pointsNear(curveResampled(tall), 200, 20, 12), 6);
    // The tall stroke's right-angle corner at (400, 0) is a corner at either tolerance.
    EXPECT_GE(pointsNear(curveResampled(tall), 400, 0, 10), 15);
}

TEST_F(KcurveTest, CornerArms) {
    // A hairpin: arms of up to 10 units of stroke on either side.
    std::vector<PathPoint> hairpin = stroke::line(0, 0, 100, 0, 2);
    const std::vector<PathPoint> back = stroke::line(100, 0, 0, 4, 2);
    hairpin.insert(hairpin.end(), back.begin() + 1, back.end());
    const int apex = 50;
    const std::vector<int> arms = Kcurve::cornerArms(hairpin, apex);
    const std::vector<int> expected = {49, 48, 47, 46, 45, 51, 52, 53, 54, 55};
    EXPECT_EQ(arms, expected);
    // A straight continuation and the ends are no corners.
    EXPECT_TRUE(Kcurve::cornerArms(hairpin, 20).empty());
    EXPECT_TRUE(Kcurve::cornerArms(hairpin, 0).empty());
    EXPECT_TRUE(Kcurve::cornerArms(hairpin, static_cast<int>(hairpin.size()) - 1).empty());
    // Repeated points: an arm that never leaves the corner has no direction.
    const std::vector<PathPoint> still(9, stroke::at(5, 5));
    EXPECT_TRUE(Kcurve::cornerArms(still, 4).empty());
}

}  // namespace
