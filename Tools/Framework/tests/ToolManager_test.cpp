// The program's tool manager: its table of tools, the layer-transform rule, pen samples on its lists
// reaching a tool through the coalescer, the stroke modifiers and the tool-wide operations.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Brushes/Presets/BrushPreset.h"
#include "Commands/Actions/BrushToolServices.h"
#include "FakeToolClock.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolViewServices.h"

namespace {

using Entries = std::vector<TpPindleToolManager::ToolEntry>;

// A canvas tool that follows the connection pattern of canvas tools and logs what reaches it.
class RecordingTool : public TpTool {
public:
    RecordingTool(omToolManager* manager, int32_t id, bool strokeModifier = false)
        : TpTool(manager, true), m_id(id), m_strokeModifier(strokeModifier) {}

    // Counts repeated calls too, but connects the handlers only while none are held. Without that
    // check a second activate() would add them again, and one pen sample would be logged twice.
    bool activate() override {
        ++activations;
        if (!listenersConnected()) {
            TpPindleToolManager& m = *pindleToolManager();
            m_down = omRTB::connect(m.penDownCallbacks, this, &RecordingTool::onDown);
            m_move = omRTB::connect(m.penMoveCallbacks, this, &RecordingTool::onMove);
            m_up = omRTB::connect(m.penUpCallbacks, this, &RecordingTool::onUp);
            m_hover = omRTB::connect(m.penHoverCallbacks, this, &RecordingTool::onHover);
            m_lagoon = omRTB::connect(m.lagoonHoverCallbacks, this, &RecordingTool::onLagoonHover);
            setListenersConnected(true);
        }
        setActive(true);
        return true;
    }
    // Disconnects through the stored handles, then clears the flag so that the next activation
    // connects again. With the flag left set, the tool would come back active but deaf.
    bool deactivate() override {
        TpPindleToolManager& m = *pindleToolManager();
        m.penDownCallbacks.disconnect(m_down);
        m.penMoveCallbacks.disconnect(m_move);
        m.penUpCallbacks.disconnect(m_up);
        m.penHoverCallbacks.disconnect(m_hover);
        m.lagoonHoverCallbacks.disconnect(m_lagoon);
        setListenersConnected(false);
        setActive(false);
        return true;
    }
    // onDown, onMove and onUp pass raw samples to the coalescer, and these overrides log what it
    // lets through. The hover handlers skip it and write to the log directly.
    void penDown(const TpPenEvent& e) override { log.push_back("down " + pos(e)); }
    void penMove(const TpPenEvent& e) override { log.push_back("move " + pos(e)); }
    void penUp(const TpPenEvent& e) override { log.push_back("up " + pos(e)); }
    bool isStrokeModifier() const override { return m_strokeModifier; }
    // Neither this nor commitPending() clears the pending flag, so a test that wants the tool idle
    // again has to reset it.
    void finishOperation(bool commit) override { log.push_back(commit ? "finish commit" : "finish discard"); }
    bool hasPendingOperation() const override { return pending; }
    void commitPending() override { log.push_back("commitPending"); }
    int32_t id() const override { return m_id; }
    const char* name() const override { return "RecordingTool"; }

    std::vector<std::string> log;
    int activations = 0;
    bool pending = false;

private:
    static std::string pos(const TpPenEvent& e) {
        return std::to_string(static_cast<int>(e.x)) + "," + std::to_string(static_cast<int>(e.y));
    }
    void onDown(const TpPenEvent& e) { feedPenDown(e); }
    void onMove(const TpPenEvent& e) { feedPenMove(e); }
    void onUp(const TpPenEvent& e) { feedPenUp(e); }
    void onHover(const TpPenEvent& e) { log.push_back("hover " + pos(e) + " kind " + std::to_string(e.deviceKind)); }
    void onLagoonHover(const TpPenEvent& e) { log.push_back("lagoon " + pos(e)); }

