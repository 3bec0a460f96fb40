#pragma once
// The separable layer blend modes: each colour channel of the source combines with the same channel of
// the destination alone. All are premultiplied compositing operators: the result alpha is the union of
// both alphas, and each colour channel is the mode's mix where both sides are present plus each side's
// colour where the other is absent. They composite layers and serve as brush modes.
//
// Each class stores its number and installs a plain unmasked and masked row kernel (Multiply also an
// 8-bit one) and, when vector kernels are allowed and SSE2 is present, their SSE2 forms.

#include "BrushRendering/GenericBlender.h"

namespace npc {

#define QS_SEPARABLE_BLENDER(Name)                           \
    class Name : public GenericBlender {                     \
    public:                                                  \
        Name();                                              \
        Name(ilImage* destination, int x, int y);            \
        ~Name() override;                                    \
        void install_kernels(bool vector_allowed) override;  \
    };

QS_SEPARABLE_BLENDER(MultiplyBlender)     // 1
QS_SEPARABLE_BLENDER(AddBlender)          // 2
QS_SEPARABLE_BLENDER(ScreenBlender)       // 3
QS_SEPARABLE_BLENDER(OverlayBlender)      // 4
QS_SEPARABLE_BLENDER(LightenBlender)      // 5
QS_SEPARABLE_BLENDER(DarkenBlender)       // 6
QS_SEPARABLE_BLENDER(ColorBurnBlender)    // 13
QS_SEPARABLE_BLENDER(LinearBurnBlender)   // 14
QS_SEPARABLE_BLENDER(HardLightBlender)    // 15
QS_SEPARABLE_BLENDER(SoftLightBlender)    // 16
QS_SEPARABLE_BLENDER(ColorDodgeBlender)   // 21
QS_SEPARABLE_BLENDER(GlowBlender)         // 22
QS_SEPARABLE_BLENDER(SoftGlowBlender)     // 23

#undef QS_SEPARABLE_BLENDER

}  // namespace npc
