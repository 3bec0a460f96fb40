// The dispatch table and the command handlers: for every id with a row of its own, the actions it
// submits and the step that shows its handler ran, as one table; which menu handlers record actions;
// and the rows whose choice depends on the tools' state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "CommandFakes.h"
#include "Commands/CommandManager/CommandDispatch.h"
#include "Commands/CommandManager/CommandHandlers.h"
#include "Brushes/Management/CommandItemTable.h"
#include "UndoTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// A still document whose current layer holds pixels, a selection over the canvas, an image on the
// clipboard, mail, and the tools that the guide, symmetry and perspective rows look for.
class DispatchTest : public CommandFixture {
public:
    // The row test expects each id in kRows to be carried out, so whatever those commands look for
    // has to be in place here. A new row that needs another tool or state needs it added here.
    void SetUp() override {
        CommandFixture::SetUp();
        stack->FillCurrentLayer();
        selectEverything();
        app.clipboardImage = true;
        app.mail = true;
        // Replaces the whole set of tools that exist. A test can then take one away again, as the
        // symmetry test does.
        tools.present = {TpToolId::kSymmetry, TpToolId::kGuideTools, TpToolId::kRuler,   TpToolId::kEllipse,
                         TpToolId::kFrenchCurve, TpToolId::kCurveRuler, TpToolId::kPerspectiveGuides};
        // One step to undo and one to redo.
        omUndo::setCurrentManager(omUndo::createManager());
        // Two steps are recorded and the later one is undone, which leaves "done" for Undo and
        // "undone" for Redo.
        new JournalCommand(omUndo::currentManager()->newGroup("done", false, false), changes, "a");
        new JournalCommand(omUndo::currentManager()->newGroup("undone", false, false), changes, "b");
        bool refresh = false;
        omUndo::currentManager()->undoIt(&refresh);
    }

    void TearDown() override {
        // The current manager is global and its steps refer to the changes member. Clearing it
        // first keeps them from staying current after the fixture is gone.
        omUndo::setCurrentManager(nullptr);
        CommandFixture::TearDown();
    }

    // The undo steps get a journal of their own, so that their entries do not mix with the command
    // steps that the tests compare line by line.
    Journal changes;

    // Runs the id from a clean journal.
    bool run(int32_t id) {
        // Both records are emptied, so what a test reads afterwards belongs to this run alone and
        // submitted.at(0) is its first action.
        journal.clear();
        recorder.submitted.clear();
        return manager.executeCommand(id);
    }
};

// One id with the expected outcome. Some commands submit an action, some call a fake directly, and
// 505, 532 and 533 do both.
struct Row {
    int32_t id;
    // Compared as a whole and in order, so an empty list is a check too: the id must submit no
    // action.
    Lines actions;
    // A line the row's handler leaves in the journal; empty when the actions show it.
    const char* step;
};

