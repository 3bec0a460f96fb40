// The selection layer, the paint binding, the paint mask and the trim of layer images to the canvas.
#include <algorithm>
#include <cmath>

#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Stack/PaintManagerServices.h"
#include "PaintOps/MaskingPaintOps.h"
#include "PaintOps/PaintOps.h"

namespace {

// Keeps the selection layer, the paint mask made from it and the paint operations that draw
// through that mask in step. RefreshPaintMask decides whether a selection is active, builds the
// mask and ends in BindPaintOps, which points the operations at the current layer's image or
// stencil and wraps them when the mask has data. Emptiness is judged throughout by the data bounds
// of smart images. While a brush stroke is in progress neither the mask nor the binding is
// changed.
ilTile smartBounds(ilImage* image) {
    ilTile box{0, 0, 0, 0, 0, 1};
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
        smart->getDataBounds(box);
    }
    return box;
}

}  // namespace

void LayerStack::ClearSelection() {
    if (selectionLayer) {
        if (ilImage* image = selectionLayer->colorImage.get()) {
            const uint8_t zero = 0;
            const ilTile box = smartBounds(image);
            if (!box.isEmpty()) {
                image->fillTile(box.x, box.y, 0, box.nx, box.ny, 1, &zero, nullptr, nullptr);
            }
            // Pixels outside the data box read as the fill, so zeroing the box alone would leave a
            // selection with another fill in force there.
            image->setFill(ilPixel(ilUChar, 1, &zero));
        }
        selectionLayer->ShrinkWrap(true, false);
    } else {
        const uint8_t zero = 0;
        om::RefPtr<ilImage> image(new ilSmartImage(ilPixel(ilUChar, 1, &zero)));
        selectionLayer = om::RefPtr<Layer>(new Layer(image.get(), nullptr, true, false, LayerFlags::kStackLayer, 0, 0));
        selectionLayer->SetName(omString::IString("Selection", omString::kUTF8Encoding));
        selectionLayer->maskColor = selectionOverlayColor;
        selectionLayer->maskDisplayOpacity = selectionOverlayOpacity;
    }
    // The flag still tells the state before the clear; RefreshPaintMask works it out again and
    // drops the old mask.
    if (selectionActive) {
        RefreshPaintMask();
    }
    if (topLayerCount > 0) {
        RebuildAboveComposite();
    }
}

// Unlike selectionActive, this also asks that the selection's mask is enabled, and does not care
// whether the selection layer is the current one.
bool LayerStack::HasSelection() const {
    return selectionLayer && selectionLayer->maskEnabled && !smartBounds(selectionLayer->colorImage.get()).isEmpty();
}

PaintOps* LayerStack::BindPaintOps() {
    if (paintManagerServices().IsBrushStrokeInProgress()) {
        return currentOps.get();
    }
    // The last call may have left the masking wrapper here. The image has to be attached to the
    // plain operations, which are wrapped again below if needed.
    currentOps = auxOps;
    if (paintsStencil) {
        if (currentLayer) {
            if (!auxOps) {
                currentLayer->EnsureStencilImage();
                auxOps = om::RefPtr<PaintOps>(new PaintOps(currentLayer->stencilImage.get(), true));
                currentOps = auxOps;
            } else if (!currentLayer->stencilImage || currentLayer->stencilImage.get() != auxOps->target()) {
                currentLayer->EnsureStencilImage();
                currentOps->attach_image(currentLayer->stencilImage.get(), false, false);
            }
        }
    } else if (currentLayer) {
        ilImage* image = currentLayer->GetImage();
        if (!auxOps) {
            auxOps = om::RefPtr<PaintOps>(new PaintOps(image, true));
            currentOps = auxOps;
        } else if (image != nullptr && image != currentOps->target()) {
            currentOps->attach_image(image, false, false);
        }
    }
    if (paintMask && !smartBounds(paintMask.get()).isEmpty() && currentOps) {
        int32_t x = 0, y = 0;
        if (currentLayer) {
            // The mask lies in canvas coordinates and the operations draw in the layer's, so the
            // layer's position goes along with the mask.
            currentLayer->GetPosition(x, y);
        }
        if (maskingOps) {
            maskingOps->set_inner(currentOps.get());
            maskingOps->set_mask(paintMask.get(), x, y);
        } else {
            maskingOps = om::RefPtr<MaskingPaintOps>(new MaskingPaintOps(currentOps.get(), paintMask.get(), x, y));
        }
        currentOps = om::RefPtr<PaintOps>(maskingOps.get());
    } else {
        maskingOps.reset();
        currentOps = auxOps;
    }
    GetCanvasRect();
    return currentOps.get();
}

