// The lasso mode of the fill-tool group on a real layer stack: the live preview against the committed fill,
// the commit against the paint manager's own fill of the same outline, undo and redo, erasing, a selection,
// degenerate lassos, the coarse preview of a large lasso, and a recording replayed into a fresh layer.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Canvas/Input/PenEvent.h"
#include "Commands/Actions/ActionRecordingFile.h"
#include "Commands/Actions/GestureActions.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/tests/ActionTestSupport.h"
#include "Image/Masks/IncrementalSelectionFill.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/FillRegionRecord.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/tests/StrokeFixture.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Fill/FloodFillTools.h"
#include "Tools/Fill/LassoFillTool.h"
#include "Tools/Fill/tests/FillTestSupport.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolCoordinates.h"
#include "Tools/Framework/tests/FakeOptionsPanel.h"

namespace {

using strokefixture::newestRecord;
using strokefixture::undoList;

constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr PaintColor kGreenColor{0.0f, 1.0f, 0.0f, 1.0f};

using Pixels = std::vector<uint32_t>;
using Outline = std::vector<std::pair<float, float>>;  // canvas pixels

// A closed loop of n points around (cx, cy), wobbling so that the outline is not convex.
Outline loop(float cx, float cy, float radius, int n = 120) {
    Outline out;
    for (int i = 0; i <= n; ++i) {
        const double t = 2 * M_PI * i / n;
        const double r = radius * (1 + 0.15 * std::sin(5 * t));
        out.emplace_back(float(cx + r * std::cos(t)), float(cy + r * std::sin(t)));
    }
    return out;
}

class LassoFillTest : public RecorderFixture {
public:
    explicit LassoFillTest(int32_t canvasWidth = 200, int32_t canvasHeight = 150) {
        host.width = canvasWidth;
        host.height = canvasHeight;
        host.pixels.assign(size_t(canvasWidth) * size_t(canvasHeight) * 4, 0);
    }
    void SetUp() override {
        RecorderFixture::SetUp();
        undoList();
        pm.ClearUndo();
        pm.SetUndoSuspended(false);
        TpBrush::resetProcessState();
        slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        pm.GetCanvasRect(left, top, width, height, slot);
        layer = addLayer();
        pane.selected = {layer};
        currentDocumentSlot()->document = &document;
        installBrushTool();
        installFillTools();
        manager = std::make_unique<TpPindleToolManager>();
        manager->activateBrushTool();
        brush().setBrushColor(kGreenColor);
        manager->setCurrentTool(TpToolId::kFloodFill);
        // The options bar's Lasso Fill button, as the user reaches the mode.
        panel.delegate()->buttonClicked(TpFloodFillOptionsController::kLasso);
    }
    void TearDown() override {
        manager.reset();
        currentDocumentSlot()->document = nullptr;
        pm.DeleteLayerStack(slot);
        pm.ClearUndo();
        TpBrush::resetProcessState();
        RecorderFixture::TearDown();
    }

    int64_t addLayer() {
        LayerStack* stack = pm.GetLayerStack(slot);
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        return stack->currentLayer->handle;
    }
    TpBrush& brush() { return *static_cast<TpBrush*>(manager->getTool(TpToolId::kBrush)); }
    TpFloodFillTools& group() { return *static_cast<TpFloodFillTools*>(manager->getTool(TpToolId::kFloodFill)); }
    TpLassoFillTool& lasso() { return *static_cast<TpLassoFillTool*>(group().fillToolAt(3)); }
    ilImage* image() { return pm.GetLayerStack(slot)->FindLayerByHandle(layer)->GetImage(); }
    Pixels pixels() {
        Pixels px(size_t(width) * height, 0);
        image()->getTile(0, 0, 0, width, height, 1, px.data(), 0, 0, 0, width, height, 1, nullptr);
        return px;
    }
    void fillLayer(uint32_t value) {
        Pixels px(size_t(width) * height, value);
        image()->setTile(0, 0, 0, width, height, 1, px.data(), 0, 0, 0, width, height, 1, nullptr);
    }
    size_t count(const Pixels& px, uint32_t value) const { return size_t(std::count(px.begin(), px.end(), value)); }
    size_t records() { return undoList().GetEntries().size(); }
    bool undo() {
        bool refresh = false;
        return undoList().UndoByHandle(newestRecord()->GetUndoHandle(), &refresh);
    }
    bool redo() {
        bool refresh = false;
        return undoList().RedoByHandle(newestRecord()->GetUndoHandle(), &refresh);
    }

