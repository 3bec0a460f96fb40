/*
 * Tests the flat and gradient colour presets and the XML file that keeps them. Most tests use a
 * presets object of their own and a file in a numbered folder; they either write presets and
 * inspect the file, or write a file by hand and check what reading makes of it. External xmllint
 * runs judge the written XML independently of the reader. The last test instead goes through the
 * process-wide presets and the installed makers, and has to put both back. Indexes count from 0
 * while ids, in the file and for default stops, count from 1.
 */
#include "Colors/Model/ColorPresets.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>

#include <cmath>

#include "ColorTestSupport.h"
#include "XML/Preferences.h"

using colortest::readBytes;
using colortest::writeBytes;

namespace {

// A presets object of its own (the process-wide one serves the preferences test).
class TestPresets : public TpColorPresets {
public:
    TestPresets() = default;
};

// The presets file in a folder of its own below the per-user data location.
class ColorPresetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Counts up over the whole process, so the tests use presets-test/1, presets-test/2 and so
        // on, and do not share a file.
        static int serial = 0;
        const omString::IString folder(QStringLiteral("presets-test/%1").arg(++serial).toStdU16String().c_str());
        ASSERT_TRUE(io.setFolder(omOS::Filename(folder)));
        path = QString::fromStdU16String(std::u16string(io.file().path().c_str()));
        // The numbers start again in each process, so a run that was broken off may have left a
        // file here.
        QFile::remove(path);
    }
    void TearDown() override { QFile::remove(path); }

    PaintColor flat(float r, float g, float b, float a) { return PaintColor{r, g, b, a}; }

    // Supplies the declaration and root element, so a test gives only the inner elements. A test
    // that needs a DOCTYPE, which must stand before the root, writes its bytes directly.
    bool writeFile(const QByteArray& body) {
        return writeBytes(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<colorPresets version=\"1.1\">\n" + body +
                                    "\n</colorPresets>\n");
    }

    TestPresets presets;
    TpColorPresetIO io;
    QString path;
};

// EXPECT_FLOAT_EQ allows a few units in the last place, enough for rounding but far too tight to
// hide a difference in the sixth decimal.
void expectColor(const PaintColor& actual, const PaintColor& expected) {
    EXPECT_FLOAT_EQ(actual.red, expected.red);
    EXPECT_FLOAT_EQ(actual.green, expected.green);
    EXPECT_FLOAT_EQ(actual.blue, expected.blue);
    EXPECT_FLOAT_EQ(actual.alpha, expected.alpha);
}

}  // namespace

// Checks the built-in values, then that a reset restores them. Index i holds id i + 1, so index 0
// goes with defaultGradientStops(1).
TEST_F(ColorPresetsTest, TheFactoryValuesComeFirst) {
    const float greys[] = {1.0f, 0.89f, 0.74f, 0.58f, 0.41f, 0.26f, 0.14f, 0.06f, 0.0f};
    ASSERT_EQ(presets.flatPresets().size(), 9u);
    ASSERT_EQ(presets.gradientPresets().size(), 9u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(presets.flatPresets()[i]->id, i + 1);
        expectColor(presets.flatColor(i), PaintColor{greys[i], greys[i], greys[i], 1.0f});
        expectColor(presets.flatPresets()[i]->defaultColor, presets.flatColor(i));
        EXPECT_EQ(presets.gradientPresets()[i]->id, i + 1);
        EXPECT_EQ(presets.gradientStops(i), presets.defaultGradientStops(i + 1));
    }
    const std::size_t stopCounts[] = {2, 2, 5, 3, 3, 5, 3, 2, 2};
    for (int type = 1; type <= 9; ++type) {
        EXPECT_EQ(presets.defaultGradientStops(type).size(), stopCounts[type - 1]) << type;
    }
    // Types run from 1 to 9; a type on either side gives an empty list.
    EXPECT_TRUE(presets.defaultGradientStops(0).empty());
    EXPECT_TRUE(presets.defaultGradientStops(10).empty());
    // A stop lists red, green, blue, alpha and then position, so this is an opaque grey at the
    // start of the gradient.
    EXPECT_EQ(presets.defaultGradientStops(2)[0], (TpGradientStop{0.6f, 0.6f, 0.6f, 1.0f, 0.0f}));
    EXPECT_EQ(presets.defaultGradientStops(3)[1], (TpGradientStop{0xFA / 255.0f, 0xE3 / 255.0f, 0x84 / 255.0f, 1, 0.25f}));
    EXPECT_EQ(presets.defaultGradientStops(7)[1].position, 0.3f);
    EXPECT_EQ(presets.defaultGradientStops(9)[1], (TpGradientStop{1, 1, 1, 0, 1}));

    // Valid indexes are 0 to 8. These three calls name no preset and are only expected to return
    // without effect.
    presets.setFlatColor(9, flat(1, 0, 0, 1));
    presets.setFlatColor(-1, flat(1, 0, 0, 1));
    presets.setGradientStops(9, {});
    presets.setFlatColor(0, flat(0.5f, 0.5f, 0.5f, 1));
    // An empty gradient is accepted as a current value; the reset below has to bring its two stops
    // back.
    presets.setGradientStops(0, {});
    presets.resetAll();
    expectColor(presets.flatColor(0), flat(1, 1, 1, 1));
    EXPECT_EQ(presets.gradientStops(0).size(), 2u);
}

