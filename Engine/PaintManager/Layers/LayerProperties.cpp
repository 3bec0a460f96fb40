// Layer and stack property setters: the value first, then the layer address, then the stack. A missing
// stack or layer changes nothing; unchanged values and refused changes are silent
// (the position setter answers a refusal).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Layers/Layer/Layer.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"

namespace {

char* duplicateText(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy == nullptr) {
        throw std::bad_alloc();
    }
    std::memcpy(copy, text, n);
    return copy;
}

// The canvas area a layer shows in. A group's own image is its last composite, which may be stale or,
// for a pass-through group, never built: its area is that of its members.
ilTile shownArea(Layer& layer) {
    if (LayerGroup* group = LayerGroup::AsGroup(&layer)) {
        ilTile area{0, 0, 0, 0, 0, 0};
        for (Layer* child = group->firstChild.get(); child != nullptr; child = child->next.get()) {
            area = ilTile::unionBox(area, shownArea(*child));
        }
        return area;
    }
    ilTile bounds{0, 0, 0, 0, 0, 1};
    layer.GetBounds(bounds, false, false);
    bounds.x += layer.GetPositionX();
    bounds.y += layer.GetPositionY();
    return bounds;
}

}  // namespace

void PaintManager::RedrawWholeCanvas(LayerStack& stack) {
    stack.InvalidateRect(stack.GetCanvasRect());
    if (autoRedraw) {
        stack.RefreshScreen();
    }
}

void PaintManager::RedrawLayerArea(LayerStack& stack, Layer& layer) {
    stack.InvalidateRect(ilTile::intersection(shownArea(layer), stack.GetCanvasRect()));
    // Through the screen hook: a host that draws the stack itself is asked to repaint the region; composited
    // here alone, the new picture never reached its view.
    if (autoRedraw) {
        stack.RefreshScreen();
    }
}

void PaintManager::SetCurrentLayer(int32_t layerIndex, int32_t stackIndex, bool redraw, bool force,
                                   bool includeGroups) {
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        return;
    }
    om::RefPtr<LayerStack> keep(stack);
    const OverlayState overlays = SuspendOverlays();
    if (IsCacheTimerPending()) {
        OnCacheTimer();
    }
    stack->SetCurrentLayer(layerIndex, redraw, force, includeGroups);
    RestoreOverlays(overlays);
}

void PaintManager::SetLayerName(const omString::IString& name, int32_t layerIndex, int32_t stackIndex) {
    LayerStack* stack = GetLayerStack(stackIndex);
    if (Layer* layer = stack != nullptr ? stack->LayerAt(layerIndex, true) : nullptr) {
        layer->SetName(name);
        stack->NotifyLayersChanged(true);
    }
}

void PaintManager::SetLayerNameByHandle(const omString::IString& name, int64_t handle, int32_t stackIndex) {
    LayerStack* stack = GetLayerStack(stackIndex);
    if (Layer* layer = LayerByHandle(handle, stackIndex)) {
        layer->SetName(name);
        stack->NotifyLayersChanged(true);
    }
}

void PaintManager::SetLayerTag(const char* tag, int64_t handle, int32_t stackIndex) {
    LayerStack* stack = GetLayerStack(stackIndex);
    if (Layer* layer = LayerByHandle(handle, stackIndex)) {
        layer->SetObjectString(tag);
        stack->NotifyLayersChanged(true);
    }
}

void PaintManager::SetLayerOpacity(float opacity, int32_t layerIndex, int32_t stackIndex) {
    LayerStack* stack = GetLayerStack(stackIndex);
    Layer* layer = stack != nullptr ? stack->LayerAt(layerIndex, true) : nullptr;
    if (layer == nullptr || layer->opacity == opacity) {
        return;
    }
    layer->SetOpacity(opacity);
    stack->MarkLayerChanged(om::RefPtr<Layer>(layer), true);  // stored composites holding the layer go
    stack->RebuildBelowComposite();
    stack->RebuildAboveComposite();
    RedrawLayerArea(*stack, *layer);
}

void PaintManager::SetLayerVisible(bool visible, int32_t layerIndex, int32_t stackIndex, int32_t kind) {
    LayerStack* stack = GetLayerStack(stackIndex);
    Layer* layer = stack != nullptr ? stack->LayerAt(layerIndex, true) : nullptr;
    if (layer == nullptr || layer->visible == visible) {
        return;
    }
    layer->SetVisible(visible, kind);
    stack->MarkLayerChanged(om::RefPtr<Layer>(layer), true);  // stored composites holding the layer go
    stack->RebuildBelowComposite();
    stack->RebuildAboveComposite();
    RedrawLayerArea(*stack, *layer);
}

void PaintManager::SetLayerLocked(bool locked, int32_t layerIndex, int32_t stackIndex) {
    Layer* layer = LayerAtIndex(layerIndex, stackIndex);
    if (layer == nullptr || (!locked && (layer->flags & LayerFlags::kLockAnchor) != 0)) {
        return;
    }
    layer->SetLocked(locked, false);
}

