// Pixel operations of the paint manager that record the stroke record of the layer they change before
// the stack does the work: replacing a layer's image, the lasso selection, layer transforms, quarter
// turns of the canvas, and the fill tool's and sampling tools' reads.
#include "Base/PlatformHooks.h"
#include "BrushRendering/Stamp.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/PntUndoDatabase.h"
#include "PaintManager/Undo/PntUndoOper.h"

namespace {

constexpr const char* kNoImageLayer =
    "No image layer present. Please create a new Image Layer before using Floodfill.";

// The hook is optional; without one the message is dropped.
void tellNoImageLayer(int32_t stackIndex) {
    if (platformHooks.message != nullptr) {
        platformHooks.message(kNoImageLayer, stackIndex, 0, 0);
    }
}

}  // namespace

// The stack is found through the layer's handle, and its slot is looked up from there for the undo
// record. Returns 0 when no stack holds the handle, otherwise 1.
int32_t PaintManager::ReplaceLayerImage(ilImage* image, int64_t handle, int32_t, bool recordUndo, bool onlyInSelection) {
    LayerStack* stack = FindLayerStackOfLayer(handle);
    if (stack == nullptr) {
        return 0;
    }
    const int32_t slot = IndexOfLayerStack(stack);
    if (recordUndo && IsUndoEnabled()) {
        // Must come before the replacement, since the record has to hold the image that is about
        // to go.
        RecordStrokeUndo(stack->IndexOfHandle(handle, true, 0), slot, true);
    }
    stack->ReplaceLayerImage(image, handle, autoRedraw, onlyInSelection);
    RestartCacheTimer();
    return 1;
}

void PaintManager::AddPolygonToSelection(const float* points, int32_t count, int32_t stackIndex) {
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        return;
    }
    if (IsUndoEnabled()) {
        if (!stack->selectionLayer) {
            stack->ClearSelection();  // an all-free mask: the same picture as no selection
        }
        // The selection is addressed as the layer one past the last: with 3 layers it is index 4.
        // It has to exist by now for the record to capture it, hence the clearing above.
        RecordStrokeUndo(stack->LayerCount(true) + 1, stackIndex, true);
    }
    stack->AddPolygonToSelection(points, count);
}

void PaintManager::TransformLayers(const Transform2D& transform, int32_t count, const int32_t* layerIndices,
                                   int32_t filterA, int32_t filterB, int32_t stackIndex, bool redraw) {
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (IsUndoEnabled() && currentStack) {
        // Taken before the transform but added to the undo list after it. Passing false leaves the
        // adding to the caller, as in BeginStrokeCapture, which parks its record in this same
        // member.
        pendingStrokeUndo = RecordStrokeUndo(kCurrent, currentStackIndex, false);
    }
    if (stack != nullptr) {
        stack->TransformLayers(transform, count, layerIndices, filterA, filterB, redraw);
    }
    if (pendingStrokeUndo) {
        if (PntUndoList* list = GetPntUndoDatabase()) {
            list->Add(om::RefPtr<PntUndoOper>(pendingStrokeUndo.get()));
        }
        // Left in place, the record would be picked up by EndStrokeCapture and added again or
        // undone. Without an undo list it is simply dropped here.
        pendingStrokeUndo.reset();
    }
    if (!currentStack || !currentStack->IsInProxyMode()) {
        RestartCacheTimer();
    }
}