TEST_F(ColorPresetsTest, WrittenAndReadBackToSixDecimals) {
    // The fixed seed gives the same colours in each run, so a failure can be repeated.
    QRandomGenerator random(7);
    TpGradientStops stops;
    for (int i = 0; i < 9; ++i) {
        presets.setFlatColor(i, flat(float(random.generateDouble()), float(random.generateDouble()), float(random.generateDouble()), float(random.generateDouble())));
        // The list grows and is not cleared, so gradient i gets i + 1 stops and each gradient
        // begins with the stops of the one before. Positions step by an eighth, from 0 to 1 in the
        // ninth gradient.
        stops.push_back(TpGradientStop{float(random.generateDouble()), float(random.generateDouble()), float(random.generateDouble()),
                                       float(random.generateDouble()), i / 8.0f});
        presets.setGradientStops(i, stops);
    }
    ASSERT_TRUE(io.writePresets(presets));
    QByteArray lint;
    // Confirms that the file is well-formed before the project's own reader is tried on it.
    EXPECT_EQ(colortest::runTool("xmllint", {"--noout", path}, &lint), 0) << lint.toStdString();

    // A second object that starts with factory values, so matching colours must have come through
    // the file.
    TestPresets read;
    ASSERT_TRUE(io.readPresets(read));
    for (int i = 0; i < 9; ++i) {
        const PaintColor& a = presets.flatColor(i);
        const PaintColor& b = read.flatColor(i);
        for (auto [x, y] : {std::pair{a.red, b.red}, {a.green, b.green}, {a.blue, b.blue}, {a.alpha, b.alpha}}) {
            // Six decimals are off by at most half of the last one: 0.1234567 is written as
            // 0.123457, a difference of 0.0000003.
            EXPECT_NEAR(x, y, 0.5e-6) << i;
        }
        ASSERT_EQ(read.gradientStops(i).size(), std::size_t(i + 1));
        for (int s = 0; s <= i; ++s) {
            // The full list serves for every gradient, since gradient i holds its first i + 1
            // stops.
            EXPECT_NEAR(read.gradientStops(i)[s].red, stops[s].red, 0.5e-6);
            EXPECT_NEAR(read.gradientStops(i)[s].position, stops[s].position, 0.5e-6);
        }
    }
    const QByteArray text = readBytes(path);
    // Pins the layout down to the indentation; a change to the writer's format has to change these
    // texts too.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<colorPresets version=\"1.1\">\n"
                                "  <flatColors>\n    <flatColor id=\"1\" value=\""));
    EXPECT_TRUE(text.contains("default=\"1.000000,1.000000,1.000000,1.000000\"/>\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("  <gradientColors>\n    <gradientColor id=\"1\">\n      <color position=\"0.000000\" value=\""));
    EXPECT_TRUE(text.contains("      <default>\n        <color position=\"0.000000\" value=\"0.000000,0.000000,0.000000,1.000000\"/>"));
}

