// Opening, creating, checking, attaching and upgrading library files of each version, and what a
// damaged or foreign file does to them.

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <random>
#include <thread>

#include "LibraryFixture.h"

using namespace brushtest;

namespace {

// Input for the upgrade tests. Brush b1 has an empty text as texture and b2 has NULL, because the
// upgrade treats the two differently. Brush and Textures have four columns each, so any further
// column found later came from the upgrade. The value Mine is a marker: reading it from another
// file shows that rows were carried over.
const char* kVersion100Tables =
    "CREATE TABLE [Brush] ([id] TEXT PRIMARY KEY COLLATE NOCASE, [size] REAL, [texture] STRING, [textureType] INTEGER);"
    "INSERT INTO Brush VALUES('b1', 1.0, '', 3); INSERT INTO Brush VALUES('b2', 2.0, NULL, 3);"
    "CREATE TABLE [Textures] ([id] STRING PRIMARY KEY COLLATE NOCASE, [texture] BLOB, [personalizedName] STRING,"
    " [flags] DEFAULT 0);"
    "INSERT INTO Textures VALUES('Grain', NULL, 'Grain', 2);"
    "CREATE TABLE [Configurations] ([Name] STRING, [Value] STRING);"
    "INSERT INTO Configurations VALUES('QuickBrushSet', 'Mine');";

// One row comes back per column, in table order, so back() of the result is the last column. A
// table that does not exist gives an empty list, not an error.
std::vector<std::string> columnsOf(const std::string& file, const std::string& table) {
    return querySql(file, "SELECT name FROM pragma_table_info('" + table + "')");
}

// Binary mode keeps the bytes as they are, so comparing two results shows whether a file was
// written. A file that cannot be opened reads as an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(BrushLibraryFile, NamesAndFolders) {
    EXPECT_EQ(u8(userLibraryFileName(-1)), "UserBrushes_v103.sqlite3");
    EXPECT_EQ(u8(userLibraryFileName(100)), "UserBrushes_v100.sqlite3");
    // Trailing separators come down to one slash: /data/user followed by two backslashes gives
    // /data/user/. The path with a drive letter keeps its closing backslash. Empty stays empty, a
    // lone slash stays the root, and two slashes give an empty folder.
    const struct {
        const char* in;
        const char* out;
    } folders[] = {{"/data/user", "/data/user/"}, {"/data/user/", "/data/user/"}, {"/data/user\\\\", "/data/user/"},
                   {"C:\\Users\\me\\", "C:\\Users\\me\\"}, {"", ""}, {"//", ""}, {"/", "/"}};
    for (const auto& f : folders) {
        EXPECT_EQ(u8(BrushPresetDatabase::normalizeFolder(u16(f.in))), f.out) << f.in;
    }
    TempFolder folder;
    // -1 means that no user library was found. With both versions present the higher one wins, and
    // a closing slash on the folder changes nothing.
    EXPECT_EQ(BrushPresetDatabase::findUserLibraryVersion(u16(folder.path())), -1);
    makeLibraryFile(folder.file("UserBrushes_v100.sqlite3"), 100, "");
    EXPECT_EQ(BrushPresetDatabase::findUserLibraryVersion(u16(folder.path())), 100);
    makeLibraryFile(folder.file("UserBrushes_v103.sqlite3"), 103, "");
    EXPECT_EQ(BrushPresetDatabase::findUserLibraryVersion(u16(folder.path() + "/")), 103);

    // A file whose making was cut short is no library: empty, or a header at version 0 without tables.
    TempFolder cut;
    std::ofstream(cut.file("UserBrushes_v103.sqlite3"), std::ios::binary);
    EXPECT_EQ(BrushPresetDatabase::findUserLibraryVersion(u16(cut.path())), -1);
    // Creating and dropping a table makes SQLite write its header page but leaves the schema
    // empty.
    makeLibraryFile(cut.file("UserBrushes_v103.sqlite3"), 0, "CREATE TABLE x (a); DROP TABLE x;");
    EXPECT_EQ(BrushPresetDatabase::findUserLibraryVersion(u16(cut.path())), -1);
    // One table is enough to make the file count. The 103 found comes from the file name, as the
    // version in the header is still 0.
    makeLibraryFile(cut.file("UserBrushes_v103.sqlite3"), 0, "CREATE TABLE x (a);");
    EXPECT_EQ(BrushPresetDatabase::findUserLibraryVersion(u16(cut.path())), 103);
}