// Turns each layer about its own pixels, then moves it to where a turn of the whole canvas would
// put it. The undo record is chosen before anything changes; a quarter-turn record is completed
// and added after the last layer, while a snapshot is taken up front.
void PaintManager::RotateCanvas90(bool direction, int32_t stackIndex, RotateProgress progress, void* progressContext) {
    if (ResolveLayerStack(stackIndex) == nullptr) {
        return;
    }
    // Where the opposite turn gives every layer back exactly, undo turns back instead of keeping a
    // snapshot, whose old pages would double the memory of the document until the record goes.
    om::RefPtr<PntUndoQuarterTurn> turnRecord;
    if (IsUndoEnabled()) {
        if (PntUndoQuarterTurn::TurnsBackExactly(ResolveLayerStack(stackIndex))) {
            turnRecord = om::RefPtr<PntUndoQuarterTurn>(
                new PntUndoQuarterTurn(this, stackIndex, ResolveLayerStack(stackIndex), direction));
        } else {
            RecordLayerStackUndo(stackIndex, true);
        }
    }
    // A snapshot put its copy into the slot: the turn works on that.
    LayerStack* stack = ResolveLayerStack(stackIndex);
    const ilTile before = stack->GetCanvasRect();
    // The half sizes come from the rectangle before the origin is baked, o from the one after it.
    // Layer positions are read after the bake as well.
    const float halfW = float(before.nx) / 2.0f;
    const float halfH = float(before.ny) / 2.0f;
    stack->BakeCanvasOrigin();
    const ilTile canvas = stack->GetCanvasRect();
    const float o = float(canvas.nx - canvas.ny) / 2.0f;
    const int32_t count = stack->LayerCount(true);
    // Layer indices start at 1, so the loop includes count.
    for (int32_t i = 1; i <= count; ++i) {
        Layer* layer = stack->LayerAt(i, true, 0);
        if (layer == nullptr || layer->IsGroup()) {
            continue;  // groups hold no pixels of their own; their members turn one by one
        }
        ilTile box{0, 0, 0, 0, 0, 1};
        layer->GetBounds(box, false, true);
        const float x = float(box.x + layer->GetPositionX());
        const float y = float(box.y + layer->GetPositionY());
        layer->Rotate90(direction);
        // Bounds are read again because the turn can change the box's own offset, which has to be
        // subtracted from the new position.
        ilTile turned{0, 0, 0, 0, 0, 1};
        layer->GetBounds(turned, false, true);
        // m and l are the turned box's top and left relative to the canvas centre; o then shifts
        // them for the swapped sides. On a 400 by 200 canvas (o = 100), a 50 by 30 box at (10, 20)
        // with direction true gives m = 140 and l = -80, so it lands at (20, 340). With direction
        // false it lands at (150, 10).
        const float m = direction ? halfW - x - float(box.nx) : x - halfW;
        const float l = direction ? y - halfH : halfH - y - float(box.ny);
        layer->SetPosition(l + halfW - float(turned.x) - o, m + halfH - float(turned.y) + o);
        stack->MarkLayerChanged(om::RefPtr<Layer>(layer), true);
        if (progress != nullptr) {
            // Progress stops at 0.98 at most, and skipped groups report nothing: the second of 4
            // layers reports 0.49.
            progress(progressContext, 0.98f * float(i) / float(count));
        }
    }
    stack->InvalidateRect(stack->GetCanvasRect());
    if (turnRecord) {
        // Has to follow the loop, so that the record sees the layers in their turned state.
        turnRecord->CaptureAfter();
        if (PntUndoList* list = GetPntUndoDatabase()) {
            list->Add(om::RefPtr<PntUndoOper>(turnRecord.get()));
        }
    }
    RestartCacheTimer();
}

bool PaintManager::CanFillAt(int32_t x, int32_t y, int64_t handle, int32_t stackIndex) {
    // Keeps the index as the caller gave it for the message, whatever the lookup does with
    // stackIndex.
    const int32_t asked = stackIndex;
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        tellNoImageLayer(asked);
        return false;
    }
    stack->GetCanvasRect();
    // A refused point returns false without a message; the user is told only when there is no
    // stack.
    return stack->IsPointOnCanvas(x, y, handle);
}

// Gives an empty reference when the stack cannot be resolved, so callers must test the result.
om::RefPtr<ilImage> PaintManager::SampleLayerPatch(float x, float y, float size, int32_t stackIndex) {
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        return {};
    }
    return stack->SampleCurrentLayer(x, y, size);
}

bool PaintManager::PickUpPaintSource(float x, float y, float radius, float angle, float scale, int32_t stackIndex) {
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        return false;
    }
    om::RefPtr<ImagePaintObj> source = stack->SampleCurrentLayerAsPaintObj(x, y, radius, angle, scale);
    // On failure the earlier paint source stays in use, as nothing has been assigned yet.
    if (!source) {
        return false;
    }
    paintParams.setPaintSource(source.get());
    // An existing stamp is handed the source directly, in addition to the paint parameters.
    if (stamp) {
        stamp->SetColorSource(source.get());
    }
    return true;
}

bool PaintManager::PickUpSecondaryPaintSource(float x, float y, float radius, float angle, float scale,
                                              int32_t stackIndex) {
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        return false;
    }
    om::RefPtr<ImagePaintObj> source = stack->SampleCurrentLayerAsPaintObj(x, y, radius, angle, scale);
    if (!source) {
        return false;
    }
    // Unlike the primary source, this one goes to the paint parameters alone; the stamp is not
    // touched.
    paintParams.setSecondaryPaintSource(source.get());
    return true;
}
