// The warp tool over a real layer stack and the warp engine: a corner dragged and then cancelled or
// committed, undo of one step inside a warp, nudges, Ok and Cancel enabling, the commands and the abort
// call, the interrupt flag, the handles view's image states, and the frame's stroked outline.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/tests/ConcreteActionSupport.h"
#include "Commands/Undo/Undo.h"
#include "Commands/tests/DocumentTestSupport.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/PntUndoDatabase.h"
#include "PaintManager/Warp/PaintManagerWarpAccess.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Transform/tests/FakeTransformView.h"
#include "Tools/Warp/WarpTool.h"

namespace {

constexpr int32_t kCurrent = PaintManager::kCurrent;

std::vector<TpPindleToolManager::ToolEntry> tableWithWarp() {
    std::vector<TpPindleToolManager::ToolEntry> table = TpPindleToolManager::toolTable();
    for (auto& entry : table) {
        if (entry.id == TpToolId::kWarp) {
            entry.make = [](TpPindleToolManager& m) -> omTool* { return new TpWarpToolImpl(&m); };
        }
    }
    return table;
}

struct Print {
    uint64_t pixels = 0;
    ilTile box{0, 0, 0, 0, 0, 1};
    bool operator==(const Print& o) const { return pixels == o.pixels && sameBox(box, o.box); }
};

// The document of the command tests with a third filled layer, 4,4 56x40, current and selected,
// with the warp tool current.
class WarpToolTest : public doctest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        installPaintManagerWarpAccess(&pm);
        // Large enough that the corner handles lie clear of the bias handle.
        top = addLayer(0xFF30A050u, 4, 4, 56, 40);
        manager->clearAllGroups();
        pane.selected = {top};
        original = print();
        tools = std::make_unique<TpPindleToolManager>(tableWithWarp());
        tool = static_cast<TpWarpToolImpl*>(tools->getTool(TpToolId::kWarp));
        tools->setCurrentTool(TpToolId::kWarp);
    }
    void TearDown() override {
        tools.reset();
        installPaintManagerWarpAccess(nullptr);
        DocumentTest::TearDown();
    }
    Print print() {
        Print p;
        int32_t x = 0, y = 0;
        p.pixels = doctest::pixelPrint(pm.GetLayerImage(top, x, y, kCurrent), p.box);
        return p;
    }
    void view(float& x, float& y) { pm.CanvasToView(x, y, kCurrent); }
    // A drag between canvas points, through the tool's action as the pen input sends it (the hover before
    // the press picks the handle).
    void drag(float x0, float y0, float x1, float y1) {
        view(x0, y0);
        view(x1, y1);
        tool->onHoverList(TpPenEvent(x0, y0, 1, 0, 90, 0, 0, 0, 1));
        tool->penDown(TpPenEvent(x0, y0, 1, 0, 90, 0, 0, 0, 1));
        tool->penMove(TpPenEvent((x0 + x1) / 2, (y0 + y1) / 2, 1, 0, 90, 0, 0, 0, 1));
        tool->penMove(TpPenEvent(x1, y1, 1, 0, 90, 0, 0, 0, 1));
        tool->penUp(TpPenEvent(x1, y1, 1, 0, 90, 0, 0, 0, 1));
    }
    WarpManipPos corner(int n) { return tool->manipulator().handlePosition(n); }

    FakeTransformView fakeView;
    FakeTimers timers;
    std::unique_ptr<TpPindleToolManager> tools;
    TpWarpToolImpl* tool = nullptr;
    int64_t top = -1;
    Print original;
};

TEST_F(WarpToolTest, ACornerDragWarpsTheLayerAndCancelOrOkEndsIt) {
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "Ok" : "Cancel");
        tools->setCurrentTool(TpToolId::kWarp);
        ASSERT_TRUE(tool->isWarping());
        EXPECT_FALSE(tool->options().commitEnabled());
        const WarpManipPos rt = corner(3);
        EXPECT_FLOAT_EQ(rt.x, 60);
        EXPECT_FLOAT_EQ(rt.y, 44);
        drag(60, 44, 66, 50);
        EXPECT_TRUE(tool->options().commitEnabled());
        EXPECT_TRUE(tool->hasPendingOperation());
        EXPECT_FALSE(print() == original);
        tool->options().buttonClicked(commit ? 3 : 2);
        EXPECT_EQ(tools->currentTool()->id(), TpToolId::kWarp);  // deferred to the next turn
        timers.tick();
        EXPECT_EQ(tools->currentTool()->id(), TpToolId::kBrush);
        EXPECT_FALSE(tool->isWarping());
        if (commit) {
            const Print warped = print();
            EXPECT_FALSE(warped == original);
            EXPECT_GT(warped.box.nx, original.box.nx);
            ASSERT_TRUE(undo());
        }
        EXPECT_EQ(print(), original);
        manager->clearAllGroups();
    }
}

