// The linear and radial fill modes driven as the canvas view drives them: drags on the tool manager's lists
// place a gradient over the flood region of a real layer stack, its handles edit it, each edit is one
// undo step, and Ok, Cancel, a tool change and a replayed recording paint what the paint manager's own
// gradient fill of the same region paints.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Canvas/Input/PenEvent.h"
#include "Commands/Actions/GestureActions.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/Undo/Undo.h"
#include "Commands/tests/ConcreteActionSupport.h"
#include "Image/Base/Image.h"
#include "Layers/Layer/Layer.h"
#include "Native/tests/EventLoop.h"
#include "Layers/Stack/FillRegionRecord.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/tests/StrokeFixture.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Fill/ColorStopHandles.h"
#include "Tools/Fill/FloodFillTools.h"
#include "Tools/Fill/GradientFillTool.h"
#include "Tools/Fill/tests/FillTestSupport.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/tests/FakeOptionsPanel.h"
#include "Tools/Manipulators/tests/ManipulatorTestSupport.h"
#include "XML/ValueTree.h"

namespace {

using strokefixture::newestRecord;
using strokefixture::undoList;

constexpr uint32_t kRed = 0xFF0000FFu;
using Pixels = std::vector<uint32_t>;

// Every press is a second after the last, so no two make a double tap.
double g_now = 0.0;
double slowClock() { return g_now += 1.0; }

// The gradient the tool is editing: its stops and end points.
struct Gradient {
    std::vector<GradientStop> stops;
    float start[2], end[2];
};

void expectSame(const Gradient& a, const Gradient& b) {
    ASSERT_EQ(a.stops.size(), b.stops.size());
    for (size_t i = 0; i < a.stops.size(); ++i) {
        EXPECT_NEAR(a.stops[i].position, b.stops[i].position, 1e-4) << i;
        EXPECT_NEAR(a.stops[i].colour.red, b.stops[i].colour.red, 1e-4) << i;
        EXPECT_NEAR(a.stops[i].colour.green, b.stops[i].colour.green, 1e-4) << i;
        EXPECT_NEAR(a.stops[i].colour.blue, b.stops[i].colour.blue, 1e-4) << i;
    }
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(a.start[k], b.start[k], 1e-3);
        EXPECT_NEAR(a.end[k], b.end[k], 1e-3);
    }
}

class GradientToolTest : public RecorderFixture {
public:
    void SetUp() override {
        RecorderFixture::SetUp();
        TpGradientColorPalette::install(&palette);
        TpTool::setClock(&slowClock);
        omUndo::setCurrentManager(omUndo::createManager());
        undoList();
        pm.ClearUndo();
        pm.SetUndoSuspended(false);
        TpBrush::resetProcessState();
        slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        int32_t x = 0, y = 0;
        pm.GetCanvasRect(x, y, width, height, slot);
        LayerStack* stack = pm.GetLayerStack(slot);
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        top = stack->currentLayer->handle;
        pane.selected = {top};
        currentDocumentSlot()->document = &document;
        installBrushTool();
        installFillTools();
        manager = std::make_unique<TpPindleToolManager>();
        manager->activateBrushTool();
        manager->setCurrentTool(TpToolId::kFloodFill);
        group().setFillMode(1);
        paintSquare();
        before = pixels();
    }
    void TearDown() override {
        manager.reset();
        currentDocumentSlot()->document = nullptr;
        pm.DeleteLayerStack(slot);
        pm.ClearUndo();
        omUndo::setCurrentManager(nullptr);
        TpBrush::resetProcessState();
        TpTool::setClock(nullptr);
        TpGradientColorPalette::install(nullptr);
        RecorderFixture::TearDown();
    }

