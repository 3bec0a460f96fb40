// The layer pane's rows: the list follows the stack (collapsed children keep a hidden row and their
// index, the pools are reused), the remembered selection survives a rebuild only while the layers stay
// as they were, and presses of the mouse on the rows' host select, toggle and extend the selection.

#include "LayerPaneTestSupport.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace {

using namespace layerpane_test;

class LayerPaneRows : public LayerPaneTest {
protected:
    // A point of the row between its eye and its colour label, left of the marking menu's area.
    QPoint onRow(int32_t layer) { return pointOf(rowOf(layer), 15, 33); }
};

TEST_F(LayerPaneRows, RowsFollowTheStackAndCollapsedChildrenKeepAHiddenRow) {
    addLayer(0xFF00FF00u, 8, 8, 4, 4);
    pm.GroupLayers({1, 2}, kCurrent, false);  // 1 and 2 inside the group 3, layer 4 on top
    ASSERT_EQ(count(), 4);
    pm.SetGroupExpanded(pm.GetLayerHandle(3, kCurrent, true), false, kCurrent);
    rebuild();
    ASSERT_EQ(rows->rows().size(), 4u);
    for (int32_t m = 1; m <= 4; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(rows->rows()[std::size_t(m - 1)]->layerIndex(), m);
        EXPECT_EQ(rows->rows()[std::size_t(m - 1)]->isShown(), m > 2);
    }
    EXPECT_TRUE(rowOf(3)->isGroup());
    EXPECT_FALSE(rowOf(1)->isInteractive());
    EXPECT_EQ(std::string(rowOf(3)->name().c_str()), "LayerPane.layerGroupLayout3");
    EXPECT_EQ(std::string(rowOf(4)->name().c_str()), "LayerPane.layerLayout4");

    // A second rebuild takes the same rows from the pools.
    const std::vector<TpLayerItem*> first = rows->rows();
    const int32_t folders = rows->folderRowCount();
    const int32_t layers = rows->layerRowCount();
    rebuild();
    EXPECT_EQ(rows->rows(), first);
    EXPECT_EQ(rows->folderRowCount(), folders);
    EXPECT_EQ(rows->layerRowCount(), layers);

    // Expanded, the children show again under their group.
    pm.SetGroupExpanded(pm.GetLayerHandle(3, kCurrent, true), true, kCurrent);
    rebuild();
    EXPECT_TRUE(rowOf(1)->isShown());
    EXPECT_TRUE(rowOf(2)->isShown());
}

TEST_F(LayerPaneRows, PlainCtrlAndShiftPressesSelectToggleAndExtend) {
    addLayer(0xFF00FF00u, 8, 8, 4, 4);
    rebuild();
    ASSERT_EQ(current(), 3);
    const struct {
        const char* name;
        int32_t layer;
        Qt::KeyboardModifiers modifiers;
        std::vector<int32_t> selected;
        int32_t current;
    } steps[] = {
        {"a plain press", 1, Qt::NoModifier, {1}, 1},
        {"Ctrl adds a row", 2, Qt::ControlModifier, {1, 2}, 2},
        {"Ctrl again takes it away and the row left is current", 2, Qt::ControlModifier, {1}, 1},
        {"Ctrl on the only selected row changes nothing", 1, Qt::ControlModifier, {1}, 1},
        {"Shift extends to the row from the current one", 3, Qt::ShiftModifier, {1, 2, 3}, 1},
        {"a plain press leaves that row alone selected", 2, Qt::NoModifier, {2}, 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        click(onRow(step.layer), step.modifiers);
        EXPECT_EQ(selected(), step.selected);
        EXPECT_EQ(current(), step.current);
    }
}

TEST_F(LayerPaneRows, TheRememberedSelectionSurvivesARebuildOnlyWhileTheLayersStay) {
    addLayer(0xFF00FF00u, 8, 8, 4, 4);
    rebuild();
    click(onRow(1));
    click(onRow(2), Qt::ControlModifier);
    ASSERT_EQ(selected(), (std::vector<int32_t>{1, 2}));
    // The same layers: the selection comes back.
    controller->setLayersChanged(false);
    controller->refresh(true, true);
    EXPECT_EQ(selected(), (std::vector<int32_t>{1, 2}));
    // Another layer: only the current row stays selected.
    addLayer(0xFF0000FFu, 2, 2, 4, 4);
    rebuild();
    EXPECT_EQ(selected(), (std::vector<int32_t>{4}));
}

// With the temporary layer above the current one, a press on a row above them makes the layer one index
// lower current: the temporary layer goes when the current layer changes.
TEST_F(LayerPaneRows, APressAboveATemporaryLayerCountsItOut) {
    addLayer(0xFF00FF00u, 8, 8, 4, 4);
    addLayer(0xFF0000FFu, 2, 2, 4, 4);
    makeCurrent(1);
    const int64_t temporary = pm.GetLayerHandle(2, kCurrent, true);
    pm.SetLayerFlags(pm.GetLayerFlags(temporary, kCurrent) | TpLayerPaneControllerImpl::kTemporaryLayerFlag,
                     temporary, kCurrent);
    ASSERT_EQ(controller->temporaryLayerIndex(), 2);
    rebuild();
    EXPECT_FALSE(rowOf(2)->isShown()) << "the temporary layer has no row to show";
    click(onRow(4));
    EXPECT_EQ(current(), 3);
}

// A second press on a row's name within the double-click time renames the layer the first made current;
// a later one is a press again.
TEST_F(LayerPaneRows, ADoubleClickOnARowsNameRenamesItsLayer) {
    int asked = 0;
    TpLayerPaneControllerImpl::renameDialog() = [&](TpRenameLayerRequest& request) {
        ++asked;
        request.name = omString::IString(u"Ink");
        return true;
    };
    rebuild();
    const QPoint name = pointOf(rowOf(1), 60, 50);
    click(name);
    click(name);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(nameAt(1), "Ink");
    EXPECT_EQ(current(), 1);
    settle(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    click(name);
    EXPECT_EQ(asked, 1) << "a click after the double-click time is a click";
    // Beside the eye the presses only select.
    click(onRow(2));
    click(onRow(2));
    EXPECT_EQ(asked, 1);
}

// The marking menu opens between x 25 and the slider: up to width - 40 on a layer row, width - 58 on a
// group's.
TEST_F(LayerPaneRows, TheMenuAreaEndsBeforeTheSlider) {
    pm.GroupLayers({1}, kCurrent, false);
    rebuild();
    TpLayerItem* layer = rowOf(3);
    TpLayerItem* group = rowOf(2);
    ASSERT_FALSE(layer->isGroup());
    ASSERT_TRUE(group->isGroup());
    double w = 0;
    double h = 0;
    ASSERT_TRUE(layer->getSize(w, h));
    const struct {
        TpLayerItem* row;
        double x;
        bool inside;
    } cases[] = {{layer, 25, false}, {layer, 26, true}, {layer, w - 40, true}, {layer, w - 39, false},
                 {group, 26, true},  {group, w - 58, true}, {group, w - 57, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + (c.row == group ? " group" : " layer"));
        EXPECT_EQ(c.row->isInMenuArea(omLinear::Point2d(c.x, 33)), c.inside);
    }
}

}  // namespace