    static TpPenEvent at(const std::pair<float, float>& canvasPoint) {
        float x = canvasPoint.first, y = canvasPoint.second;
        canvasToView(x, y);
        return TpPenEvent(x, y, 1.0f, 0.0f, 90.0f, 0.0f, 0, TpPenDevice::kPen, 1.0f);
    }
    // Down on the first point and moves over the rest, as the coalescer delivers them; the pen stays down.
    void drag(const Outline& outline) {
        lasso().penDown(at(outline.front()));
        for (size_t i = 1; i < outline.size(); ++i) {
            lasso().penMove(at(outline[i]));
        }
    }
    void lift(const Outline& outline) { lasso().penUp(at(outline.back())); }
    void stroke(const Outline& outline) { drag(outline), lift(outline); }

    // The paint manager's own solid fill of the outline's full-resolution mask into the layer.
    void fillOutlineThroughThePaintManager(const std::vector<float>& points, uint32_t colour) {
        om::RefPtr<ilSmartImage> mask(new ilSmartImage(ilZeroGreyPixel()));
        ilImage* holder = mask.get();
        holder->retain();
        om::RefPtr<Masking::IncrementalSelectionFillGenerator> generator(
            new Masking::IncrementalSelectionFillGenerator(holder, 1));
        omArrayOf<LassoPoint> all;
        for (size_t i = 0; i + 1 < points.size(); i += 2) {
            LassoPoint p;
            p.x = int32_t(points[i] + 0.5f), p.y = int32_t(points[i + 1] + 0.5f);
            all.append(p);
        }
        generator->update(all, 0);
        generator->update(omArrayOf<LassoPoint>(), 1);
        FillRegionRecord region;
        region.solidColour = colour;
        ilTile box;
        mask->getDataBounds(box);
        region.setRegion(box);
        region.setMask(mask.get());
        ASSERT_TRUE(pm.RunFill(region, layer, slot));
    }

    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    FakeLayerPane pane;
    FakeOptionsPanel panel;
    FakeDocument document;
    std::unique_ptr<TpPindleToolManager> manager;
    int32_t slot = -1, left = 0, top = 0, width = 0, height = 0;
    int64_t layer = -1;
};

// The layer while the pen is still down is what the commit leaves, which is the paint manager's own fill
// of the same outline; one undo step takes it back to the layer at pen-down, redo brings it again.
TEST_F(LassoFillTest, PreviewEqualsCommitEqualsThePaintManagersFillAndUndoes) {
    const Outline outline = loop(100, 75, 45);
    ASSERT_TRUE(lasso().isActive());
    EXPECT_EQ(group().currentFillTool(), &lasso());
    const size_t before = records();
    drag(outline);
    EXPECT_EQ(group().fillMode(), 3);
    EXPECT_TRUE(recorder().operationInProgress());
    EXPECT_EQ(records(), before);  // the record waits for the commit
    const Pixels preview = pixels();
    const std::vector<float> points = lasso().points();
    ASSERT_GT(count(preview, kGreen), 4000u);
    lift(outline);
    EXPECT_FALSE(recorder().operationInProgress());
    EXPECT_EQ(lasso().action(), nullptr);
    const Pixels committed = pixels();
    EXPECT_EQ(committed, preview);
    ASSERT_EQ(records(), before + 1);
    EXPECT_FALSE(group().currentFillTool()->hasPendingFill());

    ASSERT_TRUE(undo());
    EXPECT_EQ(count(pixels(), 0u), size_t(width) * height);
    ASSERT_TRUE(redo());
    EXPECT_EQ(pixels(), committed);
    ASSERT_TRUE(undo());

    fillOutlineThroughThePaintManager(points, kGreen);
    EXPECT_EQ(pixels(), committed);
}

// Strokes that enclose nothing leave the layer and the undo list as they were; a self-crossing one fills
// both of its lobes (even-odd), and a stroke wholly outside the canvas is held to its border.
TEST_F(LassoFillTest, DegenerateAndSelfCrossingLassos) {
    struct Case {
        const char* name;
        Outline outline;
        size_t minGreen, maxGreen;
        size_t addedRecords;
    };
    Outline eight;
    for (int i = 0; i <= 160; ++i) {
        const double t = 2 * M_PI * i / 160;
        eight.emplace_back(float(100 + 70 * std::sin(t)), float(75 + 40 * std::sin(2 * t)));
    }
    const std::vector<Case> cases = {
        {"within 10 pixels of its start", {{50, 50}, {54, 52}, {56, 55}, {52, 56}, {51, 51}}, 0, 0, 0},
        {"a single tap", {{50, 50}}, 0, 0, 0},
        {"two points", {{20, 20}, {150, 20}}, 0, 0, 0},
        {"a straight line out and back", {{20, 20}, {80, 80}, {150, 150}, {80, 80}, {20, 20}}, 0, 0, 0},
        {"a figure eight", eight, 3000, 12000, 1},
        {"wholly outside the canvas", {{-40, -40}, {-20, -60}, {-60, -10}, {-30, -80}}, 0, 2u * 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = records();
        drag(c.outline);
        const Pixels preview = pixels();
        lift(c.outline);
        const Pixels after = pixels();
        EXPECT_EQ(after, preview);
        EXPECT_GE(count(after, kGreen), c.minGreen);
        EXPECT_LE(count(after, kGreen), c.maxGreen);
        EXPECT_EQ(records(), before + c.addedRecords);
        EXPECT_FALSE(recorder().operationInProgress());
        if (c.addedRecords != 0) {
            ASSERT_TRUE(undo());
        }
        EXPECT_EQ(count(pixels(), 0u), size_t(width) * height);
    }
    // The figure eight's crossing leaves both lobes filled: points left and right of the centre.
    stroke(eight);
    const Pixels px = pixels();
    EXPECT_EQ(px[size_t(75) * width + 60], kGreen);
    EXPECT_EQ(px[size_t(75) * width + 140], kGreen);
}

// The transparent colour erases the enclosed area; with a selection only its inside changes.
TEST_F(LassoFillTest, TransparentColourErasesAndASelectionLimitsTheFill) {
    fillLayer(kRed);
    brush().setBrushColor(PaintColor{0.0f, 0.0f, 0.0f, 0.0f});
    stroke(loop(100, 75, 40));
    Pixels px = pixels();
    EXPECT_EQ(px[size_t(75) * width + 100], 0u);
    EXPECT_EQ(px[size_t(5) * width + 5], kRed);
    EXPECT_GT(count(px, 0u), 3000u);
    ASSERT_TRUE(undo());
    EXPECT_EQ(count(pixels(), kRed), size_t(width) * height);

    // A selection of the left half of the canvas (view points, as the selection tools give them).
    fillLayer(0);
    brush().setBrushColor(kGreenColor);
    std::vector<float> square;
    for (const auto& [x, y] : Outline{{0, 0}, {100, 0}, {100, 150}, {0, 150}}) {
        float vx = x, vy = y;
        canvasToView(vx, vy);
        square.push_back(vx), square.push_back(vy);
    }
    pm.GetLayerStack(slot)->MaskAll();
    pm.AddPolygonToSelection(square.data(), 4, slot);
    pm.UpdateSelectionState(slot);
    ASSERT_TRUE(pm.HasSelection(slot));
    const Outline across = loop(100, 75, 40);
    drag(across);
    const Pixels preview = pixels();
    lift(across);
    px = pixels();
    EXPECT_EQ(px, preview);
    EXPECT_EQ(px[size_t(75) * width + 80], kGreen);
    size_t rightOfSelection = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 102; x < width; ++x) {
            rightOfSelection += px[size_t(y) * width + x] != 0u;
        }
    }
    EXPECT_EQ(rightOfSelection, 0u);
}

