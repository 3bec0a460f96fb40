// The triangle fit: closed three-cornered strokes become the equilateral triangle of the same area with
// its vertex where the stroke began.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "StrokeSamples.h"
#include "Tools/Fitting/ConfigurableTriangle.h"

namespace {

using namespace PredictedPath;

double distance(Vec2f a, Vec2f b) { return std::hypot(a.x - b.x, a.y - b.y); }

double area(Vec2f a, Vec2f b, Vec2f c) { return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2; }

// The corners of the outline: the first point, and the points where the direction turns.
std::vector<Vec2f> outlineCorners(const std::vector<PathPoint>& points) {
    std::vector<Vec2f> corners = {position(points.front())};
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        const Vec2f a = position(points[i - 1]);
        const Vec2f b = position(points[i]);
        const Vec2f c = position(points[i + 1]);
        const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (std::fabs(cross) > 1e-2 * distance(a, b) * distance(b, c)) {
            corners.push_back(b);
        }
    }
    return corners;
}

class TriangleTest : public ::testing::Test {
protected:
    void SetUp() override { setFitTrace(nullptr); }
    void TearDown() override { setFitTrace(&std::cout); }
};

TEST_F(TriangleTest, NoisyTrianglesBecomeTheirEquilateralTriangle) {
    for (double turn : {90.0, 47.0, 200.0, 333.0}) {
        for (double radius : {150.0, 400.0, 700.0}) {
            for (double cx : {400.0, 1500.0}) {
                const std::vector<Vec2f> drawn = stroke::equilateral(cx, 0.6 * cx, radius, turn);
                const std::vector<PathPoint> input = stroke::polygon(drawn, 2, 1.0, static_cast<unsigned>(turn + radius));
                const ConfigurableTriangle triangle(input, false, 10);
                SCOPED_TRACE(::testing::Message() << turn << " degrees, radius " << radius << " at " << cx);
                ASSERT_LT(triangle.error(), kShapeFitLevels[1].triangleThreshold);
                const std::vector<PathPoint> out = triangle.points();
                const std::vector<Vec2f> corners = outlineCorners(out);
                ASSERT_EQ(corners.size(), 3u);
                // Begins and ends where the stroke began, and lands on the drawn triangle.
                EXPECT_EQ(out.front().x, input.front().x);
                EXPECT_EQ(out.front().y, input.front().y);
                EXPECT_EQ(out.back().x, out.front().x);
                EXPECT_EQ(out.back().y, out.front().y);
                // Resampling keeps points at least half a spacing (10) apart and fills gaps along chords,
                // so a drawn corner can be cut by a few units: the fitted corners lie up to about a spacing
                // inside the drawn ones, and the area is smaller by a few percent.
                const double tolerance = 12;
                EXPECT_NEAR(distance(corners[1], drawn[1]), 0, tolerance);
                EXPECT_NEAR(distance(corners[2], drawn[2]), 0, tolerance);
                // Equilateral, with the area of the fitted triangle (close to the drawn one's).
                const std::array<Vec2f, 3> ideal = triangle.corners();
                const double side = distance(ideal[0], ideal[1]);
                EXPECT_NEAR(distance(ideal[1], ideal[2]), side, 1e-4 * side);
                EXPECT_NEAR(distance(ideal[2], ideal[0]), side, 1e-4 * side);
                const double drawnArea = area(drawn[0], drawn[1], drawn[2]);
                EXPECT_LT(area(ideal[0], ideal[1], ideal[2]), drawnArea * 1.01);
                EXPECT_GT(area(ideal[0], ideal[1], ideal[2]), drawnArea * 0.94);
            }
        }
    }
}

TEST_F(TriangleTest, OutputIsEquilateralWithTheAreaOfAnyAcceptedTriangle) {
    // A right isosceles triangle passes the side test (0.414 is not above 0.3 x 1.414): the output is
    // the equilateral triangle of its area, about its centroid, moved onto the stroke's first point.
    const std::vector<Vec2f> drawn = {{100, 100}, {400, 100}, {100, 400}};
    const ConfigurableTriangle triangle(stroke::polygon(drawn, 2), false, 10);
    ASSERT_LT(triangle.error(), kRejected);
    const std::array<Vec2f, 3> ideal = triangle.corners();
    const double side = distance(ideal[0], ideal[1]);
    EXPECT_NEAR(distance(ideal[1], ideal[2]), side, 1e-3);
    // Resampling cuts the drawn corners by a few units.
    EXPECT_NEAR(area(ideal[0], ideal[1], ideal[2]), 45000, 0.015 * 45000);
    const Vec2f centroid = {(ideal[0].x + ideal[1].x + ideal[2].x) / 3, (ideal[0].y + ideal[1].y + ideal[2].y) / 3};
    EXPECT_NEAR(centroid.x, 200, 1.5);
    EXPECT_NEAR(centroid.y, 200, 1.5);
    const std::vector<PathPoint> out = triangle.points();
    EXPECT_EQ(out.front().x, 100);
    EXPECT_EQ(out.front().y, 100);
}

