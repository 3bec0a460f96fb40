// The coalescer on the program's own timers: the ticks come from the main thread's event loop.
#include <gtest/gtest.h>

#include <vector>

#include "Native/tests/EventLoop.h"
#include "Tools/Framework/EventCompressHelper.h"

namespace {

struct Moves {
    std::vector<float> xs;
    int ups = 0;
    CallbackList trackingCallbacks;
    void move(const TpPenEvent& e) { xs.push_back(e.x); }
    void up(const TpPenEvent&) { ++ups; }
};

TpPenEvent at(float x) { return TpPenEvent(x, 0.0f, 0.5f, 0.0f, 90.0f, 0.0f, 0, TpPenDevice::kMouse, 1.0f); }

TEST(EventCompressLoop, TheEventLoopsTickDeliversTheNewestMoveAndUpStopsTheTimer) {
    EventCompressHelper coalescer(0.01);
    Moves moves;
    omRTB::connect(coalescer.penMoveCallbacks, &moves, &Moves::move);
    omRTB::connect(coalescer.penUpCallbacks, &moves, &Moves::up);

    // Queued before the loop runs: one tick delivers only the newest.
    coalescer.pushMove(at(1));
    coalescer.pushMove(at(2));
    coalescer.pushMove(at(3));
    ASSERT_TRUE(coalescer.hasTimer());
    ASSERT_TRUE(testing_support::runUntil([&] { return !moves.xs.empty(); }));
    EXPECT_EQ(moves.xs, std::vector<float>{3});

    // A move queued and the pen lifted before the next tick: the move comes with the up, once.
    coalescer.pushMove(at(7));
    coalescer.pushUp(at(7));
    EXPECT_EQ(moves.xs, (std::vector<float>{3, 7}));
    EXPECT_EQ(moves.ups, 1);
    EXPECT_FALSE(coalescer.hasTimer());
    // Nothing is left to tick: the loop delivers nothing further.
    testing_support::runFor(25);
    EXPECT_EQ(moves.xs, (std::vector<float>{3, 7}));
}

}  // namespace