// Rows can look alike: 504 and 885 both submit DisplayEditors, and ActionArgumentsOfTheRows tells
// them apart by their arguments. The toggles show their switching-on half here, because each row
// starts with a fresh fixture; the later tests cover switching off.
const Row kRows[] = {
    {500, {"ActualSize"}, ""},
    {501, {"ZoomToFit"}, ""},
    {502, {}, "tools.setCurrentTool 5"},
    {503, {}, "tools.setCurrentTool 32"},
    {504, {"DisplayEditors"}, ""},
    {505, {"LastBrush"}, "tools.refreshHover"},
    {506, {}, "tools.setCurrentTool 29"},
    {507, {}, "tools.selectAll"},
    {508, {}, "tools.deselect"},
    {513, {"DisplayEditors"}, ""},
    {532, {"Undo"}, "tools.restoreAfterUndo"},
    {533, {"Redo"}, "tools.restoreAfterRedo"},
    {534, {"Clear"}, ""},
    {535, {"Copy"}, ""},
    {536, {"Copy"}, ""},
    {537, {}, "tools.paste"},
    {538, {"Cut"}, ""},
    {539, {}, "tools.cropToSelection"},
    {540, {}, "tools.setCurrentTool 31"},
    {541, {"FileNew"}, ""},
    {542, {"OpenFile"}, ""},
    {543, {"SaveFile"}, ""},
    {544, {}, "window.addImage"},
    {545, {}, "window.adjustBrightnessContrast"},
    {546, {}, "window.adjustHueSaturation"},
    {547, {}, "window.adjustColorBalance"},
    {548, {"ImageColor"}, ""},
    {549, {"ImageColor"}, ""},
    {550, {"RotateCanvas"}, ""},
    {551, {"RotateCanvas"}, ""},
    {552, {"FlipCanvas"}, ""},
    {553, {"FlipCanvas"}, ""},
    {554, {"FlipCanvas"}, ""},
    {555, {"FlipCanvas"}, ""},
    {559, {"DisplayEditors"}, ""},
    {574, {}, "app.toggleUI"},
    {575, {}, "app.toggleUI"},
    {576, {"Nub"}, ""},
    {577, {"Nub"}, ""},
    {578, {"Nub"}, ""},
    {579, {"Nub"}, ""},
    {580, {"Nub"}, ""},
    {581, {"Nub"}, ""},
    {582, {"Nub"}, ""},
    {583, {"Nub"}, ""},
    {585, {"FileNext"}, ""},
    {587, {"FilePrev"}, ""},
    {589, {}, "tools.setCurrentTool 4"},
    {590, {}, "pane.addLayer 0"},
    {593, {}, "pane.mergeDown"},
    {604, {}, "tools.setGuideMode 0"},
    {605, {}, "tools.setGuideMode 2"},
    {606, {}, "tools.activate 13 0"},
    {607, {}, "tools.activate 13 0"},
    {608, {}, "tools.setShape 0"},
    {609, {}, "tools.setShape 1"},
    {610, {}, "tools.setShape 2"},
    {611, {}, "tools.setShape 3"},
    {612, {}, "panes.selectTool 0 1"},
    {637, {}, "tools.setGuideMode 3"},
    {638, {}, "tools.activate 24 0"},
    {682, {}, "window.refreshCursor"},
    {683, {}, "tools.setCurrentTool 23"},
    {684, {}, "tools.setFillMode 0"},
    {685, {}, "tools.setFillMode 1"},
    {686, {}, "tools.setFillMode 2"},
    {687, {}, "tools.setCurrentTool 28"},
    {688, {}, "tools.setSelectionMode 0"},
    {689, {}, "tools.setQuickTransformSelectionMode 2"},
    {690, {}, "tools.activate 21 0"},
    {691, {}, "tools.activate 22 0"},
    {736, {}, "pane.addGroup"},
    {742, {}, "tools.setCurrentTool 29"},
    {743, {}, "tools.activate 13 0"},
    {749, {}, "tools.setCurrentTool 32"},
    {880, {}, "tools.activate 34 0"},
    {881, {}, "tools.setGuideMode 1"},
    {882, {}, "window.refreshCursor"},
    {883, {}, "tools.activate 36 0"},
    {885, {"DisplayEditors"}, ""},
    {888, {}, "tools.drawSelectionOutline"},
    {889, {}, "tools.setFillMode 3"},
    {2000, {"SaveFileAs"}, ""},
    {2002, {}, "app.pageSetup"},
    {2003, {}, "app.print"},
    {2004, {}, "window.requestClose"},
    {2010, {}, "window.preferencesDialog"},
    {2022, {}, "tools.setSelectionMode 4"},
    {2023, {}, "tools.deselect"},
    {2030, {}, "tools.activate 13 1"},
    {2031, {}, "tools.activate 13 0"},
    {2041, {}, "panes.toggleTransparentColor"},
    {2050, {}, "tools.setWarpMode 0"},
    {2051, {}, "tools.setWarpMode 1"},
    {2060, {}, "tools.activate 33 0"},
    {2070, {}, "pane.selectLayerBelow"},
    {2071, {}, "pane.selectLayerAbove"},
    {2080, {}, "tools.stepBrushSize 0"},
    {2081, {}, "tools.stepBrushSize 1"},
    {2150, {}, "view.zoomIn"},
    {2151, {}, "view.zoomOut"},
    {2155, {}, "view.rotateCanvas 0 10"},
    {2156, {}, "view.rotateCanvas 1 10"},
    {2157, {}, "view.rotateCanvas 0 5"},
    {2158, {}, "view.rotateCanvas 1 5"},
    {2500, {"Nub"}, ""},
    {2501, {"Nub"}, ""},
    {2502, {}, "app.toggleUI"},
    {2503, {}, "view.setScrollBars 1"},
    {2510, {}, "panes.showPane 3"},
    {2511, {}, "tools.activate 37 0"},
    {2512, {}, "view.setZoom 1.000000"},
};

class DispatchRows : public DispatchTest, public ::testing::WithParamInterface<Row> {};

// Checks one row from end to end: the id has a row, it is accepted, it submits exactly the listed
// actions, it leaves its step in the journal, and the common refresh comes last.
TEST_P(DispatchRows, SubmitItsActionsOrRunItsHandlerThenRefresh) {
    const Row& row = GetParam();
    EXPECT_TRUE(hasDispatchRow(row.id));
    EXPECT_TRUE(run(row.id)) << journal.text();
    EXPECT_EQ(recorder.typeNames(), row.actions) << journal.text();
    if (*row.step != '\0') {
        EXPECT_TRUE(journal.has(row.step)) << journal.text();
    }
    // Must stop the test, not just report. With fewer than two lines, size() - 2 would wrap round
    // to a huge index in the next line.
    ASSERT_GE(journal.lines.size(), 2u);
    // The two closing steps are checked by position, so a handler that writes to the journal after
    // the refresh fails here.
    EXPECT_EQ(journal.lines[journal.lines.size() - 2], "window.afterCommand");
    EXPECT_EQ(journal.lines.back(), "window.refreshCursor");
}

// The id becomes the test's name, such as Id500. Test names have to be unique, so an id can be
// listed only once in kRows.
INSTANTIATE_TEST_SUITE_P(Table, DispatchRows, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return "Id" + std::to_string(info.param.id); });

