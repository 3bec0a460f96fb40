/*
 * Checks the parameter sets kept for the media types and the rules that turn them into brush
 * settings. mediaTypeParameterSet() gives a shared set from a table; a test that changes values
 * first copies it, then passes a preset and the copy to the set's rules function and reads the
 * preset back. The tests cover the table's contents, copying and the key index, the numbers the
 * rules produce, sets with a parameter missing, and the path through BrushPreset itself. The last
 * test takes the helpers: row interpolation, sub-media ratios and pencil grades.
 */
#include "Brushes/Presets/MediaParameterSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Brushes/Presets/BrushPreset.h"
#include "Base/tests/TestText.h"

using omString::IString;

namespace {

struct ParameterExpectation {
    const char* key;
    const char* label;
    float value, minimum, maximum, step;
    int32_t unit, decimals;
};

struct SetExpectation {
    int32_t mediaType;
    const char* name;
    std::vector<ParameterExpectation> parameters;
};

TEST(MediaParameterSet, TheTableHoldsNineteenSets) {
    const ParameterExpectation size24{"size", "Size", 24, 2, 255, 0.1f, 2, 1};
    const SetExpectation sets[] = {
        {0, "Pencil", {{"size", "Hardness/Size", 2.1f, 0.1f, 14, 0.1f, 2, 1}, {"opacity", "Opacity", 1, 0.01f, 1, 0.01f, 0, 0}}},
        {1, "Ballpoint Pen", {{"size", "Size", 1.3f, 0.1f, 4, 0.1f, 2, 1}, {"opacity", "Ink Opacity", 0.8f, 0.01f, 1, 0.01f, 0, 0}}},
        {2, "Paintbrush", {size24, {"opacity", "Paint Opacity", 0.95f, 0.01f, 1, 0.01f, 0, 0}}},
        {3, "Airbrush", {{"size", "Size", 50, 5, 255, 0.1f, 2, 1}, {"flow", "Flow", 0.1f, 0.01f, 1, 0.01f, 0, 0}}},
        {4, "Marker", {{"size", "Size", 16, 0.1f, 80, 0.1f, 2, 1}, {"slant", "Slant", 120, 0, 180, 1, 1, 0}}},
        {5, "Smear", {{"size", "Size of Smear", 14, 2, 200, 0.1f, 2, 1}, {"smear_amount", "Amount of Smear", 0.8f, 0.01f, 1, 0.01f, 0, 0}}},
        {6, "Hard Eraser", {{"size", "Size", 8, 2, 511, 0.1f, 2, 1}, {"flow", "Amount Erased", 0.95f, 0.01f, 1, 0.01f, 0, 0}}},
        {7, "Chisel Tip Pen", {{"size", "Size", 6, 2, 24, 0.1f, 2, 1}, {"slant", "Slant", 41, 0, 180, 1, 1, 0}}},
        {8, "Chisel Tip Pen", {{"size", "Size", 3.5f, 1, 20, 0.1f, 2, 1}, {"hardness", "Tip Hardness", 0.5f, 0.01f, 1, 0.01f, 0, 0}}},
        {9, "Soft Eraser", {{"size", "Size", 25, 5, 511, 0.1f, 2, 1}, {"flow", "Amount Erased", 0.35f, 0.01f, 1, 0.01f, 0, 0}}},
        {12, "Blur", {size24, {"strength", "Strength", 20, 0.1f, 32, 0.1f, 2, 1}}},
        {13, "Sharpen", {size24, {"strength", "Strength", 2.5f, 0.1f, 4, 0.1f, 2, 1}, {"sharpness", "Sharpness", 5, 1, 10, 0.1f, 2, 1}}},
        {20, "", {size24, {"blending", "Opacity", 0.4f, 0, 1, 0.01f, 0, 0}, {"strength", "Strength", 0.8f, 0.01f, 1, 0.01f, 0, 0}}},
        {21, "", {{"size", "Size", 36, 2, 255, 0.1f, 2, 1}, {"blending", "Opacity", 0.6f, 0, 1, 0.01f, 0, 0},
                  {"strength", "Paint Load", 0.8f, 0.01f, 1, 0.01f, 0, 0}}},
        {22, "", {size24, {"blending", "Blending", 0.4f, 0, 1, 0.01f, 0, 0}, {"strength", "Strength", 0.8f, 0.01f, 1, 0.01f, 0, 0}}},
        {23, "", {{"size", "Size", 36, 2, 255, 0.1f, 2, 1}, {"opacity", "Opacity", 0.8f, 0, 1, 0.01f, 0, 0}}},
        {24, "", {{"size", "Size", 36, 0.1f, 511, 0.1f, 2, 1}, {"blending", "Blending", 0.75f, 0, 1, 0.01f, 0, 0},
                  {"persistence", "Persistence", 0.6f, 0, 1, 0.01f, 0, 0}, {"dilution", "Dilution", 0.85f, 0, 1, 0.01f, 0, 0}}},
        {25, "", {size24, {"stroke_blend_opacity", "Opacity", 0.95f, 0.01f, 1, 0.01f, 0, 0}}},
        {26, "", {{"size", "Size", 12, 2, 60, 0.1f, 2, 1}, {"stroke_blend_opacity", "Opacity", 0.9f, 0.01f, 1, 0.01f, 0, 0}}},
    };
    for (const SetExpectation& e : sets) {
        const MediaParameterSet* set = mediaTypeParameterSet(e.mediaType);
        ASSERT_NE(set, nullptr) << e.mediaType;
        EXPECT_EQ(set->mediaType, e.mediaType);
        EXPECT_EQ(utf8(set->name), e.name) << e.mediaType;
        EXPECT_NE(set->rules, nullptr);
        ASSERT_EQ(set->count(), static_cast<int>(e.parameters.size())) << e.mediaType;
        for (int i = 0; i < set->count(); ++i) {
            const MediaParameter& p = *set->at(i);
            const ParameterExpectation& x = e.parameters[static_cast<std::size_t>(i)];
            SCOPED_TRACE(std::to_string(e.mediaType) + " " + x.key);
            EXPECT_EQ(utf8(p.key), x.key);
            EXPECT_EQ(utf8(p.label), x.label);
            EXPECT_FLOAT_EQ(p.value, x.value);
            EXPECT_FLOAT_EQ(p.minimum, x.minimum);
            EXPECT_FLOAT_EQ(p.maximum, x.maximum);
            EXPECT_FLOAT_EQ(p.step, x.step);
            EXPECT_EQ(p.unit, x.unit);
            EXPECT_EQ(p.decimals, x.decimals);
            // Of the whole table, just the pencil's size has a formatter.
            EXPECT_EQ(p.formatter != nullptr, e.mediaType == 0 && i == 0);
            // By key and by position the same object must come back, not an equal copy.
            EXPECT_EQ(set->find(p.key), &p);
        }
    }
    EXPECT_EQ(std::u16string(mediaTypeParameterSet(0)->at(0)->formatter(2.1f)), u"2B");
    // The gaps in the numbering, both ends and the custom type have no set, so callers must expect
    // null.
    for (int32_t type : {10, 11, 14, 15, 16, 17, 18, 19, 27, -1, int32_t(BrushPreset::kCustom)}) {
        EXPECT_EQ(mediaTypeParameterSet(type), nullptr) << type;
    }
    // Two look-ups give the same object, so the set is shared: a write through the pointer would
    // show in later look-ups.
    EXPECT_EQ(mediaTypeParameterSet(4), mediaTypeParameterSet(4));
    clearMediaTypeParameterTable();
    ASSERT_NE(mediaTypeParameterSet(13), nullptr);  // filled again
    EXPECT_EQ(mediaTypeParameterSet(13)->count(), 3);
}

TEST(MediaParameterSet, CopiesAreDeep) {
    const MediaParameterSet& pastel = *mediaTypeParameterSet(24);
    MediaParameterSet copy(pastel);
    EXPECT_EQ(copy.rules, pastel.rules);
    copy.find(u"dilution")->value = 0.2f;
    // An index that still led to the source's parameters would have changed the 0.85 there; the
    // differing addresses show that the copy looks up its own.
    EXPECT_NE(copy.find(u"dilution"), pastel.find(u"dilution"));
    EXPECT_FLOAT_EQ(pastel.find(u"dilution")->value, 0.85f);
    MediaParameterSet assigned;
    EXPECT_EQ(assigned.mediaType, MediaParameterSet::kCustomMediaType);
    assigned = copy;
    EXPECT_FLOAT_EQ(assigned.find(u"dilution")->value, 0.2f);
    EXPECT_EQ(assigned.count(), 4);
    EXPECT_EQ(assigned.at(4), nullptr);
    // A later parameter with the same key takes the index.
    assigned.add({u"size", u"Other", 1, 0, 1, 0.01f, 0, 0, nullptr});
    // The added parameter stands at 4 while the original size stays at 0, so find() must now lead
    // past the first match.
    assigned.rebuildIndex();
    EXPECT_EQ(assigned.find(u"size"), assigned.at(4));
}

// NAN in squish, angle or bias means that the row expects the fresh preset's value there, which is
// 0.01, 0 and 0. A plain 0, as for the pencil's angle, is a result the rules must give.
struct RuleCase {
    const char* what;
    int32_t mediaType;
    std::vector<std::pair<const char16_t*, float>> values;  // set in the copy before the rules run
    float rmin, rmax, fmin, fmax;
    float squish = NAN, angle = NAN, bias = NAN;
    int32_t subMediaType = 0;
};

// Worked from the size and factor tables; a fresh preset's ranges (radius 0.1 .. 511, flow 0.01 .. 1)
// clamp what the rules hand over.
TEST(MediaParameterSet, RulesDeriveTheStampParameters) {
    // The smudge row can be followed by hand with the ratios tested at the end for sub-media type
    // 3: size 24 times 0.6312057 gives the smallest radius 15.148937, and blending 0.4 times
    // 0.25609756 gives the smallest flow 0.102439. Rows with a size outside the parameter's range
    // show that the ends hold: a marker of size 100 still gets a radius of 80.
    const RuleCase cases[] = {
        {"pencil between keys", 0, {}, 1.1f, 2.1f, 0.062f, 0.55f, 1, 0, 1.18f},
        {"pencil above the last key", 0, {{u"size", 20}}, 2.6f, 13.8f, 0.1f, 0.61f, 0.66f, 75, 2.1f},
        {"pencil below the first key", 0, {{u"size", 0}}, 0.6f, 0.8f, 0.01f, 0.2f, 1, 0, 1},
        {"pen at a key", 1, {}, 1.3f, 1.3f, 0.23f, 0.466f, NAN, NAN, 0.84f},
        {"brush", 2, {}, 18, 24, 0.885f, 0.885f, NAN, NAN, 0.966667f},
        {"airbrush", 3, {}, 50, 50, 0.01f, 0.0199322f, NAN, NAN, 0.969492f},
        {"airbrush flow floor", 3, {{u"size", 255}, {u"flow", 0.01f}}, 255, 255, 0.01f, 0.01f, NAN, NAN, 0.8f},
        {"marker above the last key", 4, {{u"size", 100}, {u"slant", 33}}, 80, 80, 0.4f, 0.4f, 0.6f, 33, 0.8f},
        {"smear", 5, {}, 14, 14, 0.771429f, 0.771429f, NAN, NAN, 0.434286f},
        {"hard eraser", 6, {}, 6, 8, 0.855f, 0.855f, NAN, NAN, 1},
        {"hard eraser largest", 6, {{u"size", 511}}, 408, 511, 0.9f, 0.9f, NAN, NAN, 0.1f},
        {"chisel tip", 7, {}, 6, 6, 0.74f, 0.82f, 0.09f, 41, 1},
        {"felt pen", 8, {}, 1.95f, 3.2f, 0.25f, 0.6f, NAN, NAN, 1},
        {"felt pen hardest", 8, {{u"hardness", 1}}, 1.95f, 1.95f, 0.65f, 0.928f, NAN, NAN, 0.7f},
        {"soft eraser", 9, {}, 25, 25, 0.01f, 0.0842188f, NAN, NAN, 1},
        {"blur", 12, {}, 18, 24, 0.983333f, 0.983333f},
        {"sharpen", 13, {{u"size", 150}}, 120, 150, 1, 1},
        {"smudge", 20, {}, 15.148937f, 24, 0.102439f, 0.4f, NAN, NAN, NAN, 3},
        {"synthetic paint", 21, {}, 36, 36, 0.6f, 0.6f},
        {"colourless blender", 22, {}, 24, 24, 0.4f, 0.4f},
        {"glow", 23, {}, 36, 36, 0.8f, 0.8f},
        {"pastel", 24, {}, 7.7553196f, 36, 1, 1, NAN, NAN, NAN, 4},
        {"shading", 25, {}, 24, 24, 1, 1},
        {"inking pen", 26, {}, 0.25f, 12, 1, 1},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        om::RefPtr<BrushPreset> preset(new BrushPreset());
        preset->setSubMediaType(c.subMediaType);
        // A copy, since the table's set is shared and the values below must not stay in it.
        MediaParameterSet set(*mediaTypeParameterSet(c.mediaType));
        for (const auto& [key, value] : c.values) {
            // Writes the value directly, with no limit applied, which is how a size of 0 or 100
            // reaches the rules.
            set.find(key)->value = value;
        }
        set.rules(*preset, set);
        EXPECT_NEAR(preset->getRadius().minimum, c.rmin, 1e-4);
        EXPECT_NEAR(preset->getRadius().maximum, c.rmax, 1e-4);
        EXPECT_NEAR(preset->getFlow().minimum, c.fmin, 1e-5);
        EXPECT_NEAR(preset->getFlow().maximum, c.fmax, 1e-5);
        EXPECT_NEAR(preset->getSquish(), std::isnan(c.squish) ? 0.01f : c.squish, 1e-6);
        EXPECT_NEAR(preset->getAngle(), std::isnan(c.angle) ? 0 : c.angle, 1e-4);
        EXPECT_NEAR(preset->getSpacingBias(), std::isnan(c.bias) ? 0 : c.bias, 1e-5);
    }
}

TEST(MediaParameterSet, WetMediaSetTheirStampBlendAndNamedValues) {
    struct Case {
        int32_t mediaType, stampBlend;
        BrushPreset::ParameterMap named;
    };
    const Case cases[] = {
        {20, 2, {{u"strength", 0.8f}}},  // the blending applies only to pastel
        {21, 3, {{u"strength", 0.8f}}},
        {22, 4, {{u"strength", 0.8f}}},
        {23, 9, {}},
    };
    for (const Case& c : cases) {
        om::RefPtr<BrushPreset> preset(new BrushPreset());
        // Starts from stroke blend mode 5 to show which rules reset it: types 20, 21 and 22 bring
        // it back to 0, while 23 keeps the 5.
        preset->setStampBlendType(0, 5);
        MediaParameterSet set(*mediaTypeParameterSet(c.mediaType));
        set.rules(*preset, set);
        EXPECT_EQ(preset->getStampBlendType(), c.stampBlend) << c.mediaType;
        EXPECT_EQ(preset->getStrokeBlendMode(), c.stampBlend == 9 ? 5 : 0) << c.mediaType;
        EXPECT_EQ(preset->namedParameters(), c.named) << c.mediaType;
    }
    om::RefPtr<BrushPreset> pastel(new BrushPreset());
    // The blend is set before the rules run; with it the blending value is stored as well, which
    // the type 20 case above does not get.
    pastel->setStampBlendType(BrushPreset::kPastelBlend, 0);
    MediaParameterSet set(*mediaTypeParameterSet(24));
    set.rules(*pastel, set);
    const BrushPreset::ParameterMap named{{u"blending", 0.75f}, {u"dilution", 0.85f}, {u"persistence", 0.6f}};
    EXPECT_EQ(pastel->namedParameters(), named);

    om::RefPtr<BrushPreset> shading(new BrushPreset());
    MediaParameterSet shade(*mediaTypeParameterSet(25));
    shade.rules(*shading, shade);
    // Types 25 and 26 both hold a stroke_blend_opacity, but it lands in different places: the
    // sub-image opacity for shading, both ends of the stroke opacity for inking.
    EXPECT_FLOAT_EQ(shading->getSubImageOpacity(), 0.95f);
    om::RefPtr<BrushPreset> inking(new BrushPreset());
    MediaParameterSet ink(*mediaTypeParameterSet(26));
    ink.rules(*inking, ink);
    EXPECT_FLOAT_EQ(inking->getStrokeOpacity().minimum, 0.9f);
    EXPECT_FLOAT_EQ(inking->getStrokeOpacity().maximum, 0.9f);
}

TEST(MediaParameterSet, AMissingParameterLeavesThePresetUnchanged) {
    // The pencil, type 0, is left out of the list because it does apply part of its set; its case
    // follows below.
    for (int32_t type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 20, 21, 22, 23, 24, 25, 26}) {
        MediaParameterSet set(*mediaTypeParameterSet(type));
        // Takes away the last parameter, for example opacity from the ballpoint pen, and rebuilds
        // the index so that the key is no longer found. The size is still there, yet the radius
        // must stay at 0.1 to 511: these rules apply the whole set or nothing.
        set.parameters.pop_back();
        set.rebuildIndex();
        om::RefPtr<BrushPreset> preset(new BrushPreset());
        set.rules(*preset, set);
        EXPECT_FLOAT_EQ(preset->getRadius().minimum, 0.1f) << type;
        EXPECT_FLOAT_EQ(preset->getRadius().maximum, 511) << type;
        EXPECT_FLOAT_EQ(preset->getFlow().minimum, 1) << type;
        EXPECT_EQ(preset->getStampBlendType(), 0) << type;
        EXPECT_FLOAT_EQ(preset->getSubImageOpacity(), 1) << type;
    }
    // The pencil still takes its size part without an opacity.
    MediaParameterSet pencil(*mediaTypeParameterSet(0));
    pencil.parameters.pop_back();
    pencil.rebuildIndex();
    om::RefPtr<BrushPreset> preset(new BrushPreset());
    // Half opacity to begin with, so that a write by the rules would show.
    preset->setStrokeOpacity(0.5f, 0.5f);
    pencil.rules(*preset, pencil);
    EXPECT_FLOAT_EQ(preset->getRadius().maximum, 2.1f);
    EXPECT_FLOAT_EQ(preset->getSpacingBias(), 1.18f);
    EXPECT_FLOAT_EQ(preset->getStrokeOpacity().maximum, 0.5f);
}

