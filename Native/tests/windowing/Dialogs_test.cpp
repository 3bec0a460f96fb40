// Dialogs from templates: creation order, the controls' notifications, items, modal runs, tooltips.
#include <QComboBox>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Native/dialog/Controls.h"
#include "WindowFixture.h"
#include "native/Dialogs.h"

namespace {

using namespace native;
using window_fixture::drain;
using window_fixture::Scoped;

// Shared by most dialog tests. The style has no "visible" word, so a dialog made from it stays
// hidden until ShowWindow. Ids 1 and 2 are IDOK and IDCANCEL; 10 is the edit that takes digits
// only and 11 the free one; the "group" on 13 starts the radio group that 14 belongs to. The class
// names vary in case on purpose of the lookup, which ReadsDialogAndControls checks.
const char kTemplate[] = R"(<dialog caption="Test" width="200" height="120" style="popup caption sysmenu">
  <control id="1" class="button" text="OK" x="90" y="100" width="50" height="14" style="defpushbutton tabstop"/>
  <control id="2" class="Button" text="Cancel" x="145" y="100" width="50" height="14"/>
  <control id="10" class="edit" x="5" y="5" width="60" height="12" style="border tabstop number"/>
  <control id="11" class="edit" x="5" y="20" width="60" height="12" style="border"/>
  <control id="12" class="button" text="Box" x="5" y="35" width="60" height="10" style="autocheckbox"/>
  <control id="13" class="button" text="A" x="5" y="48" width="40" height="10" style="autoradiobutton group"/>
  <control id="14" class="button" text="B" x="50" y="48" width="40" height="10" style="autoradiobutton"/>
  <control id="15" class="msctls_trackbar32" x="5" y="62" width="100" height="20" style="top tabstop"/>
  <control id="16" class="combobox" x="110" y="5" width="80" height="60" style="dropdownlist"/>
  <control id="17" class="button" x="110" y="25" width="40" height="20" style="ownerdraw"/>
  <control id="18" class="static" text="Label" x="110" y="50" width="40" height="8" style="right"/>
  <control id="19" class="msctls_progress32" x="110" y="62" width="80" height="8"/>
</dialog>)";

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failure the
// test goes on with whatever the template holds.
DialogTemplate parsed(const std::string& text) {
    DialogTemplate t;
    EXPECT_TRUE(parseDialogTemplate(text.data(), text.size(), &t)) << text;
    return t;
}

// A click where the user clicks a check or radio button: on its box.
void clickBox(HWND dialog, int id) {
    QWidget* button = controlWidget(GetDlgItem(dialog, id));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// The test's dialog procedure: records every message, answers through the handlers.
struct Recorder {
    std::vector<window_fixture::Call> calls;
    std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> handler;
    // Returns copies in order of arrival, so the result stays valid when further messages are
    // recorded or calls is cleared.
    std::vector<window_fixture::Call> of(UINT message) const {
        std::vector<window_fixture::Call> out;
        for (const auto& c : calls) {
            if (c.message == message) {
                out.push_back(c);
            }
        }
        return out;
    }
    // The (id, code) pairs of WM_COMMAND in order.
    std::vector<std::pair<unsigned, unsigned>> commands() const {
        // WM_COMMAND packs the control id in the low word of wParam and the notification code in
        // the high word; the control's handle in lParam is left out.
        std::vector<std::pair<unsigned, unsigned>> out;
        for (const auto& c : of(WM_COMMAND)) {
            out.emplace_back(LOWORD(c.wParam), HIWORD(c.wParam));
        }
        return out;
    }
};

// A dialog procedure is a plain function without a context argument, so it finds the current
// test's recorder here. Null outside a test.
Recorder* g_recorder = nullptr;

INT_PTR CALLBACK_recording(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_recorder == nullptr) {
        return 0;
    }
    // Recorded before the handler runs, so messages that the handler itself causes follow the one
    // that led to them. Without a handler the answer is 0, meaning that the message was not
    // handled.
    g_recorder->calls.push_back({dialog, message, wParam, lParam});
    return g_recorder->handler ? g_recorder->handler(dialog, message, wParam, lParam) : 0;
}

