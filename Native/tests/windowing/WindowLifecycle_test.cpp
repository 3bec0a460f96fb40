// Creation, destruction order, window longs and subclassing, relations, geometry, enable, focus,
// capture and the paint entry of hosted windows.
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

#include "WindowFixture.h"
#include "native/Gdi.h"
#include "native/LastError.h"

namespace {

using namespace native;
using namespace window_fixture;

// Builds a frame with two children, a grandchild and an owned popup, then checks the order in
// which destroying the frame takes them all down.
TEST(NativeWindowLifecycle, CreateDeliversCreateAndTheFirstSizeBeforeItReturnsAndDestroyGoesParentsFirstThenChildrenFirst) {
    log().clear();
    HWND seenInCreate = nullptr;
    CREATESTRUCTW created;
    log().handlers[WM_CREATE] = [&](HWND w, WPARAM, LPARAM l) -> LRESULT {
        seenInCreate = w;
        // The structure is copied because the pointer in lParam is good only while the message is
        // being handled.
        created = *reinterpret_cast<CREATESTRUCTW*>(l);
        return 0;
    };
    const HWND frame = createTop(320, 240);
    ASSERT_NE(frame, nullptr);
    // Nothing ran the loop: both came during the call.
    ASSERT_EQ(log().sequence({WM_CREATE, WM_SIZE}),
              (std::vector<std::pair<HWND, UINT>>{{frame, WM_CREATE}, {frame, WM_SIZE}}));
    EXPECT_EQ(seenInCreate, frame);
    EXPECT_EQ(created.cx, 320);
    EXPECT_EQ(std::u16string(created.lpszClass), u"qs.test.Window");
    // The whole 320 x 240 counts as client area although the style has a caption and borders: the
    // size given at creation is the client size here.
    EXPECT_EQ(log().of(WM_SIZE)[0].lParam, MAKELPARAM(320, 240));

    const HWND a = createChild(frame, 7, 0, 0, 50, 50);
    const HWND b = createChild(frame, 8, 50, 0, 50, 50);
    const HWND grandchild = createChild(a, 9, 0, 0, 10, 10);
    const HWND owned = createTop(100, 100, WS_POPUP, frame);
    EXPECT_EQ(GetParent(a), frame);
    // Children are listed in the order they were created. The popup has the frame as its owner,
    // not its parent, so the list ends after b.
    EXPECT_EQ(GetWindow(frame, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), frame);
    EXPECT_EQ(GetWindowLongPtrW(b, GWLP_ID), 8);
    // IsChild looks through all levels; the grandchild's direct parent is a.
    EXPECT_TRUE(IsChild(frame, grandchild));

    log().calls.clear();
    ASSERT_TRUE(DestroyWindow(frame));
    const auto order = log().sequence({WM_DESTROY, WM_NCDESTROY});
    // Gives the position of a message in the order, or order.size() if it never came. A missing
    // message on the right of a "less than" check would pass unnoticed, so the total is asserted
    // before any comparison.
    const auto pos = [&](HWND w, UINT m) {
        return std::find(order.begin(), order.end(), std::make_pair(w, m)) - order.begin();
    };
    // Five windows with two messages each. The frame's own pair encloses the other eight, those of
    // the owned popup included.
    ASSERT_EQ(order.size(), 10u);
    EXPECT_EQ(order.front(), std::make_pair(frame, WM_DESTROY));
    EXPECT_EQ(order.back(), std::make_pair(frame, WM_NCDESTROY));
    EXPECT_LT(pos(a, WM_DESTROY), pos(grandchild, WM_DESTROY));
    EXPECT_LT(pos(grandchild, WM_NCDESTROY), pos(a, WM_NCDESTROY));
    EXPECT_LT(pos(b, WM_DESTROY), pos(a, WM_NCDESTROY)) << "every WM_DESTROY comes before the first WM_NCDESTROY";
    for (HWND w : {frame, a, b, grandchild, owned}) {
        EXPECT_FALSE(IsWindow(w));
    }
    // The old handle is recognised as dead: a second call fails and sets the error instead of
    // touching the window again.
    EXPECT_FALSE(DestroyWindow(frame));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(NativeWindowLifecycle, CreationFailures) {
    log().clear();
    EXPECT_EQ(CreateWindowExW(0, u"no.such.class", nullptr, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);

    // WM_CREATE answering -1 refuses the window: it is destroyed (with its last messages) and null returned.
    log().handlers[WM_CREATE] = [](HWND, WPARAM, LPARAM) -> LRESULT { return -1; };
    EXPECT_EQ(createTop(), nullptr);
    // Creation returned null, so the log is the only place where the refused window's handle can
    // still be found. The list must not be empty before its first entry is read.
    ASSERT_FALSE(log().of(WM_NCDESTROY).empty());
    EXPECT_FALSE(IsWindow(log().of(WM_NCDESTROY)[0].window));

    // testClass() registered this name on its first use, at the latest in the createTop above, so
    // this registration is a duplicate.
    WNDCLASSEXW again;
    again.lpfnWndProc = &recordingProcedure;
    again.lpszClassName = testClass();
    EXPECT_EQ(RegisterClassExW(&again), 0u);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    // Hosted windows belong to the GUI thread; message-only windows may live anywhere.
    log().clear();
    // The log was cleared just before because the handler answering -1 would refuse the
    // message-only window as well.
    std::thread other([] {
        EXPECT_EQ(createTop(), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_WRONG_THREAD);
        HWND m = CreateWindowExW(0, testClass(), nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        EXPECT_NE(m, nullptr);
        // A message-only window has no widget behind it, which is why it does not need the GUI
        // thread.
        EXPECT_EQ(hostWidget(m), nullptr);
        EXPECT_TRUE(DestroyWindow(m));
    });
    // The log has no lock. Waiting here keeps the two threads from using it at the same time.
    other.join();
}

LRESULT subclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A window procedure is a plain function pointer and can carry no state, so the procedure to chain
// to and the list of seen messages are globals.
WNDPROC g_previous = nullptr;
std::vector<UINT> g_subclassSeen;

// Stands in front of the class procedure: it notes each message, answers WM_APP + 1 itself and
// hands the others on to g_previous, which must be set before a message gets here.
LRESULT subclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    g_subclassSeen.push_back(message);
    if (message == WM_APP + 1) {
        return 99;  // taken before the class procedure
    }
    return CallWindowProcW(g_previous, window, message, wParam, lParam);
}

TEST(NativeWindowLifecycle, WindowLongsAndSubclassingChainToThePreviousProcedure) {
    log().clear();
    Scoped frame(createTop());
    const LONG_PTR style = GetWindowLongPtrW(frame, GWL_STYLE);
    // WS_OVERLAPPEDWINDOW is several bits, so the masked value is compared with the whole set; a
    // test for nonzero would accept any one of them.
    EXPECT_EQ(static_cast<DWORD>(style) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(static_cast<DWORD>(style) & WS_VISIBLE, 0u);
    ShowWindow(frame, SW_SHOW);
    EXPECT_NE(static_cast<DWORD>(GetWindowLongPtrW(frame, GWL_STYLE)) & WS_VISIBLE, 0u);
    // The call returns the value it replaces, which is 0 for user data that was never set.
    EXPECT_EQ(SetWindowLongPtrW(frame, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtrW(frame, GWLP_USERDATA), 1234);

    g_subclassSeen.clear();
    // The exchange returns the replaced procedure, the only link back to the class procedure. No
    // message may reach the window before it is stored.
    g_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&subclassProcedure)));
    EXPECT_EQ(g_previous, &recordingProcedure);
    EXPECT_EQ(SendMessage(frame, WM_APP + 1, 0, 0), 99);
    // The subclass answered without chaining, so the recording procedure never saw this message.
    EXPECT_TRUE(log().of(WM_APP + 1).empty());
    log().handlers[WM_APP + 2] = [](HWND, WPARAM w, LPARAM) -> LRESULT { return static_cast<LRESULT>(w) * 2; };
    EXPECT_EQ(SendMessage(frame, WM_APP + 2, 21, 0), 42);
    // A posted message waits in the queue until drain delivers it; the sent one above was answered
    // during the call.
    ASSERT_TRUE(PostMessage(frame, WM_APP + 2, 1, 0));
    drain();
    EXPECT_EQ(std::count(g_subclassSeen.begin(), g_subclassSeen.end(), WM_APP + 2), 2);
    EXPECT_EQ(log().of(WM_APP + 2).size(), 2u) << "sent and posted both reach the class procedure through the chain";

    char16_t name[64];
    // The length leaves out the terminating null. With room for 5 characters the name is cut to 4,
    // and the null takes the last place.
    EXPECT_EQ(GetClassNameW(frame, name, 64), 14);
    EXPECT_EQ(std::u16string(name), u"qs.test.Window");
    EXPECT_EQ(GetClassNameW(frame, name, 5), 4) << "cut to the buffer";
    // The search is by class alone, so it relies on the windows of earlier tests being gone.
    EXPECT_EQ(FindWindowW(u"qs.test.Window", nullptr), frame.get());
    EXPECT_EQ(handleForWidget(hostWidget(frame)), frame.get());
}

TEST(NativeWindowLifecycle, GeometryEnableFocusAndCapture) {
    log().clear();
    Scoped frame(createTop(300, 200));
    ShowWindow(frame, SW_SHOW);
    const HWND child = createChild(frame, 1, 10, 20, 100, 50);
    RECT client;
    ASSERT_TRUE(GetClientRect(frame, &client));
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);

    log().calls.clear();
    ASSERT_TRUE(MoveWindow(child, 5, 6, 120, 70, true));
    ASSERT_EQ(log().of(WM_SIZE).size(), 1u) << "sent before MoveWindow returns";
    EXPECT_EQ(log().of(WM_SIZE)[0].lParam, MAKELPARAM(120, 70));
    MoveWindow(child, 7, 8, 120, 70, true);
    // The count is still 1 from the first MoveWindow, because the log was not cleared in between.
    EXPECT_EQ(log().of(WM_SIZE).size(), 1u) << "a move without a size change sends no WM_SIZE";
    RECT inner;
    POINT origin{0, 0};
    // GetWindowRect answers in screen coordinates even for a child. Subtracting the screen
    // position of the frame's client origin gives back the 7, 8 passed to MoveWindow.
    ClientToScreen(frame, &origin);
    GetWindowRect(child, &inner);
    EXPECT_EQ(inner.left - origin.x, 7);
    EXPECT_EQ(inner.top - origin.y, 8);
    POINT p{inner.left + 3, inner.top + 4};
    ASSERT_TRUE(ScreenToClient(child, &p));
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 4);

