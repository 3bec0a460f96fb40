// Key and mouse messages from Qt events, the key-state table, mouse tracking, cursors, scroll bars
// and dropped files.
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "Native/input/KeyState.h"
#include "native/Input.h"

namespace {

using namespace native;
using namespace window_fixture;

// The caller owns the returned window and must destroy it, either with DestroyWindow or by handing
// it to Scoped.
HWND shownFrame() {
    HWND w = createTop(200, 150);
    ShowWindow(w, SW_SHOW);
    return w;
}

// Delivery is synchronous, so a temporary event lives long enough. What the host makes of the
// event may still sit in the message queue until drain.
void send(QWidget* target, QEvent&& event) {
    QCoreApplication::sendEvent(target, &event);
}

void key(QWidget* target, QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers = {}, const QString& text = {},
         bool autoRepeat = false) {
    send(target, QKeyEvent(type, qtKey, modifiers, text, autoRepeat));
}

// The global position is derived from the local one, so both always name the same point of the
// target.
void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = {}) {
    send(target, QMouseEvent(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons, modifiers));
}

// Each pair is checked in both directions, so a table row must be one-to-one. The keypad's
// Key_Enter stands outside the rows because it shares 13 with Key_Return, and the way back can
// give just one of them.
TEST(NativeInput, TheKeyTableMapsTheKeysTheProgramComparesAgainst) {
    struct Case {
        int qt;
        UINT vk;
    };
    const Case cases[] = {{Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},      {Qt::Key_Return, 13},   {Qt::Key_Shift, 16},
                          {Qt::Key_Control, 17},  {Qt::Key_Alt, 18},     {Qt::Key_Escape, 27},   {Qt::Key_Space, 32},
                          {Qt::Key_PageUp, 33},   {Qt::Key_Down, 40},    {Qt::Key_Delete, 46},   {Qt::Key_0, 48},
                          {Qt::Key_A, 65},        {Qt::Key_Z, 90},       {Qt::Key_F1, 0x70},     {Qt::Key_F12, 0x7B},
                          {Qt::Key_Semicolon, 186}, {Qt::Key_Comma, 188}, {Qt::Key_BracketLeft, 219},
                          {Qt::Key_Apostrophe, 222}};
    for (const Case& c : cases) {
        EXPECT_EQ(virtualKeyFromQtKey(c.qt), c.vk) << std::hex << c.qt;
        EXPECT_EQ(qtKeyFromVirtualKey(c.vk), c.qt) << c.vk;
    }
    EXPECT_EQ(virtualKeyFromQtKey(Qt::Key_Enter), VK_RETURN) << "both return keys are one virtual key";
    EXPECT_EQ(virtualKeyFromQtKey(Qt::Key_unknown), 0u);
    EXPECT_EQ(qtKeyFromVirtualKey(0xFF), 0);
}

// Qt reports the symbol a key produced, so Shift+1 arrives as Key_Exclam, while a virtual key
// names the key itself. The events carry no native codes, which leaves the Qt key and the
// modifiers to work from: ")" with Shift has to come out as '0', and "+" with Shift as 187, the
// same as "=". An unknown key gives 0.
TEST(NativeInput, AKeyEventsVirtualKeyIsThatOfItsUnshiftedKey) {
    struct Case {
        int qt;
        Qt::KeyboardModifiers modifiers;
        UINT vk;
    };
    const Case cases[] = {
        {Qt::Key_Exclam, Qt::ShiftModifier, '1'},    {Qt::Key_1, Qt::NoModifier, '1'},
        {Qt::Key_Equal, Qt::ControlModifier, 187},   {Qt::Key_Plus, Qt::ShiftModifier, 187},
        {Qt::Key_Question, Qt::ShiftModifier, 191},  {Qt::Key_BraceLeft, Qt::ShiftModifier, 219},
        {Qt::Key_ParenRight, Qt::ShiftModifier, '0'}, {Qt::Key_A, Qt::ShiftModifier, 'A'},
        {Qt::Key_F5, Qt::NoModifier, VK_F1 + 4},     {Qt::Key_Space, Qt::NoModifier, VK_SPACE},
        {Qt::Key_unknown, Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.qt, c.modifiers);
        EXPECT_EQ(virtualKeyOf(event), c.vk) << std::hex << c.qt;
    }
}

