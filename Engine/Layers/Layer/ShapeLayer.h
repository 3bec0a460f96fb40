#pragma once
// ShapeLayer: a layer whose pixels are rendered from a list of vector shapes. Four kinds: paint, mask and
// stencil shape layers (by the mask and stencil flags) and warp shape layers (kind 3), whose source image
// is the picture their shapes deform. The flag word is exactly 0x100, so the position setters do nothing.
// So far the layer holds its images, kind and source; the shape list and its rendering come with the
// shapes.

#include "Layers/Layer/Layer.h"

class ShapeLayer : public Layer {
public:
    static constexpr int32_t kWarpKind = 3;

    ShapeLayer(ilImage* colorImage, ilImage* stencilImage, ilImage* sourceImage, bool isMask, bool isStencil,
               int32_t kind);
    // The base copy; a shape layer source also gives its source image (shared) and change flag.
    explicit ShapeLayer(const Layer& source);

    om::RefPtr<Layer> Clone() const override;

    int32_t shapeCount = 0;
    bool shapesChanged = false;
    om::RefPtr<ilImage> sourceImage;
    int32_t kind = 0;
};
