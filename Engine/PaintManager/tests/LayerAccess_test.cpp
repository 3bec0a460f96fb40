// Layer look-ups and properties by index and by handle: neutral answers for missing stacks and layers,
// the lock, redraw and compare-before-update rules of the setters, and the group expansion of lists.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Layers/Layer/Layer.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Stack/PaintManagerServices.h"
#include "Layers/Text/LayerTextObj.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManagerTestHost.h"
#include "PaintManager/PntUndoDatabase.h"

namespace {

omString::IString text(const char* s) {
    return omString::IString(s, omString::kUTF8Encoding);
}

// The defaults put a plain layer directly above the current one at top level: -2 is the relative
// position, and group 0 means no group. AddLayer makes the new layer current, which is why callers
// read stack->currentLayer straight afterwards to learn what was created.
int32_t addPaint(LayerStack& stack, int32_t index = -2, int64_t group = 0) {
    return stack.AddLayer(nullptr, nullptr, false, false, false, false, 0, index, false, 0, 0, false, group, true);
}

// The Layer and LayerStack pointers are borrowed from the paint manager, so they hold only while
// the slot keeps that very stack. A test whose edit may swap the stack or its layers has to go
// back through pm with handles.
class LayerAccessTest : public testing::Test {
protected:
    // L1, G{A, B}, L2 from the bottom; numbered through groups L1 1, A 2, B 3, G 4, L2 5.
    void SetUp() override {
        slot = pm.CreateLayerStack(nullptr);
        stack = pm.GetLayerStack(slot);
        addPaint(*stack);
        L1 = stack->currentLayer.get();
        // AddLayerGroup returns a handle, not a layer, and leaves the group empty. A therefore
        // goes in at index 0 of the group, and B follows with -2, above the A that has just become
        // current.
        const int64_t g = stack->AddLayerGroup(text("G"), 0, -2, true);
        G = stack->FindLayerByHandle(g);
        addPaint(*stack, 0, g);
        A = stack->currentLayer.get();
        addPaint(*stack, -2, g);
        B = stack->currentLayer.get();
        // The last argument false counts top-level layers only, so 2 is G. Counted through groups,
        // 2 would be A. With G current, the next default addPaint puts L2 above the group and
        // outside it.
        stack->SetCurrentLayer(2, false, false, false);
        addPaint(*stack);
        L2 = stack->currentLayer.get();
    }