TEST_F(DispatchTest, ActionArgumentsOfTheRows) {
    run(504);
    // at(0) throws when nothing was submitted, so a missing action fails the test instead of
    // reading past the end.
    EXPECT_EQ(recorder.submitted.at(0).whichEditor, 1);
    run(885);
    EXPECT_EQ(recorder.submitted.at(0).whichEditor, 7);
    run(536);
    EXPECT_FALSE(recorder.submitted.at(0).copyShallow) << "Copy Merged copies all layers";
    run(535);
    EXPECT_TRUE(recorder.submitted.at(0).copyShallow);
    run(549);
    EXPECT_EQ(recorder.submitted.at(0).type, 4);
    run(551);
    EXPECT_TRUE(recorder.submitted.at(0).rotateRight);
    run(554);
    EXPECT_FALSE(recorder.submitted.at(0).flipVertical);
    EXPECT_TRUE(recorder.submitted.at(0).flipLayerOnly);
    run(541);
    // File New asks for a still document and keeps the save prompt.
    EXPECT_FALSE(recorder.submitted.at(0).isFlipbook);
    EXPECT_FALSE(recorder.submitted.at(0).skipSavePrompt);

    // The lagoon rows toggle one of the three layout flags.
    lagoon.nub = true;
    window.fullScreen = true;
    // Starting with nub and full screen both true, 576 flips the nub to false and passes full
    // screen on unchanged. The action is only recorded, so nub is still true when 2501 flips full
    // screen instead.
    run(576);
    EXPECT_FALSE(recorder.submitted.at(0).isNub);
    EXPECT_TRUE(recorder.submitted.at(0).isFullScreen);
    run(2501);
    EXPECT_TRUE(recorder.submitted.at(0).isNub);
    EXPECT_FALSE(recorder.submitted.at(0).isFullScreen);
    run(582);  // "Lagoon Right" is the left-handed layout
    EXPECT_TRUE(recorder.submitted.at(0).isLeftHanded);
    run(583);
    EXPECT_FALSE(recorder.submitted.at(0).isLeftHanded);

    still.penMode = false;
    // 882 toggles the pen mode. Its row in kRows shows only a cursor refresh, which each row ends
    // with, so the change itself is checked here.
    run(882);
    EXPECT_TRUE(still.penMode);
}

TEST_F(DispatchTest, IdsWithoutARowGoToTheLayerPaneWithoutARefresh) {
    for (int32_t id : {591, 592, 597, 621, 622, 693, 746}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(hasDispatchRow(id));
        EXPECT_TRUE(run(id));
        // The whole journal is compared: tool operations are finished first, the pane gets the id
        // second, and neither window.afterCommand nor window.refreshCursor follows.
        EXPECT_EQ(journal.lines, (Lines{"tools.finishToolOperations 1", "pane.executeCommand" + arg(id)}));
    }
    // Registered names with no handler, and ids nobody handles, answer false.
    for (int32_t id : {2020, 2021, 2125, 884, 586, 588, 639, 646, 2133, 2140, 3000}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(run(id));
        EXPECT_FALSE(journal.has("window.refreshCursor"));
    }
}

TEST_F(DispatchTest, ItemsBoundToABrushRunAsBrushCommands) {
    // The lookup writes a brush for any id but answers true for 3001 alone, so the caller has to
    // go by the answer and not by the written value. For 3001 the brush is 10000 + 3001 = 13001.
    TpCommandItemTable::installCommandIdLookup([](int32_t id, int32_t& brush) {
        brush = 10000 + id;
        return id == 3001;
    });
    EXPECT_TRUE(run(3001));
    // Stops the test if the action is missing, because the next line indexes the list without a
    // check.
    ASSERT_EQ(recorder.typeNames(), Lines{"ChangeBrush"});
    EXPECT_EQ(recorder.submitted[0].brushType, 13001);
    EXPECT_TRUE(journal.has("window.refreshCursor"));
    // The lookup is installed on the class and outlives the fixture, so it is removed to keep 3001
    // unbound in other tests.
    TpCommandItemTable::installCommandIdLookup(nullptr);
}

// A frame command, the timeline operation it should trigger and whether it is refused while the
// frame list is held.
struct FrameRow {
    int32_t id;
    TpTimelineOperation operation;
    // True when the command works only while the flipbook is not held. The ghost and auto keyframe
    // rows are false and run in either case.
    bool unheld;
};

const FrameRow kFrameRows[] = {
    {2110, TpTimelineOperation::PreviousFrame, true},   {2111, TpTimelineOperation::NextFrame, true},
    {2115, TpTimelineOperation::AddKeyframeOnNextFrame, true}, {2120, TpTimelineOperation::PreviousKeyframe, true},
    {2121, TpTimelineOperation::NextKeyframe, true},   {2126, TpTimelineOperation::RemoveFrame, true},
    {2127, TpTimelineOperation::DuplicateKeyframe, true}, {2131, TpTimelineOperation::InsertEmptyFrame, true},
    {2132, TpTimelineOperation::RemoveFrame, true},    {2128, TpTimelineOperation::GhostPrevious, false},
    {2129, TpTimelineOperation::GhostNext, false},     {2130, TpTimelineOperation::AutoKeyframe, false},
};

