/*
 * Tests the colour history through its process-wide object: the rules for adding a colour, the
 * exact bytes of the file, and what reading accepts or refuses. The fixture resets that object
 * around each test, because changes would otherwise carry over from one test to the next. Most
 * tests compare colours by their "#aarrggbb" names, and signal spies count the change
 * notifications. The reading tests write a file by hand, read it into the history, and then check
 * the list along with its signals or warnings.
 */
#include "Colors/Model/ColorHistory.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>

#include "ColorTestSupport.h"

using colortest::DataFolder;
using colortest::Messages;
using colortest::readBytes;
using colortest::writeBytes;

namespace {

// Names make failures readable and compare at 8 bits per channel. An invalid colour is named
// "#ff000000" like opaque black, so a test that must tell them apart asks isValid().
QStringList names(const QList<QColor>& colors) {
    QStringList list;
    for (const QColor& color : colors) {
        list << color.name(QColor::HexArgb);
    }
    return list;
}

QList<QColor> whites() { return QList<QColor>(9, QColor(Qt::white)); }

// The history as a fresh process has it, for one test.
class ColorHistoryTest : public ::testing::Test {
protected:
    // Reset before as well as after, so that a test does not depend on what ran earlier in the
    // process.
    void SetUp() override { history->resetColors(); }
    void TearDown() override { history->resetColors(); }

    TpColorHistory* history = TpColorHistory::instance();
    DataFolder folder;
};

}  // namespace

// The path check also shows that the history's file lies inside the test's own folder, on which
// the save and load tests rely.
TEST_F(ColorHistoryTest, StartsWithNineOpaqueWhitesAndIsOneObject) {
    EXPECT_EQ(TpColorHistory::instance(), history);
    EXPECT_EQ(history->colors(), whites());
    EXPECT_EQ(colorHistoryFilePath(), folder.file("colorHistory.json"));
    // The property QML reads.
    EXPECT_EQ(history->property("colors").value<QList<QColor>>(), whites());
}

