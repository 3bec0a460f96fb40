// Moving a set of layers to a place at the top level or inside a group.
#include <algorithm>

#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/LayerStack.h"

namespace {

// Moves layers by checking the request, taking the layers out of their places and putting them
// back next to a remembered neighbour. Handles are turned into indices and indices into layer
// pointers, so the three ways in all end in MoveLayers, which asks CanMoveLayers before it touches
// the tree. The neighbour is remembered by handle because removals shift the positions. The
// current layer and the cached index are settled after the last insertion.
bool among(const std::vector<Layer*>& layers, const Layer* layer) {
    return std::find(layers.begin(), layers.end(), layer) != layers.end();
}

}  // namespace

// Walks from the target group up through its parents and refuses when one of them is itself being
// moved. Moving G into its child H visits H, then G, and G is in the list. A move to the top level
// skips the walk.
bool LayerStack::CanMoveLayers(const std::vector<Layer*>& layers, int32_t, int64_t groupHandle,
                               const char** reason) const {
    const auto refuse = [reason](const char* text) {
        if (reason != nullptr) {
            *reason = text;
        }
        return false;
    };
    if (layers.empty()) {
        return refuse("There is no layer to move.");
    }
    const Layer* group = groupHandle != 0 ? LayerGroup::AsGroup(FindLayerByHandle(groupHandle)) : nullptr;
    for (; group != nullptr; group = group->parent) {
        if (among(layers, group)) {
            return refuse("A group cannot be moved into itself or into a group inside it.");
        }
    }
    return true;
}

bool LayerStack::MoveLayers(const std::vector<Layer*>& layers, int32_t targetIndex, int64_t groupHandle,
                            bool testOnly, bool makeCurrent, bool inheritGroupState, bool validateClipping) {
    // Cleared first, so that after a test or a real move it holds the reason of this call or null.
    refusal = nullptr;
    const bool ok = CanMoveLayers(layers, targetIndex, groupHandle, &refusal);
    if (testOnly || !ok) {
        return ok;
    }
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    LayerGroup* group = groupHandle != 0 ? LayerGroup::AsGroup(FindLayerByHandle(groupHandle)) : nullptr;
    // Looked up before anything is removed, while targetIndex still counts the layers to be moved.
    Layer* reference = group != nullptr ? group->ChildAt(targetIndex, false) : LayerAt(targetIndex, false, 0);
    if (reference == selectionLayer.get()) {
        reference = lastLayer.get();  // the selection layer is never in the list
    }
    // A layer on the move cannot mark the place. With A, B, C, D in list order and B and C moved
    // to C, the walk goes from C over B to A; if it runs out, the position stays 0.
    while (reference != nullptr && among(layers, reference)) {
        reference = reference->previous;
    }
    const int64_t referenceHandle = reference != nullptr ? reference->handle : 0;

    // The stack may hold the last reference to a layer, so these keep the layers alive between
    // removal and insertion.
    std::vector<om::RefPtr<Layer>> held(layers.begin(), layers.end());
    om::RefPtr<Layer> formerCurrent = currentLayer;
    for (Layer* layer : layers) {
        // Stored composites of the old place hold the layer too: the group it leaves changes.
        MarkLayerTreeChanged(om::RefPtr<Layer>(layer));
        if (LayerGroup* parent = LayerGroup::AsGroup(layer->parent)) {
            Layer* consumed = layer;
            consumed->retain();  // RemoveChild releases the reference it is handed
            parent->RemoveChild(consumed);
        } else {
            UnlinkLayer(layer);
        }
    }
    int32_t position = 0;
    if (referenceHandle != 0) {
        // Asked again after the removals, so the position counts only what stayed in the list.
        if (Layer* found = FindLayerByHandle(referenceHandle)) {
            position = group != nullptr ? group->PositionOfLayer(found, false) : IndexOfLayer(found, false, 0);
            position = std::max(position, 0);
        }
    }
    for (Layer* layer : layers) {
        if (group != nullptr) {
            group->InsertChild(layer, position, nullptr, false);
            if (inheritGroupState) {
                // Only a hidden or locked group changes the layer's own state; the colour label is
                // taken over in either case.
                if (!group->visible) {
                    layer->SetVisible(false, 1);
                }
                if (group->locked) {
                    layer->SetLocked(true, true);
                }
                layer->SetColorLabel(group->colorLabel);
            }
        } else {
            LinkLayer(om::RefPtr<Layer>(layer), false, position, 0, false);
        }
        // The next layer goes one place further, which keeps the given order: a start at 3 gives
        // 3, 4, 5.
        position = std::max(position + 1, 1);
        // A run of clipping masks is never split.
        if (layer->next && layer->next->clippingMask && CanBeClippingMask(static_cast<const Layer*>(layer))) {
            layer->SetClippingMask(true);
        }
        MarkLayerTreeChanged(om::RefPtr<Layer>(layer));
    }
    currentIndexCache = -1;
    if (validateClipping) {
        ValidateClippingMasks();
    }
    if (makeCurrent) {
        // Works on the layer that is current until now, so it comes before the assignment; the
        // composites are rebuilt after it.
        DropStrokeBuffers(currentLayer.get());
        currentLayer = layers.front();
        RebuildAboveComposite();
        RebuildBelowComposite();
        Refresh(false, false);
    } else if (formerCurrent && IndexOfLayer(formerCurrent.get(), true, 0) > 0) {
        currentLayer = formerCurrent;  // taking a layer out of the list moved the current layer away
    }
    return true;
}

bool LayerStack::MoveLayersByIndex(const std::vector<int32_t>& indices, int32_t targetIndex, int64_t groupHandle,
                                   bool testOnly, bool makeCurrent, bool inheritGroupState, bool validateClipping) {
    std::vector<Layer*> layers;
    ResolveTopLevelLayers(indices, layers);
    // If nothing is left, MoveLayers refuses the empty list.
    layers.erase(std::remove(layers.begin(), layers.end(), selectionLayer.get()), layers.end());
    return MoveLayers(layers, targetIndex, groupHandle, testOnly, makeCurrent, inheritGroupState, validateClipping);
}

bool LayerStack::MoveLayersByHandle(const std::vector<int64_t>& handles, int32_t targetIndex, int64_t groupHandle,
                                    bool testOnly, bool makeCurrent, bool inheritGroupState, bool validateClipping) {
    std::vector<int32_t> indices;
    for (int64_t handle : handles) {
        const int32_t index = IndexOfHandle(handle, true, 0);
        // Handles without an index from 1 to the layer count are dropped, and the others still
        // move.
        if (index > 0 && index <= LayerCount(true)) {
            indices.push_back(index);
        }
    }
    return MoveLayersByIndex(indices, targetIndex, groupHandle, testOnly, makeCurrent, inheritGroupState,
                             validateClipping);
}
