// Layer images for the layer pane: the thumbnail over the canvas at a scale and a region of a layer.
#include <gtest/gtest.h>

#include "StrokeFixture.h"

namespace {

using namespace strokefixture;

uint32_t pixelOf(ilImage* image, int32_t x, int32_t y) {
    uint32_t px = 0;
    image->getTile(x, y, 0, 1, 1, 1, &px, x, y, 0, 1, 1, 1, nullptr);
    return px;
}

using LayerRender = StrokeStack;

TEST_F(LayerRender, ThumbnailsCoverTheCanvasAtTheScale) {
    const ilTile canvas = stack->GetCanvasRect();
    om::RefPtr<ilImage> out;
    pm.RenderLayerAtScale(out, layer()->handle, 0.5f, -2);
    ASSERT_TRUE(out);
    EXPECT_LE(out->getWidth(), canvas.nx / 2);
    EXPECT_LE(out->getHeight(), canvas.ny / 2);
    bool square = false;
    for (int32_t y = 0; y < out->getHeight() && !square; ++y) {
        for (int32_t x = 0; x < out->getWidth() && !square; ++x) {
            square = pixelOf(out.get(), x, y) == 0xFF804000u;
        }
    }
    EXPECT_TRUE(square);

    pm.RenderLayerAtScale(out, layer()->handle, 0.5f, 77);
    EXPECT_FALSE(out);
    pm.RenderLayerAtScale(out, -5, 0.5f, -2);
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
