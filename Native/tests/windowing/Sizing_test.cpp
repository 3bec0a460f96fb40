// Frameless windows with WS_THICKFRAME size themselves from their edges within the limits their
// procedure gives; a minimised owner hides its owned windows until it is restored.
#include <QKeyEvent>

#include <gtest/gtest.h>

#include "QtMouse.h"
#include "WindowFixture.h"
#include "native/Dialogs.h"

namespace {

using namespace native;
using namespace window_fixture;

using qt_mouse::drag;

void mouse(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons) {
    qt_mouse::send(target, type, global, button, buttons);
}

// Right and bottom are exclusive: a window 200 wide at x 100 gives left 100 and right 300, so its
// last column, the one a test can grab, is x 299.
RECT windowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// Gives each test a visible frameless window with size limits and an empty call list, so that
// counts cover the test's own actions only. The log is one object shared by all the tests, which
// is why both ends of the fixture clear it.
class Sizing : public ::testing::Test {
protected:
    void SetUp() override {
        log().clear();
        // 200 x 150 at (100, 100): the frame covers x 100..299 and y 100..249.
        m_window = createTop(200, 150, WS_POPUP | WS_THICKFRAME);
        ASSERT_NE(m_window, nullptr);
        SetWindowPos(m_window, nullptr, 100, 100, 200, 150, SWP_NOZORDER | SWP_SHOWWINDOW);
        m_host = hostWidget(m_window);
        ASSERT_NE(m_host, nullptr);
        // Only the two tracking limits are overwritten; the other fields keep what the sender put
        // there. The tests below reckon with widths of 120 to 300 and heights of 100 to 400.
        log().handlers[WM_GETMINMAXINFO] = [](HWND, WPARAM, LPARAM l) -> LRESULT {
            auto* info = reinterpret_cast<MINMAXINFO*>(l);
            info->ptMinTrackSize = POINT{120, 100};
            info->ptMaxTrackSize = POINT{300, 400};
            return 0;
        };
        // Messages left over from showing the window are delivered first. Then only the calls are
        // dropped, because clear() would take the limits handler with it.
        drain();
        log().calls.clear();
    }
    // Destroying the window records further messages, so the log is cleared after it, not before.
    void TearDown() override {
        if (IsWindow(m_window)) {
            DestroyWindow(m_window);
        }
        log().clear();
    }

    HWND m_window = nullptr;
    QWidget* m_host = nullptr;
};

// The points are screen coordinates. With the frame ending at 299, x 300 is already outside, and x
// 104 already answers client, so the left border is at most the four columns 100 to 103.
TEST_F(Sizing, TheEdgesOfAFramelessWindowAnswerTheHitTest) {
    struct Case {
        int x, y;
        unsigned hit;
    };
    const Case cases[] = {{101, 101, HTTOPLEFT},    {200, 100, HTTOP},      {299, 102, HTTOPRIGHT},
                          {100, 175, HTLEFT},       {298, 175, HTRIGHT},    {101, 248, HTBOTTOMLEFT},
                          {200, 249, HTBOTTOM},     {299, 249, HTBOTTOMRIGHT}, {200, 175, HTCLIENT},
                          {104, 175, HTCLIENT},     {99, 175, HTNOWHERE},   {300, 175, HTNOWHERE}};
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<unsigned>(DefWindowProcW(m_window, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y))), c.hit)
            << c.x << ", " << c.y;
    }
    // Without WS_THICKFRAME the whole window is client area.
    Scoped fixed(createTop(200, 150, WS_POPUP));
    // Placed exactly over the fixture's window, so that x 100, y 175, which answered HTLEFT above,
    // now differs by the style alone.
    SetWindowPos(fixed, nullptr, 100, 100, 200, 150, SWP_NOZORDER);
    EXPECT_EQ(static_cast<unsigned>(DefWindowProcW(fixed, WM_NCHITTEST, 0, MAKELPARAM(100, 175))), HTCLIENT);
}