// Each case sets a start list, adds colours one by one, and checks the result and the number of
// signals. A colour is dropped when it is fully transparent or equals the newest entry; a match
// further down does not count, so adding b to a, b, c gives b, a, b, c.
TEST_F(ColorHistoryTest, AddingFollowsTheRulesOfTheNewestEntryAlphaAndLength) {
    const QColor a(204, 26, 51), b(10, 20, 30), c(1, 2, 3);
    struct Case {
        const char* name;
        QList<QColor> start;
        QList<QColor> added;
        QStringList expected;
        int emitted;
    };
    // A full list, newest first: adding one colour keeps (1,1,1) to (8,8,8) behind it and drops
    // (9,9,9).
    QList<QColor> nine;
    for (int i = 1; i <= 9; ++i) {
        nine << QColor(i, i, i);
    }
    // In the 8-bit case 0.0005 is about 0.13 of one step of 255. QColor holds 16 bits per channel,
    // so its own comparison would tell the two apart, while the history must not.
    const Case cases[] = {
        {"the newest again", {}, {a, a}, {"#ffcc1a33"}, 1},
        // Below 8 bits two colours are one.
        {"equal at 8 bits", {}, {a, QColor::fromRgbF(a.redF() + 0.0005f, a.greenF(), a.blueF())}, {"#ffcc1a33"}, 1},
        {"alpha 0", {a}, {QColor(10, 20, 30, 0)}, {"#ffcc1a33"}, 0},
        {"alpha 1 of 255 counts", {}, {QColor(10, 20, 30, 1)}, {"#010a141e"}, 1},
        {"A, B, A", {}, {a, b, a}, {"#ffcc1a33", "#ff0a141e", "#ffcc1a33"}, 3},
        {"the tenth drops the oldest", nine, {a}, names(QList<QColor>{a} + nine.mid(0, 8)), 1},
        {"an empty list", {}, {b}, {"#ff0a141e"}, 1},
        {"a repeat further down", {a, b, c}, {b}, {"#ff0a141e", "#ffcc1a33", "#ff0a141e", "#ff010203"}, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        history->setColors(test.start);
        // Created after setColors, so that filling the start list is not counted.
        QSignalSpy changed(history, &TpColorHistory::colorsChanged);
        for (const QColor& color : test.added) {
            history->addColor(color);
        }
        EXPECT_EQ(names(history->colors()), test.expected);
        EXPECT_EQ(changed.count(), test.emitted);
    }
}

TEST_F(ColorHistoryTest, TheFileIsAnIndentedArrayOfArgbNamesWithAFinalLineEnd) {
    history->addColor(QColor(204, 26, 51));
    history->addColor(QColor(16, 32, 48, 128));
    // Cuts the nine entries to three to keep the expected text short: the two added colours and
    // one white.
    history->setColors(history->colors().mid(0, 3));
    const QString path = folder.file("colorHistory.json");
    ASSERT_TRUE(writeColorHistoryFile(history, path));
    // Newest first, alpha leading: (16, 32, 48, 128) is written as "#80102030".
    EXPECT_EQ(readBytes(path), QByteArray("[\n    \"#80102030\",\n    \"#ffcc1a33\",\n    \"#ffffffff\"\n]\n"));
    // Checks the file with a JSON tool outside Qt, so that a mistake shared by Qt's writer and
    // reader would still show.
    EXPECT_TRUE(colortest::jqHolds(path, R"(type=="array" and all(.[]; type=="string" and test("^#[0-9a-f]{8}$")))"));

    history->setColors({});
    ASSERT_TRUE(writeColorHistoryFile(history, path));
    // Even the empty array takes two lines in this layout.
    EXPECT_EQ(readBytes(path), QByteArray("[\n]\n"));
    // A folder that is not there: one warning, nothing else.
    Messages messages;
    // Writing does not create the folder; it fails and says so once.
    EXPECT_FALSE(writeColorHistoryFile(history, folder.file("missing/colorHistory.json")));
    EXPECT_EQ(messages.count({"colors.history.io", "could not open file", "missing/colorHistory.json", "for writing"}), 1)
        << messages.text();
}

TEST_F(ColorHistoryTest, SaveAndLoadGoThroughTheDataFolder) {
    history->addColor(QColor(1, 2, 3));
    history->save();
    // Puts white in front again, so the colour found after load() can only have come from the
    // file.
    history->resetColors();
    history->load();
    EXPECT_EQ(history->colors().first(), QColor(1, 2, 3));
    EXPECT_EQ(history->colors().size(), 9);
}

// Neither the limit of nine nor the rule against transparent colours applies to reading. Entries
// that name no colour keep their place as invalid ones, so the count matches the file's.
TEST_F(ColorHistoryTest, ReadingTakesTheFileAsItIsWithoutLimitOrFilter) {
    const QString path = folder.file("colorHistory.json");
    QJsonArray twenty;
    for (int i = 0; i < 20; ++i) {
        twenty.append(QColor(i, 0, 0).name(QColor::HexArgb));
    }
    struct Case {
        const char* name;
        QByteArray text;
        QStringList expected;
    };
    const Case cases[] = {
        {"an empty array", "[]", {}},
        {"numbers, words and broken names stay as invalid colours", R"(["#ff010203", 5, "teal", "#GGGGGG", null, [1]])",
         {"#ff010203", "#ff000000", "#ff008080", "#ff000000", "#ff000000", "#ff000000"}},
        {"transparent entries are kept", R"(["#00000000"])", {"#00000000"}},
        // A UTF-8 byte order mark before the text is what some editors save.
        {"a UTF-8 byte order mark", "\xEF\xBB\xBF[\"#ff0a0b0c\"]", {"#ff0a0b0c"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(writeBytes(path, test.text));
        // Makes each case start from nine whites, so that an empty array has to empty the list
        // visibly.
        history->resetColors();
        QSignalSpy changed(history, &TpColorHistory::colorsChanged);
        ASSERT_TRUE(readColorHistoryFile(history, path));
        EXPECT_EQ(names(history->colors()), test.expected);
        EXPECT_EQ(changed.count(), 1);
    }
    // Invalid entries read as invalid colours.
    ASSERT_TRUE(writeBytes(path, R"(["#GGGGGG"])"));
    ASSERT_TRUE(readColorHistoryFile(history, path));
    // The names above cannot tell an invalid colour from black; this check can.
    EXPECT_FALSE(history->colors().first().isValid());

    ASSERT_TRUE(writeBytes(path, QJsonDocument(twenty).toJson()));
    ASSERT_TRUE(readColorHistoryFile(history, path));
    EXPECT_EQ(history->colors().size(), 20);
    // A refused colour does not shorten the list either: (0,0,0) is already the newest, so all 20
    // stay.
    history->addColor(QColor(0, 0, 0));  // the newest entry again
    EXPECT_EQ(history->colors().size(), 20);
    history->addColor(QColor(99, 99, 99));
    ASSERT_EQ(history->colors().size(), 9);
    EXPECT_EQ(history->colors().at(0), QColor(99, 99, 99));
    // An accepted colour cuts the list to nine: (99,99,99) is followed by the file's entries 0 to
    // 7, and 8 to 19 are gone.
    EXPECT_EQ(history->colors().at(8), QColor(7, 0, 0));
}

// Each case puts something unreadable at the path and expects the same outcome: false, the list
// unchanged, no signal, and exactly one warning that names the reason and the path.
TEST_F(ColorHistoryTest, HostileFilesLeaveTheListAsItWasWithOneWarning) {
    const QString path = folder.file("colorHistory.json");
    // About 12 MB, so the size limit must answer before the entries are counted, as the expected
    // warning shows.
    QByteArray million = "[";
    for (int i = 0; i < 1000000; ++i) {
        million += i == 0 ? "\"#ff000000\"" : ",\"#ff000000\"";
    }
    million += "]";
    // Only 2003 bytes, so it passes the size limit and meets the limit on entries, one above 1000.
    QByteArray thousandAndOne = "[";
    for (int i = 0; i < 1001; ++i) {
        thousandAndOne += i == 0 ? "0" : ",0";
    }
    thousandAndOne += "]";
    // 13 characters of two bytes make 26, without the terminating zero. The length is given
    // because every second byte is zero and would end a plain C string.
    const QByteArray utf16 = QByteArray("\xFF\xFE", 2) +
                             QByteArray(reinterpret_cast<const char*>(u"[\"#ff010203\"]"), 26);
    struct Case {
        const char* name;
        std::function<bool()> make;
        const char* warning;
    };
    // The bare 7 is expected as invalid JSON, not as a wrong root, because Qt's parser accepts
    // only an array or object at the root. A FIFO without a writer would block a plain open, so a
    // reader that does not check the file type would hang here.
    const Case cases[] = {
        {"missing", [] { return true; }, "could not open file"},
        {"an object at the root", [&] { return writeBytes(path, R"({"colors": ["#ff010203"]})"); }, "must be an array"},
        {"a number at the root", [&] { return writeBytes(path, "7"); }, "invalid JSON in file"},
        {"empty", [&] { return writeBytes(path, ""); }, "invalid JSON in file"},
        {"only a byte order mark", [&] { return writeBytes(path, "\xEF\xBB\xBF"); }, "invalid JSON in file"},
        {"UTF-16 with its byte order mark", [&] { return writeBytes(path, utf16); }, "invalid JSON in file"},
        {"cut short", [&] { return writeBytes(path, "[\n    \"#ff010203\",\n    \"#ff"); }, "invalid JSON in file"},
        {"a million entries", [&] { return writeBytes(path, million); }, "is larger than"},
        {"1001 entries", [&] { return writeBytes(path, thousandAndOne); }, "holds more than"},
        {"a FIFO", [&] { return colortest::makeFifo(path); }, "is not a regular file"},
        {"a link to /dev/zero", [&] { return colortest::makeLink(path, "/dev/zero"); }, "is not a regular file"},
        {"a folder", [&] { return QDir().mkdir(path); }, "is not a regular file"},
    };
    const QList<QColor> before = {QColor(5, 6, 7), QColor(8, 9, 10)};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The previous case may have left a file, link, FIFO or folder. One of these two calls
        // clears it and the other fails without effect; the case of the missing file relies on
        // this.
        QFile::remove(path);
        QDir().rmdir(path);
        ASSERT_TRUE(test.make());
        history->setColors(before);
        QSignalSpy changed(history, &TpColorHistory::colorsChanged);
        Messages messages;
        EXPECT_FALSE(readColorHistoryFile(history, path));
        EXPECT_EQ(history->colors(), before);
        EXPECT_EQ(changed.count(), 0);
        ASSERT_EQ(messages.lines().size(), 1) << messages.text();
        EXPECT_EQ(messages.count({"warning colors.history.io:", test.warning}), 1) << messages.text();
        // The quotes come from streaming a QString into the log, so the whole path must appear,
        // not just a part of it.
        EXPECT_TRUE(messages.lines().first().contains(QLatin1Char('"') + path + QLatin1Char('"'))) << messages.text();
    }
    QFile::remove(path);
}

// The first save puts another colour in the file, so the second must replace the content and not
// merely leave a fresh file.
TEST_F(ColorHistoryTest, AResetLeavesNineWhitesInTheFile) {
    history->addColor(QColor(1, 2, 3));
    history->save();
    history->resetColors();
    history->save();
    const QByteArray white = "    \"#ffffffff\"";
    EXPECT_EQ(readBytes(colorHistoryFilePath()), "[\n" + QByteArrayList(9, white).join(",\n") + "\n]\n");
}