    TpFloodFillTools& group() { return *static_cast<TpFloodFillTools*>(manager->getTool(TpToolId::kFloodFill)); }
    TpGradientFillTool& tool() { return *static_cast<TpGradientFillTool*>(group().currentFillTool()); }
    TpGradientManipulatorSet& set() { return tool().manipulators(); }
    ilImage* image() { return pm.GetLayerStack(slot)->FindLayerByHandle(top)->GetImage(); }
    Pixels pixels() {
        Pixels px(size_t(width) * height, 0);
        image()->getTile(0, 0, 0, width, height, 1, px.data(), 0, 0, 0, width, height, 1, nullptr);
        return px;
    }
    // A red square from (20, 20) to (59, 59): the flood region at (5, 5) is everything around it.
    void paintSquare() {
        Pixels px(40 * 40, kRed);
        image()->setTile(20, 20, 0, 40, 40, 1, px.data(), 20, 20, 0, 40, 40, 1, nullptr);
    }
    TpPenEvent sample(float x, float y, int modifiers = 0) {
        return TpPenEvent(x, y, 1.0f, 0.0f, 90.0f, 0.0f, modifiers, TpPenDevice::kMouse, 1.0f);
    }
    void drag(float x0, float y0, float x1, float y1, int modifiers = 0) {
        manager->penDownCallbacks.emitArgs<const TpPenEvent&>(sample(x0, y0));
        manager->penMoveCallbacks.emitArgs<const TpPenEvent&>(sample(x1, y1, modifiers));
        manager->penUpCallbacks.emitArgs<const TpPenEvent&>(sample(x1, y1, modifiers));
    }
    void click(float x, float y) {
        manager->penDownCallbacks.emitArgs<const TpPenEvent&>(sample(x, y));
        manager->penUpCallbacks.emitArgs<const TpPenEvent&>(sample(x, y));
    }
    void handleCentre(int32_t i, float& x, float& y) {
        int32_t cx = 0, cy = 0;
        set().handleAt(i)->position(cx, cy);
        x = float(cx), y = float(cy);
    }
    Gradient gradient() {
        FillRegionRecord& d = tool().fillDescription();
        return Gradient{d.stops.stops, {d.startX, d.startY}, {d.endX, d.endY}};
    }
    void placeGradient() {
        drag(5, 5, 105, 5);
        ASSERT_TRUE(tool().hasPendingFill());
    }
    bool okEnabled() {
        for (const auto& item : panel.items) {
            if (item.id == TpFloodFillOptionsController::kOk) {
                return item.button->isEnabled();
            }
        }
        return false;
    }
    omUndo::Manager& undo() { return *omUndo::currentManager(); }
    // The paint manager's own gradient of the region at (5, 5) with the tool's stops and end points.
    Pixels ownFill(const Gradient& g, int32_t mode) {
        FillRegionRecord region;
        region.mode = mode;
        std::vector<GradientStop> stops = g.stops;
        region.stops = GradientStops(stops);
        EXPECT_NE(pm.GradientFillRegion(5, 5, 120, region, false, nullptr, slot, slot), nullptr);
        region.startX = g.start[0], region.startY = g.start[1];
        region.endX = g.end[0], region.endY = g.end[1];
        FillAlgorithm::resetRandom();
        EXPECT_TRUE(pm.RunFill(region, top, slot));
        Pixels out = pixels();
        image()->setTile(0, 0, 0, width, height, 1, before.data(), 0, 0, 0, width, height, 1, nullptr);
        return out;
    }

    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    FakeLayerPane pane;
    FakeOptionsPanel panel;
    FakeDocument document;
    // The pane's gradient mode: the tool connects to it while active.
    TpGradientColorPalette palette;
    std::unique_ptr<TpPindleToolManager> manager;
    int32_t slot = -1, width = 0, height = 0;
    int64_t top = -1;
    Pixels before;
};

// A drag places a gradient from the press point; Ok paints exactly what the paint manager's own fill of
// the region paints, as one paint record that undoes and redoes, and the edit steps go with the commit.
TEST_F(GradientToolTest, OkPaintsThePaintManagersOwnGradientAsOneUndoableRecord) {
    for (int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        group().setFillMode(mode);
        placeGradient();
        EXPECT_EQ(set().handleCount(), 3);  // white, the light grey middle, grey
        EXPECT_TRUE(okEnabled());
        EXPECT_NE(pixels(), before);  // the preview
        EXPECT_EQ(undo().numGroups(false), 1);
        const Gradient g = gradient();
        EXPECT_FLOAT_EQ(g.start[0], 5.5f);
        const size_t records = undoList().GetEntries().size();

        panel.delegate()->buttonClicked(TpFloodFillOptionsController::kOk);
        EXPECT_FALSE(tool().hasPendingFill());
        EXPECT_FALSE(okEnabled());
        EXPECT_EQ(undo().numGroups(false), 0);
        ASSERT_EQ(undoList().GetEntries().size(), records + 1);
        const Pixels after = pixels();
        bool refresh = false;
        ASSERT_TRUE(undoList().UndoByHandle(newestRecord()->GetUndoHandle(), &refresh));
        EXPECT_EQ(pixels(), before);
        ASSERT_TRUE(undoList().RedoByHandle(newestRecord()->GetUndoHandle(), &refresh));
        EXPECT_EQ(pixels(), after);
        ASSERT_TRUE(undoList().UndoByHandle(newestRecord()->GetUndoHandle(), &refresh));
        EXPECT_EQ(ownFill(g, mode), after);
    }
}

