/*
 * Exercises omTimer in its two forms: the plain form calls a function with a user data pointer,
 * the listener form emits callback lists. Firings and Listener record what arrives, and their
 * action hooks let a test stop, restart or delete a timer from inside a firing. A typical test
 * starts a timer, lets runUntil() or runFor() turn the event loop, and then looks at the counts.
 * The last test covers the table that keeps a pointer per timer id, without any timer.
 */
#include "Platform/Timer.h"

#include <QElapsedTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Native/tests/EventLoop.h"
#include "native/Constants.h"

namespace {

using testing_support::runFor;
using testing_support::runUntil;

// User data of plain-form timers: counts firings and runs an optional action inside the callback.
struct Firings {
    // The data pointer given to the omTimer constructor comes back here, so it must point to a
    // live Firings for as long as the timer can fire.
    static void callback(omTimer* timer, void* data) {
        auto* self = static_cast<Firings*>(data);
        // Counted before the action runs, and nothing after the action touches the timer, because
        // the action may have deleted it.
        ++self->count;
        if (self->action) {
            self->action(timer);
        }
    }
    int count = 0;
    std::function<void(omTimer*)> action;
};

struct Listener {
    void onFired() {
        ++fired;
        if (action) {
            action();
        }
    }
    void onDestroyed(omTimer* timer) { destroyed.push_back(timer); }

    int fired = 0;
    // For comparing addresses only: the timers are being destroyed when they are recorded, so
    // these pointers must not be followed later.
    std::vector<omTimer*> destroyed;
    std::function<void()> action;
    // Holds this listener's side of its connections; a count of 0 after a timer's death shows that
    // they were cut.
    CallbackList trackingCallbacks;
};

void listen(omTimer& timer, Listener& listener) {
    omRTB::connect(timer.firedCallbacks, &listener, &Listener::onFired);
    omRTB::connect(timer.destroyedCallbacks, &listener, &Listener::onDestroyed);
}

TEST(omTimer, WithoutRepeatFlagKeepsFiringUntilStopped) {
    Firings firings;
    // The false is the repeat flag. The timer fires again and again all the same, so a user who
    // wants a single firing has to call stop() in the callback.
    omTimer timer(10, &Firings::callback, &firings, false);
    EXPECT_FALSE(timer.isRunning());
    EXPECT_FALSE(timer.stop()) << "a stopped timer has nothing to stop";

    timer.start();
    EXPECT_TRUE(timer.isRunning());
    EXPECT_FALSE(timer.isRepeating());
    ASSERT_TRUE(runUntil([&] { return firings.count >= 3; }));
    EXPECT_TRUE(timer.isRunning());

    EXPECT_TRUE(timer.stop());
    EXPECT_FALSE(timer.isRunning());
    // Taken after stop(), so the next 50 ms, five intervals long, must not add a firing.
    const int count = firings.count;
    runFor(50);
    EXPECT_EQ(firings.count, count);
}

TEST(omTimer, RepeatFlagReArmsTheListenerFormAfterEachFiring) {
    Listener listener;
    omTimer timer(10, nullptr, true);
    listen(timer, listener);
    timer.start();
    EXPECT_TRUE(timer.isRepeating());
    ASSERT_TRUE(runUntil([&] { return listener.fired >= 3; }));
    EXPECT_TRUE(timer.isRepeating());
    timer.stop();
    // isRepeating() speaks of the running timer, so it turns false on stop() although the
    // constructor was given true.
    EXPECT_FALSE(timer.isRepeating());
}

// The text of %p is left to the C library, so the expected trace has to be made with the same
// format.
std::string pointerText(const void* pointer) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", pointer);
    return text;
}

// The newline that ends the text adds no empty element, so seven printed lines give a size of 7.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