TEST_F(ColorPresetsTest, AfterAResetValuesAndDefaultsAreWrittenAlike) {
    // Changes one flat colour and one gradient first, so the reset has something to undo before
    // the file is written.
    presets.setFlatColor(3, flat(0.1f, 0.2f, 0.3f, 0.4f));
    presets.setGradientStops(4, {TpGradientStop{0.1f, 0.2f, 0.3f, 1, 0}});
    presets.resetAll();
    ASSERT_TRUE(io.writePresets(presets));
    // Every value attribute of a flatColor equals its default, and each gradient's stops equal its
    // default stops.
    EXPECT_EQ(colortest::runTool("xmllint", {"--noout", path}), 0);
    QByteArray out;
    // Counts the elements whose two attributes differ as text, which is stricter than comparing
    // the parsed numbers.
    EXPECT_EQ(colortest::runTool("xmllint", {"--xpath", "count(//flatColor[@value != @default])", path}, &out), 0);
    EXPECT_EQ(out.trimmed(), "0");
    for (int id = 1; id <= 9; ++id) {
        QByteArray values, defaults;
        // The path takes only direct children, so the stops inside the default element are left
        // out here and fetched by the next query.
        ASSERT_EQ(colortest::runTool("xmllint", {"--xpath", QStringLiteral("//gradientColor[@id=%1]/color").arg(id), path},
                                     &values),
                  0);
        ASSERT_EQ(colortest::runTool("xmllint",
                                     {"--xpath", QStringLiteral("//gradientColor[@id=%1]/default/color").arg(id), path},
                                     &defaults),
                  0);
        // White space is evened out, so only the elements and their attributes count.
        EXPECT_EQ(values.simplified(), defaults.simplified()) << id;
        // Two empty results would also be equal; this makes sure that there were stops to compare.
        EXPECT_TRUE(values.contains("position=")) << id;
    }
}

// Feeds odd but readable entries and checks what each becomes. Ids 0, 10 and 99999999999 name no
// preset and are skipped without failing the read, and the upper-case FLATCOLOR counts like the
// usual spelling.
TEST_F(ColorPresetsTest, OnlyTheCurrentValuesAreRead) {
    ASSERT_TRUE(writeFile("<flatColors>\n"
                          "  <flatColor id=\"1\" value=\"0.99995,0.00005,0.5,1\" default=\"0,0,0,1\"/>\n"
                          "  <FLATCOLOR id=\"2\" value=\"1,0,0\" default=\"\"/>\n"
                          "  <flatColor id=\"3\" value=\"1e300,nan,-1e300,inf\"/>\n"
                          "  <flatColor id=\"4\" value=\"0.25 , 0.5,0.75,1\"/>\n"
                          "  <flatColor id=\"0\" value=\"0.3,0.3,0.3,1\"/>\n"
                          "  <flatColor id=\"10\" value=\"0.3,0.3,0.3,1\"/>\n"
                          "  <flatColor id=\"99999999999\" value=\"0.3,0.3,0.3,1\"/>\n"
                          "</flatColors>"));
    ASSERT_TRUE(io.readPresets(presets));
    // Values very near an end snap to it: 0.99995 becomes 1 and 0.00005 becomes 0.
    expectColor(presets.flatColor(0), flat(1, 0, 0.5f, 1));
    expectColor(presets.flatPresets()[0]->defaultColor, flat(1, 1, 1, 1));  // the factory default stays
    expectColor(presets.flatColor(1), flat(1, 0, 0, 1));                     // a missing alpha keeps 1
    expectColor(presets.flatColor(2), flat(1, 0, 0, 1));                     // held to 0..1, nan is 0
    // A white space before a comma ends the numbers, as scanf reads them.
    expectColor(presets.flatColor(3), flat(0.25f, 0, 0, 1));
    // Index 4 and up are not in the file and keep their factory colours.
    for (int i = 4; i < 9; ++i) {
        expectColor(presets.flatColor(i), presets.flatPresets()[i]->defaultColor);
    }
    // A file with only flat colours leaves the gradients at their factory values.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(presets.gradientStops(i), presets.defaultGradientStops(i + 1));
    }
}