TEST(NativeInput, AHeldShiftedDigitReachesTheWindowAsRepeatedDownsOfItsDigitKey) {
    HWND w = shownFrame();
    QWidget* host = hostWidget(w);
    ASSERT_NE(host, nullptr);
    drain();
    log().clear();
    key(host, QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, QStringLiteral("!"));
    // Held: X11 puts a release between the repeats, which is no key-up.
    key(host, QEvent::KeyRelease, Qt::Key_Exclam, Qt::ShiftModifier, QStringLiteral("!"), true);
    // The repeat's press must add a second key-down with the repeat bit set, while the release
    // before it leaves no WM_KEYUP behind.
    key(host, QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, QStringLiteral("!"), true);
    drain();
    const auto downs = log().of(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 2u) << "Qt's \"!\" is a key all the same";
    EXPECT_EQ(downs[0].wParam, WPARAM{'1'});
    EXPECT_NE(downs[1].lParam & KF_REPEAT_BIT, 0);
    EXPECT_TRUE(log().of(WM_KEYUP).empty());
    DestroyWindow(w);
}

// Kept at namespace scope so that the probe, a lambda without captures, can read it.
bool g_serverHolds = false;

// A held key whose repeat Qt did not recognise: X11's release and press of the repeat carry one time.
TEST(NativeInput, APlainReleaseOfAKeyTheServerStillHoldsIsARepeatUnlessThePressComesLater) {
    struct Case {
        const char* what;
        bool serverHolds;
        quint64 pressTime;  // of the press after the release; 0 none
        std::vector<UINT> messages;
        bool lastIsRepeat;
    };
    // The release comes at time 100. A press also stamped 100 belongs to the same repeat, so the
    // release is swallowed; a press at 180 is a new stroke, so the release must appear as a key-up
    // before it.
    const Case cases[] = {
        {"a repeat", true, 100, {WM_KEYDOWN, WM_KEYDOWN}, true},
        {"pressed again after a real release", true, 180, {WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN}, false},
        {"released", false, 0, {WM_KEYDOWN, WM_KEYUP}, false},
    };
    // The probe answers for key code 55 alone, the native scan code that the events below carry.
    setServerKeyProbe([](quint32 code) { return code == 55 && g_serverHolds; });
    HWND w = shownFrame();
    QWidget* host = hostWidget(w);
    ASSERT_NE(host, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drain();
        log().clear();
        g_serverHolds = false;
        // The timestamp has to be set by hand, since it is what tells a repeat from a new press.
        // None of these events is flagged as auto-repeat, so Qt's own flag gives no help.
        const auto at = [&](QEvent::Type type, quint64 time) {
            QKeyEvent event(type, Qt::Key_V, Qt::NoModifier, 55, 'v', 0, QStringLiteral("v"));
            event.setTimestamp(time);
            send(host, std::move(event));
        };
        at(QEvent::KeyPress, 50);
        // The server's answer counts while the release is delivered. It goes back to false right
        // after, so that the final release at 300 finds the key up and is taken as a real one.
        g_serverHolds = c.serverHolds;
        at(QEvent::KeyRelease, 100);
        g_serverHolds = false;
        if (c.pressTime != 0) {
            at(QEvent::KeyPress, c.pressTime);
            at(QEvent::KeyRelease, 300);
        }
        // The second pass takes messages that were posted while the first was handling its own.
        drain();
        drain();
        std::vector<UINT> seen;
        LPARAM last = 0;
        // Downs and ups are kept in their order and other messages, such as WM_CHAR, are passed
        // over. The lParam of the latest key-down is kept because its repeat bit tells the cases
        // apart.
        for (const Call& m : log().calls) {
            if (m.message == WM_KEYDOWN || m.message == WM_KEYUP) {
                seen.push_back(m.message);
                if (m.message == WM_KEYDOWN) {
                    last = m.lParam;
                }
            }
        }
        std::vector<UINT> expected = c.messages;
        // Cases with a second press end in one more release, so the first expects down, down, up
        // and the second down, up, down, up.
        if (c.pressTime != 0) {
            expected.push_back(WM_KEYUP);  // the final release
        }
        EXPECT_EQ(seen, expected);
        EXPECT_EQ((last & KF_REPEAT_BIT) != 0, c.lastIsRepeat);
        // GetKeyState is negative while a key is down. Each case must leave V up, or the next one
        // would start with a held key.
        EXPECT_GE(GetKeyState('V'), 0);
    }
    // The probe outlives this test's scope unless it is taken out, and would then answer for the
    // tests that follow.
    setServerKeyProbe(nullptr);
    DestroyWindow(w);
}