// The trace shows what the thread timers do: a repeating timer whose callback restarts it is started
// by that call and once more by the re-arm step, each time on a new thread timer.
TEST(omTimer, TraceOfARepeatingTimerRestartedInItsCallback) {
    Firings firings;
    firings.action = [](omTimer* timer) { timer->start(); };
    omTimer timer(50, &Firings::callback, &firings, true);

    omTimer::setTrace(1);
    ::testing::internal::CaptureStdout();
    timer.start();
    runUntil([&] { return firings.count == 1; });
    timer.stop();
    timer.stop();  // prints nothing
    std::fflush(stdout);
    const std::vector<std::string> out = lines(::testing::internal::GetCapturedStdout());
    // Switched off before the first ASSERT, since the setting is shared by all timers and an early
    // return would leave it on for later tests.
    omTimer::setTrace(0);

    // With ids 1, 2 and 3 the lines are: start 1, handleTimerCallback 1, stop 1 and start 2 from
    // the callback's own start(), stop 2 and start 3 from the re-arm step, and stop 3 from the
    // test.
    ASSERT_EQ(out.size(), 7u) << ::testing::PrintToString(out);
    // "start <id> ( 0.05 seconds )m_userdata(0x" followed by the pointer as %p prints it ("0x...").
    std::vector<std::string> ids;
    for (int i : {0, 3, 5}) {
        const std::string& line = out[i];
        // 6 is the length of "start ", so the id reaches from there to the first character that is
        // no digit. A result of 6 would mean an empty id.
        const std::size_t digits = line.find_first_not_of("0123456789", 6);
        ASSERT_EQ(line.rfind("start ", 0), 0u) << line;
        ASSERT_NE(digits, 6u) << line;
        ids.push_back(line.substr(6, digits - 6));
        EXPECT_EQ(line.substr(digits), " ( 0.05 seconds )m_userdata(0x" + pointerText(&firings)) << line;
    }
    EXPECT_EQ(out[1], "handleTimerCallback " + ids[0] + "  repeating");
    EXPECT_EQ(out[2], "stop " + ids[0]);
    EXPECT_EQ(out[4], "stop " + ids[1]);
    EXPECT_EQ(out[6], "stop " + ids[2]);
    // Only neighbours are compared, because an id that was released may be handed out again: the
    // third can equal the first.
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
}

TEST(omTimer, StopInsideTheCallbackEndsTheFirings) {
    for (bool repeat : {true, false}) {
        SCOPED_TRACE(repeat ? "repeating" : "not repeating");
        Firings firings;
        // stop() has to return true here: the timer still counts as running while its callback
        // runs.
        firings.action = [](omTimer* timer) { EXPECT_TRUE(timer->stop()); };
        omTimer timer(10, &Firings::callback, &firings, repeat);
        timer.start();
        ASSERT_TRUE(runUntil([&] { return firings.count == 1; }));
        runFor(60);
        EXPECT_EQ(firings.count, 1);
        EXPECT_FALSE(timer.isRunning());
    }
}

TEST(omTimer, DestroyedInsideItsOwnCallback) {
    // Plain form with the repeat flag: nothing may re-arm the deleted timer.
    Firings firings;
    firings.action = [](omTimer* timer) { delete timer; };
    auto* plain = new omTimer(10, &Firings::callback, &firings, true);  // its callback owns it
    plain->start();
    ASSERT_TRUE(runUntil([&] { return firings.count == 1; }));

    // Listener form: a fired listener deletes the timer during the emission of firedCallbacks.
    Listener listener, second;
    auto* listened = new omTimer(10, nullptr, true);
    listen(*listened, listener);
    listen(*listened, second);
    listener.action = [&] { delete listened; };  // second is newer and runs first
    listened->start();
    ASSERT_TRUE(runUntil([&] { return listener.fired == 1; }));
    // Six more intervals, in which a timer still armed after its deletion would show up.
    runFor(60);
    EXPECT_EQ(firings.count, 1);
    EXPECT_EQ(listener.fired, 1);
    EXPECT_EQ(second.fired, 1);
    EXPECT_EQ(listener.destroyed, std::vector<omTimer*>{listened});
    EXPECT_EQ(listener.trackingCallbacks.count(), 0);
}

TEST(omTimer, DestructionEmitsDestroyedCallbacksOnlyInTheListenerForm) {
    Listener running, stopped, plain;
    // The event loop is never run in this test, so none of the three timers fires; only their
    // destruction is observed.
    auto* a = new omTimer(1000, nullptr, false);
    auto* b = new omTimer(1000, nullptr, false);
    Firings firings;
    auto* c = new omTimer(1000, &Firings::callback, &firings, false);
    listen(*a, running);
    listen(*b, stopped);
    // Connecting to a plain timer works, but its destruction emits nothing. The connection is cut
    // all the same, as the loop below checks.
    listen(*c, plain);
    a->start();
    c->start();
    delete a;
    delete b;
    delete c;
    EXPECT_EQ(running.destroyed, std::vector<omTimer*>{a});
    EXPECT_EQ(stopped.destroyed, std::vector<omTimer*>{b});
    EXPECT_TRUE(plain.destroyed.empty());
    for (Listener* l : {&running, &stopped, &plain}) {
        EXPECT_EQ(l->trackingCallbacks.count(), 0) << "every connection is cut";
    }
}

