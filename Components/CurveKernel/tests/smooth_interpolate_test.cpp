// The spring filter and the smoothing walkers: the filtered sequence, overshoot and settling, the first
// sample, spacing along the smoothed path, fractions, and ownership of the inner walker.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CurveKernel/Walkers/SmoothInterpolate2D.h"

namespace {

// The brush engine's and the paint manager's settings.
constexpr float kA = 0.9f, kB = 0.921f;
constexpr int32_t kN = 6;

// One pen interval from rest at 0 towards 10.
const float kFirstInterval[kN] = {0.0418f, 0.1672f, 0.4180f, 0.8360f, 1.4630f, 2.3407f};

TEST(SpringFilter, OneIntervalReachesTheTargetVelocity) {
    SpringFilter f(kA, kB);
    float out[kN];
    int32_t m = kN;
    f.step(0, m, out);  // the first step only places the filter
    EXPECT_EQ(m, 0);
    EXPECT_TRUE(f.started);
    EXPECT_EQ(f.position, 0);

    m = kN;
    f.step(10, m, out);
    EXPECT_EQ(m, kN);
    for (int i = 0; i < kN; ++i) {
        EXPECT_NEAR(out[i], kFirstInterval[i], 1e-4f) << i;
    }
    EXPECT_NEAR(f.velocity, (1 - kB) * (10 / kA), 1e-5f);
    EXPECT_EQ(f.position, out[kN - 1]);
}

TEST(SpringFilter, HeldAtTheTargetItOvershootsAndSettles) {
    SpringFilter f(kA, kB);
    float out[kN];
    int32_t m = kN;
    f.step(0, m, out);
    std::vector<float> path;
    for (int interval = 0; interval < 60; ++interval) {
        m = kN;
        f.step(10, m, out);
        path.insert(path.end(), out, out + kN);
    }
    float highest = 0;
    for (float p : path) {
        highest = std::fmax(highest, p);
    }
    EXPECT_NEAR(highest, 10.98f, 0.01f);
    EXPECT_NEAR(path.back(), 10, 1e-3f);
    EXPECT_NEAR(f.velocity, 0, 1e-3f);
}

TEST(SpringFilter, NoSubStepsOnlyPlacesTheFilter) {
    struct Case {
        float a;
        int32_t count;
    } cases[] = {{kA, 0}, {kA, -3}, {0, 0}};
    for (const Case& c : cases) {
        SpringFilter f(c.a, kB);
        float out[1] = {-1};
        int32_t m = 1;
        f.step(0, m, out);
        m = c.count;
        f.step(5, m, out);
        EXPECT_EQ(m, 0);
        EXPECT_EQ(f.position, 5);
        EXPECT_EQ(out[0], -1);  // nothing written
    }
    EXPECT_EQ(SpringFilter(0, kB).k, 0);  // a = 0: no spring at all
}

std::vector<std::vector<float>> drain(Smooth2D& s) {
    std::vector<std::vector<float>> out;
    float p[2];
    while (s.nextPoint(p)) {
        out.push_back({p[0], p[1]});
    }
    return out;
}

TEST(Smooth2D, FiltersEachPenSampleIntoSubSamples) {
    Smooth2D s(kA, kB, kN);
    const float a[2] = {0, 0}, b[2] = {10, 20};
    s.addPoint(a);
    EXPECT_TRUE(drain(s).empty());  // the first sample produces nothing
    s.addPoint(b);
    std::vector<std::vector<float>> sub = drain(s);
    ASSERT_EQ(sub.size(), 6u);
    for (int i = 0; i < kN; ++i) {
        EXPECT_NEAR(sub[i][0], kFirstInterval[i], 1e-4f);
        EXPECT_NEAR(sub[i][1], 2 * kFirstInterval[i], 2e-4f);
    }
    s.addPoint(b);
    sub = drain(s);
    ASSERT_EQ(sub.size(), 6u);
    EXPECT_GT(sub[0][0], kFirstInterval[kN - 1]);  // the filter moves on from where it was
}

TEST(Smooth2D, WithoutSubSamplesNothingIsProduced) {
    for (int32_t n : {0, -1}) {
        Smooth2D s(kA, kB, n);
        for (float x : {0.0f, 10.0f, 20.0f}) {
            const float p[2] = {x, x};
            s.addPoint(p);
            EXPECT_TRUE(drain(s).empty()) << n;
        }
    }
}

struct Emitted {
    float x, y, fraction;
};

// Feeds the pen samples one at a time and takes every point due after each, as the stroke interpolator does.
std::vector<Emitted> walk(Interpolate2D& w, const std::vector<std::vector<float>>& samples, float step) {
    std::vector<Emitted> out;
    for (const auto& s : samples) {
        const float p[2] = {s[0], s[1]};
        w.addPoint(p);
        float q[2], f = -1;
        while (w.nextPoint(step, q, &f)) {
            out.push_back({q[0], q[1], f});
        }
    }
    return out;
}

// A pen moving along x at 3 px per sample: the smoothed path runs forward along the axis too.
std::vector<std::vector<float>> straightStroke(int samples) {
    std::vector<std::vector<float>> s;
    for (int i = 0; i < samples; ++i) {
        s.push_back({3.0f * i, 5});
    }
    return s;
}

TEST(SmoothInterpolate2D, TheFirstPointIsTheFirstFilteredSubSample) {
    SmoothInterpolate2D w(kA, kB, kN, 1);
    EXPECT_EQ(w.kind(), 1);
    float q[2], f, dx, dy;
    EXPECT_FALSE(w.nextPoint(1, q, &f));
    EXPECT_FALSE(w.endPoint(q, &f));
    EXPECT_FALSE(w.direction(&dx, &dy));

    std::vector<Emitted> points = walk(w, {{0, 5}}, 1);
    EXPECT_TRUE(points.empty());  // the first pen sample only places the filters
    points = walk(w, {{10, 5}}, 1);
    ASSERT_FALSE(points.empty());
    // The polyline walker needs two sub-samples before it emits the first of them.
    EXPECT_NEAR(points[0].x, kFirstInterval[0], 1e-4f);
    EXPECT_EQ(points[0].y, 5);
    EXPECT_FLOAT_EQ(points[0].fraction, 1.0f / kN);
    ASSERT_TRUE(w.direction(&dx, &dy));
    EXPECT_FLOAT_EQ(dx, 1);
    EXPECT_EQ(dy, 0);
}

TEST(SmoothInterpolate2D, PointsAreOneStepApartAlongTheSmoothedPath) {
    struct Case {
        int32_t levels;
        float step;
    } cases[] = {{1, 1}, {2, 1}, {2, 0.4f}, {3, 2.5f}};
    for (const Case& c : cases) {
        SmoothInterpolate2D w(kA, kB, kN, c.levels);
        std::vector<Emitted> points = walk(w, straightStroke(100), c.step);
        ASSERT_GT(points.size(), 100u) << c.levels;
        for (size_t i = 1; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x - points[i - 1].x, c.step, 2e-3f) << c.levels << " point " << i;
            EXPECT_EQ(points[i].y, 5);
            EXPECT_GE(points[i].fraction, 0.0f);
            EXPECT_LE(points[i].fraction, 1.0f + 1e-6f);
        }
        // The end point takes the walk to the last sub-sample the inner levels have seen.
        float q[2], f;
        float lastX = points.back().x;
        while (w.endPoint(q, &f)) {
            EXPECT_GE(q[0], lastX);
            lastX = q[0];
        }
        EXPECT_LT(lastX, 3.0f * 99);  // lagging behind the pen
        EXPECT_GT(lastX, 3.0f * 90);
    }
}

