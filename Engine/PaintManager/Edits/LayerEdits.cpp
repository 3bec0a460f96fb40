// Layer edits through the paint manager: adding and removing layers, pixel edits with a stroke record of
// the layer they change, selection clears, fills, the copy of an image into the current layer, and the
// small stack services. Every edit runs in the same bracket: leave proxy mode where it says so, take the
// overlays down, record undo, edit through the stack, put the overlays back, restart the cached-image timer.
#include "Base/PlatformHooks.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/PntUndoDatabase.h"
#include "PaintManager/Undo/PntUndoOper.h"

namespace {

const char kLayerEditsNoLayer[] =
    "No image layer present. Please create a new Image Layer before using Floodfill.";

void tellNoLayerForEdit(int32_t stackIndex) {
    if (platformHooks.message != nullptr) {
        platformHooks.message(kLayerEditsNoLayer, stackIndex, 0, 0);
    }
}

// The layer whose index, counted through groups, is one more than the layer's: the bottom-most member of
// the next layer in its list (a group's members come before the group), else the enclosing group, else at
// the top level the selection layer.
Layer* layerNumberedAfter(const LayerStack& stack, Layer* layer) {
    if (Layer* next = layer->next.get()) {
        while (LayerGroup* group = LayerGroup::AsGroup(next)) {
            if (!group->firstChild) {
                break;
            }
            next = group->firstChild.get();
        }
        return next;
    }
    return layer->parent != nullptr ? layer->parent : stack.selectionLayer.get();
}

// The add lands in the stack's top-level list: the layer it goes above (the current one for -2) is not a
// group member, and the current layer is not the selection layer.
bool addsAtTopLevel(const LayerStack& stack, int32_t position, int64_t group) {
    const Layer* current = stack.currentLayer.get();
    if (group != 0 || (current != nullptr && current == stack.selectionLayer.get())) {
        return false;
    }
    const Layer* reference = position == -2 ? current : stack.LayerAt(position, true, 0);
    return reference == nullptr || reference == stack.selectionLayer.get() || reference->parent == nullptr;
}

void addToUndo(PntUndoOper* record) {
    if (PntUndoList* list = GetPntUndoDatabase(); list != nullptr && record != nullptr) {
        list->Add(om::RefPtr<PntUndoOper>(record));
    }
}

}  // namespace

// ---- adding and removing layers --------------------------------------------------------------------------

int64_t PaintManager::AddLayer(ilImage* colorImage, ilImage* stencilImage, bool asMask, int32_t shapeKind,
                               bool recordUndo, int32_t stackIndex, int32_t offsetX, int32_t offsetY, bool asShape,
                               bool shrink, int32_t position, bool asStencil, int64_t parentGroup,
                               bool notifyCaches) {
    if (ResolveLayerStack(stackIndex) == nullptr) {
        return -1;
    }
    const OverlayState overlays = SuspendOverlays();
    const int64_t group = parentGroup == -1 ? 0 : parentGroup;
    // An add at the top level is recorded by the layer it makes; one into a group, or during a stroke, by a
    // snapshot of the stack.
    om::RefPtr<PntUndoLayerAdd> addRecord;
    if (recordUndo && IsUndoEnabled()) {
        LayerStack* before = ResolveLayerStack(stackIndex);
        if (!brushStrokeInProgress && addsAtTopLevel(*before, position, group)) {
            addRecord = om::RefPtr<PntUndoLayerAdd>(new PntUndoLayerAdd(this, stackIndex, before, "KvdLayerAdd"));
        } else {
            RecordLayerStackUndo(stackIndex, true);
        }
    }
    LayerStack* stack = ResolveLayerStack(stackIndex);
    // The caches are built once, after a layer added under a clipping layer has joined its run: a second
    // rebuild for the clipping flag would recomposite the whole run at every add.
    const int32_t index = stack->AddLayer(colorImage, stencilImage, asMask, asStencil, false, asShape, shapeKind,
                                          position, false, offsetX, offsetY, shrink, group, true);
    // The new layer is the current one at index; the layer numbered after it is found from it rather than
    // by counting the stack again.
    Layer* added = index >= 1 ? stack->currentLayer.get() : nullptr;
    if (added != nullptr && layerNumberedAfter(*stack, added) != nullptr &&
        layerNumberedAfter(*stack, added)->clippingMask) {
        stack->SetLayerClippingMask(added, true, true);
    }
    if (addRecord) {
        addRecord->SetAddedLayer(added, index);
        addToUndo(addRecord.get());
    }
    if (notifyCaches && index >= 1) {
        stack->RebuildBelowComposite();
        stack->RebuildAboveComposite();
        stack->CompositeDirtyRegion();
        stack->ResetActiveRegion();
    }
    if (brushStrokeInProgress) {
        std::vector<ilTile> pages;
        for (const auto& entry : strokeTiles.pages()) {
            pages.push_back(entry.second);
        }
        stack->InvalidateTiles(pages);
    }
    RestoreOverlays(overlays);
    RestartCacheTimer();
    return added != nullptr ? added->handle : -1;
}

