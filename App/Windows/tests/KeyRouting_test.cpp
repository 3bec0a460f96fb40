// Key routing: which key messages the hotkey handler and the accelerators get, with the input-capture
// modes, the repeat bit, blocked shortcuts, pending holds, edit-control focus and Alt held alone.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "UI/Dialogs/Framework/Win32Dialog.h"
#include "UI/Qt/DockableObject.h"
#include "UI/Qt/QtWindow.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"
#include "App/Windows/WindowMessages.h"
#include "native/Input.h"
#include "native/MessageBox.h"
#include "native/Monitors.h"

namespace {

using namespace native;
using namespace frame_test;

// Tests hand messages straight to the event filter through route() and read two results: the
// return value, true when the filter consumed the message, and the journal, where the hotkeys note
// the calls they get. The bindings made in SetUp hold for a test unless it changes them itself.
class KeyRouting : public FrameFixture {
protected:
    // The frame has to exist before a test calls route(), which addresses its messages to the
    // frame's handle.
    void SetUp() override {
        FrameFixture::SetUp();
        makeFrame();
        // The map goes from Qt key code to command id. A letter has the same number as virtual key
        // and as Qt key, so 'A' (65) serves both here and as the argument of route().
        hotkeys.bindings['A'] = 600;
        hotkeys.bindings['['] = 2070;   // a brush-size step: may repeat
        hotkeys.bindings[Qt::Key_Space] = 502;  // a hold command
        hotkeys.bindings[Qt::Key_Left] = 700;
        hotkeys.bindings[Qt::Key_Escape] = 9003;
        hotkeys.bindings[Qt::Key_Delete] = 534;
        // With Alt bound, pressing it alone leaves a hold pending.
        hotkeys.bindings[Qt::Key_Alt] = 2040;
    }
    // The capture mode is set through a static function and would outlast the test. Resetting it
    // here also covers a test that an ASSERT ended early.
    void TearDown() override {
        TpWinEventFilter::setInputCaptureMode(TpWinEventFilter::kCaptureNone);
        FrameFixture::TearDown();
    }
    // The default lParam of 1 is a repeat count of one with the repeat and key-up bits clear, that
    // is, a first press. The filter is called directly, so its verdict is the return value and no
    // queue has to be drained.
    bool route(UINT message, UINT vk, LPARAM lParam = 1) {
        MSG m{frame->handle(), message, vk, lParam, 0};
        return filter.nativeEventFilter(m);
    }
};

// Each row runs one message and states both results, which are independent: the auto-repeat of 'A'
// is consumed yet journals nothing, so it neither runs the command again nor goes on as an
// ordinary key.
TEST_F(KeyRouting, KeysReachTheHotkeyHandlerByTheRulesOfTheirCommand) {
    struct Case {
        const char* what;
        UINT message;
        UINT vk;
        LPARAM lParam;
        // In the rows 0 stands for no capture, 1 for full capture and 2 for slider capture.
        int capture;
        bool blocked, pendingHold;
        bool consumed;
        std::vector<std::string> journal;
    };
    // The journal names the key and not the command. to_string takes the character as an int, so
    // 'A' gives "trigger 65" and '[' gives "trigger 91", although the bound commands are 600 and
    // 2070.
    const std::string a = std::to_string('A'), bracket = std::to_string('['), space = std::to_string(Qt::Key_Space),
                      left = std::to_string(Qt::Key_Left), esc = std::to_string(Qt::Key_Escape),
                      del = std::to_string(Qt::Key_Delete);
    // The two auto-repeat rows differ only in their key: VK_OEM_4 is looked up as '[' and leads to
    // 2070, which may repeat, while 'A' leads to 600, which may not.
    const Case cases[] = {
        {"bound key", WM_KEYDOWN, 'A', 1, 0, false, false, true, {"trigger " + a}},
        {"unbound key", WM_KEYDOWN, 'B', 1, 0, false, false, false, {}},
        {"auto-repeat of a single-shot command", WM_KEYDOWN, 'A', 1 | KF_REPEAT_BIT, 0, false, false, true, {}},
        {"auto-repeat of a brush-size step", WM_KEYDOWN, VK_OEM_4, 1 | KF_REPEAT_BIT, 0, false, false, true,
         {"trigger " + bracket}},
        {"hold command", WM_KEYDOWN, VK_SPACE, 1, 0, false, false, true, {"holdBegin " + space}},
        {"key up without a hold", WM_KEYUP, 'A', 1, 0, false, false, false, {}},
        {"blocked shortcuts", WM_KEYDOWN, 'A', 1, 0, true, false, false, {}},
        {"escape while blocked", WM_KEYDOWN, VK_ESCAPE, 1, 0, true, false, true, {"trigger " + esc}},
        {"a pending hold ends first", WM_KEYDOWN, 'A', 1, 0, false, true, true, {"endPendingHold " + a}},
        {"delete goes to the hotkeys", WM_KEYDOWN, VK_DELETE, 1, 0, false, false, true, {"trigger " + del}},
        {"slider capture: arrows stay with the slider", WM_KEYDOWN, VK_LEFT, 1, 2, false, false, false, {}},
        {"slider capture: letters still work", WM_KEYDOWN, 'A', 1, 2, false, false, true, {"trigger " + a}},
        {"full capture: no key", WM_KEYDOWN, 'A', 1, 1, false, false, false, {}},
        {"no capture: arrows work", WM_KEYDOWN, VK_LEFT, 1, 0, false, false, true, {"trigger " + left}},
    };
    // Every row sets all three conditions and starts with an empty journal, so its result does not
    // depend on the row before. EXPECT lets the remaining rows run after a mismatch, and the row's
    // name tells which one it was.
    for (const Case& c : cases) {
        journal.lines.clear();
        TpWinEventFilter::setInputCaptureMode(c.capture);
        hotkeys.blocked = c.blocked;
        hotkeys.pendingHold = c.pendingHold;
        EXPECT_EQ(route(c.message, c.vk, c.lParam), c.consumed) << c.what;
        EXPECT_EQ(journal.lines, c.journal) << c.what;
    }
}

// The keys used are bound in SetUp and would be consumed with the frame alone, so a refusal here
// comes from the window on top. Each window has its own block and is gone before the next part
// starts.
TEST_F(KeyRouting, KeysUnderAModalBoxOrAPopupNeverReachTheHotkeys) {
    {
        QMessageBox box;
        box.setModal(true);
        box.show();
        // Without an active modal widget the refusals below would not be about modality, so the
        // test stops here in that case.
        ASSERT_NE(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(route(WM_KEYDOWN, 'A'));
        EXPECT_FALSE(route(WM_KEYDOWN, VK_DELETE));
    }
    {
        QWidget popup(nullptr, Qt::Popup);
        popup.show();
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        EXPECT_FALSE(route(WM_KEYDOWN, 'A'));
        EXPECT_FALSE(route(WM_KEYDOWN, VK_SPACE));
        popup.close();
    }
    // One entry is expected although no key is held: the release is called whenever the box blocks
    // the frame. The popup adds none, and neither do the four refused keys.
    EXPECT_EQ(journal.lines, std::vector<std::string>{"releaseHeldKey"}) << "only the box's blocking of the frame";
    EXPECT_TRUE(route(WM_KEYDOWN, 'A')) << "with both gone the key is the hotkeys' again";
}

TEST_F(KeyRouting, AHeldCommandEndsWithItsKeyUp) {
    EXPECT_TRUE(route(WM_KEYDOWN, VK_SPACE));
    // A real key-up carries the previous-state bit along with the up bit, so the message has both.
    // The set repeat bit must not make the release pass for an auto-repeat, or the hold would stay
    // on.
    EXPECT_TRUE(route(WM_KEYUP, VK_SPACE, 1 | KF_UP_BIT | KF_REPEAT_BIT));
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"holdBegin " + std::to_string(Qt::Key_Space),
                                                       "holdEnd " + std::to_string(Qt::Key_Space)}));
}