TEST_F(TriangleTest, AcceptanceTable) {
    struct Case {
        const char* name;
        std::vector<PathPoint> input;
        bool accepted;
    };
    // An equilateral triangle whose closing side runs left along y = 100 towards the start (100, 100).
    const std::vector<Vec2f> open = {{100, 100}, {250, 100 + 300 * std::sqrt(3.0f) / 2}, {400, 100}};
    const Case cases[] = {
        {"closed within 150", stroke::polygon(open, 2, 0, 1, 150), true},
        {"open by 151", stroke::polygon(open, 2, 0, 1, 151), false},
        {"right isosceles", stroke::polygon({{100, 100}, {400, 100}, {100, 400}}, 2), true},
        {"3 : 4 : 5", stroke::polygon({{100, 100}, {400, 100}, {100, 500}}, 2), false},
        {"too few points", stroke::polygon({{0, 0}, {8, 0}, {4, 6}}, 2), false},
        {"a straight stroke", stroke::line(0, 0, 400, 0, 2), false},
        {"all points equal", std::vector<PathPoint>(40, stroke::at(5, 5)), false},
    };
    for (const Case& c : cases) {
        const ConfigurableTriangle triangle(c.input, false, 10);
        EXPECT_EQ(triangle.error() < kRejected, c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_EQ(triangle.error(), kRejected) << c.name;
        }
    }
}

TEST_F(TriangleTest, AngleSnapLaysTheNearestCornerOnAnAxis) {
    // One side 10 degrees off horizontal: its opposite corner points 10 degrees off vertical, the
    // smallest turn of the three, so the snapped side is exactly horizontal.
    const std::vector<Vec2f> drawn = stroke::equilateral(500, 400, 200, 270 + 10);
    const std::vector<PathPoint> input = stroke::polygon(drawn, 2);
    const std::vector<Vec2f> snapped = outlineCorners(ConfigurableTriangle(input, true, 10).points());
    const std::vector<Vec2f> free = outlineCorners(ConfigurableTriangle(input, false, 10).points());
    ASSERT_EQ(snapped.size(), 3u);
    ASSERT_EQ(free.size(), 3u);
    // The side between the second and third corners lies opposite the first.
    EXPECT_NEAR(snapped[1].y, snapped[2].y, 1e-3);
    const double freeTurn = std::atan2(free[2].y - free[1].y, free[2].x - free[1].x) * 180 / std::numbers::pi;
    EXPECT_NEAR(std::remainder(freeTurn - 10, 180), 0, 0.5);
}

TEST_F(TriangleTest, OutlineSamplingAndAttributes) {
    // Sides of 300 give 300 / 20 + 1 = 16 points each, plus the closing point. The attributes walk
    // through the stroke's in proportion, and the closing point takes the first point's.
    const std::vector<PathPoint> input = stroke::polygon(stroke::equilateral(600, 500, 300 / std::sqrt(3.0), 90), 2);
    const std::vector<PathPoint> points = stroke::resampled(input);
    const ConfigurableTriangle triangle(input, false, 10);
    const std::vector<PathPoint> out = triangle.points();
    const std::array<Vec2f, 3> c = triangle.corners();
    std::size_t expected = 1;
    for (int j = 0; j < 3; ++j) {
        expected += static_cast<std::size_t>(static_cast<float>(distance(c[j], c[(j + 1) % 3])) / 20) + 1;
    }
    EXPECT_EQ(out.size(), expected);
    for (std::size_t q = 0; q + 1 < out.size(); ++q) {
        EXPECT_EQ(out[q].attributes, points[q * points.size() / (out.size() - 1)].attributes) << q;
    }
    EXPECT_EQ(out.back().attributes, points.front().attributes);
    for (std::size_t i = 1; i < out.size(); ++i) {
        EXPECT_LT(distance(position(out[i]), position(out[i - 1])), 20.01);
    }
}

TEST_F(TriangleTest, AxisAlignmentTable) {
    struct Case {
        Vec2f w;
        float expected;
    };
    const Case cases[] = {
        {{1, 0}, 0},        {{0, 1}, 0},          {{std::cos(0.2f), std::sin(0.2f)}, -11.459156f},
        {{-1, -1}, 45},     {{-1, 0.2f}, 11.309932f}, {{0.2f, 1}, 11.309932f},
        {{0.2f, -1}, -11.309932f}, {{0, 0}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(axisAlignment(c.w), c.expected, 1e-4) << c.w.x << "," << c.w.y;
    }
}

}  // namespace