TEST_F(WarpToolTest, SwitchingToolsCommitsAModifiedWarp) {
    drag(60, 44, 66, 50);
    tools->setCurrentTool(TpToolId::kBrush);
    EXPECT_FALSE(print() == original);
}

TEST_F(WarpToolTest, EveryDragIsOneUndoStepInsideTheWarp) {
    drag(60, 44, 66, 50);
    drag(4, 4, 0, 0);
    omUndo::Group* group = tool->steps().group();
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->name(), "WarpLayers");
    EXPECT_EQ(group->numCommands(), 2);
    ASSERT_TRUE(manager->undoIt(nullptr));
    EXPECT_TRUE(tool->isWarping());
    EXPECT_FLOAT_EQ(corner(0).x, 4);
    EXPECT_FLOAT_EQ(corner(0).y, 4);
    EXPECT_FLOAT_EQ(corner(3).x, 66);
    EXPECT_FLOAT_EQ(corner(3).y, 50);
    ASSERT_TRUE(manager->undoIt(nullptr));
    EXPECT_FLOAT_EQ(corner(3).x, 60);
    EXPECT_EQ(print(), original);
    ASSERT_TRUE(manager->doIt(nullptr));
    EXPECT_FLOAT_EQ(corner(3).x, 66);

    // After a step back the abort call leaves the warp running.
    ASSERT_TRUE(manager->undoIt(nullptr));
    tool->onAbort();
    timers.tick();
    EXPECT_TRUE(tool->isWarping());
    // Cancelling then removes the steps and puts the layer back.
    tool->cancelWarp();
    timers.tick();
    EXPECT_FALSE(tool->isWarping());
    EXPECT_EQ(tool->steps().group(), nullptr);
    EXPECT_EQ(print(), original);
}

TEST_F(WarpToolTest, AbortWithoutUndoCancels) {
    drag(60, 44, 66, 50);
    tool->onAbort();
    timers.tick();
    EXPECT_FALSE(tool->isWarping());
    EXPECT_EQ(print(), original);
}

TEST_F(WarpToolTest, ArrowKeysNudgeByOneUnitAsOneStep) {
    EXPECT_FALSE(tool->options().commitEnabled());
    struct Key {
        int32_t key;
        float dx, dy;
    };
    const std::vector<Key> keys = {{TpToolStateKey::kLeft, -1, 0},
                                   {TpToolStateKey::kRight, 1, 0},
                                   {TpToolStateKey::kUp, 0, 1},
                                   {TpToolStateKey::kDown, 0, -1}};
    for (const Key& k : keys) {
        const WarpManipPos before = corner(1);
        EXPECT_TRUE(tool->keyPressed(k.key));
        EXPECT_FLOAT_EQ(corner(1).x, before.x + k.dx);
        EXPECT_FLOAT_EQ(corner(1).y, before.y + k.dy);
    }
    EXPECT_TRUE(tool->options().commitEnabled());
    EXPECT_TRUE(tool->keyReleased(TpToolStateKey::kDown));
    ASSERT_NE(tool->steps().group(), nullptr);
    EXPECT_EQ(tool->steps().group()->numCommands(), 1);
    EXPECT_FALSE(tool->keyPressed(42));
}

TEST_F(WarpToolTest, TheWarpCommandsWhileCurrentCancel) {
    for (const int32_t command : {683, 2050, 2051, 9003}) {
        SCOPED_TRACE(command);
        tools->setCurrentTool(TpToolId::kWarp);
        drag(60, 44, 66, 50);
        tool->onCommand(command);
        timers.tick();
        EXPECT_EQ(tools->currentTool()->id(), TpToolId::kBrush);
        EXPECT_EQ(print(), original);
    }
    // From another tool, Scale brings the warp tool up in transform mode.
    tool->onCommand(2050);
    EXPECT_EQ(tools->currentTool()->id(), TpToolId::kWarp);
    EXPECT_EQ(tool->mode(), 0);
    EXPECT_TRUE(tool->isWarping());
}

