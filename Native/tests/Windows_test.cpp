/*
 * Checks message-only windows: who receives a posted message, on which thread, and what is left of
 * a window once it is destroyed or its thread ends. Windows made on the main thread share one
 * procedure that appends each call to g_calls. The tests post first and then run the loop, so they
 * can tell queueing from dispatching.
 */
#include "native/Windows.h"

#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "EventLoop.h"
#include "native/Constants.h"
#include "native/LastError.h"
#include "native/Messages.h"

namespace {

using namespace native;
using testing_support::runFor;
using testing_support::runUntil;

struct Call {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD thread;
};

// Touched only on the main thread, where the test's windows live.
std::vector<Call> g_calls;

// Does no checking of its own, so order and thread can be compared after the loop has run.
LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    g_calls.push_back({window, message, wParam, lParam, GetCurrentThreadId()});
    return 0;
}

TEST(NativeWindows, MessagesPostedFromAnyThreadReachTheProcedureOnTheWindowsThreadInOrder) {
    g_calls.clear();
    const HWND first = CreateMessageWindow(&recordingProcedure);
    const HWND second = CreateMessageWindow(&recordingProcedure);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first, second);
    EXPECT_TRUE(IsWindow(first));

    std::thread poster([&] {
        for (WPARAM i = 0; i < 50; ++i) {
            // Even numbers go to the first window and odd ones to the second, so the record also
            // shows the order across windows. WPARAM is unsigned, hence the cast before the minus:
            // number 3 arrives as -3.
            EXPECT_TRUE(PostMessage(i % 2 ? second : first, WM_APP + 3, i, -static_cast<LPARAM>(i)));
        }
    });
    poster.join();
    EXPECT_TRUE(g_calls.empty()) << "nothing is dispatched before the loop runs";
    ASSERT_TRUE(runUntil([] { return g_calls.size() == 50; }));
    for (WPARAM i = 0; i < 50; ++i) {
        EXPECT_EQ(g_calls[i].window, i % 2 ? second : first);
        EXPECT_EQ(g_calls[i].message, WM_APP + 3);
        EXPECT_EQ(g_calls[i].wParam, i);
        EXPECT_EQ(g_calls[i].lParam, -static_cast<LPARAM>(i));
        EXPECT_EQ(g_calls[i].thread, GetCurrentThreadId());
    }
    // Neither window is left over for the next test.
    EXPECT_TRUE(DestroyWindow(first));
    EXPECT_TRUE(DestroyWindow(second));
}

TEST(NativeWindows, ADestroyedWindowGetsNothingMoreAndItsHandleIsRefused) {
    g_calls.clear();
    const HWND window = CreateMessageWindow(&recordingProcedure);
    ASSERT_TRUE(PostMessage(window, WM_APP + 4, 1, 0));

    // Only the window's own thread may destroy it.
    bool destroyedElsewhere = true;
    std::thread other([&] { destroyedElsewhere = DestroyWindow(window); });
    other.join();
    EXPECT_FALSE(destroyedElsewhere);
    EXPECT_TRUE(IsWindow(window));

    // The message posted above is still queued here, since no loop has run yet.
    ASSERT_TRUE(DestroyWindow(window));
    runFor(20);
    EXPECT_TRUE(g_calls.empty()) << "the message queued before the window went is dropped";
    EXPECT_FALSE(IsWindow(window));
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(PostMessage(window, WM_APP + 4, 2, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // The handle stays refused: a second destroy fails like the post before it.
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_FALSE(PostMessage(nullptr, WM_APP + 4, 3, 0));
    // A window without a procedure is not created.
    EXPECT_EQ(CreateMessageWindow(nullptr), nullptr);
}

// The handle is kept after the thread has ended, to show that a value that is not null can still
// name no window.
TEST(NativeWindows, AWindowGoesWithItsThread) {
    std::atomic<HWND> window{nullptr};
    class Owner : public QThread {
    public:
        explicit Owner(std::atomic<HWND>& window) : m_window(window) {}

    protected:
        // Creates the window and returns without running a loop; the end of the thread alone has
        // to remove it.
        void run() override { m_window = CreateMessageWindow(&recordingProcedure); }

    private:
        std::atomic<HWND>& m_window;
    } owner(window);
    owner.start();
    owner.wait();
    ASSERT_NE(window.load(), nullptr);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(PostMessage(window, WM_APP + 5, 0, 0));
}

}  // namespace