void PaintManager::SetLayerBlendMode(int32_t mode, int64_t handle, int32_t stackIndex) {
    LayerStack* stack = GetLayerStack(stackIndex);
    Layer* layer = LayerByHandle(handle, stackIndex);
    if (layer == nullptr) {
        return;
    }
    const auto isMaskMode = [](int32_t m) { return m == LayerBlend::kLayerMask || m == LayerBlend::kLayerMaskInverse; };
    const bool wholeCanvas = isMaskMode(layer->blendMode) || isMaskMode(mode);
    layer->SetBlendMode(mode);
    stack->MarkLayerChanged(om::RefPtr<Layer>(layer), true);  // stored composites holding the layer go
    stack->RebuildBelowComposite();
    stack->RebuildAboveComposite();
    if (wholeCanvas) {
        RedrawWholeCanvas(*stack);
    } else {
        RedrawLayerArea(*stack, *layer);
    }
}

void PaintManager::SetLayerColorLabel(int32_t label, int32_t layerIndex, int32_t stackIndex) {
    LayerStack* stack = GetLayerStack(stackIndex);
    if (Layer* layer = LayerAtIndex(layerIndex, stackIndex)) {
        layer->SetColorLabel(label);
        stack->NotifyLayersChanged(true);
    }
}

void PaintManager::SetLayerFlags(uint32_t flags, int64_t handle, int32_t stackIndex) {
    LayerStack* stack = GetLayerStack(stackIndex);
    if (Layer* layer = LayerByHandle(handle, stackIndex)) {
        layer->SetFlags(flags);
        stack->NotifyLayersChanged(true);
        if (currentStack) {
            currentStack->UpdateLayerFlags();
        }
    }
}

void PaintManager::SetLayerPreserveTransparency(int32_t value, int32_t layerIndex, int32_t stackIndex) {
    if (Layer* layer = LayerAtIndex(layerIndex, stackIndex)) {
        layer->preserveTransparency = value;
        layer->modified = true;
        layer->autoSaveDirty = true;
    }
}

void PaintManager::SetLayerClippingMask(bool on, int32_t layerIndex, int32_t stackIndex, bool noRedraw) {
    LayerStack* stack = GetLayerStack(stackIndex);
    if (Layer* layer = stack != nullptr ? stack->LayerAt(layerIndex, true) : nullptr) {
        stack->SetLayerClippingMask(layer, on, noRedraw);
    }
}

bool PaintManager::SetLayerPosition(const Transform2D& transform, float x, float y, int32_t layerIndex,
                                    int32_t stackIndex, bool redrawComposite, bool noClamp) {
    LayerStack* stack = GetLayerStack(stackIndex);
    Layer* layer = stack != nullptr ? stack->LayerAt(layerIndex, true) : nullptr;
    if (layer == nullptr || !std::isfinite(x) || !std::isfinite(y)) {
        return false;
    }
    if (!noClamp) {
        stack->ClampLayerPosition(*layer, x, y);
    }
    layer->SetPositionFor(transform, x, y);
    stack->MarkLayerChanged(om::RefPtr<Layer>(layer), true);
    if (redrawComposite) {
        stack->RebuildBelowComposite();
        stack->RebuildAboveComposite();
        RedrawWholeCanvas(*stack);
    }
    if (!(currentStack && currentStack->IsInProxyMode())) {
        RestartCacheTimer();
    }
    return true;
}

void PaintManager::SetLayerPivot(float x, float y, int32_t valid, int32_t layerIndex, int32_t stackIndex) {
    LayerStack* stack = GetLayerStack(stackIndex);
    if (Layer* layer = stack != nullptr ? stack->LayerAt(layerIndex, true) : nullptr) {
        layer->pivotX = x - float(stack->canvasOriginX);
        layer->pivotY = y - float(stack->canvasOriginY);
        layer->pivotSet = valid != 0;
    }
}

void PaintManager::SetLayerUUID(const omUUID& uuid, int64_t handle, int32_t stackIndex) {
    if (Layer* layer = LayerByHandle(handle, stackIndex)) {
        layer->uuid = uuid;
    }
}

void PaintManager::SetLayerStackName(const char* name, int32_t stackIndex) {
    if (LayerStack* stack = GetLayerStack(stackIndex)) {
        char* copy = duplicateText(name);
        std::free(stack->documentTag);
        stack->documentTag = copy;
    }
}

void PaintManager::SetLayerModified(bool modified, int64_t handle, int32_t stackIndex) {
    if (Layer* layer = LayerByHandle(handle, stackIndex)) {
        layer->modified = modified;
    }
}

void PaintManager::SetLayerAutoSaveDirty(bool dirty, int64_t handle, int32_t stackIndex) {
    if (Layer* layer = LayerByHandle(handle, stackIndex)) {
        layer->autoSaveDirty = dirty;
    }
}

void PaintManager::SetGroupExpanded(int64_t handle, bool expanded, int32_t stackIndex) {
    if (LayerGroup* group = LayerGroup::AsGroup(LayerByHandle(handle, stackIndex))) {
        group->collapsed = !expanded;
    }
}

void PaintManager::SetSelectionShown(bool shown, int32_t stackIndex) {
    LayerStack* stack = GetLayerStack(stackIndex);
    if (stack == nullptr || !stack->selectionLayer) {
        return;
    }
    stack->selectionLayer->maskEnabled = shown;
    RedrawWholeCanvas(*stack);
}

void PaintManager::UpdateLayerLockState(int32_t stackIndex) {
    if (LayerStack* stack = GetLayerStack(stackIndex)) {
        stack->UpdateLayerFlags();
    }
}
