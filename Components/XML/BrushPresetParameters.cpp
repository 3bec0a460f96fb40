/*
 * Turns enumeration numbers into texts and back, builds and compares brush preset records, dumps
 * them, and supplies the table of built-in brushes. The name functions share one lookup over the
 * text tables, so the XML vocabulary and the debug wording come from the same entries. The
 * built-in records pass from a compact table through the long constructor into an array that is
 * filled on the first request and then handed out by pointer. Comparison and dump work block by
 * block, stroke first, then brush, then the meta parameters.
 */
#include "XML/BrushPresetParameters.h"

#include <array>

#include "Base/DebugOutput.h"
#include "XML/BrushPresetTexts.h"
#include "XML/ValueText.h"

using omString::IString;

namespace omXML::detail {

// Linear scan in which the first entry with the number wins. A number without an entry gives the
// table's own fallback text, so callers need no null check: media type 14 comes back as
// "Unrecognized media type". The returned pointer refers to the table's text and must not be
// freed.
const char16_t* textOf(const EnumTexts& texts, std::int32_t number) {
    for (const EnumText& entry : texts.entries) {
        if (entry.number == number) {
            return entry.text;
        }
    }
    return texts.unrecognised;
}

// The reverse lookup, ignoring case. It takes a bare list of entries because no fallback text is
// involved: failure is reported by the result. Several texts may share one number, since the scan
// goes by text.
bool numberOf(std::span<const EnumText> entries, const IString& text, std::int32_t& number) {
    for (const EnumText& entry : entries) {
        if (equalsIgnoreCase(text, entry.text)) {
            number = entry.number;
            return true;
        }
    }
    // number is written only on a match, so a caller may pass a field directly and keep its old
    // value when the text is unknown.
    return false;
}

}  // namespace omXML::detail