// Takes each id through three situations: a still image, a flipbook that is free and a flipbook
// that is held.
TEST_F(DispatchTest, FrameCommandsNeedAFlipbookAndSomeAFreeFrameList) {
    for (const FrameRow& row : kFrameRows) {
        SCOPED_TRACE(row.id);
        // Needed on each pass, since the pass before it ended with a flipbook open.
        openStill();
        EXPECT_FALSE(run(row.id)) << "refused on a still image";
        EXPECT_FALSE(journal.has("window.refreshCursor"));
        // Ids handed to the layer pane finish tool operations as their first step. The frame
        // commands must not, or a refused one would still commit the user's edit.
        EXPECT_FALSE(journal.has("tools.finishToolOperations 1")) << "frame commands keep pending edits";

        openFlipbook();
        // Set back explicitly because the pass before left it held.
        flipbook.held = false;
        EXPECT_TRUE(run(row.id));
        EXPECT_TRUE(journal.has("panes.timeline" + arg(int(row.operation)))) << journal.text();
        EXPECT_TRUE(journal.has("window.refreshCursor"));

        flipbook.held = true;
        // For 2110 unheld is true, so the run must be refused and no timeline step recorded. For
        // 2128 it is false, and both must happen. run clears the journal, so the step from the
        // free run cannot be mistaken for this one.
        EXPECT_EQ(run(row.id), !row.unheld);
        EXPECT_EQ(journal.has("panes.timeline" + arg(int(row.operation))), !row.unheld);
    }
}

TEST_F(DispatchTest, FillRowsReturnToTheBrushOnTheirOwnMode) {
    tools.current = TpToolId::kFloodFill;
    // 685 sets fill mode 1, so with that mode already in use it acts as a switch back to the
    // brush.
    tools.fill = 1;
    run(685);  // Linear Fill, already the mode
    EXPECT_TRUE(journal.has("tools.activateBrushTool"));
    // Set again before each run, because the run before has just gone back to the brush.
    tools.current = TpToolId::kFloodFill;
    run(687);  // Flood Fill names no mode
    EXPECT_TRUE(journal.has("tools.activateBrushTool"));
    tools.current = TpToolId::kFloodFill;
    run(686);  // another mode: switch it
    EXPECT_TRUE(journal.has("tools.setFillMode 2"));
    EXPECT_TRUE(journal.has("tools.refreshFillOptions"));
    // The fill tool is current already, so changing the mode must not select it a second time.
    EXPECT_FALSE(journal.has("tools.setCurrentTool 28"));
}

TEST_F(DispatchTest, SelectionShapeRowsAndTheLassoTransform) {
    tools.current = TpToolId::kSelectNew;
    tools.selection = 0;
    run(688);  // the selection Rectangle, already in use
    // Selection mode 0 is what 688 asks for, so the command goes back to the brush. Comparing the
    // whole journal also shows that no selection mode is set on the way.
    EXPECT_EQ(journal.lines, (Lines{"tools.finishToolOperations 1", "tools.activateBrushTool", "window.afterCommand",
                                    "window.refreshCursor"}));

    // The selection tool's state must not turn this into a switch back to the brush, even though
    // both commands are called Rectangle.
    run(609);  // the drawing Rectangle is another command
    EXPECT_TRUE(journal.has("tools.setShape 1"));

    // Lasso while the lasso transform runs starts it again.
    tools.current = TpToolId::kQuickTransform;
    // Mode 2 is the one 689 asks for. Unlike 688 above, a repeat does not return to the brush here
    // but runs the full start again, ending with the tool being selected and its options
    // refreshed.
    tools.selection = 2;
    run(689);
    EXPECT_EQ(journal.lines,
              (Lines{"tools.finishToolOperations 1", "tools.setSelectionMode 2", "tools.setSelectionMode 2",
                     "tools.setStartInTransform 0", "tools.setQuickTransformSelectionMode 2",
                     "tools.setCurrentTool 32", "tools.refreshSelectionOptions", "window.afterCommand",
                     "window.refreshCursor"}));
}

// With no warp running, 683 selects tool 23 and 2050 and 2051 set a warp mode. During a warp all
// three have to cancel it instead, without selecting the transform tool.
TEST_F(DispatchTest, TransformWhileWarpingCancelsTheWarp) {
    tools.warpCurrent = true;
    for (int32_t id : {683, 2050, 2051}) {
        run(id);
        EXPECT_TRUE(journal.has("tools.cancelWarp"));
        EXPECT_FALSE(journal.has("tools.setCurrentTool 23"));
    }
}