// A modal dialog takes the keyboard, so the held key's release goes to it and never to the routing: the
// hold ends as the dialog blocks the frame. A modeless window over the frame leaves the hold alone.
TEST_F(KeyRouting, AModalDialogOverTheFrameEndsTheHeldKeyAndAModelessWindowDoesNot) {
    const std::string space = std::to_string(Qt::Key_Space);
    EXPECT_TRUE(route(WM_KEYDOWN, VK_SPACE));
    QWidget tool(nullptr, Qt::Tool);
    tool.show();
    tool.activateWindow();
    // Activation may arrive only after some event processing, so the test waits for it; checking
    // the hold at once could pass before the tool window had become active.
    EXPECT_TRUE(testing_support::runUntil([&] { return QApplication::activeWindow() == &tool; }));
    EXPECT_TRUE(hotkeys.isHoldActive(Qt::Key_Space)) << "a tool window took the hold";

    QDialog dialog;
    bool answered = false;
    // exec() returns only once the dialog is closed, so the checks run from a zero timer inside
    // its loop. By then the dialog already blocks the frame.
    QTimer::singleShot(0, &dialog, [&] {
        answered = true;
        EXPECT_FALSE(hotkeys.isHoldActive(Qt::Key_Space)) << "held under the modal dialog";
        // The key's release goes to the dialog, as the keyboard would deliver it. The journal
        // below has no "holdEnd", which shows that the hold was ended by the blocking and not by
        // this event.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &release);
        dialog.reject();
    });
    dialog.exec();
    // The checks in the timer count only if it fired, hence the flag.
    EXPECT_TRUE(answered) << "the dialog ran until it was answered";
    EXPECT_FALSE(hotkeys.isHoldActive(Qt::Key_Space));
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"holdBegin " + space, "releaseHeldKey"}));
}

