// The document window controller with its real main frame and canvas window: New, Open, Save, Save As,
// Save a Copy and Close through the recordable actions, with their questions answered by a script; the
// title; the recent files; and a recording that replays with no dialog at all.

#include <gtest/gtest.h>

#include "PaintManager/Manager/PaintManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLocale>
#include <QMessageBox>
#include <sys/stat.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "App/WindowController/PindleWindowController.h"
#include "App/WindowController/RecentFiles.h"
#include "App/Windows/PindleWindow.h"
#include "Canvas/View/WinPindleViewController.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/FileActions.h"
#include "FileFormats/Tiff/tests/TiffTestSupport.h"
#include "Image/Smart/SmartImage.h"
#include "Session/Documents/SnapshotImage.h"
#include "Session/Documents/StillDocument.h"
#include "native/Clipboard.h"
#include "native/GlobalMemory.h"
#include "native/MessageBox.h"
#include "native/Windows.h"


namespace {

using tifftest::TempFolder;
using tifftest::readBytes;
using tifftest::wide;

// The boxes shown, and the buttons the script presses, in order; an unscripted box is cancelled.
std::vector<std::string> g_shown;
std::deque<QMessageBox::StandardButton> g_answers;

QAbstractButton* scripted(QMessageBox& box) {
    g_shown.push_back(box.text().replace(QStringLiteral("\r"), QString()).toStdString());
    if (g_answers.empty())
        return box.button(QMessageBox::Cancel);
    const QMessageBox::StandardButton answer = g_answers.front();
    g_answers.pop_front();
    return box.button(answer);
}

std::string utf8(const omString::IString& s) {
    return s.asUTF8();
}

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

class WindowControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TpStillDocument::setDataFolderForTesting(wide(data.path()));
        omUserPreference::registerBool(u"Save Validation", false, 0) = true;
        omUserPreference::registerBool(u"New Canvas Size From Window", true, 0) = false;
        omUserPreference::registerFloat(u"New Canvas Width", 1024) = 120;
        omUserPreference::registerFloat(u"New Canvas Height", 1024) = 90;
        recentfiles::clear();
        g_shown.clear();
        g_answers.clear();
        native::setMessageBoxAnswerer(&scripted);
        controller = std::make_unique<TpWinPindleWindowController>();
        ASSERT_TRUE(controller->createWindows());
        ASSERT_EQ(submit(new TpFileNewAction()), true);
        ASSERT_NE(controller->document(), nullptr);
        g_shown.clear();
    }
    void TearDown() override {
        controller.reset();
        native::setMessageBoxAnswerer(nullptr);
        omActionRecorder::instance().deleteRecorded();
        omUserPreference::resetByName(u"New Canvas Size From Window");
        omUserPreference::resetByName(u"New Canvas Width");
        omUserPreference::resetByName(u"New Canvas Height");
        TpStillDocument::setDataFolderForTesting(omString::IString());
    }

    // Performs the action as the menus do, through the recorder; whether it succeeded.
    bool submit(omAction* action) {
        const bool ok = action->perform();
        omActionRecorder::instance().submit(action, false);
        return ok;
    }
    void paint(int32_t seed) {
        PaintManager& pm = PaintManager::Instance();
        const int32_t stack = controller->document()->layerStackIndex();
        om::RefPtr<ilSmartImage> image = tifftest::patternLayer(0, 0, 60, 40, seed);
        pm.AddLayer(image.get(), nullptr, false, 0, false, stack, 0, 0, false, false, -2, false, -1, true);
        controller->document()->setModified(true);
    }
    TpSaveFileAsAction* saveAs(const std::string& path, bool copy = false) {
        auto* action = new TpSaveFileAsAction();
        action->setFileToSave(omOS::Filename(wide(path)));
        action->saveAsCopy = copy;
        return action;
    }
    std::string title() {
        char16_t buffer[512] = {};
        native::GetWindowTextW(controller->frame()->handle(), buffer, 512);
        return utf8(omString::IString(buffer));
    }
    std::vector<std::string> recent() {
        std::vector<std::string> out;
        for (const omString::IString& s : recentfiles::entries())
            out.push_back(utf8(s));
        return out;
    }

    TempFolder data;
    TempFolder files;
    std::unique_ptr<TpWinPindleWindowController> controller;
};

