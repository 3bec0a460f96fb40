// The crop tool over a real layer stack: rectangles drawn, typed, nudged, beyond the canvas and of zero
// size, each committed (the canvas takes the rectangle) or cancelled (nothing changes); the engine's
// floored bounding box; undo of one edit inside a crop; the proportional size boxes; the rubber band
// drawn onto the canvas's view edges.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Canvas/Input/PenEvent.h"
#include "Commands/Undo/Undo.h"
#include "Commands/tests/ConcreteActionSupport.h"
#include "Commands/tests/DocumentTestSupport.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/PntUndoDatabase.h"
#include "Tools/Crop/CropTool.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Transform/tests/FakeTransformView.h"

namespace {

constexpr int32_t kCurrent = PaintManager::kCurrent;

std::vector<TpPindleToolManager::ToolEntry> tableWithCrop() {
    std::vector<TpPindleToolManager::ToolEntry> table = TpPindleToolManager::toolTable();
    for (auto& entry : table) {
        if (entry.id == TpToolId::kCropNew) {
            entry.make = [](TpPindleToolManager& m) -> omTool* { return new TpRectCropNewImpl(&m); };
        }
    }
    return table;
}

// The document of the command tests (a 64 x 48 canvas whose display bitmap the crop replaces, its undo
// joined to the current undo manager) with the crop tool current.
class CropToolTest : public doctest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        tools = std::make_unique<TpPindleToolManager>(tableWithCrop());
        tool = static_cast<TpRectCropNewImpl*>(tools->getTool(TpToolId::kCropNew));
        tools->setCurrentTool(TpToolId::kCropNew);
    }
    void TearDown() override {
        tools.reset();
        DocumentTest::TearDown();
    }
    // A drag in canvas coordinates, through the tool's action.
    void band(float x0, float y0, float x1, float y1) {
        view(x0, y0);
        view(x1, y1);
        tool->cropPress(x0, y0);
        tool->cropDrag((x0 + x1) / 2, (y0 + y1) / 2);
        tool->cropDrag(x1, y1);
        tool->cropRelease(x1, y1);
    }
    void view(float& x, float& y) { pm.CanvasToView(x, y, kCurrent); }
    ilTile canvas() {
        ilTile t{0, 0, 0, 0, 0, 1};
        pm.GetCanvasRect(t.x, t.y, t.nx, t.ny, kCurrent);
        return t;
    }

    FakeTransformView fakeView;
    FakeTimers timers;
    std::unique_ptr<TpPindleToolManager> tools;
    TpRectCropNewImpl* tool = nullptr;
};

struct CropCase {
    const char* what;
    float x0, y0, x1, y1;
    int32_t typedWidth;  // 0: none
    int32_t nudgeRight, nudgeUp;
    ilTile rect;
};

TEST_F(CropToolTest, RectanglesCommittedAndCancelled) {
    const std::vector<CropCase> cases = {
        {"drawn", 5, 6, 45, 36, 0, 0, 0, {5, 6, 0, 40, 30, 1}},
        {"drawn backwards", 45, 36, 5, 6, 0, 0, 0, {5, 6, 0, 40, 30, 1}},
        {"beyond the canvas", -20, -20, 80, 30, 0, 0, 0, {0, 0, 0, 64, 30, 1}},
        {"zero size", 10, 10, 12, 11, 0, 0, 0, {10, 10, 0, 0, 0, 1}},
        {"typed", 10, 10, 30, 30, 40, 0, 0, {0, 0, 0, 40, 40, 1}},
        {"nudged", 5, 6, 45, 36, 0, 2, 1, {7, 7, 0, 40, 30, 1}},
    };
    for (const bool commit : {false, true}) {
        for (const CropCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (commit ? " committed" : " cancelled"));
            const ilTile before = canvas();
            tools->setCurrentTool(TpToolId::kCropNew);
            ASSERT_TRUE(tool->isCropUnderway());
            band(c.x0, c.y0, c.x1, c.y1);
            if (c.typedWidth > 0) {
                tool->requestCropSize(c.typedWidth, 40);
            }
            for (int i = 0; i < c.nudgeRight; ++i) {
                EXPECT_TRUE(tool->keyPressed(9006));
            }
            for (int i = 0; i < c.nudgeUp; ++i) {
                EXPECT_TRUE(tool->keyPressed(9007));
            }
            if (c.nudgeRight + c.nudgeUp > 0) {
                EXPECT_TRUE(tool->keyReleased(9007));
            }
            const ilTile r = tool->cropRect();
            EXPECT_EQ(r.x, c.rect.x);
            EXPECT_EQ(r.y, c.rect.y);
            EXPECT_EQ(r.nx, c.rect.nx);
            EXPECT_EQ(r.ny, c.rect.ny);
            EXPECT_EQ(tool->hasPendingOperation(), !c.rect.isEmpty());
            if (commit) {
                tool->commitPending();
            } else {
                tool->cancelCrop();
            }
            timers.tick();  // the deferred finish
            EXPECT_EQ(tools->currentTool()->id(), TpToolId::kBrush);
            EXPECT_FALSE(tool->isCropUnderway());
            const ilTile after = canvas();
            if (commit && !c.rect.isEmpty()) {
                EXPECT_EQ(after.nx, c.rect.nx);
                EXPECT_EQ(after.ny, c.rect.ny);
                // Undo gives the whole canvas back.
                ASSERT_EQ(manager->numGroups(false), 1);
                EXPECT_STREQ(manager->groupAt(-1)->name(), "CropCommand");
                ASSERT_TRUE(undo());
                EXPECT_EQ(canvas().nx, before.nx);
                EXPECT_EQ(canvas().ny, before.ny);
                manager->clearAllGroups();
            } else {
                EXPECT_EQ(after.nx, before.nx);
                EXPECT_EQ(after.ny, before.ny);
            }
            EXPECT_EQ(manager->numGroups(false), 0);
        }
    }
}

