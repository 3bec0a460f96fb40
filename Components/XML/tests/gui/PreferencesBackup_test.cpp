// The preference backup: the archive of the preference folder, staging an import, applying or
// rejecting it at the next start, and the hostile and failing cases: escaping member names, broken
// archives, files that cannot be added, a swap that fails half way. Archives are real ZIP files
// written and extracted by the platform layer; the dialogs and the sandbox are stand-ins.

#include "XML/PreferencesBackup.h"

#include <QDate>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Base/TempFolder.h"
#include "Base/tests/TestText.h"
#include "Platform/SandboxService.h"
#include "Platform/ZIPFile.h"
#include "XML/MessageDialogServices.h"
#include "ZipFixtures.h"
#include "native/Zip.h"

namespace {

namespace fs = std::filesystem;
using omString::IString;
using testing_support::ZipMember;

// The way into the program's string type, and the inverse of utf8. It reads up to the first zero
// byte.
IString text(const std::string& utf8) {
    return IString(utf8.c_str(), omString::kUTF8Encoding);
}
using ::utf8;
// This overload would hide the global utf8 inside this namespace, so the using declaration above
// keeps both callable by the same name.
std::string utf8(const QString& text) {
    return text.toStdString();
}

// The archive object of the file formats, over the platform layer's ZIP archives. A member name
// listed in g_refusedMembers cannot be added, as when a file vanishes or the disk fills.
std::set<std::string> g_refusedMembers;

// The installed maker creates one of these for each archive path. Writing goes through the member
// writer, while extraction opens the path afresh and needs no create first.
class PlatformZipFile : public omZIPFile {
public:
    using omZIPFile::omZIPFile;
    // A second create on an open writer fails instead of starting the archive over.
    bool create() override { return !m_writer.isOpen() && m_writer.create(utf8(archivePath())); }
    bool addFile(const IString& source, const IString& name) override {
        // The refusal goes by the name inside the archive, not by the source path, so it also hits
        // a file that is added from a temporary copy.
        if (g_refusedMembers.count(utf8(name)) != 0) {
            return false;
        }
        return m_writer.addFile(utf8(source), utf8(name));
    }
    // This call, the next one and extractFile report failure, so a backup that came to depend on
    // them would fail its tests.
    bool addFileByName(const IString&) override { return false; }
    bool addNamedFile(const IString&) override { return false; }
    // Closing without an open writer counts as a failure, and the writer is not called in that
    // case.
    bool close() override { return m_writer.isOpen() && m_writer.close(); }
    bool extractAll(const IString& folder) override {
        return native::extractAll(utf8(archivePath()), utf8(folder));
    }
    bool extractFile(const IString&, const IString&) override { return false; }

private:
    native::ZipWriter m_writer;
};

// The dialogs: scripted answers, and what each was asked.
struct Dialogs {
    std::string savePath;  // empty: cancelled
    std::string openPath;
    std::vector<bool> answers;  // the questions' answers, in order
    std::vector<std::string> asked;
    std::string proposed;
    std::string startFolder;
} g_dialogs;

IString saveFileName(QWidget*, const IString& title, const IString& proposed, const IString& filter) {
    g_dialogs.asked.push_back("save: " + utf8(title) + " | " + utf8(filter));
    g_dialogs.proposed = utf8(proposed);
    return text(g_dialogs.savePath);
}
IString openFileName(QWidget*, const IString& title, const IString& folder, const IString& filter) {
    g_dialogs.asked.push_back("open: " + utf8(title) + " | " + utf8(filter));
    g_dialogs.startFolder = utf8(folder);
    return text(g_dialogs.openPath);
}
void information(QWidget*, const QString& title, const QString& message) {
    g_dialogs.asked.push_back("information: " + utf8(title) + " | " + utf8(message));
}
// Takes the first scripted answer and removes it, so successive questions use successive answers.
// When the list has run out the answer is No.
bool question(QWidget*, const QString& title, const QString& message) {
    g_dialogs.asked.push_back("question: " + utf8(title) + " | " + utf8(message));
    // The empty check must come first, since front on an empty vector is undefined.
    const bool yes = !g_dialogs.answers.empty() && g_dialogs.answers.front();
    if (!g_dialogs.answers.empty()) {
        g_dialogs.answers.erase(g_dialogs.answers.begin());
    }
    return yes;
}

// This text and the two below are compared whole, in the form that information and question log:
// kind, title, a bar, then the message.
const std::string kImportFailed =
    "information: Import Failed | Importing the backup file failed. Please close all other applications and "
    "try again.";
const std::string kRestartQuestion =
    "question: Import Succeeded | Importing the backup file succeeded. Quillstead needs to restart in order "
    "to "
    "apply your imported preferences. Do you want to restart now? If you select No, your old preferences "
    "will "
    "be kept.";
const std::string kStartUpQuestion =
    "question: Import Preferences | Quillstead has detected imported preferences to apply. Do you want to "
    "continue? Aborting now keeps your old preferences intact.";

class FakeSandbox : public TpSandboxService {
public:
    bool isSandboxed() override { return true; }
    IString containerPath(const IString& path) override {
        // Only the file name is kept, so a path ending in chosen/backup.zip maps to backup.zip
        // directly in the container folder.
        return text(container + "/" + fs::path(utf8(path)).filename().string());
    }
    std::string container;
};

class PreferencesBackup : public ::testing::Test {
protected:
    void SetUp() override {
        // Both environment variables must be set before the program runs, because a std::string
        // cannot be built from a null pointer.
        const std::string data = std::getenv("XDG_DATA_HOME");
        const std::string temporary = std::getenv("TMPDIR");
        preferences = data + "/Quillstead/Quillstead/9.0";
        import = data + "/Quillstead/Quillstead/PreferencesImport";
        scratch = temporary + "/backup-test";
        // Folders from an earlier test go first, the .bak folder included, since an applied import
        // leaves one behind. Only the scratch folder is made again. A test that needs preferences
        // creates them through write.
        for (const std::string& folder : {preferences, import, preferences + ".bak", scratch}) {
            fs::remove_all(folder);
        }
        fs::create_directories(scratch);
        // The record is global, so without this reset the answers and paths of one test would
        // reach the next. Empty paths also make both file dialogs count as cancelled by default.
        g_dialogs = Dialogs();
        g_refusedMembers.clear();
        installZIPFileMaker([](const IString& path) -> omZIPFile* { return new PlatformZipFile(path); });
        TpPreferencesBackup::setFileDialogs({saveFileName, openFileName});
        MessageDialogServices::install({information, question});
    }
    void TearDown() override {
        installZIPFileMaker(nullptr);
        TpPreferencesBackup::setFileDialogs({nullptr, nullptr});
        MessageDialogServices::install({nullptr, nullptr});
        // A test may have pointed this at a local object, which no longer exists when TearDown
        // runs.
        TpSandboxService::current = nullptr;
    }