// Connects the recorder for the length of one test. The pointer has to be cleared last in
// TearDown, since both the drain and the deferred deletions may still send messages, and it has to
// be cleared at all because the recorder dies with the fixture.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { g_recorder = &recorder; }
    void TearDown() override {
        drain();
        // Hosts of destroyed windows go with the deferred deletions no event loop runs here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_recorder = nullptr;
    }
    // The template is a local that ends with this call, so the dialog can't depend on it
    // afterwards. The 77 is the creation value that the WM_INITDIALOG test looks for.
    HWND modeless(HWND parent = nullptr) {
        const DialogTemplate t = parsed(kTemplate);
        return CreateDialogIndirectParamW(nullptr, &t, parent, CALLBACK_recording, 77);
    }
    Recorder recorder;
};

TEST(DialogTemplateTest, ReadsDialogAndControls) {
    const DialogTemplate t = parsed(kTemplate);
    EXPECT_EQ(t.caption, u"Test");
    EXPECT_EQ(t.cx, 200);
    // The template names no font, so this face and the size of 8 are the parser's defaults.
    EXPECT_EQ(t.fontFace, u"MS Shell Dlg");
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.style, WS_POPUP | WS_CAPTION | WS_SYSMENU);
    // Items keep the order of the text. From index 2 on the id is the index plus 8: items[8] is
    // the combo box 16 and items[10] the label 18.
    ASSERT_EQ(t.items.size(), 12u);
    // Written "button" in the template: known class names come out in their usual spelling.
    EXPECT_EQ(t.items[0].className, u"Button");
    // An exact comparison: the parser adds no style bits beyond the words given, so WS_CHILD or
    // WS_VISIBLE would make this fail.
    EXPECT_EQ(t.items[0].style, BS_DEFPUSHBUTTON | WS_TABSTOP);
    EXPECT_EQ(t.items[2].className, u"Edit");
    EXPECT_EQ(t.items[2].style, WS_BORDER | WS_TABSTOP | ES_NUMBER);
    EXPECT_EQ(t.items[8].className, u"ComboBox");
    EXPECT_EQ(t.items[10].style, SS_RIGHT);
}

TEST(DialogTemplateTest, RejectsMalformedTemplates) {
    // Each text breaks a rule of the format: a missing, negative or too large size, an unknown
    // style word or one of another class, a missing class, a foreign element or a wrong root. The
    // id 70000 is above 65535 and would not fit the low word of WM_COMMAND. A document type with
    // an entity is refused as well.
    const char* const bad[] = {
        "",
        "<dialog width=\"10\"/>",  // no height
        "<dialog width=\"10\" height=\"-1\"/>",
        "<dialog width=\"10\" height=\"5000\"/>",
        "<dialog width=\"10\" height=\"10\" style=\"popup wobbly\"/>",  // unknown word
        "<dialog width=\"10\" height=\"10\"><control id=\"1\" class=\"edit\" x=\"0\" y=\"0\" width=\"1\" "
        "height=\"1\" style=\"defpushbutton\"/></dialog>",  // a button's word on an edit
        "<dialog width=\"10\" height=\"10\"><control id=\"70000\" class=\"edit\" x=\"0\" y=\"0\" width=\"1\" "
        "height=\"1\"/></dialog>",
        "<dialog width=\"10\" height=\"10\"><control id=\"1\" x=\"0\" y=\"0\" width=\"1\" "
        "height=\"1\"/></dialog>",
        "<dialog width=\"10\" height=\"10\"><menu/></dialog>",
        "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e \"x\">]><dialog width=\"1\" height=\"1\" "
        "caption=\"&e;\"/>",
        "<dialog width=\"10\" height=\"10\">",  // not closed
        "<control id=\"1\" class=\"edit\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>",
    };
    for (const char* text : bad) {
        DialogTemplate t;
        // A marker value: a rejected template must leave the caller's object as it was, not half
        // filled.
        t.caption = u"untouched";
        EXPECT_FALSE(parseDialogTemplate(text, std::strlen(text), &t)) << text;
        EXPECT_EQ(t.caption, u"untouched");
    }
}

