// The table base, the configuration table, the conversion context and the favourites table on real
// library files.

#include "Image/Base/Image.h"
#include "LibraryFixture.h"

#include <functional>

using namespace brushtest;

namespace {

// A fresh read-write library in its own folder.
struct FreshLibrary {
    FreshLibrary() : file(folder.file("library.sqlite3")) { EXPECT_TRUE(db.open(u16(file), omString::IString())); }
    // Closing and opening again drops what the library held in memory, so later checks see what
    // reached the file, such as a value set with phase 2 being gone.
    void reopen() {
        db.close();
        EXPECT_TRUE(db.open(u16(file), omString::IString()));
    }
    // The member order matters: file is built from folder, and destruction runs in reverse, so db
    // goes away before the folder and its contents are removed.
    TempFolder folder;
    std::string file;
    BrushPresetDatabase db;
};

std::string schemaOf(const std::string& file, const std::string& table) {
    return queryOne(file, "SELECT sql FROM sqlite_master WHERE name='" + table + "'");
}

}  // namespace

TEST(TableBase, TableLevelStepsKeepTheNameSetInStep) {
    FreshLibrary lib;
    BrushPresetConfig& config = lib.db.configurations();
    EXPECT_FALSE(config.exists());
    EXPECT_TRUE(config.deleteAllRows());  // missing: nothing to do
    static const char16_t* const kExtra[] = {u"[extra] INTEGER;", u"[Name] STRING;", u"[late] INTEGER;"};
    // Adding columns to a missing table succeeds without creating it, as the count of 0 in
    // sqlite_master shows.
    EXPECT_TRUE(config.addColumns(kExtra, 1));
    EXPECT_EQ(queryOne(lib.file, "SELECT count(*) FROM sqlite_master"), "0");

    ASSERT_TRUE(config.createTable());
    EXPECT_TRUE(config.exists());
    EXPECT_TRUE(config.createTable());  // already listed: no SQL
    EXPECT_EQ(schemaOf(lib.file, "Configurations"),
              "CREATE TABLE [Configurations] ([Name] STRING,                     [Value] STRING)");
    // A failing definition stops the list; the ones before it stay.
    EXPECT_FALSE(config.addColumns(kExtra, 3));
    // Of the three definitions, [extra] was added, [Name] failed because SQLite refuses a second
    // column of that name, and [late] was not reached.
    EXPECT_EQ(querySql(lib.file, "SELECT name FROM pragma_table_info('Configurations')"),
              (std::vector<std::string>{"Name", "Value", "extra"}));
    EXPECT_TRUE(config.dropTable());
    EXPECT_FALSE(config.exists());
    EXPECT_TRUE(config.dropTable());
}

TEST(TableBase, RowStepsBindTheirKeys) {
    FreshLibrary lib;
    execSql(lib.file, brushTableSql());
    // The table was made through another connection, so the library is reopened before it is asked
    // about it.
    lib.reopen();
    BrushPresetTable& brushes = lib.db.brushTable(false, false);
    ASSERT_TRUE(brushes.exists());
    // Pasted into a statement, this id would close the literal and run the DROP. Bound as a
    // parameter it is plain data, which the SELECT below confirms by reading it back unchanged.
    const omString::IString hostile = u16("x'); DROP TABLE Brush; --");
    ASSERT_TRUE(brushes.insertKey(hostile, u"id"));
    EXPECT_FALSE(brushes.insertKey(u16("X'); DROP TABLE BRUSH; --"), u"id"));  // the key is case-insensitive
    // Deleting no row still counts as success: the result tells whether the statement ran, not
    // whether something matched.
    EXPECT_TRUE(brushes.deleteRowsWhere(u"no such id", u"id"));
    EXPECT_EQ(queryOne(lib.file, "SELECT id FROM Brush"), u8(hostile));
    EXPECT_TRUE(brushes.deleteRowsWhere(hostile, u"id"));
    EXPECT_EQ(queryOne(lib.file, "SELECT count(*) FROM Brush"), "0");

    // insertKey creates a missing table first.
    BrushPresetIconTable& icons = lib.db.icons();
    ASSERT_TRUE(icons.insertKey(u"i1", u"id"));
    EXPECT_TRUE(lib.db.hasTable(u"Icons"));

    // Phase 2 alone never touches the file.
    ASSERT_TRUE(lib.db.configurations().setValue(u"k", u"v", 3));
    // The number selects where a write goes: 1 the file, 2 memory, 3 both. Here reset(2) empties
    // the memory side while the row stays, and the getValue below fails because it answers from
    // memory without falling back to the file.
    ASSERT_TRUE(lib.db.configurations().reset(2));
    EXPECT_EQ(queryOne(lib.file, "SELECT Value FROM Configurations"), "v");
    omString::IString value;
    EXPECT_FALSE(lib.db.configurations().getValue(u"k", value));

    // NULL is bound when there is neither an image nor a block.
    SqlStatement statement(lib.db.handle(), u"SELECT ?");
    om::RefPtr<omData> none;
    EXPECT_EQ(brushes.bindImageBlob(statement, 1, nullptr, none, false), SQLITE_OK);
    // SELECT ? hands the bound value straight back, so the type of column 0 shows what was bound
    // to parameter 1.
    ASSERT_EQ(statement.step(), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_type(statement, 0), SQLITE_NULL);

    // A table of factory defaults holds the default copies themselves: no library image.
    om::RefPtr<BrushPreset> brush = preset("b1");
    EXPECT_FALSE(lib.db.brushTable(true, false).libraryIconImage(brush.get(), 0, false));
}

