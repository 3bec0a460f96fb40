// What the canvas view draws for the selection tool through the tool manager's answers: a rectangle
// dragged on the canvas window double shows its outline in the frame while the pen is down, also when
// the quick transform tool drives the selection; the temporary tool, when there is one, is the tool
// the view asks about.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Canvas/View/tests/ViewTestSupport.h"
#include "Image/Masks/MaskImage.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolViewServices.h"
#include "Tools/Framework/tests/FakeOptionsPanel.h"
#include "Tools/Selection/QuickTransformTool.h"
#include "Tools/Selection/SelectNew.h"
#include "Tools/Selection/tests/SelectionToolTable.h"
#include "Tools/Transform/TransformLayerTool.h"

namespace {

class QuietViewServices : public TpToolViewServices {
public:
    void redrawCanvas() override {}
    void setModeIndicator(const omString::IString&) override {}
    void setCursorId(int32_t) override {}
};

class SelectionOutlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        MaskImageManager::instance()->getMask()->clear();
        TpToolViewServices::install(&viewServices);
        f.setView(1, 0, 0, 0, 0, 0);
        // One painting layer: the selection tool draws only over an editable layer.
        PaintManager::Instance().GetCurrentLayerStack()->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2,
                                                                  false, 0, 0, false, 0, true);
    }
    void TearDown() override {
        tools.reset();
        TpToolViewServices::install(nullptr);
        MaskImageManager::instance()->getMask()->clear();
    }

    ViewFixture f{160, 120, 300, 200};
    QuietViewServices viewServices;
    FakeOptionsPanel panel;
    std::unique_ptr<TpPindleToolManager> tools = std::make_unique<TpPindleToolManager>(selectionToolTable());
};

TEST_F(SelectionOutlineTest, ARectangleBeingDraggedIsOutlinedInTheFrame) {
    struct Case {
        const char* name;
        int32_t tool;
    };
    for (const Case c : {Case{"select", TpToolId::kSelectNew}, Case{"quick transform", TpToolId::kQuickTransform}}) {
        SCOPED_TRACE(c.name);
        tools->setCurrentTool(c.tool);
        auto* select = static_cast<TpSelectNew*>(tools->getTool(TpToolId::kSelectNew));
        select->setShapeMode(Rectangle);
        TpLayerStackViewTools& answers = layerStackViewTools();
        ASSERT_EQ(answers.activeToolId(), c.tool);
        const std::vector<uint8_t> before = f.drawFrame();

        f.controller->penDown(penAt(40, 30));
        f.controller->penMove(penAt(70, 50));
        f.controller->penMove(penAt(100, 80));
        ASSERT_TRUE(answers.outlineInProgress(TpToolId::kSelectNew));
        // Corners counted from the top of the 200-pixel client area.
        std::vector<float> outline = answers.toolOutlineTopDown();
        ASSERT_GE(outline.size(), 8u);
        float x0 = outline[0], x1 = outline[0], y0 = outline[1], y1 = outline[1];
        for (size_t i = 0; i < outline.size(); i += 2) {
            x0 = std::min(x0, outline[i]), x1 = std::max(x1, outline[i]);
            y0 = std::min(y0, outline[i + 1]), y1 = std::max(y1, outline[i + 1]);
        }
        EXPECT_NEAR(x0, 40, 1);
        EXPECT_NEAR(x1, 100, 1);
        EXPECT_NEAR(y0, 200 - 80, 1);
        EXPECT_NEAR(y1, 200 - 30, 1);

        const std::vector<uint8_t> during = f.drawFrame();
        // The left edge (view x 40, y 30 to 80) is drawn; the inside of the rectangle is untouched.
        EXPECT_GT(f.changedPixels(before, during, ilTile{38, 32, 0, 5, 46, 1}), 20);
        EXPECT_EQ(f.changedPixels(before, during, ilTile{50, 40, 0, 40, 30, 1}), 0);

        f.controller->penUp(penAt(100, 80));
        EXPECT_FALSE(answers.outlineInProgress(TpToolId::kSelectNew));
        select->deselect();
    }
}

TEST_F(SelectionOutlineTest, TheTemporaryToolIsTheActiveOne) {
    TpLayerStackViewTools& answers = layerStackViewTools();
    tools->setCurrentTool(TpToolId::kSelectNew);
    EXPECT_EQ(answers.activeToolId(), TpToolId::kSelectNew);
    tools->beginTemporaryTool(TpToolId::kPanZoom);
    EXPECT_EQ(answers.activeToolId(), TpToolId::kPanZoom);
    tools->endTemporaryTool();
    EXPECT_EQ(answers.activeToolId(), TpToolId::kSelectNew);
    EXPECT_TRUE(answers.isToolRegistered(TpToolId::kSelectNew));
    EXPECT_FALSE(answers.isToolRegistered(30));
    // Without a manager the view falls back to answers that draw nothing.
    tools.reset();
    EXPECT_EQ(layerStackViewTools().activeToolId(), 0);
}

}  // namespace
