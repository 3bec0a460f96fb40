// The dialog base: registry, dispatch, modal nesting, items, tooltips.
#include <QHelpEvent>

#include <cstdlib>
#include <string>

#include "DialogFixture.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "native/Monitors.h"

namespace {

using namespace dialog_fixture;

// A dialog on the loop parameters template that counts what reaches it.
class Probe : public TpWin32Dialog {
public:
    INT_PTR onInitDialog() override {
        ++inits;
        // Taken at set-up time, so a test can tell whether the run had already joined the modal
        // stack when the dialog was initialised.
        modalCallsAtInit = Hooks::modalCalls.size();
        return 1;
    }
    INT_PTR onTimer(UINT_PTR id) override {
        timers.push_back(id);
        return 1;
    }
    // Records the kind and supplies no brush. The kind is the message's offset from
    // WM_CTLCOLORMSGBOX, as the expected values in MessagesReachTheirOperations show.
    HBRUSH onCtlColor(DeviceContext*, HWND, int kind) override {
        colorKinds.push_back(kind);
        return nullptr;
    }
    INT_PTR onCommand(int code, int id) override {
        commands.emplace_back(code, id);
        // The button's id becomes the result of the run, which is why the modal tests expect
        // runModal to return IDOK after a click. Other commands are only recorded.
        if (id == IDOK || id == IDCANCEL) {
            EndDialog(windowHandle(), id);
        }
        return 1;
    }
    int inits = 0;
    std::size_t modalCallsAtInit = 0;
    std::vector<UINT_PTR> timers;
    std::vector<int> colorKinds;
    std::vector<std::pair<int, int>> commands;
};

constexpr int kTemplate = 101;  // the loop parameters dialog: an edit, a trackbar, two buttons
constexpr int kTrackbar = 1000, kEdit = 1001;

TEST_F(DialogTest, ModelessDialogIsRegisteredUntilItsWindowGoes) {
    Probe probe;
    ASSERT_TRUE(probe.createModeless(kTemplate, owner.frame));
    // Kept in a local because the probe's own handle is null once the window is destroyed, and the
    // lookups below still need the old value.
    const HWND window = probe.windowHandle();
    EXPECT_EQ(probe.inits, 1);
    EXPECT_EQ(TpWin32Dialog::fromHandle(window), &probe);
    EXPECT_EQ(TpWin32Dialog::modelessDialogWindows(), std::vector<HWND>{window});
    // The key routing offers keys to the active ones only.
    SendMessage(window, WM_ACTIVATE, WA_ACTIVE, 0);
    // An assertion rather than an expectation, since the next line indexes the first entry.
    ASSERT_EQ(TpWin32Dialog::modelessDialogs().size(), 1u);
    EXPECT_TRUE(TpWin32Dialog::modelessDialogs()[0].active);
    SendMessage(window, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(TpWin32Dialog::modelessDialogs()[0].active);
    EXPECT_FALSE(probe.createModeless(kTemplate, owner.frame));  // it has a window
    EXPECT_EQ(probe.parentWindow(), owner.frame);

    Probe child;
    // A child dialog needs a parent window, so a null one is refused.
    EXPECT_FALSE(child.createChild(nullptr, kTemplate));
    // Destroying the window directly, without going through the dialog object, must still clear
    // the object's handle and both registry lookups.
    DestroyWindow(window);
    EXPECT_EQ(probe.windowHandle(), nullptr);
    EXPECT_EQ(TpWin32Dialog::fromHandle(window), nullptr);
    EXPECT_TRUE(TpWin32Dialog::modelessDialogWindows().empty());
    EXPECT_FALSE(Probe().createModeless(4242, owner.frame));  // no such template
    // A modal run that cannot start reports -1, which no button id used here can be mistaken for.
    EXPECT_EQ(Probe().runModal(4242, owner.frame), -1);
}

TEST_F(DialogTest, NestedModalRunsDisableTheOtherWindowsOnce) {
    Probe modeless;
    ASSERT_TRUE(modeless.createModeless(kTemplate, owner.frame));
    Probe outer, inner;
    bool disabledInInner = false;
    std::vector<bool> callsInInner;
    // The first step stays inside the inner run until that run ends; the last one closes the outer
    // dialog through its OK button.
    script({[&](HWND) {
                // A second modal run from inside the first: nothing more is disabled, and its end
                // enables nothing.
                QTimer::singleShot(10, [&] {
                    // Queued before runModal, because that call does not return until the inner
                    // dialog ends. The timer fires inside the inner run's message loop, the one
                    // moment when both runs are active.
                    disabledInInner = !IsWindowEnabled(modeless.windowHandle());
                    EndDialog(inner.windowHandle(), IDOK);
                });
                EXPECT_EQ(inner.runModal(kTemplate, outer.windowHandle()), IDOK);
                // Copied while the outer run is still going. It should hold just the outer run's
                // disabling call, as the inner run adds none at its start or its end.
                callsInInner = Hooks::toolWindowCalls;
                EXPECT_FALSE(IsWindowEnabled(modeless.windowHandle()));
            },
            [&](HWND dialog) { click(dialog, IDOK); }},
           [&] { return outer.windowHandle(); });
    EXPECT_EQ(outer.runModal(kTemplate, owner.frame), IDOK);
    EXPECT_TRUE(disabledInInner);
    EXPECT_EQ(callsInInner, std::vector<bool>{false});
    EXPECT_TRUE(IsWindowEnabled(modeless.windowHandle()));
    // One disabling and one enabling call for both runs together, the second made as the outer run
    // ends.
    EXPECT_EQ(Hooks::toolWindowCalls, (std::vector<bool>{false, true}));
    // An enable with nothing disabled still enables everything.
    EnableWindow(modeless.windowHandle(), false);
    TpWin32Dialog::disableAllWindows(false);
    EXPECT_TRUE(IsWindowEnabled(modeless.windowHandle()));
    DestroyWindow(modeless.windowHandle());
}

TEST_F(DialogTest, ModalRunsJoinThePanesModalStackBeforeTheirSetUp) {
    Probe outer, inner;
    HWND outerWindow = nullptr, innerWindow = nullptr;
    script({[&](HWND dialog) {
                // Both handles are saved while the dialogs are open, for the comparison with the
                // recorded calls after the runs are over.
                outerWindow = dialog;
                QTimer::singleShot(10, [&] {
                    innerWindow = inner.windowHandle();
                    EndDialog(inner.windowHandle(), IDOK);
                });
                EXPECT_EQ(inner.runModal(kTemplate, outer.windowHandle()), IDOK);
            },
            [&](HWND dialog) { click(dialog, IDOK); }},
           [&] { return outer.windowHandle(); });
    EXPECT_EQ(outer.runModal(kTemplate, owner.frame), IDOK);
    ASSERT_NE(innerWindow, nullptr);
    using Calls = std::vector<std::pair<bool, HWND>>;
    // Entries pair true for joining and false for leaving with the window. They nest: the inner
    // dialog leaves before the outer one.
    EXPECT_EQ(Hooks::modalCalls,
              (Calls{{true, outerWindow}, {true, innerWindow}, {false, innerWindow}, {false, outerWindow}}));
    // Each count includes the dialog's own joining: the outer one sees 1 call at its set-up, the
    // inner one 2, the outer's and its own. Joining after the set-up would give 0 and 1.
    EXPECT_EQ(outer.modalCallsAtInit, 1u);
    EXPECT_EQ(inner.modalCallsAtInit, 2u);
    // Modeless dialogs stay off the stack; a run without a template never joins it.
    Probe modeless;
    ASSERT_TRUE(modeless.createModeless(kTemplate, owner.frame));
    DestroyWindow(modeless.windowHandle());
    EXPECT_EQ(Probe().runModal(4242, owner.frame), -1);
    // Still the four calls of the two nested runs, so neither the modeless dialog nor the failed
    // run added one.
    EXPECT_EQ(Hooks::modalCalls.size(), 4u);
}

TEST_F(DialogTest, MessagesReachTheirOperations) {
    Probe probe;
    ASSERT_TRUE(probe.createModeless(kTemplate, owner.frame));
    const HWND window = probe.windowHandle();
    // A timer with a procedure of its own is not the dialog's.
    SendMessage(window, WM_TIMER, 7, 1234);
    // With no procedure in lParam the timer belongs to the dialog, so only id 8 is recorded and 7
    // is not.
    SendMessage(window, WM_TIMER, 8, 0);
    EXPECT_EQ(probe.timers, std::vector<UINT_PTR>{8});
    EXPECT_EQ(SendMessage(window, WM_CTLCOLORMSGBOX, 0, 0), 0);
    SendMessage(window, WM_CTLCOLOREDIT, 0, 0);
    SendMessage(window, WM_CTLCOLORSTATIC, 0, 0);
    // WM_CTLCOLOREDIT is 1 above WM_CTLCOLORMSGBOX and WM_CTLCOLORSTATIC is 6 above it. The
    // message box colour message itself would be kind 0, and its absence shows that it never
    // reaches onCtlColor.
    EXPECT_EQ(probe.colorKinds, (std::vector<int>{1, 6}));
    // The user's Escape reaches onCommand as IDCANCEL.
    QTest::keyClick(edit(window, kEdit), Qt::Key_Escape);
    QTest::qWait(5);
    MSG msg;
    // No modal loop runs for a modeless dialog here, so the test takes the queued messages out and
    // delivers them itself.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        deliverMessage(msg);
    }
    EXPECT_EQ(probe.commands, (std::vector<std::pair<int, int>>{{0, IDCANCEL}}));
    DestroyWindow(window);
}

TEST_F(DialogTest, NumbersInItemsFollowTheUsersLocale) {
    // The user's locale has a decimal comma.
    const std::string previous = std::getenv("LC_ALL") != nullptr ? std::getenv("LC_ALL") : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    Probe probe;
    ASSERT_TRUE(probe.createModeless(kTemplate, owner.frame));
    struct Case {
        const char16_t* text;
        bool read;
        float value;
    };
    // Text after a number is ignored, so "-2,25x" reads as -2.25. Empty text and text without a
    // leading number fail.
    for (const Case& c : {Case{u"1,5", true, 1.5f}, Case{u"", false, 0.0f}, Case{u"abc", false, 0.0f},
                          Case{u"-2,25x", true, -2.25f}}) {
        probe.setItemText(kEdit, c.text);
        // A start value that no case expects, which proves that a failed read writes 0 instead of
        // leaving the variable alone.
        float value = 99.0f;
        EXPECT_EQ(probe.getItemFloat(kEdit, &value), c.read);
        EXPECT_FLOAT_EQ(value, c.value);
    }
    probe.setItemFloat(kEdit, 2.5f, 2);
    // Two decimals are asked for, so 2.5 is padded to "2,50", with the locale's comma.
    EXPECT_EQ(text(probe.windowHandle(), kEdit), u"2,50");
    DestroyWindow(probe.windowHandle());
    setenv("LC_ALL", previous.c_str(), 1);
}

TEST_F(DialogTest, EvenTrackbarTicks) {
    Probe probe;
    ASSERT_TRUE(probe.createModeless(kTemplate, owner.frame));
    const HWND bar = probe.getItem(kTrackbar);
    probe.setTrackbarRange(kTrackbar, 0, 100);
    probe.setEvenTrackbarTicks(kTrackbar, 2);
    // The count includes the ticks at both ends of the range, so two ticks are just the ends.
    EXPECT_EQ(SendMessage(bar, TBM_GETNUMTICS, 0, 0), 2);
    probe.setEvenTrackbarTicks(kTrackbar, 5);
    ASSERT_EQ(SendMessage(bar, TBM_GETNUMTICS, 0, 0), 5);
    // Five ticks over 0 to 100 lie 100 / 4 = 25 apart. TBM_GETTIC does not index the two end
    // ticks, so index 0 is the tick at 25 and index 2 the one at 75.
    EXPECT_EQ(SendMessage(bar, TBM_GETTIC, 0, 0), 25);
    EXPECT_EQ(SendMessage(bar, TBM_GETTIC, 1, 0), 50);
    EXPECT_EQ(SendMessage(bar, TBM_GETTIC, 2, 0), 75);
    int min = 0, max = 0;
    probe.trackbarRange(kTrackbar, &min, &max);
    EXPECT_EQ(max, 100);
    DestroyWindow(probe.windowHandle());
}

TEST_F(DialogTest, TitleBarOnScreen) {
    Probe probe;
    ASSERT_TRUE(probe.createModeless(kTemplate, nullptr));
    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(probe.windowHandle(), MONITOR_DEFAULTTOPRIMARY), &info));
    const RECT inside{info.rcWork.left + 10, info.rcWork.top + 10, info.rcWork.left + 300,
                      info.rcWork.top + 200};
    // Differs from the first rectangle in its vertical position only: its top edge, where the
    // title bar is, lies 5 pixels above the work area, though most of it is still inside.
    const RECT above{inside.left, info.rcWork.top - 5, inside.right, info.rcWork.top + 190};
    EXPECT_TRUE(probe.isTitleBarOnScreen(&inside));
    EXPECT_FALSE(probe.isTitleBarOnScreen(&above));
    ASSERT_TRUE(probe.sizeClientAndCentre(200, 100));
    RECT client, window;
    GetClientRect(probe.windowHandle(), &client);
    GetWindowRect(probe.windowHandle(), &window);
    // The size asked for is that of the client area; the window rectangle also includes the frame
    // and title bar.
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 100);
    // Centred in the work area by the window's full width. With a work area from 0 to 1920 and a
    // window 216 wide, left is (1920 - 216) / 2 = 852.
    EXPECT_EQ(window.left, (info.rcWork.left + info.rcWork.right - (window.right - window.left)) >> 1);
    DestroyWindow(probe.windowHandle());
}

