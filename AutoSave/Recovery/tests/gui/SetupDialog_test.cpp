// The auto-save set-up dialog: its size limit, the English texts in place of the form's, a title bar
// without a close button, and the boxes' first state; its picture is left for a person to look at.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include "AutoSave/Recovery/AutoSaveFirstTimeSetupDialog.h"

namespace {

TEST(SetupDialog, OpensAtItsSizeWithItsTextsAndNoCloseButton) {
    TpAutoSaveFirstTimeSetupDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(380, 220));
    EXPECT_EQ(dialog.minimumSize(), QSize(380, 220));
    dialog.resize(100, 50);
    EXPECT_EQ(dialog.size(), QSize(380, 220));
    const TpAutoSaveFirstTimeSetupDialog::Form& f = dialog.form();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Autosave"));
    EXPECT_EQ(f.label1->text(), QStringLiteral("Autosave stores a copy of your canvas at regular intervals. Autosave "
                                               "does not overwrite any previously saved files."));
    EXPECT_EQ(f.autoSave->text(), QStringLiteral("Enable Autosave"));
    EXPECT_EQ(f.autoRestore->text(), QStringLiteral("Automatically open last Autosave at startup"));
    EXPECT_EQ(f.label2->text(), QStringLiteral("You can change settings at any time in Preferences."));
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint) && flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(dialog.autoSaveChosen());
    EXPECT_FALSE(dialog.autoRestoreChosen());
    EXPECT_EQ(f.autoSave->objectName(), QStringLiteral("autoSave"));

    const QString folder = qEnvironmentVariable("QS_TEST_ARTIFACTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        dialog.grab().save(folder + QStringLiteral("/autosave-setup-dialog.png"));

    // OK ends it with the choices as the user left them.
    f.autoRestore->setChecked(true);
    f.buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_TRUE(dialog.autoRestoreChosen());
}

}  // namespace
