// The controller's image, flipbook and recording commands with their dialogs answered by fakes: New
// Flipbook, export with and without a stored file name (outputs read back by gifsicle and ffprobe),
// importing images as a new flipbook, Canvas Size, Image Size and the colour adjustments recorded as
// undoable actions, and the recording load error.

#include <gtest/gtest.h>

#include "PaintManager/Manager/PaintManager.h"

#include <QAbstractButton>
#include <QImage>
#include <QMessageBox>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <string>
#include <vector>

#include "Session/Documents/FlipbookDocument.h"
#include "Session/Documents/StillDocument.h"
#include "App/WindowController/ControllerDialogs.h"
#include "App/WindowController/DocumentDialogs.h"
#include "App/WindowController/PindleWindowController.h"
#include "App/WindowController/RecentFiles.h"
#include "Canvas/View/WinPindleViewController.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/CanvasActions.h"
#include "Commands/Actions/FileActions.h"
#include "FileFormats/Tiff/tests/TiffTestSupport.h"
#include "Image/Smart/SmartImage.h"
#include "Commands/CommandManager/Services/ViewControllerServices.h"
#include "Commands/Undo/DovezUdodCommand.h"
#include "PaintManager/PntUndoDatabase.h"
#include "native/FileDialog.h"
#include "native/MessageBox.h"
#include "native/Messages.h"
#include "native/Windows.h"
#include "Native/dialog/Controls.h"
#include "UI/Dialogs/Document/CanvasSizeDialog.h"
#include "UI/Dialogs/Document/ImageColorDialog.h"
#include "UI/Dialogs/Document/ImageSizeDialog.h"
#include "UI/Dialogs/Document/ImageColorPreview.h"