TEST_F(DialogTest, ItemToolTipAndBalloonTip) {
    Probe probe;
    ASSERT_TRUE(probe.createModeless(kTemplate, owner.frame));
    ShowWindow(probe.windowHandle(), SW_SHOW);
    EXPECT_FALSE(probe.setItemToolTip(4242, u"missing"));
    ASSERT_TRUE(probe.setItemToolTip(kEdit, u"How often"));
    QWidget* field = controlWidget(probe.getItem(kEdit));
    // Sent straight to the field, so the test need not wait for the pointer to rest there.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), field->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(field, &help);
    EXPECT_EQ(shownToolTipText(probe.toolTipWindow()), u"How often");
    EXPECT_TRUE(probe.setItemToolTip(kEdit, u""));
    // Setting empty text removes the tool rather than keeping one with nothing to show.
    EXPECT_EQ(SendMessage(probe.toolTipWindow(), TTM_GETTOOLCOUNT, 0, 0), 0);

    EXPECT_TRUE(TpWin32Dialog::showBalloonTip(probe.windowHandle(), kEdit, u"Title", nullptr, 7));
    // The title and text are joined by a line break, which stays even when the text is null.
    EXPECT_EQ(balloonTipText(probe.getItem(kEdit)), u"Title\n");
    EXPECT_TRUE(TpWin32Dialog::hideBalloonTip(probe.windowHandle(), kEdit));
    EXPECT_EQ(balloonTipText(probe.getItem(kEdit)), u"");
    // The same call that works for the edit is refused for a trackbar.
    EXPECT_FALSE(TpWin32Dialog::showBalloonTip(probe.windowHandle(), kTrackbar, u"T", u"x", 1));
    DestroyWindow(probe.toolTipWindow());
    DestroyWindow(probe.windowHandle());
}

