// The layer list: numbering with and without groups, handles, -2 and count + 1, the current layer, adding,
// duplicating and deleting, and the snapshot copy.
#include <gtest/gtest.h>

#include <string>

#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintOps/PaintOps.h"
#include "StackTestHost.h"

namespace {

// Null gives a placeholder text, so a failed lookup shows up as a mismatch instead of a crash.
std::string nameOf(const Layer* layer) {
    return layer != nullptr ? std::string(layer->name.asUTF8()) : std::string("<null>");
}

omString::IString text(const char* s) {
    return omString::IString(s, omString::kUTF8Encoding);
}

// By default the layer goes in by the current layer at the top level. The new layer becomes
// current, which is how the tests get hold of it.
int32_t addPaint(LayerStack& stack, int32_t index = -2, int64_t group = 0) {
    return stack.AddLayer(nullptr, nullptr, false, false, false, false, 0, index, false, 0, 0, false, group, true);
}

// Differs from addPaint only in the third argument, which makes the layer a mask.
int32_t addMask(LayerStack& stack, int32_t index = -2) {
    return stack.AddLayer(nullptr, nullptr, true, false, false, false, 0, index, false, 0, 0, false, 0, true);
}

class LayerStackListTest : public testing::Test {
protected:
    // L1, G{A, B}, L2 from the bottom.
    void BuildExample() {
        // With groups the numbers become L1 1, A 2, B 3, G 4, L2 5; without them L1 1, G 2, L2 3.
        // The tests below rely on both.
        addPaint(stack);
        L1 = stack.currentLayer.get();
        L1->SetName(text("L1"));
        // The call returns the group's handle, not its number, and the adds into the group take
        // that handle.
        const int64_t g = stack.AddLayerGroup(text("G"), 0, -2, true);
        G = stack.FindLayerByHandle(g);
        // Index 0 puts A at the bottom of the group and makes it current, so the -2 below places B
        // directly above it.
        addPaint(stack, 0, g);
        A = stack.currentLayer.get();
        A->SetName(text("A"));
        addPaint(stack, -2, g);
        B = stack.currentLayer.get();
        B->SetName(text("B"));
        // Without groups 2 is G. Making it current brings the next add back to the top level,
        // above the group, instead of beside B.
        stack.SetCurrentLayer(2, false, false, false);
        addPaint(stack);
        L2 = stack.currentLayer.get();
        L2->SetName(text("L2"));
    }

