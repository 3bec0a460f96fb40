// Composing the shown brush sets from the factory sets and the user library's op-coded rows.

#include "ComposedSetsFixture.h"

using namespace brushtest;

namespace {

std::string userTables() {
    return tableSql(kSetTableSql, "BrushSet") + tableSql(kMapTableSql, "Brush_BrushSet_Map");
}

// The name is the uuid plus ' own', so the row for U can be looked up as 'U own'. Values are
// pasted between single quotes without escaping, so they must not contain a quote.
std::string userSet(const std::string& uuid, int op, double index, const std::string& personalized = "") {
    return "INSERT INTO BrushSet (name, uuid, state, tier, [index], personalizedName, op) VALUES('" + uuid + " own', '" +
           uuid + "', '[common]', 20, " + position(index) + ", '" + personalized + "', " + std::to_string(op) + ");";
}

// There is no column list, so the values must follow the column order of kMapTableSql: brush, set,
// position, op. A change to that table needs this helper changed with it.
std::string member(const std::string& brush, const std::string& set, double index, int op) {
    return "INSERT INTO Brush_BrushSet_Map VALUES('" + brush + "', '" + set + "', " + position(index) + ", " +
           std::to_string(op) + ");";
}

}  // namespace

// U is created at 1.5, factory set B is dropped, a2 moves from A to U at 50 and u1 is added to A
// at 1.5. No separate row takes a2 out of A: its op 3 row for U does both. Dropping B takes b1
// along, although no row names b1.
TEST(SetComposer, WorkedExample) {
    ComposedLibrary lib(factorySql({{"A", 1, {"a1", "a2"}}, {"B", 2, {"b1"}}}),
                        userTables() + userSet("U", 1, 1.5) + userSet("B", 2, 0) + member("a2", "U", 50, 3) +
                            member("u1", "A", 1.5, 1));
    BrushPresetSetComposer& composer = lib.composer();
    EXPECT_EQ(picture(composer),
              "A '' op0 @1: a1@1 u1@1.5\n"
              "U '' op1 @1.5: a2@50\n"
              "ops A: u1=1\n"
              "ops U: a2=3\n");
    // The library answers through the composed list.
    ASSERT_EQ(lib.library->brushSetCount(), 2u);
    EXPECT_EQ(lib.library->brushSetAt(1)->uuid, omString::IString(u"U"));
    EXPECT_EQ(composer.findSetByName(u"U own").get(), composer.setAt(1).get());
    // Composing again from the same caches gives the same list, the user's own set without doubled items.
    EXPECT_EQ(composer.compose(), 2u);
    EXPECT_EQ(itemsOf(*composer.setAt(1)), (std::vector<std::string>{"a2@50"}));
    om::RefPtr<BrushPresetSet> holder;
    // findBrush also hands back the set that shows the brush. For a2 that must be U, not A where
    // the factory files it.
    om::RefPtr<BrushPreset> a2 = composer.findBrush(u"a2", &holder);
    ASSERT_TRUE(a2);
    EXPECT_EQ(holder->uuid, omString::IString(u"U"));
    EXPECT_FALSE(composer.findBrush(u"b1"));  // its set is gone
}

// Each case: factory sets, user rows, the composed picture.
struct ComposeCase {
    const char* name;
    std::vector<FactorySet> factory;
    std::string user;
    std::string expected;
};

// Factory brushes stand at 1, 2, 3 in the order listed, so a2 shows as a2@2 until a row changes
// it. The "ops" lines hold the op recorded for a brush in a set, apart from the items: rows with
// op 4 and 7 leave a1@1 alone yet are recorded, and of two rows for the same pair the later one
// stays, a1=7.
TEST(SetComposer, OpCodesOfSetAndMembershipRows) {
    // The deletion row for X does nothing because X comes from a user row, while the one for A
    // removes a factory set. A brush added at 0 goes one past the last entry: with a1 deleted and
    // a2 at 2, u1 gets 3. The retired id leads to the Basic set only while no set in the list has
    // the retired id itself.
    const std::vector<ComposeCase> cases = {
        {"a deletion row reaches only the factory part of the list",
         {{"A", 1, {"a1"}}},
         userSet("X", 1, 5) + userSet("X", 2, 0) + userSet("A", 2, 0),
         "X '' op1 @5:\n"},
        {"op 3 and 4 rows rename and move factory sets",
         {{"A", 1, {}}, {"B", 2, {}}, {"C", 3, {}}},
         userSet("A", 3, 2.5, "Mine") + userSet("C", 4, 3, "Kept"),
         "B '' op0 @2:\nA 'Mine' op3 @2.5:\nC 'Kept' op4 @3:\n"},
        {"equal indexes keep table order, a created set comes after",
         {{"B", 1, {}}, {"A", 1, {}}},
         userSet("N", 1, 1),
         "B '' op0 @1:\nA '' op0 @1:\nN '' op1 @1:\n"},
        {"a move into the set that holds the brush only changes its position",
         {{"A", 1, {"a1", "a2"}}},
         member("a1", "A", 7, 3),
         "A '' op0 @1: a2@2 a1@7\nops A: a1=3\n"},
        {"a move of a brush no set holds still adds it",
         {{"A", 1, {"a1"}}},
         member("ghost", "A", 0.5, 3),
         "A '' op0 @1: ghost@0.5 a1@1\nops A: ghost=3\n"},
        {"a row for a set not in the list leaves no trace",
         {{"A", 1, {"a1"}}},
         member("a1", "nowhere", 1, 2) + member("u1", "nowhere", 1, 1),
         "A '' op0 @1: a1@1\n"},
        {"op 4 and unknown ops change no items but are recorded",
         {{"A", 1, {"a1"}}},
         member("a1", "A", 9, 4) + member("a1", "A", 9, 7),
         "A '' op0 @1: a1@1\nops A: a1=7\n"},
        {"an added brush at 0 or less is appended after the others",
         {{"A", 1, {"a1", "a2"}}},
         member("u1", "A", 0, 1) + member("a1", "A", 0, 2),
         "A '' op0 @1: a2@2 u1@3\nops A: a1=2 u1=1\n"},
        {"rows against the retired Basic id reach the Basic set and are recorded under that id",
         {{"CC2C0AE640963784A2FA03A138C65916", 1, {"a1"}}},
         member("u1", "349D3148430CEF2EF328DC891787B36F", 3, 1),
         "CC2C0AE640963784A2FA03A138C65916 '' op0 @1: a1@1 u1@3\nops 349D3148430CEF2EF328DC891787B36F: u1=1\n"},
        {"with both ids in the factory the retired one keeps its own set",
         {{"CC2C0AE640963784A2FA03A138C65916", 1, {}}, {"349D3148430CEF2EF328DC891787B36F", 2, {}}},
         member("u1", "349D3148430CEF2EF328DC891787B36F", 3, 1),
         "CC2C0AE640963784A2FA03A138C65916 '' op0 @1:\n349D3148430CEF2EF328DC891787B36F '' op0 @2: u1@3\n"
         "ops 349D3148430CEF2EF328DC891787B36F: u1=1\n"},
    };
    for (const ComposeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ComposedLibrary lib(factorySql(c.factory), userTables() + c.user);
        EXPECT_EQ(picture(lib.composer()), c.expected);
    }
}

