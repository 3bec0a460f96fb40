// Telling the view that shows the stack that a stroke begins or ended.
#include "Base/PlatformHooks.h"
#include "Layers/Stack/LayerStack.h"

void LayerStack::NotifyHost(int32_t kind) {
    if (platformHooks.viewInteraction != nullptr) {
        platformHooks.viewInteraction(hostCookie, kind);
    }
}

void LayerStack::NotifyStrokeEnded() {
    if (platformHooks.viewStrokeEnded != nullptr) {
        platformHooks.viewStrokeEnded(hostCookie);
    }
}
