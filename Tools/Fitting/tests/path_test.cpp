// The shared resampling and the geometric helpers of the shapes.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "StrokeSamples.h"
#include "Tools/Fitting/ConfigurableLine.h"

namespace {

using namespace PredictedPath;

std::vector<float> xs(const std::vector<PathPoint>& points) {
    std::vector<float> out;
    for (const PathPoint& p : points) out.push_back(p.x);
    return out;
}

class PathTest : public ::testing::Test {
protected:
    void SetUp() override { setFitTrace(nullptr); }
    void TearDown() override { setFitTrace(&std::cout); }
};

TEST_F(PathTest, ResamplingFillsLongGapsAndKeepsTheEnds) {
    // A gap of 25 gets 25 / 10 = 2 points at a third and two thirds; the last point comes unchanged.
    const std::vector<PathPoint> input = {{0, 5, {0.0f, 3}}, {25, 5, {0.75f, 6}}, {26, 5, {0.9f, 9}}};
    const std::vector<PathPoint> out = stroke::resampled(input, 10);
    ASSERT_EQ(out.size(), 5u);
    const float expected[] = {0, 25.0f / 3, 50.0f / 3, 25, 26};
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_NEAR(out[i].x, expected[i], 1e-4) << i;
        EXPECT_EQ(out[i].y, 5) << i;
    }
    // Attributes are interpolated with the positions.
    EXPECT_NEAR(out[1].attributes[0], 0.25f, 1e-6);
    EXPECT_NEAR(out[2].attributes[1], 5.0f, 1e-5);
    EXPECT_EQ(out[4].attributes, input[2].attributes);
}

TEST_F(PathTest, ResamplingTable) {
    struct Case {
        std::vector<float> input;  // x positions on one line
        std::vector<float> expected;
    };
    const Case cases[] = {
        {{0}, {0}},                              // one point
        {{0, 3, 6, 9, 12}, {0, 12}},             // points within 10 of the kept one are dropped
        {{0, 4, 8, 11, 12}, {0, 5.5f, 11, 12}},  // 11 is beyond 10: one point halfway, then the last point
        {{0, 9, 9.5f}, {0, 9.5f}},               // the last point is kept even within spacing
        {{0, 2, 40}, {0, 40}},                   // a long last gap is not filled
        {{0, 0, 0, 0}, {0, 0}},                  // equal points: the first and the last
    };
    for (const Case& c : cases) {
        std::vector<PathPoint> input;
        for (float x : c.input) input.push_back(stroke::at(x, 0));
        const std::vector<float> got = xs(stroke::resampled(input, 10));
        ASSERT_EQ(got.size(), c.expected.size()) << c.input.size();
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], c.expected[i], 1e-5) << c.input.size() << " at " << i;
        }
    }
}

TEST_F(PathTest, ResampledSpacingStaysBetweenHalfAndWholeSpacing) {
    const std::vector<PathPoint> out = stroke::resampled(stroke::ellipse(400, 300, 200, 120, 20, 0, 300, 1.3), 10);
    for (std::size_t i = 1; i + 1 < out.size(); ++i) {
        const double d = std::hypot(out[i].x - out[i - 1].x, out[i].y - out[i - 1].y);
        EXPECT_GT(d, 5) << i;
        EXPECT_LT(d, 10) << i;
    }
}

TEST_F(PathTest, BoundingDiagonalMeasuresNegativeExtentsFromZero) {
    struct Case {
        std::vector<PathPoint> points;
        float expected;
    };
    const Case cases[] = {
        {{stroke::at(10, 20), stroke::at(40, 60)}, 30 * 30 + 40 * 40},
        {{stroke::at(-30, 5), stroke::at(-10, 5)}, 30 * 30 + 0},  // the maximum x stays 0
        {{stroke::at(-30, -40)}, 30 * 30 + 40 * 40},
        {{stroke::at(7, 7)}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(boundingDiagonalSquared(c.points), c.expected) << c.points[0].x;
    }
}

TEST_F(PathTest, SegmentDistanceTable) {
    struct Case {
        Vec2f p, a, b;
        float expected;
    };
    const Case cases[] = {
        {{3, 4}, {0, 0}, {0, 0}, 5},     // a segment of length 0
        {{-3, 4}, {0, 0}, {10, 0}, 5},   // before the start
        {{13, 4}, {0, 0}, {10, 0}, 5},   // beyond the end
        {{5, -2}, {0, 0}, {10, 0}, 2},   // beside the segment
        {{1, 1}, {0, 0}, {2, 2}, 0},     // on it
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(segmentDistance(c.p, c.a, c.b), c.expected, 1e-6) << c.p.x << "," << c.p.y;
    }
}

TEST_F(PathTest, FarthestFromChordTakesTheFirstOfEqualsAndNothingOnTheChord) {
    const std::vector<PathPoint> bump = {stroke::at(0, 0), stroke::at(2, 3), stroke::at(5, -3), stroke::at(8, 3),
                                         stroke::at(10, 0)};
    const FarthestPoint best = farthestFromChord(bump, 0, 4);
    EXPECT_EQ(best.index, 1);
    EXPECT_FLOAT_EQ(best.distance, 3);
    EXPECT_EQ(farthestFromChord(bump, 1, 3).index, 2);
    EXPECT_EQ(farthestFromChord(bump, 0, 1).index, -1);  // no point between

    const std::vector<PathPoint> straight = {stroke::at(0, 0), stroke::at(4, 0), stroke::at(10, 0)};
    EXPECT_EQ(farthestFromChord(straight, 0, 2).index, -1);
}

TEST_F(PathTest, LineIntersection) {
    const std::optional<Vec2f> cross = lineIntersection({0, 0}, {10, 10}, {0, 10}, {10, 0});
    ASSERT_TRUE(cross);
    EXPECT_NEAR(cross->x, 5, 1e-5);
    EXPECT_NEAR(cross->y, 5, 1e-5);
    const std::optional<Vec2f> far = lineIntersection({100, 200}, {110, 200}, {300, 250}, {300, 260});
    ASSERT_TRUE(far);
    EXPECT_NEAR(far->x, 300, 1e-3);
    EXPECT_NEAR(far->y, 200, 1e-3);
    // Parallel and nearly parallel lines have no intersection.
    EXPECT_FALSE(lineIntersection({0, 0}, {10, 0}, {0, 5}, {10, 5}));
    EXPECT_FALSE(lineIntersection({0, 0}, {1, 0}, {0, 1}, {1, 1.0009f}));  // det 0.0009
}

}  // namespace
