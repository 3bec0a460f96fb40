// The accessors of a brush preset with their clamps, the rules that tie the stamp blend, the texture and
// the media type together, the media parameters and the five named brush parameters.

#include <algorithm>
#include <cmath>

#include "Base/Data.h"
#include "BrushRendering/StampRenderer.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Brushes/Presets/MediaParameterSet.h"

using omString::IString;

namespace {

// Applies the lower bound first and the upper one last, so hi is the result if lo exceeds hi.
float brushPresetParametersClampTo(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}

// The blend styles the brush editor offers: stamp blend type and stroke blend mode.
struct BlendStyle {
    int32_t stampBlendType;
    int32_t strokeBlendMode;
};

// The row position is the style index that getStyleIndex returns and setStyleIndex takes, so
// moving a row changes what an index means. Row 0 has to stay {0, 0}: getStyleIndex answers 0 for
// pairs not listed, and setStyleIndex falls back to that pair.
constexpr BlendStyle kStampBlendStyles[BrushPreset::kStyleCount] = {
    {0, 0}, {1, 0}, {2, 0}, {9, 0}, {8, 0}, {3, 0}, {4, 0}, {6, 0},  {0, 6},  {0, 1},  {0, 13}, {0, 14},
    {0, 5}, {0, 3}, {0, 21}, {0, 2}, {0, 4}, {0, 16}, {0, 15}, {0, 9}, {0, 10}, {0, 8}, {0, 11},
};

// The five named parameters: where the stamp blend uses them, their defaults by stamp blend type and the
// fallback when nothing is found.
struct NamedDefault {
    int32_t stampBlendType;
    float value;
};

// A blend type absent from a table has no default there. Type 4 gives strength 0.8 but has no
// blending row, so with nothing stored getBlending returns false and 0.
constexpr NamedDefault kStrengthDefaults[] = {{2, 0.29f}, {3, 0.9f}, {4, 0.8f}};
constexpr NamedDefault kBlendingDefaults[] = {{2, 0.8f}, {3, 0.83f}, {6, 0.32f}};
constexpr NamedDefault kWetnessDefaults[] = {{1, 1.0f}};
constexpr NamedDefault kPersistenceDefaults[] = {{6, 0.54f}};
constexpr NamedDefault kDilutionDefaults[] = {{6, 0.1f}};

// Taking the table by reference lets N follow its length, so rows can be added without a count.
// The pointer refers to a constant table and stays valid; null means no default for this type.
template <std::size_t N>
const NamedDefault* defaultFor(const NamedDefault (&table)[N], int32_t stampBlendType) {
    for (const NamedDefault& entry : table) {
        if (entry.stampBlendType == stampBlendType) {
            return &entry;
        }
    }
    return nullptr;
}

bool inList(int32_t v, std::initializer_list<int32_t> list) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Plain values and pairs.

void BrushPreset::setAngle(float angle) {
    m_fields.angle = brushPresetParametersClampTo(angle, kAngleLimits.minimum, kAngleLimits.maximum);
}

void BrushPreset::setSquish(float v) {
    // The lower limit keeps the squish above zero: 0 is stored as 0.01.
    m_fields.squish = brushPresetParametersClampTo(v, 0.01f, 1.0f);
}

void BrushPreset::setSubImageOpacity(float v) {
    m_fields.subImageOpacity = brushPresetParametersClampTo(v, kFlowLimits.minimum, kFlowLimits.maximum);
}

void BrushPreset::setTiltFactor(float v) {
    // No upper limit here; effectiveTiltFactor lowers the factor when the stamp would become too
    // large.
    m_fields.tiltFactor = std::max(v, 1.0f);
}

// The minimum is clamped on reading because takeFromPaint stores it unclamped and the range can
// change after it was set. The maximum is returned as stored.
BrushPreset::Range BrushPreset::getRadius() const {
    const Fields& f = m_fields;
    return {brushPresetParametersClampTo(f.minimumRadius, f.minimumRadiusRange, f.maximumRadiusRange),
            f.maximumRadius};
}

// Each end is clamped on its own and the two are not compared, so a minimum above the maximum is
// kept as given.
void BrushPreset::setRadius(float minimum, float maximum) {
    Fields& f = m_fields;
    f.minimumRadius = brushPresetParametersClampTo(minimum, f.minimumRadiusRange, f.maximumRadiusRange);
    f.maximumRadius = brushPresetParametersClampTo(maximum, f.minimumRadiusRange, f.maximumRadiusRange);
}

BrushPreset::Range BrushPreset::getFlow() const {
    const Fields& f = m_fields;
    return {brushPresetParametersClampTo(f.minimumFlow, f.minimumFlowRange, f.maximumFlowRange),
            f.maximumFlow};
}

void BrushPreset::setFlow(float minimum, float maximum) {
    Fields& f = m_fields;
    f.minimumFlow = brushPresetParametersClampTo(minimum, f.minimumFlowRange, f.maximumFlowRange);
    f.maximumFlow = brushPresetParametersClampTo(maximum, f.minimumFlowRange, f.maximumFlowRange);
}

// Uses the flow range, as setStrokeOpacity does; there is no separate range for stroke opacity.
BrushPreset::Range BrushPreset::getStrokeOpacity() const {
    const Fields& f = m_fields;
    return {brushPresetParametersClampTo(f.minimumStrokeOpacity, f.minimumFlowRange, f.maximumFlowRange),
            f.maximumStrokeOpacity};
}

void BrushPreset::setStrokeOpacity(float minimum, float maximum) {
    Fields& f = m_fields;
    f.minimumStrokeOpacity = brushPresetParametersClampTo(minimum, f.minimumFlowRange, f.maximumFlowRange);
    f.maximumStrokeOpacity = brushPresetParametersClampTo(maximum, f.minimumFlowRange, f.maximumFlowRange);
}

// Limits the range itself and leaves the stored radii alone. Set the range before calling
// setRadius, which clamps to the range in force at that moment.
void BrushPreset::setRadiusRange(float minimum, float maximum) {
    m_fields.minimumRadiusRange =
        brushPresetParametersClampTo(minimum, kRadiusLimits.minimum, kRadiusLimits.maximum);
    m_fields.maximumRadiusRange =
        brushPresetParametersClampTo(maximum, kRadiusLimits.minimum, kRadiusLimits.maximum);
}

// This range also bounds the stroke opacity pair, so changing it affects both.
void BrushPreset::setFlowRange(float minimum, float maximum) {
    m_fields.minimumFlowRange =
        brushPresetParametersClampTo(minimum, kFlowLimits.minimum, kFlowLimits.maximum);
    m_fields.maximumFlowRange =
        brushPresetParametersClampTo(maximum, kFlowLimits.minimum, kFlowLimits.maximum);
}

void BrushPreset::setPaperTextureDepth(float minimum, float maximum) {
    m_fields.minimumPaperTextureDepth = brushPresetParametersClampTo(
        minimum, kPaperTextureDepthLimits.minimum, kPaperTextureDepthLimits.maximum);
    m_fields.maximumPaperTextureDepth = brushPresetParametersClampTo(
        maximum, kPaperTextureDepthLimits.minimum, kPaperTextureDepthLimits.maximum);
}

namespace {

// x (clamped) becomes the maximum, the minimum keeps its ratio to the maximum; a maximum of 0 keeps no
// ratio, so the minimum follows x.
float scalePair(float& minimum, float& maximum, float x, float lo, float hi) {
    // Has to be worked out before maximum is overwritten. With a minimum of 2, a maximum of 10 and
    // x = 5 the product is 5 * 2 / 10 = 1, so the pair becomes 1 and 5.
    const float product = maximum != 0.0f ? x * minimum / maximum : x;
    maximum = brushPresetParametersClampTo(x, lo, hi);
    minimum = brushPresetParametersClampTo(product, lo, hi);
    // The caller gets the scaled minimum before clamping, which can differ from the value just
    // stored.
    return product;
}

}  // namespace

// Passes the fields by reference, so the stored pair changes in place; the return value is the
// unclamped new minimum.
float BrushPreset::scaleRadius(float x) {
    Fields& f = m_fields;
    return scalePair(f.minimumRadius, f.maximumRadius, x, f.minimumRadiusRange, f.maximumRadiusRange);
}

float BrushPreset::scaleFlow(float x) {
    Fields& f = m_fields;
    return scalePair(f.minimumFlow, f.maximumFlow, x, f.minimumFlowRange, f.maximumFlowRange);
}

float BrushPreset::scaleStrokeOpacity(float x) {
    Fields& f = m_fields;
    return scalePair(f.minimumStrokeOpacity, f.maximumStrokeOpacity, x, f.minimumFlowRange, f.maximumFlowRange);
}

// ---------------------------------------------------------------------------------------------------
// Stamp blend, texture and media type.

void BrushPreset::setStampBlendType(int32_t type, int32_t mode) {
    // The type is stored first because allowsTextureType2 below reads it from the fields.
    // Switching to type 3 with mode 6 and texture type 2 stores 3, 0 and texture type 1.
    Fields& f = m_fields;
    f.stampBlendType = type;
    // The material blends paint with their own mixing; the stroke blends normally.
    f.strokeBlendMode = inList(type, {1, 2, 3, 4, 6, 8}) ? 0 : mode;
    if (!allowsTextureType2() && f.textureType == 2) {
        f.textureType = 1;
    }
}

void BrushPreset::setStampBlendChecked(int32_t type, int32_t mode) {
    // Each argument falls back to 0 by itself: type 12 with mode 6 becomes type 0 with mode 6.
    setStampBlendType(type >= 0 && type <= 9 ? type : 0, mode >= 0 && mode <= 31 ? mode : 0);
}

bool BrushPreset::allowsTextureType2() const {
    // This list, the one in setStampBlendType and the one in isPlainStampBlend differ in types 1,
    // 8 and 9, so one cannot stand in for another.
    return !inList(m_fields.stampBlendType, {2, 3, 4, 6, 8, 9});
}

bool BrushPreset::isPlainStampBlend() const {
    return !inList(m_fields.stampBlendType, {1, 2, 3, 4, 6, 9});
}

// Both values must match a row. The answer 0 therefore means either the plain pair {0, 0} or a
// pair the table does not have, such as type 9 with mode 6.
int BrushPreset::getStyleIndex() const {
    for (int i = 0; i < kStyleCount; ++i) {
        if (kStampBlendStyles[i].stampBlendType == m_fields.stampBlendType &&
            kStampBlendStyles[i].strokeBlendMode == m_fields.strokeBlendMode) {
            return i;
        }
    }
    return 0;
}

void BrushPreset::setStyleIndex(int i) {
    // Clearing first gives an index out of range a defined result, the pair {0, 0}. The stored
    // parameters are left untouched in that case, and the texture type needs no change because
    // stamp blend type 0 allows type 2.
    m_fields.stampBlendType = 0;
    m_fields.strokeBlendMode = 0;
    if (i < 0 || i >= kStyleCount) {
        return;
    }
    setStampBlendType(kStampBlendStyles[i].stampBlendType, kStampBlendStyles[i].strokeBlendMode);
    // Each parameter the new blend uses gets its default unless a value is stored; the others go.
    struct Named {
        bool (BrushPreset::*uses)() const;
        // Default arguments do not apply through a member pointer, so the calls below pass both
        // arguments.
        bool (BrushPreset::*get)(float&, bool*);
        void (BrushPreset::*set)(float, bool);
    };
    // One row per named parameter. The three pointers of a row must belong to the same parameter,
    // or one parameter's default would be written to another.
    static constexpr Named kNamed[] = {
        {&BrushPreset::usesStrength, &BrushPreset::getStrength, &BrushPreset::setStrength},
        {&BrushPreset::usesBlending, &BrushPreset::getBlending, &BrushPreset::setBlending},
        {&BrushPreset::usesWetness, &BrushPreset::getWetness, &BrushPreset::setWetness},
        {&BrushPreset::usesPersistence, &BrushPreset::getPersistence, &BrushPreset::setPersistence},
        {&BrushPreset::usesDilution, &BrushPreset::getDilution, &BrushPreset::setDilution},
    };
    // Runs after the blend is stored, since the uses and get functions consult it. For style 2,
    // stamp blend type 2, an unset strength comes back as 0.29 with defaulted true and is handed
    // to setStrength.
    for (const Named& named : kNamed) {
        if ((this->*named.uses)()) {
            float value = 0.0f;
            bool defaulted = false;
            (this->*named.get)(value, &defaulted);
            // A value found in the media parameters or the stored map leaves the flag false and is
            // not written again. The same goes for the plain fallback: a blur preset with stamp
            // blend type 0 and no strength gets nothing stored.
            if (defaulted) {
                (this->*named.set)(value, false);
            }
        } else {
            (this->*named.set)(0.0f, true);
        }
    }
}

// The type is stored before the switch, so setUseTexture sees a type other than 0 and keeps it.
// Type 0 turns the texture off.
void BrushPreset::setTextureType(int32_t type) {
    m_fields.textureType = type;
    setUseTexture(type != 0);
}

void BrushPreset::setTextureTypeChecked(int32_t type) {
    setTextureType(type >= 0 && type <= 2 ? type : 0);
}

// Turning the texture off keeps its type and name, so turning it on again brings them back; the
// defaults fill in only what is missing.
void BrushPreset::setUseTexture(bool on) {
    Fields& f = m_fields;
    f.useTexture = on;
    if (on) {
        if (f.textureType == 0) {
            f.textureType = 1;
        }
        if (f.texture.length() == 0) {
            f.texture = u"Brush 7";
        }
    }
}

// Fills in the default name on reading too, for a preset whose useTexture flag was set without
// going through setUseTexture. The reference is to the field itself and shows later changes.
const IString& BrushPreset::textureName() {
    if (m_fields.texture.length() == 0 && m_fields.useTexture) {
        m_fields.texture = u"Brush 7";
    }
    return m_fields.texture;
}

void BrushPreset::setTextureName(const IString& name) {
    m_fields.texture = name;
    // The legacy image slot belongs to the previous name, so it is emptied with every rename.
    m_legacyTexture = ImageSlot{};
}

// The name goes first: if it is empty and the type is not 0, setTextureType then fills in the
// default name.
void BrushPreset::setTexture(const IString& name, int32_t type) {
    setTextureName(name);
    setTextureType(type);
}

void BrushPreset::setUsePaperTexture(bool on) {
    m_fields.usePaperTexture = on;
    if (on && m_fields.paperTexture.length() == 0) {
        m_fields.paperTexture = u"Designer 1";
    }
}

// Like textureName, this may write the field, which is why it is not const.
const IString& BrushPreset::paperTextureName() {
    if (m_fields.usePaperTexture && m_fields.paperTexture.length() == 0) {
        m_fields.paperTexture = u"Designer 1";
    }
    return m_fields.paperTexture;
}

void BrushPreset::setMediaType(int32_t type) {
    // Setting the same type again must not discard media parameter values the user has changed.
    if (type == m_fields.mediaType) {
        return;
    }
    // The old copy has to go, because mediaParameterSet builds one only when none exists and would
    // otherwise keep returning the previous type's parameters.
    m_mediaParameters.reset();
    m_fields.mediaType = type;
    if (type == kBlur || type == kSmear || type == kSharpen) {
        m_fields.customizable = false;
    }
    // Called for its effect: it builds the new type's set now, or nothing when the preset uses
    // custom parameters.
    mediaParameterSet();
}

void BrushPreset::setCustomizable(bool on) {
    m_fields.customizable = on;
    // A customizable preset has no media parameters, so its copy is dropped. Turning the flag off
    // later starts from the media type's own values again, not from the edited ones.
    if (on) {
        m_mediaParameters.reset();
    }
}

void BrushPreset::setProfile(int32_t profile) {
    float hardness = 0.28f;  // profiles 0 and 1, and every unknown one
    switch (profile) {
        case 2:
        case 3:
            hardness = 0.75f;
            break;
        case 4:
            hardness = 0.88f;
            break;
        case 8:
            hardness = 1.0f;
            break;
        case 5:
        case 6:
        case 7:
        case 255:
            hardness = 0.0f;
            break;
        default:
            break;
    }
    m_fields.hardness = hardness;
}

// The bounds are the values setProfile stores, so 0, 2, 4 and 8 come back unchanged. Others fall
// into a group: 3 is stored as 0.75 and read as 2, and 5 is stored as 0 and read as 0.
int32_t BrushPreset::getProfile() const {
    const float h = m_fields.hardness;
    return h <= 0.28f ? 0 : h <= 0.75f ? 2 : h <= 0.88f ? 4 : 8;
}

float BrushPreset::effectiveTiltFactor() const {
    const Fields& f = m_fields;
    // The jitter has no limit of its own; the reach is bounded before it becomes an integer.
    const float reach = (f.radiusJitter / 20.0f + 1.0f) * std::max(f.minimumRadius, f.maximumRadius);
    // A reach that is not a number fails both comparisons and takes the upper bound, so the
    // conversion to an integer below stays defined.
    const float bounded = reach >= 0.0f ? std::min(reach, 1.0e6f) : reach < 0.0f ? 0.0f : 1.0e6f;
    // The whole-number diameter with a margin of 2. A radius of 100 with a radius jitter of 20
    // gives a reach of 200 and d = 402.
    const float d = static_cast<float>(2 * static_cast<int32_t>(std::ceil(bounded)) + 2);
    const float factor = npc::StampRenderer::hardnessRadiusFactor(f.hardness, !f.useHardnessEdge);
    // With d = 402, a hardness factor of 1 and a tilt factor of 4 the product is about 2274, above
    // 2000, so the result is 2000 / 402 / 1.414, about 3.52. The stored factor is not changed.
    if (d * factor * f.tiltFactor * 1.414f > 2000.0f) {
        return 2000.0f / d / factor / 1.414f;
    }
    return f.tiltFactor;
}

// ---------------------------------------------------------------------------------------------------
// Media parameters.

bool BrushPreset::usesCustomParameters() const {
    const Fields& f = m_fields;
    // A media type outside this list counts as custom even when customizable is false.
    return f.customizable || !inList(f.mediaType, {0, 3, 4, 5, 6, 9, 12, 13, 26});
}

// Builds the preset's copy on first use, so edits do not reach the shared set of the media type.
// Null means custom parameters or a type without a set. The pointer is borrowed and ends with
// setMediaType to another type or setCustomizable(true).
MediaParameterSet* BrushPreset::mediaParameterSet() {
    if (usesCustomParameters()) {
        return nullptr;
    }
    if (!m_mediaParameters) {
        if (const MediaParameterSet* set = mediaTypeParameterSet(m_fields.mediaType)) {
            m_mediaParameters = std::make_unique<MediaParameterSet>(*set);
        }
    }
    return m_mediaParameters.get();
}

int BrushPreset::mediaParameterCount() {
    const MediaParameterSet* set = mediaParameterSet();
    return set != nullptr ? set->count() : 0;
}

MediaParameter* BrushPreset::mediaParameterAt(int i) {
    const MediaParameterSet* set = mediaParameterSet();
    return set != nullptr ? set->at(i) : nullptr;
}

BrushPreset::Range BrushPreset::mediaParameterRange(int i) {
    const MediaParameter* parameter = mediaParameterAt(i);
    // An empty range of 0 to 0 stands for a missing parameter.
    return parameter != nullptr ? Range{parameter->minimum, parameter->maximum} : Range{0.0f, 0.0f};
}

float BrushPreset::mediaParameterValueAt(int i) {
    const MediaParameter* parameter = mediaParameterAt(i);
    return parameter != nullptr ? parameter->value : 0.0f;
}

// Clamps to the parameter's own limits, unlike setMediaParameter, which stores x as it comes.
void BrushPreset::setMediaParameterAt(int i, float x) {
    if (MediaParameter* parameter = mediaParameterAt(i)) {
        parameter->value = brushPresetParametersClampTo(x, parameter->minimum, parameter->maximum);
    }
}

// Leaves out untouched when the key is not found; namedOrDefault relies on the return value to go
// on to the next source.
bool BrushPreset::mediaParameterValue(const IString& key, float& out) {
    const MediaParameterSet* set = mediaParameterSet();
    const MediaParameter* parameter = set != nullptr ? set->find(key) : nullptr;
    if (parameter == nullptr) {
        return false;
    }
    out = parameter->value;
    return true;
}

// Does nothing when there is no set or no such key, so the named setters can call it for any
// preset.
void BrushPreset::setMediaParameter(const IString& key, float x) {
    const MediaParameterSet* set = mediaParameterSet();
    if (MediaParameter* parameter = set != nullptr ? set->find(key) : nullptr) {
        parameter->value = x;
    }
}

void BrushPreset::applyMediaTypeRules() {
    if (!usesCustomParameters()) {
        invokeMediaTypeRules(*this);
    }
}

void BrushPreset::invokeMediaTypeRules(BrushPreset& preset) {
    // The set is passed to the rules together with the preset, and a type without rules is simply
    // skipped.
    MediaParameterSet* set = preset.mediaParameterSet();
    if (set != nullptr && set->rules != nullptr) {
        set->rules(preset, *set);
    }
}

// ---------------------------------------------------------------------------------------------------
// Named parameters.

bool BrushPreset::namedParameterValue(const IString& name, float& out) const {
    const auto it = m_fields.parameters.find(name);
    if (it == m_fields.parameters.end()) {
        return false;
    }
    out = it->second;
    return true;
}

// With remove the value x is ignored, and removing a name that is not stored has no effect.
void BrushPreset::setNamedParameter(const IString& name, float x, bool remove) {
    if (remove) {
        m_fields.parameters.erase(name);
    } else {
        m_fields.parameters[name] = x;
    }
}

namespace {

template <std::size_t N>
bool namedOrDefault(BrushPreset& preset, const char16_t* name, const NamedDefault (&defaults)[N], float fallback,
                    float& out, bool* defaulted) {
    // The media parameter comes first and hides a stored value of the same name. The stored map is
    // searched only when the preset has no such media parameter.
    if (preset.mediaParameterValue(name, out) || preset.namedParameterValue(name, out)) {
        return true;
    }
    if (const NamedDefault* entry = defaultFor(defaults, preset.getStampBlendType())) {
        out = entry->value;
        // The flag is only ever set to true, so the caller has to start it at false.
        if (defaulted != nullptr) {
            *defaulted = true;
        }
        return true;
    }
    out = fallback;
    // False tells the caller that out holds only the fallback, so applyToPaint can keep its own
    // wetness.
    return false;
}

}  // namespace

bool BrushPreset::getStrength(float& out, bool* defaulted) {
    return namedOrDefault(*this, u"strength", kStrengthDefaults, 0.01f, out, defaulted);
}

bool BrushPreset::getBlending(float& out, bool* defaulted) {
    return namedOrDefault(*this, u"blending", kBlendingDefaults, 0.0f, out, defaulted);
}

bool BrushPreset::getWetness(float& out, bool* defaulted) {
    return namedOrDefault(*this, u"wetness", kWetnessDefaults, 0.01f, out, defaulted);
}

bool BrushPreset::getPersistence(float& out, bool* defaulted) {
    return namedOrDefault(*this, u"persistence", kPersistenceDefaults, 0.0f, out, defaulted);
}

bool BrushPreset::getDilution(float& out, bool* defaulted) {
    return namedOrDefault(*this, u"dilution", kDilutionDefaults, 0.0f, out, defaulted);
}

bool BrushPreset::usesStrength() const {
    // Blur uses strength whatever its stamp blend type is.
    return inList(m_fields.stampBlendType, {2, 3, 4}) || m_fields.mediaType == kBlur;
}

// Removing works for any blend and touches only the stored map. A new value is dropped without
// notice when the blend and media type do not use strength.
void BrushPreset::setStrength(float x, bool remove) {
    if (remove) {
        setNamedParameter(u"strength", 0.0f, true);
    } else if (usesStrength()) {
        x = brushPresetParametersClampTo(x, kStrengthLimits.minimum, kStrengthLimits.maximum);
        // Both places get the same clamped value: getStrength reads the media parameter first, so
        // writing only the map would leave the old value showing.
        setMediaParameter(u"strength", x);
        setNamedParameter(u"strength", x, false);
    }
}

void BrushPreset::setBlending(float x, bool remove) {
    if (remove) {
        setNamedParameter(u"blending", 0.0f, true);
    } else if (usesBlending()) {
        setMediaParameter(u"blending", x);
        setNamedParameter(u"blending", x, false);
    }
}

void BrushPreset::setWetness(float x, bool remove) {
    if (remove) {
        setNamedParameter(u"wetness", 0.0f, true);
    } else if (usesWetness()) {
        // Never stores 0: a wetness of 0 becomes 0.01, which is also the getter's fallback.
        x = brushPresetParametersClampTo(x, 0.01f, 1.0f);
        setNamedParameter(u"wetness", x, false);
        setMediaParameter(u"wetness", x);
    }
}

void BrushPreset::setPersistence(float x, bool remove) {
    if (remove) {
        setNamedParameter(u"persistence", 0.0f, true);
    } else if (usesPersistence()) {
        // Clamped before both writes, so the media parameter and the stored map agree.
        x = brushPresetParametersClampTo(x, 0.0f, 1.0f);
        setMediaParameter(u"persistence", x);
        setNamedParameter(u"persistence", x, false);
    }
}

void BrushPreset::setDilution(float x, bool remove) {
    if (remove) {
        setNamedParameter(u"dilution", 0.0f, true);
    } else if (usesDilution()) {
        setNamedParameter(u"dilution", x, false);
    }
}
