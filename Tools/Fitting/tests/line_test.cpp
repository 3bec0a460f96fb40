// The line fit: a straight stroke moved onto the best line through its first point, with the snap onto
// the horizontal, the vertical and 45 degrees.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "StrokeSamples.h"
#include "Tools/Fitting/ConfigurableLine.h"
#include "Tools/Fitting/ShapeFitting.h"

namespace {

using namespace PredictedPath;

constexpr double kDegree = std::numbers::pi / 180;

// The direction of the output in degrees, from its first to its last point.
double direction(const std::vector<PathPoint>& points) {
    return std::atan2(points.back().y - points.front().y, points.back().x - points.front().x) / kDegree;
}

std::vector<PathPoint> lineAt(double degrees, double length = 400, double noise = 0, unsigned seed = 1) {
    return stroke::line(300, 200, 300 + length * std::cos(degrees * kDegree), 200 + length * std::sin(degrees * kDegree),
                        2, noise, seed);
}

class LineTest : public ::testing::Test {
protected:
    void SetUp() override { setFitTrace(&m_trace); }
    void TearDown() override { setFitTrace(&std::cout); }
    std::ostringstream m_trace;
};

TEST_F(LineTest, AnExactLinePassesEveryLevel) {
    const std::vector<PathPoint> input = stroke::line(100, 100, 400, 100, 3);
    const ConfigurableLine line(input, false, 10);
    EXPECT_EQ(line.error(), 0);
    for (const ShapeFitParameters& level : kShapeFitLevels) {
        const std::vector<PathPoint> out = fitStrokeToShape(input, false, level);
        ASSERT_EQ(out.size(), line.points().size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].x, line.points()[i].x);
            EXPECT_EQ(out[i].y, 100);
        }
    }
}

TEST_F(LineTest, NoisyLinesAtAnyTurnAndSizeAreRecovered) {
    for (double degrees : {0.0, 17.0, 63.0, 128.0, 200.0, 301.0}) {
        for (double length : {160.0, 600.0, 2000.0}) {
            const std::vector<PathPoint> input = lineAt(degrees, length, 1.0, static_cast<unsigned>(degrees + length));
            const ConfigurableLine line(input, false, 10);
            const std::vector<PathPoint> out = line.points();
            SCOPED_TRACE(::testing::Message() << degrees << " degrees, " << length << " long");
            // Direction within a degree (the noise is 1 unit), error well under the strictest threshold.
            EXPECT_NEAR(std::remainder(direction(out) - degrees, 360), 0, 180 / length);
            EXPECT_LT(line.error(), kShapeFitLevels[0].lineThreshold);
            // Every output point lies on the line, which starts at the stroke's first point.
            EXPECT_EQ(out.front().x, input.front().x);
            EXPECT_EQ(out.front().y, input.front().y);
            for (const PathPoint& p : out) {
                EXPECT_NEAR((p.x - out.front().x) * line.normalX() + (p.y - out.front().y) * line.normalY(), 0, 1e-3);
            }
            // The attributes stay with their points: pressure still rises along the line.
            for (std::size_t i = 1; i < out.size(); ++i) {
                EXPECT_GT(out[i].attributes[0], out[i - 1].attributes[0]);
            }
        }
    }
}

TEST_F(LineTest, AngleSnapTable) {
    struct Case {
        double degrees;
        bool snap;
        double expected;  // direction of the output
        bool enforced;    // "enforcing 45 degree" written
    };
    const Case cases[] = {
        {4, true, 0, false},       {6, true, 6, false},     {-4.5, true, 0, false},  {176, true, 180, false},
        {86, true, 90, false},     {95, true, 90, false},   {84, true, 84, false},   {44, true, 45, true},
        {49, true, 45, true},      {40, true, 40, false},   {51, true, 51, false},   {-44, true, -45, true},
        {134, true, 135, true},    {4, false, 4, false},    {44, false, 44, false},
    };
    for (const Case& c : cases) {
        m_trace.str("");
        const std::vector<PathPoint> input = lineAt(c.degrees);
        const ConfigurableLine snapped(input, c.snap, 10);
        const std::vector<PathPoint> out = snapped.points();
        SCOPED_TRACE(::testing::Message() << c.degrees << (c.snap ? " snapped" : " free"));
        EXPECT_NEAR(std::remainder(direction(out) - c.expected, 360), 0, 1e-3);
        EXPECT_EQ(m_trace.str().find("enforcing 45 degree\n") != std::string::npos, c.enforced);
        EXPECT_EQ(out.front().x, input.front().x);
        EXPECT_EQ(out.front().y, input.front().y);
        if (c.expected == 0 || c.expected == 180) {
            for (const PathPoint& p : out) EXPECT_EQ(p.y, input.front().y);  // exactly horizontal
        }
        if (c.expected == 90) {
            for (const PathPoint& p : out) EXPECT_EQ(p.x, input.front().x);  // exactly vertical
        }
        // The error is that of the best line, not of the snapped one.
        EXPECT_EQ(snapped.error(), ConfigurableLine(input, false, 10).error());
    }
}

TEST_F(LineTest, SnappingMovesTheSameErrorOntoTheAxis) {
    // A noisy stroke 3 degrees off horizontal snaps, and reports the error of its own best line.
    const std::vector<PathPoint> input = lineAt(3, 500, 1.5, 4);
    const ConfigurableLine snapped(input, true, 10);
    const ConfigurableLine free(input, false, 10);
    EXPECT_EQ(snapped.error(), free.error());
    EXPECT_EQ(snapped.normalX(), 0);
    EXPECT_EQ(snapped.normalY(), 1);
    EXPECT_GT(free.error(), 0);
}

TEST_F(LineTest, TheLineAlwaysPassesThroughTheFirstPoint) {
    // A straight horizontal stroke that begins with a short hook upwards: the line through the first
    // point turns towards the hook.
    std::vector<PathPoint> input = stroke::line(108, 112, 100, 100, 1);
    const std::vector<PathPoint> rest = stroke::line(100, 100, 500, 100, 2);
    input.insert(input.end(), rest.begin() + 1, rest.end());
    const ConfigurableLine line(input, false, 10);
    const std::vector<PathPoint> out = line.points();
    EXPECT_EQ(out.front().x, 108);
    EXPECT_EQ(out.front().y, 112);
    EXPECT_LT(direction(out), -0.5);  // turned down from the hook's end towards the body of the stroke
    // A line through the centroid in the stroke's own direction fits better than the line through the
    // first point.
    double centroidY = 0;
    const std::vector<PathPoint> points = stroke::resampled(input);
    for (const PathPoint& p : points) centroidY += p.y;
    centroidY /= static_cast<double>(points.size());
    double sum = 0;
    for (const PathPoint& p : points) sum += (p.y - centroidY) * (p.y - centroidY);
    EXPECT_GT(line.error(), normalizedError(sum, points.size(), boundingDiagonalSquared(points)));
}

TEST_F(LineTest, WritesItsErrorLine) {
    m_trace.str("");
    const ConfigurableLine line(stroke::line(0, 0, 300, 0, 3), false, 10);
    EXPECT_EQ(m_trace.str(), "line error 0\n");
}

}  // namespace
