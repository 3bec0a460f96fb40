// The layer pane's rows under the mouse: the list follows the stack, and presses select, toggle and
// extend the selection the way a person clicks them.

#include "LayerPaneTestSupport.h"

namespace {

using namespace layerpane_test;

class LayerPaneRows : public LayerPaneTest {};

TEST_F(LayerPaneRows, ThePaneShowsOneRowPerLayer) {
    ASSERT_NE(host(), nullptr);
    ASSERT_EQ(rows->rows().size(), 2u);
    EXPECT_EQ(rowOf(1)->layerIndex(), 1);
    EXPECT_TRUE(rowOf(2)->isCurrent());
    click(pointOf(rowOf(1), 15, 33));
    EXPECT_EQ(current(), 1);
}

}  // namespace
