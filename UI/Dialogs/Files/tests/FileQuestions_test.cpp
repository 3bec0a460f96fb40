// The file questions: filter texts of the registered formats, the save dialog's defaults and chosen
// plug-in, the JPEG options as a user drives them, and the Send Mail sizes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "FileFormats/Flipbook/ImageSequenceFileIO.h"
#include "FileFormats/Flipbook/QSAnimFileIO.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "FileFormats/Psd/PsdFileIO.h"
#include "FileFormats/Tiff/LayeredTiffIO.h"
#include "Image/Memory/KVMemoryImg.h"
#include "UI/Dialogs/Files/FileBrowser.h"
#include "UI/Dialogs/Files/MailOptions.h"
#include "UI/Dialogs/Files/SaveOptions.h"
#include "UI/Dialogs/Framework/tests/DialogFixture.h"
#include "FileFormats/Framework/GdiPlusFileIO.h"
#include "XML/UserPreferences.h"
#include "native/FileDialog.h"

namespace {

using namespace dialog_fixture;
using omString::IString;
using Browser = TpWinSystemFileBrowserControllerImpl;

std::string utf8(const IString& s) {
    return s.asUTF8();
}

// The lambda initialises a local static, so the plug-ins are registered once per process however
// many tests ask for them.
omWinImageFileManager* registeredFormats() {
    static omWinImageFileManager* manager = [] {
        omLayeredTiffIO::registerPlugin();
        omPsdFileIO::registerPlugin();
        omQSAnimFileIO::registerPlugin();
        omImageSequenceFileIO::registerPlugin();
        return winImageFileManager();
    }();
    return manager;
}

// Gives each test a folder of its own and undoes the global dialog and mail hooks afterwards.
class FileQuestionsTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Filters are built from the registered plug-ins, so these must be in place before a test
        // body runs.
        registeredFormats();
        // mkdtemp replaces the X characters in place, which needs a writable array instead of a
        // pointer to a literal.
        char pattern[] = "/tmp/qs-files-XXXXXX";
        folder = mkdtemp(pattern);
    }
    void TearDown() override {
        // These settings are global; left in place, they would answer the dialogs of the next
        // test.
        native::setFileDialogAnswerer(nullptr);
        native::setAnsweredFilterIndex(0);
        TpSendMailOptionsController::writeCopy = nullptr;
        std::system(("rm -rf '" + folder + "'").c_str());
        DialogTest::TearDown();
    }
    std::string folder;
};

