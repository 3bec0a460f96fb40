// More layer edits through the paint manager: placed and text layers, clears by handle and by rectangle,
// select-all, the canvas flip, the pending fill, colour adjustment, and the stack services the document
// readers, gradient handles and brush previews use. Same bracket as the other edits: leave proxy mode where
// needed, overlays down, record undo, edit through the stack, overlays back, restart the cached-image timer.
#include <algorithm>

#include "Image/Adjust/ColorAdjustImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "PaintOps/Fill/PindleFloodFill.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Stack/PixelEditMasks.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/PntUndoDatabase.h"
#include "PaintManager/Undo/PntUndoOper.h"

namespace {

// Flag word of a text layer: the text bit and both display toggles.
constexpr uint32_t kTextLayerFlags = 165;

// Transparent in every pixel format a layer uses (up to four float channels).
const uint8_t kClearRow[16] = {};

void clearTile(ilImage* image, const ilTile& box) {
    if (image != nullptr && !box.isEmpty()) {
        image->fillTile(box.x, box.y, 0, box.nx, box.ny, 1, kClearRow, nullptr, nullptr);
    }
}

}  // namespace

// ---- adding layers ---------------------------------------------------------------------------------------

int64_t PaintManager::AddLayerAt(int64_t parentGroup, ilImage* colorImage, bool recordUndo, const LayerAddDesc& desc) {
    int32_t stackIndex = desc.stackIndex;
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        return -1;
    }
    int32_t position = desc.position;
    if (parentGroup != -1) {
        Layer* parent = stack->FindLayerByHandle(parentGroup);
        if (parent == nullptr || !parent->IsGroup()) {
            return -1;
        }
        if (position == -1) {
            position = 1;
            while (stack->LayerAt(position, true, parentGroup) != nullptr) {
                ++position;
            }
        }
    } else if (position == -1) {
        position = stack->LayerCount(true) + 1;
    }
    const int64_t handle =
        AddLayer(colorImage, nullptr, desc.asMask, desc.shapeKind, recordUndo, stackIndex, desc.offsetX, desc.offsetY,
                 desc.asShape, desc.shrink, position, desc.asStencil, parentGroup, desc.notifyCaches);
    if (desc.textObject != nullptr && handle != -1) {
        SetLayerFlags(kTextLayerFlags, handle, stackIndex);
        SetLayerTextObj(desc.textObject, handle, stackIndex);
        if (LayerStack* now = GetLayerStack(stackIndex)) {
            SetLayerTogglesInitialized(false, now->IndexOfHandle(handle, true), stackIndex);
        }
    }
    return handle;
}

int64_t PaintManager::AddTextLayer(LayerTextObj* textObject, float x, float y) {
    if (!currentStack) {
        return -1;
    }
    const uint8_t clear[4] = {0, 0, 0, 0};
    om::RefPtr<ilImage> image(new ilSmartImage(ilPixel(ilUChar, 4, clear)));
    const int32_t slot = IndexOfLayerStack(currentStack.get());
    const int64_t handle =
        AddLayer(image.get(), nullptr, false, 0, true, slot, 0, 0, false, false, kCurrent, false, -1, true);
    if (handle == -1) {
        return -1;
    }
    LayerStack* stack = GetLayerStack(slot);
    const int32_t index = stack->IndexOfHandle(handle, true);
    if (x != 0.0f || y != 0.0f) {
        Transform2D move;
        move.translateX = x;
        move.translateY = y;
        move.updateCache();
        SetLayerTransform(move, 1, &index, 0, slot, 0, false);
    }
    SetLayerFlags(kTextLayerFlags, handle, slot);
    SetLayerTextObj(textObject, handle, slot);
    SetLayerTogglesInitialized(false, index, slot);
    return handle;
}

// ---- pixel edits with a stroke record --------------------------------------------------------------------

void PaintManager::ClearLayerByHandle(int64_t handle, bool insideSelection) {
    int32_t layerIndex = -1, stackIndex = -1;
    FindLayer(handle, layerIndex, stackIndex);
    if (ResolveLayerStack(stackIndex) == nullptr) {
        return;
    }
    ExitProxyMode(stackIndex);
    const OverlayState overlays = SuspendOverlays();
    RecordStrokeUndo(layerIndex, stackIndex, true);
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (insideSelection && stack->HasSelection()) {
        stack->ClearInsideSelection(handle, true);
    } else if (Layer* layer = stack->FindLayerByHandle(handle); layer != nullptr && !layer->IsGroup()) {
        ilImage* image = layer->GetImage();
        const ilTile box = pixeledit::dataBox(image);
        clearTile(image, box);
        stack->MarkLayerChanged(om::RefPtr<Layer>(layer), true);
        stack->InvalidateRect(ilTile{box.x + layer->GetPositionX(), box.y + layer->GetPositionY(), 0, box.nx, box.ny, 1});
    }
    RestoreOverlays(overlays);
    RestartCacheTimer();
}

