/*
 * Pins down the rules a BrushPreset applies to its own values: clamping, scaling of minimum and
 * maximum pairs, the dependence of blend mode and texture type on the stamp blend, and the tilt
 * limit. The second half covers the two stores for named values, the copy of the media type's
 * parameter set and the preset's own map, and which of them a getter or setter uses. Most tests
 * walk a table and build a new preset for each row, so no row depends on an earlier one. No
 * painting or library is involved.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Brushes/Presets/BrushPreset.h"
#include "Brushes/Presets/MediaParameterSet.h"

using omString::IString;

namespace {

om::RefPtr<BrushPreset> newPreset() {
    return om::RefPtr<BrushPreset>(new BrushPreset());
}

TEST(BrushPresetParameters, SettersClampToTheirLimits) {
    struct Case {
        const char* what;
        std::function<void(BrushPreset&)> set;
        // Returns one number even when a pair is checked. The rows weight the maximum by 10 or
        // 1000 to tell the two apart: minimum 2 and maximum 50 read as 2 + 1000 * 50 = 50002, and
        // a flow of 0.2 to 0.8 as 0.2 + 10 * 0.8 = 8.2.
        std::function<float(const BrushPreset&)> read;
        float expected;
    };
    // Two kinds of limit appear here. Fixed ones belong to the value itself, such as 0.1 to 511
    // for the radius range; the others come from a range set earlier on the same preset, so those
    // rows set the range first. The two rows that set the radius first show that a later range
    // does not touch the stored maximum of 300, while the getter still lifts the minimum from 5 to
    // 10.
    const Case cases[] = {
        {"angle 400", [](BrushPreset& p) { p.setAngle(400); }, [](const BrushPreset& p) { return p.getAngle(); }, 360},
        {"angle -5", [](BrushPreset& p) { p.setAngle(-5); }, [](const BrushPreset& p) { return p.getAngle(); }, 0},
        {"squish 0", [](BrushPreset& p) { p.setSquish(0); }, [](const BrushPreset& p) { return p.getSquish(); }, 0.01f},
        {"squish 3", [](BrushPreset& p) { p.setSquish(3); }, [](const BrushPreset& p) { return p.getSquish(); }, 1},
        {"sub-image opacity 0", [](BrushPreset& p) { p.setSubImageOpacity(0); },
         [](const BrushPreset& p) { return p.getSubImageOpacity(); }, 0.01f},
        {"tilt 0.2", [](BrushPreset& p) { p.setTiltFactor(0.2f); },
         [](const BrushPreset& p) { return p.getTiltFactor(); }, 1},
        {"tilt 4", [](BrushPreset& p) { p.setTiltFactor(4); }, [](const BrushPreset& p) { return p.getTiltFactor(); }, 4},
        {"radius range low", [](BrushPreset& p) { p.setRadiusRange(0, 600); },
         [](const BrushPreset& p) { return p.getRadiusRange().minimum; }, 0.1f},
        {"radius range high", [](BrushPreset& p) { p.setRadiusRange(0, 600); },
         [](const BrushPreset& p) { return p.getRadiusRange().maximum; }, 511},
        {"flow range", [](BrushPreset& p) { p.setFlowRange(0, 2); },
         [](const BrushPreset& p) { return p.getFlowRange().minimum + p.getFlowRange().maximum; }, 1.01f},
        {"paper depth", [](BrushPreset& p) { p.setPaperTextureDepth(-1, 2); },
         [](const BrushPreset& p) { return p.paperTextureDepth().minimum + 10 * p.paperTextureDepth().maximum; }, 10},
        {"radius in own range", [](BrushPreset& p) { p.setRadiusRange(2, 50); p.setRadius(1, 80); },
         [](const BrushPreset& p) { return p.getRadius().minimum + 1000 * p.getRadius().maximum; }, 50002},
        {"flow in own range", [](BrushPreset& p) { p.setFlowRange(0.2f, 0.8f); p.setFlow(0, 1); },
         [](const BrushPreset& p) { return p.getFlow().minimum + 10 * p.getFlow().maximum; }, 8.2f},
        {"stroke opacity in flow range", [](BrushPreset& p) { p.setFlowRange(0.2f, 0.8f); p.setStrokeOpacity(0, 1); },
         [](const BrushPreset& p) { return p.getStrokeOpacity().minimum + 10 * p.getStrokeOpacity().maximum; }, 8.2f},
        {"range does not re-clamp the pair", [](BrushPreset& p) { p.setRadius(5, 300); p.setRadiusRange(10, 100); },
         [](const BrushPreset& p) { return p.getRadius().maximum; }, 300},
        {"getter raises the minimum", [](BrushPreset& p) { p.setRadius(5, 300); p.setRadiusRange(10, 100); },
         [](const BrushPreset& p) { return p.getRadius().minimum; }, 10},
        {"jitter unclamped", [](BrushPreset& p) { p.setRadiusJitter(-7); },
         [](const BrushPreset& p) { return p.getRadiusJitter(); }, -7},
    };
    for (const Case& c : cases) {
        om::RefPtr<BrushPreset> p = newPreset();
        c.set(*p);
        EXPECT_FLOAT_EQ(c.read(*p), c.expected) << c.what;
    }
}

TEST(BrushPresetParameters, ScalingKeepsTheRatioOfThePair) {
    om::RefPtr<BrushPreset> p = newPreset();
    p->setRadius(10, 40);
    // The argument is the new maximum and the result the new minimum: 20 * 10 / 40 = 5.
    EXPECT_FLOAT_EQ(p->scaleRadius(20), 5);
    EXPECT_FLOAT_EQ(p->getRadius().minimum, 5);
    EXPECT_FLOAT_EQ(p->getRadius().maximum, 20);
    // The pair is now 5 to 20, so the product is 2000 * 5 / 20 = 500. The maximum is cut to 511
    // afterwards, so the pair ends at 500 to 511 and the old ratio of 1 to 4 is lost for later
    // calls.
    EXPECT_FLOAT_EQ(p->scaleRadius(2000), 500);  // the product is returned unclamped
    EXPECT_FLOAT_EQ(p->getRadius().maximum, 511);
    EXPECT_FLOAT_EQ(p->getRadius().minimum, 500);
    p->setFlow(0.2f, 0.8f);
    EXPECT_FLOAT_EQ(p->scaleFlow(0.4f), 0.1f);
    EXPECT_FLOAT_EQ(p->getFlow().maximum, 0.4f);
    p->setStrokeOpacity(0.5f, 1);
    // Both ends fall below the lower limit of 0.01 and are read as 0.01, although the returned
    // product is 0.001 * 0.5 / 1 = 0.0005.
    EXPECT_FLOAT_EQ(p->scaleStrokeOpacity(0.001f), 0.0005f);
    EXPECT_FLOAT_EQ(p->getStrokeOpacity().minimum, 0.01f);
    EXPECT_FLOAT_EQ(p->getStrokeOpacity().maximum, 0.01f);
}

TEST(BrushPresetParameters, StampBlendRulesTieModeAndTextureType) {
    // type: forced mode 0, allows texture type 2, plain stamp blend.
    struct Case {
        int32_t type;
        bool forcesMode, allowsType2, plain;
    };
    // The three rules do not follow from one another: type 8 forces mode 0 and is still plain, and
    // type 9 keeps its mode but does not allow texture type 2.
    const Case cases[] = {
        {0, false, true, true},   {1, true, true, false},  {2, true, false, false}, {3, true, false, false},
        {4, true, false, false},  {5, false, true, true},  {6, true, false, false}, {7, false, true, true},
        {8, true, false, true},   {9, false, false, false},
    };
    for (const Case& c : cases) {
        om::RefPtr<BrushPreset> p = newPreset();
        // Set before the blend type, so that the row shows what happens to a type 2 already chosen
        // when the new blend does not allow it.
        p->setTextureType(2);
        p->setStampBlendType(c.type, 5);
        EXPECT_EQ(p->getStrokeBlendMode(), c.forcesMode ? 0 : 5) << c.type;
        EXPECT_EQ(p->allowsTextureType2(), c.allowsType2) << c.type;
        EXPECT_EQ(p->isPlainStampBlend(), c.plain) << c.type;
        // The texture stays in use and falls back to type 1; a texture that is not in use would be
        // reported as 0.
        EXPECT_EQ(p->getTextureType(), c.allowsType2 ? 2 : 1) << c.type;
    }
    om::RefPtr<BrushPreset> p = newPreset();
    // The two arguments are checked separately, and a bad one becomes 0 without spoiling the
    // other: type -1 still keeps mode 31, and mode -2 still keeps type 9. Neither type 0 nor type
    // 9 forces the mode, so the zeros come from the check.
    p->setStampBlendChecked(12, 40);
    EXPECT_EQ(p->getStampBlendType(), 0);
    EXPECT_EQ(p->getStrokeBlendMode(), 0);
    p->setStampBlendChecked(-1, 31);
    EXPECT_EQ(p->getStrokeBlendMode(), 31);
    p->setStampBlendChecked(9, -2);
    EXPECT_EQ(p->getStampBlendType(), 9);
    EXPECT_EQ(p->getStrokeBlendMode(), 0);
    EXPECT_FALSE(p->isEraser());
    p->setStampBlendType(8, 0);
    EXPECT_TRUE(p->isEraser());
}

TEST(BrushPresetParameters, TextureAndPaperTextureDefaults) {
    om::RefPtr<BrushPreset> p = newPreset();
    p->setUseTexture(true);
    EXPECT_EQ(p->getTextureType(), 1);
    EXPECT_EQ(p->textureName(), IString(u"Brush 7"));
    p->setTextureType(2);
    // Switching the texture off hides its type but does not forget it: the 2 is back once the
    // texture is switched on again. The hardness edge set meanwhile behaves the same way, stored
    // at once but reported only with a texture in use.
    p->setUseTexture(false);
    EXPECT_EQ(p->getTextureType(), 0);  // reported 0 while no texture is used
    p->setUseHardnessEdge(false);
    EXPECT_TRUE(p->getUseHardnessEdge());
    p->setUseTexture(true);
    EXPECT_EQ(p->getTextureType(), 2);
    EXPECT_FALSE(p->getUseHardnessEdge());
    // A type the check does not accept switches the texture off; setTexture with a valid type
    // switches it on again.
    p->setTextureTypeChecked(3);
    EXPECT_FALSE(p->getUseTexture());
    p->setTexture(u"Grain", 2);
    EXPECT_TRUE(p->getUseTexture());
    EXPECT_EQ(p->textureName(), IString(u"Grain"));

    om::RefPtr<BrushPreset> q = newPreset();
    // The default name is given only once the paper texture is in use.
    EXPECT_EQ(q->paperTextureName().length(), 0);
    q->setUsePaperTexture(true);
    EXPECT_EQ(q->paperTextureName(), IString(u"Designer 1"));
    q->setPaperTexture(u"");
    EXPECT_EQ(q->paperTextureName(), IString(u"Designer 1"));
}

TEST(BrushPresetParameters, ProfileAndTiltLimit) {
    struct Case {
        float hardness;
        int32_t profile;
    };
    // The values sit close to both sides of each step, so the profile changes somewhere between
    // 0.28 and 0.3, 0.75 and 0.8, and 0.88 and 0.9. The exact borders are not fixed here.
    for (const Case& c : {Case{0, 0}, Case{0.28f, 0}, Case{0.3f, 2}, Case{0.75f, 2}, Case{0.8f, 4}, Case{0.88f, 4},
                          Case{0.9f, 8}, Case{1, 8}}) {
        om::RefPtr<BrushPreset> p = newPreset();
        p->setHardness(c.hardness);
        EXPECT_EQ(p->getProfile(), c.profile) << c.hardness;
    }

    om::RefPtr<BrushPreset> p = newPreset();
    p->setRadius(10, 500);
    p->setTiltFactor(3);
    // The stamp is 2 * 500 + 2 = 1002 wide, which limits the factor to about 1.41, so the stored 3
    // is cut.
    EXPECT_FLOAT_EQ(p->effectiveTiltFactor(), 2000.0f / 1002 / 1.414f);
    p->setRadius(10, 20);
    // With a width of 42 the limit is about 33.7, far above the stored 3, so that is returned
    // unchanged.
    EXPECT_FLOAT_EQ(p->effectiveTiltFactor(), 3);
    // A soft edge and the radius jitter widen the stamp: d = 2 * ceil(1.5 * 300) + 2 = 902, factor 1.3.
    p->setRadius(10, 300);
    p->setRadiusJitter(10);
    p->setHardness(0);
    // The limit is about 1.21 here and rises to about 1.57 once the edge is off, both still below
    // the stored 3.
    EXPECT_FLOAT_EQ(p->effectiveTiltFactor(), 2000.0f / 902 / 1.3f / 1.414f);
    p->setUseHardnessEdge(false);  // no edge: factor 1
    EXPECT_FLOAT_EQ(p->effectiveTiltFactor(), 2000.0f / 902 / 1.414f);
}

TEST(BrushPresetParameters, MediaSetOfThePresetFollowsItsMediaType) {
    // The media types that have a static set. The loop runs past both ends of the list, so that a
    // type without a set, including -1, is seen to give null and to count as custom.
    const int32_t withSet[] = {0, 3, 4, 5, 6, 9, 12, 13, 26};
    for (int32_t type = -1; type <= 30; ++type) {
        om::RefPtr<BrushPreset> p = newPreset();
        p->setMediaType(type);
        const bool uses = std::find(std::begin(withSet), std::end(withSet), type) != std::end(withSet);
        EXPECT_EQ(p->usesCustomParameters(), !uses) << type;
        EXPECT_EQ(p->mediaParameterSet() != nullptr, uses) << type;
    }

    om::RefPtr<BrushPreset> p = newPreset();
    // Set before the media type on purpose: it is setMediaType that has to clear the flag again.
    p->setCustomizable(true);
    p->setMediaType(BrushPreset::kBlur);  // blur, smear and sharpen are never customizable
    EXPECT_FALSE(p->getCustomizable());
    ASSERT_EQ(p->mediaParameterCount(), 2);
    EXPECT_EQ(p->mediaParameterAt(1)->key, IString(u"strength"));
    EXPECT_EQ(p->mediaParameterAt(2), nullptr);
    EXPECT_EQ(p->mediaParameterAt(-1), nullptr);
    EXPECT_FLOAT_EQ(p->mediaParameterRange(1).maximum, 32);
    // An index out of range gives an empty range, not an error.
    EXPECT_FLOAT_EQ(p->mediaParameterRange(5).maximum, 0);
    p->setMediaParameterAt(1, 50);  // clamped into the parameter's range
    EXPECT_FLOAT_EQ(p->mediaParameterValueAt(1), 32);
    // The two ways of writing differ: by index the 50 was cut to the parameter's maximum of 32, by
    // key it is stored as it is.
    p->setMediaStrength(50);  // by key: unclamped
    float v = 0;
    EXPECT_TRUE(p->mediaStrength(v));
    EXPECT_FLOAT_EQ(v, 50);
    // The blur set has no sharpness, so the getter reports false, and the setter below must not
    // add the parameter.
    EXPECT_FALSE(p->mediaSharpness(v));
    p->setMediaSharpness(3);  // unknown key: nothing
    EXPECT_FALSE(p->mediaSharpness(v));

    // The pointer is kept to show that setting the same type again does not replace the copy,
    // which would throw away the values the user has set.
    MediaParameterSet* set = p->mediaParameterSet();
    p->setMediaType(BrushPreset::kBlur);  // the same type keeps the copy
    EXPECT_EQ(p->mediaParameterSet(), set);
    p->setMediaType(BrushPreset::kSharpen);
    EXPECT_TRUE(p->mediaSharpness(v));
    EXPECT_FLOAT_EQ(v, 5);
    // Set after the media type, the flag does stick, even for sharpen. It drops the parameter set,
    // and the index functions then answer 0 or do nothing.
    p->setCustomizable(true);
    EXPECT_EQ(p->mediaParameterSet(), nullptr);
    EXPECT_EQ(p->mediaParameterCount(), 0);
    EXPECT_FLOAT_EQ(p->mediaParameterValueAt(0), 0);
    p->setMediaParameterAt(0, 3);
    p->setCustomizable(false);
    EXPECT_TRUE(p->mediaSize(v));
    // Edits do not survive a round through customizable: the set is copied anew and starts from
    // its defaults.
    EXPECT_FLOAT_EQ(v, 24);  // a fresh copy of the static set
}

// One row per stamp blend type: the five getters' answers (value, found, defaulted) with nothing stored.
TEST(BrushPresetParameters, NamedParametersDefaultByStampBlendType) {
    struct Answer {
        float value;
        // found tells whether the blend type uses the parameter or a value is stored; defaulted
        // tells that the value is the type's own default because nothing was stored.
        bool found, defaulted;
    };
    struct Case {
        int32_t type;
        Answer strength, blending, wetness, persistence, dilution;
    };
    // The answers for a parameter the blend type does not use. The value is written even then,
    // 0.01 for strength and wetness and 0 for the other three, so a caller that ignores the result
    // still gets a defined number.
    const Answer none01{0.01f, false, false}, none0{0, false, false};
    const Case cases[] = {
        {0, none01, none0, none01, none0, none0},
        {1, none01, none0, {1, true, true}, none0, none0},
        {2, {0.29f, true, true}, {0.8f, true, true}, none01, none0, none0},
        {3, {0.9f, true, true}, {0.83f, true, true}, none01, none0, none0},
        {4, {0.8f, true, true}, none0, none01, none0, none0},
        {6, none01, {0.32f, true, true}, none01, {0.54f, true, true}, {0.1f, true, true}},
        {9, none01, none0, none01, none0, none0},
    };
    using Getter = bool (BrushPreset::*)(float&, bool*);
    // Has to keep the order of the expected answers below, since both are read with the same
    // index.
    const Getter getters[] = {&BrushPreset::getStrength, &BrushPreset::getBlending, &BrushPreset::getWetness,
                              &BrushPreset::getPersistence, &BrushPreset::getDilution};
    for (const Case& c : cases) {
        om::RefPtr<BrushPreset> p = newPreset();
        p->setStampBlendType(c.type, 0);
        const Answer expected[] = {c.strength, c.blending, c.wetness, c.persistence, c.dilution};
        for (int i = 0; i < 5; ++i) {
            // No getter answers -1, so a getter that left the value untouched would be noticed.
            float value = -1;
            bool defaulted = false;
            EXPECT_EQ((p.get()->*getters[i])(value, &defaulted), expected[i].found) << c.type << " " << i;
            EXPECT_FLOAT_EQ(value, expected[i].value) << c.type << " " << i;
            EXPECT_EQ(defaulted, expected[i].defaulted) << c.type << " " << i;
        }
    }
}

TEST(BrushPresetParameters, NamedParametersReadTheMediaSetBeforeTheOwnMap) {
    om::RefPtr<BrushPreset> p = newPreset();
    p->setMediaType(BrushPreset::kBlur);  // its set has "strength"
    p->setStampBlendType(BrushPreset::kAcrylicBlend, 0);
    // Goes straight into the preset's own map and leaves the media set alone, so the two stores
    // now disagree: 20 there and 0.5 here.
    p->setNamedParameter(u"strength", 0.5f, false);
    float v = 0;
    bool defaulted = false;
    EXPECT_TRUE(p->getStrength(v, &defaulted));
    EXPECT_FLOAT_EQ(v, 20);  // the media parameter
    EXPECT_FALSE(defaulted);
    // Drops the media set, which leaves the own map as the only source.
    p->setCustomizable(true);
    EXPECT_TRUE(p->getStrength(v, &defaulted));
    EXPECT_FLOAT_EQ(v, 0.5f);  // the own map
    EXPECT_FALSE(defaulted);

    // Setting writes both stores, clamped; removing erases only the own map.
    p->setCustomizable(false);
    p->setMediaType(BrushPreset::kSharpen);
    // The strength is cut to 1 before it reaches either store, although the media parameter itself
    // starts at 2.5 for sharpen.
    p->setStrength(1.5f, false);
    EXPECT_TRUE(p->mediaStrength(v));
    EXPECT_FLOAT_EQ(v, 1);
    EXPECT_TRUE(p->namedParameterValue(u"strength", v));
    EXPECT_FLOAT_EQ(v, 1);
    p->setStrength(0, true);
    EXPECT_FALSE(p->namedParameterValue(u"strength", v));
    EXPECT_TRUE(p->mediaStrength(v));
}

TEST(BrushPresetParameters, NamedSettersApplyOnlyWhereTheStampBlendUsesThem) {
    using Setter = void (BrushPreset::*)(float, bool);
    struct Case {
        const char16_t* name;
        Setter set;
        int32_t usingType;  // a stamp blend type that uses it
        float value, stored;
    };
    // Three of the setters clamp: a strength of 0.001 becomes 0.01, a wetness of 2 becomes 1 and a
    // persistence of -1 becomes 0. Blending and dilution are stored as given, even above 1.
    const Case cases[] = {
        {u"strength", &BrushPreset::setStrength, 2, 0.001f, 0.01f},
        {u"blending", &BrushPreset::setBlending, 6, 1.5f, 1.5f},
        {u"wetness", &BrushPreset::setWetness, 1, 2, 1},
        {u"persistence", &BrushPreset::setPersistence, 6, -1, 0},
        {u"dilution", &BrushPreset::setDilution, 6, 7, 7},
    };
    for (const Case& c : cases) {
        for (int32_t type = 0; type <= 9; ++type) {
            om::RefPtr<BrushPreset> p = newPreset();
            p->setStampBlendType(type, 0);
            (p.get()->*c.set)(c.value, false);
            float v = -1;
            // Strength is the one parameter with several users, the types 2, 3 and 4; the others
            // have a single type each. For every other type the call must leave the map without an
            // entry.
            const bool applies = type == c.usingType || (c.usingType == 2 && (type == 3 || type == 4));
            // Stops the test on a mismatch, because v is read below only when an entry is
            // expected.
            ASSERT_EQ(p->namedParameterValue(c.name, v), applies) << IString(c.name).asUTF8() << " " << type;
            if (applies) {
                EXPECT_FLOAT_EQ(v, c.stored);
                (p.get()->*c.set)(0, true);
                EXPECT_FALSE(p->namedParameterValue(c.name, v));
            }
        }
    }
    // Blur uses the strength whatever its stamp blend.
    om::RefPtr<BrushPreset> blur = newPreset();
    blur->setMediaType(BrushPreset::kBlur);
    blur->setStrength(0.5f, false);
    float v = 0;
    EXPECT_TRUE(blur->namedParameterValue(u"strength", v));
    EXPECT_TRUE(blur->mediaStrength(v));
    EXPECT_FLOAT_EQ(v, 0.5f);
}

TEST(BrushPresetParameters, BlendStylesSetTheirPairAndDefaults) {
    // The pairs of stamp blend type and stroke blend mode in style order. The first eight go
    // through stamp blends with mode 0, the remaining fifteen are the normal blend with a mode of
    // their own. A new style needs a row here, because the loop runs up to kStyleCount.
    const std::pair<int32_t, int32_t> styles[] = {
        {0, 0}, {1, 0}, {2, 0}, {9, 0}, {8, 0}, {3, 0}, {4, 0}, {6, 0},  {0, 6},  {0, 1},  {0, 13}, {0, 14},
        {0, 5}, {0, 3}, {0, 21}, {0, 2}, {0, 4}, {0, 16}, {0, 15}, {0, 9}, {0, 10}, {0, 8}, {0, 11},
    };
    for (int i = 0; i < BrushPreset::kStyleCount; ++i) {
        om::RefPtr<BrushPreset> p = newPreset();
        // setNamedParameter does not ask whether the blend uses the name, so the value is stored
        // although the preset still has the normal blend.
        p->setNamedParameter(u"blending", 0.6f, false);  // kept where the style uses it
        p->setStyleIndex(i);
        EXPECT_EQ(p->getStampBlendType(), styles[i].first) << i;
        EXPECT_EQ(p->getStrokeBlendMode(), styles[i].second) << i;
        // Works because no pair occurs twice in the list; with a duplicate, the index could not be
        // told from the pair.
        EXPECT_EQ(p->getStyleIndex(), i);
        const int32_t t = styles[i].first;
        float v = 0;
        // Only pastel, type 6, keeps a stored blending. The types 2 and 3 have a default for it as
        // well, but getBlending supplies that on reading, and a style does not store it.
        EXPECT_EQ(p->namedParameterValue(u"blending", v), t == 6) << i;
        if (t == 6) {
            EXPECT_FLOAT_EQ(v, 0.6f);
        }
        EXPECT_EQ(p->namedParameterValue(u"strength", v), t == 2 || t == 3 || t == 4) << i;
        EXPECT_EQ(p->namedParameterValue(u"wetness", v), t == 1) << i;
        EXPECT_EQ(p->namedParameterValue(u"persistence", v), t == 6) << i;
        EXPECT_EQ(p->namedParameterValue(u"dilution", v), t == 6) << i;
    }

    om::RefPtr<BrushPreset> p = newPreset();
    p->setStyleIndex(7);
    // Nothing was stored before, so the style fills in all three pastel defaults.
    const BrushPreset::ParameterMap pastel{{u"blending", 0.32f}, {u"dilution", 0.1f}, {u"persistence", 0.54f}};
    EXPECT_EQ(p->namedParameters(), pastel);
    // The list has 23 styles, so 22 is the last valid index. An index beyond it resets the pair to
    // 0 and 0 but leaves the pastel values in the map.
    p->setStyleIndex(23);
    EXPECT_EQ(p->getStampBlendType(), 0);
    EXPECT_EQ(p->getStrokeBlendMode(), 0);
    EXPECT_EQ(p->namedParameters(), pastel);  // out of range: nothing else changes
    p->setStampBlendType(0, 7);  // a pair not in the list
    // An unknown pair is reported as style 0, so a result of 0 does not prove that the mode is 0;
    // here it is 7.
    EXPECT_EQ(p->getStyleIndex(), 0);
}

}  // namespace