TEST(omTimer, SetIntervalWaitsForTheNextStart) {
    Firings firings;
    omTimer timer(10, &Firings::callback, &firings, false);
    timer.start();
    // getInterval() gives the new value at once, while the thread timer already running keeps its
    // old pace.
    timer.setInterval(10000);
    EXPECT_EQ(timer.getInterval(), 10000);
    ASSERT_TRUE(runUntil([&] { return firings.count >= 2; })) << "the running thread timer keeps 10 ms";

    timer.start();
    const int count = firings.count;
    // 150 ms is fifteen of the old intervals but far less than 10 s, so a firing here could only
    // come from the old pace.
    runFor(150);
    EXPECT_EQ(firings.count, count) << "restarted with 10 s";
}

TEST(omTimer, RestartCountsAFullIntervalFromTheCall) {
    Firings firings;
    omTimer timer(100, &Firings::callback, &firings, false);
    timer.start();
    // Sleeping does not turn the event loop, so 60 of the 100 ms pass without a firing being
    // handled.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    QElapsedTimer clock;
    clock.start();
    timer.start();  // the first thread timer would be due in 40 ms
    ASSERT_TRUE(runUntil([&] { return firings.count == 1; }));
    // Well past the 40 ms the first start would have left; a little slack for timer rounding.
    EXPECT_GE(clock.elapsed(), 90);
}

TEST(omTimer, StoppedWhileItsFiringWaitsInTheQueue) {
    // Both timers fall due in the same turn of the loop; the first one's callback stops the second.
    Firings second;
    omTimer* victim = nullptr;
    Firings first;
    first.action = [&](omTimer*) { victim->stop(); };
    omTimer a(10, &Firings::callback, &first, false);
    omTimer b(10, &Firings::callback, &second, false);
    // The lambda captured the variable by reference, so setting it now, before the first start, is
    // early enough.
    victim = &b;
    a.start();
    b.start();
    // Waiting for the second firing of a gives a firing of b that was already queued the time to
    // turn up.
    ASSERT_TRUE(runUntil([&] { return first.count >= 2; }));
    EXPECT_EQ(second.count, 0);
}

TEST(omTimer, FailureToSetATimerIsPrintedAndLeavesItStopped) {
    // A thread without an event loop cannot have thread timers.
    std::string out;
    // Starts as true, so the check at the end fails unless the thread has really stored false.
    bool running = true;
    std::thread plain([&] {
        // Null user data is possible only because this timer never fires; the callback would
        // dereference it.
        omTimer timer(10, &Firings::callback, nullptr, true);
        ::testing::internal::CaptureStdout();
        timer.start();
        std::fflush(stdout);
        out = ::testing::internal::GetCapturedStdout();
        running = timer.isRunning();
    });
    // Must come before the results are read: the thread writes both variables through references.
    plain.join();
    EXPECT_EQ(out, "Windows error " + std::to_string(native::ERROR_NO_MESSAGE_LOOP) + " setting timer.\n");
    EXPECT_FALSE(running);
}

TEST(omTimerSlots, FirstRecordOfAnIdStays) {
    int first = 0, second = 0;
    EXPECT_TRUE(omAddTimerSlot(77, &first));
    EXPECT_FALSE(omAddTimerSlot(77, &second));
    EXPECT_EQ(omFindTimerSlot(77), &first);
    EXPECT_EQ(omFindTimerSlot(78), nullptr);
    omRemoveTimerSlot(77);
    // Removing an id that is no longer there must do nothing.
    omRemoveTimerSlot(77);
    EXPECT_EQ(omFindTimerSlot(77), nullptr);
    EXPECT_TRUE(omAddTimerSlot(77, &second));
    // The table outlives the test, so the entry has to go before the local variable it points to
    // does.
    omRemoveTimerSlot(77);
}

}  // namespace