namespace {

using omString::IString;
using tifftest::run;
using tifftest::TempFolder;
using tifftest::wide;

// Texts of the message boxes answered by noteAndClose since the last clear, in the order shown.
// Tests check the count as well as the text, so a second, unexpected box is noticed too.
std::vector<std::string> g_boxes;

// Stands in for the user at a message box: it notes the text without carriage returns, then
// presses Ok, or Cancel when the box has no Ok button.
QAbstractButton* noteAndClose(QMessageBox& box) {
    g_boxes.push_back(box.text().replace(QStringLiteral("\r"), QString()).toStdString());
    return box.button(QMessageBox::Ok) != nullptr ? box.button(QMessageBox::Ok) : box.button(QMessageBox::Cancel);
}

// Gives each test a controller with its windows and one new document, with commands asking the
// functions in the shared dialog table instead of a user. A test sets the function it needs, calls
// the command or submits an action, then looks at the recorder, the message texts or the pixels.
class ImageCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TpStillDocument::setDataFolderForTesting(wide(data.path()));
        // With the window-based size switched off, the two numbers below decide the new document's
        // canvas, which the size tests expect to be 120 by 90.
        omUserPreference::registerBool(u"New Canvas Size From Window", true, 0) = false;
        omUserPreference::registerFloat(u"New Canvas Width", 1024) = 120;
        omUserPreference::registerFloat(u"New Canvas Height", 1024) = 90;
        recentfiles::clear();
        g_boxes.clear();
        native::setMessageBoxAnswerer(&noteAndClose);
        TpFlipbookDocument::resetSharedSettings();
        PaintManager::SetMaxAnimationFrames(1000);
        // The paint records reach the document's undo history as in the program.
        if (GetPntUndoDatabase() == nullptr)
            InstallPntUndoList(&onPaintUndoRecordAdded, &onPaintUndoRecordResized);
        PaintManager::Instance().SetCanvasSizeLimits(30000, 100000000);
        // The canvas commands need the view's services; their answers here are the built-in ones.
        TpPindleViewControllerServices::install(&viewServices);
        // Assigning a fresh table drops whatever an earlier test left in it. Only the flipbook
        // properties get a standard answer, which newFlipbook depends on: 64 by 48 pixels, 12
        // frames at rate 12.
        dialogs = TpControllerDialogs();
        dialogs.flipbookProperties = [](TpFileNewAction& action) {
            action.canvasWidth = 64, action.canvasHeight = 48, action.frameRate = 12, action.frameCount = 12;
            return true;
        };
        controller = std::make_unique<TpWinPindleWindowController>();
        ASSERT_TRUE(controller->createWindows());
        ASSERT_TRUE(submit(new TpFileNewAction()));
        // The first document is itself made through a submitted action, so the recorder and the
        // noted boxes are emptied to let a test count from zero.
        recorder().deleteRecorded();
        g_boxes.clear();
    }
    void TearDown() override {
        // The controller goes first, while the services and dialog functions it works with are
        // still in place. The installed services point at a member of this fixture, so that
        // pointer has to be withdrawn before the fixture is destroyed.
        controller.reset();
        TpPindleViewControllerServices::install(nullptr);
        dialogs = TpControllerDialogs();
        native::setMessageBoxAnswerer(nullptr);
        recorder().stopRecording();
        recorder().deleteRecorded();
        omUserPreference::resetByName(u"New Canvas Size From Window");
        omUserPreference::resetByName(u"New Canvas Width");
        omUserPreference::resetByName(u"New Canvas Height");
        TpStillDocument::setDataFolderForTesting(IString());
    }

    static omActionRecorder& recorder() { return omActionRecorder::instance(); }
    // Performs the action and then hands it to the recorder, even when it failed. The result is
    // saved before the hand-over, and the action is not touched after it.
    bool submit(omAction* action) {
        const bool ok = action->perform();
        recorder().submit(action, false);
        return ok;
    }
    // Puts a pattern picture on the current layer stack through the paint manager, without going
    // through submit. The seed selects the pattern. The document is marked as modified by hand,
    // since no command does it here.
    void paint(int32_t seed, int32_t w = 60, int32_t h = 40) {
        PaintManager& pm = PaintManager::Instance();
        const int32_t stack = controller->document()->layerStackIndex();
        om::RefPtr<ilSmartImage> image = tifftest::patternLayer(0, 0, w, h, seed);
        pm.AddLayer(image.get(), nullptr, false, 0, false, stack, 0, 0, false, false, -2, false, -1, true);
        controller->document()->setModified(true);
    }
    // The flattened picture as bytes, for comparing the state before and after a command. An empty
    // result means there was nothing to flatten.
    std::vector<uint8_t> pixels() {
        PaintManager& pm = PaintManager::Instance();
        om::RefPtr<ilImage> flat = pm.FlattenLayerStack(controller->document()->layerStackIndex(), 0);
        if (flat == nullptr)
            return {};
        flat->validate();
        return tifftest::pixelsOf(flat.get(), 0, 0, flat->getWidth(), flat->getHeight());
    }
    void canvasSize(int& width, int& height) {
        int x = 0, y = 0;
        PaintManager::Instance().GetCanvasRect(x, y, width, height, PaintManager::kCurrent);
    }
    std::vector<std::string> recordedTypes() {
        std::vector<std::string> out;
        for (omAction* action : recorder().recorded())
            out.push_back(action->typeName().c_str());
        return out;
    }
    // Uses EXPECT because the ASSERT macros return without a value and so do not compile in a
    // function that returns one.
    TpFlipbookDocument& newFlipbook() {
        EXPECT_TRUE(submit(new TpFileNewAction(true, true)));
        TpFlipbookDocument* book = controller->flipbook();
        EXPECT_NE(book, nullptr);
        return *book;
    }
    std::string writePng(const std::string& name, int w, int h, QRgb colour) {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(colour);
        const std::string path = files.file(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return path;
    }

    // A reference to the shared table, not a copy: what a test assigns here is what the controller
    // finds when it asks.
    TpControllerDialogs& dialogs = TpControllerDialogs::instance();
    TpPindleViewControllerServices viewServices;
    TempFolder data;
    TempFolder files;
    std::unique_ptr<TpWinPindleWindowController> controller;
};