// Compares whole filter texts, so the order of entries, the order of patterns and the closing "|"
// all count. Each entry ends in "|" and the list adds one more, hence the "||" at the end and the
// single "|" of an empty list.
TEST_F(FileQuestionsTest, FilterTextsOfTheRegisteredFormats) {
    struct Case {
        const char* what;
        std::string filter;
        std::string expected;
    };
    std::vector<omImageFileIO*> recorded;
    // The wanted extensions come out sorted, not in the order given. ".PNG" matches no plug-in
    // because case counts, yet it stays in the combined entry, and the empty pieces of ".xyz;;"
    // vanish.
    const Case cases[] = {
        {"extension list", utf8(Browser::extensionListFilter(u".png;.jpg;.tiff;.tif")),
         "Image Files|*.jpg;*.png;*.tif;*.tiff|TIFF Files (*.tif,*.tiff)|*.tif;*.tiff|JPEG Files "
         "(*.jpg,*.jpeg,*.jpe)|*.jpg;*.jpeg;*.jpe|PNG Files (*.png)|*.png||"},
        {"case-sensitive extensions", utf8(Browser::extensionListFilter(u".PNG")), "Image Files|*.PNG||"},
        {"an extension nobody reads", utf8(Browser::extensionListFilter(u".xyz;;")), "Image Files|*.xyz||"},
        {"empty list", utf8(Browser::extensionListFilter(u"")), "|"},
        {"open with animations", utf8(Browser::documentOpenFilter(true)),
         "Image Files|*.bmp;*.gif;*.jpe;*.jpeg;*.jpg;*.png;*.psd;*.qsan;*.tif;*.tiff|TIFF Files (*.tif,*.tiff)|"
         "*.tif;*.tiff|Quillstead Animation Files (*.qsan)|*.qsan|Bitmap Files (*.bmp)|*.bmp|JPEG Files "
         "(*.jpg,*.jpeg,*.jpe)|*.jpg;*.jpeg;*.jpe|GIF Files (*.gif)|*.gif|PNG Files (*.png)|*.png|Adobe Photoshop "
         "PSD Files (*.psd)|*.psd|All Files (*.*)|*.*||"},
        {"open without animations", utf8(Browser::documentOpenFilter(false)),
         "Image Files|*.bmp;*.gif;*.jpe;*.jpeg;*.jpg;*.png;*.psd;*.tif;*.tiff|TIFF Files (*.tif,*.tiff)|"
         "*.tif;*.tiff|Bitmap Files (*.bmp)|*.bmp|JPEG Files (*.jpg,*.jpeg,*.jpe)|*.jpg;*.jpeg;*.jpe|GIF Files "
         "(*.gif)|*.gif|PNG Files (*.png)|*.png|Adobe Photoshop PSD Files (*.psd)|*.psd|All Files (*.*)|*.*||"},
        {"save an ordinary document", utf8(Browser::saveFilter(false, recorded)),
         "TIFF Files (*.tif,*.tiff)|*.tif;*.tiff|Bitmap Files (*.bmp)|*.bmp|JPEG Files (*.jpg,*.jpeg,*.jpe)|"
         "*.jpg;*.jpeg;*.jpe|GIF Files (*.gif)|*.gif|PNG Files (*.png)|*.png|Adobe Photoshop PSD Files "
         "(*.psd)|*.psd|Adobe Photoshop TIFF Files (*.tif,*.tiff)|*.tif;*.tiff||"},
        {"save a flipbook", utf8(Browser::saveFilter(true, recorded)),
         "Quillstead Animation Files (*.qsan)|*.qsan||"},
    };
    // The texts were built while the array was initialised; the loop only compares them, so one
    // mismatch does not hide the others.
    for (const Case& c : cases)
        EXPECT_EQ(c.filter, c.expected) << c.what;
    // Exports: a frame range of stills through the image-sequence plug-in alone; a kind nobody exports.
    TpFileBrowserExportSettings range;
    range.firstFrame = 1;
    range.lastFrame = 3;
    EXPECT_EQ(utf8(Browser::exportFilter(range, recorded)), "PNG Sequence (*.png)|*.png||");
    ASSERT_EQ(recorded.size(), 1u);
    // 99 is not a still format, so the animation manager is asked. No plug-in offers a filter for
    // it, which leaves the closing "|" and clears the plug-in recorded by the call before.
    range.format = 99;
    EXPECT_EQ(utf8(Browser::exportFilter(range, recorded)), "|");
    EXPECT_TRUE(recorded.empty());
    // Seven entries need seven recorded plug-ins, in the order of the text above: TIFF at 0,
    // Bitmap to PNG at 1 to 4, and the two Photoshop entries at 5 and 6, which share one plug-in.
    Browser::saveFilter(false, recorded);
    ASSERT_EQ(recorded.size(), 7u);
    EXPECT_EQ(recorded[0], registeredFormats()->findLayeredTiffPlugin());
    EXPECT_EQ(recorded[5], registeredFormats()->findPsdPlugin());
    EXPECT_EQ(recorded[6], registeredFormats()->findPsdPlugin()) << "PSD-TIFF is the Photoshop plug-in";
}