    int32_t m_id;
    bool m_strokeModifier;
    CallbackConnection *m_down = nullptr, *m_move = nullptr, *m_up = nullptr, *m_hover = nullptr,
                       *m_lagoon = nullptr;
};

// The id and the flag are template arguments because a maker receives nothing but the manager.
// Each instantiation is a plain function whose address fits the map below.
template <int32_t Id, bool StrokeModifier = false>
omTool* makeRecording(TpPindleToolManager& m) {
    return new RecordingTool(&m, Id, StrokeModifier);
}

// Starts from the program's real table and swaps the makers of the listed ids; the remaining
// entries still build their real tools. Ids 18, 24 and 33 become stroke modifiers.
Entries recordingTable() {
    Entries table = TpPindleToolManager::toolTable();
    const std::map<int32_t, omTool* (*)(TpPindleToolManager&)> makers = {
        {0, &makeRecording<0>},
        {2, &makeRecording<2>},
        {4, &makeRecording<4>},
        {6, &makeRecording<6>},
        {18, &makeRecording<18, true>},
        {23, &makeRecording<23>},
        {24, &makeRecording<24, true>},
        {28, &makeRecording<28>},
        {31, &makeRecording<31>},
        {32, &makeRecording<32>},
        {33, &makeRecording<33, true>},
    };
    // Walking the table keeps its order and adds nothing: a maker whose id is not in the table
    // goes unused.
    for (auto& entry : table) {
        if (auto it = makers.find(entry.id); it != makers.end()) {
            entry.make = it->second;
        }
    }
    return table;
}

TEST(ToolTable, ThirtyToolsUnderTheirIdsAndNames) {
    TpPindleToolManager manager;
    const std::map<int32_t, std::string> expected = {
        {0, "BrushTool"},        {2, "SelectTool"},        {3, "ScrollTool"},
        {4, "TransformLayerTool"}, {5, "PanZoomTool"},     {6, "LassoTool"},
        {7, "EyeDropperTool"},   {9, "BrushResizeTool"},   {11, "RulerTool"},
        {12, "EllipseTool"},     {13, "SymmetryTool"},     {14, "CropTool"},
        {15, "LineTool"},        {16, "RectangleTool"},    {17, "OvalTool"},
        {18, "PolylineTool"},    {20, "FrenchCurveTool"},  {21, "Perspective Guides"},
        {22, "ShapeTools"},      {23, "WarpTool"},         {24, "SmoothTool"},
        {28, "FloodFillTools"},  {29, "SelectToolNew"},    {31, "CropToolNew"},
        {32, "QuickTransformLayerTool"}, {33, "PredictedStrokeTool"}, {34, "GuideTool"},
        {35, "CurveRulerTool"},  {36, "ImageAdjustTools"}, {37, "AutoHideUI"}};
    // Comparing one whole map makes a missing tool, an extra tool and a changed name fail alike.
    std::map<int32_t, std::string> registered;
    for (const auto& [id, tool] : manager.tools()) {
        EXPECT_EQ(tool->id(), id);
        registered[id] = tool->name();
    }
    EXPECT_EQ(registered, expected);
    for (int32_t unused : {1, 8, 10, 19, 25, 26, 27, 30}) {
        EXPECT_EQ(manager.getTool(unused), nullptr) << unused;
    }
    // The scroll tool listens from the start, beside whatever becomes current.
    EXPECT_EQ(manager.currentTool(), nullptr);
    EXPECT_FALSE(manager.noPressureKeyDown());
}

class ToolManagerTest : public ::testing::Test {
protected:
    void SetUp() override { manager.activateBrushTool(); }
    // The cast is unchecked and holds only for ids that recordingTable() replaces. Other tools,
    // such as pan/zoom, are reached through getTool() and the base class.
    RecordingTool& tool(int32_t id) { return *static_cast<RecordingTool*>(manager.getTool(id)); }