TEST_F(DialogTest, InitDialogArrivesBeforeTheDialogShowsWithTheCreationValue) {
    // Starts as true, so the check below also fails if WM_INITDIALOG never came.
    bool visibleAtInit = true;
    HWND editAtInit = nullptr;
    recorder.handler = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message == WM_INITDIALOG) {
            visibleAtInit = IsWindowVisible(dialog);
            // The controls must exist by the time of WM_INITDIALOG, because a dialog procedure
            // fills them there.
            editAtInit = GetDlgItem(dialog, 10);
            return 1;
        }
        return 0;
    };
    Scoped dialog(modeless());
    ASSERT_NE(dialog.get(), nullptr);
    const auto inits = recorder.of(WM_INITDIALOG);
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(inits[0].lParam, 77);
    // wParam names the control that is to get the focus, here the OK button, the first item with a
    // tab stop.
    EXPECT_EQ(reinterpret_cast<HWND>(inits[0].wParam), GetDlgItem(dialog, 1));  // the first tab stop
    EXPECT_FALSE(visibleAtInit);
    EXPECT_NE(editAtInit, nullptr);
    EXPECT_TRUE(isDialogWindow(dialog));
    EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dialog, 15)), 15);
    EXPECT_EQ(GetDlgItem(dialog, 99), nullptr);
    // Dialog units follow the font: 4 horizontal units are one average character.
    RECT r{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(dialog, &r));
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_NEAR(client.right, 200 * r.right / 4, 50);
    EXPECT_NEAR(client.bottom, 120 * r.bottom / 8, 15);
}

TEST_F(DialogTest, ControlsReportWhatTheUserDoes) {
    Scoped dialog(modeless());
    ShowWindow(dialog, SW_SHOW);
    // Drops the messages of creating and showing the dialog, so that only the user's actions are
    // compared.
    recorder.calls.clear();

    QTest::mouseClick(controlAs<QPushButton>(GetDlgItem(dialog, 2)), Qt::LeftButton);
    auto* edit = controlAs<QLineEdit>(GetDlgItem(dialog, 11));
    QTest::keyClicks(edit, "ab");
    clickBox(dialog, 12);
    // Typing "ab" reports a change for each character, hence two EN_CHANGE. The click on Cancel is
    // only reported; the dialog stays open because no handler ends it.
    const std::vector<std::pair<unsigned, unsigned>> expected{
        {2, BN_CLICKED}, {11, EN_CHANGE}, {11, EN_CHANGE}, {12, BN_CLICKED}};
    EXPECT_EQ(recorder.commands(), expected);
    char16_t text[16];
    EXPECT_EQ(GetDlgItemTextW(dialog, 11, text, 16), 2u);
    EXPECT_EQ(std::u16string(text), u"ab");
    EXPECT_EQ(IsDlgButtonChecked(dialog, 12), BST_CHECKED);

    // A number field takes digits only; the program's text is reported as a change too.
    QTest::keyClicks(controlAs<QLineEdit>(GetDlgItem(dialog, 10)), "4x2");
    bool ok = false;
    EXPECT_EQ(GetDlgItemInt(dialog, 10, &ok, true), 42u);
    EXPECT_TRUE(ok);
    recorder.calls.clear();
    EXPECT_TRUE(SetDlgItemTextW(dialog, 11, u"set"));
    // Setting three characters in one call counts as one change, unlike typing them.
    EXPECT_EQ(recorder.commands(), (std::vector<std::pair<unsigned, unsigned>>{{11, EN_CHANGE}}));
    EXPECT_EQ(edit->text(), QStringLiteral("set"));

    // Automatic radio buttons clear the others of their group.
    CheckRadioButton(dialog, 13, 14, 13);
    clickBox(dialog, 14);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 13), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 14), BST_CHECKED);

    // The list reports the user's choice, not the program's.
    SendDlgItemMessageW(dialog, 16, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"one"));
    SendDlgItemMessageW(dialog, 16, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"two"));
    SendDlgItemMessageW(dialog, 16, CB_SETCURSEL, 0, 0);
    recorder.calls.clear();
    // Moves the selection from 0 to 1, which must be reported exactly once.
    QTest::keyClick(controlAs<QComboBox>(GetDlgItem(dialog, 16)), Qt::Key_Down);
    EXPECT_EQ(recorder.commands(), (std::vector<std::pair<unsigned, unsigned>>{{16, CBN_SELCHANGE}}));
    EXPECT_EQ(SendDlgItemMessageW(dialog, 16, CB_GETCURSEL, 0, 0), 1);
    // Only indexes 0 and 1 exist, so 5 is refused with CB_ERR.
    EXPECT_EQ(SendDlgItemMessageW(dialog, 16, CB_SETCURSEL, 5, 0), CB_ERR);
}

