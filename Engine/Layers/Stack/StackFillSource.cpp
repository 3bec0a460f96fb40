/*
 * Translates layers into the plain records a flood fill reads. currentLayer and sampledLayers both
 * go through describe, which resets the record and fills in image, position, opacity, channel
 * count and data bounds. The bounds stay in image coordinates, with the position given separately.
 * A layer without an image yields no record.
 */
#include "Layers/Stack/StackFillSource.h"

#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"

namespace {
constexpr uint32_t kTemporaryLayer = 0x200;
}

bool StackFillSource::describe(Layer& layer, FloodFillLayer& out) {
    ilImage* image = layer.GetImage();
    if (image == nullptr)
        return false;
    out = FloodFillLayer{};
    out.image = image;
    layer.GetPosition(out.x, out.y);
    out.opacity = layer.opacity;
    image->validate();
    out.oneChannel = image->size.c == 1;
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image))
        smart->getDataBounds(out.dataBounds);
    else
        out.dataBounds = ilTile{0, 0, 0, image->size.x, image->size.y, 1};
    return true;
}

ilTile StackFillSource::canvasRect() {
    return stack.GetCanvasRect();
}

bool StackFillSource::currentLayer(FloodFillLayer& out) {
    Layer* layer = stack.currentLayer.get();
    return layer != nullptr && !layer->IsGroup() && describe(*layer, out);
}

void StackFillSource::sampledLayers(std::vector<FloodFillLayer>& out) {
    out.clear();
    const int32_t count = stack.LayerCount(true);
    for (int32_t i = 1; i <= count; ++i) {
        Layer* layer = stack.LayerAt(i, true);
        // Groups, masks, stencils, layers with the temporary flag and layers that are not
        // effectively visible contribute nothing to a merged fill.
        if (layer == nullptr || layer->IsGroup() || layer->isMask || layer->isStencil ||
            (layer->GetFlags() & kTemporaryLayer) != 0 || !layer->IsEffectivelyVisible())
            continue;
        FloodFillLayer entry;
        if (describe(*layer, entry))
            out.push_back(entry);
    }
}
