// The Image Size dialog as a user drives it: every keystroke of a pixel field is a commit, the unit lists
// switch in pairs, the two locks follow each other, a typed document length is previewed and committed when
// editing ends, and the main window's menu bar stays greyed while the dialog exists.
#include "UI/Dialogs/Document/tests/DocumentDialogFixture.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "App/Windows/PindleWindow.h"
#include "UI/Dialogs/Document/ImageSizeController.h"
#include "UI/Dialogs/Document/ImageSizeDialog.h"
#include "native/Menus.h"

namespace {

using document_dialogs::DocumentDialogTest;
using Form = TpQImageSizeDialog::Form;

class ImageSizeDialogTest : public DocumentDialogTest {
protected:
    // Runs the dialog over a canvas with the user's steps.
    bool run(TpImageSizeController& c, int32_t w, int32_t h, std::vector<Step> steps) {
        c.canvasWidth = w;
        c.canvasHeight = h;
        // The steps move the keyboard focus: they wait for the dialog to be the active window.
        script(
            std::move(steps), [&c] { return c.dialog().isVisible() && c.dialog().isActiveWindow(); },
            [&c] { c.dialog().reject(); });
        return c.runDialog();
    }
    static void typeInto(QDoubleSpinBox* spin, const char* keys) {
        QLineEdit* field = spin->findChild<QLineEdit*>();
        field->selectAll();
        QTest::keyClicks(field, keys);
    }
    static QPushButton* ok(const Form& f) { return f.buttonBox->button(QDialogButtonBox::Ok); }
    bool menuBarEnabled() const {
        native::HMENU bar = TpWin32PindleWindow::current()->menuBar();
        return (native::GetMenuState(bar, 0, native::MF_BYPOSITION) & native::MF_GRAYED) == 0;
    }
};

TEST_F(ImageSizeDialogTest, EachKeystrokeOfAPixelFieldIsACommit) {
    TpImageSizeController c;
    EXPECT_FALSE(run(c, 1000, 1000, {[&] {
                         const Form& f = c.dialog().form();
                         EXPECT_EQ(c.dialog().focusWidget(), f.dimensionsWidthSpin);
                         EXPECT_TRUE(f.errorMessage->isHidden());
                         QLineEdit* field = f.dimensionsWidthSpin->findChild<QLineEdit*>();
                         field->selectAll();
                         // 1 and 15 are refused, 150 and 1500 taken; the height follows under the lock.
                         const bool refused[] = {true, true, false, false};
                         const char keys[] = "1500";
                         for (int i = 0; i < 4; ++i) {
                             QTest::keyClick(field, keys[i]);
                             EXPECT_EQ(f.errorMessage->isHidden(), !refused[i]) << i;
                             EXPECT_EQ(ok(f)->isEnabled(), !refused[i]) << i;
                         }
                         EXPECT_EQ(f.dimensionsHeightSpin->value(), 1500);
                         QTest::mouseClick(f.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
                     }}));
    EXPECT_TRUE(c.cancelled);
}

TEST_F(ImageSizeDialogTest, UnitListsSwitchInPairsAndLocksFollowEachOther) {
    TpImageSizeController c;
    EXPECT_TRUE(run(c, 1000, 500, {[&] {
                        const Form& f = c.dialog().form();
                        f.dimensionsWidthCombo->setCurrentIndex(0);  // percent
                        EXPECT_EQ(f.dimensionsHeightCombo->currentIndex(), 0);
                        EXPECT_EQ(f.dimensionsWidthSpin->value(), 100);
                        EXPECT_EQ(f.dimensionsHeightSpin->value(), 100);
                        f.documentHeightCombo->setCurrentIndex(3);  // cm
                        EXPECT_EQ(f.documentWidthCombo->currentIndex(), 3);
                        EXPECT_DOUBLE_EQ(f.documentWidthSpin->value(), 25.4);
                        EXPECT_DOUBLE_EQ(f.documentHeightSpin->value(), 12.7);

                        // One lock sets the other, both show the open lock.
                        const qint64 lockedIcon = f.documentProportionLock->icon().cacheKey();
                        QTest::mouseClick(f.dimensionsProportionLock, Qt::LeftButton);
                        EXPECT_FALSE(f.documentProportionLock->isChecked());
                        EXPECT_FALSE(c.constrainProportions);
                        EXPECT_NE(f.documentProportionLock->icon().cacheKey(), lockedIcon);
                        QTest::mouseClick(f.documentProportionLock, Qt::LeftButton);
                        EXPECT_TRUE(f.dimensionsProportionLock->isChecked());

                        // A typed document length previews the pixels at each keystroke and is committed when
                        // editing ends; the message waits for that.
                        f.documentWidthCombo->setCurrentIndex(2);  // inches: 10 x 5
                        f.documentWidthSpin->setFocus();
                        typeInto(f.documentWidthSpin, "40");
                        EXPECT_EQ(f.dimensionsWidthSpin->value(), 400) << "4000 pixels, shown as percent";
                        QTest::keyClick(f.documentWidthSpin->findChild<QLineEdit*>(), '0');
                        EXPECT_EQ(f.dimensionsGroup->title().toStdString(), "Pixel Dimensions: --");
                        EXPECT_TRUE(f.errorMessage->isHidden());
                        f.documentHeightSpin->setFocus();
                        EXPECT_FALSE(f.errorMessage->isHidden());
                        f.documentWidthSpin->setFocus();
                        typeInto(f.documentWidthSpin, "20");
                        f.documentHeightSpin->setFocus();
                        EXPECT_TRUE(f.errorMessage->isHidden());
                        EXPECT_EQ(f.dimensionsWidthSpin->value(), 200);
                        EXPECT_EQ(f.dimensionsHeightSpin->value(), 200);
                        QTest::mouseClick(ok(f), Qt::LeftButton);
                    }}));
    EXPECT_FLOAT_EQ(c.width, 2000);
    EXPECT_FLOAT_EQ(c.height, 1000);
}

TEST_F(ImageSizeDialogTest, TheMenuBarIsGreyedWhileTheDialogExists) {
    ASSERT_TRUE(menuBarEnabled());
    {
        TpImageSizeController c;
        EXPECT_FALSE(menuBarEnabled());
        EXPECT_TRUE(run(c, 120, 90, {[&] {
                            EXPECT_FALSE(menuBarEnabled());
                            QTest::mouseClick(ok(c.dialog().form()), Qt::LeftButton);
                        }}));
        EXPECT_TRUE(menuBarEnabled());
    }
    EXPECT_TRUE(menuBarEnabled());
}

}  // namespace
