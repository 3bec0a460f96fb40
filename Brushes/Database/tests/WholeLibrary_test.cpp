// Whole-library changes over real files: converting libraries of versions 7 and 8, a conversion that
// fails and leaves memory equal to the file, returning to the factory state with and without a user
// library, and purging textures no brush uses.

#include "WholeLibraryFixture.h"

using namespace brushtest;

namespace {

std::string pngHex() {
    om::RefPtr<omData> png = makePng(2, 2, 8, 0, {{1, 2}, {3, 4}});
    std::string hex;
    const auto* bytes = static_cast<const std::uint8_t*>(png->data());
    for (std::size_t i = 0; i < png->length(); ++i) {
        // Room for two hex digits and the terminating zero. %02X keeps a leading zero, so byte 10
        // gives "0A" and the literal has an even number of digits, which SQLite requires.
        char two[3];
        std::snprintf(two, sizeof two, "%02X", bytes[i]);
        hex += two;
    }
    return "X'" + hex + "'";
}

std::string positionalTable(int columns) {
    // positionalTable(3) gives CREATE TABLE [Brush] (c0 INTEGER PRIMARY KEY, c1, c2); and the
    // column names carry no meaning, so a conversion can find a value only by its position.
    std::string sql = "CREATE TABLE [Brush] (c0 INTEGER PRIMARY KEY";
    for (int i = 1; i < columns; ++i) {
        sql += ", c" + std::to_string(i);
    }
    return sql + ");";
}

// One legacy brush row: key, legacy id and name substituted into the layout's VALUES text.
struct LegacyLayout {
    int version;
    // Must equal the number of values in row, or SQLite refuses the INSERT: 33 and 42 for the two
    // layouts below.
    int columns;
    std::string row;  // with $KEY, $LEGACY and $NAME
};

std::string legacyRow(const LegacyLayout& layout, int key, const std::string& legacy, const std::string& name) {
    std::string row = layout.row;
    for (auto [from, to] : {std::pair<std::string, std::string>{"$KEY", std::to_string(key)},
                            {"$LEGACY", legacy}, {"$NAME", name}}) {
        // Replaces the first occurrence only. A layout that lacks one of the three placeholders
        // makes replace throw out_of_range, and a name with a single quote would end the SQL
        // string early, so neither may be passed.
        row.replace(row.find(from), from.size(), to);
    }
    return "INSERT INTO Brush VALUES" + row + ";";
}

const LegacyLayout kVersion7{7, 33,
                             "($KEY, '$LEGACY', 'brush', 2, 30, '$NAME', 0.1, 1, 1, 20, 100, 0.5, 0.01, 2, 0.1, 0.2, 8, 1,"
                             " 0.3, 0.5, 0, " + pngHex() + ", NULL, NULL, '[old]', NULL, NULL, NULL, NULL, NULL, '{}', 10, 1)"};
// The same facts sit at other positions than in version 7: the name is value 7 instead of 6, and
// the PNG is value 31 instead of 22. A conversion therefore has to pick its positions by version.
const LegacyLayout kVersion8{8, 42,
                             "($KEY, '$LEGACY', 'brush', 12, 40, 30, '$NAME', 0.1, 9, 9, 9, 0.2, 0.3, 1, 1, 20, 100, 0.5,"
                             " 0.01, 2, 0.1, 0.2, 8, 1, 0.3, 0.5, 9, 1, 1, 0, " + pngHex() + ", NULL, NULL, '[old]', NULL,"
                             " NULL, NULL, NULL, NULL, '{}', 10, 1)"};

// Three brushes (one of them in both sets), two sets, three memberships per ... and two favourites.
void makeLegacyLibrary(const std::string& file, const LegacyLayout& layout, const std::string& thirdName) {
    // Sets and favourites point at brushes by legacy id, not by name, so a conversion that changes
    // brush ids must rewrite these rows too. L1 sits in both sets, at position 1 in u1 and 2 in
    // u2. thirdName decides the outcome: "Brush B" converts, "hard pencil" collides.
    makeLibraryFile(file, layout.version,
                    positionalTable(layout.columns) + legacyRow(layout, 1, "L1", "Pencils_Hard") +
                        legacyRow(layout, 2, "L2", "Brush A") + legacyRow(layout, 3, "L3", thirdName) +
                        "CREATE TABLE BrushSet (id INTEGER PRIMARY KEY, name TEXT, uuid TEXT, state TEXT, tier INTEGER);"
                        "INSERT INTO BrushSet VALUES(1, 'One', 'u1', 's', 0);"
                        "INSERT INTO BrushSet VALUES(2, 'Two', 'u2', 's', 0);"
                        "CREATE TABLE Brush_BrushSet_Map (brushUUID STRING, setUUID STRING, setIndex INTEGER);"
                        "INSERT INTO Brush_BrushSet_Map VALUES('L1', 'u1', 1);"
                        "INSERT INTO Brush_BrushSet_Map VALUES('L2', 'u1', 2);"
                        "INSERT INTO Brush_BrushSet_Map VALUES('L3', 'u2', 1);"
                        "INSERT INTO Brush_BrushSet_Map VALUES('L1', 'u2', 2);"
                        "CREATE TABLE BrushFavorites (brushUUID STRING, paletteIndex DEFAULT 0);"
                        "INSERT INTO BrushFavorites VALUES('L2', 1);"
                        "INSERT INTO BrushFavorites VALUES('L3', 2);");
}

struct Loaded {
    // Loads the library but does not call upgradeContents, so a test can run the conversion or the
    // reset itself and check what it returns.
    explicit Loaded(const std::string& path) : file(path) {
        EXPECT_TRUE(db.open(u16(file), omString::IString()));
        EXPECT_TRUE(db.loadBrushes());
        EXPECT_TRUE(db.loadImages());
        EXPECT_TRUE(db.loadSets());
    }
    std::string file;
    BrushPresetDatabase db;
};

// Every row of every table, by columns, in a stable order.
std::vector<std::string> fullDump(const std::string& file) {
    // Automatic indexes have a NULL sql, and joining NULL with || would turn the whole line into
    // NULL, so ifnull keeps their names in the dump.
    std::vector<std::string> rows = querySql(file, "SELECT name || ':' || ifnull(sql, '') FROM sqlite_master ORDER BY name");
    for (const std::string& table : querySql(file, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")) {
        const auto columns = querySql(file, "SELECT name FROM pragma_table_info('" + table + "')");
        std::string expression = "''";
        for (const std::string& column : columns) {
            // quote keeps apart what plain text would merge: NULL, the number 1, the text '1' and
            // blobs all look different. For columns a and b the query selects '' || quote([a]) ||
            // ',' || quote([b]) || ','.
            expression += " || quote([" + column + "]) || ','";
        }
        for (const std::string& row : querySql(file, "SELECT " + expression + " FROM [" + table + "] ORDER BY rowid")) {
            rows.push_back(table + ":" + row);
        }
    }
    rows.push_back("version " + queryOne(file, "PRAGMA user_version"));
    return rows;
}

}  // namespace

class LegacyConversion : public ::testing::TestWithParam<LegacyLayout> {};

TEST_P(LegacyConversion, KeepsEveryBrushSetMembershipAndFavourite) {
    TempFolder folder;
    const std::string file = folder.file("old.sqlite3");
    makeLegacyLibrary(file, GetParam(), "Brush B");
    Loaded lib(file);
    ASSERT_TRUE(lib.db.upgradeContents());
    EXPECT_EQ(lib.db.userVersion(), 103);
    EXPECT_EQ(queryOne(file, "PRAGMA user_version"), "103");
    // Ids now come from the names: "Pencils_Hard" becomes "Hard Pencil", while "Brush A" and
    // "Brush B" stay as they were. The legacy ids L1 to L3 are gone.
    EXPECT_EQ(querySql(file, "SELECT id FROM Brush ORDER BY id"), (std::vector<std::string>{"Brush A", "Brush B", "Hard Pencil"}));
    EXPECT_EQ(querySql(file, "SELECT name || '=' || uuid FROM BrushSet ORDER BY [index]"), (std::vector<std::string>{"One=u1", "Two=u2"}));
    EXPECT_EQ(querySql(file, "SELECT brushUUID || '@' || setUUID FROM Brush_BrushSet_Map ORDER BY setUUID, setIndex"),
              (std::vector<std::string>{"Hard Pencil@u1", "Brush A@u1", "Brush B@u2", "Hard Pencil@u2"}));
    // The old table has no tier, so the two favourites are repeated in tiers 0, 10 and 20, which
    // makes six rows.
    EXPECT_EQ(querySql(file, "SELECT brushUUID || ':' || tier FROM BrushFavorites ORDER BY tier, paletteIndex"),
              (std::vector<std::string>{"Brush A:0", "Brush B:0", "Brush A:10", "Brush B:10", "Brush A:20", "Brush B:20"}));
    // Every table of the current layout is there except the custom brush tables, made on first use.
    for (const char* table : {"BrushSetFactoryDefaults", "Brush_BrushSet_MapFactoryDefaults", "BrushFavoritesFactoryDefaults",
                              "Icons", "Textures", "Configurations"}) {
        EXPECT_EQ(queryOne(file, std::string("SELECT count(*) FROM sqlite_master WHERE name='") + table + "'"), "1") << table;
    }
    // Each legacy texture block moved out under its brush's old name.
    EXPECT_EQ(querySql(file, "SELECT id FROM Textures ORDER BY id"), (std::vector<std::string>{"Brush A", "Brush B", "Pencils_Hard"}));
    // The brush keeps the old name here although its id changed, because that is the id of its row
    // in Textures.
    EXPECT_EQ(queryOne(file, "SELECT texture FROM Brush WHERE id='Hard Pencil'"), "Pencils_Hard");

    // Memory holds what a fresh reading of the file holds, and the sets show the renamed brushes.
    Loaded again(file);
    ASSERT_TRUE(again.db.upgradeContents());  // already current: nothing to convert
    EXPECT_EQ(summary(lib.db), summary(again.db));
    ASSERT_EQ(again.db.brushSetCount(), 2u);
    om::RefPtr<BrushPresetSet> two = again.db.brushSetAt(1);
    ASSERT_EQ(two->brushCount(), 2u);
    EXPECT_EQ(u8(two->brushAt(0)->getId()), "Brush B");
    EXPECT_EQ(u8(two->brushAt(1)->getId()), "Hard Pencil");
}

TEST_P(LegacyConversion, AFailureRollsBackAndMemoryReadsTheFileAgain) {
    TempFolder folder;
    const std::string file = folder.file("old.sqlite3");
    // The third brush's name becomes an id equal to the first one's but for letter case.
    makeLegacyLibrary(file, GetParam(), "hard pencil");
    // Taken before the library opens, so a change made by opening or loading would count as well
    // as one left by the failed conversion.
    const auto before = fullDump(file);
    Loaded lib(file);
    EXPECT_FALSE(lib.db.upgradeContents());
    EXPECT_EQ(fullDump(file), before);
    EXPECT_EQ(lib.db.userVersion(), GetParam().version);
    Loaded fresh(file);
    EXPECT_EQ(summary(lib.db), summary(fresh.db));
    // The brushes are keyed by their legacy ids again, still without ids of their own.
    om::RefPtr<BrushPreset> first = lib.db.brushTable(false, false).findPreset(u"L1");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->getId().isEmpty());
    // Nothing is left half-open: the next transaction begins.
    EXPECT_EQ(lib.db.beginTransaction(), SQLITE_OK);
    EXPECT_EQ(lib.db.rollbackTransaction(), SQLITE_OK);
}

