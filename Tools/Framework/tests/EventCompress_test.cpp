// The coalescer on a test clock: downs and ups pass at once, moves arrive one per 10 ms tick as the
// newest sample, only when it moved a view pixel, and a pending move comes just before the up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeToolClock.h"
#include "Tools/Framework/EventCompressHelper.h"

namespace {

struct Delivery {
    char kind;  // 'd', 'm', 'u'
    float x, y, pressure;
    bool operator==(const Delivery&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Delivery& d) {
    return os << d.kind << "(" << d.x << "," << d.y << "," << d.pressure << ")";
}

struct Listener {
    std::vector<Delivery> seen;
    CallbackList trackingCallbacks;
    void down(const TpPenEvent& e) { seen.push_back({'d', e.x, e.y, e.pressure}); }
    void move(const TpPenEvent& e) { seen.push_back({'m', e.x, e.y, e.pressure}); }
    void up(const TpPenEvent& e) { seen.push_back({'u', e.x, e.y, e.pressure}); }
};

TpPenEvent at(float x, float y, float pressure = 0.5f, float scale = 1.0f) {
    return TpPenEvent(x, y, pressure, 0.0f, 90.0f, 0.0f, 0, TpPenDevice::kPen, scale);
}

class EventCompressTest : public ::testing::Test {
protected:
    void SetUp() override {
        omRTB::connect(coalescer.penDownCallbacks, &listener, &Listener::down);
        omRTB::connect(coalescer.penMoveCallbacks, &listener, &Listener::move);
        omRTB::connect(coalescer.penUpCallbacks, &listener, &Listener::up);
    }

