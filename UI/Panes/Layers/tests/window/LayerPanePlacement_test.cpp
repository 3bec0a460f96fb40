// Where the layer pane comes back: the position kept when the pane is moved or sized, read back by the
// placement of the next start, puts the pane where it was, not one pane height lower.

#include "LayerPaneTestSupport.h"

#include "Toolkit/Geometry/Rounding.h"

namespace {

using namespace layerpane_test;

class LayerPanePlacement : public LayerPaneTest {
protected:
    void TearDown() override {
        TpLayerPanePlacement::instance() = saved;
        LayerPaneTest::TearDown();
    }
    const TpLayerPanePlacement saved = TpLayerPanePlacement::instance();
};

TEST_F(LayerPanePlacement, TheKeptPositionPutsThePaneBackWhereItWas) {
    TpLayerPanePlacement& placement = TpLayerPanePlacement::instance();
    int keptX = 0, keptY = 0;
    bool kept = false;
    placement.saveFrame = [&](int x, int y, int, int, std::int32_t) {
        keptX = x;
        keptY = y;
        kept = true;
    };
    placement.savedPosition = [&](int& x, int& y) {
        x = keptX;
        y = keptY;
        return kept;
    };
    const omUI::Rectangle before = window->frame();
    ASSERT_GT(before.height(), 100.0);
    window->paneMovedOrSized();
    ASSERT_TRUE(kept);
    EXPECT_EQ(keptY, omUI::roundToInt(before.y() + before.height())) << "the top edge is kept, y up";

    omUI::Rectangle restored;
    ASSERT_TRUE(window->storedFrame(restored));
    EXPECT_NEAR(restored.x(), before.x(), 1.0);
    EXPECT_NEAR(restored.y(), before.y(), 1.0);
    EXPECT_NEAR(restored.height(), before.height(), 1.0);
}

}  // namespace
