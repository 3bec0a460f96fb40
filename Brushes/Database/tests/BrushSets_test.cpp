// Brush sets and their items, the set tables and the membership tables, checked in memory and in the
// file (reloaded).

#include "LibraryFixture.h"

#include <functional>

using namespace brushtest;

namespace {

std::vector<std::string> itemIds(const BrushPresetSet& set) {
    std::vector<std::string> ids;
    for (const auto& item : set.items) {
        ids.push_back(u8(item->brushId));
    }
    return ids;
}

// Builds a set in memory with no database behind it. Position -1 appends, so the items keep the
// order of the argument list, numbered from 1.
om::RefPtr<BrushPresetSet> setOf(std::initializer_list<const char*> ids) {
    om::RefPtr<BrushPresetSet> set(new BrushPresetSet(u"S", u"Set", 1, u""));
    for (const char* id : ids) {
        set->addBrushId(u16(id), -1);
    }
    return set;
}

// The brackets around index are needed because it is an SQL keyword. Inserting NULL as the id lets
// SQLite assign the next number.
const char* kSetSchema =
    "CREATE TABLE [BrushSet] ([id] INTEGER PRIMARY KEY AUTOINCREMENT, [name] TEXT, [uuid] TEXT, [state] TEXT,"
    " [tier] INTEGER DEFAULT 0, [index] double DEFAULT 0, [personalizedName] TEXT, [op] INTEGER DEFAULT 0);";

}  // namespace