// The wheel goes on to the window under full capture as well as without it, so the capture modes
// hold back keys but not scrolling.
TEST_F(KeyRouting, TheWheelAndAccessibilityQueriesFollowTheirOwnRules) {
    // The wheel delta travels in the high word of wParam; 120 is one notch forward.
    MSG wheel{frame->handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0, 0};
    TpWinEventFilter::setInputCaptureMode(TpWinEventFilter::kCaptureFull);
    EXPECT_FALSE(filter.nativeEventFilter(wheel));
    TpWinEventFilter::setInputCaptureMode(TpWinEventFilter::kCaptureNone);
    EXPECT_FALSE(filter.nativeEventFilter(wheel));
    MSG query{frame->handle(), TpWindowMessage::kGetObject, 0, 0, 0};
    EXPECT_TRUE(filter.nativeEventFilter(query)) << "accessibility queries are consumed";
}

// Alt is watched in two steps: its key-down only marks a hold as pending, and the expiry decides
// whether it becomes one. Both ways out are taken here, another key in between and Alt released in
// time, and neither leaves a "holdBegin" in the journal.
TEST_F(KeyRouting, ATapOfAltDoesNothingAndAnotherKeyCancelsItsHold) {
    EXPECT_FALSE(route(WM_SYSKEYDOWN, VK_MENU)) << "Alt alone goes on to the system";
    EXPECT_TRUE(filter.isAltHoldPending());
    EXPECT_TRUE(route(WM_SYSKEYDOWN, 'A'));
    EXPECT_FALSE(filter.isAltHoldPending()) << "Alt followed by another key is no hold";
    EXPECT_FALSE(route(WM_SYSKEYDOWN, VK_MENU));
    // The expiry is called by hand, so the test need not wait out the hold time.
    filter.altHoldExpired();  // Alt is up again by now: a tap
    EXPECT_FALSE(filter.isAltHoldPending());
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"trigger " + std::to_string('A')}));
}