    // Declared before the manager, so the clock is constructed first and destroyed last, and
    // exists for as long as the tools do.
    FakeToolClock clock;
    TpPindleToolManager manager{recordingTable()};
};

TEST_F(ToolManagerTest, LayerTransformMakesQuickTransformCurrent) {
    manager.setCurrentTool(TpToolId::kTransformLayer);
    EXPECT_EQ(manager.currentTool()->id(), TpToolId::kQuickTransform);
    // The count of 0 shows that the requested tool is replaced before it is ever activated, rather
    // than switched on and then swapped out.
    EXPECT_EQ(tool(TpToolId::kTransformLayer).activations, 0);
    EXPECT_TRUE(manager.isQuickTransformCurrent());
    EXPECT_FALSE(manager.isTransformLayerCurrent());
}

TEST_F(ToolManagerTest, PenSamplesOnTheListsReachTheToolThinnedPerTick) {
    RecordingTool& brush = tool(TpToolId::kBrush);
    auto sample = [](float x, float y) { return TpPenEvent(x, y, 0.5f, 0.0f, 90.0f, 0.0f, 0, TpPenDevice::kPen, 1.0f); };
    manager.penDownCallbacks.emitArgs<const TpPenEvent&>(sample(0, 0));
    // Moves 1 to 25 arrive one clock step apart, yet the tool sees only 10 and 20. The move to 30
    // comes after the last step and is still logged ahead of the up at 31, so the stroke keeps its
    // final position, while 21 to 25 leave no trace.
    for (int i = 1; i <= 25; ++i) {
        manager.penMoveCallbacks.emitArgs<const TpPenEvent&>(sample(float(i), 0));
        clock.advance(1);
    }
    manager.penMoveCallbacks.emitArgs<const TpPenEvent&>(sample(30, 0));
    manager.penUpCallbacks.emitArgs<const TpPenEvent&>(sample(31, 0));
    EXPECT_EQ(brush.log, (std::vector<std::string>{"down 0,0", "move 10,0", "move 20,0", "move 30,0", "up 31,0"}));

    // A second activation connects nothing twice; after deactivation nothing arrives.
    brush.log.clear();
    brush.activate();
    manager.penDownCallbacks.emitArgs<const TpPenEvent&>(sample(1, 1));
    EXPECT_EQ(brush.log, std::vector<std::string>{"down 1,1"});
    // The switch deactivates the brush and connects the selection. The selection's log holds only
    // (2, 2), because it was not yet listening when (1, 1) was emitted.
    manager.setCurrentTool(TpToolId::kSelect);
    brush.log.clear();
    manager.penDownCallbacks.emitArgs<const TpPenEvent&>(sample(2, 2));
    EXPECT_TRUE(brush.log.empty());
    EXPECT_EQ(tool(TpToolId::kSelect).log, std::vector<std::string>{"down 2,2"});
}

TEST_F(ToolManagerTest, TemporaryToolOverEveryKindOfCurrentToolHandsBack) {
    // Over a canvas tool, a placeholder and a group: the pan/zoom tool lies over and hands back.
    for (int32_t current : {TpToolId::kBrush, TpToolId::kSymmetry, TpToolId::kShapeTools, TpToolId::kFloodFill}) {
        manager.setCurrentTool(current);
        manager.beginTemporaryTool(TpToolId::kPanZoom);
        EXPECT_TRUE(manager.isToolActive(TpToolId::kPanZoom)) << current;
        // currentTool() goes on naming the covered tool while the temporary one lies over it; only
        // its active flag drops. The current tool is therefore not always the one at work.
        EXPECT_FALSE(manager.currentTool()->isActive()) << current;
        manager.endTemporaryTool();
        EXPECT_EQ(manager.currentTool()->id(), current);
        EXPECT_TRUE(manager.currentTool()->isActive()) << current;
        EXPECT_FALSE(manager.getTool(TpToolId::kPanZoom)->isActive());
    }
}

TEST_F(ToolManagerTest, StrokeModifiersSuspendAndOnlyTheLastResumesUnderTheBrush) {
    // Activated directly instead of through setCurrentTool(), so the brush stays current and two
    // modifiers are active side by side. One id is remembered on suspending, here the predicted
    // stroke tool's.
    tool(TpToolId::kSmooth).activate();
    tool(TpToolId::kPredictedStroke).activate();
    EXPECT_TRUE(manager.hasActiveStrokeModifier());
    manager.suspendStrokeModifiers();
    EXPECT_FALSE(tool(TpToolId::kSmooth).isActive());
    EXPECT_FALSE(tool(TpToolId::kPredictedStroke).isActive());
    EXPECT_EQ(manager.lastStrokeModifierId(), TpToolId::kPredictedStroke);
    EXPECT_FALSE(manager.hasActiveStrokeModifier());

    // With the selection current the resume has no effect, but it does not forget the remembered
    // id either: the same call made once the brush is back activates the predicted stroke tool.
    manager.setCurrentTool(TpToolId::kSelect);
    manager.resumeStrokeModifier();
    EXPECT_FALSE(tool(TpToolId::kPredictedStroke).isActive());
    manager.activateBrushTool();
    manager.resumeStrokeModifier();
    EXPECT_TRUE(tool(TpToolId::kPredictedStroke).isActive());
    EXPECT_FALSE(tool(TpToolId::kSmooth).isActive());
}

TEST_F(ToolManagerTest, BrushOrFillPrintsTheNoticeAndKeepsTheFillGroup) {
    struct Changes {
        std::vector<int32_t> ids;
        CallbackList trackingCallbacks;
        void changed(int32_t id) { ids.push_back(id); }
    } changes;
    omRTB::connect(manager.toolChangedCallbacks, &changes, &Changes::changed);
    const std::string notice =
        "TpPindleToolManager::activateBrushOrFillTool() - this method is obsoleted, use activateBrushTool() "
        "instead.\n";

    manager.setCurrentTool(TpToolId::kFloodFill);
    // Emptied after the switch to the fill group, whose own emission would otherwise hide whether
    // the obsolete call emits anything.
    changes.ids.clear();
    ::testing::internal::CaptureStdout();
    manager.activateBrushOrFillTool();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), notice);
    EXPECT_TRUE(manager.isFloodFillCurrent());
    EXPECT_TRUE(changes.ids.empty());
    manager.activateBrushUnlessFill();
    EXPECT_TRUE(manager.isFloodFillCurrent());

    manager.setCurrentTool(TpToolId::kSelect);
    ::testing::internal::CaptureStdout();
    manager.activateBrushOrFillTool();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), notice);
    EXPECT_EQ(manager.currentTool()->id(), TpToolId::kBrush);
}