    // The host has to be built before SetUp runs, because its constructor installs the platform
    // hooks that creating a stack may call. Its destructor empties the slots again, so each test
    // starts with a manager that holds no stacks.
    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    int32_t slot = -1;
    LayerStack* stack = nullptr;
    Layer *L1 = nullptr, *G = nullptr, *A = nullptr, *B = nullptr, *L2 = nullptr;
};

TEST_F(LayerAccessTest, MissingStacksAndLayersGiveNeutralAnswers) {
    const int32_t emptySlot = slot + 1;
    const int32_t noLayer = 40;
    // The values cover a negative slot, a slot inside the table with no stack, the first index
    // past the table, and a far negative one. -2 is left out on purpose: it names the current
    // stack and would give real answers.
    for (int32_t s : {-1, emptySlot, pm.GetSlotCount(), -9}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(pm.GetLayerOpacity(1, s), -1.0f);
        EXPECT_EQ(pm.GetLayerHandle(1, s, true), -1);
        EXPECT_EQ(pm.GetLayerIndex(L1->handle, s, -1, true), -1);
        EXPECT_EQ(pm.GetLayerCount(s, true), 0);
        EXPECT_EQ(pm.GetCurrentLayerIndex(s), -1);
        EXPECT_EQ(pm.GetSelectionLayerHandle(s), -1);
        EXPECT_EQ(pm.GetLayerParentGroup(A->handle, s), -1);
        EXPECT_EQ(pm.GetLayerFlags(L1->handle, s), 0u);
        EXPECT_EQ(pm.GetLayerBlendMode(L1->handle, s), 0);
        EXPECT_TRUE(pm.GetLayerName(1, s).isEmpty());
        EXPECT_EQ(pm.GetLayerUUID(L1->handle, s), omUUID());
        EXPECT_EQ(pm.GetCurrentLayerImage(s), nullptr);
        EXPECT_FALSE(pm.IsLayerVisible(1, s));
        EXPECT_FALSE(pm.IsLayerGroup(G->handle, s));
        // The odd start values show whether the call writes at all. Any neutral position, such as
        // 0, 0, would overwrite them and be noticed.
        int32_t x = 11, y = 12;
        pm.GetLayerPosition(x, y, 1, s);
        EXPECT_EQ(x, 11);  // positions are left alone
        EXPECT_EQ(y, 12);
        // A setter aimed at an absent stack must do nothing, and in particular must not fall back
        // to the current stack. The check of L1->opacity after the loop covers this, since L1 is
        // layer 1 of the real stack.
        pm.SetLayerOpacity(0.5f, 1, s);
    }
    // Opacity tells the two failures apart: -1 for no stack, 0 for a stack without that layer.
    // Callers that test for a negative value detect just the first case.
    EXPECT_EQ(pm.GetLayerOpacity(noLayer, slot), 0.0f);  // the stack exists, the layer does not
    EXPECT_EQ(pm.GetLayerHandle(noLayer, slot, true), -1);
    EXPECT_EQ(pm.GetLayerBlendMode(123456789, slot), 0);
    EXPECT_EQ(pm.GetLayerBlendMode(-1, slot), 0);
    EXPECT_EQ(L1->opacity, 1.0f);
}

TEST_F(LayerAccessTest, IndicesHandlesAndTheCurrentLayerAgree) {
    EXPECT_EQ(pm.GetLayerCount(slot, true), 5);
    // Slot -2 is the current stack, and false leaves out group members: L1, G and L2 make 3. The
    // same index can therefore name different layers, as 2 does below: A through groups, G at top
    // level.
    EXPECT_EQ(pm.GetLayerCount(-2, false), 3);
    EXPECT_EQ(pm.GetLayerHandle(2, slot, true), A->handle);
    EXPECT_EQ(pm.GetLayerHandle(2, slot, false), G->handle);
    EXPECT_EQ(pm.GetLayerHandle(-2, slot, true), L2->handle);
    EXPECT_EQ(pm.GetLayerIndex(B->handle, slot, -1, true), 3);
    // Given a group handle, the index is counted inside that group: A is 1 and B is 2. With -1 in
    // its place, the line above counts from the bottom of the stack and gets 3.
    EXPECT_EQ(pm.GetLayerIndex(B->handle, slot, G->handle, true), 2);
    EXPECT_EQ(pm.GetLayerParentGroup(B->handle, slot), G->handle);
    EXPECT_EQ(pm.GetGroupChildCount(G->handle, slot, true), 2);
    EXPECT_EQ(pm.GetGroupChildHandle(1, G->handle, slot, true), A->handle);
    // Depth here is the number of groups around the layer, so B inside G gives 1. The layer
    // iterators count differently: they give 1 to a top-level layer and 2 to a member of a
    // top-level group.
    EXPECT_EQ(pm.GetLayerDepth(3, slot, true), 1);
    EXPECT_EQ(pm.GetCurrentLayerIndex(slot), 5);
    // count + 1 names the selection layer
    EXPECT_EQ(pm.GetLayerHandle(6, slot, true), pm.GetSelectionLayerHandle(slot));
    // Without this check the comparison above would also pass if both calls had failed and
    // returned -1.
    EXPECT_NE(pm.GetSelectionLayerHandle(slot), -1);

    int32_t layerIndex = 0, stackIndex = 0;
    EXPECT_EQ(pm.FindLayer(A->handle, layerIndex, stackIndex), 2);
    EXPECT_EQ(stackIndex, slot);
    // -2 stands for the current layer here, which is L2 at index 5. For an unknown handle the call
    // returns -1 and also writes -1 to layerIndex, so an index left from an earlier search does
    // not survive.
    EXPECT_EQ(pm.FindLayer(-2, layerIndex, stackIndex), 5);
    EXPECT_EQ(pm.FindLayer(987654321, layerIndex, stackIndex), -1);
    EXPECT_EQ(layerIndex, -1);
    EXPECT_EQ(pm.FindLayerStackOfLayer(B->handle), stack);
    EXPECT_EQ(pm.FindLayerStackOfLayer(987654321), nullptr);
}

// The paint manager answers the temporary-layer questions with the stack's own look-ups: the first
// temporary layer depth first through groups, mask layers skipped.
TEST_F(LayerAccessTest, TemporaryLayerLookUpsAreTheStacks) {
    // In the second case B at 3 is reached before L2 at 5. The third case marks the same two
    // layers but turns B into a mask, so the search passes over it and ends at 5.
    const struct Case {
        const char* name;
        std::vector<Layer*> temporary;
        bool maskB;
        int32_t found;
    } cases[] = {
        {"none", {}, false, -1},
        {"inside the group", {B, L2}, false, 3},
        {"a temporary mask is skipped", {B, L2}, true, 5},
        {"the bottom layer", {L1, A}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one set of layers, so flags left by the previous case would change the
        // first hit. G is cleared as well, although no case marks it.
        for (Layer* layer : {L1, A, B, G, L2}) {
            layer->flags &= ~LayerFlags::kTemporary;
        }
        for (Layer* layer : c.temporary) {
            layer->flags |= LayerFlags::kTemporary;
        }
        B->isMask = c.maskB;
        EXPECT_EQ(pm.FindTemporaryLayer(slot), c.found);
        EXPECT_EQ(pm.FindTemporaryLayer(slot), stack->FindTemporaryLayerIndex());
        // The range runs past both ends of the five layers: -2, -1 and 0 below, 6 for the
        // selection layer and 7 beyond it. The paint manager has to agree with the stack on these
        // as well as on real layers.
        for (int32_t i = -2; i <= 7; ++i) {
            EXPECT_EQ(pm.IsTemporaryLayer(i, slot), stack->IsTemporaryLayer(i)) << i;
        }
    }
    B->isMask = false;
    EXPECT_EQ(pm.FindTemporaryLayer(slot + 1), -1);
    EXPECT_FALSE(pm.IsTemporaryLayer(1, slot + 1));
}

// The shapes ask the installed services for their layer's canvas box: the stack's canvas rectangle with
// its origin, less the layer's position.
TEST_F(LayerAccessTest, TheServicesAnswerTheLayersCanvasBox) {
    pm.SetCanvasOrigin(5, -7, slot);
    L1->SetPosition(20.0f, 30.0f);
    // The rectangle is read after the origin was set, so it already carries the origin and the
    // expected box only has to subtract the position. The non-empty check matters because an empty
    // box is also the answer for an unknown handle.
    const ilTile canvas = stack->GetCanvasRect();
    ASSERT_FALSE(canvas.isEmpty());
    const ilTile box = paintManagerServices().GetLayerCanvasBox(L1->handle);
    EXPECT_EQ(box.x, canvas.x - 20);
    EXPECT_EQ(box.y, canvas.y - 30);
    EXPECT_EQ(box.nx, canvas.nx);
    EXPECT_EQ(box.ny, canvas.ny);
    // A was not moved, so its box starts at the canvas edge. The offset belongs to the layer asked
    // for, and L1's 20 does not leak into other layers of the stack.
    EXPECT_EQ(paintManagerServices().GetLayerCanvasBox(A->handle).x, canvas.x);
    EXPECT_TRUE(paintManagerServices().GetLayerCanvasBox(987654321).isEmpty());
    EXPECT_TRUE(paintManagerServices().GetLayerCanvasBox(-1).isEmpty());
}

TEST_F(LayerAccessTest, PropertiesByIndexAndByHandle) {
    pm.SetLayerName(text("Ink"), 1, slot);
    EXPECT_EQ(std::string(pm.GetLayerName(1, slot).asUTF8()), "Ink");
    pm.SetLayerNameByHandle(text("Wash"), B->handle, slot);
    EXPECT_EQ(std::string(B->name.asUTF8()), "Wash");
    EXPECT_TRUE(pm.IsLayerNameInUse(text("Wash"), slot));

    pm.SetLayerColorLabel(3, 2, slot);
    EXPECT_EQ(pm.GetLayerColorLabel(2, slot), 3);
    // The value is written to index 5 and read back through -2, which works because L2 is still
    // the current layer.
    pm.SetLayerPreserveTransparency(1, 5, slot);
    EXPECT_EQ(pm.GetLayerPreserveTransparency(-2, slot), 1);

    // A null tag removes the tag, and the getter then returns null, not an empty string. Code that
    // reads tags has to allow for that.
    pm.SetLayerTag("tagged", L1->handle, slot);
    EXPECT_STREQ(pm.GetLayerTag(L1->handle, slot), "tagged");
    pm.SetLayerTag(nullptr, L1->handle, slot);
    EXPECT_EQ(pm.GetLayerTag(L1->handle, slot), nullptr);

    // The call sets the whole flag word, so both bits are passed together. Text and temporary
    // state are read from these bits, and the temporary search finds L2 at once without a separate
    // registration.
    pm.SetLayerFlags(LayerFlags::kText | LayerFlags::kTemporary, L2->handle, slot);
    EXPECT_TRUE(pm.IsTextLayer(5, slot));
    EXPECT_TRUE(pm.IsTemporaryLayer(5, slot));
    EXPECT_EQ(pm.FindTemporaryLayer(slot), 5);

    const omUUID id(1, 2, 3, 4);
    pm.SetLayerUUID(id, A->handle, slot);
    EXPECT_EQ(pm.GetLayerUUID(A->handle, slot), id);

    pm.SetGroupExpanded(G->handle, false, slot);
    EXPECT_FALSE(pm.IsGroupExpanded(G->handle, slot));
    pm.SetGroupExpanded(G->handle, true, slot);
    EXPECT_TRUE(pm.IsGroupExpanded(G->handle, slot));

    pm.SetLayerStackName("Sketch", slot);
    EXPECT_STREQ(pm.GetLayerStackName(slot), "Sketch");

    pm.SetLayerVisible(false, 3, slot, 1);
    EXPECT_FALSE(pm.IsLayerVisible(3, slot));
    EXPECT_TRUE(pm.GroupHasHiddenLayer(4, slot, true));
    bool groups = false;
    // A is visible and its group is not. IsLayerVisible still returns true because the return
    // value is the layer's own setting. The state of the surrounding groups is a separate matter,
    // handed out through the optional pointer.
    G->visible = false;
    EXPECT_TRUE(pm.IsLayerVisible(2, slot, &groups));
    EXPECT_FALSE(groups);

    // locked starts as true and isGroup as false, the opposite of what G should report, so the
    // checks fail if the summary leaves either one unwritten.
    bool isGroup = false, isText = false, visible = false, locked = true, preserve = false;
    int32_t mode = -1;
    ASSERT_TRUE(pm.GetLayerSummary(4, slot, isGroup, isText, visible, locked, preserve, mode));
    EXPECT_TRUE(isGroup);
    EXPECT_FALSE(locked);
    EXPECT_FALSE(pm.GetLayerSummary(40, slot, isGroup, isText, visible, locked, preserve, mode));
}

// With kLockAnchor set, a lock once applied stays: the unlock request is ignored, and locking
// again does not toggle it. L2 has no such flag and serves as the counter-example, since it locks
// and unlocks normally.
TEST_F(LayerAccessTest, APermanentLockCannotBeRemoved) {
    L1->flags |= LayerFlags::kLockAnchor;
    pm.SetLayerLocked(true, 1, slot);
    EXPECT_TRUE(pm.IsLayerLocked(1, slot));
    pm.SetLayerLocked(false, 1, slot);
    EXPECT_TRUE(pm.IsLayerLocked(1, slot));
    pm.SetLayerLocked(true, 1, slot);
    EXPECT_TRUE(pm.IsLayerLockedByHandle(L1->handle, slot));

    pm.SetLayerLocked(true, 5, slot);
    pm.SetLayerLocked(false, 5, slot);
    EXPECT_FALSE(pm.IsLayerLocked(5, slot));
}

TEST_F(LayerAccessTest, OpacityAndBlendModeRedrawOnlyWhatChanged) {
    pm.autoRedraw = false;  // leave the dirty area for the test to read
    // Building the stack may have left dirty tiles, so the area is emptied before each step that
    // reads it. Otherwise bounds from an earlier step could be taken for the effect of the current
    // setter.
    stack->dirtyTiles.clear();
    const uint64_t changes = L2->changeCount;
    // Setting the opacity the layer already has must leave both the dirty area and the change
    // count alone.
    pm.SetLayerOpacity(L2->opacity, 5, slot);
    EXPECT_TRUE(stack->dirtyTiles.bounds().isEmpty());
    EXPECT_EQ(L2->changeCount, changes);

    pm.SetLayerOpacity(0.25f, 5, slot);
    EXPECT_EQ(pm.GetLayerOpacity(5, slot), 0.25f);

    // Leaving a layer-mask mode redraws the whole canvas, not the (empty) layer bounds.
    stack->dirtyTiles.clear();
    // The mode is written straight to the field, so no setter runs and the dirty area stays empty.
    // Whatever is dirty afterwards comes from leaving the mask mode.
    L2->blendMode = LayerBlend::kLayerMask;
    pm.SetLayerBlendMode(LayerBlend::kNormal, L2->handle, slot);
    EXPECT_EQ(pm.GetLayerBlendMode(L2->handle, slot), LayerBlend::kNormal);
    const ilTile canvas = stack->GetCanvasRect();
    EXPECT_EQ(stack->dirtyTiles.bounds().nx, canvas.nx);
    EXPECT_EQ(stack->dirtyTiles.bounds().ny, canvas.ny);

    stack->dirtyTiles.clear();
    pm.SetLayerBlendMode(3, L2->handle, slot);
    EXPECT_TRUE(stack->dirtyTiles.bounds().isEmpty());  // an empty layer covers nothing
    // The paint manager outlives the test, and the host's destructor does not reset this switch,
    // so it is turned back on here for the tests that follow.
    pm.autoRedraw = true;
}

TEST_F(LayerAccessTest, GroupExpansionListsEveryLeafOnce) {
    // An empty list returns 0 and leaves the output as it was, so 99 stays. A list with entries
    // replaces the output: {3, 3} drops the 99 and folds the duplicate into one 3.
    std::vector<int32_t> out{99};
    EXPECT_EQ(pm.ExpandGroupsInLayerList({}, out, slot), 0);
    EXPECT_EQ(out, std::vector<int32_t>{99});

    EXPECT_EQ(pm.ExpandGroupsInLayerList({3, 3}, out, slot), 1);
    EXPECT_EQ(out, std::vector<int32_t>{3});

    // A nested group inside G: G{A, B, H{C}}.
    const int64_t h = stack->AddLayerGroup(text("H"), G->handle, -2, true);
    addPaint(*stack, -2, h);
    Layer* C = stack->currentLayer.get();
    // Members are numbered before their group, so adding H and C moves the indices: A 2, B 3, C 4,
    // H 5, and G goes from 4 to 6. Both are looked up again for that reason.
    const int32_t cIndex = stack->IndexOfLayer(C, true);
    const int32_t gIndex = stack->IndexOfLayer(G, true);
    // G expands to its leaves A, B and C through the nested H, and neither group is listed itself.
    // Index 2 was also given directly but counts once, so the result holds four entries: 1, 2, 3
    // and C. They are sorted first, so the check does not depend on the order of expansion.
    EXPECT_EQ(pm.ExpandGroupsInLayerList({1, gIndex, 2}, out, slot), 4);
    std::vector<int32_t> sorted(out);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int32_t>{1, 2, 3, cIndex}));
    EXPECT_EQ(pm.GetGroupNestingDepth(gIndex, slot, true), 1);

