// Rename Layer as a user answers it: typing replaces the whole name, OK hands back what was typed (empty
// too), Cancel and Escape leave the name, and the main window's menu bar is greyed only while it exists.
#include "UI/Dialogs/Document/tests/DocumentDialogFixture.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

#include "App/Windows/PindleWindow.h"
#include "UI/Dialogs/Document/RenameLayerDialog.h"
#include "native/Menus.h"

namespace {

using document_dialogs::DocumentDialogTest;

// Drives the modal rename dialog from inside its own blocking call: rename() queues the steps
// first, then opens the dialog, and the steps act on it while that call waits. Each table row
// supplies its steps, the expected answer and the name expected afterwards, and the menu bar is
// checked both during and after the run.
class RenameLayerDialogTest : public DocumentDialogTest {
protected:
    // Runs the dialog on the name with the user's steps on its line; the answer.
    bool rename(omString::IString& name, std::function<void(TpRenameLayerDialog&)> steps) {
        // The dialog is created inside runRenameLayerDialog, so it can only be found as the active
        // modal widget. The cast gives null while there is none or another type is active, hence
        // the null test before isVisible().
        const auto dialog = [] { return dynamic_cast<TpRenameLayerDialog*>(QApplication::activeModalWidget()); };
        // Must come before the blocking call below. Capturing steps by reference holds because
        // rename() does not return until the dialog has closed.
        script(
            {[&] { steps(*dialog()); }}, [dialog] { return dialog() != nullptr && dialog()->isVisible(); },
            [dialog] { dialog()->reject(); });
        return runRenameLayerDialog(name);
    }
    static void press(TpRenameLayerDialog& d, QDialogButtonBox::StandardButton which) {
        QTest::mouseClick(d.findChild<QDialogButtonBox*>()->button(which), Qt::LeftButton);
    }
    bool menuBarEnabled() const {
        // The grey flag of the entry at position 0 stands for the whole bar.
        native::HMENU bar = TpWin32PindleWindow::current()->menuBar();
        return (native::GetMenuState(bar, 0, native::MF_BYPOSITION) & native::MF_GRAYED) == 0;
    }
};

TEST_F(RenameLayerDialogTest, OkHandsBackWhatWasTypedAndCancelLeavesTheName) {
    struct Case {
        const char* what;
        std::function<void(TpRenameLayerDialog&)> steps;
        bool accepted;
        const char* name;
    };
    const Case cases[] = {
        {"typing replaces the selected name",
         [](TpRenameLayerDialog& d) {
             EXPECT_EQ(d.nameField()->selectedText().toStdString(), "Layer 1");
             QTest::keyClicks(d.nameField(), "Sky ");
             // Inserted at the cursor, after the typed space, which gives "Sky ü".
             d.nameField()->insert(QString::fromUtf8("ü"));
             press(d, QDialogButtonBox::Ok);
         },
         true, "Sky ü"},
        {"Return is OK",
         [](TpRenameLayerDialog& d) {
             // The outer spaces are expected back, so trimming the name would fail this row.
             QTest::keyClicks(d.nameField(), "  Trees ");
             QTest::keyClick(d.nameField(), Qt::Key_Return);
         },
         true, "  Trees "},
        {"an empty name",
         [](TpRenameLayerDialog& d) {
             // The whole name is still selected, so one Delete empties the field.
             QTest::keyClick(d.nameField(), Qt::Key_Delete);
             press(d, QDialogButtonBox::Ok);
         },
         true, ""},
        {"Cancel",
         [](TpRenameLayerDialog& d) {
             // Typing first makes the field differ from the name, so a cancel that stored the text
             // would show.
             QTest::keyClicks(d.nameField(), "Other");
             press(d, QDialogButtonBox::Cancel);
         },
         false, "Layer 1"},
        {"Escape",
         [](TpRenameLayerDialog& d) {
             QTest::keyClicks(d.nameField(), "Other");
             QTest::keyClick(d.nameField(), Qt::Key_Escape);
         },
         false, "Layer 1"},
    };
    for (const Case& k : cases) {
        // A fresh name for each row, since an accepted run overwrites it.
        omString::IString name(u"Layer 1");
        EXPECT_EQ(rename(name,
                         [&](TpRenameLayerDialog& d) {
                             EXPECT_FALSE(menuBarEnabled()) << k.what;
                             k.steps(d);
                         }),
                  k.accepted)
            << k.what;
        EXPECT_EQ(std::string(name.asUTF8()), k.name) << k.what;
        EXPECT_TRUE(menuBarEnabled()) << k.what;
    }
}

}  // namespace