// -1 without a stack: handle 0 is a real layer's.
int64_t PaintManager::AddLayerGroup(const omString::IString& name, bool recordUndo, int32_t stackIndex,
                                    int64_t parentGroup, int32_t position, bool inGroups) {
    if (ResolveLayerStack(stackIndex) == nullptr) {
        return -1;
    }
    const OverlayState overlays = SuspendOverlays();
    if (recordUndo && IsUndoEnabled()) {
        RecordLayerStackUndo(stackIndex, true);
    }
    const int64_t handle =
        ResolveLayerStack(stackIndex)->AddLayerGroup(name, parentGroup == -1 ? 0 : parentGroup, position, inGroups);
    RestoreOverlays(overlays);
    RestartCacheTimer();
    return handle;
}

void PaintManager::DeleteCurrentLayer(int32_t stackIndex) {
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr || !stack->currentLayer) {
        return;
    }
    if (stack->LayerCount(true) == 1) {
        ClearLayer(stackIndex);
        return;
    }
    const OverlayState overlays = SuspendOverlays();
    if (IsUndoEnabled()) {
        RecordLayerStackUndo(stackIndex, true);
    }
    stack = ResolveLayerStack(stackIndex);
    stack->DeleteLayer(stack->currentLayer->handle, true);
    RestoreOverlays(overlays);
    RestartCacheTimer();
}

void PaintManager::RemoveAllLayers(int32_t stackIndex) {
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        return;
    }
    SetBlurOverlay(false, false);
    SetSharpenOverlay(false, false);
    stack->RemoveAllLayers();
    stack->SetCanvasOrigin(0, 0);
    RestartCacheTimer();
}

int64_t PaintManager::SelectLayerBelow() {
    LayerStack* stack = currentStack.get();
    if (stack == nullptr || !stack->currentLayer) {
        return -1;
    }
    const OverlayState overlays = SuspendOverlays();
    stack->SetCurrentLayer(stack->GetCurrentLayerIndex() - 1, true, false, true);
    RestoreOverlays(overlays);
    RestartCacheTimer();
    return stack->currentLayer ? stack->currentLayer->handle : -1;
}

void PaintManager::DuplicateCurrentLayer(int32_t stackIndex) {
    if (ResolveLayerStack(stackIndex) == nullptr) {
        return;
    }
    ExitProxyMode(stackIndex);
    const OverlayState overlays = SuspendOverlays();
    if (IsUndoEnabled()) {
        RecordLayerStackUndo(stackIndex, true);
    }
    ResolveLayerStack(stackIndex)->DuplicateCurrentLayer();
    RestoreOverlays(overlays);
    RestartCacheTimer();
}

bool PaintManager::DeleteHiddenLayers(bool query, int32_t stackIndex, bool redraw) {
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        return false;
    }
    if (query) {
        return stack->DeleteHiddenLayers(true, redraw);
    }
    BeginLayerStackEdit(stackIndex);
    const bool deleted = ResolveLayerStack(stackIndex)->DeleteHiddenLayers(false, redraw);
    EndLayerStackEdit(true);
    return deleted;
}

bool PaintManager::DeleteLayerList(const std::vector<int32_t>& indices, int32_t stackIndex, bool query, bool redraw) {
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        return false;
    }
    if (query) {
        return stack->DeleteLayers(indices, true, redraw);
    }
    BeginLayerStackEdit(stackIndex);
    const bool deleted = ResolveLayerStack(stackIndex)->DeleteLayers(indices, false, redraw);
    EndLayerStackEdit(true);
    return deleted;
}

void PaintManager::DuplicateLayers(const std::vector<int32_t>& indices, std::vector<int32_t>& out,
                                   int32_t stackIndex) {
    if (ResolveLayerStack(stackIndex) == nullptr) {
        return;
    }
    BeginLayerStackEdit(stackIndex);
    ResolveLayerStack(stackIndex)->DuplicateLayers(indices, out);
    EndLayerStackEdit(false);
}

// ---- pixel edits with a stroke record --------------------------------------------------------------------

void PaintManager::ClearLayer(int32_t stackIndex) {
    if (ResolveLayerStack(stackIndex) == nullptr) {
        return;
    }
    ExitProxyMode(stackIndex);
    const OverlayState overlays = SuspendOverlays();
    RecordStrokeUndo(kCurrent, stackIndex, true);
    ResolveLayerStack(stackIndex)->ClearLayer(true);
    RestoreOverlays(overlays);
    RestartCacheTimer();
}