TEST(SmoothInterpolate2D, AFractionThatWouldBeNegativeIsZero) {
    SmoothInterpolate2D w(kA, kB, kN, 1);
    // Long steps leave most of the last segment of the inner walker unwalked.
    walk(w, straightStroke(20), 50);
    const float p[2] = {60, 5};
    w.addPoint(p);
    float q[2], f = -1;
    // Short steps along that rest come before any new sub-sample is fed.
    ASSERT_TRUE(w.nextPoint(0.01f, q, &f));
    EXPECT_EQ(f, 0);
}

TEST(SmoothInterpolate2D, WithoutSubSamplesNothingIsWalked) {
    SmoothInterpolate2D w(kA, kB, 0, 2);
    EXPECT_TRUE(walk(w, straightStroke(10), 1).empty());
    float q[2], f;
    EXPECT_FALSE(w.endPoint(q, &f));
}

TEST(SmoothInterpolate2D, HoldsOneReferenceToTheGivenInnerWalker) {
    auto* inner = new FltInterpolate2D(false);
    inner->retain();
    {
        SmoothInterpolate2D w(kA, kB, kN, inner);
        EXPECT_EQ(inner->refCount(), 2);
        std::vector<Emitted> points = walk(w, straightStroke(30), 2);
        EXPECT_FALSE(points.empty());
        float dx, dy;
        ASSERT_TRUE(w.direction(&dx, &dy));  // answered by the inner walker
        EXPECT_TRUE(inner->direction(&dx, &dy));
    }
    EXPECT_EQ(inner->refCount(), 1);
    inner->release();

    SmoothInterpolate2D none(kA, kB, kN, static_cast<Interpolate2D*>(nullptr));
    EXPECT_TRUE(walk(none, straightStroke(10), 1).empty());
    float dx, dy;
    EXPECT_FALSE(none.direction(&dx, &dy));
}

}  // namespace
