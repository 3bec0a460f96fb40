// Reading the older brush-presets file into the store: versions, groups merged by name, brushes
// outside groups, duplicate ids, dropped flood fills, the quick group, and damaged files.

#include <gtest/gtest.h>

#include <fstream>

#include "../../Database/tests/LibraryFixture.h"
#include "Brushes/Management/LegacyBrushPresets.h"

using brushtest::TempFolder;
using brushtest::u16;
using brushtest::u8;
using omString::IString;

namespace {

// Checks the reader of the older XML presets by writing a small document to a temporary folder,
// reading it into a store and comparing what the store then holds. The file tests go through the
// fixture's read helper, which uses a new reader for each call but the same store. The helper does
// not empty that store, so a test that reads several documents resets it in between. The last test
// works on a store directly, without a file.
class OlderFileTest : public ::testing::Test {
protected:
    bool read(const std::string& xml) {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the reader opens the file.
        std::ofstream(folder.file("brushPresets.xml")) << xml;
        TpBrushPresetIO io;
        io.placeInFolder(u16(folder.path()));
        EXPECT_EQ(u8(io.filePath()), folder.file("brushPresets.xml"));
        const bool read = io.read(store);
        // Taken after success as well, so the text always belongs to the latest read.
        error = u8(io.errorText());
        return read;
    }

