// The command manager's protocol: the guard against a second command, the id mapping (Page Up and Down,
// Clear, brush commands), the commit of pending tool edits before dispatch, colour commands, held keys
// and the cancel key.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <iterator>
#include <set>

#include "CommandFakes.h"

namespace {

using Lines = std::vector<std::string>;

class CommandManagerTest : public CommandFixture {
public:
    void SetUp() override {
        CommandFixture::SetUp();
        stack->FillCurrentLayer();
    }
};

// A layer pane whose command handler asks for another command while it runs.
class ReentrantPane : public FakeLayerPane {
public:
    ReentrantPane(CommandJournal& journal, TpCommandManager& manager) : FakeLayerPane(journal), m_manager(manager) {}
    bool executeCommand(int32_t id, bool fromMarkingMenu) override {
        nestedResult = m_manager.executeCommand(500);
        return FakeLayerPane::executeCommand(id, fromMarkingMenu);
    }
    bool nestedResult = false;

private:
    TpCommandManager& m_manager;
};

TEST_F(CommandManagerTest, NoCommandAndNestedCommandsAnswerTrueAndDoNothing) {
    EXPECT_TRUE(manager.executeCommand(-1));
    EXPECT_TRUE(journal.lines.empty()) << journal.text();

    ReentrantPane reentrant(journal, manager);
    TpLayerPaneController::install(&reentrant);
    EXPECT_TRUE(manager.executeCommand(597));  // Hide: the layer pane's
    EXPECT_TRUE(reentrant.nestedResult);
    EXPECT_TRUE(recorder.submitted.empty()) << "the nested Actual Size did not run";
    EXPECT_FALSE(manager.isExecuting());
    EXPECT_TRUE(manager.executeCommand(500)) << "the guard is cleared afterwards";
    EXPECT_EQ(recorder.typeNames(), Lines{"ActualSize"});
}

TEST_F(CommandManagerTest, PendingToolEditsAreCommittedBeforeTheCommandIsDispatched) {
    EXPECT_TRUE(manager.executeCommand(2022));  // Magic Wand
    EXPECT_EQ(journal.lines, (Lines{"tools.finishToolOperations 1", "tools.setSelectionMode 4",
                                    "tools.suspendStrokeModifiers", "tools.closeOverlayTools",
                                    "tools.setCurrentTool 29", "tools.refreshSelectionOptions", "window.afterCommand",
                                    "window.refreshCursor"}));

    // Copy must not end a pending edit: the selection it copies is the pending one.
    journal.clear();
    selectEverything();
    EXPECT_TRUE(manager.executeCommand(535));
    EXPECT_FALSE(journal.has("tools.finishToolOperations 1")) << journal.text();
    EXPECT_EQ(recorder.typeNames().back(), "Copy");

    // A document command commits first, then submits its action, then refreshes.
    journal.clear();
    EXPECT_TRUE(manager.executeCommand(543));  // Save
    EXPECT_EQ(journal.lines, (Lines{"tools.finishToolOperations 1", "action:SaveFile", "window.afterCommand",
                                    "window.refreshCursor"}));
}

TEST_F(CommandManagerTest, TheIdsThatKeepPendingEditsAreExactlyTheListedOnes) {
    const std::set<int32_t> keep = {500,  501,  504,  513,  532,  533,  534,  535,  538,  539,  540,  544,  559,
                                    574,  575,  576,  577,  578,  579,  580,  581,  582,  583,  590,  593,  682,
                                    736,  882,  884,  885,  2002, 2004, 2010, 2041, 2070, 2071, 2080, 2081, 2110,
                                    2111, 2115, 2120, 2121, 2155, 2156, 2157, 2158, 2500, 2501, 2502, 2503, 2510,
                                    9004};
    for (int32_t id = -1; id <= 10001; ++id) {
        const bool listed = keep.count(id) != 0 || (id >= 2126 && id <= 2140);
        ASSERT_EQ(TpCommandManager::commandFinishesPendingEdits(id), !listed) << id;
    }
}

TEST_F(CommandManagerTest, PageKeysStepByThePreference) {
    struct Case {
        int32_t key;
        bool pageUpIsPrevious;
        const char* action;
    };
    for (const Case c : {Case{9009, false, "FileNext"}, Case{9009, true, "FilePrev"}, Case{9010, false, "FilePrev"},
                         Case{9010, true, "FileNext"}}) {
        SCOPED_TRACE(c.key);
        still.pageUpPrevious = c.pageUpIsPrevious;
        recorder.submitted.clear();
        EXPECT_TRUE(manager.executeCommand(c.key));
        ASSERT_EQ(recorder.typeNames(), Lines{c.action});
        EXPECT_EQ(recorder.submitted[0].distance, 1);
    }
    closeDocument();
    recorder.submitted.clear();
    EXPECT_TRUE(manager.executeCommand(9009));
    EXPECT_EQ(recorder.typeNames(), Lines{"FileNext"}) << "without a document Page Up goes forward";
}

TEST_F(CommandManagerTest, ClearRunsOnlyWhenItCanAndElseActsAsNoCommand) {
    EXPECT_TRUE(manager.executeCommand(534));
    EXPECT_EQ(journal.lines, (Lines{"tools.finishPendingOperations 1", "action:Clear", "window.afterCommand",
                                    "window.refreshCursor"}));

    // A transform in progress keeps its edit: Clear clears the floating content instead.
    journal.clear();
    tools.active[TpToolId::kQuickTransform] = true;
    EXPECT_TRUE(manager.executeCommand(534));
    EXPECT_EQ(journal.lines, (Lines{"action:Clear", "window.afterCommand", "window.refreshCursor"}));
    tools.active[TpToolId::kQuickTransform] = false;

    // The selection tool takes the key for its pending edit.
    journal.clear();
    tools.present.insert(TpToolId::kSelectNew);
    tools.consumesClear = true;
    EXPECT_FALSE(manager.executeCommand(534));
    EXPECT_EQ(journal.lines, (Lines{"tools.consumeClearKey", "tools.finishToolOperations 1",
                                    "pane.executeCommand -1"}));

    // With no document Clear maps to no command: the edits are committed and nothing handles it.
    journal.clear();
    tools.consumesClear = false;
    closeDocument();
    EXPECT_FALSE(manager.executeCommand(534));
    EXPECT_EQ(journal.lines, (Lines{"tools.consumeClearKey", "tools.finishToolOperations 1",
                                    "pane.executeCommand -1"}));
    EXPECT_EQ(recorder.typeNames(), (Lines{"Clear", "Clear"})) << "only the two Clears that ran";

    TpCommandContext::install(nullptr);
    openStill();
    EXPECT_FALSE(manager.executeCommand(534)) << "Clear needs the command context";
}

TEST_F(CommandManagerTest, RefusedCommandsAnswerTrueWithoutEffect) {
    closeDocument();
    EXPECT_TRUE(manager.executeCommand(540));  // Crop without a document
    EXPECT_TRUE(journal.lines.empty()) << journal.text();
}

TEST_F(CommandManagerTest, BrushCommandsPassTheUnclampedId) {
    EXPECT_TRUE(manager.executeCommand(10042));
    ASSERT_EQ(recorder.typeNames(), Lines{"ChangeBrush"});
    EXPECT_EQ(recorder.submitted[0].brushType, 10042);
    EXPECT_TRUE(recorder.submitted[0].flags);
    EXPECT_EQ(journal.lines, (Lines{"tools.finishToolOperations 1", "action:ChangeBrush", "tools.activateBrushTool",
                                    "window.afterCommand", "window.refreshCursor"}));

    // The transparent colour turns black first only when the tool under the brush id ignores colour.
    view.color = PaintColor{0, 0, 0, 0};
    recorder.submitted.clear();
    EXPECT_TRUE(manager.executeCommand(10042));
    EXPECT_EQ(recorder.typeNames(), Lines{"ChangeBrush"});
    tools.ignoresPaintColor.insert(10042);
    recorder.submitted.clear();
    EXPECT_TRUE(manager.executeCommand(10042));
    ASSERT_EQ(recorder.typeNames(), (Lines{"ChangeColor", "ChangeBrush"}));
    EXPECT_EQ(recorder.submitted[0].color.alpha, 1.0f);
    EXPECT_EQ(recorder.submitted[0].color.red, 0.0f);
}

TEST_F(CommandManagerTest, ColourCommandsSubmitTheTableColour) {
    struct Case {
        int32_t id;
        PaintColor color;
    };
    const Case cases[] = {{556, {0, 0, 0, 1}},          {557, {0, 1, 0, 1}},       {558, {1, 0, 0, 1}},
                          {560, {0, 0, 1, 1}},          {561, {1, 0, 1, 1}},       {562, {1, 1, 1, 1}},
                          {563, {1, 1, 0, 1}},          {564, {1, 0.627451f, 0, 1}}, {565, {0.9f, 0.9f, 0.9f, 1}},
                          {569, {0.5f, 0.5f, 0.5f, 1}}, {573, {0.1f, 0.1f, 0.1f, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        journal.clear();
        recorder.submitted.clear();
        EXPECT_TRUE(TpCommandManager::isColorCommand(c.id));
        EXPECT_TRUE(manager.executeCommand(c.id));
        ASSERT_EQ(recorder.typeNames(), Lines{"ChangeColor"});
        const PaintColor& got = recorder.submitted[0].color;
        EXPECT_NEAR(got.red, c.color.red, 1e-6);
        EXPECT_NEAR(got.green, c.color.green, 1e-6);
        EXPECT_NEAR(got.blue, c.color.blue, 1e-6);
        EXPECT_EQ(got.alpha, 1.0f);
        EXPECT_EQ(journal.lines,
                  (Lines{"tools.finishToolOperations 1", "panes.adaptCommandColor", "action:ChangeColor",
                         "window.brushChanged 16", "tools.activateBrushOrFillTool", "window.afterCommand",
                         "window.refreshCursor"}));
    }
    for (int32_t id : {555, 559, 574, 583, 585}) {
        EXPECT_FALSE(TpCommandManager::isColorCommand(id)) << id;
    }
    EXPECT_TRUE(TpCommandManager::isColorCommand(584));
}

TEST_F(CommandManagerTest, ColourCommandsRespectTheBrushAndThePalette) {
    // An eraser-type brush takes no colour, but the cursor is still refreshed.
    tools.ignoresPaintColor.insert(TpToolId::kBrush);
    EXPECT_TRUE(manager.executeCommand(558));
    EXPECT_TRUE(recorder.submitted.empty());
    EXPECT_TRUE(journal.has("window.refreshCursor"));
    tools.ignoresPaintColor.clear();

    // The palette's opacity mode may replace the colour.
    panes.replaceColor = true;
    panes.replacement = PaintColor{1, 0, 0, 0.5f};
    EXPECT_TRUE(manager.executeCommand(562));
    ASSERT_EQ(recorder.typeNames(), Lines{"ChangeColor"});
    EXPECT_EQ(recorder.submitted[0].color.alpha, 0.5f);

    // Transparent selects the transparency mode of the colour editor.
    journal.clear();
    EXPECT_TRUE(manager.executeCommand(584));
    EXPECT_EQ(journal.lines, (Lines{"tools.finishToolOperations 1", "panes.setColorEditorMode 3",
                                    "window.afterCommand", "window.refreshCursor"}));

    // colorOfCommand of a nub id does nothing but the refresh.
    journal.clear();
    manager.colorOfCommand(576);
    EXPECT_EQ(journal.lines, (Lines{"window.afterCommand", "window.refreshCursor"}));
}

// Every table colour goes out bit for bit as the table has it, the second time from the kept request; a
// palette that replaces the colour has its own colour submitted, which the kept request never takes on.
TEST_F(CommandManagerTest, ColourCommandsSubmitThePalettesColourAroundTheKeptRequests) {
    const auto bitsOf = [](const PaintColor& c) {
        return std::vector<uint32_t>{std::bit_cast<uint32_t>(c.red), std::bit_cast<uint32_t>(c.green),
                                     std::bit_cast<uint32_t>(c.blue), std::bit_cast<uint32_t>(c.alpha)};
    };
    const PaintColor replaced[] = {{0.25f, 0.5f, 0.75f, 0.4f}, {-0.0f, 0, 0, 1}};
    for (int32_t id = 556; id <= 573; ++id) {
        if (id == 559) {
            continue;
        }
        SCOPED_TRACE(id);
        recorder.submitted.clear();
        panes.replaceColor = false;
        ASSERT_TRUE(manager.executeCommand(id));
        ASSERT_TRUE(manager.executeCommand(id));
        for (const PaintColor& replacement : replaced) {
            panes.replaceColor = true;
            panes.replacement = replacement;
            ASSERT_TRUE(manager.executeCommand(id));
        }
        panes.replaceColor = false;
        manager.colorOfCommand(id);
        manager.applyColorCommand(recorder.submitted[0].color);
        ASSERT_EQ(recorder.submitted.size(), 6u);
        const std::vector<uint32_t> table = bitsOf(recorder.submitted[0].color);
        for (std::size_t i : {1u, 4u, 5u}) {
            EXPECT_EQ(bitsOf(recorder.submitted[i].color), table) << i;
        }
        EXPECT_EQ(bitsOf(recorder.submitted[2].color), bitsOf(replaced[0]));
        EXPECT_EQ(bitsOf(recorder.submitted[3].color), bitsOf(replaced[1])) << "-0 stays -0";
        for (const TpActionRequest& request : recorder.submitted) {
            EXPECT_STREQ(request.typeName, "ChangeColor");
            EXPECT_EQ(request.brushType, 0);
            EXPECT_TRUE(request.file.isEmpty());
        }
    }
}

TEST_F(CommandManagerTest, HeldKeysBeginAndEndTheirTools) {
    struct Case {
        int32_t id;
        Lines begin, end;
    };
    const Case cases[] = {
        {502,
         {"tools.suspendStrokeModifiers", "tools.beginTemporaryTool 5", "tools.refreshHover"},
         {"tools.endTemporaryTool"}},
        {589,
         {"tools.finishPendingOperations 1", "tools.suspendStrokeModifiers", "tools.closeOverlayTools",
          "tools.beginTemporaryTool 4", "tools.refreshHover"},
         {"tools.endTemporaryTool"}},
        {2040, {"tools.beginTemporaryTool 7", "tools.clearPickFinished", "tools.beginScreenPick 0"}, {}},
        {2100, {"tools.setDiagonalLineFlag 1", "tools.refreshHover"}, {"tools.setDiagonalLineFlag 0"}},
        {2101, {"tools.beginNoPressure"}, {"tools.endNoPressure"}},
        {2550, {"view.setHeldViewMode 5", "view.setHeldViewModeActive 1"}, {"view.setHeldViewModeActive 0"}},
        {2551, {"view.setHeldViewMode 0", "view.setHeldViewModeActive 1"}, {"view.setHeldViewModeActive 0"}},
        {2555, {"view.setHeldViewMode 4", "view.setHeldViewModeActive 1"}, {"view.setHeldViewModeActive 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(TpCommandManager::isHoldCommand(c.id));
        journal.clear();
        EXPECT_TRUE(manager.beginHoldCommand(c.id));
        EXPECT_EQ(journal.lines, c.begin);
        journal.clear();
        EXPECT_TRUE(manager.endHoldCommand(c.id));
        EXPECT_EQ(journal.lines, c.end);
    }

    // The eyedropper's pick ends with the key only when it is active and ready.
    tools.ready.insert(TpToolId::kEyeDropper);
    journal.clear();
    EXPECT_TRUE(manager.endHoldCommand(2040));
    EXPECT_EQ(journal.lines, Lines{"tools.endPick"});

    // The brush pad keys are hold commands the hotkey handler serves itself.
    for (int32_t id : {2082, 2083, 2084}) {
        EXPECT_TRUE(TpCommandManager::isHoldCommand(id));
        EXPECT_FALSE(manager.beginHoldCommand(id));
        EXPECT_FALSE(manager.endHoldCommand(id));
    }
    for (int32_t id : {-1, 500, 503, 2041, 2549, 2556, 9000}) {
        EXPECT_FALSE(TpCommandManager::isHoldCommand(id)) << id;
        EXPECT_FALSE(manager.beginHoldCommand(id)) << id;
        EXPECT_FALSE(manager.endHoldCommand(id)) << id;
    }
}

TEST_F(CommandManagerTest, EscapeCancelsPendingWorkAndLeavesFullScreen) {
    tools.present = {TpToolId::kFloodFill, TpToolId::kSelectNew};
    view.fullScreen = true;
    EXPECT_TRUE(manager.executeCommand(9003));
    EXPECT_EQ(journal.lines,
              (Lines{"tools.cancelFillPending", "tools.cancelSelectionEdit", "tools.cancelCrop",
                     "tools.finishOperation 4 0", "tools.finishPendingOperations 0", "view.setFullScreen 0"}));

    // A guide tool is suspended instead, and the view stays full screen; so with a warp cancelled.
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        journal.clear();
        view.fullScreen = true;
        tools.snapTool = which == 0;
        tools.warpCurrent = which == 1;
        EXPECT_TRUE(manager.cancel(9003));
        EXPECT_TRUE(journal.has(which == 0 ? "tools.suspendCurrentSnapTool" : "tools.cancelWarp")) << journal.text();
        EXPECT_FALSE(journal.has("view.setFullScreen 0"));
        EXPECT_TRUE(view.fullScreen);
    }

    // During an eyedropper pick Escape ends the pick and leaves the fills alone.
    journal.clear();
    tools.snapTool = tools.warpCurrent = false;
    tools.ready.insert(TpToolId::kEyeDropper);
    EXPECT_TRUE(manager.cancel(9003));
    EXPECT_EQ(journal.lines, (Lines{"tools.cancelSelectionEdit", "tools.cancelCrop", "tools.finishOperation 4 0",
                                    "tools.endPick"}));

    EXPECT_FALSE(manager.cancel(9004));
}

TEST_F(CommandManagerTest, EnterGoesToTheToolsFirstThenToTheFlipbook) {
    tools.acceptsEnter = true;
    EXPECT_TRUE(manager.executeCommand(9004));
    EXPECT_EQ(journal.lines, Lines{"tools.commitPendingOperations"});

    tools.acceptsEnter = false;
    journal.clear();
    EXPECT_FALSE(manager.executeCommand(9004)) << "a still image has no playback";
    EXPECT_EQ(journal.lines, Lines{"tools.commitPendingOperations"});

    openFlipbook();
    flipbook.editingBackground = true;
    journal.clear();
    EXPECT_TRUE(manager.executeCommand(9004)) << "play and stop work while the background is edited";
    EXPECT_EQ(journal.lines, (Lines{"tools.commitPendingOperations", "panes.timeline 11", "window.afterCommand",
                                    "window.refreshCursor"}));
}

// executeCommand reads availability, keep-pending and colour from one entry per id; canExecute,
// commandFinishesPendingEdits and isColorCommand read the tables row by row. Over every id, in a state
// where most tests pass and in one where the document ones fail, the command runs exactly when canExecute
// says so, commits pending edits exactly when commandFinishesPendingEdits says so and takes the colour
// path exactly for the colour commands.
TEST_F(CommandManagerTest, ExecuteCommandAgreesWithThePredicatesForEveryId) {
    std::vector<int32_t> ids;
    for (int32_t id = -1; id <= 2600; ++id) {
        ids.push_back(id);
    }
    for (int32_t id : {9000, 9001, 9002, 9005, 9006, 9007, 9008, 10000, 10001, 12345}) {
        ids.push_back(id);
    }
    // Cancel, enter, Clear and the page keys map the id first; their own tests cover them.
    const std::set<int32_t> mapped = {-1, 534, 9003, 9004, 9009, 9010};

    struct State {
        const char* name;
        std::function<void()> enter;
    };
    const State states[] = {
        {"a still image with a selection and an image on the clipboard",
         [&] {
             openStill();
             selectEverything();
             app.clipboardImage = true;
         }},
        {"no document and no selection",
         [&] {
             closeDocument();
             MaskImageManager::instance()->getMask()->clear();
             app.clipboardImage = false;
         }},
    };
    std::set<int32_t> refused[2];
    for (std::size_t s = 0; s < std::size(states); ++s) {
        SCOPED_TRACE(states[s].name);
        for (int32_t id : ids) {
            if (mapped.count(id) != 0) {
                continue;
            }
            states[s].enter();
            const int32_t tested = id >= TpCommandId::kFirstBrush ? TpCommandId::kFirstBrush : id;
            const bool available = manager.canExecute(tested);
            const bool finishes = TpCommandManager::commandFinishesPendingEdits(tested);
            const bool colour = id < TpCommandId::kFirstBrush && TpCommandManager::isColorCommand(id);
            journal.clear();
            recorder.submitted.clear();
            manager.executeCommand(id);
            if (!available) {
                ASSERT_TRUE(journal.lines.empty()) << id << ": " << journal.text();
                refused[s].insert(id);
                continue;
            }
            // A refused frame command leaves no line at all; it keeps pending edits.
            const bool finishedFirst =
                !journal.lines.empty() && journal.lines.front() == "tools.finishToolOperations 1";
            EXPECT_EQ(finishedFirst, finishes) << id;
            const bool tookColourPath =
                journal.has("panes.adaptCommandColor") || journal.has("panes.setColorEditorMode 3");
            EXPECT_EQ(tookColourPath, colour) << id << ": " << journal.text();
        }
    }
    // The refusals follow the state: Copy, Cut, the crops, Add Image and the adjustments run with the
    // document and the selection and are refused without them.
    for (int32_t id : {535, 538, 539, 540, 544, 545, 549}) {
        EXPECT_EQ(refused[0].count(id), 0u) << id;
        EXPECT_EQ(refused[1].count(id), 1u) << id;
    }
}

// Requests that never change are built once and kept; every later submission carries the same fields.
TEST_F(CommandManagerTest, KeptRequestsCarryTheirFieldsOnEverySubmission) {
    stack->FillCurrentLayer();
    selectEverything();
    struct Case {
        int32_t id;
        const char* typeName;
        std::function<bool(const TpActionRequest&)> fields;
    };
    const Case cases[] = {
        {500, "ActualSize", [](const TpActionRequest& r) { return r.distance == 1 && r.whichEditor == 0; }},
        {504, "DisplayEditors", [](const TpActionRequest& r) { return r.whichEditor == 1; }},
        {513, "DisplayEditors", [](const TpActionRequest& r) { return r.whichEditor == 2; }},
        {559, "DisplayEditors", [](const TpActionRequest& r) { return r.whichEditor == 4; }},
        {885, "DisplayEditors", [](const TpActionRequest& r) { return r.whichEditor == 7; }},
        {535, "Copy", [](const TpActionRequest& r) { return r.copyShallow; }},
        {536, "Copy", [](const TpActionRequest& r) { return !r.copyShallow; }},
        {548, "ImageColor", [](const TpActionRequest& r) { return r.type == 3 && !r.parm4; }},
        {549, "ImageColor", [](const TpActionRequest& r) { return r.type == 4; }},
        {550, "RotateCanvas", [](const TpActionRequest& r) { return !r.rotateRight; }},
        {551, "RotateCanvas", [](const TpActionRequest& r) { return r.rotateRight; }},
        {552, "FlipCanvas", [](const TpActionRequest& r) { return !r.flipVertical && !r.flipLayerOnly; }},
        {553, "FlipCanvas", [](const TpActionRequest& r) { return r.flipVertical && !r.flipLayerOnly; }},
        {554, "FlipCanvas", [](const TpActionRequest& r) { return !r.flipVertical && r.flipLayerOnly; }},
        {555, "FlipCanvas", [](const TpActionRequest& r) { return r.flipVertical && r.flipLayerOnly; }},
        {585, "FileNext", [](const TpActionRequest& r) { return r.distance == 1; }},
        {587, "FilePrev", [](const TpActionRequest& r) { return r.distance == 1; }},
        {2000, "SaveFileAs", [](const TpActionRequest& r) { return !r.saveAsCopy && r.file.isEmpty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        for (int round = 0; round < 2; ++round) {
            recorder.submitted.clear();
            EXPECT_TRUE(manager.executeCommand(c.id));
            ASSERT_EQ(recorder.submitted.size(), 1u);
            EXPECT_STREQ(recorder.submitted[0].typeName, c.typeName);
            EXPECT_TRUE(c.fields(recorder.submitted[0])) << "round " << round;
        }
    }

    // The lagoon layouts: one kept request for each of the eight, chosen by the state of the moment.
    for (int layout = 0; layout < 8; ++layout) {
        SCOPED_TRACE(layout);
        lagoon.nub = (layout & 4) != 0;
        window.fullScreen = (layout & 2) != 0;
        lagoon.leftHanded = (layout & 1) != 0;
        recorder.submitted.clear();
        manager.executeCommand(576);  // Toggle Lagoon
        manager.executeCommand(578);  // Toggle Fullscreen
        manager.executeCommand(583);  // Lagoon Left
        ASSERT_EQ(recorder.typeNames(), (Lines{"Nub", "Nub", "Nub"}));
        const TpActionRequest& nub = recorder.submitted[0];
        EXPECT_EQ(nub.isNub, !lagoon.nub);
        EXPECT_EQ(nub.isFullScreen, window.fullScreen);
        EXPECT_EQ(nub.isLeftHanded, lagoon.leftHanded);
        const TpActionRequest& full = recorder.submitted[1];
        EXPECT_EQ(full.isNub, lagoon.nub);
        EXPECT_EQ(full.isFullScreen, !window.fullScreen);
        EXPECT_EQ(full.isLeftHanded, lagoon.leftHanded);
        const TpActionRequest& left = recorder.submitted[2];
        EXPECT_EQ(left.isNub, lagoon.nub);
        EXPECT_EQ(left.isFullScreen, window.fullScreen);
        EXPECT_FALSE(left.isLeftHanded);
    }

    // Switch between 2 brushes: the toggle flag follows whether the brush was current.
    for (bool brushCurrent : {true, false, true}) {
        tools.current = brushCurrent ? TpToolId::kBrush : TpToolId::kFloodFill;
        recorder.submitted.clear();
        manager.executeCommand(505);
        ASSERT_FALSE(recorder.submitted.empty());
        EXPECT_STREQ(recorder.submitted[0].typeName, "LastBrush");
        EXPECT_EQ(recorder.submitted[0].toggleBrush, brushCurrent);
    }
}

// The built-in services stand in whenever nothing is installed, before the first install and after an
// uninstall alike; an installed one answers until it is replaced.
TEST(CommandServices, InstallingAndRemovingSwitchesTheCurrentServices) {
    TpPindleToolManagerServices& builtIn = TpPindleToolManagerServices::current();
    EXPECT_FALSE(TpPindleToolManagerServices::isInstalled());
    CommandJournal journal;
    FakeTools first{journal}, second{journal};
    TpPindleToolManagerServices::install(&first);
    EXPECT_EQ(&TpPindleToolManagerServices::current(), &first);
    TpPindleToolManagerServices::install(&second);
    EXPECT_EQ(&TpPindleToolManagerServices::current(), &second);
    TpPindleToolManagerServices::install(nullptr);
    EXPECT_EQ(&TpPindleToolManagerServices::current(), &builtIn);
    EXPECT_FALSE(TpPindleToolManagerServices::isInstalled());
    EXPECT_FALSE(TpPindleToolManagerServices::current().hasTool(TpToolId::kBrush));

    FakeRecorder recorder{journal};
    omActionRecorderServices::install(&recorder);
    TpCommandManager().executeCommand(500);
    omActionRecorderServices::install(nullptr);
    TpCommandManager().executeCommand(500);
    EXPECT_EQ(journal.lines, Lines{"action:ActualSize"}) << "the second went to the built-in recorder";
}

TEST(CommandManagerAlone, WithNothingInstalledCommandsRunWithoutEffect) {
    TpCommandManager manager;
    for (int32_t id : {500, 505, 534, 541, 558, 590, 606, 690, 743, 2110, 9003, 9004, 9009, 10000}) {
        manager.executeCommand(id);
    }
    EXPECT_FALSE(manager.executeCommand(591)) << "no layer pane handles Rename Layer";
    EXPECT_FALSE(manager.isExecuting());
    EXPECT_TRUE(manager.beginHoldCommand(502));
    EXPECT_TRUE(manager.endHoldCommand(502));
}

}  // namespace