TEST_F(ImageCommandsTest, NewFlipbookTakesThePropertiesAndExportsWithAStoredNameWithoutDialog) {
    TpFlipbookDocument& book = newFlipbook();
    int32_t width = 0, height = 0;
    book.canvasSize(width, height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_EQ(book.getFrameCount(), 12);
    EXPECT_EQ(book.getViewRangeEnd(), 12);
    // Each frame is first made current and then prepared with beforePaint, so the picture lands on
    // that frame. Painting at 4 is expected to leave a key frame there, which gives the export its
    // second picture.
    book.goToFrame(1);
    book.beforePaint();
    paint(3);
    book.goToFrame(4);
    book.beforePaint();
    paint(8, 30, 20);
    EXPECT_TRUE(book.isKeyframe(4));

    int dialogsShown = 0;
    // Counts and refuses. If the export asked for a file in spite of the stored name, both the
    // count and the action's result would show it.
    dialogs.exportFile = [&](const IString&, const IString&, bool, FlipBookExportSettings&, TpExportFileAnswer&) {
        ++dialogsShown;
        return false;
    };
    auto* gif = new TpFileExportAction();
    gif->setFileToSave(omOS::Filename(wide(files.file("book.gif"))));
    // Frames 1 to 8 hold just two different pictures, painted at 1 and 4. The GIF is expected to
    // have 2 images, so the held frames add none of their own.
    gif->settings.fromFrame = 1, gif->settings.toFrame = 8, gif->settings.format = 5;
    ASSERT_TRUE(submit(gif));
    EXPECT_EQ(dialogsShown, 0);
    const std::string info = run("gifsicle --info '" + files.file("book.gif") + "'");
    EXPECT_NE(info.find("2 images"), std::string::npos) << info;
    EXPECT_NE(info.find("logical screen 64x48"), std::string::npos) << info;
}

TEST_F(ImageCommandsTest, ExportAsksForTheFileAndGivesAnExtensionlessNameTheKindsExtension) {
    TpFlipbookDocument& book = newFlipbook();
    book.beforePaint();
    paint(5);
    std::vector<std::string> proposed;
    std::string answer;
    // The answer is captured by reference, so the same function serves both exports and returns
    // whatever path the test has set by then.
    dialogs.exportFile = [&](const IString&, const IString& name, bool animated, FlipBookExportSettings&,
                             TpExportFileAnswer& out) {
        EXPECT_TRUE(animated);
        proposed.push_back(name.asUTF8());
        out.path = wide(answer);
        return true;
    };
    // The name ends in a dot without an extension; the export is expected to complete it to
    // movie.mp4 and not to double the dot.
    answer = files.file("movie.");
    auto* mp4 = new TpFileExportAction();
    mp4->settings.fromFrame = 1, mp4->settings.toFrame = 3, mp4->settings.format = 4;
    ASSERT_TRUE(submit(mp4));
    // ffprobe decodes the stream to count its frames, so the 3 stands for frames 1 to 3 really
    // written, not for a number in the file's header.
    EXPECT_EQ(run("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=width,height,nb_read_frames "
                  "-of csv=p=0 '" + files.file("movie.mp4") + "'"),
              "64,48,3\n");

    answer = files.file("still");
    // Performed directly and never submitted, so the action can live on the stack and its
    // completed file name can be read afterwards.
    TpFileExportAction png;
    png.settings.fromFrame = 2, png.settings.toFrame = 2, png.settings.format = 0;
    ASSERT_TRUE(png.perform());
    // The extension added to a bare name is the upper-case PNG, while the proposed name ends in
    // lower-case png. The difference matters where letter case tells files apart.
    EXPECT_EQ(png.fileToSave().path().asUTF8(), files.file("still.PNG"));
    EXPECT_EQ(run("identify -format '%w %h %m\\n' '" + files.file("still.PNG") + "'"), "64 48 PNG\n");
    EXPECT_EQ(proposed, (std::vector<std::string>{"Untitled.mp4", "Image.002.png"}));
}

TEST_F(ImageCommandsTest, TheProposedExportNames) {
    // Kinds 2 to 5 build on the document's name, so Walk.qsan becomes Walk.mov for kind 2, and all
    // the dots left at the end of Walk...qsan are dropped. Kinds 0, 1 and 6 use Image instead. A
    // range of one frame adds its number in three digits, and kind 1 then proposes png where a
    // longer range proposes psd.
    const struct {
        int32_t kind, first, last;
        const char* document;
        const char* name;
    } cases[] = {
        {0, 1, 24, "", "Image.png"},          {1, 1, 24, "", "Image.psd"},
        {6, 1, 24, "", "Image.png"},          {0, 7, 7, "", "Image.007.png"},
        {1, 7, 7, "", "Image.007.png"},       {2, 1, 24, "/a/Walk.qsan", "Walk.mov"},
        {3, 1, 24, "/a/Walk.qsan", "Walk.wmv"}, {4, 1, 24, "", "Untitled.mp4"},
        {5, 1, 24, "/a/Walk...qsan", "Walk.gif"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TpWinPindleWindowController::exportDefaultName(c.kind, c.first, c.last, wide(c.document)).asUTF8(),
                  std::string(c.name))
            << c.kind << " " << c.first;
}

TEST_F(ImageCommandsTest, ExportingAStillDocumentFailsWithTheExportMessage) {
    // The document made in SetUp is no flipbook. The file name is stored in advance, so the
    // failure comes from the export itself and not from a missing answer to the file dialog.
    auto* action = new TpFileExportAction();
    action->setFileToSave(omOS::Filename(wide(files.file("still.gif"))));
    action->settings.format = 5;
    EXPECT_FALSE(submit(action));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("Couldn't export to the file"), std::string::npos) << g_boxes[0];
}

TEST_F(ImageCommandsTest, OneImageImportedAsANewFlipbookMakesTwoFrames) {
    const std::string image = writePng("one.png", 40, 30, qRgba(255, 0, 0, 255));
    // Fills in the files as the user's choice would; returning true accepts the dialog.
    dialogs.importImages = [&](TpImportImagesAction& action) {
        action.files = {omOS::Filename(wide(image))};
        return true;
    };
    TpImportImagesAction action(true);
    action.skipSavePrompt = true;
    ASSERT_TRUE(action.perform());
    TpFlipbookDocument* book = controller->flipbook();
    ASSERT_NE(book, nullptr);
    // A single image gives a flipbook of two frames but only one entry in the frame list, so the
    // second frame has no picture of its own.
    EXPECT_EQ(book->getFrameCount(), 2);
    EXPECT_TRUE(book->isKeyframe(1));
    EXPECT_EQ(book->frameList().FrameCount(), 1);

    // Refusing the dialog must leave the flipbook as it was, hence the second look at the same
    // frame list.
    dialogs.importImages = [](TpImportImagesAction&) { return false; };
    TpImportImagesAction cancelled(false);
    EXPECT_FALSE(controller->importImagesAsFrames(cancelled));
    EXPECT_EQ(book->frameList().FrameCount(), 1);
}

TEST_F(ImageCommandsTest, CanvasAndImageSizeRecordOnlyChangesWithTheRoundedAnswers) {
    paint(4);
    recorder().startRecording();
    int width = 0, height = 0;
    canvasSize(width, height);
    ASSERT_EQ(width, 120);

    std::vector<int32_t> asked;
    // Gives back the very values it was offered. The command still counts as accepted and returns
    // true, but with nothing changed there must be no recorded action.
    dialogs.imageSize = [&](int32_t w, int32_t h, float resolution, int32_t unit, TpImageSizeAnswer& answer) {
        asked = {w, h};
        answer = {double(w), double(h), resolution, unit};
        return true;
    };
    EXPECT_TRUE(controller->changeImageSize());
    EXPECT_EQ(asked, (std::vector<int32_t>{120, 90}));
    EXPECT_TRUE(recordedTypes().empty()) << "unchanged values record nothing";

    // The fractions lie on both sides of one half to show rounding to the nearest pixel: 60.4
    // becomes 60 and 45.6 becomes 46. Cutting off the fraction would give 45.
    dialogs.imageSize = [&](int32_t, int32_t, float resolution, int32_t unit, TpImageSizeAnswer& answer) {
        answer = {60.4, 45.6, resolution, unit};
        return true;
    };
    EXPECT_TRUE(controller->changeImageSize());
    // The canvas is now 60 by 46, and this answer repeats that size with an anchor. An anchor
    // without a new size is no change, so nothing is recorded.
    dialogs.canvasSize = [&](int32_t w, int32_t h, float, int32_t, TpCanvasSizeAnswer& answer) {
        answer = {double(w), double(h), 1, -1};
        return true;
    };
    EXPECT_TRUE(controller->changeCanvasSize()) << "accepted, though nothing changed";
    dialogs.canvasSize = [&](int32_t, int32_t, float, int32_t, TpCanvasSizeAnswer& answer) {
        answer = {80, 50, 1, -1};
        return true;
    };
    EXPECT_TRUE(controller->changeCanvasSize());
    // Four accepted dialogs leave two actions, because the two that kept the size recorded none.
    // The order is the order of the commands.
    ASSERT_EQ(recordedTypes(), (std::vector<std::string>{"ImageSize", "CanvasSize"}));
    const auto* scaled = dynamic_cast<const TpImageSizeAction*>(recorder().recorded()[0]);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->width, 60);
    EXPECT_EQ(scaled->height, 46);
    const auto* resized = dynamic_cast<const TpCanvasSizeAction*>(recorder().recorded()[1]);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(std::vector<int32_t>({resized->width, resized->height, resized->anchorX, resized->anchorY}),
              std::vector<int32_t>({80, 50, 1, -1}));

    // A refused dialog and a missing one both make the command return false, and the number of
    // recorded actions stays at 2.
    dialogs.canvasSize = [](int32_t, int32_t, float, int32_t, TpCanvasSizeAnswer&) { return false; };
    EXPECT_FALSE(controller->changeCanvasSize());
    dialogs.imageSize = nullptr;
    EXPECT_FALSE(controller->changeImageSize()) << "without its dialog the command is a Cancel";
    EXPECT_EQ(recordedTypes().size(), 2u);
}

