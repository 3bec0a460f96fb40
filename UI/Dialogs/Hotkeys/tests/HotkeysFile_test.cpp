// The customised hotkeys file: its exact bytes, the round trip, hostile files and failed saves.
#include "UI/Dialogs/Hotkeys/HotkeysFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>

#include <csignal>
#include <string>

namespace {

// The newline at the end counts, because the tests compare whole files byte for byte.
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Gives each test its own folder, an empty place for the file and a handler that still has its
// default keys. The tests read and write the file directly through path, and through io by way of
// the code under test.
class HotkeysFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Static, because gtest builds a new fixture object for each test: the first test to run
        // gets hotkeys-test/1, the next hotkeys-test/2.
        static int serial = 0;
        folder = omString::IString(QStringLiteral("hotkeys-test/%1").arg(++serial).toStdU16String().c_str());
        ASSERT_TRUE(io.setFolder(omOS::Filename(folder)));
        path = QString::fromStdU16String(std::u16string(io.file().path().c_str()));
        // A file left by an earlier run would otherwise be read as this test's own.
        QFile::remove(path);
    }
    void TearDown() override { QFile::remove(path); }

    QByteArray readFile() const {
        QFile f(path);
        // A file that cannot be opened reads as empty, so a missing file shows up as a failed
        // comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QByteArray& bytes) const {
        QFile f(path);
        // A failed ASSERT returns only from this helper; the calling test carries on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    omString::IString folder;
    QString path;
    TpHotkeysFileIO io;
    TpWinHotkeyHandler handler;
};

TEST_F(HotkeysFileTest, OnlyChangedMainKeysAreWrittenAndReadBackEqual) {
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("customizedHotkeys.xml"));
    ASSERT_TRUE(io.writeHotkeys(handler));
    EXPECT_EQ(readFile(), QByteArray(kDeclaration) + "<hotkeys version=\"1.0\"/>\n") << "nothing customised";

    handler.setCommandKey(2080, 'Q');
    handler.setCommandKey(2000, 0);
    handler.setCommandKey(2125, 'J');  // no default: written once given a key
    handler.setCommandKey(534, 0x01000007);  // its default again: not written
    ASSERT_TRUE(io.writeHotkeys(handler));
    // The elements are in ascending id although 2080 was set before 2000. Keys are decimal codes:
    // 'Q' is 81 and 'J' is 74. A removed key is written as 0, since leaving the command out would
    // bring its default back on reading.
    EXPECT_EQ(readFile(), QByteArray(kDeclaration) +
                              "<hotkeys version=\"1.0\">\n"
                              "  <command cmdId=\"2000\" key=\"0\"/>\n"
                              "  <command cmdId=\"2080\" key=\"81\"/>\n"
                              "  <command cmdId=\"2125\" key=\"74\"/>\n"
                              "</hotkeys>\n");

    TpWinHotkeyHandler reread;
    EXPECT_TRUE(io.readHotkeys(reread));
    // The file names three commands only, so equality also shows that the reader leaves the others
    // at their defaults.
    EXPECT_EQ(reread.bindings(), handler.bindings());
    EXPECT_EQ(reread.commandForKey('Q'), 2080);
    EXPECT_EQ(reread.commandForKey('['), -1);
    EXPECT_EQ(reread.commandForKey(0x06000053), -1) << "Save As lost its key";
}

