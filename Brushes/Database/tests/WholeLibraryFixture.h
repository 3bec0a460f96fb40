/*
 * Writes known rows straight into the tables of an open library and turns what a library holds
 * into lines of text that tests can compare. The writing helpers leave the transaction to their
 * caller; makeFactoryLibrary and addUserRows put their writes into one. Layered makes the factory
 * file, opens it with the user file beside it and loads the composed list, and rows added later
 * reach that list through a reopen. A failed ASSERT in a helper ends only that helper, so the
 * calling test runs on.
 */
#pragma once
// Libraries built through the tables for the whole-library tests: a factory library with brushes,
// their factory twins, sets, memberships, favourites, icons and textures; a user library beside it
// with its own rows; a test id generator; and a summary of a library's memory to compare with a fresh
// reading of its files.

#include <fstream>
#include <iterator>
#include <sstream>

#include "Brushes/Database/Tables/BrushPresetRows.h"
#include "Image/Memory/KVMemoryImg.h"
#include "LibraryFixture.h"

namespace brushtest {

// The counter is one static for the whole test program, shared by the source files that include
// this header, and is not reset between tests. Ids run ID00000001, ID00000002 and so on, so a test
// should not expect a fixed number.
inline omString::IString& countingId(omString::IString& out) {
    static int next = 0;
    out.sprintf(u"ID%08d", ++next);
    return out;
}

// Installs the counting id generator for one test.
class WithIds : public ::testing::Test {
protected:
    void SetUp() override { BrushPresetDatabase::initializeModule(&countingId, nullptr); }
    void TearDown() override { BrushPresetDatabase::releaseModule(); }
};

inline std::string readBytes(const std::string& path) {
    // Binary mode stops line-end translation, so comparing two readings covers the real bytes. A
    // file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline om::RefPtr<ilKVMemoryImg> pattern(int width, int height, int channels, int seed) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(width, height, 1, channels, ilUChar, ilInterleaved));
    EXPECT_EQ(image->validate(), 0);
    auto* p = static_cast<std::uint8_t*>(image->pixelData);
    for (int i = 0; i < width * height * channels; ++i) {
        // The value wraps at 256. For pattern(3, 2, 1, 10) the bytes are 10, 17, 24, 31, 38, 45;
        // seeds that differ by 256 give the same picture.
        p[i] = static_cast<std::uint8_t>(i * 7 + seed);
    }
    return image;
}

inline std::string pixels(ilImage* image) {
    if (image == nullptr) {
        return "<none>";
    }
    // The cast is unchecked: the image must really be an ilKVMemoryImg. A 3 x 2 grey pattern with
    // seed 10 prints as 3x2x1:10,17,24,31,38,45, with the comma at the end.
    auto* memory = static_cast<ilKVMemoryImg*>(image);
    std::ostringstream out;
    out << memory->size.x << "x" << memory->size.y << "x" << memory->size.c << ":";
    const auto* p = static_cast<const std::uint8_t*>(memory->pixelData);
    for (int i = 0; i < memory->size.x * memory->size.y * memory->size.c; ++i) {
        out << int(p[i]) << ",";
    }
    return out.str();
}

// One brush row with its parameters and stamps.
inline void writeBrush(BrushPresetTable& table, BrushPreset& source) {
    // The table is given a copy, so the caller can write one brush to several tables, as
    // makeFactoryLibrary does for the twins. The id is set on the copy again, so the row does not
    // depend on what clone does with it.
    om::RefPtr<BrushPreset> copy = BrushPreset::clone(&source);
    copy->setId(source.getId());
    ASSERT_TRUE(table.addPreset(copy.get(), 1));
    ASSERT_TRUE(BrushPresetRows::writeToTable(*copy, &table, true));
    ASSERT_TRUE(BrushPresetRows::writeStampsToTable(*copy, &table, true));
}

// The stamp's pattern follows the angle unless a seed is given.
inline om::RefPtr<BrushPreset> stampedBrush(const std::string& id, float angle, const std::string& texture = "",
                                            const std::string& thumbnail = "", int stampSeed = -1) {
    om::RefPtr<BrushPreset> brush = preset(id, angle);
    brush->setStampImage(0, pattern(3, 2, 1, stampSeed >= 0 ? stampSeed : static_cast<int>(angle)).get());
    if (!texture.empty()) {
        brush->setTexture(u16(texture), 1);
    }
    if (!thumbnail.empty()) {
        brush->setThumbnail(u16(thumbnail));
    }
    return brush;
}

inline void writeSet(BrushPresetDatabase& db, bool factory, const std::string& uuid, const std::string& name, double index,
                     int op, const std::vector<std::string>& brushIds, int brushOp = 0) {
    om::RefPtr<BrushPresetSet> set(new BrushPresetSet(u16(uuid), u16(name), index, u""));
    ASSERT_TRUE(db.setTable(factory)->insertSetWith(set.get(), op, index));
    for (std::size_t i = 0; i < brushIds.size(); ++i) {
        // Positions start at 1 and follow the order of brushIds. op marks the set's own row and
        // brushOp its memberships, so the two can differ.
        ASSERT_TRUE(db.membershipTable(factory)->insertMembershipRow(u16(brushIds[i]), u16(uuid), brushOp,
                                                                     static_cast<double>(i + 1)));
    }
}

inline void writeIcon(BrushPresetDatabase& db, const std::string& id, int seed, const std::string& name = "", int flags = 0) {
    om::RefPtr<BrushPresetIconTable::BrushIcon> row(new BrushPresetIconTable::BrushIcon());
    row->id = u16(id);
    row->imageNormal = pattern(4, 3, 4, seed);
    row->imageHD = pattern(8, 6, 4, seed + 1);
    row->personalizedName = u16(name);
    row->flags = flags;
    ASSERT_TRUE(db.icons().addIcon(row, 3));
}

inline void writeTexture(BrushPresetDatabase& db, const std::string& id, int seed, const std::string& name = "") {
    om::RefPtr<BrushPresetTextureTable::BrushTexture> row(new BrushPresetTextureTable::BrushTexture());
    row->id = u16(id);
    row->textureImage = pattern(6, 5, 1, seed);
    row->flags = 2;
    row->personalizedName = u16(name);
    ASSERT_TRUE(db.textures().addTexture(row, 3));
}

inline void writeFavourites(BrushPresetDatabase& db, bool factory, const std::vector<std::string>& ids, int tier) {
    BrushPresetPalette& palette = db.favorites(factory);
    BrushPresetPalette::Items items;
    // The rows already there are read first and written back with the new ones, so a second call
    // for another tier keeps the first: f1 and f2 in tier 20 stay when f3 goes into tier 10.
    // Positions restart at 1 in each call.
    palette.readAllRows(items);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        items.push_back(om::RefPtr<BrushPresetPalette::Item>(
            new BrushPresetPalette::Item(u16(ids[i]), static_cast<std::int32_t>(i + 1), tier)));
    }
    ASSERT_TRUE(palette.writeRows(items, &palette, true));
}