TEST_F(WindowControllerTest, NewDocumentIsUntitledWithTheZoomInTheTitle) {
    // The number in the user's locale (the decimal separator may be a comma).
    const std::string separator = QLocale::system().decimalPoint().toStdString();
    controller->setZoom(0.5f);
    EXPECT_EQ(title(), "Quillstead Pro - Untitled @ 50" + separator + "0%");
    controller->setZoom(1.0f);
    EXPECT_EQ(title(), "Quillstead Pro - Untitled @ 100" + separator + "0%");
    EXPECT_TRUE(g_shown.empty());
}

TEST_F(WindowControllerTest, NewDocumentTakesThePreferredCanvasSizeAndSavesAtIt) {
    PaintManager& pm = PaintManager::Instance();
    int32_t x = -1, y = -1, w = 0, h = 0;
    pm.GetCanvasRect(x, y, w, h, controller->document()->layerStackIndex());
    EXPECT_EQ((std::vector<int32_t>{x, y, w, h}), (std::vector<int32_t>{0, 0, 120, 90}));

    const std::string path = files.file("sized.png");
    ASSERT_TRUE(submit(saveAs(path, true)));
    const QImage saved(QString::fromStdString(path));
    EXPECT_EQ(saved.width(), 120);
    EXPECT_EQ(saved.height(), 90);
}

TEST_F(WindowControllerTest, SaveAsThenSaveInPlaceFollowTitleRecentFilesAndFolders) {
    paint(1);
    const std::string path = files.file("first.tif");
    ASSERT_TRUE(submit(saveAs(path)));
    EXPECT_TRUE(exists(path));
    EXPECT_FALSE(controller->document()->isModified());
    EXPECT_EQ(title().substr(0, 30), "Quillstead Pro - first.tif @ 1");
    EXPECT_EQ(recent(), std::vector<std::string>{path});
    EXPECT_EQ(utf8(omUserPreference::registerString(u"Last Directory", omString::IString(), 0)), files.path());

    // Save in place writes the file again and leaves the remembered places alone.
    recentfiles::clear();
    paint(2);
    const std::string before = readBytes(path);
    ASSERT_TRUE(submit(new TpSaveFileAction()));
    EXPECT_NE(readBytes(path), before);
    EXPECT_TRUE(recent().empty());

    // Save a Copy leaves the document's own path and title.
    paint(3);
    ASSERT_TRUE(submit(saveAs(files.file("copy.psd"), true)));
    EXPECT_TRUE(exists(files.file("copy.psd")));
    EXPECT_EQ(utf8(controller->document()->path()), path);
    EXPECT_TRUE(controller->document()->isModified());
    EXPECT_EQ(recent(), std::vector<std::string>{files.file("copy.psd")});
    EXPECT_TRUE(g_shown.empty());
}

TEST_F(WindowControllerTest, LayersMergedOnlyAfterTheQuestionIsAnsweredOk) {
    paint(1);
    paint(2);
    g_answers = {QMessageBox::Cancel};
    EXPECT_TRUE(submit(saveAs(files.file("flat.png"))));  // cancelled: no failure, no file
    EXPECT_FALSE(exists(files.file("flat.png")));
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0], "For this image format, all layers will be merged.\n\nOnly the TIF and PSD formats support layers.");
    g_answers = {QMessageBox::Ok};
    EXPECT_TRUE(submit(saveAs(files.file("flat.png"))));
    EXPECT_TRUE(exists(files.file("flat.png")));
}

