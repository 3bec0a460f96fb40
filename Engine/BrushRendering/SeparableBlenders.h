#pragma once
// The separable layer blend modes: each colour channel of the source combines with the same channel of
// the destination alone. All are premultiplied compositing operators: the result alpha is the union of
// both alphas, and each colour channel is the mode's mix where both sides are present plus each side's
// colour where the other is absent. They composite layers and serve as brush modes.
//
// Each class stores its number and installs a plain unmasked and masked row kernel (Multiply also an
// 8-bit one) and, when vector kernels are allowed and SSE2 is present, their SSE2 forms.

#include "BrushRendering/LayerModes.h"

namespace npc {

QS_LAYER_MODE_CLASS(MultiplyBlender)     // 1
QS_LAYER_MODE_CLASS(AddBlender)          // 2
QS_LAYER_MODE_CLASS(ScreenBlender)       // 3
QS_LAYER_MODE_CLASS(OverlayBlender)      // 4
QS_LAYER_MODE_CLASS(LightenBlender)      // 5
QS_LAYER_MODE_CLASS(DarkenBlender)       // 6
QS_LAYER_MODE_CLASS(ColorBurnBlender)    // 13
QS_LAYER_MODE_CLASS(LinearBurnBlender)   // 14
QS_LAYER_MODE_CLASS(HardLightBlender)    // 15
QS_LAYER_MODE_CLASS(SoftLightBlender)    // 16
QS_LAYER_MODE_CLASS(ColorDodgeBlender)   // 21
QS_LAYER_MODE_CLASS(GlowBlender)         // 22
QS_LAYER_MODE_CLASS(SoftGlowBlender)     // 23

}  // namespace npc
