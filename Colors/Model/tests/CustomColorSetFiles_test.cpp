/*
 * Reads colour sets from JSON files into the set list, writes them out again, and checks the list,
 * the signals and the warnings on the way. Most tests build a file in a data folder of their own,
 * hand it to io and look at sets; written files are also checked with jq, which therefore has to
 * be installed. The list and the reader are single instances shared by all tests, so the fixture
 * empties the list before and after each one, and a test that connects to the list has to
 * disconnect again before its locals go.
 */
#include "Colors/Model/CustomColorSet.h"

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>
#include <QtTest/QSignalSpy>

#include "ColorSetTestSupport.h"
#include "Colors/Model/CustomColorSets.h"

using colortest::Messages;
using colortest::readBytes;
using colortest::writeBytes;

namespace {

// Names with the alpha in front, so that half-transparent red differs from red. An invalid colour
// gets a word of its own, because its name() would read like black.
QStringList names(const QList<QColor>& colors) {
    QStringList list;
    for (const QColor& color : colors) {
        list << (color.isValid() ? color.name(QColor::HexArgb) : QStringLiteral("invalid"));
    }
    return list;
}

// Adds nothing to the shared fixture; it only gives the tests here a suite name of their own.
class ColorSetFiles : public colortest::ColorSetsTest {};

}  // namespace

