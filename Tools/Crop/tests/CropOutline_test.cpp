// What the canvas view draws for the crop tool through the tool manager's answers, on the canvas window
// double with a real layer-stack view: the rubber band while a new rectangle is dragged out, then the
// canvas outside the rectangle shaded with the rectangle's frame.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Canvas/View/tests/ViewTestSupport.h"
#include "Tools/Crop/CropTool.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Transform/tests/FakeTransformView.h"

namespace {

std::vector<TpPindleToolManager::ToolEntry> cropTable() {
    std::vector<TpPindleToolManager::ToolEntry> table = TpPindleToolManager::toolTable();
    for (auto& entry : table) {
        if (entry.id == TpToolId::kCropNew) {
            entry.make = [](TpPindleToolManager& m) -> omTool* { return new TpRectCropNewImpl(&m); };
        }
    }
    return table;
}

class CropOutlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.setView(1, 0, 0, 0, 0, 0);
        PaintManager::Instance().GetCurrentLayerStack()->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2,
                                                                  false, 0, 0, false, 0, true);
        tools = std::make_unique<TpPindleToolManager>(cropTable());
        tool = static_cast<TpRectCropNewImpl*>(tools->getTool(TpToolId::kCropNew));
        tools->setCurrentTool(TpToolId::kCropNew);
    }
    void TearDown() override {
        tool->cancelCrop();
        timers.tick();
        tools.reset();
    }

    ViewFixture f{160, 120, 300, 200};
    FakeTransformView fakeView;
    FakeTimers timers;
    std::unique_ptr<TpPindleToolManager> tools;
    TpRectCropNewImpl* tool = nullptr;
};

TEST_F(CropOutlineTest, RubberBandThenShadedRectangleWithItsFrame) {
    TpLayerStackViewTools& answers = layerStackViewTools();
    ASSERT_EQ(answers.activeToolId(), TpToolId::kCropNew);
    ilTile rect{0, 0, 0, 0, 0, 1};
    bool dragging = true;
    EXPECT_FALSE(answers.cropRectangle(rect, dragging));
    const std::vector<uint8_t> before = f.drawFrame();

    // View pixels, y from the bottom; the canvas lies at the window's origin at zoom 1.
    tool->cropPress(20, 20);
    tool->cropDrag(80, 60);
    tool->cropDrag(140, 100);
    ASSERT_TRUE(answers.cropRectangle(rect, dragging));
    EXPECT_TRUE(dragging);
    // The rubber band's corners, counted from the top of the 200-pixel client area.
    const std::vector<float> band = answers.toolOutlineTopDown();
    ASSERT_EQ(band.size(), 8u);
    EXPECT_EQ(band, (std::vector<float>{20, 180, 20, 100, 140, 100, 140, 180}));
    const std::vector<uint8_t> banded = f.drawFrame();
    EXPECT_GT(f.changedPixels(before, banded, ilTile{19, 30, 0, 3, 40, 1}), 20);  // its left edge
    EXPECT_EQ(f.changedPixels(before, banded, ilTile{150, 105, 0, 8, 8, 1}), 0);  // nothing shaded yet

    tool->cropRelease(140, 100);
    ASSERT_TRUE(answers.cropRectangle(rect, dragging));
    EXPECT_FALSE(dragging);
    EXPECT_EQ(rect.x, 20);
    EXPECT_EQ(rect.y, 20);
    EXPECT_EQ(rect.nx, 120);
    EXPECT_EQ(rect.ny, 80);
    EXPECT_EQ(answers.cropOutline(), (std::vector<float>{20, 20, 20, 100, 140, 100, 140, 20}));
    const std::vector<uint8_t> cropped = f.drawFrame();
    // The canvas outside the rectangle is darker; inside, away from the handles, it is untouched.
    const size_t outside = (size_t(110) * 300 + 150) * 4;
    for (int k = 0; k < 3; ++k) {
        EXPECT_LT(cropped[outside + size_t(k)], before[outside + size_t(k)]) << "channel " << k;
    }
    EXPECT_EQ(f.changedPixels(before, cropped, ilTile{45, 35, 0, 20, 10, 1}), 0);

    // Cancelled, nothing is drawn over the canvas any more.
    tool->cancelCrop();
    timers.tick();
    EXPECT_FALSE(answers.cropRectangle(rect, dragging));
    EXPECT_EQ(f.changedPixels(before, f.drawFrame(), ilTile{0, 0, 0, 160, 120, 1}), 0);
}

}  // namespace
