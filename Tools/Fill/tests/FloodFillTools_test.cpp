// The fill-tool group driven as the canvas view drives it: taps emitted on the tool manager's lists become
// recorded solid fills of a real layer stack, checked against the paint manager's own fill of the same
// region, with undo and redo; the options bar and the recorded option changes.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Canvas/Input/PenEvent.h"
#include "Commands/Actions/PaintingActions.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/Undo/LayerPaneController.h"
#include "Commands/tests/ActionTestSupport.h"
#include "Image/Base/Image.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "XML/ValueTree.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/tests/StrokeFixture.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Fill/FloodFillTools.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Fill/tests/FillTestSupport.h"
#include "Tools/Framework/tests/FakeOptionsPanel.h"

namespace {

using strokefixture::newestRecord;
using strokefixture::undoList;

constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;

using Pixels = std::vector<uint32_t>;

class FillToolsTest : public RecorderFixture {
public:
    void SetUp() override {
        RecorderFixture::SetUp();
        undoList();
        pm.ClearUndo();
        pm.SetUndoSuspended(false);
        TpBrush::resetProcessState();
        slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        int32_t x = 0, y = 0;
        pm.GetCanvasRect(x, y, width, height, slot);
        bottom = addLayer();
        top = addLayer();
        pane.selected = {top};
        currentDocumentSlot()->document = &document;
        installBrushTool();
        installFillTools();
        manager = std::make_unique<TpPindleToolManager>();
        manager->activateBrushTool();
        brush().setBrushColor(PaintColor{0.0f, 1.0f, 0.0f, 1.0f});
        manager->setCurrentTool(TpToolId::kFloodFill);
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
    ilImage* image(int64_t handle) { return pm.GetLayerStack(slot)->FindLayerByHandle(handle)->GetImage(); }
    Pixels pixels(int64_t handle) {
        Pixels px(size_t(width) * height, 0);
        image(handle)->getTile(0, 0, 0, width, height, 1, px.data(), 0, 0, 0, width, height, 1, nullptr);
        return px;
    }
    // A red square from (20, 20) to (59, 59) on the layer.
    void paintSquare(int64_t handle) {
        Pixels px(40 * 40, kRed);
        image(handle)->setTile(20, 20, 0, 40, 40, 1, px.data(), 20, 20, 0, 40, 40, 1, nullptr);
    }
    void tap(float x, float y) {
        const TpPenEvent e(x, y, 1.0f, 0.0f, 90.0f, 0.0f, 0, TpPenDevice::kPen, 1.0f);
        manager->penDownCallbacks.emitArgs<const TpPenEvent&>(e);
        manager->penUpCallbacks.emitArgs<const TpPenEvent&>(e);
    }
    size_t count(const Pixels& px, uint32_t value) const { return size_t(std::count(px.begin(), px.end(), value)); }

    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    FakeLayerPane pane;
    FakeOptionsPanel panel;
    FakeDocument document;
    std::unique_ptr<TpPindleToolManager> manager;
    int32_t slot = -1, width = 0, height = 0;
    int64_t bottom = -1, top = -1;
};

TEST_F(FillToolsTest, FreshGroupShowsItsDefaultsWithTheActionButtonsOff) {
    EXPECT_EQ(group().tolerance(), 120);
    EXPECT_FALSE(group().sampleAllLayers());
    EXPECT_EQ(group().fillMode(), 0);
    EXPECT_TRUE(group().currentFillTool()->isActive());
    EXPECT_EQ(group().currentFillTool()->tolerance(), 120);
    std::vector<int32_t> ids;
    for (const auto& item : panel.items) {
        ids.push_back(item.id);
        if (item.kind == "toggle" && item.id <= 3) {
            EXPECT_EQ(item.checked, item.id == 0) << item.id;
            EXPECT_EQ(item.group, 1);
        }
        if (item.kind == "button") {
            EXPECT_FALSE(item.button->isEnabled()) << item.id;
        }
        if (item.kind == "regulator") {
            EXPECT_EQ(item.regulator->minimum, 1);
            EXPECT_EQ(item.regulator->maximum, 255);
            EXPECT_EQ(item.regulator->current, 120);
        }
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2, 3, -1, 6, 5, -1, 4, -1, 7, 8}));
    EXPECT_EQ(panel.delegate(), &group().controller());
}