TEST_F(KeyRouting, SystemAltCombinationsAreLeftToTheSystem) {
    QWidget* host = hostWidget(frame->handle());
    // Alt bound alone would start its hold once Alt has been down for the hold time, which a loaded
    // machine can take between the key-down and the key-up below; this case is about the combinations.
    hotkeys.bindings.erase(Qt::Key_Alt);
    // A combination is stored under the key code with the modifier bits or-ed in. Binding both
    // combinations shows that they are left to the system even when a command is there to take
    // them.
    hotkeys.bindings[int(Qt::Key_Tab) | int(Qt::AltModifier)] = 600;
    hotkeys.bindings[int(Qt::Key_F4) | int(Qt::AltModifier)] = 600;
    // route() only fills in a message, so Alt is pressed through a real key event on the host
    // widget. GetKeyState then reports it as down, which shows as a negative value because the
    // high bit is set.
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(host, &altDown);
    window_fixture::drain();
    ASSERT_LT(GetKeyState(VK_MENU), 0);
    EXPECT_FALSE(route(WM_SYSKEYDOWN, VK_TAB));
    // The function keys are numbered in a row, so VK_F1 + 3 is F4.
    EXPECT_FALSE(route(WM_SYSKEYDOWN, VK_F1 + 3));
    // The release undoes the press above, so that Alt does not stay down for whatever runs next.
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(host, &altUp);
    window_fixture::drain();
    EXPECT_TRUE(journal.lines.empty());
}

// A window procedure that throws takes the same road: caught where the platform layer called it, then the
// crash prompt; the caller of the send gets 0.
TEST_F(KeyRouting, AThrowingWindowProcedureTakesTheCrashPath) {
    // The prompt is a lambda without captures and can reach the journal only through a static. The
    // pointer is assigned on its own line because a static's initialiser runs once, while each run
    // of the test has its own journal.
    static Journal* prompts;
    prompts = &journal;
    TpWinEventFilter::setCrashPrompt([] { prompts->note("crash prompt"); });
    WNDCLASSEXW c;
    // Only the one private message throws. The messages sent while the window is created and
    // destroyed take the default path, so the child can be made before the test provokes the
    // exception.
    c.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_APP + 40) {
            throw std::runtime_error("broken paint");
        }
        return DefWindowProcW(window, message, wParam, lParam);
    };
    c.lpszClassName = u"qs.test.throwingchild";
    RegisterClassExW(&c);
    HWND child = CreateWindowExW(0, u"qs.test.throwingchild", u"", WS_CHILD, 0, 0, 10, 10, frame->handle(), nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(SendMessage(child, WM_APP + 40, 0, 0), 0);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"crash prompt"}));
    DestroyWindow(child);
    // The prompt set above writes through a pointer to this test's journal, so it must not stay
    // installed after the test.
    TpWinEventFilter::setCrashPrompt(nullptr);
}