TEST(MediaParameterSet, ThePresetRunsTheRulesOfItsOwnCopy) {
    om::RefPtr<BrushPreset> marker(new BrushPreset());
    marker->setMediaType(BrushPreset::kMarker);
    // This type decides which rules run. The size 30 reaches the radius, and the angle 120 is the
    // marker's default slant, which nothing here changes.
    marker->setMediaSize(30);
    marker->applyMediaTypeRules();
    EXPECT_FLOAT_EQ(marker->getRadius().maximum, 30);
    EXPECT_FLOAT_EQ(marker->getAngle(), 120);
    EXPECT_FLOAT_EQ(marker->getFlow().maximum, 0.55f);
    // Custom parameters run nothing.
    marker->setCustomizable(true);
    // With custom parameters on, a radius of 5 must survive both ways of running the rules; had
    // they run, the media size would have brought back 30.
    marker->setRadius(5, 5);
    marker->applyMediaTypeRules();
    BrushPreset::invokeMediaTypeRules(*marker);
    EXPECT_FLOAT_EQ(marker->getRadius().maximum, 5);
}

// Returns the row as a vector, so a failure prints the four numbers. The pointer check pins that
// the result is the caller's buffer, even when a table row is taken as it stands.
std::vector<float> row4(float (&out)[4], float x, const float (*table)[4], int n) {
    const float* row = interpolateRow4(out, x, table, n);
    EXPECT_EQ(row, out);
    return {row, row + 4};
}

