// Layer images for the layer pane: thumbnails over the canvas rectangle, and one region of a layer.
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"

void PaintManager::RenderLayerAtScale(om::RefPtr<ilImage>& out, int64_t handle, float scale, int32_t stackIndex) {
    out.reset();
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr || stack->FindLayerByHandle(handle) == nullptr) {
        return;
    }
    out = stack->GetLayerThumbnail(stack->IndexOfHandle(handle, true), scale);
}

void PaintManager::RenderLayerRegion(om::RefPtr<ilImage>& out, int32_t layerIndex, const ilTile& region,
                                     bool applyOpacity, bool effectiveOpacity, int32_t stackIndex) {
    out.reset();
    LayerStack* stack = ResolveLayerStack(stackIndex);
    Layer* layer = stack != nullptr ? stack->LayerAt(layerIndex, true) : nullptr;
    if (layer == nullptr) {
        return;
    }
    out = layer->BuildDisplayImage(&region, applyOpacity, effectiveOpacity);
}