TEST_F(DispatchTest, GuideAndStrokeModifierRows) {
    // An active guide switches the guide tools off.
    tools.active[TpToolId::kRuler] = true;
    run(604);
    EXPECT_TRUE(journal.has("tools.deactivate 34"));
    // Switching off must end there. Setting the mode as well would bring back the guide that was
    // just turned off.
    EXPECT_FALSE(journal.has("tools.setGuideMode 0"));

    // Switching from the perspective guides' snapping suspends their grid first.
    tools.active[TpToolId::kRuler] = false;
    // Both flags are set in one go, and the ruler was made inactive just before, so 605 takes the
    // path that switches guides and not the one that turns an active guide off.
    tools.snapTool = tools.snapIsPerspective = true;
    run(605);
    // The order is part of the check. The grid is suspended before the old guide is switched off
    // and the new mode set, and the guide flag stays at 0 from before the switch until after it.
    EXPECT_EQ(journal.lines,
              (Lines{"tools.finishToolOperations 1", "tools.suspendStrokeModifiers", "tools.activateBrushTool",
                     "tools.setGuideFlag 0", "tools.suspendPerspectiveGrid", "tools.deactivate 34",
                     "tools.setGuideMode 2", "tools.setGuideFlag 1", "window.afterCommand", "window.refreshCursor"}));

    // A stroke modifier that is active is switched off.
    tools.snapTool = false;
    // In a fresh fixture 638 activates tool 24, as its row in kRows shows. With the tool active,
    // the same id has to turn it off and not start it again.
    tools.active[TpToolId::kSmooth] = true;
    run(638);
    EXPECT_TRUE(journal.has("tools.deactivate 24"));
    EXPECT_FALSE(journal.has("tools.activate 24 0"));

    // The shape tools switch their companions off first; active shape tools are switched off.
    tools.active[TpToolId::kPredictedStroke] = true;
    // Set again because the run of 638 above has just switched this tool off.
    tools.active[TpToolId::kSmooth] = true;
    run(610);
    // Tool 33 has to be off before 22 starts, so the positions are compared and not just the
    // presence of the two lines.
    EXPECT_LT(journal.indexOf("tools.deactivate 33"), journal.indexOf("tools.activate 22 0"));
    EXPECT_TRUE(journal.has("tools.deactivate 24"));
    // Builds on the run before, which left tool 22 active. 608 therefore switches the shape tools
    // off and must not set a shape.
    run(608);
    EXPECT_TRUE(journal.has("tools.deactivate 22"));
    EXPECT_FALSE(journal.has("tools.setShape 0"));
}

// The runs build on each other: the first starts the symmetry tool, the second finds it on.
// Changing their order or resetting the fakes between them changes what is expected.
TEST_F(DispatchTest, SymmetryRowsAndTheSymmetryTool) {
    // Off: the mode alone, then the tool starts (radial with its flag); the brush is made current.
    run(607);
    // The four modes are each written, with only mode 1 on, so none from an earlier use stays
    // active. This happens before the tool is activated, which then starts with the right mode.
    EXPECT_EQ(journal.lines,
              (Lines{"tools.finishToolOperations 1", "tools.finishPendingOperations 1", "tools.setSymmetryMode 0 0",
                     "tools.setSymmetryMode 1 1", "tools.setSymmetryMode 2 0", "tools.setSymmetryMode 3 0",
                     "tools.activate 13 0", "tools.activateBrushTool", "window.afterCommand",
                     "window.refreshCursor"}));
    // On: the mode is switched.
    run(607);
    // Mode 1 was turned on by the first run, so the same id now turns it off. The tool itself
    // keeps running and is not activated again.
    EXPECT_TRUE(journal.has("tools.setSymmetryMode 1 0"));
    EXPECT_FALSE(journal.has("tools.activate 13 0"));

    // Symmetry (743) switches the tool itself; with shape tools active it refreshes their options.
    tools.active[TpToolId::kShapeTools] = true;
    run(743);
    EXPECT_TRUE(journal.has("tools.deactivate 13"));
    EXPECT_TRUE(journal.has("tools.refreshShapeOptions"));
    run(743);
    // The first 743 turned the tool off, so this one turns it on. Unlike the first run of this
    // test, it leaves the current tool alone because the shape tools are active.
    EXPECT_TRUE(journal.has("tools.activate 13 0"));
    EXPECT_FALSE(journal.has("tools.activateBrushTool")) << "the shape tools stay";

    // Without a symmetry tool the handlers do nothing.
    tools.present.erase(TpToolId::kSymmetry);
    // 606 normally finishes pending operations before it sets a mode. With no symmetry tool it has
    // to leave before that step, so a pending edit is not committed for nothing.
    run(606);
    EXPECT_FALSE(journal.has("tools.finishPendingOperations 1"));
}

// ---- the menu handlers -------------------------------------------------------------------------------

// Help items open web pages; they are left out of the runs below.
bool opensAWebPage(int32_t menuNumber) {
    // A help item added to the menu table needs its number here as well, or the loop in
    // WhichMenuHandlersRecordActions will run it.
    for (int32_t n : {33016, 33186, 33183, 33259, 33176, 33118, 33114, 33115, 33146, 33149, 33227, 33029}) {
        if (n == menuNumber) {
            return true;
        }
    }
    return false;
}