TEST_F(ColorSetFiles, RefusedSetsAddNothingAndSayWhy) {
    const QString path = folder.file("import.qecolors");
    // Each of these objects starts as a valid set and then gets one fault, so the warning can only
    // come from that fault.
    QJsonObject noVersion = setObject("A", {{"ff0000"}});
    noVersion.remove("version");
    QJsonObject noColorsets = setObject("A", {{"ff0000"}});
    noColorsets.remove("colorsets");
    QJsonObject emptySecond = setObject("A", {{"ff0000"}, {"00ff00"}});
    QJsonArray entries = emptySecond.value("colorsets").toArray();
    // toArray() gave a copy, so the change counts only once the array is inserted again. The first
    // palette stays good: the set must be refused as a whole, not added with the palettes before
    // the bad one.
    entries[1] = QJsonObject();
    emptySecond.insert("colorsets", entries);
    QJsonObject numberSecond = emptySecond;
    entries[1] = 5;
    numberSecond.insert("colorsets", entries);
    QJsonObject versionText = setObject("A", {{"ff0000"}});
    // A version that is a text or a fraction is reported as version 0, just like one that is
    // missing.
    versionText.insert("version", "1");
    QJsonObject versionHalf = setObject("A", {{"ff0000"}});
    versionHalf.insert("version", 1.5);
    // One character over the limit of 4096. The cases with 65 names, 4097 colours and 65 palettes
    // are also one over theirs.
    QJsonObject longName = setObject(QString(4097, QLatin1Char('x')), {{"ff0000"}});
    QJsonObject manyLocalizations = setObject("A", {{"ff0000"}});
    QJsonObject sixtyFive;
    // The number in the key keeps the 65 names apart; equal keys would replace each other and stay
    // below the limit.
    for (int i = 0; i < 65; ++i) {
        sixtyFive.insert(QStringLiteral("l%1").arg(i), "x");
    }
    manyLocalizations.insert("localizations", sixtyFive);
    const QJsonObject manyColors = setObject("A", {QStringList(4097, "ff0000")});
    const QJsonObject manyPalettes = setObject("A", QList<QStringList>(65, QStringList{"ff0000"}));

    // What the file holds and a piece of the warning it must cause; the name only labels a
    // failure.
    struct Case {
        const char* name;
        QByteArray text;
        const char* warning;
    };
    const Case cases[] = {
        {"version 2", text(setObject("A", {{"ff0000"}}, 2)), "unsupported color preset version 2 in file"},
        {"no version", text(noVersion), "unsupported color preset version 0 in file"},
        {"version as text", text(versionText), "unsupported color preset version 0"},
        {"version 1.5", text(versionHalf), "unsupported color preset version 0"},
        {"colorsets []", text(setObject("A", {})), "missing or empty 'colorsets' tag in file"},
        {"no colorsets", text(noColorsets), "missing or empty 'colorsets' tag in file"},
        {"{} as the second palette", text(emptySecond), "empty entry in 'colorsets' of file"},
        {"a number as the second palette", text(numberSecond), "empty entry in 'colorsets' of file"},
        {"an element that is no object", "[5]", "unsupported color preset version 0"},
        {"a string root", "\"set\"", "JSON parser error"},
        {"not JSON", "{\"version\": 1,", "JSON parser error while reading file"},
        {"a name of 4097 characters", text(longName), "name longer than 4096 characters"},
        {"65 localized names", text(manyLocalizations), "more than 64 localized names"},
        {"4097 colours in a palette", text(manyColors), "more than 4096 colors in a palette"},
        {"65 palettes", text(manyPalettes), "more than 64 palettes"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(writeBytes(path, test.text));
        // Made anew for each case, as its constructor drops the lines collected before. It has to
        // exist before the read, or the warning goes to the usual handler.
        Messages messages;
        QSignalSpy added(sets, &TpCustomColorSets::itemAdded);
        EXPECT_FALSE(io.read(sets, path));
        EXPECT_TRUE(sets->list().isEmpty());
        EXPECT_EQ(added.count(), 0);
        // Both pieces must be in the same line, and in exactly one: a refusal that warns twice
        // with the same text fails too.
        EXPECT_EQ(messages.count({"warning colors.custom.set.io:", test.warning}), 1) << messages.text();
    }
    for (const char* missing : {"nothing.qecolors"}) {
        Messages messages;
        EXPECT_FALSE(io.read(sets, folder.file(missing)));
        EXPECT_EQ(messages.count({"could not open custom colors file", missing, "for reading"}), 1) << messages.text();
    }
    // Reading this device never comes to an end, so the reader has to refuse it by its file type
    // and not by what it holds.
    ASSERT_TRUE(colortest::makeLink(folder.file("zero.qecolors"), "/dev/zero"));
    Messages messages;
    EXPECT_FALSE(io.read(sets, folder.file("zero.qecolors")));
    EXPECT_EQ(messages.count({"is not a regular file"}), 1) << messages.text();
}

TEST_F(ColorSetFiles, InAnArrayTheSetsBeforeABrokenOneStayAndTheRestIsNotRead) {
    const QString path = folder.file("three.qecolors");
    ASSERT_TRUE(writeBytes(path, text(QJsonArray{setObject("first", {{"ff0000"}}), setObject("second", {{"00ff00"}}, 3),
                                                 setObject("third", {{"0000ff"}})})));
    Messages messages;
    // False does not mean that nothing was added: the first set stays in the list. The third one
    // is valid, so its absence shows that reading stopped at the second.
    EXPECT_FALSE(io.read(sets, path));
    EXPECT_EQ(setNames(), QStringList{"first"});
    // The list becomes the parent of a set it takes in, and by Qt's rules a parent deletes its
    // children.
    EXPECT_EQ(sets->list().first()->parent(), sets);
    EXPECT_EQ(messages.count({"unsupported color preset version 3"}), 1) << messages.text();
    // An empty array adds nothing and is no failure.
    ASSERT_TRUE(writeBytes(path, "[]"));
    EXPECT_TRUE(io.read(sets, path));
    EXPECT_EQ(sets->list().size(), 1);
}

TEST_F(ColorSetFiles, PalettesAreFilledUpToTwelveAndMoreAreKept) {
    const QString path = folder.file("sets.json");
    // A set with one palette is filled up to twelve, so its last index is 11 and 20 points far
    // behind it.
    QJsonObject current = setObject("twenty", {{"ff0000"}});
    current.insert("currentPalette", 20);
    ASSERT_TRUE(writeBytes(path, text(QJsonArray{setObject("three", QList<QStringList>(3, {"ff0000"})),
                                                 setObject("fourteen", QList<QStringList>(14, {"00ff00"})), current})));
    ASSERT_TRUE(io.read(sets, path));
    ASSERT_EQ(sets->list().size(), 3);
    const TpCustomColorSet* three = sets->list().at(0);
    ASSERT_EQ(three->palettes().size(), 12);
    EXPECT_EQ(three->palettes().at(2)->name(), "P2");
    EXPECT_EQ(three->palettes().at(2)->localizedName("de"), "D2");
    // The file gave P0 to P2; index 3 is the first palette added to fill the set, without a name
    // or colours.
    EXPECT_TRUE(three->palettes().at(3)->name().isEmpty());
    EXPECT_EQ(three->palettes().at(11)->colorCount(), 0);
    EXPECT_EQ(three->currentIndex(), 0);
    EXPECT_EQ(three->localizedName("en"), "three (en)");
    for (const TpCustomColorPalette* palette : three->palettes()) {
        EXPECT_EQ(palette->parent(), three);
    }
    EXPECT_EQ(sets->list().at(1)->palettes().size(), 14);
    // The index is kept as read, even where no palette is. currentPalette() then answers null, so
    // its callers have to check for that.
    EXPECT_EQ(sets->list().at(2)->currentIndex(), 20);
    EXPECT_EQ(sets->list().at(2)->currentPalette(), nullptr);

    const QString written = folder.file("written.json");
    // The added palettes are written like the others, with empty values and no missing keys, and
    // the index 20 goes out as it came in.
    ASSERT_TRUE(io.writeSets(sets, written));
    EXPECT_TRUE(colortest::jqHolds(written, "map(.colorsets|length) == [12, 14, 12] and .[2].currentPalette == 20 and "
                                            ".[0].colorsets[3] == {\"name\": \"\", \"localizations\": {}, \"colors\": []}"));
}

TEST_F(ColorSetFiles, ColourTextsReadAsQtNamesAndAreWrittenAsSixLowerCaseDigits) {
    const QString path = folder.file("colours.qecolors");
    // Texts of 3, 6, 8, 9 and 12 digits, then ones that are no colour: one that brings its own #,
    // one without hex digits and an empty one.
    const QStringList texts = {"FFF", "ff0000", "80ff0000", "0A0B0C", "#ff0000", "xyz", "", "123456789", "112233445566"};
    QJsonObject object = setObject("colours", {texts});
    QJsonArray entries = object.value("colorsets").toArray();
    QJsonObject palette = entries[0].toObject();
    QJsonArray colors = palette.value("colors").toArray();
    // A number cannot be in the list of texts, so it is appended here. Palette, array and object
    // are copies, and each must be put back into the one around it.
    colors.append(123);
    palette.insert("colors", colors);
    entries[0] = palette;
    object.insert("colorsets", entries);
    ASSERT_TRUE(writeBytes(path, text(object)));
    ASSERT_TRUE(io.read(sets, path));
    const TpCustomColorPalette* read = sets->list().first()->palettes().first();
    // Eight digits start with the alpha. Of nine, each colour has three and keeps the upper two:
    // 123, 456, 789 become 12, 45, 78. Of twelve, 1122, 3344, 5566 become 11, 33, 55. An
    // unreadable entry keeps its place as an invalid colour, so those after it do not move up.
    EXPECT_EQ(names(read->colorList()), (QStringList{"#ffffffff", "#ffff0000", "#80ff0000", "#ff0a0b0c", "invalid",
                                                     "invalid", "invalid", "#ff124578", "#ff113355", "invalid"}));
    const QString out = folder.file("out.qecolors");
    ASSERT_TRUE(io.writeSet(sets->list().first(), out));
    QByteArray list;
    ASSERT_TRUE(colortest::jqHolds(out, ".colorsets[0].colors|join(\",\")", &list));
    // Here the alpha is lost, 80ff0000 going out as ff0000, and invalid colours become 000000,
    // which would be read back as valid black. The quotes are jq's, and trimmed() takes off its
    // line end.
    EXPECT_EQ(list.trimmed(), "\"ffffff,ff0000,ff0000,0a0b0c,000000,000000,000000,124578,113355,000000\"");
}

TEST_F(ColorSetFiles, TheBuiltInSetsHoldTheirNamesAndCounts) {
    struct BuiltIn {
        const char* resource;
        const char* name;
        const char* english;
        // The English name and the number of colours of each palette, in the order of the file; an
        // empty name with 0 stands for a palette without content.
        QList<QPair<QString, int>> palettes;
    };
    // One neutral palette, five cool and five warm ones make eleven; the empty one appended after
    // the loop is the twelfth.
    QList<QPair<QString, int>> greys = {{"Neutral Grey", 38}};
    for (const char* kind : {"Cool", "Warm"}) {
        for (int i = 1; i <= 5; ++i) {
            greys.append({QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(i), 38});
        }
    }
    greys.append({"", 0});
    const BuiltIn builtIns[] = {
        {":/colors/Preset_Basic.qecolors", "Basic", "Basic",
         {{"Yellows", 13}, {"Oranges", 12}, {"Reds", 17}, {"Violets", 11}, {"Blues", 17}, {"Greens", 15},
          {"Greys", 9}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}}},
        {":/colors/Preset_Greys.qecolors", "Greys", "Greys", greys},
        {":/colors/Preset_Variety.qecolors", "Variety", "Variety Collection",
         {{"Yellow and Yellow Orange", 47}, {"Orange", 53}, {"Orange Red", 27}, {"Red", 47}, {"Violet Red", 45},
          {"Blue Violet", 34}, {"Blue", 52}, {"Blue Green", 26}, {"Green and Green Yellow", 53}, {"Grey", 52},
          {"Nature", 54}, {"Basic Colors", 54}}},
    };
    // Lists compare in order, so keys() has to give the codes exactly like this.
    const QStringList languages = {"de", "en", "es", "fr", "it", "ja", "ko", "pt", "ru", "zh-Hans", "zh-Hant"};
    for (const BuiltIn& builtIn : builtIns) {
        SCOPED_TRACE(builtIn.resource);
        // The sets of the resource before must go, or first() would still be one of them.
        sets->clear();
        ASSERT_TRUE(io.read(sets, builtIn.resource));
        ASSERT_EQ(sets->list().size(), 1);
        const TpCustomColorSet* set = sets->list().first();
        EXPECT_EQ(set->name(), builtIn.name);
        // The name and the English text are separate values and may differ, as with Variety and
        // Variety Collection.
        EXPECT_EQ(set->localizedName("en"), builtIn.english);
        EXPECT_EQ(set->localizedNames().keys(), languages);
        EXPECT_EQ(set->currentIndex(), 0);
        // This has to stop the test on failure, because the loop below reaches for twelve
        // palettes.
        ASSERT_EQ(set->palettes().size(), 12);
        for (int i = 0; i < 12; ++i) {
            const TpCustomColorPalette* palette = set->palettes().at(i);
            EXPECT_EQ(palette->localizedName("en"), builtIn.palettes.at(i).first) << i;
            EXPECT_EQ(palette->colorCount(), builtIn.palettes.at(i).second) << i;
            // A palette without a name must have no localized names either; one with a name has
            // all eleven.
            EXPECT_EQ(palette->localizedNames().keys(), palette->name().isEmpty() ? QStringList() : languages) << i;
            for (const QColor& color : palette->colorList()) {
                EXPECT_TRUE(color.isValid());
            }
        }
    }
}

