/*
 * Tests that omStopwatch adds up its running intervals, using real sleeps.
 */
#include "Base/Stopwatch.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

void pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

double secondsSince(std::int64_t tick) {
    // Both operands become double before the division, which would otherwise drop the fraction of
    // a second.
    return double(omStopwatch::counter() - tick) / double(omStopwatch::frequency());
}

}  // namespace

TEST(Stopwatch, AccumulatesIntervalsAcrossStops) {
    omStopwatch w;
    EXPECT_FALSE(w.isRunning());
    EXPECT_EQ(w.elapsed(), 0.0);
    EXPECT_EQ(w.stop(), 0.0);  // stopping a stopped watch changes nothing

    EXPECT_EQ(w.start(), 0.0);
    pause(30);
    const double first = w.stop();
    // Only lower bounds are checked, since a sleep may last longer than asked.
    EXPECT_GE(first, 0.030);
    EXPECT_EQ(w.elapsed(), first);  // stopped: elapsed does not move
    pause(10);
    EXPECT_EQ(w.elapsed(), first);

    // start returns the time collected so far, and the next interval is added to it.
    EXPECT_EQ(w.start(), first);
    pause(20);
    EXPECT_TRUE(w.isRunning());
    const double running = w.elapsed();
    EXPECT_GE(running, first + 0.020);
    EXPECT_TRUE(w.isRunning());  // elapsed does not stop

    const double total = w.reset();
    EXPECT_GE(total, running);
    EXPECT_FALSE(w.isRunning());
    EXPECT_EQ(w.elapsed(), 0.0);
}

TEST(Stopwatch, RestartDropsTheRunningInterval) {
    omStopwatch w;
    w.start();
    pause(30);
    // Read before the restart, so the time measured from here spans the whole new interval and is
    // an upper bound for the total.
    const std::int64_t restart = omStopwatch::counter();
    EXPECT_EQ(w.start(), 0.0);
    pause(5);
    const double total = w.stop();
    // Only the interval since the restart counts.
    EXPECT_LE(total, secondsSince(restart));
}