TEST(NativeInput, KeysBecomeQueuedKeyMessagesWithTheirTextAndTheKeyStateFollowsTheMessages) {
    log().clear();
    Scoped frame(shownFrame());
    QWidget* host = hostWidget(frame);
    std::vector<short> stateInHandler;
    // The state is sampled inside the handler because it follows the messages as they are taken,
    // not the Qt events. By the time drain returns, the key-up has been taken as well and A reads
    // as up.
    log().handlers[WM_KEYDOWN] = [&](HWND, WPARAM w, LPARAM) -> LRESULT {
        stateInHandler.push_back(GetKeyState(static_cast<int>(w)));
        return 0;
    };
    key(host, QEvent::KeyPress, Qt::Key_A, {}, "a");
    EXPECT_TRUE(log().of(WM_KEYDOWN).empty()) << "queued, not sent";
    key(host, QEvent::KeyPress, Qt::Key_A, {}, "a", true);
    key(host, QEvent::KeyRelease, Qt::Key_A, {}, "a");
    // With Alt held, the key has to arrive as WM_SYSKEYDOWN and WM_SYSKEYUP, so F adds nothing to
    // the WM_KEYDOWN count below.
    key(host, QEvent::KeyPress, Qt::Key_F, Qt::AltModifier, "f");
    key(host, QEvent::KeyRelease, Qt::Key_F, Qt::AltModifier, "f");
    drain();
    drain();  // the WM_CHARs that TranslateMessage posted
    const auto downs = log().of(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].wParam, WPARAM{'A'});
    EXPECT_EQ(downs[0].lParam & KF_REPEAT_BIT, 0);
    EXPECT_NE(downs[1].lParam & KF_REPEAT_BIT, 0) << "auto-repeat sets bit 30";
    // The low word of lParam is the repeat count. It is 1 because each press gets a message of its
    // own instead of being folded into an earlier one.
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(downs[0].lParam)), 1u);
    ASSERT_EQ(log().of(WM_KEYUP).size(), 1u);
    EXPECT_NE(log().of(WM_KEYUP)[0].lParam & KF_UP_BIT, 0);
    const auto chars = log().of(WM_CHAR);
    ASSERT_EQ(chars.size(), 2u) << "one per key-down, none for the Alt combination";
    EXPECT_EQ(chars[0].wParam, WPARAM{u'a'});
    ASSERT_EQ(log().of(WM_SYSKEYDOWN).size(), 1u);
    EXPECT_EQ(log().of(WM_SYSKEYDOWN)[0].wParam, WPARAM{'F'});
    EXPECT_EQ(log().of(WM_SYSKEYUP).size(), 1u);
    ASSERT_EQ(stateInHandler.size(), 2u);
    EXPECT_LT(stateInHandler[0], 0) << "down while its key-down is handled";
    EXPECT_GE(GetKeyState('A'), 0) << "up once the key-up was taken";
    unsigned char table[256];
    ASSERT_TRUE(GetKeyboardState(table));
    // In the table the high bit of a key's byte means down, the same fact that GetKeyState gives
    // through its sign.
    EXPECT_EQ(table['A'] & 0x80, 0);
}

