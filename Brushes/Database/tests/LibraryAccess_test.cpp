// A factory library with its user library attached: lookups answer the user copy first, writes go to
// the user library, and the factory file is never written.

#include <fstream>

#include "Image/Base/Image.h"
#include "Image/Memory/KVMemoryImg.h"
#include "LibraryFixture.h"

using namespace brushtest;

namespace {

// Binary mode keeps the bytes free of newline translation, so two readings compare equal exactly
// when the file's content did not change. A file that cannot be opened reads as an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The rows for this table are inserted without a column list, so the column order here fixes what
// each value means. In VALUES(NULL, 'Basic', 'basic', '', 20, 1, '', 0) the NULL lets SQLite
// assign the id, 20 lands in tier and 1 in index.
const char* kSetSchema =
    "CREATE TABLE [BrushSet] ([id] INTEGER PRIMARY KEY AUTOINCREMENT, [name] TEXT, [uuid] TEXT, [state] TEXT,"
    " [tier] INTEGER DEFAULT 0, [index] double DEFAULT 0, [personalizedName] TEXT, [op] INTEGER DEFAULT 0);";

// Fills the normal image alone and leaves the other members as the constructor set them. The tests
// below pass flags 0 for the factory's icons and 1 for the user's.
om::RefPtr<BrushPresetIconTable::BrushIcon> icon(const char* id, int flags) {
    om::RefPtr<BrushPresetIconTable::BrushIcon> row(new BrushPresetIconTable::BrushIcon());
    row->id = u16(id);
    row->flags = flags;
    row->imageNormal = new ilKVMemoryImg(2, 2, 1, 4, ilUChar, ilInterleaved);
    return row;
}

// A factory file (written by the test, then opened read-only) and a user folder.
struct Layered {
    // Builds both files before the layered library is opened: first the factory file in one step,
    // then the user file through a database object of its own.
    Layered() : factoryFile(folder.file("factory.sqlite3")), userFile(folder.file("UserBrushes_v103.sqlite3")) {
        // The rows are chosen to tell the libraries and tiers apart: 'shared' starts at angle 1,
        // so a changed copy is easy to spot, and of the three favourites two have tier 20 and one
        // has tier 10.
        makeLibraryFile(factoryFile,
                        103,
                        brushTableSql() + kSetSchema +
                            "INSERT INTO Brush (id, angle) VALUES('shared', 1);"
                            "INSERT INTO Brush (id, angle) VALUES('factoryOnly', 2);"
                            "INSERT INTO BrushSet VALUES(NULL, 'Basic', 'basic', '', 20, 1, '', 0);"
                            "INSERT INTO BrushSet VALUES(NULL, 'Second', 'second', '', 20, 2, '', 0);"
                            "CREATE TABLE BrushFavorites (brushUUID STRING, paletteIndex DEFAULT 0, tier DEFAULT 0);"
                            "INSERT INTO BrushFavorites VALUES('shared', 1, 20);"
                            "INSERT INTO BrushFavorites VALUES('factoryOnly', 2, 20);"
                            "INSERT INTO BrushFavorites VALUES('old', 1, 10);");
        {
            // The inner scope destroys this object before the file is changed with plain SQL and
            // opened again as part of the layered library.
            BrushPresetDatabase user;  // the user library as an earlier start left it
            EXPECT_TRUE(user.open(u16(userFile), omString::IString()));
        }
        // Adds the brush table to the user file before open() loads it. Later tests read their
        // saved rows straight from this table.
        execSql(userFile, brushTableSql());
        open();
    }
    // A separate void method because the ASSERT macros return from the function they stand in,
    // which a constructor does not allow. A failure therefore ends open() early but not the test
    // that built the object. The load calls need the opened library, and the search at the end
    // needs the loaded brushes.
    void open() {
        ASSERT_TRUE(library.open(u16(factoryFile), u16(folder.path())));
        ASSERT_NE(library.userLibrary(), nullptr);
        ASSERT_TRUE(library.loadBrushes());
        ASSERT_TRUE(library.loadImages());
        ASSERT_TRUE(library.loadSets());
        // Kept so that tests can compare addresses and tell the factory's own object from a user
        // copy with the same id.
        factoryShared = library.brushTable(false, false).findPreset(u"shared");
        ASSERT_TRUE(factoryShared);
    }
    // Must stay the first member. Members are initialised in declaration order, and both paths are
    // made from this folder; they are destroyed in reverse, so the library goes before its folder
    // does.
    TempFolder folder;
    std::string factoryFile;
    std::string userFile;
    BrushPresetDatabase library;
    om::RefPtr<BrushPreset> factoryShared;
};

}  // namespace

