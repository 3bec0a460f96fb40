// The older marker-colour presets: colour bytes and their rounding, the registry, the reader's rules
// for components, missing "object" elements and repeated names, and "copicPresets.xml" written and
// read back.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Base/tests/LocaleScope.h"
#include "Platform/ShellFolders.h"
#include "XML/CopicPresets.h"
#include "XMLTestSupport.h"

namespace {

using omString::IString;
using xmltest::readFile;
using xmltest::utf8;

// Reads the colour back through the byte conversion, in the order red, green, blue, alpha.
// Widening to int lets a failed comparison print numbers instead of characters.
std::vector<int> bytes(const omCopicPreset& preset) {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    preset.colourBytes(r, g, b, a);
    return {r, g, b, a};
}

// Gives the stored components without conversion. The tests compare these vectors with exact float
// equality, so an expected value must come from the same float arithmetic, such as 128 *
// 0.003921569f, and not from a rounded decimal.
std::vector<float> floats(const omCopicPreset& preset) {
    const PaintColor& c = preset.colour();
    return {c.red, c.green, c.blue, c.alpha};
}

// Looks a preset up without ever handing back null. A missing name is recorded as a failure, and
// the shared, unnamed preset is returned so that the rest of the test still runs. A found
// reference points to the registry's own object and is valid only as long as that object lives.
const omCopicPreset& preset(const omPersistentDataRegistry& tree, const char16_t* name) {
    const omCopicPreset* found = omCopicPreset::find(name, tree);
    if (!found) {
        ADD_FAILURE() << "no marker preset " << utf8(name);
        static const omCopicPreset missing(u"");
        return missing;
    }
    return *found;
}

// Wraps the body in the root element and feeds it to a fresh handler. Nothing carries over between
// calls except what is already in the registry. The result is the parser's; presets go into the
// tree as a side effect.
bool read(omPersistentDataRegistry& tree, const std::string& body) {
    omCopicPresetContentHandler handler(tree);
    return xmltest::parseDocument(handler, "<copicPresets version=\"1.2\">" + body + "</copicPresets>");
}

TEST(CopicPresets, ColourBytesAndTheirRounding) {
    omCopicPreset p(u"B21", u"Blues");
    EXPECT_EQ(floats(p), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_TRUE(p.isEnabled());
    EXPECT_EQ(p.cmdId(), 0u);
    EXPECT_TRUE(p.baseColorName().isEmpty());
    EXPECT_EQ(utf8(p.group()), "Blues");

    // Conversion to bytes scales by 255 and rounds to nearest: 0.5 gives 127.5 and so 128, 0.25
    // gives 63.75 and so 64.
    p.setColour(0.5f, 0.25f, 1.0f, 1.0f);
    EXPECT_EQ(bytes(p), (std::vector<int>{128, 64, 255, 255}));
    // Bytes are kept as floats, 128 becoming about 0.50196. Scaling that by 255 lands on 128
    // again, so bytes survive the round trip even though the floats differ from the 0.5 set
    // before.
    p.setColourBytes(128, 64, 255, 0);
    EXPECT_EQ(floats(p), (std::vector<float>{128 * 0.003921569f, 64 * 0.003921569f, 1.0f, 0.0f}))
        << "255 is exactly 1 and 0 exactly 0";
    EXPECT_EQ(bytes(p), (std::vector<int>{128, 64, 255, 0}));

    p.setColour(PaintColor{0.99995f, 0.00005f, 0.5f, 1});
    EXPECT_EQ(floats(p), (std::vector<float>{0.99995f, 0.00005f, 0.5f, 1}))
        << "a PaintColor is stored as it is";
    // The same numbers through the overload with four floats: 0.99995 and 0.00005 lie inside 0..1
    // but so near its ends that they become exactly 1 and 0, while 0.5 is left alone. Which
    // overload a caller picks therefore decides what is stored.
    p.setColour(0.99995f, 0.00005f, 0.5f, 1);
    EXPECT_EQ(floats(p), (std::vector<float>{1.0f, 0.0f, 0.5f, 1})) << "floats are clamped";

    // Components outside 0..1 keep the low 8 bits of the truncated number (510, -127); NaN and
    // numbers beyond any integer give 0 rather than an undefined conversion.
    p.setColour(PaintColor{2.0f, -0.5f, std::numeric_limits<float>::quiet_NaN(), 1e30f});
    // 2.0 scales to 510, and 510 - 256 = 254. -0.5 ends as -127, and -127 + 256 = 129.
    EXPECT_EQ(bytes(p), (std::vector<int>{254, 129, 0, 0}));
}

TEST(CopicPresets, RegistryAndCopies) {
    omPersistentDataRegistry tree;
    // The reference is to the registered object itself, so the two setters below change what later
    // lookups see.
    omCopicPreset& made = omCopicPreset::addPreset(u"R29", u"Reds", u"Lipstick Red", tree);
    made.setCmdId(30001);
    made.setEnabled(false);
    // Adding under a name already present updates the existing object in place instead of
    // replacing it: group and base colour change, while the command id and the enabled state stay.
    // That is why "made" is still usable below and shows the group "Warm".
    omCopicPreset::addPreset(u"R29", u"Warm", u"Red", tree);
    EXPECT_EQ(tree.size(), 1);
    EXPECT_EQ(utf8(preset(tree, u"R29").group()), "Warm");
    EXPECT_EQ(utf8(preset(tree, u"R29").baseColorName()), "Red");
    EXPECT_EQ(preset(tree, u"R29").cmdId(), 30001u) << "a second add keeps the rest";
    EXPECT_TRUE(omCopicPreset::exists(u"R29", tree));
    EXPECT_FALSE(omCopicPreset::exists(u"R20", tree));
    // Registries can hold other kinds of persistent data. A name counts as a marker preset only if
    // the object under it is one, so lookups by key must also check the type.
    tree.replace(u"Other", new omPersistentData(u"Other"));
    EXPECT_FALSE(omCopicPreset::exists(u"Other", tree));
    EXPECT_EQ(omCopicPreset::find(u"Other", tree), nullptr);

    omCopicPreset copy(u"X");
    // Despite its name this also carries the enabled state over: "made" was disabled, and so is
    // the copy. The command id and the name stay those of the target.
    copy.copyColourAndGroup(made);
    EXPECT_EQ(utf8(copy.group()), "Warm");
    EXPECT_FALSE(copy.isEnabled());
    EXPECT_EQ(copy.cmdId(), 0u);
    EXPECT_EQ(utf8(copy.name()), "X");
    // Assignment takes everything, including the name, so "X" becomes "R29".
    copy = made;
    EXPECT_EQ(copy.cmdId(), 30001u);
    EXPECT_EQ(utf8(copy.name()), "R29");
    EXPECT_EQ(utf8(copy.baseColorName()), "Red");
}

TEST(CopicPresetReader, ComponentsObjectsAndRepeatedNames) {
    omPersistentDataRegistry tree;
    // The upper-case COPIC, NAME and OBJECT check that element and attribute names are matched
    // without regard to case.
    ASSERT_TRUE(read(tree,
                     "<copic name=\"Wide\" baseColorName=\"Blue\" group=\"Blues\">"
                     "  <color r=\"300\" g=\"256\" b=\"abc\" a=\"4294967295\"/>"
                     "</copic>"
                     "<COPIC NAME=\"Off\" baseColorName=\"Grey\"><OBJECT cmdId=\"12\"/></COPIC>"
                     "<copic name=\"Twice\" baseColorName=\"First\" group=\"A\">"
                     "  <color r=\"1\" g=\"2\" b=\"3\" a=\"4\"/><object cmdId=\"5\" enable=\"true\"/>"
                     "</copic>"
                     "<copic name=\"Twice\" baseColorName=\"Second\" group=\"B\">"
                     "  <color r=\"255\" g=\"0\" b=\"128\" a=\"255\"/><object cmdId=\"6\" enable=\"no\"/>"
                     "</copic>"
                     "<copic/>"));
    // Five copic elements leave four entries: "Wide", "Off", one shared "Twice" and the one with
    // the empty name.
    ASSERT_EQ(tree.size(), 4);

    const omCopicPreset& wide = preset(tree, u"Wide");
    // 300 - 256 = 44, and 256 leaves 0. The largest 32-bit number has all its low bits set, so
    // alpha is 255.
    EXPECT_EQ(bytes(wide), (std::vector<int>{44, 0, 0, 255})) << "300 keeps its low 8 bits, text gives 0";
    EXPECT_TRUE(wide.isEnabled()) << "no object element: enabled";
    EXPECT_EQ(wide.cmdId(), 0u);
    EXPECT_EQ(utf8(wide.group()), "Blues");

    const omCopicPreset& off = preset(tree, u"Off");
    EXPECT_FALSE(off.isEnabled()) << "an object without enable disables";
    EXPECT_EQ(off.cmdId(), 12u);
    EXPECT_TRUE(off.group().isEmpty());

    const omCopicPreset& twice = preset(tree, u"Twice");
    // The later element wins in every field that both set: colour, base name, group, command id
    // and enabled state. The value "no" counts as disabled.
    EXPECT_EQ(bytes(twice), (std::vector<int>{255, 0, 128, 255}));
    EXPECT_EQ(twice.colour().red, 1.0f);
    EXPECT_EQ(utf8(twice.baseColorName()), "Second");
    EXPECT_EQ(utf8(twice.group()), "B");
    EXPECT_EQ(twice.cmdId(), 6u);
    EXPECT_FALSE(twice.isEnabled());
    EXPECT_EQ(utf8(twice.name()), "Twice");

    EXPECT_NE(omCopicPreset::find(u"", tree), nullptr) << "a copic without attributes has the empty name";
}

// Gives each test an IO object placed in a folder of its own below the application-data folder,
// and removes that folder afterwards.
class CopicPresetFile : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running with an IO object that has no path.
    void SetUp() override { ASSERT_TRUE(m_io.setFolder(omOS::Filename(IString(u"qs-copic-presets-test")))); }
    void TearDown() override {
        IString data;
        ASSERT_TRUE(omWinGetSpecialFolderPath(CSIDL_APPDATA, IString(), data, false));
        // With -rf a folder that is already gone is no error, so the status is 0 whether or not
        // the test wrote anything. The quotes keep a data path with spaces in one piece.
        const std::string command = "rm -rf '" + utf8(data) + "/qs-copic-presets-test'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string path() const { return utf8(m_io.file().path()); }

    omCopicPresetIO m_io;
};

TEST_F(CopicPresetFile, EnabledPresetsWithABaseNameAreWrittenAndReadBack) {
    // German conventions group digits and write decimals differently. The exact comparison of the
    // file below would show any number that followed the user's locale.
    QS_USE_LOCALE("de_DE.UTF-8");
    EXPECT_EQ(utf8(m_io.fileName()), "copicPresets.xml");
    omPersistentDataRegistry tree;
    // Name and group contain the characters that XML reserves, so both escaping on writing and
    // decoding on reading are exercised.
    omCopicPreset& blue = omCopicPreset::addPreset(u"B21 & <Baby>", u"Blues \"B\"", u"Baby Blue", tree);
    blue.setColour(0.5f, 0.25f, 1.0f, 1.0f);
    // Larger than a signed 32-bit integer can hold (2147483647), so the id must stay unsigned on
    // the way out and back.
    blue.setCmdId(4000000000u);
    // This and the next two entries must be left out of the file: one is disabled, one has no base
    // colour name and one is not a marker preset.
    omCopicPreset::addPreset(u"Disabled", u"Greys", u"Grey", tree).setEnabled(false);
    omCopicPreset::addPreset(u"No Base", u"Greys", u"", tree);
    tree.replace(u"Other", new omPersistentData(u"Other"));

    ASSERT_TRUE(m_io.write(tree, false, 0));
    EXPECT_TRUE(xmltest::xmllintAccepts(path()));
    EXPECT_EQ(readFile(path()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<copicPresets version=\"1.2\">\n"
              "  <copic name=\"B21 &#38; &#60;Baby&#62;\" baseColorName=\"Baby Blue\" group=\"Blues "
              "&#34;B&#34;\">\n"
              "    <color r=\"128\" g=\"64\" b=\"255\" a=\"255\"/>\n"
              "    <object cmdId=\"4000000000\" enable=\"true\"/>\n"
              "  </copic>\n"
              "</copicPresets>\n");

    // Reading into a second registry makes sure that the checks see only what came from the file.
    omPersistentDataRegistry back;
    ASSERT_TRUE(m_io.read(back));
    ASSERT_EQ(back.size(), 1) << "disabled presets and those without a base colour are not written";
    const omCopicPreset& read = preset(back, u"B21 & <Baby>");
    // Colours pass through bytes, so 0.5 comes back as 128 * 0.003921569, about 0.50196. Only the
    // first save changes a colour in this way; the bytes themselves are stable.
    EXPECT_EQ(floats(read), (std::vector<float>{128 * 0.003921569f, 64 * 0.003921569f, 1.0f, 1.0f}));
    EXPECT_EQ(read.cmdId(), 4000000000u);
    EXPECT_EQ(utf8(read.group()), "Blues \"B\"");
    EXPECT_EQ(utf8(read.baseColorName()), "Baby Blue");

    // The text breaks off inside the second start tag. Reading fails, yet the element completed
    // before the break has already been registered, so a false result does not mean an untouched
    // registry.
    xmltest::writeFile(path(),
                       "<copicPresets><copic name=\"Kept\" baseColorName=\"K\"/><copic name=\"Lost\"");
    EXPECT_FALSE(m_io.read(back));
    EXPECT_TRUE(omCopicPreset::exists(u"Kept", back));
    EXPECT_FALSE(omCopicPreset::exists(u"Lost", back));

    // Without setFolder there is no path, so both directions fail.
    omCopicPresetIO unplaced;
    EXPECT_FALSE(unplaced.write(tree, false, 0));
    EXPECT_FALSE(unplaced.read(tree));
}

}  // namespace