// A tap fills what the paint manager's own fill of the same seed fills, as one undo step.
TEST_F(FillToolsTest, TapFillsLikeThePaintManagersOwnFillAndUndoesAndRedoes) {
    paintSquare(top);
    const Pixels before = pixels(top);
    const size_t records = undoList().GetEntries().size();
    tap(5, 5);
    const Pixels after = pixels(top);
    ASSERT_EQ(undoList().GetEntries().size(), records + 1);
    EXPECT_EQ(count(after, kRed), 40u * 40u);
    EXPECT_EQ(count(after, kGreen), size_t(width) * height - 40u * 40u);

    bool refresh = false;
    ASSERT_TRUE(undoList().UndoByHandle(newestRecord()->GetUndoHandle(), &refresh));
    EXPECT_EQ(pixels(top), before);
    ASSERT_TRUE(undoList().RedoByHandle(newestRecord()->GetUndoHandle(), &refresh));
    EXPECT_EQ(pixels(top), after);
    ASSERT_TRUE(undoList().UndoByHandle(newestRecord()->GetUndoHandle(), &refresh));

    // The paint manager's own fill of the region at the same seed, tolerance and colour.
    FillRegionRecord region;
    region.solidColour = kGreen;
    ASSERT_NE(pm.GradientFillRegion(5, 5, 120, region, false, nullptr, slot, slot), nullptr);
    ASSERT_TRUE(pm.RunFill(region, top, slot));
    EXPECT_EQ(pixels(top), after);
}

// The layers hold premultiplied pixels: a half-transparent colour fills with its components scaled by its
// alpha, never above it.
TEST_F(FillToolsTest, AHalfTransparentColourFillsValidPremultipliedPixels) {
    brush().setBrushColor(PaintColor{0.0f, 1.0f, 0.0f, 0.5f});
    tap(5, 5);
    const Pixels after = pixels(top);
    size_t filled = 0;
    for (uint32_t p : after) {
        const uint32_t a = p >> 24;
        if (a == 0) {
            continue;
        }
        ++filled;
        ASSERT_LE((p >> 8) & 0xFF, a) << std::hex << p;
        ASSERT_EQ(p & 0xFF, 0u);
    }
    EXPECT_EQ(filled, size_t(width) * height);
    EXPECT_EQ(after[0], 0x80008000u);
}

// Sampling the current layer sees no square there; sampling all layers keeps the square of the layer below.
TEST_F(FillToolsTest, SampleAllLayersReadsTheCompositeAndTheRecordedFlagHolds) {
    paintSquare(bottom);
    struct Case {
        bool sampleAll;
        size_t green;
    };
    const size_t all = size_t(width) * height;
    for (const Case& c : {Case{false, all}, Case{true, all - 40u * 40u}}) {
        SCOPED_TRACE(c.sampleAll);
        if (group().sampleAllLayers() != c.sampleAll) {
            panel.delegate()->buttonClicked(TpFloodFillOptionsController::kSampleAll);
        }
        tap(5, 5);
        EXPECT_EQ(count(pixels(top), kGreen), c.green);
        bool refresh = false;
        ASSERT_TRUE(undoList().UndoByHandle(newestRecord()->GetUndoHandle(), &refresh));
        EXPECT_EQ(count(pixels(top), kGreen), 0u);
    }

    // A recorded fill replays with its own seed, tolerance, colour and sample flag, whatever the options.
    TpSolidFillAction recorded(5, 5, 120, PaintColor{0.0f, 1.0f, 0.0f, 1.0f}, true);
    std::unique_ptr<omDictionary> properties(recorded.writeProperties());
    TpSolidFillAction replayed;
    replayed.readProperties(*properties);
    panel.delegate()->buttonClicked(TpFloodFillOptionsController::kSampleAll);
    panel.delegate()->regulatorChanged(TpFloodFillOptionsController::kTolerance, 1);
    ASSERT_FALSE(group().sampleAllLayers());
    EXPECT_TRUE(replayed.perform());
    EXPECT_EQ(count(pixels(top), kGreen), all - 40u * 40u);
}

TEST_F(FillToolsTest, OptionChangesAreRecordedOnlyWhenTheyChangeSomething) {
    recorder().startRecording();
    auto names = [&] {
        std::vector<std::string> out;
        for (omAction* a : recorder().recorded()) {
            out.push_back(a->typeName().c_str());
        }
        return out;
    };
    TpFloodFillOptionsController* bar = &group().controller();
    bar->valueChanged(TpFloodFillOptionsController::kTolerance, 120);
    EXPECT_TRUE(names().empty());
    bar->valueChanged(TpFloodFillOptionsController::kTolerance, 30);
    EXPECT_EQ(group().currentFillTool()->tolerance(), 30);
    bar->buttonClicked(TpFloodFillOptionsController::kSampleAll);
    bar->buttonClicked(TpFloodFillOptionsController::kSampleAll);
    EXPECT_FALSE(group().sampleAllLayers());
    EXPECT_EQ(names(), (std::vector<std::string>{"ChangeFloodFillTolerance", "ChangeFloodFillSampleOption",
                                                 "ChangeFloodFillSampleOption"}));

    // The current mode again changes nothing; another mode disables the action buttons.
    group().onPendingChanged(true);
    auto okEnabled = [&] {
        for (const auto& item : panel.items) {
            if (item.id == TpFloodFillOptionsController::kOk) {
                return item.button->isEnabled();
            }
        }
        return false;
    };
    EXPECT_TRUE(okEnabled());
    bar->buttonClicked(TpFloodFillOptionsController::kSolid);
    EXPECT_TRUE(okEnabled());
    TpFillTool* solid = group().currentFillTool();
    bar->buttonClicked(TpFloodFillOptionsController::kLinear);
    EXPECT_FALSE(okEnabled());
    EXPECT_FALSE(solid->isActive());
    EXPECT_TRUE(group().currentFillTool()->isActive());
    EXPECT_EQ(group().currentFillTool()->tolerance(), 30);
    EXPECT_EQ(TpPindleToolManagerServices::current().fillMode(), 1);
    recorder().stopRecording();
}

