// Stack slots: creation, resolution, duplication, replacement and deletion under the -2 / -1 / slot
// conventions, the growth of the table and the overlay bracket around creation.
#include <gtest/gtest.h>

#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManagerTestHost.h"

namespace {

// The manager is one instance shared by the tests while the host is built anew for each, so
// expected slot numbers such as 0 and 1 hold only if the table is empty when a test starts.
class SlotsTest : public testing::Test {
protected:
    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
};

TEST_F(SlotsTest, ResolvingTheCurrentStackWithoutOneGivesNullAndMinusOne) {
    ASSERT_EQ(pm.GetCurrentLayerStackIndex(), -1);
    // The index is passed by reference: -2 goes in, and with no current stack it is rewritten to
    // -1 so that the caller can tell the lookup failed.
    int32_t index = -2;
    EXPECT_EQ(pm.ResolveLayerStack(index), nullptr);
    EXPECT_EQ(index, -1);
    // Unlike -2, a plain index comes back unchanged when nothing is found. The values cover
    // negatives, one past the end, far past the end, and 3, a slot that holds no stack.
    for (int32_t bad : {-1, -7, pm.GetSlotCount(), pm.GetSlotCount() + 100, 3}) {
        int32_t i = bad;
        EXPECT_EQ(pm.ResolveLayerStack(i), nullptr) << bad;
        EXPECT_EQ(i, bad);
        EXPECT_EQ(pm.GetLayerStack(bad), nullptr) << bad;
    }
}

TEST_F(SlotsTest, CreationMakesTheNewStackCurrentAndResolvesMinusTwo) {
    const int32_t before = pm.GetStackCount();
    const int32_t a = pm.CreateLayerStack(nullptr);
    const int32_t b = pm.CreateLayerStack(nullptr);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(pm.GetStackCount(), before + 2);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), b);
    // With a current stack, -2 is replaced by the real slot number, here 1, which the caller can
    // go on using.
    int32_t index = -2;
    EXPECT_EQ(pm.ResolveLayerStack(index), pm.GetLayerStack(b));
    EXPECT_EQ(index, b);
    EXPECT_EQ(pm.GetCurrentLayerStack(), pm.GetLayerStack(b));
    EXPECT_EQ(pm.IndexOfLayerStack(pm.GetLayerStack(a)), a);
    EXPECT_EQ(pm.IndexOfLayerStack(nullptr), -1);
    EXPECT_EQ(host.stackChanges, 0);  // creation tells no host hook
}

TEST_F(SlotsTest, DeletingTheCurrentStackLeavesNoneCurrentAndOthersUntouched) {
    const int32_t a = pm.CreateLayerStack(nullptr);
    const int32_t b = pm.CreateLayerStack(nullptr);
    const int32_t count = pm.GetStackCount();

    pm.DeleteLayerStack(a);  // not current: no notification, the current stack stays
    EXPECT_EQ(pm.GetLayerStack(a), nullptr);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), b);
    EXPECT_EQ(pm.GetStackCount(), count - 1);

    pm.DeleteLayerStack(a);  // an empty slot changes nothing
    pm.DeleteLayerStack(-1);
    pm.DeleteLayerStack(pm.GetSlotCount());
    EXPECT_EQ(pm.GetStackCount(), count - 1);

    // The count is taken just before the call, so the check below sees exactly one structural
    // notification for deleting the current stack.
    const int notified = host.structuralChanges;
    pm.DeleteLayerStack(-2);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), -1);
    EXPECT_EQ(pm.GetCurrentLayerStack(), nullptr);
    EXPECT_EQ(pm.GetLayerStack(b), nullptr);
    EXPECT_EQ(pm.GetStackCount(), count - 2);
    EXPECT_EQ(host.structuralChanges, notified + 1);
}

TEST_F(SlotsTest, AFullTableGrowsByHalfAndTheNewStackIsCurrent) {
    // The break stops as soon as slot 511 is filled, before FindFreeSlot is asked about a full
    // table. The table is then full but still at 512, and the next creation has to grow it.
    while (pm.GetSlotCount() == 512 && pm.FindFreeSlot() < 512) {
        pm.CreateLayerStack(nullptr);
        if (pm.GetCurrentLayerStackIndex() == 511) {
            break;
        }
    }
    ASSERT_EQ(pm.GetSlotCount(), 512);
    const int32_t slot = pm.CreateLayerStack(nullptr);
    EXPECT_EQ(slot, 512);
    // 512 plus half of it, 256, gives 768.
    EXPECT_EQ(pm.GetSlotCount(), 768);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), 512);
    EXPECT_NE(pm.GetLayerStack(0), nullptr);  // the old stacks moved over
    EXPECT_NE(pm.GetLayerStack(511), nullptr);
    // Slot 513 lies inside the grown part but was never filled, so it must read as empty.
    EXPECT_EQ(pm.GetLayerStack(513), nullptr);
}

