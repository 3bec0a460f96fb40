#pragma once
// omBrushPresetParameters: the plain value record of one brush preset in the older XML brush-preset
// vocabulary. Stroke-level values (spacing, jitter, blending of the finished stroke), dab-level
// values (radius and opacity ranges, squish, angle, wet paint), the media type, named meta
// parameters, the user's personalisation and the custom-brush reference. The record has no
// behaviour beyond construction, copy, comparison, the texts of its enumerations and a debug dump;
// its XML elements are written and read by XML/BrushPresetFile.h.
//
// The enumeration fields hold any 32-bit number: a number without a text stays in the record, and
// only its text is the "unrecognised" one.

#include <cstdint>

#include "Base/String.h"
#include "Base/Tree.h"

namespace omDebugTools {
class omDebugOutput;
}

enum omMediaType : std::int32_t {
    omMediaDisabled = -1,
    omMediaPencil = 0,
    omMediaPen = 1,
    omMediaBrush = 2,
    omMediaAirbrush = 3,
    omMediaMarker = 4,
    omMediaSmear = 5,
    omMediaEraser = 6,
    omMediaChiselTip = 7,
    omMediaFeltPen = 8,
    omMediaSoftEraser = 9,
    omMediaFloodFill = 10,
    omMediaFloodFillAll = 11,
    omMediaBlur = 12,
    omMediaSharpen = 13,
    // 14 to 19 have no meaning.
    omMediaSmudge = 20,
    omMediaSyntheticPaint = 21,
    omMediaColorlessBlender = 22,
    omMediaGlow = 23,
    omMediaPastel = 24,
    omMediaShading = 25,
    omMediaInkingPen = 26,
    omMediaCustom = 27,
};

enum omProfileType : std::int32_t {
    omProfileAirbrush = 0,
    omProfileGaussAirbrush = 1,
    omProfileRegularSolid = 2,
    omProfileMediumSolid = 3,
    omProfileHardSolid = 4,
    omProfileSoftBuzz = 5,
    omProfileMediumBuzz = 6,
    omProfileHardBuzz = 7,
    omProfileSharp = 8,
    omProfileCustom = 255,
};

enum omStampBlendStyle : std::int32_t {
    omStampBlendNormal = 0,
    omStampBlendMarker = 1,
    omStampBlendSmudge = 2,
    omStampBlendAcrylic = 3,
    omStampBlendMarkerColorless = 4,
    omStampBlendOilPainting = 5,
    omStampBlendPastel = 6,
    omStampBlendReplace = 7,
    omStampBlendEraser = 8,
    omStampBlendGlowBrush = 9,
};

enum omStrokeBlendMode : std::int32_t {
    omStrokeBlendNormal = 0,
    omStrokeBlendMultiply,
    omStrokeBlendAdd,
    omStrokeBlendScreen,
    omStrokeBlendOverlay,
    omStrokeBlendLighten,
    omStrokeBlendDarken,
    omStrokeBlendExclusion,
    omStrokeBlendColor,
    omStrokeBlendHue,
    omStrokeBlendSaturation,
    omStrokeBlendLuminosity,
    omStrokeBlendDifference,
    omStrokeBlendColorBurn,
    omStrokeBlendLinearBurn,
    omStrokeBlendHardLight,
    omStrokeBlendSoftLight,
    omStrokeBlendVividLight,
    omStrokeBlendLinearLight,
    omStrokeBlendPinLight,
    omStrokeBlendHardMix,
    omStrokeBlendColorDodge,
    omStrokeBlendGlow,
    omStrokeBlendSoftGlow,
    omStrokeBlendReplace,
};

// The texts of the enumerations: the attribute values of the XML form and the wording of the debug
// dump. A number without a text gives "Unrecognized Profile", "Unrecognized Stamp Blend Style" or
// "Unrecognized Stroke Blend Style". Constant texts.
const char16_t* omProfileTypeName(std::int32_t profile);
const char16_t* omStampBlendStyleName(std::int32_t style);
const char16_t* omStrokeBlendModeName(std::int32_t mode);

// One named meta parameter.
struct omMetaParameterValue {
    float value = 0;
    float minValue = 0;
    float maxValue = 0;
    float stepValue = 0;

    omMetaParameterValue() = default;
    omMetaParameterValue(float v, float minimum, float maximum, float step)
        : value(v), minValue(minimum), maxValue(maximum), stepValue(step) {}
    // All four equal (a NaN never is).
    bool operator==(const omMetaParameterValue&) const = default;
};

