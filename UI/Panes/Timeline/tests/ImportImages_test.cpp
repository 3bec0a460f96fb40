// Importing images as frames: the numbered run a single file starts, with the folder's entries of
// every kind; the fit of the frame size; the controller's frame limit and its texts through a dialog of
// the test's own; and one run of the real file dialog with its Image Sequence box.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Commands/Actions/FileActions.h"
#include "UI/Panes/Timeline/ImportImages.h"
#include "UI/Panes/Timeline/ImportImagesDialog.h"
#include "native/MessageBox.h"

namespace {

using omString::IString;

// Copies the UTF-8 form into a std::string, so that expectations compare by content and a failure
// prints readable text.
std::string utf8(const IString& text) {
    return std::string(text.asUTF8());
}

IString wide(const std::string& text) {
    return IString(text.c_str(), omString::kUTF8Encoding);
}

// A fresh directory for one test, removed with its contents when the object leaves scope, so that
// tests do not meet each other's files. The paths it hands out lead nowhere after that.
class Folder {
public:
    Folder() {
        // mkdtemp writes the chosen name over the X characters in place, so the pattern has to be
        // a writable array and not a string literal.
        char pattern[] = "/tmp/qs-import-XXXXXX";
        path = mkdtemp(pattern);
    }
    // rm removes the links themselves and not what they point to, and -r also takes the
    // subdirectory that the first test makes.
    ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
    // Creates the file with a single byte in it. That is enough where the name and the kind of
    // entry count, but it cannot be decoded as an image.
    std::string file(const std::string& name) const {
        const std::string at = path + "/" + name;
        std::FILE* f = std::fopen(at.c_str(), "wb");
        std::fputs("x", f);
        std::fclose(f);
        return at;
    }
    std::string at(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// Reduces the run to bare names, because the directory differs on each call of mkdtemp. The order
// is kept, so the comparisons check it as well. A path without a slash would stay whole, since
// npos + 1 is 0.
std::vector<std::string> sequenceOf(const std::string& path) {
    std::vector<IString> list;
    TpImportImagesController::findImageSequence(wide(path), list);
    std::vector<std::string> names;
    for (const IString& p : list) {
        const std::string s = utf8(p);
        names.push_back(s.substr(s.rfind('/') + 1));
    }
    return names;
}

TEST(ImportImages, ANumberedRunStartsAtTheChosenFileAndEndsAtTheFirstGap) {
    Folder f;
    // The prefixes keep the groups apart, so that each letter serves its own case. a11.PNG lies
    // beside a11.png with the same number, yet the run from a10.png must list a11.png, and list it
    // once.
    for (const char* name : {"a10.png", "a11.png", "a12.png", "a14.png", "a9.png", "a11.PNG", "B11.png", "b10.png",
                             "img7.png", "img007.png", "img8.png", "0001.png", "0002.png", "c1.png", "c3.png",
                             "e1.png", "n123456789012345678901234567890.png", "n123456789012345678901234567891.png"}) {
        f.file(name);
    }
    // With c2.png a folder, the run from c1.png ends at once, and c3.png is not reached although
    // it is a regular file.
    mkdir(f.at("c2.png").c_str(), 0700);                                     // a folder named like a member
    symlink(f.at("a14.png").c_str(), f.at("e2.png").c_str());                // a link to a regular file counts
    symlink(f.at("missing.png").c_str(), f.at("e3.png").c_str());            // a dangling link does not
    const struct {
        const char* chosen;
        std::vector<std::string> run;
    } cases[] = {
        {"a10.png", {"a10.png", "a11.png", "a12.png"}},  // a gap at 13; 9 lies below
        {"b10.png", {"b10.png"}},                        // "B11" has another prefix
        {"img7.png", {"img7.png", "img8.png"}},          // 7 and 007 are one number, taken once
        {"0001.png", {"0001.png", "0002.png"}},          // digits only: an empty prefix
        {"c1.png", {"c1.png"}},
        {"e1.png", {"e1.png", "e2.png"}},
        {"n123456789012345678901234567890.png", {"n123456789012345678901234567890.png"}},  // beyond any int
        {"a14.png", {"a14.png"}},
    };
    // The chosen name goes into the failure text, because all rows report from the same line.
    for (const auto& k : cases) {
        EXPECT_EQ(sequenceOf(f.at(k.chosen)), k.run) << k.chosen;
    }
    // One list passes through both calls, so anything that either of them appended for empty input
    // would show in the check after them.
    std::vector<IString> none;
    TpImportImagesController::findImageSequence(IString(), none);
    TpImportImagesController::findImageSequenceOfFirst({}, none);
    EXPECT_TRUE(none.empty());
}

TEST(ImportImages, NamesSplitBeforeTheirTrailingDigits) {
    const struct {
        const char* path;
        const char* prefix;
        const char* digits;
    } cases[] = {
        {"/x/img_0007.png", "img_", "0007"}, {"/x/frame.png", "frame", ""}, {"/x/0042.png", "kept", "0042"},
        {"/x/a1b2.jpg", "a1b", "2"},
    };
    for (const auto& k : cases) {
        // The prefix starts with a marker to show when it is written. For 0042.png, where nothing
        // stands before the digits, it stays "kept": a caller who wants an empty prefix there must
        // pass in an empty string.
        IString prefix(u"kept"), digits;
        TpImportImagesController::splitNumberedName(wide(k.path), prefix, digits);
        EXPECT_EQ(utf8(prefix), k.prefix) << k.path;
        EXPECT_EQ(utf8(digits), k.digits) << k.path;
    }
}

TEST(ImportImages, AFrameSizeShrinksInProportionUntilItFits) {
    // The stronger reduction of the two sides sets the scale. 5000x2000 is scaled by 3840/5000,
    // which gives a height of 1536. 4000x4000 is bound by the height, so both sides become 3508.
    // 100000x2 would come to a height of 0.08, and a side does not fall below 1.
    const struct {
        int32_t width, height;
        bool changed;
        int32_t fittedWidth, fittedHeight;
    } cases[] = {
        {3840, 3508, false, 3840, 3508}, {3841, 3508, true, 3840, 3507}, {5000, 2000, true, 3840, 1536},
        {4000, 4000, true, 3508, 3508},  {100000, 2, true, 3840, 1},     {2, 100000, true, 1, 3508},
        {640, 480, false, 640, 480},
    };
    for (const auto& k : cases) {
        // fitWithin changes its first two arguments in place and returns whether it did, so it
        // works on copies and the row keeps the input for the failure text.
        int32_t w = k.width, h = k.height;
        EXPECT_EQ(TpImportImagesController::fitWithin(w, h, 3840, 3508), k.changed) << k.width << "x" << k.height;
        EXPECT_EQ(w, k.fittedWidth) << k.width << "x" << k.height;
        EXPECT_EQ(h, k.fittedHeight) << k.width << "x" << k.height;
    }
}

// A dialog that answers with the files given.
class ChosenFiles : public TpImportImagesDialog {
public:
    // Appends and leaves what the list already holds. The sizes checked after two runs of one
    // controller, 3 and then 2, therefore also show that the second run does not add to the first.
    void getSelectedFiles(std::vector<IString>& list) override { list.insert(list.end(), files.begin(), files.end()); }
    // The parameter hides the field of the same name, so the field needs this->.
    void setSequenceOptionEnabled(bool enabled) override { this->enabled = enabled; }
    bool isSequenceOptionChecked() override { return checked; }
    void setSequenceOptionChecked(bool value) override { checked = value; }
    void setSequenceOptionLabel(const IString& text) override { label = utf8(text); }
    // Returns at once without an event loop. Setting confirm to false plays the user who cancels
    // the dialog.
    bool show() override { return confirm; }
    std::vector<IString> files;
    bool enabled = false, checked = false, confirm = true;
    std::string label;
};

// The texts of the message boxes in the order they came up. They are globals because the answerer
// is a plain function that has no fixture at hand.
std::vector<std::string> g_boxes;
QMessageBox::StandardButton g_answer = QMessageBox::Ok;

// Records the text and picks the button. QMessageBox::button returns null for a standard button
// the box does not have, so g_answer must name one that the expected box offers.
QAbstractButton* answer(QMessageBox& box) {
    g_boxes.push_back(box.text().toStdString());
    return box.button(g_answer);
}

// Answers message boxes in code for the length of each test, so that a warning does not wait for a
// user.
class ImportControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_boxes.clear();
        g_answer = QMessageBox::Ok;
        native::setMessageBoxAnswerer(answer);
    }
    // The answerer is shared by the whole program, so it is taken out again before other tests
    // run.
    void TearDown() override { native::setMessageBoxAnswerer(nullptr); }
};

TEST_F(ImportControllerTest, TheSequenceBoxCountsTheRunOfTheOneChosenFile) {
    Folder f;
    for (const char* name : {"img_0007.png", "img_0008.png", "img_0009.png", "A11.png", "a10.png", "x.png"}) {
        f.file(name);
    }
    TpImportImagesAction action(true);
    // The controller is given the action's address and fills its file list. The action is declared
    // first and so outlives the controller.
    TpImportImagesController controller(&action);
    // Ownership goes to the controller, while the raw pointer lets the test change the selection
    // and read the box afterwards. It is good as long as the controller keeps this dialog.
    auto owned = std::make_unique<ChosenFiles>();
    ChosenFiles* dialog = owned.get();
    controller.setDialog(std::move(owned));
    // A11.png does not count for a10.png because the prefix differs in case, which leaves a run of
    // one and the singular label. Without digits, or with two files chosen, the box is off and its
    // label has no count.
    const struct {
        std::vector<std::string> chosen;
        bool enabled;
        std::string label;
    } cases[] = {
        {{"img_0007.png"}, true, "Image Sequence (3 images detected)"},
        {{"a10.png"}, true, "Image Sequence (1 image detected)"},
        {{"x.png"}, false, "Image Sequence"},
        {{"img_0007.png", "img_0008.png"}, false, "Image Sequence"},
    };
    for (const auto& k : cases) {
        dialog->files.clear();
        for (const std::string& name : k.chosen) {
            dialog->files.push_back(wide(f.at(name)));
        }
        // Called by hand, because the fake dialog has no selection event that would do it.
        controller.onSelectionChanged();
        EXPECT_EQ(dialog->enabled, k.enabled) << k.label;
        // This expects the stored preference to be on, which is why the last test of the file
        // turns it back on after use.
        EXPECT_EQ(dialog->checked, k.enabled) << "ticked as the preference says, where it applies";
        EXPECT_EQ(dialog->label, k.label);
    }
    // Ticked with one file: the run; two files: as chosen.
    dialog->files = {wide(f.at("img_0007.png"))};
    // The last row above left the box unticked, so it is ticked by hand before the run.
    dialog->checked = true;
    ASSERT_TRUE(controller.run());
    EXPECT_EQ(action.files.size(), 3u);
    dialog->files = {wide(f.at("img_0007.png")), wide(f.at("x.png"))};
    ASSERT_TRUE(controller.run());
    EXPECT_EQ(action.files.size(), 2u);
    dialog->confirm = false;
    EXPECT_FALSE(controller.run());
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(ImportControllerTest, MoreFilesThanTheFlipbookTakesAreCutAfterAWarning) {
    TpImportImagesAction action(true);
    TpImportImagesController controller(&action);
    auto owned = std::make_unique<ChosenFiles>();
    // The numbers start at 0, so the files are f0 to f1199, which is 200 over the limit.
    for (int n = 0; n < 1200; ++n) {
        owned->files.push_back(wide("/nowhere/f" + std::to_string(n) + ".png"));
    }
    ChosenFiles* dialog = owned.get();
    controller.setDialog(std::move(owned));
    // Cancel on the warning makes run() return false, and the next run starts from the dialog's
    // 1200 files again.
    g_answer = QMessageBox::Cancel;
    EXPECT_FALSE(controller.run());
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("Quillstead can only support up to 1000 frames."), std::string::npos) << g_boxes[0];
    EXPECT_NE(g_boxes[0].find("Only 1000 images will be imported."), std::string::npos) << g_boxes[0];
    EXPECT_EQ(action.files.size(), 1200u) << "Cancel leaves the list as it stood";
    g_answer = QMessageBox::Ok;
    action.canvasWidth = 640, action.canvasHeight = 480;
    ASSERT_TRUE(controller.run());
    EXPECT_EQ(action.files.size(), 1000u);
    // The cut keeps the front of the list: counted from 0, the thousandth file is f999.
    EXPECT_EQ(utf8(action.files.back().path()), "/nowhere/f999.png");
    // No file could be read: the frame size stays the action's, fitted.
    EXPECT_EQ(action.canvasWidth, 640);
    (void)dialog;
}

TEST_F(ImportControllerTest, TheRealDialogPicksASequenceWithItsBox) {
    Folder f;
    for (const char* name : {"shot7.png", "shot8.png", "shot9.png", "other.png"}) {
        // These are real images of 8x6, unlike the one-byte files that Folder::file writes.
        QImage image(8, 6, QImage::Format_RGBA8888);
        image.fill(Qt::red);
        image.save(QString::fromStdString(f.at(name)));
    }
    TpImportImagesAction action(true);
    TpImportImagesController controller(&action);
    auto owned = std::make_unique<TpWin32ImportImagesDialog>();
    TpWin32ImportImagesDialog* dialog = owned.get();
    ASSERT_TRUE(dialog->isReady());
    controller.setDialog(std::move(owned));
    dialog->fileDialog()->setDirectory(QString::fromStdString(f.path));
    std::string label;
    bool enabled = false;
    // The user, once the dialog shows the folder: picks the first file and presses Open. The folder's
    // listing arrives on its own time; after five seconds the dialog is cancelled and the test fails.
    int tries = 0;
    // A named std::function, so that the lambda can put itself on the timer again. It captures the
    // locals by reference, so they must live until run() has returned.
    std::function<void()> act = [&] {
        QFileDialog* files = dialog->fileDialog();
        if (files->isVisible()) {
            // Typed into the name field, as a user picks a file by name.
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                name->setText(QStringLiteral("shot7.png"));
            }
            std::vector<IString> live;
            dialog->getSelectedFiles(live);
            // The label and the state are read while the dialog is still open with its one
            // selection, before it is accepted.
            if (live.size() == 1) {
                label = dialog->checkBox()->text().toStdString();
                enabled = dialog->checkBox()->isEnabled();
                // accept is protected in QFileDialog, so it is reached through the meta-object.
                // The direct connection runs it before invokeMethod returns.
                QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
                return;
            }
        }
        // Rejecting ends the dialog, so a listing that does not come fails the ASSERT on run()
        // instead of hanging the test.
        if (++tries > 100) {
            QMetaObject::invokeMethod(files, "reject", Qt::DirectConnection);
            return;
        }
        QTimer::singleShot(50, act);
    };
    // Queued before run(), which does not return until the dialog closes. The timer fires in the
    // dialog's own event loop.
    QTimer::singleShot(50, act);
    ASSERT_TRUE(controller.run());
    EXPECT_EQ(label, "Image Sequence (3 images detected)");
    EXPECT_TRUE(enabled);
    ASSERT_EQ(action.files.size(), 3u);
    EXPECT_EQ(utf8(action.files[2].path()), f.at("shot9.png"));
    // Toggling the box is the user's choice, kept as the preference for the next run.
    dialog->checkBox()->setChecked(false);
    TpImportImagesAction next(true);
    TpImportImagesController again(&next);
    // A fake dialog with a file that starts a run of three: the box applies here, so an unticked
    // one can come from the stored preference alone.
    auto fake = std::make_unique<ChosenFiles>();
    fake->files = {wide(f.at("shot7.png"))};
    ChosenFiles* seen = fake.get();
    again.setDialog(std::move(fake));
    again.onSelectionChanged();
    EXPECT_FALSE(seen->checked);
    // The preference outlives this controller, so it is set back to on for the tests that expect a
    // ticked box.
    controller.setSequencePreference(true);
}

}  // namespace