// The factory library: brushes f1 (texture "Grain", icon "palette_f1"), f2 and f3 with their twins,
// sets Basic (f1, f2) and Second (f3), favourites f1, f2 in tier 20 and f3 in tier 10, icons and textures.
inline void makeFactoryLibrary(const std::string& file) {
    BrushPresetDatabase db;
    ASSERT_TRUE(db.open(u16(file), omString::IString()));
    ASSERT_EQ(db.beginTransaction(), SQLITE_OK);
    const om::RefPtr<BrushPreset> brushes[] = {stampedBrush("f1", 10, "Grain", "palette_f1"), stampedBrush("f2", 20),
                                               stampedBrush("f3", 30, "", "palette_f3")};
    for (const auto& brush : brushes) {
        // brushTable takes factory, then custom. Both tables get equal rows, so a reset has a
        // known target: an f2 edited to angle 25 must return to 20.
        writeBrush(db.brushTable(false, false), *brush);
        writeBrush(db.brushTable(true, false), *brush);
    }
    for (bool factory : {false, true}) {
        writeSet(db, factory, "basic", "Basic", 1, 0, {"f1", "f2"});
        writeSet(db, factory, "second", "Second", 2, 0, {"f3"});
        writeFavourites(db, factory, {"f1", "f2"}, 20);
        writeFavourites(db, factory, {"f3"}, 10);
    }
    writeIcon(db, "palette_f1", 1, "Icon One");
    writeIcon(db, "palette_f3", 5);
    writeTexture(db, "Grain", 9, "Grain Name");
    ASSERT_EQ(db.commitTransaction(), SQLITE_OK);
}

// The factory library opened read-only with the user library in the same folder, loaded and composed.
struct Layered {
    // Only the folder is passed to open, so userFile must spell the name that the library itself
    // uses there. With build false no file is made and nothing is open until the caller calls
    // open.
    explicit Layered(bool build = true) : factoryFile(folder.file("factory.sqlite3")), userFile(folder.file("UserBrushes_v103.sqlite3")) {
        if (build) {
            makeFactoryLibrary(factoryFile);
            open();
        }
    }
    void open() {
        ASSERT_TRUE(library.open(u16(factoryFile), u16(folder.path())));
        ASSERT_NE(library.userLibrary(), nullptr);
        ASSERT_TRUE(library.loadBrushes());
        ASSERT_TRUE(library.loadImages());
        ASSERT_TRUE(library.loadSets());
        ASSERT_TRUE(library.upgradeContents());
    }
    void reopen() {
        library.close();
        open();
    }
    // Valid only after open has succeeded, since the pointer is dereferenced unchecked. Fetch it
    // again after reopen instead of keeping the reference.
    BrushPresetDatabase& user() { return *library.userLibrary(); }
    // Declared first because the two paths are built from it. Members are destroyed in reverse
    // order, so library goes before folder.
    TempFolder folder;
    std::string factoryFile;
    std::string userFile;
    BrushPresetDatabase library;
};

