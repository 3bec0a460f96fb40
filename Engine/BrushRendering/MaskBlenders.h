#pragma once
// The modes that remove or mask colour: Clear (33), LayerMask (34), LayerMaskInverse (35) and
// MaskMultiply (100). The layer-mask modes read the current layer stack's background once per row call
// when the option is set (else the background is transparent). MaskMultiply on one-byte images applies
// a brush texture to a stamp mask: destination the product image, input 2 the stamp mask, input 4 the
// texture, factor 1 the texture depth. The per-pixel formulas are in MaskBlendModes.h.

#include "BrushRendering/GenericBlender.h"

namespace npc {

class ClearBlender : public GenericBlender {
public:
    ClearBlender();
    ClearBlender(ilImage* destination, int x, int y);
    ~ClearBlender() override;
    void install_kernels(bool vector_allowed) override;
};

class LayerMaskBlender : public GenericBlender {
public:
    LayerMaskBlender();
    LayerMaskBlender(ilImage* destination, int x, int y);
    ~LayerMaskBlender() override;
    void install_kernels(bool vector_allowed) override;
};

class LayerMaskInverseBlender : public GenericBlender {
public:
    LayerMaskInverseBlender();
    LayerMaskInverseBlender(ilImage* destination, int x, int y);
    ~LayerMaskInverseBlender() override;
    void install_kernels(bool vector_allowed) override;
};

class MaskMultiplyBlender : public GenericBlender {
public:
    MaskMultiplyBlender();
    MaskMultiplyBlender(ilImage* destination, int x, int y);
    ~MaskMultiplyBlender() override;
    void install_kernels(bool vector_allowed) override;
};

// The background the layer-mask kernels blend toward: the current stack's background colour packed
// (trunc(c × 255 + 0.5) per channel) when `option` is set and the background is visible, else 0.
uint32_t layer_mask_background(bool option);

}  // namespace npc
