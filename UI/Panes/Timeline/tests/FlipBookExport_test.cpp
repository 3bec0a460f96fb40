// The flipbook export settings: the size limits of each format in the document's proportions, the
// entries that are refused with their message, the range check, and the Export Flipbook dialog run as a
// user runs it (format groups, All Frames, a width out of range, percent).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

#include <string>
#include <vector>

#include "Session/Application/ApplicationSeams.h"
#include "UI/Dialogs/Framework/tests/DialogFixture.h"
#include "UI/Panes/Timeline/FlipBookExport.h"
#include "native/MessageBox.h"

namespace {

using namespace dialog_fixture;
using omString::IString;
using Dialog = TpWin32FlipBookExportDialog;

// Lets the tests compare texts with plain literals and print them on failure.
std::string utf8(const IString& text) {
    return std::string(text.asUTF8());
}

// The model with the dialog's side recorded.
class RecordingExport : public TpFlipBookExportController {
public:
    // Both sides are recorded with their unit. The -1 they start from is no size or unit the tests
    // use, so a call that never came is noticed.
    void showWidth(double pixels, int32_t unit) override { shownWidth = pixels, shownWidthUnit = unit; }
    void showHeight(double pixels, int32_t unit) override { shownHeight = pixels, shownHeightUnit = unit; }
    // Title and text are joined by ": ", so one comparison checks both, and the vector's size
    // tells how many messages came.
    void showWidthError(const IString& title, const IString& text) override { errors.push_back(utf8(title) + ": " + utf8(text)); }
    void showHeightError(const IString& title, const IString& text) override { errors.push_back(utf8(title) + ": " + utf8(text)); }
    double shownWidth = -1, shownHeight = -1;
    int32_t shownWidthUnit = -1, shownHeightUnit = -1;
    std::vector<std::string> errors;
};

// A flipbook of 24 frames at 24 frames a second. Depth 1 and channels 4 are deliberately not 0:
// the dialog test expects 0 for both after the export, which shows that they were rewritten.
FlipBookExportSettings record(int32_t width, int32_t height, int32_t format) {
    FlipBookExportSettings s;
    s.fromFrame = 1;
    s.toFrame = 24;
    s.format = format;
    s.width = width;
    s.height = height;
    s.depth = 1;
    s.channels = 4;
    s.frameRate = 24;
    return s;
}

TEST(FlipBookExportSettings, SizeLimitsKeepTheDocumentsProportions) {
    const struct {
        int32_t width, height, format;
        int minWidth, maxWidth, minHeight, maxHeight;
    } cases[] = {
        {1000, 500, 0, 32, 3840, 16, 1920},   // PNG: sides at least 16
        {1000, 500, 1, 32, 3840, 16, 1920},   // PSD
        {1000, 500, 3, 128, 3840, 64, 1920},  // WMV: at least 64
        {1000, 500, 4, 128, 3840, 64, 1920},  // MP4
        {500, 1000, 0, 16, 1754, 32, 3508},   // taller than wide
        {3840, 3508, 5, 18, 3840, 16, 3508},
    };
    // The shorter side sets the minimum and the other follows: 1000x500 as PNG needs height 16, so
    // width 32. The maximum is the largest size within 3840x3508: 1000x500 stops at width 3840
    // with height 1920, 500x1000 at height 3508 with width 1754. For 3840x3508 the smallest width
    // is 16 * 3840 / 3508 = 17.5, expected as 18.
    for (const auto& k : cases) {
        RecordingExport c;
        c.setSettings(record(k.width, k.height, k.format));
        EXPECT_EQ(c.minimumWidth(), k.minWidth) << k.width << "x" << k.height << " " << k.format;
        EXPECT_EQ(c.maximumWidth(), k.maxWidth) << k.width << "x" << k.height << " " << k.format;
        EXPECT_EQ(c.minimumHeight(), k.minHeight) << k.width << "x" << k.height << " " << k.format;
        EXPECT_EQ(c.maximumHeight(), k.maxHeight) << k.width << "x" << k.height << " " << k.format;
    }
}

TEST(FlipBookExportSettings, AnEntryOutOfRangeIsReplacedByTheNearestWithItsMessage) {
    RecordingExport c;
    c.setSettings(record(1000, 500, 0));
    // True means that the entry was replaced. 5000 becomes 3840, and both the model and the
    // recorded dialog side must show the new pair.
    EXPECT_TRUE(c.setWidth(5000));
    EXPECT_EQ(int(c.width()), 3840);
    EXPECT_EQ(int(c.height()), 1920);
    EXPECT_EQ(int(c.shownWidth), 3840);
    EXPECT_EQ(int(c.shownHeight), 1920);
    ASSERT_EQ(c.errors.size(), 1u);
    EXPECT_EQ(c.errors[0], "Invalid Width: A value between 32 pixels and 3840 pixels is required. The nearest value "
                           "was substituted.");
    // A height below the limit: the smallest height, the width in proportion.
    c.errors.clear();
    EXPECT_TRUE(c.setHeight(5));
    EXPECT_EQ(int(c.height()), 16);
    EXPECT_EQ(int(c.width()), 32);
    ASSERT_EQ(c.errors.size(), 1u);
    EXPECT_EQ(c.errors[0], "Invalid Height: A value between 16 pixels and 1920 pixels is required. The nearest value "
                           "was substituted.");
    // A valid entry makes the other side follow, without a message; the same value changes nothing.
    c.errors.clear();
    // False means that the entry was taken as it is; 600 * 500 / 1000 gives the height 300.
    EXPECT_FALSE(c.setWidth(600));
    EXPECT_EQ(int(c.height()), 300);
    EXPECT_FALSE(c.setWidth(600));
    EXPECT_TRUE(c.errors.empty());
    // A value being typed out of range is refused quietly and changes nothing.
    EXPECT_FALSE(c.tryWidth(9000));
    EXPECT_EQ(int(c.width()), 600);
    // tryWidth answers the other way round from setWidth: true means that the value was taken.
    EXPECT_TRUE(c.tryWidth(800));
    EXPECT_EQ(int(c.height()), 400);
    // Percent of the document's side; the limits are shown in percent too.
    c.setWidthUnit(TpFlipBookExportController::kPercent);
    // The percentage refers to the document's 1000 pixels and not to the 800 set just before, and
    // width() still answers in pixels.
    EXPECT_FALSE(c.setWidth(50));
    EXPECT_EQ(int(c.width()), 500);
    EXPECT_EQ(int(c.height()), 250);
    // 1000% would be 10000 pixels. The pixel limits 32 and 3840 become 3.2% and 384% of the
    // document's 1000.
    EXPECT_TRUE(c.setWidth(1000));
    ASSERT_EQ(c.errors.size(), 1u);
    // Percentages in the user's numeric conventions (the tests run under a comma-decimal locale).
    EXPECT_TRUE(c.errors[0] == "Invalid Width: A value between 3.2% and 384% is required. The nearest value was substituted." ||
                c.errors[0] == "Invalid Width: A value between 3,2% and 384% is required. The nearest value was substituted.")
        << c.errors[0];
    // A field that holds no number counts as -1 and becomes the smallest width.
    c.setWidthUnit(TpFlipBookExportController::kPixels);
    EXPECT_TRUE(c.setWidth(-1));
    EXPECT_EQ(int(c.width()), 32);
}

TEST(FlipBookExportSettings, TheRangeMustRunForwardInsideTheFlipbook) {
    std::vector<std::string> boxes;
    // The lambda captures nothing and reaches the local vector through this static pointer. The
    // pointer is assigned in a statement of its own because a static's initialiser runs only once,
    // while the vector is new on each run.
    static std::vector<std::string>* seen = nullptr;
    seen = &boxes;
    native::setMessageBoxAnswerer([](QMessageBox& box) -> QAbstractButton* {
        seen->push_back(box.text().toStdString());
        return box.button(QMessageBox::Ok);
    });
    RecordingExport c;
    c.setSettings(record(100, 100, 0));
    const struct {
        int32_t from, to;
        bool invalid;
    } cases[] = {{1, 24, false}, {2, 10, false}, {5, 5, true}, {0, 10, true}, {10, 25, true}, {12, 3, true}};
    // validateRange answers true for a range it refuses. A single frame, 5..5, is refused too: the
    // last frame must lie after the first, and both within 1..24.
    for (const auto& k : cases) {
        EXPECT_EQ(c.validateRange(k.from, k.to), k.invalid) << k.from << ".." << k.to;
    }
    // One box for each of the four refused ranges and none for the two valid ones. ASSERT stops
    // the test here if there are none, since boxes[0] is read next.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_NE(boxes[0].find("Invalid Range"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("between 1 and 24"), std::string::npos) << boxes[0];
    // Removed before the vector goes out of scope, because the answerer writes into it through the
    // static pointer.
    native::setMessageBoxAnswerer(nullptr);
}

// A stub that gives runDialog a window handle, the frame of the test fixture; its other two
// methods do no work.
class MainWindow : public TpMainWindowController {
public:
    explicit MainWindow(native::HWND frame) : m_frame(frame) {}
    bool createWindows() override { return true; }
    bool openPath(const IString&) override { return false; }
    void* mainWindowHandle() override { return m_frame; }

private:
    native::HWND m_frame;
};

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ExportDialogTest : public DialogTest {};

// A check box, radio button or push button pressed by the user.
void pressButton(HWND d, int id) {
    // A real mouse click, so that the dialog reacts as it does to a user, with the control's own
    // click handling.
    QTest::mouseClick(controlAs<QAbstractButton>(GetDlgItem(d, id)), Qt::LeftButton);
}

QComboBox* combo(HWND d, int id) {
    return controlAs<QComboBox>(GetDlgItem(d, id));
}

TEST_F(ExportDialogTest, TheDialogChoosesAFormatAndAllFramesExportsTheWholeFlipbook) {
    // The controller is one instance shared by the tests, so each test sets its own settings
    // before running the dialog.
    TpWinFlipBookExportController& controller = TpWinFlipBookExportController::instance();
    MainWindow main(owner.frame);
    EXPECT_FALSE(controller.runDialog(nullptr)) << "no main window, no dialog";
    controller.setSettings(record(1000, 500, 0));
    // The steps are handed over before runDialog is called, and the click on Export at their end
    // is what makes it answer true.
    script({[](HWND d) {
                EXPECT_EQ(combo(d, Dialog::kFormatList)->count(), 5);
                EXPECT_TRUE(IsDlgButtonChecked(d, Dialog::kAllFrames));
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, Dialog::kFromEdit)));
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, Dialog::kFrameRateList))) << "PNG has no frame rate";
                EXPECT_EQ(text(d, Dialog::kWidthEdit), u"1000");
                // PSD checks and locks Match Document Settings; back on PNG it stays checked, unlocked.
                QTest::keyClick(combo(d, Dialog::kFormatList), Qt::Key_Down);
                EXPECT_TRUE(IsDlgButtonChecked(d, Dialog::kMatchDocument));
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, Dialog::kMatchDocument)));
                QTest::keyClick(combo(d, Dialog::kFormatList), Qt::Key_Up);
                EXPECT_TRUE(IsDlgButtonChecked(d, Dialog::kMatchDocument));
                EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, Dialog::kMatchDocument)));
                // A range typed, then All Frames again: the whole flipbook is exported.
                pressButton(d, Dialog::kRangeFrames);
                EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, Dialog::kFromEdit)));
                // This 5 must not reach the result: after All Frames is chosen again, the first
                // exported frame is expected to be 1.
                retype(d, Dialog::kFromEdit, "5");
                pressButton(d, Dialog::kAllFrames);
                // Four steps down from PNG reach the last of the five entries. Its format number
                // is 5 although its list position is 4, so positions and format numbers are not
                // the same.
                for (int k = 0; k < 4; ++k) {
                    QTest::keyClick(combo(d, Dialog::kFormatList), Qt::Key_Down);
                }
                EXPECT_TRUE(IsDlgButtonChecked(d, Dialog::kLoopPlayback)) << "a GIF loops";
                EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, Dialog::kFrameRateList)));
                pressButton(d, Dialog::kExportButton);
            }},
           u"Export Flipbook");
    ASSERT_TRUE(controller.runDialog(&main));
    // Read after the dialog has ended, when the controller holds what the user chose.
    const FlipBookExportSettings s = controller.settings();
    EXPECT_EQ(s.format, 5);
    EXPECT_EQ(s.fromFrame, 1);
    EXPECT_EQ(s.toFrame, 24);
    EXPECT_EQ(s.width, 1000);
    EXPECT_EQ(s.height, 500);
    // The record went in with depth 1 and 4 channels; the export replaces both with 0.
    EXPECT_EQ(s.depth, 0);
    EXPECT_EQ(s.channels, 0);
    EXPECT_EQ(s.frameRate, 24);
    EXPECT_TRUE(s.loop);
    EXPECT_TRUE(s.includeBackground);
}

