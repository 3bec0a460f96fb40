/*
 * Checks where a drop list opens its menu, when a choice is reported, and how disabling changes
 * its look. The placement tests open a real panel at a chosen screen height, press the list and
 * compare the menu pane's frame with numbers worked out by hand. The other tests need no pane:
 * they build a list, fill it with three entries and work on its menu directly. In both cases
 * build() runs before the entries are added.
 */
#include "Toolkit/Panes/PaneDropList.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PaneTestSupport.h"
#include "Base/RTBFunction.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Panes/PanItems.h"
#include "Toolkit/Panes/PanePopupMenu.h"

namespace {

using omString::IString;
using pane_test::PaneTest;
using pane_test::TestPane;

struct Listener {
    void heard(int id) { ids.push_back(id); }
    std::vector<int> ids;
    CallbackList tracking;
};

// Three rows of 20 plus 14 give the menu height of 74 that the placement tests count with. The
// entries get the ids 0, 1 and 2 in this order.
void fill(TpPaneDropList& list) {
    list.setMenuWidth(148);
    list.setTextItemHeight(20);
    list.setMenuFontSize(10);
    for (const char16_t* text : {u"Normal", u"Multiply", u"Screen"}) {
        list.addItem(text);
    }
}

std::string shown(TpPaneDropList& list) {
    return std::string(list.textItem()->textRep()->text().asUTF8());
}

std::int32_t alphaOf(TpPaneDropList& list) {
    std::int32_t c[4];
    list.textItem()->textRep()->textColor->components(c);
    return c[3];
}

// The list sits at (10, 10) in a 300 x 50 pane whose bottom-left corner is at the screen height y.
class DropListTest : public PaneTest {
protected:
    // The pane gets its frame and panel before the list is built into it, so a press can turn the
    // list's place into screen coordinates.
    TpPaneDropList* open(double y) {
        pane.setFrame(omUI::Rectangle(100, y, 300, 50));
        openPanel(pane, omUI::Rectangle(100, y, 300, 50));
        list = new TpPaneDropList("blend", &pane);
        list->setPosition(10, 10);
        list->build();
        pane.rootLayout()->addItem(list.get());
        fill(*list);
        return list.get();
    }
    ~DropListTest() override {
        // The menu has a pane of its own, which is closed before the pane that holds the list. A
        // test that opened no list or no menu skips this.
        if (list && list->menu()->pane()->hasImplementation()) {
            list->menu()->pane()->destroyImplementation();
        }
        pane.destroyImplementation();
    }
    int menuBottomAfterPress() {
        // The point is in the pane's coordinates, just inside the list's corner at (10, 10).
        omUI::MouseEvent press({15, 15}, {15, 15}, {15, 15}, omUI::kLeftButton, omUI::kLeftButton, 0, 0);
        EXPECT_TRUE(list->handleMouse(press));
        EXPECT_TRUE(list->isMenuVisible());
        return int(list->menu()->pane()->frame().y());
    }

    TestPane pane;
    om::RefPtr<TpPaneDropList> list;
};

TEST_F(DropListTest, TheMenuOpensDownFromTheTopEdgeInTheMiddleOfTheWorkArea) {
    open(500);
    EXPECT_EQ(list->menuHeight(), 74);
    // The list's top edge is at 500 + 10 + 23 = 533, and the menu hangs 74 down from it to 459.
    EXPECT_EQ(menuBottomAfterPress(), 500 + 10 + 23 - 74);
    // A second press closes it without a choice.
    omUI::MouseEvent press({15, 15}, {15, 15}, {15, 15}, omUI::kLeftButton, omUI::kLeftButton, 0, 0);
    list->handleMouse(press);
    EXPECT_FALSE(list->isMenuVisible());
}

TEST_F(DropListTest, NearTheBottomTheMenuOpensUpFromTheBottomEdge) {
    open(10);
    // Hanging down from 43 would put the bottom at -31, off the screen. The menu stands on the
    // list's bottom edge at 20 instead.
    EXPECT_EQ(menuBottomAfterPress(), 10 + 10);
}

TEST_F(DropListTest, NearTheTopTheMenuIsPushedDownIntoTheWorkArea) {
    open(1030);
    // The list's top edge is at 1063, above the end of the work area at 1040, so the menu's top is
    // held at 1040 and its bottom lies at 966.
    EXPECT_EQ(menuBottomAfterPress(), 1040 - 74);
}

TEST(PaneDropListTest, ChoosingEmitsEvenTheCurrentEntryWhileSelectDoesNot) {
    om::RefPtr<TpPaneDropList> list(new TpPaneDropList("list", nullptr));
    list->build();
    fill(*list);
    Listener listener;
    omRTB::connect(list->selectionCallbacks, &listener, &Listener::heard, listener.tracking);
    // select() changes the text shown but does not call the listeners.
    list->select(2);
    EXPECT_EQ(shown(*list), "Screen");
    EXPECT_TRUE(listener.ids.empty());
    // What the menu does when the user chooses a row: select it, then report it.
    for (int id : {2, 1}) {
        list->menu()->setSelected(id);
        list->menu()->emitSelection();
    }
    EXPECT_EQ(listener.ids, (std::vector<int>{2, 1}));
    EXPECT_EQ(list->selectedId(), 1);
    EXPECT_EQ(shown(*list), "Multiply");
}

TEST(PaneDropListTest, DisablingGreysTheTextAndShowsTheEmptyDisabledFrame) {
    om::RefPtr<TpPaneDropList> list(new TpPaneDropList("list", nullptr));
    list->build();
    fill(*list);
    list->setDisabled(true);
    // Alpha 100 instead of 255 greys the text, while the frame goes to state 3, whose picture name
    // is empty.
    EXPECT_EQ(alphaOf(*list), 100);
    ASSERT_NE(list->rep(), nullptr);
    EXPECT_EQ(list->rep()->state(), 3);
    auto* frame = dynamic_cast<TpPaneGenericItemRep*>(list->rep());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->imageNames()[3].isEmpty());
    list->setPosition(0, 0);
    omUI::MouseEvent at({5, 5}, {5, 5}, {5, 5}, 0, 0, 0, 0);
    // A disabled list offers no hit target, so presses on it go past it.
    EXPECT_EQ(list->findItemAt(at), nullptr);

    // Enabling a list without a selection shows and selects its first entry.
    EXPECT_EQ(list->selectedId(), 0);
    list->setDisabled(false);
    EXPECT_EQ(alphaOf(*list), 255);
    EXPECT_EQ(list->rep()->state(), 0);
    EXPECT_EQ(shown(*list), "Normal");
    EXPECT_EQ(list->findItemAt(at), list.get());
}

}  // namespace