TEST_F(WarpToolTest, TheCommandServicesReachTheTool) {
    TpWarpToolImpl::install();
    drag(60, 44, 66, 50);
    TpPindleToolManagerServices::current().cancelWarp();
    timers.tick();
    EXPECT_FALSE(tool->isWarping());
    EXPECT_EQ(print(), original);
    TpPindleToolManagerServices::current().setWarpMode(0);
    EXPECT_EQ(tool->mode(), 0);
    TpPindleToolManagerServices::installWarpServices(nullptr);
}

TEST_F(WarpToolTest, TransformAndDistortMoveOtherCorners) {
    // Distort moves the dragged corner alone; transform scales the frame, moving its neighbours too.
    drag(60, 44, 66, 50);
    EXPECT_FLOAT_EQ(corner(1).x, 4);
    EXPECT_FLOAT_EQ(corner(2).y, 4);
    tool->cancelWarp();
    timers.tick();
    tool->setMode(0);
    tools->setCurrentTool(TpToolId::kWarp);
    EXPECT_EQ(tool->mode(), 0);
    drag(60, 44, 66, 50);
    EXPECT_FLOAT_EQ(corner(3).x, 66);
    EXPECT_FALSE(corner(1).y == 44 && corner(2).x == 60);
}

TEST_F(WarpToolTest, APenDownAfterAnInterruptIsIgnoredUntilAHover) {
    tool->onInterruptList();
    tool->penDown(TpPenEvent(60.0f, 4.0f, 1, 0, 90, 0, 0, 0, 1));
    tool->penMove(TpPenEvent(66.0f, 0.0f, 1, 0, 90, 0, 0, 0, 1));
    tool->penUp(TpPenEvent(66.0f, 0.0f, 1, 0, 90, 0, 0, 0, 1));
    EXPECT_FLOAT_EQ(corner(3).x, 60);
    EXPECT_FALSE(tool->options().commitEnabled());
    drag(60, 44, 66, 50);  // its hover clears the flag
    EXPECT_FLOAT_EQ(corner(3).x, 66);
}

TEST_F(WarpToolTest, NothingStartsWhenTheLayerIsLocked) {
    tools->setCurrentTool(TpToolId::kBrush);
    pm.SetLayerLocked(true, pm.GetCurrentLayerIndex(kCurrent), kCurrent);
    tools->setCurrentTool(TpToolId::kWarp);
    EXPECT_FALSE(tool->isWarping());
    EXPECT_EQ(fakeView.cursor, 33);
    drag(60, 44, 66, 50);
    EXPECT_EQ(print(), original);
}

// A square selection 10,10 30x30 on the top layer.
class WarpSelectionTest : public WarpToolTest {
protected:
    void select() {
        tools->setCurrentTool(TpToolId::kBrush);
        manager->clearAllGroups();
        stack()->ClearSelection();
        stack()->MaskAll();
        const float square[] = {10, 10, 40, 10, 40, 40, 10, 40};
        stack()->AddPolygonToSelection(square, 4);
        pm.UpdateSelectionState(slot);
        ASSERT_TRUE(pm.HasSelection(kCurrent));
    }
};

TEST_F(WarpSelectionTest, TheSelectionIsLiftedAndClearedInItsOwnStep) {
    pm.SetLayerOpacity(0.5f, pm.GetCurrentLayerIndex(kCurrent), kCurrent);
    select();
    tools->setCurrentTool(TpToolId::kWarp);
    ASSERT_TRUE(tool->isWarping());
    EXPECT_FALSE(pm.HasSelection(kCurrent));
    ASSERT_GE(manager->numGroups(false), 1);
    EXPECT_STREQ(manager->groupAt(0)->name(), "ClearMask");
    // The frame is the selection's bounds (the square's far edge touches pixel column and row 40).
    EXPECT_FLOAT_EQ(corner(0).x, 10);
    EXPECT_FLOAT_EQ(corner(0).y, 10);
    EXPECT_FLOAT_EQ(corner(3).x, 41);
    EXPECT_FLOAT_EQ(corner(3).y, 41);
    drag(41, 41, 50, 46);
    tool->options().buttonClicked(3);
    timers.tick();
    EXPECT_FALSE(print() == original);
    EXPECT_FLOAT_EQ(pm.GetLayerOpacity(pm.GetCurrentLayerIndex(kCurrent), kCurrent), 0.5f);
    // Outside the selection the layer is untouched: its left column still has its colour.
    uint32_t px = 0;
    int32_t x = 0, y = 0;
    pm.GetLayerImage(top, x, y, kCurrent)
        ->getTile(5 - x, 5 - y, 0, 1, 1, 1, &px, 5 - x, 5 - y, 0, 1, 1, 1, nullptr);
    EXPECT_EQ(px, 0xFF30A050u);
}