TEST(BrushSet, ItemEditsFollowTheListRules) {
    struct Case {
        const char* what;
        std::function<bool(BrushPresetSet&)> edit;
        // Tells whether the request was acceptable, not whether the list changed: an unknown id
        // gives true and changes nothing, while a position out of range gives false.
        bool result;
        std::vector<std::string> after;
    };
    // A move target counts places before the brush is taken out, so b moved from 1 to 3 goes in
    // front of d and ends at 2. Target 5, the length of the list, and -1 both mean the end; 6 is
    // out of range. Each case starts from a fresh set of a to e.
    const std::vector<Case> cases = {
        {"move 1 to 3", [](BrushPresetSet& s) { return s.moveBrush(u"b", 3); }, true, {"a", "c", "b", "d", "e"}},
        {"move 1 to 0", [](BrushPresetSet& s) { return s.moveBrush(u"b", 0); }, true, {"b", "a", "c", "d", "e"}},
        {"move 1 to -1", [](BrushPresetSet& s) { return s.moveBrush(u"b", -1); }, true, {"a", "c", "d", "e", "b"}},
        {"move 1 to 5", [](BrushPresetSet& s) { return s.moveBrush(u"b", 5); }, true, {"a", "c", "d", "e", "b"}},
        {"move 1 to 6", [](BrushPresetSet& s) { return s.moveBrush(u"b", 6); }, false, {"a", "b", "c", "d", "e"}},
        {"move a stranger", [](BrushPresetSet& s) { return s.moveBrush(u"x", 0); }, true, {"a", "b", "c", "d", "e"}},
        {"remove last", [](BrushPresetSet& s) { return s.removeBrushAt(-1); }, true, {"a", "b", "c", "d"}},
        {"remove past the end", [](BrushPresetSet& s) { return s.removeBrushAt(5); }, false, {"a", "b", "c", "d", "e"}},
        {"remove a stranger", [](BrushPresetSet& s) { return s.removeBrush(u"x"); }, true, {"a", "b", "c", "d", "e"}},
        {"insert at -1", [](BrushPresetSet& s) { return s.insertBrush(preset("n").get(), -1, 0); }, true,
         {"a", "b", "c", "d", "e", "n"}},
        {"insert past the end", [](BrushPresetSet& s) { return s.insertBrush(preset("n").get(), 6, 0); }, false,
         {"a", "b", "c", "d", "e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        om::RefPtr<BrushPresetSet> set = setOf({"a", "b", "c", "d", "e"});
        EXPECT_EQ(c.edit(*set), c.result);
        EXPECT_EQ(itemIds(*set), c.after);
    }
    om::RefPtr<BrushPresetSet> set = setOf({"a", "b", "c"});
    ASSERT_TRUE(set->insertBrush(preset("n").get(), -1, 0));
    EXPECT_EQ(set->items.back()->index, 4);
    om::RefPtr<BrushPreset> again = preset("a");
    BrushPreset* second = again.get();
    set->appendBrush(again);
    EXPECT_FALSE(again);  // the set took the reference
    // After an id already in the set is appended, its first position is still 0, while itemById()
    // gives the preset that was appended last.
    EXPECT_EQ(set->indexOfBrush(u"a"), 0);
    EXPECT_EQ(set->itemById(u"a")->preset.get(), second);
    EXPECT_TRUE(om::RefPtr<BrushPresetSet>(setOf({}))->removeBrushAt(-1) == false);

    // Sorting goes by index, smallest first: x, y and z with 3, 1 and 2 become y, z, x.
    om::RefPtr<BrushPresetSet> sorted = setOf({"x", "y", "z"});
    sorted->items[0]->index = 3;
    sorted->items[1]->index = 1;
    sorted->items[2]->index = 2;
    sorted->sortBrushes();
    EXPECT_EQ(itemIds(*sorted), (std::vector<std::string>{"y", "z", "x"}));

    // A clone has items of its own; a copy shares them.
    om::RefPtr<BrushPresetSet> source = setOf({"a", "b"});
    om::RefPtr<BrushPresetSet> cloned = source->clone();
    // With a removed, items[0] of the clone is b. The source's b does not get the 42, so the item
    // objects themselves were duplicated.
    cloned->removeBrushAt(0);
    cloned->items[0]->index = 42;
    EXPECT_EQ(source->brushCount(), 2u);
    EXPECT_NE(source->items[1]->index, 42);
    om::RefPtr<BrushPresetSet> copied(new BrushPresetSet(*source));
    // The copy has a list of its own that points to the same item objects: the index 9 shows in
    // the source, the removal does not.
    copied->items[0]->index = 9;
    copied->removeBrushAt(0);
    EXPECT_EQ(source->brushCount(), 2u);
    EXPECT_EQ(source->items[0]->index, 9);
}

TEST(BrushSetTable, LoadAddMoveAndCopy) {
    TempFolder folder;
    const std::string file = folder.file("sets.sqlite3");
    makeLibraryFile(file, 103, std::string(kSetSchema) +
                                   "INSERT INTO BrushSet VALUES(NULL, 'A', 'ua', '[common]', 20, 1, '', 0);"
                                   "INSERT INTO BrushSet VALUES(NULL, 'B', 'ub', '[common]', 20, 2, 'Bee', 0);"
                                   "INSERT INTO BrushSet VALUES(NULL, 'C', 'uc', '[common]', 20, 3, '', 0);");
    BrushPresetDatabase db;
    ASSERT_TRUE(db.open(u16(file), omString::IString()));
    ASSERT_TRUE(db.loadSets());
    // false selects the user's table, true its factory twin. The reference is used again after
    // loadSets(), so the table object has to outlive a reload.
    BrushPresetSetTable& sets = *db.setTable(false);
    ASSERT_EQ(sets.setCount(), 3u);
    EXPECT_EQ(sets.findSetByName(u"Bee"), sets.setByUuid(u"ub"));

    // Added at 1 with renumbering: stored 2, the rows after it 4 and 5; in memory 1 2 3 4.
    om::RefPtr<BrushPresetSet> added(new BrushPresetSet(u"un", u16("New \"one\" it's"), -1, u""));
    ASSERT_TRUE(sets.addSet(added.get(), 1, 3, true));
    EXPECT_EQ(querySql(file, "SELECT name || ':' || [index] FROM BrushSet ORDER BY [index]"),
              (std::vector<std::string>{"A:1.0", "New \"one\" it's:2.0", "B:4.0", "C:5.0"}));
    EXPECT_GT(added->id, 0);
    std::vector<double> orders;
    for (const auto& set : sets.sets()) {
        orders.push_back(set->index);
    }
    EXPECT_EQ(orders, (std::vector<double>{1, 2, 3, 4}));

    // Moving 0 to 3 gives New, B, A, C and writes only the rows whose order differs.
    ASSERT_TRUE(sets.moveSet(0, 3, 3));
    std::vector<std::string> names;
    for (const auto& set : sets.sets()) {
        names.push_back(u8(set->name).substr(0, 1));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"N", "B", "A", "C"}));
    // A target equal to the source, or one past it, is the place the set already has, so both
    // calls succeed without a change. Four sets have positions 0 to 3, so source 4 is refused.
    EXPECT_TRUE(sets.moveSet(2, 2, 3));
    EXPECT_TRUE(sets.moveSet(2, 3, 3));
    EXPECT_FALSE(sets.moveSet(4, 0, 3));
    ASSERT_TRUE(db.loadSets());
    names.clear();
    for (const auto& set : sets.sets()) {
        names.push_back(u8(set->name).substr(0, 1));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"N", "B", "A", "C"}));

    // The factory twin restores the user's table; every copied row gets a new id.
    BrushPresetSetTable& factory = *db.setTable(true);
    ASSERT_TRUE(factory.copyFrom(sets, true, 3));
    EXPECT_EQ(factory.setCount(), 4u);
    // The set leaves the user's table alone. Copying back replaces the table's content instead of
    // adding to it, so three sets become four, not seven, and ub is there once.
    ASSERT_TRUE(sets.removeSet(u"ub", 3));
    ASSERT_TRUE(sets.copyFrom(factory, false, 3));
    EXPECT_EQ(sets.setCount(), 4u);
    EXPECT_EQ(queryOne(file, "SELECT count(*) FROM BrushSet WHERE uuid='ub'"), "1");
}

