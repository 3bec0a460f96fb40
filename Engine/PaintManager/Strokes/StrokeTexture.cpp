// The brush texture of a stroke laid over the layer: the generated texture goes to the layer's stroke
// composite with the texture's layer amount, so the stroke needs its own image.
#include "BrushRendering/PaintParams.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "PaintManager/Manager/PaintManager.h"

bool PaintManager::ApplyLayerTexture(Layer* layer, bool atOrigin) {
    om::RefPtr<BrushTextureParameters> parameters = paintParams.getTextureParameters();
    if (layer == nullptr || !paintParams.usePaperTexture || !parameters) {
        return false;
    }
    om::RefPtr<ilImage> spent;
    UpdatePaintTexture(spent);
    // Mode 1 applies the texture to each tip inside the stamp; only the other mode goes to the layer.
    om::RefPtr<ilImage> texture = paintParams.getTextureImage();
    if (parameters->getMode() || !texture) {
        return false;
    }
    const int32_t x = atOrigin ? 0 : parameters->getOffsetX();
    const int32_t y = atOrigin ? 0 : parameters->getOffsetY();
    layer->SetStrokeTexture(texture, x, y);
    layer->SetStrokeTextureAmount(parameters->getLayerAmount());
    return true;
}