namespace {

using omXML::detail::textOf;

char brushPresetParametersFlag(bool value) {
    return value ? 'T' : 'F';
}

// One built-in brush; the values every built-in brush shares are in staticDefault.
struct StaticDefault {
    // The text handed out by staticDefaultRole. It is not copied into the built record.
    const char16_t* role;
    float spacingBias;
    bool useMarkerBlend;
    bool useStrokeTimer;
    std::int32_t profile;
    // Equal values give a fixed radius; "pencil 1.2-3.75" has 1.2 and 3.75, so its radius varies
    // between the two.
    float minRadius, maxRadius;
    float minOpacity, maxOpacity;
    float squish;
    float angle;
    float paintOpacity;
    bool smear;
    bool eraser;
    std::int32_t mediaType;
    std::int32_t stampBlendStyle;
};

// Short spellings for the boolean columns of the table below, confined to this source file by the
// unnamed namespace.
constexpr bool F = false;
constexpr bool T = true;

// The row position is the public index of staticDefault and staticDefaultRole, so reordering rows
// changes which brush an index means. Values are matched to StaticDefault by position, so a field
// added in the middle needs a value in every row. Some columns go together: eraser rows combine
// paint opacity 0, the eraser flag, the eraser media type and the eraser stamp blend, while marker
// rows set both marker blend and stroke timer.
constexpr StaticDefault kStaticDefaults[] = {
    {u"airbrush 8", 1.0f, F, F, omProfileAirbrush, 8, 8, 0.005f, 0.1f, 1.0f, 0, 1.0f, F, F, omMediaAirbrush,
     omStampBlendNormal},
    {u"airbrush 96", 1.0f, F, F, omProfileAirbrush, 96, 96, 0.001f, 0.025f, 1.0f, 0, 1.0f, F, F,
     omMediaAirbrush, omStampBlendNormal},
    {u"airbrush 16", 1.0f, F, F, omProfileAirbrush, 16, 16, 0.005f, 0.1f, 1.0f, 0, 1.0f, F, F,
     omMediaAirbrush, omStampBlendNormal},
    {u"brush 1.5", 1.0f, F, F, omProfileRegularSolid, 1.5f, 1.5f, 0.75f, 0.75f, 1.0f, 0, 1.0f, F, F,
     omMediaBrush, omStampBlendNormal},
    {u"brush 96", 1.0f, F, F, omProfileRegularSolid, 96, 96, 1.0f, 1.0f, 1.0f, 0, 1.0f, F, F, omMediaBrush,
     omStampBlendNormal},
    {u"brush 8", 1.0f, F, F, omProfileRegularSolid, 8, 8, 0.9f, 0.9f, 1.0f, 0, 1.0f, F, F, omMediaBrush,
     omStampBlendNormal},
    {u"eraser 4", 1.0f, F, F, omProfileRegularSolid, 4, 4, 0.9f, 0.9f, 1.0f, 0, 0, F, T, omMediaEraser,
     omStampBlendEraser},
    {u"eraser 96", 1.0f, F, F, omProfileRegularSolid, 96, 96, 1.0f, 1.0f, 1.0f, 0, 0, F, T, omMediaEraser,
     omStampBlendEraser},
    {u"eraser 32", 1.0f, F, F, omProfileRegularSolid, 32, 32, 0.95f, 0.95f, 1.0f, 0, 0, F, T, omMediaEraser,
     omStampBlendEraser},
    {u"marker 2.5", 3.5f, T, T, omProfileRegularSolid, 2.5f, 2.5f, 0.8f, 0.8f, 0.6f, 120, 1.0f, F, F,
     omMediaMarker, omStampBlendMarker},
    {u"marker 10", 2.5f, T, T, omProfileRegularSolid, 10, 10, 0.66f, 0.66f, 0.6f, 120, 1.0f, F, F,
     omMediaMarker, omStampBlendMarker},
    {u"marker 5", 2.5f, T, T, omProfileRegularSolid, 5, 5, 0.66f, 0.66f, 0.6f, 120, 1.0f, F, F, omMediaMarker,
     omStampBlendMarker},
    {u"pen 1.4", 1.0f, F, F, omProfileAirbrush, 1.4f, 1.4f, 0.35f, 0.4f, 1.0f, 0, 1.0f, F, F, omMediaPen,
     omStampBlendNormal},
    {u"pencil 1.1-1.4", 1.0f, F, F, omProfileAirbrush, 1.1f, 1.4f, 0.05f, 0.4f, 1.0f, 0, 1.0f, F, F,
     omMediaPencil, omStampBlendNormal},
    {u"pencil 1.2-3.75", 1.5f, F, F, omProfileAirbrush, 1.2f, 3.75f, 0.1f, 0.55f, 0.66f, 75, 1.0f, F, F,
     omMediaPencil, omStampBlendNormal},
    {u"pencil 1.1-1.75", 1.0f, F, F, omProfileAirbrush, 1.1f, 1.75f, 0.05f, 0.55f, 1.0f, 0, 1.0f, F, F,
     omMediaPencil, omStampBlendNormal},
    {u"smear 1.5", 1.0f, F, F, omProfileAirbrush, 1.5f, 1.5f, 0.75f, 0.75f, 1.0f, 0, 1.0f, T, F, omMediaSmear,
     omStampBlendNormal},
    {u"smear 96", 1.0f, F, F, omProfileRegularSolid, 96, 96, 1.0f, 1.0f, 1.0f, 0, 1.0f, T, F, omMediaSmear,
     omStampBlendNormal},
    {u"smear 8", 1.0f, F, F, omProfileRegularSolid, 8, 8, 0.9f, 0.9f, 1.0f, 0, 1.0f, T, F, omMediaSmear,
     omStampBlendNormal},
};
// The fill loop and both index checks rely on the constant rather than the table size. With fewer
// rows they would read past the table; extra rows would be unreachable.
static_assert(std::size(kStaticDefaults) == omBrushPresetParameters::kStaticDefaultCount);

}  // namespace

const char16_t* omProfileTypeName(std::int32_t profile) {
    return textOf(omXML::detail::kProfileTexts, profile);
}

const char16_t* omStampBlendStyleName(std::int32_t style) {
    return textOf(omXML::detail::kStampBlendTexts, style);
}

const char16_t* omStrokeBlendModeName(std::int32_t mode) {
    return textOf(omXML::detail::kStrokeBlendTexts, mode);
}