// The first gradient has a default element with a different stop, the second has none, and
// gradient 1 is not in the file at all. The three checks at the end cover these in turn.
TEST_F(ColorPresetsTest, GradientsTakeTheirCurrentStopsAndIgnoreTheDefaultsOfTheFile) {
    ASSERT_TRUE(writeFile("<gradientColors>\n"
                          "  <gradientColor id=\"2\">\n"
                          "    <color position=\"0\" value=\"1,0,0,1\"/>\n"
                          "    <color position=\"1e300\" value=\"0,0,1,0.5\"/>\n"
                          "    <default><color position=\"0.5\" value=\"0,1,0,1\"/></default>\n"
                          "  </gradientColor>\n"
                          "  <gradientColor id=\"3\"><color position=\"0.5\" value=\"0,1,0,1\"/></gradientColor>\n"
                          "</gradientColors>"));
    ASSERT_TRUE(io.readPresets(presets));
    // Both stops before the default element are taken, and the position 1e300 is held to 1. The
    // green stop inside the default element is not among them.
    EXPECT_EQ(presets.gradientStops(1), (TpGradientStops{{1, 0, 0, 1, 0}, {0, 0, 1, 0.5f, 1}}));
    EXPECT_EQ(presets.gradientPresets()[1]->defaultStops, presets.defaultGradientStops(2));
    // Without a default element the stops are only taken over at its start: none.
    EXPECT_TRUE(presets.gradientStops(2).empty());
    EXPECT_EQ(presets.gradientStops(0), presets.defaultGradientStops(1));
}

