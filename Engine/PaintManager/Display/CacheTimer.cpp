// The cached-image timer: 2030 ms after the last change, with the user not interacting, the host refreshes
// the layer thumbnails and every top-level layer of the current stack that keeps reduced copies rebuilds
// them. A series of edits so rebuilds once.
#include "Base/PlatformHooks.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"

namespace {

void cacheTimerFired(void* context) {
    static_cast<PaintManager*>(context)->OnCacheTimer();
}

}  // namespace

void PaintManager::MarkLayerChanged(int64_t handle, int32_t stackIndex) {
    if (Layer* layer = LayerByHandle(handle, stackIndex)) {
        layer->MarkChanged();
    }
}

void PaintManager::StopCacheTimer() {
    if (cacheTimer >= 1) {
        platformStopTimer(cacheTimer);
    }
    cacheTimer = -1;
}

void PaintManager::RestartCacheTimer() {
    MarkLayerChanged(-2, kCurrent);
    StopCacheTimer();
    if (brushStrokeInProgress) {
        return;
    }
    if (currentStack && currentStack->IsInProxyMode()) {
        return;
    }
    cacheTimer = platformStartTimer(kCacheTimerMs, cacheTimerFired, this);
}

void PaintManager::PostponeCacheTimer() {
    if (cacheTimer < 1) {
        return;
    }
    StopCacheTimer();
    if (!brushStrokeInProgress) {
        cacheTimer = platformStartTimer(kPostponedCacheTimerMs, cacheTimerFired, this);
    }
}

void PaintManager::OnCacheTimer() {
    if (platformHooks.isHostBusy != nullptr && platformHooks.isHostBusy()) {
        return;  // stays pending and fires again
    }
    StopCacheTimer();
    if (brushStrokeInProgress) {
        return;
    }
    if (platformHooks.refreshThumbnails != nullptr) {
        platformHooks.refreshThumbnails();
    }
    if (!currentStack) {
        return;
    }
    om::RefPtr<LayerStack> stack = currentStack;
    stack->GetCanvasRect();
    // Reduced copies only for the layers a scaled draw (a transform preview, a reduced preview) has read
    // them of: the canvas display never reads them, and a layer's first scaled draw builds its own.
    // Building them for every layer cost a document just opened an eighth of its pixels again. A group
    // still brings its own composite up to date.
    for (Layer* layer = stack->firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
        if (layer->HasDownsampleLevels()) {
            layer->RebuildCachedImage(true);
        } else if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
            group->UpdateComposite();
        }
    }
}