// This version 8 table has no columns for order, op or personalized name, and its two rows share a
// uuid. Loading keeps both rows and fills the gaps: the second gets order 2 from its place, and op
// is 0.
TEST(BrushSetTable, OldLibrariesAndDuplicateUuids) {
    TempFolder folder;
    const std::string file = folder.file("v8.sqlite3");
    makeLibraryFile(file, 8, "CREATE TABLE BrushSet (id INTEGER PRIMARY KEY, name TEXT, uuid TEXT, state TEXT, tier INTEGER);"
                             "INSERT INTO BrushSet VALUES(1, 'One', 'u1', 's', 0);"
                             "INSERT INTO BrushSet VALUES(2, 'Two', 'u1', 's', 0);");
    BrushPresetDatabase db;
    ASSERT_TRUE(db.open(u16(file), u16(folder.path() + "/none")));
    ASSERT_TRUE(db.loadSets());
    BrushPresetSetTable& sets = *db.setTable(false);
    ASSERT_EQ(sets.setCount(), 2u);
    EXPECT_EQ(sets.setAt(1)->index, 2);
    EXPECT_EQ(sets.setAt(1)->op, 0);
    // For the shared uuid this lookup gives the row loaded last, while indexOfSet() gives the
    // first position.
    EXPECT_EQ(u8(sets.setByUuid(u"u1")->name), "Two");
    EXPECT_EQ(sets.indexOfSet(u"u1"), 0);
}

