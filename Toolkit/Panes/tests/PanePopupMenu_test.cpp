/*
 * Checks the popup menu first as a plain model without a parent, where ids, texts and heights are
 * read directly, and then as a shown pane that receives mouse, activation and timer events.
 * MenuListener and RowListener log the callbacks, which separates a choice by the user from a
 * change made in code. In PanePopupTest the menu belongs to the fixture's main window, and rows
 * are added before popupAt gives the pane its window.
 */
#include "Toolkit/Panes/PanePopupMenu.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PaneTestSupport.h"
#include "Base/RTBFunction.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Panes/PanItems.h"
#include "Toolkit/Platform/Timer.h"

namespace {

using omString::IString;
using pane_test::mouseAt;
using pane_test::PaneTest;

// The connection keeps this object's address, so a listener must stay where it was built and is
// declared after the menu it listens to.
struct MenuListener {
    explicit MenuListener(TpPanePopupMenu& menu) : menu(menu) {
        omRTB::connect(menu.selectionCallbacks, this, &MenuListener::selected, tracking);
    }
    // The menu is already hidden when the choice is reported.
    void selected(int id) { log.push_back("selected " + std::to_string(id) + (menu.isVisible() ? " shown" : " hidden")); }
    TpPanePopupMenu& menu;
    std::vector<std::string> log;
    CallbackList tracking;
};

// Unlike MenuListener it does not connect itself; the test attaches one to each row it wants to
// hear.
struct RowListener {
    void heard(bool selected) { states.push_back(selected); }
    std::vector<bool> states;
    CallbackList tracking;
};

// The heights expected in the tests rest on these numbers: three text rows of 20 and two margins
// of 7 make 74.
void configure(TpPanePopupMenu& menu) {
    menu.setWidth(100);
    menu.setTextItemHeight(20);
    menu.setSeparatorHeight(1);
    menu.setFontSize(10);
}

std::string rowText(TpPanePopupMenuTextItemLayout* row) {
    return std::string(row->textItem()->textRep()->text().asUTF8());
}

TEST(PanePopupMenuTest, KindsAreNumberedApartAndTheFirstTextIsCurrentOnAFreshMenu) {
    TpPanePopupMenu menu(nullptr);
    menu.addTextItem(u"A");
    menu.addSeparator();
    menu.addTextItem(u"B");
    std::vector<om::RefPtr<TpPanePopupMenuItem>> items;
    menu.items(items);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->id, 0);
    // Separators and text rows count separately, so the separator is 0 again and the next text is
    // 1, not 2.
    EXPECT_EQ(items[1]->id, 0);
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->id, 1);
    EXPECT_TRUE(menu.textOf(0).isEmpty());  // nothing selected yet
    EXPECT_EQ(std::string(menu.currentText().asUTF8()), "A");
    EXPECT_EQ(menu.selectedId(), 0);

    MenuListener listener(menu);
    RowListener a;
    RowListener b;
    omRTB::connect(items[0]->selectedStateCallbacks, &a, &RowListener::heard, a.tracking);
    omRTB::connect(items[2]->selectedStateCallbacks, &b, &RowListener::heard, b.tracking);
    // Both rows hear their new state, but the menu's own selection callback stays silent: a
    // selection made in code is not reported as a choice.
    menu.setSelected(1);
    EXPECT_EQ(a.states, std::vector<bool>{false});
    EXPECT_EQ(b.states, std::vector<bool>{true});
    EXPECT_TRUE(listener.log.empty());
    EXPECT_EQ(std::string(menu.currentText().asUTF8()), "B");
}

TEST(PanePopupMenuTest, TheHeightCountsVisibleRowsMarginsAndBorders) {
    TpPanePopupMenu menu(nullptr);
    configure(menu);
    for (const char16_t* text : {u"A", u"B", u"C"}) {
        menu.addTextItem(text);
    }
    menu.addSeparator();
    EXPECT_EQ(menu.height(), 79);  // 3 x 20 + (2 + 2 + 1) + 2 x 7
    menu.setSeparatorVisible(0, false);
    // A hidden separator takes its margins with it: 79 - (2 + 2 + 1) = 74.
    EXPECT_EQ(menu.height(), 74);
    menu.setTextItemVisible(2, false);
    EXPECT_EQ(menu.height(), 54);
    menu.setTextItemVisible(3, false);  // out of range
    EXPECT_EQ(menu.height(), 54);
}

class PanePopupTest : public PaneTest {
protected:
    PanePopupTest() : menu(&main) { configure(menu); }
    // Runs while the base fixture's main window still exists. Tests may end without a popup, hence
    // the check.
    ~PanePopupTest() override {
        if (menu.pane()->hasImplementation()) {
            menu.pane()->destroyImplementation();
        }
    }
    // The text row under a point of the popup's local coordinates.
    omUI::WindowLayoutItem* rowAt(double x, double y) {
        return omUI::findItemAt(menu.pane(), omLinear::Point2d(x, y));
    }
    TpPanePopupMenu menu;
};

