// The quick transform tool over the real paint, mask and undo managers with the real selection and layer
// transform tools as its delegates: a selection drawn in the tool is handed to the layer transform, which
// lifts the selected pixels, moves them, and lands them as one undo step together with the selection.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Canvas/Input/PenEvent.h"
#include "Commands/tests/DocumentTestSupport.h"
#include "Image/Masks/MaskImage.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Stack/LayerStack.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolViewServices.h"
#include "Tools/Framework/tests/FakeOptionsPanel.h"
#include "Tools/Framework/tests/FakeToolClock.h"
#include "Tools/Selection/QuickTransformTool.h"
#include "Tools/Selection/SelectNew.h"
#include "Tools/Selection/tests/SelectionToolTable.h"
#include "Tools/Transform/TransformLayerTool.h"
#include "Tools/Transform/tests/FakeTransformView.h"

namespace {

constexpr int32_t kCurrent = PaintManager::kCurrent;
constexpr int32_t kW = 64, kH = 48;

class QuietViewServices : public TpToolViewServices {
public:
    void redrawCanvas() override {}
    void setModeIndicator(const omString::IString&) override {}
    void setCursorId(int32_t id) override { cursor = id; }
    int32_t cursor = -1;
};

TpPenEvent pen(float x, float y) { return TpPenEvent(x, y, 1.0f, 0.0f, 90.0f, 0.0f, 0, 0, 1.0f); }

class QuickTransformTest : public doctest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        MaskImageManager::instance()->getMask()->clear();
        TpToolViewServices::install(&viewServices);
        tools = std::make_unique<TpPindleToolManager>(selectionToolTable());
        quick = static_cast<TpQuickTransformLayerTool*>(tools->getTool(TpToolId::kQuickTransform));
        select = static_cast<TpSelectNew*>(tools->getTool(TpToolId::kSelectNew));
        transform = static_cast<TpTransformLayerToolImpl*>(tools->getTool(TpToolId::kTransformLayer));
        pane.selected = {pm.GetLayerHandle(kCurrent, kCurrent, true)};
    }
    void TearDown() override {
        tools.reset();
        TpToolViewServices::install(nullptr);
        MaskImageManager::instance()->getMask()->clear();
        DocumentTest::TearDown();
    }

    // The current layer's pixels over the canvas.
    std::vector<uint32_t> layerPixels() {
        int32_t lx = 0, ly = 0;
        ilImage* image = pm.GetLayerImage(pm.GetLayerHandle(kCurrent, kCurrent, true), lx, ly, kCurrent);
        std::vector<uint32_t> out(size_t(kW) * kH, 0);
        image->getTile(-lx, -ly, 0, kW, kH, 1, out.data(), -lx, -ly, 0, kW, kH, 1, nullptr);
        return out;
    }
    // A rectangle selection drawn by the selection tool (view and canvas coincide here).
    void drawRect(float x0, float y0, float x1, float y1) {
        select->setShapeMode(Rectangle);
        select->press(x0, y0);
        select->drag((x0 + x1) / 2, (y0 + y1) / 2);
        select->drag(x1, y1);
        select->release();
    }
    TpPenEvent at(float x, float y) {
        pm.CanvasToView(x, y, kCurrent);
        return pen(x, y);
    }
    // A drag on the puck's move ring from canvas point a to b.
    void moveDrag(float x0, float y0, float x1, float y1) {
        transform->puck()->disengage();
        transform->puck()->setOffset(-50, 0);
        tools->penHoverCallbacks.emitArgs<const TpPenEvent&>(at(x0, y0));
        ASSERT_EQ(transform->puck()->part(), 3);
        transform->penDown(at(x0, y0));
        transform->penMove(at(x1, y1));
        transform->penUp(at(x1, y1));
    }
    // The selection mask over the canvas, its pending offset applied.
    static std::vector<uint8_t> maskBytes() {
        om::RefPtr<MaskImage> mask = MaskImageManager::instance()->getMask();
        std::vector<uint8_t> out(size_t(kW) * kH, 0);
        int32_t dx = 0, dy = 0;
        mask->getOffset(dx, dy);
        if (om::RefPtr<ilSmartImage> image = mask->getImage()) {
            image->getTile(-dx, -dy, 0, kW, kH, 1, out.data(), -dx, -dy, 0, kW, kH, 1, nullptr);
        }
        return out;
    }
    // The layer stack's selection layer as coverage (it stores how much is masked off).
    std::vector<uint8_t> selectionLayerBytes() {
        std::vector<uint8_t> out(size_t(kW) * kH, 0);
        ilImage* layer = stack()->GetSelectionMaskImage();
        if (layer != nullptr && stack()->HasSelection()) {
            layer->getTile(0, 0, 0, kW, kH, 1, out.data(), 0, 0, 0, kW, kH, 1, nullptr);
            for (uint8_t& b : out) {
                b = uint8_t(255 - b);
            }
        }
        return out;
    }
    static std::vector<uint8_t> shifted(const std::vector<uint8_t>& px, int32_t dx, int32_t dy) {
        std::vector<uint8_t> out(px.size(), 0);
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                if (x + dx >= 0 && x + dx < kW && y + dy >= 0 && y + dy < kH) {
                    out[size_t(y + dy) * kW + size_t(x + dx)] = px[size_t(y) * kW + size_t(x)];
                }
            }
        }
        return out;
    }
    // The pixels with the box moved by (dx, dy): what any resampler gives for a whole-pixel translation.
    static std::vector<uint32_t> clearedBox(const std::vector<uint32_t>& px, const ilTile& box) {
        std::vector<uint32_t> out = px;
        for (int32_t y = box.y; y < box.y + box.ny; ++y) {
            for (int32_t x = box.x; x < box.x + box.nx; ++x) {
                out[size_t(y) * kW + size_t(x)] = 0;
            }
        }
        return out;
    }
    static std::vector<uint32_t> movedBox(const std::vector<uint32_t>& px, const ilTile& box, int32_t dx,
                                          int32_t dy) {
        std::vector<uint32_t> out = clearedBox(px, box);
        for (int32_t y = box.y; y < box.y + box.ny; ++y) {
            for (int32_t x = box.x; x < box.x + box.nx; ++x) {
                out[size_t(y + dy) * kW + size_t(x + dx)] = px[size_t(y) * kW + size_t(x)];
            }
        }
        return out;
    }

    FakeToolClock clock;
    FakeTransformView transformView;
    QuietViewServices viewServices;
    FakeOptionsPanel panel;
    std::unique_ptr<TpPindleToolManager> tools;
    TpQuickTransformLayerTool* quick = nullptr;
    TpSelectNew* select = nullptr;
    TpTransformLayerToolImpl* transform = nullptr;
};