// Follows the rows of one set through adding, moving and removing. Its id contains an apostrophe,
// doubled in the SQL text, so the statements built with that id must cope with it.
TEST(MembershipTable, AddMoveRemoveInFileAndMemory) {
    TempFolder folder;
    const std::string file = folder.file("map.sqlite3");
    makeLibraryFile(file, 103, std::string(kSetSchema) +
                                   "INSERT INTO BrushSet VALUES(NULL, 'A', 'it''s', '', 20, 1, '', 0);"
                                   "INSERT INTO BrushSet VALUES(NULL, 'B', 'other', '', 20, 2, '', 0);"
                                   "CREATE TABLE Brush_BrushSet_Map (brushUUID STRING, setUUID STRING, setIndex REAL DEFAULT 0,"
                                   " op INTEGER DEFAULT 0);"
                                   "INSERT INTO Brush_BrushSet_Map VALUES('b1', 'it''s', 1, 0);"
                                   "INSERT INTO Brush_BrushSet_Map VALUES('b2', 'it''s', 2, 0);"
                                   "INSERT INTO Brush_BrushSet_Map VALUES('b3', 'it''s', 3, 0);"
                                   "INSERT INTO Brush_BrushSet_Map VALUES('b1', 'other', 1, 0);");
    BrushPresetDatabase db;
    ASSERT_TRUE(db.open(u16(file), omString::IString()));
    ASSERT_TRUE(db.loadSets());
    BrushPresetSetMapTable& map = *db.membershipTable(false);
    BrushPresetSet* set = db.setTable(false)->setByUuid(u"it's");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(itemIds(*set), (std::vector<std::string>{"b1", "b2", "b3"}));
    EXPECT_EQ(map.rowCount(), 4);

    // Reads the rows by file name, past the library objects. The cast turns the REAL order 1.0
    // into 1 for the text.
    auto stored = [&] {
        return querySql(file, "SELECT brushUUID || ':' || CAST(setIndex AS INTEGER) FROM Brush_BrushSet_Map"
                              " WHERE setUUID = 'it''s' ORDER BY setIndex");
    };
    auto reloaded = [&] {
        EXPECT_TRUE(db.loadSets());
        return itemIds(*db.setTable(false)->setByUuid(u"it's"));
    };
    // Position 1 gives the new row order 2, and the rows behind it go up by two: b2 from 2 to 4,
    // b3 from 3 to 5. The gap at 3 does not matter, as only the sequence counts.
    ASSERT_TRUE(map.addBrushToSet(preset("new").get(), u"it's", 1, 3, 0, 0));
    EXPECT_EQ(stored(), (std::vector<std::string>{"b1:1", "new:2", "b2:4", "b3:5"}));
    EXPECT_EQ(itemIds(*set), (std::vector<std::string>{"b1", "new", "b2", "b3"}));
    EXPECT_EQ(reloaded(), (std::vector<std::string>{"b1", "new", "b2", "b3"}));
    set = db.setTable(false)->setByUuid(u"it's");
    EXPECT_FALSE(map.addBrushToSet(preset("far").get(), u"it's", 9, 3, 0, 0));

    // b1 goes in front of b2, the brush at position 2 before the move. The move also renumbers the
    // rows from 1 without gaps, so b2 and b3 go from 4 and 5 to 3 and 4.
    ASSERT_TRUE(map.moveBrushInSet(u"b1", u"it's", 2, 3, 0, 0, 0));
    EXPECT_EQ(stored(), (std::vector<std::string>{"new:1", "b1:2", "b2:3", "b3:4"}));
    EXPECT_EQ(itemIds(*set), (std::vector<std::string>{"new", "b1", "b2", "b3"}));
    ASSERT_TRUE(map.moveBrushInSet(u"new", u"it's", -1, 3, 0, 0, 0));
    EXPECT_EQ(itemIds(*set), (std::vector<std::string>{"b1", "b2", "b3", "new"}));
    EXPECT_EQ(reloaded(), (std::vector<std::string>{"b1", "b2", "b3", "new"}));

    // With no set id the brush leaves every set, in the file and in memory.
    ASSERT_TRUE(map.removeBrush(u"b1", omString::IString(), 3));
    EXPECT_EQ(queryOne(file, "SELECT count(*) FROM Brush_BrushSet_Map WHERE brushUUID='b1'"), "0");
    EXPECT_FALSE(db.setTable(false)->setByUuid(u"other")->containsBrush(u"b1"));
    // An apostrophe in the set id selects exactly that set.
    ASSERT_TRUE(map.deleteSetMemberships(u"it's"));
    EXPECT_EQ(queryOne(file, "SELECT count(*) FROM Brush_BrushSet_Map"), "0");

    // Marker rows of the composer change rows only.
    ASSERT_TRUE(map.moveBrushInSet(u"b9", u"other", 0, 1, 3, 0, 1.5));
    std::int32_t op = -1;
    ASSERT_TRUE(map.membershipOp(u"b9", u"other", op));
    EXPECT_EQ(op, 3);
}

