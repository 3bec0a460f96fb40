#include <gtest/gtest.h>

#include <cmath>

#include "Canvas/Input/Touch/GestureRecognizer.h"
#include "Canvas/Input/tests/PenWindow.h"
#include "Canvas/Input/tests/TouchFakes.h"

namespace {

TouchData finger(int id, int phase, float x, float y, double time, float physX = -1, float physY = -1) {
    TouchData d;
    d.contactId = id;
    d.phase = phase;
    d.x = x;
    d.y = y;
    // 4 pixels to the millimetre unless given.
    d.physX = physX >= 0 ? physX : x / 4;
    d.physY = physY >= 0 ? physY : y / 4;
    d.confident = 1;
    d.time = time;
    return d;
}

struct GestureFixture : ::testing::Test {
    GestureFixture() { handle = registry.addRecognizer(0); }
    ~GestureFixture() override { registry.removeRecognizer(handle); }
    void feed(const TouchData& d) { registry.feedSample(handle, d); }
    void settle() { registry.recognizer(handle)->waitIdle(); }

    RecordingCenter center;
    FakeViewServices services;
    TpGestureRecognizerRegistry& registry = TpGestureRecognizerRegistry::instance();
    int handle = -1;
};

// Two fingers down at t0 and t0+0.01, up at t1 and t1+0.01.
void tap(GestureFixture& f, double down, double up, float liftShift = 0, float size = -1) {
    TouchData a = finger(1, kTouchBegan, 100, 100, down);
    TouchData b = finger(2, kTouchBegan, 300, 100, down + 0.01);
    a.contactWidth = a.contactHeight = b.contactWidth = b.contactHeight = size;
    f.feed(a);
    f.feed(b);
    f.feed(finger(1, kTouchEnded, 100 + liftShift, 100, up));
    f.feed(finger(2, kTouchEnded, 300, 100, up + 0.01));
}

}  // namespace

TEST_F(GestureFixture, DoubleTapTimingTable) {
    struct Case {
        const char* name;
        double secondDown;  // the lift of the first tap is at 0.1
        float shift;        // of finger 1 at its first lift
        float size;         // contact size, -1 none
        const char* log;
    };
    for (const Case& c : {Case{"quick", 0.2, 0, -1, "tap"}, Case{"slow second touch", 0.27, 0, -1, ""},
                          Case{"moved beyond half the contact", 0.2, 6, 10, ""},
                          Case{"moved within half the contact", 0.2, 4, 10, "tap"},
                          Case{"moved without a contact size", 0.2, 40, -1, "tap"}}) {
        RecordingCenter local;
        registry.suspendAll();  // back to idle between cases
        registry.resumeAll();
        tap(*this, 0.0, 0.1, c.shift, c.size);
        tap(*this, c.secondDown, c.secondDown + 0.1);
        settle();
        EXPECT_EQ(local.log(), c.log) << c.name;
    }
}

TEST_F(GestureFixture, TwoFingerTransformBeginsStepsAndEndsOnce) {
    feed(finger(1, kTouchBegan, 100, 100, 0));
    feed(finger(2, kTouchBegan, 300, 100, 0.01));
    // Finger 2 moves 9 mm: the transform starts; further moves step it.
    feed(finger(2, kTouchMoved, 336, 100, 0.02));
    feed(finger(2, kTouchMoved, 400, 100, 0.03));
    feed(finger(2, kTouchMoved, 500, 100, 0.04));
    // A third finger is swallowed.
    feed(finger(3, kTouchBegan, 600, 300, 0.05));
    feed(finger(3, kTouchMoved, 650, 300, 0.06));
    feed(finger(2, kTouchEnded, 500, 100, 0.07));
    settle();
    EXPECT_EQ(center.log(), "begin step end");
    // The tracker starts where the transform started (236 px apart): the last step, delivered before
    // the end, zooms by 400 / 236.
    ASSERT_FALSE(center.steps().empty());
    EXPECT_NEAR(center.steps().back().scale, 400.0f / 236.0f, 1e-3);
    // Finger 1 is still held: a new second finger 25 px away and 8 mm on starts again.
    feed(finger(4, kTouchBegan, 100, 200, 0.1));
    feed(finger(4, kTouchMoved, 100, 240, 0.11));
    settle();
    EXPECT_EQ(center.log(), "begin step end begin");
    feed(finger(4, kTouchEnded, 100, 240, 0.12));
    settle();
    EXPECT_EQ(center.log(), "begin step end begin end");
}

