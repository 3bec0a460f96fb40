// What the user library answers is what it keeps: a write refused on a full disk leaves no
// transaction open for later writes to vanish in, one edit lands in one commit, and texts come back
// as they were written.

#include <filesystem>

#include "WholeLibraryFixture.h"

using namespace brushtest;

namespace {

// An SQLite commit hook. Returning 0 lets the commit go ahead, whereas any other value would turn
// it into a rollback.
int countCommit(void* count) {
    ++*static_cast<int*>(count);
    return 0;
}

}  // namespace

TEST(LibraryDurability, ASaveRefusedOnAFullDiskLeavesLaterChangesKept) {
    Layered layered;
    addUserRows(layered);  // pages enough that the journal fits and only the file's growth fails
    om::RefPtr<BrushPreset> brush = layered.library.findBrush(u"f1");
    ASSERT_TRUE(brush);
    // Long enough to need new pages, short enough to stay in the page cache until the commit.
    brush->setPersonalizedName(u16(std::string(60000, 'x')));
    // Starts as true so that the check below can pass on nothing but a refusal reported by
    // saveBrush.
    bool saved = true;
    {
        // The limit equals the file's present size, so existing pages can be rewritten but no page
        // can be added. The scope ends the limit before the later write, which has to succeed.
        FileSizeLimit limit(static_cast<rlim_t>(std::filesystem::file_size(layered.userFile)));
        ASSERT_TRUE(limit.active());
        saved = layered.library.saveBrush(brush.get(), brush->getTable());
    }
    EXPECT_FALSE(saved);
    // A nonzero result means that no transaction is open on this connection. Had the failed save
    // left one open, the set added next would join it, look stored in memory, and be gone after
    // the reopen.
    EXPECT_NE(sqlite3_get_autocommit(layered.user().handle()), 0);
    ASSERT_TRUE(layered.library.addBrushSet(u"Later", u"", u"Later", -1, -1));
    // Reopening makes the next lookup depend on what reached the file, not on what is cached.
    layered.reopen();
    EXPECT_TRUE(layered.library.findBrushSet(u"Later"));
}

TEST(LibraryDurability, MovingASetIsOneCommit) {
    Layered layered;
    // With no name stored, the current set is not yet pinned. The move then has two things to
    // write, the new order and the name, and the test can show that both share a commit.
    ASSERT_TRUE(layered.user().configurations().quickBrushSet().isEmpty());
    const std::string current = u8(layered.library.currentBrushSetName());
    ASSERT_FALSE(current.empty());
    int commits = 0;
    // The hook belongs to one connection, so it counts the commits of the user library's own
    // handle. It is taken off right after the move because it holds the address of a local
    // variable.
    sqlite3_commit_hook(layered.user().handle(), &countCommit, &commits);
    ASSERT_TRUE(layered.library.moveBrushSet(0, 2));
    sqlite3_commit_hook(layered.user().handle(), nullptr, nullptr);
    EXPECT_EQ(commits, 1);
    // Moving the set at position 0 away would let another set become the first, and so the current
    // one. Storing the earlier name keeps the choice, and the reopen below confirms it.
    EXPECT_EQ(queryOne(layered.userFile, "SELECT Value FROM Configurations WHERE Name='QuickBrushSet'"), current);
    const auto shown = shownSets(layered.library);
    layered.reopen();
    EXPECT_EQ(shownSets(layered.library), shown);
    EXPECT_EQ(u8(layered.library.currentBrushSetName()), current);
}

TEST(LibraryDurability, AMoveThatCannotCommitStoresNothing) {
    Layered layered;
    const auto shown = shownSets(layered.library);
    // Returning 1 makes SQLite roll the commit back, so every statement of the move succeeds and
    // the failure comes at the very last step.
    sqlite3_commit_hook(layered.user().handle(), [](void*) { return 1; }, nullptr);
    EXPECT_FALSE(layered.library.moveBrushSet(0, 2));
    // The hook has to go before anything else is written, or later commits on this connection
    // would be refused too.
    sqlite3_commit_hook(layered.user().handle(), nullptr, nullptr);
    // Checked twice on purpose: here against the cached sets, which must be put back after the
    // rollback, and again after the reopen against the file.
    EXPECT_EQ(shownSets(layered.library), shown);
    EXPECT_TRUE(layered.user().configurations().quickBrushSet().isEmpty());
    layered.reopen();
    EXPECT_EQ(shownSets(layered.library), shown);
    EXPECT_TRUE(layered.user().configurations().quickBrushSet().isEmpty());
}

