// The polyline path walker: golden sequences, the corner carry, degenerate segments and endPoint.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CurveKernel/Walkers/Interpolate2D.h"

namespace {

struct Emitted {
    float x, y, fraction;
};

// Feeds the samples one at a time and collects every point due after each one, the way the stroke
// interpolator drives a walker.
std::vector<Emitted> walk(Interpolate2D& w, const std::vector<std::vector<float>>& samples, float step) {
    std::vector<Emitted> out;
    for (const auto& s : samples) {
        const float p[2] = {s[0], s[1]};
        w.addPoint(p);
        float q[2], f;
        while (w.nextPoint(step, q, &f)) {
            out.push_back({q[0], q[1], f});
        }
    }
    return out;
}

void expect_sequence(const std::vector<Emitted>& got, const std::vector<Emitted>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-5f) << "point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-5f) << "point " << i;
        EXPECT_NEAR(got[i].fraction, want[i].fraction, 1e-6f) << "point " << i;
    }
}

TEST(FltInterpolate2D, ContinuousCarriesTheRestAroundACorner) {
    FltInterpolate2D w(true);
    EXPECT_EQ(w.kind(), 0);
    expect_sequence(walk(w, {{0, 0}, {10, 0}}, 4), {{0, 0, 0}, {4, 0, 0.4f}, {8, 0, 0.8f}});
    expect_sequence(walk(w, {{10, 3}}, 4), {{10, 2, 2.0f / 3}});
    float dx = 0, dy = 0;
    ASSERT_TRUE(w.direction(&dx, &dy));
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 1);
    // The rest of the last segment, then nothing.
    float q[2], f = -1;
    ASSERT_TRUE(w.endPoint(q, &f));
    EXPECT_EQ(q[0], 10);
    EXPECT_EQ(q[1], 3);
    EXPECT_EQ(f, 1);
    EXPECT_FALSE(w.endPoint(q, &f));
}

TEST(FltInterpolate2D, WithoutCarryEachSegmentStartsWhereTheWalkStopped) {
    FltInterpolate2D w(false);
    expect_sequence(walk(w, {{0, 0}, {10, 0}}, 4), {{0, 0, 0}, {4, 0, 0.4f}, {8, 0, 0.8f}});
    // (8, 0) to (10, 3) is shorter than a step.
    expect_sequence(walk(w, {{10, 3}}, 4), {});
    float q[2], f = -1;
    ASSERT_TRUE(w.endPoint(q, &f));
    EXPECT_EQ(q[0], 10);
    EXPECT_EQ(q[1], 3);
    EXPECT_EQ(f, 1);
    float dx, dy;
    ASSERT_TRUE(w.direction(&dx, &dy));
    EXPECT_NEAR(dx, 2 / std::sqrt(13.0f), 1e-6f);
}

TEST(FltInterpolate2D, ContinuousSpacingIsOneStepAlongThePolyline) {
    FltInterpolate2D w(true);
    std::vector<std::vector<float>> zigzag;
    for (int i = 0; i < 40; ++i) {
        zigzag.push_back({i * 3.0f, (i % 2) * 4.0f});  // segments of length 5
    }
    std::vector<Emitted> points = walk(w, zigzag, 2.0f);
    // 39 segments of 5 make 195; points at 0, 2, ... 194.
    ASSERT_EQ(points.size(), 98u);
    for (size_t i = 0; i < points.size(); ++i) {
        float s = 2.0f * i;
        int segment = static_cast<int>(s / 5.0f);
        float along = s - 5.0f * segment;
        float x = (segment + along / 5.0f) * 3.0f;
        float y0 = (segment % 2) * 4.0f, y1 = ((segment + 1) % 2) * 4.0f;
        float y = y0 + (y1 - y0) * along / 5.0f;
        // At a sample the point is reported at the end of the earlier segment (fraction 1) or the start
        // of the next (fraction 0); both name the same place.
        EXPECT_NEAR(points[i].x, x, 2e-4f) << i;
        EXPECT_NEAR(points[i].y, y, 2e-4f) << i;
        EXPECT_GE(points[i].fraction, -1e-6f);
        EXPECT_LE(points[i].fraction, 1 + 1e-6f);
    }
}

TEST(FltInterpolate2D, SegmentEnds) {
    struct Case {
        bool continuous;
        float step, length;
        std::vector<float> fractions;
    } cases[] = {
        {true, 5, 10, {0, 0.5f, 1}},  // a step that lands exactly on the new sample
        {true, 10, 10, {0, 1}},
        {true, 11, 10, {0}},  // a step longer than the segment gives nothing after the first
        {false, 2.5f, 10, {0, 0.25f, 0.5f, 0.75f, 1}},
    };
    for (const Case& c : cases) {
        FltInterpolate2D w(c.continuous);
        std::vector<Emitted> points = walk(w, {{0, 0}, {c.length, 0}}, c.step);
        ASSERT_EQ(points.size(), c.fractions.size()) << c.step;
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].fraction, c.fractions[i], 1e-6f);
            EXPECT_NEAR(points[i].x, c.fractions[i] * c.length, 1e-5f);
        }
    }
}

TEST(FltInterpolate2D, IdenticalSamplesAndTooFewSamples) {
    FltInterpolate2D w(true);
    float q[2], f = -1, dx, dy;
    EXPECT_FALSE(w.nextPoint(1, q, &f));
    EXPECT_FALSE(w.endPoint(q, &f));
    EXPECT_FALSE(w.direction(&dx, &dy));
    const float p[2] = {5, 5};
    w.addPoint(p);
    EXPECT_FALSE(w.nextPoint(1, q, &f));  // one sample is not a path
    w.addPoint(p);
    EXPECT_FALSE(w.direction(&dx, &dy));
    ASSERT_TRUE(w.nextPoint(1, q, &f));  // the first point is still the sample
    EXPECT_EQ(q[0], 5);
    EXPECT_EQ(f, 0);
    EXPECT_FALSE(w.nextPoint(1, q, &f));
    EXPECT_FALSE(w.endPoint(q, &f));
    EXPECT_FALSE(w.nextPoint(NAN, q, nullptr));
}

TEST(FltInterpolate2D, EndPointRightAfterTheSecondSample) {
    FltInterpolate2D w(true);
    const float a[2] = {1, 1}, b[2] = {4, 5};
    w.addPoint(a);
    w.addPoint(b);
    float q[2], f = -1;
    ASSERT_TRUE(w.endPoint(q, &f));
    EXPECT_EQ(q[0], 1);
    EXPECT_EQ(q[1], 1);
    EXPECT_EQ(f, 0);
    ASSERT_TRUE(w.endPoint(q, nullptr));
    EXPECT_EQ(q[0], 4);
    EXPECT_EQ(q[1], 5);
    EXPECT_FALSE(w.endPoint(q, &f));
    EXPECT_FALSE(w.nextPoint(1, q, &f));  // walked to the end
}

}  // namespace
