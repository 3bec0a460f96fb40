#pragma once
// The media parameters of a brush's media type: for most media the user sets two to four values (size,
// opacity, flow, slant, ...) and the medium's rules derive the raw stamp parameters from them, mostly
// through a size table. One static set per media type; every preset keeps its own deep copy whose values
// are the preset's current ones.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Base/String.h"

class BrushPreset;

struct MediaParameter {
    omString::IString key;    // the name the value is stored and looked up under
    omString::IString label;  // English label, the key of its localized text
    float value = 0.0f;       // the default in the static set, the preset's value in its copy
    float minimum = 0.0f;
    float maximum = 0.0f;
    float step = 0.0f;
    int32_t unit = 0;  // 0 a fraction shown as a percentage, 1 an angle, 2 a plain number
    int32_t decimals = 0;
    // Unit 2 only: a text shown before the number, separated by "/".
    const char16_t* (*formatter)(float value) = nullptr;
};

class MediaParameterSet {
public:
    using Rules = void (*)(BrushPreset& preset, MediaParameterSet& set);
    static constexpr int32_t kCustomMediaType = 0x7fffffff;

    MediaParameterSet() = default;
    // Deep copies: media type, name and rules, every parameter duplicated, the index rebuilt.
    MediaParameterSet(const MediaParameterSet& other);
    MediaParameterSet& operator=(const MediaParameterSet& other);
    ~MediaParameterSet();

    // Appends a copy of the parameter (the index is rebuilt by rebuildIndex).
    MediaParameter& add(const MediaParameter& parameter);
    // The index from the list; a later parameter with the same key replaces an earlier one.
    void rebuildIndex();

    int count() const { return static_cast<int>(parameters.size()); }
    // The i-th parameter in display order; null out of range.
    MediaParameter* at(int i) const;
    // The parameter with exactly this key; null when there is none.
    MediaParameter* find(const omString::IString& key) const;

    omString::IString name;
    int32_t mediaType = kCustomMediaType;
    std::vector<std::unique_ptr<MediaParameter>> parameters;
    std::map<omString::IString, MediaParameter*> index;
    Rules rules = nullptr;
};

// The static set of exactly this media type (the table is filled first when empty), or null. Shared and
// read-only: presets copy it.
const MediaParameterSet* mediaTypeParameterSet(int32_t mediaType);
// Fills the table when it holds no set.
void mediaTypeParameterTable();
// Destroys every set (application shutdown); a later request fills the table again.
void clearMediaTypeParameterTable();

// Ratios of the minimum to the maximum radius and flow chosen by the preset's sub-media type; 1 for a type
// without an entry.
float subMediaRadiusRatio(const BrushPreset& preset);
float subMediaFlowRatio(const BrushPreset& preset);

// Keyframe look-up in a table of n rows (n at least 1) of eight or four floats whose first column holds
// ascending keys: at or below the first key the first row, at or above the last key the last row,
// otherwise column 0 is x and the others are interpolated linearly between the rows that bracket x.
const float* interpolateRow8(float out[8], float x, const float (*table)[8], int n);
const float* interpolateRow4(float out[4], float x, const float (*table)[4], int n);

// The pencil grade shown before a pencil size ("4H" .. "14B").
const char16_t* pencilGradeText(float size);