TEST(ConfigurationTable, ValuesWriteThroughAndReload) {
    FreshLibrary lib;
    BrushPresetConfig& config = lib.db.configurations();
    // Loading succeeds on a library that has no configuration table yet and leaves the values
    // empty.
    EXPECT_TRUE(config.load());
    EXPECT_TRUE(config.quickBrushSet().isEmpty());
    EXPECT_FALSE(config.setValue(omString::IString(), u"x", 3));
    ASSERT_TRUE(config.setQuickBrushSet(omString::IString(), 3));  // empty text, not NULL
    EXPECT_EQ(queryOne(lib.file, "SELECT typeof(Value) FROM Configurations"), "text");
    ASSERT_TRUE(config.setValue(u"Name", u"upper", 3));
    // Names that differ in case are separate entries, so this must not overwrite "Name". Both are
    // read back after the reopen.
    ASSERT_TRUE(config.setValue(u"name", u"lower", 3));
    ASSERT_TRUE(config.setValue(u"Name", u"changed", 3));  // UPDATE: the cache has it
    ASSERT_TRUE(config.setValue(u"memory", u"only", 2));
    lib.reopen();
    omString::IString value;
    EXPECT_TRUE(lib.db.configurations().getValue(u"Name", value));
    EXPECT_EQ(value, omString::IString(u"changed"));
    EXPECT_TRUE(lib.db.configurations().getValue(u"name", value));
    EXPECT_EQ(value, omString::IString(u"lower"));
    EXPECT_FALSE(lib.db.configurations().getValue(u"memory", value));

    // A name written to the file alone gets a second row on the next write; the last row wins on load,
    // and an UPDATE changes every row of the name.
    ASSERT_TRUE(lib.db.configurations().setValue(u"twice", u"1", 1));
    ASSERT_TRUE(lib.db.configurations().setValue(u"twice", u"2", 3));
    EXPECT_EQ(queryOne(lib.file, "SELECT count(*) FROM Configurations WHERE Name='twice'"), "2");
    ASSERT_TRUE(lib.db.configurations().load());
    ASSERT_TRUE(lib.db.configurations().getValue(u"twice", value));
    EXPECT_EQ(value, omString::IString(u"2"));
    // After the load the name is cached, so this write is an UPDATE by name and turns both rows
    // into "3".
    ASSERT_TRUE(lib.db.configurations().setValue(u"twice", u"3", 3));
    EXPECT_EQ(querySql(lib.file, "SELECT Value FROM Configurations WHERE Name='twice'"),
              (std::vector<std::string>{"3", "3"}));
    // A numeric-looking text comes back as the text written, not as the number's text.
    ASSERT_TRUE(lib.db.configurations().setValue(u"code", u"001", 3));
    ASSERT_TRUE(lib.db.configurations().load());
    ASSERT_TRUE(lib.db.configurations().getValue(u"code", value));
    EXPECT_EQ(value, omString::IString(u"001"));
}