TEST_F(WindowControllerTest, SaveChangesQuestionGuardsTheDocument) {
    paint(1);
    TpStillDocument* modified = controller->document();
    // Cancel keeps the document.
    g_answers = {QMessageBox::Cancel};
    EXPECT_TRUE(submit(new TpFileNewAction()));  // cancelled: no failure
    EXPECT_EQ(controller->document(), modified);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0], "Do you want to save changes to this document before closing?");
    EXPECT_FALSE(controller->closeDocument(false));
    EXPECT_EQ(controller->document(), modified);

    // A save that fails (the folder is gone) keeps the document too.
    g_shown.clear();
    auto* blocked = new TpFileNewAction();
    blocked->setFileToSave(omOS::Filename(wide(files.file("absent/doc.tif"))));
    g_answers = {QMessageBox::Yes, QMessageBox::Ok};
    submit(blocked);
    EXPECT_EQ(controller->document(), modified);
    ASSERT_EQ(g_shown.size(), 2u);
    EXPECT_EQ(g_shown[1].substr(0, 45), "Couldn't save the current document to the fil");

    // No discards it.
    g_shown.clear();
    g_answers = {QMessageBox::No};
    EXPECT_TRUE(submit(new TpFileNewAction()));
    EXPECT_EQ(g_shown.size(), 1u);
    EXPECT_FALSE(controller->document()->isModified());
}

TEST_F(WindowControllerTest, OpenReadOnlyFileShowsItInTheTitleAndSaveBecomesSaveAs) {
    paint(4);
    const std::string locked = files.file("locked.tif");
    ASSERT_TRUE(submit(saveAs(locked)));
    chmod(locked.c_str(), 0444);
    const std::string lockedBytes = readBytes(locked);
    ASSERT_TRUE(submit(new TpOpenFileAction(omOS::Filename(wide(locked)), false)));
    EXPECT_TRUE(controller->document()->isReadOnly());
    EXPECT_NE(title().find("locked.tif [Read Only] @ "), std::string::npos) << title();

    paint(5);
    auto* save = new TpSaveFileAction();
    save->setFileToSave(omOS::Filename(wide(files.file("unlocked.tif"))));
    ASSERT_TRUE(submit(save));
    EXPECT_EQ(readBytes(locked), lockedBytes);
    EXPECT_EQ(utf8(controller->document()->path()), files.file("unlocked.tif"));
    EXPECT_EQ(title().find("[Read Only]"), std::string::npos);
    chmod(locked.c_str(), 0644);
    EXPECT_TRUE(g_shown.empty());
}

TEST_F(WindowControllerTest, FailedOpenReportsAndLeavesAnEmptyDocument) {
    tifftest::writeBytes(files.file("junk.tif"), "junk");
    EXPECT_FALSE(submit(new TpOpenFileAction(omOS::Filename(wide(files.file("junk.tif"))), false)));
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].substr(0, 23), "Couldn't open the file ");
    ASSERT_NE(controller->document(), nullptr);
    EXPECT_TRUE(controller->document()->path().isEmpty());
    EXPECT_TRUE(recent().empty());
}

TEST_F(WindowControllerTest, NextAndPreviousImageWalkTheFolder) {
    for (const char* name : {"a.tif", "b.tif", "c.tif"}) {
        paint(name[0]);
        ASSERT_TRUE(submit(saveAs(files.file(name), true)));
    }
    g_answers = {QMessageBox::No};  // the copies leave the document modified
    ASSERT_TRUE(submit(new TpOpenFileAction(omOS::Filename(wide(files.file("a.tif"))), false)));
    EXPECT_EQ(utf8(controller->document()->path()), files.file("a.tif"));
    g_shown.clear();
    ASSERT_TRUE(submit(new TpFileNextAction()));
    EXPECT_EQ(utf8(controller->document()->path()), files.file("b.tif"));
    ASSERT_TRUE(submit(new TpFileNextAction()));
    EXPECT_EQ(utf8(controller->document()->path()), files.file("c.tif"));
    EXPECT_FALSE(submit(new TpFileNextAction()));  // the last one: only a beep
    EXPECT_EQ(utf8(controller->document()->path()), files.file("c.tif"));
    ASSERT_TRUE(submit(new TpFilePrevAction()));
    EXPECT_EQ(utf8(controller->document()->path()), files.file("b.tif"));
    EXPECT_TRUE(g_shown.empty());
}

