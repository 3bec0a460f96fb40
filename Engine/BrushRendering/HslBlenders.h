#pragma once
// The non-separable layer blend modes, which take hue, saturation and luminosity from different sides:
// Color (8) keeps the destination's luminosity, Hue (9) takes the source hue, Saturation (10) the source
// saturation, Luminosity (11) the source luminosity. A base colour (one side scaled by the other side's
// alpha, so both are in the same premultiplied units) is split into its luminosity and its deviation;
// the deviation is scaled by one factor, chosen so that no channel leaves 0..source alpha × destination
// alpha, and added to the target luminosity. Hue is therefore kept exactly; saturation gives way where
// the range would clip. The result is composited with the premultiplied union terms.

#include "BrushRendering/LayerModes.h"

namespace npc {

QS_LAYER_MODE_CLASS(ColorBlender)       // 8
QS_LAYER_MODE_CLASS(HueBlender)         // 9
QS_LAYER_MODE_CLASS(SaturationBlender)  // 10
QS_LAYER_MODE_CLASS(LuminosityBlender)  // 11

}  // namespace npc
