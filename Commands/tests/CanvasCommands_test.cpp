// The canvas steps over the real paint manager: the canvas rectangle, origin, view transform, resolution
// and every layer's pixels equal the states before and after each step through undo and redo.

#include "Commands/Document/CanvasCommands.h"
#include "Commands/Document/DocumentCommands.h"

#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "DocumentTestSupport.h"
#include "Layers/Text/LayerTextObj.h"

namespace {

using doctest::DocumentPrint;
using doctest::DocumentTest;

ilTile rect(int32_t x, int32_t y, int32_t w, int32_t h) { return ilTile{x, y, 0, w, h, 1}; }

class CanvasTest : public DocumentTest {
protected:
    ilTile canvas() const {
        ilTile r = rect(0, 0, 0, 0);
        pm.GetCanvasRect(r.x, r.y, r.nx, r.ny, -2);
        return r;
    }
    // Undo gives the state before, redo the state after, twice over.
    void expectWalks(const DocumentPrint& before, const DocumentPrint& after) {
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(undo());
            EXPECT_EQ(doctest::describe(print()), doctest::describe(before)) << "undo " << i;
            ASSERT_TRUE(redo());
            EXPECT_EQ(doctest::describe(print()), doctest::describe(after)) << "redo " << i;
        }
    }
};

TEST_F(CanvasTest, CropKeepsOnlyWhatLiesInsideTheOldCanvas) {
    const DocumentPrint before = print();
    ASSERT_TRUE(TpCropCommand::performCommand(canvas(), rect(-10, 8, 50, 60), false));
    EXPECT_TRUE(sameBox(canvas(), rect(0, 8, 40, 40)));
    const DocumentPrint after = print();
    // The upper layer's box (30, 20, 24, 20) keeps only its part left of the new right edge.
    EXPECT_TRUE(sameBox(after.layers[1].box, rect(30, 20, 10, 20)));
    EXPECT_EQ(manager->numGroups(true), 1);
    EXPECT_STREQ(manager->groupAt(-1)->name(), "CropCommand");
    EXPECT_EQ(currentUndoGroup(), nullptr);
    EXPECT_EQ(pane.blocks, 0);
    expectWalks(before, after);
}

TEST_F(CanvasTest, GrowKeepsTheWholeNewRectangleAndCutsTheLayersToTheOldCanvasFirst) {
    paint(0xFF00FF00u, 56, 40, 20, 20);  // reaches past the right and bottom edges
    manager->clearAllGroups();
    const Transform2D viewBefore = *pm.GetViewTransform(-2);
    const DocumentPrint before = print();
    ASSERT_TRUE(TpGrowCanvasCommand::performCommand(canvas(), rect(-16, -8, 96, 64)));
    EXPECT_TRUE(sameBox(canvas(), rect(-16, -8, 96, 64)));
    const DocumentPrint after = print();
    // Nothing that lay outside the old canvas is uncovered.
    EXPECT_LE(after.layers[1].box.x + after.layers[1].box.nx, 64);
    EXPECT_LE(after.layers[1].box.y + after.layers[1].box.ny, 48);
    ASSERT_TRUE(undo());
    EXPECT_TRUE(print() == before);
    EXPECT_EQ(pm.GetViewTransform(-2)->translateX, viewBefore.translateX);
    EXPECT_EQ(pm.GetViewTransform(-2)->translateY, viewBefore.translateY);
    ASSERT_TRUE(redo());
    EXPECT_TRUE(print() == after);
}

TEST_F(CanvasTest, ImageSizeOfTheResolutionAloneIsAStepOfOneCommand) {
    document.setResolution(72, 0);
    ASSERT_TRUE(TpScaleCanvasCommand::performCommand(canvas(), 72, 0, canvas(), 300, 1));
    EXPECT_EQ(document.resolution(), 300);
    EXPECT_EQ(document.resolutionUnit(), 1);
    ASSERT_EQ(manager->numGroups(false), 1);
    EXPECT_EQ(manager->groupAt(-1)->numCommands(), 1);
    ASSERT_TRUE(undo());
    EXPECT_EQ(document.resolution(), 72);
    EXPECT_EQ(document.resolutionUnit(), 0);
}

