// The waiting dabs of a stroke: drawn on demand and, with a platform timer, soon after they started to
// wait, so that a resting pen shows every dab of its stroke.
#include "Base/PlatformHooks.h"
#include "BrushRendering/StampRenderer.h"
#include "BrushRendering/StrokeRenderer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"

void PaintManager::DrawPendingStrokeDabs() {
    if (brushStrokeInProgress && activeStrokeRenderer && stampRenderer && stampRenderer->runPending()) {
        activeStrokeRenderer->drawPendingDabs();
    }
}

void PaintManager::ArmStrokeRunTimer() {
    if (strokeRunTimer < 1 && stampRenderer && stampRenderer->runPending()) {
        strokeRunTimer = platformStartTimer(kStrokeRunDelayMs, &PaintManager::StrokeRunTimerElapsed, this);
    }
}

void PaintManager::StopStrokeRunTimer() {
    platformStopTimer(strokeRunTimer);
    strokeRunTimer = -1;
}

void PaintManager::StrokeRunTimerElapsed(void* context) {
    auto* self = static_cast<PaintManager*>(context);
    self->StopStrokeRunTimer();
    if (!self->brushStrokeInProgress || !self->stampRenderer || !self->stampRenderer->runPending()) {
        return;
    }
    self->DrawPendingStrokeDabs();
    if (self->currentStack) {
        self->currentStack->RequestStrokeRefresh();
    }
}

void PaintManager::FinishStrokeWrites(void* context) {
    static_cast<PaintManager*>(context)->DrawPendingStrokeDabs();
}
