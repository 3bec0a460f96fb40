/*
 * Checks timers without waiting for real time. A fake factory supplies the platform timers, and
 * fireRunningTimers() ticks those that are running and returns how many fired. Each tick travels
 * through the timer's fired signal to a Counter, whose optional action lets a test restart or
 * release the timer from inside the signal. The platform timer is made only at the first start, so
 * the factory must exist by then.
 */
#include "Toolkit/Platform/Timer.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "ToolkitTestSupport.h"

namespace {

using omUI::Timer;
using toolkit_test::FakeFactory;

class TimerTest : public ::testing::Test {
protected:
    struct Counter {
        // The count and the sender are stored before the action runs, since the action may release
        // the timer.
        void onFired(Timer* timer) {
            ++count;
            last = timer;
            if (action) {
                action(timer);
            }
        }
        int count = 0;
        Timer* last = nullptr;
        std::function<void(Timer*)> action;
        CallbackList trackingCallbacks;
    };

    void listen(Timer& timer) { omRTB::connect(timer.fired, &counter, &Counter::onFired); }

    // Part of the fixture, so it outlives the timers that the tests create as locals.
    FakeFactory factory;
    Counter counter;
};

TEST_F(TimerTest, IntervalsAreNeverNegativeAndTakeEffectAtTheNextStart) {
    Timer timer(0.25);
    EXPECT_DOUBLE_EQ(timer.interval(), 0.25);
    // The setter returns the interval it stored, so -1 comes back as 0.
    EXPECT_DOUBLE_EQ(timer.setInterval(-1), 0.0);
    EXPECT_DOUBLE_EQ(timer.interval(), 0.0);
    EXPECT_DOUBLE_EQ(Timer(-3).interval(), 0.0);

    EXPECT_EQ(timer.implementation(), nullptr) << "made at the first start";
    // Stopping a timer that never started must not create a platform timer.
    timer.stop();
    EXPECT_EQ(timer.implementation(), nullptr);
    timer.setInterval(0.5);
    timer.start();
    timer.start();
    // The cast holds because the fixture's factory is the one that made this object.
    auto* platform = static_cast<toolkit_test::FakeTimerImpl*>(timer.implementation());
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(factory.timersMade, 1);
    EXPECT_EQ(platform->starts, 1) << "a running timer stays as it is";
    EXPECT_DOUBLE_EQ(platform->startedInterval, 0.5);
}

TEST_F(TimerTest, OneShotFiresOncePerStartRepeatingUntilStopped) {
    Timer once(0);
    listen(once);
    once.start();
    EXPECT_EQ(factory.fireRunningTimers(), 1);
    // The first tick ended the one-shot timer, so this pass finds nothing running until start() is
    // called again.
    EXPECT_EQ(factory.fireRunningTimers(), 0);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(counter.last, &once);
    once.start();
    factory.fireRunningTimers();
    EXPECT_EQ(counter.count, 2);

    Timer repeating(0.01);
    repeating.setRepeating(true);
    listen(repeating);
    repeating.start();
    for (int i = 0; i < 3; ++i) {
        factory.fireRunningTimers();
    }
    // The counter is shared: two ticks from the one-shot timer and three from the repeating one.
    EXPECT_EQ(counter.count, 5);
    repeating.stop();
    EXPECT_EQ(factory.fireRunningTimers(), 0);
}

TEST_F(TimerTest, SuppressedTicksEmitNothing) {
    Timer timer(0);
    timer.setRepeating(true);
    listen(timer);
    timer.start();
    Timer::setAllSuppressed(true);
    factory.fireRunningTimers();
    // The switch is static and covers all timers, so it must be turned off again or it would
    // silence later tests. The tick lost meanwhile is not made up: the next pass adds just one.
    Timer::setAllSuppressed(false);
    EXPECT_EQ(counter.count, 0);
    factory.fireRunningTimers();
    EXPECT_EQ(counter.count, 1);
}

// A receiver may drop the last reference inside `fired`: later receivers still run, and the timer
// and its platform timer go once the emission ends.
TEST_F(TimerTest, ReleasedInsideItsOwnSignalLivesUntilTheEmissionEnds) {
    om::RefPtr<Timer> timer(new Timer(0));
    Counter later;
    omRTB::connect(timer->fired, &later, &Counter::onFired);  // connected first: called last
    listen(*timer);
    int aliveDuringEmission = -1;
    // Drops the only reference the test holds. The count of 1 that the later receiver sees is
    // therefore held by the emission itself.
    counter.action = [&](Timer*) { timer.reset(); };
    later.action = [&](Timer* t) { aliveDuringEmission = t->refCount(); };
    timer->start();
    // Counted after start(), so anything made by starting is already included and the drop of one
    // is the timer.
    const int before = omUI::Entity::liveEntityCount();
    factory.fireRunningTimers();
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(later.count, 1);
    EXPECT_EQ(aliveDuringEmission, 1);
    EXPECT_EQ(omUI::Entity::liveEntityCount(), before - 1);
    EXPECT_TRUE(factory.liveTimers.empty());
}

TEST_F(TimerTest, ATimerRestartedByItsReceiverFiresAgainOnTheNextPass) {
    Timer timer(0);
    listen(timer);
    // Starts the one-shot timer again from within its own tick. If the new run joined the same
    // pass, the first count would be more than 1.
    counter.action = [](Timer* t) {
        if (t->implementation() != nullptr) {
            t->start();
        }
    };
    timer.start();
    factory.fireRunningTimers();
    EXPECT_EQ(counter.count, 1) << "a timer started inside a tick waits for the next pass";
    factory.fireRunningTimers();
    EXPECT_EQ(counter.count, 2);
    // The receiver restarted the timer on the last tick too, so it is still running here.
    timer.stop();
}

TEST(TimerWithoutFactory, StartDoesNothing) {
    // A plain TEST without the fixture, so no factory should exist; one left over from elsewhere
    // would make the checks below meaningless.
    ASSERT_EQ(omUI::Factory::instance(), nullptr);
    Timer timer(0);
    timer.start();
    EXPECT_EQ(timer.implementation(), nullptr);
    EXPECT_FALSE(timer.createImplementation());
}

}  // namespace