// Numbers are read from control 11, since the digits-only edit 10 is not meant for texts such as
// "12abc".
TEST_F(DialogTest, ItemNumbers) {
    Scoped dialog(modeless());
    struct Case {
        const char16_t* text;
        bool isSigned;
        bool ok;
        UINT value;
    };
    // Leading blanks are skipped but trailing letters are an error. The limits depend on the sign:
    // 2147483648 is one above the largest signed int and fails, while 4294967295 still fits as
    // unsigned and 4294967296 does not. A failed reading gives 0, which only the flag tells apart
    // from a real zero.
    const Case cases[] = {
        {u"12", true, true, 12},         {u"  -7", true, true, static_cast<UINT>(-7)},
        {u"-7", false, false, 0},        {u"", true, false, 0},
        {u"12abc", true, false, 0},      {u"4294967295", false, true, 4294967295u},
        {u"2147483648", true, false, 0}, {u"4294967296", false, false, 0},
    };
    for (const Case& c : cases) {
        SetDlgItemTextW(dialog, 11, c.text);
        // Starts as the opposite of the expected flag, so a call that forgets to write it is
        // caught.
        bool ok = !c.ok;
        EXPECT_EQ(GetDlgItemInt(dialog, 11, &ok, c.isSigned), c.value)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(ok, c.ok);
    }
    // The value travels as 4294967261; the signed flag makes it appear as -35.
    SetDlgItemInt(dialog, 11, static_cast<UINT>(-35), true);
    char16_t text[16];
    GetDlgItemTextW(dialog, 11, text, 16);
    EXPECT_EQ(std::u16string(text), u"-35");
}

TEST_F(DialogTest, TrackbarTellsTheUsersMovesOnly) {
    Scoped dialog(modeless());
    ShowWindow(dialog, SW_SHOW);
    const HWND bar = GetDlgItem(dialog, 15);
    // The range is packed into lParam with the minimum in the low word and the maximum in the high
    // word; the 1 in wParam asks for a redraw.
    SendMessage(bar, TBM_SETRANGE, 1, MAKELPARAM(0, 100));
    SendMessage(bar, TBM_SETPOS, 1, 40);
    // Given out of order and including both ends, to check that ticks are sorted and that 0 and
    // 100 are not counted twice.
    for (int tick : {75, 25, 50, 0, 100}) {
        SendMessage(bar, TBM_SETTIC, 0, tick);
    }
    EXPECT_EQ(SendMessage(bar, TBM_GETNUMTICS, 0, 0), 5);  // three set, and the two ends
    // Tick indexes are sorted and leave out the ends: 0 is 25, 1 is 50 and 2 is 75.
    EXPECT_EQ(SendMessage(bar, TBM_GETTIC, 0, 0), 25);
    EXPECT_EQ(SendMessage(bar, TBM_GETTIC, 2, 0), 75);
    EXPECT_EQ(recorder.of(WM_HSCROLL).size(), 0u);

    QTest::keyClick(controlAs<QSlider>(bar), Qt::Key_Right);
    const auto scrolls = recorder.of(WM_HSCROLL);
    // One key press gives two messages: the step, with the new position 41 in the high word, then
    // the end of the tracking. A program that acts only on TB_ENDTRACK relies on the second.
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(LOWORD(scrolls[0].wParam), TB_LINEDOWN);
    EXPECT_EQ(HIWORD(scrolls[0].wParam), 41u);
    EXPECT_EQ(reinterpret_cast<HWND>(scrolls[0].lParam), bar);
    EXPECT_EQ(LOWORD(scrolls[1].wParam), TB_ENDTRACK);
    EXPECT_EQ(SendMessage(bar, TBM_GETPOS, 0, 0), 41);
    SendMessage(bar, TBM_CLEARTICS, 1, 0);
    // Clearing removes the ticks that were set; the two at the ends remain.
    EXPECT_EQ(SendMessage(bar, TBM_GETNUMTICS, 0, 0), 2);
}

