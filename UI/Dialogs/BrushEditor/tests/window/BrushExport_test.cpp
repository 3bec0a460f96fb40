// Exporting the edited brush over the factory library: the package's members and XML read by Python's
// zipfile and xmllint and imported back; the file form by extension; failures that leave neither a
// partial file nor scratch files; the sandbox's staging; the save question; the proposed file name.

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Base/TempFolder.h"
#include "Brushes/Database/Sets/BrushPresetSet.h"
#include "Platform/SandboxService.h"
#include "UI/Dialogs/BrushEditor/BrushExport.h"
#include "UI/Dialogs/BrushEditor/tests/window/WindowFixture.h"
#include "UI/Panes/Brushes/BrushPersistenceHandler.h"
#include "native/FileDialog.h"

using namespace brusheditorwindowtest;
namespace fs = std::filesystem;

namespace {

// The command goes through the shell and only its standard output is collected; error output stays
// with the test's own. The status is the exit code, or -1 when a signal ended the command. If the
// pipe cannot be opened the status is not touched, so a caller should set it to a failing value
// first, as the xmllint check does.
std::string run(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
        out += buffer;
    }
    const int code = pclose(pipe);
    if (status != nullptr) {
        *status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
    }
    return out;
}

// Single quotes keep the shell from splitting names such as "Round Brush.qelbrushes" at the blank.
// This holds only for paths that contain no single quote themselves.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

// A folder that does not exist yields an empty list, just like an empty one, because the iterator
// reports the failure through the error code. Sorting is needed since directory order is
// unspecified and one test compares the whole list.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What the export leaves in the program's private temporary folder.
std::vector<std::string> scratchLeft() {
    std::vector<std::string> left;
    for (const std::string& name : entries(fs::path(narrow(omOS::detail::processTempDirectory().path())))) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (name.rfind("qs-brush-export-", 0) == 0) {
            left.push_back(name);
        }
    }
    return left;
}

// Each process works in a folder named by its process id, so parallel runs do not meet. The
// folder's own name starts with the prefix that scratchLeft() looks for; it must therefore not lie
// directly in the program's private temporary folder, or it would count as scratch.
class BrushExport : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        target = fs::temp_directory_path() / ("qs-brush-export-test-" + std::to_string(getpid()));
        // Leftovers of an earlier process with the same id would spoil the exact folder listings
        // below.
        fs::remove_all(target);
        fs::create_directories(target);
    }
    void TearDown() override {
        ::chmod(target.c_str(), 0700);
        // The read-only folder that one test makes needs no chmod of its own: it is empty, and
        // removing it takes write permission on its parent only.
        fs::remove_all(target);
        WindowFixture::TearDown();
    }
    // The edited brush with a size the factory brush does not have.
    float editSize() {
        // Adding to the library brush's own maximum gives a value that differs from it whatever
        // the factory size is, so an export of the unedited brush would be noticed.
        float size = libraryBrush()->getRadius().maximum + 9.0f;
        EXPECT_TRUE(controller().setParameterValue(10, size, false));
        return size;
    }
    fs::path target;
};

