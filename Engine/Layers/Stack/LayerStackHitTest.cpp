// The hit test of the select-layer-at-point tool: which layer shows a pixel under a view point.
#include <cmath>

#include "Image/Base/Image.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"

namespace {

// The alpha (0..255) of the layer's colour pixel at a canvas point; 0 where the layer has no colour image.
double alphaAt(Layer& layer, float canvasX, float canvasY) {
    ilImage* image = layer.GetImage();
    if (image == nullptr || image->validate() != 0 || image->size.c < 4) {
        return 0.0;
    }
    int32_t lx = 0, ly = 0;
    layer.GetPosition(lx, ly);
    const double x = std::floor(double(canvasX) - lx);
    const double y = std::floor(double(canvasY) - ly);
    if (!(x > -2147483648.0 && x < 2147483647.0 && y > -2147483648.0 && y < 2147483647.0)) {
        return 0.0;  // not a number, or far outside every image
    }
    ilPixel pixel;
    pixel.set(ilNoDataType, 0, nullptr);  // the image's own type and channel count
    if (image->getPixel(int32_t(x), int32_t(y), 0, pixel) != 0 || pixel.count < 4) {
        return 0.0;
    }
    return pixel.channelValue(3);
}

}  // namespace

int32_t LayerStack::HitTestLayer(float viewX, float viewY, bool skipShapeLayers, int32_t alphaThreshold) const {
    float x = viewX, y = viewY;
    ViewToCanvas(x, y);
    for (int32_t index = LayerCount(true); index >= 1; --index) {
        Layer* layer = LayerAt(index, true, 0);
        if (layer == nullptr || layer->IsGroup() || layer->isMask || layer->isStencil ||
            !layer->IsEffectivelyVisible()) {
            continue;
        }
        if (skipShapeLayers && Layer::AsShapeLayer(layer) != nullptr) {
            continue;
        }
        if (alphaAt(*layer, x, y) > double(alphaThreshold)) {
            return index;
        }
    }
    return -1;
}