    log().calls.clear();
    EXPECT_FALSE(EnableWindow(frame, false)) << "answers whether it was disabled before";
    // The second call finds the window disabled already, so of the three calls only the first and
    // the last change anything.
    EXPECT_TRUE(EnableWindow(frame, false));
    EXPECT_FALSE(IsWindowEnabled(frame));
    EXPECT_TRUE(EnableWindow(frame, true));
    const auto enables = log().of(WM_ENABLE);
    ASSERT_EQ(enables.size(), 2u) << "only changes send WM_ENABLE";
    EXPECT_EQ(enables[0].wParam, 0u);
    EXPECT_EQ(enables[1].wParam, 1u);

    log().calls.clear();
    SetFocus(frame);
    EXPECT_EQ(SetFocus(child), frame.get());
    EXPECT_EQ(GetFocus(), child);
    // The window losing the focus hears of it before the new one does.
    EXPECT_EQ(log().sequence({WM_SETFOCUS, WM_KILLFOCUS}),
              (std::vector<std::pair<HWND, UINT>>{{frame, WM_SETFOCUS}, {frame, WM_KILLFOCUS}, {child, WM_SETFOCUS}}));

    EXPECT_EQ(SetCapture(child), nullptr);
    EXPECT_EQ(GetCapture(), child);
    log().calls.clear();
    EXPECT_EQ(SetCapture(frame), child);
    // The notice goes to the window that lost the capture, not to the one that took it.
    ASSERT_EQ(log().of(WM_CAPTURECHANGED).size(), 1u);
    EXPECT_EQ(log().of(WM_CAPTURECHANGED)[0].window, child);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    // The child still has the focus at this point, and destroying it does not pass the focus to
    // the frame.
    DestroyWindow(child);
    EXPECT_EQ(GetFocus(), nullptr) << "a destroyed window holds no focus";
}