    FakeToolClock clock;
    EventCompressHelper coalescer{0.01};
    Listener listener;
};

TEST_F(EventCompressTest, DownAndUpWithoutMovesMakeNoTimer) {
    coalescer.pushDown(at(1, 2));
    EXPECT_EQ(listener.seen, (std::vector<Delivery>{{'d', 1, 2, 0.5f}}));
    clock.advance(50);
    coalescer.pushUp(at(1, 2, 0.0f));
    EXPECT_EQ(listener.seen, (std::vector<Delivery>{{'d', 1, 2, 0.5f}, {'u', 1, 2, 0.0f}}));
    EXPECT_EQ(clock.timersMade(), 0);
}

TEST_F(EventCompressTest, BurstsDeliverTheNewestMoveOncePerTick) {
    coalescer.pushDown(at(0, 0));
    // Three moves inside one tick: only the third, at the tick.
    coalescer.pushMove(at(1, 0, 0.1f));
    coalescer.pushMove(at(2, 0, 0.2f));
    coalescer.pushMove(at(3, 0, 0.3f));
    EXPECT_EQ(listener.seen.size(), 1u);
    EXPECT_EQ(clock.timersMade(), 1);
    clock.advance(9);
    EXPECT_EQ(listener.seen.size(), 1u);
    clock.advance(1);
    ASSERT_EQ(listener.seen.size(), 2u);
    EXPECT_EQ(listener.seen[1], (Delivery{'m', 3, 0, 0.3f}));
    EXPECT_EQ(coalescer.queuedCount(), 0);

    // A 1000 Hz burst over 50 ms: one move per tick, each the newest of its tick.
    for (int ms = 1; ms <= 50; ++ms) {
        coalescer.pushMove(at(3.0f + ms, 0));
        clock.advance(1);
    }
    std::vector<float> xs;
    for (size_t i = 2; i < listener.seen.size(); ++i) {
        xs.push_back(listener.seen[i].x);
    }
    EXPECT_EQ(xs, (std::vector<float>{13, 23, 33, 43, 53}));
    // Still one timer for the whole stroke.
    EXPECT_EQ(clock.timersMade(), 1);
}

TEST_F(EventCompressTest, StillPenDeliversNothingAndEmptiesTheQueue) {
    coalescer.pushDown(at(10, 10));
    coalescer.pushMove(at(10, 10));
    clock.advance(10);
    ASSERT_EQ(listener.seen.size(), 2u);  // the first move always arrives
    // Less than one view pixel on both axes: dropped at the tick, the queue emptied.
    coalescer.pushMove(at(10.5f, 10.9f));
    clock.advance(10);
    EXPECT_EQ(listener.seen.size(), 2u);
    EXPECT_EQ(coalescer.queuedCount(), 0);
    // Ticks of a resting pen deliver nothing.
    clock.advance(100);
    EXPECT_EQ(listener.seen.size(), 2u);
    // One pixel on one axis is enough; the comparison is with the last delivered move.
    coalescer.pushMove(at(10.4f, 11.0f));
    clock.advance(10);
    ASSERT_EQ(listener.seen.size(), 3u);
    EXPECT_EQ(listener.seen[2], (Delivery{'m', 10.4f, 11.0f, 0.5f}));
}

TEST_F(EventCompressTest, PendingMoveArrivesJustBeforeUpAndNextStrokeStartsClean) {
    coalescer.pushDown(at(0, 0));
    coalescer.pushMove(at(5, 5));
    clock.advance(10);
    coalescer.pushMove(at(8, 5));  // after the last tick
    coalescer.pushUp(at(9, 5, 0.0f));
    EXPECT_EQ(listener.seen, (std::vector<Delivery>{{'d', 0, 0, 0.5f}, {'m', 5, 5, 0.5f}, {'m', 8, 5, 0.5f},
                                                     {'u', 9, 5, 0.0f}}));
    EXPECT_EQ(clock.runningTimers(), 0);
    EXPECT_FALSE(coalescer.hasTimer());

    // The next stroke's first move is delivered although it lies on the last delivered one.
    listener.seen.clear();
    coalescer.pushDown(at(8, 5));
    coalescer.pushMove(at(8, 5));
    clock.advance(10);
    EXPECT_EQ(listener.seen, (std::vector<Delivery>{{'d', 8, 5, 0.5f}, {'m', 8, 5, 0.5f}}));
    EXPECT_EQ(clock.timersMade(), 2);
}

TEST_F(EventCompressTest, OnePixelTestUsesScaledCoordinates) {
    coalescer.pushDown(at(0, 0, 0.5f, 2.0f));
    coalescer.pushMove(at(10, 10, 0.5f, 2.0f));
    clock.advance(10);
    // 0.6 unscaled is 1.2 view pixels at scale 2: delivered.
    coalescer.pushMove(at(10.6f, 10, 0.5f, 2.0f));
    clock.advance(10);
    // 0.4 unscaled is 0.8 view pixels: dropped.
    coalescer.pushMove(at(11.0f, 10, 0.5f, 2.0f));
    clock.advance(10);
    ASSERT_EQ(listener.seen.size(), 3u);
    EXPECT_FLOAT_EQ(listener.seen[2].x, 10.6f);
}

// A listener that ends the stroke from inside a delivered move: the tick's timer is released safely.
struct UpFromMove {
    EventCompressHelper* coalescer = nullptr;
    int moves = 0, ups = 0;
    CallbackList trackingCallbacks;
    void move(const TpPenEvent& e) {
        ++moves;
        coalescer->pushUp(e);
    }
    void up(const TpPenEvent&) { ++ups; }
};

TEST_F(EventCompressTest, PenUpFromInsideATickReleasesTheTimer) {
    UpFromMove ender;
    ender.coalescer = &coalescer;
    omRTB::connect(coalescer.penMoveCallbacks, &ender, &UpFromMove::move);
    omRTB::connect(coalescer.penUpCallbacks, &ender, &UpFromMove::up);
    coalescer.pushDown(at(0, 0));
    coalescer.pushMove(at(4, 4));
    clock.advance(10);
    EXPECT_EQ(ender.moves, 1);
    EXPECT_EQ(ender.ups, 1);
    EXPECT_FALSE(coalescer.hasTimer());
    clock.advance(100);
    EXPECT_EQ(ender.moves, 1);
    // A new stroke makes a new timer.
    coalescer.pushMove(at(9, 9));
    EXPECT_TRUE(coalescer.hasTimer());
}

}  // namespace
