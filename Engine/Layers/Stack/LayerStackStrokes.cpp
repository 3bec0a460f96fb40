// The stroke settings that reach the current paint operation, and the hook that finishes stroke pixels
// still being written off the calling thread.
#include "BrushRendering/StrokeSettings.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintOps/PaintOps.h"

void LayerStack::SetStrokeSettings(const StrokeSettings& settings) {
    if (currentOps) {
        currentOps->set_stamp_blend_type(uint8_t(settings.markerMode ? 1 : settings.stampBlendType));
    }
}

void LayerStack::SetPendingWritesHook(void (*hook)(void*), void* context) {
    pendingWritesHook = hook;
    pendingWritesContext = context;
}

void LayerStack::FinishPendingWrites() {
    if (pendingWritesHook != nullptr) {
        pendingWritesHook(pendingWritesContext);
    }
}