TEST_F(ToolManagerTest, CompanionStrokeModifiers) {
    using V = std::vector<int32_t>;
    // Each of the three ids yields the other two, in the order 33, 24, 22 with the asked one left
    // out. An id outside them, such as 5, yields an empty list.
    EXPECT_EQ(TpPindleToolManager::companionStrokeModifiers(22), (V{33, 24}));
    EXPECT_EQ(TpPindleToolManager::companionStrokeModifiers(24), (V{33, 22}));
    EXPECT_EQ(TpPindleToolManager::companionStrokeModifiers(33), (V{24, 22}));
    EXPECT_EQ(TpPindleToolManager::companionStrokeModifiers(5), V{});
}

TEST_F(ToolManagerTest, FinishPendingOperationsCommitsTheSelectionAlways) {
    for (int32_t id : {2, 6, 31, 18, 23}) {
        tool(id).pending = true;
    }
    // False asks for a discard, which the selection overrides by committing. Ids 4 and 28 were not
    // marked pending, yet they log a discard as well, because they are asked whatever their state.
    manager.finishPendingOperations(false);
    EXPECT_EQ(tool(2).log, std::vector<std::string>{"finish commit"});
    for (int32_t id : {6, 31, 4, 18, 23, 28}) {
        EXPECT_EQ(tool(id).log, std::vector<std::string>{"finish discard"}) << id;
    }
    // Without anything pending only the layer transform and the fill group are asked.
    for (int32_t id : {2, 6, 31, 4, 18, 23, 28}) {
        tool(id).pending = false;
        tool(id).log.clear();
    }
    manager.finishPendingOperations(true);
    for (int32_t id : {2, 6, 31, 18, 23}) {
        EXPECT_TRUE(tool(id).log.empty()) << id;
    }
    EXPECT_EQ(tool(4).log, std::vector<std::string>{"finish commit"});
    EXPECT_EQ(tool(28).log, std::vector<std::string>{"finish commit"});
}

TEST_F(ToolManagerTest, CommitPendingOperations) {
    // Nothing pending and the brush current: the key runs as an ordinary command.
    EXPECT_FALSE(manager.commitPendingOperations());
    // Every tool holding a pending operation commits.
    tool(6).pending = tool(31).pending = true;
    // The brush is current while tools 6 and 31 hold the work, so the commit reaches tools that
    // are not current.
    EXPECT_TRUE(manager.commitPendingOperations());
    EXPECT_EQ(tool(6).log, std::vector<std::string>{"commitPending"});
    EXPECT_EQ(tool(31).log, std::vector<std::string>{"commitPending"});
    // With these flags cleared, no recording tool reports pending work, so the true below comes
    // from the warp tool being current.
    tool(6).pending = tool(31).pending = false;
    // The warp tool current with nothing pending still commits.
    manager.setCurrentTool(TpToolId::kWarp);
    EXPECT_TRUE(manager.commitPendingOperations());
    EXPECT_EQ(tool(23).log, std::vector<std::string>{"commitPending"});
}

// The cursor and the lagoon as the view controller reports them.
struct FakeView : TpToolViewServices {
    // Installed for its own lifetime, with null put back on destruction so that no pointer to a
    // dead view remains. As a local it ends before the fixture's manager does.
    FakeView() { install(this); }
    ~FakeView() override { install(nullptr); }
    void cursorPosition(float& x, float& y, float& scale) override { x = cx, y = cy, scale = pixelScale; }
    bool lagoonContains(int32_t x, int32_t y) override { return x >= 100 && y >= 100; }
    float cx = 10, cy = 20, pixelScale = 2;
};