// Prints a selection of the block. The opacity, radius and colour jitters, useStrokeTimer and the
// stroke opacity range are left out, so records with identical dumps can still compare unequal.
void omStrokeParameters::debugPrint(omDebugTools::omDebugOutput& output) const {
    output.printf("SpacingBias = %g\n", double(spacingBias));
    output.printf("SpacingNoise = %g\n", double(spacingNoise));
    output.printf("RotationJitter = %g\n", double(rotationJitter));
    output.printf("UseMarkerBlend = %c\n", brushPresetParametersFlag(useMarkerBlend));
    output.printf("ScaleSaturation = %c\n", brushPresetParametersFlag(scaleSaturation));
    output.printf("RotateToStroke = %c\n", brushPresetParametersFlag(rotateToStroke));
    output.printf("ProfType = %S\n", omProfileTypeName(profile));
    // Both blend values appear as numbers, unlike the profile: an eraser stamp shows as 8, and a
    // number without a text stays visible.
    output.printf("StampBlendStyle = %d\n", int(stampBlendStyle));
    output.printf("StrokeBlendMode = %d\n", int(strokeBlendMode));
    output.printf("StrokeBlendOpacity = %g\n", double(strokeBlendOpacity));
    output.printf("AutoCleanStrokeTip = %c\n", brushPresetParametersFlag(autoCleanStrokeTip));
}

void omBrushParameters::debugPrint(omDebugTools::omDebugOutput& output) const {
    output.printf("MinRadius = %g\n", double(minRadius));
    output.printf("MaxRadius = %g\n", double(maxRadius));
    output.printf("MinOpacity = %g\n", double(minOpacity));
    output.printf("MaxOpacity = %g\n", double(maxOpacity));
    output.printf("Squish = %g\n", double(squish));
    output.printf("Angle = %g\n", double(angle));
    output.printf("PaintOpacity = %g\n", double(paintOpacity));
    output.printf("Smear = %c\n", brushPresetParametersFlag(smear));
    output.printf("Eraser = %c\n", brushPresetParametersFlag(eraser));
    output.printf("Wetness = %g\n", double(wetness));
    output.printf("Strength = %g\n", double(strength));
    output.printf("Blending = %g\n", double(blending));
    output.printf("Dilution = %g\n", double(dilution));
}

omBrushPresetParameters::omBrushPresetParameters(
    float spacingBias, float spacingNoise, float rotationJitter, bool useMarkerBlend, bool useStrokeTimer,
    bool rotateToStroke, std::int32_t profile, float minRadius, float maxRadius, float minOpacity,
    float maxOpacity, float squish, float angle, float paintOpacity, bool smear, bool eraser,
    std::int32_t mediaType, std::int32_t stampBlendStyle, float strokeBlendOpacity,
    std::int32_t strokeBlendMode, bool autoCleanStrokeTip, float minStrokeOpacity, float maxStrokeOpacity,
    float tiltFactor)
    : mediaType(mediaType) {
    // Inside the body the plain names are the parameters; the fields are reached through stroke
    // and brush. Whatever is not assigned here, such as opacityJitter or scaleSaturation, keeps
    // its member initialiser.
    stroke.spacingBias = spacingBias;
    stroke.spacingNoise = spacingNoise;
    stroke.rotationJitter = rotationJitter;
    stroke.useMarkerBlend = useMarkerBlend;
    stroke.useStrokeTimer = useStrokeTimer;
    stroke.rotateToStroke = rotateToStroke;
    stroke.profile = profile;
    stroke.stampBlendStyle = stampBlendStyle;
    stroke.strokeBlendOpacity = strokeBlendOpacity;
    stroke.strokeBlendMode = strokeBlendMode;
    stroke.autoCleanStrokeTip = autoCleanStrokeTip;
    stroke.minStrokeOpacity = minStrokeOpacity;
    stroke.maxStrokeOpacity = maxStrokeOpacity;
    brush.minRadius = minRadius;
    brush.maxRadius = maxRadius;
    brush.minOpacity = minOpacity;
    brush.maxOpacity = maxOpacity;
    brush.squish = squish;
    brush.angle = angle;
    brush.paintOpacity = paintOpacity;
    brush.smear = smear;
    brush.eraser = eraser;
    // The one block value set without a parameter. The member initialiser is 0, so a record built
    // here differs from a default-constructed one even when every argument equals the default.
    brush.dilution = 1.0f;
    brush.tiltFactor = tiltFactor;
}