TEST(LibraryAccess, LookupsAnswerTheUserCopyFirst) {
    Layered lib;
    BrushPresetDatabase* user = lib.library.userLibrary();
    om::RefPtr<BrushPreset> copy = preset("shared", 5);
    ASSERT_TRUE(user->brushTable(false, false).addPreset(copy.get(), 3));
    // Compares addresses, not contents: the lookup has to return the very object that was added to
    // the user's table.
    EXPECT_EQ(lib.library.findBrush(u"shared").get(), copy.get());
    EXPECT_EQ(lib.library.findBrushIn(u"shared", 2).get(), lib.factoryShared.get());  // own tables only
    EXPECT_EQ(lib.library.findBrush(u"factoryOnly")->getId(), omString::IString(u"factoryOnly"));
    EXPECT_FALSE(lib.library.findBrush(u"nobody"));
    // The user copy of 'shared' does not raise the count, which stays at the two factory brushes.
    // Index 2 is thus one past the end and yields a null pointer.
    EXPECT_EQ(lib.library.brushCount(), 2u);
    EXPECT_FALSE(lib.library.brushAt(2));
    // Removing the user copy uncovers the factory brush again, since the copy had hidden it
    // without replacing it.
    ASSERT_TRUE(user->brushTable(false, false).removePreset(u"shared", 3));
    EXPECT_EQ(lib.library.findBrush(u"shared").get(), lib.factoryShared.get());

    // A set of the user library finds a brush that only the factory library holds.
    om::RefPtr<BrushPresetSet> set(new BrushPresetSet(u"us", u"Mine", 1, u""));
    ASSERT_TRUE(user->setTable(false)->addSet(set.get(), -1, 3, false));
    // The set is given an id and no brush object, so brushAt(0) has to resolve it across the
    // libraries. That assert also guards the dereference of the item's preset on the next line.
    set->addBrushId(u"factoryOnly", -1);
    ASSERT_TRUE(set->brushAt(0));
    EXPECT_EQ(set->items[0]->preset->getId(), omString::IString(u"factoryOnly"));
}

