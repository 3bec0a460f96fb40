// The alert message from its real template: the buttons each kind shows with their texts, the answer each
// press gives, custom buttons hidden from the first empty text, and the close box leaving the answer alone.
#include <QPushButton>

#include "UI/Dialogs/Framework/tests/DialogFixture.h"
#include "UI/Dialogs/Small/AlertMessage.h"
#include "UI/Dialogs/Small/tests/SmallShots.h"

namespace {

using namespace dialog_fixture;
using Dialog = TpWin32AlertMessageDialog;
using omString::IString;

TpWinAlertMessageController& alert() {
    return TpWinAlertMessageController::instance();
}

HWND alertWindow() {
    return alert().dialog().windowHandle();
}

// The texts of the shown buttons, right to left.
std::vector<std::u16string> shownButtons(HWND d) {
    std::vector<std::u16string> out;
    for (int id : Dialog::kButtons) {
        if (IsWindowVisible(GetDlgItem(d, id))) {
            out.push_back(text(d, id));
        }
    }
    return out;
}

class AlertTest : public DialogTest {
protected:
    // Runs the kind, presses the button (0 to 3; -1 for the close box) and answers what was shown.
    std::vector<std::u16string> runKind(int kind, int press, const char* shot = nullptr) {
        std::vector<std::u16string> buttons;
        script({[&](HWND d) {
                    buttons = shownButtons(d);
                    EXPECT_EQ(text(d, Dialog::kHeading), u"Heading");
                    EXPECT_EQ(text(d, Dialog::kMessage), u"The message.");
                    if (shot != nullptr) {
                        saveShot(hostWidget(d), shot);
                    }
                    if (press < 0) {
                        SendMessage(d, WM_CLOSE, 0, 0);
                    } else {
                        click(d, Dialog::kButtons[press]);
                    }
                }},
               alertWindow);
        EXPECT_TRUE(alert().showAlertKind(&owner, u"Heading", u"The message.", 5, kind, 6, u"extra"));
        return buttons;
    }
};

TEST(AlertCodes, TheAnswerOfEachButtonByKind) {
    const int codes[8][4] = {{-1, -1, -1, -1}, {1, -1, -1, -1}, {2, 1, -1, -1}, {4, 3, -1, -1},
                             {2, 4, 3, -1},    {6, 7, 2, -1},   {2, 5, -1, -1}, {2, 9, 8, -1}};
    for (int kind = 0; kind < 8; ++kind) {
        for (int button = 0; button < 4; ++button) {
            EXPECT_EQ(TpAlertMessageController::answerCode(kind, button), codes[kind][button]) << kind << "/" << button;
        }
    }
    EXPECT_EQ(TpAlertMessageController::answerCode(8, 0), -1);
}

TEST_F(AlertTest, EachKindShowsItsButtonsAndAPressGivesItsAnswer) {
    using Buttons = std::vector<std::u16string>;
    const Buttons okCancel{u"Cancel", u"OK"};
    struct Case {
        int kind;
        int press;
        Buttons shown;
        int answer;  // after the press; -1 keeps the one before
    };
    const Case cases[] = {
        {1, 0, okCancel, 1}, {2, 1, okCancel, 1}, {3, 0, okCancel, 4}, {3, 1, okCancel, 3},
        {4, 1, okCancel, 4}, {5, 0, okCancel, 6}, {6, 1, okCancel, 5},
        {7, 0, {u"Cancel", u"Open as a Copy", u"Open"}, 2}, {7, 1, {u"Cancel", u"Open as a Copy", u"Open"}, 9},
        {7, 2, {u"Cancel", u"Open as a Copy", u"Open"}, 8},
    };
    for (const Case& c : cases) {
        alert().result = -7;
        EXPECT_EQ(runKind(c.kind, c.press, c.kind == 7 && c.press == 2 ? "alert-open" : nullptr), c.shown) << c.kind;
        EXPECT_EQ(alert().pressedButton, c.press) << c.kind;
        EXPECT_EQ(alert().result, c.answer) << c.kind << " pressing " << c.press;
        EXPECT_EQ(alert().value, 5);
        EXPECT_EQ(alert().secondValue, 6);
    }
    // Kind 7's "Open as a Copy" is the default button.
    script({[](HWND d) {
                auto* middle = controlAs<QPushButton>(GetDlgItem(d, Dialog::kButtons[1]));
                EXPECT_TRUE(middle != nullptr && middle->isDefault());
                SendMessage(d, WM_CLOSE, 0, 0);
            }},
           alertWindow);
    alert().showAlertKind(&owner, u"Heading", u"The message.", 0, 7, 0, u"");
    // The close box ends the run like close(): no button, the answer unchanged.
    alert().result = 42;
    runKind(4, -1);
    EXPECT_EQ(alert().pressedButton, -1);
    EXPECT_EQ(alert().result, 42);
    // Without a main window nothing shows.
    EXPECT_FALSE(alert().showAlertKind(nullptr, u"Heading", u"", 0, 1, 0, u""));
}

TEST_F(AlertTest, CustomButtonsStopAtTheFirstEmptyText) {
    struct Case {
        const char16_t* texts[3];
        std::vector<std::u16string> shown;
    };
    const Case cases[] = {
        {{u"Only", u"", u""}, {u"Only"}},
        {{u"", u"", u""}, {}},
        {{u"Right", u"", u"Left"}, {u"Right"}},
        {{u"One", u"Two", u"Three"}, {u"One", u"Two", u"Three"}},
    };
    for (const Case& c : cases) {
        std::vector<std::u16string> shown;
        script({[&](HWND d) {
                    shown = shownButtons(d);
                    if (!shown.empty()) {
                        click(d, Dialog::kButtons[shown.size() - 1]);
                    } else {
                        SendMessage(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);  // Escape
                    }
                }},
               alertWindow);
        alert().result = 3;
        EXPECT_TRUE(alert().showAlert(&owner, u"Heading", u"The message.", 1, c.texts[0], c.texts[1], c.texts[2], u""));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(alert().pressedButton, int(c.shown.size()) - 1);
        EXPECT_EQ(alert().result, 3) << "custom buttons give no answer code";
        EXPECT_TRUE(alert().buttonTexts[3].isEmpty());
    }
}

}  // namespace
