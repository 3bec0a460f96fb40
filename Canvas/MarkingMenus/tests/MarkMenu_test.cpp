// The marking-menu model: adds and their refusals, automatic placement, the cardinal layout, picking by
// direction and by box, the highlight and disabled items, list sections; hot regions.
#include <gtest/gtest.h>

#include <cmath>

#include "Canvas/MarkingMenus/HotRegion.h"
#include "MenuFixture.h"

namespace {

class MarkMenuModel : public testing::Test {
protected:
    SquareImages images;
    std::unique_ptr<omWinMarkMenu> menu = newWinMarkMenu();
    omMarkImageItem* add(int32_t index, int32_t id) { return menu->addImageItem("i", "h", "d", "tip", id, index); }
};

TEST_F(MarkMenuModel, EmptyMenuPicksNothing) {
    EXPECT_EQ(menu->pickItem(50, 0), -1);
    EXPECT_EQ(menu->hitItem(0, 0), nullptr);
    menu->track(80, 0, false);
    EXPECT_EQ(menu->highlightedItem(), nullptr);
}

TEST_F(MarkMenuModel, AddsAreRefusedAtUsedOrInvalidIndexes) {
    ASSERT_NE(add(4, 1), nullptr);
    for (const int32_t index : {4, 16, 17, -1}) {
        EXPECT_EQ(add(index, 2), nullptr) << index;
    }
    EXPECT_EQ(menu->itemCount(), 1);
    // Automatic placement counts down from north, wrapping past east, without skipping used indexes.
    auto fresh = newWinMarkMenu();
    std::vector<int32_t> got;
    for (int i = 0; i < 7; ++i) {
        omMarkImageItem* item = fresh->addImageItem("i", "", "", "", i, omMarkPosition::kFree);
        got.push_back(item != nullptr ? item->position().compassIndex : -1);
    }
    EXPECT_EQ(got, (std::vector<int32_t>{4, 3, 2, 1, 0, 15, 14}));
}

TEST_F(MarkMenuModel, CardinalLayoutHoldsUntilAnOffAxisItem) {
    for (const int32_t index : {0, 4, 8, 12}) {
        add(index, index + 1);
    }
    for (int32_t i = 0; i < menu->itemCount(); ++i) {
        EXPECT_TRUE(menu->itemAt(i)->cardinalLayout());
    }
    // The anchor stands out by 0.2 of the width in the cardinal layout, 0.5 otherwise.
    EXPECT_FLOAT_EQ(menu->itemAtIndex(0)->anchor().radius, 36 + 35 * 0.2f);
    add(2, 3);
    for (int32_t i = 0; i < menu->itemCount(); ++i) {
        EXPECT_FALSE(menu->itemAt(i)->cardinalLayout());
    }
    EXPECT_FLOAT_EQ(menu->itemAtIndex(0)->anchor().radius, 36 + 35 * 0.5f);
}

TEST_F(MarkMenuModel, PickAndTrackTable) {
    add(4, 40);   // north, added first
    add(0, 10);   // east
    add(8, 80);   // west
    add(12, 120); // south
    add(2, 20);   // north-east
    const auto at = [](float degrees, float r) {
        const float a = degrees * 3.14159265f / 180.0f;
        return std::pair<float, float>(r * std::cos(a), r * std::sin(a));
    };
    struct Case {
        float degrees, radius;
        int32_t highlightedId;  // 0: none
    } cases[] = {
        {0, 100, 10},     {88, 100, 40},   {-170, 100, 80}, {170, 100, 80}, {-90, 100, 120},
        {40, 120, 20},    {0, 25, 0},      {0, 250, 0},     {0, 24.5f, 0},  {-135, 100, 80},  // as far from west as from south: west came first
    };
    for (const Case& c : cases) {
        const auto [x, y] = at(c.degrees, c.radius);
        // Clear of every box so that only the direction counts.
        if (menu->hitItem(x, y) != nullptr) {
            continue;
        }
        menu->track(x, y, false);
        const omMarkItem* h = menu->highlightedItem();
        EXPECT_EQ(h != nullptr ? h->id() : 0, c.highlightedId) << c.degrees << "° at " << c.radius;
    }
    // A box under the pointer wins whatever the direction, even inside the centre circle.
    const omMarkPosition east = menu->itemAtIndex(0)->anchor();
    menu->track(east.x(), east.y() + 10, true);
    EXPECT_EQ(menu->highlightedItem()->id(), 10);
}

TEST_F(MarkMenuModel, TiesGoToTheFirstAddedAndToleranceIsStrict) {
    add(4, 40);
    add(0, 10);
    // 45°: as far from north as from east; north was added first.
    EXPECT_EQ(menu->pickItem(100, 100), 0);
    menu->setAngleTolerance(10);
    EXPECT_EQ(menu->pickItem(std::cos(0.2f), std::sin(0.2f)), -1);
}

TEST_F(MarkMenuModel, DisabledItemIsHighlightedButNeverChosen) {
    omMarkImageItem* east = add(0, 10);
    east->setState(omMarkItem::kDisabled);
    menu->track(100, 0, false);
    EXPECT_EQ(menu->highlightedItem(), east);
    EXPECT_EQ(east->state(), omMarkItem::kDisabled);
    EXPECT_EQ(menu->chosenItem(), nullptr);
    east->setState(3);
    EXPECT_EQ(east->state(), omMarkItem::kDisabled);
    menu->highlightIndex(-1);
    menu->highlightIndex(1);
    EXPECT_EQ(menu->highlightedItem(), east);
}

TEST_F(MarkMenuModel, ListSectionPicksOnlyByBoxes) {
    add(4, 40);
    omMarkFont font;
    menu->addListItem("First entry", "", 501, font);
    menu->addListItem("Second", "", 502, font);
    EXPECT_FLOAT_EQ(menu->listWidth(), 2 * (16 + 4 * 11));
    EXPECT_FLOAT_EQ(menu->listHeight(), 2 * (16 + 2));
    const omMarkItem* first = menu->itemAt(1);
    const float lx = first->position().x(), ly = first->position().y();
    EXPECT_TRUE(menu->isInList(lx + 5, ly - 5));
    menu->track(lx + 5, ly - 5, false);
    EXPECT_EQ(menu->highlightedItem()->id(), 501);
    menu->track(lx + 5, ly - 25, false);
    EXPECT_EQ(menu->highlightedItem()->id(), 502);
}

TEST_F(MarkMenuModel, TextItemWidths) {
    omMarkFont font;
    EXPECT_EQ(menu->addTextItem("", "", 1, 0, font)->width(), 60);
    EXPECT_EQ(menu->addTextItem("0123456789", "", 2, 4, font)->width(), 112);
    EXPECT_EQ(menu->addTextItem(std::string(30, 'x'), "", 3, 8, font)->width(), 200);
    EXPECT_FLOAT_EQ(menu->itemAtIndex(4)->position().radius, 46);  // north and south stand 10 further out
}

TEST(HotRegion, NearestCentreWins) {
    omHotRegion regions;
    EXPECT_EQ(regions.hitTest(0, 0), -1);
    regions.addRect(1, 0, 0, 10, 10);  // centre (5, 5)
    regions.addCircle(2, 8, 5, 4);
    struct Case {
        int32_t x, y, id;
    } cases[] = {
        {0, 5, -1},  // on the rectangle's edge, outside the circle
        {7, 5, 2},   // in both, nearer the circle's centre
        {4, 5, 1},   // in both (on the rim), nearer the rectangle's
        {12, 5, 2},  // on the rim
        {13, 5, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(regions.hitTest(c.x, c.y), c.id) << c.x << "," << c.y;
    }
    // A rectangle of width 5 has its centre at x0 + 2; equal distances go to the first added.
    omHotRegion twins;
    twins.addCircle(7, 2, 0, 10);
    twins.addRect(8, 0, -5, 5, 10);
    EXPECT_EQ(twins.hitTest(2, 0), 7);
}

}  // namespace
