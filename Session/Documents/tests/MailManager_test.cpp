// Sending the document by e-mail with a fake xdg-email first on PATH that notes its arguments and exits
// with the code a test asks for: the attachment's name and format, the private temporary folder, and
// the failure messages.

#include <gtest/gtest.h>

#include "Session/Documents/tests/DocumentFixture.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <sys/stat.h>

#include <cstdlib>

#include "Session/Documents/MailManager.h"
#include "Commands/Actions/WindowController.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Session/Documents/SnapshotImage.h"
#include "native/MessageBox.h"

namespace {

using doctest::DocumentTest;
using tifftest::readBytes;
using tifftest::run;
using tifftest::wide;

// Texts of the message boxes met so far, in order. It is a global because noteAndClose is a plain
// function passed by address and has no fixture to write to; SetUp empties it so that one test's
// boxes are not counted in the next.
std::vector<std::string> g_boxes;

// Stands in for the user: notes the text and picks Ok. Carriage returns are taken out so that the
// expected texts can be written with "\n" alone.
QAbstractButton* noteAndClose(QMessageBox& box) {
    g_boxes.push_back(box.text().remove(QLatin1Char('\r')).toStdString());
    return box.button(QMessageBox::Ok);
}

// Answers Failed to each request, so nothing handed on to the window can pass for a success in
// these tests.
class NoController final : public TpPindleWindowController {
public:
    TpFileResult saveDocument(TpSaveFileAction&) override { return TpFileResult::Failed; }
    TpFileResult saveDocumentAs(TpSaveFileAsAction&) override { return TpFileResult::Failed; }
    TpFileResult exportDocument(TpFileExportAction&) override { return TpFileResult::Failed; }
    TpFileResult newDocument(TpFileNewAction&) override { return TpFileResult::Failed; }
    TpFileResult openDocument(TpOpenFileAction&) override { return TpFileResult::Failed; }
    TpFileResult openNextImage(TpFileNextAction&) override { return TpFileResult::Failed; }
    TpFileResult openPreviousImage(TpFilePrevAction&) override { return TpFileResult::Failed; }
    TpFileResult newFlipbookFromImages(TpImportImagesAction&) override { return TpFileResult::Failed; }
    TpFileResult importImagesIntoFlipbook(TpImportImagesAction&) override { return TpFileResult::Failed; }
};

class Snapshot final : public TpPindleSnapshotImage {
public:
    bool putOnClipboard() override { return false; }
    // Makes a new opaque grey image of 30 x 20 pixels on each call and hands the caller a counted
    // reference.
    om::RefPtr<ilImage> image() override {
        om::RefPtr<ilImage> made(new ilKVMemoryImg(30, 20, 1, 4, ilUChar, ilInterleaved));
        const uint8_t grey[4] = {90, 90, 90, 255};
        made->fillTile(0, 0, 0, 30, 20, 1, grey, nullptr, nullptr);
        return made;
    }
    bool hasImage() override { return true; }
};

class MailTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        g_boxes.clear();
        native::setMessageBoxAnswerer(&noteAndClose);
        // The fake mail program: its arguments, one a line, then the exit code in "code".
        const std::string script = "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + bin.file("args") +
                                   "'\nexit $(cat '" + bin.file("code") + "')\n";
        tifftest::writeBytes(bin.file("xdg-email"), script);
        // Without the execute bit the search along PATH would not run the script.
        chmod(bin.file("xdg-email").c_str(), 0755);
        // The script reads this file on each run, so a test can change the exit code between two
        // sends without rewriting the script.
        exitWith(0);
        savedPath = std::getenv("PATH");
        // The fake's folder goes first and hides a real xdg-email; the old PATH stays behind it
        // because the script needs cat and the tests run identify.
        setenv("PATH", (bin.path() + ":" + savedPath).c_str(), 1);
        // Makes the private folder appear inside the test's own folder, which the first test
        // checks by its prefix.
        setenv("TMPDIR", temp.path().c_str(), 1);
        TpPindleWindowController::install(&controller);
        // Answers the options dialog. The suggested format must be tif on each call; an empty
        // extension member leaves that suggestion, and the returned accept decides between sending
        // and cancelling. The lambda holds this, so TearDown has to remove it before the fixture
        // goes.
        TpMailManager::optionsDialog() = [this](TpMailOptionsAnswer& answer) {
            EXPECT_EQ(std::string(answer.extension.asUTF8()), "tif");
            if (!extension.empty())
                answer.extension = wide(extension);
            return accept;
        };
    }
    void TearDown() override {
        manager.deleteTempFolder();
        TpMailManager::optionsDialog() = nullptr;
        TpPindleWindowController::install(nullptr);
        // The slot holds a plain pointer, so it is cleared before the base class's TearDown runs.
        currentDocumentSlot()->document = nullptr;
        setenv("PATH", savedPath.c_str(), 1);
        unsetenv("TMPDIR");
        native::setMessageBoxAnswerer(nullptr);
        DocumentTest::TearDown();
    }
    void exitWith(int code) { tifftest::writeBytes(bin.file("code"), std::to_string(code)); }
    void makeCurrent(TpStillDocument& document) { currentDocumentSlot()->document = &document; }
    // The fake's arguments of the last run.
    std::string arguments() { return readBytes(bin.file("args")); }

    TpWinMailManager manager;
    NoController controller;
    tifftest::TempFolder bin;
    tifftest::TempFolder temp;
    std::string savedPath;
    std::string extension;
    bool accept = true;
};