TEST_F(DispatchTest, WhichMenuHandlersRecordActions) {
    // Still image: the frame exports record nothing.
    const std::map<int32_t, Lines> records = {
        {33001, {"FileNew"}},     {33250, {"FileNew"}},     {33251, {"ImportImages"}}, {33252, {"ImportImages"}},
        {33002, {"OpenFile"}},    {33111, {"OpenFile"}},    {33003, {"SaveFile"}},     {33004, {"SaveFileAs"}},
        {33022, {"SaveFileAs"}},  {33008, {"Undo"}},        {33009, {"Redo"}},         {33010, {"Cut"}},
        {33011, {"Copy"}},        {33121, {"Copy"}},        {33013, {"Clear"}},        {33172, {"ImageColor"}},
        {33173, {"ImageColor"}},  {33123, {"RotateCanvas"}}, {33124, {"RotateCanvas"}}, {33126, {"FlipCanvas"}},
        {33125, {"FlipCanvas"}},  {33141, {"FlipCanvas"}},  {33140, {"FlipCanvas"}},   {33178, {"Nub"}},
        // These run their command through the manager.
        {33315, {"ZoomToFit"}},   {33316, {"ActualSize"}},
    };
    int32_t count = 0;
    const TpMenuCommand* items = menuCommands(count);
    std::set<int32_t> numbers;
    // All handlers run on one fixture in table order, so each sees what the ones before it left
    // behind, and its expected actions must hold in that state.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t number = items[i].menuNumber;
        SCOPED_TRACE(number);
        EXPECT_TRUE(numbers.insert(number).second) << "listed twice";
        EXPECT_TRUE(number >= 33001 && number <= 33325);
        // Comes after the checks for duplicates and for the number range, so the help items are
        // still covered by those.
        if (opensAWebPage(number)) {
            continue;
        }
        recorder.submitted.clear();
        EXPECT_TRUE(runMenuCommand(number, &context));
        // A number missing from the map must submit nothing. A handler that starts to record an
        // action therefore fails until it is added to the map.
        const auto expected = records.find(number);
        EXPECT_EQ(recorder.typeNames(), expected != records.end() ? expected->second : Lines{});
    }
    // 33074 lies inside the range checked above but has no handler, so being in range is not
    // enough to be run.
    EXPECT_FALSE(runMenuCommand(33074, &context)) << "recent files are the menu's own";
    EXPECT_FALSE(runMenuCommand(32999, &context));

    // A flipbook exports.
    openFlipbook();
    // These numbers are not in the map above, as the exports record nothing on a still image. With
    // a flipbook open each one submits a single ExportFile.
    for (int32_t number : {33211, 33245, 33210, 33247, 33249}) {
        recorder.submitted.clear();
        runMenuCommand(number, &context);
        EXPECT_EQ(recorder.typeNames(), Lines{"ExportFile"}) << number;
    }
}

TEST_F(DispatchTest, FileHandlersFillTheirActions) {
    // The handlers are called directly here and not through run, so the list is not cleared in
    // between and the indexes 0, 1 and 2 follow the order of the calls.
    newFlipbookCommand(&context);
    EXPECT_TRUE(recorder.submitted.at(0).isFlipbook);
    saveCopyAsCommand(&context);
    EXPECT_TRUE(recorder.submitted.at(1).saveAsCopy);
    newFromTemplateCommand(&context);
    EXPECT_TRUE(recorder.submitted.at(2).openAsTemplate);
    EXPECT_TRUE(recorder.submitted.at(2).file.isEmpty());

    // A recent file opens as a template when its format is a template format.
    struct Recent {
        const char16_t* file;
        bool asTemplate;
    };
    // The format is taken from the extension whatever its case, so cat.WPI counts as a template. A
    // file named just wac has no extension and does not.
    for (const Recent r : {Recent{u"/pictures/cat.wac", true}, Recent{u"/pictures/cat.WPI", true},
                           Recent{u"/pictures/cat.tif", false}, Recent{u"/pictures/wac", false}}) {
        recorder.submitted.clear();
        openFileCommand(&context, omString::IString(r.file), true);
        ASSERT_EQ(recorder.typeNames(), Lines{"OpenFile"});
        EXPECT_EQ(recorder.submitted[0].openAsTemplate, r.asTemplate);
        EXPECT_TRUE(recorder.submitted[0].skipSavePrompt);
        EXPECT_EQ(recorder.submitted[0].file, omString::IString(r.file));
    }

    // Exports of the flipbook: all frames, the current frame, and the export dialog's answer.
    openFlipbook();
    recorder.submitted.clear();
    exportAllFramesCommand(&context);
    exportCurrentFrameCommand(&context);
    exportAnimationCommand(&context);
    // Stops the test unless all three exports were recorded, since the checks below index the list
    // directly.
    ASSERT_EQ(recorder.submitted.size(), 3u);
    // The fixture's flipbook has 24 frames and stands at frame 7. Frame numbers start at 1, so all
    // frames means 1 to 24, and the current frame is a range with the same start and end, 7 to 7.
    EXPECT_EQ(recorder.submitted[0].exportSettings.fromFrame, 1);
    EXPECT_EQ(recorder.submitted[0].exportSettings.toFrame, 24);
    EXPECT_EQ(recorder.submitted[0].exportSettings.format, 0);
    EXPECT_EQ(recorder.submitted[1].exportSettings.fromFrame, 7);
    EXPECT_EQ(recorder.submitted[1].exportSettings.toFrame, 7);
    EXPECT_EQ(recorder.submitted[1].exportSettings.format, 6);
    EXPECT_EQ(recorder.submitted[2].exportSettings.format, 4);

    recorder.submitted.clear();
    exportFlipbookCommand(&context);
    // exportSeen holds what the handler passed to the dialog, filled from the open flipbook. What
    // is exported in the end is the dialog's answer, which carries a different format.
    EXPECT_EQ(panes.exportSeen.toFrame, 24);
    EXPECT_EQ(panes.exportSeen.frameRate, 12);
    EXPECT_EQ(panes.exportSeen.width, 640);
    EXPECT_EQ(panes.exportSeen.channels, 4);
    ASSERT_EQ(recorder.typeNames(), Lines{"ExportFile"});
    EXPECT_EQ(recorder.submitted[0].exportSettings.format, 5) << "the dialog's request is exported";
    panes.exportAccepted = false;
    recorder.submitted.clear();
    exportFlipbookCommand(&context);
    // A dialog that is not accepted must end the command without any export.
    EXPECT_TRUE(recorder.submitted.empty());
}