TEST(MediaParameterSet, LookUpsRatiosAndGrades) {
    // The doubled key 3 makes a step: below 3 the values run towards 30, 40, 50, and past it they
    // start from 90. So 2 lies midway at 20, 30, 40, and 4 lies midway between 90, 90, 90 and 50,
    // 60, 70, giving 70, 75, 80. Below the first key and above the last the end rows hold, and NAN
    // lands on the last row.
    const float table[][4] = {{1, 10, 20, 30}, {3, 30, 40, 50}, {3, 90, 90, 90}, {5, 50, 60, 70}};
    float out[4];
    EXPECT_EQ(row4(out, 0, table, 4), (std::vector<float>{1, 10, 20, 30}));
    EXPECT_EQ(row4(out, 2, table, 4), (std::vector<float>{2, 20, 30, 40}));
    EXPECT_EQ(row4(out, 4, table, 4), (std::vector<float>{4, 70, 75, 80}));
    EXPECT_EQ(row4(out, 9, table, 4), (std::vector<float>{5, 50, 60, 70}));
    EXPECT_EQ(row4(out, NAN, table, 4), (std::vector<float>{5, 50, 60, 70}));
    EXPECT_EQ(row4(out, 7, table, 1), (std::vector<float>{1, 10, 20, 30}));

    struct Ratio {
        int32_t subMediaType;
        float radius, flow;
    };
    for (const Ratio& r : {Ratio{0, 1, 1}, Ratio{3, 0.6312057f, 0.25609756f}, Ratio{10, 1, 0.60784316f},
                           Ratio{28, 0.00078125f, 1}, Ratio{33, 0.7419355f, 0.38297874f}, Ratio{34, 1, 1}}) {
        om::RefPtr<BrushPreset> preset(new BrushPreset());
        preset->setSubMediaType(r.subMediaType);
        EXPECT_EQ(subMediaRadiusRatio(*preset), r.radius) << r.subMediaType;
        EXPECT_EQ(subMediaFlowRatio(*preset), r.flow) << r.subMediaType;
    }

    struct Grade {
        float size;
        const char16_t* text;
    };
    // A grade covers a span of sizes: 12 and 12.51 are both 12B, and 13.3 is already 14B.
    for (const Grade& g : {Grade{0.1f, u"4H"}, Grade{1.2f, u"2H"}, Grade{1.8f, u"HB"}, Grade{2.1f, u"2B"},
                           Grade{4, u"4B"}, Grade{6, u"6B"}, Grade{8, u"8B"}, Grade{10, u"10B"}, Grade{12, u"12B"},
                           Grade{12.51f, u"12B"}, Grade{13.3f, u"14B"}, Grade{14, u"14B"}}) {
        EXPECT_EQ(std::u16string(pencilGradeText(g.size)), g.text) << g.size;
    }
}

}  // namespace
