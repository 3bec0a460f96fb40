#include <gtest/gtest.h>

#include "UI/Panes/Brushes/BrushItemButton.h"

TEST(BrushItem, Builds) {
    TpQBrushItemButton item;
    item.makeBrushItem(3);
    EXPECT_EQ(item.brushId, 3);
}