TEST_F(HotkeysFileTest, HostileFilesLeaveTheDefaultsPlusWhatWasReadBeforeTheFault) {
    // The root element is left open here; each case that uses it adds its own end tag.
    const QByteArray head = QByteArray(kDeclaration) + "<hotkeys version=\"1.0\">\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        // The expected result of readHotkeys. It is separate from what was applied: a file can
        // fail to parse and still have moved a key.
        bool parses;
        int32_t qCommand;  // what the key Q runs afterwards
        int32_t bracketCommand;  // and "["
    };
    // By default "[" runs 2080 and Q runs nothing. So -1, 2080 means that nothing was applied,
    // 2080, -1 means that key 81 moved the command to Q, and -1, -1 means that it lost its key.
    // Among the refused ids, 4294967295 would become -1 if cut to 32 bits, and the 20 digits do
    // not fit in 64 bits.
    const Case cases[] = {
        {"empty", "", false, -1, 2080},
        {"declaration only", kDeclaration, false, -1, 2080},
        {"root closed in its start tag", QByteArray(kDeclaration) + "<hotkeys version=\"1.0\"/>", true, -1, 2080},
        {"other letter case", head + "<Command cmdId=\"2080\" key=\"81\"/></hotkeys>", true, 2080, -1},
        {"cmdId 0, -1, huge, text and 20 digits are refused",
         head + "<command cmdId=\"0\" key=\"81\"/><command cmdId=\"-1\" key=\"81\"/>"
                "<command cmdId=\"4294967295\" key=\"81\"/><command cmdId=\"abc\" key=\"81\"/>"
                "<command cmdId=\"99999999999999999999\" key=\"81\"/></hotkeys>",
         true, -1, 2080},
        {"a key that is no number removes the key", head + "<command cmdId=\"2080\" key=\"abc\"/></hotkeys>", true,
         -1, -1},
        {"missing attributes are passed over", head + "<command cmdId=\"2080\"/><command key=\"81\"/></hotkeys>",
         true, -1, 2080},
        {"the later element for a command wins",
         head + "<command cmdId=\"2080\" key=\"87\"/><command cmdId=\"2080\" key=\"81\"/></hotkeys>", true, 2080, -1},
        {"two commands on one key: the lower id runs",
         head + "<command cmdId=\"2081\" key=\"81\"/><command cmdId=\"2080\" key=\"81\"/></hotkeys>", true, 2080, -1},
        {"a parse error keeps the elements before it",
         head + "<command cmdId=\"2080\" key=\"81\"/><command cmdId=\"2081\" key=\"82\"<</hotkeys>", false, 2080, -1},
        {"an external entity is not loaded",
         "<?xml version=\"1.0\"?><!DOCTYPE hotkeys [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<hotkeys><command cmdId=\"2080\" key=\"&x;\"/></hotkeys>",
         false, -1, 2080},
        {"invalid UTF-8", head + "<command cmdId=\"2080\" key=\"81\"/><x a=\"\xff\xfe\"/></hotkeys>", false, 2080, -1},
        {"a byte-order mark is fine", "\xef\xbb\xbf" + head + "<command cmdId=\"2080\" key=\"81\"/></hotkeys>", true,
         2080, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.bytes);
        TpWinHotkeyHandler fresh;
        fresh.setCommandKey(541, 'Z', true);  // stale map: the reader must rebuild it
        EXPECT_EQ(io.readHotkeys(fresh), c.parses);
        EXPECT_EQ(fresh.commandForKey('Q'), c.qCommand);
        EXPECT_EQ(fresh.commandForKey('['), c.bracketCommand);
        // Checked for the files that fail to parse too, so the reader has to rebuild the map on
        // that path as well.
        EXPECT_EQ(fresh.commandForKey('Z'), 541) << "the key map was rebuilt";
        EXPECT_EQ(fresh.commandForKey(0x01000003), 534) << "second keys stay";
    }
    // The file has to go first: it makes the "missing" case, and mkpath could not create a folder
    // where a file stands.
    QFile::remove(path);
    EXPECT_FALSE(io.readHotkeys(handler)) << "missing";
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_FALSE(io.readHotkeys(handler)) << "a folder";
    // TearDown removes files only, so a folder left here would block the next run.
    QDir().rmdir(path);
}

TEST_F(HotkeysFileTest, ASaveThatCannotBeWrittenKeepsTheOldFileAndSaysSo) {
    handler.setCommandKey(2080, 'Q');
    ASSERT_TRUE(io.writeHotkeys(handler));
    const QByteArray old = readFile();
    // Files may not grow past a few bytes more than the old one (root writes into read-only folders).
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process. Ignored, the write past the limit fails with an
    // error that the code under test can report.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // One more command line, such as the one for 2081 with key 87, takes 35 bytes, so 10 spare
    // bytes are too few for even one. Only the soft limit is lowered, which lets the process raise
    // it again.
    small.rlim_cur = static_cast<rlim_t>(old.size() + 10);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    for (int32_t command : {2081, 2100, 2101, 2110}) {
        handler.setCommandKey(command, 'W');
    }
    // The result is kept and checked after the limit and the signal handler are restored, so that
    // a failed check cannot leave the rest of the run under them.
    const bool written = io.writeHotkeys(handler);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(), old) << "the old file stays";
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{"customizedHotkeys.xml"})
        << "no temporary file is left";

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_FALSE(io.writeHotkeys(handler)) << "a folder in the file's place";
    // A failed save must not clear away what stands in its place either.
    EXPECT_TRUE(QFileInfo(path).isDir());
    QDir().rmdir(path);
    // setFolder is not called on this one, so both directions must fail without a path.
    TpHotkeysFileIO unplaced;
    EXPECT_FALSE(unplaced.writeHotkeys(handler)) << "no folder, no path";
    EXPECT_FALSE(unplaced.readHotkeys(handler));
}

}  // namespace
