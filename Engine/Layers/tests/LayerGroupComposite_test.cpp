// Clipping runs inside groups: a translucent pass-through group shows its base and clipping layer as an
// isolated group of the same opacity does, in the display and in the full recomposite.
#include "StackPictureFixture.h"

namespace {

using GroupCompositeTest = StackPictureTest;

TEST_F(GroupCompositeTest, ClippingRunInATranslucentPassThroughGroupGetsItsOpacityOnce) {
    std::vector<uint32_t> composites[2], displays[2];
    const int32_t modes[2] = {LayerBlend::kPassThrough, LayerBlend::kNormal};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(modes[i]);
        stack.RemoveAllLayers();
        stack.SetBackgroundVisible(false, false);
        add("under", 0, 1.0f, 0, 0, 0xFF00FF00u, 0xFF00FF00u);
        LayerGroup* g = addGroup("G", modes[i], 0.5f);
        addChild(g, "base", 0, 1.0f, 0xFF0000FFu);
        addChild(g, "clip", 0, 1.0f, 0xFFFF0000u)->clippingMask = true;
        stack.Refresh(true, true);
        composites[i] = recomposite();
        displays[i] = display();
        EXPECT_EQ(maxDifference(displays[i], freshDisplay()), 0);
    }
    EXPECT_LE(maxDifference(composites[0], composites[1]), 1);
    EXPECT_LE(maxDifference(displays[0], displays[1]), 1);
}

}  // namespace
