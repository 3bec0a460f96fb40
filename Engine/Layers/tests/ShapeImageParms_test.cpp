// Shape image parameters and the image generators: defaults, the compare-before-set flags, the mask
// comparison, the inversion of filled mask shapes, copies, and the solid generator with its controller.
#include <gtest/gtest.h>

#include <cmath>

#include "Image/Smart/SmartImage.h"
#include "Layers/Shapes/ImageGenerator.h"
#include "Layers/Shapes/ShapeImageParms.h"

namespace {

// Reads one channel at z 0 and narrows it to a byte. The tests also call it far from any stored
// pixel, where it gives the image's fill value.
uint8_t byteAt(ilImage* image, int32_t x, int32_t y, int32_t channel = 0) {
    ilPixel p;
    image->getPixel(x, y, 0, p);
    return static_cast<uint8_t>(p.channelValue(channel));
}

// A new object starts with both flags set, so it asks for a redraw before any setter has run. Its
// region is empty in x and y but has a depth of 1.
TEST(ShapeImageParmsTest, NewParametersHoldTheDefaults) {
    om::RefPtr<ShapeImageParms> p(new ShapeImageParms(ShapeImageParms::kMaskShape));
    EXPECT_EQ(p->kind, 1);
    EXPECT_TRUE(p->fillEnabled);
    EXPECT_TRUE(p->strokeEnabled);
    EXPECT_FALSE(p->fillOverStroke);
    EXPECT_EQ(p->fillOpacity, 1.0f);
    EXPECT_EQ(p->warpGridDensity, 40.0f);
    EXPECT_EQ(p->strokeStampParamB, 0.0f);
    EXPECT_TRUE(p->changed);
    EXPECT_TRUE(p->maskDirty);
    EXPECT_TRUE(sameBox(p->region, ilTile{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(p->paintParams.maximumRadius, 4.0f);
    EXPECT_EQ(p->paintParams.minimumFlow, 1.0f);
    EXPECT_EQ(p->paintParams.stampProfile.profileId, 4u);
    EXPECT_STREQ(p->fillGenerator.TypeName(), "ImageGeneratorSolid");
    EXPECT_TRUE(p->NeedsRedraw());
}

TEST(ShapeImageParmsTest, SettersMarkBothFlagsOnlyOnARealChange) {
    om::RefPtr<ShapeImageParms> p(new ShapeImageParms(0));
    p->ClearChanged();
    p->ClearMaskDirty();
    // Each generator carries a changed flag of its own. These are cleared along with the two
    // above, so the NeedsRedraw check below starts with nothing marked.
    p->fillGenerator.generatorChanged = p->strokeGenerator.generatorChanged = false;
    // 1.0 is what the constructor stored, so the setter finds no difference and must leave both
    // flags alone.
    p->SetFillOpacity(1.0f);
    p->SetRegion(ilTile{0, 0, 5, 0, 0, 9});  // only z and depth differ
    EXPECT_FALSE(p->changed || p->maskDirty);
    EXPECT_FALSE(p->NeedsRedraw());
    p->SetFillOpacity(0.5f);
    EXPECT_TRUE(p->changed && p->maskDirty);
    p->ClearChanged();
    p->ClearMaskDirty();
    p->SetStrokeFlow(NAN);
    EXPECT_TRUE(p->maskDirty);
    // Cleared between the two calls, so that the second check cannot pass on the flag left by the
    // first.
    p->ClearMaskDirty();
    p->SetStrokeFlow(NAN);
    EXPECT_TRUE(p->maskDirty) << "a NaN never equals the stored value";
}

// Each case changes one field on one of two otherwise equal objects. The warp grid fields must not
// count as a difference, while the fill, stroke and brush fields must.
TEST(ShapeImageParmsTest, DiffersForMaskComparesOnlyWhatShapesTheMasks) {
    struct Case {
        const char* what;
        void (*change)(ShapeImageParms&);
        bool differs;
    };
    const Case cases[] = {
        {"nothing", [](ShapeImageParms&) {}, false},
        {"warp grid shown", [](ShapeImageParms& p) { p.showWarpGrid = true; }, false},
        {"warp grid density", [](ShapeImageParms& p) { p.warpGridDensity = 7.0f; }, false},
        {"fill switched off", [](ShapeImageParms& p) { p.fillEnabled = false; }, true},
        {"fill opacity", [](ShapeImageParms& p) { p.fillOpacity = 0.25f; }, true},
        {"fill value", [](ShapeImageParms& p) { p.fillParamY = 2.0f; }, true},
        {"stroke flow", [](ShapeImageParms& p) { p.strokeFlow = 0.5f; }, true},
        {"stroke value C", [](ShapeImageParms& p) { p.strokeParamC = 0.0f; }, true},
        {"brush radius", [](ShapeImageParms& p) { p.paintParams.maximumRadius = 9.0f; }, true},
        {"brush colour", [](ShapeImageParms& p) { p.paintParams.color.alpha = 0.5f; }, true},
    };
    // A fresh pair for each case keeps one change from carrying over into the next.
    for (const Case& c : cases) {
        om::RefPtr<ShapeImageParms> a(new ShapeImageParms(1)), b(new ShapeImageParms(1));
        c.change(*b);
        EXPECT_EQ(a->DiffersForMask(b.get()), c.differs) << c.what;
    }
    // With the stroke disabled on both, its values no longer count.
    om::RefPtr<ShapeImageParms> a(new ShapeImageParms(1)), b(new ShapeImageParms(1));
    a->strokeEnabled = b->strokeEnabled = false;
    // Flow and brush radius each made the objects differ in the table above, where the stroke was
    // enabled, so the equal result here comes from the disabled stroke.
    b->strokeFlow = 0.5f;
    b->paintParams.maximumRadius = 9.0f;
    EXPECT_FALSE(a->DiffersForMask(b.get()));
    // Comparing with null reports no difference. ImageGntrController::Differs answers the other
    // way round and returns true for null.
    EXPECT_FALSE(a->DiffersForMask(nullptr));
}

// The second argument of FinishMask tells a fill mask (true) from a stroke mask (false). Inversion
// needs both a fill mask and the inverted flag, so the first two calls must leave the pixels as
// they were.
TEST(ShapeImageParmsTest, FinishMaskInvertsAFilledInvertedShape) {
    om::RefPtr<ShapeImageParms> p(new ShapeImageParms(1));
    om::RefPtr<ilSmartImage> mask(new ilSmartImage(ilZeroGreyPixel()));
    // The middle value tells the two outcomes apart: 128 stays 128 when untouched and becomes 255
    // - 128 = 127 when inverted.
    const uint8_t values[3] = {0, 128, 255};
    mask->setTile(10, 10, 0, 3, 1, 1, values, 10, 10, 0, 3, 1, 1, nullptr);

    p->FinishMask(mask.get(), true);
    EXPECT_EQ(byteAt(mask.get(), 11, 10), 128) << "not inverted: unchanged";
    p->inverted = true;
    p->FinishMask(mask.get(), false);
    EXPECT_EQ(byteAt(mask.get(), 11, 10), 128) << "a stroke mask is never inverted";

    // The region spans -300 to -251 on both axes, well away from the three stored pixels at x 10
    // to 12.
    p->region = ilTile{-300, -300, 0, 50, 50, 1};
    p->FinishMask(mask.get(), true);
    EXPECT_EQ(byteAt(mask.get(), 10, 10), 255);
    EXPECT_EQ(byteAt(mask.get(), 11, 10), 127);
    EXPECT_EQ(byteAt(mask.get(), 12, 10), 0);
    EXPECT_EQ(byteAt(mask.get(), 5000, -4000), 255) << "the fill value flipped";
    EXPECT_EQ(byteAt(mask.get(), 100, 100), 255) << "the rest of the data pages";
    ilTile bounds;
    // The pixels set above start at 10, so bounds that reach -300 show that inverting extended the
    // data over the region.
    mask->getDataBounds(bounds);
    EXPECT_LE(bounds.x, -300);
    EXPECT_LE(bounds.y, -300);
}

// Both flags are cleared on the source before the copy is made, so the flags found set on the copy
// come from the copying itself and not from the source's state.
TEST(ShapeImageParmsTest, CopiesTakeEveryValueButStartDirty) {
    om::RefPtr<ShapeImageParms> source(new ShapeImageParms(2));
    source->fillOpacity = 0.3f;
    source->inverted = true;
    source->regionEnabled = true;
    source->region = ilTile{1, 2, 0, 3, 4, 1};
    source->paintParams.maximumRadius = 12.0f;
    const uint8_t green[4] = {0, 255, 0, 255};
    // Green differs from the generator's default red, so a copy that merely built a default
    // generator would fail the colour check.
    AsImageGeneratorSolid(source->fillGenerator.GetGenerator())->SetColor(ilPixel(ilUChar, 4, green));
    source->ClearChanged();
    source->ClearMaskDirty();

    om::RefPtr<ShapeImageParms> copy(new ShapeImageParms(*source));
    EXPECT_EQ(copy->kind, 2);
    EXPECT_EQ(copy->fillOpacity, 0.3f);
    EXPECT_TRUE(copy->inverted && copy->regionEnabled);
    EXPECT_TRUE(sameBox(copy->region, source->region));
    EXPECT_EQ(copy->paintParams.maximumRadius, 12.0f);
    EXPECT_TRUE(copy->changed && copy->maskDirty);
    ImageGeneratorSolid* solid = AsImageGeneratorSolid(copy->fillGenerator.GetGenerator());
    ASSERT_NE(solid, nullptr);
    // The copied generator must name the copy's own controller as its owner, not the source's.
    EXPECT_EQ(solid->owner, &copy->fillGenerator);
    EXPECT_NE(solid->GetColor().equals(ilPixel(ilUChar, 4, green)), 0);
    EXPECT_FALSE(copy->fillGenerator.Differs(&source->fillGenerator));
    // The stroke generator was never recoloured, so it must differ from the green fill generator.
    EXPECT_TRUE(copy->strokeGenerator.Differs(&source->fillGenerator));
}

TEST(ImageGeneratorTest, SolidGeneratorMakesItsColourEverywhere) {
    ImageGntrController controller;
    ImageGeneratorSolid* solid = AsImageGeneratorSolid(controller.GetGenerator());
    ASSERT_NE(solid, nullptr);
    EXPECT_NE(AsImageGenerator(solid), nullptr);
    EXPECT_STREQ(controller.TypeName(), "ImageGeneratorSolid");

    // Generate clears generatorChanged. The SetColor check further down relies on that, since it
    // expects the flag to be still clear.
    ilImage* image = controller.Generate(4, 4);
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(controller.generatorChanged);
    const uint8_t red[4] = {255, 0, 0, 255};
    for (int c = 0; c < 4; ++c) {
        // The sample point lies far outside the 4 x 4 size asked for, so the colour has to hold
        // everywhere and not just in that area.
        EXPECT_EQ(byteAt(image, -9000, 7777, c), red[c]) << "opaque red, channel " << c;
    }

    // Setting the colour already held returns false and leaves the controller's flag clear.
    EXPECT_FALSE(solid->SetColor(ilPixel(ilUChar, 4, red)));
    EXPECT_FALSE(controller.generatorChanged);
    // Each value is cut to an integer and then to its low byte: 300.7 gives 300 and 300 - 256 =
    // 44, -1 gives 255, and 1e20 stops at 2147483647, whose low byte is 255. NaN becomes 0.
    solid->SetColorRGBA(300.7f, NAN, -1.0f, 1e20f);
    EXPECT_TRUE(controller.generatorChanged);
    float values[4];
    EXPECT_EQ(solid->GetColorValues(values), 4);
    EXPECT_EQ(values[0], 44.0f) << "300 cut to its low byte";
    EXPECT_EQ(values[1], 0.0f) << "NaN as 0";
    EXPECT_EQ(values[2], 255.0f) << "-1 as its low byte";
    EXPECT_EQ(values[3], 255.0f) << "saturated to the int range first";
}

// An unknown type name leaves the controller usable but empty: its getters and Generate return
// null instead of failing.
TEST(ImageGeneratorTest, UnknownTypesLeaveTheControllerWithoutAGenerator) {
    ImageGntrController controller("NoSuchGenerator");
    EXPECT_EQ(controller.GetGenerator(), nullptr);
    EXPECT_EQ(controller.TypeName(), nullptr);
    EXPECT_EQ(controller.Generate(8, 8), nullptr);
    ImageGntrController other("AlsoMissing");
    // Two controllers without a generator count as equal even though they were given different
    // names.
    EXPECT_FALSE(controller.Differs(&other));
    EXPECT_TRUE(controller.Differs(nullptr));
    ImageGntrController solid;
    EXPECT_TRUE(controller.Differs(&solid));
    // Copying from a controller that has a generator fills the empty one and marks it changed.
    controller.CopyFrom(solid);
    EXPECT_STREQ(controller.TypeName(), "ImageGeneratorSolid");
    EXPECT_TRUE(controller.generatorChanged);
}

}  // namespace
