/*
 * Checks the thread object in its three forms: a plain function, a callable, and a list of
 * connected functors that moves to the new thread at start. Each test starts a thread and observes
 * it through a join, a promise or a log. The error tests pin the codes: 2 for waiting on an object
 * that is not running, 1 for a system call that failed. Hooks registered here stay for the rest of
 * the process, so the hook test filters out other threads.
 */
#include "Base/Thread/Thread.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Base/CallbackList.h"
#include "Base/ErrorText.h"

using omThread::Thread;

namespace {

// Adds instead of assigning, so a body that ran twice would show as 5 instead of 3.
void addTwice(void* argument) {
    *static_cast<int*>(argument) += 2;
}

// Runs on the thread whose body list holds it; says when its connection is gone.
struct RunFunctor final : omRTB::FunctionVoid {
    // The log is held by reference and written from the new thread, so it must outlive the
    // functor.
    RunFunctor(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    // The destructor is the signal: a future taken from this promise becomes ready when the
    // functor is deleted, which is the last thing a test can observe of it.
    ~RunFunctor() override { gone.set_value(); }
    void invoke() override { log.push_back(name); }

    std::vector<std::string>& log;
    std::string name;
    std::promise<void> gone;
};

}  // namespace

TEST(Thread, FunctionFormRunsOnceAndASecondWaitReportsAStoppedThread) {
    int value = 1;
    Thread thread(&addTwice, &value);
    EXPECT_EQ(thread.callbacks(), nullptr);
    ASSERT_EQ(thread.start().code(), 0);
    const omUtil::Error first = thread.wait();
    EXPECT_EQ(first.details(), nullptr) << "empty on success";
    EXPECT_EQ(value, 3);

    // The first wait already joined the thread, so the object is stopped and a second wait reports
    // that instead of joining again.
    const omUtil::Error second = thread.wait();
    EXPECT_EQ(second.code(), 2);
    EXPECT_STREQ(second.message(), "cannot wait for a stopped thread");

    // An object that was never started gets the same code as one already waited for.
    Thread never(&addTwice, &value);
    EXPECT_EQ(never.wait().code(), 2);
}

TEST(Thread, CallableFormGetsItsArgumentOnAnotherThread) {
    const std::thread::id self = std::this_thread::get_id();
    // Both results are plain variables written by the new thread; they may be read without a lock
    // only because wait() joins first.
    std::thread::id ranOn;
    int seen = 0;
    int argument = 42;
    Thread thread(
        [&](void* a) {
            seen = *static_cast<int*>(a);
            ranOn = std::this_thread::get_id();
        },
        &argument);
    ASSERT_EQ(thread.start().code(), 0);
    ASSERT_EQ(thread.wait().code(), 0);
    EXPECT_EQ(seen, 42);
    EXPECT_NE(ranOn, self);
}

TEST(Thread, ListFormCallsTheNewestConnectionFirstAndDisconnectsOnItsThread) {
    std::vector<std::string> log;
    CallbackList tracking;
    // The functors are not deleted here: the list takes them over and they go away with their
    // connections.
    auto* older = new RunFunctor(log, "older");
    auto* newer = new RunFunctor(log, "newer");
    // The futures must be taken before the start, because afterwards the functors may be deleted
    // at any moment. A future stays usable when its promise is gone.
    std::future<void> olderGone = older->gone.get_future();
    std::future<void> newerGone = newer->gone.get_future();
    Thread thread;
    ASSERT_NE(thread.callbacks(), nullptr);
    thread.callbacks()->connect(older, tracking);
    thread.callbacks()->connect(newer, tracking);
    EXPECT_EQ(tracking.count(), 2);

    ASSERT_EQ(thread.start().code(), 0);
    EXPECT_EQ(thread.callbacks(), nullptr) << "the list moved to the new thread";
    ASSERT_EQ(thread.wait().code(), 0);
    olderGone.wait();
    newerGone.wait();
    // Connected as older then newer, called as newer then older.
    EXPECT_EQ(log, (std::vector<std::string>{"newer", "older"}));
    EXPECT_EQ(tracking.count(), 0) << "the start record cleared the list, partners included";
}

TEST(Thread, DestroyedWithoutWaitTheThreadRunsToItsEnd) {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::vector<std::string> log;
    CallbackList tracking;
    auto* body = new RunFunctor(log, "body");
    std::future<void> recordDeleted = body->gone.get_future();
    {
        // The inner scope destroys the Thread object while its body is still blocked on the gate,
        // so the rest of the test runs without an object to join.
        Thread thread;
        thread.callbacks()->connect(body, tracking);
        // A second connection, run first, holds the thread until the object is gone.
        struct Gate final : omRTB::FunctionVoid {
            explicit Gate(std::shared_future<void> f) : opened(std::move(f)) {}
            void invoke() override { opened.wait(); }
            std::shared_future<void> opened;
        };
        // Connected last, so it is called first and the body cannot log before the gate opens.
        thread.callbacks()->connect(new Gate(opened), tracking);
        ASSERT_EQ(thread.start().code(), 0);
    }
    gate.set_value();
    // No join is possible any more, so the functor's deletion stands in for it: once the future is
    // ready, the write to the log is complete and visible here. The time limit makes a lost thread
    // a failure instead of a hang.
    EXPECT_EQ(recordDeleted.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(log, (std::vector<std::string>{"body"}));
    EXPECT_EQ(tracking.count(), 0);
}

TEST(Thread, HooksRunAroundTheBodyInNestedOrder) {
    // The log and the marker are static because the hooks refer to them for as long as the process
    // lives.
    static std::vector<std::string> log;
    static int marker;
    // Hooks stay for the process: a repeated run registers them once.
    static const bool registered = [] {
        for (const char* name : {"first", "second"}) {
            omThread::addThreadHook([name](Thread::StartRecord& record, bool starting) {
                // The marker's address identifies this test's thread; threads started with another
                // argument leave the log alone.
                if (record.argument == &marker) {  // other tests' threads pass through too
                    log.push_back(std::string(name) + (starting ? " in" : " out"));
                }
            });
        }
        return true;
    }();
    (void)registered;
    // A repeated run finds the entries of the previous one in the static log.
    log.clear();
    Thread thread([](void*) { log.push_back("body"); }, &marker);
    ASSERT_EQ(thread.start().code(), 0);
    ASSERT_EQ(thread.wait().code(), 0);
    // Hooks enter in the order they were registered and leave in reverse, like nested scopes.
    EXPECT_EQ(log, (std::vector<std::string>{"first in", "second in", "body", "second out", "first out"}));
}

// ThreadSanitizer's join interceptor retires the thread before the join runs, so a join that fails
// with EDEADLK (a thread waiting for itself) leaves it unable to find the thread again and it aborts.
#if defined(__SANITIZE_THREAD__)
#define SKIP_SELF_JOIN_UNDER_TSAN() GTEST_SKIP() << "ThreadSanitizer cannot follow a failed self-join"
#else
#define SKIP_SELF_JOIN_UNDER_TSAN() (void)0
#endif

TEST(Thread, WaitingFromTheThreadItselfFailsAndLeavesItStopped) {
    SKIP_SELF_JOIN_UNDER_TSAN();
    std::promise<omUtil::Error> result;
    std::future<omUtil::Error> waited = result.get_future();
    Thread* self = nullptr;
    Thread thread([&](void*) { result.set_value(self->wait()); }, nullptr);
    // The pointer is set before start(), so the body never reads it while it is still null.
    self = &thread;
    ASSERT_EQ(thread.start().code(), 0);
    // The error travels through the promise, since this thread cannot learn the result by joining:
    // the failed wait has already marked the object as stopped.
    const omUtil::Error error = waited.get();
    EXPECT_EQ(error.code(), 1);
    const std::string expected =
        std::string("WaitForSingleObject() failed: ") + omOS::win32ErrorText(EDEADLK).asUTF8() + "\n";
    EXPECT_EQ(std::string(error.message()), expected);
    // The thread went on alone; the object counts as stopped.
    EXPECT_EQ(thread.wait().code(), 2);
}

// The new thread sees the object started with its handle: run many times, a start that wrote them
// after creating the thread loses the race at least once.
TEST(Thread, ANewThreadSeesItsOwnStartedState) {
    SKIP_SELF_JOIN_UNDER_TSAN();
    const std::string deadlock =
        std::string("WaitForSingleObject() failed: ") + omOS::win32ErrorText(EDEADLK).asUTF8() + "\n";
    for (int run = 0; run < 1000; ++run) {
        std::promise<std::string> result;
        std::future<std::string> waited = result.get_future();
        Thread* self = nullptr;
        Thread thread([&](void*) { result.set_value(self->wait().message()); }, nullptr);
        self = &thread;
        ASSERT_EQ(thread.start().code(), 0);
        // Had the thread looked before the object was marked as started, wait() would have given
        // the stopped-thread message with code 2 instead of the deadlock text.
        ASSERT_EQ(waited.get(), deadlock) << "run " << run;
    }
}

TEST(Thread, StartingARunningThreadAgainFails) {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    // The gate keeps the first thread running, so the second start() certainly meets a running
    // one. It must be opened before the wait below, or the join would never return.
    Thread thread([opened](void*) { opened.wait(); }, nullptr);
    ASSERT_EQ(thread.start().code(), 0);
    const omUtil::Error again = thread.start();
    EXPECT_EQ(again.code(), 1);
    // rfind with position 0 tests for a prefix; the system's own error text after it is left open.
    EXPECT_EQ(std::string(again.message()).rfind("_beginthread() failed: ", 0), 0u) << again.message();
    gate.set_value();
    EXPECT_EQ(thread.wait().code(), 0);
}

TEST(Thread, NamesAreCutToWhatLinuxKeeps) {
    struct Case {
        const char* name;
        const char* kept;
    };
    // Linux keeps 15 bytes and a terminator. In the last case 14 letters are followed by a
    // two-byte character on bytes 15 and 16, so a plain cut would keep half of it; the whole
    // character goes and 14 bytes remain.
    const Case cases[] = {
        {"omAsyncWorker", "omAsyncWorker"},
        {"abcdefghijklmnopqrst", "abcdefghijklmno"},
        {"abcdefghijklmn\xC3\xA9z", "abcdefghijklmn"},  // the cut never splits a sequence
    };
    for (const Case& c : cases) {
        char kept[32] = {};
        // The name is set on a thread of its own, so the thread that runs the tests keeps its
        // name. The buffer is read after the join.
        std::thread named([&] {
            omThread::setCurrentThreadName(c.name);
            pthread_getname_np(pthread_self(), kept, sizeof kept);
        });
        named.join();
        EXPECT_STREQ(kept, c.kept) << c.name;
    }
}
