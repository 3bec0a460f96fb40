// The window base: which message reaches which operation, scroll requests, visibility, menu helpers,
// the edit-class test and the menu and accelerator resources.
#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "App/Windows/MenuTemplate.h"
#include "App/Windows/Win32Window.h"
#include "App/Windows/WindowMessages.h"

namespace {

using namespace native;
using frame_test::texts;

// Stands in for a real window: the overrides write their name and arguments into one ordered list,
// so a test can compare the whole sequence and notice an extra or missing call. Scroll requests
// keep their structure because their fields are checked one by one.
class RecordingWindow : public TpWin32Window {
public:
    std::vector<std::string> calls;
    // Zero leaves WM_SETCURSOR to the default procedure; the routing test uses 5 to claim the
    // message.
    int cursorAnswer = 0;
    std::vector<TpScrollBarMessage> scrolls;

    int onSetCursor() override {
        calls.push_back("onSetCursor");
        return cursorAnswer;
    }
    // The 7 differs from the 0 expected of an unrouted message, so SendMessage's result alone
    // shows whether this operation ran.
    LRESULT onAppMessage(UINT message, WPARAM, LPARAM) override {
        calls.push_back("onAppMessage " + std::to_string(message));
        return 7;
    }
    void onAppActivate() override { calls.push_back("onAppActivate"); }
    void onAppDeactivate() override { calls.push_back("onAppDeactivate"); }
    void onMouseWheel(LPARAM, WPARAM) override { calls.push_back("onMouseWheel"); }
    void onScrollBar(const TpScrollBarMessage& m) override { scrolls.push_back(m); }
    void onSize(int w, int h) override { calls.push_back("onSize " + std::to_string(w) + " " + std::to_string(h)); }
    // Coordinates are cut to whole numbers to keep the text exact; modifiers and device kind
    // follow them.
    void onDoubleClick(const TpPenEvent& e) override {
        calls.push_back("onDoubleClick " + std::to_string(int(e.x)) + " " + std::to_string(int(e.y)) + " " +
                        std::to_string(e.modifiers) + " " + std::to_string(e.deviceKind));
    }
    void onPenDown(const TpPenEvent& e) override { calls.push_back("onPenDown " + std::to_string(int(e.x))); }
};

// The static makes registration run once per process, since Windows refuses a second registration
// of the same class name. Later callers check the remembered result.
const char16_t* testClass() {
    static const bool registered = TpWin32Window::registerWindowClass(u"qs.test.Win32Window", nullptr, nullptr, 0);
    EXPECT_TRUE(registered);
    return u"qs.test.Win32Window";
}

// Ties a window to the length of one test. The destructor body runs before the member is
// destroyed, so the recorder still exists while DestroyWindow sends its last messages; IsWindow
// skips a handle that no longer names a window.
struct Created {
    RecordingWindow window;
    Created() { EXPECT_TRUE(window.createAt(testClass(), u"t", nullptr, WS_OVERLAPPEDWINDOW, 0, nullptr, 0, 0, 200, 100)); }
    ~Created() {
        if (IsWindow(window.handle())) {
            DestroyWindow(window.handle());
        }
    }
};

TEST(Win32Window, TheProcedureRoutesEachMessageToItsOperationAndNothingElse) {
    Created c;
    HWND h = c.window.handle();
    EXPECT_EQ(TpWin32Window::fromHandle(h), &c.window);
    // A second create on an object that already has a window must fail and leave the first window
    // in place, as the rest of the test goes on using h.
    EXPECT_FALSE(c.window.createAt(testClass(), u"again", nullptr, 0, 0, nullptr, 0, 0, 10, 10)) << "already created";

    c.window.calls.clear();
    // 0x8008 and 0x8011 are the 32776 and 32785 in the expected list. 0x8012 must give 0 and leave
    // no entry, which shows that nearby numbers are not passed on wholesale.
    EXPECT_EQ(SendMessage(h, 0x8008, 0, 0), 7);
    EXPECT_EQ(SendMessage(h, 0x8011, 0, 0), 7);
    EXPECT_EQ(SendMessage(h, 0x8012, 0, 0), 0);
    EXPECT_EQ(c.window.calls, (std::vector<std::string>{"onAppMessage 32776", "onAppMessage 32785"}));

    // The cursor is set only when the operation says so; otherwise the default procedure answers.
    c.window.calls.clear();
    c.window.cursorAnswer = 0;
    const LRESULT byDefault = SendMessage(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), HTCLIENT);
    c.window.cursorAnswer = 5;
    // The operation answers 5 but the sender gets 1: a nonzero answer is turned into "handled",
    // not returned as it is.
    EXPECT_EQ(SendMessage(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), HTCLIENT), 1);
    // Both sends asked the operation, including the one whose zero answer went on to the default
    // procedure.
    EXPECT_EQ(c.window.calls.size(), 2u);
    EXPECT_NE(byDefault, 5);

    // Activation of the application needs the other thread's id; deactivation does not.
    c.window.calls.clear();
    // With a thread id of 0 this activation is dropped, so three messages leave two entries.
    SendMessage(h, WM_ACTIVATEAPP, 1, 0);
    SendMessage(h, WM_ACTIVATEAPP, 1, 42);
    SendMessage(h, WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(c.window.calls, (std::vector<std::string>{"onAppActivate", "onAppDeactivate"}));

    c.window.calls.clear();
    // The size comes from the message, not from the real 200 by 100 window. The double click
    // further down depends on the height of 123 set here.
    SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(321, 123));
    SendMessage(h, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(c.window.calls, (std::vector<std::string>{"onSize 321 123", "onMouseWheel"}));
    EXPECT_EQ(c.window.clientWidth(), 321);

    // Pen input: a double click is measured from the bottom; a press reaches the mouse manager.
    c.window.calls.clear();
    // With the client height at 123, y becomes 123 - 23 = 100. Shift and control together arrive
    // as modifiers 3, and the final 1 is the device kind.
    SendMessage(h, WM_LBUTTONDBLCLK, MK_SHIFT | MK_CONTROL, MAKELPARAM(10, 23));
    EXPECT_EQ(c.window.calls, (std::vector<std::string>{"onDoubleClick 10 100 3 1"}));
    SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 20));
    EXPECT_TRUE(c.window.primaryButtonDown());
    // The button state changes during SendMessage, but the press may be delivered later, so the
    // test polls. The double click already fills one entry, hence more than 1.
    ASSERT_TRUE(window_fixture::pollUntil([&] { return c.window.calls.size() > 1; }));
    EXPECT_EQ(c.window.calls.back(), "onPenDown 12");
    SendMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(12, 20));
    EXPECT_FALSE(c.window.primaryButtonDown());

    // After the object lets go, the window's messages go to the default procedure.
    c.window.detach();
    // Drops the entries left by the pen input, so that an empty list proves the next message did
    // not reach the object.
    c.window.calls.clear();
    SendMessage(h, 0x8008, 0, 0);
    EXPECT_TRUE(c.window.calls.empty());
    EXPECT_EQ(TpWin32Window::fromHandle(h), nullptr);
}