TEST_F(ColorSetFiles, AnExportImportsAsTheSameSet) {
    ASSERT_TRUE(io.read(sets, ":/colors/Preset_Variety.qecolors"));
    TpCustomColorSet* source = sets->list().first();
    // A half-transparent colour, to show what the file does not keep. The new language and the
    // index 5 in the next lines differ from what the preset has, so an export that left them out
    // would be noticed.
    source->palettes().at(1)->setColorAt(0, QColor(1, 2, 3, 128));
    source->addLocalizedName("Mine", "xx");
    source->setCurrentIndex(5);
    const QString exported = folder.file("exported.qecolors");
    ASSERT_TRUE(io.writeSet(source, exported));
    // A single set is written as an object, where writeSets() writes an array. The preset's eleven
    // languages and the added one make twelve, and each colour must be six lower-case digits.
    EXPECT_TRUE(colortest::jqHolds(
        exported, R"(type=="object" and .version==1 and .name=="Variety" and .currentPalette==5 and)"
                  R"( (.localizations|keys|length)==12 and (.colorsets|length)==12 and)"
                  R"( all(.colorsets[]; (.name|type)=="string" and (.localizations|type)=="object" and)"
                  R"( all(.colors[]; test("^[0-9a-f]{6}$"))))"));
    // Reading appends: the source stays at 0 and the import follows at 1, even though both have
    // the same name.
    ASSERT_TRUE(io.read(sets, exported));
    ASSERT_EQ(sets->list().size(), 2);
    const TpCustomColorSet* imported = sets->list().at(1);
    EXPECT_EQ(imported->name(), source->name());
    EXPECT_EQ(imported->localizedNames(), source->localizedNames());
    EXPECT_EQ(imported->currentIndex(), 5);
    ASSERT_EQ(imported->palettes().size(), source->palettes().size());
    for (int i = 0; i < source->palettes().size(); ++i) {
        const TpCustomColorPalette* a = source->palettes().at(i);
        const TpCustomColorPalette* b = imported->palettes().at(i);
        EXPECT_EQ(b->name(), a->name());
        EXPECT_EQ(b->localizedNames(), a->localizedNames());
        ASSERT_EQ(b->colorCount(), a->colorCount());
        // Opaque colours must come back unchanged; the one set to 1, 2, 3 with alpha 128 comes
        // back with alpha 255.
        for (int c = 0; c < a->colorCount(); ++c) {
            // The alpha is not stored.
            EXPECT_EQ(b->colorAt(c), QColor(a->colorAt(c).rgb())) << i << " " << c;
        }
    }
}

