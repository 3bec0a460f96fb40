// The paint manager's side of the paint undo: the layer-stack and stroke records it makes for the edits,
// clearing the database, and the host's permission to swap stacks.
#include "Base/PlatformHooks.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/PntUndoDatabase.h"
#include "PaintManager/Undo/PntUndoOper.h"

// Makes the record before the edit: its constructor puts a copy of the stack into the slot and
// keeps the original for undo. That swap happens even when add is false or undo is off, so stack
// pointers taken earlier refer to the kept original, not to the stack now shown.
om::RefPtr<PntUndoLayerStack> PaintManager::RecordLayerStackUndo(int32_t stackIndex, bool add) {
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        return {};
    }
    // Keeps the original alive through the constructor, which takes it out of its slot.
    om::RefPtr<LayerStack> held(stack);
    om::RefPtr<PntUndoLayerStack> record(new PntUndoLayerStack(this, stackIndex, stack->GetCurrentLayerIndex(), stack,
                                                               stack->currentLayer.get(), "KvdLayerStack"));
    if (add && IsUndoEnabled()) {
        if (PntUndoList* list = GetPntUndoDatabase()) {
            list->Add(om::RefPtr<PntUndoOper>(record.get()));
        }
    }
    return record;
}

// Unlike the layer-stack record, none is made while undo is off, whatever add says.
om::RefPtr<PntUndoStroke> PaintManager::RecordStrokeUndo(int32_t layerIndex, int32_t stackIndex, bool add) {
    if (!IsUndoEnabled()) {
        return {};
    }
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        return {};
    }
    Layer* layer = layerIndex == kCurrent ? stack->currentLayer.get() : stack->LayerAt(layerIndex, true, 0);
    if (layer == nullptr) {
        return {};
    }
    // Stores a real index in place of kCurrent, since another layer may be current by the time of
    // the undo.
    const int32_t index = layerIndex == kCurrent ? stack->IndexOfLayer(layer, true, 0) : layerIndex;
    om::RefPtr<PntUndoStroke> record(new PntUndoStroke(this, stackIndex, index, stack, layer, layer->colorImage.get(),
                                                       layer->stencilImage.get(), "KvdStroke"));
    if (add) {
        if (PntUndoList* list = GetPntUndoDatabase()) {
            list->Add(om::RefPtr<PntUndoOper>(record.get()));
        }
    }
    return record;
}

// The list archives its entries before it releases them; the stamp renderer is flushed even when
// no list is installed.
void PaintManager::ClearUndo() {
    if (PntUndoList* list = GetPntUndoDatabase()) {
        list->Clear();
    }
    FlushStampRenderer();
}

bool PaintManager::IsStackChangeAllowed(int32_t stackIndex) const {
    return platformHooks.canChangeStack == nullptr || platformHooks.canChangeStack(stackIndex);
}

void PaintManager::DeleteLayerStackQuietly(int32_t slot) {
    if (slot < 0 || slot >= slotCount || !stackSlots[slot]) {
        return;
    }
    // This reference puts off the release until the function returns, when slot, count and current
    // stack already agree.
    om::RefPtr<LayerStack> stack = stackSlots[slot];
    stackSlots[slot].reset();
    --stackCount;
    if (slot == currentStackIndex) {
        currentStackIndex = -1;
        currentStack.reset();
    }
}