INSTANTIATE_TEST_SUITE_P(Versions, LegacyConversion, ::testing::Values(kVersion7, kVersion8),
                         [](const auto& info) { return "v" + std::to_string(info.param.version); });

TEST(LibraryReset, UserLibraryLosesEveryUserRowAndTheFactoryFileStays) {
    Layered layered;
    addUserRows(layered);
    const std::vector<std::string> factoryShown = {"Basic|: f1@10 f2@20", "Second|: f3@30"};
    // Guards against an empty test: the user rows must have changed the shown sets before a reset
    // can be seen to undo it.
    ASSERT_NE(shownSets(layered.library), factoryShown);
    const std::string factoryBytes = readBytes(layered.factoryFile);
    ASSERT_TRUE(layered.library.resetToFactoryDefaults());
    EXPECT_EQ(readBytes(layered.factoryFile), factoryBytes);
    for (const char* table : {"Brush", "BrushSet", "Brush_BrushSet_Map", "CustomBrush", "CustomBrushDefaults", "BrushFavorites",
                              "Icons", "Textures"}) {
        // sqlite_master is asked, so 0 means that the table itself is gone, not just empty.
        EXPECT_EQ(queryOne(layered.userFile, std::string("SELECT count(*) FROM sqlite_master WHERE name='") + table + "'"), "0")
            << table;
    }
    EXPECT_EQ(queryOne(layered.userFile, "SELECT Value FROM Configurations WHERE Name='QuickBrushSet'"), "");
    EXPECT_EQ(shownSets(layered.library), factoryShown);
    EXPECT_EQ(layered.library.findBrush(u"f2")->getAngle(), 20);
    EXPECT_FALSE(layered.library.findBrush(u"c1"));
    EXPECT_FALSE(layered.library.hasIcon(u"userIcon"));
    EXPECT_EQ(u8(layered.library.currentBrushSetName()), "Basic");
    // Taken before the reopen, to show that memory already matched the file and did not need a
    // fresh load.
    const auto memory = summary(layered.user());
    layered.reopen();
    EXPECT_EQ(summary(layered.user()), memory);
    EXPECT_EQ(shownSets(layered.library), factoryShown);
}