// A mode chosen while another tool is current is stored; the group's activation activates that mode once.
TEST_F(FillToolsTest, ModeChosenWhileInactiveActivatesWithTheGroup) {
    manager->activateBrushTool();
    EXPECT_FALSE(group().currentFillTool()->isActive());
    TpPindleToolManagerServices::current().setFillMode(3);
    EXPECT_FALSE(group().fillToolAt(3)->isActive());
    manager->setCurrentTool(TpToolId::kFloodFill);
    EXPECT_TRUE(group().fillToolAt(3)->isActive());
    EXPECT_FALSE(group().fillToolAt(0)->isActive());
    EXPECT_EQ(group().modeIndicatorImage(), omString::IString(u"modeIndicator_lasso.png"));
    EXPECT_EQ(group().currentFillTool()->cursorId(), 38);
}

// A tap on a layer that cannot be painted, or without an open document, records and fills nothing.
TEST_F(FillToolsTest, TapsThatCannotFillRecordNothing) {
    recorder().startRecording();
    pane.selected = {top, bottom};
    tap(5, 5);
    pane.selected = {top};
    currentDocumentSlot()->document = nullptr;
    tap(5, 5);
    currentDocumentSlot()->document = &document;
    tap(float(width + 50), 5);  // outside the canvas
    EXPECT_EQ(count(pixels(top), kGreen), 0u);
    ASSERT_EQ(recorder().recorded().size(), 1u);  // only the tap outside reached the action
    EXPECT_FALSE(TpPindleToolManagerServices::current().solidFillAt(width + 50, 5, 120, PaintColor{0, 1, 0, 1}, false));
    recorder().stopRecording();
}

}  // namespace

namespace {

// A colour puck over the canvas's corner below (10, 10) that counts what reaches it.
struct CountingPuck : TpPindleToolManager::PadHandler {
    bool contains(int32_t x, int32_t y) const override { return x < 10 && y < 10; }
    bool penDown(const TpPenEvent&) override { return ++downs, true; }
    bool penMove(const TpPenEvent&) override { return ++moves, true; }
    bool penUp(const TpPenEvent&) override { return ++ups, true; }
    bool hover(const TpPenEvent& e) override { return ++hovers, containsEvent(e); }
    void enableForTool(bool enabled) override { enables.push_back(enabled); }
    int downs = 0, moves = 0, ups = 0, hovers = 0;
    std::vector<bool> enables;
};

}  // namespace

// The canvas view hands every sample to the puck before the tools; the fill tools only leave alone what
// lands on it, so that the puck never gets a sample twice (its release would commit a colour twice).
TEST_F(FillToolsTest, APressOnTheColourPuckFillsNothingAndReachesThePuckOnlyThroughTheCanvasView) {
    CountingPuck puck;
    TpPindleToolManager::setPadHandler(TpCanvasToolManager::Pad::Color, &puck);
    manager->setCurrentTool(TpToolId::kBrush);
    manager->setCurrentTool(TpToolId::kFloodFill);
    EXPECT_EQ(puck.enables.back(), true);
    paintSquare(top);
    const Pixels before = pixels(top);
    const TpPenEvent down(5.0f, 5.0f, 1.0f, 0.0f, 90.0f, 0.0f, 0, TpPenDevice::kPen, 1.0f);
    const TpPenEvent off(80.0f, 80.0f, 1.0f, 0.0f, 90.0f, 0.0f, 0, TpPenDevice::kPen, 1.0f);
    manager->penDownCallbacks.emitArgs<const TpPenEvent&>(down);
    manager->penMoveCallbacks.emitArgs<const TpPenEvent&>(off);
    manager->penUpCallbacks.emitArgs<const TpPenEvent&>(off);
    EXPECT_EQ(pixels(top), before);
    EXPECT_EQ(puck.downs + puck.moves + puck.ups, 0);
    manager->penHoverCallbacks.emitArgs<const TpPenEvent&>(down);
    EXPECT_EQ(puck.hovers, 1);
    manager->setCurrentTool(TpToolId::kBrush);
    EXPECT_EQ(puck.enables.back(), true);
    TpPindleToolManager::setPadHandler(TpCanvasToolManager::Pad::Color, nullptr);
}
