// The layer transform tool over a real layer stack: drags on its puck move, rotate and scale the layer
// through proxy previews, each drag one step of the "LayerTransform" group; leaving the tool applies the
// transform to the pixels once with one paint-undo record that restores them exactly. Also the scale
// limits, the rotation read-out and a paste floating above the layer, committed both ways and cancelled.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Canvas/Input/PenEvent.h"
#include "Canvas/Render/LayerStackView.h"
#include "Commands/Undo/Undo.h"
#include "Commands/tests/ConcreteActionSupport.h"
#include "Engine/PaintManager/tests/PaintManagerTestHost.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Text/LayerTextObj.h"
#include "PaintManager/PntUndoDatabase.h"
#include "PaintManager/Undo/PntUndoOper.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Transform/TransformLayerTool.h"
#include "Tools/Transform/TransformMath.h"
#include "Tools/Transform/tests/FakeTransformView.h"

namespace {

constexpr uint8_t kGreen[4] = {0, 255, 0, 255};
constexpr int32_t kCurrent = PaintManager::kCurrent;

std::vector<TpPindleToolManager::ToolEntry> tableWithTransform() {
    std::vector<TpPindleToolManager::ToolEntry> table = TpPindleToolManager::toolTable();
    for (auto& entry : table) {
        if (entry.id == TpToolId::kTransformLayer) {
            entry.make = [](TpPindleToolManager& m) -> omTool* { return new TpTransformLayerToolImpl(&m); };
        }
    }
    return table;
}

TpPenEvent pen(float x, float y) { return TpPenEvent(x, y, 1.0f, 0.0f, 90.0f, 0.0f, 0, 0, 1.0f); }

// The opaque pixels of the current layer in canvas coordinates: their count and centroid.
struct Coverage {
    int count = 0;
    double x = 0, y = 0;
};
Coverage coverageOfCurrentLayer() {
    PaintManager& pm = PaintManager::Instance();
    const int32_t index = pm.GetCurrentLayerIndex(PaintManager::kCurrent);
    const ilTile local = pm.GetLayerBounds(index, PaintManager::kCurrent, true, false, false);
    const ilTile canvas = pm.GetLayerBounds(index, PaintManager::kCurrent, true, true, false);
    int32_t lx, ly;
    ilImage* image = pm.GetLayerImage(pm.GetLayerHandle(index, PaintManager::kCurrent, true), lx, ly,
                                      PaintManager::kCurrent);
    Coverage c;
    if (image == nullptr || local.isEmpty()) {
        return c;
    }
    std::vector<uint8_t> pixels(size_t(local.nx) * size_t(local.ny) * 4);
    image->getTile(local.x, local.y, 0, local.nx, local.ny, 1, pixels.data(), local.x, local.y, 0, local.nx, local.ny,
                   1, nullptr);
    for (int32_t y = 0; y < local.ny; ++y) {
        for (int32_t x = 0; x < local.nx; ++x) {
            if (pixels[(size_t(y) * size_t(local.nx) + size_t(x)) * 4 + 3] >= 128) {
                ++c.count;
                c.x += canvas.x + x + 0.5;
                c.y += canvas.y + y + 0.5;
            }
        }
    }
    if (c.count > 0) {
        c.x /= c.count, c.y /= c.count;
    }
    return c;
}

std::vector<uint8_t> pixelsOf(ilImage* image, const ilTile& box) {
    std::vector<uint8_t> out(size_t(box.nx) * size_t(box.ny) * 4);
    image->getTile(box.x, box.y, 0, box.nx, box.ny, 1, out.data(), box.x, box.y, 0, box.nx, box.ny, 1, nullptr);
    return out;
}

class TransformLayerToolTest : public testing::Test {
protected:
    void SetUp() override {
        omUndo::setCurrentManager(omUndo::createManager());
        if (GetPntUndoDatabase() == nullptr) {
            InstallPntUndoList(nullptr);
        }
        pm.ClearUndo();
        pm.SetUndoSuspended(false);
        slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        LayerStack& stack = *pm.GetLayerStack(slot);
        const uint8_t zero[4] = {0, 0, 0, 0};
        om::RefPtr<ilSmartImage> image(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
        image->fillTile(60, 40, 0, 20, 10, 1, kGreen, nullptr, nullptr);
        stack.AddLayer(image.get(), nullptr, false, false, false, false, 0, stack.LayerCount(false), false, 0, 0,
                       false, 0, false);
        manager = std::make_unique<TpPindleToolManager>(tableWithTransform());
        tool = static_cast<TpTransformLayerToolImpl*>(manager->getTool(TpToolId::kTransformLayer));
    }
    void TearDown() override {
        manager.reset();
        omUndo::setCurrentManager(nullptr);
        pm.ClearUndo();
    }

    ilImage* layerImage(int32_t& x, int32_t& y) {
        const int32_t index = pm.GetCurrentLayerIndex(kCurrent);
        return pm.GetLayerImage(pm.GetLayerHandle(index, kCurrent, true), x, y, kCurrent);
    }
    // View position of a canvas point.
    TpPenEvent at(float x, float y) {
        pm.CanvasToView(x, y, kCurrent);
        return pen(x, y);
    }
    // Puts the puck so that the pen at the canvas point lies on the part at (dx, dy) from its centre.
    void hoverOnPart(float x, float y, int32_t dx, int32_t dy) {
        tool->puck()->disengage();
        tool->puck()->setOffset(-dx, -dy);
        manager->penHoverCallbacks.emitArgs<const TpPenEvent&>(at(x, y));
    }
    void drag(float x0, float y0, float x1, float y1) {
        tool->penDown(at(x0, y0));
        tool->penMove(at(x1, y1));
        tool->penUp(at(x1, y1));
    }
    void start() { manager->omToolManager::setCurrentTool(TpToolId::kTransformLayer); }

    PaintManagerTestHost host;
    FakeTransformView view;
    PaintManager& pm = PaintManager::Instance();
    int32_t slot = -1;
    std::unique_ptr<TpPindleToolManager> manager;
    TpTransformLayerToolImpl* tool = nullptr;
};

TEST_F(TransformLayerToolTest, MoveDragsAreStepsAndLeavingAppliesThemOnceWithOneUndo) {
    int32_t lx, ly;
    const ilTile box{40, 20, 0, 80, 60, 1};
    const std::vector<uint8_t> before = pixelsOf(layerImage(lx, ly), box);
    start();
    ASSERT_TRUE(tool->isTransformActive());
    hoverOnPart(70, 45, 50, 0);  // the outside moves
    EXPECT_EQ(tool->puck()->part(), 3);
    drag(70, 45, 80, 50);
    EXPECT_TRUE(pm.IsInProxyMode(kCurrent));
    hoverOnPart(80, 50, 50, 0);
    drag(80, 50, 82, 47);
    float tx, ty;
    tool->accumulatedTranslation(tx, ty);
    EXPECT_FLOAT_EQ(tx, 12);
    EXPECT_FLOAT_EQ(ty, 2);

    // Undo inside the transform steps back one drag.
    omUndo::Manager* undo = omUndo::currentManager();
    ASSERT_EQ(undo->numGroups(false), 1);
    ASSERT_TRUE(undo->undoIt(nullptr));
    tool->accumulatedTranslation(tx, ty);
    EXPECT_FLOAT_EQ(tx, 10);
    EXPECT_FLOAT_EQ(ty, 5);

    const size_t records = GetPntUndoDatabase()->GetEntries().size();
    tool->finishOperation(true);
    EXPECT_FALSE(pm.IsInProxyMode(kCurrent));
    EXPECT_EQ(undo->numGroups(false), 0);  // the steps were only for the transform
    ASSERT_EQ(GetPntUndoDatabase()->GetEntries().size(), records + 1);
    PntUndoOper* record = GetPntUndoDatabase()->GetEntries().back().get();
    EXPECT_EQ(record->GetName().compare(omString::IString(u"KvdLayerTrans")), 0);

    const Coverage moved = coverageOfCurrentLayer();
    EXPECT_EQ(moved.count, 200);
    EXPECT_DOUBLE_EQ(moved.x, 80);
    EXPECT_DOUBLE_EQ(moved.y, 50);

    bool refresh = false;
    record->Undo(&refresh);
    EXPECT_EQ(pixelsOf(layerImage(lx, ly), box), before);
    record->Redo(&refresh);
    EXPECT_DOUBLE_EQ(coverageOfCurrentLayer().x, 80);
}

// Two moves of the layer recorded through the pen with the puck held off-centre, written to a recording
// file and read back, then played into a fresh document: the same pixels, bit for bit.
TEST_F(TransformLayerToolTest, ARecordedTransformReplaysIntoAFreshDocument) {
    FakeClock clock;
    FakePump pump{clock};
    setActionTimeSource(&clock);
    omActionRecorder& recorder = omActionRecorder::instance();
    recorder.setMessagePump(&pump);
    resetActionRecorder();
    // The puck's offset as the user left it: the next transform's action keeps it.
    start();
    tool->puck()->disengage();
    tool->puck()->setOffset(-50, 0);
    manager->setCurrentTool(TpToolId::kBrush);
    const ilTile box{30, 10, 0, 100, 80, 1};
    int32_t lx, ly;
    const std::vector<uint8_t> original = pixelsOf(layerImage(lx, ly), box);

    recorder.startRecording();
    start();
    manager->penHoverCallbacks.emitArgs<const TpPenEvent&>(at(70, 45));
    ASSERT_EQ(tool->puck()->part(), 3);
    drag(70, 45, 80.5f, 50);
    manager->penHoverCallbacks.emitArgs<const TpPenEvent&>(at(80.5f, 50));
    drag(80.5f, 50, 83, 46.75f);
    manager->setCurrentTool(TpToolId::kBrush);
    recorder.stopRecording();
    const std::vector<uint8_t> live = pixelsOf(layerImage(lx, ly), box);
    ASSERT_NE(live, original);
    acttest::TempDir folder;
    acttest::reloadRecording(folder);

    TearDown();
    SetUp();
    ASSERT_EQ(pixelsOf(layerImage(lx, ly), box), original);
    EXPECT_EQ(acttest::play(), 0);
    EXPECT_EQ(pixelsOf(layerImage(lx, ly), box), live);

    resetActionRecorder();
    recorder.setMessagePump(nullptr);
    setActionTimeSource(nullptr);
}

TEST_F(TransformLayerToolTest, RotationAndScaleFollowTheirAffineMap) {
    start();
    // The pivot is the layer's centre (70, 45). A quarter turn counter-clockwise.
    hoverOnPart(70, 15, 0, -30);  // below the centre: the rotate ring
    EXPECT_EQ(tool->puck()->part(), 2);
    drag(70, 15, 100, 45);
    EXPECT_NEAR(tool->baseRotation(), 90, 1e-3);
    EXPECT_EQ(view.hud, u"");  // hidden once the drag ended
    // A proportional scale: 1.005^(dx + dy) in view pixels.
    hoverOnPart(70, 45, 0, 0);
    EXPECT_EQ(tool->puck()->part(), 1);
    tool->penDown(at(70, 45));
    tool->penMove(at(70 + 40, 45 + 30));
    float fx, fy;
    tool->dragFactors(fx, fy);
    EXPECT_NEAR(fx, std::pow(1.005, 70), 1e-4);
    EXPECT_EQ(view.hud, u"Scale: 142%");
    tool->penUp(at(110, 75));

    const Affine2D m = tool->committedTransform();
    tool->finishOperation(true);
    const Coverage c = coverageOfCurrentLayer();
    float cx = 70, cy = 45;
    TpAffine::apply(m, cx, cy);
    EXPECT_NEAR(c.x, cx, 1.01);  // the resampled box lands on whole pixels
    EXPECT_NEAR(c.y, cy, 1.01);
    const double s = std::pow(1.005, 70);
    EXPECT_NEAR(c.count, 200 * s * s, 200 * s * s * 0.08);
    // The quarter turn makes the 20 x 10 box stand upright.
    const ilTile bounds = pm.GetLayerBounds(pm.GetCurrentLayerIndex(kCurrent), kCurrent, true, true, false);
    EXPECT_NEAR(bounds.ny, 20 * s, 2.5);
    EXPECT_NEAR(bounds.nx, 10 * s, 2.5);
}

TEST_F(TransformLayerToolTest, ATransformWithoutADragLeavesNoUndo) {
    const size_t records = GetPntUndoDatabase()->GetEntries().size();
    start();
    hoverOnPart(70, 45, 50, 0);
    tool->finishOperation(true);
    EXPECT_EQ(GetPntUndoDatabase()->GetEntries().size(), records);
    EXPECT_EQ(omUndo::currentManager()->numGroups(false), 0);
    EXPECT_FALSE(tool->isTransformActive());
}

TEST_F(TransformLayerToolTest, CancelPutsTheLayerBack) {
    start();
    hoverOnPart(70, 45, 50, 0);
    drag(70, 45, 90, 45);
    tool->finishOperation(false);
    EXPECT_DOUBLE_EQ(coverageOfCurrentLayer().x, 70);
    EXPECT_EQ(omUndo::currentManager()->numGroups(false), 0);
}

// A text layer is transformed through its text object: it stays a text layer, its placement follows the
// turned and scaled block, and the drags end as one undo step.
class TextLayerTransformTest : public TransformLayerToolTest {
protected:
    void SetUp() override {
        TransformLayerToolTest::SetUp();
        const char* texts[] = {"Hello"};
        const float position[2] = {100, 80};
        text = new LayerTextObj(texts, nullptr, 1, 1, 1, 0, position);
        text->SetSize(40, 20);
        handle = pm.AddTextLayer(text.get(), 0, 0);
        ASSERT_GE(handle, 0);
        pm.SetCurrentLayer(pm.GetLayerIndex(handle, kCurrent, -1, true), kCurrent, false, true, true);
    }
    const LayerTextObj* layerText() const { return pm.GetLayerTextObj(handle, kCurrent); }
    void expectPlacement(float x, float y, float degrees, float scale, float layerX, float layerY) {
        const int32_t index = pm.GetLayerIndex(handle, kCurrent, -1, true);
        ASSERT_TRUE(pm.IsTextLayer(index, kCurrent));
        const LayerTextObj* t = layerText();
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(t->positionX, x, 1e-3);
        EXPECT_NEAR(t->positionY, y, 1e-3);
        EXPECT_NEAR(t->rotation, degrees / 57.29577951308232, 1e-4);
        EXPECT_NEAR(t->scaleX, scale, 1e-4);
        EXPECT_NEAR(t->scaleY, scale, 1e-4);
        float lx, ly;
        pm.GetLayerPositionF(lx, ly, index, kCurrent);
        EXPECT_NEAR(lx, layerX, 1e-2);
        EXPECT_NEAR(ly, layerY, 1e-2);
    }
    // Move by (10, 5), a quarter turn, then scale by 1.005^70 about the text's position.
    void moveTurnAndScale() {
        hoverOnPart(100, 80, 50, 0);
        drag(100, 80, 110, 85);
        EXPECT_FALSE(pm.IsInProxyMode(kCurrent));
        expectPlacement(110, 85, 0, 1, 90, 75);
        hoverOnPart(110, 55, 0, -30);
        drag(110, 55, 140, 85);
        // The 40 x 20 block stands upright: the layer's corner moves to keep it centred.
        expectPlacement(110, 85, 90, 1, 100, 65);
        hoverOnPart(110, 85, 0, 0);
        drag(110, 85, 150, 115);
    }
    om::RefPtr<LayerTextObj> text;
    int64_t handle = -1;
    const float s = float(std::pow(1.005, 70));
};

TEST_F(TextLayerTransformTest, DragsChangeTheTextAndLeaveOneUndoStep) {
    const size_t records = GetPntUndoDatabase()->GetEntries().size();
    start();
    ASSERT_TRUE(tool->isTransformActive());
    EXPECT_TRUE(tool->hasPendingOperation());  // a text layer's transform is pending from the start
    moveTurnAndScale();
    expectPlacement(110, 85, 90, s, 110 - 10 * s, 85 - 20 * s);
    EXPECT_TRUE(tool->hasPendingOperation());

    // Undo inside the transform steps back one drag.
    omUndo::Manager* undo = omUndo::currentManager();
    ASSERT_TRUE(undo->undoIt(nullptr));
    expectPlacement(110, 85, 90, 1, 100, 65);
    ASSERT_TRUE(undo->doIt(nullptr));

    tool->finishOperation(true);
    expectPlacement(110, 85, 90, s, 110 - 10 * s, 85 - 20 * s);
    EXPECT_EQ(GetPntUndoDatabase()->GetEntries().size(), records);  // no pixels were transformed
    ASSERT_EQ(undo->numGroups(false), 1);
    EXPECT_EQ(undo->groupAt(-1)->numCommands(), 1);
    ASSERT_TRUE(undo->undoIt(nullptr));
    expectPlacement(100, 80, 0, 1, 80, 70);
    ASSERT_TRUE(undo->doIt(nullptr));
    expectPlacement(110, 85, 90, s, 110 - 10 * s, 85 - 20 * s);
}

TEST_F(TextLayerTransformTest, EndingWithEveryDragUndoneOrCancellingLeavesTheTextAsItWas) {
    omUndo::Manager* undo = omUndo::currentManager();
    for (const bool commit : {true, false}) {
        start();
        moveTurnAndScale();
        if (commit) {
            while (undo->canUndo()) {
                ASSERT_TRUE(undo->undoIt(nullptr));
            }
        }
        tool->finishOperation(commit);
        expectPlacement(100, 80, 0, 1, 80, 70);
        EXPECT_EQ(undo->numGroups(false), 0) << commit;
        EXPECT_FALSE(undo->canRedo()) << commit;
    }
}

TEST(TransformLayerMath, ScaleLimits) {
    struct Case {
        float dragX, dragY, width, height, committedX, committedY;
        int32_t mode;
        float outX, outY;
    };
    const std::vector<Case> cases = {
        {2, 2, 100, 100, 1, 1, 3, 2, 2},               // inside every limit
        {5, 5, 100, 100, 1, 1, 3, 4, 4},               // at most 4 times
        {0.05f, 0.05f, 100, 100, 1, 1, 3, 0.1f, 0.1f},  // at least a tenth
        {3, 3, 20000, 100, 1, 1, 3, 1.5f, 1.5f},       // 30000 pixels wide
        {3, 1, 20000, 100, 1, 1, 4, 1.5f, 1},          // one axis keeps the other
        {2, 2, 10000, 10000, 1, 1, 3, 1, 1},           // 100,000,000 pixels in all
        {2, 2, 100, 100, 2, 2, 3, 2, 2},               // totals count the committed scale
        {3, 3, 100, 100, 2, 2, 3, 2, 2},
    };
    for (const Case& c : cases) {
        float x = c.dragX, y = c.dragY;
        TpTransformLayerToolImpl::clampScale(x, y, c.width, c.height, c.committedX, c.committedY, c.mode);
        EXPECT_NEAR(x, c.outX, 1e-4) << c.dragX << " " << c.width;
        EXPECT_NEAR(y, c.outY, 1e-4) << c.dragY << " " << c.height;
    }
}

TEST(TransformLayerMath, RotationReadout) {
    const std::vector<std::pair<float, std::u16string>> cases = {
        {90, u"Rotation: -90\u00B0"}, {0, u"Rotation: 0\u00B0"}, {270, u"Rotation: 90\u00B0"},
        {180, u"Rotation: 180\u00B0"}, {359.6f, u"Rotation: 0\u00B0"},
    };
    for (const auto& [degrees, text] : cases) {
        const omString::IString r = TpTransformLayerToolImpl::rotationReadout(degrees);
        EXPECT_EQ(std::u16string(r.c_str(), size_t(r.length())), text) << degrees;
    }
}

TEST(TransformLayerMath, AffineDecompositionRoundTrips) {
    const Affine2D m = TpAffine::product(TpAffine::rotationAbout(10, 20, 30), TpAffine::scaleAbout(10, 20, 2, 0.5f));
    const TpAffine::Decomposition d = TpAffine::decompose(m);
    EXPECT_NEAR(d.rotation, 30, 1e-4);
    EXPECT_NEAR(d.scaleX, 2, 1e-5);
    EXPECT_NEAR(d.scaleY, 0.5, 1e-5);
    float x = 10, y = 20;
    TpAffine::apply(m, x, y);
    EXPECT_NEAR(x, 10, 1e-4);  // the pivot stays
    EXPECT_NEAR(y, 20, 1e-4);
}

}  // namespace

namespace {

bool g_importIntoNewLayer = false;

class PasteTest : public TransformLayerToolTest {
protected:
    void SetUp() override {
        TransformLayerToolTest::SetUp();
        pasteSources.importIntoNewLayer = [] { return g_importIntoNewLayer; };
        pasteSources.informUser = [](const omString::IString&) { ++informed(); };
        informed() = 0;
    }
    void TearDown() override {
        pasteSources = TpPasteSources{};
        TransformLayerToolTest::TearDown();
    }
    static int& informed() {
        static int count = 0;
        return count;
    }
    // A 30 x 20 red image pasted and floating after the paste timer fired.
    void paste() {
        const uint8_t zero[4] = {0, 0, 0, 0}, red[4] = {255, 0, 0, 255};
        om::RefPtr<ilSmartImage> image(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
        image->fillTile(0, 0, 0, 30, 20, 1, red, nullptr, nullptr);
        image->setSizeXY(30, 20);
        tool->pasteImage(image.get());
        ASSERT_TRUE(tool->isFloating());
        timers.tick();
        ASSERT_EQ(manager->currentTool(), tool);
        ASSERT_TRUE(tool->isTransformActive());
    }
    int32_t layerCount() { return pm.GetLayerCount(kCurrent, false); }

    FakeTimers timers;
};

TEST_F(PasteTest, IntoANewLayerStaysALayer) {
    g_importIntoNewLayer = true;
    paste();
    EXPECT_EQ(layerCount(), 2);
    // Outline of the floating rectangle, centred on the 200 x 150 canvas.
    const auto& outline = tool->transformedOutline();
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline[0], (std::vector<float>{85, 65, 115, 65, 115, 85, 85, 85}));
    tool->finishOperation(true);
    EXPECT_FALSE(tool->isFloating());
    EXPECT_EQ(layerCount(), 2);
    const Coverage c = coverageOfCurrentLayer();
    EXPECT_EQ(c.count, 600);
    EXPECT_DOUBLE_EQ(c.x, 100);
    EXPECT_DOUBLE_EQ(c.y, 75);
}

TEST_F(PasteTest, TheCanvasViewOutlinesFloatingContentWhileItMoves) {
    TpLayerStackViewTools& answers = layerStackViewTools();
    start();
    EXPECT_FALSE(answers.transformOutlineVisible());  // a whole layer has no outline
    tool->finishOperation(false);
    paste();
    ASSERT_EQ(answers.activeToolId(), TpToolId::kTransformLayer);
    ASSERT_TRUE(answers.transformOutlineVisible());
    EXPECT_EQ(answers.transformOutlines(),
              (std::vector<std::vector<float>>{{85, 65, 115, 65, 115, 85, 85, 85}}));
    hoverOnPart(100, 75, 50, 0);  // the move ring
    ASSERT_EQ(tool->puck()->part(), 3);
    drag(100, 75, 110, 70);
    EXPECT_EQ(answers.transformOutlines(),
              (std::vector<std::vector<float>>{{95, 60, 125, 60, 125, 80, 95, 80}}));
    tool->finishOperation(true);
    EXPECT_FALSE(answers.transformOutlineVisible());
    EXPECT_TRUE(answers.transformOutlines().empty());
}

TEST_F(PasteTest, MergedIntoTheCurrentLayer) {
    g_importIntoNewLayer = false;
    paste();
    EXPECT_EQ(layerCount(), 2);  // floating above the layer while transformed
    hoverOnPart(100, 75, 50, 0);
    drag(100, 75, 110, 75);
    tool->finishOperation(true);
    EXPECT_EQ(layerCount(), 1);
    EXPECT_EQ(coverageOfCurrentLayer().count, 600 + 200);
}

TEST_F(PasteTest, CancelRemovesThePasteAndAnUnusableClipboardChangesNothing) {
    g_importIntoNewLayer = false;
    paste();
    tool->finishOperation(false);
    EXPECT_EQ(layerCount(), 1);
    EXPECT_EQ(coverageOfCurrentLayer().count, 200);

    tool->pasteImage(nullptr);  // no clipboard image
    EXPECT_EQ(informed(), 1);
    EXPECT_FALSE(tool->isFloating());
}

}  // namespace