TEST_F(Sizing, DraggingAnEdgeSizesWithinTheLimitsAndKeepsTheOppositeEdge) {
    // The left edge, dragged far out: the width stops at the maximum of 300, the right edge stays.
    drag(m_host, QPoint(101, 175), QPoint(-500, 190));
    // The cursor travels 601 to the left, which asks for a left edge of -501 and a width of 801.
    // The limit cuts that to 300, and with the right edge fixed at 300 the left one lands on 0.
    // The 15 pixels of vertical travel change nothing, since only the left edge was taken.
    EXPECT_EQ(windowRect(m_window).left, 0);
    EXPECT_EQ(windowRect(m_window).right, 300);
    EXPECT_EQ(windowRect(m_window).top, 100);
    EXPECT_EQ(windowRect(m_window).bottom, 250);
    const auto seq = log().sequence({WM_ENTERSIZEMOVE, WM_GETMINMAXINFO, WM_SIZING, WM_EXITSIZEMOVE});
    // Only a lower bound, as the number of WM_SIZING messages depends on the moves in the drag.
    // The limits have to be asked for before the first of them.
    ASSERT_GE(seq.size(), 4u);
    EXPECT_EQ(seq.front().second, static_cast<UINT>(WM_ENTERSIZEMOVE));
    EXPECT_EQ(seq[1].second, static_cast<UINT>(WM_GETMINMAXINFO));
    EXPECT_EQ(seq.back().second, static_cast<UINT>(WM_EXITSIZEMOVE));
    EXPECT_EQ(log().of(WM_SIZING).front().wParam, WMSZ_LEFT);
    EXPECT_FALSE(log().of(WM_SIZE).empty());
    // A click is recorded only once the queue has been delivered; without this the checks for an
    // empty list could pass with a click still waiting.
    drain();
    EXPECT_TRUE(log().of(WM_LBUTTONDOWN).empty()) << "a press on the edge is no client click";
    EXPECT_TRUE(log().of(WM_LBUTTONUP).empty());

    // The top-left corner, dragged inwards: both sides stop at the minimum of 120 x 100.
    drag(m_host, QPoint(1, 101), QPoint(290, 240));
    // The corner moves 289 right and 139 down, which would leave 11 x 11. The minimum is measured
    // from the fixed corner at (300, 250): 300 - 120 = 180 and 250 - 100 = 150.
    EXPECT_EQ(windowRect(m_window).left, 180);
    EXPECT_EQ(windowRect(m_window).top, 150);
    EXPECT_EQ(windowRect(m_window).right, 300);
    EXPECT_EQ(windowRect(m_window).bottom, 250);
}

TEST_F(Sizing, TheProcedureShapesTheRectangleAndMayRefuseAnEdge) {
    // WM_SIZING's rectangle is what the window gets.
    log().handlers[WM_SIZING] = [](HWND, WPARAM, LPARAM l) -> LRESULT {
        auto* rect = reinterpret_cast<RECT*>(l);
        // The drag itself asks for a bottom of 301, a height of 201. A height of 123 is within the
        // limits and can therefore come only from this handler.
        rect->bottom = rect->top + 123;
        return 1;
    };
    drag(m_host, QPoint(200, 249), QPoint(200, 300));
    EXPECT_EQ(windowRect(m_window).bottom - windowRect(m_window).top, 123);
    EXPECT_EQ(log().of(WM_SIZING).back().wParam, WMSZ_BOTTOM);

    // An edge the procedure answers HTBORDER for stays put, and the press is the client's.
    log().handlers[WM_NCHITTEST] = [](HWND w, WPARAM wp, LPARAM l) -> LRESULT {
        // The default procedure is called directly, since sending the message to the window would
        // enter this handler again. Answers other than HTRIGHT pass through unchanged.
        const LRESULT hit = DefWindowProcW(w, WM_NCHITTEST, wp, l);
        return hit == static_cast<LRESULT>(HTRIGHT) ? static_cast<LRESULT>(HTBORDER) : hit;
    };
    // The window is 123 high by now, so the grab point is worked out from its present rectangle:
    // one pixel inside the exclusive right edge.
    const RECT before = windowRect(m_window);
    // The first drag recorded a WM_ENTERSIZEMOVE, which would spoil the check that this one starts
    // no sizing. The handlers have to stay.
    log().calls.clear();
    drag(m_host, QPoint(before.right - 1, before.top + 50), QPoint(before.right + 80, before.top + 50));
    EXPECT_EQ(windowRect(m_window).right, before.right);
    EXPECT_TRUE(log().of(WM_ENTERSIZEMOVE).empty());
    drain();
    EXPECT_EQ(log().of(WM_LBUTTONDOWN).size(), 1u);
}