TEST_F(CropToolTest, UndoInsideACropStepsBackOneEdit) {
    band(2, 2, 10, 10);
    band(45, 35, 60, 45);  // away from the first one's handles: a new rectangle
    EXPECT_EQ(tool->cropRect().x, 45);
    EXPECT_EQ(tool->cropRect().nx, 15);
    ASSERT_TRUE(manager->undoIt(nullptr));
    EXPECT_TRUE(tool->isCropUnderway());
    EXPECT_EQ(tool->cropRect().x, 2);
    EXPECT_EQ(tool->cropRect().nx, 8);
    // The size boxes follow the undone edit.
    EXPECT_EQ(tool->options().shownWidth(), 8);
    EXPECT_EQ(tool->options().shownHeight(), 8);
}

TEST_F(CropToolTest, SwitchingToolsCommitsAChangedCrop) {
    band(10, 10, 50, 30);
    tools->setCurrentTool(TpToolId::kBrush);
    EXPECT_EQ(canvas().nx, 40);
    EXPECT_EQ(canvas().ny, 20);
}

TEST_F(CropToolTest, ProportionalSizeKeepsTheAspect) {
    band(0, 0, 40, 30);
    tool->setProportional(true);
    tool->options().numberChanged(0, 20);
    EXPECT_EQ(tool->options().shownWidth(), 20);
    EXPECT_EQ(tool->options().shownHeight(), 15);
    EXPECT_EQ(tool->cropRect().nx, 20);
    EXPECT_EQ(tool->cropRect().ny, 15);
}

struct BandCase {
    const char* what;
    float pressX, pressY, dragX, dragY;  // view pixels
    float x0, y0, x1, y1;                // the band's drawn corners, view pixels
};

// At four times the zoom, shifted so that the canvas's view edges are x 10 and 266, y 6 and 198.
TEST_F(CropToolTest, RubberBandSnapsToTheCanvasViewEdges) {
    Transform2D zoom;
    zoom.scaleX = zoom.scaleY = 4.0f;
    zoom.translateX = -10.0f;
    zoom.translateY = -6.0f;
    zoom.updateCache();
    pm.SetViewTransform(zoom, kCurrent);
    const std::vector<BandCase> cases = {
        {"away from the edges", 50, 50, 100, 120, 50, 50, 100, 120},
        {"half a pixel inside the left and bottom", 10.5f, 6.5f, 100, 100, 10, 6, 100, 100},
        {"one pixel inside", 11, 7, 100, 100, 10, 6, 100, 100},
        {"a pixel and a half inside", 11.5f, 7.5f, 100, 100, 11.5f, 7.5f, 100, 100},
        {"near the right and top", 50, 50, 265.25f, 197.5f, 50, 50, 266, 198},
        {"one edge only", 50, 197.25f, 265, 100, 50, 198, 266, 100},
        {"beyond the canvas", 0, 0, 300, 300, 10, 6, 266, 198},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.what);
        tool->cropPress(c.pressX, c.pressY);
        tool->cropDrag(c.dragX, c.dragY);
        ASSERT_TRUE(tool->isDrawingNewRect());
        const std::vector<float> corners = tool->cropCorners(true);
        ASSERT_EQ(corners.size(), 8u);
        const float expected[8] = {c.x0, c.y0, c.x0, c.y1, c.x1, c.y1, c.x1, c.y0};
        for (int i = 0; i < 8; ++i) {
            EXPECT_FLOAT_EQ(corners[i], expected[i]) << "coordinate " << i;
        }
        tool->cropRelease(c.dragX, c.dragY);
        tool->cancelCrop();
        timers.tick();
        tools->setCurrentTool(TpToolId::kCropNew);
    }
    pm.SetViewTransform(Transform2D{}, kCurrent);
}