TEST(ConversionContext, MapsAreCaseSensitiveAndMarksSurviveClearing) {
    BrushPresetConversionContext context;
    omString::IString out(u"untouched");
    context.setBrushId(u"Old", u"first");
    context.setBrushId(u"Old", u"second");
    // A failed lookup returns false and leaves the output argument as it was, so callers can
    // preset a fallback.
    EXPECT_FALSE(context.brushIdFor(u"old", out));
    EXPECT_EQ(out, omString::IString(u"untouched"));
    ASSERT_TRUE(context.brushIdFor(u"Old", out));
    EXPECT_EQ(out, omString::IString(u"second"));
    context.setIconIdFor(u"b", u"icon");
    context.setTextureIdFor(u"b", u"texture");
    context.markSet(u"S");
    context.setSplitSetIds(u"t10", u"t20");
    context.setResetOnly(true);
    // Clearing empties the brush, icon and texture maps. Set marks, the two split set ids and the
    // reset flag stay, as the checks below show one by one.
    context.clearMaps();
    EXPECT_FALSE(context.brushIdFor(u"Old", out));
    EXPECT_FALSE(context.iconIdFor(u"b", out));
    EXPECT_FALSE(context.textureIdFor(u"b", out));
    EXPECT_TRUE(context.isSetMarked(u"S"));
    EXPECT_FALSE(context.isSetMarked(u"s"));
    EXPECT_TRUE(context.resetOnly());
    omString::IString first, second;
    context.splitSetIds(first, second);
    EXPECT_EQ(first, omString::IString(u"t10"));
    EXPECT_EQ(second, omString::IString(u"t20"));
}

namespace {

// Gives each entry as id@index in palette order. Positions count from 0 but the stored index
// counts from 1, so the first of the entries set below reads "a@1".
std::vector<std::string> paletteIds(const BrushPresetPalette& palette) {
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        ids.push_back(u8(palette.brushIdAt(i)) + "@" + std::to_string(palette.paletteIndexAt(i)));
    }
    return ids;
}

}  // namespace

