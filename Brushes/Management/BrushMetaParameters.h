#pragma once
// Named media-type parameter values of older and exchanged brush files applied to a brush.

#include <map>

#include "Base/String.h"

class BrushPreset;

// Writes each value, in the map's key order, into the brush's media-type parameters under its name;
// "smudge_strength", "smudge_blending" and "smudge_coloring" go in as "strength", "blending" and
// "coloring". A name the brush's parameter set lacks, a brush with custom parameters and a null brush
// take nothing.
void applyMetaParameters(const std::map<omString::IString, float>& values, BrushPreset* brush);