TEST(NativeInput, MouseMessagesCarryClientPositionsAndKeysAndTheWindowChoosesItsCursor) {
    log().clear();
    Scoped frame(shownFrame());
    QWidget* host = hostWidget(frame);
    // The low word of lParam is the hit-test code. Returning 1 says that the window has chosen its
    // cursor, so the one set here must stay on the host.
    log().handlers[WM_SETCURSOR] = [](HWND, WPARAM, LPARAM l) -> LRESULT {
        EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(l)), HTCLIENT);
        SetCursor(LoadCursorW(nullptr, IDC_CROSS));
        return 1;
    };
    // WM_SETCURSOR is checked before any drain: the cursor must be settled during the Qt event,
    // while the mouse messages wait in the queue.
    mouse(host, QEvent::MouseMove, {30, 40}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(log().of(WM_SETCURSOR).size(), 1u) << "sent at once";
    EXPECT_EQ(host->cursor().shape(), Qt::CrossCursor);
    mouse(host, QEvent::MouseButtonPress, {31, 41}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    mouse(host, QEvent::MouseButtonRelease, {31, 41}, Qt::LeftButton, Qt::NoButton);
    mouse(host, QEvent::MouseButtonDblClick, {31, 41}, Qt::LeftButton, Qt::LeftButton);
    mouse(host, QEvent::MouseButtonPress, {5, 6}, Qt::RightButton, Qt::RightButton);
    // An angle delta of -120 is one wheel notch towards the user. It travels in the high word of
    // wParam, which is why the check below casts that word to a signed 16-bit value before
    // comparing.
    send(host, QWheelEvent(QPointF(10, 10), QPointF(host->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, -120),
                           Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false));
    drain();
    const auto order = log().sequence({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                                       WM_MOUSEWHEEL});
    // One message for each event sent, in the order sent, puts the double click at index 3 after
    // move, down and up.
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order[3].second, WM_LBUTTONDBLCLK) << "the class asks for double clicks";
    const Call down = log().of(WM_LBUTTONDOWN)[0];
    EXPECT_EQ(down.lParam, MAKELPARAM(31, 41));
    // The pressed button counts among the held ones in its own message, so wParam holds MK_LBUTTON
    // as well as MK_SHIFT.
    EXPECT_EQ(down.wParam, MK_LBUTTON | MK_SHIFT);
    const Call wheel = log().of(WM_MOUSEWHEEL)[0];
    EXPECT_EQ(static_cast<std::int16_t>(HIWORD(wheel.wParam)), -120);
    EXPECT_EQ(LOWORD(wheel.wParam), MK_CONTROL);
    const QPoint global = host->mapToGlobal(QPoint(10, 10));
    EXPECT_EQ(GET_X_LPARAM(wheel.lParam), global.x()) << "wheel positions are on the screen";

    // The previous cursor comes back from SetCursor; ids outside the system set give none.
    EXPECT_EQ(SetCursor(LoadCursorW(nullptr, IDC_ARROW)), LoadCursorW(nullptr, IDC_CROSS));
    EXPECT_EQ(LoadCursorW(nullptr, reinterpret_cast<const char16_t*>(std::uintptr_t{77})), nullptr);
}

TEST(NativeInput, TrackingGivesOneLeaveAndOneHoverPerArming) {
    log().clear();
    Scoped frame(shownFrame());
    QWidget* host = hostWidget(frame);
    // The Enter event and the move put the pointer inside the window before tracking is armed;
    // armed outside, the leave would come at once, as the last step shows.
    send(host, QEvent(QEvent::Enter));
    mouse(host, QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::NoButton);
    TRACKMOUSEEVENT track;
    track.dwFlags = TME_LEAVE | TME_HOVER;
    track.hwndTrack = frame;
    track.dwHoverTime = 15;
    ASSERT_TRUE(TrackMouseEvent(&track));
    ASSERT_TRUE(pollUntil([] { return !log().of(WM_MOUSEHOVER).empty(); }));
    // Waiting 40 ms more, over twice the 15 ms hover time, gives a wrongly repeated hover the time
    // to show itself.
    testing_support::runFor(40);
    EXPECT_EQ(log().of(WM_MOUSEHOVER).size(), 1u);
    // The first Leave uses up the arming, so the second must produce no message.
    send(host, QEvent(QEvent::Leave));
    send(host, QEvent(QEvent::Leave));
    drain();
    EXPECT_EQ(log().of(WM_MOUSELEAVE).size(), 1u);

    // Armed while the pointer is outside: the leave comes at once.
    TrackMouseEvent(&track);
    drain();
    EXPECT_EQ(log().of(WM_MOUSELEAVE).size(), 2u);
}