// Covers the choice of default extension: one in the proposed name wins, then the animation flag,
// then the TIFF preference, while an export without an extension gets none.
TEST_F(FileQuestionsTest, DefaultExtensionAndNameOfTheSaveDialog) {
    // A reference to the stored preference: assigning to it changes what defaultsForName reads, so
    // the old value is kept and put back at the end.
    bool& tiff = omUserPreference::registerBool(u"Default save format is Tiff", true, 0);
    const bool before = tiff;
    struct Case {
        const char16_t* proposed;
        bool tiffPreference, animation, exporting;
        const char* extension;
        const char* name;
    };
    const Case cases[] = {
        {u"/home/u/Pictures/drawing.psd", true, false, false, "psd", "drawing"},
        {u"drawing", true, false, false, "tif", "drawing"},
        {u"drawing", false, false, false, "psd", "drawing"},
        {u"reel", true, true, false, "qsan", "reel"},
        {u"frames", true, false, true, "", "frames"},
        {u"", true, false, false, "", ""},
    };
    // The first case proposes a PSD path while TIFF is preferred and must keep "psd"; it also
    // shows that the folder is removed from the name. The "frames" case loses only the default
    // extension, not the name.
    for (const Case& c : cases) {
        tiff = c.tiffPreference;
        IString extension, name;
        Browser::defaultsForName(c.proposed, c.animation, c.exporting, extension, name);
        EXPECT_EQ(utf8(extension), c.extension) << utf8(c.proposed);
        EXPECT_EQ(utf8(name), c.name) << utf8(c.proposed);
    }
    tiff = before;
}

// What the save dialog was shown, and what the user picks.
struct Shown {
    native::DWORD filterIndex = 0;
    std::u16string name, extension, title;
    // Whether the dialog was asked to warn before replacing an existing file.
    bool overwrite = false;
};
// The answerer is a plain function with no context of its own, so what it saw and what it picks
// pass through globals.
Shown g_shown;
std::u16string g_pick;

// Stands in for the user: records the request and returns g_pick as the chosen path. An empty
// g_pick acts as Cancel.
bool answer(const native::OPENFILENAMEW& request, bool open, std::u16string* path) {
    (void)open;
    // The default extension and the title may be null in the request; both are recorded as empty
    // text then.
    g_shown = {request.nFilterIndex, request.lpstrFile, request.lpstrDefExt ? request.lpstrDefExt : u"",
               request.lpstrTitle ? request.lpstrTitle : u"", (request.Flags & native::OFN_OVERWRITEPROMPT) != 0};
    *path = g_pick;
    return !g_pick.empty();
}

// Follows a save from proposed name to plug-in: the default extension decides which filter is
// preselected, and the filter left or chosen by the user decides the plug-in.
TEST_F(FileQuestionsTest, SaveAsPreselectsByExtensionAndMapsTheChosenFilterToItsPlugin) {
    native::setFileDialogAnswerer(&answer);
    bool& tiff = omUserPreference::registerBool(u"Default save format is Tiff", true, 0);
    const bool before = tiff;
    struct Case {
        const char16_t* proposed;
        bool tiffPreference;
        native::DWORD chosen;  // 0: the user leaves the filter
        native::DWORD preselected;
        omImageFileIO* plugin;
    };
    omWinImageFileManager* files = registeredFormats();
    // Filter indexes count from 1, so "tif" preselects 1, "png" 5 and "psd" 6. In the last case
    // the user moves from 1 to 7; both entries write *.tif, so only the index can tell the
    // Photoshop plug-in from the layered TIFF one.
    const Case cases[] = {
        {u"Image000", true, 0, 1, files->findLayeredTiffPlugin()},
        {u"Image000", false, 0, 6, files->findPsdPlugin()},
        {u"holiday.png", true, 0, 5, files->gdiPlusPlugin()},
        {u"Image000.tif", true, 7, 1, files->findPsdPlugin()},
    };
    for (const Case& c : cases) {
        tiff = c.tiffPreference;
        g_pick = u"/tmp/picked.tif";
        // Zero leaves the preselected filter in place, so the first three cases expect the plug-in
        // of the preselected entry.
        native::setAnsweredFilterIndex(c.chosen);
        // A new front for each case starts without a path or plug-in, so a result cannot come from
        // the case before.
        TpFileBrowserController front;
        front.setFileName(c.proposed);
        ASSERT_TRUE(front.saveAs(false)) << utf8(c.proposed);
        EXPECT_EQ(g_shown.filterIndex, c.preselected) << utf8(c.proposed);
        EXPECT_TRUE(g_shown.overwrite);
        // An ordinary Save As sets no title of its own; only the copy below does.
        EXPECT_EQ(g_shown.title, u"");
        EXPECT_EQ(front.selectedFileIO(), c.plugin) << utf8(c.proposed);
        EXPECT_EQ(utf8(front.path()), "/tmp/picked.tif");
    }
    tiff = before;
    // A copy says so in the title; a cancelled dialog chooses nothing.
    TpFileBrowserController copy;
    copy.setFileName(u"a.tif");
    ASSERT_TRUE(copy.saveAs(true));
    EXPECT_EQ(g_shown.title, u"Save a Copy As");
    // An empty pick makes the answerer report Cancel. This front has never had a path, so path()
    // must still be empty.
    g_pick.clear();
    TpFileBrowserController cancelled;
    EXPECT_FALSE(cancelled.saveAs(false));
    EXPECT_TRUE(cancelled.path().isEmpty());
}