TEST(LibraryReset, AResetFactoryBrushShowsInItsSetsAtOnce) {
    Layered layered;
    addUserRows(layered);
    ASSERT_EQ(layered.library.findBrush(u"f2")->getAngle(), 25);
    ASSERT_TRUE(layered.library.resetBrushToDefaults(u"f2", 0, 0xFF));
    om::RefPtr<BrushPreset> factory = layered.library.findBrush(u"f2");
    ASSERT_TRUE(factory);
    EXPECT_EQ(factory->getAngle(), 20);
    om::RefPtr<BrushPresetSet> basic = layered.library.findBrushSet(u"Basic");
    ASSERT_TRUE(basic);
    bool shown = false;
    for (std::size_t i = 0; i < basic->brushCount(); ++i) {
        if (basic->items[i]->brushId == omString::IString(u"f2")) {
            // Comparing addresses shows that the set holds the very object findBrush returns. A
            // set still holding the user's copy, with angle 25, would fail.
            EXPECT_EQ(basic->brushAt(i).get(), factory.get());
            shown = true;
        }
    }
    // Without this flag the test would pass silently if f2 were no longer in Basic.
    EXPECT_TRUE(shown);
    const auto memory = shownSets(layered.library);
    layered.reopen();
    EXPECT_EQ(shownSets(layered.library), memory);
}

