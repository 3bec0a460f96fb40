/*
 * Holds the adjustable parameters of the brush media and turns their values into stamp settings of
 * a preset. The first look-up fills a process-wide table of sets, under a mutex, from the rows in
 * builtInSetRows. A set owns its parameters and finds them by key through an index that must be
 * rebuilt after additions. Its rules fetch values by key, interpolate size and factor tables where
 * they need them, and call the preset's setters, leaving the preset untouched when a required
 * value is missing. Some rules derive minimum radius and flow from the preset's sub-media type,
 * which must therefore be set beforehand.
 */
#include "Brushes/Presets/MediaParameterSet.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include "Brushes/Presets/BrushPreset.h"

using omString::IString;

MediaParameterSet::MediaParameterSet(const MediaParameterSet& other) {
    *this = other;
}

// Deep copy: the set gets its own MediaParameter objects, so editing a value in the copy leaves
// the source alone. The soft eraser set is built this way from the hard eraser set.
MediaParameterSet& MediaParameterSet::operator=(const MediaParameterSet& other) {
    // Without this test, clearing parameters would destroy the very objects the loop is about to
    // copy.
    if (this != &other) {
        name = other.name;
        mediaType = other.mediaType;
        rules = other.rules;
        parameters.clear();
        for (const auto& parameter : other.parameters) {
            parameters.push_back(std::make_unique<MediaParameter>(*parameter));
        }
        // The index holds raw pointers, so copying it from other would make it point at the other
        // set's parameters. Until this call the old entries point at objects that clear() has
        // destroyed.
        rebuildIndex();
    }
    return *this;
}

MediaParameterSet::~MediaParameterSet() = default;

// Stores a heap copy and returns a reference to it, which stays valid as the vector grows because
// only the owning pointers move. The index isn't touched, so find misses the new key until
// rebuildIndex runs; callers can add several parameters and rebuild once.
MediaParameter& MediaParameterSet::add(const MediaParameter& parameter) {
    parameters.push_back(std::make_unique<MediaParameter>(parameter));
    return *parameters.back();
}

// Must follow a change to the parameter list or to a key. If two parameters share a key, the later
// one wins in find, while at still reaches both.
void MediaParameterSet::rebuildIndex() {
    index.clear();
    for (const auto& parameter : parameters) {
        index[parameter->key] = parameter.get();
    }
}

MediaParameter* MediaParameterSet::at(int i) const {
    return i >= 0 && i < count() ? parameters[static_cast<std::size_t>(i)].get() : nullptr;
}

