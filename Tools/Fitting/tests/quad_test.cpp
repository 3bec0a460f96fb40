// The rectangle fit: closed four-cornered strokes become an axis-aligned rectangle or a square on a
// corner, with its vertex where the stroke began.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "StrokeSamples.h"
#include "Tools/Fitting/ConfigurableQuad.h"

namespace {

using namespace PredictedPath;

double distance(Vec2f a, Vec2f b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A parallelogram with sides of 300 and 200 whose first side runs along the x axis and whose angle at
// the first corner is the given one.
std::vector<Vec2f> parallelogram(double degrees) {
    const double r = degrees * std::numbers::pi / 180;
    const Vec2f side = {static_cast<float>(200 * std::cos(r)), static_cast<float>(200 * std::sin(r))};
    return {{400, 300}, {700, 300}, {700 + side.x, 300 + side.y}, {400 + side.x, 300 + side.y}};
}

class QuadTest : public ::testing::Test {
protected:
    void SetUp() override { setFitTrace(nullptr); }
    void TearDown() override { setFitTrace(&std::cout); }
};

TEST_F(QuadTest, NoisyRectanglesNearTheAxesBecomeAxisAlignedRectangles) {
    for (double turn : {0.0, 7.0, -11.0, 90.0, 184.0}) {
        for (double width : {180.0, 500.0, 1200.0}) {
            for (double cx : {400.0, 1500.0}) {
                const std::vector<Vec2f> drawn = stroke::rectangle(cx, 0.6 * cx, width, 0.6 * width, turn);
                const std::vector<PathPoint> input = stroke::polygon(drawn, 2, 1.0, static_cast<unsigned>(width + turn));
                const ConfigurableQuad quad(input, true, 10);
                SCOPED_TRACE(::testing::Message() << turn << " degrees, " << width << " wide at " << cx);
                // A turned rectangle's error includes the turn it loses.
                ASSERT_LT(quad.error(), kShapeFitLevels[turn == 0 ? 0 : 1].quadThreshold);
                const std::array<Vec2f, 4> c = quad.corners();
                // Axis-aligned: each side keeps one coordinate (up to the rounding of the fourth corner).
                for (int j = 0; j < 4; ++j) {
                    const Vec2f a = c[j];
                    const Vec2f b = c[(j + 1) % 4];
                    EXPECT_LT(std::min(std::fabs(a.x - b.x), std::fabs(a.y - b.y)), 1e-3) << j;
                }
                // The sides are the mean lengths of the drawn ones, scaled by the first side's slope.
                const double slope = std::cos(std::remainder(turn, 90) * std::numbers::pi / 180);
                const double sides[2] = {distance(c[0], c[1]), distance(c[1], c[2])};
                const double expected[2] = {width * slope, 0.6 * width * slope};
                for (int j = 0; j < 2; ++j) {
                    EXPECT_NEAR(sides[j] / expected[j], 1, 8 / expected[j] + 0.01) << j;
                }
                const std::vector<PathPoint> out = quad.points();
                EXPECT_EQ(out.front().x, input.front().x);
                EXPECT_EQ(out.front().y, input.front().y);
                EXPECT_NEAR(out.back().x, input.front().x, 1e-3);
                EXPECT_NEAR(out.back().y, input.front().y, 1e-3);
                if (turn == 0) {
                    for (int j = 1; j < 4; ++j) {
                        EXPECT_NEAR(distance({out.front().x + c[j].x - c[0].x, out.front().y + c[j].y - c[0].y}, drawn[j]),
                                    0, 12)
                            << j;
                    }
                }
            }
        }
    }
}

TEST_F(QuadTest, SquaresOnACornerBecomeExactDiamonds) {
    // A square turned by 45 degrees: every side at 45 degrees with the mean length of the drawn sides.
    for (double turn : {45.0, 135.0, 40.0, -48.0}) {
        const std::vector<PathPoint> input = stroke::polygon(stroke::rectangle(600, 500, 300, 300, turn), 2, 0.7, 3);
        const ConfigurableQuad quad(input, true, 10);
        SCOPED_TRACE(turn);
        ASSERT_LT(quad.error(), kShapeFitLevels[0].quadThreshold);
        const std::array<Vec2f, 4> c = quad.corners();
        for (int j = 0; j < 4; ++j) {
            const Vec2f a = c[j];
            const Vec2f b = c[(j + 1) % 4];
            EXPECT_NEAR(std::fabs(b.x - a.x), std::fabs(b.y - a.y), 1e-3) << j;
            EXPECT_NEAR(distance(a, b), distance(c[0], c[1]), 1e-3) << j;
            EXPECT_NEAR(distance(a, b), 300, 10) << j;
        }
    }
}

TEST_F(QuadTest, AcceptanceTable) {
    struct Case {
        const char* name;
        std::vector<PathPoint> input;
        bool angleSnap;
        bool accepted;
    };
    const Case cases[] = {
        {"rectangle", stroke::polygon(stroke::rectangle(500, 400, 400, 250), 2), true, true},
        {"without angle snap", stroke::polygon(stroke::rectangle(500, 400, 400, 250), 2), false, false},
        {"20 degrees off the axes", stroke::polygon(stroke::rectangle(500, 400, 400, 250, 20), 2), true, false},
        {"thin rectangle rising right at 45", stroke::polygon(stroke::rectangle(500, 400, 500, 150, 45), 2), true, false},
        {"thin rectangle rising left at 45", stroke::polygon(stroke::rectangle(500, 400, 500, 150, 135), 2), true, true},
        {"parallelogram of 108 degrees", stroke::polygon(parallelogram(108), 2), true, true},
        {"parallelogram of 115 degrees", stroke::polygon(parallelogram(115), 2), true, false},
        {"open by 160", stroke::polygon(stroke::rectangle(500, 400, 400, 250), 2, 0, 1, 160), true, false},
        {"eight points or fewer", stroke::polygon(stroke::rectangle(50, 40, 20, 15), 1), true, false},
        {"triangle (never three corners)", stroke::polygon(stroke::equilateral(500, 400, 200), 2), true, false},
        {"straight stroke", stroke::line(0, 0, 500, 0, 2), true, false},
        {"all points equal", std::vector<PathPoint>(50, stroke::at(3, 3)), true, false},
    };
    for (const Case& c : cases) {
        const ConfigurableQuad quad(c.input, c.angleSnap, 10);
        EXPECT_EQ(quad.error() < kRejected, c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_EQ(quad.error(), kRejected) << c.name;
        }
    }
    // The accepted thin rectangle rising left is a square diamond, whatever its proportions.
    const std::array<Vec2f, 4> c =
        ConfigurableQuad(stroke::polygon(stroke::rectangle(500, 400, 500, 150, 135), 2), true, 10).corners();
    EXPECT_NEAR(distance(c[0], c[1]), distance(c[1], c[2]), 1e-3);
}

TEST_F(QuadTest, ToleranceSearchFindsExactlyThreeCorners) {
    const std::vector<PathPoint> square = stroke::resampled(stroke::polygon(stroke::rectangle(300, 300, 200, 200), 2));
    const float tol = ConfigurableQuad::cornerTolerance(square);
    ASSERT_GT(tol, 0);
    const int last = static_cast<int>(square.size()) - 1;
    EXPECT_EQ(ConfigurableQuad::cornerCount(square, 0, last, tol), 3);
    const std::vector<int> indices = ConfigurableQuad::cornerIndices(square, 0, last, tol);
    ASSERT_EQ(indices.size(), 5u);
    EXPECT_EQ(indices.front(), 0);
    EXPECT_EQ(indices.back(), last);
    // The corners are the resampled points nearest the drawn corners.
    const std::vector<Vec2f> drawn = stroke::rectangle(300, 300, 200, 200);
    for (int j = 1; j < 4; ++j) {
        EXPECT_LE(distance(position(square[indices[j]]), drawn[j]), 8) << j;
    }
    // A small tolerance splits every wobble; the count stops at its limit.
    const std::vector<PathPoint> noisy =
        stroke::resampled(stroke::polygon(stroke::rectangle(300, 300, 200, 200), 2, 2.0, 5));
    const int noisyLast = static_cast<int>(noisy.size()) - 1;
    EXPECT_GT(ConfigurableQuad::cornerCount(noisy, 0, noisyLast, 0.1f), 10);
    EXPECT_EQ(ConfigurableQuad::cornerCount(noisy, 0, noisyLast, 0.1f, 3), 4);
}

}  // namespace