TEST_F(QuickTransformTest, SelectsThenMovesTheSelectedPixelsAsOneUndoStep) {
    const doctest::DocumentPrint before = print();
    const std::vector<uint32_t> original = layerPixels();
    tools->setCurrentTool(TpToolId::kQuickTransform);
    ASSERT_EQ(tools->currentToolId(), TpToolId::kQuickTransform);
    EXPECT_EQ(quick->delegateMode(), 0);
    EXPECT_EQ(select->shapeMode(), Lasso);  // the tool's own first shape
    EXPECT_TRUE(select->isTransformMode());

    drawRect(34, 24, 44, 32);
    const ilTile box = MaskImageManager::instance()->getMask()->bounds();
    ASSERT_FALSE(box.isEmpty());
    const std::vector<uint8_t> drawnMask = maskBytes();
    clock.advance(1);  // the hand-over
    ASSERT_EQ(quick->delegateMode(), 1);
    ASSERT_TRUE(transform->isSelectionLifted());
    EXPECT_TRUE(transform->isTransformActive());

    moveDrag(39, 28, 44, 31);
    transform->finishOperation(true);
    // Back at the selection step.
    EXPECT_EQ(quick->delegateMode(), 0);
    EXPECT_FALSE(transform->isSelectionLifted());
    EXPECT_EQ(pm.GetLayerCount(kCurrent, true), 2);
    EXPECT_EQ(layerPixels(), movedBox(original, box, 5, 3));
    // The selection went with its pixels, in the mask and on the layer stack.
    const std::vector<uint8_t> moved = shifted(drawnMask, 5, 3);
    EXPECT_EQ(maskBytes(), moved);
    EXPECT_EQ(selectionLayerBytes(), moved);

    // The selection and its transform go back together.
    ASSERT_TRUE(undo());
    EXPECT_EQ(print(), before);
    EXPECT_FALSE(MaskImageManager::instance()->hasSelection());
    ASSERT_TRUE(redo());
    EXPECT_EQ(layerPixels(), movedBox(original, box, 5, 3));
}