// Gives nullptr for an unknown key; the rules rely on that to detect a set that lacks a value.
MediaParameter* MediaParameterSet::find(const IString& key) const {
    const auto it = index.find(key);
    return it != index.end() ? it->second : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Keyframe look-ups.

namespace {

// Linear interpolation in a table whose first column is the key. The keys must ascend and n must
// be at least 1. Outside the key range the end row is copied whole, so out[0] is then that row's
// key and not x. Example: size 24 in kGeneralSizes lies between keys 8 and 32, so t = 16/24 =
// 0.667 and the radii become 6 + 0.667 * 18 = 18 and 8 + 0.667 * 24 = 24.
template <int N>
const float* interpolateRow(float* out, float x, const float (*table)[N], int n) {
    const float* row = table[n - 1];
    if (x <= table[0][0]) {
        row = table[0];
    } else if (!(x >= table[n - 1][0])) {
        // The first row from the second on whose key is at or above x; a NaN x finds none and takes the
        // last row.
        for (int k = 1; k < n; ++k) {
            if (table[k][0] >= x) {
                const float* a = table[k - 1];
                const float* b = table[k];
                const float span = b[0] - a[0];
                const float t = span == 0.0f ? 0.0f : (x - a[0]) / span;
                out[0] = x;
                for (int c = 1; c < N; ++c) {
                    out[c] = a[c] + t * (b[c] - a[c]);
                }
                return out;
            }
        }
    }
    std::copy(row, row + N, out);
    return out;
}

}  // namespace

const float* interpolateRow8(float out[8], float x, const float (*table)[8], int n) {
    return interpolateRow<8>(out, x, table, n);
}

const float* interpolateRow4(float out[4], float x, const float (*table)[4], int n) {
    return interpolateRow<4>(out, x, table, n);
}

// ---------------------------------------------------------------------------------------------------
// Size tables: size key, minimum radius, maximum radius, minimum flow, maximum flow, squish, angle,
// spacing bias.

namespace {

using SizeRow = float[8];
using FactorRow = float[4];

// pencilGradeText has thresholds worked out from these keys, so a change to a key here must be
// repeated there. Between 2.3 and 4, squish and angle move from 1 and 0 to 0.66 and 75: size 3
// gives t = 0.41, a squish of about 0.86 and an angle of about 31.
constexpr SizeRow kPencilSizes[] = {
    {0.1f, 0.6f, 0.8f, 0.01f, 0.2f, 1, 0, 1},       {1.2f, 1.1f, 1.4f, 0.05f, 0.4f, 1, 0, 1},
    {1.8f, 1.1f, 1.8f, 0.05f, 0.55f, 1, 0, 1},      {2.3f, 1.1f, 2.3f, 0.07f, 0.55f, 1, 0, 1.3f},
    {4, 1.2f, 3.8f, 0.1f, 0.55f, 0.66f, 75, 1.5f},  {6, 1.8f, 5.8f, 0.1f, 0.56f, 0.66f, 75, 1.7f},
    {8, 2, 7.8f, 0.1f, 0.57f, 0.66f, 75, 1.9f},     {10, 2.2f, 9.8f, 0.1f, 0.58f, 0.66f, 75, 2},
    {12, 2.4f, 11.8f, 0.1f, 0.59f, 0.66f, 75, 2},   {12.51f, 2.4f, 12.51f, 0.1f, 0.6f, 0.66f, 75, 2},
    {14, 2.6f, 13.8f, 0.1f, 0.61f, 0.66f, 75, 2.1f},
};
constexpr SizeRow kGeneralSizes[] = {
    {2, 1.4f, 1.5f, 0.75f, 0.75f, 1, 0, 1}, {8, 6, 8, 0.95f, 0.95f, 1, 0, 1},   {32, 24, 32, 1, 1, 1, 0, 0.95f},
    {150, 120, 150, 1, 1, 1, 0, 0.6f},      {255, 204, 255, 1, 1, 1, 0, 0.6f},
};
// The rows of kGeneralSizes plus one at 511, because the hard eraser's size goes up to 511;
// without it, sizes above 255 would keep the radii of the 255 row.
constexpr SizeRow kHardEraserSizes[] = {
    {2, 1.4f, 1.5f, 0.75f, 0.75f, 1, 0, 1}, {8, 6, 8, 0.95f, 0.95f, 1, 0, 1},   {32, 24, 32, 1, 1, 1, 0, 0.95f},
    {150, 120, 150, 1, 1, 1, 0, 0.6f},      {255, 204, 255, 1, 1, 1, 0, 0.6f}, {511, 408, 511, 1, 1, 1, 0, 0.1f},
};
constexpr SizeRow kAirbrushSizes[] = {
    {5, 5, 5, 0, 0.04f, 1, 0, 1},        {16, 16, 16, 0, 0.02f, 1, 0, 1},     {32, 32, 32, 0, 0.015f, 1, 0, 1},
    {150, 150, 150, 0, 0.01f, 1, 0, 0.8f}, {255, 255, 255, 0, 0.01f, 1, 0, 0.8f},
};
constexpr SizeRow kSoftEraserSizes[] = {
    {5, 5, 5, 0, 0.04f, 1, 0, 1},          {16, 16, 16, 0, 0.02f, 1, 0, 1},       {32, 32, 32, 0, 0.015f, 1, 0, 1},
    {150, 150, 150, 0, 0.01f, 1, 0, 0.8f}, {255, 255, 255, 0, 0.01f, 1, 0, 0.8f}, {511, 511, 511, 0, 0.01f, 1, 0, 0.6f},
};
constexpr SizeRow kMarkerSizes[] = {
    {0.1f, 0.1f, 0.1f, 0.95f, 0.95f, 0.6f, 120, 3.5f}, {2, 2.2f, 2.2f, 0.8f, 0.8f, 0.6f, 120, 3.5f},
    {5, 5, 5, 0.66f, 0.66f, 0.6f, 120, 2.5f},          {10, 10, 10, 0.66f, 0.66f, 0.6f, 120, 2.5f},
    {16, 16, 16, 0.66f, 0.66f, 0.6f, 120, 2.5f},       {30, 30, 30, 0.55f, 0.55f, 0.6f, 120, 1.2f},
    {40, 40, 40, 0.4f, 0.4f, 0.6f, 120, 0.8f},         {80, 80, 80, 0.4f, 0.4f, 0.6f, 120, 0.8f},
};
constexpr SizeRow kPenSizes[] = {
    {0.1f, 0.8f, 0.8f, 0.1f, 0.22f, 1, 0, 1}, {1.3f, 1.3f, 1.3f, 0.2f, 0.5f, 1, 0, 1},
    {2, 1.8f, 1.8f, 0.3f, 0.6f, 1, 0, 1},     {4, 2.8f, 2.8f, 0.4f, 0.7f, 1, 0, 1},
};
constexpr SizeRow kChiselTipSizes[] = {
    {2, 2.7f, 2.7f, 0.74f, 0.82f, 0.01f, 41, 1}, {6, 6, 6, 0.74f, 0.82f, 0.09f, 41, 1},
    {12, 12, 12, 0.74f, 0.82f, 0.12f, 41, 1},    {24, 24, 24, 0.74f, 0.82f, 0.16f, 41, 1},
};
constexpr SizeRow kFeltPenSizes[] = {
    {1, 1.4f, 2.4f, 0.25f, 0.8f, 1, 0, 1}, {6, 2.5f, 6.5f, 0.25f, 0.8f, 1, 0, 1},
    {10, 4, 12, 0.3f, 0.85f, 1, 0, 1},     {20, 8, 24, 0.4f, 0.85f, 1, 0, 1},
};
constexpr SizeRow kSmearSizes[] = {
    {2, 2, 2, 0.2f, 0.2f, 1, 0, 8},          {8, 8, 8, 0.4f, 0.4f, 1, 0, 3},        {14, 14, 14, 0.5f, 0.5f, 1, 0, 1},
    {32, 32, 32, 0.6f, 0.6f, 1, 0, 0.9f},    {64, 64, 64, 0.8f, 0.8f, 1, 0, 0.8f},  {100, 100, 100, 0.9f, 0.9f, 1, 0, 0.7f},
    {200, 200, 200, 0.9f, 0.9f, 1, 0, 0.7f},
};

// Factor tables: key, then the factors a, b, c.
constexpr FactorRow kPenOpacityFactors[] = {
    {0.01f, 0.05f, 0.1f, 0.5f}, {0.5f, 0.33f, 0.5f, 0.8f}, {0.75f, 1, 0.75f, 0.8f}, {1, 1.75f, 1.66f, 1},
};
// The curve is steep between 0.94 and 0.95: the flow factor goes from 0.5 to 0.9 within a
// hundredth, so an opacity of 0.945 gives 0.7. The paintbrush starts at 0.95, on the upper side of
// it.
constexpr FactorRow kBrushOpacityFactors[] = {
    {0.01f, 0.005f, 0.005f, 0.3f}, {0.75f, 0.1f, 0.1f, 0.3f},  {0.9f, 0.2f, 0.2f, 0.4f},
    {0.94f, 0.5f, 0.5f, 0.5f},     {0.95f, 0.9f, 0.9f, 1},     {1, 0.95f, 0.95f, 0.8f},
};
// Equal to kBrushOpacityFactors row for row, yet separate: tuning one leaves the other medium as
// it was.
constexpr FactorRow kEraserAmountFactors[] = {
    {0.01f, 0.005f, 0.005f, 0.3f}, {0.75f, 0.1f, 0.1f, 0.3f},  {0.9f, 0.2f, 0.2f, 0.4f},
    {0.94f, 0.5f, 0.5f, 0.5f},     {0.95f, 0.9f, 0.9f, 1},     {1, 0.95f, 0.95f, 0.8f},
};
constexpr FactorRow kSmearAmountFactors[] = {
    {0.01f, 0.1f, 0.1f, 1}, {0.25f, 0.4f, 0.4f, 1}, {0.5f, 0.6f, 0.6f, 1}, {0.85f, 0.8f, 0.8f, 0.34f}, {1, 1, 1, 0.2f},
};
constexpr FactorRow kFeltHardnessFactors[] = {
    {0.01f, 0.2f, 0.6f, 1}, {0.5f, 1, 0.75f, 1}, {0.8f, 2.5f, 1.1f, 1}, {1, 2.6f, 1.16f, 0.7f},
};

// A size table row looked up at a size.
struct SizeValues {
    float rmin, rmax, fmin, fmax, squish, angle, bias;
};

// N comes from the array's type, so adding a row needs no count kept in step. The key in row[0] is
// dropped; the order of the SizeValues fields must match the remaining columns.
template <std::size_t N>
SizeValues lookUpSize(const SizeRow (&table)[N], float size) {
    float row[8];
    interpolateRow8(row, size, table, static_cast<int>(N));
    return {row[1], row[2], row[3], row[4], row[5], row[6], row[7]};
}

struct Factors {
    float a, b, c;
};

template <std::size_t N>
Factors lookUpFactors(const FactorRow (&table)[N], float x) {
    float row[4];
    interpolateRow4(row, x, table, static_cast<int>(N));
    return {row[1], row[2], row[3]};
}

// The values of the keyed parameters, or false when one is missing.
template <std::size_t N>
bool values(const MediaParameterSet& set, const char16_t* const (&keys)[N], float (&out)[N]) {
    // A missing key stops the loop with out partly filled, so callers must not read it after
    // false.
    for (std::size_t i = 0; i < N; ++i) {
        const MediaParameter* parameter = set.find(keys[i]);
        if (parameter == nullptr) {
            return false;
        }
        out[i] = parameter->value;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The rules: each derives the preset's stamp parameters from the values of its medium.

// Radius and flow from the size table, the flow and the spacing scaled by a factor table at the second
// value (pen, brush, hard eraser).
template <std::size_t NS, std::size_t NF>
void scaledFlowRules(BrushPreset& preset, const MediaParameterSet& set, const char16_t* second,
                     const SizeRow (&sizes)[NS], const FactorRow (&factors)[NF]) {
    const char16_t* const keys[] = {u"size", second};
    float v[2];
    // Checked before the first setter, so a set that lacks either value leaves the preset as it
    // was rather than half updated.
    if (!values(set, keys, v)) {
        return;
    }
    const SizeValues s = lookUpSize(sizes, v[0]);
    const Factors w = lookUpFactors(factors, v[1]);
    preset.setRadius(s.rmin, s.rmax);
    // Paintbrush defaults, size 24 and opacity 0.95: the table flow is about 0.983 and the factor
    // 0.9, which gives about 0.885 for both minimum and maximum.
    preset.setFlow(w.a * s.fmin, w.b * s.fmax);
    preset.setSpacingBias(w.c * s.bias);
}

void pencilRules(BrushPreset& preset, MediaParameterSet& set) {
    const MediaParameter* size = set.find(u"size");
    if (size == nullptr) {
        return;
    }
    const SizeValues s = lookUpSize(kPencilSizes, size->value);
    preset.setRadius(s.rmin, s.rmax);
    preset.setFlow(s.fmin, s.fmax);
    preset.setSquish(s.squish);
    preset.setAngle(s.angle);
    preset.setSpacingBias(s.bias);
    // Unlike size, opacity is optional: without it the stroke opacity isn't set here.
    if (const MediaParameter* opacity = set.find(u"opacity")) {
        preset.setStrokeOpacity(opacity->value, opacity->value);
    }
}

void penRules(BrushPreset& preset, MediaParameterSet& set) {
    scaledFlowRules(preset, set, u"opacity", kPenSizes, kPenOpacityFactors);
}

void brushRules(BrushPreset& preset, MediaParameterSet& set) {
    scaledFlowRules(preset, set, u"opacity", kGeneralSizes, kBrushOpacityFactors);
}

void eraserRules(BrushPreset& preset, MediaParameterSet& set) {
    scaledFlowRules(preset, set, u"flow", kHardEraserSizes, kEraserAmountFactors);
}

// Radius and spacing from the size table, the maximum flow scaled by the flow value, at least 0.005.
template <std::size_t N>
void sprayRules(BrushPreset& preset, const MediaParameterSet& set, const SizeRow (&table)[N]) {
    const char16_t* const keys[] = {u"size", u"flow"};
    float v[2];
    if (!values(set, keys, v)) {
        return;
    }
    const SizeValues s = lookUpSize(table, v[0]);
    preset.setRadius(s.rmin, s.rmax);
    // The minimum flow stays unscaled. Airbrush defaults, size 50 and flow 0.1: the table gives a
    // maximum of about 0.0142, so 0.1 * 0.0142 * 14 = 0.02. At flow 0.01 the product is about
    // 0.002 and the floor of 0.005 takes over.
    preset.setFlow(s.fmin, std::max(v[1] * s.fmax * 14.0f, 0.005f));
    preset.setSpacingBias(s.bias);
}

void airbrushRules(BrushPreset& preset, MediaParameterSet& set) {
    sprayRules(preset, set, kAirbrushSizes);
}

void softEraserRules(BrushPreset& preset, MediaParameterSet& set) {
    sprayRules(preset, set, kSoftEraserSizes);
}

// Everything from the size table but the angle, which is the slant (marker, chisel tip).
template <std::size_t N>
void slantRules(BrushPreset& preset, const MediaParameterSet& set, const SizeRow (&table)[N]) {
    const char16_t* const keys[] = {u"size", u"slant"};
    float v[2];
    if (!values(set, keys, v)) {
        return;
    }
    const SizeValues s = lookUpSize(table, v[0]);
    preset.setRadius(s.rmin, s.rmax);
    preset.setFlow(s.fmin, s.fmax);
    preset.setSquish(s.squish);
    preset.setSpacingBias(s.bias);
    preset.setAngle(v[1]);
}

void markerRules(BrushPreset& preset, MediaParameterSet& set) {
    slantRules(preset, set, kMarkerSizes);
}

void chiselTipRules(BrushPreset& preset, MediaParameterSet& set) {
    slantRules(preset, set, kChiselTipSizes);
}

void smearRules(BrushPreset& preset, MediaParameterSet& set) {
    const char16_t* const keys[] = {u"size", u"smear_amount"};
    float v[2];
    if (!values(set, keys, v)) {
        return;
    }
    const SizeValues s = lookUpSize(kSmearSizes, v[0]);
    const Factors w = lookUpFactors(kSmearAmountFactors, v[1]);
    preset.setRadius(s.rmin, s.rmax);
    // Here the factors a and b are the flow itself, not multipliers, so the flow follows the
    // amount and not the size. At the default 0.8, t is 0.857 between keys 0.5 and 0.85: both
    // flows are about 0.77 and the spacing is scaled by about 0.43.
    preset.setFlow(w.a, w.b);
    preset.setSpacingBias(s.bias * w.c);
}

// A harder tip narrows the radius range towards its minimum.
void feltPenRules(BrushPreset& preset, MediaParameterSet& set) {
    const char16_t* const keys[] = {u"size", u"hardness"};
    float v[2];
    if (!values(set, keys, v)) {
        return;
    }
    const SizeValues s = lookUpSize(kFeltPenSizes, v[0]);
    const Factors w = lookUpFactors(kFeltHardnessFactors, v[1]);
    // With the defaults, size 3.5 and hardness 0.5, the table radii are 1.95 and 4.45, so the
    // maximum becomes 1.95 + 2.5 * 0.5 = 3.2. At hardness 1 both radii are equal.
    preset.setRadius(s.rmin, s.rmin + (s.rmax - s.rmin) * (1.0f - v[1]));
    preset.setFlow(w.a * s.fmin, w.b * s.fmax);
    preset.setSpacingBias(w.c * s.bias);
}

// Radius and flow from the general table; the strength (and sharpness) are read by key when painting.
void blurRules(BrushPreset& preset, MediaParameterSet& set) {
    const char16_t* const keys[] = {u"size", u"strength"};
    float v[2];
    if (!values(set, keys, v)) {
        return;
    }
    const SizeValues s = lookUpSize(kGeneralSizes, v[0]);
    preset.setRadius(s.rmin, s.rmax);
    preset.setFlow(s.fmin, s.fmax);
}

void sharpenRules(BrushPreset& preset, MediaParameterSet& set) {
    const char16_t* const keys[] = {u"size", u"strength", u"sharpness"};
    float v[3];
    if (!values(set, keys, v)) {
        return;
    }
    const SizeValues s = lookUpSize(kGeneralSizes, v[0]);
    preset.setRadius(s.rmin, s.rmax);
    preset.setFlow(s.fmin, s.fmax);
}

// The wet media: the size is the maximum radius, the opacity the maximum flow, the minima scaled by the
// sub-media ratios.
void wetRules(BrushPreset& preset, const MediaParameterSet& set, int32_t stampBlend, bool blendingFirst) {
    const char16_t* const keys[] = {u"size", u"blending", u"strength"};
    float v[3];
    if (!values(set, keys, v)) {
        return;
    }
    const float s = v[0], b = v[1], st = v[2];
    // The ratio depends on the sub-media type the preset has at this moment. With type 4 and size
    // 24 the minimum radius is 0.2154 * 24 = 5.17; a type with no ratio gets equal minimum and
    // maximum.
    preset.setRadius(subMediaRadiusRatio(preset) * s, s);
    preset.setFlow(subMediaFlowRatio(preset) * b, b);
    preset.setStampBlendType(stampBlend, preset.getStrokeBlendMode());
    // Both branches set the same two values and differ in order alone; the colourless blender is
    // the caller that sets blending first.
    if (blendingFirst) {
        preset.setBlending(b, false);
        preset.setStrength(st, false);
    } else {
        preset.setStrength(st, false);
        preset.setBlending(b, false);
    }
}

void smudgeRules(BrushPreset& preset, MediaParameterSet& set) {
    wetRules(preset, set, BrushPreset::kSmudgeBlend, false);
}

void syntheticPaintRules(BrushPreset& preset, MediaParameterSet& set) {
    wetRules(preset, set, BrushPreset::kAcrylicBlend, false);
}

void colorlessBlenderRules(BrushPreset& preset, MediaParameterSet& set) {
    wetRules(preset, set, BrushPreset::kColorlessMarkerBlend, true);
}

// One opacity value drives both the maximum flow and the blending, and the minimum flow follows
// through the sub-media ratio.
void glowRules(BrushPreset& preset, MediaParameterSet& set) {
    const char16_t* const keys[] = {u"size", u"opacity"};
    float v[2];
    if (!values(set, keys, v)) {
        return;
    }
    preset.setRadius(subMediaRadiusRatio(preset) * v[0], v[0]);
    preset.setFlow(subMediaFlowRatio(preset) * v[1], v[1]);
    preset.setStampBlendType(BrushPreset::kGlowBrushBlend, preset.getStrokeBlendMode());
    preset.setBlending(v[1], false);
}

// Needs all four values. The flow isn't set here, so the preset's own flow has to be right
// already.
void pastelRules(BrushPreset& preset, MediaParameterSet& set) {
    const char16_t* const keys[] = {u"size", u"blending", u"persistence", u"dilution"};
    float v[4];
    if (!values(set, keys, v)) {
        return;
    }
    preset.setRadius(subMediaRadiusRatio(preset) * v[0], v[0]);
    preset.setBlending(v[1], false);
    preset.setPersistence(v[2], false);
    preset.setDilution(v[3], false);
}

void shadingRules(BrushPreset& preset, MediaParameterSet& set) {
    const char16_t* const keys[] = {u"size", u"stroke_blend_opacity"};
    float v[2];
    if (!values(set, keys, v)) {
        return;
    }
    preset.setRadius(v[0], v[0]);
    preset.setSubImageOpacity(v[1]);
}

// The minimum radius is a 48th of the size.
void inkingPenRules(BrushPreset& preset, MediaParameterSet& set) {
    const char16_t* const keys[] = {u"size", u"stroke_blend_opacity"};
    float v[2];
    if (!values(set, keys, v)) {
        return;
    }
    preset.setRadius(v[0] * 0.020833334f, v[0]);
    // shadingRules sends the same key to the sub-image opacity; here it becomes the stroke
    // opacity.
    preset.setStrokeOpacity(v[1], v[1]);
}

// ---------------------------------------------------------------------------------------------------
// The built-in sets.

// A parameter of a set as the table lists it; size and slant start from their templates, the others from
// the fraction defaults.
struct ParameterRow {
    const char16_t* key;
    const char16_t* label;
    float value, minimum, maximum;
    float step = 0.01f;
    int32_t unit = 0;
    int32_t decimals = 0;
    const char16_t* (*formatter)(float) = nullptr;
};

struct SetRow {
    int32_t mediaType;
    const char16_t* name;
    MediaParameterSet::Rules rules;
    ParameterRow parameters[4];
    // How many entries of parameters are filled. It is kept in step with the list by hand and
    // can't exceed four; the entries beyond it have a null key and must not be read.
    int count;
};

constexpr float kSizeStep = 0.1f;

ParameterRow sizeRow(const char16_t* label, float value, float minimum, float maximum,
                     const char16_t* (*formatter)(float) = nullptr) {
    return {u"size", label, value, minimum, maximum, kSizeStep, 2, 1, formatter};
}

ParameterRow slantRow(float value, float minimum, float maximum) {
    return {u"slant", u"Slant", value, minimum, maximum, 1.0f, 1, 0, nullptr};
}

ParameterRow fraction(const char16_t* key, const char16_t* label, float value, float minimum = 0.01f) {
    return {key, label, value, minimum, 1.0f};
}

ParameterRow amount(const char16_t* key, const char16_t* label, float value, float minimum, float maximum) {
    return {key, label, value, minimum, maximum, 0.1f, 2, 1, nullptr};
}

// In the order the sets are built; 9 is a copy of 6 with its own name, rules, size and flow.
std::vector<SetRow> builtInSetRows() {
    // The keys must match the strings the rules look up: for rules that go through values, one
    // mismatch means that nothing is set on the preset.
    return {
        {0, u"Pencil", pencilRules,
         {sizeRow(u"Hardness/Size", 2.1f, 0.1f, 14, pencilGradeText), fraction(u"opacity", u"Opacity", 1)}, 2},
        {1, u"Ballpoint Pen", penRules, {sizeRow(u"Size", 1.3f, 0.1f, 4), fraction(u"opacity", u"Ink Opacity", 0.8f)}, 2},
        {2, u"Paintbrush", brushRules, {sizeRow(u"Size", 24, 2, 255), fraction(u"opacity", u"Paint Opacity", 0.95f)}, 2},
        {3, u"Airbrush", airbrushRules, {sizeRow(u"Size", 50, 5, 255), fraction(u"flow", u"Flow", 0.1f)}, 2},
        {4, u"Marker", markerRules, {sizeRow(u"Size", 16, 0.1f, 80), slantRow(120, 0, 180)}, 2},
        {5, u"Smear", smearRules,
         {sizeRow(u"Size of Smear", 14, 2, 200), fraction(u"smear_amount", u"Amount of Smear", 0.8f)}, 2},
        {21, u"", syntheticPaintRules,
         {sizeRow(u"Size", 36, 2, 255), fraction(u"blending", u"Opacity", 0.6f, 0), fraction(u"strength", u"Paint Load", 0.8f)},
         3},
        {20, u"", smudgeRules,
         {sizeRow(u"Size", 24, 2, 255), fraction(u"blending", u"Opacity", 0.4f, 0), fraction(u"strength", u"Strength", 0.8f)},
         3},
        {22, u"", colorlessBlenderRules,
         {sizeRow(u"Size", 24, 2, 255), fraction(u"blending", u"Blending", 0.4f, 0),
          fraction(u"strength", u"Strength", 0.8f)},
         3},
        {6, u"Hard Eraser", eraserRules, {sizeRow(u"Size", 8, 2, 511), fraction(u"flow", u"Amount Erased", 0.95f)}, 2},
        {9, u"Soft Eraser", softEraserRules, {}, 0},
        {7, u"Chisel Tip Pen", chiselTipRules, {sizeRow(u"Size", 6, 2, 24), slantRow(41, 0, 180)}, 2},
        {8, u"Chisel Tip Pen", feltPenRules, {sizeRow(u"Size", 3.5f, 1, 20), fraction(u"hardness", u"Tip Hardness", 0.5f)}, 2},
        {12, u"Blur", blurRules, {sizeRow(u"Size", 24, 2, 255), amount(u"strength", u"Strength", 20, 0.1f, 32)}, 2},
        {13, u"Sharpen", sharpenRules,
         {sizeRow(u"Size", 24, 2, 255), amount(u"strength", u"Strength", 2.5f, 0.1f, 4),
          amount(u"sharpness", u"Sharpness", 5, 1, 10)},
         3},
        {23, u"", glowRules, {sizeRow(u"Size", 36, 2, 255), fraction(u"opacity", u"Opacity", 0.8f, 0)}, 2},
        {24, u"", pastelRules,
         {sizeRow(u"Size", 36, 0.1f, 511), fraction(u"blending", u"Blending", 0.75f, 0),
          fraction(u"persistence", u"Persistence", 0.6f, 0), fraction(u"dilution", u"Dilution", 0.85f, 0)},
         4},
        {25, u"", shadingRules, {sizeRow(u"Size", 24, 2, 255), fraction(u"stroke_blend_opacity", u"Opacity", 0.95f)}, 2},
        {26, u"", inkingPenRules, {sizeRow(u"Size", 12, 2, 60), fraction(u"stroke_blend_opacity", u"Opacity", 0.9f)}, 2},
    };
}

using SetTable = std::map<int32_t, std::unique_ptr<MediaParameterSet>>;

// Created on the first call, so static initialisers elsewhere can use it whatever their order.
// Filling and clearing happen while setTableMutex is held.
SetTable& setTable() {
    static SetTable table;
    return table;
}

std::mutex& setTableMutex() {
    static std::mutex mutex;
    return mutex;
}

// Runs with the mutex held, so nothing in it may call mediaTypeParameterTable, which would lock
// the same non-recursive mutex again.
void fillSetTable(SetTable& table) {
    for (const SetRow& row : builtInSetRows()) {
        auto set = std::make_unique<MediaParameterSet>();
        // The hard eraser must already be in the table, or at throws std::out_of_range; the row
        // order sees to that. The copy comes with a rebuilt index, which is why find works below
        // before rebuildIndex is called here.
        if (row.mediaType == BrushPreset::kSoftEraser) {
            *set = *table.at(BrushPreset::kEraser);
            // These look-ups aren't tested for null, so the hard eraser row must keep its size and
            // flow parameters. The minimum of 5 matches the first key of kSoftEraserSizes.
            set->find(u"size")->value = 25;
            set->find(u"size")->minimum = 5;
            set->find(u"size")->maximum = 511;
            set->find(u"flow")->value = 0.35f;
        }
        // Has to come after the copy, which would otherwise bring back the hard eraser's type,
        // name and rules.
        set->mediaType = row.mediaType;
        set->name = row.name;
        set->rules = row.rules;
        // The soft eraser row has a count of 0, so it keeps the copied parameters and adds none.
        for (int i = 0; i < row.count; ++i) {
            const ParameterRow& p = row.parameters[i];
            set->add({p.key, p.label, p.value, p.minimum, p.maximum, p.step, p.unit, p.decimals, p.formatter});
        }
        set->rebuildIndex();
        table[row.mediaType] = std::move(set);
    }
}

struct RatioEntry {
    int32_t subMediaType;
    float ratio;
};

// Minimum as a fraction of the maximum, by sub-media type. The radius and flow tables don't list
// the same types: 28 has a radius ratio but no flow ratio, so ratioOf returns 1 and its minimum
// flow equals its maximum.
constexpr RatioEntry kRadiusRatios[] = {
    {3, 0.6312057f},   {4, 0.21542555f}, {6, 0.31914896f}, {8, 0.6427221f},     {12, 0.50574714f}, {15, 0.753f},
    {26, 0.21474358f}, {28, 0.00078125f}, {30, 0.012908482f}, {31, 0.25f},      {32, 0.2072072f},  {33, 0.7419355f},
};
constexpr RatioEntry kFlowRatios[] = {
    {3, 0.25609756f},  {4, 0.375f},       {6, 0.08f},       {8, 0.59375f},     {10, 0.60784316f},
    {13, 0.37837836f}, {15, 0.56f},       {16, 0.16f},      {25, 0.25609756f}, {26, 0.375f},
    {30, 0.01294469f}, {31, 0.057142857f}, {32, 0.8974359f}, {33, 0.38297874f},
};

template <std::size_t N>
float ratioOf(const RatioEntry (&table)[N], int32_t subMediaType) {
    for (const RatioEntry& entry : table) {
        if (entry.subMediaType == subMediaType) {
            return entry.ratio;
        }
    }
    return 1.0f;
}

}  // namespace

// Fills the table on first use, and again after clearMediaTypeParameterTable has emptied it. The
// emptiness test happens under the lock, so two threads can't both fill it.
void mediaTypeParameterTable() {
    std::lock_guard<std::mutex> lock(setTableMutex());
    if (setTable().empty()) {
        fillSetTable(setTable());
    }
}

// Triggers the fill itself, so callers needn't do so first. The table keeps ownership: the pointer
// is good until clearMediaTypeParameterTable runs. An unknown type gives nullptr.
const MediaParameterSet* mediaTypeParameterSet(int32_t mediaType) {
    mediaTypeParameterTable();
    const SetTable& table = setTable();
    const auto it = table.find(mediaType);
    return it != table.end() ? it->second.get() : nullptr;
}

// Destroys the sets, so pointers from mediaTypeParameterSet must not be used after this. The next
// look-up builds fresh sets with the default values.
void clearMediaTypeParameterTable() {
    std::lock_guard<std::mutex> lock(setTableMutex());
    setTable().clear();
}

float subMediaRadiusRatio(const BrushPreset& preset) {
    return ratioOf(kRadiusRatios, preset.getSubMediaType());
}

float subMediaFlowRatio(const BrushPreset& preset) {
    return ratioOf(kFlowRatios, preset.getSubMediaType());
}

const char16_t* pencilGradeText(float size) {
    // Each grade reaches to the midpoint between two keys of the pencil size table; 12 and 12.51 share
    // "12B".
    struct Grade {
        float below;
        const char16_t* text;
    };
    static constexpr Grade kGrades[] = {
        {(0.1f + 1.2f) / 2, u"4H"}, {(1.2f + 1.8f) / 2, u"2H"}, {(1.8f + 2.3f) / 2, u"HB"},
        {(2.3f + 4.0f) / 2, u"2B"}, {(4.0f + 6.0f) / 2, u"4B"}, {(6.0f + 8.0f) / 2, u"6B"},
        {(8.0f + 10.0f) / 2, u"8B"}, {(10.0f + 12.0f) / 2, u"10B"}, {(12.51f + 14.0f) / 2, u"12B"},
    };
    // The first threshold above the size wins, so the list must ascend. The pencil's default size
    // 2.1 is past 2.05 and below 3.15, which gives "2B"; exactly 5 is no longer below 5 and gives
    // "6B".
    for (const Grade& grade : kGrades) {
        if (size < grade.below) {
            return grade.text;
        }
    }
    // Reached by sizes from about 13.255 up, and by NaN, which fails each comparison above.
    return u"14B";
}