void LayerStack::UpdatePaintLimits() {
    if (!currentOps || !currentLayer) {
        return;
    }
    const int32_t lx = currentLayer->GetPositionX();
    const int32_t ly = currentLayer->GetPositionY();
    // The canvas in layer coordinates, widened by 256 on each side. A 1000 x 800 canvas at (0, 0)
    // and a layer at (100, 50) give x -356, y -306, width 1512 and height 1312.
    setPaintLimits(*currentOps, ilTile{canvasRect.x - lx - 256, canvasRect.y - ly - 256, 0, canvasRect.nx + 512,
                                       canvasRect.ny + 512, 1});
}

void LayerStack::RefreshPaintMask() {
    PaintManagerServices& services = paintManagerServices();
    // Set before the early return below, so the flag is current even when the mask is not rebuilt.
    selectionActive = selectionLayer && !smartBounds(selectionLayer->colorImage.get()).isEmpty() &&
                      selectionLayer != currentLayer;
    if (updateNesting > 0 || services.IsBrushStrokeInProgress() || services.IsBrushPreviewActive()) {
        return;
    }
    paintMask.reset();
    om::RefPtr<ilSmartImage> mask;
    if (selectionActive) {
        mask = selectionLayer->BuildMaskComposite(&canvasRect, true);
    } else if (currentLayer) {
        mask = currentLayer->BuildMaskComposite(&canvasRect, false);
    }
    paintMask = om::RefPtr<ilImage>(mask.get());
    if (paintMask && currentOps && currentLayer) {
        currentOps->attach_image(currentLayer->GetImage(), false, false);
        // Dropping the wrapper makes BindPaintOps build a new one around the new mask.
        maskingOps.reset();
    }
    BindPaintOps();
}

void LayerStack::TrimLayerImages(int32_t index, bool keepMargin) {
    Layer* layer = LayerAt(index, true, 0);
    if (layer == nullptr) {
        return;
    }
    if (keepMargin) {
        TrimLayerImages(layer->handle);
        return;
    }
    const ilTile canvas = GetCanvasRect();
    const int32_t margin = keepMargin ? 256 : 0;
    const ilTile keep{canvas.x - layer->GetPositionX() - margin, canvas.y - layer->GetPositionY() - margin, 0,
                      canvas.nx + 2 * margin, canvas.ny + 2 * margin, 1};
    for (ilImage* image : {layer->colorImage.get(), layer->stencilImage.get()}) {
        ilSmartImage* smart = ilSmartImage::isSmartImage(image);
        if (smart == nullptr) {
            continue;
        }
        ilTile data;
        smart->getDataBounds(data);
        // Data that lies wholly on the canvas needs no work.
        if (data.isEmpty() || ilTile::contains(keep, data)) {
            continue;
        }
        smart->validate();
        ilTileDifference outside(data, keep);
        ilTile part;
        while (outside.next(part)) {
            // The parts outside get the image's own fill, so that shrinkWrap can give them up.
            // Data 1200 wide on a canvas 1000 wide, both from x 0, leaves a strip 200 wide to
            // fill.
            smart->fillTile(part.x, part.y, part.z, part.nx, part.ny, part.nz, smart->fill.data, nullptr, nullptr);
        }
        smart->shrinkWrap(true);
    }
    layer->MarkChanged();
}