TEST(LibraryAccess, SavingAFactoryBrushMakesAUserCopyAndLeavesTheFactoryFile) {
    Layered lib;
    // Taken once the library is open, so the comparisons below cover what the saves do to the
    // file.
    const std::string factoryBytes = readAll(lib.factoryFile);
    lib.factoryShared->setAngle(9);
    // The call names the factory's brush and the factory's table, yet the row goes to the user
    // library. The edit moves along with it: the copy has angle 9, while the factory object falls
    // back to 1.
    ASSERT_TRUE(lib.library.saveBrush(lib.factoryShared.get(), &lib.library.brushTable(false, false)));
    om::RefPtr<BrushPreset> copy = lib.library.findBrush(u"shared");
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), lib.factoryShared.get());
    EXPECT_EQ(copy->getTable(), &lib.library.userLibrary()->brushTable(false, false));
    EXPECT_EQ(copy->getAngle(), 9.0f);
    EXPECT_EQ(lib.factoryShared->getAngle(), 1.0f);  // read back from its factory row
    EXPECT_EQ(queryOne(lib.userFile, "SELECT angle FROM Brush WHERE id='shared'"), "9.0");
    // Counting the rows of an existing table yields a row even when it is empty, and the result
    // would be "0". Getting no row at all shows that the save did not create the map table.
    EXPECT_EQ(queryOne(lib.userFile, "SELECT count(*) FROM Brush_BrushSet_Map"), "<none>");  // in no set
    EXPECT_EQ(readAll(lib.factoryFile), factoryBytes);

    // From then on the user copy is what is saved.
    copy->setAngle(11);
    // The factory object is passed again and still has angle 1, but the row becomes 11. The id
    // leads to the user copy, and that copy's values are written over its existing row, so the
    // count stays at 1.
    ASSERT_TRUE(lib.library.saveBrush(lib.factoryShared.get(), &lib.library.brushTable(false, false)));
    EXPECT_EQ(queryOne(lib.userFile, "SELECT angle FROM Brush WHERE id='shared'"), "11.0");
    EXPECT_EQ(queryOne(lib.userFile, "SELECT count(*) FROM Brush"), "1");
    copy->setStampImage(0, new ilKVMemoryImg(2, 2, 1, 1, ilUChar, ilInterleaved));
    // Stamps go through a call of their own, again made with the factory's objects, and the column
    // type shows that image data reached the user's row.
    ASSERT_TRUE(lib.library.saveBrushStamps(lib.factoryShared.get(), &lib.library.brushTable(false, false)));
    EXPECT_EQ(queryOne(lib.userFile, "SELECT typeof(stamp1) FROM Brush WHERE id='shared'"), "blob");
    EXPECT_EQ(readAll(lib.factoryFile), factoryBytes);

    // Without a user library the brush is written into its own table.
    BrushPresetDatabase alone;
    ASSERT_TRUE(alone.open(u16(lib.userFile), omString::IString()));
    om::RefPtr<BrushPreset> own = preset("shared", 4);
    ASSERT_TRUE(alone.saveBrush(own.get(), &alone.brushTable(false, false)));
    // The row last held 11, so reading 4 shows that this save replaced it in the file that was
    // opened alone.
    EXPECT_EQ(queryOne(lib.userFile, "SELECT angle FROM Brush WHERE id='shared'"), "4.0");
}

TEST(LibraryAccess, FavouritesAndTheCurrentSet) {
    Layered lib;
    BrushPresetDatabase* user = lib.library.userLibrary();
    // The user library has no favourites of its own: the factory's tier-20 rows answer.
    EXPECT_EQ(lib.library.favoriteCount(false), 2u);
    // An index past the last favourite gives a null brush, even with the factory's list answering.
    EXPECT_EQ(lib.library.favoriteBrushAt(5, true).get(), nullptr);
    ASSERT_TRUE(lib.library.setFavorites({u"factoryOnly"}, true, -1));
    // One stored favourite is enough to replace the factory's list as a whole; the two lists are
    // not merged. Passing true still counts the factory's two rows.
    EXPECT_EQ(lib.library.favoriteCount(false), 1u);
    EXPECT_EQ(lib.library.favoriteCount(true), 2u);
    EXPECT_EQ(querySql(lib.userFile, "SELECT brushUUID FROM BrushFavorites"), (std::vector<std::string>{"factoryOnly"}));
    // All three original rows are counted here, including the tier 10 row that favoriteCount
    // leaves out.
    EXPECT_EQ(queryOne(lib.factoryFile, "SELECT count(*) FROM BrushFavorites"), "3");

    // Without a user library the stored name or the first set answers; with nothing, none.
    BrushPresetDatabase alone;
    ASSERT_TRUE(alone.open(u16(lib.factoryFile), u16(lib.folder.path() + "/elsewhere")));
    ASSERT_TRUE(alone.loadSets());
    om::RefPtr<BrushPresetSet> current = alone.currentBrushSet();
    ASSERT_TRUE(current);
    // No set name is stored, so the first set answers: 'basic' has index 1 and 'second' has index
    // 2.
    EXPECT_EQ(current->uuid, omString::IString(u"basic"));
    BrushPresetDatabase empty;
    ASSERT_TRUE(empty.open(u16(lib.folder.file("empty.sqlite3")), omString::IString()));
    EXPECT_FALSE(empty.currentBrushSet());
    EXPECT_TRUE(empty.currentBrushSetName().isEmpty());

    // Choosing a set stores its name in the user library and drops the cached set.
    ASSERT_TRUE(lib.library.setCurrentBrushSet(u"Second"));
    EXPECT_EQ(queryOne(lib.userFile, "SELECT Value FROM Configurations WHERE Name='QuickBrushSet'"), "Second");
    EXPECT_EQ(u8(lib.library.currentBrushSetName()), "Second");
    // The choice is stored by name, "Second", while the set found has the uuid "second", so this
    // checks the step from the stored name back to the set.
    EXPECT_EQ(lib.library.currentBrushSet()->uuid, omString::IString(u"second"));
    EXPECT_EQ(u8(user->configurations().quickBrushSet()), "Second");
}