TEST(NativeInput, ScrollBarsShowWhileTheirRangeScrollsAndSendTheRequestCodes) {
    log().clear();
    Scoped frame(shownFrame());
    QWidget* host = hostWidget(frame);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = 99;
    info.nPage = 10;
    info.nPos = 20;
    // The returned value is the position after the call, here 20 as asked. The clamped call near
    // the end gives 90 for a request of 500.
    EXPECT_EQ(SetScrollInfo(frame, SB_VERT, &info, true), 20);
    RECT client;
    GetClientRect(frame, &client);
    EXPECT_LT(client.right, 200) << "the bar takes its width from the client area";
    QScrollBar* bar = nullptr;
    // The search goes by orientation because a host may hold a bar for each direction.
    for (QScrollBar* b : host->findChildren<QScrollBar*>()) {
        if (b->orientation() == Qt::Vertical) {
            bar = b;
        }
    }
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), 20);

    struct Case {
        QAbstractSlider::SliderAction action;
        unsigned request;
    };
    const Case cases[] = {{QAbstractSlider::SliderSingleStepSub, SB_LINEUP}, {QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN},
                          {QAbstractSlider::SliderPageStepSub, SB_PAGEUP},   {QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN},
                          {QAbstractSlider::SliderToMinimum, SB_TOP},        {QAbstractSlider::SliderToMaximum, SB_BOTTOM}};
    // The log is cleared before each action, so exactly two messages are expected: the request,
    // then SB_ENDSCROLL. No handler moves the position yet, so the bar must return to 20 although
    // Qt's action would have moved it.
    for (const Case& c : cases) {
        log().calls.clear();
        bar->triggerAction(c.action);
        const auto scrolls = log().of(WM_VSCROLL);
        ASSERT_EQ(scrolls.size(), 2u) << c.request;
        EXPECT_EQ(LOWORD(scrolls[0].wParam), c.request);
        EXPECT_EQ(LOWORD(scrolls[1].wParam), unsigned(SB_ENDSCROLL));
        EXPECT_EQ(bar->value(), 20) << "the thumb stays where the window put it";
    }
    // A window that follows the request moves the thumb.
    log().handlers[WM_VSCROLL] = [](HWND w, WPARAM wp, LPARAM) -> LRESULT {
        if (LOWORD(wp) == SB_LINEDOWN) {
            // With SIF_POS alone in the mask, the range and page stay as they were. The
            // SB_ENDSCROLL that follows also reaches this handler and changes nothing.
            SCROLLINFO s;
            s.fMask = SIF_POS;
            s.nPos = 21;
            SetScrollInfo(w, SB_VERT, &s, true);
        }
        return 0;
    };
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), 21);

    log().calls.clear();
    // This plays a thumb drag: press, move to 50, release. Tracking messages come first and their
    // number is left open, hence the check for at least three; the last two must be the final
    // position and the end of the scroll.
    bar->setSliderDown(true);
    bar->setSliderPosition(50);
    bar->setSliderDown(false);
    const auto drag = log().of(WM_VSCROLL);
    ASSERT_GE(drag.size(), 3u);
    EXPECT_EQ(LOWORD(drag[0].wParam), unsigned(SB_THUMBTRACK));
    // Thumb requests carry the position in the high word of wParam. GetScrollInfo gives the same
    // value as nTrackPos, apart from the position the window has set.
    EXPECT_EQ(HIWORD(drag[0].wParam), 50u);
    SCROLLINFO read;
    read.fMask = SIF_ALL;
    GetScrollInfo(frame, SB_VERT, &read);
    EXPECT_EQ(read.nTrackPos, 50);
    EXPECT_EQ(LOWORD(drag[drag.size() - 2].wParam), unsigned(SB_THUMBPOSITION));
    EXPECT_EQ(LOWORD(drag.back().wParam), unsigned(SB_ENDSCROLL));

    // Clamping, and an empty range hides the bar again.
    info.nPos = 500;
    EXPECT_EQ(SetScrollInfo(frame, SB_VERT, &info, true), 90);
    // With nothing to scroll the bar goes away and the client area gets back the full width of
    // 200.
    SetScrollRange(frame, SB_VERT, 0, 0, true);
    EXPECT_FALSE(bar->isVisible());
    GetClientRect(frame, &client);
    EXPECT_EQ(client.right, 200);
}

