// The page-tile manager: tiles recorded page by page, with their bounds.

#include <gtest/gtest.h>

#include <vector>

#include "Image/Tiled/PageTileManager.h"

namespace {

// What one page should hold: its column and row in the page grid, and the recorded rectangle in
// plane coordinates, not relative to the page.
struct Entry {
    int32_t column, row;
    ilTile rect;
};

void expectPages(const ilPageTileManager& manager, const std::vector<Entry>& want) {
    // Equal sizes plus a hit for each wanted entry rule out extra pages, as long as want names no
    // page twice.
    ASSERT_EQ(manager.pages().size(), want.size());
    for (const Entry& e : want) {
        const auto it = manager.pages().find({e.column, e.row});
        // Fatal, because the next line dereferences the iterator; it leaves only this helper, so
        // the calling test goes on.
        ASSERT_NE(it, manager.pages().end()) << e.column << "," << e.row;
        const ilTile& r = it->second;
        EXPECT_TRUE(r.x == e.rect.x && r.y == e.rect.y && r.z == e.rect.z && r.nx == e.rect.nx &&
                    r.ny == e.rect.ny && r.nz == e.rect.nz)
            << e.column << "," << e.row;
    }
}

TEST(PageTileManager, RecordsTilesPageByPage) {
    struct Case {
        std::vector<ilTile> tiles;
        std::vector<bool> answers;
        std::vector<Entry> pages;
    };
    // Pages are 128 pixels a side. A tile from 100 to 150 is cut at 128 into 28 and 22 per axis,
    // and position -1 falls in page -1, not 0. A repeated or zero-width tile answers false; two
    // tiles in one page grow to their common box, 10 to 25.
    const Case cases[] = {
        {{{0, 0, 0, 128, 128, 1}, {0, 0, 0, 128, 128, 1}}, {true, false}, {{0, 0, {0, 0, 0, 128, 128, 1}}}},
        {{{100, 100, 0, 50, 50, 1}},
         {true},
         {{0, 0, {100, 100, 0, 28, 28, 1}},
          {1, 0, {128, 100, 0, 22, 28, 1}},
          {0, 1, {100, 128, 0, 28, 22, 1}},
          {1, 1, {128, 128, 0, 22, 22, 1}}}},
        {{{-1, -1, 0, 2, 2, 1}},
         {true},
         {{-1, -1, {-1, -1, 0, 1, 1, 1}},
          {0, -1, {0, -1, 0, 1, 1, 1}},
          {-1, 0, {-1, 0, 0, 1, 1, 1}},
          {0, 0, {0, 0, 0, 1, 1, 1}}}},
        {{{5, 5, 0, 0, 10, 1}}, {false}, {}},
        {{{10, 10, 0, 5, 5, 1}, {20, 20, 0, 5, 5, 1}}, {true, true}, {{0, 0, {10, 10, 0, 15, 15, 1}}}},
    };
    for (const Case& c : cases) {
        ilPageTileManager manager;
        for (size_t i = 0; i < c.tiles.size(); ++i)
            EXPECT_EQ(manager.addTile(c.tiles[i]), c.answers[i]) << i;
        expectPages(manager, c.pages);
    }
    ilPageTileManager manager;
    manager.addTile({100, 100, 0, 50, 50, 1});
    const ilTile b = manager.bounds();
    EXPECT_TRUE(b.x == 100 && b.y == 100 && b.nx == 50 && b.ny == 50 && b.z == 0 && b.nz == 1);
}

TEST(PageTileManager, MergeClearAndBoundsPerAxis) {
    ilPageTileManager empty, manager;
    manager.addTile({300, 40, 0, 10, 10, 1});
    // The answer tells whether the receiver gained anything: an empty source, an equal copy and
    // the manager itself add nothing.
    EXPECT_FALSE(manager.merge(empty));
    ilPageTileManager copy(manager);
    EXPECT_FALSE(copy.merge(manager));
    EXPECT_FALSE(manager.merge(manager));
    EXPECT_TRUE(empty.merge(manager));
    expectPages(empty, {{2, 0, {300, 40, 0, 10, 10, 1}}});

    manager.clear();
    EXPECT_TRUE(manager.pages().empty());
    EXPECT_EQ(manager.bounds().nx, 0);
    // The cleared x extent is empty and stays out of the union; counted as a point at 0 it would
    // give x = 0 and nx = 10.
    manager.addTile({7, 8, 0, 3, 4, 1});
    EXPECT_EQ(manager.bounds().x, 7);
    EXPECT_EQ(manager.bounds().nx, 3);
    // The bounds union works per axis: the cleared bounds' z extent of 1 at 0 still counts.
    manager.clear();
    // On z, 0 to 1 joined with 5 to 6 gives 0 to 6, hence nz = 6.
    manager.addTile({7, 8, 5, 3, 4, 1});
    EXPECT_EQ(manager.bounds().x, 7);
    EXPECT_EQ(manager.bounds().z, 0);
    EXPECT_EQ(manager.bounds().nz, 6);
}

}  // namespace
