/*
 * Connects a PaintManager to the libraries beneath it, both through the PaintManagerServices
 * object and through plain function hooks. The hook functions carry no context argument, so they
 * reach the manager through the file-level installedManager pointer and fall back to a neutral
 * answer when it is null. InstallServices sets up all of these connections, and RemoveServices
 * clears them again; the manager must stay alive between the two calls. The test for the low byte
 * plane is installed alongside them but asks PaintManager::Instance().
 */
#include "PaintManager/Manager/PaintManagerServicesImpl.h"

#include "BrushRendering/LayerBackground.h"
#include "BrushRendering/StrokeSymmetry.h"
#include "Image/Base/CanvasBounds.h"
#include "Image/Resample/ReadTransform.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/CurrentLayerSync.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/Manager/PaintManagerPreviewHost.h"
#include "PaintManager/Warp/PaintManagerWarpAccess.h"
#include "PaintOps/LowBytePlaneQuery.h"
#include "PaintOps/PaintOps.h"

namespace {

// The manager whose answers the plain function seams give.
PaintManager* installedManager = nullptr;

// Without a manager the caller gets a default-constructed CanvasRect.
CanvasRect canvasRectAnswer(int32_t stackIndex) {
    CanvasRect r;
    if (installedManager != nullptr) {
        installedManager->GetCanvasRect(r.x, r.y, r.width, r.height, stackIndex);
    }
    return r;
}

// The current stack's background: its colour and whether it is shown.
bool currentBackground(float rgba[4]) {
    if (installedManager == nullptr) {
        return false;
    }
    const PaintColor* color = installedManager->GetBackgroundColor(PaintManager::kCurrent);
    if (color == nullptr) {
        return false;
    }
    rgba[0] = color->red;
    rgba[1] = color->green;
    rgba[2] = color->blue;
    rgba[3] = color->alpha;
    return installedManager->IsBackgroundVisible(PaintManager::kCurrent);
}

// The image library's reads over the background: false without a current stack; a hidden background
// reads as transparent.
bool backgroundColourForReads(float rgba[4]) {
    if (installedManager == nullptr || installedManager->GetCurrentLayerStack() == nullptr) {
        return false;
    }
    // currentBackground writes the colour before it reports that the background is hidden, so the
    // values have to be cleared here to read as transparent.
    if (!currentBackground(rgba)) {
        rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0.0f;
    }
    return true;
}

void viewToLayer(float point[2], int32_t stack, int32_t layer) {
    if (installedManager != nullptr) {
        // The hook passes stack before layer while the manager takes layer before stack, hence the
        // swapped order.
        installedManager->ViewToLayer(point[0], point[1], layer, stack);
    }
}

void syncCurrentLayer(bool redraw, bool detach) {
    if (installedManager == nullptr) {
        return;
    }
    if (LayerStack* stack = installedManager->GetCurrentLayerStack()) {
        // Dropping the current operations first makes BindPaintOps start without the previous
        // object. The redraw comes last so that it runs with the new binding.
        if (detach) {
            stack->currentOps.reset();
        }
        stack->BindPaintOps();
        if (redraw) {
            installedManager->RefreshLayerStack(true, true, PaintManager::kCurrent, false);
        }
    }
}

void refreshCurrentLayerStack() {
    if (installedManager != nullptr) {
        installedManager->RefreshCurrentLayerStack();
    }
}

}  // namespace

bool PaintManagerServicesImpl::IsBrushStrokeInProgress() {
    return manager_.brushStrokeInProgress;
}

bool PaintManagerServicesImpl::IsBrushPreviewActive() {
    return manager_.brushPreviewActive;
}

ilTile PaintManagerServicesImpl::GetCanvasRect(int32_t stackIndex) {
    ilTile t{0, 0, 0, 0, 0, 1};
    manager_.GetCanvasRect(t.x, t.y, t.nx, t.ny, stackIndex);
    return t;
}

Layer* PaintManagerServicesImpl::ViewToLayer(float& x, float& y, int32_t stackIndex, int32_t layerIndex) {
    return manager_.ViewToLayer(x, y, layerIndex, stackIndex);
}

int32_t PaintManagerServicesImpl::GetPaintTarget() {
    return manager_.GetPaintTarget();
}

// Hands out the manager's own list by reference, so callbacks added through it are the manager's
// callbacks.
CallbackList& PaintManagerServicesImpl::LayerStackChangedCallbacks() {
    return manager_.layersChangedCallbacks;
}

PaintColor PaintManagerServicesImpl::GetCurrentColor() {
    return manager_.paintParams.color;
}

ilTile PaintManagerServicesImpl::GetLayerCanvasBox(int64_t layerHandle) {
    return manager_.GetLayerCanvasBox(layerHandle);
}

void PaintManagerServicesImpl::install(PaintManager* manager) {
    // Set before the hooks, since the functions they point to read it. With null, each hook is
    // cleared too and the preview host and warp access are taken out.
    installedManager = manager;
    const bool on = manager != nullptr;
    canvasRectQuery = on ? canvasRectAnswer : nullptr;
    layerBackgroundHook.currentBackground = on ? currentBackground : nullptr;
    viewToLayerHook.map = on ? viewToLayer : nullptr;
    currentLayerSyncHook.SyncCurrentLayer = on ? syncCurrentLayer : nullptr;
    currentLayerSyncHook.RefreshCurrentLayerStack = on ? refreshCurrentLayerStack : nullptr;
    ilSetBackgroundColourQuery(on ? backgroundColourForReads : nullptr);
    installPaintManagerPreviewHost(manager);
    installPaintManagerWarpAccess(manager);
}

// Tells whether the current stroke settings call for the low byte plane. Smearing, cloning from a
// layer and the blur and sharpen overlays rule it out before the stamp blend type is looked at.
bool PaintManager::usesLowBytePlane() const {
    if (paintParams.smear || paintParams.cloneFromLayer || blurOverlayOn || sharpenOverlayOn) {
        return false;
    }
    switch (strokeSettings.stampBlendType) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
        case 9:
            return true;
        case 8:
            // This type qualifies only for soft or faint strokes, and one condition is enough.
            // Hardness 0.9 with flows from 0.1 to 1.0 gives true through the minimum flow;
            // hardness 0.75 with both flows at 0.2 gives false, as the limits themselves are
            // excluded.
            return paintParams.effectiveHardness() < 0.75f || paintParams.minimumFlow < 0.2f ||
                   paintParams.maximumFlow < 0.2f;
        default:
            return false;
    }
}

void PaintManager::InstallServices() {
    lowBytePlaneQuery.usesLowBytePlane = [] { return PaintManager::Instance().usesLowBytePlane(); };
    // The services object is lent as a raw pointer, so it must live until RemoveServices has
    // replaced it with null.
    installPaintManagerServices(services.get());
    PaintManagerServicesImpl::install(this);
    servicesInstalled = true;
}

void PaintManager::RemoveServices() {
    // Makes a repeated call harmless, and keeps a manager that never installed itself from
    // clearing the hooks of one that did.
    if (!servicesInstalled) {
        return;
    }
    lowBytePlaneQuery.usesLowBytePlane = nullptr;
    installPaintManagerServices(nullptr);
    PaintManagerServicesImpl::install(nullptr);
    servicesInstalled = false;
}