TEST(NativeInput, DroppedLocalFilesArriveInDropOrderOnWindowsThatAcceptThem) {
    log().clear();
    Scoped frame(shownFrame());
    QWidget* host = hostWidget(frame);
    QMimeData data;
    // The web address stands between local files, so the check also shows that dropping it closes
    // the gap and keeps the others in order.
    data.setUrls({QUrl::fromLocalFile("/tmp/b.qsp"), QUrl("https://example.invalid/x.png"),
                  QUrl::fromLocalFile("/tmp/a b.png"), QUrl::fromLocalFile("/tmp/c.tif")});
    // Qt hands a drop only to a drag of its own; the host's event handler gets it straight here.
    const auto drop = [&] {
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        // QWidget declares event() protected while QObject has it public, so the call goes through
        // the base and still reaches the host's override.
        static_cast<QObject*>(host)->event(&event);
        drain();
    };
    drop();
    EXPECT_TRUE(log().of(WM_DROPFILES).empty()) << "the window does not accept files";

    DragAcceptFiles(frame, true);
    drop();
    ASSERT_EQ(log().of(WM_DROPFILES).size(), 1u);
    const auto handle = reinterpret_cast<HDROP>(log().of(WM_DROPFILES)[0].wParam);
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    ASSERT_EQ(DragQueryFileW(handle, 0xFFFFFFFF, nullptr, 0), 3u) << "the web address is no local file";
    const std::u16string expected[] = {u"/tmp/b.qsp", u"/tmp/a b.png", u"/tmp/c.tif"};
    for (UINT i = 0; i < 3; ++i) {
        // A null buffer asks for the length without the terminator, so the buffer needs one more
        // place. The name is cut back to that length afterwards, or the NUL would spoil the
        // comparison.
        const UINT length = DragQueryFileW(handle, i, nullptr, 0);
        std::u16string name(length + 1, u'\0');
        EXPECT_EQ(DragQueryFileW(handle, i, name.data(), length + 1), length);
        name.resize(length);
        EXPECT_EQ(name, expected[i]);
    }
    // Five places hold four characters and the terminator, so "/tmp/b.qsp" is cut to "/tmp" and
    // the count returned is 4.
    char16_t small[5];
    EXPECT_EQ(DragQueryFileW(handle, 0, small, 5), 4u);
    EXPECT_EQ(std::u16string(small), u"/tmp");
    // Three files have the indexes 0 to 2, so 3 is past the end and gives 0.
    EXPECT_EQ(DragQueryFileW(handle, 3, small, 5), 0u);
    DragFinish(handle);
    EXPECT_EQ(DragQueryFileW(handle, 0xFFFFFFFF, nullptr, 0), 0u) << "a finished drop is gone";
}

}  // namespace

namespace {

// The filter is a plain function with no state of its own, so what it saw is kept here. The test
// clears the list before it starts.
std::vector<native::MSG> g_filtered;

// The message is recorded before the decision, so those that are taken count too. Returning true
// takes a message away from its receiver.
bool takeF1(native::MSG& msg) {
    g_filtered.push_back(msg);
    return msg.wParam == native::VK_F1;
}

// Ignoring the key makes Qt offer the same event to the parent widget, which gives the filter a
// second chance to see it. The test relies on that to show that one key press is filtered once.
class KeyCounter final : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        ++presses;
        e->ignore();  // on to the parent, as an unhandled key goes
    }
};

TEST(NativeInput, KeysOfQtsOwnWidgetsPassTheFilterOnceAndWhatItTakesNeverReachesThem) {
    using namespace native;
    // This is a bare Qt widget with no native window around it, so its messages carry a null hwnd.
    // It owns the field and deletes it at the end of the test.
    QWidget tool;
    auto* field = new KeyCounter(&tool);
    g_filtered.clear();
    setQtKeyForwarding(true);
    const MessageFilter previous = setMessageFilter(&takeF1);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &f1);
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(field, &a);
    // The filter and the forwarding are put back before the checks, because a failing ASSERT
    // leaves the test at once and would carry both into later tests.
    setMessageFilter(previous);
    setQtKeyForwarding(false);
    ASSERT_EQ(g_filtered.size(), 2u) << "once each, although the ignored key went on to the parent";
    EXPECT_EQ(g_filtered[0].message, WM_KEYDOWN);
    EXPECT_EQ(g_filtered[0].hwnd, nullptr) << "no host around the widget";
    EXPECT_EQ(g_filtered[1].wParam, WPARAM{'A'});
    EXPECT_EQ(field->presses, 1) << "F1 was taken by the filter";
}

}  // namespace
