// The brush-size preview under the pen: one stamp drawn into a throw-away image shown over the current
// layer, without undo.
#include "BrushRendering/StampRenderer.h"
#include "BrushRendering/StrokeRenderer.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Stack/PixelEditMasks.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintOps/PaintOps.h"

void PaintManager::BrushPreviewPoint(const npc::DrawStampParams& stampPoint, bool clear) {
    LayerStack* stack = currentStack.get();
    Layer* layer = stack != nullptr ? stack->currentLayer.get() : nullptr;
    // A running stroke holds the layer's stroke image, mask and blend mode, the same places the
    // preview is about to fill, so the preview gives way.
    if (layer == nullptr || brushStrokeInProgress) {
        return;
    }
    brushPreviewActive = true;
    // A preview drawn without clear leaves its image on the layer; it has to go before the next
    // one is attached.
    DetachStrokeImages(layer);
    ApplyLayerTexture(layer, true);
    PaintOps* ops = stack->BindPaintOps();
    npc::DrawStampParams p = stampPoint;
    ViewToLayer(p.x, p.y, kCurrent, kCurrent);

    const bool overlayShown = overlayImage && overlayStack == stack;
    int32_t mode = 0;
    const om::RefPtr<ilImage> preview = NewStrokeImage(ops, overlayShown, mode);
    layer->SetStrokeBlendMode(mode);
    layer->SetStrokeOpacity(strokeSettings.strokeOpacity);
    layer->SetStrokeImage(preview.get(), 0, 0);
    int32_t layerX = 0, layerY = 0;
    layer->GetPosition(layerX, layerY);
    if (stack->HasSelection() && stack->selectionLayer) {
        int32_t sx = 0, sy = 0;
        stack->selectionLayer->GetPosition(sx, sy);
        ilImage* selection = stack->selectionLayer->GetImage();
        om::RefPtr<ilSmartImage> coverage = pixeledit::freeCoverage(selection, pixeledit::dataBox(selection));
        // The mask is placed relative to the layer: a selection at 50 over a layer at 20 goes in
        // at 30.
        layer->SetStrokeMask(coverage.get(), sx - layerX, sy - layerY);
    }

    stampRenderer->setPaintParams(&paintParams);
    stampRenderer->setImages(preview, om::RefPtr<ilImage>(new ilSmartImage(nullptr)));
    mainStrokeRenderer->setSettings(strokeSettings, &paintParams);
    // Smear, a shown overlay and type 2 draw no dab here, yet the refresh below still runs and
    // shows the emptied preview.
    if (!paintParams.smear && !overlayShown && strokeSettings.stampBlendType != 2) {
        mainStrokeRenderer->beginStroke(false);
        mainStrokeRenderer->setTileCallback([this](const ilTile& tile) {
            LayerStack* s = currentStack.get();
            if (s == nullptr || !s->currentLayer) {
                return;
            }
            // Tiles arrive in layer coordinates and are marked in the stack's, one pixel wider on
            // each side: x 10 and width 4 on a layer at 100 become x 109 and width 6.
            int32_t x = 0, y = 0;
            s->currentLayer->GetPosition(x, y);
            // The box replaces the last preview box: both are marked dirty.
            s->InvalidateBox(ilTile{tile.x + x - 1, tile.y + y - 1, 0, tile.nx + 2, tile.ny + 2, 1});
        });
        mainStrokeRenderer->drawDabAt(p);
        // The flush must come before the callback is cleared, or tiles drawn by it would not be
        // marked for redraw.
        mainStrokeRenderer->flush();
        mainStrokeRenderer->clearTileCallback();
    }
    stampRenderer->setImages(om::RefPtr<ilImage>(), om::RefPtr<ilImage>());
    PostponeCacheTimer();
    // The screen is refreshed while the preview image is still attached. With clear set, the image
    // is taken off only after that and no further refresh is asked for here.
    if (autoRedraw) {
        RefreshCurrentLayerStack();
    }
    if (clear) {
        DetachStrokeImages(layer);
    }
    brushPreviewActive = false;
}