TEST_F(WarpSelectionTest, ASelectionWithTwoSelectedLayersStartsNothing) {
    select();
    pane.selected = {top, pm.GetLayerHandle(0, kCurrent, true)};
    tools->setCurrentTool(TpToolId::kWarp);
    EXPECT_FALSE(tool->isWarping());
    EXPECT_TRUE(pm.HasSelection(kCurrent));
    EXPECT_EQ(fakeView.cursor, 33);
}

TEST(WarpManipView, HandleImagesFollowTheState) {
    FakeTransformView fake;
    TpWarpManipView view;
    view.setupHandles();
    ilTile drawn;
    view.showHandle(0, 1, {20, 20, 0}, true, false, false, drawn);
    const TpManipInfo* info = view.record(0);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->current.get(), info->images[1].get());
    EXPECT_EQ(info->x, 18);
    EXPECT_EQ(info->y, 18);
    ASSERT_EQ(fake.overlays.size(), 1u);
    // Another state swaps the image and moves it to the point.
    view.showHandle(0, 0, {30, 30, 0}, true, false, false, drawn);
    EXPECT_EQ(info->current.get(), info->images[0].get());
    EXPECT_EQ(info->x, 28);
    // The same state without force only sets the opacity.
    view.showHandle(0, 0, {50, 50, 0}, false, false, false, drawn);
    EXPECT_EQ(info->x, 28);
    EXPECT_EQ(info->opacity, 0.0f);
    // The frame has no images and the pivot marker starts with its own.
    EXPECT_FALSE(view.record(TpWarpManipView::kOutlineKey)->images[0]);
    EXPECT_TRUE(view.record(TpWarpManipView::kPivotKey)->current);
    view.showHandle(99, 0, {0, 0, 0}, true, false, true, drawn);  // no record: ignored
    view.removeAll();
    EXPECT_TRUE(fake.overlays.empty());
}

// The frame as the manipulator shows it: corners left-top, left-bottom, right-bottom, right-top in view
// pixels, the left and bottom edges idle (state 0), the others highlighted.
class WarpOutlineTest : public doctest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        fake.width = 200, fake.height = 120;
        view.setupHandles();
    }
    void TearDown() override {
        view.removeAll();
        DocumentTest::TearDown();
    }
    void show() {
        const WarpManipPos corners[4] = {{20, 90, 0}, {20, 30, 0}, {150, 30, 0}, {150, 90, 0}};
        const int32_t edges[4] = {0, 1, 2, 0};
        ilTile drawn;
        view.showFrame(TpWarpManipView::kOutlineKey, 8, corners, {85, 60, 0}, edges, true, true,
                       ilTile{20, 30, 0, 131, 61, 1}, drawn);
    }
    uint32_t at(int32_t x, int32_t y) const {
        uint32_t px = 0;
        image()->getTile(x, y, 0, 1, 1, 1, &px, x, y, 0, 1, 1, 1, nullptr);
        return px;
    }
    ilImage* image() const { return view.record(TpWarpManipView::kOutlineKey)->current.get(); }
    static bool painted(uint32_t px) { return (px >> 24) != 0; }
    static int red(uint32_t px) { return int(px & 0xFF); }

    FakeTransformView fake;
    TpWarpManipView view;
};

