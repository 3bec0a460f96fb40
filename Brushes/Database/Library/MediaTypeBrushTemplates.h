#pragma once
// The fixed starting points of a new brush of a chosen media type, and the names under which the brush
// library reaches the key-point curve look-ups and pencil grades of the media-type parameter table
// (Brushes/Presets/MediaParameterSet.h holds the records and the tables themselves).

#include <cstdint>

#include "Base/ReferenceCount.h"

class BrushPreset;

// The holder receives a new brush for media types 2, 4, 5, 9, 20, 21, 22, 23 and 24 and is left empty
// for every other type. With customBrush a brush without texture shows its texture icon; without it
// the medium's rules run on the new brush.
om::RefPtr<BrushPreset>& createMediaTypeBrush(om::RefPtr<BrushPreset>& holder, std::uint32_t mediaType, bool customBrush);

// Key-point curves: points sorted by x, each x followed by three or seven values. Below the first key
// the first point, at or above the last key the last point, in between x and the values interpolated
// linearly between the two bracketing points.
const float* interpolateKeyPoints3(float out[4], float x, const float (*points)[4], int count);
const float* interpolateKeyPoints7(float out[8], float x, const float (*points)[8], int count);

// The pencil grade ("4H" .. "14B") of a grade value.
const char16_t* pencilGradeName(float x);
// The value halfway between pencil key i - 1 and key i (i from 1 to 10); 0 outside that range.
float pencilGradeThreshold(int i);