void PaintManager::SelectAll(int32_t stackIndex) {
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        return;
    }
    if (!stack->selectionLayer) {
        stack->ClearSelection();  // makes the (empty) selection layer the record is made of
    }
    RecordStrokeUndo(stack->LayerCount(true) + 1, stackIndex, true);
    stack = ResolveLayerStack(stackIndex);
    Layer* selection = stack->selectionLayer.get();
    if (selection == nullptr || selection->GetImage() == nullptr) {
        return;
    }
    // 255 masks a pixel off: every pixel, stored or not, is masked, the start of a selection that a tool
    // then frees.
    stack->MaskAll();
    const ilTile canvas = stack->GetCanvasRect();
    stack->MarkLayerChanged(om::RefPtr<Layer>(selection), false);
    stack->RefreshPaintMask();
    stack->InvalidateRect(canvas);
}

void PaintManager::ClearLayerRect(const ilTile& canvasTile, int64_t handle, bool recordUndo) {
    int32_t layerIndex = -1, stackIndex = -1;
    FindLayer(handle, layerIndex, stackIndex);
    if (ResolveLayerStack(stackIndex) == nullptr) {
        return;
    }
    ExitProxyMode(stackIndex);
    const OverlayState overlays = SuspendOverlays();
    if (recordUndo) {
        RecordStrokeUndo(layerIndex, stackIndex, true);
    }
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (Layer* layer = stack->FindLayerByHandle(handle); layer != nullptr && !layer->IsGroup()) {
        const ilTile local{canvasTile.x - layer->GetPositionX(), canvasTile.y - layer->GetPositionY(), 0,
                           canvasTile.nx, canvasTile.ny, 1};
        clearTile(layer->GetImage(), local);
        stack->MarkLayerChanged(om::RefPtr<Layer>(layer), true);
        stack->InvalidateRect(ilTile{canvasTile.x, canvasTile.y, 0, canvasTile.nx, canvasTile.ny, 1});
    }
    RestoreOverlays(overlays);
    RestartCacheTimer();
}

bool PaintManager::AdjustLayerColors(int64_t handle, int32_t stackIndex, const ColorAdjustParm* params,
                                     ColorAdjustAnalysis** analysis) {
    if (ResolveLayerStack(stackIndex) == nullptr) {
        return false;
    }
    RecordStrokeUndo(kCurrent, stackIndex, true);
    return ResolveLayerStack(stackIndex)->AdjustLayerColors(handle, params, analysis);
}

void PaintManager::ApplyPendingFill(int32_t stackIndex) {
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr || !stack->currentLayer) {
        return;
    }
    lastFillUndo = RecordStrokeUndo(kCurrent, stackIndex, true);
    stack = ResolveLayerStack(stackIndex);
    Layer* layer = stack->currentLayer.get();
    if (pixeledit::dataBox(layer->GetImage()).isEmpty()) {
        stack->FillCurrentLayer();
    } else if (stack->fillOperation && ilSmartImage::isSmartImage(layer->GetImage()) != nullptr) {
        // The flood fill kept since proxy mode goes into the (now recorded) layer, then is done with.
        stack->fillOperation->applyColour(stack->fillOperation->lastColour, layer->GetImage());
        layer->MarkChanged();
        stack->InvalidateFillBox(layer, false);
        stack->fillOperation.reset();
    }
    RestartCacheTimer();
}

bool PaintManager::ColorAdjustImage(ilImage* image, const ColorAdjustParm* params, ColorAdjustAnalysis** analysis) {
    if (image == nullptr) {
        return false;
    }
    image->validate();
    const int32_t w = image->size.x, h = image->size.y;
    if (w < 1 || h < 1) {
        return false;
    }
    om::RefPtr<ilColorAdjustImg> work(new ilColorAdjustImg(w, h, image->size.z, image->size.c, image->dataType,
                                                           ilInterleaved));
    work->validate();
    work->copyTile(0, 0, 0, w, h, 1, image, 0, 0, 0, nullptr, 1);
    work->adjust(params, analysis);
    // A straight copy back: the adjusted pixels replace the old ones whole.
    image->copyTile(0, 0, 0, w, h, 1, work.get(), 0, 0, 0, nullptr, 1);
    image->validate();
    return true;
}

