// The message box: each button set with its buttons, the button that the default code selects, the
// code each button answers, and what the box shows. A scripted answer presses the buttons.

#include "XML/MessageBox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "native/MessageBox.h"

namespace {

// The button's label in the box's own words.
std::string label(QMessageBox& box, QAbstractButton* button) {
    // A button added with its own text has no standard code, so it reaches the default case and is
    // named by that text.
    switch (box.standardButton(button)) {
        case QMessageBox::Ok:
            return "OK";
        case QMessageBox::Cancel:
            return "Cancel";
        case QMessageBox::Yes:
            return "Yes";
        case QMessageBox::No:
            return "No";
        case QMessageBox::Retry:
            return "Retry";
        default:
            return button->text().toStdString();
    }
}

// What the last box offered, and which label to press (empty: close it without a button).
struct Script {
    // A set leaves the order of the buttons in the box unchecked.
    std::set<std::string> buttons;
    std::string defaultButton;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool modalOnTop = false;
    std::string press;
} g_script;

// Runs inside omMessageBox as the installed answerer: it copies what the box holds into g_script
// and returns the button whose label equals the scripted one.
QAbstractButton* answer(QMessageBox& box) {
    g_script.buttons.clear();
    // Stays null when no label matches, which is how an empty script closes the box without a
    // button.
    QAbstractButton* pressed = nullptr;
    for (QAbstractButton* button : box.buttons()) {
        g_script.buttons.insert(label(box, button));
        if (label(box, button) == g_script.press) {
            pressed = button;
        }
    }
    // The null check comes first because label may read the button's text. A box without a default
    // button records an empty name.
    g_script.defaultButton = box.defaultButton() != nullptr ? label(box, box.defaultButton()) : "";
    g_script.caption = box.windowTitle();
    g_script.text = box.text();
    g_script.icon = box.icon();
    // One flag stands for both properties, so either one missing fails the check.
    g_script.modalOnTop =
        box.windowModality() == Qt::ApplicationModal && box.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    return pressed;
}

// Installs the answerer around each test and removes it afterwards, so it never answers a box
// outside this fixture.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { native::setMessageBoxAnswerer(answer); }
    void TearDown() override { native::setMessageBoxAnswerer(nullptr); }
};

TEST_F(MessageBoxTest, ButtonSetsDefaultsAndResults) {
    struct Case {
        std::int32_t set;
        std::set<std::string> buttons;
        std::int32_t defaultCode;
        std::string defaultButton;
        std::string press;
        std::int32_t result;
    };
    // In the row with set 3 and default code 3, Yes is the default button and pressing No returns
    // 4. Sets 6 and 8 offer the same buttons but read the default differently: code 2 selects
    // Cancel in set 6 and Retry in set 8. Sets 0 and 99 give a lone OK.
    const Case cases[] = {
        {1, {"OK"}, 1, "OK", "OK", 1},
        {1, {"OK"}, 2, "OK", "OK", 1},
        {2, {"OK", "Cancel"}, 1, "OK", "OK", 1},
        {2, {"OK", "Cancel"}, 2, "Cancel", "Cancel", 2},
        {3, {"Yes", "No"}, 4, "No", "Yes", 3},
        {3, {"Yes", "No"}, 3, "Yes", "No", 4},
        {4, {"Yes", "No", "Cancel"}, 4, "No", "No", 4},
        {4, {"Yes", "No", "Cancel"}, 2, "Cancel", "Cancel", 2},
        {4, {"Yes", "No", "Cancel"}, 1, "Yes", "Yes", 3},
        {5, {"Cancel", "Try Again", "Continue"}, 7, "Try Again", "Try Again", 7},
        {5, {"Cancel", "Try Again", "Continue"}, 6, "Continue", "Continue", 6},
        {5, {"Cancel", "Try Again", "Continue"}, 2, "Cancel", "Cancel", 2},
        {6, {"Retry", "Cancel"}, 2, "Cancel", "Retry", 5},
        {6, {"Retry", "Cancel"}, 5, "Retry", "Cancel", 2},
        {7, {"OK"}, 1, "OK", "OK", 1},
        {8, {"Retry", "Cancel"}, 7, "Cancel", "Cancel", 2},
        {8, {"Retry", "Cancel"}, 2, "Retry", "Retry", 5},
        {0, {"OK"}, 4, "OK", "OK", 1},
        {99, {"OK"}, 1, "OK", "OK", 1},
        // Closed without a button: the caller's default code.
        {3, {"Yes", "No"}, 4, "No", "", 4},
        {5, {"Cancel", "Try Again", "Continue"}, 6, "Continue", "", 6},
    };
    for (const Case& c : cases) {
        // The script must be in place before the call, because the answer is given during it. The
        // checks below then read what that call recorded.
        g_script.press = c.press;
        EXPECT_EQ(omMessageBox(u"message", u"", 0, c.set, c.defaultCode), c.result)
            << "set " << c.set << " default " << c.defaultCode << " pressing " << c.press;
        EXPECT_EQ(g_script.buttons, c.buttons) << "set " << c.set;
        EXPECT_EQ(g_script.defaultButton, c.defaultButton) << "set " << c.set << " default " << c.defaultCode;
    }
}

TEST_F(MessageBoxTest, TextIconAndCaption) {
    struct Case {
        const char16_t* message;
        const char16_t* detail;
        std::int32_t icon;
        QString text;
        QMessageBox::Icon shown;
    };
    // An empty message leaves the detail alone with no separator. With both present, a blank line
    // made of two CR LF pairs stands between them. Icon code 9 is shown as Information.
    const Case cases[] = {
        {u"Saved.", u"", 0, "Saved.", QMessageBox::Information},
        {u"", u"Only the detail.", 1, "Only the detail.", QMessageBox::Warning},
        {u"Could not save.", u"The disk is full.", 2, "Could not save.\r\n\r\nThe disk is full.",
         QMessageBox::Critical},
        {u"Other icon", u"", 9, "Other icon", QMessageBox::Information},
    };
    for (const Case& c : cases) {
        g_script.press = "OK";
        omMessageBox(c.message, c.detail, c.icon, kMessageBoxOK, kMessageBoxResultOK);
        EXPECT_EQ(g_script.text, c.text);
        EXPECT_EQ(g_script.icon, c.shown) << c.icon;
        // The call takes no caption, so each row must show the same title.
        EXPECT_EQ(g_script.caption, "Quillstead");
        EXPECT_TRUE(g_script.modalOnTop);
    }
    // Nothing is checked about the beep beyond the call returning.
    omWarningBeep();
}

}  // namespace
