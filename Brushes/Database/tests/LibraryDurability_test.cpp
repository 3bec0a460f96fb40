// What the user library answers is what it keeps: a write refused on a full disk leaves no
// transaction open for later writes to vanish in, one edit lands in one commit, and texts come back
// as they were written.

#include <filesystem>

#include "WholeLibraryFixture.h"

using namespace brushtest;

namespace {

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
    bool saved = true;
    {
        FileSizeLimit limit(static_cast<rlim_t>(std::filesystem::file_size(layered.userFile)));
        ASSERT_TRUE(limit.active());
        saved = layered.library.saveBrush(brush.get(), brush->getTable());
    }
    EXPECT_FALSE(saved);
    EXPECT_NE(sqlite3_get_autocommit(layered.user().handle()), 0);
    ASSERT_TRUE(layered.library.addBrushSet(u"Later", u"", u"Later", -1, -1));
    layered.reopen();
    EXPECT_TRUE(layered.library.findBrushSet(u"Later"));
}

TEST(LibraryDurability, MovingASetIsOneCommit) {
    Layered layered;
    ASSERT_TRUE(layered.user().configurations().quickBrushSet().isEmpty());
    const std::string current = u8(layered.library.currentBrushSetName());
    ASSERT_FALSE(current.empty());
    int commits = 0;
    sqlite3_commit_hook(layered.user().handle(), &countCommit, &commits);
    ASSERT_TRUE(layered.library.moveBrushSet(0, 2));
    sqlite3_commit_hook(layered.user().handle(), nullptr, nullptr);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(queryOne(layered.userFile, "SELECT Value FROM Configurations WHERE Name='QuickBrushSet'"), current);
    const auto shown = shownSets(layered.library);
    layered.reopen();
    EXPECT_EQ(shownSets(layered.library), shown);
    EXPECT_EQ(u8(layered.library.currentBrushSetName()), current);
}

TEST(LibraryDurability, AMoveThatCannotCommitStoresNothing) {
    Layered layered;
    const auto shown = shownSets(layered.library);
    sqlite3_commit_hook(layered.user().handle(), [](void*) { return 1; }, nullptr);
    EXPECT_FALSE(layered.library.moveBrushSet(0, 2));
    sqlite3_commit_hook(layered.user().handle(), nullptr, nullptr);
    EXPECT_EQ(shownSets(layered.library), shown);
    EXPECT_TRUE(layered.user().configurations().quickBrushSet().isEmpty());
    layered.reopen();
    EXPECT_EQ(shownSets(layered.library), shown);
    EXPECT_TRUE(layered.user().configurations().quickBrushSet().isEmpty());
}
