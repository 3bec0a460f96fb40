#include "PaintManager/Layers/LayerIterator.h"

#include "Layers/Layer/Layer.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"

LayerIterator::LayerIterator(int32_t stackIndex, bool skipMasks, bool backward, bool skipStencils,
                             bool fourthOption, bool groupMarkers)
    : stackIndex(stackIndex),
      skipMasks(skipMasks),
      skipStencils(skipStencils),
      backward(backward),
      fourthOption(fourthOption),
      groupMarkers(groupMarkers) {
    Reset();
}

void LayerIterator::Add(Layer* layer, int32_t depth) {
    if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
        if (groupMarkers) {
            layers.push_back(nullptr);
            depths.push_back(depth);
        }
        for (Layer* member = group->firstChild.get(); member != nullptr; member = member->next.get()) {
            Add(member, depth + 1);
        }
    }
    layers.push_back(layer);
    depths.push_back(depth);
}

void LayerIterator::Reset() {
    layers.clear();
    depths.clear();
    stack = PaintManager::Instance().ResolveLayerStack(stackIndex);
    if (stack != nullptr) {
        for (Layer* layer = stack->firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
            // Without either skip option every layer is taken: a walk that lists nothing is of no use, and
            // whole-stack walks (crop, background frame) pass neither.
            if ((skipMasks && layer->isMask) || (skipStencils && layer->isStencil)) {
                continue;
            }
            Add(layer, 1);
        }
    }
    const int32_t count = int32_t(layers.size());
    cursor = backward ? (count > 0 ? count - 1 : 0) : 0;
    total = remaining = count;
}

int64_t LayerIterator::Next(int32_t& outStack, int32_t& layerIndex, int32_t* depth, Layer** layer) {
    outStack = stackIndex;
    layerIndex = -1;
    if (depth != nullptr) {
        *depth = 0;
    }
    if (layer != nullptr) {
        *layer = nullptr;
    }
    const int32_t count = int32_t(layers.size());
    int32_t entry = -1;
    if (!backward && cursor < count) {
        entry = cursor++;
    } else if (backward && cursor >= 0 && count > 0) {
        entry = cursor--;
    }
    if (entry < 0) {
        return 0;
    }
    --remaining;
    if (depth != nullptr) {
        *depth = depths[size_t(entry)];
    }
    Layer* taken = layers[size_t(entry)];
    if (taken == nullptr) {
        return 0;
    }
    if (layer != nullptr) {
        *layer = taken;
    }
    layerIndex = stack->IndexOfLayer(taken, true);
    return taken->handle;
}

MaskLayerIterator::MaskLayerIterator(int64_t layerHandle, bool backward) : backward(backward) {
    int32_t layerIndex = -1;
    PaintManager::Instance().FindLayer(layerHandle, layerIndex, stackIndex);
    startIndex = layerIndex;
    Reset();
}

void MaskLayerIterator::Reset() {
    index = startIndex;
    walk = nullptr;
    count = remaining = 0;
    stack = PaintManager::Instance().ResolveLayerStack(stackIndex);
    Layer* owner = stack != nullptr && startIndex > 0 ? stack->LayerAt(startIndex, true) : nullptr;
    if (owner == nullptr) {
        return;
    }
    Layer* last = nullptr;
    int32_t attachments = 0;
    for (Layer* l = owner->next.get(); l != nullptr && (l->isMask || l->isStencil); l = l->next.get()) {
        count += l->isMask ? 1 : 0;
        ++attachments;
        last = l;
    }
    remaining = count;
    if (count == 0) {
        walk = owner->next.get();
        index = startIndex + 1;
        return;
    }
    // Start on the first (backward: the last) mask, so that a stencil next to the owner, or at the end of
    // the run, hides none of them; the index counts the stencils passed.
    if (backward) {
        walk = last;
        index = startIndex + attachments;
        while (walk->isStencil) {
            walk = walk->previous;
            --index;
        }
    } else {
        walk = owner->next.get();
        index = startIndex + 1;
        while (walk->isStencil) {
            walk = walk->next.get();
            ++index;
        }
    }
}

int64_t MaskLayerIterator::Next(int32_t& outStack, int32_t& layerIndex) {
    outStack = stackIndex;
    layerIndex = -1;
    if (walk == nullptr || !walk->isMask) {
        return -1;
    }
    layerIndex = index;
    const int64_t handle = walk->handle;
    --remaining;
    const auto step = [this] {
        if (backward) {
            --index;
            walk = walk->previous;
        } else {
            ++index;
            walk = walk->next.get();
        }
    };
    step();
    while (walk != nullptr && walk->isStencil) {
        step();
    }
    return handle;
}

int64_t FindMaskOwnerLayer(int64_t layerHandle) {
    LayerStack* stack = PaintManager::Instance().FindLayerStackOfLayer(layerHandle);
    Layer* layer = stack != nullptr ? stack->FindLayerByHandle(layerHandle) : nullptr;
    if (layer == nullptr) {
        return -1;
    }
    while ((layer->isMask || layer->isStencil) && layer->previous != nullptr) {
        layer = layer->previous;
    }
    return layer->handle;
}