// ---- whole-stack edits with a snapshot -------------------------------------------------------------------

void PaintManager::FlipCanvas(bool horizontal, bool vertical, int32_t stackIndex) {
    if ((!horizontal && !vertical) || ResolveLayerStack(stackIndex) == nullptr) {
        return;
    }
    if (IsUndoEnabled()) {
        RecordLayerStackUndo(stackIndex, true);
    }
    // The snapshot put its copy into the slot: the flip works on that.
    LayerStack* stack = ResolveLayerStack(stackIndex);
    stack->BakeCanvasOrigin();
    const int32_t count = stack->LayerCount(true);
    for (int32_t i = 1; i <= count; ++i) {
        Layer* layer = stack->LayerAt(i, true, 0);
        if (layer == nullptr || layer->IsGroup()) {
            continue;  // groups hold no pixels; their members flip one by one
        }
        layer->Flip(horizontal, vertical);
        stack->MirrorLayerPosition(layer, horizontal, vertical);
        stack->MarkLayerChanged(om::RefPtr<Layer>(layer), true);
    }
    RestartCacheTimer();
    stack->Refresh(true, true);
}

// ---- stack services --------------------------------------------------------------------------------------

om::RefPtr<ilImage> PaintManager::FlattenLayerStack(int32_t stackIndex, int32_t flags) {
    LayerStack* stack = GetLayerStack(stackIndex);
    if (stack == nullptr) {
        return {};
    }
    const ilTile canvas = stack->GetCanvasRect();
    // Every layer takes part; only the background bit is the caller's choice.
    om::RefPtr<ilImage> image = stack->CompositeLayersWithFlags(int32_t(0xFFFF7FFFu) | (flags & 0x8000));
    // Writes grow a paged image to whole pages: trim it back so the result is the canvas and no larger.
    if (ilSmartImage* paged = ilSmartImage::isSmartImage(image.get())) {
        paged->setBounds(canvas, true);
    }
    return image;
}

void PaintManager::MarkCompositeDirty(int32_t stackIndex) {
    if (LayerStack* stack = GetLayerStack(stackIndex)) {
        stack->AccumulateDirtyRect(stack->GetCanvasRect());
        stack->InvalidateRect(stack->GetCanvasRect());
    }
}

void PaintManager::LayerToView(float& x, float& y, int32_t layerIndex, int32_t stackIndex) const {
    if (LayerStack* stack = GetLayerStack(stackIndex)) {
        stack->LayerToView(x, y, layerIndex);
    }
}

void PaintManager::DetachStampTarget() {
    om::RefPtr<ilImage> none;
    ClearStrokeTarget(none);
}

void PaintManager::PutLayersIntoGroups(const std::vector<int64_t>& handles, const std::vector<int32_t>& parentPositions,
                                       int32_t stackIndex) {
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        return;
    }
    const size_t count = std::min(handles.size(), parentPositions.size());
    for (size_t i = 0; i < count; ++i) {
        const int32_t parent = parentPositions[i];
        if (parent < 1 || size_t(parent) > handles.size() || size_t(parent) == i + 1) {
            continue;
        }
        const int64_t group = handles[size_t(parent) - 1];
        Layer* groupLayer = ResolveLayerStack(stackIndex)->FindLayerByHandle(group);
        if (groupLayer == nullptr || !groupLayer->IsGroup()) {
            continue;
        }
        // The end of the group: after its last nested layer.
        LayerStack* now = ResolveLayerStack(stackIndex);
        int32_t end = 1;
        while (now->LayerAt(end, true, group) != nullptr) {
            ++end;
        }
        MoveLayersByHandle({handles[i]}, end, stackIndex, group, false, false, false, false);
    }
    if (LayerStack* now = ResolveLayerStack(stackIndex)) {
        now->ValidateClippingMasks();
    }
}

void PaintManager::SyncCurrentLayer(bool redraw, bool detach) {
    LayerStack* stack = currentStack.get();
    if (stack == nullptr) {
        return;
    }
    if (detach && stack->currentLayer) {
        DetachStrokeImages(stack->currentLayer.get());
    }
    stack->BindPaintOps();
    // The stack's stroke rectangle is the box the brush preview last showed: repaint it, then forget it.
    stack->InvalidateRect(stack->GetStrokeRectClipped());
    stack->SetStrokeRect(ilTile{0, 0, 0, 0, 0, 1});
    if (redraw && autoRedraw) {
        RefreshCurrentLayerStack();
    }
}