TEST(LibraryReset, ALockedUserLibraryStaysAsItWas) {
    Layered layered;
    addUserRows(layered);
    const auto shown = shownSets(layered.library);
    const auto memory = summary(layered.user());
    const auto before = fullDump(layered.userFile);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(layered.userFile.c_str(), &other), SQLITE_OK);
    // The second connection holds the write lock, so the reset cannot write to the user file and
    // has to fail as a whole.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(layered.library.resetToFactoryDefaults());
    // The lock must be released before fullDump below can read the file again.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(fullDump(layered.userFile), before);
    EXPECT_EQ(summary(layered.user()), memory);
    EXPECT_EQ(shownSets(layered.library), shown);
}

TEST(LibraryReset, ALibraryOnItsOwnTakesItsFactoryTwins) {
    TempFolder folder;
    const std::string file = folder.file("own.sqlite3");
    makeFactoryLibrary(file);
    {
        BrushPresetDatabase db;
        ASSERT_TRUE(db.open(u16(file), omString::IString()));
        ASSERT_EQ(db.beginTransaction(), SQLITE_OK);
        // "extra" and "custom" have no factory twin, so the reset must remove them; a brush that
        // differs from its twin, as f1 does below, must be restored.
        writeBrush(db.brushTable(false, false), *stampedBrush("extra", 99));
        writeBrush(db.brushTable(false, true), *stampedBrush("custom", 5));
        writeSet(db, false, "mine", "Mine", 3, 0, {"extra"});
        ASSERT_TRUE(db.configurations().setQuickBrushSet(u"Mine", 1));
        ASSERT_EQ(db.commitTransaction(), SQLITE_OK);
        // Runs after the commit, as an open transaction would hold the write lock against another
        // connection. db does not see this change in memory, so the reset is tested on a library
        // loaded anew.
        execSql(file, "UPDATE Brush SET angle=77 WHERE id='f1'; DELETE FROM BrushFavorites;");
    }
    Loaded lib(file);
    ASSERT_TRUE(lib.db.resetToFactoryDefaults());
    // EXCEPT compares whole rows and treats NULLs as equal, so 0 means no Brush row differs from
    // its twin. It would not notice a missing row; the count of 3 covers that.
    const char* twinsEqual = "SELECT count(*) FROM (SELECT * FROM Brush EXCEPT SELECT * FROM BrushFactoryDefaults)";
    EXPECT_EQ(queryOne(file, twinsEqual), "0");
    EXPECT_EQ(queryOne(file, "SELECT count(*) FROM Brush"), "3");
    EXPECT_EQ(queryOne(file, "SELECT count(*) FROM Brush WHERE stamp1 IS NOT NULL"), "3");
    EXPECT_EQ(queryOne(file, "SELECT count(*) FROM CustomBrush"), "0");
    EXPECT_EQ(querySql(file, "SELECT name FROM BrushSet ORDER BY [index]"), (std::vector<std::string>{"Basic", "Second"}));
    EXPECT_EQ(queryOne(file, "SELECT count(*) FROM Brush_BrushSet_Map"), "3");
    // The library's own tier comes back; it had lost every favourite.
    EXPECT_EQ(querySql(file, "SELECT brushUUID || ':' || tier FROM BrushFavorites"), (std::vector<std::string>{"f1:20", "f2:20"}));
    // 77 was in the file when lib loaded it, so the brush in memory has to be replaced or refilled
    // from its twin as well.
    EXPECT_EQ(lib.db.brushTable(false, false).findPreset(u"f1")->getAngle(), 10);
    Loaded fresh(file);
    EXPECT_EQ(summary(lib.db), summary(fresh.db));
}