// Without a window manager (here offscreen) the layer maximises the window itself: it is mapped at the
// screen's work area already, not at its restored frame first.
TEST(NativeWindowLifecycle, AWindowShownMaximisedIsMappedAtTheWorkArea) {
    Scoped frame(createTop(300, 200, WS_POPUP));
    QWidget* host = widgetForHandle(frame);
    ASSERT_NE(host, nullptr);
    // Asking for the id creates the native window. Until then windowHandle() is null and there is
    // nothing to connect to.
    host->winId();
    std::vector<QRect> mapped;
    QObject::connect(host->windowHandle(), &QWindow::visibleChanged, host, [&](bool visible) {
        if (visible) {
            // The geometry is read at the moment of showing; read afterwards, it could not tell a
            // window that first appeared at its restored frame.
            mapped.push_back(host->windowHandle()->geometry());
        }
    });
    ShowWindow(frame, SW_SHOWMAXIMIZED);
    const QRect work = host->screen()->availableGeometry();
    ASSERT_EQ(mapped.size(), 1u);
    EXPECT_EQ(mapped.front(), work);
    EXPECT_EQ(host->geometry(), work);
    ShowWindow(frame, SW_RESTORE);
    EXPECT_EQ(host->geometry().size(), QSize(300, 200)) << "the restored frame was kept";
}

