// The older brush-preset store and "brushPresets.xml": whole-file, group and matching writes read
// back, the reader's rules for duplicate names, "default" elements and collapsed groups, the naming
// of custom presets, the registry operations, and the refusal to write the file the brush manager
// migrates from.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "Base/LogServices.h"
#include "Base/ProductInfo.h"
#include "Base/tests/LocaleScope.h"
#include "Platform/ShellFolders.h"
#include "XML/BrushPresetFile.h"
#include "XMLTestSupport.h"

namespace {

using omString::IString;
using xmltest::readFile;
using xmltest::utf8;
using xmltest::wide;
using Record = omBrushPresetParameters;
using Data = omBrushPresetData;

// The radius acts as a label: the tests give records different maximum radii and later tell from
// that number which record ended up as current or as default.
Record withMedia(std::int32_t media, float maxRadius = 1) {
    Record r;
    r.mediaType = media;
    r.brush.maxRadius = maxRadius;
    return r;
}

const Data& preset(const omPersistentDataRegistry& tree, const char16_t* name) {
    const Data* found = Data::find(name, tree);
    // A missing preset must not end in a null dereference, and ASSERT cannot be used in a function
    // that returns a value. The failure is recorded and an empty static preset returned, so the
    // caller's remaining checks still run.
    if (!found) {
        ADD_FAILURE() << "no preset " << utf8(name);
        static const Data missing(u"", u"");
        return missing;
    }
    return *found;
}

bool read(omPersistentDataRegistry& tree, const std::string& document) {
    // Parses straight from memory into the tree, without an omBrushPresetIO or a folder, which
    // suits the tests of the reader's rules. False means that the document did not parse.
    omBrushPresetContentHandler handler(tree);
    return xmltest::parseDocument(handler, document);
}

std::string document(const std::string& body) {
    // The body is inserted as it is, so callers must pass text that is already escaped. An
    // unfinished body gives a broken document, which one test uses on purpose.
    return "<?xml version=\"1.0\"?>\n<brushPresets version=\"1.2\">\n" + body + "</brushPresets>\n";
}

std::string dataFolder() {
    IString path;
    EXPECT_TRUE(omWinGetSpecialFolderPath(CSIDL_APPDATA, IString(), path, false));
    return utf8(path);
}

// An IO object placed in a sub-folder of the data folder of its own, removed afterwards.
class BrushPresetFile : public testing::Test {
protected:
    // The sub-folder keeps these tests away from a real brushPresets.xml in the data folder. A
    // failed ASSERT in SetUp stops the test body from running.
    void SetUp() override { ASSERT_TRUE(m_io.setFolder(omOS::Filename(IString(u"qs-brush-presets-test")))); }
    void TearDown() override {
        // The quotes let the data folder contain blanks, and -f makes a folder that was never
        // created count as success. Removal still fails if the folder is left without write
        // permission, so a test that takes the permission away must restore it.
        const std::string command = "rm -rf '" + dataFolder() + "/qs-brush-presets-test'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string path() const { return utf8(m_io.file().path()); }

    omBrushPresetIO m_io;
    xmltest::ScratchFolder m_scratch;
};

TEST_F(BrushPresetFile, EveryPresetIsWrittenAndReadBack) {
    QS_USE_LOCALE("de_DE.UTF-8");
    EXPECT_EQ(utf8(m_io.fileName()), "brushPresets.xml");
    omPersistentDataRegistry tree;

    Record ink = withMedia(omMediaInkingPen, 3.5f);
    ink.metaParameters[u"flow"] = omMetaParameterValue(0.25f, 0, 1, 0.05f);
    ink.personalizedName = u"Night & <Day>";
    ink.cmdId = 10001;
    // addPreset uses the given record for both the defaults and the current values and returns the
    // current one. Assigning to the result changes that alone, so this preset has a current radius
    // of 3.5 and a default radius of 2.
    Data::addPreset(u"Ink Pen", u"Inks", withMedia(omMediaInkingPen, 2), true, tree) = ink;
    Data::addPreset(u"Soft Pencil", u"Standard", withMedia(omMediaPencil, 1.5f), false, tree);
    Record custom = withMedia(omMediaCustom, 40);
    custom.customBrushType = u"texture";
    custom.customBrushName = u"grain.png";
    custom.stroke.profile = omProfileCustom;
    Data::addPreset(u"Texture Grain", u"Mine", custom, false, tree);
    // An entry of the base type, which is not a brush preset. The registry can hold both, and the
    // writer must pass over this one: four entries go in and three come back.
    tree.replace(u"Another Kind", new omPersistentData(u"Another Kind"));

    ASSERT_TRUE(m_io.write(tree, false, 0));
    EXPECT_TRUE(xmltest::xmllintAccepts(path()));
    const std::string text = readFile(path());
    // Fixes the start of the file: the root with its version, the indentation, and the order name,
    // group, collapsed in the brush tag.
    EXPECT_NE(
        text.find(
            "<brushPresets version=\"1.2\">\n  <brush name=\"Ink Pen\" group=\"Inks\" collapsed=\"true\">"),
        std::string::npos);
    EXPECT_EQ(text.find("Another Kind"), std::string::npos);

    omPersistentDataRegistry back;
    ASSERT_TRUE(m_io.read(back));
    ASSERT_EQ(back.size(), 3);
    for (const char16_t* name : {u"Ink Pen", u"Soft Pencil", u"Texture Grain"}) {
        const Data& original = preset(tree, name);
        const Data& copy = preset(back, name);
        EXPECT_TRUE(copy.current() == original.current()) << utf8(name);
        EXPECT_TRUE(copy.defaults() == original.defaults()) << utf8(name);
        EXPECT_EQ(utf8(copy.group()), utf8(original.group()));
        EXPECT_EQ(copy.collapsed(), original.collapsed()) << utf8(name);
        EXPECT_EQ(utf8(copy.name()), utf8(name));
    }
    // The explicit numbers guard against a mix-up that comparing the copies with the originals
    // would miss, such as both trees holding the same wrong value.
    const Data& inkBack = preset(back, u"Ink Pen");
    EXPECT_EQ(inkBack.current().brush.maxRadius, 3.5f);
    EXPECT_EQ(inkBack.defaults().brush.maxRadius, 2.0f);
    EXPECT_EQ(utf8(inkBack.current().personalizedName), "Night & <Day>");
    EXPECT_EQ(inkBack.current().cmdId, 10001);
    EXPECT_EQ(utf8(preset(back, u"Texture Grain").current().customBrushName), "grain.png");
}

TEST(BrushPresetReader, TwoBrushesOfOneNameKeepTheSecondValuesAndTheFirstCollapsedFlag) {
    // Each radius in this element differs from the others and from the 2 of the first brush, so
    // the checks show where a value came from: 4 belongs to the current record, 5 to the defaults.
    const std::string second =
        "<brush name=\"Ink\" group=\"Other\" collapsed=\"false\">\n"
        "  <brushParameters minRadius=\"3\" maxRadius=\"4\"/><mediaType value=\"marker\"/>\n"
        "  <default><brushParameters minRadius=\"5\" maxRadius=\"6\"/><mediaType "
        "value=\"brush\"/></default>\n"
        "</brush>\n";
    struct Case {
        const char* firstMedia;
        bool collapsed;
    };
    // The same document is read twice with a different media type in the first brush. With pen,
    // its collapsed flag of true survives the second brush; with disabled, the second brush's
    // false is taken.
    for (const Case& c : {Case{"pen", true}, Case{"disabled", false}}) {
        omPersistentDataRegistry tree;
        ASSERT_TRUE(
            read(tree, document(std::string("<brush name=\"Ink\" group=\"Inks\" collapsed=\"true\">") +
                                "<brushParameters maxRadius=\"2\"/><mediaType value=\"" + c.firstMedia +
                                "\"/></brush>\n" + second)));
        ASSERT_EQ(tree.size(), 1);
        const Data& ink = preset(tree, u"Ink");
        // The reader replaces the current record of an existing preset. addPreset called on its
        // own behaves differently and keeps the current record, as the Operations test shows.
        EXPECT_EQ(ink.current().brush.maxRadius, 4.0f) << c.firstMedia;
        EXPECT_EQ(ink.current().mediaType, omMediaMarker);
        EXPECT_EQ(ink.defaults().brush.minRadius, 5.0f);
        EXPECT_EQ(ink.defaults().mediaType, omMediaBrush);
        EXPECT_EQ(utf8(ink.group()), "Other");
        EXPECT_EQ(ink.collapsed(), c.collapsed)
            << "the flag of the first brush stays unless that one was disabled (" << c.firstMedia << ")";
    }
}

TEST(BrushPresetReader, DefaultElementsAndParameterElementsOutsideABrush) {
    omPersistentDataRegistry tree;
    // Parameters are gathered in a record that the end of a brush hands over and then resets. The
    // loose mediaType therefore lands in Plain, while Twice starts afresh and gets pencil.
    // Upper-case element and attribute names are accepted too.
    ASSERT_TRUE(read(
        tree, document("<mediaType value=\"airbrush\"/>\n"  // before any brush: reaches the next one
                       "<BRUSH NAME=\"Plain\" Group=\"Standard\"><brushParameters maxRadius=\"7\"/></BRUSH>\n"
                       "<brush name=\"Twice\" group=\"Standard\">\n"
                       "  <brushParameters maxRadius=\"8\"/>\n"
                       "  <default><brushParameters maxRadius=\"1\"/></default>\n"
                       "  <default><brushParameters maxRadius=\"2\"/></default>\n"
                       "</brush>\n"
                       "<unknown><brush/></unknown>\n")));
    const Data& plain = preset(tree, u"Plain");
    EXPECT_TRUE(plain.current() == plain.defaults()) << "without a default element both are the run";
    EXPECT_EQ(plain.current().brush.maxRadius, 7.0f);
    EXPECT_EQ(plain.current().mediaType, omMediaAirbrush);
    EXPECT_EQ(plain.defaults().mediaType, omMediaAirbrush);

    const Data& twice = preset(tree, u"Twice");
    EXPECT_EQ(twice.current().brush.maxRadius, 8.0f);
    EXPECT_EQ(twice.defaults().brush.maxRadius, 2.0f) << "a later default element replaces the earlier";
    EXPECT_EQ(twice.current().mediaType, omMediaPencil) << "the record starts afresh after each brush";

    // A brush without attributes registers under the empty name.
    EXPECT_NE(Data::find(u"", tree), nullptr);
    // Plain, Twice and the empty name. The last comes from a brush nested in an unknown element,
    // so a brush is registered there as well, and not just directly under the root.
    EXPECT_EQ(tree.size(), 3);
}

TEST(BrushPresetReader, CollapsedDefaultsDependOnTheGroup) {
    struct Case {
        const char* group;
        const char* collapsed;  // null: attribute absent
        bool expected;
    };
    // A clear "true" or "false" decides by itself. When the attribute is absent or holds other
    // text, the group decides: Standard and Copic, in any letter case, start open, and the other
    // groups here, the empty one included, start collapsed.
    const Case cases[] = {
        {"Standard", nullptr, false}, {"standard", nullptr, false}, {"COPIC", nullptr, false},
        {"Inks", nullptr, true},      {"", nullptr, true},          {"Inks", "false", false},
        {"Standard", "true", true},   {"Inks", "maybe", true},      {"Standard", "maybe", false},
    };
    for (const Case& c : cases) {
        omPersistentDataRegistry tree;
        std::string brush = std::string("<brush name=\"B\" group=\"") + c.group + "\"";
        // The attribute is left out altogether for a null, which is a different case from an
        // attribute with text the reader does not know.
        if (c.collapsed) {
            brush += std::string(" collapsed=\"") + c.collapsed + "\"";
        }
        ASSERT_TRUE(read(tree, document(brush + "/>\n")));
        EXPECT_EQ(preset(tree, u"B").collapsed(), c.expected)
            << c.group << " " << (c.collapsed ? c.collapsed : "-");
    }
}

TEST_F(BrushPresetFile, CustomPresetsAreNamedAfterTheCustomOnesBefore) {
    omPersistentDataRegistry tree;
    // This preset counts as custom because of its name, although its media type is pencil. Texture
    // A has the custom media type but is left out because its name starts with Texture. One is
    // counted, so the next name is Custom 002; counting both would give 003.
    Data::addPreset(u"Custom 001", u"Mine", withMedia(omMediaPencil), false, tree);
    Data::addPreset(u"Texture A", u"Mine", withMedia(omMediaCustom), false, tree);
    const std::string file = m_scratch.file("custom.xml");
    xmltest::writeFile(
        file, document("<brush name=\"Ignored\" group=\"Found\" collapsed=\"true\">\n"
                       "  <mediaType value=\"custom\"/><brushParameters maxRadius=\"10\"/>\n"
                       "  <default><brushParameters maxRadius=\"99\"/></default>\n"
                       "</brush>\n"
                       "<brush name=\"Ignored too\" group=\"Found\">\n"
                       "  <mediaType value=\"custom\"/><brushParameters maxRadius=\"20\"/>\n"
                       "</brush>\n"
                       "<brush name=\"Off\" group=\"Found\"><mediaType value=\"disabled\"/></brush>\n"));
    // The two usable brushes take 002 and 003, since the first one added is counted when the
    // second is named. Their own names are dropped, but the group is kept.
    ASSERT_TRUE(m_io.readCustomPresets(tree, wide(file)));
    EXPECT_EQ(tree.size(), 4) << "the disabled brush is not registered, and the names are not used";
    const Data& second = preset(tree, u"Custom 002");
    EXPECT_EQ(second.current().brush.maxRadius, 10.0f);
    EXPECT_TRUE(second.current() == second.defaults()) << "the default element is ignored";
    EXPECT_EQ(utf8(second.group()), "Found");
    EXPECT_TRUE(second.collapsed());
    const Data& third = preset(tree, u"Custom 003");
    EXPECT_EQ(third.current().brush.maxRadius, 20.0f);
    EXPECT_TRUE(third.collapsed()) << "group Found without the attribute is collapsed";
    EXPECT_FALSE(m_io.readCustomPresets(tree, wide(m_scratch.file("missing.xml"))));
}

TEST(BrushPresetRegistry, TheCustomCountStopsAtADisabledPreset) {
    omPersistentDataRegistry tree;
    // The count walks the registry and ends at the first disabled preset. Alpha comes first, so
    // nothing has been counted when the new name is made, and it becomes Custom 001.
    Data::addPreset(u"Alpha", u"G", withMedia(omMediaDisabled), false, tree);
    // The number comes from how many presets were counted, not from the highest number in use, so
    // an existing 004 does not lead to 005.
    Data::addPreset(u"Custom 004", u"G", withMedia(omMediaPencil), false, tree);
    Data::addCustomPreset(u"New", withMedia(omMediaCustom, 5), true, tree);
    ASSERT_NE(Data::find(u"Custom 001", tree), nullptr) << "nothing counted before the disabled Alpha";
    EXPECT_EQ(preset(tree, u"Custom 001").current().brush.maxRadius, 5.0f);
    EXPECT_TRUE(preset(tree, u"Custom 001").collapsed());

    // Counted: media custom (unless named Texture...) or a name starting Custom; case matters.
    omPersistentDataRegistry counted;
    Data::addPreset(u"Brush", u"G", withMedia(omMediaCustom), false, counted);
    Data::addPreset(u"Custom Z", u"G", withMedia(omMediaPen), false, counted);
    Data::addPreset(u"custom y", u"G", withMedia(omMediaPen), false, counted);
    Data::addPreset(u"Texture B", u"G", withMedia(omMediaCustom), false, counted);
    // Two of the four count: Brush by its media type and Custom Z by its name. The lower-case
    // "custom y" with media pen does not, nor does Texture B, so the new preset is number 3.
    Data::addCustomPreset(u"G", withMedia(omMediaPen), false, counted);
    EXPECT_NE(Data::find(u"Custom 003", counted), nullptr);

    // A disabled record registers nothing.
    const int before = counted.size();
    Data::addCustomPreset(u"G", withMedia(omMediaDisabled), false, counted);
    EXPECT_EQ(counted.size(), before);
}

TEST(BrushPresetRegistry, Operations) {
    omPersistentDataRegistry tree;
    // The reference leads to the record inside the registry, so the edit on the next line changes
    // the stored preset directly, with no call to store it back.
    Record& current = Data::addPreset(u"Pen", u"Inks", withMedia(omMediaPen, 2), true, tree);
    current.brush.maxRadius = 9;
    EXPECT_EQ(preset(tree, u"Pen").defaults().brush.maxRadius, 2.0f)
        << "the returned record is the current one";

    // A second add keeps the current record and the collapsed flag, and sets group and defaults.
    Data::addPreset(u"Pen", u"Pens", withMedia(omMediaPen, 3), false, tree);
    EXPECT_EQ(preset(tree, u"Pen").current().brush.maxRadius, 9.0f);
    EXPECT_EQ(preset(tree, u"Pen").defaults().brush.maxRadius, 3.0f);
    EXPECT_EQ(utf8(preset(tree, u"Pen").group()), "Pens");
    EXPECT_TRUE(preset(tree, u"Pen").collapsed());

    // A reset copies the defaults over the current values: the radius edited to 9 becomes 3, the
    // default set by the second add, and not the 2 of the first.
    Data::resetByName(u"Pen", tree);
    EXPECT_EQ(preset(tree, u"Pen").current().brush.maxRadius, 3.0f);
    Data::resetByName(u"Absent", tree);
    EXPECT_EQ(tree.size(), 1) << "a reset creates nothing";

    Data::addPreset(u"Off", u"Inks", withMedia(omMediaDisabled), false, tree);
    tree.replace(u"Other", new omPersistentData(u"Other"));
    // Four situations, of which one is enabled: a usable preset, a disabled one, an entry of
    // another kind and a name that does not exist. The last two also give a null pointer below, so
    // callers must check before using the result.
    EXPECT_TRUE(Data::isEnabled(u"Pen", tree));
    EXPECT_FALSE(Data::isEnabled(u"Off", tree));
    EXPECT_FALSE(Data::isEnabled(u"Other", tree));
    EXPECT_FALSE(Data::isEnabled(u"Absent", tree));
    EXPECT_NE(Data::currentParameters(u"Pen", tree), nullptr);
    EXPECT_EQ(Data::currentParameters(u"Other", tree), nullptr);
    EXPECT_EQ(Data::currentParameters(u"Absent", tree), nullptr);

    // Group operations match the group exactly.
    Data::setGroupCollapsed(u"inks", true, tree);
    EXPECT_FALSE(preset(tree, u"Off").collapsed());
    Data::setGroupCollapsed(u"Inks", true, tree);
    EXPECT_TRUE(preset(tree, u"Off").collapsed());
    Data::renameGroup(u"pens", u"Lost", tree);
    EXPECT_EQ(utf8(preset(tree, u"Pen").group()), "Pens");
    Data::renameGroup(u"Pens", u"Inks", tree);
    EXPECT_EQ(utf8(preset(tree, u"Pen").group()), "Inks");

    // A disabled preset takes the collapsed flag of a later add.
    Data::addPreset(u"Off", u"Inks", withMedia(omMediaPen), false, tree);
    // The flag was set to true by setGroupCollapsed above. It becomes false here because Off was
    // disabled when it was added again; Pen, which was enabled, kept its flag in the same
    // situation.
    EXPECT_FALSE(preset(tree, u"Off").collapsed());
}

TEST_F(BrushPresetFile, GroupAndMatchingWrites) {
    omPersistentDataRegistry tree;
    Data::addPreset(u"A Pen", u"Inks", withMedia(omMediaPen, 2), true, tree);
    Data::addPreset(u"B Marker", u"INKS", withMedia(omMediaMarker, 3), true, tree);
    Data::addPreset(u"C Pencil", u"Standard", withMedia(omMediaPencil, 4), false, tree);
    // Edits the stored record in place, so the current radius becomes 30 while the default stays
    // 3. Both numbers are looked for in the files written below.
    Record& changed = *Data::currentParameters(u"B Marker", tree);
    changed.brush.maxRadius = 30;

    const std::string group = m_scratch.file("group.xml");
    // Asking for "inks" finds both Inks and INKS, so two presets are written. The file has no
    // collapsed attribute, so whoever reads it gets the flag that follows from the group.
    ASSERT_TRUE(m_io.writeGroup(tree, u"inks", wide(group)));
    EXPECT_TRUE(xmltest::xmllintAccepts(group));
    EXPECT_EQ(readFile(group).find("collapsed"), std::string::npos);
    omPersistentDataRegistry back;
    ASSERT_TRUE(read(back, readFile(group)));
    EXPECT_EQ(back.size(), 2);
    EXPECT_EQ(preset(back, u"B Marker").current().brush.maxRadius, 30.0f);
    EXPECT_EQ(preset(back, u"B Marker").defaults().brush.maxRadius, 3.0f);
    EXPECT_EQ(Data::find(u"C Pencil", back), nullptr);

    const std::string match = m_scratch.file("match.xml");
    // The copy still matches B Marker after its personalised name is changed, because that field
    // plays no part in the match. The file then holds the wanted record as the current values and
    // takes the defaults from the preset in the registry.
    Record wanted = changed;
    wanted.personalizedName = u"not compared";
    ASSERT_TRUE(m_io.writeMatching(tree, wanted, wide(match)));
    EXPECT_TRUE(xmltest::xmllintAccepts(match));
    omPersistentDataRegistry matched;
    ASSERT_TRUE(read(matched, readFile(match)));
    ASSERT_EQ(matched.size(), 1);
    EXPECT_EQ(utf8(preset(matched, u"B Marker").current().personalizedName), "not compared")
        << "the run is of the given parameters";
    EXPECT_EQ(preset(matched, u"B Marker").defaults().brush.maxRadius, 3.0f);

    // No preset matches, and that is not an error: the call succeeds and leaves a valid document
    // with an empty root. The same path is used again, so the earlier content must be gone
    // completely.
    ASSERT_TRUE(m_io.writeMatching(tree, withMedia(omMediaBlur), wide(match)));
    EXPECT_EQ(
        readFile(match),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<brushPresets version=\"1.2\"/>\n");
    EXPECT_TRUE(xmltest::xmllintAccepts(match));
}

TEST_F(BrushPresetFile, MissingBrokenAndUnwritableFiles) {
    omPersistentDataRegistry tree;
    EXPECT_FALSE(m_io.read(tree)) << "no file yet";
    EXPECT_EQ(tree.size(), 0);

    // The second brush is never closed. A brush is registered when it ends, so First is already in
    // the tree at the error and Second never gets there; callers must expect a partly filled tree
    // after a false result.
    xmltest::writeFile(path(), document("<brush name=\"First\" group=\"G\"/>\n<brush name=\"Second\">"));
    EXPECT_FALSE(m_io.read(tree));
    EXPECT_NE(Data::find(u"First", tree), nullptr) << "what came before the error stays";
    EXPECT_EQ(Data::find(u"Second", tree), nullptr);

    // Without setFolder the object has no file to work on, so writing and reading both answer
    // false.
    omBrushPresetIO unplaced;
    EXPECT_FALSE(unplaced.write(tree, false, 0));
    EXPECT_FALSE(unplaced.read(tree));
    EXPECT_FALSE(m_io.writeGroup(tree, u"G", omOS::Filename()));

    // Root is not held back by the permission bits, so the write would succeed and the check would
    // mean nothing.
    if (geteuid() != 0) {
        // A save that cannot be made keeps the old file as it was.
        xmltest::writeFile(path(), "old");
        const std::string folder = dataFolder() + "/qs-brush-presets-test";
        // Taking write permission from the folder, not from the file, is what stops the save:
        // XMLWriter makes its temporary file in the target's folder and renames it at the end.
        ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
        EXPECT_FALSE(m_io.write(tree, false, 0));
        // Must run before TearDown, which could not delete the file in a read-only folder. That is
        // why the check above is an EXPECT, which lets the test carry on after a failure.
        chmod(folder.c_str(), 0700);
        EXPECT_EQ(readFile(path()), "old");
    }
}

// The per-user data folder holds the "brushPresets.xml" that the brush manager migrates; no writer
// of the older store may replace it, by any way of naming it.
TEST_F(BrushPresetFile, NoWriterReplacesTheFileTheMigrationReads) {
    const IString liveFolder = omPerUserDataFolder();
    ASSERT_FALSE(liveFolder.isEmpty());
    const std::string live = utf8(liveFolder) + "/brushPresets.xml";
    // The same parts that make up the per-user folder, given relative to the data folder. This
    // steers a store object onto the live file, and the path comparison below proves it before
    // anything is written.
    const std::string relative = std::string(omProduct::kOrganisationName) + "/" +
                                 omProduct::kApplicationName + "/" + omProduct::kVersion;

    omBrushPresetIO io;
    ASSERT_TRUE(io.setFolder(omOS::Filename(wide(relative))));
    ASSERT_EQ(utf8(io.file().path()), live);
    const std::string older = document("<brush name=\"Old\" group=\"Standard\"/>\n");
    // The test puts its own file at the live path and unlinks it at the end, so it needs a data
    // folder whose brushPresets.xml can be given up.
    xmltest::writeFile(live, older);

    omPersistentDataRegistry tree;
    Data::addPreset(u"New", u"Standard", Record(), false, tree);
    const std::string link = m_scratch.file("brushPresets.xml");
    ASSERT_EQ(symlink(live.c_str(), link.c_str()), 0);
    // Four ways to reach the same file must be refused: the store's own path, the plain path, a
    // path with "/./" in it and a symbolic link. Comparing path texts alone would let the last two
    // through.
    EXPECT_FALSE(io.write(tree, false, 0));
    EXPECT_FALSE(m_io.writeGroup(tree, u"Standard", wide(live)));
    EXPECT_FALSE(m_io.writeMatching(tree, Record(), wide(utf8(liveFolder) + "/./brushPresets.xml")));
    EXPECT_FALSE(m_io.writeGroup(tree, u"Standard", wide(link))) << "a link counts as the file it points to";
    EXPECT_TRUE(omBrushPresetIO::isMigrationSource(wide(live)));
    // A false result is not enough, since a writer could fail after damaging the file, so the
    // content is compared as well.
    EXPECT_EQ(readFile(live), older);

    // Reading it is harmless, and other names in that folder and the store's own folder are fine.
    omPersistentDataRegistry readBack;
    EXPECT_TRUE(io.read(readBack));
    EXPECT_NE(Data::find(u"Old", readBack), nullptr);
    // The refusal concerns one file and not its folder: another name beside it can be written. In
    // the same way, the store's own brushPresets.xml in a different folder is not a migration
    // source, although the file name is equal.
    const std::string other = utf8(liveFolder) + "/brushPresets-export.xml";
    EXPECT_TRUE(m_io.writeGroup(tree, u"Standard", wide(other)));
    EXPECT_TRUE(m_io.write(tree, false, 0));
    EXPECT_FALSE(omBrushPresetIO::isMigrationSource(m_io.file()));

    unlink(other.c_str());
    unlink(live.c_str());
}

}  // namespace