TEST_F(DispatchTest, EditAndImageHandlersFollowTheirConditions) {
    // Paste does nothing onto a hidden layer; over a transform it commits the transform first.
    stack->currentLayer->visible = false;
    journal.clear();
    pasteCommand(&context);
    // The journal is compared whole, so a refused paste may not even finish or suspend something
    // on the way.
    EXPECT_TRUE(journal.lines.empty());
    stack->currentLayer->visible = true;
    tools.current = TpToolId::kQuickTransform;
    pasteCommand(&context);
    // The transform is finished before the paste, so it is applied to the pixels it was started on
    // and not mixed with the pasted ones.
    EXPECT_EQ(journal.lines, (Lines{"tools.suspendStrokeModifiers", "tools.finishOperation 4 1", "tools.paste"}));

    // Rotating clockwise refreshes the symmetry handles, counter-clockwise does not.
    tools.active[TpToolId::kSymmetry] = true;
    journal.clear();
    // Comes first because the journal is not cleared between the two rotations. After the
    // clockwise one, the line that must be absent here would already be there.
    rotateImageCCWCommand(&context);
    EXPECT_FALSE(journal.has("tools.refreshSymmetryHandles"));
    rotateImageCWCommand(&context);
    EXPECT_TRUE(journal.has("tools.refreshSymmetryHandles"));

    // Crop while cropping goes back to the brush.
    tools.current = TpToolId::kCropNew;
    journal.clear();
    cropCommand(&context);
    // The whole journal is one line, so a second Crop neither starts the tool again nor finishes
    // the crop through another step.
    EXPECT_EQ(journal.lines, Lines{"tools.activateBrushTool"});

    // Preferences while the brush editor captures a brush shows the message and nothing else.
    tools.captureMode = true;
    journal.clear();
    preferencesCommand(&context);
    EXPECT_EQ(journal.lines, Lines{"app.showCaptureModeMessage 4"});

    // The canvas commands wait for a still image.
    openFlipbook();
    journal.clear();
    recorder.submitted.clear();
    // Runs nine handlers in a row with a flipbook open. A single journal check after the loop
    // covers them, because none of them may leave a line.
    for (auto handler : {imageSizeCommand, canvasSizeCommand, cropCommand, rotateImageCWCommand, mirrorCanvasCommand,
                         flipCanvasCommand, pageSetupCommand, printCommand, sendMailCommand}) {
        handler(&context);
    }
    EXPECT_TRUE(journal.lines.empty()) << journal.text();
    mirrorLayerCommand(&context);
    // The recorded actions were last cleared before the loop, so a list with this one entry also
    // shows that the nine handlers above submitted nothing.
    EXPECT_EQ(recorder.typeNames(), Lines{"FlipCanvas"}) << "a layer flips in a flipbook";

    // Invert Selection of a selection that is not the whole canvas inverts it.
    MaskImageManager::instance()->getMask()->markChanged();
    // The set-up selected the whole canvas, and marking the mask as changed just above makes it
    // count as an ordinary selection. Clearing the journal afterwards leaves just the command's
    // own steps to compare.
    journal.clear();
    invertSelectionCommand(&context);
    EXPECT_EQ(journal.lines, Lines{"tools.invertSelection"});
}

