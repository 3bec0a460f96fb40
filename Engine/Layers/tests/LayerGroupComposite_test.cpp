// Clipping runs inside groups: a translucent pass-through group shows its base and clipping layer as an
// isolated group of the same opacity does, in the display and in the full recomposite. A layer of only a
// fill value covers the canvas inside a group as at the top level. Edits of a group's members leave no
// stale kept composite.
#include "StackPictureFixture.h"

namespace {

using GroupCompositeTest = StackPictureTest;

// Both rounds build the same stack and differ only in the group's mode, so round 1, the isolated
// group, is the reference for round 0. The group's 0.5 has to act on the finished base and clip
// together. Applied to each opaque member in turn, it would let 0.5 * 0.5 = a quarter of the green
// layer through instead of half.
TEST_F(GroupCompositeTest, ClippingRunInATranslucentPassThroughGroupGetsItsOpacityOnce) {
    std::vector<uint32_t> composites[2], displays[2];
    const int32_t modes[2] = {LayerBlend::kPassThrough, LayerBlend::kNormal};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(modes[i]);
        stack.RemoveAllLayers();
        stack.SetBackgroundVisible(false, false);
        add("under", 0, 1.0f, 0, 0, 0xFF00FF00u, 0xFF00FF00u);
        LayerGroup* g = addGroup("G", modes[i], 0.5f);
        addChild(g, "base", 0, 1.0f, 0xFF0000FFu);
        // The clipping flag is written straight to the field, so the Refresh has to follow it
        // before any picture is read.
        addChild(g, "clip", 0, 1.0f, 0xFFFF0000u)->clippingMask = true;
        stack.Refresh(true, true);
        composites[i] = recomposite();
        displays[i] = display();
        EXPECT_EQ(maxDifference(displays[i], freshDisplay()), 0);
    }
    // Within one mode the display must match a fresh one exactly. Between modes one level is
    // allowed, since the two ways of blending may round differently.
    EXPECT_LE(maxDifference(composites[0], composites[1]), 1);
    EXPECT_LE(maxDifference(displays[0], displays[1]), 1);
}

TEST_F(GroupCompositeTest, ALayerOfOnlyAFillValueCoversTheCanvasInsideAGroupAsAtTheTopLevel) {
    // Makes a layer whose image has a fill value but no written pixels, and puts it into the
    // group, or into the stack itself when the group is null.
    const auto addFilled = [this](LayerGroup* group) {
        om::RefPtr<Layer> layer(
            new Layer(transparent().get(), nullptr, false, false, LayerFlags::kStackLayer, 0, 0));
        const uint8_t fill[4] = {0x10, 0x20, 0x40, 0x80};  // premultiplied, half covering
        layer->GetImage()->setFill(ilPixel(ilUChar, 4, fill));
        layer->SetName(text("fill"));
        if (group != nullptr) {
            group->InsertChild(layer.get(), -2, group->lastChild.get(), false);
        } else {
            stack.InsertLayer(layer, -2, false, 0, true);
        }
    };
    // -1 stands for no group and is turned into a null pointer below. The other two entries are
    // passed to addGroup as blend modes.
    const int32_t containers[3] = {-1, LayerBlend::kNormal, LayerBlend::kPassThrough};
    std::vector<uint32_t> composites[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(containers[i]);
        stack.RemoveAllLayers();
        stack.SetBackgroundVisible(false, false);
        add("under", 0, 1.0f, 0, 0, 0xFF00FF00u, 0xFF00FF00u);
        addFilled(containers[i] < 0 ? nullptr : addGroup("G", containers[i]));
        stack.Refresh(true, true);
        composites[i] = recomposite();
        EXPECT_EQ(maxDifference(display(), freshDisplay()), 0);
        EXPECT_LE(maxDifference(display(), composites[i]), 1);
    }
    // The top-level case is checked against a fixed value, because the comparisons below would
    // also hold if all three pictures missed the corner. The alpha is the top byte of the last
    // pixel. It can equal the fill's own 0x80 only while the background is hidden and the green
    // layer does not reach that far.
    EXPECT_EQ(composites[0].back() >> 24, 0x80u)
        << "the fill reaches the far corner, away from every rectangle";
    EXPECT_LE(maxDifference(composites[0], composites[1]), 1);
    EXPECT_LE(maxDifference(composites[0], composites[2]), 1);
}

// Runs 2 edits * 2 modes * 3 members * 4 current layers = 48 cases, each on a newly built stack so
// that no case inherits the composites of another.
TEST_F(GroupCompositeTest, DeletingOrDuplicatingAMemberLeavesNoStaleGroupComposite) {
    enum Edit { kDelete, kDuplicate };
    for (const Edit edit : {kDelete, kDuplicate}) {
        for (const int32_t mode : {LayerBlend::kNormal, LayerBlend::kPassThrough}) {
            for (int edited = 0; edited < 3; ++edited) {
                for (int current = 0; current < 4; ++current) {  // 3: the layer above the group
                    SCOPED_TRACE(testing::Message() << "edit " << edit << ", group mode " << mode
                                                    << ", member " << edited << ", current " << current);
                    stack.RemoveAllLayers();
                    stack.SetBackgroundVisible(false, false);
                    add("under", 0, 1.0f, 0, 0, 0xFF00FF00u, 0xFF00FF00u);
                    LayerGroup* g = addGroup("G", mode);
                    Layer* members[3] = {addChild(g, "bottom", 0, 1.0f, 0xFF0000FFu),
                                         addChild(g, "middle", 0, 1.0f, 0x80800000u),
                                         addChild(g, "top", 0, 1.0f, 0xC000C000u)};
                    // The group is made current first so that the next layer lands above it and
                    // not among its members.
                    stack.SetCurrentLayer(stack.IndexOfLayer(g, true), false, true, true);
                    Layer* over = add("over", 0, 0.5f, 0, 0, 0x80000080u, 0x40004000u);
                    Layer* currentLayer = current < 3 ? members[current] : over;
                    stack.SetCurrentLayer(stack.IndexOfLayer(currentLayer, true), false, true, true);
                    // Builds the picture before the edit. Without this there would be no earlier
                    // composite that could go stale.
                    stack.Refresh(true, true);
                    if (edit == kDelete) {
                        // The deleted member can be the current layer itself, when edited equals
                        // current, so this branch does not use currentLayer again.
                        stack.DeleteLayer(members[edited]->handle, true);
                    } else {
                        std::vector<int32_t> made;
                        stack.DuplicateLayers({stack.IndexOfLayer(members[edited], true)}, made);
                        ASSERT_EQ(made.size(), 1u);
                        // The index is looked up anew because the duplicate can shift positions in
                        // the stack.
                        stack.SetCurrentLayer(stack.IndexOfLayer(currentLayer, true), false, true, true);
                        stack.Refresh(true, true);
                    }
                    // Copied before freshDisplay runs, so the comparison uses what the edit left
                    // behind.
                    const std::vector<uint32_t> shown = display();
                    EXPECT_EQ(maxDifference(shown, freshDisplay()), 0);
                }
            }
        }
    }
}

}  // namespace