TEST_F(DialogTest, NotifyAnswersThroughTheMessageResult) {
    recorder.handler = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message == WM_NOTIFY) {
            // For most messages a dialog procedure's return value only says whether it handled
            // them; the real result is stored in DWLP_MSGRESULT. So SendMessage must give 1234
            // here, not the 1 returned below.
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1234);
            return 1;
        }
        if (message == WM_CTLCOLORSTATIC) {
            return 99;  // answered directly
        }
        return 0;
    };
    Scoped dialog(modeless());
    NMHDR header;
    EXPECT_EQ(SendMessage(dialog, WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&header)), 1234);
    EXPECT_EQ(SendMessage(dialog, WM_CTLCOLORSTATIC, 0, 0), 99);
}

TEST_F(DialogTest, OwnerDrawnButtonsAreDrawnByTheDialog) {
    RECT drawn{};
    bool hadDC = false;
    recorder.handler = [&](HWND, UINT message, WPARAM, LPARAM lParam) -> INT_PTR {
        if (message == WM_DRAWITEM) {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            // Copied out, because the structure behind lParam is only good while the message is
            // being handled.
            drawn = item->rcItem;
            hadDC = item->hDC != nullptr;
            return 1;
        }
        return 0;
    };
    Scoped dialog(modeless());
    ShowWindow(dialog, SW_SHOW);
    const HWND button = GetDlgItem(dialog, 17);
    QWidget* drawnWidget = controlWidget(button);
    ASSERT_NE(drawnWidget, nullptr);
    // Paints the widget into a pixmap at once, so WM_DRAWITEM arrives before the next line without
    // waiting for an event loop.
    drawnWidget->grab();
    const auto draws = recorder.of(WM_DRAWITEM);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].wParam, 17u);
    EXPECT_TRUE(hadDC);
    RECT client;
    GetClientRect(button, &client);
    // The rectangle is in the button's own coordinates and covers its whole client area.
    EXPECT_EQ(drawn.right, client.right);
    EXPECT_EQ(drawn.bottom, client.bottom);
}

TEST_F(DialogTest, ModalRunDisablesTheOwnerUntilEndDialog) {
    Scoped owner(window_fixture::createTop());
    ShowWindow(owner, SW_SHOW);
    // Starts as true, so the test fails if the timer below never looked at the owner.
    bool ownerEnabledDuringRun = true;
    recorder.handler = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
            EndDialog(dialog, 5);
            return 1;
        }
        return 0;
    };
    // Queued before the blocking call and run inside its modal loop. The dialog is looked up by
    // its caption because its handle is not returned to this code.
    QTimer::singleShot(0, [&] {
        const HWND dialog = FindWindowW(kDialogClass, u"Test");
        ownerEnabledDuringRun = IsWindowEnabled(owner);
        QTest::mouseClick(controlAs<QPushButton>(GetDlgItem(dialog, IDOK)), Qt::LeftButton);
    });
    const DialogTemplate t = parsed(kTemplate);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &t, owner, CALLBACK_recording, 0), 5);
    EXPECT_FALSE(ownerEnabledDuringRun);
    // The owner must be usable again once the run is over, or the program would be left without an
    // enabled window.
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(FindWindowW(kDialogClass, u"Test"), nullptr);
    // A template that can't be found gives -1, which a caller can tell from the value passed to
    // EndDialog.
    EXPECT_EQ(DialogBoxParamW(nullptr, u"no such dialog", owner, CALLBACK_recording, 0), -1);
}

