// The layer stack as the flood fill reads it: canvas, current layer and sampled layers, and fills of the
// current layer and of the merged stack started through it.

#include <gtest/gtest.h>

#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Stack/StackFillSource.h"
#include "PaintOps/Fill/PindleFloodFill.h"
#include "StackTestHost.h"

namespace {

om::RefPtr<ilSmartImage> block(uint32_t colour, int x, int y, int w, int h) {
    const uint32_t clear = 0;
    om::RefPtr<ilSmartImage> image(new ilSmartImage(ilPixel(ilUChar, 4, &clear)));
    image->fillTile(x, y, 0, w, h, 1, &colour, nullptr, nullptr);
    return image;
}

uint8_t maskAt(PindleFloodFillOperation& op, int x, int y) {
    uint8_t v = 0;
    ilPixelLayout one;
    ilPixelLayout::init(one, ilUChar, ilInterleaved, 1, nullptr, 0, 0, 0);
    op.maskImage()->getTile(x, y, 0, 1, 1, 1, &v, x, y, 0, 1, 1, 1, &one);
    return v;
}

class StackFillSourceTest : public testing::Test {
protected:
    void SetUp() override {
        // Bottom: a red block at (10, 10); above it, moved by (40, 0), a blue block at its (0, 0) (canvas
        // 40..59 x 0..19); a hidden green layer on top.
        om::RefPtr<ilSmartImage> red = block(0xFF0000FFu, 10, 10, 20, 20);
        stack.AddLayer(red.get(), nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        om::RefPtr<ilSmartImage> blue = block(0xFFFF0000u, 0, 0, 20, 20);
        stack.AddLayer(blue.get(), nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        blueLayer = stack.currentLayer.get();
        blueLayer->SetPosition(40, 0);
        om::RefPtr<ilSmartImage> green = block(0xFF00FF00u, 0, 0, 100, 100);
        stack.AddLayer(green.get(), nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        stack.currentLayer->SetVisible(false, 1);
        stack.SetCurrentLayer(2, false, false, true);
    }
    StackTestHost host;
    om::RefPtr<LayerStack> holder{new LayerStack(nullptr, 0)};
    LayerStack& stack = *holder;
    Layer* blueLayer = nullptr;
};

TEST_F(StackFillSourceTest, ReadsTheCanvasTheCurrentLayerAndTheVisibleLayers) {
    StackFillSource source(stack);
    const ilTile canvas = source.canvasRect();
    EXPECT_EQ(canvas.nx, host.width);
    EXPECT_EQ(canvas.ny, host.height);
    FloodFillLayer current;
    ASSERT_TRUE(source.currentLayer(current));
    EXPECT_EQ(stack.currentLayer.get(), blueLayer);
    EXPECT_EQ(current.image, blueLayer->GetImage());
    EXPECT_EQ(current.x, 40);
    EXPECT_EQ(current.y, 0);
    EXPECT_FALSE(current.oneChannel);
    EXPECT_TRUE(sameBox(current.dataBounds, ilTile{0, 0, 0, 20, 20, 1}))
        << current.dataBounds.x << "," << current.dataBounds.y << " " << current.dataBounds.nx << "x" << current.dataBounds.ny;
    std::vector<FloodFillLayer> layers;
    source.sampledLayers(layers);
    ASSERT_EQ(layers.size(), 2u);  // the hidden layer and the selection are not sampled
    EXPECT_EQ(layers[0].x, 0);
    EXPECT_EQ(layers[1].image, blueLayer->GetImage());
}

TEST_F(StackFillSourceTest, FillsTheCurrentLayerOrTheMergedStack) {
    StackFillSource source(stack);
    // The current layer alone, in its own coordinates: the blue block.
    std::unique_ptr<PindleFloodFillOperation> own = startLayerStackFill(source, 5, 5, 0.1f, false);
    ASSERT_TRUE(own);
    EXPECT_EQ(maskAt(*own, 5, 5), 255);
    EXPECT_EQ(maskAt(*own, 19, 19), 255);
    EXPECT_EQ(maskAt(*own, 20, 5), 1);  // the transparent rim: the least coverage
    EXPECT_EQ(maskAt(*own, 21, 5), 0);

    // The merged stack in canvas coordinates: a seed on the red block finds it, not the blue one.
    testing::internal::CaptureStdout();
    std::unique_ptr<PindleFloodFillOperation> merged = startLayerStackFill(source, 15, 15, 0.1f, true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Reverting to BasicFill!\n");  // merged fills are basic
    ASSERT_TRUE(merged);
    EXPECT_EQ(maskAt(*merged, 20, 20), 255);
    EXPECT_EQ(maskAt(*merged, 45, 5), 0);
    // Applied to the current layer at its position: the red block's canvas pixels lie outside the blue
    // layer's data, which stays blue.
    merged->applyColour(PaintColor{1, 1, 1, 1}, blueLayer->GetImage());
    uint32_t px = 0;
    blueLayer->GetImage()->getTile(5, 5, 0, 1, 1, 1, &px, 5, 5, 0, 1, 1, 1, nullptr);
    EXPECT_EQ(px, 0xFFFF0000u);

    // Without a current layer there is nothing to fill.
    stack.currentLayer = om::RefPtr<Layer>();
    EXPECT_FALSE(startLayerStackFill(source, 5, 5, 0.1f, false));
}

}  // namespace