TEST_F(KeyRouting, WithAnEditControlFocusedBackspaceAndDeleteStayWithIt) {
    WNDCLASSEXW c;
    c.lpfnWndProc = &DefWindowProcW;
    // The class name makes this plain window count as an edit control; its procedure is only the
    // default one. The ASSERT on focusedEditControl() below confirms that it was recognised.
    c.lpszClassName = u"omUI.EDIT";
    RegisterClassExW(&c);
    HWND edit = CreateWindowExW(0, u"omUI.EDIT", u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, frame->handle(), nullptr,
                                nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    ASSERT_EQ(TpWin32Window::focusedEditControl(), edit);
    EXPECT_FALSE(route(WM_KEYDOWN, VK_DELETE));
    EXPECT_FALSE(route(WM_KEYDOWN, VK_BACK));
    EXPECT_FALSE(route(WM_KEYDOWN, 'A')) << "typing is the control's";
    // Elsewhere the auto-repeat of 'A' is swallowed. Here it must pass, so that a letter held down
    // keeps typing.
    EXPECT_FALSE(route(WM_KEYDOWN, 'A', 1 | KF_REPEAT_BIT));
    EXPECT_TRUE(journal.lines.empty());
    DestroyWindow(edit);
}

TEST_F(KeyRouting, AnExceptionWhileRoutingOffersToSaveAndLetsTheMessageGoOn) {
    static Journal* prompts;
    prompts = &journal;
    TpWinEventFilter::setCrashPrompt([] { prompts->note("crash prompt"); });
    // Only trigger() is replaced, and it throws before anything is journaled. The copied bindings
    // are needed too: without one for 'A' the key would be refused before trigger() was reached.
    struct Throwing : FakeHotkeys {
        using FakeHotkeys::FakeHotkeys;
        void trigger(int) override { throw std::runtime_error("broken command"); }
    } throwing(journal);
    throwing.bindings = hotkeys.bindings;
    TpHotkeyRouting::install(&throwing);
    // A bound 'A' is normally consumed; after the exception the filter answers false and the
    // window still gets the key.
    EXPECT_FALSE(route(WM_KEYDOWN, 'A'));
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"crash prompt"}));

    // The program's own prompt: the product's message, then Save As through the controller.
    TpWinEventFilter::setCrashPrompt(nullptr);
    static std::string shown;
    shown.clear();
    // The answerer stands in for the user: it keeps the title and text and presses the first
    // button. value(0) yields null for a box without buttons, where an index would be out of
    // range.
    setMessageBoxAnswerer([](QMessageBox& box) -> QAbstractButton* {
        shown = (box.windowTitle() + "|" + box.text()).toStdString();
        return box.buttons().value(0);
    });
    journal.lines.clear();
    EXPECT_FALSE(route(WM_KEYDOWN, 'A'));
    setMessageBoxAnswerer(nullptr);
    EXPECT_EQ(shown, "Quillstead Pro|Quillstead Pro has experienced a problem and must close.\nPlease save your work.");
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"saveDocumentAs"}));
    // The throwing handler is a local object, so the fixture's own is put back before it goes out
    // of scope.
    TpHotkeyRouting::install(&hotkeys);
}

TEST_F(KeyRouting, AWindowThatLostItsOwnerGetsItBackWhenShown) {
    window_fixture::Scoped tool(window_fixture::createTop(100, 100, WS_POPUP, frame->handle()));
    // The filter learns the owner from the creation data that WM_CREATE carries in lParam.
    CREATESTRUCTW create;
    create.hwndParent = frame->handle();
    MSG created{tool, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create), 0};
    filter.nativeEventFilter(created);
    EXPECT_EQ(filter.recordedOwner(tool), frame->handle());
    // Clearing the owner does not touch the filter's record, which is what the show message below
    // restores it from.
    SetWindowLongPtrW(tool, GWLP_HWNDPARENT, 0);
    MSG shown{tool, WM_SHOWWINDOW, 1, 0, 0};
    filter.nativeEventFilter(shown);
    EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtrW(tool, GWLP_HWNDPARENT)), frame->handle());
    // The record goes with the window, so no owner is remembered for a handle that no longer has
    // one.
    MSG destroyed{tool, WM_DESTROY, 0, 0, 0};
    filter.nativeEventFilter(destroyed);
    EXPECT_EQ(filter.recordedOwner(tool), nullptr);
}