TEST(LibraryDurability, TextsThatLookLikeNumbersComeBackAsWritten) {
    // A STRING column has numeric affinity in SQLite, which turns "007" into 7, "1.50" into 1.5
    // and "1e3" into 1000. Twenty nines do not fit a 64-bit integer and would lose digits as a
    // floating-point value. Texts such as "12abc" and "plain" are not numbers and serve as the
    // contrast.
    const std::vector<std::string> texts = {"007", "1e3", "1.50", " 12 ", "-0", "+5", ".5", "1e",
                                            "12abc", "0x10", "plain", "7", "1.5", "99999999999999999999"};
    Layered layered;
    BrushPresetDatabase& user = layered.user();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        om::RefPtr<BrushPreset> brush = stampedBrush("b" + std::to_string(i), 5);
        brush->setPersonalizedName(u16(texts[i]));
        writeBrush(user.brushTable(false, true), *brush);
        // The text is used both as the texture's id and as its name, so key lookup and plain
        // storage are tested together. Brushes and sets carry it as their personalized name, under
        // keys made unique by the index or a prefix.
        writeTexture(user, texts[i], static_cast<int>(i), texts[i]);
        ASSERT_TRUE(layered.library.addBrushSet(u16("set " + texts[i]), u16(texts[i]), u16("uuid" + std::to_string(i)), -1, -1));
    }
    // As a number this name would become 70, and the stored choice would no longer match the set
    // called "0070".
    ASSERT_TRUE(layered.library.addBrushSet(u"0070", u"", u"current", -1, -1));
    ASSERT_TRUE(layered.library.setCurrentBrushSet(u"0070"));
    layered.reopen();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        om::RefPtr<BrushPreset> brush = layered.library.findBrush(u16("b" + std::to_string(i)));
        ASSERT_TRUE(brush);
        EXPECT_EQ(u8(brush->getPersonalizedName()), texts[i]);
        // Similar ids have to stay apart: "007" and "7" are both present, as are "1.50" and "1.5",
        // so matching by numeric value could return the wrong row. The id check below would catch
        // that.
        BrushPresetTextureTable::BrushTexture* texture = layered.user().textures().findTexture(u16(texts[i]));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(u8(texture->id), texts[i]);
        EXPECT_EQ(u8(texture->personalizedName), texts[i]);
        om::RefPtr<BrushPresetSet> set = layered.library.findBrushSet(u16("set " + texts[i]));
        ASSERT_TRUE(set);
        EXPECT_EQ(u8(set->personalizedName), texts[i]);
    }
    EXPECT_EQ(u8(layered.library.currentBrushSetName()), "0070");
    EXPECT_EQ(u8(layered.library.currentBrushSet()->uuid), "current");
}

TEST(LibraryDurability, NumbersStoredByEarlierWritesStillReadAndMatch) {
    Layered layered;
    // The ids are placeholders, written the normal way and then changed by SQL once the library is
    // closed. That produces rows which the current writing code would not store in this form.
    writeTexture(layered.user(), "Grain7", 3);
    writeIcon(layered.user(), "Icon007", 4);
    layered.library.close();
    // STRING columns hold such texts as numbers; TEXT columns (icons, sets) as the texts.
    execSql(layered.userFile, "CREATE TABLE IF NOT EXISTS [Configurations] ([Name] STRING, [Value] STRING);"
                              "INSERT INTO Configurations VALUES('QuickBrushSet', 70);"
                              "UPDATE Textures SET id = 7 WHERE id = 'Grain7';"
                              "UPDATE Icons SET id = '007' WHERE id = 'Icon007';");
    layered.open();
    // The stored value is the integer 70, and reading it has to give its digits as text.
    EXPECT_EQ(u8(layered.user().configurations().quickBrushSet()), "70");
    ASSERT_TRUE(layered.library.hasTexture(u"7"));
    // The text "7" must match the stored number in the UPDATE as well as in memory. A rename that
    // reached the cached row alone would be lost, which the reopen below would reveal.
    EXPECT_TRUE(layered.library.renameTexture(u"7", u"Renamed"));
    ASSERT_TRUE(layered.library.hasIcon(u"007"));
    EXPECT_TRUE(layered.library.renameIcon(u"007", u"Renamed icon"));
    layered.reopen();
    EXPECT_EQ(u8(layered.library.textureName(u"7")), "Renamed");
    EXPECT_EQ(u8(layered.library.iconName(u"007")), "Renamed icon");
}