// Each edit of the pending gradient is one undo step: undo gives back the gradient as it was before the
// edit, redo as it was after.
TEST_F(GradientToolTest, EachEditIsOneUndoStep) {
    struct Edit {
        const char* name;
        void (*run)(GradientToolTest&);
    };
    static const Edit edits[] = {
        {"end handle", [](GradientToolTest& t) {
             float x, y;
             t.handleCentre(2, x, y);
             t.drag(x, y, x + 30, y + 40);
         }},
        {"middle handle", [](GradientToolTest& t) {
             float x, y;
             t.handleCentre(1, x, y);
             t.drag(x, y, x + 25, y);
         }},
        {"stop added on the line", [](GradientToolTest& t) { t.click(30, 5); }},
        {"start handle deleted", [](GradientToolTest& t) {
             float x, y;
             t.set().tapAt(5, 5);  // the selected handle shows its delete button
             t.set().handleAt(0)->setPinned(false);
             t.set().handleAt(0)->showExtras();
             int32_t bx, by;
             t.set().handleAt(0)->child()->position(bx, by);
             x = float(bx), y = float(by);
             t.click(x, y);
         }},
        {"whole gradient moved", [](GradientToolTest& t) { t.drag(5, 150, 5, 170); }},
        {"reversed", [](GradientToolTest& t) {
             t.panel.delegate()->buttonClicked(TpFloodFillOptionsController::kReverse);
         }},
        {"stop colour", [](GradientToolTest& t) { t.tool().colorChanged(PaintColor{1, 0, 0, 1}, nullptr); }},
        {"stop list from the palette", [](GradientToolTest& t) {
             const std::vector<GradientStop> edited = {{PaintColor{0, 0, 1, 1}, 0.0f},
                                                       {PaintColor{0, 1, 0, 1}, 0.3f},
                                                       {PaintColor{1, 0, 0, 1}, 1.0f}};
             t.palette.stopsEdited.emitArgs<const std::vector<GradientStop>&>(edited);
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        placeGradient();
        const Gradient was = gradient();
        const int32_t steps = undo().groupAt(-1)->numCommands();
        edit.run(*this);
        const Gradient now = gradient();
        ASSERT_EQ(undo().groupAt(-1)->numCommands(), steps + 1);
        ASSERT_TRUE(undo().undoIt(nullptr));
        expectSame(gradient(), was);
        ASSERT_TRUE(undo().doIt(nullptr));
        expectSame(gradient(), now);
        tool().cancelPending(false);
        manager->setCurrentTool(TpToolId::kFloodFill);
    }
}

// The editor's geometry: ordering by a drag past a neighbour, deleting the start handle renormalises,
// two stops cannot be deleted, Shift keeps a dragged end on the 45-degree directions.
TEST_F(GradientToolTest, HandleEditsKeepTheStopsOrderedAndTheEndsOnTheLine) {
    placeGradient();
    float x, y;
    handleCentre(1, x, y);
    drag(x, y, 95, 5);  // the middle stop dragged close to the end keeps its place before it
    EXPECT_NEAR(gradient().stops[1].position, (95.0f - 5.5f) / (105.0f - 5.5f), 0.02f);
    click(30, 5);  // a stop before it
    ASSERT_EQ(set().handleCount(), 4);
    handleCentre(2, x, y);
    drag(x, y, 15, 5);  // past its neighbour: the list and the stops swap
    const Gradient g = gradient();
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(set().handleAt(i)->stopPosition(), g.stops[size_t(i)].position) << i;
    }
    EXPECT_TRUE(std::is_sorted(g.stops.begin(), g.stops.end(),
                               [](const GradientStop& a, const GradientStop& b) { return a.position < b.position; }));

    // Shift on the end handle: the end lands on a 45-degree direction from the start, at the same distance.
    handleCentre(3, x, y);
    drag(x, y, 60, 50, TpPenModifier::kShift);
    float sx, sy, ex, ey;
    set().viewStart(sx, sy);
    set().viewEnd(ex, ey);
    const double angle = std::atan2(ey - sy, ex - sx) * 180.0 / 3.14159265358979;
    EXPECT_NEAR(std::fmod(angle + 360.0, 45.0), 0.0, 1e-3);
    EXPECT_NEAR(std::hypot(ex - sx, ey - sy), std::hypot(60 - sx, 50 - sy), 1e-3);

    // Down to two stops, which are pinned and cannot go.
    std::vector<GradientStop> two = {GradientStop{PaintColor{0, 0, 0, 1}, 0.0f}, GradientStop{PaintColor{1, 1, 1, 1}, 1.0f}};
    tool().recordStops(two);
    ASSERT_EQ(set().handleCount(), 2);
    EXPECT_TRUE(set().handleAt(0)->isPinned() && set().handleAt(1)->isPinned());
    TpGradientEditState remove;
    remove.index = 0;
    set().applyRemoveStop(remove);
    EXPECT_EQ(set().handleCount(), 2);
    EXPECT_EQ(gradient().stops.size(), 2u);
}

TEST_F(GradientToolTest, ReverseTwiceGivesBackTheStops) {
    placeGradient();
    const Gradient was = gradient();
    panel.delegate()->buttonClicked(TpFloodFillOptionsController::kReverse);
    EXPECT_FLOAT_EQ(gradient().stops.front().colour.red, 0.5f);
    panel.delegate()->buttonClicked(TpFloodFillOptionsController::kReverse);
    expectSame(gradient(), was);
    ASSERT_TRUE(undo().undoIt(nullptr));
    EXPECT_FLOAT_EQ(gradient().stops.front().colour.red, 0.5f);
}

// Cancel drops the gradient and returns to the previous tool; leaving the tool paints it; undo of the
// placement drops it and redo brings it back at the same points.
TEST_F(GradientToolTest, CancelDropsLeavingCommitsAndUndoOfThePlacementDrops) {
    const size_t records = undoList().GetEntries().size();
    placeGradient();
    const Gradient placed = gradient();
    ASSERT_TRUE(undo().undoIt(nullptr));
    EXPECT_FALSE(tool().hasPendingFill());
    EXPECT_EQ(pixels(), before);
    ASSERT_TRUE(undo().doIt(nullptr));
    ASSERT_TRUE(tool().hasPendingFill());
    expectSame(gradient(), placed);

    tool().cancelPending(false);
    EXPECT_EQ(manager->currentTool(), manager->getTool(TpToolId::kBrush));
    EXPECT_EQ(pixels(), before);
    EXPECT_EQ(undoList().GetEntries().size(), records);
    EXPECT_EQ(undo().numGroups(false), 0);

    manager->setCurrentTool(TpToolId::kFloodFill);
    placeGradient();
    const Gradient g = gradient();
    manager->activateBrushTool();
    EXPECT_EQ(undoList().GetEntries().size(), records + 1);
    const Pixels committed = pixels();
    bool refresh = false;
    ASSERT_TRUE(undoList().UndoByHandle(newestRecord()->GetUndoHandle(), &refresh));
    EXPECT_EQ(ownFill(g, 1), committed);
}

// The Cancel button waits for the event loop: the click's own handling ends before the tool goes.
TEST_F(GradientToolTest, TheCancelButtonDropsTheGradientOnceTheLoopRuns) {
    placeGradient();
    panel.delegate()->buttonClicked(TpFloodFillOptionsController::kCancel);
    EXPECT_TRUE(tool().hasPendingFill());
    ASSERT_TRUE(testing_support::runUntil([&] { return manager->currentTool() == manager->getTool(TpToolId::kBrush); }));
    EXPECT_EQ(pixels(), before);
    EXPECT_FALSE(group().fillToolAt(1)->hasPendingFill());
    // The timer fired once: coming back finds nothing to cancel.
    manager->setCurrentTool(TpToolId::kFloodFill);
    testing_support::runFor(5);
    EXPECT_EQ(manager->currentTool(), manager->getTool(TpToolId::kFloodFill));
}

// A press outside the pending gradient's region paints it and starts the next; a click places a gradient
// that keeps the last one's end (the first one's end is its seed).
TEST_F(GradientToolTest, APressOutsideTheRegionCommitsAndAClickKeepsTheLastEnd) {
    // The first gradient placed by a click ends at its seed: the region takes the last stop's colour.
    click(5, 5);
    ASSERT_TRUE(tool().hasPendingFill());
    EXPECT_FLOAT_EQ(tool().fillDescription().endX, tool().fillDescription().startX);
    EXPECT_FLOAT_EQ(tool().fillDescription().endY, tool().fillDescription().startY);
    tool().commitPending();
    const uint32_t grey = pixels()[size_t(5) * width + 5];
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(double((grey >> (8 * k)) & 0xFFu), 127.5, 1.5) << k;
    }
    bool refresh = false;
    ASSERT_TRUE(undoList().UndoByHandle(newestRecord()->GetUndoHandle(), &refresh));
    ASSERT_EQ(pixels(), before);

    placeGradient();
    const size_t records = undoList().GetEntries().size();
    click(30, 30);  // inside the square, outside the region
    EXPECT_EQ(undoList().GetEntries().size(), records + 1);
    ASSERT_TRUE(tool().hasPendingFill());
    EXPECT_FLOAT_EQ(tool().fillDescription().startX, 30.5f);
    EXPECT_FLOAT_EQ(tool().fillDescription().endX, 105.0f);
}