    std::vector<int32_t> collected;
    // Collecting keeps groups as they are: G stays one entry, and the result comes out in
    // ascending order whatever the order given.
    EXPECT_EQ(pm.CollectLayerIndices({gIndex, 1}, collected, slot), 2);
    EXPECT_EQ(collected, (std::vector<int32_t>{1, gIndex}));
}

TEST_F(LayerAccessTest, ChangingTheCurrentLayerFiresAPendingCacheTimerFirst) {
    pm.RestartCacheTimer();
    ASSERT_TRUE(pm.IsCacheTimerPending());
    pm.SetCurrentLayer(1, slot, false, false, true);
    EXPECT_FALSE(pm.IsCacheTimerPending());
    // The host's clock is never advanced here, so the timer cannot have fallen due by itself. The
    // single refresh comes from SetCurrentLayer running the pending work before it switches.
    EXPECT_EQ(host.thumbnailRefreshes, 1);
    EXPECT_EQ(pm.GetCurrentLayerIndex(slot), 1);
    // One step up from L1 is index 2 counted through groups, so the selection enters the group at
    // A and does not jump to G.
    EXPECT_EQ(pm.SelectLayerAbove(), A->handle);
}

}  // namespace

namespace {

// The auto-save flag: new layers start changed; every change of a layer's pixels, properties, name or text
// marks that layer (and no other) again once the flag was cleared.
TEST_F(LayerAccessTest, EveryChangeOfALayerMarksItForTheAutoSave) {
    for (Layer* layer : {L1, G, A, B, L2}) {
        EXPECT_TRUE(pm.IsLayerAutoSaveDirty(layer->handle, slot));
    }
    EXPECT_FALSE(pm.IsLayerAutoSaveDirty(L1->handle, -1));
    om::RefPtr<ilKVMemoryImg> label(new ilKVMemoryImg(4, 4, 1, 4, ilUChar, ilInterleaved));
    // Each entry pairs a change to L1 with whether it must leave other layers unmarked. The
    // changes add up on the same layer, so a new entry needs a value that L1 does not hold yet: a
    // setter may treat an equal value as no change.
    struct Change {
        const char* what;
        std::function<void()> apply;
        bool alone = true;  // no other layer is marked
    };
    const std::vector<Change> changes = {
        {"name", [&] { pm.SetLayerName(text("Renamed"), 1, slot); }},
        {"opacity", [&] { pm.SetLayerOpacity(0.5f, 1, slot); }},
        {"visibility", [&] { pm.SetLayerVisible(false, 1, slot, 1); }},
        {"lock", [&] { pm.SetLayerLocked(true, 1, slot); }},
        {"blend mode", [&] { pm.SetLayerBlendMode(3, L1->handle, slot); }},
        {"colour label", [&] { pm.SetLayerColorLabel(2, 1, slot); }},
        {"flags", [&] { pm.SetLayerFlags(pm.GetLayerFlags(L1->handle, slot) | LayerFlags::kText, L1->handle, slot); }},
        {"preserve transparency", [&] { pm.SetLayerPreserveTransparency(1, 1, slot); }},
        // A move also refreshes the layers above it, which the next save writes again.
        {"position", [&] { pm.SetLayerPosition(Transform2D{}, 7, 9, 1, slot, false, true); }, false},
        {"label image", [&] { pm.SetLayerLabelImage(label.get(), L1->handle, slot); }},
        {"text", [&] { pm.SetLayerTextObj(new LayerTextObj(), L1->handle, slot); }},
        {"pixels", [&] { L1->MarkChanged(); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Every layer is cleared before each step, as a mark left by the previous change would
        // hide one that marks nothing.
        for (Layer* layer : {L1, G, A, B, L2}) {
            pm.SetLayerAutoSaveDirty(false, layer->handle, slot);
        }
        change.apply();
        EXPECT_TRUE(pm.IsLayerAutoSaveDirty(L1->handle, slot));
        if (change.alone) {
            EXPECT_FALSE(pm.IsLayerAutoSaveDirty(L2->handle, slot));
            EXPECT_FALSE(pm.IsLayerAutoSaveDirty(A->handle, slot));
        }
    }
}

// A removal recorded for undo works on a copy of the stack: the layers that stay are the same layers, so
// the next auto-save writes none of them again (only the layer that becomes current, as after every edit,
// here the group below). Undoing it brings back layer objects that the auto-saves
// since then did not see, and every one of them is written again.
TEST_F(LayerAccessTest, ARecordedRemovalMarksNoOtherLayerAndItsUndoMarksThemAll) {
    // The process-wide list goes back to what it was, whichever assertion ends the test.
    struct UndoListGuard {
        PntUndoList* saved = installedPntUndoList;
        PntUndoList own{nullptr};
        UndoListGuard() { installedPntUndoList = &own; }
        ~UndoListGuard() {
            own.Clear();
            installedPntUndoList = saved;
        }
    } undoListGuard;
    // SetUndoSuspended returns the previous state, which is kept so the end of the test can
    // restore it.
    const bool wasSuspended = pm.SetUndoSuspended(false);
    ASSERT_TRUE(pm.IsUndoEnabled());
    for (Layer* layer : {L1, G, A, B, L2}) {
        pm.SetLayerAutoSaveDirty(false, layer->handle, slot);
    }
    const size_t records = GetPntUndoDatabase()->GetEntries().size();
    ASSERT_TRUE(pm.DeleteLayerList({pm.GetLayerIndex(L2->handle, slot, -1, true)}, slot, false, true));
    ASSERT_EQ(GetPntUndoDatabase()->GetEntries().size(), records + 1);
    ASSERT_EQ(pm.GetLayerCount(slot, true), 4);
    // The handle is fetched through pm because the edit worked on a copy of the stack. G is not
    // checked: it becomes current and is marked for that reason.
    EXPECT_FALSE(pm.IsLayerAutoSaveDirty(pm.GetLayerHandle(1, slot, true), slot)) << "L1";
    bool refresh = false;
    GetPntUndoDatabase()->GetEntries().back()->Undo(&refresh);
    ASSERT_EQ(pm.GetLayerCount(slot, true), 5);
    for (int32_t i = 1; i <= 5; ++i) {
        EXPECT_TRUE(pm.IsLayerAutoSaveDirty(pm.GetLayerHandle(i, slot, true), slot)) << i;
    }
    pm.ClearUndo();
    pm.SetUndoSuspended(wasSuspended);
}

}  // namespace
