// Layer images for the layer pane: thumbnails over the canvas rectangle, and one region of a layer.
#include <cmath>

#include "Image/Memory/ImageScaling.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"

void PaintManager::RenderLayerAtScale(om::RefPtr<ilImage>& out, int64_t handle, float scale, int32_t stackIndex) {
    out.reset();
    LayerStack* stack = ResolveLayerStack(stackIndex);
    Layer* layer = stack != nullptr ? stack->FindLayerByHandle(handle) : nullptr;
    if (layer == nullptr || layer->isMask || !(scale > 0.0f) || !std::isfinite(scale)) {
        return;
    }
    // The layer over the whole canvas, scaled as asked: not the pane's fixed-size thumbnail, whose
    // resolution would cap the result.
    const ilTile canvas = stack->GetCanvasRect();
    if (canvas.isEmpty()) {
        return;
    }
    om::RefPtr<ilImage> picture = layer->BuildDisplayImage(&canvas, false, false);
    if (!picture || picture->validate() != 0 || picture->size.c != 4) {
        return;
    }
    om::RefPtr<ilKVMemoryImg> flat(new ilKVMemoryImg(canvas.nx, canvas.ny, 1, 4, ilUChar, ilInterleaved));
    if (flat->validate() != 0 ||
        flat->copyTile(0, 0, 0, canvas.nx, canvas.ny, 1, picture.get(), canvas.x, canvas.y, 0, nullptr, 1) != 0) {
        return;
    }
    out = om::RefPtr<ilImage>(ilScaleImage(flat.get(), scale, scale).get());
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