// Reading applies entries as it goes and does not undo them on failure. In each case id 1 has
// already become 0.5 when the bad number makes the read return false.
TEST_F(ColorPresetsTest, ANumberThatDoesNotParseStopsTheReadingAndKeepsWhatCameBefore) {
    struct Case {
        const char* name;
        QByteArray body;
    };
    const Case cases[] = {
        {"a flat value", "<flatColors><flatColor id=\"1\" value=\"0.5,0.5,0.5,1\"/>"
                         "<flatColor id=\"2\" value=\"red\"/><flatColor id=\"3\" value=\"0.5,0.5,0.5,1\"/></flatColors>"},
        {"a flat default", "<flatColors><flatColor id=\"1\" value=\"0.5,0.5,0.5,1\"/>"
                           "<flatColor id=\"2\" value=\"0.5,0.5,0.5,1\" default=\"x\"/></flatColors>"},
        {"an id", "<flatColors><flatColor id=\"1\" value=\"0.5,0.5,0.5,1\"/><flatColor id=\"two\" value=\"0,0,0,1\"/></flatColors>"},
        {"a gradient id", "<flatColors><flatColor id=\"1\" value=\"0.5,0.5,0.5,1\"/></flatColors>"
                          "<gradientColors><gradientColor id=\"?\"/></gradientColors>"},
        {"a stop position", "<flatColors><flatColor id=\"1\" value=\"0.5,0.5,0.5,1\"/></flatColors><gradientColors>"
                            "<gradientColor id=\"1\"><color position=\"left\" value=\"0,0,0,1\"/><default/></gradientColor>"
                            "</gradientColors>"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new object for each case, as the failed read before it left a changed colour behind.
        TestPresets read;
        ASSERT_TRUE(writeFile(test.body));
        EXPECT_FALSE(io.readPresets(read));
        expectColor(read.flatColor(0), flat(0.5f, 0.5f, 0.5f, 1));
        // In the first case a good entry for id 3 follows the bad one; the factory colour here
        // shows that it was not reached.
        expectColor(read.flatColor(2), read.flatPresets()[2]->defaultColor);
        // In the stop position case the failure comes before the default element, so the stops
        // collected until then are not taken over.
        EXPECT_EQ(read.gradientStops(0), read.defaultGradientStops(1));
    }
    // More than 256 stops in one gradient.
    QByteArray many = "<gradientColors><gradientColor id=\"1\">";
    // 257 is the first count above the limit. The stops themselves are valid, so only their number
    // can cause the failure.
    for (int i = 0; i < 257; ++i) {
        many += "<color position=\"0\" value=\"0,0,0,1\"/>";
    }
    ASSERT_TRUE(writeFile(many + "<default/></gradientColor></gradientColors>"));
    TestPresets read;
    EXPECT_FALSE(io.readPresets(read));
    EXPECT_EQ(read.gradientStops(0), read.defaultGradientStops(1));
}

// One object goes through all the refused files, so the colour check near the end covers all of
// them at once.
TEST_F(ColorPresetsTest, HostileFilesAreRefusedBeforeTheParserOpensThem) {
    TestPresets read;
    EXPECT_FALSE(io.readPresets(read));  // missing
    // Opening a FIFO that has no writer would block, so the kind of file has to be checked before
    // it is opened.
    ASSERT_TRUE(colortest::makeFifo(path));
    EXPECT_FALSE(io.readPresets(read));
    // The name must be free before something else can be made under it.
    QFile::remove(path);
    ASSERT_TRUE(colortest::makeLink(path, "/dev/zero"));
    EXPECT_FALSE(io.readPresets(read));
    QFile::remove(path);
    // Well-formed XML whose spaces alone make 1,048,576 bytes, so its size is the only reason to
    // refuse it.
    ASSERT_TRUE(writeFile("<flatColors>" + QByteArray(1 << 20, ' ') + "</flatColors>"));
    EXPECT_FALSE(io.readPresets(read));
    // An entity of the document's own is no entity the reader resolves.
    ASSERT_TRUE(writeBytes(path, "<?xml version=\"1.0\"?>\n<!DOCTYPE colorPresets [<!ENTITY v \"1,0,0,1\">]>\n"
                                 "<colorPresets><flatColors><flatColor id=\"1\" value=\"&v;\"/></flatColors></colorPresets>\n"));
    EXPECT_FALSE(io.readPresets(read));
    expectColor(read.flatColor(0), flat(1, 1, 1, 1));
    // Without a folder there is no path.
    TpColorPresetIO unplaced;
    EXPECT_FALSE(unplaced.readPresets(read));
    EXPECT_FALSE(unplaced.writePresets(read));
}

// Checks that the preferences, which know only the base classes, reach these presets and this file
// once the owners are installed.
TEST_F(ColorPresetsTest, ThePreferenceFilesReachThePresetsOnceInstalled) {
    installColorPresetOwners();
    EXPECT_EQ(TpColorPresetsBase::instance(), &TpColorPresets::instance());
    std::unique_ptr<TpColorPresetIOBase> file = TpColorPresetIOBase::create();
    ASSERT_NE(dynamic_cast<TpColorPresetIO*>(file.get()), nullptr);
    EXPECT_EQ(file->fileName(), omString::IString(u"colorPresets.xml"));
    // The preferences' save and load of the colour presets, through the bases.
    TpColorPresets& live = TpColorPresets::instance();
    // All four values are exact in binary and within six decimals, so the round trip loses
    // nothing.
    live.setFlatColor(4, flat(0.125f, 0.25f, 0.5f, 1));
    TpPreferences preferences;
    preferences.saveColorPresets();
    // Clears the colour between saving and loading, so the value found afterwards must come from
    // the file.
    live.resetAll();
    preferences.loadColorPresets();
    expectColor(live.flatColor(4), flat(0.125f, 0.25f, 0.5f, 1));
    // The object and both makers belong to the whole process; they are put back so that later
    // tests do not find this test's colours or installation.
    live.resetAll();
    TpColorPresetsBase::installMaker(nullptr);
    TpColorPresetIOBase::installMaker(nullptr);
}
