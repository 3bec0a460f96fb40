// Menu windows driven by scripts on the test clock: a flick chooses without the menu appearing, a quick
// click flashes and chooses nothing, losing activation keeps the highlighted item, small moves are
// ignored, the guide line is pulled inside the window, and a 600 ms rest opens a submenu and returning
// to the centre brings the parent back. The presented buffer is checked.
#include <gtest/gtest.h>

#include <cmath>

#include "Canvas/MarkingMenus/MarkingMenu.h"
#include "MenuFixture.h"

namespace {

using S = omMarkMenuScript;

class MenuWindow : public testing::Test {
protected:
    void SetUp() override {
        for (const int32_t index : {4, 2, 0, 14, 12, 10, 8, 6}) {
            menu->addImageItem("i", "h", "d", "tip " + std::to_string(index), 100 + index, index);
        }
    }
    void TearDown() override { S::uninstall(); }
    int32_t run(std::deque<S::Step> steps, bool flash = true) {
        S::install(std::move(steps));
        return menu->show(500, 400, flash);
    }
    // The colour of a presented pixel at a menu point (x right, y up from the centre).
    QColor presentedAt(int x, int y) const {
        const QImage& image = omMarkMenuWindow::lastPresented();
        return image.pixelColor(image.width() / 2 + x, image.height() / 2 - y);
    }

    SquareImages images;
    std::unique_ptr<omWinMarkMenu> menu = newWinMarkMenu();
    const int c = 100;  // the window's centre at scale 1
};

TEST_F(MenuWindow, FlickChoosesBeforeTheMenuAppears) {
    bool expandedSeen = false;
    const int32_t id = run({S::move(c + 20, c - 20), S::wait(40), S::move(c + 60, c - 60), S::wait(40),
                            [&](omMarkMenuWindow& w) { expandedSeen = w.menu().isExpanded(); },
                            S::release(c + 60, c - 60),
                            [&](omMarkMenuWindow& w) { EXPECT_TRUE(w.choosing()); }, S::wait(150)});
    EXPECT_EQ(id, 102);  // north-east
    EXPECT_FALSE(expandedSeen);
    // The last picture shows the chosen item under the pointer, highlighted (red), and no other item.
    EXPECT_EQ(presentedAt(59, 59).red(), 255);
    EXPECT_EQ(presentedAt(0, 53).alpha(), 0);
}

TEST_F(MenuWindow, QuickClickFlashesTheMenuAndChoosesNothing) {
    bool flashing = false;
    const int32_t id = run({S::wait(30), S::release(c, c), [&](omMarkMenuWindow& w) { flashing = w.clicked(); },
                            S::wait(150)});
    EXPECT_EQ(id, -1);
    EXPECT_TRUE(flashing);
    // The flash drew the whole menu: the north item in its normal colour.
    EXPECT_EQ(presentedAt(0, int(menu->itemAtIndex(4)->anchor().radius)), QColor(0, 160, 0));
}

TEST_F(MenuWindow, RestingShowsTheMenuAndLosingActivationKeepsTheHighlight) {
    const int32_t id = run({S::move(c + 40, c), S::wait(120),
                            [](omMarkMenuWindow& w) { EXPECT_TRUE(w.menu().isExpanded()); }, S::deactivate()});
    EXPECT_EQ(id, 100);
    // The expanded picture: east highlighted, north normal.
    const int r = int(menu->itemAtIndex(0)->anchor().radius);
    EXPECT_EQ(presentedAt(r, 0).red(), 255);
    EXPECT_EQ(presentedAt(0, r), QColor(0, 160, 0));
    // A disabled item under the pointer comes back as nothing.
    menu->itemAtIndex(0)->setState(omMarkItem::kDisabled);
    EXPECT_EQ(run({S::move(c + 40, c), S::wait(120), S::deactivate()}), -1);
}

TEST_F(MenuWindow, SmallMovesAreIgnoredAndTheLineStaysInside) {
    int32_t px = -1;
    run({S::move(c + 1, c + 1), [&](omMarkMenuWindow& w) { px = w.pointerX(); }, S::move(c + 150, c),
         [&](omMarkMenuWindow& w) {
             EXPECT_EQ(w.pointerX(), c + 84);
             EXPECT_EQ(w.pointerY(), c);
         },
         S::wait(25), S::deactivate()});
    EXPECT_EQ(px, c);
    // The guide line (0x0055A4) reaches 84 px and not further.
    EXPECT_EQ(presentedAt(80, 0).blue(), 0xA4);
    EXPECT_EQ(presentedAt(90, 0).alpha(), 0);
}

TEST_F(MenuWindow, RestOpensTheSubmenuAndTheCentreBringsTheParentBack) {
    auto sub = newWinMarkMenu();
    omWinMarkMenu* submenu = sub.get();
    submenu->addImageItem("i", "h", "d", "sub east", 900, 0);
    auto parentMenu = newWinMarkMenu();
    parentMenu->addImageSubmenuItem("i", "h", "d", "more", sub.release(), 4);
    parentMenu->addImageItem("i", "h", "d", "east", 7, 0);
    omMarkMenuWindow* first = nullptr;
    omMarkMenuWindow* second = nullptr;
    omMarkMenuWindow* third = nullptr;
    S::install({S::wait(110), S::move(c, c - 60), S::wait(620),
                [&](omMarkMenuWindow& w) {
                    second = &w;
                    EXPECT_EQ(&w.menu(), submenu);
                    EXPECT_FALSE(w.menu().parent()->isExpanded());
                },
                // back to the parent's centre (60 px below the submenu's) and rest
                S::move(c, c + 60), S::wait(620),
                [&](omMarkMenuWindow& w) {
                    third = &w;
                    EXPECT_EQ(&w.menu(), parentMenu.get());
                },
                S::move(c + 45, c), S::wait(120), S::release(c + 45, c)});
    S::steps().push_front([&](omMarkMenuWindow& w) { first = &w; });
    const int32_t id = parentMenu->show(500, 400, true);
    EXPECT_EQ(id, 7);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(omMarkMenuWindow::current(), nullptr);
}

TEST(MarkingMenuItems, OneCommandToTheNorth) {
    SquareImages images;
    const int32_t ids[8] = {0, 590, 0, 0, 0, 0, 0, 0};
    TpMarkingMenu menu(nullptr, ids);
    EXPECT_TRUE(menu.ready);
    ASSERT_EQ(menu.markMenu().itemCount(), 1);
    EXPECT_EQ(menu.markMenu().idAtIndex(4), 590);
    EXPECT_TRUE(menu.markMenu().itemAt(0)->cardinalLayout());
    menu.setPositionEnabled(6, false);  // an empty direction: nothing
    menu.setPositionEnabled(4, false);
    EXPECT_EQ(menu.markMenu().itemAtIndex(4)->state(), omMarkItem::kDisabled);
    EXPECT_EQ(menu.highlightedPosition(), 2);  // nothing highlighted: the first empty direction matches
}

}  // namespace