// Sends the same document twice, first untitled and then saved as C1.tif, to show that the name
// follows the path while the folder stays the same.
TEST_F(MailTest, TheAttachmentIsACopyNamedAfterTheDocumentInAPrivateFolder) {
    TpStillDocument& untitled = open("", 40, 30);
    paint(untitled, 3);
    makeCurrent(untitled);
    ASSERT_TRUE(manager.canSend());
    ASSERT_TRUE(manager.sendCurrentImage());
    const std::string folder = manager.tempFolder().asUTF8();
    EXPECT_EQ(arguments(), "--attach\n" + folder + "/Pindle.tif\n");
    // rfind with position 0 can match at the start alone, so a result of 0 means that the folder's
    // path begins with the temporary folder.
    EXPECT_EQ(folder.rfind(temp.path() + "/", 0), 0u);
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "other users cannot read the copy";
    // The [0] asks for the first image of the file, so the answer is one line even if the TIFF
    // holds more.
    EXPECT_EQ(run("identify -format '%w %h %m\\n' '" + folder + "/Pindle.tif[0]'"), "40 30 TIFF\n");
    EXPECT_TRUE(untitled.isModified()) << "a copy leaves the document as it was";
    EXPECT_TRUE(untitled.path().isEmpty());

    // A named document under its own name with the chosen format, in the same folder.
    const std::string named = files.file("C1.tif");
    ASSERT_TRUE(untitled.saveAs(wide(named)));
    // The chosen format replaces the document's own extension: C1.tif goes out as C1.png.
    extension = "png";
    ASSERT_TRUE(manager.sendCurrentImage());
    EXPECT_EQ(arguments(), "--attach\n" + folder + "/C1.png\n");
    EXPECT_EQ(run("identify -format '%m\\n' '" + folder + "/C1.png'"), "PNG\n");

    manager.deleteTempFolder();
    EXPECT_NE(stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(manager.tempFolder().isEmpty());
}

TEST_F(MailTest, AnUntitledSnapshotIsSentAsSnapshot) {
    auto document = std::make_unique<TpStillDocument>();
    Snapshot snapshot;
    // The image is given before attach, which is why the document is built by hand here and not by
    // open.
    ASSERT_TRUE(document->setInitialImage(snapshot));
    attach(*document);
    makeCurrent(*document);
    ASSERT_TRUE(manager.sendCurrentImage());
    EXPECT_EQ(arguments(), "--attach\n" + std::string(manager.tempFolder().asUTF8()) + "/Snapshot.tif\n");
    // The slot still points at the document, so the fixture takes it over to keep it alive beyond
    // the test body.
    documents.push_back(std::move(document));
}

TEST_F(MailTest, FailuresOfTheMailProgramAreReported) {
    TpStillDocument& document = open("", 24, 16);
    makeCurrent(document);
    const std::string help = "For assistance, refer to the online help.";
    // The detail is the text after the fixed first sentence. Code 4 adds the advice about the mail
    // account; 1 and 3 give the general help alone.
    const struct {
        int code;
        bool sent;
        std::string detail;
    } cases[] = {
        {0, true, ""},
        {3, false, help},
        {4, false,
         "If your e-mail program is not running, start it and try again.\n\nYou may need to set up a mail account "
         "in your e-mail program.\n\n" + help},
        {1, false, help},
    };
    for (const auto& c : cases) {
        g_boxes.clear();
        exitWith(c.code);
        EXPECT_EQ(manager.sendCurrentImage(), c.sent) << c.code;
        if (c.sent) {
            EXPECT_TRUE(g_boxes.empty());
        } else {
            ASSERT_EQ(g_boxes.size(), 1u) << c.code;
            EXPECT_EQ(g_boxes[0], "Unable to send the current pindle.\n\n" + c.detail);
        }
    }
    // No mail program at all on PATH.
    g_boxes.clear();
    // Replaces the whole PATH, so neither the fake nor an installed program can be found; TearDown
    // puts the saved value back.
    setenv("PATH", "/nonexistent", 1);
    EXPECT_FALSE(manager.sendCurrentImage());
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Unable to send the current pindle.\n\n" + help);
}

TEST_F(MailTest, NothingIsSentWhenTheOptionsAreCancelledOrNoDocumentIsOpen) {
    TpStillDocument& document = open("", 24, 16);
    makeCurrent(document);
    accept = false;
    EXPECT_FALSE(manager.sendCurrentImage());
    EXPECT_TRUE(manager.tempFolder().isEmpty());
    // The folder starts with two files, xdg-email and code. The script would add args as the
    // third, so a count above two would show that it ran.
    EXPECT_FALSE(doctest::listFolder(bin.path()).size() > 2) << "the mail program never ran";
    currentDocumentSlot()->document = nullptr;
    EXPECT_FALSE(manager.canSend());
    // Sending must refuse by itself as well, not rely on the caller having asked canSend first.
    EXPECT_FALSE(manager.sendCurrentImage());
}

}  // namespace