TEST(LibraryTextures, PurgeKeepsEveryTextureABrushNames) {
    Layered layered;
    BrushPresetDatabase& user = layered.user();
    for (const char* id : {"Used", "PaperOnly", "MixedCase", "Unused"}) {
        writeTexture(user, id, 3);
    }
    om::RefPtr<BrushPreset> brush = stampedBrush("b", 1, "Used");
    // One brush names two textures, one as its texture and one as its paper texture; a purge that
    // looked only at the first would drop PaperOnly.
    brush->setPaperTexture(u"PaperOnly");
    writeBrush(user.brushTable(false, false), *brush);
    // This brush is written only to the custom defaults table and spells the id in capitals.
    // MixedCase survives only if the purge looks at that table as well and compares ids without
    // regard to case.
    writeBrush(user.brushTable(true, true), *stampedBrush("d", 2, "MIXEDCASE"));
    layered.reopen();
    layered.library.purgeUnusedTextures();
    EXPECT_EQ(querySql(layered.userFile, "SELECT id FROM Textures ORDER BY id"),
              (std::vector<std::string>{"MixedCase", "PaperOnly", "Used"}));
    EXPECT_FALSE(layered.library.hasTexture(u"Unused"));
    EXPECT_TRUE(layered.library.hasTexture(u"Grain"));  // the factory library is never purged
}