TEST_F(WindowControllerTest, DroppedFilesAndPathsOfUnknownKinds) {
    EXPECT_FALSE(controller->openDroppedFiles({wide(files.file("a.png")), wide(files.file("b.png"))}));
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0], "Quillstead Pro can only open one file at a time.");
    EXPECT_FALSE(controller->openPath(wide(files.file("notes.txt"))));
    ASSERT_EQ(g_shown.size(), 2u);
    EXPECT_EQ(g_shown[1], "Quillstead Pro does not support this kind of file.");
}

native::HGLOBAL packedDib(int32_t width, int32_t height) {
    const uint32_t stride = uint32_t(width) * 4;
    native::HGLOBAL block = native::GlobalAlloc(native::GHND, 40 + uint64_t(stride) * uint64_t(height));
    auto* bytes = static_cast<uint8_t*>(native::GlobalLock(block));
    const int32_t header[10] = {40, width, height, 0x00200001, 0, int32_t(stride * uint32_t(height)), 0, 0, 0, 0};
    std::memcpy(bytes, header, 40);
    native::GlobalUnlock(block);
    return block;
}

TEST_F(WindowControllerTest, SnapshotBecomesAnUntitledDocumentOrGoesToTheClipboard) {
    paint(1);
    TpStillDocument* modified = controller->document();
    {
        // Keeping the current document puts the capture on the clipboard; the clipboard owns its block.
        TpWinPindleSnapshotImage snapshot(int32_t(native::CF_DIB), packedDib(24, 16));
        g_answers = {QMessageBox::Cancel};
        EXPECT_FALSE(controller->openSnapshot(snapshot));
        EXPECT_FALSE(snapshot.ownsData());
        EXPECT_EQ(controller->document(), modified);
        ASSERT_EQ(g_shown.size(), 1u);
        EXPECT_EQ(g_shown[0].substr(0, 40), "A screen capture image is being opened. ");
        EXPECT_TRUE(native::IsClipboardFormatAvailable(native::CF_DIB));
    }
    TpWinPindleSnapshotImage snapshot(int32_t(native::CF_DIB), packedDib(24, 16));
    g_answers = {QMessageBox::No};
    EXPECT_TRUE(controller->openSnapshot(snapshot));
    TpStillDocument* captured = controller->document();
    ASSERT_NE(captured, nullptr);
    EXPECT_TRUE(captured->path().isEmpty());
    EXPECT_TRUE(captured->isModified());
    EXPECT_EQ(PaintManager::Instance().GetLayerCount(captured->layerStackIndex(), true), 2);
    EXPECT_NE(title().find("Untitled"), std::string::npos);
}

TEST_F(WindowControllerTest, RecordingReplaysWithTheStoredAnswersAndNoDialog) {
    omActionRecorder& recorder = omActionRecorder::instance();
    recorder.deleteRecorded();
    recorder.startRecording();
    paint(7);
    paint(8);
    // Recorded: New over a modified document answered No, then a flattening Save As answered OK.
    g_answers = {QMessageBox::No};
    auto* fresh = new TpFileNewAction();
    ASSERT_TRUE(fresh->perform());
    recorder.submit(fresh, false);
    paint(9);
    paint(10);
    g_answers = {QMessageBox::Ok};
    auto* save = saveAs(files.file("replayed.jpg"));
    ASSERT_TRUE(save->perform());
    recorder.submit(save, false);
    recorder.stopRecording();
    ASSERT_EQ(g_shown.size(), 2u);
    EXPECT_EQ(fresh->saveAnswer, 0);
    EXPECT_TRUE(save->okToFlatten);

    // The replay meets a modified document with several layers again, and asks nothing.
    ASSERT_EQ(std::remove(files.file("replayed.jpg").c_str()), 0);
    paint(11);
    paint(12);
    g_shown.clear();
    g_answers.clear();
    recorder.setSpeed(100);
    omPlaybackResult result;
    EXPECT_TRUE(recorder.play(result));
    EXPECT_EQ(result.failures, 0);
    EXPECT_TRUE(g_shown.empty()) << g_shown.front();
    EXPECT_TRUE(exists(files.file("replayed.jpg")));
}

}  // namespace