// Opened for writing, a header at version 0 without tables becomes a new library; with tables, or
// opened read-only, it is refused as any unknown version.
TEST(BrushLibraryFile, AnUnfinishedNewFileIsFinishedWhenOpenedForWriting) {
    TempFolder folder;
    const std::string file = folder.file("cut.sqlite3");
    makeLibraryFile(file, 0, "CREATE TABLE x (a); DROP TABLE x;");
    {
        BrushPresetDatabase library;
        // Passing a user folder, even one that was never created, makes this a read-only open, so
        // the header cannot be completed and the open fails.
        EXPECT_FALSE(library.open(u16(file), u16(folder.path() + "/none")));
    }
    BrushPresetDatabase library;
    // An empty user folder asks for a read-write open, which takes the same file from version 0 to
    // 103.
    ASSERT_TRUE(library.open(u16(file), omString::IString()));
    EXPECT_EQ(library.userVersion(), 103);
    library.close();
    EXPECT_EQ(queryOne(file, "PRAGMA user_version"), "103");
    const std::string kept = folder.file("kept.sqlite3");
    // Here table x stays in the file, so version 0 counts as unknown and the header is left at 0.
    makeLibraryFile(kept, 0, "CREATE TABLE x (a);");
    EXPECT_FALSE(library.open(u16(kept), omString::IString()));
    EXPECT_EQ(queryOne(kept, "PRAGMA user_version"), "0");
}

// A user library made in one step: filled and renamed into place, or no file at all.
TEST(BrushLibraryFile, AUserLibraryIsMadeWholeOrNotAtAll) {
    TempFolder folder;
    const std::string user = folder.file("UserBrushes_v103.sqlite3");
    // Stands for the leftover of an earlier attempt. The count of one file at the end shows that a
    // later run clears it away.
    std::ofstream(user + ".new-Ab12Cd", std::ios::binary) << "left by a kill";
    // The callback fills the library before it gets its final name. A false result abandons the
    // attempt, so nothing may appear under the user library's name.
    EXPECT_FALSE(BrushPresetDatabase::createUserLibrary(u16(folder.path()), [](BrushPresetDatabase&) { return false; }));
    EXPECT_FALSE(std::filesystem::exists(user));
    ASSERT_TRUE(BrushPresetDatabase::createUserLibrary(u16(folder.path()), [](BrushPresetDatabase& made) {
        return made.configurations().setValue(u"Mark", u"set", 3);
    }));
    EXPECT_EQ(queryOne(user, "SELECT Value FROM Configurations WHERE Name='Mark'"), "set");
    EXPECT_EQ(queryOne(user, "PRAGMA user_version"), "103");
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        ++files;
        EXPECT_EQ(entry.path().filename().string(), "UserBrushes_v103.sqlite3");
    }
    EXPECT_EQ(files, 1u);
}

TEST(BrushLibraryFile, NewFileIsCreatedAsVersion103InUtf16) {
    TempFolder folder;
    const std::string file = folder.file("new.sqlite3");
    BrushPresetDatabase library;
    ASSERT_TRUE(library.open(u16(file), omString::IString()));
    EXPECT_EQ(library.userVersion(), 103);
    EXPECT_EQ(library.textEncoding(), 1);  // the code stays 1 until the file is opened again
    EXPECT_EQ(library.userLibrary(), nullptr);
    library.close();
    EXPECT_EQ(library.userVersion(), -1);
    EXPECT_EQ(queryOne(file, "PRAGMA user_version"), "103");
    EXPECT_EQ(queryOne(file, "PRAGMA encoding"), "UTF-16le");
    // The schema is empty: a new file has its version and encoding but no tables, and is accepted
    // again by its version alone.
    EXPECT_EQ(queryOne(file, "SELECT count(*) FROM sqlite_master"), "0");
    ASSERT_TRUE(library.open(u16(file), omString::IString()));
    EXPECT_EQ(library.textEncoding(), 2);

    // An empty path fails and leaves the object closed, even when it was open.
    EXPECT_FALSE(library.open(omString::IString(), omString::IString()));
    EXPECT_EQ(library.handle(), nullptr);
    EXPECT_EQ(library.userVersion(), -1);
}