// Runs the file dialog and the JPEG options in sequence, and follows the quality from the edit
// field into a written file.
TEST_F(FileQuestionsTest, AJpegNameAsksTheQualityAndCancelEmptiesThePath) {
    native::setFileDialogAnswerer(&answer);
    omWinImageFileManager* files = registeredFormats();
    // Cancel: the whole Save As is cancelled.
    g_pick = u"/tmp/photo.jpg";
    {
        TpFileBrowserController front;
        front.setFileName(u"photo.jpg");
        // The steps are set up before saveAs, because that call does not return until the options
        // dialog has closed.
        script({[](HWND d) { click(d, IDCANCEL); }}, u"JPEG Options");
        EXPECT_FALSE(front.saveAs(false));
        // The file dialog had already delivered a path; cancelling the options must take it away
        // again.
        EXPECT_TRUE(front.path().isEmpty());
        // run() withdraws a pending quality before it asks, so a cancel leaves none.
        EXPECT_FALSE(files->gdiPlusQualityPending);
    }
    // Objects waiting for deleteLater are destroyed now, before a second dialog with the same
    // title opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // OK right after typing uses the typed value; the next write gets it once.
    {
        TpFileBrowserController front;
        front.setFileName(u"photo.jpg");
        script({[](HWND d) {
                    // A new front has a new options dialog, which starts at the default of 75.
                    EXPECT_EQ(text(d, TpWin32SaveOptionsDialog::kQualityEdit), u"75");
                    retype(d, TpWin32SaveOptionsDialog::kQualityEdit, "42");
                    // The edit is not left explicitly before OK, so this relies on OK taking the
                    // typed text itself.
                    click(d, IDOK);
                }},
               u"JPEG Options");
        ASSERT_TRUE(front.saveAs(false));
        EXPECT_EQ(utf8(front.path()), "/tmp/photo.jpg");
        // Still pending at this point, since choosing a name does not write anything.
        EXPECT_TRUE(files->gdiPlusQualityPending);
        EXPECT_EQ(files->gdiPlusQuality, 42);
        // The quality reaches the file.
        om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(32, 24, 1, 4, ilUChar, ilInterleaved));
        // One opaque colour is enough: the test reads the quality setting back, not the pixels.
        const uint8_t grey[4] = {120, 130, 140, 255};
        image->fillTile(0, 0, 0, 32, 24, 1, grey, nullptr, nullptr);
        omImageFileDescriptor jpeg;
        jpeg.setImage(image.get());
        jpeg.fileName = IString((folder + "/photo.jpg").c_str(), omString::kUTF8Encoding);
        jpeg.formatTag = "JPEG";
        ASSERT_TRUE(files->writeWithGdiPlus(jpeg));
        // The write uses up the quality, so a later JPEG would not inherit the 42.
        EXPECT_FALSE(files->gdiPlusQualityPending);
        // Needs ImageMagick's identify on the path; %Q prints the compression quality it finds in
        // the JPEG.
        FILE* pipe = popen(("identify -format %Q '" + folder + "/photo.jpg'").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char quality[16] = {};
        // One byte less than the buffer is read, so the zero-filled array always ends in a
        // terminator for the comparison.
        fread(quality, 1, sizeof(quality) - 1, pipe);
        pclose(pipe);
        EXPECT_STREQ(quality, "42");
    }
    // Other formats ask nothing and clear an override left from before.
    files->gdiPlusQualityPending = true;
    // The proposed name "a" has no extension; the picked path alone decides the format. No script
    // is set because no options dialog may appear. Only the first round starts with the flag set,
    // and the others check that it stays cleared.
    for (const char16_t* name : {u"/tmp/a.png", u"/tmp/a.bmp", u"/tmp/a.gif", u"/tmp/a.tif", u"/tmp/a.psd"}) {
        g_pick = name;
        TpFileBrowserController front;
        front.setFileName(u"a");
        EXPECT_TRUE(front.saveAs(false)) << utf8(name);
        EXPECT_FALSE(files->gdiPlusQualityPending);
    }
}