TEST(LibraryAccess, IconsAndTexturesSpanBothLibraries) {
    TempFolder folder;
    const std::string factoryFile = folder.file("factory.sqlite3");
    {
        // The scope closes the writer before the file's bytes are read below, so the reading is of
        // a finished file.
        BrushPresetDatabase writer;  // the factory library as shipped
        ASSERT_TRUE(writer.open(u16(factoryFile), omString::IString()));
        ASSERT_TRUE(writer.icons().addIcon(icon("builtin", 0), 3));
        ASSERT_TRUE(writer.icons().addIcon(icon("shared", 0), 3));
    }
    // Read before the layered library opens the file, so the comparison at the end covers opening
    // and loading as well as the edits.
    const std::string factoryBytes = readAll(factoryFile);
    BrushPresetDatabase library;
    ASSERT_TRUE(library.open(u16(factoryFile), u16(folder.path())));
    ASSERT_TRUE(library.loadImages());
    BrushPresetDatabase* user = library.userLibrary();
    om::RefPtr<BrushPresetIconTable::BrushIcon> mine = icon("shared", 1);
    mine->personalizedName = u"Mine";
    ASSERT_TRUE(user->icons().addIcon(mine, 3));
    ASSERT_TRUE(user->icons().addIcon(icon("userOnly", 1), 3));

    // Icons are counted per library without merging equal ids: 2 from the factory plus 2 from the
    // user. Factory icons take indexes 0 and 1, so "shared" occurs twice and index 2 is the user's
    // copy.
    EXPECT_EQ(library.iconCount(), 4u);
    EXPECT_EQ(library.iconAt(2)->id, omString::IString(u"shared"));  // the user library's first icon
    EXPECT_EQ(library.iconAt(2).get(), mine.get());
    EXPECT_FALSE(library.iconAt(4));
    // The id is matched without regard to case, and the user's name for it wins over the factory's
    // icon.
    EXPECT_EQ(u8(library.iconName(u"SHARED")), "Mine");
    EXPECT_TRUE(library.isBuiltInIcon(u"builtin"));
    EXPECT_FALSE(library.isBuiltInIcon(u"userOnly"));
    EXPECT_TRUE(library.iconImage(u"userOnly", 0, false));
    // The same id is found by iconImage a line earlier; ownIconImage does not look into the user
    // library.
    EXPECT_FALSE(library.ownIconImage(u"userOnly", 0, false));
    ASSERT_TRUE(library.renameIcon(u"shared", u"Renamed"));
    ASSERT_TRUE(library.removeIcon(u"userOnly"));
    EXPECT_FALSE(library.removeIcon(u"builtin"));  // the factory library is never written
    // One of the four icons went with "userOnly". The refused removal of "builtin" must not lower
    // the count.
    EXPECT_EQ(library.iconCount(), 3u);
    // Closed first, so that anything written during closing would show up in the comparison.
    library.close();
    EXPECT_EQ(readAll(factoryFile), factoryBytes);
}