// A recorded session, written to its file and read back, replays into the same document: the same
// gradient, painted the same.
TEST_F(GradientToolTest, ARecordingReplaysTheGradient) {
    group().setFillMode(0);
    recorder().startRecording();
    group().setFillMode(1);
    placeGradient();
    float x, y;
    handleCentre(2, x, y);
    drag(x, y, x + 20, y + 60);
    manager->activateBrushTool();
    recorder().stopRecording();
    const Pixels live = pixels();
    ASSERT_NE(live, before);
    bool refresh = false;
    ASSERT_TRUE(undoList().UndoByHandle(newestRecord()->GetUndoHandle(), &refresh));
    ASSERT_EQ(pixels(), before);

    // The recording's gradient actions survive writing and reading their properties.
    size_t gradients = 0;
    for (omAction* a : recorder().recorded()) {
        if (auto* g = dynamic_cast<TpGradientFillAction*>(a)) {
            std::unique_ptr<omDictionary> p(g->writeProperties());
            TpLinearFillAction read;
            read.readProperties(*p);
            ASSERT_EQ(read.stops.count(), g->stops.count());
            EXPECT_FLOAT_EQ(read.stops.stopAt(1).position, g->stops.stopAt(1).position);
            ++gradients;
        }
    }
    EXPECT_GE(gradients, 1u);
    // What plays is only what the recording file carries.
    acttest::TempDir folder;
    acttest::reloadRecording(folder, "recording.xml");
    omPlaybackResult result;
    EXPECT_TRUE(recorder().play(result));
    EXPECT_EQ(pixels(), live);
}