TEST_F(ImageCommandsTest, ColourAdjustmentsRecordNothingForZeroValuesAndUndoToTheSnapshot) {
    paint(6);
    const std::vector<uint8_t> before = pixels();
    recorder().startRecording();
    // The dialog function reads these through a reference, so changing the array changes the next
    // answer. All zeros is the neutral setting for both commands tried first.
    float values[3] = {0, 0, 0};
    dialogs.imageColor = [&](int32_t, TpImageColorAnswer& answer) {
        std::copy(values, values + 3, answer.values);
        return true;
    };
    EXPECT_TRUE(controller->adjustBrightnessContrast());
    EXPECT_TRUE(controller->adjustHueSaturation());
    EXPECT_TRUE(recordedTypes().empty());
    EXPECT_EQ(pixels(), before);

    // One value other than zero is enough to record an action and change the picture.
    values[0] = 40;
    EXPECT_TRUE(controller->adjustBrightnessContrast());
    EXPECT_EQ(recordedTypes(), std::vector<std::string>{"ImageColor"});
    const std::vector<uint8_t> brighter = pixels();
    EXPECT_NE(brighter, before);
    // Undo must bring back the earlier bytes exactly, and redo must give the adjusted ones again,
    // so both are compared with pictures taken before and not with a fresh calculation.
    bool refresh = false;
    ASSERT_TRUE(controller->document()->undo(&refresh));
    EXPECT_EQ(pixels(), before);
    ASSERT_TRUE(controller->document()->redo(&refresh));
    EXPECT_EQ(pixels(), brighter);

    dialogs.imageColor = [](int32_t, TpImageColorAnswer&) { return false; };
    EXPECT_FALSE(controller->adjustColorBalance());
}