TEST_F(Sizing, EscapePutsTheWindowBack) {
    const RECT before = windowRect(m_window);
    mouse(m_host, QEvent::MouseButtonPress, QPoint(200, 249), Qt::LeftButton, Qt::LeftButton);
    mouse(m_host, QEvent::MouseMove, QPoint(200, 320), Qt::NoButton, Qt::LeftButton);
    // The size follows the mouse while the button is still down: the press was at y 249 with the
    // bottom at 250, and 71 pixels further down gives 321.
    EXPECT_EQ(windowRect(m_window).bottom, 321);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(m_host, &escape);
    EXPECT_EQ(windowRect(m_window).bottom, before.bottom);
    EXPECT_EQ(log().of(WM_EXITSIZEMOVE).size(), 1u);
    // The loop is over: the release and later moves are the client's again.
    mouse(m_host, QEvent::MouseButtonRelease, QPoint(200, 200), Qt::LeftButton, Qt::NoButton);
    mouse(m_host, QEvent::MouseMove, QPoint(200, 260), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(windowRect(m_window).bottom, before.bottom);
    drain();
    // The press was used up by the sizing, yet its release is delivered, so the client can see a
    // button-up that had no button-down.
    EXPECT_EQ(log().of(WM_LBUTTONUP).size(), 1u);
}

TEST(Moves, WmMovingProposesTheNewRectangleWhileTheWindowIsStillAtTheOldOne) {
    for (DWORD style : {WS_POPUP, WS_OVERLAPPEDWINDOW}) {
        log().clear();
        Scoped window(createTop(200, 150, style));
        SetWindowPos(window, nullptr, 30, 40, 200, 150, SWP_NOZORDER | SWP_SHOWWINDOW);
        drain();
        const RECT before = windowRect(window);
        // Both rectangles are stored during the message, because the window's old position can no
        // longer be read once the move is done.
        std::vector<std::pair<RECT, RECT>> seen;  // (GetWindowRect, proposed)
        log().handlers[WM_MOVING] = [&](HWND w, WPARAM, LPARAM l) -> LRESULT {
            seen.emplace_back(windowRect(w), *reinterpret_cast<const RECT*>(l));
            return 1;
        };
        SetWindowPos(window, nullptr, 130, 90, 200, 150, SWP_NOZORDER);
        // WM_MOVING need not have come by the time SetWindowPos returns, so the loop runs until
        // the first one is seen.
        ASSERT_TRUE(pollUntil([&] { return !seen.empty(); }));
        drain();
        const RECT after = windowRect(window);
        EXPECT_EQ(seen[0].first.left, before.left) << style;
        EXPECT_EQ(seen[0].first.top, before.top) << style;
        // Several proposals may come on the way, so the first is held against the old position and
        // the last against the final one.
        EXPECT_EQ(seen.back().second.left, after.left) << style;
        EXPECT_EQ(seen.back().second.top, after.top) << style;
        EXPECT_EQ(seen.back().second.right - seen.back().second.left, after.right - after.left) << style;
        // Without this the comparisons above would also hold for a window that never moved.
        EXPECT_NE(after.left, before.left) << style;
        // The handler refers to seen, which goes out of scope before the window does, as it was
        // declared later. It has to be removed before the window's last messages arrive.
        log().clear();
    }
}

TEST(OwnedWindows, AMinimisedOwnerHidesThemUntilRestored) {
    log().clear();
    Scoped owner(createTop(300, 200));
    ShowWindow(owner, SW_SHOW);
    Scoped shown(createTop(100, 80, WS_POPUP, owner));
    ShowWindow(shown, SW_SHOW);
    // Never shown, so restoring the owner must tell it apart from the window that the minimising
    // itself hid.
    Scoped hidden(createTop(100, 80, WS_POPUP, owner));
    drain();
    log().calls.clear();

    ShowWindow(owner, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(owner));
    EXPECT_FALSE(IsWindowVisible(shown));
    EXPECT_FALSE(IsWindowVisible(hidden));
    std::vector<Call> sizes;
    // The log mixes the messages of all windows of the class; only the owner's sizes are counted.
    for (const Call& c : log().of(WM_SIZE)) {
        if (c.window == owner.get()) {
            sizes.push_back(c);
        }
    }
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, SIZE_MINIMIZED);
    EXPECT_EQ(sizes[0].lParam, 0);

    log().calls.clear();
    ShowWindow(owner, SW_RESTORE);
    EXPECT_FALSE(IsIconic(owner));
    EXPECT_TRUE(IsWindowVisible(shown));
    EXPECT_FALSE(IsWindowVisible(hidden)) << "a window hidden before stays hidden";
    sizes.clear();
    for (const Call& c : log().of(WM_SIZE)) {
        if (c.window == owner.get()) {
            sizes.push_back(c);
        }
    }
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, SIZE_RESTORED);
    RECT client;
    GetClientRect(owner, &client);
    // The restored size is compared with the client area as it is now, packed with the width in
    // the low word and the height in the high word.
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(client.right, client.bottom));
    log().clear();
}

}  // namespace