TEST_F(DialogTest, EscapeAndTheCloseBoxSendCancelReturnTheDefaultButton) {
    recorder.handler = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) &&
            HIWORD(wParam) == BN_CLICKED) {
            // Two distinct results show which button was taken: 10 for OK and 20 for Cancel.
            EndDialog(dialog, LOWORD(wParam) == IDOK ? 10 : 20);
            return 1;
        }
        return 0;
    };
    const DialogTemplate t = parsed(kTemplate);
    // The keys go to an edit control, not to a button, so the dialog itself has to turn Escape
    // into IDCANCEL and Return into the default button, IDOK. The third user closes the host
    // widget, as the close box does.
    const std::vector<std::pair<std::function<void(HWND)>, INT_PTR>> users{
        {[](HWND d) { QTest::keyClick(controlAs<QLineEdit>(GetDlgItem(d, 11)), Qt::Key_Escape); }, 20},
        {[](HWND d) { QTest::keyClick(controlAs<QLineEdit>(GetDlgItem(d, 11)), Qt::Key_Return); }, 10},
        {[](HWND d) { hostWidget(d)->close(); }, 20},
    };
    for (const auto& [act, result] : users) {
        // The init capture gives the lambda a reference to the structured binding, which C++17
        // does not let it capture by name. The reference holds because the modal call returns
        // within the same pass of the loop.
        QTimer::singleShot(0, [&act = act] { act(FindWindowW(kDialogClass, u"Test")); });
        EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &t, nullptr, CALLBACK_recording, 0), result);
    }
}

TEST_F(DialogTest, WmQuitEndsTheModalRunAndReachesTheLoopOutside) {
    QTimer::singleShot(0, [] { PostQuitMessage(3); });
    const DialogTemplate t = parsed(kTemplate);
    // Nobody called EndDialog, so the result is 0. The modal loop must not swallow WM_QUIT, or the
    // program's outer loop would never end.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &t, nullptr, CALLBACK_recording, 0), 0);
    MSG msg;
    // Also takes the message out of the queue, where it would otherwise end a loop in a later
    // test.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(DialogTest, ChildDialogLiesInsideItsParent) {
    Scoped parent(modeless());
    const DialogTemplate t = parsed(R"(<dialog width="50" height="30" style="child visible">
        <control id="3" class="edit" x="1" y="1" width="20" height="10"/></dialog>)");
    const HWND child = CreateDialogIndirectParamW(nullptr, &t, parent, CALLBACK_recording, 0);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), parent.get());
    EXPECT_TRUE(IsChild(parent, child));
    // Control 3 is found through the child dialog but not through the parent: GetDlgItem looks at
    // direct children, not deeper.
    EXPECT_NE(GetDlgItem(child, 3), nullptr);
    EXPECT_EQ(GetDlgItem(parent, 3), nullptr);
    // Reads as "if the parent is visible, so is the child". The parent was never shown here, and a
    // window counts as visible only when its ancestors are too.
    EXPECT_TRUE(IsWindowVisible(child) || !IsWindowVisible(parent));
    DestroyWindow(parent);
    // Destroying the parent takes the child with it, and its handle must stop being a window and a
    // dialog.
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(isDialogWindow(child));
}