TEST_F(PanePopupTest, RowsStackFromTheBottomSoTheLastAddedIsOnTop) {
    for (const char16_t* text : {u"C", u"B", u"A"}) {
        menu.addTextItem(text);
    }
    menu.popupAt(300, 300);
    TpPanePopupMenuImpl* pane = menu.pane();
    ASSERT_TRUE(pane->hasImplementation());
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(pane->frame().height(), 74);
    EXPECT_EQ(pane->frame().width(), 104);  // rows of the menu width with their 2-unit side margins
    const auto& rows = pane->textRows();
    ASSERT_EQ(rows.size(), 3u);
    // Local y grows upwards. Above the margin of 7, row 0 spans 7 to 27, row 1 27 to 47 and row 2
    // 47 to 67, so y = 60 falls in the last row added and y = 12 in the first.
    EXPECT_EQ(rowAt(50, 60), rows[2].get());
    EXPECT_EQ(rowText(rows[2].get()), "A");
    EXPECT_EQ(rowAt(50, 12), rows[0].get());
    EXPECT_EQ(rowText(rows[0].get()), "C");
}

TEST_F(PanePopupTest, PressAndReleaseOnARowSelectHideThenEmit) {
    for (const char16_t* text : {u"C", u"B", u"A"}) {
        menu.addTextItem(text);
    }
    MenuListener listener(menu);
    menu.popupAt(300, 300);
    TpPanePopupMenuImpl* pane = menu.pane();
    // A move without a button, a press and a release, all at y = 37, the middle of row 1. The last
    // argument is the set of buttons still held, so it is 0 again on release.
    omUI::MouseEvent events[] = {mouseAt(*pane, 50, 37, 0, 0), mouseAt(*pane, 50, 37, 1, 1),
                                 mouseAt(*pane, 50, 37, 1, 0)};
    for (omUI::MouseEvent& e : events) {
        pane->onMouseEvent(e);
    }
    EXPECT_EQ(listener.log, std::vector<std::string>{"selected 1 hidden"});
    EXPECT_EQ(menu.selectedId(), 1);
    EXPECT_EQ(menu.hoveredId(), 1);
    EXPECT_TRUE(pane->textRows()[1]->checkMark()->isVisible());
    EXPECT_FALSE(pane->textRows()[0]->checkMark()->isVisible());
}

TEST_F(PanePopupTest, DeactivationHidesOnTheNextTurnWithoutAChoice) {
    menu.addTextItem(u"Normal");
    MenuListener listener(menu);
    menu.popupAt(300, 300);
    TpPanePopupMenuImpl* pane = menu.pane();
    pane->onActivate(false);
    EXPECT_TRUE(menu.isVisible());  // not before the current event is done
    // Losing activation only arms this timer; the test fires it by hand in place of the next turn
    // of the event loop.
    pane->closeTimer()->fire();
    EXPECT_FALSE(menu.isVisible());
    EXPECT_TRUE(listener.log.empty());
}

TEST_F(PanePopupTest, ChangesBeforeTheFirstPopupWaitAndThenApply) {
    for (const char16_t* text : {u"C", u"B", u"A"}) {
        menu.addTextItem(text);
    }
    // No popup has been shown yet, so the menu has to keep these changes and apply them when
    // popupAt builds the rows.
    menu.setTextItemVisible(1, false);
    menu.setTextItemDisabled(2, true);
    menu.setTextItemText(0, u"Multiply");
    menu.setTextItemText(3, u"ignored");
    menu.popupAt(300, 300);
    TpPanePopupMenuImpl* pane = menu.pane();
    // Two visible rows remain: 2 x 20 + 2 x 7 = 54.
    EXPECT_EQ(pane->frame().height(), 54);
    EXPECT_EQ(menu.height(), 54);
    const auto& rows = pane->textRows();
    // The hidden row keeps its place in the list, so indices still match the ids.
    EXPECT_FALSE(rows[1]->isVisible());
    EXPECT_EQ(rowText(rows[0].get()), "Multiply");
    // A disabled row takes no hits and is drawn in the disabled colour.
    EXPECT_TRUE(rows[2]->isDisabled());
    // With row 1 hidden, row 2 moves down to 27 to 47, so this point lies right on it and would
    // hit it if it were enabled.
    EXPECT_NE(rowAt(50, 37), rows[2].get());
    std::int32_t c[4];
    rows[2]->textItem()->textRep()->textColor->components(c);
    EXPECT_EQ(c[0], 155);
    EXPECT_EQ(c[3], 255);
}

}  // namespace