// Leaving the tool with the pen still down commits the stroke where the pen last was, as one undo step,
// and closes the recorder's operation.
TEST_F(LassoFillTest, LeavingTheToolMidStrokeCommitsIt) {
    const Outline outline = loop(100, 75, 40);
    const size_t before = records();
    drag(outline);
    const Pixels preview = pixels();
    manager->activateBrushTool();
    EXPECT_EQ(lasso().action(), nullptr);
    EXPECT_FALSE(recorder().operationInProgress());
    EXPECT_EQ(pixels(), preview);
    ASSERT_EQ(records(), before + 1);
    ASSERT_TRUE(undo());
    EXPECT_EQ(count(pixels(), 0u), size_t(width) * height);

    // The tools going with the pen down drop the stroke and its preview.
    manager->setCurrentTool(TpToolId::kFloodFill);
    drag(outline);
    manager.reset();
    EXPECT_FALSE(recorder().operationInProgress());
    EXPECT_EQ(records(), before + 1);
    EXPECT_EQ(count(pixels(), 0u), size_t(width) * height);
}

// With undo off the fill is painted all the same and nothing is recorded.
TEST_F(LassoFillTest, UndoOffStillFills) {
    const size_t before = records();
    pm.SetUndoSuspended(true);
    stroke(loop(100, 75, 40));
    pm.SetUndoSuspended(false);
    EXPECT_EQ(records(), before);
    EXPECT_GT(count(pixels(), kGreen), 3000u);
}