TEST_F(BrushExport, APackageHoldsTheBrushXmlAndItsPicturesAndImportsBack) {
    const float size = editSize();
    const fs::path package = target / "Round Brush.qelbrushes";
    // Fatal on failure, because everything after it reads the package. The message list is tested
    // for emptiness before its first entry is printed.
    ASSERT_TRUE(controller().writeBrushFile(wide(package.string()))) << (services.messages.empty() ? "" : services.messages[0]);
    EXPECT_TRUE(services.messages.empty());
    // This listing has to come before the "unpacked" folder is made in the same place, which would
    // be a second entry.
    EXPECT_EQ(entries(target), std::vector<std::string>{"Round Brush.qelbrushes"}) << "nothing else beside it";
    EXPECT_TRUE(scratchLeft().empty());

    // Python prints the result of testzip() first, which is None when every member's checksum
    // holds and otherwise the name of a bad member. The sorted names follow, one a line, so
    // searching for a name between two line breaks matches the whole name and not a part of one.
    // The shell leaves the backslash and n alone inside double quotes, and Python turns them into
    // the line break.
    const std::string members =
        run("/usr/bin/python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
            "print(z.testzip()); print('\\n'.join(sorted(z.namelist())))\" " + quoted(package.string()));
    EXPECT_EQ(members.substr(0, 5), "None\n") << members;
    EXPECT_NE(members.find("\nRound Brush.xml\n"), std::string::npos) << members;
    EXPECT_NE(members.find(".png"), std::string::npos) << "the brush's icon goes along: " << members;
    EXPECT_EQ(members.find('/'), std::string::npos) << "every member at the top level: " << members;

    const fs::path unpacked = target / "unpacked";
    fs::create_directories(unpacked);
    // The exit status is not looked at here; if unpacking fails, the XML file is missing and the
    // xmllint check that follows fails.
    run("unzip -q " + quoted(package.string()) + " -d " + quoted(unpacked.string()));
    const std::string xml = quoted((unpacked / "Round Brush.xml").string());
    int status = -1;
    EXPECT_EQ(run("xmllint --xpath 'name(/*)' " + xml, &status), "brushPresets\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(run("xmllint --xpath 'string(/*/@version)' " + xml), "2.0\n");

    TpBrushLibraryManager& manager = TpBrushLibraryManager::instance();
    const std::size_t sets = manager.brushSetCount();
    std::vector<std::uint64_t> added;
    ASSERT_EQ(manager.importBrushFile(wide(package.string()), -1, added), TpBrushLibraryManager::kImported);
    ASSERT_EQ(manager.brushSetCount(), sets + 1);
    // With n sets before the import their indexes run from 0 to n - 1, so index n is the set that
    // the import appended.
    om::RefPtr<BrushPresetSet> set = manager.brushSet(sets);
    ASSERT_TRUE(set);
    ASSERT_EQ(set->brushCount(), 1u);
    // The comparison allows a few units in the last place, so it does not demand a bit-exact float
    // after the trip through the file.
    EXPECT_FLOAT_EQ(set->brushAt(0)->getRadius().maximum, size) << "the edited size came back";
}

TEST_F(BrushExport, TheExtensionChoosesAPackageOrThePlainXmlWithThePicturesBeside) {
    editSize();
    // The mixed-case names check that the extension is compared without regard to case. The "txt"
    // case shows that an extension other than the two package ones leads to plain XML, not to a
    // refusal.
    struct Case {
        const char* file;
        bool package;
    } cases[] = {{"a.qelbrushes", true}, {"b.zip", true}, {"c.ZIP", true}, {"d.QelBrushes", true},
                 {"e.txt", false}, {"f.xml", false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A folder for each case, case0 to case5, keeps the entry counts below from including
        // files of the cases before.
        const fs::path folder = target / ("case" + std::to_string(n++));
        fs::create_directories(folder);
        const fs::path path = folder / c.file;
        ASSERT_TRUE(controller().writeBrushFile(wide(path.string())));
        std::ifstream in(path, std::ios::binary);
        // Five zero characters stand in for what cannot be read, so a missing or shorter file
        // fails the comparison below.
        std::string head(5, '\0');
        in.read(head.data(), 5);
        if (c.package) {
            // ZIP files with members begin with the letters PK, the mark of the first local
            // header.
            EXPECT_EQ(head.substr(0, 2), "PK");
            EXPECT_EQ(entries(path.parent_path()).size(), 1u);
        } else {
            // All five bytes are compared, so a byte order mark in front of the XML declaration
            // would fail too.
            EXPECT_EQ(head, "<?xml");
            EXPECT_GT(entries(path.parent_path()).size(), 1u) << "the pictures lie beside the XML";
        }
    }
    EXPECT_TRUE(scratchLeft().empty());
    EXPECT_TRUE(services.messages.empty());
}

// A folder that cannot be written, one that went away and a disk that fills up half way: the user hears
// of it, no partial package stays and the scratch folder goes.
TEST_F(BrushExport, AFailedExportTellsTheUserAndLeavesNoPartialFileNorScratch) {
    editSize();
    const fs::path readOnly = target / "read-only";
    fs::create_directories(readOnly);
    ::chmod(readOnly.c_str(), 0500);
    // Root writes into any folder; a folder of the process's own /proc entries refuses every file.
    const fs::path refusing = geteuid() == 0 ? fs::path("/proc/self") : readOnly;
    const fs::path full = target / "full";
    fs::create_directories(full);
    struct Case {
        const char* what;
        fs::path path;
        bool limitFileSize;
    } cases[] = {
        {"read-only folder", refusing / "brush.qelbrushes", false},
        {"vanished folder", target / "gone" / "brush.qelbrushes", false},
        {"disk full", full / "brush.qelbrushes", true},
        {"plain XML into a vanished folder", target / "gone" / "brush.xml", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the count of exactly one message below would include the messages of
        // earlier cases.
        services.messages.clear();
        struct rlimit saved {};
        void (*previous)(int) = SIG_DFL;
        if (c.limitFileSize) {
            ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
            // Writing past the file size limit raises SIGXFSZ, whose default action ends the
            // process. When the signal is ignored the write fails with an error instead, which the
            // export can report like a full disk.
            previous = std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit small = saved;
            // Only the soft limit drops, so the process may raise it again without privileges. At
            // 64 bytes a file can still be created and begun, and the failure comes in the middle
            // of the writing, in a scratch file as well as in the package.
            small.rlim_cur = 64;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        const bool written = controller().writeBrushFile(wide(c.path.string()));
        // The limit is lifted before the checks, since it holds for every file the process writes,
        // the test's own reports included. It goes before the signal's old action returns, so no
        // write can meet the low limit with the default action in force.
        if (c.limitFileSize) {
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previous);
        }
        EXPECT_FALSE(written);
        ASSERT_EQ(services.messages.size(), 1u);
        // Only the beginning is compared, because the recorder appends the details of a message
        // box to its text.
        EXPECT_EQ(services.messages[0].rfind("The brush could not be exported.", 0), 0u) << services.messages[0];
        EXPECT_FALSE(fs::exists(c.path));
        // The check is left out where the folder does not exist, and for /proc/self, which is
        // never empty.
        if (fs::exists(c.path.parent_path()) && c.path.parent_path() != "/proc/self") {
            EXPECT_TRUE(entries(c.path.parent_path()).empty()) << "nothing half written beside the target";
        }
        EXPECT_TRUE(scratchLeft().empty());
    }
}

// A sandbox that wants files staged: the package is written at its container path, copied to the
// target, and the staged copy removed.
struct StagingSandbox : TpSandboxService {
    // Only the file name survives the mapping: target/out/staged.qelbrushes becomes
    // target/container/staged.qelbrushes. The folder must be set before the export starts.
    bool isSandboxed() override { return true; }
    IString containerPath(const IString& path) override {
        return wide((folder / fs::path(narrow(path)).filename()).string());
    }
    fs::path folder;
};

TEST_F(BrushExport, ASandboxThatStagesGetsThePackageCopiedOutAndTheStagedFileRemoved) {
    editSize();
    StagingSandbox sandbox;
    sandbox.folder = target / "container";
    fs::create_directories(sandbox.folder);
    TpSandboxService* previous = TpSandboxService::current;
    // The program-wide pointer now refers to an object on this test's stack. It is put back right
    // after the export and ahead of the checks, with no fatal assertion in between that could
    // return early and leave it dangling.
    TpSandboxService::current = &sandbox;
    const fs::path path = target / "out" / "staged.qelbrushes";
    fs::create_directories(path.parent_path());
    const bool written = controller().writeBrushFile(wide(path.string()));
    TpSandboxService::current = previous;
    EXPECT_TRUE(written);
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_TRUE(entries(sandbox.folder).empty()) << "the staged copy is gone";
}

TEST_F(BrushExport, DuringTextureCaptureExportOnlyTellsTheUserToQuitIt) {
    controller().enterCaptureMode(kShapeTexture);
    ASSERT_TRUE(controller().isCaptureModeOn());
    // The answerer reports a failure with ADD_FAILURE because the fatal form returns nothing,
    // which a lambda with a bool result cannot do.
    native::setFileDialogAnswerer([](const native::OPENFILENAMEW&, bool, std::u16string*) {
        ADD_FAILURE() << "no file question during capture";
        return false;
    });
    // Both ways into the export are tried, the dialog's button and the controller's own call. Each
    // has to give the message once, hence two equal entries in the expected list.
    dialog()->onExportButtonClicked();
    controller().exportBrush();
    native::setFileDialogAnswerer(nullptr);
    controller().leaveCaptureMode();
    EXPECT_EQ(services.messages,
              std::vector<std::string>(2, "Please quit the capture mode before you export the current brush."));
}

// The save question: the brush's name made a file name, the filter without blanks around its bars, the
// package extension by default, asking before it overwrites; the folder chosen is remembered.
TEST_F(BrushExport, TheSaveQuestionProposesTheCleanedNameAndRemembersTheFolder) {
    // Static storage lets the lambda below reach these without capturing anything.
    static native::OPENFILENAMEW asked;
    static std::u16string proposed, filter, initial, extension;
    static std::string answer;
    controller().renameBrush(IString(u"Round: Brush"));
    TpBrushPersistenceHandler::instance().setLastFolder(wide(target.string()));
    // The answer lies in another folder than the one the question starts in, so the last check can
    // tell a remembered choice from the old setting.
    answer = (target / "chosen" / "Chosen.qelbrushes").string();
    fs::create_directories(target / "chosen");
    native::setFileDialogAnswerer([](const native::OPENFILENAMEW& request, bool open, std::u16string* path) {
        EXPECT_FALSE(open);
        // This copies the pointers in the request, not the texts behind them. The texts are
        // therefore taken into strings here, and only the flags are read from the copy afterwards.
        asked = request;
        proposed = request.lpstrFile;
        initial = request.lpstrInitialDir != nullptr ? request.lpstrInitialDir : u"";
        extension = request.lpstrDefExt != nullptr ? request.lpstrDefExt : u"";
        filter.clear();
        // The filter is a row of zero-terminated strings closed by an empty one, so each step
        // skips a string and its terminator. Two strings A and B come out as "A|B|".
        for (const char16_t* p = request.lpstrFilter; *p != 0; p += std::char_traits<char16_t>::length(p) + 1) {
            filter += p;
            filter += u'|';
        }
        *path = wide(answer).c_str();
        return true;
    });
    controller().exportBrush();
    native::setFileDialogAnswerer(nullptr);
    // The name had a blank after its colon already, so two blanks stand in the result: a replaced
    // character does not merge with a neighbouring blank.
    EXPECT_EQ(narrow(IString(proposed.c_str())), "Round  Brush") << "the colon became a blank";
    EXPECT_EQ(services.messages.size(), 1u) << "the user is told of the replaced characters";
    EXPECT_EQ(narrow(IString(filter.c_str())), "Quillstead Brush Files (*.qelbrushes)|*.qelbrushes|");
    EXPECT_EQ(narrow(IString(extension.c_str())), "qelbrushes");
    EXPECT_NE(asked.Flags & native::OFN_OVERWRITEPROMPT, 0u);
    EXPECT_EQ(narrow(IString(initial.c_str())), target.string());
    EXPECT_TRUE(fs::is_regular_file(answer));
    EXPECT_EQ(narrow(TpBrushPersistenceHandler::instance().lastFolder()), (target / "chosen").string());
    controller().resetBrush();
}

// The length limit counts UTF-8 bytes: 255 for a file name less 11 for ".qelbrushes" leaves 244.
// So 300 x are cut to 244, and 200 letters of two bytes each to 122. Cutting alone does not count
// as replacing; the result is true only where forbidden characters went.
TEST(BrushFileName, ForbiddenRunsBecomeOneBlankAndTheNameFitsAFileNameWithItsExtension) {
    // Four bytes in UTF-8 and two units in UTF-16, so it shows that a character is never split.
    // After 243 x it would end at byte 247 and goes entirely; after 240 x it ends exactly at 244
    // and stays, while the y behind it is dropped.
    const std::u16string emoji = u"\U0001F600";
    struct Case {
        std::u16string name, cleaned;
        bool replaced;
    } cases[] = {
        {u"a:b", u"a b", true},
        {u"a<>b", u"a b", true},
        {u"\\/:?*\"<>|", u" ", true},
        {u"why?", u"why ", true},
        {u"dots.. \t", u"dots.. \t", false},
        {std::u16string(300, u'x'), std::u16string(244, u'x'), false},
        {std::u16string(243, u'x') + emoji, std::u16string(243, u'x'), false},
        {std::u16string(240, u'x') + emoji + u"y", std::u16string(240, u'x') + emoji, false},
        {std::u16string(200, u'\u00e9'), std::u16string(122, u'\u00e9'), false},
        {std::u16string(250, u'?'), u" ", true},
    };
    for (const Case& c : cases) {
        IString name(c.name.c_str());
        // The name is changed in place, so each case works on a fresh copy.
        const bool replaced = sanitizeBrushFileName(name);
        EXPECT_EQ(std::u16string(name.c_str()), c.cleaned) << narrow(IString(c.name.c_str())).substr(0, 20);
        EXPECT_EQ(replaced, c.replaced) << narrow(IString(c.name.c_str())).substr(0, 20);
        EXPECT_LE(std::strlen(name.asUTF8()) + 11, 255u);
    }
    // Blanks go only where they touch a bar; the one inside "Files (*.x)" stays, and so do both
    // closing bars.
    EXPECT_EQ(narrow(trimmedFilterList(IString(u"Files (*.x) | *.x||"))), "Files (*.x)|*.x||");
}

}  // namespace