TEST_F(DispatchTest, ViewAndWindowHandlers) {
    fitToViewCommand(&context);
    EXPECT_EQ(recorder.typeNames(), Lines{"ZoomToFit"});
    // The redraw has to come after the action, so it is checked as the last line.
    EXPECT_EQ(journal.lines.back(), "view.redraw");

    // The argument uses the numbers of brushOutlineMode: 1 is automatic, 0 is always and 2 is off.
    // Each choice writes both flags, so the earlier choice does not linger.
    brushOutlineCommand(&context, 1);
    EXPECT_TRUE(tools.automatic);
    EXPECT_FALSE(tools.always);
    brushOutlineCommand(&context, 0);
    EXPECT_FALSE(tools.automatic);
    EXPECT_TRUE(tools.always);
    brushOutlineCommand(&context, 2);
    EXPECT_FALSE(tools.automatic || tools.always);

    brushCrosshairCommand(&context);
    EXPECT_EQ(view.cursorMode, 1);
    brushCrosshairCommand(&context);
    EXPECT_EQ(view.cursorMode, 0);

    journal.clear();
    // Only the timeline is visible, so its toggle hides a pane while the custom colors toggle
    // shows one. The layer pane has a controller of its own and answers through pane instead of
    // panes.
    panes.visible = {TpCommandWindow::Timeline};
    toggleTimelineCommand(&context);
    toggleCustomColorsCommand(&context);
    toggleLayerPaneCommand(&context);
    EXPECT_EQ(journal.lines, (Lines{"panes.hidePane 4", "panes.showPane 6", "pane.showPane"}));

    journal.clear();
    collectWindowsCommand(&context);
    // The windows are first kept in the main window and then collected one by one, with the layer
    // pane last.
    EXPECT_EQ(journal.lines,
              (Lines{"app.keepWindowsInMainWindow", "panes.collectWindow 0", "panes.collectWindow 1", "pane.collectWindow"}));

    journal.clear();
    toggleFullScreenCommand(&context);
    presentationModeCommand(&context);
    EXPECT_EQ(journal.lines, (Lines{"view.setFullScreen 1", "window.setPresentationMode 1"}));
}

TEST_F(DispatchTest, ResettingTheTabletReplacesTheBlogWhenAsked) {
    // The last argument replaces a value that may already be set outside the test.
    setenv("QSP_RESET_TABLET", "1", 1);
    view.wintab = true;
    blogCommand(&context);
    // Tablet input is switched off and then on again, which restarts it, and the order matters for
    // that.
    EXPECT_EQ(journal.lines, (Lines{"view.disableWintabInput", "view.enableWintabInput"}));
    // With tablet input not in use there is nothing to restart, and the command must not start it
    // either.
    view.wintab = false;
    journal.clear();
    blogCommand(&context);
    EXPECT_TRUE(journal.lines.empty());
    // The variable belongs to the whole process. The checks above are EXPECTs, which do not leave
    // the function, so this line is reached even when one of them fails.
    unsetenv("QSP_RESET_TABLET");
}

TEST_F(DispatchTest, LoopedPlaybackStopsWhenStopIsPressed) {
    // A reference to loop settings that live outside the fixture, which is why they are put back
    // at the end.
    TpPlaybackLoop& loop = playbackLoop();
    window.dialogLoopCount = 3;
    // A speed of 0 from the dialog is not used as it is: playback below has to run at 0.1.
    window.dialogLoopSpeed = 0.0f;
    loopParametersCommand(&context);
    EXPECT_EQ(loop.loopCount, 3);

    journal.clear();
    startPlaybackCommand(&context);
    // The speed and the result are set once for the whole loop, and then play runs once for each
    // of the three loops.
    EXPECT_EQ(journal.lines, (Lines{"recorder.setSpeed 0.100000", "recorder.resetPlaybackResult", "recorder.play",
                                    "recorder.play", "recorder.play"}));

    // Stop during the second run: the recorder stops playing and no third run starts.
    int runs = 0;
    // Called during each run of play. It captures the local counter by reference, so it has to be
    // removed before the test ends.
    recorder.duringPlay = [&] {
        // playing is true just around the stop call, so the command sees a running playback and
        // not a recording. It happens in run 2 of 3, so the count stays at 2 if the loop heeds the
        // stop.
        if (++runs == 2) {
            recorder.playing = true;
            stopRecordingCommand(&context);
            recorder.playing = false;
        }
    };
    journal.clear();
    startPlaybackCommand(&context);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(journal.has("recorder.stopPlayback"));
    EXPECT_FALSE(journal.has("recorder.stopRecording"));

    // Stop while recording stops the recording.
    recorder.duringPlay = nullptr;
    journal.clear();
    // Nothing is playing now, so the same command has to stop the recording, the opposite of the
    // case above.
    stopRecordingCommand(&context);
    EXPECT_EQ(journal.lines, Lines{"recorder.stopRecording"});

    loop.loopCount = 0;
    journal.clear();
    startPlaybackCommand(&context);
    EXPECT_FALSE(journal.has("recorder.play")) << "a loop count of 0 plays nothing";
    // Puts the default settings back, so later tests do not start with a loop count of 0 or with
    // the speed chosen here.
    loop = TpPlaybackLoop();
}

}  // namespace
