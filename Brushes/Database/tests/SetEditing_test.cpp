// Editing brushes and brush sets: through the composer with a user library (user rows only, memory equal
// to composing the files again, midpoints and re-spacing), and on a library's own tables without one.

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <random>

#include "ComposedSetsFixture.h"
#include "Image/Memory/KVMemoryImg.h"

using namespace brushtest;

namespace {

// The returned reference is the caller's own holder, which keeps the new brush alive; a reference
// to a local RefPtr would dangle. The maker is registered on the class and not on one database, so
// it stays in force for later libraries, and each test here that calls newCustomBrush registers it
// first.
om::RefPtr<BrushPreset>& plainMediaBrush(om::RefPtr<BrushPreset>& holder, std::uint32_t mediaType, bool) {
    holder = new BrushPreset();
    holder->setMediaType(static_cast<std::int32_t>(mediaType));
    return holder;
}

std::string userTables() {
    return tableSql(kSetTableSql, "BrushSet") + tableSql(kMapTableSql, "Brush_BrushSet_Map");
}

// Unlike the helper of the same name in the composer tests, this one uses the bare uuid as the
// name and leaves personalizedName empty. Both live in unnamed namespaces, so they can differ
// without clashing at link time.
std::string userSet(const std::string& uuid, int op, double index) {
    return "INSERT INTO BrushSet (name, uuid, state, tier, [index], personalizedName, op) VALUES('" + uuid + "', '" + uuid +
           "', '[common]', 20, " + position(index) + ", '', " + std::to_string(op) + ");";
}

std::vector<std::string> itemIds(const BrushPresetSet& set) {
    std::vector<std::string> ids;
    for (const auto& item : set.items) {
        ids.push_back(u8(item->brushId));
    }
    return ids;
}

std::vector<double> setIndexes(const BrushPresetSetComposer& composer) {
    std::vector<double> indexes;
    for (const auto& set : composer.sets()) {
        indexes.push_back(set->index);
    }
    return indexes;
}

// The composed list of a library equals what a fresh open of both files composes, and what composing
// the library's own caches again gives.
void expectComposedFromFiles(ComposedLibrary& lib, const std::string& step) {
    // The picture is taken first because compose() further down builds the list again. After an
    // edit the rows in the files and the caches loaded from them can drift apart from the live
    // list: the fresh open tests the rows, the recomposing tests the caches.
    const std::string live = picture(lib.composer());
    std::unique_ptr<BrushPresetDatabase> fresh = lib.open();
    ASSERT_EQ(live, picture(fresh->composer())) << "after " << step;
    // The caller goes on with the recomposed list, so the next edit of a test starts from what the
    // caches hold and not from what the last edit left in memory.
    lib.composer().compose();
    ASSERT_EQ(live, picture(lib.composer())) << "recomposed from the caches after " << step;
}

}  // namespace

// Positions lie between the bounds 0 and 100, and an entry takes the middle between its
// neighbours. With index -1, or index equal to count, no entry stands at the place and 100 is used
// for it: after 98 the result is (98 + 100) / 2 = 99, in an empty list (0 + 100) / 2 = 50.
TEST(SetEditing, MidpointPositions) {
    struct Case {
        int index, count;
        double atIndex, before, expected;
    };
    const Case cases[] = {
        {-1, 0, 0, 0, 50},   // an empty list
        {-1, 1, 0, 60, 80},  // after a last entry at 60
        {0, 1, 1, 0, 0.5},   // at place 0 before an entry at 1
        {-1, 4, 0, 98, 99},  // appended after 98
        {2, 4, 3, 2, 2.5},   // between two entries
        {4, 4, 0, 7, 53.5},  // the place past the end counts as the end
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(BrushPresetSetComposer::midpointPosition(c.index, c.count, c.atIndex, c.before), c.expected)
            << c.index << " of " << c.count;
    }
}