TEST_F(ToolManagerTest, RefreshHoverAndNoPressureFollowTheCursor) {
    FakeView view;
    RecordingTool& brush = tool(TpToolId::kBrush);
    manager.refreshHover();
    // Pixel scale 1 in refreshHover: (10, 20) is not over the lagoon.
    EXPECT_EQ(brush.log, std::vector<std::string>{"hover 10,20 kind 1"});
    brush.log.clear();
    view.cx = 120, view.cy = 120;
    manager.refreshHover();
    EXPECT_EQ(brush.log, std::vector<std::string>{"lagoon 120,120"});

    struct NoPressure {
        std::vector<float> began, ended;
        CallbackList trackingCallbacks;
        void onBegan(const TpPenEvent& e) { began.push_back(e.pixelScale); }
        void onEnded(const TpPenEvent& e) { ended.push_back(e.pixelScale); }
    } keys;
    omRTB::connect(manager.noPressureBeganCallbacks, &keys, &NoPressure::onBegan);
    omRTB::connect(manager.noPressureEndedCallbacks, &keys, &NoPressure::onEnded);
    view.cx = 30, view.cy = 30;  // at scale 2: (60, 60), off the lagoon
    // While the key counts as down, a second call emits nothing, so began holds one entry: the
    // pixel scale 2 reported by the view.
    manager.beginNoPressure();
    manager.beginNoPressure();
    EXPECT_EQ(keys.began, std::vector<float>{2.0f});
    EXPECT_TRUE(manager.noPressureKeyDown());
    view.cx = 60, view.cy = 60;  // at scale 2 over the lagoon: the key goes up, nothing emitted
    // At scale 2 the cursor is at (120, 120), past the lagoon's edge at 100. Clearing the key
    // state does not depend on the emission, so a release there cannot leave the key stuck down.
    manager.endNoPressure();
    manager.endNoPressure();
    EXPECT_FALSE(manager.noPressureKeyDown());
    EXPECT_TRUE(keys.ended.empty());
}

TEST_F(ToolManagerTest, DeletingAllToolsCutsTheirConnections) {
    // The brush listens on the pen list and the scroll tool on the scroll bar list, so the checks
    // see connections being removed, not lists that were empty anyway.
    manager.deleteAllTools();
    EXPECT_FALSE(manager.penDownCallbacks.hasConnections());
    EXPECT_FALSE(manager.scrollBarCallbacks.hasConnections());
    EXPECT_EQ(manager.getTool(TpToolId::kBrush), nullptr);
    // The list is emitted twice during shutdown: the second run finds nothing.
    manager.deleteAllTools();
    // Emitting on the emptied list must reach no handler; a connection left behind would call into
    // a deleted tool.
    manager.penDownCallbacks.emitArgs<const TpPenEvent&>(TpPenEvent());
}

}  // namespace

namespace {

TEST(ToolManagerSeams, TheManagerIsTheViewsToolManagerAndAnswersTheBrushActionWhileItExists) {
    {
        // The inner scope destroys the manager before the last two checks. It is built on the real
        // table, so real tools answer isStrokeModifier() here.
        TpPindleToolManager manager;
        EXPECT_EQ(TpCanvasToolManager::current(), &manager);
        TpBrushToolServices& services = TpBrushToolServices::current();
        EXPECT_TRUE(services.hasTool(TpToolId::kScroll));
        EXPECT_FALSE(services.hasTool(1));
        EXPECT_TRUE(services.isStrokeModifier(TpToolId::kSmooth));
        EXPECT_TRUE(services.isStrokeModifier(TpToolId::kShapeTools));
        EXPECT_FALSE(services.isStrokeModifier(TpToolId::kBrush));

        manager.activateBrushTool();
        EXPECT_EQ(manager.currentToolId(), TpToolId::kBrush);
        // -1 means no temporary tool, since 0 is a valid id.
        EXPECT_EQ(manager.temporaryToolId(), -1);
        manager.beginTemporaryTool(TpToolId::kPanZoom);
        EXPECT_EQ(manager.temporaryToolId(), TpToolId::kPanZoom);
        EXPECT_TRUE(manager.isToolOn(TpToolId::kPanZoom));
        EXPECT_FALSE(manager.isToolOn(TpToolId::kEyeDropper));
        manager.endTemporaryTool();
        manager.setCurrentTool(TpToolId::kFloodFill);
        EXPECT_TRUE(manager.fillToolGroupIsCurrent());
    }
    // Without a manager the first accessor returns null, which its callers have to check. The
    // second still returns an object, which answers that it has no such tool.
    EXPECT_EQ(TpCanvasToolManager::current(), nullptr);
    EXPECT_FALSE(TpBrushToolServices::current().hasTool(TpToolId::kScroll));
}

}  // namespace