TEST(Win32Window, ScrollRequestsReportKindsAndPositionsAndIgnoreTheRest) {
    Created c;
    HWND h = c.window.handle();
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    info.nMin = 0;
    // With a page of 10 the furthest position is 109 - 10 + 1 = 100, so position 50 is reported as
    // 50 / 100 = 0.5.
    info.nMax = 109;
    info.nPage = 10;
    info.nPos = 50;
    SetScrollInfo(h, SB_VERT, &info, false);
    // Sends the nine requests 0 to 8. The first six, line, page and thumb, are reported as kinds 1
    // to 6, one above the request number.
    for (int request = SB_LINEUP; request <= SB_ENDSCROLL; ++request) {
        SendMessage(h, WM_VSCROLL, MAKEWPARAM(static_cast<unsigned>(request), 0), 0);
    }
    ASSERT_EQ(c.window.scrolls.size(), 6u) << "top, bottom and end of scroll report nothing";
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(c.window.scrolls[k].orientation, 1);
        EXPECT_EQ(c.window.scrolls[k].kind, k + 1);
    }
    EXPECT_FLOAT_EQ(c.window.scrolls[0].position, 0.5f);
    // Index 4 is the thumb position request. Its message carries 0 in the high word, so the 0.5
    // must come from the scroll bar's own state.
    EXPECT_FLOAT_EQ(c.window.scrolls[4].position, 0.5f);

    c.window.scrolls.clear();
    // 100 is the furthest reachable position, so the result is 100 / 100 = 1.0 although nMax is
    // 109.
    info.nPos = 100;
    SetScrollInfo(h, SB_VERT, &info, false);
    SendMessage(h, WM_VSCROLL, SB_PAGEDOWN, 0);
    ASSERT_EQ(c.window.scrolls.size(), 1u);
    EXPECT_FLOAT_EQ(c.window.scrolls[0].position, 1.0f) << "the end of the range";

    c.window.scrolls.clear();
    // Minimum and maximum are equal here, which leaves no span to divide by; the position must
    // still be a plain 0.
    SetScrollRange(h, SB_HORZ, 0, 0, false);
    SendMessage(h, WM_HSCROLL, SB_LINEDOWN, 0);
    ASSERT_EQ(c.window.scrolls.size(), 1u);
    EXPECT_FLOAT_EQ(c.window.scrolls[0].position, 0.0f) << "an empty range reports 0";
}

TEST(Win32Window, VisibilityChangesOnlyForClearRequests) {
    Created c;
    HWND h = c.window.handle();
    ShowWindow(h, SW_SHOW);
    // The middle value and values outside 0 to 1 must leave a shown window as it is.
    for (float v : {0.5f, -0.1f, 1.5f}) {
        c.window.setVisibility(v);
        EXPECT_TRUE(IsWindowVisible(h)) << v;
    }
    c.window.setVisibility(0.2f);
    EXPECT_FALSE(IsWindowVisible(h));
    // The value read back is 0, not the 0.2 requested: visibility ends up either off or on.
    EXPECT_EQ(c.window.visibility(), 0.0f);
    c.window.setVisibility(0.8f);
    EXPECT_TRUE(IsWindowVisible(h));
}

