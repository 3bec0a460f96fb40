// View, canvas, layer and display mappings under zoom, rotation and flip; the pan rounding of stored view
// transforms; canvas limits; and the seams the paint manager answers for the libraries below it.
#include <cstdint>

#include <gtest/gtest.h>

#include "BrushRendering/LayerBackground.h"
#include "BrushRendering/StrokeSymmetry.h"
#include "Image/Base/CanvasBounds.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Stack/PaintManagerServices.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManagerTestHost.h"

namespace {

class ViewMappingTest : public testing::Test {
protected:
    void SetUp() override {
        slot = pm.CreateLayerStack(nullptr);
        stack = pm.GetLayerStack(slot);
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        layer = stack->currentLayer.get();
        layer->SetPosition(5, -3);
        pm.SetCanvasOrigin(10, 20, slot);
        stack->viewOffsetX = 4;
        stack->viewOffsetY = -6;
    }

    void SetView(float scaleX, float scaleY, float rotation) {
        Transform2D view;
        view.scaleX = scaleX;
        view.scaleY = scaleY;
        view.translateX = 30;
        view.translateY = -40;
        view.rotation = rotation;
        view.pivotX = 100;
        view.pivotY = 50;
        view.updateCache();
        pm.SetViewTransform(view, slot);
    }

    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    int32_t slot = -1;
    LayerStack* stack = nullptr;
    Layer* layer = nullptr;
};

TEST_F(ViewMappingTest, MappingsRoundTripUnderZoomRotationAndFlip) {
    const struct {
        float scaleX, scaleY, rotation;
    } views[] = {{1, 1, 0}, {2, 2, 30}, {0.25f, 0.25f, -135}, {-1, 1, 0}, {1.5f, -1.5f, 90}};
    for (const auto& v : views) {
        SCOPED_TRACE(testing::Message() << v.scaleX << " " << v.scaleY << " " << v.rotation);
        SetView(v.scaleX, v.scaleY, v.rotation);
        float x = 12.5f, y = 33.0f;
        pm.CanvasToView(x, y, slot);
        pm.ViewToCanvas(x, y, slot);
        EXPECT_NEAR(x, 12.5f, 1e-3);
        EXPECT_NEAR(y, 33.0f, 1e-3);

        // view -> layer: the canvas point less the layer's whole-pixel position
        x = 12.5f;
        y = 33.0f;
        pm.CanvasToView(x, y, slot);
        EXPECT_EQ(pm.ViewToLayer(x, y, -2, slot), layer);
        EXPECT_NEAR(x, 12.5f - 5, 1e-3);
        EXPECT_NEAR(y, 33.0f + 3, 1e-3);

        // canvas -> display -> canvas, and view -> display -> view
        x = 12.5f;
        y = 33.0f;
        pm.CanvasToDisplay(slot, x, y);
        pm.DisplayToCanvas(x, y, slot);
        EXPECT_NEAR(x, 12.5f, 1e-3);
        EXPECT_NEAR(y, 33.0f, 1e-3);
        x = 70.0f;
        y = 15.0f;
        pm.ViewToDisplay(x, y, slot);
        pm.DisplayToView(x, y, slot);
        EXPECT_NEAR(x, 70.0f, 1e-3);
        EXPECT_NEAR(y, 15.0f, 1e-3);
    }
}

TEST_F(ViewMappingTest, DisplayMappingLeavesOutTheRotation) {
    SetView(2, 2, 30);
    float x = 1, y = 2;
    pm.CanvasToDisplay(slot, x, y);
    EXPECT_FLOAT_EQ(x, (1 + 10) * 2.0f - 30 - 4);
    EXPECT_FLOAT_EQ(y, (2 + 20) * 2.0f + 40 + 6);
}

TEST_F(ViewMappingTest, AMissingStackLeavesThePointAlone) {
    for (int32_t s : {-1, slot + 1, pm.GetSlotCount()}) {
        float x = 3, y = 4;
        pm.CanvasToView(x, y, s);
        pm.ViewToCanvas(x, y, s);
        pm.CanvasToDisplay(s, x, y);
        pm.DisplayToCanvas(x, y, s);
        pm.DisplayToView(x, y, s);
        pm.ViewToDisplay(x, y, s);
        EXPECT_EQ(pm.ViewToLayer(x, y, 1, s), nullptr);
        EXPECT_EQ(x, 3);
        EXPECT_EQ(y, 4);
        int32_t ox = 9, oy = 9;
        EXPECT_EQ(pm.GetCanvasOrigin(ox, oy, s), 0);
        EXPECT_EQ(ox, 9);
        int32_t rx = 1, ry = 1, rw = 1, rh = 1;
        pm.GetCanvasRect(rx, ry, rw, rh, s);
        EXPECT_EQ(rx | ry | rw | rh, 0);
        EXPECT_EQ(pm.GetViewTransform(s), nullptr);
    }
}

TEST_F(ViewMappingTest, StoredPansAreWholeNumbersRoundedAwayFromZero) {
    const struct {
        float x, y, expectX, expectY;
    } cases[] = {{2.5f, -2.5f, 3, -3}, {-0.4f, 0.49f, 0, 0}, {1.5f, -1.49f, 2, -1}, {7, -8, 7, -8}};
    for (const auto& c : cases) {
        Transform2D view;
        view.translateX = c.x;
        view.translateY = c.y;
        pm.SetViewTransform(view, slot);
        EXPECT_EQ(pm.GetViewTransform(slot)->translateX, c.expectX) << c.x;
        EXPECT_EQ(pm.GetViewTransform(slot)->translateY, c.expectY) << c.y;
    }
    EXPECT_EQ(stack->viewChanged, 1);
}

TEST_F(ViewMappingTest, CanvasRectangleOriginAndCorners) {
    int32_t x = 0, y = 0, w = 0, h = 0;
    pm.GetCanvasRect(x, y, w, h, slot);
    EXPECT_EQ(x, -10);
    EXPECT_EQ(y, -20);
    EXPECT_EQ(w, host.width);
    EXPECT_EQ(h, host.height);
    int32_t ox = 0, oy = 0;
    EXPECT_EQ(pm.GetCanvasOrigin(ox, oy, slot), 20);
    EXPECT_EQ(ox, 10);

    SetView(1, 1, 0);
    ilTile corners;
    pm.GetCanvasCorners(corners, slot);
    EXPECT_EQ(corners.x, 0);  // clipped to the display
    EXPECT_LE(corners.x + corners.nx, host.width);
    EXPECT_EQ(pm.GetCurrentCanvasTile(), stack->CanvasRectField());

    // An origin from a hostile file is held to the layer positions, so the canvas rectangle cannot overflow.
    pm.SetCanvasOrigin(INT32_MIN, INT32_MAX, slot);
    pm.GetCanvasRect(x, y, w, h, slot);
    EXPECT_EQ(x, 1 << 30);
    EXPECT_EQ(y, -(1 << 30));

    // Zoomed in so far that the canvas spans more view pixels than 32 bits count: from its top-left corner
    // (-30, 40) it still covers the rest of the display.
    pm.SetCanvasOrigin(10, 20, slot);
    SetView(1e8f, 1e8f, 0);
    pm.GetCanvasCorners(corners, slot);
    EXPECT_EQ(corners.x, 0);
    EXPECT_EQ(corners.y, 40);
    EXPECT_EQ(corners.nx, host.width);
    EXPECT_EQ(corners.ny, host.height - 40);
}

TEST_F(ViewMappingTest, CanvasSizeLimits) {
    pm.SetCanvasSizeLimits(30000, 100000000);
    const struct {
        int32_t w, h;
        bool allowed;
    } cases[] = {{30000, 30000, false}, {10000, 10000, true}, {0, 10, false}, {10, -1, false},
                 {30001, 1, false},     {30000, 3333, true},  {30000, 3334, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(pm.IsCanvasSizeAllowed(c.w, c.h), c.allowed) << c.w << " x " << c.h;
    }
    // A side limit whose square passes 32 bits still gives the right answer.
    pm.SetCanvasSizeLimits(100000, 2000000000);
    EXPECT_FALSE(pm.IsCanvasSizeAllowed(70000, 70000));
    EXPECT_TRUE(pm.IsCanvasSizeAllowed(40000, 50000));

    // Growth is measured from the current canvas (200 x 150 here).
    pm.SetCanvasSizeLimits(1100, 1100 * 150);
    EXPECT_TRUE(pm.IsCanvasGrowthAllowed(-900, 0));    // 1100 x 150
    EXPECT_FALSE(pm.IsCanvasGrowthAllowed(-901, 0));   // 1101 x 150
    EXPECT_TRUE(pm.IsCanvasGrowthAllowed(150, 100));   // inside: 200 x 150
    EXPECT_FALSE(pm.IsCanvasGrowthAllowed(0, -1000));  // 200 x 1150
    pm.SetCanvasSizeLimits(30000, 100000000);
}

TEST_F(ViewMappingTest, TheSeamsBelowReadThisManager) {
    // The layer stacks' services, the canvas query of the image library and the brush engine's mapping.
    EXPECT_EQ(paintManagerServices().GetCanvasRect(-2).nx, host.width);
    const CanvasRect r = canvasRectOf(kCurrentLayerStack);
    EXPECT_EQ(r.x, -10);
    EXPECT_EQ(r.height, host.height);
    float point[2] = {50, 60};
    paintManagerViewToLayer(point, -2, -2);
    EXPECT_NEAR(point[0], 50 - 10 - 5, 1e-4);
    EXPECT_NEAR(point[1], 60 - 20 + 3, 1e-4);

    float rgba[4] = {};
    pm.SetBackgroundColor(PaintColor{0.5f, 0.25f, 0, 1}, true, slot, false);
    EXPECT_TRUE(paintManagerCurrentBackground(rgba));
    EXPECT_EQ(rgba[1], 0.25f);
    pm.SetBackgroundVisible(false, slot, false);
    EXPECT_FALSE(paintManagerCurrentBackground(rgba));

    pm.paintParams.color = PaintColor{0.1f, 0.2f, 0.3f, 1};
    EXPECT_EQ(paintManagerServices().GetCurrentColor().green, 0.2f);
}

}  // namespace