TEST_F(DialogTest, TooltipShowsTheToolUnderThePointer) {
    Scoped dialog(modeless());
    ShowWindow(dialog, SW_SHOW);
    Scoped tip(CreateWindowExW(0, u"tooltips_class32", u"", WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                               nullptr, nullptr));
    ASSERT_NE(tip.get(), nullptr);
    const HWND edit = GetDlgItem(dialog, 11);
    TOOLINFOW info;
    // Without TTF_IDISHWND the tool is the rectangle below inside hwnd, and uId is just a number
    // that tells tools of the same window apart.
    info.uFlags = TTF_SUBCLASS;
    info.hwnd = edit;
    info.uId = 0;
    GetClientRect(edit, &info.rect);
    // Halved so that the same edit has a place with the tip and a place without it.
    info.rect.right /= 2;
    info.lpszText = u"Left half";
    EXPECT_EQ(SendMessage(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)), 1);
    EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 1);

    QWidget* target = controlWidget(edit);
    // Sends the help event directly, so the tip is decided at once, without Qt's hover delay or a
    // real pointer.
    auto hover = [&](int x) {
        QHelpEvent help(QEvent::ToolTip, QPoint(x, 2), target->mapToGlobal(QPoint(x, 2)));
        QCoreApplication::sendEvent(target, &help);
    };
    hover(1);
    EXPECT_EQ(shownToolTipText(tip), u"Left half");
    // Drawn in the tip's colours on one line, not black on the host's unpainted black.
    QWidget* shown = hostWidget(tip);
    ASSERT_NE(shown, nullptr);
    QImage picture(shown->size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    shown->render(&picture);
    // The pixel is near the right edge at half height, away from the left side where the text
    // starts. The picture was filled with black, so a light value proves that the background was
    // painted.
    EXPECT_GT(qGray(picture.pixel(picture.width() - 3, picture.height() / 2)), 150);
    EXPECT_LT(shown->height(), 2 * shown->fontMetrics().height() + 4);
    SendMessage(tip, TTM_SETMAXTIPWIDTH, 0, 40);
    // The new maximum width is checked by hovering again, so that the tip is laid out anew: it may
    // be at most 40 pixels wide and must grow beyond two lines.
    hover(1);
    EXPECT_LE(shown->width(), 40);
    EXPECT_GT(shown->height(), 2 * shown->fontMetrics().height()) << "wrapped at the maximum width";
    // Two pixels past the tool's right edge, still on the same edit: the tip must go.
    hover(info.rect.right + 2);
    EXPECT_EQ(shownToolTipText(tip), u"");
    // The tool to remove is identified by the window and uId in info, the same pair it was added
    // with.
    SendMessage(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    hover(1);
    EXPECT_EQ(shownToolTipText(tip), u"");
}

TEST_F(DialogTest, BalloonTipOnAnEditGoesWhenTheUserTypes) {
    Scoped dialog(modeless());
    ShowWindow(dialog, SW_SHOW);
    const HWND edit = GetDlgItem(dialog, 11);
    EDITBALLOONTIP tip;
    tip.pszTitle = u"Invalid";
    tip.pszText = u"Out of range";
    tip.ttiIcon = TTI_WARNING;
    EXPECT_EQ(SendMessage(edit, EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip)), 1);
    // Title and text come back joined by a line break.
    EXPECT_EQ(balloonTipText(edit), u"Invalid\nOut of range");
    // A single typed character is enough to take the balloon away.
    QTest::keyClicks(controlAs<QLineEdit>(edit), "1");
    EXPECT_EQ(balloonTipText(edit), u"");
    // The message belongs to edit controls; sent to the OK button it does nothing and returns 0.
    EXPECT_EQ(SendMessage(GetDlgItem(dialog, 1), EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip)), 0);
}

// The controls of a destroyed dialog live on until its deferred deletion; what it hears then must not reach
// whichever window took its old handle.
TEST_F(DialogTest, ControlsOutlivingTheirHandlesTellNobody) {
    // A QPointer turns null when its object is deleted, which lets the test prove that the widgets
    // outlived their handles.
    QPointer<QLineEdit> old;
    QPointer<QPushButton> oldButton;
    {
        Scoped first(modeless());
        ShowWindow(first, SW_SHOW);
        old = controlAs<QLineEdit>(GetDlgItem(first, 11));
        oldButton = controlAs<QPushButton>(GetDlgItem(first, 2));
    }
    ASSERT_FALSE(old.isNull() || oldButton.isNull());  // their deletion is still posted
    // Windows made now may take the freed handles.
    Scoped second(modeless());
    ShowWindow(second, SW_SHOW);
    // Drops what the second dialog reported while it was made and shown, so a call found below can
    // only come from the old widgets.
    recorder.calls.clear();
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    QShowEvent shown;
    // Sent directly to the old widget rather than posted. Focus, show and key events and the click
    // below are occasions on which a live control would notify its dialog.
    QCoreApplication::sendEvent(old, &in);
    QCoreApplication::sendEvent(old, &out);
    QCoreApplication::sendEvent(old, &shown);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(old, &key);
    oldButton->click();
    EXPECT_TRUE(recorder.calls.empty());
}

}  // namespace
