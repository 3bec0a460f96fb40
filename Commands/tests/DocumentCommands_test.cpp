// The document's layer, background and guide commands over the real paint manager: each is one undo step
// whose undo and redo give back the exact document before and after it.

#include "Commands/Document/DocumentCommands.h"

#include <functional>

#include "Commands/Document/ToolSeams.h"
#include "DocumentTestSupport.h"
#include "Layers/Text/LayerTextObj.h"

namespace {

using doctest::DocumentPrint;
using doctest::DocumentTest;

// One command for the step test. perform returns true when the command made its step, and
// groupName is the text the history shows, which must match the code letter for letter.
struct StepCase {
    const char* name;
    const char* groupName;
    std::function<bool(PaintManager&)> perform;
};

// The layer numbers refer to the fixture's two layers, with 1 at the bottom. A new row must use
// values that differ from the document's present ones, because the test requires a visible change.
const StepCase kSteps[] = {
    {"hide", "HideLayer", [](PaintManager&) { return TpHideLayerCommand::performCommand(true, -2, {1, 2}); }},
    {"lock", "LockLayer", [](PaintManager&) { return TpLockLayerCommand::performCommand(true, {2}); }},
    {"preserve", "PreserveTransparency",
     [](PaintManager&) { return TpPreserveTransparencyCommand::performCommand(true, {1}); }},
    {"clipping", "SetLayerClippingMask",
     [](PaintManager&) { return TpSetLayerClippingMaskCommand::performCommand(true, {2}); }},
    {"opacity", "LayerTransparency",
     [](PaintManager&) { return TpLayerTransparencyCommand::performCommand(0.25f, {1, 2}); }},
    {"blend mode", "SetBlendMode", [](PaintManager&) { return TpSetLayerBlendModeCommand::performCommand(3, {1}); }},
    {"colour label", "SetColorLable",
     [](PaintManager&) { return TpSetLayerColorLableCommand::performCommand(5, {1, 2}); }},
    {"rename", "RenameLayer",
     [](PaintManager&) {
         // The command replaces the layer's whole naming state. Starting from the present state
         // and changing one member keeps the rest as it was.
         TpRenameLayerCommand::State state = TpRenameLayerCommand::stateOf(2);
         state.name = omString::IString(u"Ink");
         return TpRenameLayerCommand::performCommand(state, 2);
     }},
    {"background", "ChangeBackgroundLayer",
     [](PaintManager&) { return TpChangeBackgroundCommand::performCommand(false, PaintColor{0.2f, 0.3f, 0.4f, 1}); }},
};

// The rows share one document. The closing undo of a row brings back the state the next row starts
// from, so a command whose undo is not exact fails here, on its own row.
TEST_F(DocumentTest, EachCommandIsOneStepThatUndoAndRedoWalkExactly) {
    for (const StepCase& c : kSteps) {
        SCOPED_TRACE(c.name);
        // The previous row ends with its step undone but still open to redo. Clearing it lets the
        // count of one below refer to this row alone.
        manager->clearAllGroups();
        document.count = 0;
        const DocumentPrint before = print();
        ASSERT_TRUE(c.perform(pm));
        const DocumentPrint after = print();
        EXPECT_FALSE(after == before);
        ASSERT_EQ(manager->numGroups(false), 1);
        EXPECT_STREQ(manager->groupAt(-1)->name(), c.groupName);
        EXPECT_EQ(document.count, 1);
        ASSERT_TRUE(undo());
        EXPECT_TRUE(print() == before);
        // The undo takes back the change mark too, so a document returned to its starting point
        // counts as unchanged.
        EXPECT_EQ(document.count, 0);
        ASSERT_TRUE(redo());
        EXPECT_TRUE(print() == after);
        ASSERT_TRUE(undo());
    }
}

TEST_F(DocumentTest, UndoOfAFlagGivesEachLayerItsOwnFlagBack) {
    // These two calls go straight to the paint manager and prepare one layer for each command that
    // already has the flag. An undo that merely turned the flag round for the whole list would
    // show layer 1 and unlock layer 2.
    pm.SetLayerVisible(false, 1, -2, 0);
    pm.SetLayerLocked(true, 2, -2);
    ASSERT_TRUE(TpHideLayerCommand::performCommand(true, -2, {1, 2}));
    ASSERT_TRUE(TpLockLayerCommand::performCommand(true, {1, 2}));
    // The lock was made last, so it is undone first and the hide second.
    ASSERT_TRUE(undo());
    ASSERT_TRUE(undo());
    EXPECT_FALSE(pm.IsLayerVisible(1, -2));  // hidden before the hide: stays hidden
    EXPECT_TRUE(pm.IsLayerVisible(2, -2));
    EXPECT_FALSE(pm.IsLayerLocked(1, -2));
    EXPECT_TRUE(pm.IsLayerLocked(2, -2));  // locked before the lock: stays locked
}

TEST_F(DocumentTest, RefusedChangesMakeNoStepAndKeepTheHistory) {
    // This step is the witness: a refused command that opened or closed a group would change the
    // count, or would stand in the way when the lock is undone at the end.
    ASSERT_TRUE(TpLockLayerCommand::performCommand(true, {1}));
    const int groups = manager->numGroups(false);
    EXPECT_FALSE(TpHideLayerCommand::performCommand(true, -2, {}));
    EXPECT_FALSE(TpLockLayerCommand::performCommand(true, {}));
    EXPECT_FALSE(TpSetLayerBlendModeCommand::performCommand(2, {}));
    EXPECT_FALSE(TpSetLayerColorLableCommand::performCommand(2, {}));
    // Not a group, and two layers: refused without a step, so the lock can still be undone.
    EXPECT_FALSE(TpGroupCollapsedCommand::performCommand(true, {1}, -2));
    EXPECT_FALSE(TpGroupCollapsedCommand::performCommand(true, {1, 2}, -2));
    EXPECT_EQ(manager->numGroups(false), groups);
    ASSERT_TRUE(undo());
    EXPECT_FALSE(pm.IsLayerLocked(1, -2));
}

TEST_F(DocumentTest, GroupBlendModeReachesOnlyGroupsAndUndoRestoresEveryMode) {
    addLayer(0xFF00FF00u, 10, 10, 8, 8);
    pm.GroupLayers({3}, -2, false);
    manager->clearAllGroups();
    // Layer 3 keeps its number when it is grouped, and the group comes after it as 4.
    const int32_t group = 4;  // members number before their group
    ASSERT_TRUE(pm.IsLayerGroup(pm.GetLayerHandle(group, -2, true), -2));
    // Gives layer 1 and the group mode 2 and leaves layer 2 at 0, so the checks below can tell a
    // layer that was passed over from one that was reset.
    ASSERT_TRUE(TpSetLayerBlendModeCommand::performCommand(2, {1, group}));
    const DocumentPrint before = print();
    const int32_t groupModeBefore = pm.GetLayerBlendMode(pm.GetLayerHandle(group, -2, true), -2);
    // The list holds two plain layers and a group. The layers keep their modes 2 and 0 and just
    // the group takes 0xFFFF, although the command as a whole succeeds.
    ASSERT_TRUE(TpSetLayerBlendModeCommand::performCommand(TpSetLayerBlendModeCommand::kGroupMode, {1, 2, group}));
    EXPECT_EQ(pm.GetLayerBlendMode(pm.GetLayerHandle(1, -2, true), -2), 2);
    EXPECT_EQ(pm.GetLayerBlendMode(pm.GetLayerHandle(2, -2, true), -2), 0);
    EXPECT_EQ(pm.GetLayerBlendMode(pm.GetLayerHandle(group, -2, true), -2), 0xFFFF);
    EXPECT_NE(groupModeBefore, 0xFFFF);
    ASSERT_TRUE(undo());
    EXPECT_TRUE(print() == before);
}

TEST_F(DocumentTest, GroupCollapseOfOneGroupIsAStep) {
    pm.GroupLayers({2}, -2, false);
    manager->clearAllGroups();
    // Layer 2 stays number 2 inside the group, and the group itself becomes 3.
    const int32_t group = 3;
    ASSERT_TRUE(TpGroupCollapsedCommand::performCommand(true, {group}, -2));
    EXPECT_FALSE(pm.IsGroupExpanded(pm.GetLayerHandle(group, -2, true), -2));
    // Looks at the first command inside the group, where the other tests look at the name of the
    // group itself.
    EXPECT_STREQ(manager->groupAt(-1)->commandAt(0)->name(), "GroupCollapsed");
    ASSERT_TRUE(undo());
    EXPECT_TRUE(pm.IsGroupExpanded(pm.GetLayerHandle(group, -2, true), -2));
}

TEST_F(DocumentTest, ColourLabelAlreadySetStillMarksTheDocument) {
    ASSERT_TRUE(TpSetLayerColorLableCommand::performCommand(4, {1}));
    // Clears the mark left by the first call, so the 1 below comes from the repeated label alone.
    document.count = 0;
    ASSERT_TRUE(TpSetLayerColorLableCommand::performCommand(4, {1}));
    EXPECT_EQ(pm.GetLayerColorLabel(1, -2), 4);
    EXPECT_EQ(document.count, 1);
}

TEST_F(DocumentTest, MoveLayerRedoAddsAndUndoTakesTheOffset) {
    omUndo::Group* group = manager->newGroup("move", false, false);
    float x0 = 0, y0 = 0;
    pm.GetLayerPositionF(x0, y0, 2, -2);
    // Constructing a command with a group files it there, which is how undo finds it later. The
    // constructor does not move anything; the change comes with doCommand. The command names no
    // layer and moves the current one, which is layer 2 here.
    auto* move = new TpMoveLayerCommand(group, 10, -5);
    ASSERT_TRUE(move->doCommand());
    float x = 0, y = 0;
    pm.GetLayerPositionF(x, y, 2, -2);
    EXPECT_EQ(x, x0 + 10);
    EXPECT_EQ(y, y0 - 5);
    ASSERT_TRUE(undo());
    pm.GetLayerPositionF(x, y, 2, -2);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
}

TEST_F(DocumentTest, WithUndoOffTheCommandRunsOnceAndIsNotKept) {
    // A limit of -1 turns undo off. The command must still do its work and report success, though
    // no group is kept.
    manager->setMaxGroups(-1);
    ASSERT_TRUE(TpLockLayerCommand::performCommand(true, {1}));
    EXPECT_TRUE(pm.IsLayerLocked(1, -2));
    EXPECT_EQ(manager->numGroups(false), 0);
}

TEST_F(DocumentTest, WithoutAManagerNothingChanges) {
    omUndo::setCurrentManager(nullptr);
    const DocumentPrint before = print();
    EXPECT_FALSE(TpHideLayerCommand::performCommand(true, -2, {1}));
    EXPECT_FALSE(TpChangeBackgroundCommand::performCommand(false, PaintColor{0, 0, 0, 1}));
    EXPECT_TRUE(print() == before);
    // The fixture goes on using manager after the test body, so it gets a new manager that is also
    // made the current one.
    manager = omUndo::createManager();
    omUndo::setCurrentManager(manager);
}

TEST_F(DocumentTest, MismatchedOldValuesFailTheUndoAndClearTheHistory) {
    ASSERT_TRUE(TpLockLayerCommand::performCommand(true, {1}));
    omUndo::Group* group = manager->newGroup("LayerTransparency", false, false);
    // One old opacity for two layers. Doing the command needs just the new value and succeeds;
    // undoing it needs an old value for each layer and cannot go through.
    auto* command = new TpLayerTransparencyCommand(group, 0.5f, {1.0f}, {1, 2});
    ASSERT_TRUE(command->doCommand());
    EXPECT_FALSE(undo());
    // The failed undo drops the whole history, including the earlier lock step that could have
    // been undone on its own.
    EXPECT_EQ(manager->numGroups(false), 0);
    EXPECT_FALSE(manager->canUndo());
}

TEST_F(DocumentTest, CurrentLayerCommandSelectsThePaneRowBothWays) {
    // Layer 2 is current at the start, so the change to 1 and the return to 2 both show up in the
    // layer number and in the pane's row.
    ASSERT_EQ(pm.GetCurrentLayerIndex(-2), 2);
    ASSERT_TRUE(TpChangeLayerCommand::performCommand(pm.GetCurrentLayerStackIndex(), 1));
    EXPECT_EQ(pm.GetCurrentLayerIndex(-2), 1);
    EXPECT_EQ(pane.selectedRow, 1);
    ASSERT_TRUE(undo());
    EXPECT_EQ(pm.GetCurrentLayerIndex(-2), 2);
    EXPECT_EQ(pane.selectedRow, 2);
    EXPECT_EQ(pane.layersChanged, 1);
}

TEST_F(DocumentTest, ProxyCommandsEnterAndLeaveOnceEach) {
    omUndo::Group* group = manager->newGroup("proxy", false, false);
    auto* enter = new TpEnterProxyCommand(group, true);
    EXPECT_STREQ(enter->name(), "BeginProxy");
    ASSERT_TRUE(enter->doCommand());
    EXPECT_TRUE(pm.IsInProxyMode(-2));
    // Were the second enter to count as a nested one, the single undo below would leave the
    // document in proxy mode.
    ASSERT_TRUE(enter->doCommand());  // a repeated enter does nothing
    EXPECT_TRUE(pm.IsInProxyMode(-2));
    ASSERT_TRUE(undo());
    EXPECT_FALSE(pm.IsInProxyMode(-2));
}

TEST_F(DocumentTest, RedrawBlockSkipsOneRedrawWhenTheToolDrewItself) {
    omUndo::Group* group = manager->newGroup("block", false, false);
    // Built without a group, so it is in no history. The test owns it on the stack and calls its
    // two directions by hand.
    TpBlockRedrawCommand block(nullptr, true, true);
    (void)group;
    ASSERT_TRUE(block.doCommand());
    EXPECT_TRUE(view.blocked);
    // The flag is static and so shared by all commands of this type. It serves once: the next undo
    // lifts the block without a redraw and resets the flag, and the undo after that redraws again.
    TpBlockRedrawCommand::skipNextRedraw = true;
    ASSERT_TRUE(block.undoCommand());
    EXPECT_FALSE(view.blocked);
    EXPECT_EQ(view.redraws, 0);
    EXPECT_FALSE(TpBlockRedrawCommand::skipNextRedraw);
    ASSERT_TRUE(block.doCommand());
    ASSERT_TRUE(block.undoCommand());
    EXPECT_EQ(view.redraws, 1);
}

// Stands in for the guides tool and stores whatever a command hands it, so the test can read the
// result of an undo or redo directly. A point index has to stay within 0 to 3.
class FakeGuides : public TpPerspectiveGuides {
public:
    void setMode(int32_t m) override { mode = m; }
    void setGuideValue(float v) override { value = v; }
    void setGuidePoint(int32_t index, const float p[2]) override { points[index][0] = p[0], points[index][1] = p[1]; }
    int32_t mode = 0;
    float value = 0;
    float points[4][2] = {};
};

TEST_F(DocumentTest, GuideCommandsRecordedInTheToolsOpenGroupWalkOneAtATime) {
    FakeGuides guides;
    TpPerspectiveGuides::install(&guides);
    omUndo::Group* group = manager->newGroup("PerspectiveGuides", false, true);
    // With a step of 1, an undo or redo moves by one command and not by the whole group. The three
    // commands below therefore take three undos, in reverse order: the value, the point, the mode.
    group->setStep(1);
    // The tool made the changes; the commands are only recorded.
    guides.mode = 2;
    new TpChangePerspectiveGuidesModeCommand(group, 0, 2);
    const float from[2] = {1, 2}, to[2] = {5, 6};
    guides.points[1][0] = 5, guides.points[1][1] = 6;
    new TpMovePerspectiveGuidesPointCommand(group, 1, from, to);
    guides.value = 0.75f;
    new TpMovePerspectiveGuidesPointCommand(group, 0.5f, 0.75f);
    ASSERT_TRUE(undo());
    EXPECT_EQ(guides.value, 0.5f);
    // The point still has its new position, which proves that the first undo stopped after one
    // command.
    EXPECT_EQ(guides.points[1][0], 5);
    ASSERT_TRUE(undo());
    EXPECT_EQ(guides.points[1][0], 1);
    EXPECT_EQ(guides.points[1][1], 2);
    ASSERT_TRUE(undo());
    EXPECT_EQ(guides.mode, 0);
    ASSERT_TRUE(redo());
    EXPECT_EQ(guides.mode, 2);
    // Also needed because guides is a local object: the installed pointer must not outlive the
    // test.
    TpPerspectiveGuides::install(nullptr);
    // The tool is gone: the command fails and the history goes (the walk that moved nothing then reports
    // the end of the queue).
    redo();
    EXPECT_EQ(manager->numGroups(false), 0);
}

TEST_F(DocumentTest, ColourAdjustmentIsOneStepWithItsPaintRecord) {
    const DocumentPrint before = print();
    const float values[3] = {0.5f, 1.0f, 0};
    ASSERT_TRUE(TpAdjustColorCommand::performCommand(TpAdjustColorCommand::kBrightnessContrast, values, 0));
    ASSERT_EQ(manager->numGroups(false), 1);
    omUndo::Group* group = manager->groupAt(-1);
    EXPECT_STREQ(group->name(), "AdjustColor");
    // The two commands are the adjustment itself and the paint record with the layer's pixels,
    // held in one group so that a single undo takes back both.
    EXPECT_EQ(group->numCommands(), 2);
    // The command has to close its group when it is done, or later commands could end up in the
    // same step.
    EXPECT_EQ(currentUndoGroup(), nullptr);
    const DocumentPrint after = print();
    // Only the current (top) layer is adjusted.
    EXPECT_TRUE(after.layers[0].pixels == before.layers[0].pixels);
    EXPECT_FALSE(after.layers[1].pixels == before.layers[1].pixels);
    ASSERT_TRUE(undo());
    EXPECT_TRUE(print() == before);
    ASSERT_TRUE(redo());
    EXPECT_TRUE(print() == after);
}

TEST_F(DocumentTest, BrightnessAndContrastAreChangesFromTheLayerAsItIs) {
    // The top layer's fill, a pixel of channels each below 255.
    const auto pixel = [this] {
        int32_t lx = 0, ly = 0;
        ilImage* image = pm.GetLayerImage(pm.GetLayerHandle(PaintManager::kCurrent, PaintManager::kCurrent, true),
                                          lx, ly, PaintManager::kCurrent);
        uint8_t p[4] = {};
        // lx and ly are the position of the layer's image in the document, so subtracting them
        // turns document point (40, 30) into image coordinates. The buffer is described as the
        // same single pixel.
        image->getTile(40 - lx, 30 - ly, 0, 1, 1, 1, p, 40 - lx, 30 - ly, 0, 1, 1, 1, nullptr);
        // Widened to int so that the comparisons work on numbers and a failed check prints them as
        // such, not as characters.
        return std::vector<int>(p, p + 4);
    };
    const std::vector<int> before = pixel();
    // No change of either leaves the layer as it was (factors of 0 would make every colour one grey).
    const float none[3] = {0, 0, 0};
    ASSERT_TRUE(TpAdjustColorCommand::performCommand(TpAdjustColorCommand::kBrightnessContrast, none, 0));
    EXPECT_EQ(pixel(), before);
    const float brighter[3] = {0.2f, 0, 0};
    ASSERT_TRUE(TpAdjustColorCommand::performCommand(TpAdjustColorCommand::kBrightnessContrast, brighter, 0));
    const std::vector<int> after = pixel();
    for (int c = 0; c < 3; ++c)
        EXPECT_GT(after[c], before[c]) << "channel " << c;
    // Brightness raises the three colour channels and must leave the alpha alone.
    EXPECT_EQ(after[3], before[3]);
}

TEST_F(DocumentTest, TextEditAttachesTheObjectAndUndoPutsTheOldOneBack) {
    const float at[2] = {0, 0};
    const char* oldTexts[] = {"old"};
    const char* newTexts[] = {"new"};
    auto* oldText = new LayerTextObj(oldTexts, nullptr, 1, 1, 1, 0, at);
    auto* newText = new LayerTextObj(newTexts, nullptr, 1, 1, 1, 0, at);
    // The test keeps its own reference to both objects. Their addresses can then still be compared
    // after the undo has taken newText off the layer, and the references are given back at the
    // end.
    oldText->retain();
    newText->retain();
    const int64_t handle = pm.GetLayerHandle(-2, -2, true);
    pm.SetLayerTextObj(oldText, handle, -2);
    ASSERT_TRUE(TpEditTextLayerCommand::performCommand(oldText, newText));
    // Compares addresses: the layer must hold the very object passed in, not a copy with the same
    // words.
    EXPECT_EQ(pm.GetLayerTextObj(handle, -2), newText);
    ASSERT_TRUE(undo());
    EXPECT_EQ(pm.GetLayerTextObj(handle, -2), oldText);
    oldText->release();
    newText->release();
}

}  // namespace