// User rows: a user copy of f2 (angle 25, the factory stamp), a custom brush "c1" with its defaults in a new set "Mine"
// that also holds f1 (moved there), a user icon and texture, favourites and the current set.
inline void addUserRows(Layered& layered) {
    BrushPresetDatabase& user = layered.user();
    ASSERT_EQ(user.beginTransaction(), SQLITE_OK);
    om::RefPtr<BrushPreset> edited = stampedBrush("f2", 25, "", "", 20);
    writeBrush(user.brushTable(false, false), *edited);
    om::RefPtr<BrushPreset> custom = stampedBrush("c1", 40, "UserTex", "userIcon");
    custom->setPersonalizedName(u"My Custom");
    writeBrush(user.brushTable(false, true), *custom);
    writeBrush(user.brushTable(true, true), *custom);
    // Index 1.5 falls between the factory sets Basic at 1 and Second at 2.
    writeSet(user, false, "mine", "Mine", 1.5, 1, {"c1"}, 1);
    ASSERT_TRUE(user.membershipTable(false)->insertMembershipRow(u"f1", u"mine", 3, 2));
    writeIcon(user, "userIcon", 20, "User Icon", 1);
    writeTexture(user, "UserTex", 30);
    writeFavourites(user, false, {"c1", "f2"}, 20);
    ASSERT_TRUE(user.configurations().setQuickBrushSet(u"Mine", 1));
    ASSERT_EQ(user.commitTransaction(), SQLITE_OK);
    // The rows went past the composed list, which takes them in when the library is loaded again.
    layered.reopen();
}

// What a library holds in memory, in a comparable form.
inline std::vector<std::string> summary(BrushPresetDatabase& db) {
    // Order counts: lines follow the tables, so equal rows in another order give another summary.
    // Pixels, stamps and the position numbers of favourites are left out, so equal summaries say
    // nothing of them.
    std::vector<std::string> out;
    out.push_back("version " + std::to_string(db.userVersion()));
    for (BrushPresetTableBase* table : db.tableList()) {
        out.push_back(u8(table->name()) + (table->exists() ? " exists" : " missing"));
    }
    for (bool factory : {false, true}) {
        for (bool custom : {false, true}) {
            BrushPresetTable& table = db.brushTable(factory, custom);
            for (std::size_t i = 0; i < table.presetCount(); ++i) {
                om::RefPtr<BrushPreset> p = table.presetAt(i);
                // The table's key and the brush's id are both printed because they can differ: a
                // brush of an unconverted library is keyed by its legacy id while its own id is
                // empty.
                out.push_back(u8(table.name()) + " " + u8(table.keyOf(*p)) + "=" + u8(p->getId()) + " " + u8(p->getName()) +
                              " " + std::to_string(p->getAngle()));
            }
        }
    }
    for (bool factory : {false, true}) {
        BrushPresetSetTable& sets = *db.setTable(factory);
        for (std::size_t i = 0; i < sets.setCount(); ++i) {
            om::RefPtr<BrushPresetSet> set = sets.setAt(i);
            std::string line = u8(sets.name()) + " " + u8(set->uuid) + " " + u8(set->name) + " op" + std::to_string(set->op) + ":";
            for (const auto& item : set->items) {
                line += " " + u8(item->brushId);
            }
            out.push_back(line);
        }
        for (const auto& row : db.membershipTable(factory)->memberships()) {
            out.push_back("map " + u8(row->brushUUID) + "@" + u8(row->setUUID) + " op" + std::to_string(row->op));
        }
        for (const auto& item : db.favorites(factory).items()) {
            out.push_back("favourite " + u8(item->brushId) + " " + std::to_string(item->tier));
        }
    }
    for (std::uint64_t i = 0; i < db.icons().iconCount(); ++i) {
        out.push_back("icon " + u8(db.icons().iconAt(i)->id));
    }
    for (std::uint64_t i = 0; i < db.textures().textureCount(); ++i) {
        out.push_back("texture " + u8(db.textures().textureAt(i)->id));
    }
    out.push_back("current " + u8(db.configurations().quickBrushSet()));
    return out;
}

// The composed list as set names with their brushes (personalized name, else id) and angles.
inline std::vector<std::string> shownSets(BrushPresetDatabase& library) {
    std::vector<std::string> out;
    for (std::size_t s = 0; s < library.brushSetCount(); ++s) {
        om::RefPtr<BrushPresetSet> set = library.brushSetAt(s);
        std::string line = u8(set->name) + "|" + u8(set->personalizedName) + ":";
        for (std::size_t b = 0; b < set->brushCount(); ++b) {
            om::RefPtr<BrushPreset> brush = set->brushAt(b);
            if (!brush) {
                // items and the brushes share one index, so an entry with no brush object still
                // prints the id it refers to instead of vanishing from the line.
                line += " <missing " + u8(set->items[b]->brushId) + ">";
                continue;
            }
            const omString::IString shown = brush->getPersonalizedName().isEmpty() ? brush->getId() : brush->getPersonalizedName();
            // The angle is cut to a whole number: 25.9 prints as 25. A finished line reads like
            // "Basic|: f1@10 f2@20", where nothing between the bar and the colon means no
            // personalized name.
            line += " " + u8(shown) + "@" + std::to_string(static_cast<int>(brush->getAngle()));
        }
        out.push_back(line);
    }
    return out;
}

}  // namespace brushtest
