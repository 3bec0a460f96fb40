// Without a GUI application nothing can be shown: a message box answers the caller's default code
// whatever the button set, and a wait cursor does nothing.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "XML/MessageBox.h"
#include "XML/WaitCursor.h"

namespace {

TEST(NoWindows, AMessageBoxAnswersTheDefaultCode) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    struct Case {
        std::int32_t buttons;
        std::int32_t defaultButton;
    };
    const Case cases[] = {
        {kMessageBoxOK, kMessageBoxResultOK},     {kMessageBoxYesNo, kMessageBoxResultNo},
        {kMessageBoxYesNo, kMessageBoxResultYes}, {kMessageBoxYesNoCancel, kMessageBoxResultCancel},
        {kMessageBoxCancelTryContinue, 7},        {42, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(omMessageBox(u"message", u"detail", kMessageBoxWarning, c.buttons, c.defaultButton),
                  c.defaultButton)
            << c.buttons;
    }
    omWarningBeep();  // silent
}

TEST(NoWindows, AWaitCursorDoesNothing) {
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    ASSERT_NE(wait, nullptr);
    wait->show();
    omWaitCursor::release(wait);
    EXPECT_EQ(wait, nullptr);
}

}  // namespace