// A stroke recorded into a file replays into a cleared layer with the same pixels, while the group was
// left in another mode and the brush colour changed.
TEST_F(LassoFillTest, RecordingReplaysTheSameFill) {
    recorder().startRecording();
    stroke(loop(100, 75, 45));
    recorder().stopRecording();
    ASSERT_EQ(recorder().recorded().size(), 1u);
    EXPECT_EQ(std::string(recorder().recorded()[0]->typeName().c_str()), "LassoFill");
    const Pixels live = pixels();
    ASSERT_GT(count(live, kGreen), 4000u);

    std::string folder = (std::filesystem::temp_directory_path() / "qs-lasso-replay-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string file = folder + "/recording.xml";
    ASSERT_TRUE(saveRecordingFile(omString::IString(file.c_str(), omString::kUTF8Encoding)));
    recorder().deleteRecorded();
    ASSERT_TRUE(loadRecordingFile(omString::IString(file.c_str(), omString::kUTF8Encoding)));
    std::filesystem::remove_all(folder);

    ASSERT_TRUE(undo());
    group().setFillMode(0);
    omPlaybackResult result;
    EXPECT_TRUE(recorder().play(result));
    EXPECT_EQ(group().fillMode(), 3);
    EXPECT_FALSE(recorder().operationInProgress());
    EXPECT_EQ(pixels(), live);
}

// A recording that lost its press replays its drags without painting or leaving an operation open.
TEST_F(LassoFillTest, StepsWithoutAStartPaintNothing) {
    TpLassoFillAction action(false);
    action.recordBegin(10, 10);
    for (const auto& p : loop(100, 75, 40)) {
        const TpPenEvent e = at(p);
        action.recordDrag(TpGesturePen{e.x, e.y});
    }
    action.recordRelease(TpGesturePen{100, 100});
    action.recordEnd(100, 100);
    EXPECT_FALSE(recorder().operationInProgress());
    EXPECT_EQ(count(pixels(), 0u), size_t(width) * height);
}

class LargeLassoTest : public LassoFillTest {
public:
    LargeLassoTest() : LassoFillTest(1400, 500) {}
};

// Past 1000 canvas pixels the preview switches to factor 2; the commit is the full-resolution fill, the
// same as a lasso that never left factor 1 would commit.
TEST_F(LargeLassoTest, CoarsePreviewStillCommitsAtFullResolution) {
    Outline outline;
    for (int i = 0; i <= 400; ++i) {
        const double t = 2 * M_PI * i / 400;
        outline.emplace_back(float(700 + 640 * std::cos(t)), float(250 + 200 * std::sin(t)));
    }
    drag(outline);
    EXPECT_EQ(lasso().factor(), 2);
    const std::vector<float> points = lasso().points();
    lift(outline);
    const Pixels committed = pixels();
    ASSERT_GT(count(committed, kGreen), 300000u);
    ASSERT_TRUE(undo());
    fillOutlineThroughThePaintManager(points, kGreen);
    EXPECT_EQ(pixels(), committed);
}

}  // namespace