TEST(BrushLibraryFile, VersionsAreCheckedAndTablesListed) {
    TempFolder folder;
    for (int version : {7, 8, 100, 103, 0, 9, 101, -1}) {
        SCOPED_TRACE(version);
        const std::string file = folder.file("v" + std::to_string(version) + ".sqlite3");
        makeLibraryFile(file, version, "CREATE TABLE BrushSet (id INTEGER);");
        const std::string before = readAll(file);
        BrushPresetDatabase library;
        const bool supported = version == 7 || version == 8 || version == 100 || version == 103;
        // The folder none is not created here; naming it selects the read-only open, and a missing
        // user library does not make the open fail.
        ASSERT_EQ(library.open(u16(file), u16(folder.path() + "/none")), supported);
        if (supported) {
            EXPECT_EQ(library.userVersion(), version);
            EXPECT_TRUE(library.hasTable(u"BrushSet"));
            EXPECT_FALSE(library.hasTable(u"brushset"));
        } else {
            // The error text belongs to the class, not to the object, so it can still be read when
            // the failed open has left the object closed.
            EXPECT_EQ(u8(BrushPresetDatabase::lastError()),
                      "BrushPreset database version (" + std::to_string(version) + ") is not supported!");
            EXPECT_EQ(library.handle(), nullptr);
        }
        library.close();
        EXPECT_EQ(readAll(file), before);  // a file opened with a user folder is never written
    }
}

TEST(BrushLibraryFile, DamagedOrForeignFilesAreRefusedAndKept) {
    TempFolder folder;
    const std::string good = folder.file("good.sqlite3");
    // Two hundred blobs of 3000 bytes make about 600 kB, so a cut to a third loses real content
    // and damage can lie beyond the first page.
    makeLibraryFile(good, 103,
                    "CREATE TABLE Icons (id TEXT, img BLOB);"
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
                    " INSERT INTO Icons SELECT 'i' || i, randomblob(3000) FROM n;");
    const std::string bytes = readAll(good);
    struct Case {
        const char* name;
        std::string content;
    };
    std::string flipped = bytes;
    // Inverts 100 bytes from offset 4196. With pages of 4096 bytes this lies in the second page,
    // so the header stays valid and the damage shows only when the pages behind it are checked.
    for (std::size_t at = 4096 + 100; at < 4096 + 200; ++at) {
        flipped[at] = static_cast<char>(~flipped[at]);
    }
    std::string noise(8192, '\0');
    std::mt19937 random(7);
    for (char& c : noise) {
        c = static_cast<char>(random());
    }
    const Case cases[] = {{"truncated", bytes.substr(0, bytes.size() / 3)},
                          {"random bytes", noise},
                          {"flipped page", flipped},
                          {"text file", "brush library\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder.file(std::string("bad-") + c.name);
        std::ofstream(file, std::ios::binary) << c.content;
        BrushPresetDatabase library;
        // This is the read-write mode, which may create or upgrade a file, so the byte comparison
        // below is a real test.
        EXPECT_FALSE(library.open(u16(file), omString::IString()));
        EXPECT_FALSE(u8(BrushPresetDatabase::lastError()).empty());
        EXPECT_EQ(library.handle(), nullptr);
        EXPECT_EQ(readAll(file), c.content);  // nothing is deleted or written
    }
    // A foreign SQLite file of no known version.
    const std::string foreign = folder.file("foreign.db");
    // SQLite leaves user_version at 0 unless it is set. As the file has a table, it is not taken
    // for an unfinished library.
    execSql(foreign, "CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES('mine');");
    BrushPresetDatabase library;
    EXPECT_FALSE(library.open(u16(foreign), omString::IString()));
    EXPECT_EQ(queryOne(foreign, "SELECT t FROM notes"), "mine");
}

TEST(BrushLibraryFile, DamagedUserLibraryIsSetAsideAndReplaced) {
    TempFolder folder;
    const std::string factory = folder.file("factory.sqlite3");
    makeLibraryFile(factory, 103, "");
    const std::string user = folder.file("UserBrushes_v103.sqlite3");
    std::ofstream(user, std::ios::binary) << std::string(3000, 'x');
    BrushPresetDatabase library;
    ASSERT_TRUE(library.open(u16(factory), u16(folder.path())));
    ASSERT_NE(library.userLibrary(), nullptr);
    EXPECT_EQ(library.userLibrary()->userVersion(), 103);
    // The open succeeded, yet the error text still tells of the damage, which is how a caller can
    // learn of it.
    EXPECT_NE(u8(BrushPresetDatabase::lastError()).find("damaged"), std::string::npos);
    library.close();
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; the rest of the name is left open.
        if (name.rfind("UserBrushes_v103.sqlite3.damaged-", 0) == 0) {
            ++kept;
            EXPECT_EQ(readAll(entry.path().string()), std::string(3000, 'x'));
        }
    }
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(queryOne(user, "PRAGMA integrity_check"), "ok");
}