// Stroke-level values (the "strokeParameters" element).
struct omStrokeParameters {
    float spacingBias = 0;
    float spacingNoise = 0;
    float opacityJitter = 0;
    float radiusJitter = 0;
    float colorJitterH = 0;
    float colorJitterS = 0;
    float colorJitterL = 0;
    float rotationJitter = 0;
    bool useMarkerBlend = false;
    bool useStrokeTimer = false;
    bool rotateToStroke = false;
    bool scaleSaturation = false;
    std::int32_t profile = omProfileAirbrush;           // omProfileType
    std::int32_t stampBlendStyle = omStampBlendNormal;  // omStampBlendStyle
    float strokeBlendOpacity = 1.0f;
    std::int32_t strokeBlendMode = omStrokeBlendNormal;  // omStrokeBlendMode
    bool autoCleanStrokeTip = true;
    float minStrokeOpacity = 1.0f;
    float maxStrokeOpacity = 1.0f;

    // Field by field, floats by value.
    bool operator==(const omStrokeParameters&) const = default;
    void debugPrint(omDebugTools::omDebugOutput& output) const;
};

// Dab-level values (the "brushParameters" element).
struct omBrushParameters {
    float minRadius = 0;
    float maxRadius = 1.0f;
    float minOpacity = 1.0f;
    float maxOpacity = 1.0f;
    float squish = 0;
    float angle = 0;  // degrees
    float paintOpacity = 1.0f;
    bool smear = false;
    bool eraser = false;
    float wetness = 1.0f;
    float strength = 1.0f;
    float blending = 1.0f;
    float dilution = 0;
    float tiltFactor = 1.0f;

    bool operator==(const omBrushParameters&) const = default;
    void debugPrint(omDebugTools::omDebugOutput& output) const;
};

class omBrushPresetParameters {
public:
    // Meta parameters by key, in ordinal key order; the XML reader stores the keys lower-cased.
    using MetaParameters = omMapOf<omString::IString, omMetaParameterValue>;

    // The block defaults, media type pencil, no meta parameters, empty texts, useTextureIcon true,
    // cmdId 0.
    omBrushPresetParameters() = default;
    // The built-in brushes' form. The fields not listed keep the defaults, except wetness, strength,
    // blending and dilution, which are all 1.0 (dilution is 0 by default).
    omBrushPresetParameters(float spacingBias, float spacingNoise, float rotationJitter, bool useMarkerBlend,
                            bool useStrokeTimer, bool rotateToStroke, std::int32_t profile, float minRadius,
                            float maxRadius, float minOpacity, float maxOpacity, float squish, float angle,
                            float paintOpacity, bool smear, bool eraser, std::int32_t mediaType,
                            std::int32_t stampBlendStyle, float strokeBlendOpacity,
                            std::int32_t strokeBlendMode, bool autoCleanStrokeTip, float minStrokeOpacity,
                            float maxStrokeOpacity, float tiltFactor);
    // Copies are whole: every field, the meta parameters and the texts.
    omBrushPresetParameters(const omBrushPresetParameters&) = default;
    omBrushPresetParameters& operator=(const omBrushPresetParameters&) = default;
    ~omBrushPresetParameters();

    // Same media type, equal blocks (floats by value: a NaN field is never equal, not even to its own
    // copy), the same meta parameters walked in key order and the same customBrushType. The
    // personalisation, customBrushName, useTextureIcon and cmdId are not compared.
    bool operator==(const omBrushPresetParameters& other) const;

    // "pencil", "pen" ... "custom", "disabled" for -1, "Unrecognized media type" for a number without
    // a text (14 to 19 among them).
    const char16_t* mediaTypeName() const;
    const char16_t* profileName() const { return omProfileTypeName(stroke.profile); }
    const char16_t* stampBlendStyleName() const { return omStampBlendStyleName(stroke.stampBlendStyle); }
    const char16_t* strokeBlendModeName() const { return omStrokeBlendModeName(stroke.strokeBlendMode); }

    bool hasVaryingRadiusOrOpacity() const {
        return brush.minRadius != brush.maxRadius || brush.minOpacity != brush.maxOpacity;
    }

    // The blocks, the meta parameters in key order and the personalisation, one "Name = value" line
    // each; nothing while output is disabled.
    void debugPrint(omDebugTools::omDebugOutput& output) const;

    // The records of the built-in brushes, made on first use and kept until exit.
    static constexpr int kStaticDefaultCount = 19;
    // index 0 to 18: "airbrush 8", "airbrush 96", "airbrush 16", "brush 1.5", "brush 96", "brush 8",
    // "eraser 4", "eraser 96", "eraser 32", "marker 2.5", "marker 10", "marker 5", "pen 1.4",
    // "pencil 1.1-1.4", "pencil 1.2-3.75", "pencil 1.1-1.75", "smear 1.5", "smear 96", "smear 8".
    // Null for any other index.
    static const omBrushPresetParameters* staticDefault(int index);
    static const char16_t* staticDefaultRole(int index);

    omStrokeParameters stroke;
    omBrushParameters brush;
    std::int32_t mediaType = omMediaPencil;  // omMediaType
    MetaParameters metaParameters;
    omString::IString personalizedName;
    omString::IString personalizedIcon;
    omString::IString customBrushType;
    omString::IString customBrushName;
    bool useTextureIcon = true;
    std::int32_t cmdId = 0;  // the command bound to the preset; 0 for none
};