TEST(FavouritesTable, EditsSaveOrUndo) {
    FreshLibrary lib;
    BrushPresetPalette& palette = lib.db.favorites(false);
    ASSERT_TRUE(palette.load(20));  // no table yet: an empty palette
    EXPECT_EQ(palette.size(), 0u);
    ASSERT_TRUE(palette.setBrushes({u"a", u"b", u"c", u"d", u"e"}, -1));
    EXPECT_EQ(schemaOf(lib.file, "BrushFavorites"),
              "CREATE TABLE [BrushFavorites] ([brushUUID] STRING,                     [paletteIndex] DEFAULT 0,"
              "                     [tier] DEFAULT 0)");

    struct Step {
        const char* what;
        std::function<bool()> edit;
        bool result;
        std::vector<std::string> after;
    };
    // The steps build on each other, so inserting or reordering one changes the expected lists
    // after it. placeBrush takes replace and then shift as its last two flags; with both false it
    // inserts and the palette grows. Position 6 is accepted at size 6, while 8 is refused at size
    // 7. The target of moveBrush counts before the entry is taken out: moving 2 to 3 puts Z back
    // where it was, and 99 is cut to the end.
    const std::vector<Step> steps = {
        {"shift at 1 pushes the last out", [&] { return palette.placeBrush(u"X", 1, false, true); }, true,
         {"a@1", "X@2", "b@3", "c@4", "d@5"}},
        {"replace at 0", [&] { return palette.placeBrush(u"Y", 0, true, false); }, true,
         {"Y@1", "X@2", "b@3", "c@4", "d@5"}},
        {"insert at 2", [&] { return palette.placeBrush(u"Z", 2, false, false); }, true,
         {"Y@1", "X@2", "Z@3", "b@4", "c@5", "d@6"}},
        {"at the size appends in every mode", [&] { return palette.placeBrush(u"W", 6, true, false); }, true,
         {"Y@1", "X@2", "Z@3", "b@4", "c@5", "d@6", "W@7"}},
        {"past the size", [&] { return palette.placeBrush(u"V", 8, false, false); }, false,
         {"Y@1", "X@2", "Z@3", "b@4", "c@5", "d@6", "W@7"}},
        {"move to its own place", [&] { return palette.moveBrush(2, 3); }, true,
         {"Y@1", "X@2", "Z@3", "b@4", "c@5", "d@6", "W@7"}},
        {"move first to the end", [&] { return palette.moveBrush(0, 99); }, true,
         {"X@1", "Z@2", "b@3", "c@4", "d@5", "W@6", "Y@7"}},
        {"move from past the end", [&] { return palette.moveBrush(7, 0); }, false,
         {"X@1", "Z@2", "b@3", "c@4", "d@5", "W@6", "Y@7"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.edit(), step.result);
        EXPECT_EQ(paletteIds(palette), step.after);
        // A second palette attached to the same table has no state from the edited one, so its
        // entries come from the database. Refused steps pass through here too, which shows that
        // they left the rows alone.
        BrushPresetPalette reread;
        reread.attach(u"BrushFavorites", &lib.db, false, false);
        ASSERT_TRUE(reread.load(20));
        EXPECT_EQ(paletteIds(reread), step.after);  // the file says the same
    }
    EXPECT_TRUE(palette.contains(u"Z"));
    EXPECT_FALSE(palette.contains(u"z"));
    EXPECT_TRUE(palette.brushIdAt(99).isEmpty());

    // A failed save leaves memory and file as they were: the insert fails, the delete is undone.
    execSql(lib.file, "CREATE TRIGGER refuse BEFORE INSERT ON BrushFavorites WHEN NEW.brushUUID = 'bad'"
                      " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const auto before = paletteIds(palette);
    // RAISE(ABORT) backs out just the failing INSERT and leaves an open transaction standing.
    // Getting the deleted rows back therefore takes a rollback of the whole save.
    EXPECT_FALSE(palette.placeBrush(u"bad", 1, false, false));
    EXPECT_EQ(paletteIds(palette), before);
    EXPECT_EQ(queryOne(lib.file, "SELECT count(*) FROM BrushFavorites"), std::to_string(before.size()));
}

TEST(FavouritesTable, TiersPartitionTheRowsAndOldPalettesRewriteIntoThree) {
    TempFolder folder;
    const std::string file = folder.file("v8.sqlite3");
    makeLibraryFile(file, 8, "CREATE TABLE BrushFavorites (brushUUID STRING, paletteIndex DEFAULT 0);"
                             "INSERT INTO BrushFavorites VALUES('old1', 1); INSERT INTO BrushFavorites VALUES('old2', 2);");
    BrushPresetDatabase db;
    ASSERT_TRUE(db.open(u16(file), omString::IString()));
    BrushPresetPalette& palette = db.favorites(false);
    ASSERT_TRUE(palette.load(20));
    ASSERT_EQ(palette.size(), 2u);
    // The version 8 table has no tier column, yet its rows load for the requested tier and the
    // items carry 20.
    EXPECT_EQ(palette.items()[0]->tier, 20);
    BrushPresetConversionContext context;
    context.setBrushId(u"old1", u"new1");
    // Success is 0 here, unlike the bool results of the other edits. Only old1 has a mapping, so
    // old2 keeps its id; two entries written for the tiers 0, 10 and 20 make six rows.
    ASSERT_EQ(palette.rewrite(context), 0);
    EXPECT_EQ(querySql(file, "SELECT brushUUID || ':' || paletteIndex || ':' || tier FROM BrushFavorites"),
              (std::vector<std::string>{"new1:1:0", "old2:2:0", "new1:1:10", "old2:2:10", "new1:1:20", "old2:2:20"}));
    EXPECT_EQ(palette.items()[0]->tier, 20);

    // One item deletes every tier first; several items of one tier delete only the current tier.
    execSql(file, "PRAGMA user_version=103;");
    BrushPresetDatabase current;
    ASSERT_TRUE(current.open(u16(file), omString::IString()));
    BrushPresetPalette& tiered = current.favorites(false);
    ASSERT_TRUE(tiered.load(20));
    ASSERT_TRUE(tiered.setBrushes({u"p", u"q"}, -1));
    // The two rows of tier 20 are replaced by p and q while the four of tiers 0 and 10 stay: 4 + 2
    // = 6.
    EXPECT_EQ(queryOne(file, "SELECT count(*) FROM BrushFavorites"), "6");
    ASSERT_TRUE(tiered.setBrushes({u"only"}, -1));
    EXPECT_EQ(querySql(file, "SELECT brushUUID || ':' || tier FROM BrushFavorites"),
              (std::vector<std::string>{"only:20"}));
    BrushPresetPalette::Items all;
    // This read is not limited to the loaded tier, so a size of 1 confirms that no row of another
    // tier is left.
    ASSERT_TRUE(tiered.readAllRows(all));
    EXPECT_EQ(all.size(), 1u);
}