TEST_F(KeyRouting, AShownModelessDialogTakesItsNavigationKeys) {
    // The dialog notes the command ids it gets; returning 1 reports them as handled. Return
    // arrives as 1 and Escape as 2, the usual OK and Cancel ids.
    struct Dialog : TpWin32Dialog {
        std::vector<int> commands;
        native::INT_PTR onCommand(int, int id) override {
            commands.push_back(id);
            return 1;
        }
    } dialog;
    ASSERT_TRUE(dialog.createModeless(101, frame->handle()));
    ShowWindow(dialog.windowHandle(), SW_SHOW);
    MSG enter{dialog.windowHandle(), WM_KEYDOWN, VK_RETURN, 1, 0};
    EXPECT_TRUE(filter.nativeEventFilter(enter));
    window_fixture::drain();
    EXPECT_EQ(dialog.commands, (std::vector<int>{1})) << "Return is the dialog's OK";
    // Keys typed into the dialog are its own before any hotkey: Escape is its cancel, a bound letter goes
    // on to its focused control.
    journal.lines.clear();
    // Escape is also bound in SetUp, to 9003, so the empty journal further down shows that the
    // dialog came first.
    MSG escape{dialog.windowHandle(), WM_KEYDOWN, VK_ESCAPE, 1, 0};
    EXPECT_TRUE(filter.nativeEventFilter(escape));
    window_fixture::drain();
    EXPECT_EQ(dialog.commands, (std::vector<int>{1, 2})) << "Escape is the dialog's cancel";
    MSG letter{dialog.windowHandle(), WM_KEYDOWN, 'A', 1, 0};
    EXPECT_FALSE(filter.nativeEventFilter(letter)) << "the control takes its key";
    EXPECT_TRUE(journal.lines.empty()) << "a hotkey ran for a key typed into the dialog";
    // Outside the dialog the same keys are the hotkeys'.
    EXPECT_TRUE(route(WM_KEYDOWN, 'A'));
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"trigger " + std::to_string('A')}));
    ShowWindow(dialog.windowHandle(), SW_HIDE);
    // The message is the one consumed above; only the dialog's visibility has changed.
    EXPECT_FALSE(filter.nativeEventFilter(enter)) << "a hidden dialog takes nothing";
    DestroyWindow(dialog.windowHandle());
}

TEST(KeyMapping, VirtualKeysBecomeQtKeysWithTheirFallbacks) {
    // Letters and digits keep their number and the punctuation keys become their character. Zero
    // means no Qt key: 256 lies beyond the one-byte virtual keys, and 0xFF is inside the range but
    // has no mapping.
    const std::pair<UINT, int> cases[] = {
        {'A', 'A'},       {'0', '0'},      {VK_OEM_1, ';'},   {VK_OEM_PLUS, '+'}, {VK_OEM_COMMA, ','},
        {VK_OEM_MINUS, '-'}, {VK_OEM_PERIOD, '.'}, {VK_OEM_2, '/'}, {VK_OEM_3, '`'}, {VK_OEM_4, '['},
        {VK_OEM_5, '\\'}, {VK_OEM_6, ']'}, {VK_OEM_7, '\''}, {VK_F1, Qt::Key_F1}, {VK_DELETE, Qt::Key_Delete},
        {256, 0},         {0xFF, 0},
    };
    for (const auto& [vk, key] : cases) {
        EXPECT_EQ(TpWinEventFilter::virtualKeyToQtKey(vk), key) << vk;
    }
    for (int id : {2070, 2071, 2080, 2081, 2110, 2111, 2115, 2120, 2121, 2155, 2158, 9005, 9008}) {
        EXPECT_TRUE(TpWinEventFilter::commandAllowsRepeat(id)) << id;
    }
    // Several of these ids sit right beside allowed ones, such as 2069 before 2070 and 2159 after
    // 2158, so a range that is off by one is noticed.
    for (int id : {2069, 2154, 2159, 9004, 9009, 534, 502}) {
        EXPECT_FALSE(TpWinEventFilter::commandAllowsRepeat(id)) << id;
    }
}

}  // namespace

namespace {

// Notes the scale-factor events a widget receives, in order of arrival.
struct ScaleEventLog : QObject {
    std::vector<std::string> order;
    // Returning false lets the event go on to its widget, so logging does not change what is being
    // tested.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == TpQScaleFactorChangedEvent::eventType()) {
            order.push_back(watched->objectName().toStdString());
        }
        return false;
    }
};

// A Qt tool window as the program's derive from the base.
struct ScaledToolWindow : TpQWindow {
    QRect savedGeometry() override { return QRect(10, 10, 120, 90); }
    void saveGeometry() override {}
    QRect defaultGeometry() override { return QRect(10, 10, 120, 90); }
    void resetSavedGeometry() override {}
};

