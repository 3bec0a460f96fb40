// The layer rows' small items: the plain item's two lists and its connections to the row, and the
// two-state item's flips, notifications and pointer light.

#include <gtest/gtest.h>

#include <vector>

#include "Base/RTBFunction.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Layout/WindowLayoutItemRep.h"
#include "UI/Panes/Layers/LayerDoubleStateLayoutItem.h"
#include "UI/Panes/Layers/LayerLayoutItem.h"

namespace {

using omUI::WindowLayoutItemRep;

omUI::MouseEvent mouse(int button, int buttons) {
    return omUI::MouseEvent(omLinear::Point2d(1, 1), omLinear::Point2d(1, 1), omLinear::Point2d(1, 1), button,
                            buttons, button != 0 ? 1 : 0, 0);
}

// Stands in for a row: it connects its members to an item's lists, tracked by its own list.
class FakeRow : public omUI::WindowLayoutItem {
public:
    FakeRow() : omUI::WindowLayoutItem("row") {}
    void onToggled(bool on) { states.push_back(on); }
    void onMouse(omUI::MouseEvent& event) { buttons.push_back(event.buttons()); }

    std::vector<bool> states;
    std::vector<int> buttons;
};

class CountingRep : public WindowLayoutItemRep {
public:
    explicit CountingRep(const char* name) : WindowLayoutItemRep(name) {}
    void resetImages() override {
        ++resets;
        WindowLayoutItemRep::resetImages();
    }
    int resets = 0;
};

TEST(LayerLayoutItem, MouseEventsAreTakenAndReachTheRowUntilEitherGoes) {
    om::RefPtr<TpLayerLayoutItem> item(new TpLayerLayoutItem("colorMM"));
    EXPECT_EQ(item->owner(), nullptr);
    omUI::MouseEvent press = mouse(1, 1);
    // Nothing listens: the event is still taken, so the row beneath never sees it.
    EXPECT_TRUE(item->handleMouse(press));
    EXPECT_FALSE(item->onLeave());

    {
        om::RefPtr<FakeRow> row(new FakeRow());
        omRTB::connect(item->mouseEvent, row.get(), &FakeRow::onMouse);
        EXPECT_TRUE(item->handleMouse(press));
        ASSERT_EQ(row->buttons.size(), 1u);
        EXPECT_EQ(row->buttons[0], 1);
    }
    // The row went: its connection went with it.
    EXPECT_EQ(item->mouseEvent.count(), 0);
    EXPECT_TRUE(item->handleMouse(press));

    om::RefPtr<FakeRow> row(new FakeRow());
    omRTB::connect(item->mouseEvent, row.get(), &FakeRow::onMouse);
    omRTB::connect(item->toggled, row.get(), &FakeRow::onToggled);
    ASSERT_EQ(row->trackingCallbacks.count(), 2);
    item.reset();
    // The item went: the row's side of both connections is gone too.
    EXPECT_EQ(row->trackingCallbacks.count(), 0);
}

class DoubleStateItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        item = new TpLayerDoubleStateLayoutItem("eye");
        on = new CountingRep("eyeRepOn");
        off = new CountingRep("eyeRepOff");
        item->setOnRep(on.get());
        item->setOffRep(off.get());
        omRTB::connect(item->toggled, row.get(), &FakeRow::onToggled);
    }

    om::RefPtr<FakeRow> row{new FakeRow()};
    om::RefPtr<TpLayerDoubleStateLayoutItem> item;
    om::RefPtr<CountingRep> on;
    om::RefPtr<CountingRep> off;
};

TEST_F(DoubleStateItemTest, ANewItemShowsItsOnRepUnlitAndToggleTurnsItOn) {
    EXPECT_EQ(item->state(), 0);
    EXPECT_EQ(item->rep(), on.get());
    EXPECT_EQ(on->state(), WindowLayoutItemRep::kNormal);
    item->toggle();
    EXPECT_EQ(item->state(), 1);
    EXPECT_EQ(item->rep(), on.get());
    item->toggle();
    EXPECT_EQ(item->state(), 2);
    EXPECT_EQ(item->rep(), off.get());
    // Toggling announces nothing: only a press does.
    EXPECT_TRUE(row->states.empty());
}

TEST_F(DoubleStateItemTest, SettingTheSameStateAgainChangesNothing) {
    item->setState(1);
    EXPECT_EQ(on->resets, 1) << "a new state loads its images afresh";
    item->setState(1);
    EXPECT_EQ(on->resets, 1);
    item->setState(2);
    EXPECT_EQ(off->resets, 1);
    EXPECT_EQ(item->rep(), off.get());
    // Any state but 1 shows the off rep.
    item->setState(7);
    EXPECT_EQ(item->rep(), off.get());
    EXPECT_EQ(off->resets, 2);
}

TEST_F(DoubleStateItemTest, APressFlipsAndReportsTheNewStateAndThePointerLightsIt) {
    item->setState(1);
    // Motion without a button only lights the item.
    omUI::MouseEvent hover = mouse(0, 0);
    EXPECT_TRUE(item->handleMouse(hover));
    EXPECT_EQ(item->state(), 1);
    EXPECT_TRUE(row->states.empty());
    EXPECT_EQ(on->state(), WindowLayoutItemRep::kOver);

    omUI::MouseEvent press = mouse(1, 1);
    EXPECT_TRUE(item->handleMouse(press));
    EXPECT_EQ(item->state(), 2);
    EXPECT_EQ(item->rep(), off.get());
    EXPECT_EQ(row->states, std::vector<bool>{false});
    EXPECT_EQ(off->state(), WindowLayoutItemRep::kOver) << "the new state's rep lights up";

    // The release has no button held: it lights, and flips nothing.
    omUI::MouseEvent release = mouse(1, 0);
    EXPECT_TRUE(item->handleMouse(release));
    EXPECT_EQ(item->state(), 2);

    omUI::MouseEvent rightPress = mouse(4, 4);
    EXPECT_TRUE(item->handleMouse(rightPress));
    EXPECT_EQ(item->state(), 1);
    EXPECT_EQ(row->states, (std::vector<bool>{false, true}));

    EXPECT_TRUE(item->onLeave());
    EXPECT_EQ(on->state(), WindowLayoutItemRep::kNormal);
    // The owner sets the document's state back: when it agrees nothing happens.
    item->setState(1);
    EXPECT_EQ(item->rep(), on.get());
}

TEST_F(DoubleStateItemTest, AnOnRepArrivingLateDoesNotReplaceTheShownRep) {
    om::RefPtr<CountingRep> plain(new CountingRep("plain"));
    om::RefPtr<TpLayerDoubleStateLayoutItem> fresh(new TpLayerDoubleStateLayoutItem("FolderIcon"));
    fresh->setRep(plain.get());
    fresh->setOnRep(on.get());
    EXPECT_EQ(fresh->rep(), plain.get());
    fresh->setState(1);
    EXPECT_EQ(fresh->rep(), on.get());
    // A disabled rep keeps its look under the pointer.
    on->setState(WindowLayoutItemRep::kDisabled);
    omUI::MouseEvent hover = mouse(0, 0);
    fresh->handleMouse(hover);
    EXPECT_EQ(on->state(), WindowLayoutItemRep::kDisabled);
}

}  // namespace