TEST_F(ColorSetFiles, WritingDuringAReadLeavesTheFileUntouched) {
    // A known content in the target, so that any write to it would show.
    ASSERT_TRUE(writeBytes(userColors(), "[]"));
    const QString path = folder.file("two.json");
    ASSERT_TRUE(writeBytes(path, text(QJsonArray{setObject("a", {{"ff0000"}}), setObject("b", {{"00ff00"}})})));
    // Every append saves the list: while the read runs, that save writes nothing and succeeds.
    bool writeAnswer = false;
    bool busySeen = false;
    // The signal arrives in the middle of io.read(), so the lambda runs while the reader is busy.
    // It holds the two flags by reference and must be disconnected before they go out of scope.
    QObject::connect(sets, &TpCustomColorSets::itemAdded, sets, [&] {
        busySeen = io.isBusy();
        // Runs once for each of the two sets, so the flag keeps the answer for the last one. The
        // second write aims at the very file that is being read.
        writeAnswer = io.writeSets(sets, userColors()) && io.writeSet(sets->list().first(), path);
    });
    ASSERT_TRUE(io.read(sets, path));
    // A lambda cannot be named as a slot, so the null removes every connection from itemAdded to
    // sets.
    QObject::disconnect(sets, &TpCustomColorSets::itemAdded, sets, nullptr);
    EXPECT_TRUE(busySeen);
    EXPECT_TRUE(writeAnswer);
    EXPECT_EQ(readBytes(userColors()), "[]");
    EXPECT_EQ(sets->list().size(), 2);
    EXPECT_FALSE(io.isBusy());
    // A read asked for while one runs is answered at once.
    bool nested = false;
    // The inner read answers true without reading. If it did read, each set added would start
    // another read.
    QObject::connect(sets, &TpCustomColorSets::itemAdded, sets, [&] { nested = io.read(sets, path); });
    ASSERT_TRUE(io.read(sets, path));
    QObject::disconnect(sets, &TpCustomColorSets::itemAdded, sets, nullptr);
    EXPECT_TRUE(nested);
    // Two sets from the first read and two from the second; the inner reads added none.
    EXPECT_EQ(sets->list().size(), 4);
}