// Follows a version 100 user library through two starts. The upgrade works on a copy under the
// version 103 name, so the factory file and the old user file keep their bytes, and the second
// start uses the copy without converting again.
TEST(BrushLibraryFile, FactoryIsReadOnlyAndVersion100UserLibraryIsCopiedAndUpgraded) {
    TempFolder folder;
    const std::string factory = folder.file("factory.sqlite3");
    makeLibraryFile(factory, 100, kVersion100Tables);
    const std::string factoryBytes = readAll(factory);
    const std::string old = folder.file("UserBrushes_v100.sqlite3");
    makeLibraryFile(old, 100, kVersion100Tables);
    const std::string oldBytes = readAll(old);

    BrushPresetDatabase library;
    ASSERT_TRUE(library.open(u16(factory), u16(folder.path())));
    EXPECT_EQ(library.userVersion(), 100);  // read-only: never upgraded
    ASSERT_NE(library.userLibrary(), nullptr);
    EXPECT_EQ(library.userLibrary()->parentLibrary(), &library);
    EXPECT_EQ(library.userLibrary()->userVersion(), 103);
    // Mine was written to the version 100 files, so finding it here shows that rows were carried
    // over, not just tables created.
    EXPECT_EQ(library.userLibrary()->configurations().quickBrushSet(), omString::IString(u"Mine"));
    library.close();

    EXPECT_EQ(readAll(factory), factoryBytes);
    EXPECT_EQ(readAll(old), oldBytes);
    const std::string user = folder.file("UserBrushes_v103.sqlite3");
    EXPECT_EQ(queryOne(user, "PRAGMA user_version"), "103");
    const auto brushColumns = columnsOf(user, "Brush");
    ASSERT_EQ(brushColumns.size(), 17u);
    EXPECT_EQ(brushColumns.back(), "useHardnessEdge");
    EXPECT_EQ(columnsOf(user, "Textures").size(), 6u);
    // The texture type of a brush whose texture is the empty text is cleared; a NULL texture keeps it.
    EXPECT_EQ(querySql(user, "SELECT textureType FROM Brush ORDER BY id"), (std::vector<std::string>{"0", "3"}));
    EXPECT_EQ(queryOne(user, "SELECT paperTextureBlendMode FROM Brush WHERE id='b1'"), "100");
    EXPECT_EQ(queryOne(user, "SELECT filterType FROM Textures"), "1");

    // A second start uses the version 103 file as it is.
    execSql(user, "INSERT INTO Configurations VALUES('Second', 'start');");
    BrushPresetDatabase again;
    ASSERT_TRUE(again.open(u16(factory), u16(folder.path())));
    std::vector<std::string> expected{"Second"};
    EXPECT_EQ(querySql(user, "SELECT Name FROM Configurations WHERE Value='start'"), expected);

    // Opened read-write itself, a version 100 file is upgraded in place.
    BrushPresetDatabase direct;
    // The empty user folder makes the factory file itself writable. The object named again still
    // has it open read-only, so the upgrade must also work beside an idle connection.
    ASSERT_TRUE(direct.open(u16(factory), omString::IString()));
    EXPECT_EQ(direct.userVersion(), 103);
    EXPECT_EQ(queryOne(factory, "PRAGMA user_version"), "103");
}

