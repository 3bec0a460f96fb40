// The fill tool's operations through the paint manager: prepared fills, gradient regions, the fill
// operation's run and finish, and the magic-wand flood selection. A missing stack to fill is told to the
// user through the message hook.
#include <cmath>

#include "Base/PlatformHooks.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/FillRegionRecord.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Edits/FillOperation.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/Undo/PntUndoOper.h"

namespace {

const char kNoLayerMessage[] = "No image layer present. Please create a new Image Layer before using Floodfill.";

// Does nothing when the platform has installed no message hook, so callers must still report the
// failure through their own return.
void tellNoLayer(int32_t stackIndex) {
    if (platformHooks.message != nullptr) {
        platformHooks.message(kNoLayerMessage, stackIndex, 0, 0);
    }
}

}  // namespace

// Applies an already built record and passes on the stack's result. Unlike RunFillOperation, it
// records no undo and does not restart the cache timer.
bool PaintManager::RunFill(GradientFillParams& record, int64_t handle, int32_t stackIndex) {
    // Copied before the stack is resolved, so the message carries the index the caller passed in.
    const int32_t asked = stackIndex;
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        tellNoLayer(asked);
        return false;
    }
    return stack->ApplyFillRecord(record, handle);
}

ilPageAccessCache* PaintManager::GradientFillRegion(int32_t x, int32_t y, int32_t tolerance, FillRegionRecord& out,
                                                    bool sampleMerged, ilImage* sample, int32_t stackIndex,
                                                    int32_t sampleStackIndex) {
    const int32_t asked = stackIndex;
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        tellNoLayer(asked);
        return nullptr;
    }
    return stack->FloodSelect(x, y, tolerance, out, sampleMerged, sample, GetLayerStack(sampleStackIndex), -2);
}

bool PaintManager::RunFillOperation(FillOperation& operation, int64_t handle, int32_t stackIndex) {
    const int32_t asked = stackIndex;
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        tellNoLayer(asked);
        return false;
    }
    // Checked before the undo step, so an unprepared operation adds no record. Neither early
    // return releases the operation.
    if (!operation.IsPrepared()) {
        return false;
    }
    // In proxy mode the fill is left without a record, as a pending flood fill is.
    if (!stack->IsInProxyMode() && IsUndoEnabled()) {
        // Has to precede ApplyFillRecord, so that the record is made from the layer as it was
        // before the fill.
        lastFillUndo = RecordStrokeUndo(kCurrent, stackIndex, true);
    }
    // The stack is looked up again after recording, so the fill goes to whichever stack the index
    // names by then.
    const bool changed = ResolveLayerStack(stackIndex)->ApplyFillRecord(*operation.state, handle);
    // Released whether or not anything changed, but only after its state has been used above.
    operation.Release();
    RestartCacheTimer();
    return changed;
}

// Applies no pixels and records no undo: it marks the layer changed, repaints the filled area and
// releases the operation.
void PaintManager::FinishFillOperation(FillOperation& operation, int64_t handle, int32_t stackIndex) {
    const int32_t asked = stackIndex;
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        tellNoLayer(asked);
        return;
    }
    // With an unknown handle or an empty rectangle there is nothing to repaint, yet the operation
    // is still released below.
    if (Layer* layer = stack->FindLayerByHandle(handle); layer != nullptr && !operation.rect.isEmpty()) {
        stack->MarkLayerChanged(om::RefPtr<Layer>(layer), true);
        const ilTile& r = operation.rect;
        // Moves the rectangle from layer to canvas coordinates: a 30 by 40 box at (10, 20) in a
        // layer at (100, -5) is repainted at (110, 15). As r refers into the operation, this comes
        // before Release.
        stack->InvalidateRect(ilTile{r.x + layer->GetPositionX(), r.y + layer->GetPositionY(), 0, r.nx, r.ny, 1});
    }
    operation.Release();
}

void PaintManager::FloodFillSelection(float x, float y, int32_t tolerance, ilSmartImage* mask, bool sampleMerged,
                                      ilImage* sample, int32_t sampleStackIndex, int32_t stackIndex) {
    const int32_t asked = stackIndex;
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        tellNoLayer(asked);
        return;
    }
    Layer* layer = ViewToLayer(x, y, kCurrent, stackIndex);
    if (layer == nullptr) {
        return;
    }
    (void)sampleStackIndex;  // the sampled stack's pixels arrive as sample (its display plane otherwise)
    // Floor keeps points left of or above the origin in their own pixel: -0.5 becomes -1, where a
    // plain cast would give 0.
    stack->FloodSelectIntoMask(int32_t(std::floor(x)), int32_t(std::floor(y)), tolerance, mask, sampleMerged, sample,
                               layer);
}