TEST(NativeWindowLifecycle, PaintComesOnlyForInvalidPartsAndUpdateWindowPaintsAtOnceThroughADC) {
    log().clear();
    Scoped frame(createTop(64, 48));
    ShowWindow(frame, SW_SHOW);
    drain();
    // Takes care of the paint that showing the window calls for, so that nothing is invalid when
    // the counting starts.
    UpdateWindow(frame);

    // The window paints a 2 x 2 red DIB stretched over the rectangle it is asked to paint.
    std::vector<std::uint32_t> red(4, 0xFFFF0000u);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    RECT painted{};
    log().handlers[WM_PAINT] = [&](HWND w, WPARAM, LPARAM) -> LRESULT {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        // Kept for the checks after the paint, since the paint structure ends with the handler.
        painted = ps.rcPaint;
        StretchDIBits(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                      ps.rcPaint.bottom - ps.rcPaint.top, 0, 0, 2, 2, red.data(), &info, 0, SRCCOPY);
        EndPaint(w, &ps);
        return 0;
    };
    log().calls.clear();
    UpdateWindow(frame);
    EXPECT_TRUE(log().of(WM_PAINT).empty()) << "nothing is invalid";

    const RECT box{8, 4, 24, 20};
    InvalidateRect(frame, &box, false);
    EXPECT_TRUE(log().of(WM_PAINT).empty()) << "invalidating does not paint";
    UpdateWindow(frame);
    ASSERT_EQ(log().of(WM_PAINT).size(), 1u);
    // The painted part may be larger than the box but has to cover it.
    EXPECT_LE(painted.left, 8);
    EXPECT_GE(painted.right, 24);
    const auto screenshot = [&] {
        QWidget* host = hostWidget(frame);
        return host->screen()->grabWindow(host->winId()).toImage();
    };
    // The point (10, 6) lies inside the box, which covers x 8 to 23 and y 4 to 19.
    EXPECT_EQ(screenshot().pixelColor(10, 6), QColor(255, 0, 0));

    // A paint the window skips (the default procedure only validates) keeps the old pixels.
    log().handlers.erase(WM_PAINT);
    InvalidateRect(frame, nullptr, false);
    UpdateWindow(frame);
    // One paint from the box and one from this update, as the calls were not cleared.
    EXPECT_EQ(log().of(WM_PAINT).size(), 2u);
    EXPECT_EQ(screenshot().pixelColor(10, 6), QColor(255, 0, 0));
}

}  // namespace