// With a canvas view the editor shows the guide line and each handle with its stem and delete button as
// overlay items, drawn through the paint core without disturbing it, and leaving the tool removes them.
TEST_F(GradientToolTest, OverTheCanvasViewTheEditorsItemsComeAndGo) {
    manipulator_test::HandleScene scene;
    scene.services.width = 160, scene.services.height = 120;
    placeGradient();
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), slot);
    // The line, three swatches, three stems and three delete buttons.
    EXPECT_EQ(scene.view.overlayCount(), 10);
    ilImage* line = set().guideLine()->image();
    ASSERT_NE(line, nullptr);
    std::vector<uint32_t> px(160 * 120, 0);
    line->getTile(0, 0, 0, 160, 120, 1, px.data(), 0, 0, 0, 160, 120, 1, nullptr);
    EXPECT_GT(std::count_if(px.begin(), px.end(), [](uint32_t v) { return v != 0; }), 50);
    bool onTheLine = false;  // the line runs along y = 5
    for (size_t y = 2; y <= 8; ++y) {
        onTheLine = onTheLine || px[y * 160 + 50] != 0;
    }
    EXPECT_TRUE(onTheLine);
    EXPECT_EQ(px[size_t(60) * 160 + 50], 0u);
    // Only the selected middle handle shows its extras; the hover over the line shows the ghost.
    EXPECT_TRUE(set().handleAt(1)->extrasShown());
    EXPECT_FALSE(set().handleAt(2)->extrasShown());
    tool().penHover(sample(30, 7));
    EXPECT_TRUE(set().ghostShown());
    EXPECT_EQ(set().mode(), 5);
    manager->activateBrushTool();
    EXPECT_EQ(scene.view.overlayCount(), 0);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), slot);
}

}  // namespace