// Drives the three controls of the quality dialog in turn and checks that each change shows in the
// others.
TEST_F(FileQuestionsTest, TheQualityAsTypedChosenAndSlid) {
    TpWinSaveOptionController controller(Hooks::owner);
    // isJpeg compares the format's name without regard to case; "JPG" is an extension and not that
    // name.
    EXPECT_TRUE(controller.isJpeg(u"jpeg"));
    EXPECT_TRUE(controller.isJpeg(u"JPEG"));
    EXPECT_FALSE(controller.isJpeg(u"JPG"));
    // The lambda below captures nothing, so it can use these ids only because they are constants,
    // and the cases only because they are static.
    constexpr int kEdit = TpWin32SaveOptionsDialog::kQualityEdit;
    constexpr int kList = TpWin32SaveOptionsDialog::kQualityList;
    constexpr int kSlider = TpWin32SaveOptionsDialog::kQualitySlider;
    struct Case {
        const char* typed;
        const char16_t* edit;
        int entry;
        int slider;
    };
    // Each typed after the one before, leaving the field each time.
    static const Case cases[] = {
        {"150", u"100", 4, 100}, {"", u"100", 4, 100}, {"25", u"25", 1, 25},
        {"26", u"26", 2, 26},    {"0", u"0", 0, 0},     {"51", u"51", 3, 51},
    };
    script({[](HWND d) {
                // One entry for each word from "Least" to "Best".
                EXPECT_EQ(SendDlgItemMessageW(d, kList, CB_GETCOUNT, 0, 0), 5);
                // "150" is limited to 100, and the empty text then shows that same 100 again. "25"
                // and "26" lie on either side of a list step: 24 / 25 + 1 = 1, but 25 / 25 + 1 =
                // 2. "0" is the only case that reaches entry 0.
                for (const Case& c : cases) {
                    retype(d, kEdit, c.typed);
                    leave(d, kEdit);
                    EXPECT_EQ(text(d, kEdit), c.edit) << c.typed;
                    EXPECT_EQ(SendDlgItemMessageW(d, kList, CB_GETCURSEL, 0, 0), c.entry) << c.typed;
                    EXPECT_EQ(SendDlgItemMessageW(d, kSlider, TBM_GETPOS, 0, 0), c.slider) << c.typed;
                }
                // "Medium" from the list gives 50.
                QTest::keyClick(controlAs<QComboBox>(GetDlgItem(d, kList)), Qt::Key_Up);
                // The last typed value, 51, had selected entry 3, so one step up lands on entry 2,
                // and 2 * 25 = 50.
                EXPECT_EQ(text(d, kEdit), u"50");
                // The slider moved by the keyboard.
                auto* slider = controlAs<QSlider>(GetDlgItem(d, kSlider));
                // End moves the slider to its upper limit of 100, which the list shows as 99 / 25
                // + 1 = 4, "Best".
                QTest::keyClick(slider, Qt::Key_End);
                EXPECT_EQ(text(d, kEdit), u"100");
                EXPECT_EQ(SendDlgItemMessageW(d, kList, CB_GETCURSEL, 0, 0), 4);
                click(d, IDOK);
            }},
           u"JPEG Options");
    EXPECT_TRUE(controller.run(u"JPEG", nullptr));
    // The dialog object outlives its window, so the accepted quality can still be read after
    // run().
    EXPECT_EQ(controller.dialog().quality, 100);
    // Without a window to ask over the save does not go on.
    TpDialogHooks::instance().applicationOwner = nullptr;
    // With neither a controller nor a hook to supply a window, the owner is null and run() refuses
    // before showing anything; no script is needed.
    TpWinSaveOptionController orphan(nullptr);
    EXPECT_FALSE(orphan.run(u"JPEG", nullptr));
}

