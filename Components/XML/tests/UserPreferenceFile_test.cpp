// The user preference file: the nine types written byte for byte and read back, the reader's
// tolerance of names and bad entries, and saves that fail without harming the old file.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <string>

#include "Base/tests/LocaleScope.h"
#include "Platform/ShellFolders.h"
#include "XML/UserPreferenceFile.h"
#include "XML/UserPreferences.h"
#include "XMLTestSupport.h"

namespace {

using omString::IString;
using xmltest::readFile;
using xmltest::utf8;

// Looks up a key and checks its type in one step: dynamic_cast gives null both for an absent entry
// and for one of another type. The failure is recorded without ending the test, since a function
// that returns a value cannot use a fatal assertion.
template <class P>
const P& preference(const omPersistentDataRegistry& registry, const char16_t* key) {
    const auto* found = dynamic_cast<const P*>(registry.find(key));
    if (!found) {
        ADD_FAILURE() << "no preference of the expected type under " << utf8(key);
        // A default-made object, one for each type P, gives the caller something valid to refer
        // to, so the remaining expectations still run.
        static const P missing;
        return missing;
    }
    return *found;
}

// Each register call takes the default and returns a reference to the value, which is then set to
// something else. As the two differ in every entry, a mix-up of value and default on writing or
// reading shows.
void fillNine(omPersistentDataRegistry& r) {
    // 0.1 has no exact binary form, so its text must carry enough digits to give the same float
    // again.
    omUserPreference::registerFloat(r, u"Brush Size", 0.1f) = 12.5f;
    omUserPreference::registerColor(r, u"Canvas Color", PaintColor{0, 0, 0, 1}) =
        PaintColor{1, 0.5f, 0.25f, 1};
    omUserPreference::registerPoint(r, u"Grid Origin", omPreferencePoint{0, 0}) = omPreferencePoint{-3, 7};
    // The parts of the value all differ from one another, so two swapped fields cannot go
    // unnoticed.
    omUserPreference::registerDate(r, u"Last Check", omDateTime(1999, 12, 31, 23, 59, 58)) =
        omDateTime(2024, 3, 5, 7, 8, 9);
    omUserPreference::registerBool(r, u"Left Handed", false) = true;
    omUserPreference::registerInt(r, u"Max Zoom Level", 3200) = 6400;
    // The ampersand has to be escaped in the file and restored on reading.
    omUserPreference::registerString(r, u"Recent Folder", IString()) = u"/home/ann/Art & Ideas";
    // Above 2147483647, so a detour through a signed 32-bit integer would spoil it.
    omUserPreference::registerUInt(r, u"Undo Levels", 50) = 4000000000u;
    omUserPreference::registerRect(r, u"Window Normal Position", omPreferenceRect{0, 0, 1, 1}) =
        omPreferenceRect{10, 20, 1290, 740};
}

// The IO object placed in a sub-folder of the data folder of its own, removed afterwards.
class UserPreferenceFile : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test writes to a folder that
    // was not set up.
    void SetUp() override { ASSERT_TRUE(m_io.setFolder(omOS::Filename(IString(u"qs-prefs-test/9.0")))); }
    void TearDown() override {
        IString data;
        ASSERT_TRUE(omWinGetSpecialFolderPath(CSIDL_APPDATA, IString(), data, false));
        // Removes the top folder, and the 9.0 below it with it; the quotes hold a data path with
        // blanks together.
        const std::string command = "rm -rf '" + utf8(data) + "/qs-prefs-test'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string path() const { return utf8(m_io.file().path()); }

    // googletest builds a new fixture object for each test, so no IO object is shared between
    // tests.
    omUserPreferenceIO m_io;
};

TEST_F(UserPreferenceFile, NinePreferencesRoundTripThroughTheFile) {
    // German number format has a decimal comma. Writing or reading through the locale would turn
    // 12.5 into 12,5 and break the byte comparison below.
    QS_USE_LOCALE("de_DE.UTF-8");
    EXPECT_EQ(utf8(m_io.file().fileName()), "userPreferences.xml");
    omPersistentDataRegistry written;
    fillNine(written);
    ASSERT_TRUE(m_io.write(written, false, 0));
    EXPECT_EQ(readFile(path()), readFile(xmltest::dataPath("userPreferences-nine.xml")));
    EXPECT_TRUE(xmltest::xmllintAccepts(path()));

    // A registry with nothing registered, so whatever it holds after the read came from the file,
    // types and defaults included.
    omPersistentDataRegistry r;
    ASSERT_TRUE(m_io.read(r));
    ASSERT_EQ(r.size(), 9);
    // Every value and default, through its text form.
    for (auto entry = written.begin(); entry != written.end(); ++entry) {
        SCOPED_TRACE(utf8(entry.key()));
        const auto* before = dynamic_cast<const omUserPreference*>(entry.value());
        const auto* after = dynamic_cast<const omUserPreference*>(r.find(entry.key()));
        // Fatal, because the lines below dereference the pointer.
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(utf8(after->typeName()), utf8(before->typeName()));
        EXPECT_EQ(utf8(after->valueText()), utf8(before->valueText()));
        EXPECT_EQ(utf8(after->defaultText()), utf8(before->defaultText()));
    }
    // And the typed values themselves.
    EXPECT_EQ(preference<omUserPreferenceFloat>(r, u"Brush Size").value, 12.5f);
    EXPECT_EQ(preference<omUserPreferenceFloat>(r, u"Brush Size").defaultValue, 0.1f);
    EXPECT_EQ(preference<omUserPreferenceColor>(r, u"Canvas Color").value.green, 0.5f);
    EXPECT_EQ(preference<omUserPreferencePoint>(r, u"Grid Origin").value, (omPreferencePoint{-3, 7}));
    EXPECT_EQ(preference<omUserPreferenceDate>(r, u"Last Check").value, omDateTime(2024, 3, 5, 7, 8, 9));
    EXPECT_EQ(preference<omUserPreferenceDate>(r, u"Last Check").defaultValue,
              omDateTime(1999, 12, 31, 23, 59, 58));
    EXPECT_TRUE(preference<omUserPreferenceBool>(r, u"Left Handed").value);
    EXPECT_EQ(preference<omUserPreferenceInt>(r, u"Max Zoom Level").defaultValue, 3200);
    EXPECT_EQ(utf8(preference<omUserPreferenceString>(r, u"Recent Folder").value), "/home/ann/Art & Ideas");
    EXPECT_EQ(preference<omUserPreferenceUInt>(r, u"Undo Levels").value, 4000000000u);
    EXPECT_EQ(preference<omUserPreferenceRect>(r, u"Window Normal Position").value,
              (omPreferenceRect{10, 20, 1290, 740}));
}

TEST_F(UserPreferenceFile, WritesAllOrOneCategory) {
    omPersistentDataRegistry r;
    // With no entries the root is written as a single self-closing tag.
    ASSERT_TRUE(m_io.write(r, false, 0));
    EXPECT_EQ(readFile(path()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<userPreferences "
              "version=\"1.1\"/>\n");

    omUserPreference::registerBool(r, u"a", false);
    omUserPreference::registerInt(r, u"b", 2);
    // Only b is moved to category 3; a keeps the one it was registered with.
    r.find(u"b")->setCategory(3);
    r.replace(u"c", new omPersistentData(u"c", 3));  // no preference: never written
    // With true, the number selects the category: a is left out for its category and c for its
    // type, which leaves b alone in the file.
    ASSERT_TRUE(m_io.write(r, true, 3));
    EXPECT_EQ(
        readFile(path()),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<userPreferences version=\"1.1\">\n"
        "  <int name=\"b\" value=\"2\" default=\"2\"/>\n</userPreferences>\n");
    // With false, entries are written whatever their category, so a is back.
    ASSERT_TRUE(m_io.write(r, false, 0));
    EXPECT_NE(readFile(path()).find("<bool name=\"a\""), std::string::npos);
}

// Names in any letter case, a root of another name, entries of a changed type, fallbacks for
// unreadable numbers, and a bad rectangle or colour that is skipped while the rest is read.
TEST_F(UserPreferenceFile, TheReaderToleratesNamesAndSkipsOnlyTheBadEntries) {
    xmltest::writeFile(path(), readFile(xmltest::dataPath("userPreferences-cases.xml")));
    omPersistentDataRegistry r;
    // The file holds this name as an integer, so the read meets an entry that already exists with
    // another type.
    omUserPreference::registerBool(r, u"Was Bool", true);
    EXPECT_FALSE(m_io.read(r)) << "entries were skipped";

    EXPECT_TRUE(preference<omUserPreferenceBool>(r, u"Shout").value);
    EXPECT_FALSE(preference<omUserPreferenceBool>(r, u"Shout").defaultValue);
    EXPECT_EQ(preference<omUserPreferenceInt>(r, u"Mixed").value, 5);
    EXPECT_EQ(preference<omUserPreferenceInt>(r, u"Was Bool").value, 3) << "the file's type wins";
    EXPECT_EQ(r.find(u"Bad Rect"), nullptr);
    // An unreadable default is enough to drop the whole entry.
    EXPECT_EQ(r.find(u"Bad Default"), nullptr);
    // A rectangle of zeros is a valid value and is kept, unlike the bad one above.
    EXPECT_EQ(preference<omUserPreferenceRect>(r, u"Empty Rect").value, (omPreferenceRect{0, 0, 0, 0}));
    EXPECT_EQ(preference<omUserPreferencePoint>(r, u"Half Point").value, (omPreferencePoint{4, 0}));
    EXPECT_EQ(preference<omUserPreferencePoint>(r, u"Half Point").defaultValue, (omPreferencePoint{1, 2}));
    // An unreadable number becomes 0 and does not fall back to the entry's own default of 2.5.
    EXPECT_EQ(preference<omUserPreferenceFloat>(r, u"Not A Float").value, 0.0f);
    EXPECT_EQ(preference<omUserPreferenceFloat>(r, u"Not A Float").defaultValue, 2.5f);
    EXPECT_EQ(preference<omUserPreferenceUInt>(r, u"Not A Number").value, 0u);
    EXPECT_EQ(utf8(preference<omUserPreferenceString>(r, u"Reference").value), "x&y")
        << "the four characters #38; are dropped on reading";
    EXPECT_EQ(utf8(preference<omUserPreferenceString>(r, u"Reference").defaultValue), "a&b");
    EXPECT_EQ(r.find(u"Ignored"), nullptr);
    EXPECT_EQ(preference<omUserPreferenceDate>(r, u"Short Date").value, omDateTime(2021, 7, 1));
    EXPECT_EQ(preference<omUserPreferenceDate>(r, u"Short Date").defaultValue,
              omDateTime(999, 1, 2, 3, 4, 5));
    EXPECT_EQ(preference<omUserPreferenceInt>(r, u"After").value, 9) << "read after the skipped entries";
}

TEST_F(UserPreferenceFile, MissingAndMalformedFilesKeepWhatCameBefore) {
    omPersistentDataRegistry r;
    // The reference points at the value inside the registry, so it shows what a read changes
    // without another lookup.
    int& kept = omUserPreference::registerInt(r, u"Kept", 4);
    EXPECT_FALSE(m_io.read(r)) << "no file yet";
    EXPECT_EQ(kept, 4);

    xmltest::writeFile(path(),
                       "<userPreferences version=\"1.1\">\n  <int name=\"Kept\" value=\"8\" default=\"4\"/>\n"
                       "  <int name=\"Broken\" value=\"1\" default=\"1\">\n</userPreferences>\n");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(m_io.read(r));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(kept, 8) << "entries before the error stay applied";
    // Only the beginning is compared: path, line and kind of report. The words after it are the
    // parser's.
    EXPECT_EQ(printed.rfind(path() + "(4): fatal error: ", 0), 0u) << printed;
}

TEST_F(UserPreferenceFile, AFailedSaveLeavesTheOldFileIntact) {
    omPersistentDataRegistry r;
    fillNine(r);
    ASSERT_TRUE(m_io.write(r, false, 0));
    const std::string old = readFile(path());
    // The added values alone come to 200 * 15 = 3000 bytes, so the new file is sure to pass the
    // limit set below.
    for (int i = 0; i < 200; ++i) {
        omUserPreference::registerString(r, xmltest::wide("Extra " + std::to_string(i)), u"padding padding");
    }

    // A full disk: every write past 1 KiB fails.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write returns an error instead, as on a full disk.
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered; the hard one stays, so the process may raise the limit again
    // without privileges.
    struct rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = m_io.write(r, false, 0);
    // Limit and signal are restored before the expectations, because the limit holds for the whole
    // process and would also hit a test log written to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(path()), old);
    // The folder must hold the old file and nothing else, so a failed save may not leave a partly
    // written file beside it.
    EXPECT_EQ(xmltest::folderEntries(utf8(m_io.file().directory())),
              std::vector<std::string>{"userPreferences.xml"});
}

}  // namespace