TEST(Win32Window, FullScreenSavesTheWindowedStateOnceAndRestoresIt) {
    Created c;
    HWND h = c.window.handle();
    HMENU bar = CreateMenu();
    SetMenu(h, bar);
    const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
    EXPECT_TRUE(c.window.setFullScreen(true));
    // The repeated request must not save again. By now the menu and caption are gone, and saving
    // that state would make the restore below bring back a bare window.
    EXPECT_TRUE(c.window.setFullScreen(true));
    EXPECT_EQ(GetMenu(h), nullptr);
    EXPECT_EQ(GetWindowLongPtrW(h, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_TRUE(c.window.setFullScreen(false));
    EXPECT_EQ(GetMenu(h), bar);
    EXPECT_EQ(GetWindowLongPtrW(h, GWL_STYLE), style);
    // A window destroys the menu attached to it, so the bar is taken off before the test destroys
    // it itself.
    SetMenu(h, nullptr);
    DestroyMenu(bar);
}

TEST(Win32Window, EditControlsAreKnownByTheirClassName) {
    // The match is case-sensitive, and neither containing EDIT nor ending in it is enough:
    // "omUI.EDIT" passes while "omUI.EDIT.EDIT" does not.
    const std::pair<std::u16string, bool> cases[] = {
        {u"Edit", true},          {u"omUI.EDIT", true},      {u"x.edit", false},  {u"omUI.EDITX", false},
        {u"omUI.EDIT.EDIT", false}, {u"Button", false},      {u"edit", false},    {u"", false},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(TpWin32Window::isEditClassName(name), expected) << QString::fromStdU16String(name).toStdString();
    }
}

TEST(Win32Window, MenuHelpersEditByPositionAndLeaveTheLastItemAlone) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, 0, 1, u"one");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, 0, 2, u"two");
    // Inserting at 1 gives one, sub, separator, two, which is why command 2 is found at position 3
    // below.
    HMENU sub = TpWin32Window::createSubMenu(u"sub", menu, 1);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(TpWin32Window::findSubMenuPosition(menu, sub), 1);
    EXPECT_EQ(TpWin32Window::findSubMenuPosition(menu, nullptr), -1);
    EXPECT_EQ(TpWin32Window::findCommandPosition(menu, 2), 3);
    TpWin32Window::removeItemAfterCommand(menu, 2);
    EXPECT_EQ(GetMenuItemCount(menu), 4) << "nothing follows the last item";
    // The item after command 1 is the submenu, so the separator moves up behind "one".
    TpWin32Window::removeItemAfterCommand(menu, 1);
    EXPECT_EQ(texts(menu), (std::vector<std::string>{"one", "-", "two"}));
    EXPECT_TRUE(TpWin32Window::insertMenuItem(menu, 0, 3, u"three"));
    EXPECT_TRUE(TpWin32Window::insertSeparator(menu, 1));
    EXPECT_EQ(texts(menu), (std::vector<std::string>{"three", "-", "one", "-", "two"}));
    DestroyMenu(menu);
}

TEST(MenuTemplate, TheProgramsResourcesLoadAndMalformedTemplatesAreRefused) {
    HMENU bar = loadMenuResource(1001u);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(texts(bar), (std::vector<std::string>{"&File", "&Edit", "&Image", "&View", "&Action", "&Window",
                                                     "&Prototype", "&Help", "&Debug"}));
    DestroyMenu(bar);
    HACCEL table = loadAcceleratorResource(u"idr_pindle_menu_accel");
    ASSERT_NE(table, nullptr) << "names match in any case";
    ACCEL entries[2];
    ASSERT_EQ(CopyAcceleratorTableW(table, entries, 2), 2);
    EXPECT_EQ(entries[0].key, VK_F1);
    EXPECT_EQ(entries[0].cmd, 33016);
    EXPECT_EQ(entries[1].key, VK_BACK);
    EXPECT_EQ(entries[1].cmd, 33013);
    DestroyAcceleratorTable(table);

    // In order: empty text, an item without an id, an id above the 16-bit limit of 65535, an
    // unknown element, an unclosed popup and a wrong root.
    for (const char* bad : {"", "<menu><item text=\"x\"/></menu>", "<menu><item id=\"70000\" text=\"x\"/></menu>",
                            "<menu><popup text=\"a\"><bogus/></popup></menu>", "<menu><popup text=\"a\">",
                            "<other/>"}) {
        EXPECT_EQ(menuFromTemplate(bad, std::strlen(bad)), nullptr) << bad;
    }
    // An empty table, a key that is not a number, and a virt of 300, too large for the byte that
    // holds it in ACCEL.
    for (const char* bad : {"<accelerators/>", "<accelerators><accel key=\"x\" virt=\"1\" cmd=\"2\"/></accelerators>",
                            "<accelerators><accel key=\"1\" virt=\"300\" cmd=\"2\"/></accelerators>"}) {
        EXPECT_EQ(acceleratorsFromTemplate(bad, std::strlen(bad)), nullptr) << bad;
    }
    EXPECT_EQ(loadMenuResource(u"no such menu"), nullptr);
}

}  // namespace
