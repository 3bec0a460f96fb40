// The paint-operations interface and the software implementation's settings: forwarding and its answers
// without an implementation, the paint depth, the low-byte plane, attach_image and the colour transform.
#include <gtest/gtest.h>

#include "Image/Memory/KVMemoryImg.h"
#include "PaintKernels/PaintNesting.h"
#include "PaintOps/LowBytePlaneQuery.h"
#include "PaintOps/PaintOps.h"
#include "PaintOps/SoftPaintOps.h"
#include "PaintOpsTestImages.h"

namespace {

using OpsRef = om::RefPtr<PaintOps>;

// The cast is to a reference, so it throws std::bad_cast when the innermost object is not a
// SoftPaintOps; callers build their PaintOps with true as the second argument.
SoftPaintOps& soft(PaintOps& ops) {
    return dynamic_cast<SoftPaintOps&>(innermostPaintOps(ops));
}

// The paint manager's answer, switched by the tests.
bool lowBytePlaneWanted = false;

// Installs the answer for one scope. The destructor clears the hook, so a later test does not
// inherit it.
struct LowBytePlaneAnswer {
    LowBytePlaneAnswer(bool wanted) {
        lowBytePlaneWanted = wanted;
        // The lambda reads the namespace-scope flag at each call, so a test can change the answer
        // by assigning lowBytePlaneWanted while the hook stays installed.
        lowBytePlaneQuery.usesLowBytePlane = [] { return lowBytePlaneWanted; };
    }
    ~LowBytePlaneAnswer() { lowBytePlaneQuery.usesLowBytePlane = nullptr; }
};

// With false as the second argument there is no implementation to forward to: operations answer -1
// and the material getters 0.5. The target, the scale and a channel mask still have to work, so
// the outer object must answer for those itself.
TEST(PaintOps, WithoutAnImplementationTheForwardsAnswerTheirDefaults) {
    SmartRef image = smartImage(4);
    OpsRef ops(new PaintOps(image.get(), false));
    const uint32_t value = 0xFFFFFFFFu;
    EXPECT_EQ(ops->rect_copy(0, 0, 4, 4, image.get(), 0, 0, nullptr, 1, 1), -1);
    EXPECT_EQ(ops->fill_rect(0, 0, 4, 4, &value, nullptr), -1);
    EXPECT_EQ(ops->set_blend_op(1, 7), -1);
    EXPECT_EQ(ops->write_image(image.get(), 0, 0), -1);
    EXPECT_EQ(ops->get_wetness(), 0.5f);
    EXPECT_EQ(ops->get_strength(), 0.5f);
    EXPECT_EQ(ops->get_blending(), 0.5f);
    EXPECT_EQ(ops->target(), image.get());
    ops->set_scale(0.5f, 2.0f);
    float sx = 0, sy = 0;
    ops->get_scale(sx, sy);
    EXPECT_EQ(sx, 0.5f);
    EXPECT_EQ(sy, 2.0f);
    int32_t count = 0;
    const int32_t* mask = ops->channel_mask_and_count(count);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(mask[0] + mask[1] + mask[2] + mask[3], 4);
    EXPECT_FALSE(ops->take_implementation());
}

TEST(PaintOps, ANewSoftwareImplementationCopiesWithDefaultMaterials) {
    SmartRef image = smartImage(4);
    OpsRef ops(new PaintOps(image.get(), true));
    int32_t sf = -1, df = -1;
    EXPECT_EQ(ops->get_blend_op(sf, df), 0);
    EXPECT_EQ(sf, 1);
    EXPECT_EQ(df, 0);
    EXPECT_EQ(ops->get_wetness(), 0.5f);
    EXPECT_EQ(ops->stamp_blend_type(), 0);
    // The mask handed out is the implementation's own array, while the outer object's field stays
    // null.
    EXPECT_EQ(ops->channel_mask(), soft(*ops).channelMask.get());
    EXPECT_EQ(ops->channelMask, nullptr);

    ops->set_erase(true);
    ops->get_blend_op(sf, df);
    // Both factors are read as one decimal number: 7 is source 0, destination 7. Switching erase
    // off gives 17, so the source factor returns to 1 but the destination stays 7 instead of going
    // back to the initial 0.
    EXPECT_EQ(sf * 10 + df, 7);
    ops->set_erase(false);
    ops->get_blend_op(sf, df);
    EXPECT_EQ(sf * 10 + df, 17);
}

TEST(PaintOps, StampBlendTypesAnswerTheirTests) {
    SmartRef image = smartImage(4);
    OpsRef ops(new PaintOps(image.get(), true));
    // Types 0, 5, 7 and 8 have no test of their own here, so for them every answer must be false.
    for (int type = 0; type <= 9; ++type) {
        ops->set_stamp_blend_type_value(type);
        EXPECT_EQ(ops->is_marker(), type == 1);
        EXPECT_EQ(ops->is_smudge(), type == 2);
        EXPECT_EQ(ops->is_acrylic(), type == 3);
        EXPECT_EQ(ops->is_marker_colorless(), type == 4);
        EXPECT_EQ(ops->is_pastel(), type == 6);
        EXPECT_EQ(ops->is_glow_brush(), type == 9);
        EXPECT_FALSE(ops->is_special_blend());
    }
    ops->set_stamp_blend_type(static_cast<uint8_t>(0x103 & 0xFF));
    EXPECT_EQ(ops->stamp_blend_type(), 3);

    OpsRef other(new PaintOps(image.get(), true));
    ops->set_wetness(0.25f);
    ops->copy_stamp_settings(*other);
    EXPECT_EQ(other->get_wetness(), 0.5f);  // the base does nothing
    // Called on the implementation, the copy runs from ops to other: wetness 0.25 and stamp type 3
    // arrive there.
    innermostPaintOps(*ops).copy_stamp_settings(*other);
    EXPECT_EQ(other->get_wetness(), 0.25f);
    EXPECT_EQ(other->stamp_blend_type(), 3);
}

TEST(PaintOps, ChannelMasksNarrowTheWriteMask) {
    SmartRef colour = smartImage(4);
    OpsRef ops(new PaintOps(colour.get(), true));
    ops->set_channel_mask(1, 0, 1, 1);
    // The flags run from the top byte down: flag 1 is 0, which clears bits 16 to 23. In the next
    // case flag 3 is 0 and clears the lowest byte.
    EXPECT_EQ(soft(*ops).writeMask, 0xFF00FFFFu);
    const int32_t values[4] = {1, 1, 1, 0};
    ops->set_channel_mask_values(values);
    EXPECT_EQ(soft(*ops).writeMask, 0xFFFFFF00u);

    SmartRef grey = smartImage(1);
    OpsRef one(new PaintOps(grey.get(), true));
    one->set_channel_mask(1, 0, 0, 0);  // only the first flag is taken
    const int32_t* flags = one->channel_mask();
    // The three flags passed as 0 still read 1, so they leave the write mask full. Only flag 0 can
    // narrow it, through the top byte.
    EXPECT_EQ(flags[1] + flags[2] + flags[3], 3);
    EXPECT_EQ(soft(*one).writeMask, 0xFFFFFFFFu);
    one->set_channel_mask(0, 1, 1, 1);
    EXPECT_EQ(soft(*one).writeMask, 0x00FFFFFFu);
}

TEST(PaintOps, StencilsScaleLocksAndTheColourTransform) {
    SmartRef image = smartImage(4);
    OpsRef ops(new PaintOps(image.get(), true));
    om::RefPtr<ilKVMemoryImg> memory(new ilKVMemoryImg(4, 4, 1, 4, ilUChar, ilInterleaved));
    ops->set_stencil(memory.get());
    // An in-memory image is not taken as a stencil; the paged one below is.
    EXPECT_EQ(ops->stencil(), nullptr);
    ops->set_stencil(image.get());
    EXPECT_EQ(ops->stencil(), image.get());

    EXPECT_TRUE(ops->lock_scale(true));
    EXPECT_EQ(soft(*ops).scaleLockDepth, 1);
    EXPECT_TRUE(ops->lock_scale(false));
    ops->set_scale(0.5f, 0.5f);
    // The lock is granted only while the scale is 1. At 0.5 it is refused and the depth stays 0,
    // so a refused lock needs no matching unlock.
    EXPECT_FALSE(ops->lock_scale(true));
    EXPECT_EQ(soft(*ops).scaleLockDepth, 0);
    EXPECT_FALSE(ops->is_unscaled());

    // Four multipliers come first, then four addends, and both are clamped to 0..1: 2.0 becomes 1,
    // -1.0 becomes 0 and 1.5 becomes 1.
    ops->set_color_transform(2.0f, 1.0f, 0.5f, -1.0f, 0.0f, 1.5f, 0.0f, 0.0f);
    const SoftPaintOps& s = soft(*ops);
    EXPECT_EQ(s.colorMultiply[0], 1.0f);
    EXPECT_EQ(s.colorMultiply[3], 0.0f);
    EXPECT_EQ(s.colorAdd[1], 1.0f);
    // Channel 0 sits in the low byte here, the reverse of the write mask's order. The multiplier
    // 0.5 gives 127.5, truncated to 0x7F in byte 2.
    EXPECT_EQ(s.packedMultiply, 0x007FFFFFu);
    EXPECT_EQ(s.packedAdd, 0x0000FF00u);
}

TEST(PaintOps, BeginAndEndPaintMoveTheSharedDepthByTwo) {
    SmartRef image = smartImage(4);
    OpsRef ops(new PaintOps(image.get(), true));
    // The depth is static and shared by all PaintOps objects, so the first checks are relative to
    // what it holds on entry.
    const int32_t start = PaintOps::paintDepth();
    ops->begin_paint();
    EXPECT_EQ(PaintOps::paintDepth(), start + 2);
    EXPECT_EQ(paintOperationsInProgress.load(), start + 2);
    ops->end_paint();
    EXPECT_EQ(PaintOps::paintDepth(), start);
    // Two ends without a begin: the depth must stop at 0 instead of going negative. The batch
    // depth, which moves by one, is held to the same floor below.
    ops->end_paint();
    ops->end_paint();
    EXPECT_EQ(PaintOps::paintDepth(), 0);
    ops->begin_batch();
    EXPECT_EQ(PaintOps::batchDepth(), 1);
    ops->end_batch();
    ops->end_batch();
    EXPECT_EQ(PaintOps::batchDepth(), 0);
}

TEST(PaintOps, BeginPaintMakesAndDropsTheLowBytePlaneAsThePaintManagerAnswers) {
    SmartRef image = smartImage(4);
    OpsRef ops(new PaintOps(image.get(), true));
    {
        LowBytePlaneAnswer answer(true);
        ops->begin_paint();
        ops->end_paint();
        // The plane made by begin_paint outlives end_paint, so it can be fetched between strokes.
        ilImage* plane = ops->low_byte_plane();
        ASSERT_NE(plane, nullptr);
        plane->validate();
        EXPECT_EQ(plane->size.c, 4);
        EXPECT_EQ(plane->fill.data[0] | plane->fill.data[3], 0);
        ops->begin_paint();
        ops->end_paint();
        EXPECT_EQ(ops->low_byte_plane(), plane);  // kept while wanted
        // Only the answer changes here; the existing plane goes at the next begin_paint, which
        // asks again.
        lowBytePlaneWanted = false;
        ops->begin_paint();
        ops->end_paint();
        EXPECT_EQ(ops->low_byte_plane(), nullptr);
    }
    SmartRef grey = smartImage(1);
    // A plane must match the target's channel count. A one-channel plane is refused for this
    // four-channel target, leaving none set.
    ops->set_low_byte_plane(grey.get());
    EXPECT_EQ(ops->low_byte_plane(), nullptr);  // another channel count
    SmartRef colour = smartImage(4);
    ops->set_low_byte_plane(colour.get());
    EXPECT_EQ(ops->low_byte_plane(), colour.get());
}

TEST(PaintOps, AttachImageHandsTheSettingsToANewImplementation) {
    SmartRef first = smartImage(4);
    SmartRef second = smartImage(4);
    OpsRef ops(new PaintOps(first.get(), true));
    // Values unlike the defaults, so that a setting lost in the handover shows up below.
    ops->set_blend_op(9, 1);
    ops->set_channel_mask(1, 0, 1, 0);
    ops->set_fine_stroke(true);
    ops->set_stamp_blend_type_value(2);
    ops->set_wetness(0.75f);
    ops->set_stencil_enabled(true);
    ops->set_scale(2.0f, 2.0f);
    SmartRef low = smartImage(4);
    ops->set_low_byte_plane(low.get());
    PaintOps* old = ops->implementationObject();

    // With false as the last argument the implementation is replaced, so the settings checked
    // below must have been carried across to the new one.
    ops->attach_image(second.get(), true, false);
    EXPECT_NE(ops->implementationObject(), old);
    EXPECT_EQ(ops->target(), second.get());
    int32_t sf = 0, df = 0;
    ops->get_blend_op(sf, df);
    EXPECT_EQ(sf * 10 + df, 91);
    const int32_t* mask = ops->channel_mask();
    // The four flags read as decimal digits: 1, 0, 1, 0 gives 1010.
    EXPECT_EQ(mask[0] * 1000 + mask[1] * 100 + mask[2] * 10 + mask[3], 1010);
    EXPECT_TRUE(ops->fine_stroke());
    EXPECT_EQ(ops->stamp_blend_type(), 2);
    EXPECT_EQ(ops->get_wetness(), 0.75f);
    EXPECT_TRUE(ops->stencil_enabled());
    float sx = 0, sy = 0;
    ops->get_scale(sx, sy);
    EXPECT_EQ(sx, 2.0f);
    // The same plane object is kept, since both targets have four channels.
    EXPECT_EQ(ops->low_byte_plane(), low.get());

    // Swapping only the target keeps the implementation; a plane of another channel count is dropped.
    PaintOps* kept = ops->implementationObject();
    // With true as the last argument only the target changes and the implementation object stays.
    ops->attach_image(first.get(), true, true);
    EXPECT_EQ(ops->implementationObject(), kept);
    EXPECT_EQ(ops->target(), first.get());
    SmartRef grey = smartImage(1);
    ops->attach_image(grey.get(), true, false);
    EXPECT_EQ(ops->low_byte_plane(), nullptr);
    EXPECT_NE(ops->implementationObject(), kept);
    // Fetched again because the earlier pointer belonged to an implementation that has since been
    // replaced. The narrowed 1010 is not carried to a target with another channel count; all flags
    // are 1 again.
    mask = ops->channel_mask();
    EXPECT_EQ(mask[0] * 1000 + mask[1] * 100 + mask[2] * 10 + mask[3], 1111);
}

}  // namespace
