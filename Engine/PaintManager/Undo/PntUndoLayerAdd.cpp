// The record of a layer added at the top level: it holds the layer, not a copy of the stack.
#include <algorithm>

#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/Undo/PntUndoOper.h"

namespace {

// The layer still sits in the stack's top-level list.
bool linkedAtTopLevel(const LayerStack& stack, const Layer* layer) {
    return layer != nullptr && layer->parent == nullptr && stack.FindLayerByHandle(layer->handle) == layer;
}

}  // namespace

PntUndoLayerAdd::PntUndoLayerAdd(PaintManager* manager, int32_t index, LayerStack* stack, const char* name)
    : PntUndoLayer(manager, index, stack != nullptr ? stack->GetCurrentLayerIndex() : -1, stack,
                   stack != nullptr ? stack->currentLayer.get() : nullptr, name) {
    add("KvdLayerAdd");
}

PntUndoLayerAdd::~PntUndoLayerAdd() = default;

void PntUndoLayerAdd::SetAddedLayer(Layer* layerObject, int32_t index) {
    added = om::RefPtr<Layer>(layerObject);
    below = om::RefPtr<Layer>(layerObject != nullptr ? layerObject->previous.get() : nullptr);
    addedIndex = index;
}

void PntUndoLayerAdd::Undo(bool* refresh) {
    if (!layerStack || paintManager == nullptr || !paintManager->IsStackChangeAllowed(stackIndex)) {
        return;
    }
    LayerStack& stack = *layerStack;
    if (linkedAtTopLevel(stack, added.get())) {
        stack.UnlinkLayer(added.get());
        // The layer current before the add, when it is still there; else the one that took the added
        // layer's place.
        Layer* before = layer.get();
        if (before != nullptr && stack.FindLayerByHandle(before->handle) == before) {
            stack.SetCurrentLayer(stack.IndexOfLayer(before, true, 0), false, true, true);
        } else if (stack.LayerCount(true) > 0) {
            stack.SetCurrentLayer(std::clamp(addedIndex - 1, 1, stack.LayerCount(true)), false, true, true);
        }
        stack.UpdatePaintLimits();
        stack.UpdateLayerFlags();
        stack.InvalidateRect(stack.GetCanvasRect());
    }
    paintManager->ReplaceLayerStack(&stack, stackIndex);
    *refresh = true;
    undone = true;
}

void PntUndoLayerAdd::Redo(bool* refresh) {
    if (!layerStack || paintManager == nullptr || !paintManager->IsStackChangeAllowed(stackIndex)) {
        return;
    }
    LayerStack& stack = *layerStack;
    if (added && added->parent == nullptr && stack.FindLayerByHandle(added->handle) == nullptr) {
        // Above the layer it was added over; when that one is gone, above the top-level entry that now
        // holds the index below the added one's (0: at the bottom).
        int32_t reference = 0;
        if (linkedAtTopLevel(stack, below.get())) {
            reference = stack.IndexOfLayer(below.get(), true, 0);
        } else if (below) {
            Layer* entry = stack.LayerAt(std::min(addedIndex - 1, stack.LayerCount(true)), true, 0);
            while (entry != nullptr && entry->parent != nullptr) {
                entry = entry->parent;
            }
            reference = entry != nullptr && entry != stack.selectionLayer.get() ? stack.IndexOfLayer(entry, true, 0) : 0;
        }
        stack.currentIndexCache = -1;
        stack.InsertLayer(added, reference, false, 0, true);
        stack.RebuildBelowComposite();
        stack.RebuildAboveComposite();
        stack.CompositeDirtyRegion();
        stack.ResetActiveRegion();
        // Back in the stack after an auto-save that no longer listed it, which may have dropped its file.
        added->autoSaveDirty = true;
    }
    paintManager->ReplaceLayerStack(&stack, stackIndex);
    *refresh = true;
    undone = false;
}

std::int64_t PntUndoLayerAdd::HeldSize() {
    return PntUndoLayer::HeldSize() + static_cast<std::int64_t>(sizeof(Layer));
}

std::int64_t PntUndoLayerAdd::ObjectSize() const {
    return sizeof(PntUndoLayerAdd);
}