    static void write(const std::string& path, const std::string& bytes) {
        // Missing parent folders are created, so writing a first file is also how a test creates
        // the preference or import folder.
        fs::create_directories(fs::path(path).parent_path());
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before the next step reads it. Existing content is replaced.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        // A file that cannot be opened yields an empty string, so a missing file and an empty one
        // look alike here.
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Every file below folder, relative, sorted, with its content.
    static std::vector<std::string> files(const std::string& folder) {
        std::vector<std::string> found;
        // A missing folder gives an empty list, where the iterator would throw.
        if (!fs::is_directory(folder)) {
            return found;
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
            // Directories are skipped, so an empty subfolder does not show in the result.
            if (!entry.is_directory()) {
                found.push_back(fs::relative(entry.path(), folder).string() + "=" +
                                read(entry.path().string()));
            }
        }
        // The iterator promises no order, so the list is sorted before it is compared with an
        // expected one.
        std::sort(found.begin(), found.end());
        return found;
    }
    static std::vector<std::string> members(const std::string& archive) {
        std::vector<std::string> names;
        native::ZipReader reader;
        EXPECT_TRUE(reader.open(archive)) << archive;
        for (std::int64_t i = 0; i < reader.count(); ++i) {
            native::ZipEntry entry;
            EXPECT_TRUE(reader.entry(i, entry));
            names.push_back(entry.name);
        }
        // Sorting drops the order of the members from the comparison, but a duplicate name would
        // still show as an extra entry.
        std::sort(names.begin(), names.end());
        return names;
    }

    // A preference folder with every kind of entry the archive treats apart.
    void fillPreferences() const {
        write(preferences + "/userPreferences.xml", "prefs");
        write(preferences + "/customizedHotkeys.xml", "keys");
        write(preferences + "/brushes.sqlite3", "library");
        write(preferences + "/stdout.txt", "out");
        write(preferences + "/stderr.txt", "err");
        write(preferences + "/Brushes/user/Shared/kept.txt", "nested shared");
        write(preferences + "/Shared/skipped.txt", "top-level shared");
        write(preferences + "/.DS_Store", "finder");
        write(preferences + "/Brushes/.DS_Store", "finder");
        write(preferences + "/.hidden", "hidden");
        // Creating a link throws if the name exists, so this needs a folder without one. The
        // target need not exist.
        fs::create_symlink("/etc/hostname", preferences + "/link");
    }
    // From the files of fillPreferences, the top-level Shared folder, the names that start with a
    // dot and the symbolic link stay out, while a Shared folder further down stays in. The list is
    // in byte order, capitals first, to match the sorted result of members.
    const std::vector<std::string> kArchived = {"Brushes/user/Shared/kept.txt",
                                                "brushes.sqlite3",
                                                "customizedHotkeys.xml",
                                                "stderr.txt",
                                                "stdout.txt",
                                                "userPreferences.xml"};

    // Writes the current preference folder into an archive in the scratch folder.
    std::string exportArchive(const std::string& name) {
        // The chosen path stays in g_dialogs after the call, so a later export in the same test
        // goes there too unless it is set again.
        g_dialogs.savePath = scratch + "/" + name;
        TpPreferencesBackup backup(nullptr, text(scratch));
        EXPECT_TRUE(backup.exportPreferences());
        return g_dialogs.savePath;
    }

    std::string preferences;
    std::string import;
    std::string scratch;
};

TEST_F(PreferencesBackup, ExportThenImportRoundTripsThePreferenceFolder) {
    fillPreferences();
    // The starting folder shows up in the proposed file name below. After a successful export
    // lastFolder has moved to the folder of the chosen file.
    TpPreferencesBackup backup(nullptr, text(scratch + "/old"));
    g_dialogs.savePath = scratch + "/saved/backup.zip";
    fs::create_directories(scratch + "/saved");
    ASSERT_TRUE(backup.exportPreferences());
    EXPECT_EQ(g_dialogs.asked, std::vector<std::string>{"save: Export Preferences | Zip Files (*.zip)"});
    // The proposed name carries the current day, month and year, with day and month padded to two
    // digits.
    EXPECT_EQ(g_dialogs.proposed, scratch + "/old/QSP_Pref_BAK_" +
                                      QDate::currentDate().toString("dd_MM_yyyy").toStdString() + ".zip");
    EXPECT_EQ(utf8(backup.lastFolder), scratch + "/saved");
    EXPECT_EQ(members(g_dialogs.savePath), kArchived);
    EXPECT_EQ(files(scratch + "/saved"), std::vector<std::string>{"backup.zip=" + read(g_dialogs.savePath)})
        << "nothing but the archive is left beside it";
    EXPECT_TRUE(fs::is_empty(utf8(omOS::detail::processTempDirectory().path())))
        << "the copies of open files are gone";

    // The user changes preferences, then imports the backup: staged until the next start.
    const std::vector<std::string> before = files(preferences);
    // Changed after the snapshot, so the content tells the running preferences from the archived
    // ones, which still hold the older text.
    write(preferences + "/userPreferences.xml", "changed since");
    g_dialogs.asked.clear();
    g_dialogs.openPath = g_dialogs.savePath;
    // The single Yes goes to the restart question, and importPreferences returns true only because
    // of it. A No there returns false, as a later test shows.
    g_dialogs.answers = {true};
    TpPreferencesBackup dialog(nullptr, text(scratch));
    ASSERT_TRUE(dialog.importPreferences()) << "restart now";
    EXPECT_EQ(g_dialogs.asked,
              (std::vector<std::string>{"open: Import Preferences | Zip Files (*.zip)", kRestartQuestion}));
    EXPECT_EQ(g_dialogs.startFolder, scratch);
    EXPECT_EQ(utf8(dialog.lastFolder), scratch + "/saved");
    EXPECT_EQ(read(preferences + "/userPreferences.xml"), "changed since")
        << "the running program's files stay";

    // The next start applies it; the old folder becomes the backup folder.
    g_dialogs.asked.clear();
    g_dialogs.answers = {true};
    // A new object with no starting folder finds the staged import, because the staging lives on
    // disk and not in the object that made it.
    TpPreferencesBackup startUp(nullptr, IString());
    EXPECT_TRUE(startUp.applyPendingImport());
    EXPECT_EQ(g_dialogs.asked, std::vector<std::string>{kStartUpQuestion});
    std::vector<std::string> archived;
    for (const std::string& entry : before) {
        // An entry reads name=content, so the part before the first equals sign is the name:
        // userPreferences.xml=prefs gives userPreferences.xml. Only entries whose names belong in
        // the archive are expected back, with their content from before the change.
        const std::string name = entry.substr(0, entry.find('='));
        if (std::find(kArchived.begin(), kArchived.end(), name) != kArchived.end()) {
            archived.push_back(entry);
        }
    }
    EXPECT_EQ(files(preferences), archived);
    EXPECT_EQ(read(preferences + ".bak/userPreferences.xml"), "changed since");
    EXPECT_FALSE(fs::exists(import));

    // Nothing staged any more: the start asks nothing.
    g_dialogs.asked.clear();
    // True means that the start may go on, not that something was applied. It is also the result
    // after a No.
    EXPECT_TRUE(startUp.applyPendingImport());
    EXPECT_TRUE(g_dialogs.asked.empty());
}

TEST_F(PreferencesBackup, CancelledDialogsChangeNothing) {
    fillPreferences();
    TpPreferencesBackup backup(nullptr, text(scratch));
    // The two results differ in meaning: the export reports the absence of failure, the import
    // reports whether to restart now.
    EXPECT_TRUE(backup.exportPreferences()) << "a cancelled export is no failure";
    EXPECT_FALSE(backup.importPreferences());
    EXPECT_EQ(g_dialogs.asked.size(), 2u) << "no box after a cancelled dialog";
    EXPECT_TRUE(fs::is_empty(scratch));
    EXPECT_FALSE(fs::exists(import));
}

TEST_F(PreferencesBackup, AnArchiveThatMissesAFileIsAFailedExport) {
    fillPreferences();
    // An existing file at the chosen path shows that a failed export leaves the earlier archive
    // byte for byte as it was.
    write(scratch + "/backup.zip", "the previous backup");
    g_refusedMembers = {"brushes.sqlite3"};
    g_dialogs.savePath = scratch + "/backup.zip";
    TpPreferencesBackup backup(nullptr, text(scratch + "/old"));
    EXPECT_FALSE(backup.exportPreferences());
    // The remembered folder moves only when the export succeeds.
    EXPECT_EQ(utf8(backup.lastFolder), scratch + "/old");
    EXPECT_EQ(files(scratch), std::vector<std::string>{"backup.zip=the previous backup"});

    // The refused file now lies deep in a subfolder, and writeArchive is called without a dialog.
    // No partial archive may remain at the new path.
    g_refusedMembers = {"Brushes/user/Shared/kept.txt"};
    EXPECT_FALSE(backup.writeArchive(text(scratch + "/other.zip")));
    EXPECT_FALSE(fs::exists(scratch + "/other.zip"));

    fs::remove_all(preferences);
    g_refusedMembers.clear();
    EXPECT_FALSE(backup.writeArchive(text(scratch + "/other.zip"))) << "no preference folder";
    EXPECT_EQ(files(scratch), std::vector<std::string>{"backup.zip=the previous backup"});
}

TEST_F(PreferencesBackup, EscapingArchivesAreRefusedAndNothingStaysStaged) {
    // Some rows put a good member first, so a refusal must also clear what was already extracted.
    // The second row goes down one level and up two, ending one level above the import folder. The
    // others use an absolute path, a backslash, a drive letter, a link to a folder elsewhere and a
    // repeated name.
    const std::vector<std::vector<ZipMember>> hostile = {
        {{"good.txt", "fine"}, {"../escaped.txt", "out"}},
        {{"sub/../../escaped.txt", "out"}},
        {{"/tmp/backup-test-absolute.txt", "out"}},
        {{"..\\escaped.txt", "out"}},
        {{"C:/escaped.txt", "out"}},
        {{"good.txt", "fine"}, {"link", "/etc", true}},
        {{"good.txt", "fine"}, {"good.txt", "twice"}},
    };
    write(preferences + "/userPreferences.xml", "current");
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        const std::string archive = scratch + "/hostile" + std::to_string(i) + ".zip";
        // Must stop the test on failure: without the archive the import would fail for another
        // reason and the checks below would pass for nothing.
        ASSERT_TRUE(testing_support::writeZip(archive, hostile[i]));
        g_dialogs.asked.clear();
        g_dialogs.openPath = archive;
        // A new object each round, so the check on lastFolder speaks for this archive alone.
        TpPreferencesBackup backup(nullptr, text(scratch));
        EXPECT_FALSE(backup.importPreferences()) << i;
        EXPECT_EQ(g_dialogs.asked.back(), kImportFailed) << i;
        EXPECT_FALSE(fs::exists(import)) << i << ": a refused import is not left staged";
        EXPECT_EQ(utf8(backup.lastFolder), scratch) << i;
    }
    const std::string data = std::getenv("XDG_DATA_HOME");
    // The import folder lies directly in the inner Quillstead folder, so a member that climbs one
    // level would land there, and one that climbs two would land in the outer one.
    EXPECT_FALSE(fs::exists(data + "/Quillstead/Quillstead/escaped.txt"));
    EXPECT_FALSE(fs::exists(data + "/Quillstead/escaped.txt"));
    EXPECT_FALSE(fs::exists("/tmp/backup-test-absolute.txt"));
    EXPECT_EQ(files(preferences), std::vector<std::string>{"userPreferences.xml=current"});
}

TEST_F(PreferencesBackup, ABrokenArchiveLeavesTheOldPreferences) {
    write(preferences + "/userPreferences.xml", "current");
    const std::string archive = exportArchive("good.zip");
    const std::string bytes = read(archive);
    // A ZIP file keeps its directory of members at the end, so the first half has lost it.
    write(scratch + "/cut.zip", bytes.substr(0, bytes.size() / 2));
    write(scratch + "/none.zip", "not an archive");
    // The last name is never written, which covers a chosen file that does not exist.
    for (const char* broken : {"cut.zip", "none.zip", "missing.zip"}) {
        g_dialogs.openPath = scratch + "/" + broken;
        TpPreferencesBackup backup(nullptr, text(scratch));
        EXPECT_FALSE(backup.importPreferences()) << broken;
        EXPECT_FALSE(fs::exists(import)) << broken;
    }
    g_dialogs.asked.clear();
    TpPreferencesBackup startUp(nullptr, IString());
    EXPECT_TRUE(startUp.applyPendingImport());
    EXPECT_TRUE(g_dialogs.asked.empty()) << "nothing to offer";
    EXPECT_EQ(files(preferences), std::vector<std::string>{"userPreferences.xml=current"});
}

TEST_F(PreferencesBackup, ASecondImportReplacesTheFirstAndNoDiscardsIt) {
    write(preferences + "/first.txt", "1");
    const std::string first = exportArchive("first.zip");
    // Without this the second archive would hold both files and could not show that the first
    // import was replaced.
    fs::remove_all(preferences);
    write(preferences + "/second.txt", "2");
    const std::string second = exportArchive("second.zip");

    TpPreferencesBackup backup(nullptr, text(scratch));
    EXPECT_TRUE(backup.stageImport(text(first)));
    EXPECT_TRUE(backup.stageImport(text(second)));
    // Staging replaces the folder and does not merge into it: first.txt is gone.
    EXPECT_EQ(files(import), std::vector<std::string>{"second.txt=2"});

    // No at the next start: the staged import goes, the preferences stay.
    g_dialogs.answers = {false};
    EXPECT_TRUE(backup.applyPendingImport());
    EXPECT_FALSE(fs::exists(import));
    EXPECT_EQ(files(preferences), std::vector<std::string>{"second.txt=2"});

    // No to restarting now: the same.
    g_dialogs.openPath = first;
    // The earlier answer was used up by the question at the start, so this No needs its own entry.
    g_dialogs.answers = {false};
    EXPECT_FALSE(backup.importPreferences());
    EXPECT_FALSE(fs::exists(import));
    EXPECT_EQ(files(preferences), std::vector<std::string>{"second.txt=2"});
}

TEST_F(PreferencesBackup, AStagedImportWaitsForAStartThatCanAsk) {
    write(preferences + "/current.txt", "current");
    const std::string archive = exportArchive("backup.zip");
    TpPreferencesBackup backup(nullptr, text(scratch));
    ASSERT_TRUE(backup.stageImport(text(archive)));
    // Taken away after staging, so the import is waiting but no question can be put. The call
    // still returns true and leaves the staged folder for a later start.
    MessageDialogServices::install({nullptr, nullptr});
    EXPECT_TRUE(backup.applyPendingImport());
    EXPECT_TRUE(fs::exists(import)) << "nobody answered";
}

TEST_F(PreferencesBackup, AFailedSwapPutsTheOldPreferencesBack) {
    write(preferences + "/current.txt", "current");
    write(preferences + ".bak/older.txt", "older");
    TpPreferencesBackup backup(nullptr, IString());
    // SetUp removed the import folder and nothing was staged, so there is nothing to move into
    // place and the old preferences must return.
    EXPECT_FALSE(backup.applyImport(text(import))) << "the import folder went away";
    EXPECT_EQ(files(preferences), std::vector<std::string>{"current.txt=current"});
    EXPECT_FALSE(fs::exists(preferences + ".bak")) << "the previous backup made room for the new one";

    // Through the start-up question, without a preference folder to swap out.
    write(import + "/imported.txt", "new");
    fs::remove_all(preferences);
    g_dialogs.answers = {true};
    EXPECT_FALSE(backup.applyPendingImport());
    // The list was not cleared since the test began, so it also shows that the direct applyImport
    // above opened no box. The failure is announced only on the way through the start-up question.
    EXPECT_EQ(
        g_dialogs.asked,
        (std::vector<std::string>{kStartUpQuestion,
                                  "information: Import Failed | Applying the imported backup file failed."}));
    EXPECT_EQ(files(import), std::vector<std::string>{"imported.txt=new"}) << "still staged";
}

TEST_F(PreferencesBackup, InASandboxTheArchiveIsCopiedOutOfTheContainer) {
    write(preferences + "/userPreferences.xml", "prefs");
    FakeSandbox sandbox;
    sandbox.container = scratch + "/container";
    fs::create_directories(sandbox.container);
    TpSandboxService::current = &sandbox;
    fs::create_directories(scratch + "/chosen");
    g_dialogs.savePath = scratch + "/chosen/backup.zip";
    TpPreferencesBackup backup(nullptr, text(scratch));
    EXPECT_TRUE(backup.exportPreferences());
    EXPECT_EQ(members(g_dialogs.savePath), std::vector<std::string>{"userPreferences.xml"});
    EXPECT_TRUE(fs::is_empty(sandbox.container)) << "the container's copy is removed";

    // Cleared while the local sandbox still exists, before the other service is installed in its
    // place.
    TpSandboxService::current = nullptr;
    TpWinSandboxService::install();
    EXPECT_FALSE(TpSandboxService::current->isSandboxed());
}

}  // namespace