TEST_F(ImageCommandsTest, ARecordingWithAnotherExtensionFailsToLoadWithTheBox) {
    const std::string path = files.file("steps.txt");
    // The file exists and can be read; what sets it apart is the extension txt, which the test
    // expects to be refused.
    tifftest::writeBytes(path, "<recording/>");
    dialogs.recordingFile = [&](bool open, IString& chosen) {
        EXPECT_TRUE(open);
        chosen = wide(path);
        return true;
    };
    controller->loadRecording();
    ASSERT_EQ(g_boxes.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text begins with the title.
    EXPECT_EQ(g_boxes[0].rfind("Recording Load Error", 0), 0u) << g_boxes[0];
}

// What the file dialogs were asked: open or save, the proposed name, the default extension and the
// overwrite question.
struct DialogRequest {
    bool open = false;
    std::u16string name, extension;
    bool asksOverwrite = false;
};
// Holds only the latest request; each file dialog overwrites the one before, so a test checks it
// before opening the next.
DialogRequest g_request;

// Copies the request's texts into g_request, since the pointers belong to the caller. A null
// pointer becomes an empty string, because building a string from null is not allowed. Each dialog
// is accepted with the same fixed path.
bool answerFileDialog(const native::OPENFILENAMEW& request, bool open, std::u16string* path) {
    g_request = {open, request.lpstrFile != nullptr ? std::u16string(request.lpstrFile) : std::u16string(),
                 request.lpstrDefExt != nullptr ? std::u16string(request.lpstrDefExt) : std::u16string(),
                 (request.Flags & native::OFN_OVERWRITEPROMPT) != 0};
    *path = u"/tmp/chosen.sqlite3";
    return true;
}

TEST_F(ImageCommandsTest, TheBrushDatabaseDialogsProposeTheirNameAndExtension) {
    // TearDown does not reset this answerer, so the test removes it itself at the end.
    native::setFileDialogAnswerer(&answerFileDialog);
    IString path;
    ASSERT_TRUE(controller->chooseBrushDatabaseSaveFile(path));
    EXPECT_EQ(path.asUTF8(), std::string("/tmp/chosen.sqlite3"));
    EXPECT_FALSE(g_request.open);
    EXPECT_EQ(g_request.name, u"BrushPresets");
    EXPECT_EQ(g_request.extension, u"sqlite3");
    EXPECT_TRUE(g_request.asksOverwrite);
    ASSERT_TRUE(controller->chooseBrushDatabaseOpenFile(path));
    EXPECT_TRUE(g_request.open);
    EXPECT_EQ(g_request.name, u"");
    native::setFileDialogAnswerer(nullptr);
}

TEST_F(ImageCommandsTest, TheColourDialogsAppliedStepsAreTheOnlyOnesWhenOkFindsTheSlidersAtZero) {
    // A quit the main frames of earlier tests asked for would end the dialog's modal loop.
    native::MSG quit;
    while (native::PeekMessage(&quit, nullptr, native::WM_QUIT, native::WM_QUIT, native::PM_REMOVE)) {
    }
    // Puts the real dialogs in place of the fakes, so from here on the test has to work the
    // controls as a user would.
    installDocumentDialogs();
    paint(6);
    const std::vector<uint8_t> before = pixels();
    recorder().startRecording();
    int steps = 0;
    // Plays the user from inside the dialog's modal loop. Until the window is found and visible it
    // sets a timer for another try in 10 ms. It is a std::function and not a plain lambda so that
    // it can name itself in that timer. The references it captures stay valid because the command
    // returns only after the dialog has closed.
    std::function<void()> user = [&] {
        const native::HWND window = native::FindWindowW(native::kDialogClass, u"Brightness/Contrast");
        auto* dialog = dynamic_cast<TpWin32ImageColorDialog*>(TpWin32Dialog::fromHandle(window));
        if (dialog == nullptr || !native::IsWindowVisible(window)) {
            QTimer::singleShot(10, user);
            return;
        }
        const native::HWND page = dialog->page().windowHandle();
        // The field's identifier is looked up in the dialog's own control table, so the test does
        // not repeat the number.
        const int edit = TpWin32ImageColorDialog::kControls[TpImageColorController::kBrightness].edit;
        auto* field = native::controlAs<QLineEdit>(native::GetDlgItem(page, edit));
        const auto button = [&](int id) {
            return native::controlAs<QAbstractButton>(native::GetDlgItem(window, id));
        };
        // Selecting the old text first makes the typed 30 replace it. Two rounds of Apply are
        // meant to be two separate steps, each recorded and each undone on its own.
        for (int i = 0; i < 2; ++i) {
            field->selectAll();
            QTest::keyClicks(field, "30");
            QTest::mouseClick(button(TpWin32ImageColorDialog::kApply), Qt::LeftButton);
            ++steps;
        }
        // OK comes without new input after the last Apply. It is expected to add no third action,
        // which is why the list below has exactly two.
        QTest::mouseClick(button(native::IDOK), Qt::LeftButton);
    };
    // The timer has to be set before the command, since the command does not return while its
    // dialog is open.
    QTimer::singleShot(10, user);
    EXPECT_TRUE(controller->adjustBrightnessContrast());
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(recordedTypes(), (std::vector<std::string>{"ImageColor", "ImageColor"}));
    EXPECT_NE(pixels(), before);
    bool refresh = false;
    // One undo for each Apply; only after both are the first pixels back.
    ASSERT_TRUE(controller->document()->undo(&refresh));
    ASSERT_TRUE(controller->document()->undo(&refresh));
    EXPECT_EQ(pixels(), before);
    // TearDown resets the dialog table but not this maker, so it is cleared here to keep it out of
    // later tests.
    imageColorPreviewMaker() = nullptr;
}

// The main frames of earlier tests asked the program to quit: its native queue holds the quit, which would
// end the next modal run.
void forgetEarlierQuits() {
    native::MSG quit;
    while (native::PeekMessage(&quit, nullptr, native::WM_QUIT, native::WM_QUIT, native::PM_REMOVE)) {
    }
}

// Acts on the modal Qt dialog of the type once it shows.
template <class Dialog>
void whenShown(std::function<void(Dialog&)> steps) {
    // Call this before the command that opens the dialog, as that call blocks. A modal widget of
    // another type fails the cast and counts as not shown yet, so the search repeats every 10 ms.
    // The timer holds its own copy of the steps, which therefore do not depend on the caller's
    // variables.
    auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) {
        QTimer::singleShot(10, [steps] { whenShown<Dialog>(steps); });
        return;
    }
    steps(*dialog);
}