// The original object moves to another slot and its copy takes over the old one. Pointers to the
// original stay valid but no longer name the current stack, while the slot number still does.
TEST_F(SlotsTest, DuplicatingTheCurrentStackMovesItAndKeepsTheSlotCurrentWithTheCopy) {
    const int32_t slot = pm.CreateLayerStack(nullptr);
    LayerStack* original = pm.GetLayerStack(slot);
    // A marker value: finding 7 in the slot afterwards shows that the new object there was copied
    // from the original and not created blank.
    original->canvasOriginX = 7;
    int32_t index = -2;
    const int32_t moved = pm.DuplicateLayerStack(index);
    EXPECT_EQ(index, slot);
    ASSERT_GE(moved, 0);
    EXPECT_NE(moved, slot);
    EXPECT_EQ(pm.GetLayerStack(moved), original);
    EXPECT_NE(pm.GetLayerStack(slot), original);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), slot);
    EXPECT_EQ(pm.GetCurrentLayerStack(), pm.GetLayerStack(slot));
    EXPECT_EQ(pm.GetLayerStack(slot)->canvasOriginX, 7);

    int32_t missing = 300;
    EXPECT_EQ(pm.DuplicateLayerStack(missing), -1);
}

TEST_F(SlotsTest, ReplacingHandsOverTheViewAndFollowsTheCurrentReference) {
    const int32_t slot = pm.CreateLayerStack(nullptr);
    Transform2D view;
    view.scaleX = view.scaleY = 2.0f;
    view.translateX = 12.0f;
    // The fields were written directly, so the cached values are refreshed before the transform is
    // handed on.
    view.updateCache();
    pm.SetViewTransform(view, slot);

    // The test keeps its own reference, so the object can be compared and passed again after the
    // manager has taken it.
    om::RefPtr<LayerStack> replacement(new LayerStack(nullptr, slot));
    pm.ReplaceLayerStack(replacement.get(), slot);
    EXPECT_EQ(pm.GetLayerStack(slot), replacement.get());
    EXPECT_EQ(pm.GetCurrentLayerStack(), replacement.get());
    // The view was set on the old stack and never on the replacement, so 2 and 12 can only have
    // come from the handover.
    EXPECT_EQ(replacement->viewTransform.scaleX, 2.0f);
    EXPECT_EQ(replacement->viewTransform.translateX, 12.0f);

    // A null stack, slot -1 and the slot one past the end are each ignored, leaving the table as
    // it was.
    const int32_t count = pm.GetStackCount();
    pm.ReplaceLayerStack(nullptr, slot);
    pm.ReplaceLayerStack(replacement.get(), -1);
    pm.ReplaceLayerStack(replacement.get(), pm.GetSlotCount());
    EXPECT_EQ(pm.GetLayerStack(slot), replacement.get());
    EXPECT_EQ(pm.GetStackCount(), count);
}

TEST_F(SlotsTest, SwitchingToTheCurrentStackNotifiesNobody) {
    const int32_t a = pm.CreateLayerStack(nullptr);
    const int32_t b = pm.CreateLayerStack(nullptr);
    const int structural = host.structuralChanges;
    pm.SetCurrentLayerStack(b);
    EXPECT_EQ(host.stackChanges, 0);
    EXPECT_EQ(host.structuralChanges, structural);

    pm.SetCurrentLayerStack(a);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), a);
    EXPECT_EQ(host.stackChanges, 1);
    EXPECT_EQ(host.structuralChanges, structural + 1);

    pm.SetCurrentLayerStack(99);  // empty
    pm.SetCurrentLayerStack(-1);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), a);
    EXPECT_EQ(host.stackChanges, 1);
}

// After slot 1 is deleted the walk gives 0, then 2, then -1. It stays at -1 until the cursor is
// reset and does not wrap round by itself.
TEST_F(SlotsTest, NextUsedSlotWalksTheUsedSlotsOnce) {
    pm.CreateLayerStack(nullptr);
    pm.CreateLayerStack(nullptr);
    pm.CreateLayerStack(nullptr);
    pm.DeleteLayerStack(1);
    pm.ResetSlotCursor();
    EXPECT_EQ(pm.NextUsedSlot(), 0);
    EXPECT_EQ(pm.NextUsedSlot(), 2);
    EXPECT_EQ(pm.NextUsedSlot(), -1);
    EXPECT_EQ(pm.NextUsedSlot(), -1);
    pm.ResetSlotCursor();
    EXPECT_EQ(pm.NextUsedSlot(), 0);
}

TEST_F(SlotsTest, TheBlurOverlayIsTakenDownAroundCreationAndEndsOn) {
    pm.CreateLayerStack(nullptr);
    pm.SetBlurOverlay(true, false);
    ASSERT_TRUE(pm.blurOverlayOn);
    pm.CreateLayerStack(nullptr);
    EXPECT_TRUE(pm.blurOverlayOn);
    EXPECT_FALSE(pm.sharpenOverlayOn);
}

}  // namespace