bool PaintManager::ClearSelection(int32_t stackIndex) {
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        return false;
    }
    SetHasSelection(false, stackIndex);
    ilTile box;
    ilSmartImage* mask = stack->selectionLayer ? ilSmartImage::isSmartImage(stack->selectionLayer->GetImage())
                                               : nullptr;
    if (mask == nullptr || mask->getDataBounds(box).isEmpty()) {
        return false;
    }
    RecordStrokeUndo(stack->LayerCount(true) + 1, stackIndex, true);
    ResolveLayerStack(stackIndex)->ClearSelection();
    return true;
}

void PaintManager::FlipLayer(bool horizontal, bool vertical, int64_t handle) {
    if (!horizontal && !vertical) {
        return;
    }
    int32_t layerIndex = -1, stackIndex = -1;
    FindLayer(handle, layerIndex, stackIndex);
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        return;
    }
    RecordStrokeUndo(stack->IndexOfHandle(handle, true), stackIndex, true);
    ResolveLayerStack(stackIndex)->FlipLayer(horizontal, vertical, handle);
    RestartCacheTimer();
}

void PaintManager::FloodFill(int32_t x, int32_t y, float tolerance, const PaintColor& color, bool sampleMerged,
                             ilImage* sample, int32_t sampleStackIndex, int32_t stackIndex) {
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr || !stack->currentLayer) {
        tellNoLayerForEdit(stackIndex);
        return;
    }
    // In proxy mode the fill stays pending and is recorded when it is applied.
    lastFillUndo.reset();
    if (!stack->IsInProxyMode()) {
        lastFillUndo = RecordStrokeUndo(kCurrent, stackIndex, true);
    }
    ResolveLayerStack(stackIndex)->FloodFill(x, y, tolerance, color, sampleMerged, sample,
                                            GetLayerStack(sampleStackIndex), -2);
    RestartCacheTimer();
}

void PaintManager::CopyImageIntoLayer(ilImage* image) {
    LayerStack* stack = currentStack.get();
    if (image == nullptr || stack == nullptr || !stack->currentLayer) {
        return;
    }
    pendingStrokeUndo = RecordStrokeUndo(kCurrent, kCurrent, false);
    Layer* layer = stack->currentLayer.get();
    ilTile box;
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
        smart->getDataBounds(box);
    } else {
        image->validate();
        box = ilTile{0, 0, 0, image->size.x, image->size.y, 1};
    }
    if (ilImage* target = layer->GetImage(); target != nullptr && !box.isEmpty()) {
        target->copyTile(box.x, box.y, 0, box.nx, box.ny, 1, image, box.x, box.y, 0, nullptr, 1);
        layer->MarkChanged();
    }
    int32_t x = 0, y = 0;
    layer->GetPosition(x, y);
    InvalidateRect(ilTile{box.x + x, box.y + y, 0, box.nx, box.ny, 1}, kCurrent);
    if (autoRedraw) {
        RefreshCurrentLayerStack();
    }
    if (pendingStrokeUndo) {
        addToUndo(pendingStrokeUndo.get());
        pendingStrokeUndo.reset();
    }
    RestartCacheTimer();
}

bool PaintManager::RecordCurrentLayerStackUndo(int32_t stackIndex) {
    LayerStack* alternate = GetLayerStack(stackIndex);
    if (alternate == nullptr || !currentStack || !IsUndoEnabled()) {
        return false;
    }
    const int32_t alternateSlot = IndexOfLayerStack(alternate);
    addToUndo(new PntUndoLayerStack(this, kCurrent, currentStack->GetCurrentLayerIndex(), currentStack.get(),
                                    currentStack->currentLayer.get(), alternateSlot, "KvdLayerStack"));
    return true;
}

// ---- stack services ----------------------------------------------------------------------------------------

void PaintManager::InvalidateRect(const ilTile& tile, int32_t stackIndex) {
    if (LayerStack* stack = GetLayerStack(stackIndex)) {
        stack->InvalidateRect(tile);
    }
}

void PaintManager::AddDirtyRect(const ilTile& tile, int32_t stackIndex) {
    if (LayerStack* stack = GetLayerStack(stackIndex)) {
        stack->AccumulateDirtyRect(tile);
    }
}

void PaintManager::ResetChangeCount(int32_t stackIndex) {
    if (LayerStack* stack = GetLayerStack(stackIndex)) {
        stack->ResetChangeCount();
    }
}

void PaintManager::EraseCurrentLayer(int32_t stackIndex) {
    if (ResolveLayerStack(stackIndex) == nullptr) {
        return;
    }
    ExitProxyMode(stackIndex);
    const OverlayState overlays = SuspendOverlays();
    ResolveLayerStack(stackIndex)->EraseCurrentLayer();
    RestoreOverlays(overlays);
}