// The row differs from the factory set in name, state, tier and personalizedName, so each
// expectation shows which side wins. Of these the op 4 row passes on its personalizedName; its
// 'Other', 'odd' and 5 are ignored.
TEST(SetComposer, RenamedFactorySetKeepsNameStateAndTier) {
    ComposedLibrary lib(factorySql({{"A", 1, {}}}),
                        userTables() +
                            "INSERT INTO BrushSet (name, uuid, state, tier, [index], personalizedName, op)"
                            " VALUES('Other', 'A', 'odd', 5, 1, 'Renamed', 4);");
    om::RefPtr<BrushPresetSet> set = lib.composer().setAt(0);
    ASSERT_TRUE(set);
    EXPECT_EQ(u8(set->name), "A name");
    EXPECT_EQ(u8(set->state), "[common]");
    EXPECT_EQ(set->tier, 20);
    EXPECT_EQ(u8(set->personalizedName), "Renamed");
    EXPECT_EQ(set->op, 4);
}

TEST(SetComposer, FactoryDefaultsTablesAreTheBaseWhenPresent) {
    // The working BrushSet of the factory holds a set the shipped defaults do not: only the defaults count.
    std::string sql = factorySql({{"A", 1, {"a1"}}}, "BrushSetFactoryDefaults");
    // Sets and memberships each have a defaults table of their own, so a1 needs its row in the
    // second one as well.
    sql += tableSql(kSetTableSql, "BrushSet") + tableSql(kMapTableSql, "Brush_BrushSet_MapFactoryDefaults") +
           "INSERT INTO BrushSet (name, uuid, [index]) VALUES('Work', 'W', 1);"
           "INSERT INTO Brush_BrushSet_MapFactoryDefaults VALUES('a1', 'A', 1, 0);";
    ComposedLibrary lib(sql, userTables());
    EXPECT_EQ(setOrder(lib.composer()), (std::vector<std::string>{"A"}));
    EXPECT_EQ(itemsOf(*lib.composer().setAt(0)), (std::vector<std::string>{"a1@1"}));
}

// The 0 from compose() means that there is nothing to compose, not that the library is empty. The
// count and the access by place then come from the sets that loadSets() read.
TEST(SetComposer, WithoutUserLibraryTheLibraryAnswersItsOwnSets) {
    TempFolder folder;
    const std::string file = folder.file("factory.sqlite3");
    makeLibraryFile(file, 103, factorySql({{"A", 1, {"a1"}}, {"B", 2, {}}}));
    BrushPresetDatabase library;
    ASSERT_TRUE(library.open(u16(file), omString::IString()));
    ASSERT_TRUE(library.loadBrushes());
    ASSERT_TRUE(library.loadSets());
    EXPECT_EQ(library.composer().compose(), 0u);
    EXPECT_EQ(library.brushSetCount(), 2u);
    EXPECT_EQ(u8(library.brushSetAt(1)->uuid), "B");
}

// The user script holds no set or membership row, only a Brush row for a2. The factory set must
// still show the user's preset at its second place, which the test tells by the table the preset
// belongs to.
TEST(SetComposer, EditedFactoryBrushesShowInTheFactorySets) {
    ComposedLibrary lib(factorySql({{"A", 1, {"a1", "a2"}}}), brushTableSql() + "INSERT INTO Brush (id, angle) VALUES('a2', 7);");
    om::RefPtr<BrushPresetSet> set = lib.composer().setAt(0);
    ASSERT_TRUE(set);
    om::RefPtr<BrushPreset> edited = set->brushAt(1);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->getTable(), &lib.library->userLibrary()->brushTable(false, false));
}
