// Reordering by dragging a row's mover handle, with the mouse on the pane's host: where in a row the
// pointer is gives the drop mode that row shows and where the layers go, nothing is shown on the dragged
// row, a move nesting deeper than ten groups is refused with nothing recorded, and beyond the list's top
// the rows scroll one row at each tick of the 0.1 s timer until the pointer is back inside.

#include "LayerPaneTestSupport.h"

namespace {

using namespace layerpane_test;

class LayerPaneDrag : public LayerPaneTest {
protected:
    QPoint moverOf(int32_t layer) {
        TpLayerItem* row = rowOf(layer);
        EXPECT_TRUE(row->mover() != nullptr && row->mover()->isVisible()) << "layer " << layer;
        return centreOf(row->mover());
    }
    // dy counted from the row's bottom edge; the row is 66 high.
    QPoint inRow(int32_t layer, double dy) { return pointOf(rowOf(layer), 90, dy); }
    std::vector<int32_t> dropModes() {
        std::vector<int32_t> modes;
        for (TpLayerItem* row : rows->rows()) {
            modes.push_back(row->dropMode());
        }
        return modes;
    }
    std::vector<std::string> names() {
        std::vector<std::string> all;
        for (int32_t i = 1; i <= count(); ++i) {
            all.push_back(nameAt(i));
        }
        return all;
    }
    void nameLayers() {
        for (int32_t i = 1; i <= count(); ++i) {
            pm.SetLayerName(omString::IString(("L" + std::to_string(i)).c_str(), omString::kUTF8Encoding), i, kCurrent);
        }
    }
};

TEST_F(LayerPaneDrag, WhereThePointerIsInARowGivesTheDropModeAndWhereTheLayerGoes) {
    const struct {
        const char* name;
        int32_t layer;
        double dy;
        int32_t mode;
        std::vector<std::string> after;
    } cases[] = {
        {"the upper third of a layer row: above it", 1, 60, 1, {"L1", "L5", "L2", "L3", "L4"}},
        {"the lower half of a layer row: below it", 1, 10, 3, {"L5", "L1", "L2", "L3", "L4"}},
        {"the middle of a group's row: into it", 3, 33, 2, {"L1", "L2", "L5", "L3", "L4"}},
        {"the upper third of a group's row: above it", 3, 60, 1, {"L1", "L2", "L3", "L5", "L4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // L1, the group L3 holding L2, L4 and L5 on top.
        addLayer(0xFF00FF00u, 8, 8, 4, 4);
        addLayer(0xFF0000FFu, 2, 2, 4, 4);
        pm.GroupLayers({2}, kCurrent, false);
        nameLayers();
        makeCurrent(5);
        rebuild();
        ASSERT_TRUE(rowOf(3)->isGroup());
        press(moverOf(5));
        moveTo(inRow(c.layer, 33));
        moveTo(inRow(c.layer, c.dy));
        std::vector<int32_t> shown(5, 0);
        shown[std::size_t(c.layer - 1)] = c.mode;
        EXPECT_EQ(dropModes(), shown);
        EXPECT_TRUE(window->isDraggingRow());
        release(inRow(c.layer, c.dy));
        testing_support::runUntil([this] { return !running(window->dropTimer()); }, 5000);
        settle();
        EXPECT_FALSE(window->isDraggingRow());
        EXPECT_EQ(names(), c.after);
        EXPECT_EQ(dropModes(), std::vector<int32_t>(5, 0)) << "the marks go with the drop";
        // One step back.
        ASSERT_TRUE(undo());
        EXPECT_EQ(names(), (std::vector<std::string>{"L1", "L2", "L3", "L4", "L5"}));
    }
}

TEST_F(LayerPaneDrag, TheDraggedRowShowsNoMarkAndADropOnItMovesNothing) {
    addLayer(0xFF00FF00u, 8, 8, 4, 4);
    nameLayers();
    rebuild();
    const std::vector<std::string> before = names();
    press(moverOf(3));
    moveTo(inRow(3, 10));
    EXPECT_EQ(dropModes(), std::vector<int32_t>(3, 0));
    release(inRow(3, 10));
    testing_support::runUntil([this] { return !running(window->dropTimer()); }, 5000);
    settle();
    EXPECT_EQ(names(), before);
}

// A group holding ten nested groups may go beside a group but not into one.
TEST_F(LayerPaneDrag, AMoveNestingDeeperThanTenGroupsIsRefusedAndRecordsNothing) {
    makeCurrent(1);
    pm.DeleteCurrentLayer(kCurrent);
    for (int i = 0; i < 10; ++i) {
        pm.GroupLayers({pm.GetCurrentLayerIndex(kCurrent)}, kCurrent, true);
    }
    const int32_t chain = count();  // the outermost of the ten
    addLayer(0xFF00FF00u, 8, 8, 4, 4);
    pm.GroupLayers({count()}, kCurrent, false);
    const int32_t target = count();
    pm.SetGroupExpanded(pm.GetLayerHandle(chain, kCurrent, true), false, kCurrent);
    makeCurrent(chain);
    nameLayers();
    rebuild();
    ASSERT_TRUE(rowOf(target)->isShown() && rowOf(chain)->isShown());
    const std::vector<std::string> before = names();
    omActionRecorder& recorder = omActionRecorder::instance();
    recorder.startRecording();
    press(moverOf(chain));
    moveTo(inRow(target, 40));
    moveTo(inRow(target, 33));
    EXPECT_EQ(rowOf(target)->dropMode(), 0) << "no mark where the drop is refused";
    release(inRow(target, 33));
    testing_support::runUntil([this] { return !running(window->dropTimer()); }, 5000);
    settle();
    recorder.stopRecording();
    EXPECT_EQ(names(), before);
    EXPECT_TRUE(recorder.recorded().empty());
}

TEST_F(LayerPaneDrag, BeyondTheTopTheRowsScrollOneRowATickUntilThePointerIsBack) {
    while (count() < 12) {
        addLayer(0xFF00FF00u, 8, 8, 4, 4);
    }
    makeCurrent(1);
    rebuild();
    EXPECT_DOUBLE_EQ(window->autoScrollTimer()->interval(), 0.1);
    window->scrollToFraction(1.0);  // the bottom of the list: layer 1 in view
    settle();
    const int32_t step = rows->topRowHeight();
    const int32_t bottom = rows->scrollOffsetNow();
    ASSERT_GT(bottom, 3 * step) << "the list must be taller than the pane";
    std::vector<int32_t> offsets;
    struct Counter {
        void tick(omUI::Timer*) { offsets->push_back(rows->scrollOffsetNow()); }
        std::vector<int32_t>* offsets;
        TpLayersLayout* rows;
        CallbackList trackingCallbacks;
    } counter{&offsets, rows, {}};
    omRTB::connect(window->autoScrollTimer()->fired, &counter, &Counter::tick);

    press(moverOf(1));
    const QPoint inside = inRow(1, 33);
    moveTo(inside);
    moveTo(QPoint(inside.x(), -30));  // above the pane's top edge
    EXPECT_TRUE(window->isAutoScrollingUp());
    ASSERT_TRUE(testing_support::runUntil([&] { return offsets.size() >= 3; }, 20000));
    // The tick's receiver runs before the pane's: each saw the offset the tick before left.
    for (std::size_t i = 1; i < offsets.size(); ++i) {
        EXPECT_EQ(offsets[i - 1] - offsets[i], step) << "tick " << i;
    }
    moveTo(QPoint(inside.x(), 100));  // back inside, near the list's top
    EXPECT_FALSE(window->isAutoScrollingUp());
    EXPECT_FALSE(running(window->autoScrollTimer()));
    const int32_t stopped = rows->scrollOffsetNow();
    settle(400);
    EXPECT_EQ(rows->scrollOffsetNow(), stopped);
    EXPECT_LT(stopped, bottom);
    release(QPoint(inside.x(), 100));
    counter.trackingCallbacks.clear();
}

}  // namespace