// A version 103 file a killed start left empty does not hide the version 100 library beside it.
TEST(BrushLibraryFile, AnEmptyNewerUserLibraryGivesWayToTheOlderOne) {
    TempFolder folder;
    const std::string factory = folder.file("factory.sqlite3");
    makeLibraryFile(factory, 100, kVersion100Tables);
    makeLibraryFile(folder.file("UserBrushes_v100.sqlite3"), 100, kVersion100Tables);
    // Zero bytes under the version 103 name. Chosen by name alone, this file would win and the old
    // settings would not be found.
    std::ofstream(folder.file("UserBrushes_v103.sqlite3"), std::ios::binary);
    EXPECT_EQ(BrushPresetDatabase::findUserLibraryVersion(u16(folder.path())), 100);
    BrushPresetDatabase library;
    ASSERT_TRUE(library.open(u16(factory), u16(folder.path())));
    ASSERT_NE(library.userLibrary(), nullptr);
    EXPECT_EQ(library.userLibrary()->configurations().quickBrushSet(), omString::IString(u"Mine"));
}

// A user library that cannot be read is not treated as a damaged one: the factory library opens
// alone, and the file is neither set aside nor replaced.
TEST(BrushLibraryFile, UnreadableUserLibraryLeavesTheFactoryAlone) {
    // Root can read a file whose mode is 0, so the case cannot be set up for that user.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind root";
    }
    TempFolder folder;
    const std::string factory = folder.file("factory.sqlite3");
    makeLibraryFile(factory, 103, "");
    const std::string user = folder.file("UserBrushes_v103.sqlite3");
    makeLibraryFile(user, 103, "CREATE TABLE BrushSet (id INTEGER);");
    ::chmod(user.c_str(), 0);
    BrushPresetDatabase library;
    EXPECT_TRUE(library.open(u16(factory), u16(folder.path())));
    EXPECT_EQ(library.userLibrary(), nullptr);
    ::chmod(user.c_str(), 0600);
    EXPECT_EQ(queryOne(user, "SELECT name FROM sqlite_master"), "BrushSet");  // not replaced
}

// A lock held by another connection also makes the user library unusable for the moment, but must
// not start the treatment for damaged files, which would move good data away.
TEST(BrushLibraryFile, LockedUserLibraryIsNotTakenForDamaged) {
    TempFolder folder;
    const std::string factory = folder.file("factory.sqlite3");
    makeLibraryFile(factory, 103, "");
    const std::string user = folder.file("UserBrushes_v103.sqlite3");
    makeLibraryFile(user, 103, "CREATE TABLE BrushSet (id INTEGER); INSERT INTO BrushSet VALUES(42);");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(user.c_str(), &other), SQLITE_OK);
    // The exclusive transaction keeps even readers out in SQLite's default journal mode. Its
    // insert stays uncommitted, so the later rollback leaves row 42 alone.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; INSERT INTO BrushSet VALUES(43);", nullptr, nullptr, nullptr), SQLITE_OK);
    BrushPresetDatabase library;
    EXPECT_TRUE(library.open(u16(factory), u16(folder.path())));
    EXPECT_EQ(library.userLibrary(), nullptr);  // the program goes on with the factory library alone
    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(queryOne(user, "SELECT id FROM BrushSet"), "42");
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos);
    }
}

