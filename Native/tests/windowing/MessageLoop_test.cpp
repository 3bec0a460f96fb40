// Posted and sent messages across threads, PeekMessage by range, nested native loops with WM_QUIT
// and Qt modal loops inside them, the message filter, and timers that fire only while dispatching.
#include <QEventLoop>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "native/Timers.h"

namespace {

using namespace native;
using namespace window_fixture;
using testing_support::runUntil;

// Message-only windows on the test's main thread get posted and sent messages, and the handlers a
// test puts in the fixture's log() answer them by message number. The tests then compare results
// and recorded calls with the order expected. Where another thread sends, the main thread must
// keep taking messages until that send has returned, since the window's own thread runs the
// procedure. Handlers capture test locals by reference, so they are valid just for the test that
// set them. The nested-loop tests start a loop inside a handler and check which loop got a message
// and how WM_QUIT ends both.
HWND messageWindow() {
    return CreateWindowExW(0, testClass(), nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

TEST(NativeMessages, PostedMessagesComeInOrderAfterSentOnesAndASendFromAnotherThreadGetsTheHandlersResult) {
    log().clear();
    Scoped window(messageWindow());
    const DWORD mainThread = GetCurrentThreadId();
    DWORD handledOn = 0;
    // Returning w + 1 ties the answer to the argument: 10 must give 11 and 41 must give 42, so a
    // default or stale result cannot pass.
    log().handlers[WM_APP + 5] = [&](HWND, WPARAM w, LPARAM) -> LRESULT {
        handledOn = GetCurrentThreadId();
        return static_cast<LRESULT>(w) + 1;
    };
    PostMessage(window, WM_APP + 1, 1, 0);
    PostMessage(window, WM_APP + 2, 2, 0);
    EXPECT_EQ(SendMessage(window, WM_APP + 5, 10, 0), 11) << "a send on the window's thread is a direct call";
    // Both posts were made before the send, yet they are missing here: the direct call does not
    // take the queue, so they wait for a later loop.
    EXPECT_EQ(log().sequence({WM_APP + 1, WM_APP + 2, WM_APP + 5}),
              (std::vector<std::pair<HWND, UINT>>{{window, WM_APP + 5}}));

    // -1 marks "no answer yet". Polling has to come before join(), because the sender returns once
    // this thread has run the handler; joining first would leave both threads waiting for each
    // other.
    std::atomic<LRESULT> result{-1};
    std::thread sender([&] { result = SendMessage(window, WM_APP + 5, 41, 0); });
    ASSERT_TRUE(pollUntil([&] { return result.load() != -1; }));
    sender.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_EQ(handledOn, mainThread);
    drain();
    EXPECT_EQ(log().sequence({WM_APP + 1, WM_APP + 2}),
              (std::vector<std::pair<HWND, UINT>>{{window, WM_APP + 1}, {window, WM_APP + 2}}));
}

TEST(NativeMessages, ACrossThreadSendEndsWithZeroWhenTheWindowGoesOrShutdownBegins) {
    log().clear();
    bool handled = false;
    // The handler's 7 differs from the 0 of an abandoned send and from the -1 start value, so the
    // three outcomes can be told apart.
    log().handlers[WM_APP + 6] = [&](HWND, WPARAM, LPARAM) -> LRESULT {
        handled = true;
        return 7;
    };
    // The window goes while the sender waits (or before it queued: either way 0, and no call).
    HWND doomed = messageWindow();
    std::atomic<LRESULT> result{-1};
    std::thread sender([&] { result = SendMessage(doomed, WM_APP + 6, 0, 0); });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    DestroyWindow(doomed);
    // Joined without polling: the destroyed window alone must release the sender, as this thread
    // serves no sends here.
    sender.join();
    EXPECT_EQ(result.load(), 0);

    // Shutdown ends waiting sends and refuses new ones, while the main thread handles nothing.
    Scoped window(messageWindow());
    std::atomic<LRESULT> first{-1};
    std::thread waiting([&] { first = SendMessage(window, WM_APP + 6, 0, 0); });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The first send is normally waiting by now and the one below starts after this call, so both
    // sides of the shutdown switch are covered.
    beginShutdown();
    waiting.join();
    EXPECT_EQ(first.load(), 0);
    LRESULT later = -1;
    std::thread late([&] { later = SendMessage(window, WM_APP + 6, 0, 0); });
    late.join();
    EXPECT_EQ(later, 0);
    // Draining after the cancel gives a send left over in the queue its chance to run; handled
    // staying false shows that abandoned sends were removed and not just answered early.
    cancelShutdown();
    drain();
    EXPECT_FALSE(handled);

    // The same window and handler answer 7 again, so a cancelled shutdown leaves no lasting
    // refusal.
    std::atomic<LRESULT> again{-1};
    std::thread after([&] { again = SendMessage(window, WM_APP + 6, 0, 0); });
    ASSERT_TRUE(pollUntil([&] { return again.load() != -1; }));
    after.join();
    EXPECT_EQ(again.load(), 7);
}

// Uses nothing but its arguments, unlike the handlers in log(), so windows on two threads can run
// it at the same time.
LRESULT echoProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return message == WM_APP + 20 ? static_cast<LRESULT>(wParam) + 1
                                  : DefWindowProcW(window, message, wParam, lParam);
}

HWND echoWindow() {
    // Both threads of the test below come through here. A static local is initialised once even
    // then, so the class is registered a single time and the second caller waits for the outcome.
    static const bool registered = [] {
        WNDCLASSEXW c;
        c.lpfnWndProc = &echoProcedure;
        c.lpszClassName = u"qs.test.echo";
        return RegisterClassExW(&c) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowExW(0, u"qs.test.echo", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                           nullptr);
}

// Takes messages, serving sends meanwhile, until the other side posts that it is done.
void serveUntilDone() {
    MSG msg;
    // Comparing with > 0 also ends the loop on WM_QUIT, which gives 0, and on an error result of
    // -1. The closing WM_APP + 21 is taken but not dispatched.
    while (GetMessage(&msg, nullptr, 0, 0) > 0 && msg.message != WM_APP + 21) {
        DispatchMessage(&msg);
    }
}

// Each thread is often inside SendMessage just when the other sends to it. If a waiting sender did
// not serve incoming sends, both would block for good and the test would hang.
TEST(NativeMessages, TwoThreadsSendingToEachOtherServeEachOthersSendsWhileTheyWait) {
    constexpr int rounds = 10000;
    HWND mine = echoWindow();
    ASSERT_NE(mine, nullptr);
    std::atomic<HWND> theirs{nullptr};
    // Both threads add to this, hence the atomic. A mismatch adds 1. The expected i + 1 starts at
    // 1, so a send that failed with 0 is counted even in the first round.
    std::atomic<int> wrong{0};
    QThread* other = QThread::create([&] {
        // Created on this thread because a window belongs to the thread that makes it; the same
        // thread must serve its sends and destroy it at the end.
        HWND window = echoWindow();
        theirs = window;
        for (int i = 0; i < rounds; ++i) {
            wrong += SendMessage(mine, WM_APP + 20, i, 0) != i + 1;
        }
        // Finishing its own rounds does not free a thread to leave: the other may still be
        // sending. Each side therefore posts that it is done and goes on serving until the other's
        // post arrives.
        PostMessage(mine, WM_APP + 21, 0, 0);
        serveUntilDone();
        DestroyWindow(window);
    });
    other->start();
    // The handle is published from the other thread, so sending has to wait for it. A send that
    // reaches mine during this spin is served later, inside the first SendMessage below or in
    // serveUntilDone.
    while (theirs.load() == nullptr) {
        std::this_thread::yield();
    }
    for (int i = 0; i < rounds; ++i) {
        wrong += SendMessage(theirs, WM_APP + 20, i, 0) != i + 1;
    }
    PostMessage(theirs, WM_APP + 21, 0, 0);
    serveUntilDone();
    other->wait();
    delete other;
    DestroyWindow(mine);
    EXPECT_EQ(wrong.load(), 0);
}

// Covers two kinds of throw: a std::exception, which carries a text, and a plain int, which has
// none.
LRESULT throwingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP + 30) {
        throw std::runtime_error("broken handler");
    }
    if (message == WM_APP + 31) {
        throw 7;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A procedure that throws is caught where the layer called it, sent or dispatched, and reported.
TEST(NativeMessages, AThrowingProcedureIsCaughtAndReported) {
    // Static so that the handler lambda can use it without a capture. It outlives the test body,
    // so it is cleared for a repeated run.
    static std::vector<std::pair<UINT, std::string>> reports;
    reports.clear();
    const ProcedureExceptionHandler previous = setProcedureExceptionHandler(
        [](UINT message, const char* what) { reports.emplace_back(message, what != nullptr ? what : "?"); });
    WNDCLASSEXW c;
    c.lpfnWndProc = &throwingProcedure;
    c.lpszClassName = u"qs.test.throwing";
    RegisterClassExW(&c);
    HWND window = CreateWindowExW(0, u"qs.test.throwing", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                  nullptr);
    ASSERT_NE(window, nullptr);
    // The send comes back with 0 in place of a result, and the exception does not reach this
    // caller.
    EXPECT_EQ(SendMessage(window, WM_APP + 30, 0, 0), 0);
    PostMessage(window, WM_APP + 31, 0, 0);
    drain();
    // The procedure runs on this thread while it polls, so reports is appended to and read on one
    // thread although the send comes from another.
    std::thread sender([&] { SendMessage(window, WM_APP + 30, 0, 0); });
    EXPECT_TRUE(pollUntil([&] { return reports.size() >= 3; }));
    sender.join();
    DestroyWindow(window);
    // Put back before the comparison, so later tests do not report into this list.
    setProcedureExceptionHandler(previous);
    EXPECT_EQ(reports, (std::vector<std::pair<UINT, std::string>>{
                           {WM_APP + 30, "broken handler"}, {WM_APP + 31, "?"}, {WM_APP + 30, "broken handler"}}));
}

TEST(NativeMessages, PeekMessageTakesOrLooksAtTheFirstMessageOfARangeAndAWindow) {
    log().clear();
    Scoped a(messageWindow());
    Scoped b(messageWindow());
    // Drops the calls recorded while the windows were created; otherwise the empty check at the
    // end would fail on those.
    log().calls.clear();
    PostMessage(a, WM_APP + 1, 1, 0);
    PostMessage(b, WM_APP + 10, 2, 0);
    PostMessage(a, WM_APP + 3, 3, 0);
    PostMessage(a, WM_APP + 10, 4, 0);
    MSG msg;
    // The queue holds wParam 1 to 4 in posting order. The range skips 1, and the first match is
    // b's message with 2: position in the queue decides, not the lowest message number.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_APP + 3, WM_APP + 10, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    // The same range limited to a passes over b's message and takes 3.
    ASSERT_TRUE(PeekMessage(&msg, a, WM_APP + 3, WM_APP + 10, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    ASSERT_TRUE(PeekMessage(&msg, a, WM_APP + 10, WM_APP + 10, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 4u);
    // What is left is a's WM_APP + 1, outside the range, and b's WM_APP + 10, for the wrong
    // window.
    EXPECT_FALSE(PeekMessage(&msg, a, WM_APP + 3, WM_APP + 10, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u) << "0, 0 is any message; the looked-at one stayed queued";
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(log().calls.empty()) << "PeekMessage dispatches no posted message";
}

TEST(NativeMessages, WmQuitEndsANestedLoopAndIsRepostedSoTheLoopOutsideEndsToo) {
    log().clear();
    Scoped window(messageWindow());
    std::vector<int> depthOf;
    // Starts as true so that the final check passes just when runNestedLoop really returned false.
    bool nestedEnded = true;
    bool nestedRunning = false;
    log().handlers[WM_APP + 20] = [&](HWND w, WPARAM, LPARAM) -> LRESULT {
        PostMessage(w, WM_APP + 21, 0, 0);
        PostQuitMessage(3);
        PostMessage(w, WM_APP + 22, 0, 0);  // behind WM_QUIT: the outer loop's, before the re-posted quit
        nestedRunning = true;
        // The condition is never met, so WM_QUIT is what has to end this loop.
        nestedEnded = runNestedLoop([](void*) { return false; }, nullptr);
        nestedRunning = false;
        return 0;
    };
    for (UINT m : {WM_APP + 21, WM_APP + 22}) {
        log().handlers[m] = [&](HWND, WPARAM, LPARAM) -> LRESULT {
            // Records 1 when the handler runs under the nested loop and 0 when the outer loop
            // delivered the message.
            depthOf.push_back(nestedRunning ? 1 : 0);
            return 0;
        };
    }
    PostMessage(window, WM_APP + 20, 0, 0);
    MSG msg;
    int turns = 0;
    // Three takes are expected: 20, which runs the nested loop, then 22, then WM_QUIT, for which
    // GetMessage gives 0 and still fills msg. The turn limit stops a run where the quit got lost,
    // and the checks on msg then fail.
    while (GetMessage(&msg, nullptr, 0, 0) != 0 && ++turns < 10) {
        deliverMessage(msg);
    }
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(nestedEnded);
    EXPECT_EQ(depthOf, (std::vector<int>{1, 0})) << "21 inside the nested loop, 22 outside before the quit";
}

TEST(NativeMessages, AQtModalBoxInsideANativeLoopStillGetsTheQueueDrained) {
    log().clear();
    Scoped window(messageWindow());
    bool done = false;
    bool handledInsideBox = false;
    // Points at the box on the handler's stack while it is open and is null otherwise, which lets
    // the second handler see whether it runs inside exec().
    QMessageBox* open = nullptr;
    log().handlers[WM_APP + 30] = [&](HWND w, WPARAM, LPARAM) -> LRESULT {
        QMessageBox box(QMessageBox::Information, "t", "modal");
        open = &box;
        // Posted once the box runs its own loop; only the pump can deliver it there.
        QTimer::singleShot(0, &box, [w] { PostMessage(w, WM_APP + 31, 0, 0); });
        QTimer::singleShot(3000, &box, [&box] { box.done(-1); });  // a stuck test ends
        box.exec();
        open = nullptr;
        done = true;
        return 0;
    };
    log().handlers[WM_APP + 31] = [&](HWND, WPARAM, LPARAM) -> LRESULT {
        handledInsideBox = open != nullptr;
        if (open != nullptr) {
            open->done(0);
        }
        return 0;
    };
    PostMessage(window, WM_APP + 30, 0, 0);
    // The loop gets done through its void* argument and ends once the first handler has set it,
    // after the box has closed.
    EXPECT_TRUE(runNestedLoop([](void* d) { return *static_cast<bool*>(d); }, &done));
    EXPECT_TRUE(handledInsideBox);

    // And the pump leaves the queue alone while a native loop is innermost.
    bool pumped = false;
    log().handlers[WM_APP + 32] = [&](HWND, WPARAM, LPARAM) -> LRESULT {
        pumped = true;
        return 0;
    };
    {
        // Marks a native loop as innermost for this block although none takes messages, so the
        // posted message has to stay queued until the scope ends.
        NativeLoopScope scope;
        PostMessage(window, WM_APP + 32, 0, 0);
        testing_support::runFor(10);
        EXPECT_FALSE(pumped);
    }
    ASSERT_TRUE(runUntil([&] { return pumped; }));
}

TEST(NativeMessages, WmQuitTakenByThePumpEndsTheApplicationsEventLoopWithItsCode) {
    // Queued through a timer so that the quit is posted once exec() is already running.
    QTimer::singleShot(0, [] { PostQuitMessage(5); });
    QTimer stuck;
    stuck.setSingleShot(true);
    // Ends a run in which the quit was not picked up; exec() then gives -1 and not 5.
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    stuck.start(3000);
    EXPECT_EQ(QCoreApplication::exec(), 5);
    // Afterwards Qt runs loops again (a modal box).
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(9); });
    EXPECT_EQ(loop.exec(), 9);
}

TEST(NativeMessages, WmQuitInsideAModalBoxOfANativeLoopEndsTheBoxAndTheLoop) {
    log().clear();
    Scoped window(messageWindow());
    int boxResult = 1;
    log().handlers[WM_APP + 35] = [&](HWND, WPARAM, LPARAM) -> LRESULT {
        QMessageBox box(QMessageBox::Information, "t", "modal");
        QTimer::singleShot(0, &box, [] { PostQuitMessage(4); });
        QTimer::singleShot(3000, &box, [&box] { box.done(-2); });  // a stuck test ends
        boxResult = box.exec();
        return 0;
    };
    PostMessage(window, WM_APP + 35, 0, 0);
    // As the condition stays false, a false result means that the quit reached this loop through
    // the box's own loop.
    EXPECT_FALSE(runNestedLoop([](void*) { return false; }, nullptr)) << "ended by WM_QUIT";
    EXPECT_NE(boxResult, -2) << "the box ended at once";
    MSG msg;
    // Removing the quit also keeps it from ending a loop in a later test.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "re-posted for the loop outside";
    EXPECT_EQ(msg.wParam, 4u);
    // Qt refuses new loops once told to quit, until the application's loop has run again.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// The filter is installed as a plain function and cannot capture, so the test steers it through
// these two globals.
bool g_filterOn = false;
HWND g_retarget = nullptr;

// Returning true consumes the message. Returning false lets it go on to msg.hwnd, which may have
// been changed here, as for WM_APP + 41.
bool testFilter(MSG& msg) {
    if (!g_filterOn) {
        return false;
    }
    if (msg.message == WM_APP + 40) {
        return true;
    }
    if (msg.message == WM_APP + 41) {
        msg.hwnd = g_retarget;
    }
    return false;
}

std::atomic<int> g_timerFirings{0};
void countFiring(HWND, UINT, UINT_PTR, DWORD) {
    ++g_timerFirings;
}

TEST(NativeMessages, TheFilterSeesEveryTakenMessageFirstAndTimersFireOnlyWhileTheThreadDispatches) {
    log().clear();
    Scoped a(messageWindow());
    Scoped b(messageWindow());
    // The target and the switch are set before the filter is installed, so it does not run with a
    // null target.
    g_retarget = b;
    g_filterOn = true;
    const MessageFilter previous = setMessageFilter(&testFilter);
    PostMessage(a, WM_APP + 40, 0, 0);
    PostMessage(a, WM_APP + 41, 0, 0);
    drain();
    g_filterOn = false;
    setMessageFilter(previous);
    EXPECT_TRUE(log().of(WM_APP + 40).empty()) << "taken by the filter";
    ASSERT_EQ(log().of(WM_APP + 41).size(), 1u);
    EXPECT_EQ(log().of(WM_APP + 41)[0].window, b.get()) << "the filter may send a message elsewhere";

    g_timerFirings = 0;
    // With no window given, the returned id is the sole way to name the timer, and KillTimer needs
    // it. The sleep lasts four periods of 10 ms, so a timer that fired by itself would show in the
    // count.
    const UINT_PTR id = SetTimer(nullptr, 0, 10, &countFiring);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(g_timerFirings.load(), 0) << "nothing fires while the thread does not dispatch";
    EXPECT_TRUE(runUntil([] { return g_timerFirings.load() > 0; }));
    KillTimer(nullptr, id);
}

}  // namespace