TEST(LibraryDurability, UnreadableSetRowsSetTheUserLibraryAsideWithAMessage) {
    // Each entry is run on a library of its own; the name appears in the failure message through
    // SCOPED_TRACE.
    const struct {
        const char* name;
        const char* sql;
    } damages[] = {
        {"a set table without its columns", "DROP TABLE BrushSet; CREATE TABLE BrushSet (x); INSERT INTO BrushSet VALUES(1);"},
        {"columns out of order", "DROP TABLE BrushSet; CREATE TABLE BrushSet (id, uuid, name, state, tier, [index],"
                                 " personalizedName, op);"},
        {"a NULL op", "UPDATE BrushSet SET op = NULL;"},
        {"a NULL tier", "UPDATE BrushSet SET tier = NULL;"},
        {"a blob tier", "UPDATE BrushSet SET tier = X'14';"},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        // A new folder for each kind of damage, so exactly one set-aside file is expected in it.
        Layered layered;
        addUserRows(layered);
        layered.library.close();
        execSql(layered.userFile, damage.sql);
        // Read after the damage is done and before the library sees it, because the file set aside
        // must hold these bytes unchanged.
        const std::string damagedBytes = readBytes(layered.userFile);
        // The last error is shared by all databases, so it is cleared to make sure that the
        // message found below comes from this open.
        BrushPresetDatabase::setLastError(omString::IString());
        layered.open();
        EXPECT_NE(u8(BrushPresetDatabase::lastError()).find("damaged"), std::string::npos);
        int kept = 0;
        for (const auto& entry : std::filesystem::directory_iterator(layered.folder.path())) {
            // Calling rfind with position 0 tests for a prefix, which leaves the rest of the file
            // name free to vary.
            if (entry.path().filename().string().rfind("UserBrushes_v103.sqlite3.damaged-", 0) == 0) {
                ++kept;
                EXPECT_EQ(readBytes(entry.path().string()), damagedBytes);
            }
        }
        EXPECT_EQ(kept, 1);
        // The new library takes changes and keeps them.
        ASSERT_TRUE(layered.library.addBrushSet(u"After", u"", u"after", -1, -1));
        layered.reopen();
        EXPECT_TRUE(layered.library.findBrushSet(u"After"));
    }
}

TEST(LibraryDurability, TextsAreStoredAsTextAndBlobsOfEarlierFilesStillRead) {
    Layered layered;
    BrushPresetDatabase& user = layered.user();
    const std::vector<std::pair<std::string, std::string>> names = {{"plain", "Soft round"}, {"number", "007"}};
    for (const auto& [id, name] : names) {
        om::RefPtr<BrushPreset> brush = stampedBrush(id, 5);
        brush->setPersonalizedName(u16(name));
        writeBrush(user.brushTable(false, true), *brush);
    }
    ASSERT_TRUE(layered.library.addBrushSet(u"Inks", u"My inks", u"inks-uuid", -1, -1));
    // Closed so that the column types are read, and later changed, in a file that the library no
    // longer has open.
    layered.library.close();
    // Only the text a number column would turn into a number is kept as a blob of its characters.
    EXPECT_EQ(queryOne(layered.userFile, "SELECT typeof(personalizedName) FROM CustomBrush WHERE id='plain'"), "text");
    EXPECT_EQ(queryOne(layered.userFile, "SELECT typeof(personalizedName) FROM CustomBrush WHERE id='number'"), "blob");
    // Joins the types of two columns in one result: both must be "text", hence "texttext".
    EXPECT_EQ(queryOne(layered.userFile, "SELECT typeof(personalizedName) || typeof(uuid) FROM BrushSet WHERE name='Inks'"),
              "texttext");
    // Files written before held every text as a blob in the file's encoding.
    execSql(layered.userFile, "UPDATE CustomBrush SET personalizedName = CAST(personalizedName AS BLOB);"
                              "UPDATE BrushSet SET personalizedName = CAST(personalizedName AS BLOB) WHERE name='Inks';");
    // Makes sure the rewrite took hold. Column affinity does not convert blobs, so the value keeps
    // that type and the reopened library really has to read the older form.
    ASSERT_EQ(queryOne(layered.userFile, "SELECT typeof(personalizedName) FROM CustomBrush WHERE id='plain'"), "blob");
    layered.open();
    for (const auto& [id, name] : names) {
        SCOPED_TRACE(id);
        om::RefPtr<BrushPreset> brush = layered.library.findBrush(u16(id));
        ASSERT_TRUE(brush);
        EXPECT_EQ(u8(brush->getPersonalizedName()), name);
    }
    om::RefPtr<BrushPresetSet> set = layered.library.findBrushSet(u"Inks");
    ASSERT_TRUE(set);
    EXPECT_EQ(u8(set->personalizedName), "My inks");
}
