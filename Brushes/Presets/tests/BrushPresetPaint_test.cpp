/*
 * Checks the conversion between a BrushPreset and the PaintParams and StrokeSettings that a stroke
 * is painted with, in both directions. applyToPaint is run on prepared presets and its two outputs
 * are read field by field; takeFromPaint is fed out-of-range values to show what it clamps. The
 * last test chains the two and expects the source's values back in a new preset. Only the paper
 * texture test needs a brush library, which it fakes with an in-memory database and a logged
 * service.
 */
#include <gtest/gtest.h>

#include "BrushRendering/PaintParams.h"
#include "BrushRendering/StrokeSettings.h"
#include "Brushes/Presets/BrushPreset.h"
#include "FakeBrushLibrary.h"

using omString::IString;

namespace {

// A preset whose every converted field differs from its default and from the other fields.
om::RefPtr<BrushPreset> distinctPreset() {
    // The ranges come before the values because the setters clamp to the range in force at the
    // time of the call. The stroke opacity is held to the flow range as well, so 0.2 and 0.6 have
    // to lie within 0.05 to 0.9.
    om::RefPtr<BrushPreset> p(new BrushPreset());
    p->setRadiusRange(1, 200);
    p->setRadius(2, 150);
    p->setFlowRange(0.05f, 0.9f);
    p->setFlow(0.1f, 0.7f);
    p->setStrokeOpacity(0.2f, 0.6f);
    p->setSpacingBias(1.25f);
    p->setSpacingNoise(0.125f);
    p->setRotationJitter(12);
    p->setFlowJitter(0.25f);
    p->setStrokeOpacityJitter(0.375f);
    p->setRadiusJitter(0.5f);
    p->setRotateToStroke(1);
    p->setScaleSaturation(true);
    p->setSubImageOpacity(0.45f);
    p->setAutoCleanStrokeTip(true);
    p->setTiltFactor(1.5f);
    p->setHardness(0.625f);
    // The normal blend keeps the stroke blend mode it is given. A type that forces mode 0 would
    // drop the 3 and leave nothing to tell from the default.
    p->setStampBlendType(BrushPreset::kNormalBlend, 3);
    return p;
}

TEST(BrushPresetPaint, ApplyToPaintFillsEveryDestination) {
    om::RefPtr<BrushPreset> p = distinctPreset();
    PaintParams paint;
    StrokeSettings stroke;
    p->applyToPaint(paint, stroke);
    EXPECT_FLOAT_EQ(paint.minimumRadius, 2);
    EXPECT_FLOAT_EQ(paint.maximumRadius, 150);
    EXPECT_FLOAT_EQ(paint.minimumFlow, 0.1f);
    EXPECT_FLOAT_EQ(paint.maximumFlow, 0.7f);
    // No texture is in use here, and in that state the preset reports a hardness edge whatever was
    // stored.
    EXPECT_TRUE(paint.useHardnessEdge);
    EXPECT_FLOAT_EQ(paint.hardness, 0.625f);
    EXPECT_FALSE(paint.smear);
    // The normal blend uses none of the named parameters, so strength, blending and dilution
    // arrive as the getters' fallbacks 0.01, 0 and 0.
    EXPECT_FLOAT_EQ(paint.strength, 0.01f);
    EXPECT_FLOAT_EQ(paint.blending, 0);
    EXPECT_FLOAT_EQ(paint.dilution, 0);
    // Wetness does not follow that pattern: getWetness falls back to 0.01 for this blend, but the
    // paint has to receive 1.
    EXPECT_FLOAT_EQ(paint.wetness, 1);
    EXPECT_FALSE(paint.usePaperTexture);
    EXPECT_FLOAT_EQ(stroke.spacing, 1.25f);
    EXPECT_FLOAT_EQ(stroke.spacingNoise, 0.125f);
    EXPECT_FLOAT_EQ(stroke.rotationJitter, 12);
    EXPECT_FLOAT_EQ(stroke.flowJitter, 0.25f);
    EXPECT_FLOAT_EQ(stroke.strokeOpacityJitter, 0.375f);
    EXPECT_FLOAT_EQ(stroke.radiusJitter, 0.5f);
    EXPECT_FLOAT_EQ(stroke.maximumRadius, 150);
    EXPECT_FLOAT_EQ(stroke.minimumStrokeOpacity, 0.2f);
    EXPECT_FLOAT_EQ(stroke.maximumStrokeOpacity, 0.6f);
    EXPECT_FALSE(stroke.useStrokeTimer);
    EXPECT_EQ(stroke.strokeTimerInterval, 0);
    EXPECT_EQ(stroke.interpolate, 1);
    EXPECT_FALSE(stroke.markerMode);
    EXPECT_TRUE(stroke.rotateToStroke);
    EXPECT_TRUE(stroke.scaleSaturation);
    EXPECT_EQ(stroke.stampBlendType, 0);
    // This field carries the sub-image opacity, 0.45. The preset's stroke opacity pair travels
    // separately in the minimum and maximum above.
    EXPECT_FLOAT_EQ(stroke.strokeOpacity, 0.45f);
    EXPECT_EQ(stroke.strokeBlendMode, 3);
    EXPECT_TRUE(stroke.autoCleanStrokeTip);
    EXPECT_FLOAT_EQ(stroke.tiltFactor, 1.5f);
    ASSERT_TRUE(paint.getTextureParameters());  // made with its defaults when there was none
    EXPECT_FLOAT_EQ(paint.getTextureParameters()->getScale(), 1);

    // The paint's minima are held to the preset's ranges; the stroke takes the stored maximum.
    p->setRotateToStroke(2);  // only 1 turns stamps with the stroke
    // Changing the range leaves the stored pair 2 to 150 alone. On reading, the minimum is raised
    // to 5, while the maximum stays 150 although the range now ends at 100.
    p->setRadiusRange(5, 100);
    p->applyToPaint(paint, stroke);
    EXPECT_FLOAT_EQ(paint.minimumRadius, 5);
    EXPECT_FLOAT_EQ(paint.maximumRadius, 150);
    EXPECT_FLOAT_EQ(stroke.maximumRadius, 150);
    EXPECT_FALSE(stroke.rotateToStroke);
}

TEST(BrushPresetPaint, MaterialValuesAndWetness) {
    struct Case {
        const char* what;
        int32_t stampBlend;
        bool strokeTimer;
        float strength, blending, dilution, wetness;
    };
    // The paint has no field for persistence: for pastel its strength carries it, so 0.54 is the
    // persistence default, not a strength. Wetness is 1 without the stroke timer and 0.6 with it,
    // but the marker blend has its own default of 1, which wins over the timer's 0.6.
    const Case cases[] = {
        {"pastel defaults", BrushPreset::kPastelBlend, false, 0.54f, 0.32f, 0.1f, 1},
        {"smudge defaults", BrushPreset::kSmudgeBlend, false, 0.29f, 0.8f, 0, 1},
        {"stroke timer", BrushPreset::kNormalBlend, true, 0.01f, 0, 0, 0.6f},
        {"marker with the timer", BrushPreset::kMarkerBlend, true, 0.01f, 0, 0, 1},
    };
    for (const Case& c : cases) {
        om::RefPtr<BrushPreset> p(new BrushPreset());
        p->setStampBlendType(c.stampBlend, 0);
        p->setUseStrokeTimer(c.strokeTimer);
        PaintParams paint;
        StrokeSettings stroke;
        p->applyToPaint(paint, stroke);
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(paint.strength, c.strength);
        EXPECT_FLOAT_EQ(paint.blending, c.blending);
        EXPECT_FLOAT_EQ(paint.dilution, c.dilution);
        EXPECT_FLOAT_EQ(paint.wetness, c.wetness);
        // The interval is 10 whenever the timer is on, the marker blend included, and 0 otherwise.
        EXPECT_EQ(stroke.strokeTimerInterval, c.strokeTimer ? 10 : 0);
        EXPECT_EQ(stroke.markerMode, c.stampBlend == BrushPreset::kMarkerBlend);
    }
    // A stored wetness wins; a smear brush paints smearing.
    om::RefPtr<BrushPreset> p(new BrushPreset());
    // The blend has to be set before the wetness: setWetness does nothing for a blend that does
    // not use it, and of the types 0 to 9 only the marker does.
    p->setStampBlendType(BrushPreset::kMarkerBlend, 0);
    p->setWetness(0.3f, false);
    p->setMediaType(BrushPreset::kSmear);
    PaintParams paint;
    StrokeSettings stroke;
    p->applyToPaint(paint, stroke);
    EXPECT_FLOAT_EQ(paint.wetness, 0.3f);
    EXPECT_TRUE(paint.smear);
}

TEST(BrushPresetPaint, PaperTextureIsPassedOnlyWithItsImage) {
    om::RefPtr<BrushPreset> p(new BrushPreset());
    p->setUsePaperTexture(true);
    p->setPaperTextureScale(2.5f);
    p->setIsPaperTextureEachTip(false);
    p->setIsPaperTextureInvert(true);
    p->setPaperTextureBrightness(0.25f);
    p->setPaperTextureContrast(-0.5f);
    p->setIsPaperTextureOffsetJitter(true);
    p->setPaperTextureDepth(0.25f, 0.75f);
    p->setPaperTextureBlendMode(7);
    p->setPaperTextureDepthJitter(0.5f);

    // No image anywhere: the texture parameters keep what they had.
    PaintParams paint;
    StrokeSettings stroke;
    // The scale of 3 marks this object's own state, since the preset asks for 2.5. Reading 3 after
    // the call shows that no setting was written without an image.
    om::RefPtr<BrushTextureParameters> held(new BrushTextureParameters());
    held->setScale(3);
    paint.setTextureParameters(held);
    p->applyToPaint(paint, stroke);
    // The flag is passed on even though no image was found, so it alone does not tell the painter
    // that there is a texture to draw.
    EXPECT_TRUE(paint.usePaperTexture);
    EXPECT_FLOAT_EQ(paint.getTextureParameters()->getScale(), 3);
    EXPECT_FALSE(paint.getTextureParameters()->getImage());
    EXPECT_EQ(p->paperTextureName(), IString(u"Designer 1"));

    // The library has it: the image, asked with reversed rows, and the settings, but neither the blend
    // mode nor the depth jitter.
    FakeLibraryServices services;
    BrushPresetDatabase db("user");
    om::RefPtr<ilImage> paper = filledImage(4);
    db.textures[u"Designer 1"] = paper;
    BrushPresetTableBase table(&db);
    // Only from here on can the preset reach the database; the call above ran without a table.
    p->setTable(&table);
    p->applyToPaint(paint, stroke);
    // Exactly one entry means one image request for this call, made with the database's name and
    // the default texture name.
    EXPECT_EQ(services.log, std::vector<std::string>{"texture user Designer 1 flip"});
    const BrushTextureParameters& t = *paint.getTextureParameters();
    // The same object is expected, not an equal copy, so the paint shares the library's image.
    EXPECT_EQ(t.getImage().get(), paper.get());
    EXPECT_FLOAT_EQ(t.getScale(), 2.5f);
    EXPECT_FALSE(t.getEachTip());
    EXPECT_TRUE(t.getInvert());
    EXPECT_FLOAT_EQ(t.getBrightness(), 0.25f);
    EXPECT_FLOAT_EQ(t.getContrast(), -0.5f);
    EXPECT_TRUE(t.getOffsetJitter());
    EXPECT_FLOAT_EQ(t.getMinimumDepth(), 0.25f);
    EXPECT_FLOAT_EQ(t.getMaximumDepth(), 0.75f);
    // The preset holds 7 and 0.5 for these two, so the values read here are the ones the texture
    // parameters had before.
    EXPECT_EQ(t.getBlendMode(), 1);
    EXPECT_FLOAT_EQ(t.getDepthJitter(), 0);
}

TEST(BrushPresetPaint, TakeFromPaintClampsAndPicksTheStampBlend) {
    PaintParams paint;
    // Each value below lies outside the preset's limits, so every expectation shows a clamp: 900
    // becomes 511, a flow of 3 becomes 1, and a stroke opacity of 0 becomes a sub-image opacity of
    // 0.01.
    paint.minimumRadius = 0.05f;
    paint.maximumRadius = 900;
    paint.minimumFlow = 0;
    paint.maximumFlow = 3;
    paint.hardness = 1.7f;
    StrokeSettings stroke;
    stroke.maximumStrokeOpacity = 2;
    stroke.minimumStrokeOpacity = 0;
    stroke.strokeOpacity = 0;
    stroke.tiltFactor = 0.5f;
    stroke.stampBlendType = BrushPreset::kAcrylicBlend;
    stroke.strokeBlendMode = 4;

    om::RefPtr<BrushPreset> p(new BrushPreset());
    p->setPaperTexture(u"Canvas");
    p->setUsePaperTexture(true);
    p->takeFromPaint(paint, stroke);
    EXPECT_FLOAT_EQ(p->getRadius().maximum, 511);
    EXPECT_FLOAT_EQ(p->getRadius().minimum, 0.1f);  // the stored 0.05 is raised when read
    p->setRadiusRange(0.1f, 511);
    // scaleRadius returns the new minimum, worked out from the stored pair: 511 * 0.05 / 511 =
    // 0.05. Had it started from the getter's raised minimum, the result would be 0.1.
    EXPECT_FLOAT_EQ(p->scaleRadius(511), 0.05f);  // ... but stored as given
    EXPECT_FLOAT_EQ(p->getFlow().maximum, 1);
    EXPECT_FLOAT_EQ(p->getStrokeOpacity().maximum, 1);
    EXPECT_FLOAT_EQ(p->getHardness(), 1);
    EXPECT_FLOAT_EQ(p->getTiltFactor(), 1);
    EXPECT_FLOAT_EQ(p->getSubImageOpacity(), 0.01f);
    EXPECT_EQ(p->getStampBlendType(), BrushPreset::kAcrylicBlend);
    EXPECT_EQ(p->getStrokeBlendMode(), 0);  // acrylic forces mode 0
    // Only the presence of the entry counts here; v is not looked at.
    float v = 0;
    EXPECT_TRUE(p->namedParameterValue(u"strength", v));  // acrylic uses the strength
    // Without texture parameters the paper texture returns to its defaults and is switched off.
    EXPECT_FALSE(p->getUsePaperTexture());
    EXPECT_EQ(p->paperTextureName(), IString(u"Designer 1"));
    EXPECT_EQ(p->getPaperTextureBlendMode(), 100);

    struct Case {
        int32_t mediaType;
        bool markerMode;
        int32_t stampBlend;
    };
    // The order of precedence: marker mode gives 1 even for an eraser medium, then an eraser
    // medium gives 8, and only then is the stroke's own type taken, here acrylic, which is 3.
    for (const Case& c : {Case{BrushPreset::kSoftEraser, false, 8}, Case{BrushPreset::kEraser, false, 8},
                          Case{BrushPreset::kSoftEraser, true, 1}, Case{BrushPreset::kPencil, false, 3}}) {
        om::RefPtr<BrushPreset> q(new BrushPreset());
        q->setMediaType(c.mediaType);
        // The stroke settings are shared by all the cases, so the mode has to be set each time or
        // the marker case would leak into the pencil one.
        stroke.markerMode = c.markerMode;
        q->takeFromPaint(paint, stroke);
        EXPECT_EQ(q->getStampBlendType(), c.stampBlend) << c.mediaType << " " << c.markerMode;
    }
}

TEST(BrushPresetPaint, TakeFromPaintUndoesApplyToPaint) {
    std::vector<om::RefPtr<BrushPreset>> presets;
    presets.push_back(distinctPreset());
    om::RefPtr<BrushPreset> pastel = distinctPreset();
    // Style 7 selects the pastel blend and stores its defaults. It has to come before the three
    // setters, which are ignored while another blend is set.
    pastel->setStyleIndex(7);
    pastel->setBlending(0.4f, false);
    pastel->setPersistence(0.7f, false);
    pastel->setDilution(0.2f, false);
    // With the timer on, the paint also carries a wetness. Pastel does not use it, so it must not
    // come back as a named parameter; the comparison of the maps at the end would show it.
    pastel->setUseStrokeTimer(true);
    presets.push_back(pastel);
    om::RefPtr<BrushPreset> marker = distinctPreset();
    marker->setStampBlendType(BrushPreset::kMarkerBlend, 0);
    marker->setWetness(0.4f, false);
    // No library is attached, so there is no image. The flag still survives the trip because
    // applyToPaint creates texture parameters, and takeFromPaint switches the paper texture off
    // when there are none.
    marker->setUsePaperTexture(true);
    // The stroke holds only a flag, so just 0 and 1 can come back unchanged; a 2 would return as
    // 0.
    marker->setRotateToStroke(0);
    presets.push_back(marker);
    om::RefPtr<BrushPreset> smudge = distinctPreset();
    smudge->setStyleIndex(2);
    smudge->setStrength(0.66f, false);
    // A stored "no hardness edge" is reported only while a texture is in use, so the texture is
    // needed for the line below to have an effect.
    smudge->setUseTexture(true);
    smudge->setUseHardnessEdge(false);
    presets.push_back(smudge);

    for (const auto& source : presets) {
        PaintParams paint;
        StrokeSettings stroke;
        source->applyToPaint(paint, stroke);
        om::RefPtr<BrushPreset> back(new BrushPreset());
        // Ranges and texture use are not taken from the paint, so the new preset gets them by
        // hand. They matter for the comparison: the getters raise a minimum to its range, and
        // without a texture the hardness edge would read as true for the smudge preset.
        back->setRadiusRange(1, 200);
        back->setFlowRange(0.05f, 0.9f);
        back->setUseTexture(source->getUseTexture());
        back->takeFromPaint(paint, stroke);
        // The four presets have the blend types 0, 6, 1 and 2, so the type is enough to name the
        // one that failed.
        SCOPED_TRACE(source->getStampBlendType());
        EXPECT_FLOAT_EQ(back->getRadius().minimum, source->getRadius().minimum);
        EXPECT_FLOAT_EQ(back->getRadius().maximum, source->getRadius().maximum);
        EXPECT_FLOAT_EQ(back->getFlow().minimum, source->getFlow().minimum);
        EXPECT_FLOAT_EQ(back->getFlow().maximum, source->getFlow().maximum);
        EXPECT_FLOAT_EQ(back->getStrokeOpacity().minimum, source->getStrokeOpacity().minimum);
        EXPECT_FLOAT_EQ(back->getStrokeOpacity().maximum, source->getStrokeOpacity().maximum);
        EXPECT_FLOAT_EQ(back->getSpacingBias(), source->getSpacingBias());
        EXPECT_FLOAT_EQ(back->getSpacingNoise(), source->getSpacingNoise());
        EXPECT_FLOAT_EQ(back->getRotationJitter(), source->getRotationJitter());
        EXPECT_FLOAT_EQ(back->getFlowJitter(), source->getFlowJitter());
        EXPECT_FLOAT_EQ(back->getStrokeOpacityJitter(), source->getStrokeOpacityJitter());
        EXPECT_FLOAT_EQ(back->getRadiusJitter(), source->getRadiusJitter());
        EXPECT_EQ(back->getUseStrokeTimer(), source->getUseStrokeTimer());
        EXPECT_EQ(back->getRotateToStroke(), source->getRotateToStroke());
        EXPECT_EQ(back->getScaleSaturation(), source->getScaleSaturation());
        EXPECT_FLOAT_EQ(back->getSubImageOpacity(), source->getSubImageOpacity());
        EXPECT_EQ(back->getAutoCleanStrokeTip(), source->getAutoCleanStrokeTip());
        EXPECT_EQ(back->getStampBlendType(), source->getStampBlendType());
        EXPECT_EQ(back->getStrokeBlendMode(), source->getStrokeBlendMode());
        EXPECT_FLOAT_EQ(back->getTiltFactor(), source->getTiltFactor());
        EXPECT_FLOAT_EQ(back->getHardness(), source->getHardness());
        EXPECT_EQ(back->getUseHardnessEdge(), source->getUseHardnessEdge());
        EXPECT_EQ(back->getUsePaperTexture(), source->getUsePaperTexture());
        // The maps are compared exactly, without the float tolerance used above, and a missing or
        // extra name fails as well.
        EXPECT_EQ(back->namedParameters(), source->namedParameters());
    }
}

}  // namespace