// Between A at 10 and X at 10.0000004 the midpoint would be 10.0000002, too close to both, so the
// run N, X, Y is spread anew while the anchors keep their positions. With B at 20 the step is (20
// - 10) / 4 = 2.5. Without B the step is 18, a fifth of the way from 10 to 100, so the last entry
// lands on 64 and leaves room behind it.
TEST(SetEditing, SetsTakeMidpointsAndAreRespreadBetweenAnchors) {
    // A and B are factory sets (anchors), X was added and Y moved by the user, close together.
    struct Case {
        const char* name;
        bool withB;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"between two anchors", true, {10, 12.5, 15, 17.5, 20}},
        {"up to the end of the list", false, {10, 28, 46, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FactorySet> factory = {{"A", 10, {}}, {"Y", 5, {}}};
        if (c.withB) {
            factory.push_back({"B", 20, {}});
        }
        // Y is a factory set at 5, but its op 3 row puts it behind X. With that row it no longer
        // counts as an anchor, so it is spread along with N and X.
        ComposedLibrary lib(factorySql(factory), userTables() + userSet("X", 1, 10.0000004) + userSet("Y", 3, 10.0000008));
        ASSERT_EQ(setOrder(lib.composer()).size(), c.withB ? 4u : 3u);
        om::RefPtr<BrushPresetSet> added = lib.library->addBrushSet(u"New", u"", u"N", 1, -1);
        ASSERT_TRUE(added);
        EXPECT_EQ(added->op, 1);
        EXPECT_EQ(setOrder(lib.composer())[1], "N");
        EXPECT_EQ(setIndexes(lib.composer()), c.expected);
        expectComposedFromFiles(lib, "the insertion");
    }
}

// In the first case X is alone between its anchors and stays at 10.0000001. In the second, X and Z
// share a gap of 0.000001, so three equal steps would be about 0.00000033 each, still too close to
// be worth writing.
TEST(SetEditing, RespreadLeavesRunsItCannotSpread) {
    struct Case {
        const char* name;
        double bIndex;
        std::string user;
    };
    const Case cases[] = {
        {"one entry between anchors", 20, userSet("X", 1, 10.0000001)},
        {"a step below the collision distance", 10.000001, userSet("X", 1, 10.0000001) + userSet("Z", 1, 10.0000002)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComposedLibrary lib(factorySql({{"A", 10, {}}, {"B", c.bIndex, {}}}), userTables() + c.user);
        const std::vector<double> before = setIndexes(lib.composer());
        const std::vector<std::string> rows = userRows(lib.userFile);
        // The answer is true although no position changed, so it must not be read as a sign that
        // something was spread. Memory and rows are both compared, since neither may change
        // without the other.
        EXPECT_TRUE(lib.composer().respreadSetPositions(1));
        EXPECT_EQ(setIndexes(lib.composer()), before);
        EXPECT_EQ(userRows(lib.userFile), rows);
    }
}

// The first set lands on 50, the appended one on (50 + 100) / 2 = 75, and the one put at place 0
// on (0 + 50) / 2 = 25. The order is therefore S0, S1, S2.
TEST(SetEditing, FirstSetsOfAnEmptyListAndMovesThatMoveNothing) {
    ComposedLibrary lib(factorySql({}), userTables());
    ASSERT_TRUE(lib.library->addBrushSet(u"One", u"", u"S1", -1, -1));
    ASSERT_TRUE(lib.library->addBrushSet(u"Two", u"", u"S2", -1, -1));
    ASSERT_TRUE(lib.library->addBrushSet(u"Zero", u"", u"S0", 0, -1));
    EXPECT_EQ(setIndexes(lib.composer()), (std::vector<double>{25, 50, 75}));
    const std::vector<std::string> rows = userRows(lib.userFile);
    // The target place counts the moved set as still in the list, so place 2 lies right behind set
    // 1 and means no move, just as place 1 does. Such a move of a set answers false, while
    // moveBrush answers true for a brush moved one further, so callers can't read the two answers
    // alike.
    EXPECT_FALSE(lib.library->moveBrushSet(1, 1));
    EXPECT_FALSE(lib.library->moveBrushSet(1, 2));
    EXPECT_TRUE(lib.composer().clearSet(u"no such set"));
    EXPECT_EQ(userRows(lib.userFile), rows);
    // A generated uuid and name when none is given.
    om::RefPtr<BrushPresetSet> unnamed = lib.library->addBrushSet(u"", u"", u"", -1, 7);
    ASSERT_TRUE(unnamed);
    EXPECT_FALSE(unnamed->uuid.isEmpty());
    // Starting at position 0, rfind can match only at the very beginning, so this tests for a
    // prefix.
    EXPECT_EQ(u8(unnamed->name).rfind("Custom_", 0), 0u);
    EXPECT_EQ(unnamed->tier, 7);
    expectComposedFromFiles(lib, "the additions");
}

TEST(SetEditing, BrushMovesWriteOpCodedRows) {
    BrushPresetDatabase::setMediaTypeBrushMaker(&plainMediaBrush);
    ComposedLibrary lib(factorySql({{"A", 1, {"a1", "a2", "a3"}}, {"B", 2, {"b1"}}}), userTables());
    BrushPresetDatabase& library = *lib.library;
    // In place or one further answers true and writes nothing.
    EXPECT_TRUE(library.moveBrush(u"a2", 0, 2));
    EXPECT_TRUE(library.moveBrush(u"a3", 0, -1));
    EXPECT_EQ(querySql(lib.userFile, "SELECT count(*) FROM Brush_BrushSet_Map"), (std::vector<std::string>{"0"}));
    // At its own place: a row, the order kept.
    ASSERT_TRUE(library.moveBrush(u"a2", 0, 1));
    // The new position is the middle between a1 at 1 and the entry at place 1, which is a2 itself
    // at 2: (1 + 2) / 2 = 1.5. The neighbours keep 1 and 3, so one row is enough.
    EXPECT_EQ(itemsOf(*lib.composer().setAt(0)), (std::vector<std::string>{"a1@1", "a2@1.5", "a3@3"}));
    EXPECT_EQ(querySql(lib.userFile, "SELECT brushUUID || ' ' || setUUID || ' ' || setIndex || ' ' || op FROM Brush_BrushSet_Map"),
              (std::vector<std::string>{"a2 A 1.5 3"}));
    // An added brush moved inside its set stays added; moved into another set it stays added there.
    om::RefPtr<BrushPreset> diy = library.newCustomBrush(2, u"A", u"DIY", 0, u"thumb");
    ASSERT_TRUE(diy);
    EXPECT_EQ(u8(diy->getId()).rfind("Custom_", 0), 0u);
    EXPECT_EQ(diy->getMediaType(), BrushPreset::kCustom);
    EXPECT_EQ(u8(diy->thumbnail()), "thumb");
    const std::string id = u8(diy->getId());
    // The factory has no membership for this brush, so its own row is what puts it in a set. The
    // row keeps op 1 through both moves. On the way to B the row for A has to go, or composing the
    // files would add the brush to A as well.
    ASSERT_TRUE(library.moveBrush(diy->getId(), 0, -1));
    EXPECT_EQ(lib.composer().brushOp(u"A", diy->getId()), 1);
    ASSERT_TRUE(library.moveBrush(diy->getId(), 1, 0));
    EXPECT_EQ(querySql(lib.userFile, "SELECT setUUID || ' ' || op FROM Brush_BrushSet_Map WHERE brushUUID = '" + id + "'"),
              (std::vector<std::string>{"B 1"}));
    // A factory brush moved out leaves no row behind in its set.
    ASSERT_TRUE(library.moveBrush(u"a1", 1, -1));
    EXPECT_EQ(querySql(lib.userFile, "SELECT setUUID || ' ' || op FROM Brush_BrushSet_Map WHERE brushUUID = 'a1'"),
              (std::vector<std::string>{"B 3"}));
    EXPECT_FALSE(library.moveBrush(u"a1", 5, 0));
    EXPECT_FALSE(library.moveBrush(u"nobody", 0, 0));
    // Removing with op 2 or 4 changes nothing.
    om::RefPtr<BrushPreset> b1 = library.findBrush(u"b1");
    const std::vector<std::string> rows = userRows(lib.userFile);
    EXPECT_TRUE(lib.composer().removeBrushFromSet(lib.composer().setAt(1).get(), b1.get(), 2, 3));
    EXPECT_TRUE(lib.composer().removeBrushFromSet(lib.composer().setAt(1).get(), b1.get(), 4, 3));
    EXPECT_EQ(userRows(lib.userFile), rows);
    expectComposedFromFiles(lib, "the moves");
}

TEST(SetEditing, DeletingSetsWritesTombstonesOrDropsUserRows) {
    BrushPresetDatabase::setMediaTypeBrushMaker(&plainMediaBrush);
    ComposedLibrary lib(factorySql({{"A", 1, {"a1", "a2"}}, {"B", 2, {"b1"}}}), userTables());
    BrushPresetDatabase& library = *lib.library;
    // M gets two kinds of brushes, a custom one and b1 from the factory, because deleting the set
    // has to treat them differently: the first is removed for good, the second still exists in the
    // factory file.
    om::RefPtr<BrushPresetSet> mine = library.addBrushSet(u"Mine", u"", u"M", -1, -1);
    ASSERT_TRUE(mine);
    om::RefPtr<BrushPreset> diy = library.newCustomBrush(2, u"M", u"DIY", -1, u"");
    ASSERT_TRUE(diy);
    ASSERT_TRUE(library.moveBrush(u"b1", 2, -1));  // a factory brush moved into the user's set
    ASSERT_EQ(setOrder(lib.composer()), (std::vector<std::string>{"A", "B", "M"}));

    // The factory set: a tombstone for the set and one per factory brush.
    ASSERT_TRUE(library.deleteBrushSet(0, true));
    EXPECT_EQ(querySql(lib.userFile, "SELECT uuid || ' ' || [index] || ' ' || op FROM BrushSet WHERE uuid = 'A'"),
              (std::vector<std::string>{"A 0.0 2"}));
    EXPECT_EQ(querySql(lib.userFile, "SELECT brushUUID || ' ' || setIndex || ' ' || op FROM Brush_BrushSet_Map WHERE setUUID = 'A'"),
              (std::vector<std::string>{"a1 0.0 2", "a2 0.0 2"}));
    expectComposedFromFiles(lib, "deleting the factory set");

    // The user's set: its row and its custom brush go; the moved factory brush stays out of B.
    ASSERT_TRUE(library.deleteBrushSet(1, true));
    EXPECT_EQ(setOrder(lib.composer()), (std::vector<std::string>{"B"}));
    EXPECT_EQ(querySql(lib.userFile, "SELECT count(*) FROM BrushSet WHERE uuid = 'M'"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(querySql(lib.userFile, "SELECT count(*) FROM CustomBrush"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(querySql(lib.userFile, "SELECT count(*) FROM CustomBrushDefaults"), (std::vector<std::string>{"0"}));
    EXPECT_FALSE(library.findBrush(diy->getId()));
    EXPECT_TRUE(lib.composer().setAt(0)->items.empty());
    expectComposedFromFiles(lib, "deleting the user's set");
    EXPECT_FALSE(library.deleteBrushSet(3, true));
}

TEST(SetEditing, DuplicatesAndDeletedBrushes) {
    ComposedLibrary lib(factorySql({{"A", 1, {"a1"}}}), userTables());
    BrushPresetDatabase& library = *lib.library;
    // Each duplicate gets a generated id and a CustomBrushDefaults row of its own, so copies of
    // one source stay independent. The last argument names an icon, and one the library does not
    // have leaves the thumbnail empty instead of failing the call.
    om::RefPtr<BrushPreset> one = library.duplicateBrush(u"a1", u"A", u"First", -1, true, u"no icon");
    om::RefPtr<BrushPreset> two = library.duplicateBrush(u"a1", u"A", u"Second", 0, false, u"");
    ASSERT_TRUE(one);
    ASSERT_TRUE(two);
    EXPECT_NE(one->getId(), two->getId());
    EXPECT_TRUE(one->getCustomizable());
    EXPECT_TRUE(one->thumbnail().isEmpty());  // the library has no such icon
    EXPECT_EQ(querySql(lib.userFile, "SELECT count(*) FROM CustomBrushDefaults"), (std::vector<std::string>{"2"}));
    EXPECT_FALSE(library.duplicateBrush(u"nobody", u"A", u"", -1, false, u""));
    ASSERT_TRUE(library.deleteBrush(two->getId()));
    ASSERT_TRUE(library.deleteBrush(u"a1"));
    // This copy was appended behind a1 at 1 and got (1 + 100) / 2 = 50.5. Deleting its neighbours
    // does not move it; positions may keep gaps.
    EXPECT_EQ(itemsOf(*lib.composer().setAt(0)), (std::vector<std::string>{u8(one->getId()) + "@50.5"}));
    // The factory file still has a1, but the composed list no longer shows it, so a second
    // deletion is refused.
    EXPECT_FALSE(library.deleteBrush(u"a1"));
    expectComposedFromFiles(lib, "the duplicates and deletions");
}

// This brush keeps the id it came with and is stored in the Brush table, not in CustomBrush as a
// new custom brush is. Its deletion must drop both the Brush row and the membership. An op 2 row
// must not stay behind either, since the factory has nothing to hide.
TEST(SetEditing, ABrushAddedWithoutANewIdCanBeDeleted) {
    ComposedLibrary lib(factorySql({{"A", 1, {"a1"}}}), userTables());
    BrushPresetDatabase& library = *lib.library;
    om::RefPtr<BrushPreset> kept = preset("Kept");
    ASSERT_TRUE(library.addBrush(kept.get(), u"A", false, -1, nullptr, false));
    EXPECT_EQ(lib.composer().brushOp(u"A", u"Kept"), 1);
    ASSERT_TRUE(library.deleteBrush(u"Kept"));
    EXPECT_FALSE(library.findBrush(u"Kept"));
    EXPECT_EQ(itemsOf(*lib.composer().setAt(0)).size(), 1u);
    EXPECT_EQ(querySql(lib.userFile, "SELECT count(*) FROM Brush WHERE id = 'Kept'"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(querySql(lib.userFile, "SELECT count(*) FROM Brush_BrushSet_Map WHERE brushUUID = 'Kept'"),
              (std::vector<std::string>{"0"}));
    expectComposedFromFiles(lib, "deleting the added brush");
}

// Random sequences of set and brush edits; after each, memory equals a fresh composing of the files.
TEST(SetEditing, RandomEditsKeepMemoryEqualToTheFiles) {
    BrushPresetDatabase::setMediaTypeBrushMaker(&plainMediaBrush);
    for (unsigned seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        std::vector<FactorySet> factory;
        for (int s = 0; s < 4; ++s) {
            FactorySet set{"F" + std::to_string(s), 10.0 * (s + 1), {}};
            for (int b = 0; b < 3; ++b) {
                set.brushes.push_back("f" + std::to_string(s) + "_" + std::to_string(b));
            }
            factory.push_back(set);
        }
        ComposedLibrary lib(factorySql(factory), userTables());
        BrushPresetDatabase& library = *lib.library;
        std::mt19937 random(seed);
        // The seeds are fixed and the numbers are reduced by modulo, not by a standard
        // distribution, whose results differ between library implementations. pick(n) gives 0 to n
        // - 1, and 0 for n of 0 or less, which avoids a division by zero on an empty list.
        auto pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(n)); };
        // Picks among the items shown, so a brush that is in two sets is twice as likely to be
        // taken. With no items the id stays empty and the answer is false, which makes the callers
        // skip the edit.
        auto anyBrush = [&](omString::IString& id) {
            std::vector<omString::IString> ids;
            for (const auto& set : lib.composer().sets()) {
                for (const auto& item : set->items) {
                    ids.push_back(item->brushId);
                }
            }
            if (ids.empty()) {
                return false;
            }
            id = ids[static_cast<std::size_t>(pick(static_cast<int>(ids.size())))];
            return true;
        };
        int succeeded = 0;
        for (int step = 0; step < 40; ++step) {
            BrushPresetSetComposer& composer = lib.composer();
            const int sets = static_cast<int>(composer.setCount());
            om::RefPtr<BrushPresetSet> set = composer.setAt(static_cast<std::size_t>(pick(sets)));
            // The range runs from -1 to the item count: with three items, pick(5) - 1 gives -1, 0,
            // 1, 2 or 3. That covers appending, each place in the set and the place past the end.
            const int itemIndex = set ? pick(static_cast<int>(set->items.size()) + 2) - 1 : -1;
            omString::IString brush;
            std::string what;
            bool done = false;
            // With fewer than two sets the step adds one, so deletions can't run the list dry. The
            // other cases rely on this, as they use set without a null check.
            switch (sets < 2 ? 0 : pick(9)) {
            case 0:
                what = "add set";
                done = library.addBrushSet(u"", u"", u"", pick(sets + 2) - 1, -1) != nullptr;
                break;
            case 1:
                what = "move set";
                done = library.moveBrushSet(static_cast<std::size_t>(pick(sets)), static_cast<std::size_t>(pick(sets + 1)));
                break;
            case 2: {
                what = "rename set";
                omString::IString name;
                // The step number makes each name new within a run, so no rename repeats the name
                // a set already has.
                name.sprintf(u"P%d", step);
                set->personalizedName = name;
                done = library.saveBrushSet(set.get(), nullptr);
                break;
            }
            case 3:
                what = "delete set";
                done = library.deleteBrushSet(static_cast<std::size_t>(pick(sets)), true);
                break;
            case 4:
                what = "new brush";
                done = library.newCustomBrush(2, set->uuid, u"DIY", itemIndex, u"") != nullptr;
                break;
            case 5:
                what = "duplicate brush";
                done = anyBrush(brush) && library.duplicateBrush(brush, set->uuid, u"Copy", itemIndex, pick(2) == 1, u"");
                break;
            case 6:
                what = "move brush";
                done = anyBrush(brush) && library.moveBrush(brush, static_cast<std::size_t>(pick(sets)), itemIndex);
                break;
            case 7:
                what = "save brush";
                if (anyBrush(brush)) {
                    om::RefPtr<BrushPreset> shown = library.findBrush(brush);
                    done = shown && library.saveBrush(shown.get(), shown->getTable());
                }
                break;
            default:
                what = "delete brush";
                done = anyBrush(brush) && library.deleteBrush(brush);
                break;
            }
            // A refusal is no error here, since a random set move may aim at the set's own place,
            // so the answer is only counted. The comparison follows in either case, because a
            // refused edit must not leave half of its changes behind.
            succeeded += done ? 1 : 0;
            expectComposedFromFiles(lib, std::to_string(step) + " " + what + " " + u8(brush));
            // The ASSERT lines in the helper return only from the helper. Without this check the
            // next steps would build on a broken state and bury the first mismatch.
            if (HasFatalFailure()) {
                return;
            }
        }
        // Guards against a run that proves little: more than half of the 40 edits must have been
        // accepted.
        EXPECT_GT(succeeded, 20);
    }
}

// ---- failures -------------------------------------------------------------------------------------------------

namespace {

// Another connection holding the user library: a reader keeps the commit from happening, a writer the
// first write.
class OtherConnection {
public:
    // The SQL given must leave a transaction open, because its locks are what stands in the
    // library's way. They last until the object is destroyed.
    OtherConnection(const std::string& file, const char* sql) {
        sqlite3_open(file.c_str(), &m_db);
        sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    }
    // The rollback ends the transaction and releases its locks before the connection closes, so
    // the file is free again as soon as the object is gone.
    ~OtherConnection() {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }

private:
    sqlite3* m_db = nullptr;
};

}  // namespace

// Seven edits meet four obstacles, which makes 28 runs, each on new files. An edit may write
// several rows, so the failure can come at the first write, in between or at the commit, and the
// lists in memory have to go back together with the file.
TEST(SetEditing, AFailurePartWayLeavesTheLibraryAsItWas) {
    BrushPresetDatabase::setMediaTypeBrushMaker(&plainMediaBrush);
    using Edit = std::function<bool(ComposedLibrary&)>;
    const std::vector<std::pair<const char*, Edit>> edits = {
        {"delete a factory set with its brushes", [](ComposedLibrary& lib) { return lib.library->deleteBrushSet(0, true); }},
        {"move a set", [](ComposedLibrary& lib) { return lib.library->moveBrushSet(0, 3); }},
        {"add a set", [](ComposedLibrary& lib) { return lib.library->addBrushSet(u"N", u"", u"N", 1, -1) != nullptr; }},
        {"new brush", [](ComposedLibrary& lib) { return lib.library->newCustomBrush(2, u"B", u"DIY", 0, u"") != nullptr; }},
        {"move a brush", [](ComposedLibrary& lib) { return lib.library->moveBrush(u"a1", 1, 0); }},
        {"delete a moved brush", [](ComposedLibrary& lib) { return lib.library->deleteBrush(u"a2"); }},
        {"rename a set at length", [](ComposedLibrary& lib) {
             // The set comes from the composed list itself, so the new name is in memory before
             // anything is written. Its 300000 characters need more pages than the file has to
             // spare, which is what makes this edit fail under kFullDisk.
             om::RefPtr<BrushPresetSet> set = lib.composer().setAt(1);
             set->personalizedName = omString::IString(std::string(300000, 'x').c_str(), omString::kUTF8Encoding);
             const bool saved = lib.library->saveBrushSet(set.get(), nullptr);
             if (!saved) {
                 set->personalizedName = omString::IString();  // the caller's own change, not the library's
             }
             return saved;
         }},
    };
    enum Obstacle { kReader, kWriter, kNoRoom, kFullDisk };
    const std::pair<Obstacle, const char*> obstacles[] = {
        {kReader, "a reader holds the file"},
        {kWriter, "a writer holds the file"},
        {kNoRoom, "no room for the journal"},
        {kFullDisk, "the file cannot grow"},
    };
    for (const auto& [obstacle, obstacleName] : obstacles) {
        for (const auto& [editName, edit] : edits) {
            SCOPED_TRACE(std::string(obstacleName) + ": " + editName);
            ComposedLibrary lib(factorySql({{"A", 1, {"a1", "a2"}}, {"B", 2, {}}, {"C", 3, {}}}), userTables());
            ASSERT_TRUE(lib.library->moveBrush(u"a2", 1, -1));  // rows of every kind to change
            ASSERT_TRUE(lib.library->addBrushSet(u"U", u"", u"U", -1, -1));
            ASSERT_TRUE(lib.library->newCustomBrush(2, u"U", u"DIY", -1, u""));
            const std::string memory = picture(lib.composer());
            const std::vector<std::string> rows = userRows(lib.userFile);
            // Taken after the setup, so under kFullDisk the limit is exactly the present size: the
            // pages already there can be rewritten, but none can be added.
            const auto size = static_cast<rlim_t>(std::filesystem::file_size(lib.userFile));
            bool answer = true;
            {
                // Lock and limit end with this block, before anything is compared. The checks that
                // follow read the file through other connections and begin a transaction on the
                // library, and neither may run into the obstacle.
                std::unique_ptr<OtherConnection> other;
                std::unique_ptr<FileSizeLimit> limit;
                if (obstacle == kReader) {
                    // In SQLite a plain BEGIN takes no lock; the SELECT takes the shared one and
                    // the open transaction keeps it. With a rollback journal the library can then
                    // prepare its changes, but it can't get the exclusive lock that the commit
                    // needs.
                    other = std::make_unique<OtherConnection>(lib.userFile, "BEGIN; SELECT count(*) FROM BrushSet;");
                } else if (obstacle == kWriter) {
                    // IMMEDIATE takes the write lock at once without writing anything, so the
                    // library finds the file busy at its first write.
                    other = std::make_unique<OtherConnection>(lib.userFile, "BEGIN IMMEDIATE;");
                } else {
                    // SQLite saves the old content of a page in the journal before it overwrites
                    // that page, so a journal that can't grow past 1024 bytes stops the edit
                    // before the file itself is changed.
                    limit = std::make_unique<FileSizeLimit>(obstacle == kNoRoom ? 1024 : size);
                    ASSERT_TRUE(limit->active());
                }
                answer = edit(lib);
            }
            // An edit that went through has changed memory and rows, so comparing with the state
            // before makes no sense. It must be complete instead, which the comparison with the
            // files shows.
            if (obstacle == kFullDisk && answer) {
                // Small edits fit in the pages the file has; only the long name needs it to grow.
                EXPECT_STRNE(editName, "rename a set at length");
                expectComposedFromFiles(lib, editName);
                continue;
            }
            EXPECT_FALSE(answer);
            EXPECT_EQ(picture(lib.composer()), memory);
            EXPECT_EQ(userRows(lib.userFile), rows);
            expectComposedFromFiles(lib, editName);
            // No transaction was left open.
            EXPECT_EQ(lib.library->beginTransaction(), SQLITE_OK);
            EXPECT_EQ(lib.library->rollbackTransaction(), SQLITE_OK);
        }
    }
}

// ---- a library without a user library ---------------------------------------------------------------------

TEST(LibraryEditing, OwnTablesWithoutUserLibrary) {
    BrushPresetDatabase::initializeModule(&countingIds, nullptr);
    TempFolder folder;
    const std::string file = folder.file("own.sqlite3");
    BrushPresetDatabase library;
    // The file is not made beforehand, so the library starts empty and has to supply the tables
    // that the queries below read. With no user library path the edits go to this one file.
    ASSERT_TRUE(library.open(u16(file), omString::IString()));
    ASSERT_TRUE(library.loadBrushes());
    ASSERT_TRUE(library.loadSets());
    om::RefPtr<BrushPresetSet> first = library.addBrushSet(u"First", u"", u"S1", -1, -1);
    om::RefPtr<BrushPresetSet> second = library.addBrushSet(u"Second", u"", u"S2", -1, -1);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    // Sets added to a library's own file are written to BrushSetFactoryDefaults, the table that
    // serves as the base for composing when a factory file has it.
    EXPECT_EQ(querySql(file, "SELECT uuid FROM BrushSetFactoryDefaults ORDER BY id"), (std::vector<std::string>{"S1", "S2"}));

    om::RefPtr<BrushPreset> brush = preset("");
    brush->setName(u"Named");
    ASSERT_TRUE(library.addBrush(brush.get(), u"S1", false, -1, nullptr, false));
    EXPECT_EQ(u8(brush->getId()), "Named");  // an id-less brush takes its name
    EXPECT_FALSE(library.addBrush(preset("x").get(), u"missing", false, -1, nullptr, false));
    // A brush whose id the library has gains only a membership.
    om::RefPtr<BrushPreset> again = preset("Named");
    om::RefPtr<BrushPreset> added = library.addBrush(again.get(), u"S2", false, -1, nullptr, false);
    EXPECT_EQ(added.get(), brush.get());
    EXPECT_EQ(querySql(file, "SELECT count(*) FROM Brush"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(querySql(file, "SELECT setUUID FROM Brush_BrushSet_Map WHERE brushUUID = 'Named' ORDER BY setUUID"),
              (std::vector<std::string>{"S1", "S2"}));
    EXPECT_EQ(querySql(file, "SELECT count(*) FROM BrushFactoryDefaults"), (std::vector<std::string>{"1"}));

    // A failed insert (the id already in the defaults table) leaves no transaction open.
    execSql(file, "INSERT INTO BrushFactoryDefaults (id) VALUES('Taken');");
    EXPECT_FALSE(library.addBrush(preset("Taken").get(), u"S1", false, -1, nullptr, false));
    EXPECT_EQ(querySql(file, "SELECT count(*) FROM Brush WHERE id = 'Taken'"), (std::vector<std::string>{"0"}));
    // SQLite refuses to begin a transaction inside another, so SQLITE_OK shows that the failed
    // insert ended its own. The rollback then closes this probe.
    EXPECT_EQ(library.beginTransaction(), SQLITE_OK);
    EXPECT_EQ(library.rollbackTransaction(), SQLITE_OK);

    // Custom brushes and their defaults; moves between sets.
    om::RefPtr<BrushPreset> copy = library.duplicateBrush(u"Named", u"S2", u"Copy", 0, false, u"");
    ASSERT_TRUE(copy);
    EXPECT_EQ(querySql(file, "SELECT count(*) FROM CustomBrushDefaults"), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(library.moveBrush(copy->getId(), 1, 1));  // already there
    ASSERT_TRUE(library.moveBrush(copy->getId(), 0, -1));
    EXPECT_EQ(itemIds(*first), (std::vector<std::string>{"Named", u8(copy->getId())}));
    EXPECT_EQ(itemIds(*second), (std::vector<std::string>{"Named"}));

    // Deleting a set without its brushes keeps them, in the library and in other sets.
    ASSERT_TRUE(library.deleteBrushSet(0, false));
    EXPECT_TRUE(library.findBrush(copy->getId()));
    EXPECT_EQ(itemIds(*second), (std::vector<std::string>{"Named"}));
    // Only S2 is left. Moving it to its own place answers true here, while with a user library the
    // same kind of call answers false.
    ASSERT_TRUE(library.moveBrushSet(0, 0));
    // The deletion also reaches the set objects handed out earlier: second, held since the set was
    // added, loses its item without a reload.
    ASSERT_TRUE(library.deleteBrush(u"Named"));
    EXPECT_EQ(querySql(file, "SELECT count(*) FROM Brush_BrushSet_Map WHERE brushUUID = 'Named'"),
              (std::vector<std::string>{"0"}));
    EXPECT_TRUE(second->items.empty());
}

TEST(LibraryEditing, UserIconsAndTexturesGoToTheUserLibrary) {
    ComposedLibrary lib(factorySql({{"A", 1, {}}}), userTables());
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(4, 4, 1, 4, ilUChar, ilInterleaved));
    image->validate();
    omString::IString iconId;
    // Of the flags 0x1FF, which is 511, the row keeps 255, so the bit worth 256 is dropped without
    // an error.
    ASSERT_TRUE(lib.library->addIcon(image.get(), image.get(), iconId, u"Mine", true, 0x1FF));
    EXPECT_FALSE(iconId.isEmpty());  // generated and handed back
    EXPECT_EQ(querySql(lib.userFile, "SELECT personalizedName || ' ' || flags FROM Icons WHERE id = '" + u8(iconId) + "'"),
              (std::vector<std::string>{"Mine 255"}));
    EXPECT_TRUE(lib.library->hasIcon(iconId));

    omString::IString textureId(u"Grain");
    // The values 0x13 and 0x22 are stored as 3 and 2, so the higher hex digit of each is lost. The
    // second call reuses an id that is taken and still succeeds, but unlike the icon id above, the
    // fresh one is not handed back through the argument.
    ASSERT_TRUE(lib.library->addTexture(image.get(), textureId, 0x13, 0x22, u"", false));
    ASSERT_TRUE(lib.library->addTexture(image.get(), textureId, 1, 1, u"", false));
    EXPECT_EQ(u8(textureId), "Grain");  // the second row took a fresh id of its own
    EXPECT_EQ(querySql(lib.userFile, "SELECT flags || ' ' || filterType FROM Textures ORDER BY rowid"),
              (std::vector<std::string>{"3 2", "1 1"}));
    EXPECT_EQ(querySql(lib.userFile, "SELECT count(DISTINCT id) FROM Textures"), (std::vector<std::string>{"2"}));
    EXPECT_FALSE(lib.library->addTexture(nullptr, textureId, 1, 1, u"", false));
}
