// Layer iterators over groups, masks and stencils, forward and backward, and the mask walk of one layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Layers/Layer/Layer.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Layers/LayerIterator.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManagerTestHost.h"

namespace {

omString::IString text(const char* s) {
    return omString::IString(s, omString::kUTF8Encoding);
}

class LayerIteratorTest : public testing::Test {
protected:
    void SetUp() override {
        slot = pm.CreateLayerStack(nullptr);
        stack = pm.GetLayerStack(slot);
    }

    // The new layer is taken from currentLayer and named afterwards, so a test can list a walk by
    // name. The stack owns the returned layer.
    Layer* add(const char* name, bool mask = false, bool stencil = false, int64_t group = 0, int32_t index = -2) {
        stack->AddLayer(nullptr, nullptr, mask, stencil, false, false, 0, index, false, 0, 0, false, group, true);
        Layer* layer = stack->currentLayer.get();
        layer->SetName(text(name));
        return layer;
    }

    // A, G{B, C}, D from the bottom.
    void BuildGroupExample() {
        add("A");
        const int64_t g = stack->AddLayerGroup(text("G"), 0, -2, true);
        stack->FindLayerByHandle(g)->SetName(text("G"));
        add("B", false, false, g, 0);
        add("C", false, false, g);
        // The group is made current again so that D lands above G, not beside C inside it. The
        // index is looked up through groups, where G is 4, and the last argument true makes
        // SetCurrentLayer read it the same way.
        stack->SetCurrentLayer(stack->IndexOfHandle(g, true), false, false, true);
        add("D");
    }

    // Every entry as "name:depth" ("-:depth" for a group marker).
    std::vector<std::string> walk(LayerIterator& it) {
        std::vector<std::string> seen;
        // The loop has to ask Remaining(), because Next returns 0 both for a group marker and
        // after the end. Stopping at the first 0 would cut the walk short at the marker.
        while (it.Remaining() > 0) {
            int32_t s = 0, index = 0, depth = 0;
            Layer* layer = nullptr;
            const int64_t handle = it.Next(s, index, &depth, &layer);
            // The slot reported is the real one, even for an iterator that was created with -2 for
            // the current stack.
            EXPECT_EQ(s, slot);
            if (handle == 0) {
                EXPECT_EQ(index, -1);
                seen.push_back("-:" + std::to_string(depth));
            } else {
                EXPECT_EQ(layer->handle, handle);
                EXPECT_EQ(stack->LayerAt(index, true), layer);
                seen.push_back(std::string(layer->name.asUTF8()) + ":" + std::to_string(depth));
            }
        }
        return seen;
    }

    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    int32_t slot = -1;
    LayerStack* stack = nullptr;
};

// Walking forward, the marker comes before the group's members and carries the group's own depth,
// while G itself comes after them, in index order. The last constructor argument turns markers on;
// the third reverses the walk.
TEST_F(LayerIteratorTest, AGroupFollowsItsMembersWithMarkersAndDepths) {
    BuildGroupExample();
    LayerIterator forward(-2, true, false, true, false, true);
    EXPECT_EQ(walk(forward), (std::vector<std::string>{"A:1", "-:1", "B:2", "C:2", "G:1", "D:1"}));
    int32_t s = 0, index = 0;
    EXPECT_EQ(forward.Next(s, index, nullptr, nullptr), 0);

    LayerIterator backward(slot, true, true, true, false, false);
    EXPECT_EQ(walk(backward), (std::vector<std::string>{"D:1", "G:1", "C:2", "B:2", "A:1"}));
}

TEST_F(LayerIteratorTest, SkipOptionsLeaveOutOnlyTopLevelMasksAndStencils) {
    add("A");
    add("m", true);
    const int64_t g = stack->AddLayerGroup(text("G"), 0, -2, true);
    stack->FindLayerByHandle(g)->SetName(text("G"));
    add("B", false, false, g, 0);
    add("gm", true, false, g);
    stack->SetCurrentLayer(stack->IndexOfHandle(g, true), false, false, true);
    add("s", false, true);

    // The second argument leaves out masks and the fourth stencils. m disappears from the walk,
    // but gm stays because it lies inside a group. The stencil s goes only in the next walk.
    LayerIterator masksOut(slot, true, false, false, false, false);
    EXPECT_EQ(walk(masksOut), (std::vector<std::string>{"A:1", "B:2", "gm:2", "G:1", "s:1"}));
    LayerIterator bothOut(slot, true, false, true, false, false);
    EXPECT_EQ(walk(bothOut), (std::vector<std::string>{"A:1", "B:2", "gm:2", "G:1"}));
    // With both skips off, the total counts A, m, B, gm, G and s, so the group is counted along
    // with its members.
    LayerIterator none(slot, false, false, false, false, false);  // every layer
    EXPECT_EQ(none.Total(), 6);
}

TEST_F(LayerIteratorTest, AnAbsentStackYieldsNothing) {
    LayerIterator it(slot + 1, true, false, true, false, false);
    // depth starts at 7 to show that Next writes 0 even when there is nothing to visit. The slot
    // asked for is still reported, while the index becomes -1.
    int32_t s = 0, index = 0, depth = 7;
    EXPECT_EQ(it.Next(s, index, &depth, nullptr), 0);
    EXPECT_EQ(s, slot + 1);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(it.Total(), 0);
}

TEST_F(LayerIteratorTest, TheMaskWalkCountsMasksAndSkipsStencils) {
    Layer* owner = add("P");
    Layer* m1 = add("m1", true);
    Layer* st = add("st", false, true);
    Layer* m2 = add("m2", true);
    add("Q");
    // The mask walk depends on how the layers are linked, so the test first makes sure that m1
    // sits directly on P and the stencil directly on m1.
    ASSERT_EQ(m1->previous, owner);
    ASSERT_EQ(st->previous, m1);

    MaskLayerIterator forward(owner->handle, false);
    EXPECT_EQ(forward.Count(), 2);
    int32_t s = 0, index = 0;
    EXPECT_EQ(forward.Next(s, index), m1->handle);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(forward.Next(s, index), m2->handle);
    // P is 1, m1 2, st 3 and m2 4. The stencil is skipped but keeps its number, so the index jumps
    // from 2 to 4.
    EXPECT_EQ(index, 4);
    // This walk ends with -1, whereas LayerIterator ends with 0, so the two loops cannot share an
    // end test.
    EXPECT_EQ(forward.Next(s, index), -1);
    EXPECT_EQ(s, slot);

    MaskLayerIterator backward(owner->handle, true);
    EXPECT_EQ(backward.Next(s, index), m2->handle);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(backward.Next(s, index), m1->handle);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(backward.Next(s, index), -1);

    // From m2 the search goes down past the stencil and m1 to P. A layer that is no mask is its
    // own owner, and an unknown handle gives -1.
    EXPECT_EQ(FindMaskOwnerLayer(m2->handle), owner->handle);
    EXPECT_EQ(FindMaskOwnerLayer(owner->handle), owner->handle);
    EXPECT_EQ(FindMaskOwnerLayer(987654321), -1);
}

// Here the stencil is the first layer above the owner. The walk must pass it and not take it for
// the end of the masks, so m is found at index 3.
TEST_F(LayerIteratorTest, AStencilNextToTheOwnerHidesNoMask) {
    Layer* owner = add("P");
    add("st", false, true);
    Layer* m = add("m", true);
    MaskLayerIterator it(owner->handle, false);
    int32_t s = 0, index = 0;
    EXPECT_EQ(it.Next(s, index), m->handle);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(it.Next(s, index), -1);
}

}  // namespace