TEST_F(GestureFixture, FingersCloseTogetherNeverTransform) {
    // 30 px apart on screen but only 9 mm on the device.
    feed(finger(1, kTouchBegan, 100, 100, 0, 10, 10));
    feed(finger(2, kTouchBegan, 130, 100, 0.01, 19, 10));
    feed(finger(2, kTouchMoved, 300, 100, 0.02, 60, 10));
    feed(finger(2, kTouchEnded, 300, 100, 0.03, 60, 10));
    settle();
    EXPECT_EQ(center.log(), "");
}

TEST_F(GestureFixture, PenDownEndsATransformAtOnceAndDropsTouchUntilPenUp) {
    feed(finger(1, kTouchBegan, 100, 100, 0));
    feed(finger(2, kTouchBegan, 300, 100, 0.01));
    feed(finger(2, kTouchMoved, 340, 100, 0.02));
    settle();
    ASSERT_EQ(center.log(), "begin");
    registry.suspendAll();  // the view controller's pen-down
    EXPECT_EQ(services.directEnds, 1);
    feed(finger(2, kTouchMoved, 500, 100, 0.03));
    feed(finger(2, kTouchEnded, 500, 100, 0.04));
    settle();
    EXPECT_EQ(center.log(), "begin");
    registry.resumeAll();
    // The gestures start from idle again.
    feed(finger(5, kTouchBegan, 100, 100, 1.0));
    feed(finger(6, kTouchBegan, 300, 100, 1.01));
    feed(finger(6, kTouchMoved, 340, 100, 1.02));
    settle();
    EXPECT_EQ(center.log(), "begin begin");
    EXPECT_EQ(services.directEnds, 1);
}

TEST(GestureTracker, RotationAndScaleSnaps) {
    FakeViewServices services;
    using tffxs::Point;
    struct Case {
        const char* name;
        Point a, b;  // fingers after the move, from (100, 100) and (300, 100)
        bool counts;
        float angle;  // expected angle, degrees
        float scale;
    };
    const float r = 200.0f;
    const float s8 = std::sin(8.0f * 3.14159265f / 180), c8 = std::cos(8.0f * 3.14159265f / 180);
    for (const Case& c : {
             // Both fingers moving the same way and a turn of 8 degrees: no rotation, only the pan.
             Case{"small turn, same way", {110, 120}, {110 + r * c8, 120 + r * s8}, true, 0.0f, 1.0f},
             // A pinch (fingers moving apart) rotates even by a small angle.
             Case{"small turn, apart", {90, 100}, {90 + 1.2f * r * c8, 100 + 1.2f * r * s8}, true, 8.0f, 1.2f},
             // Half a percent closer with both moving the same way: the scale snaps back.
             Case{"scale within 1 %", {110, 100}, {309, 100}, true, 0.0f, 1.0f},
             // Fingers moving towards each other: no snap (and too small a change to count).
             Case{"scale within 1 %, opposite", {101, 100}, {299, 100}, false, 0.0f, 0.99f},
         }) {
        tffxs::TransformTracker tracker;
        GestureTransform start;
        start.centreX = 400;
        start.centreY = 300;
        tracker.begin(start, Point{100, 100}, Point{300, 100}, true);
        EXPECT_EQ(tracker.step(c.a, c.b), c.counts) << c.name;
        EXPECT_NEAR(tracker.m_proposed.angle, c.angle, 0.05) << c.name;
        EXPECT_NEAR(tracker.m_proposed.scale, c.scale, 1e-4) << c.name;
    }
}

TEST(GestureShutdown, RemovingARecogniserBlockedInASendCompletes) {
    // The real center sends to a window of this thread, which is busy removing the recogniser.
    FakeViewServices services;
    PenWindow frame;
    services.mainFrame = frame.handle;
    TpGestureRecognizerRegistry& registry = TpGestureRecognizerRegistry::instance();
    const int handle = registry.addRecognizer(0);
    for (double t : {0.0, 0.2}) {
        registry.feedSample(handle, finger(1, kTouchBegan, 100, 100, t));
        registry.feedSample(handle, finger(2, kTouchBegan, 300, 100, t + 0.01));
        registry.feedSample(handle, finger(1, kTouchEnded, 100, 100, t + 0.1));
        registry.feedSample(handle, finger(2, kTouchEnded, 300, 100, t + 0.11));
    }
    registry.removeRecognizer(handle);
    EXPECT_EQ(registry.recognizer(handle), nullptr);
}

TEST(GestureRegistry, UnknownHandlesAreIgnored) {
    TpGestureRecognizerRegistry& registry = TpGestureRecognizerRegistry::instance();
    registry.feedSample(-5, TouchData{});
    registry.removeRecognizer(123456);
    const int a = registry.addRecognizer(0);
    const int b = registry.addRecognizer(0);
    EXPECT_GT(b, a);
    registry.removeRecognizer(a);
    registry.removeRecognizer(b);
}