omBrushPresetParameters::~omBrushPresetParameters() = default;

// Because the personalisation is left out, omBrushPresetIO::writeMatching can pick a preset that
// differs from the given record only in its personalised name.
bool omBrushPresetParameters::operator==(const omBrushPresetParameters& other) const {
    if (mediaType != other.mediaType || !(stroke == other.stroke) || !(brush == other.brush) ||
        metaParameters.size() != other.metaParameters.size()) {
        return false;
    }
    // Walks both maps in step and tests only one end. That is sound because the sizes were found
    // equal above, and it pairs the right entries because both maps iterate in key order.
    for (auto mine = metaParameters.begin(), theirs = other.metaParameters.begin();
         mine != metaParameters.end(); ++mine, ++theirs) {
        if (!(mine.key() == theirs.key()) || !(mine.value() == theirs.value())) {
            return false;
        }
    }
    return customBrushType == other.customBrushType;
}

const char16_t* omBrushPresetParameters::mediaTypeName() const {
    return textOf(omXML::detail::kMediaTypeTexts, mediaType);
}

void omBrushPresetParameters::debugPrint(omDebugTools::omDebugOutput& output) const {
    stroke.debugPrint(output);
    brush.debugPrint(output);
    for (auto entry = metaParameters.begin(); entry != metaParameters.end(); ++entry) {
        const omMetaParameterValue& meta = entry.value();
        output.printf("name = %S\n", entry.key().c_str());
        output.printf("value = %f", double(meta.value));
        output.printf("minValue = %f", double(meta.minValue));
        output.printf("maxValue = %f", double(meta.maxValue));
    }
    output.printf("personalizedName = %S\n", personalizedName.c_str());
    output.printf("personalizedIcon = %S\n", personalizedIcon.c_str());
    output.printf("useTextureIcon = %c\n", brushPresetParametersFlag(useTextureIcon));
}

const omBrushPresetParameters* omBrushPresetParameters::staticDefault(int index) {
    // A function-local static runs the lambda once, on the first call, even if several threads
    // arrive together. The array is constant and never resized, so the returned pointers stay
    // valid and a caller who wants changes must copy the record.
    static const std::array<omBrushPresetParameters, kStaticDefaultCount> records = [] {
        std::array<omBrushPresetParameters, kStaticDefaultCount> built;
        for (int i = 0; i < kStaticDefaultCount; ++i) {
            const StaticDefault& d = kStaticDefaults[i];
            // The literals are the values shared by all built-in brushes: no spacing noise or
            // rotation jitter, no rotation to the stroke, full stroke opacity with normal
            // blending, and tilt factor 1. The false before the last three numbers turns
            // autoCleanStrokeTip off, although its member initialiser is true.
            built[i] = omBrushPresetParameters(
                d.spacingBias, 0.0f, 0.0f, d.useMarkerBlend, d.useStrokeTimer, false, d.profile, d.minRadius,
                d.maxRadius, d.minOpacity, d.maxOpacity, d.squish, d.angle, d.paintOpacity, d.smear, d.eraser,
                d.mediaType, d.stampBlendStyle, 1.0f, omStrokeBlendNormal, false, 1.0f, 1.0f, 1.0f);
        }
        return built;
    }();
    return index >= 0 && index < kStaticDefaultCount ? &records[index] : nullptr;
}

// Reads the table directly, so asking for a role does not build the records. The same index names
// the same brush in both functions: 13 is "pencil 1.1-1.4" here and the record with radii 1.1 and
// 1.4 there.
const char16_t* omBrushPresetParameters::staticDefaultRole(int index) {
    return index >= 0 && index < kStaticDefaultCount ? kStaticDefaults[index].role : nullptr;
}