// Types through the spin box's inner line edit instead of setting the value, so the dialog gets
// the input the way it would from a keyboard. Selecting everything first makes the keys replace
// the old number.
void typeInto(QDoubleSpinBox* spin, const char* keys) {
    QLineEdit* field = spin->findChild<QLineEdit*>();
    field->selectAll();
    QTest::keyClicks(field, keys);
}

TEST_F(ImageCommandsTest, CanvasAndImageSizeDialogsIssueTheRoundedSizeTheAnchorAndTheScale) {
    forgetEarlierQuits();
    installDocumentDialogs();
    paint(4);
    recorder().startRecording();
    // 26 cm at 100 pixels per inch are 1023.6 pixels; the south-east anchor keeps the right and lower edges.
    whenShown<TpQCanvasSizeDialog>([](TpQCanvasSizeDialog& d) {
        // The unit is switched to centimetres before the number is typed, so 26 is read in that
        // unit: 26 / 2.54 * 100 = 1023.6, rounded to 1024.
        d.form().updatedWidthCombo->setCurrentIndex(3);
        typeInto(d.form().updatedWidthSpin, "26");
        QTest::mouseClick(d.form().anchors[8], Qt::LeftButton);
        QTest::mouseClick(d.form().buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    EXPECT_TRUE(controller->changeCanvasSize());
    ASSERT_EQ(recordedTypes(), std::vector<std::string>{"CanvasSize"});
    const auto* resized = dynamic_cast<const TpCanvasSizeAction*>(recorder().recorded()[0]);
    // Only the width was typed, so the height stays at 90. The ninth anchor button arrives in the
    // action as 1 and -1.
    EXPECT_EQ(std::vector<int32_t>({resized->width, resized->height, resized->anchorX, resized->anchorY}),
              std::vector<int32_t>({1024, 90, 1, -1}));
    int x = 0, y = 0, width = 0, height = 0;
    PaintManager::Instance().GetCanvasRect(x, y, width, height, PaintManager::kCurrent);
    // The right edge stays at 120, so a width of 1024 puts the left edge at 120 - 1024 = -904. The
    // height did not change, and so the top stays at 0.
    EXPECT_EQ(std::vector<int32_t>({x, y, width, height}), std::vector<int32_t>({120 - 1024, 0, 1024, 90}));

    // An anchor alone changes nothing.
    whenShown<TpQCanvasSizeDialog>([](TpQCanvasSizeDialog& d) {
        QTest::mouseClick(d.form().anchors[0], Qt::LeftButton);
        QTest::mouseClick(d.form().buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    EXPECT_TRUE(controller->changeCanvasSize());
    EXPECT_EQ(recordedTypes().size(), 1u);

    // Half the width under the lock scales the whole picture to half.
    whenShown<TpQImageSizeDialog>([](TpQImageSizeDialog& d) {
        // Only the width is typed. The lock carries the factor 512 / 1024 over to the height,
        // which goes from 90 to 45.
        typeInto(d.form().dimensionsWidthSpin, "512");
        QTest::mouseClick(d.form().buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    EXPECT_TRUE(controller->changeImageSize());
    ASSERT_EQ(recordedTypes(), (std::vector<std::string>{"CanvasSize", "ImageSize"}));
    canvasSize(width, height);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 45);
    bool refresh = false;
    // A single undo takes back the whole scaling, width and height together, and leaves the
    // earlier canvas change in place.
    ASSERT_TRUE(controller->document()->undo(&refresh));
    canvasSize(width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 90);
    imageColorPreviewMaker() = nullptr;
}

}  // namespace