TEST_F(WarpOutlineTest, TheFrameIsStrokedWhereTheCornersAreAndNowhereElse) {
    show();
    ASSERT_NE(image(), nullptr);
    EXPECT_EQ(image()->getWidth(), 200);
    EXPECT_EQ(image()->getHeight(), 120);
    ASSERT_EQ(fake.overlays.size(), 1u);
    EXPECT_EQ(fake.overlays[0], image());
    struct Probe {
        int32_t x, y;
        bool inked;
    };
    const Probe probes[] = {
        {20, 60, true},    {85, 30, true},   {150, 60, true},  {85, 90, true},  {20, 90, true},
        {150, 30, true},   {85, 60, false},  {40, 60, false},  {85, 45, false}, {5, 5, false},
        {190, 110, false}, {85, 110, false}, {170, 60, false},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(painted(at(p.x, p.y)), p.inked);
    }
    // An idle edge is dark with a white line beside it; a highlighted one is lighter and alone.
    // The edges' states come in the manipulator's order: left 0, bottom 3, right 2, top 1.
    EXPECT_LT(red(at(19, 60)), 40);
    EXPECT_GT(red(at(21, 60)), 200);
    EXPECT_LT(red(at(85, 29)), 40);
    EXPECT_GT(red(at(85, 31)), 200);
    EXPECT_GT(red(at(150, 60)), 80);
    EXPECT_FALSE(painted(at(152, 60)));
    EXPECT_GT(red(at(85, 90)), 80);
    EXPECT_FALSE(painted(at(85, 92)));
}

TEST_F(WarpOutlineTest, TheDocumentAndSymmetryAreUntouched) {
    Symmetry& symmetry = pm.GetSymmetry();
    const int32_t savedMode = symmetry.mode;
    symmetry.mode = Symmetry::kY | Symmetry::kRadial;
    const float centre[2] = {100, 60};
    symmetry.SetCenter(centre);
    PaintParams params = pm.GetPaintParams();
    params.color = PaintColor{0.2f, 0.3f, 0.4f, 1.0f};
    pm.SetPaintParams(params, true);
    const int32_t current = pm.GetCurrentLayerStackIndex();
    const int32_t stacks = pm.GetStackCount();
    const doctest::DocumentPrint before = print();

    show();
    ilImage* first = image();
    fake.width = 300;  // a redraw reuses the image, whatever the view's size now, and the stack
    show();
    EXPECT_EQ(image(), first);
    EXPECT_EQ(image()->getWidth(), 200);

    EXPECT_EQ(symmetry.mode, Symmetry::kY | Symmetry::kRadial);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), current);
    EXPECT_EQ(pm.GetPaintParams().color.blue, 0.4f);
    EXPECT_EQ(print(), before);
    EXPECT_EQ(paintUndoList().GetCount(), 0);
    EXPECT_EQ(pm.GetStackCount(), stacks + 1);
    EXPECT_EQ(fake.overlays.size(), 1u);
    // Unmirrored: the mirror image of the left edge about the centre's axes stays empty.
    EXPECT_FALSE(painted(at(180, 60)));
    EXPECT_FALSE(painted(at(85, 100)));
    view.removeFrame();
    EXPECT_EQ(view.outlineStackIndex(), -1);
    EXPECT_EQ(pm.GetStackCount(), stacks);
    symmetry.mode = savedMode;
}

}  // namespace

namespace {

// A warp recorded through the pen, written to a recording file and read back, then played into a fresh
// document: the same pixels in the same box.
TEST_F(WarpToolTest, ARecordedWarpReplaysIntoAFreshDocument) {
    FakeClock clock;
    FakePump pump{clock};
    setActionTimeSource(&clock);
    omActionRecorder& recorder = omActionRecorder::instance();
    recorder.setMessagePump(&pump);
    resetActionRecorder();
    tools->setCurrentTool(TpToolId::kBrush);

    recorder.startRecording();
    tools->setCurrentTool(TpToolId::kWarp);
    tool->setMode(1);
    drag(60, 44, 66.5f, 50.25f);
    drag(4, 4, 1, 2);
    tools->setCurrentTool(TpToolId::kBrush);
    recorder.stopRecording();
    const Print live = print();
    ASSERT_FALSE(live == original);
    acttest::TempDir folder;
    acttest::reloadRecording(folder);

    TearDown();
    SetUp();
    tools->setCurrentTool(TpToolId::kBrush);
    ASSERT_EQ(print(), original);
    EXPECT_EQ(acttest::play(), 0);
    EXPECT_EQ(print(), live);

    resetActionRecorder();
    recorder.setMessagePump(nullptr);
    setActionTimeSource(nullptr);
}

}  // namespace