// Three factory rows name three brushes, of which the brush table holds one. Loading leaves out
// the other two, but their rows stay in the file, and readAllRows() and copyFrom() still take
// them.
TEST(MembershipTable, FactoryLoadSkipsMissingBrushesAndCopiesRenumber) {
    TempFolder folder;
    const std::string file = folder.file("factory.sqlite3");
    makeLibraryFile(file, 103,
                    std::string(kSetSchema) + "ALTER TABLE BrushSet RENAME TO BrushSetFactoryDefaults;" + kSetSchema +
                        "INSERT INTO BrushSetFactoryDefaults VALUES(NULL, 'F', 'fs', '', 20, 1, '', 0);"
                        "INSERT INTO BrushSet VALUES(NULL, 'F', 'fs', '', 20, 1, '', 0);"
                        "CREATE TABLE BrushFactoryDefaults (id TEXT);"
                        "INSERT INTO BrushFactoryDefaults VALUES('known');"
                        "CREATE TABLE Brush_BrushSet_MapFactoryDefaults (brushUUID STRING, setUUID STRING,"
                        " setIndex REAL DEFAULT 0, op INTEGER DEFAULT 0);"
                        "INSERT INTO Brush_BrushSet_MapFactoryDefaults VALUES('known', 'fs', 7, 0);"
                        "INSERT INTO Brush_BrushSet_MapFactoryDefaults VALUES('unknown', 'fs', 3, 0);"
                        "INSERT INTO Brush_BrushSet_MapFactoryDefaults VALUES('known2', 'fs', 9, 0);");
    BrushPresetDatabase db;
    ASSERT_TRUE(db.open(u16(file), omString::IString()));
    ASSERT_TRUE(db.loadSets());
    BrushPresetSetMapTable& factory = *db.membershipTable(true);
    EXPECT_EQ(factory.memberships().size(), 1u);  // only the brush the brush table holds
    // Copying with renumbering gives each set's rows 1, 2, 3 in source order.
    BrushPresetSetMapTable::Memberships rows;
    ASSERT_TRUE(factory.readAllRows(rows));
    ASSERT_EQ(rows.size(), 3u);
    BrushPresetSetMapTable& user = *db.membershipTable(false);
    const BrushPresetSetMapTable::Renames renames = {{u"unknown", u"renamed"}};
    // The stored orders are 7, 3 and 9. Renumbering follows the sequence of the rows and not these
    // values, so they become 1, 2 and 3. An id missing from the renames keeps its value.
    ASSERT_TRUE(user.copyFrom(factory, false, 1, &renames, true));
    EXPECT_EQ(querySql(file, "SELECT brushUUID || ':' || CAST(setIndex AS INTEGER) FROM Brush_BrushSet_Map"),
              (std::vector<std::string>{"known:1", "renamed:2", "known2:3"}));
}

// Rewrites version 8 tables in the current form. The context supplies the new brush ids; a
// membership row whose brush has none is dropped, here the one of brush 8.
TEST(MembershipTable, OldLibraryRewriteKeepsRenamedBrushesOnly) {
    TempFolder folder;
    const std::string file = folder.file("v8.sqlite3");
    // SQLite gives columns declared STRING numeric affinity, so '7' and '8' are stored as
    // integers, and the rewrite has to match them with ids given as text.
    makeLibraryFile(file, 8, "CREATE TABLE BrushSet (id INTEGER PRIMARY KEY, name TEXT, uuid TEXT, state TEXT, tier INTEGER);"
                             "INSERT INTO BrushSet VALUES(1, 'One', 'u1', 's', 0);"
                             "CREATE TABLE Brush_BrushSet_Map (brushUUID STRING, setUUID STRING, setIndex INTEGER);"
                             "INSERT INTO Brush_BrushSet_Map VALUES('7', 'u1', 1);"
                             "INSERT INTO Brush_BrushSet_Map VALUES('8', 'u1', 2);");
    BrushPresetDatabase db;
    ASSERT_TRUE(db.open(u16(file), omString::IString()));
    ASSERT_TRUE(db.loadSets());
    BrushPresetConversionContext& context = db.conversionContext();
    context.setBrushId(u"7", u"brush-seven");
    // One transaction surrounds both rewrites, so the file goes from two old tables to two new
    // ones in a single step.
    ASSERT_EQ(db.beginTransaction(), SQLITE_OK);
    ASSERT_EQ(db.setTable(false)->rewrite(context), 0);
    ASSERT_EQ(db.membershipTable(false)->rewrite(context), 0);
    ASSERT_EQ(db.commitTransaction(), SQLITE_OK);
    EXPECT_EQ(querySql(file, "SELECT brushUUID || ':' || op FROM Brush_BrushSet_Map"),
              (std::vector<std::string>{"brush-seven:0"}));
    EXPECT_EQ(querySql(file, "SELECT name FROM pragma_table_info('BrushSet')").size(), 8u);
    EXPECT_TRUE(context.isSetMarked(u"u1"));
    // Memory and file differ here: the first item carries its new id, and 8 is still in the list
    // although its row is gone.
    EXPECT_EQ(itemIds(*db.setTable(false)->setByUuid(u"u1")), (std::vector<std::string>{"brush-seven", "8"}));
}