    TempFolder folder;
    TpBrushPresetStore store;
    std::string error;
};

// A version needs both a major and a minor number: "1" and "1." are refused although neither is
// above 1.4.
TEST_F(OlderFileTest, OnlyVersionsUpToOnePointFourAreRead) {
    struct Case {
        const char* version;
        bool read;
    } cases[] = {{"1.4", true}, {"0.9", true}, {"1.0", true}, {"1.5", false},
                 {"2.0", false}, {"1", false},  {"1.", false}, {"", false}};
    for (const Case& c : cases) {
        store.reset();
        // The local variable is already in scope in its own initializer and hides the member
        // function, hence the explicit this.
        const bool read = this->read(std::string("<brushPresets version=\"") + c.version +
                                     "\"><group name=\"G\"><brush name=\"b\"><mediaType value=\"pen\" "
                                     "cmdId=\"10001\"/></brush></group></brushPresets>");
        EXPECT_EQ(read, c.read) << c.version;
        EXPECT_EQ(store.brushCount(), c.read ? 1u : 0u) << c.version;
        if (!c.read) {
            EXPECT_NE(error.find("version"), std::string::npos) << error;
        }
    }
    store.reset();
    // A root element without any content still hands its version to the store.
    read("<brushPresets version=\"0.9\"/>");
    EXPECT_EQ(store.majorVersion(), 0);
    EXPECT_EQ(store.minorVersion(), 9);
}

// Element and attribute names are written in mixed case on purpose, since the reader has to match
// them regardless of case.
TEST_F(OlderFileTest, GroupsBrushesAndQuickGroupAreReadAsStored) {
    ASSERT_TRUE(read(R"(<?xml version="1.0"?>
<BRUSHPRESETS Version="1.4">
  <brush name="loose1"><mediaType value="pencil" cmdId="10020"/></brush>
  <brush name="loose2"><mediaType value="pen" cmdId="10021"/></brush>
  <groups>
    <group name="Inks" displayName="First" collapsed="false" maxCount="12">
      <Brush name="Liner">
        <BrushParameters minRadius="9" maxRadius="3" angle="45"/>
        <mediaType value="inkingPen" cmdId="10003"/>
        <metaParameter name="Size" value="2"/>
        <default><brushParameters minRadius="1" maxRadius="2"/><mediaType value="pen" cmdId="5"/></default>
        <default><brushParameters minRadius="7" maxRadius="8"/></default>
      </Brush>
      <brush name="Bucket"><mediaType value="floodFill" cmdId="10004"/></brush>
      <brush name="Off" displayName="Resting"><mediaType value="disabled" cmdId="10005"/></brush>
      <brush name="NoMedia"/>
    </group>
    <group name="inks" displayName="Second"/>
    <group name="Other" displayName="My &lt;Inks&gt; &amp; &quot;more&apos;">
      <brush name="Replacement"><mediaType value="marker" cmdId="10003"/></brush>
    </group>
  </groups>
  <cmdId value="10005"/>
  <quickGroup><cmdId value="10005"/><CMDID value="10004"/><cmdId value="99999"/><cmdId value="10003"/></quickGroup>
</BRUSHPRESETS>)")) << error;

    // Four sources make three groups: the two loose brushes share a generated one, "Inks" and
    // "inks" become one, and "Other" stays.
    ASSERT_EQ(store.groupCount(), 3u);
    const TpBrushPresetGroup& loose = *store.groupAt(0);
    EXPECT_EQ(u8(loose.name()), "Set 01");
    ASSERT_EQ(loose.brushCount(), 2u);
    EXPECT_EQ(u8(loose.brushAt(1)->name()), "loose2");

    // A second group of the same name in another case fills the first; its attributes win.
    const TpBrushPresetGroup& inks = *store.groupAt(1);
    EXPECT_EQ(u8(inks.name()), "Inks");
    EXPECT_EQ(u8(inks.displayName()), "Second");
    // The second element gives neither collapsed nor maxCount, yet the first one's false and 12
    // are gone: absent attributes also overwrite, with true and 18.
    EXPECT_TRUE(inks.collapsed());
    EXPECT_EQ(inks.maxCount(), 18);
    ASSERT_EQ(inks.brushCount(), 3u);  // the flood fill is dropped
    // The later brush of the same id only replaced the records.
    const om::RefPtr<TpBrushPresetItem> liner = inks.brushAt(0);
    EXPECT_EQ(u8(liner->name()), "Liner");
    // Liner was stored as inkingPen; the marker comes from Replacement, which has the same id
    // 10003 but stands in another group. Name and place stay Liner's, so "Other" ends up empty.
    EXPECT_EQ(liner->current().mediaType, omMediaMarker);
    const om::RefPtr<TpBrushPresetItem> off = inks.brushAt(1);
    EXPECT_EQ(u8(off->displayName(true)), "Resting");
    EXPECT_EQ(off->current().mediaType, omMediaDisabled);
    // This brush has no default element, and its default record still carries the brush's own id.
    EXPECT_EQ(off->defaults().cmdId, 10005);
    // The five escaped characters vanish from the name; the double space is what stood around the
    // ampersand.
    EXPECT_EQ(u8(store.groupAt(2)->displayName()), "My Inks  more");
    // A brush without a media type is kept, with id 0.
    EXPECT_EQ(inks.brushAt(2)->id(), 0);
    EXPECT_EQ(store.groupAt(2)->brushCount(), 0u);
    EXPECT_EQ(store.brushCount(), 5u);
    // 10004 went with the dropped flood fill and 99999 was never defined, so both are left out;
    // the order of the rest is kept. The cmdId outside quickGroup adds nothing.
    EXPECT_EQ(store.quickCommands(), (std::vector<std::int32_t>{10005, 10003}));
    EXPECT_EQ(u8(store.brushName(10003)), "Liner");
    EXPECT_EQ(u8(store.brushName(10004)), "");
    EXPECT_FALSE(store.groupAt(3));
    EXPECT_FALSE(inks.brushAt(3));
}

TEST_F(OlderFileTest, RecordsOfTheFirstDefaultOnlyAndTheCurrentRecord) {
    ASSERT_TRUE(read(R"(<brushPresets version="1.4"><group name="G">
      <brush name="b"><brushParameters minRadius="9" maxRadius="3"/><mediaType value="pen" cmdId="10001"/>
        <default><brushParameters minRadius="1" maxRadius="2"/></default>
        <default><brushParameters minRadius="7" maxRadius="8"/></default>
        <customBrush type="shape" texturePath="Grain.tif"/><personalized icon="i.png" useTextureIcon="yes"/>
      </brush></group></brushPresets>)"));
    const om::RefPtr<TpBrushPresetItem> brush = store.brush(10001);
    ASSERT_TRUE(brush);
    EXPECT_EQ(brush->current().brush.minRadius, 3.0f);  // exchanged
    EXPECT_EQ(brush->current().brush.maxRadius, 9.0f);
    // The second default element, with 7 and 8, must not overwrite the first.
    EXPECT_EQ(brush->defaults().brush.minRadius, 1.0f);
    EXPECT_EQ(brush->defaults().brush.maxRadius, 2.0f);
    EXPECT_EQ(u8(brush->current().customBrushName), "Grain.tif");
    EXPECT_EQ(u8(brush->current().customBrushType), "shape");
    EXPECT_EQ(u8(brush->current().personalizedIcon), "i.png");
    EXPECT_TRUE(brush->current().useTextureIcon);
}

TEST_F(OlderFileTest, DamagedFileKeepsWhatCameBeforeTheFaultAndSaysWhy) {
    // The text breaks off inside the second brush's mediaType tag, so only brush "a" is complete
    // and counted.
    EXPECT_FALSE(read("<brushPresets version=\"1.4\"><group name=\"G\"><brush name=\"a\"><mediaType value=\"pen\" "
                      "cmdId=\"10001\"/></brush><brush name=\"b\"><mediaType"));
    EXPECT_EQ(store.brushCount(), 1u);
    EXPECT_NE(error.find("brushPresets.xml"), std::string::npos) << error;
    EXPECT_NE(error.find("line"), std::string::npos) << error;

    TpBrushPresetIO io;
    // No folder has been set yet, which must fail with a message just as a missing folder does
    // below.
    EXPECT_FALSE(io.read(store));
    EXPECT_FALSE(io.errorText().isEmpty());
    io.placeInFolder(u16(folder.file("nowhere")));
    EXPECT_FALSE(io.read(store));
    EXPECT_FALSE(io.errorText().isEmpty());
}

TEST(OlderStore, GroupsByNameAndNewIds) {
    TpBrushPresetStore store;
    int first = -1;
    int again = -1;
    int fresh = -1;
    ASSERT_TRUE(store.findOrAddGroup(u"Mine", first, true));
    ASSERT_TRUE(store.findOrAddGroup(u"MINE", again, true));
    // With false a new group is made even though the name exists, and it gets a generated name
    // instead of a second "Mine".
    ASSERT_TRUE(store.findOrAddGroup(u"Mine", fresh, false));
    EXPECT_EQ(first, again);
    EXPECT_EQ(u8(store.groupAt(std::size_t(fresh))->name()), "Set 01");
    int next = -1;
    store.findOrAddGroup(IString(), next, false);
    EXPECT_EQ(u8(store.groupAt(std::size_t(next))->name()), "Set 02");

    // New ids continue after the largest id stored.
    om::RefPtr<TpBrushPresetItem> stored(new TpBrushPresetItem());
    stored->current().cmdId = 10041;
    // False keeps the id the brush already carries; true assigns a new one, here 10041 + 1.
    ASSERT_TRUE(store.addBrush(first, stored.get(), false));
    om::RefPtr<TpBrushPresetItem> added(new TpBrushPresetItem());
    ASSERT_TRUE(store.addBrush(first, added.get(), true));
    EXPECT_EQ(added->id(), 10042);
    // Only indexes 0 to 2 exist at this point.
    EXPECT_FALSE(store.addBrush(7, added.get(), true));
    EXPECT_FALSE(store.addBrush(first, nullptr, true));
    EXPECT_FALSE(store.setGroupDisplayName(-1, u"x"));
    store.setVersion(1, 2);
    store.clear();
    EXPECT_EQ(store.groupCount(), 0u);
    EXPECT_EQ(store.brushCount(), 0u);
    // Clearing drops groups and brushes but leaves the version set before.
    EXPECT_EQ(store.minorVersion(), 2);
    ASSERT_TRUE(store.findOrAddGroup(u"Mine", first, true));
    ASSERT_TRUE(store.addBrush(first, added.get(), true));
    // With the store empty, numbering starts again at 10001, and the 10042 the brush still carried
    // is replaced.
    EXPECT_EQ(added->id(), 10001);
}

}  // namespace
