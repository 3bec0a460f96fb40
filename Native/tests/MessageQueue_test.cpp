/*
 * Checks thread messages and thread timers against a real event loop. A message filter records
 * each message as a pump takes it from the queue, and a timer callback records each firing, so the
 * tests can compare what was queued with what was called. The fixture empties both records and
 * installs the filter before each of its tests, then puts the previous filter back. Messages are
 * posted first and the loop is run afterwards with runUntil() or runFor(), except where a worker
 * thread has its own loop.
 */
#include <QThread>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "EventLoop.h"
#include "native/Constants.h"
#include "native/LastError.h"
#include "native/Messages.h"
#include "native/Timers.h"

namespace {

using namespace native;
using testing_support::runFor;
using testing_support::runUntil;

// What the message filter saw, on whichever thread pumped it.
struct Seen {
    DWORD thread;
    MSG msg;
};

// The filter also runs on the worker thread while the main thread polls the record.
std::mutex g_seenMutex;
std::vector<Seen> g_seen;

// Records every message; takes the program's own messages, lets the rest be dispatched.
bool recordingFilter(MSG& msg) {
    std::lock_guard lock(g_seenMutex);
    g_seen.push_back({GetCurrentThreadId(), msg});
    return msg.message >= WM_APP;
}

// Returns copies in the order seen, so callers can compare them without holding the lock.
std::vector<Seen> seen(UINT message) {
    std::lock_guard lock(g_seenMutex);
    std::vector<Seen> result;
    for (const Seen& s : g_seen) {
        if (s.msg.message == message) {
            result.push_back(s);
        }
    }
    return result;
}

// Needs no lock: the timers that fire in these tests belong to the main thread, and so do their
// callbacks.
std::vector<UINT_PTR> g_fired;
void recordFiring(HWND window, UINT message, UINT_PTR id, DWORD) {
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(message, WM_TIMER);
    g_fired.push_back(id);
}

std::size_t firedCount(UINT_PTR id) {
    return std::count(g_fired.begin(), g_fired.end(), id);
}

class NativeMessages : public ::testing::Test {
protected:
    void SetUp() override {
        {
            std::lock_guard lock(g_seenMutex);
            g_seen.clear();
        }
        // Cleared before the filter goes in, so a test starts from zero.
        g_fired.clear();
        m_previous = setMessageFilter(&recordingFilter);
    }
    void TearDown() override { setMessageFilter(m_previous); }

private:
    MessageFilter m_previous = nullptr;
};

// A thread with its own Qt event loop and therefore its own pump.
class LoopThread : public QThread {
public:
    // 0 means that the thread has not started yet; the test waits for another value before it
    // posts.
    std::atomic<DWORD> id{0};

protected:
    void run() override {
        // Set before exec(), so posting may begin while the loop is not running yet. Those
        // messages have to arrive as well.
        id = GetCurrentThreadId();
        exec();
    }
};

TEST_F(NativeMessages, PostedMessagesArriveInOrderOnTheOwningThread) {
    LoopThread worker;
    worker.start();
    while (worker.id == 0) {
        std::this_thread::yield();
    }
    const DWORD target = worker.id;
    ASSERT_NE(target, GetCurrentThreadId());

    constexpr int kCount = 200;
    for (int i = 0; i < kCount; ++i) {
        // Each message carries its number twice, the second time negated: number 3 has wParam 3
        // and lParam -3. That shows a lost, swapped or shortened value.
        ASSERT_TRUE(PostThreadMessage(target, WM_APP + 1, i, -i));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seen(WM_APP + 1).size() < kCount && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The thread is stopped before the checks, because ASSERT_EQ leaves the test and a QThread
    // must not be destroyed while it runs.
    worker.quit();
    worker.wait();

    const std::vector<Seen> got = seen(WM_APP + 1);
    ASSERT_EQ(got.size(), std::size_t{kCount});
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(got[i].thread, target);
        EXPECT_EQ(got[i].msg.wParam, WPARAM(i));
        EXPECT_EQ(got[i].msg.lParam, LPARAM(-i));
        EXPECT_EQ(got[i].msg.hwnd, nullptr);
    }
}

TEST_F(NativeMessages, MessageFromAnotherThreadReachesTheMainThreadLoop) {
    const DWORD mainThread = GetCurrentThreadId();
    std::thread poster([&] {
        PostThreadMessage(mainThread, WM_APP + 2, 7, 0);
        PostThreadMessage(mainThread, WM_APP + 2, 8, 0);
    });
    poster.join();
    EXPECT_TRUE(seen(WM_APP + 2).empty()) << "nothing is handled before the loop runs";

    ASSERT_TRUE(runUntil([] { return seen(WM_APP + 2).size() == 2; }));
    const std::vector<Seen> got = seen(WM_APP + 2);
    EXPECT_EQ(got[0].thread, mainThread);
    EXPECT_EQ(got[0].msg.wParam, 7u);
    EXPECT_EQ(got[1].msg.wParam, 8u);

    // Cleared first, so the error read below comes from the refused post.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(PostThreadMessage(0xFFFFFFF0u, WM_APP + 2, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

TEST_F(NativeMessages, ThreadTimerFiresAsWmTimerRecordsThroughTheQueue) {
    // The later calls use the returned id, not the 1 that was asked for.
    const UINT_PTR id = SetTimer(nullptr, 1, 10, &recordFiring);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(runUntil([&] { return firedCount(id) >= 3; })) << "a thread timer keeps firing";

    // Every firing passed the filter as a record of the queue before it was dispatched.
    const std::vector<Seen> records = seen(WM_TIMER);
    // The filter sees a record before the callback runs, so there can be more records than firings
    // but not fewer.
    ASSERT_GE(records.size(), firedCount(id));
    for (const Seen& s : records) {
        EXPECT_EQ(s.msg.wParam, id);
        EXPECT_EQ(s.msg.lParam, reinterpret_cast<LPARAM>(&recordFiring));
        EXPECT_EQ(s.thread, GetCurrentThreadId());
    }

    EXPECT_TRUE(KillTimer(nullptr, id));
    EXPECT_FALSE(KillTimer(nullptr, id));
    const std::size_t firings = firedCount(id);
    runFor(60);
    EXPECT_EQ(firedCount(id), firings);

    // A posted look-alike of a record calls nothing: the id names no live timer.
    PostThreadMessage(GetCurrentThreadId(), WM_TIMER, id, reinterpret_cast<LPARAM>(&recordFiring));
    // Waits until the filter has seen one record more than before; only then does an unchanged
    // firing count prove anything.
    ASSERT_TRUE(runUntil([&] { return seen(WM_TIMER).size() > records.size(); }));
    EXPECT_EQ(firedCount(id), firings);
}

TEST_F(NativeMessages, PumpTimersOnlyLeavesOtherMessagesQueued) {
    const UINT_PTR id = SetTimer(nullptr, 0, 10, &recordFiring);
    PostThreadMessage(GetCurrentThreadId(), WM_APP + 3, 1, 0);
    // Three intervals go by, yet a single record is expected from the pump below.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));

    EXPECT_EQ(pumpTimersOnly(), 1);
    EXPECT_EQ(firedCount(id), 1u);
    EXPECT_TRUE(seen(WM_APP + 3).empty());

    ASSERT_TRUE(runUntil([] { return !seen(WM_APP + 3).empty(); }));
    KillTimer(nullptr, id);
}

TEST_F(NativeMessages, BusyThreadGetsOneRecordPerTimerNotABurst) {
    const UINT_PTR id = SetTimer(nullptr, 0, 50, &recordFiring);
    ASSERT_TRUE(runUntil([&] { return firedCount(id) == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // twelve intervals without a loop
    runFor(30);
    // One firing came before the sleep and one stands for all twelve missed intervals. A third may
    // fall due while the loop runs; a burst would bring the count to about thirteen.
    EXPECT_GE(firedCount(id), 2u);
    EXPECT_LE(firedCount(id), 3u);
    KillTimer(nullptr, id);
}

// A global, because the callback is a plain function and cannot capture the id.
UINT_PTR g_victim = 0;
void killVictim(HWND, UINT, UINT_PTR id, DWORD) {
    g_fired.push_back(id);
    KillTimer(nullptr, g_victim);
}

TEST_F(NativeMessages, KilledTimerWhoseRecordWaitsDoesNotFire) {
    const UINT_PTR killer = SetTimer(nullptr, 0, 10, &killVictim);
    g_victim = SetTimer(nullptr, 0, 10, &recordFiring);
    // Both timers have the same interval and the killer was set first, so its callback runs while
    // the victim is due too. Waiting for a second round gives the victim time to fire if the kill
    // had failed.
    ASSERT_TRUE(runUntil([&] { return firedCount(killer) >= 2; }));
    EXPECT_EQ(firedCount(g_victim), 0u);
    KillTimer(nullptr, killer);
}

TEST(NativeTimers, ThreadWithoutEventLoopCannotSetTimers) {
    // Starts as 1, so the 0 expected below must come from SetTimer().
    UINT_PTR id = 1;
    DWORD error = 0;
    std::thread plain([&] {
        id = SetTimer(nullptr, 0, 10, &recordFiring);
        error = GetLastError();
    });
    plain.join();
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(error, ERROR_NO_MESSAGE_LOOP);
}

}  // namespace