    // The host comes before the stack and so outlives it, which the stack's release call needs.
    StackTestHost host;
    om::RefPtr<LayerStack> holder{new LayerStack(nullptr, 0)};
    // Refers into what holder owns, as do the layer pointers below: they end with holder.reset(),
    // and a layer pointer also when its layer is deleted.
    LayerStack& stack = *holder;
    Layer *L1 = nullptr, *G = nullptr, *A = nullptr, *B = nullptr, *L2 = nullptr;
};

TEST_F(LayerStackListTest, NewStackHasOnlyTheSelectionLayer) {
    EXPECT_EQ(stack.topLayerCount, 0);
    ASSERT_TRUE(stack.selectionLayer);
    EXPECT_TRUE(stack.selectionLayer->isMask);
    EXPECT_EQ(nameOf(stack.selectionLayer.get()), "Selection");
    EXPECT_EQ(stack.currentIndexCache, -1);
    EXPECT_EQ(stack.GetCurrentLayerIndex(), -1);
    EXPECT_FLOAT_EQ(stack.backgroundColor.red, 1.0f);
    EXPECT_FLOAT_EQ(stack.backgroundColor.alpha, 1.0f);
    EXPECT_EQ(stack.canvasRect.nx, host.width);
    EXPECT_EQ(stack.canvasRect.ny, host.height);
    // Each test gets a fresh fixture with one stack, so the counts are exact; for structural
    // changes only a lower bound is asked.
    EXPECT_EQ(host.created, 1);
    EXPECT_EQ(host.retains, 1);
    EXPECT_GE(host.structuralChanges, 1);
}

TEST_F(LayerStackListTest, IndexTableWithAndWithoutGroups) {
    BuildExample();
    ASSERT_EQ(stack.LayerCount(false), 3);
    ASSERT_EQ(stack.LayerCount(true), 5);
    Layer* selection = stack.selectionLayer.get();
    struct Case {
        int32_t index;
        bool groups;
        Layer* expected;
    };
    // One past the last layer is the selection layer, 6 with groups and 4 without; the number
    // after it has no layer.
    const Case cases[] = {
        {1, true, L1},  {2, true, A},  {3, true, B},  {4, true, G},  {5, true, L2}, {6, true, selection},
        {7, true, nullptr}, {0, true, nullptr}, {-1, true, nullptr},
        {1, false, L1}, {2, false, G}, {3, false, L2}, {4, false, selection}, {5, false, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stack.LayerAt(c.index, c.groups), c.expected) << c.index << (c.groups ? " with" : " without");
        // Each found layer must lead back to its number by pointer and by handle. That includes
        // the selection layer, which is therefore numbered although it is not in the list.
        if (c.expected != nullptr) {
            EXPECT_EQ(stack.IndexOfLayer(c.expected, c.groups), c.index) << nameOf(c.expected);
            EXPECT_EQ(stack.IndexOfHandle(c.expected->handle, c.groups), c.index) << nameOf(c.expected);
            EXPECT_EQ(stack.FindLayerByHandle(c.expected->handle), c.expected);
            EXPECT_EQ(stack.LayerHandleAt(c.index, c.groups), c.expected->handle);
        } else {
            EXPECT_EQ(stack.LayerHandleAt(c.index, c.groups), -1);
        }
    }
    // Members are not numbered at the top level; inside the group they are.
    EXPECT_EQ(stack.IndexOfLayer(B, false), -1);
    // Given a group's handle, the numbering starts again at 1 inside that group: A is 1 and B is
    // 2, where the whole stack counts them 2 and 3.
    EXPECT_EQ(stack.IndexOfLayer(B, true, G->handle), 2);
    EXPECT_EQ(stack.LayerAt(1, true, G->handle), A);
    EXPECT_EQ(stack.IndexOfHandleInGroup(B->handle, G->handle, true), 2);
    EXPECT_EQ(stack.IndexOfHandleInGroup(B->handle, L1->handle, true), -1);  // not a group
    // A group handle of 0 means the top level, where L2 is 3 without groups.
    EXPECT_EQ(stack.IndexOfHandleInGroup(L2->handle, 0, false), 3);
    EXPECT_EQ(stack.IndexOfHandle(-1, true), -1);
    EXPECT_EQ(stack.FindLayerByHandle(123456789), nullptr);

    // -2 is the current layer wherever an index or a handle goes.
    stack.SetCurrentLayer(3, false, false, true);
    EXPECT_EQ(stack.currentLayer.get(), B);
    EXPECT_EQ(stack.LayerAt(-2, true), B);
    EXPECT_EQ(stack.FindLayerByHandle(-2), B);
    EXPECT_EQ(stack.IndexOfHandle(-2, true), 3);
    EXPECT_EQ(stack.GetCurrentLayerIndex(), 3);

    // The calls that return a handle give -1 when there is none: L1 has no parent group, and G has
    // no third member.
    EXPECT_EQ(stack.ParentGroupHandle(A->handle), G->handle);
    EXPECT_EQ(stack.ParentGroupHandle(L1->handle), -1);
    EXPECT_EQ(stack.GroupChildHandle(2, G->handle, true), B->handle);
    EXPECT_EQ(stack.GroupChildHandle(3, G->handle, true), -1);
    EXPECT_EQ(stack.GroupChildCount(G->handle, true), 2);
    // A layer that is no group counts as having no members, so this is 0 and not -1.
    EXPECT_EQ(stack.GroupChildCount(L1->handle, true), 0);
    // Depth is the number of groups around a layer: 1 for A, 0 for L2 and for G itself.
    EXPECT_EQ(stack.LayerNestingDepth(2, true), 1);
    EXPECT_EQ(stack.LayerNestingDepth(5, true), 0);
    EXPECT_EQ(stack.GroupDepth(4, true), 0);
}

TEST_F(LayerStackListTest, CurrentLayerClampsToTheListAndTheSelection) {
    BuildExample();
    // Below the range the bottom layer is taken; above it the selection layer, whose number is 5 +
    // 1 = 6.
    stack.SetCurrentLayer(0, false, false, true);
    EXPECT_EQ(stack.currentLayer.get(), L1);
    stack.SetCurrentLayer(999, false, false, true);
    EXPECT_EQ(stack.currentLayer.get(), stack.selectionLayer.get());
    EXPECT_EQ(stack.GetCurrentLayerIndex(), 6);

    // Adding with -2 while the selection is current goes above the top-most top-level layer.
    addPaint(stack);
    EXPECT_EQ(stack.currentLayer->previous, L2);
    EXPECT_EQ(stack.LayerCount(false), 4);
}

TEST_F(LayerStackListTest, ResolvesListsToTopLevelLayersOnce) {
    BuildExample();
    std::vector<Layer*> layers;
    // 5 is L2 and 1 is L1, while 3, 4 and 2 are B, G and A and all come down to G, kept once. 99
    // names nothing and is dropped. The result runs from the bottom up whatever the order of the
    // list.
    stack.ResolveTopLevelLayers({5, 3, 4, 2, 99, 1}, layers);
    EXPECT_EQ(layers, (std::vector<Layer*>{L1, G, L2}));  // the group stands for its members
    std::vector<int32_t> indices;
    // Sorted as well, but 3 stays 3: it is not turned into a number of G, which would be 4 with
    // groups or 2 without.
    stack.ResolveTopLevelIndices({3, 1}, indices);
    EXPECT_EQ(indices, (std::vector<int32_t>{1, 3}));
    std::vector<int32_t> collected;
    // The group's own number comes after those of its members; CollectLeaves below leaves the
    // group out.
    stack.CollectIndices(G, collected, true);
    EXPECT_EQ(collected, (std::vector<int32_t>{2, 3, 4}));
    std::vector<Layer*> leaves;
    stack.CollectLeaves(G, leaves, false);
    EXPECT_EQ(leaves, (std::vector<Layer*>{A, B}));
    // B is only a member, so this search goes into groups. The top-level check does not, which is
    // why A counts as unused there.
    EXPECT_TRUE(stack.IsNameUsedAnywhere(text("B")));
    EXPECT_FALSE(stack.IsNameUnusedAtTopLevel(text("L2")));
    EXPECT_TRUE(stack.IsNameUnusedAtTopLevel(text("A")));
}

TEST_F(LayerStackListTest, ColourLayersGoAboveTheMasksOfTheirReference) {
    addPaint(stack);
    Layer* base = stack.currentLayer.get();
    addMask(stack);
    Layer* mask1 = stack.currentLayer.get();
    EXPECT_EQ(mask1->previous, base);  // a mask goes directly above
    // With the base current again, the second mask goes between the base and the first one, giving
    // base, mask2, mask1 from the bottom.
    stack.SetCurrentLayer(1, false, false, true);
    addMask(stack);
    Layer* mask2 = stack.currentLayer.get();
    EXPECT_EQ(mask2->previous, base);
    EXPECT_EQ(mask2->next.get(), mask1);
    EXPECT_EQ(mask2->maskDisplayOpacity, stack.maskOverlayOpacity);

    stack.SetCurrentLayer(1, false, false, true);
    // The base is current here too, but a colour layer may not come between it and its masks, so
    // it passes mask2 and mask1 and becomes the top.
    addPaint(stack);
    Layer* top = stack.currentLayer.get();
    EXPECT_EQ(top->previous, mask1);  // above both masks
    EXPECT_EQ(stack.lastLayer.get(), top);
    EXPECT_EQ(stack.LayerCount(false), 4);

    // A one-channel colour image always makes a mask layer.
    om::RefPtr<ilImage> grey(new ilSmartImage(ilPixel(ilUChar, 1, "\0")));
    // The third argument is false, as for a paint layer; the single channel of the image decides.
    stack.AddLayer(grey.get(), nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
    EXPECT_TRUE(stack.currentLayer->isMask);
}

TEST_F(LayerStackListTest, FlagPassAroundTheProtectedLayer) {
    for (int i = 0; i < 4; ++i) addPaint(stack);
    Layer* second = stack.LayerAt(2, false);
    // Only the bit is set here; working out the other layers' flags is left to the pass.
    second->flags |= LayerFlags::kLockAnchor;
    stack.UpdateLayerFlags();
    // Only the five lowest bits are compared. The layer below the anchor has 0x10 and those above
    // it 0x08, each together with 0x01: 0x10 + 0x01 = 0x11 and 0x08 + 0x01 = 0x09. The anchor
    // keeps 0x02 alone.
    EXPECT_EQ(stack.LayerAt(1, false)->flags & 0x1F, 0x11u);
    EXPECT_EQ(second->flags & 0x1F, 0x02u);
    EXPECT_EQ(stack.LayerAt(3, false)->flags & 0x1F, 0x09u);
    EXPECT_EQ(stack.LayerAt(4, false)->flags & 0x1F, 0x09u);

    // A text layer is no ordinary layer inside a group either, and a plain member is one.
    const int64_t g = stack.AddLayerGroup(text("G"), 0, -2, true);
    addPaint(stack, 0, g);
    // From here on the name hides the text() helper, so the group had to be named before.
    Layer* text = stack.currentLayer.get();
    addPaint(stack, -2, g);
    Layer* plain = stack.currentLayer.get();
    // Both members start out wrong: the text layer has 0x01, which the pass must clear, and the
    // plain one lacks it. A pass that skipped group members would fail here.
    text->flags = 0xA1 | LayerFlags::kText;
    plain->flags = 0xA0;
    stack.UpdateLayerFlags();
    EXPECT_EQ(text->flags & 0x07, 0x04u);
    EXPECT_EQ(plain->flags & 0x07, 0x01u);
}

TEST_F(LayerStackListTest, DuplicateKeepsTheSourceAndNamesTheCopy) {
    addPaint(stack);
    Layer* source = stack.currentLayer.get();
    source->SetName(text("A"));
    addPaint(stack);
    stack.currentLayer->SetName(text("A-1"));
    // The source must be current, since DuplicateCurrentLayer takes no index.
    stack.SetCurrentLayer(1, false, false, true);
    source->SetOpacity(0.5f);
    source->SetPosition(7, 9);
    const int64_t sourceHandle = source->handle;

    stack.DuplicateCurrentLayer();
    Layer* copy = stack.currentLayer.get();
    ASSERT_NE(copy, source);
    // The suffix is the first free one: A-1 is taken by the other layer, so the copy becomes A-2.
    EXPECT_EQ(nameOf(copy), "A-2");
    EXPECT_NE(copy->handle, sourceHandle);
    EXPECT_EQ(source->handle, sourceHandle);
    EXPECT_EQ(copy->previous, source);
    EXPECT_FLOAT_EQ(copy->opacity, 0.5f);
    EXPECT_EQ(copy->GetPositionX(), 7);
    EXPECT_EQ(stack.LayerCount(false), 3);

    // A long name is cut to 245 characters before the suffix.
    source->SetName(text(std::string(300, 'x').c_str()));
    stack.SetCurrentLayer(1, false, false, true);
    stack.DuplicateCurrentLayer();
    EXPECT_EQ(nameOf(stack.currentLayer.get()), std::string(245, 'x') + "-1");

    // A list duplicate: clones above each source, indices of the clones back.
    std::vector<int32_t> fresh;
    // Four layers are listed by now. The clone of 1 takes number 2 and moves layer 3 up to 4,
    // whose clone is then 5, so the numbers handed back have to allow for both inserts.
    stack.DuplicateLayers({3, 1}, fresh);
    EXPECT_EQ(stack.LayerCount(false), 6);
    ASSERT_EQ(fresh.size(), 2u);
    for (int32_t index : fresh) {
        const Layer* clone = stack.LayerAt(index, true);
        ASSERT_NE(clone, nullptr);
        // A clone stands directly above its source, so previous is not null here.
        EXPECT_NE(clone->handle, clone->previous->handle);  // a copy has a handle of its own
    }
}

TEST_F(LayerStackListTest, DuplicatingTrimsTheSourceToTheCanvasAndItsMargin) {
    addPaint(stack);
    PaintOps* ops = stack.BindPaintOps();
    const uint8_t red[4] = {255, 0, 0, 255};
    ops->set_blend_op(1, 0);
    // Covers x from -1000 to 99 and y from 10 to 29, so 99 is the last red column and row 15, read
    // below, is inside.
    ops->fill_rect(-1000, 10, 1100, 20, red, nullptr);  // from far left of the canvas into it
    stack.DuplicateCurrentLayer();
    // The copy went in above, so number 1 is still the source, and it is the source that gets
    // trimmed.
    ilImage* source = stack.LayerAt(1, true)->colorImage.get();
    ilTile data;
    static_cast<ilSmartImage*>(source)->getDataBounds(data);
    // A loose bound, -384; the exact edge is checked pixel by pixel below.
    EXPECT_GE(data.x, -256 - 128);  // the data no longer reaches far left
    // Reads a single pixel and returns its first channel. The buffer starts at zero, so a read
    // that writes nothing gives 0.
    const auto red0 = [&](int x) {
        uint8_t pixel[4] = {};
        source->getTile(x, 15, 0, 1, 1, 1, pixel, x, 15, 0, 1, 1, 1, nullptr);
        return pixel[0];
    };
    EXPECT_EQ(red0(-257), 0);    // beyond the margin: cleared
    EXPECT_EQ(red0(-256), 255);  // inside the margin: kept
    EXPECT_EQ(red0(99), 255);
}

TEST_F(LayerStackListTest, DeletingMovesTheCurrentLayer) {
    BuildExample();
    // The current top layer: the one below takes over.
    stack.SetCurrentLayer(5, false, false, true);
    stack.DeleteLayer(L2->handle, false);
    EXPECT_EQ(stack.currentLayer.get(), G);
    EXPECT_EQ(stack.LayerCount(true), 4);

    // The current bottom layer: the layer above, a group's bottom member.
    stack.SetCurrentLayer(1, false, false, true);
    stack.DeleteLayer(L1->handle, false);
    EXPECT_EQ(stack.currentLayer.get(), A);

    // The current bottom member of a group: its neighbour above.
    stack.DeleteLayer(A->handle, false);
    EXPECT_EQ(stack.currentLayer.get(), B);
    EXPECT_EQ(G->parent, nullptr);
    EXPECT_EQ(LayerGroup::AsGroup(G)->CountChildren(true), 1);

    // Checking a list that names every layer refuses; naming fewer allows it.
    EXPECT_FALSE(stack.DeleteLayersByHandle({G->handle}, true, false));
    // B is 1 and G is 2 here. The new layer is not covered by the list {G}, so the same question
    // is now answered with true.
    addPaint(stack, 2);
    EXPECT_TRUE(stack.DeleteLayersByHandle({G->handle}, true, false));
    // The group takes B with it, which leaves just the layer added above.
    EXPECT_TRUE(stack.DeleteLayersByHandle({G->handle}, false, false));
    EXPECT_EQ(stack.LayerCount(true), 1);

    // The only layer stays, emptied, with its handle.
    Layer* last = stack.LayerAt(1, true);
    // The handle is saved and the layer looked up again after the delete, so the checks do not
    // depend on the old pointer.
    const int64_t handle = last->handle;
    PaintOps* ops = stack.BindPaintOps();
    const uint8_t red[4] = {255, 0, 0, 255};
    ops->set_blend_op(1, 0);
    // Without some paint the layer would be empty from the start and the last check would prove
    // nothing.
    ops->fill_rect(0, 0, 10, 10, red, nullptr);
    stack.DeleteLayer(handle, false);
    ASSERT_EQ(stack.LayerCount(true), 1);
    EXPECT_EQ(stack.LayerAt(1, true)->handle, handle);
    ilTile data;
    static_cast<ilSmartImage*>(stack.LayerAt(1, true)->colorImage.get())->getDataBounds(data);
    EXPECT_TRUE(data.isEmpty());
}

TEST_F(LayerStackListTest, DeletingHiddenLayers) {
    for (int i = 0; i < 3; ++i) addPaint(stack);
    EXPECT_FALSE(stack.DeleteHiddenLayers(true, false));  // nothing hidden
    stack.LayerAt(2, false)->SetVisible(false, 1);
    // Here too, true only asks: the real delete in the next line still finds the hidden layer, and
    // two of three remain.
    EXPECT_TRUE(stack.DeleteHiddenLayers(true, false));
    EXPECT_TRUE(stack.DeleteHiddenLayers(false, false));
    EXPECT_EQ(stack.LayerCount(false), 2);
    stack.RemoveAllLayers();
    EXPECT_EQ(stack.LayerCount(true), 0);
    // Unlike single deletes, RemoveAllLayers keeps no last layer. With a count of 0, number 1 is
    // the selection layer.
    EXPECT_EQ(stack.LayerAt(1, true), stack.selectionLayer.get());
}

TEST_F(LayerStackListTest, CopyKeepsHandlesAndRemapsCacheIds) {
    BuildExample();
    stack.SetCurrentLayer(3, false, false, true);
    // Cache entries are keyed by layer ids, and a copied layer gets a new id, so the copy has to
    // translate them or its entries would name layers of the other stack. 4242 and 4343 stand for
    // ids that match no layer and must come through unchanged.
    stack.belowCompositeCache.Add({L1->id(), G->id(), L2->id()}, om::RefPtr<ilImage>(new ilSmartImage(nullptr)));
    stack.clipCompositeCache.Add({A->id(), B->id(), 4242}, om::RefPtr<ilImage>(new ilSmartImage(nullptr)));
    stack.groupCompositeCache.Add({A->id(), B->id(), 4343}, om::RefPtr<ilImage>(new ilSmartImage(nullptr)));
    // Holds a handle, not an id. Handles are kept by the copy, so this value needs no translation.
    stack.groupCompositeCacheKey = G->handle;
    {
        // The inner block ends the copy's life before the release count is read: retains go from 1
        // to 2 here, and one release follows at the closing brace.
        om::RefPtr<LayerStack> copy(new LayerStack(stack));
        EXPECT_EQ(host.retains, 2);
        ASSERT_EQ(copy->LayerCount(true), 5);
        for (int32_t i = 1; i <= 5; ++i) {
            const Layer* original = stack.LayerAt(i, true);
            const Layer* clone = copy->LayerAt(i, true);
            ASSERT_NE(clone, nullptr);
            EXPECT_NE(clone, original);
            EXPECT_EQ(clone->handle, original->handle);
            EXPECT_NE(clone->id(), original->id());
            EXPECT_EQ(nameOf(clone), nameOf(original));
        }
        EXPECT_EQ(copy->GetCurrentLayerIndex(), 3);
        EXPECT_EQ(copy->groupCompositeCacheKey, G->handle);
        const Layer* c1 = copy->LayerAt(1, true);
        const Layer* cG = copy->LayerAt(4, true);
        const Layer* cL2 = copy->LayerAt(5, true);
        const Layer* cA = copy->LayerAt(2, true);
        const Layer* cB = copy->LayerAt(3, true);
        ASSERT_EQ(copy->belowCompositeCache.Count(), 1);
        EXPECT_EQ(copy->belowCompositeCache.At(0).ids, (std::vector<int32_t>{c1->id(), cG->id(), cL2->id()}));
        // The images are copied too, so neither stack draws into the other's cache.
        EXPECT_NE(copy->belowCompositeCache.At(0).image.get(), stack.belowCompositeCache.At(0).image.get());
        ASSERT_EQ(copy->clipCompositeCache.Count(), 1);
        EXPECT_EQ(copy->clipCompositeCache.At(0).ids, (std::vector<int32_t>{cA->id(), cB->id(), 4242}));
        ASSERT_EQ(copy->groupCompositeCache.Count(), 1);
        EXPECT_EQ(copy->groupCompositeCache.At(0).ids, (std::vector<int32_t>{cA->id(), cB->id(), 4343}));

        // Its own selection layer and its own paint operations.
        ASSERT_TRUE(copy->selectionLayer);
        EXPECT_NE(copy->selectionLayer.get(), stack.selectionLayer.get());
        EXPECT_EQ(copy->selectionLayer->handle, stack.selectionLayer->handle);
        PaintOps* ops = copy->BindPaintOps();
        ASSERT_NE(ops, nullptr);
        // Binding on the copy must aim at the copy's own current layer; sharing the operations
        // would send its strokes into the original.
        EXPECT_EQ(ops->target(), copy->currentLayer->GetImage());
        EXPECT_NE(ops, stack.currentOps.get());
        EXPECT_EQ(host.releases, 0);
    }
    EXPECT_EQ(host.releases, 1);
    // Destroys the original, after which stack and the layer pointers are dangling, so only the
    // host may be used.
    holder.reset();
    EXPECT_EQ(host.releases, 2);
}

TEST_F(LayerStackListTest, DirtyPagesCompositeTheLayersOverTheBackground) {
    addPaint(stack);
    Layer* bottom = stack.currentLayer.get();
    PaintOps* ops = stack.BindPaintOps();
    ASSERT_EQ(ops->target(), bottom->GetImage());
    EXPECT_EQ(innermostPaintOps(*ops).clip.x, -256);  // strokes reach 256 pixels past the canvas
    EXPECT_EQ(innermostPaintOps(*ops).clip.nx, host.width + 512);
    const uint8_t red[4] = {255, 0, 0, 255};
    ops->set_blend_op(1, 0);
    // Red covers 10 to 29 in both directions.
    ops->fill_rect(10, 10, 20, 20, red, nullptr);
    addPaint(stack);
    stack.currentLayer->SetOpacity(0.5f);
    stack.currentLayer->SetPosition(15, 0);  // the upper layer's pixels sit 15 to the right
    // Bound again because the new layer is current now; the operations bound before belong to the
    // bottom layer.
    ops = stack.BindPaintOps();
    const uint8_t blue[4] = {0, 0, 255, 255};
    ops->set_blend_op(1, 0);
    // In the layer's own coordinates x is 0 to 9, which the position moves to 15 to 24 on the
    // canvas, with y from 10 to 14. So (20, 12) lies in both colours, (12, 20) in red only and (5,
    // 5) in neither.
    ops->fill_rect(0, 10, 10, 5, blue, nullptr);

    stack.Refresh(true, true);
    // Red goes into the lowest byte and alpha into the highest, so opaque red reads 0xFF0000FF.
    const auto pixel = [&](int x, int y) {
        const uint8_t* p = host.pixels.data() + (size_t(y) * host.width + x) * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    EXPECT_EQ(pixel(5, 5), 0xFFFFFFFFu);    // background
    EXPECT_EQ(pixel(12, 20), 0xFF0000FFu);  // red alone
    // Half-transparent blue over red through the Normal blender: half of each, alpha stays opaque.
    EXPECT_EQ(pixel(20, 12), 0xFF7F0080u);
    EXPECT_FALSE(stack.dirtyTiles.pages().empty());  // the pages stay until the host's render ends
    stack.EndRender();
    EXPECT_TRUE(stack.dirtyTiles.pages().empty());
}

TEST_F(LayerStackListTest, ViewConversionsRoundTrip) {
    BuildExample();
    L2->SetPosition(5, -3);
    stack.canvasOriginX = 10;
    stack.canvasOriginY = 20;
    Transform2D view;
    view.scaleX = view.scaleY = 2.0f;
    view.translateX = 30;
    view.translateY = -40;
    view.rotation = 30;
    view.pivotX = 100;
    view.pivotY = 50;
    view.updateCache();
    stack.SetViewTransform(view);
    EXPECT_EQ(stack.viewChanged, 1);

    // Both calls change x and y in place. The rotation brings float rounding, so the result is
    // compared within 1e-3.
    float x = 12.5f, y = 33.0f;
    stack.CanvasToView(x, y);
    stack.ViewToCanvas(x, y);
    EXPECT_NEAR(x, 12.5f, 1e-3);
    EXPECT_NEAR(y, 33.0f, 1e-3);

    x = 12.5f;
    y = 33.0f;
    // Number 5 is L2, whose position of (5, -3) has to be added on the way out and taken off on
    // the way back. ViewToLayer returns the layer it used.
    stack.LayerToView(x, y, 5);
    EXPECT_EQ(stack.ViewToLayer(x, y, 5), L2);
    EXPECT_NEAR(x, 12.5f, 1e-3);
    EXPECT_NEAR(y, 33.0f, 1e-3);

    x = 1;
    y = 2;
    stack.viewOffsetX = 4;
    stack.CanvasToDisplay(x, y);
    // A round trip cannot show an error made equally in both directions, so this checks plain
    // values. The canvas origin is added before scaling, then translation and view offset are
    // subtracted: 11 * 2 - 30 - 4 = -12 and 22 * 2 + 40 = 84. Rotation and pivot do not enter.
    EXPECT_FLOAT_EQ(x, (1 + 10) * 2.0f - 30 - 4);
    EXPECT_FLOAT_EQ(y, (2 + 20) * 2.0f + 40);
}

}  // namespace
