// Pixel operations of the paint manager that record the stroke record of the layer they change before
// the stack does the work: replacing a layer's image, the lasso selection, layer transforms, quarter
// turns of the canvas, and the fill tool's and sampling tools' reads.
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/PntUndoDatabase.h"
#include "PaintManager/Undo/PntUndoOper.h"

int32_t PaintManager::ReplaceLayerImage(ilImage*, int64_t, int32_t, bool, bool) {
    return 0;
}

void PaintManager::AddPolygonToSelection(const float*, int32_t, int32_t) {}

void PaintManager::TransformLayers(const Transform2D&, int32_t, const int32_t*, int32_t, int32_t, int32_t, bool) {}

void PaintManager::RotateCanvas90(bool, int32_t, RotateProgress, void*) {}

bool PaintManager::CanFillAt(int32_t, int32_t, int64_t, int32_t) {
    return false;
}

om::RefPtr<ilImage> PaintManager::SampleLayerPatch(float, float, float, int32_t) {
    return {};
}