TEST_F(QuickTransformTest, AnExistingSelectionIsTransformedAtOnceAndACancelPutsItBack) {
    drawRect(34, 24, 44, 32);
    const int groups = manager->numGroups(false);
    const doctest::DocumentPrint before = print();
    select->setShapeMode(Rectangle);

    tools->setCurrentTool(TpToolId::kQuickTransform);
    ASSERT_EQ(quick->delegateMode(), 1);
    ASSERT_TRUE(transform->isSelectionLifted());
    EXPECT_EQ(pm.GetLayerCount(kCurrent, true), 3);  // the lifted pixels float above their layer

    moveDrag(39, 28, 30, 20);
    transform->finishOperation(false);
    EXPECT_EQ(print(), before);
    EXPECT_EQ(manager->numGroups(false), groups);

    // Leaving restores the selection tool's own shape and ends transform mode.
    tools->setCurrentTool(TpToolId::kBrush);
    EXPECT_EQ(select->shapeMode(), Rectangle);
    EXPECT_FALSE(select->isTransformMode());
}

TEST_F(QuickTransformTest, AskingForTheLayerTransformRunsTheQuickToolInLayerMode) {
    drawRect(34, 24, 44, 32);
    tools->setCurrentTool(TpToolId::kTransformLayer);
    ASSERT_EQ(tools->currentToolId(), TpToolId::kQuickTransform);
    EXPECT_TRUE(quick->layerModeRequested());
    EXPECT_EQ(select->shapeMode(), EntireLayer);
    EXPECT_EQ(quick->delegateMode(), 1);
    EXPECT_FALSE(transform->isSelectionLifted());  // the whole layer moves
    EXPECT_TRUE(transform->isTransformActive());

    // A shape choice (as the options bar makes it) passes through the brush and back into selection mode,
    // where the selection drawn before is lifted at once.
    select->selectShapeMode(Rectangle);
    quick->useSelectionMode();
    EXPECT_EQ(tools->currentToolId(), TpToolId::kQuickTransform);
    EXPECT_FALSE(quick->layerModeRequested());
    EXPECT_EQ(select->shapeMode(), Rectangle);
    EXPECT_TRUE(transform->isSelectionLifted());

    // Select all goes back to layer mode, as the entire-layer choice does.
    select->requestSelectAll();
    EXPECT_TRUE(quick->layerModeRequested());
    EXPECT_EQ(quick->delegateMode(), 1);
    EXPECT_TRUE(transform->isTransformActive());
    EXPECT_FALSE(transform->isSelectionLifted());

    // Ending a layer-mode transform leaves the tool.
    transform->finishOperation(true);
    EXPECT_EQ(tools->currentToolId(), TpToolId::kBrush);
    EXPECT_FALSE(select->isTransformMode());
}

TEST_F(QuickTransformTest, ClearThrowsTheLiftedPixelsAwayAsOneStep) {
    const std::vector<uint32_t> original = layerPixels();
    drawRect(34, 24, 44, 32);
    const ilTile box = MaskImageManager::instance()->getMask()->bounds();
    tools->setCurrentTool(TpToolId::kQuickTransform);
    ASSERT_TRUE(transform->isSelectionLifted());
    quick->clear();
    EXPECT_EQ(pm.GetLayerCount(kCurrent, true), 2);
    EXPECT_EQ(layerPixels(), clearedBox(original, box));
    EXPECT_FALSE(MaskImageManager::instance()->hasSelection());
    tools->setCurrentTool(TpToolId::kBrush);
    ASSERT_TRUE(undo());
    EXPECT_EQ(layerPixels(), original);
    EXPECT_TRUE(MaskImageManager::instance()->hasSelection());
}

TEST_F(QuickTransformTest, UndoingBackToTheStartLeavesTheTool) {
    drawRect(34, 24, 44, 32);
    select->deselect();
    tools->setCurrentTool(TpToolId::kQuickTransform);
    ASSERT_EQ(quick->delegateMode(), 0);
    ASSERT_TRUE(undo());  // nothing recorded since the activation
    quick->onUndo();
    EXPECT_EQ(tools->currentToolId(), TpToolId::kBrush);
}

TEST_F(QuickTransformTest, WithTwoLayersChosenNoDelegateStarts) {
    pane.selected = {pm.GetLayerHandle(1, kCurrent, true), pm.GetLayerHandle(2, kCurrent, true)};
    tools->setCurrentTool(TpToolId::kQuickTransform);
    EXPECT_EQ(viewServices.cursor, 33);
    EXPECT_FALSE(transform->isTransformActive());
    EXPECT_EQ(select->action(), nullptr);
}

}  // namespace
