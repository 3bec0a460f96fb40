// The older colour presets: the built-in sets, presets with their current and default sets, the
// reader's rules for partial sets and colour texts, "colourPresets.xml" written and read back, and
// the debug print.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/DebugOutput.h"
#include "Base/tests/LocaleScope.h"
#include "Platform/ShellFolders.h"
#include "XML/ColourPresets.h"
#include "XMLTestSupport.h"

namespace {

using omString::IString;
using xmltest::readFile;
using xmltest::utf8;
using Set = omColourSet;

struct Colour {
    const char* name;
    // Plain ints, although a set hands out bytes, because a byte would be printed as a character
    // in a failure message.
    int red, green, blue;
};

void expectColours(const Set& set, const std::vector<Colour>& expected, const std::string& what) {
    // Guards the indexing of the expected list below, which needs one entry for each of the seven
    // positions.
    ASSERT_EQ(expected.size(), std::size_t(Set::kPositionCount));
    for (int p = 0; p < Set::kPositionCount; ++p) {
        IString name;
        std::uint8_t r = 0, g = 0, b = 0;
        // Delivers its results through the four output arguments. They are declared inside the
        // loop, so a position that left one unset could not pass on the previous position's value.
        set.colourAt(p, name, r, g, b);
        EXPECT_EQ(utf8(name), expected[p].name) << what << " at " << utf8(Set::elementName(p));
        EXPECT_EQ((std::vector<int>{r, g, b}),
                  (std::vector<int>{expected[p].red, expected[p].green, expected[p].blue}))
            << what << " at " << utf8(Set::elementName(p));
    }
}

// Listed in position order: upper left, top, upper right, right, lower right, lower left, left.
// Tests index a copy of it with position constants, so the entry for the top is the second one,
// Black.
const std::vector<Colour> kPrimary = {
    {"Yellow", 255, 255, 0},  {"Black", 0, 0, 0},      {"Green", 0, 255, 0}, {"Red", 255, 0, 0},
    {"White", 255, 255, 255}, {"Purple", 255, 0, 255}, {"Blue", 0, 0, 255}};

// Finds an entry and checks its kind in one step: the cast gives null both for an absent name and
// for an entry that is not a colour preset.
const omColourPreset& preset(const omPersistentDataRegistry& tree, const char16_t* name) {
    const auto* found = dynamic_cast<const omColourPreset*>(tree.find(name));
    if (!found) {
        ADD_FAILURE() << "no colour preset " << utf8(name);
        // The function must return a reference, and a fatal assertion cannot be used in a function
        // that returns a value. The static stand-by preset stays valid, so the test can go on
        // after the recorded failure without dereferencing null.
        static const omColourPreset missing(u"");
        return missing;
    }
    return *found;
}

// Each call uses a new handler, so nothing carries over between documents except what the registry
// holds.
bool read(omPersistentDataRegistry& tree, const std::string& body) {
    omColourPresetContentHandler handler(tree);
    return xmltest::parseDocument(handler, "<colourPresets version=\"1.1\">" + body + "</colourPresets>");
}

TEST(ColourPresets, BuiltInSets) {
    expectColours(Set::primaryColours(), kPrimary, "Primary Colours");
    // From the second position on, each grey is 42 darker than the one before: 210, 168, 126, 84,
    // 42, 0.
    expectColours(Set::grayScale(),
                  {{"White", 255, 255, 255},
                   {"Light Grey", 210, 210, 210},
                   {"Grey", 168, 168, 168},
                   {"Medium Gray", 126, 126, 126},
                   {"Dark Gray", 84, 84, 84},
                   {"Charcoal", 42, 42, 42},
                   {"Black", 0, 0, 0}},
                  "Gray Scale");
    // These are the primary colours with every 0 raised to 128, so red 255, 0, 0 becomes 255, 128,
    // 128. Black is the exception and stays at 0.
    expectColours(Set::pastels(),
                  {{"Yellow", 255, 255, 128},
                   {"Black", 0, 0, 0},
                   {"Green", 128, 255, 128},
                   {"Red", 255, 128, 128},
                   {"White", 255, 255, 255},
                   {"Purple", 255, 128, 255},
                   {"Blue", 128, 128, 255}},
                  "Pastels");
    EXPECT_EQ(utf8(Set::primaryColours().name()), "Primary Colours");
    EXPECT_EQ(utf8(Set::grayScale().name()), "Gray Scale");
    EXPECT_EQ(utf8(Set::pastels().name()), "Pastels");

    const Set fresh;
    expectColours(fresh, kPrimary, "a new set");
    EXPECT_EQ(utf8(fresh.name()), "Primary Colours");
    const omNamedColour white;
    EXPECT_EQ(utf8(white.name), "White");
    EXPECT_EQ((std::vector<int>{white.red, white.green, white.blue}), (std::vector<int>{255, 255, 255}));

    std::vector<std::string> labels;
    for (int p = 0; p < Set::kPositionCount; ++p) {
        labels.push_back(utf8(Set::elementName(p)) + "/" + utf8(Set::label(p)));
    }
    // Pairs the name used for the XML element with the label used in the debug print, and fixes
    // which number each position has.
    EXPECT_EQ(labels, (std::vector<std::string>{"upperLeft/Upper Left", "top/Top", "upperRight/Upper Right",
                                                "right/Right", "lowerRight/Lower Right",
                                                "lowerLeft/Lower Left", "left/Left"}));
}

TEST(ColourPresets, SetsComparePresetsResetAndCopy) {
    Set named(u"Mine", Set::pastels());
    EXPECT_TRUE(named == Set::pastels()) << "set names are not compared";
    EXPECT_EQ(utf8(named.name()), "Mine");
    // The top of the pastel set is already black, so only the colour's name changes here and the
    // next check depends on that name alone.
    named.setColourAt(Set::top, u"Ink", 0, 0, 0);
    EXPECT_FALSE(named == Set::pastels()) << "colour names are";
    named.copyColours(Set::grayScale());
    EXPECT_TRUE(named == Set::grayScale());
    EXPECT_EQ(utf8(named.name()), "Mine");

    // The current set takes the preset's name while the default set keeps its own. This local
    // variable hides the helper function of the same name for the rest of the test.
    omColourPreset preset(u"Quick");
    EXPECT_EQ(utf8(preset.current().name()), "Quick");
    EXPECT_EQ(utf8(preset.defaults().name()), "Primary Colours");
    EXPECT_TRUE(preset.current() == Set::primaryColours());
    preset.current().copyColours(Set::pastels());
    // Copies the default colours back but leaves the current set's name alone, so it must still
    // read "Quick" afterwards.
    preset.resetToDefault();
    EXPECT_TRUE(preset.current() == Set::primaryColours());
    EXPECT_EQ(utf8(preset.current().name()), "Quick");
}

TEST(ColourPresets, RegistryOperations) {
    omPersistentDataRegistry tree;
    Set& current = omColourPreset::addPreset(u"Warm", Set::pastels(), tree);
    EXPECT_TRUE(current == Set::pastels());
    // addPreset returned a reference to the set held in the registry, so this edit changes the
    // registered preset directly.
    current.setColourAt(Set::left, u"Rust", 183, 65, 14);
    omColourPreset::addPreset(u"Warm", Set::grayScale(), tree);
    EXPECT_EQ(utf8(preset(tree, u"Warm").current().colour(Set::left).name), "Rust")
        << "a second add keeps the current set";
    EXPECT_TRUE(preset(tree, u"Warm").defaults() == Set::grayScale());
    omColourPreset::resetByName(u"Warm", tree);
    EXPECT_TRUE(preset(tree, u"Warm").current() == Set::grayScale());

    omColourPreset::resetByName(u"Absent", tree);
    EXPECT_EQ(tree.size(), 1) << "a reset creates nothing";
    // Unlike a reset, asking for a set by name creates a missing preset, filled with the primary
    // colours, and the registry grows to two entries.
    Set* made = omColourPreset::colourSet(u"Cold", tree);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(*made == Set::primaryColours());
    EXPECT_EQ(tree.size(), 2);
    tree.replace(u"Other", new omPersistentData(u"Other"));
    // The name is taken by an entry of another kind, so the result is null and callers must check
    // for it.
    EXPECT_EQ(omColourPreset::colourSet(u"Other", tree), nullptr);
}

TEST(ColourPresetReader, PartialSetsAndColourTexts) {
    omPersistentDataRegistry tree;
    // Element names are matched without regard to case, as UPPERLEFT and Right show. The stray
    // colour sits directly under the root and creates no preset, so four sets give four entries.
    ASSERT_TRUE(read(
        tree,
        "<colourSet name=\"Top Only\"><top name=\"Ink\" red=\"10\" green=\"20\" blue=\"30\"/></colourSet>"
        "<colourSet name=\"Texts\">"
        "  <UPPERLEFT name=\"Hex\" red=\"0x80\" green=\"0XfF\" blue=\"0x10\"/>"
        "  <upperRight red=\"256\" green=\"-1\" blue=\"abc\"/>"
        "  <Right name=\"Spaces\" red=\" 7\" green=\"8 \" blue=\"1e2\"/>"
        "</colourSet>"
        "<colourSet><left name=\"Nameless\" red=\"1\" green=\"2\" blue=\"3\"/></colourSet>"
        "<lowerLeft name=\"Stray\" red=\"4\" green=\"5\" blue=\"6\"/>"
        "<colourSet name=\"After Stray\"/>"));
    ASSERT_EQ(tree.size(), 4);

    // Positions that a set does not mention keep their primary colours; only the top differs.
    std::vector<Colour> topOnly = kPrimary;
    topOnly[Set::top] = {"Ink", 10, 20, 30};
    expectColours(preset(tree, u"Top Only").current(), topOnly, "Top Only");
    EXPECT_TRUE(preset(tree, u"Top Only").defaults() == preset(tree, u"Top Only").current());
    EXPECT_EQ(utf8(preset(tree, u"Top Only").current().name()), "Top Only");

    // Hexadecimal texts are accepted with either case of prefix and digits: 0x80 is 128, 0XfF is
    // 255 and 0x10 is 16.
    const Set& texts = preset(tree, u"Texts").current();
    EXPECT_EQ((std::vector<int>{texts.colour(Set::upperLeft).red, texts.colour(Set::upperLeft).green,
                                texts.colour(Set::upperLeft).blue}),
              (std::vector<int>{128, 255, 16}));
    EXPECT_EQ((std::vector<int>{texts.colour(Set::upperRight).red, texts.colour(Set::upperRight).green,
                                texts.colour(Set::upperRight).blue}),
              (std::vector<int>{0, 0, 0}))
        << "above 255, negative and no digits all give 0";
    // An element without a name attribute clears the name; it does not fall back to "Green", the
    // primary name at this position.
    EXPECT_TRUE(texts.colour(Set::upperRight).name.isEmpty());
    // Spaces around a number do no harm, and reading stops at the first character that is not a
    // digit, so "1e2" gives 1 and not 100.
    EXPECT_EQ((std::vector<int>{texts.colour(Set::right).red, texts.colour(Set::right).green,
                                texts.colour(Set::right).blue}),
              (std::vector<int>{7, 8, 1}));

    // A set without a name is registered under the empty name, not "Unnamed".
    EXPECT_EQ(utf8(preset(tree, u"").current().colour(Set::left).name), "Nameless");
    EXPECT_EQ(tree.find(u"Unnamed"), nullptr);
    // A colour outside any set carries into the next one.
    EXPECT_EQ(utf8(preset(tree, u"After Stray").current().colour(Set::lowerLeft).name), "Stray");
}

class ColourPresetFile : public testing::Test {
protected:
    // The relative folder name ends up below the application data folder. TearDown deletes the
    // same name there, so the two texts must stay alike.
    void SetUp() override { ASSERT_TRUE(m_io.setFolder(omOS::Filename(IString(u"qs-colour-presets-test")))); }
    void TearDown() override {
        IString data;
        ASSERT_TRUE(omWinGetSpecialFolderPath(CSIDL_APPDATA, IString(), data, false));
        // The single quotes keep a data path containing spaces together as one shell argument.
        const std::string command = "rm -rf '" + utf8(data) + "/qs-colour-presets-test'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string path() const { return utf8(m_io.file().path()); }

    omColourPresetIO m_io;
};

TEST_F(ColourPresetFile, TheCurrentSetsAreWrittenAndReadBackAsCurrentAndDefault) {
    // Runs the round trip under German number formatting, which must not alter the version "1.1"
    // or the colour values in the file.
    QS_USE_LOCALE("de_DE.UTF-8");
    EXPECT_EQ(utf8(m_io.fileName()), "colourPresets.xml");
    omPersistentDataRegistry tree;
    omColourPreset::addPreset(u"Grey & <Stone>", Set::grayScale(), tree);
    Set& soft = omColourPreset::addPreset(u"Soft", Set::primaryColours(), tree);
    // Makes the current colours differ from the primary defaults. The file carries only the
    // current ones, so after reading, both sets must be pastel with the changed right colour.
    soft.copyColours(Set::pastels());
    soft.setColourAt(Set::right, u"Coral \"Reef\"", 255, 127, 80);
    tree.replace(u"Other", new omPersistentData(u"Other"));

    ASSERT_TRUE(m_io.write(tree, false, 0));
    EXPECT_TRUE(xmltest::xmllintAccepts(path()));
    const std::string text = readFile(path());
    // Markup characters in names are written as numeric references, for example &#38; for the
    // ampersand.
    EXPECT_NE(text.find("<colourPresets version=\"1.1\">\n  <colourSet name=\"Grey &#38; &#60;Stone&#62;\">\n"
                        "    <upperLeft name=\"White\" red=\"255\" green=\"255\" blue=\"255\"/>\n"),
              std::string::npos);
    EXPECT_EQ(text.find("Other"), std::string::npos);

    omPersistentDataRegistry back;
    ASSERT_TRUE(m_io.read(back));
    ASSERT_EQ(back.size(), 2);
    EXPECT_TRUE(preset(back, u"Soft").current() == soft);
    EXPECT_TRUE(preset(back, u"Soft").defaults() == soft) << "the current colours become the defaults too";
    EXPECT_TRUE(preset(back, u"Grey & <Stone>").current() == Set::grayScale());

    // A second set of the same name replaces the colours, current and default.
    xmltest::writeFile(path(), text.substr(0, text.rfind("</colourPresets>")) +
                                   "<colourSet name=\"Soft\"><top name=\"Late\" red=\"1\" green=\"1\" "
                                   "blue=\"1\"/></colourSet></colourPresets>\n");
    // Reads into the registry that already holds "Soft". The untouched positions return to the
    // primary colours, so the earlier pastels are not merged in.
    ASSERT_TRUE(m_io.read(back));
    std::vector<Colour> late = kPrimary;
    late[Set::top] = {"Late", 1, 1, 1};
    expectColours(preset(back, u"Soft").current(), late, "second Soft");
    expectColours(preset(back, u"Soft").defaults(), late, "second Soft defaults");

    // No folder has been set on this object, so writing and reading both report failure through
    // their return value.
    omColourPresetIO unplaced;
    EXPECT_FALSE(unplaced.write(tree, false, 0));
    EXPECT_FALSE(unplaced.read(tree));
}

TEST(ColourPresets, DebugPrint) {
    xmltest::ScratchFolder folder;
    const std::string path = folder.file("colours.dbg");
    omDebugTools::omDebugOutput output(u"test", xmltest::wide(path));
    // Output is off until enabled, so without this call there would be no text to compare.
    output.setEnabled(true);
    Set::grayScale().debugPrint(output);
    // Uses the readable labels, not the XML element names, with each colour's own name in brackets
    // before its red, green and blue values.
    EXPECT_EQ(readFile(path),
              "Colour Preset 'Gray Scale'\n"
              "{\n"
              "   Upper Left (White) = (255,255,255)\n"
              "   Top (Light Grey) = (210,210,210)\n"
              "   Upper Right (Grey) = (168,168,168)\n"
              "   Right (Medium Gray) = (126,126,126)\n"
              "   Lower Right (Dark Gray) = (84,84,84)\n"
              "   Lower Left (Charcoal) = (42,42,42)\n"
              "   Left (Black) = (0,0,0)\n"
              "}\n");
}

}  // namespace