TEST_F(KeyRouting, ADisplayScaleChangeReachesEveryWidgetOfTheWindowDepthFirst) {
    QWidget* host = hostWidget(frame->handle());
    ASSERT_NE(host, nullptr);
    host->setObjectName("host");
    // The tree is host, with panel (holding field) and bar beneath it. Depth first gives host,
    // panel, field, bar; a level-by-level walk would reach bar before field, so this shape tells
    // the two apart.
    auto* panel = new QWidget(host);
    panel->setObjectName("panel");
    auto* field = new QWidget(panel);
    field->setObjectName("field");
    auto* bar = new QWidget(host);
    bar->setObjectName("bar");
    ScaleEventLog log;
    for (QWidget* w : {host, panel, field, bar}) {
        w->installEventFilter(&log);
    }
    ScaledToolWindow toolWindow;
    toolWindow.open();
    QSignalSpy rescaled(&toolWindow, &TpQWindow::scaleFactorChanged);
    // 144 dpi is one and a half times the usual 96. The tool window has its new factor at once,
    // but its updates stay off until the event loop has delivered the event.
    setDisplayDpiOverride(144);
    EXPECT_FALSE(toolWindow.updatesEnabled()) << "a tool window waits for its event with updates off";
    EXPECT_FLOAT_EQ(toolWindow.proxy()->scaleFactor(), static_cast<float>(toolWindow.devicePixelRatioF()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(toolWindow.updatesEnabled());
    EXPECT_EQ(rescaled.count(), 1);
    // Zero lifts the override, which is a second change: the signal count goes to 2 and the log
    // holds the four names twice.
    setDisplayDpiOverride(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(rescaled.count(), 2);
    const std::vector<std::string> once{"host", "panel", "field", "bar"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(log.order, twice) << "the native layer's change and the change back";

    // A window that is no widget's host only goes on to its procedure.
    log.order.clear();
    MSG orphan{nullptr, WM_DPICHANGED, MAKEWPARAM(96, 96), 0, 0};
    EXPECT_FALSE(filter.nativeEventFilter(orphan));
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.order.empty());
    for (QWidget* w : {host, panel, field, bar}) {
        w->removeEventFilter(&log);
    }
    // Deleting panel takes field with it, as its child.
    delete panel;
    delete bar;
}

}  // namespace

namespace {

// Unlike the owner test above, no message is built by hand: showing and hiding real Qt windows is
// enough for the filter to record the parent and give it back.
TEST_F(KeyRouting, AQtWindowThatLostItsTransientParentGetsItBackWhenShown) {
    QWidget frameWidget;
    frameWidget.resize(200, 100);
    frameWidget.show();
    QWidget tool(&frameWidget, Qt::Tool);
    tool.resize(50, 50);
    tool.show();
    // The QWindow exists only once the widget has a native window, so this comes after show().
    QWindow* toolWindow = tool.windowHandle();
    ASSERT_NE(toolWindow, nullptr);
    ASSERT_EQ(toolWindow->transientParent(), frameWidget.windowHandle());
    EXPECT_EQ(filter.recordedTransientParent(toolWindow), frameWidget.windowHandle());

    // The parent is given back on showing, so the window has to be hidden before the link is cut
    // and shown again after.
    tool.hide();
    toolWindow->setTransientParent(nullptr);
    tool.show();
    EXPECT_EQ(toolWindow->transientParent(), frameWidget.windowHandle()) << "given back when shown";

    // A window made without one is left without one.
    QWidget loose;
    loose.show();
    EXPECT_EQ(loose.windowHandle()->transientParent(), nullptr);
    EXPECT_EQ(filter.recordedTransientParent(loose.windowHandle()), nullptr);
    loose.hide();
    loose.show();
    EXPECT_EQ(loose.windowHandle()->transientParent(), nullptr);

    // destroy() frees the native surface and leaves the QWindow object alive, so its pointer can
    // still be asked for.
    toolWindow->destroy();
    EXPECT_EQ(filter.recordedTransientParent(toolWindow), nullptr) << "forgotten with its surface";
}

}  // namespace