TEST(CropEngine, FractionalCornersFloorToTheBoundingBox) {
    TpCropEngine engine(nullptr);
    const float lt[2] = {10.7f, 80.9f}, lb[2] = {10.7f, 5.2f}, rb[2] = {110.2f, 5.2f}, rt[2] = {110.2f, 80.9f};
    engine.setCorners(lt, lb, rb, rt);
    const ilTile r = engine.cropRect();
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 5);
    EXPECT_EQ(r.nx, 100);
    EXPECT_EQ(r.ny, 75);
}

// A document's print without its layer handles and the names made from them, which a fresh document
// numbers anew.
doctest::DocumentPrint contents(doctest::DocumentPrint p) {
    for (doctest::LayerPrint& layer : p.layers) {
        layer.handle = 0;
        layer.name.clear();
    }
    return p;
}

// A crop drawn with the pen and typed to a size, committed, written to a recording file and read back,
// then played into a fresh document: the same canvas and the same layers, bit for bit.
TEST_F(CropToolTest, ARecordedCropReplaysIntoAFreshDocument) {
    FakeClock clock;
    FakePump pump{clock};
    setActionTimeSource(&clock);
    omActionRecorder& recorder = omActionRecorder::instance();
    recorder.setMessagePump(&pump);
    resetActionRecorder();
    tools->setCurrentTool(TpToolId::kBrush);
    const doctest::DocumentPrint original = contents(print());

    recorder.startRecording();
    tools->setCurrentTool(TpToolId::kCropNew);
    float x0 = 7.5f, y0 = 3, x1 = 50.25f, y1 = 33;
    view(x0, y0);
    view(x1, y1);
    tool->penDown(TpPenEvent(x0, y0, 1, 0, 90, 0, 0, 0, 1));
    tool->penMove(TpPenEvent((x0 + x1) / 2, (y0 + y1) / 2, 1, 0, 90, 0, 0, 0, 1));
    tool->penMove(TpPenEvent(x1, y1, 1, 0, 90, 0, 0, 0, 1));
    tool->penUp(TpPenEvent(x1, y1, 1, 0, 90, 0, 0, 0, 1));
    tool->requestCropSize(36, 24);
    tool->commitPending();
    timers.tick();
    ASSERT_EQ(tools->currentTool()->id(), TpToolId::kBrush);
    recorder.stopRecording();
    const ilTile liveCanvas = canvas();
    const doctest::DocumentPrint live = contents(print());
    ASSERT_EQ(liveCanvas.nx, 36);
    ASSERT_FALSE(live == original);
    acttest::TempDir folder;
    acttest::reloadRecording(folder);

    TearDown();
    host.bitmap = om::RefPtr<ilImage>(new ilKVMemoryImg(host.initialWidth, host.initialHeight, 1, 4, ilUChar, ilInterleaved));
    SetUp();
    tools->setCurrentTool(TpToolId::kBrush);
    ASSERT_TRUE(contents(print()) == original) << doctest::describe(print());
    EXPECT_EQ(acttest::play(), 0);
    timers.tick();
    EXPECT_TRUE(contents(print()) == live) << doctest::describe(print()) << "\n" << doctest::describe(live);
    EXPECT_TRUE(sameBox(canvas(), liveCanvas));

    resetActionRecorder();
    recorder.setMessagePump(nullptr);
    setActionTimeSource(nullptr);
}

}  // namespace
