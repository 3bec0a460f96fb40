// Layer images for the layer pane: the thumbnail over the canvas at a scale and a region of a layer.
#include <gtest/gtest.h>

#include <cmath>

#include "StrokeFixture.h"

namespace {

using namespace strokefixture;

uint32_t pixelOf(ilImage* image, int32_t x, int32_t y) {
    uint32_t px = 0;
    image->getTile(x, y, 0, 1, 1, 1, &px, x, y, 0, 1, 1, 1, nullptr);
    return px;
}

using LayerRender = StrokeStack;

// The layer over the canvas at the scale asked: its size and where the layer's pixels land follow the
// scale, whatever the pane's thumbnail size.
TEST_F(LayerRender, LayersRenderOverTheCanvasAtTheScaleAsked) {
    const ilTile canvas = stack->GetCanvasRect();
    for (float scale : {0.5f, 0.25f, 1.0f, 2.0f}) {
        om::RefPtr<ilImage> out;
        pm.RenderLayerAtScale(out, layer()->handle, scale, -2);
        ASSERT_TRUE(out) << scale;
        EXPECT_EQ(out->getWidth(), int32_t(std::ceil(canvas.nx * scale))) << scale;
        EXPECT_EQ(out->getHeight(), int32_t(std::ceil(canvas.ny * scale))) << scale;
        // The square covers 40..139 of the canvas: well inside it and well outside it at any scale.
        const auto at = [&](int32_t c) { return int32_t(float(c - canvas.x) * scale); };
        EXPECT_EQ(pixelOf(out.get(), at(90), at(90)), 0xFF804000u) << scale;
        EXPECT_EQ(pixelOf(out.get(), at(60), at(120)), 0xFF804000u) << scale;
        EXPECT_EQ(pixelOf(out.get(), at(20), at(20)), 0u) << scale;
        EXPECT_EQ(pixelOf(out.get(), at(160), at(90)), 0u) << scale;
    }

    om::RefPtr<ilImage> out;
    pm.RenderLayerAtScale(out, layer()->handle, 0.5f, 77);
    EXPECT_FALSE(out);
    pm.RenderLayerAtScale(out, -5, 0.5f, -2);
    EXPECT_FALSE(out);
    pm.RenderLayerAtScale(out, layer()->handle, 0.0f, -2);
    EXPECT_FALSE(out);
}

TEST_F(LayerRender, ARegionShowsTheLayersPixels) {
    om::RefPtr<ilImage> out;
    pm.RenderLayerRegion(out, 1, ilTile{30, 30, 0, 60, 60, 1}, false, false, -2);
    ASSERT_TRUE(out);
    // Canvas coordinates, clipped to the region: the square starts at 40 and runs past the region's end.
    EXPECT_EQ(pixelOf(out.get(), 35, 35), 0u);
    EXPECT_EQ(pixelOf(out.get(), 45, 45), 0xFF804000u);
    EXPECT_EQ(pixelOf(out.get(), 89, 89), 0xFF804000u);
    EXPECT_EQ(pixelOf(out.get(), 95, 95), 0u);
    pm.RenderLayerRegion(out, 9, ilTile{30, 30, 0, 60, 60, 1}, false, false, -2);
    EXPECT_FALSE(out);
}

}  // namespace