// ---- Send Mail ---------------------------------------------------------------------------------------------

std::string g_mailFolder;
// Counts the writes, to show that a second question about the same format reuses the first copy.
int g_copies = 0;

// Sparse copies: JPEG 3 GiB, PNG empty, TIFF 5 MiB.
bool sparseCopy(TpStillDocument*, const IString& extension, IString& path) {
    // Counted before anything can fail, so failed attempts show up too.
    ++g_copies;
    const std::string file = g_mailFolder + "/copy." + utf8(extension);
    // off_t keeps 3 << 30 from overflowing an int. The TIFF size, 5 << 20, is 5,242,880 bytes and
    // appears as 5.00 MB.
    const off_t size = extension == IString(u"jpg") ? (off_t(3) << 30) : extension == IString(u"png") ? 0 : 5 << 20;
    const int fd = ::open(file.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    // ftruncate extends the new file without writing its contents, so a 3 GiB copy costs hardly
    // any time or, on a file system with sparse files, disk space.
    if (fd < 0 || ftruncate(fd, size) != 0)
        return false;
    ::close(fd);
    path = IString(file.c_str(), omString::kUTF8Encoding);
    return true;
}

// Takes one controller through sizes, choice and attachment, then a second one through Cancel.
TEST_F(FileQuestionsTest, SendMailShowsTheSizesAndReusesTheChosenCopy) {
    g_mailFolder = folder;
    g_copies = 0;
    TpSendMailOptionsController::writeCopy = &sparseCopy;
    // No document is needed: the extension then starts as "tif", and the replaced writeCopy
    // ignores its document argument.
    TpWinSendMailOptionsController controller(Hooks::owner, nullptr);
    EXPECT_EQ(utf8(controller.extension()), "tif");
    EXPECT_EQ(controller.fileSizeForExtension(u"jpg"), int64_t(3) << 30) << "above 2 GiB";
    // The second question finds the path in the map, so the counter below must still be 1.
    EXPECT_EQ(controller.fileSizeForExtension(u"jpg"), int64_t(3) << 30);
    EXPECT_EQ(g_copies, 1) << "one copy per extension";
    script({[](HWND d) {
                EXPECT_TRUE(IsDlgButtonChecked(d, TpWin32SendMailOptionsDialog::kTiff));
                // Writes the PNG and TIFF copies; the JPEG one exists already from the calls
                // above.
                click(d, TpWin32SendMailOptionsDialog::kCalculate);
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, TpWin32SendMailOptionsDialog::kCalculate)));
                EXPECT_EQ(text(d, TpWin32SendMailOptionsDialog::kJpeg), u"JPEG\r\n3.00 GB");
                EXPECT_EQ(text(d, TpWin32SendMailOptionsDialog::kPng), u"PNG") << "an empty copy shows no size";
                EXPECT_EQ(text(d, TpWin32SendMailOptionsDialog::kTiff), u"TIFF\r\n5.00 MB");
                // The choice is made after calculating, so OK stores "png" for a format whose copy
                // is already written.
                controlAs<QAbstractButton>(GetDlgItem(d, TpWin32SendMailOptionsDialog::kPng))->click();
                click(d, IDOK);
            }},
           u"Send Mail: Select Image Format");
    ASSERT_TRUE(controller.run());
    EXPECT_EQ(utf8(controller.extension()), "png");
    IString attachment;
    // Found although PNG showed no size: an empty copy was still written successfully and is kept
    // in the map.
    ASSERT_TRUE(controller.attachmentPath(attachment));
    EXPECT_EQ(utf8(attachment), folder + "/copy.png");
    // Cancel sends nothing; without calculating there is no attachment yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The copies belong to a controller, not to the process, so this one starts with none and has
    // no attachment even for its default "tif".
    TpWinSendMailOptionsController other(Hooks::owner, nullptr);
    script({[](HWND d) { click(d, IDCANCEL); }}, u"Send Mail: Select Image Format");
    EXPECT_FALSE(other.run());
    EXPECT_FALSE(other.attachmentPath(attachment));
}

}  // namespace