TEST_F(ExportDialogTest, AnOwnSizeIsCheckedAndExportedInPixels) {
    std::vector<std::string> boxes;
    static std::vector<std::string>* seen = nullptr;
    seen = &boxes;
    // Leaving the width field with 5000 in it brings up a message box, which would otherwise wait
    // for a user in the middle of the script.
    native::setMessageBoxAnswerer([](QMessageBox& box) -> QAbstractButton* {
        seen->push_back(box.text().toStdString());
        return box.button(QMessageBox::Ok);
    });
    TpWinFlipBookExportController& controller = TpWinFlipBookExportController::instance();
    MainWindow main(owner.frame);
    controller.setSettings(record(1000, 500, 0));
    script({[](HWND d) {
                // Match Document Settings starts out checked, so this click unchecks it and opens
                // the size fields for typing.
                pressButton(d, Dialog::kMatchDocument);
                EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, Dialog::kWidthEdit)));
                retype(d, Dialog::kWidthEdit, "5000");
                // Leaving the field completes the entry: 5000 turns into 3840 and the height
                // follows to 1920.
                leave(d, Dialog::kWidthEdit);
                EXPECT_EQ(text(d, Dialog::kWidthEdit), u"3840");
                EXPECT_EQ(text(d, Dialog::kHeightEdit), u"1920");
                // In percent, half the document's width.
                QTest::keyClick(combo(d, Dialog::kWidthUnitList), Qt::Key_Down);
                retype(d, Dialog::kWidthEdit, "50");
                leave(d, Dialog::kWidthEdit);
                EXPECT_EQ(text(d, Dialog::kHeightEdit), u"250");
                pressButton(d, Dialog::kExportButton);
            }},
           u"Export Flipbook");
    ASSERT_TRUE(controller.runDialog(&main));
    // The settings hold pixels although the field was last in percent: 50% of 1000 is 500, and the
    // height follows to 250.
    EXPECT_EQ(controller.settings().width, 500);
    EXPECT_EQ(controller.settings().height, 250);
    // Only the 5000 raised a message; the 50% was within the limits.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Invalid Width"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("32 pixels and 3840 pixels"), std::string::npos) << boxes[0];
    native::setMessageBoxAnswerer(nullptr);
}

}  // namespace
