// The availability and state tests as the menus and canExecute ask them: a table over the document
// states (no document, still image, flipbook, selection present, a busy tool), the current layer's
// states, the rules that involve tools and the layer pane, and the menu table.
#include <gtest/gtest.h>

#include <set>

#include "CommandFakes.h"
#include "Commands/CommandManager/CommandTests.h"
#include "Commands/Undo/Undo.h"
#include "Layers/Layer/Layer.h"
#include "UndoTestSupport.h"

namespace {

// Every case starts from a still document whose current paint layer holds pixels, with an image on the
// clipboard and mail available.
class AvailabilityTest : public CommandFixture {
public:
    // Runs before each test. The rows and tests below mostly take something away from this state,
    // so a refused command can be put down to what the test itself removed.
    void SetUp() override {
        CommandFixture::SetUp();
        stack->FillCurrentLayer();
        app.clipboardImage = true;
        app.mail = true;
    }

    // Looks the current layer up on each call, because adding a layer or group can change it. The
    // pointer does not own the layer, so don't keep it across such a step.
    Layer* current() { return stack->currentLayer.get(); }
};

// One row of the state table. prepare is a plain function pointer, so its lambda can capture
// nothing and reaches the fixture through the argument instead, using the fixture's public
// members.
struct DocumentState {
    // Becomes the last part of the test's name, so it has to be unique in the table and may hold
    // only characters that are valid in an identifier.
    const char* name;
    void (*prepare)(AvailabilityTest& test);
    // Filled by position from the rows of 0 and 1 below, so a field added in the middle shifts the
    // later values of each row. Some columns serve several tests: copy also stands for canCut, and
    // stillOnly for eight canvas and print tests.
    bool clear, copy, copyMerged, paste, selectAll, addImage, adjust, stillOnly, cropToSelection, save, mail, flipbook;
};

// clear, copy, merged, paste, selectAll, addImage, adjust, still-only, cropToSelection, save, mail, flipbook
const DocumentState kStates[] = {
    {"NoDocument", [](AvailabilityTest& t) { t.closeDocument(); }, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
    {"StillImage", [](AvailabilityTest&) {}, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, 1, 0},
    {"Flipbook", [](AvailabilityTest& t) { t.openFlipbook(); }, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 1},
    {"SelectionPresent", [](AvailabilityTest& t) { t.selectEverything(); }, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0},
    // Select All as the selection tool leaves it: the mask covers the canvas and the selection layer,
    // which holds the inverse, is all free, so the paint manager shows no selection.
    {"SelectAllLeavesAFreeSelectionLayer",
     [](AvailabilityTest& t) {
         // This sets the mask itself instead of calling selectEverything, then lets the paint
         // manager update its state for the slot. The expected values equal those of
         // SelectionPresent, so the tests may not depend on the paint manager showing a selection.
         MaskImageManager::instance()->getMask()->selectAll();
         t.pm.UpdateSelectionState(t.slot);
     },
     1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0},
    {"FillToolBusy",
     [](AvailabilityTest& t) {
         // The selection is made first so that copy, cut and crop to selection would be available
         // without the busy tool, as the SelectionPresent row shows. Their 0 here therefore comes
         // from the fill tool.
         t.selectEverything();
         t.tools.fillBusy = true;
         t.tools.fillRegion = true;
     },
     0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 0},
};

// WithParamInterface adds the row to the existing fixture, so the TEST_F tests and the table share
// one set-up. Each row gets a fresh fixture, and closing the document in one row does not reach
// the next.
class AvailabilityByState : public AvailabilityTest, public ::testing::WithParamInterface<DocumentState> {};

// Prepares the state, asks each test function directly and then asks canExecute for the matching
// ids, so a rule wired to the wrong id shows up even when the test function itself is right.
TEST_P(AvailabilityByState, TestsAndCanExecuteFollowTheState) {
    const DocumentState& state = GetParam();
    state.prepare(*this);
    const TpCommandContext* c = &context;
    EXPECT_EQ(canClear(c), state.clear);
    // The flag is tried both ways, and both calls share a column with canCut, so in these states
    // it must not change the answer.
    EXPECT_EQ(canCopy(c, false), state.copy);
    EXPECT_EQ(canCut(c), state.copy);
    EXPECT_EQ(canCopy(c, true), state.copy);
    EXPECT_EQ(canCopyMerged(c), state.copyMerged);
    EXPECT_EQ(hasSelectionOnNonEmptyLayer(c), state.copyMerged);
    EXPECT_EQ(canPaste(c), state.paste);
    // Select All stays available with no document open. Among these rows only the busy fill tool
    // turns it off.
    EXPECT_EQ(canSelectAll(c), state.selectAll);
    EXPECT_EQ(canAddImage(c), state.addImage);
    EXPECT_EQ(canAdjustImage(c), state.adjust);
    // These eight share one column: true on a still image, false with no document and false for a
    // flipbook. A test that starts to differ from the others needs a column of its own.
    for (TpCommandTest stillOnly : {canCrop, canMirrorCanvas, canFlipCanvas, canRotateImageCCW, canRotateImageCW,
                                    canResizeImage, canPrint, canPageSetup}) {
        EXPECT_EQ(stillOnly(c), state.stillOnly);
    }
    EXPECT_EQ(canCropToSelection(c), state.cropToSelection);
    EXPECT_EQ(canSave(c), state.save);
    EXPECT_EQ(canSendMail(c), state.mail);
    EXPECT_EQ(isFlipbookOpen(c), state.flipbook);

    // canExecute asks the same tests, and answers true for the ids without a rule.
    EXPECT_EQ(manager.canExecute(534), state.clear);
    EXPECT_EQ(manager.canExecute(535), state.copy);
    EXPECT_EQ(manager.canExecute(538), state.copy);
    EXPECT_EQ(manager.canExecute(537), state.paste);
    // 539 follows the still-only column and not cropToSelection. In the StillImage row
    // canCropToSelection answers false while canExecute(539) answers true.
    EXPECT_EQ(manager.canExecute(539), state.stillOnly);
    EXPECT_EQ(manager.canExecute(540), state.stillOnly);
    EXPECT_EQ(manager.canExecute(544), state.addImage);
    EXPECT_EQ(manager.canExecute(545), state.adjust);
    EXPECT_EQ(manager.canExecute(549), state.adjust);
    // 536 is listed although its neighbours 535 and 537 follow the state, so it has to answer true
    // even with no document. Ids such as -1 and 12345 cover numbers outside the usual range.
    for (int32_t id : {-1, 500, 536, 541, 602, 2110, 9003, 10000, 12345}) {
        EXPECT_TRUE(manager.canExecute(id)) << id;
    }
}

INSTANTIATE_TEST_SUITE_P(DocumentStates, AvailabilityByState, ::testing::ValuesIn(kStates),
                         [](const ::testing::TestParamInfo<DocumentState>& info) { return info.param.name; });

// Each case spoils one property of the same layer and puts it back, so the three refusals are
// tested separately and never add up.
TEST_F(AvailabilityTest, AnUneditableCurrentLayerBlocksTheLayerEdits) {
    struct LayerCase {
        const char* name;
        void (*spoil)(Layer& layer);
    };
    const LayerCase cases[] = {
        {"hidden", [](Layer& l) { l.visible = false; }},
        {"locked", [](Layer& l) { l.locked = true; }},
        {"text", [](Layer& l) { l.flags |= LayerFlags::kText; }},
    };
    // The starting values are read rather than assumed, so the restore at the end of each pass
    // brings back what the fixture really set up.
    const bool visible = current()->visible;
    const bool locked = current()->locked;
    const uint32_t flags = current()->flags;
    for (const LayerCase& each : cases) {
        SCOPED_TRACE(each.name);
        each.spoil(*current());
        EXPECT_FALSE(canClear(&context));
        EXPECT_FALSE(canSelectAll(&context));
        EXPECT_FALSE(canPaste(&context));
        EXPECT_FALSE(canAdjustImage(&context));
        EXPECT_TRUE(canAddImage(&context)) << "a new layer takes the image";
        // With this off the image would have to go into the current layer, which cannot take it.
        // It is switched on again before the next case, whose first canAddImage check expects
        // true.
        still.importIntoNewLayer = false;
        EXPECT_FALSE(canAddImage(&context));
        still.importIntoNewLayer = true;
        // All three properties are restored whichever one was spoiled. Without this the locked
        // case would also run on a hidden layer and could pass for the wrong reason.
        current()->visible = visible;
        current()->locked = locked;
        current()->flags = flags;
    }
    // Shows that the restore worked and that the refusals above came from the spoiled properties.
    EXPECT_TRUE(canClear(&context));
}

// A group differs from the hidden, locked and text layers above: it still accepts a paste as long
// as imports go into a new layer, while those refuse it even then.
TEST_F(AvailabilityTest, AGroupTakesPastesOnlyIntoANewLayer) {
    stack->AddLayerGroup(omString::IString(u"G"), 0, -2, true);
    // The fake pane does not read the stack here, so its flag is set by hand to make both describe
    // a group.
    pane.groupCurrent = true;
    EXPECT_FALSE(canClear(&context));
    EXPECT_TRUE(canPaste(&context));
    EXPECT_TRUE(canAddImage(&context));
    still.importIntoNewLayer = false;
    EXPECT_FALSE(canPaste(&context));
    EXPECT_FALSE(canAddImage(&context));
}

// One row for the tools and the layer pane. Both expected answers are true in the untouched
// fixture, so a false is the effect of prepare.
struct ToolCase {
    const char* name;
    void (*prepare)(AvailabilityTest& test);
    bool clear, adjust;
};

// Several rows work as pairs. A pending edit blocks Clear only when a selection tool is present,
// and a selection blocks the adjustments only when the selection tool is current. Adding 100 to
// the selected handle gives a handle that is not the current layer's.
const ToolCase kToolCases[] = {
    {"LayerTransformCurrent", [](AvailabilityTest& t) { t.tools.transformCurrent = true; }, false, true},
    {"WarpCurrent", [](AvailabilityTest& t) { t.tools.warpCurrent = true; }, false, true},
    {"SelectionEditPending",
     [](AvailabilityTest& t) {
         // Both lines are needed: the row after this one sets pendingEdit alone and expects Clear
         // to stay available.
         t.tools.present.insert(TpToolId::kSelectNew);
         t.tools.pendingEdit = true;
     },
     false, true},
    {"PendingEditWithoutASelectionTool", [](AvailabilityTest& t) { t.tools.pendingEdit = true; }, true, true},
    {"SelectionToolCurrentWithASelection",
     [](AvailabilityTest& t) {
         // The current tool is what counts here. SelectionElsewhere sets the same selection flag
         // without it and keeps the adjustments available.
         t.tools.current = TpToolId::kSelectNew;
         t.tools.selectionOrPending = true;
     },
     true, false},
    {"SelectionElsewhere", [](AvailabilityTest& t) { t.tools.selectionOrPending = true; }, true, true},
    {"RowBeingEdited", [](AvailabilityTest& t) { t.pane.editing = true; }, false, false},
    {"PanesCurrentLayerIsAGroup", [](AvailabilityTest& t) { t.pane.groupCurrent = true; }, false, true},
    {"AnotherLayerSelectedFirst", [](AvailabilityTest& t) { t.pane.selected = {t.pane.selected[0] + 100}; }, true,
     false},
    {"NothingSelected", [](AvailabilityTest& t) { t.pane.selected.clear(); }, true, false},
    // Until the layer pane exists the current layer is the selected one.
    {"NoLayerPane", [](AvailabilityTest&) { TpLayerPaneController::install(nullptr); }, true, true},
};

class ClearAndAdjust : public AvailabilityTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(ClearAndAdjust, FollowToolsAndPane) {
    GetParam().prepare(*this);
    EXPECT_EQ(canClear(&context), GetParam().clear);
    EXPECT_EQ(canAdjustImage(&context), GetParam().adjust);
}

INSTANTIATE_TEST_SUITE_P(ToolsAndPane, ClearAndAdjust, ::testing::ValuesIn(kToolCases),
                         [](const ::testing::TestParamInfo<ToolCase>& info) { return info.param.name; });

TEST_F(AvailabilityTest, AnEmptyLayerCannotBeAdjusted) {
    stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
    // The pane has to select the new layer as well. Otherwise the refusal could come from the
    // selected layer not being the current one, as in the AnotherLayerSelectedFirst row, and would
    // say nothing about emptiness.
    pane.selected = {pm.GetLayerHandle(PaintManager::kCurrent, PaintManager::kCurrent, true)};
    EXPECT_FALSE(canAdjustImage(&context));
    // Only the pixels change between the two checks, so they alone decide the answer.
    stack->FillCurrentLayer();
    EXPECT_TRUE(canAdjustImage(&context));
}

TEST_F(AvailabilityTest, UndoAndRedoFollowTheDocumentsHistory) {
    omUndo::setCurrentManager(omUndo::createManager());
    omUndo::Manager* history = omUndo::currentManager();
    EXPECT_FALSE(canUndo(&context));
    Journal changes;
    // The command joins the group through its constructor, so the pointer is not kept here.
    new JournalCommand(history->newGroup("step", false, false), changes, "a");
    EXPECT_TRUE(canUndo(&context));
    EXPECT_FALSE(canRedo(&context));
    bool refresh = false;
    history->undoIt(&refresh);
    EXPECT_TRUE(canRedo(&context));
    // The step undone above could still be redone, so these two refusals come from the missing
    // document and not from an empty history.
    closeDocument();
    EXPECT_FALSE(canUndo(&context));
    EXPECT_FALSE(canRedo(&context));
    openStill();
    // The document is opened again first, so that the missing manager is the one reason left for
    // the refusal.
    omUndo::setCurrentManager(nullptr);
    EXPECT_FALSE(canRedo(&context)) << "no manager, no redo";
}

TEST_F(AvailabilityTest, SaveWantsChangesOrAFile) {
    EXPECT_FALSE(canSave(&context));
    still.modified = true;
    EXPECT_TRUE(canSave(&context));
    // Cleared again so that the empty file name alone makes Save available, even without changes.
    still.modified = false;
    still.file = omString::IString();
    EXPECT_TRUE(canSave(&context));
}

TEST_F(AvailabilityTest, LayerPaneRulesOfCanExecute) {
    EXPECT_TRUE(manager.canExecute(590));
    pane.addLayerOk = false;
    EXPECT_FALSE(manager.canExecute(590));
    EXPECT_FALSE(manager.canExecute(736));

    EXPECT_TRUE(manager.canExecute(600));
    pane.allLocked = true;
    EXPECT_FALSE(manager.canExecute(600));
    // Unlocked again before the group flag is set, so the refusal of 601 comes from the group and
    // not from the lock.
    pane.allLocked = false;
    pane.hasGroup = true;
    EXPECT_FALSE(manager.canExecute(601));

    // With no pane, ids that need one answer false, while ids that are merely blocked by something
    // in the pane answer true because nothing blocks them.
    TpLayerPaneController::install(nullptr);
    EXPECT_FALSE(manager.canExecute(590)) << "no pane to add a layer";
    EXPECT_FALSE(manager.canExecute(603));
    EXPECT_TRUE(manager.canExecute(600)) << "nothing selected is locked";
    EXPECT_TRUE(manager.canExecute(602));
}

TEST_F(AvailabilityTest, StateTestsReadTheirOwners) {
    Symmetry& symmetry = PaintManager::Instance().GetSymmetry();
    // The mode is a set of bits, so two kinds can be on at once. The tests must pick out their own
    // bit rather than compare the whole value.
    symmetry.mode = Symmetry::kX | Symmetry::kFree;
    EXPECT_TRUE(isSymmetryX(&context));
    EXPECT_FALSE(isSymmetryY(&context));
    EXPECT_FALSE(isRadialSymmetry(&context));
    EXPECT_TRUE(isFreeSymmetry(&context));
    closeDocument();
    EXPECT_FALSE(isSymmetryX(&context)) << "no document, no check mark";
    // The symmetry belongs to the shared PaintManager instance, not to the fixture, so bits left
    // set would carry over into later tests.
    symmetry.mode = 0;

    // The outline mode from the brush tool's two flags: automatic wins over always.
    struct Outline {
        bool automatic, always;
        // 1 is automatic, 0 is always and 2 is off. Exactly one of the three check marks may be
        // set for each value, which the loop checks with the same number.
        int32_t mode;
    };
    for (const Outline o : {Outline{true, true, 1}, Outline{true, false, 1}, Outline{false, true, 0},
                            Outline{false, false, 2}}) {
        tools.automatic = o.automatic;
        tools.always = o.always;
        EXPECT_EQ(brushOutlineMode(), o.mode);
        EXPECT_EQ(isBrushOutlineAutomatic(&context), o.mode == 1);
        EXPECT_EQ(isBrushOutlineAlways(&context), o.mode == 0);
        EXPECT_EQ(isBrushOutlineOff(&context), o.mode == 2);
    }

    // The document has been closed above, so the tests that follow must answer from the view,
    // panes and app without one.
    view.cursorMode = 1;
    lagoon.nub = true;
    panes.visible = {TpCommandWindow::Timeline};
    app.colorEditorOpen = true;
    EXPECT_TRUE(isBrushCrosshairOn(&context));
    EXPECT_FALSE(isLagoonShown(&context));
    EXPECT_TRUE(isTimelineShown(&context));
    EXPECT_FALSE(isToolPaneShown(&context));
    EXPECT_TRUE(isColorEditorShown(&context));
    EXPECT_FALSE(isCustomColorsShown(&context));
    EXPECT_FALSE(isTracingPersistentDataIO(&context));
    EXPECT_FALSE(isTracingStrokingPoints(&context));
}

TEST_F(AvailabilityTest, MenuItemsAskTheirTests) {
    int32_t count = 0;
    const TpMenuItemTest* items = menuItemTests(count);
    // insert reports false in second when the number is already there, which is how a menu number
    // listed twice is caught.
    std::set<int32_t> numbers;
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_TRUE(numbers.insert(items[i].menuNumber).second) << items[i].menuNumber << " twice";
        EXPECT_TRUE(items[i].enabled != nullptr || items[i].checked != nullptr) << items[i].menuNumber;
    }

    // Both start as the opposite of what Clear should give, so the checks fail if menuItemState
    // leaves them unwritten.
    bool enabled = false, checked = true;
    EXPECT_TRUE(menuItemState(33013, &context, enabled, checked));  // Clear
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(checked);
    current()->locked = true;
    // The result says that the item has an entry in the table, not that it is available: a locked
    // layer still gives true here, with enabled set to false.
    EXPECT_TRUE(menuItemState(33140, &context, enabled, checked));  // Flip Layer Vertically follows Clear
    EXPECT_FALSE(enabled);
    tools.automatic = false;
    tools.always = false;
    EXPECT_TRUE(menuItemState(33325, &context, enabled, checked));  // Off
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(menuItemState(33208, &context, enabled, checked));  // the timeline item, on a still image
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(menuItemState(33318, &context, enabled, checked));  // Toggle UI, with no panels to hide
    EXPECT_FALSE(enabled);
    app.panels = true;
    EXPECT_TRUE(menuItemState(33318, &context, enabled, checked));
    EXPECT_TRUE(enabled);
    // An item without a test gives false but still sets enabled to true and checked to false, so
    // the two values can be used either way.
    EXPECT_FALSE(menuItemState(33001, &context, enabled, checked)) << "New has no test";
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(checked);
}

// A plain TEST without the fixture, so no fakes are installed and the context is null. Each
// entry's tests have to cope with that and give an answer.
TEST(MenuItemTests, WithNothingInstalledOnlyUntestedItemsAreEnabled) {
    int32_t count = 0;
    const TpMenuItemTest* items = menuItemTests(count);
    for (int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(items[i].menuNumber);
        // Reset for each item to the opposite of the usual answer, so a value left over from the
        // previous item cannot pass.
        bool enabled = false, checked = true;
        ASSERT_TRUE(menuItemState(items[i].menuNumber, nullptr, enabled, checked));
        // Only "Off" (no outline flag set) and "Lagoon" (not collapsed to its nub) are checked.
        EXPECT_EQ(checked, items[i].menuNumber == 33325 || items[i].menuNumber == 33178);
        // Recovery, mail and the rest need a document or a service; Select All needs a current layer.
        EXPECT_EQ(enabled, items[i].enabled == nullptr);
    }
}

}  // namespace