TEST(BrushLibraryFile, AWriteWaitsForAnotherReaderOfTheLibraryInsteadOfFailing) {
    TempFolder folder;
    const std::string factory = folder.file("factory.sqlite3");
    makeLibraryFile(factory, 103, "");
    BrushPresetDatabase library;
    ASSERT_TRUE(library.open(u16(factory), u16(folder.path())));
    ASSERT_TRUE(library.userLibrary()->configurations().setValue(u"k", u"v", 1));
    // Another reader of the file, as a backup program would be: its read transaction holds the file's
    // shared lock, which a commit must wait for.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(folder.file("UserBrushes_v103.sqlite3").c_str(), &other), SQLITE_OK);
    // BEGIN alone takes no lock. The SELECT takes the shared lock, and the open transaction keeps
    // it after the query has ended.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN; SELECT count(*) FROM Configurations;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The lock is released from a second thread because the main thread is waiting inside setValue
    // by then. The connection may be closed only after join(), as this thread still uses it.
    std::thread reader([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    });
    const bool saved = library.userLibrary()->configurations().setValue(u"k", u"w", 1);
    reader.join();
    sqlite3_close(other);
    EXPECT_TRUE(saved) << u8(BrushPresetDatabase::lastError());
    EXPECT_EQ(querySql(folder.file("UserBrushes_v103.sqlite3"), "SELECT count(*) FROM Configurations WHERE Value = 'w'"),
              std::vector<std::string>{"1"});
}

// Called on the factory object, these methods act on the user library. They return SQLite codes,
// not true or false.
TEST(BrushLibraryFile, TransactionsGoToTheUserLibraryAndDoNotNest) {
    TempFolder folder;
    const std::string factory = folder.file("factory.sqlite3");
    makeLibraryFile(factory, 103, "");
    BrushPresetDatabase library;
    ASSERT_TRUE(library.open(u16(factory), u16(folder.path())));
    ASSERT_EQ(library.beginTransaction(), SQLITE_OK);
    // The refused second begin leaves the first transaction open, which is why the rollback below
    // still succeeds.
    EXPECT_NE(library.beginTransaction(), SQLITE_OK);
    EXPECT_NE(u8(BrushPresetDatabase::lastError()).find("within a transaction"), std::string::npos);
    EXPECT_TRUE(library.userLibrary()->configurations().setValue(u"k", u"v", 1));
    EXPECT_EQ(library.rollbackTransaction(), SQLITE_OK);
    // An existing but empty table would give one row, 0. The empty list means that the query found
    // no table, since setValue had created it inside the transaction.
    EXPECT_EQ(querySql(folder.file("UserBrushes_v103.sqlite3"), "SELECT count(*) FROM Configurations"),
              std::vector<std::string>{});  // the table itself was rolled back
    EXPECT_NE(library.commitTransaction(), SQLITE_OK);
}

// A writer killed at any moment leaves a library that opens, passes the check and holds whole changes.
TEST(BrushLibraryFile, KilledWriterLeavesTheLibraryWhole) {
    TempFolder folder;
    const std::string file = folder.file("UserBrushes_v103.sqlite3");
    {
        // The file is made in a scope of its own so that the connection is closed before the first
        // fork: an SQLite connection must not be carried into a child process.
        BrushPresetDatabase library;
        ASSERT_TRUE(library.open(u16(file), omString::IString()));
    }
    // The fixed seed repeats the same delays, from 20 to about 170 ms, so that the kills strike at
    // different points of the writing.
    std::mt19937 random(11);
    for (int round = 0; round < 6; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            BrushPresetDatabase library;
            // The child leaves through _exit, which skips the exit handlers and static destructors
            // of the copied test program.
            if (!library.open(u16(file), omString::IString())) {
                ::_exit(3);
            }
            BrushPresetConfig& config = library.configurations();
            for (int i = 0;; ++i) {
                // Each change writes two rows in one transaction: a reader sees both or neither.
                library.beginTransaction();
                const omString::IString value = u16(std::to_string(i));
                config.setValue(u"first", value, 3);
                config.setValue(u"second", value, 3);
                library.commitTransaction();
            }
        }
        ::usleep(20000 + random() % 150000);
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure that it has ended, and its file locks with it, before
        // the file is opened again.
        int status = 0;
        ::waitpid(child, &status, 0);
        BrushPresetDatabase reopened;
        // On this first use after the kill SQLite rolls back a transaction that was cut short.
        ASSERT_TRUE(reopened.open(u16(file), omString::IString())) << u8(BrushPresetDatabase::lastError());
        EXPECT_EQ(queryOne(file, "PRAGMA integrity_check"), "ok");
        // The number reached depends on timing, so equality is checked and not a value.
        omString::IString first, second;
        reopened.configurations().getValue(u"first", first);
        reopened.configurations().getValue(u"second", second);
        EXPECT_EQ(first, second);
    }
}
