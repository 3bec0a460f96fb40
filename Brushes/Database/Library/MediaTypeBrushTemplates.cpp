/*
 * Builds a brush for a media type from a constant table of templates, and sorts pencil values into
 * grades by a constant list of keys. createMediaTypeBrush finds the row, constructs a brush from
 * it, then applies the row's values through setters, passing over those marked kKeep. The pencil
 * functions both go through pencilMidpoint, so a grade name and a threshold come from the same
 * keys. The two interpolateKeyPoints functions only forward to the row interpolators. No state is
 * kept between calls.
 */
#include "Brushes/Database/Library/MediaTypeBrushTemplates.h"

#include "Brushes/Presets/BrushPreset.h"
#include "Brushes/Presets/MediaParameterSet.h"

namespace {

// A null key marks an unused slot, which is passed over when the brush is filled.
struct MediaParameterValue {
    const char16_t* key;
    float value;
};

// One template. Strength, blending, persistence and dilution below 0 are left at their defaults.
struct Template {
    std::int32_t mediaType;
    std::int32_t stampBlendType;
    float spacingBias;
    std::int32_t profile;  // tip kind for the constructor's hardness preset
    float hardness;        // below 0: the tip kind's hardness stays
    float minimumFlow, maximumFlow;
    float minimumRadius, maximumRadius;
    // At most two per template. They are set independently of the radius fields: the soft eraser
    // row pairs size 8 with radius 25, so changing one does not change the other.
    MediaParameterValue parameters[2];
    const char16_t* texture;
    const char16_t* thumbnail;
    float angle;
    float wetness;
    float strength;
    float blending;
    float persistence;
    float dilution;
    float squish;
    bool useStrokeTimer;
    bool scaleSaturation;
    std::int32_t rotateToStroke;
};

// Setters are skipped on equality with this exact value, so an unset field must hold this constant
// and not just some negative number. The comparison is exact because both sides come from the same
// constant. Angle and wetness use it too.
constexpr float kKeep = -1.0f;

// clang-format off
constexpr Template kTemplates[] = {
    {BrushPreset::kBrush, 0, 1.0f, 2, 0.75f, 0.88f, 0.88f, 18, 24, {{u"size", 24}, {u"opacity", 0.95f}},
     nullptr, nullptr, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, 1, false, false, 0},
    {BrushPreset::kMarker, 1, 2.5f, 2, 0.75f, 0.66f, 0.66f, 16, 16, {{u"size", 16}, {u"slant", 120}},
     nullptr, nullptr, 120, 1, kKeep, kKeep, kKeep, kKeep, 0.6f, true, true, 0},
    {BrushPreset::kSmear, 0, 0.43f, 2, kKeep, 0.77f, 0.77f, 14, 14, {{u"size", 14}, {u"smear_amount", 0.8f}},
     nullptr, nullptr, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, 1, false, false, 0},
    {BrushPreset::kSoftEraser, 8, 1.0f, 2, 0.28f, 0.01f, 0.08f, 25, 25, {{u"size", 8}, {u"flow", 0.95f}},
     nullptr, nullptr, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, 1, false, false, 0},
    {BrushPreset::kSmudge, 2, 0.1f, 2, 0.75f, 0.8f, 0.8f, 57.2f, 57.2f, {{u"size", 57.2f}, {nullptr, 0}},
     u"Web", u"palette_Smudge_Web_Brush", kKeep, kKeep, 0.29f, 0.8f, kKeep, kKeep, 1, false, false, 0},
    {BrushPreset::kSyntheticPaint, 3, 0.1f, 2, 0.75f, 0.83f, 0.83f, 40.1f, 40.1f, {{u"size", 40.1f}, {nullptr, 0}},
     u"Soft Flat Brush", u"palette_Soft_flat_brush", kKeep, kKeep, 0.9f, 0.83f, kKeep, kKeep, 1, false, false, 1},
    {BrushPreset::kColorlessBlender, 4, 0.1f, 2, 0.75f, 0.12f, 0.2f, 32, 77, {{nullptr, 0}, {nullptr, 0}},
     nullptr, nullptr, kKeep, kKeep, 0.8f, kKeep, kKeep, kKeep, 1, false, false, 0},
    {BrushPreset::kGlow, 9, 0.966667f, 2, 0.75f, 0.4f, 0.4f, 18, 24, {{u"size", 36}, {u"opacity", 0.8f}},
     nullptr, nullptr, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, 1, false, false, 0},
    {BrushPreset::kPastel, 6, 0.4f, 2, 1.0f, 0.15f, 0.6f, 35, 35, {{u"size", 35}, {nullptr, 0}},
     nullptr, nullptr, kKeep, kKeep, kKeep, 0.32f, 0.54f, 0.1f, 1, false, false, 0},
};
// clang-format on

const Template* templateFor(std::uint32_t mediaType) {
    // The first match wins, so a second row for the same media type would never be reached.
    for (const Template& row : kTemplates) {
        if (static_cast<std::uint32_t>(row.mediaType) == mediaType) {
            return &row;
        }
    }
    return nullptr;
}

// The pencil table's keys as the media-type table holds them (single precision).
constexpr float kPencilKeys[] = {0.1f, 1.2f, 1.8f, 2.3f, 4.0f, 6.0f, 8.0f, 10.0f, 12.0f, 12.51f, 14.0f};

// Halfway between two keys: for 0 and 1 that is (1.2 - 0.1) * 0.5 + 0.1, about 0.65. The indices
// are not checked, so callers must keep them within 0 to 10.
float pencilMidpoint(int i, int j) {
    const float a = kPencilKeys[i];
    const float b = kPencilKeys[j];
    return (b - a) * 0.5f + a;
}

}  // namespace