TEST_F(DialogTest, DpiScaling) {
    setDisplayDpiOverride(144);
    // 144 / 96 is a scale of 1.5, so 200 becomes 300.
    EXPECT_EQ(scaleByWindowDpi(200, owner.frame), 300);
    setDisplayDpiOverride(120);
    QWidget plain;
    plain.resize(50, 50);
    EXPECT_EQ(scaleByWidgetDpi(14, &plain), 18);  // 17.5 rounds up
    // Halves round away from zero: -17.5 gives -18, mirroring the positive case.
    EXPECT_EQ(scaleByWidgetDpi(-14, &plain), -18);
    EXPECT_FLOAT_EQ(dpiScaleForWidget(hostWidget(owner.frame)), 1.25f);
    // Put back so that the 120 set above does not carry over into later tests.
    setDisplayDpiOverride(0);
}

TEST(ScreenHelpers, NearestScreenAndFlips) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect g = screen->geometry();
    EXPECT_EQ(screenNearestPoint(g.left() + g.width() - 1, g.top()), screen);
    // A point outside the screen still gets a screen, the nearest one, not null.
    EXPECT_EQ(screenNearestPoint(g.left() + g.width() + 100, g.top() - 50), screen);
    int x = 5, y = 0;
    pointToScreen(x, y);
    // Flipping a point maps row 0 to the last row, height - 1.
    EXPECT_EQ(y, g.height() - 1);
    const QRect bottomUp(10, 0, 20, 30);
    // A rectangle flips by its edges, so there is no - 1 here: the new top is height - 0 - 30.
    EXPECT_EQ(rectToScreen(bottomUp), QRect(10, g.height() - 30, 20, 30));
    EXPECT_EQ(rectFromScreen(rectToScreen(bottomUp)), bottomUp);
}

}  // namespace
