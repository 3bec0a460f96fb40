// The images a stroke paints into: copy-on-write children of the layer's images installed at the begin,
// so that the images from before stay untouched until the stroke is kept or dropped. No pixel is copied.
// With undo on the stroke record makes the capture and keeps it; otherwise the stroke folds into the
// layer's own images at its end.
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/PntUndoDatabase.h"
#include "PaintManager/Undo/PntUndoOper.h"

namespace {

om::RefPtr<ilImage> childOf(ilImage* image) {
    if (ilSmartImage::isSmartImage(image) == nullptr) {
        return om::RefPtr<ilImage>();
    }
    return om::RefPtr<ilImage>(new ilSmartImage(image));
}

// The child stands on the before image's own source from now on, so strokes without undo do not chain.
void foldInto(ilImage* before, ilImage* now) {
    ilSmartImage* source = ilSmartImage::isSmartImage(before);
    ilSmartImage* child = ilSmartImage::isSmartImage(now);
    if (source != nullptr && child != nullptr && child != source && child->getSourceImage() == before) {
        source->detachDerivedImage(child);
    }
}

}  // namespace

void PaintManager::BeginStrokeCapture(int32_t) {
    Layer* layer = strokeLayer.get();
    strokeCaptured = false;
    strokeBeforeColor.reset();
    strokeBeforeStencil.reset();
    pendingStrokeUndo.reset();
    if (layer == nullptr) {
        return;
    }
    if (IsUndoEnabled()) {
        pendingStrokeUndo = RecordStrokeUndo(kCurrent, kCurrent, false);
        if (pendingStrokeUndo) {
            return;
        }
    }
    strokeBeforeColor = layer->colorImage;
    strokeBeforeStencil = layer->stencilImage;
    if (om::RefPtr<ilImage> color = childOf(strokeBeforeColor.get())) {
        layer->SetColorImage(color.get());
    }
    if (om::RefPtr<ilImage> stencil = childOf(strokeBeforeStencil.get())) {
        layer->SetStencilImage(stencil.get());
    }
    strokeCaptured = true;
}

void PaintManager::EndStrokeCapture(bool keep) {
    if (om::RefPtr<PntUndoStroke> record = std::move(pendingStrokeUndo)) {
        pendingStrokeUndo.reset();
        if (keep) {
            bool held = false;
            if (PntUndoList* list = GetPntUndoDatabase()) {
                held = list->Add(om::RefPtr<PntUndoOper>(record.get()));
            }
            // Nothing will undo the stroke (no list, or the host made no command): the layer's images
            // leave the record's chain instead of growing it by one link per stroke.
            if (!held && strokeLayer) {
                foldInto(record->GetReferenceColorImage(), strokeLayer->colorImage.get());
                foldInto(record->GetReferenceStencilImage(), strokeLayer->stencilImage.get());
            }
        } else {
            bool refresh = false;
            record->Undo(&refresh);
        }
    }
    Layer* layer = strokeLayer.get();
    if (strokeCaptured && layer != nullptr) {
        if (keep) {
            foldInto(strokeBeforeColor.get(), layer->colorImage.get());
            foldInto(strokeBeforeStencil.get(), layer->stencilImage.get());
        } else {
            layer->SetColorImage(strokeBeforeColor.get());
            if (layer->stencilImage != strokeBeforeStencil) {
                layer->stencilImage = strokeBeforeStencil;
            }
            layer->MarkChanged();
        }
    }
    strokeCaptured = false;
    strokeBeforeColor.reset();
    strokeBeforeStencil.reset();
}