TEST_F(CanvasTest, ImageSizeScalesEveryLayerAboutTheCentre) {
    const DocumentPrint before = print();
    ASSERT_TRUE(TpScaleCanvasCommand::performCommand(canvas(), 72, 0, rect(-32, -24, 128, 96), 72, 0));
    EXPECT_EQ(canvas().nx, 128);
    EXPECT_EQ(canvas().ny, 96);
    const DocumentPrint after = print();
    // Each layer keeps its place relative to the canvas centre (32, 24): x -> 32 + 2 (x - 32).
    for (size_t i = 0; i < 2; ++i) {
        const ilTile& was = before.layers[i].box;
        const ilTile& now = after.layers[i].box;
        EXPECT_EQ(now.nx, 2 * was.nx) << i;
        EXPECT_EQ(now.ny, 2 * was.ny) << i;
        EXPECT_EQ(now.x, 32 + 2 * (was.x - 32)) << i;
        EXPECT_EQ(now.y, 24 + 2 * (was.y - 24)) << i;
    }
    EXPECT_FALSE(view.blocked);
    // Redraws are blocked around the walk: the first and last commands of the step are the blocks.
    omUndo::Group* group = manager->groupAt(-1);
    EXPECT_NE(dynamic_cast<TpBlockRedrawCommand*>(group->commandAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<TpBlockRedrawCommand*>(group->commandAt(-1)), nullptr);
    expectWalks(before, after);
    EXPECT_FALSE(view.blocked);
}

TEST_F(CanvasTest, ImageSizeNeedsTheView) {
    TpPindleViewControllerServices::install(nullptr);
    EXPECT_FALSE(TpScaleCanvasCommand::performCommand(canvas(), 72, 0, canvas(), 300, 0));
    EXPECT_EQ(manager->numGroups(false), 0);
}

TEST_F(CanvasTest, RotateTurnsTheCanvasAndUndoGivesItsSizeBack) {
    for (bool clockwise : {true, false}) {
        SCOPED_TRACE(clockwise);
        manager->clearAllGroups();
        const DocumentPrint before = print();
        const ilTile was = canvas();
        ASSERT_TRUE(TpRotateCommand::performCommand(clockwise));
        EXPECT_EQ(canvas().nx, was.ny);
        EXPECT_EQ(canvas().ny, was.nx);
        const DocumentPrint after = print();
        EXPECT_EQ(after.layers[0].box.nx, before.layers[0].box.ny);
        expectWalks(before, after);
        ASSERT_TRUE(undo());
        EXPECT_TRUE(sameBox(canvas(), was));
    }
}

class SymmetryTools : public TpPindleToolManagerServices {
public:
    bool isActive(int32_t toolId) override { return toolId == 13; }
    void refreshSymmetryHandles() override { ++symmetryRefreshes; }
    void notifyCanvasChanged() override { ++canvasChanges; }
    int symmetryRefreshes = 0, canvasChanges = 0;
};

TEST_F(CanvasTest, RotateUndoTellsTheViewAndTheSymmetryToolOfTheOldSize) {
    SymmetryTools tools;
    TpPindleToolManagerServices::install(&tools);
    ASSERT_TRUE(TpRotateCommand::performCommand(true));
    const int refreshes = tools.symmetryRefreshes, changes = view.canvasChanges;
    ASSERT_TRUE(undo());
    EXPECT_GT(tools.symmetryRefreshes, refreshes);
    EXPECT_GT(view.canvasChanges, changes);
    EXPECT_GT(tools.canvasChanges, 0);
    int32_t w = 0, h = 0;
    platformHooks.imageSize(host.bitmap.get(), w, h);
    EXPECT_EQ(w, 64);  // the view's display bitmap has the old size again
    EXPECT_EQ(h, 48);
    TpPindleToolManagerServices::install(nullptr);
}

TEST_F(CanvasTest, FlipOfTheCanvasAndOfOneLayer) {
    for (bool layerOnly : {false, true}) {
        for (bool vertical : {false, true}) {
            SCOPED_TRACE(testing::Message() << "layer only " << layerOnly << " vertical " << vertical);
            manager->clearAllGroups();
            const DocumentPrint before = print();
            ASSERT_TRUE(FlipCommand::performCommand(vertical, layerOnly));
            const DocumentPrint after = print();
            EXPECT_FALSE(after.layers[1] == before.layers[1]);
            EXPECT_EQ(after.layers[0] == before.layers[0], layerOnly);
            expectWalks(before, after);
            ASSERT_TRUE(undo());
        }
    }
}

TEST_F(CanvasTest, PivotFlipPassesOverTextLayers) {
    const float at[2] = {8, 8};
    const char* texts[] = {"label"};
    om::RefPtr<LayerTextObj> text(new LayerTextObj(texts, nullptr, 1, 1, 1, 0, at));
    const int64_t textHandle = pm.AddTextLayer(text.get(), 8, 8);
    ASSERT_GE(textHandle, 0);
    addLayer(0xFF808080u, 2, 30, 10, 6);
    manager->clearAllGroups();
    ASSERT_EQ(pm.GetLayerCount(-2, true), 4);
    for (int32_t i = 1; i <= 4; ++i) {
        pane.selected.push_back(pm.GetLayerHandle(i, -2, true));
    }
    const DocumentPrint before = print();
    ASSERT_TRUE(TpFlipPivotCommand::performCommand(true));
    const DocumentPrint after = print();
    const int32_t textIndex = pm.GetLayerIndex(textHandle, -2, 0, true);
    for (int32_t i = 1; i <= 4; ++i) {
        EXPECT_EQ(after.layers[i - 1] == before.layers[i - 1], i == textIndex) << "layer " << i;
    }
    expectWalks(before, after);
}

TEST_F(CanvasTest, SizesTheManagerRefusesAreCutTo10000) {
    TpCropCommand crop(nullptr, nullptr, canvas(), rect(0, 0, 40000, 20), true);
    EXPECT_EQ(crop.newRect().nx, 10000);
    EXPECT_EQ(crop.newRect().ny, 20);
    TpCropCommand inside(nullptr, nullptr, canvas(), rect(-5, -5, 20, 20), false);
    EXPECT_TRUE(sameBox(inside.newRect(), rect(0, 0, 15, 15)));
}

TEST_F(CanvasTest, WithoutAManagerNoCanvasStep) {
    omUndo::setCurrentManager(nullptr);
    const DocumentPrint before = print();
    EXPECT_FALSE(TpCropCommand::performCommand(canvas(), rect(0, 0, 10, 10), false));
    EXPECT_FALSE(TpGrowCanvasCommand::performCommand(canvas(), rect(0, 0, 100, 100)));
    EXPECT_FALSE(TpRotateCommand::performCommand(true));
    EXPECT_FALSE(FlipCommand::performCommand(true, false));
    EXPECT_TRUE(print() == before);
    manager = omUndo::createManager();
    omUndo::setCurrentManager(manager);
}

}  // namespace