// Returns the caller's own holder by reference. It is emptied first, so a media type without a
// template leaves it null instead of holding the previous brush; callers must test for that.
om::RefPtr<BrushPreset>& createMediaTypeBrush(om::RefPtr<BrushPreset>& holder, std::uint32_t mediaType, bool customBrush) {
    holder.reset();
    const Template* row = templateFor(mediaType);
    if (row == nullptr) {
        return holder;
    }
    // Radius and flow given here are replaced by the setters below.
    om::RefPtr<BrushPreset> brush(new BrushPreset(row->spacingBias, 0.0f, 0.0f, row->useStrokeTimer, row->rotateToStroke,
                                                  row->profile, row->minimumRadius, row->maximumRadius, row->minimumFlow,
                                                  row->maximumFlow, row->squish, 0.0f, row->mediaType,
                                                  row->stampBlendType, 1.0f, 0, false));
    for (const MediaParameterValue& parameter : row->parameters) {
        if (parameter.key != nullptr) {
            brush->setMediaParameter(parameter.key, parameter.value);
        }
    }
    if (row->texture != nullptr) {
        brush->setTexture(row->texture, 1);
    }
    if (row->thumbnail != nullptr) {
        brush->setThumbnail(row->thumbnail);
    }
    if (row->angle != kKeep) {
        brush->setAngle(row->angle);
    }
    if (row->wetness != kKeep) {
        brush->setWetness(row->wetness, false);
    }
    if (row->strength != kKeep) {
        brush->setStrength(row->strength, false);
    }
    if (row->blending != kKeep) {
        brush->setBlending(row->blending, false);
    }
    if (row->persistence != kKeep) {
        brush->setPersistence(row->persistence, false);
    }
    if (row->dilution != kKeep) {
        brush->setDilution(row->dilution, false);
    }
    // The smear template is the one row that skips this and keeps the hardness its tip kind gave
    // in the constructor.
    if (row->hardness != kKeep) {
        brush->setHardness(row->hardness);
    }
    brush->setFlow(row->minimumFlow, row->maximumFlow);
    brush->setRadius(row->minimumRadius, row->maximumRadius);
    brush->setStrokeOpacity(1.0f, 1.0f);
    brush->setSpacingBias(row->spacingBias);
    brush->setSquish(row->squish);
    brush->setUseStrokeTimer(row->useStrokeTimer);
    brush->setScaleSaturation(row->scaleSaturation);
    brush->setRotateToStroke(row->rotateToStroke);
    brush->setAutoCleanStrokeTip(false);
    if (customBrush) {
        // Tested after the template's texture has been set, so the smudge and synthetic paint
        // templates, which name one, do not switch the texture icon on here.
        if (brush->textureName().isEmpty()) {
            brush->setUseTextureIcon(true);
        }
    } else {
        // Comes after all template setters, so the rules work on the finished values; a setter
        // moved below this call could overwrite their result.
        brush->applyMediaTypeRules();
    }
    // Assigned last, so the holder never shows a half-filled brush.
    holder = brush;
    return holder;
}

// The array size in the parameter is not enforced by the language: out must have room for four
// floats, and points for count rows.
const float* interpolateKeyPoints3(float out[4], float x, const float (*points)[4], int count) {
    return interpolateRow4(out, x, points, count);
}

const float* interpolateKeyPoints7(float out[8], float x, const float (*points)[8], int count) {
    return interpolateRow8(out, x, points, count);
}

// Walks the grades from the lowest threshold up and returns the first whose upper bound lies above
// x. The returned text is a literal, so the caller does not free it.
const char16_t* pencilGradeName(float x) {
    // Every grade reaches up to the midpoint of two neighbouring keys, compared strictly; 12 and 12.51
    // share "12B", so their midpoint is no threshold.
    struct Grade {
        // Indices into kPencilKeys. The rows must stay in ascending order, because the first match
        // ends the search.
        int from, to;
        const char16_t* text;
    };
    static constexpr Grade kGrades[] = {{0, 1, u"4H"}, {1, 2, u"2H"}, {2, 3, u"HB"}, {3, 4, u"2B"},  {4, 5, u"4B"},
                                        {5, 6, u"6B"}, {6, 7, u"8B"}, {7, 8, u"10B"}, {9, 10, u"12B"}};
    for (const Grade& grade : kGrades) {
        // A value exactly on a midpoint belongs to the next grade: 7 is the midpoint of 6 and 8,
        // so it fails the "6B" test and gives "8B".
        if (x < pencilMidpoint(grade.from, grade.to)) {
            return grade.text;
        }
    }
    // Reached from the midpoint of 12.51 and 14, about 13.255, upwards; a NaN also ends here,
    // since every comparison with it is false.
    return u"14B";
}

// The midpoint between key i - 1 and key i: 5 gives the midpoint of 4 and 6, which is 5, where
// "4B" gives way to "6B". An index outside 1 to 10 gives 0 and never reads past the keys.
float pencilGradeThreshold(int i) {
    return i >= 1 && i <= 10 ? pencilMidpoint(i - 1, i) : 0.0f;
}
