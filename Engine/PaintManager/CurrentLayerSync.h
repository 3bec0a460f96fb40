#pragma once
// The two paint-manager calls that frame an undo or redo of a paint record: re-binding the current layer's
// paint operations after an outside change, and the immediate display update of the current stack.
// Header-only: the paint manager installs them at start-up; until then both do nothing.

struct CurrentLayerSyncHook {
    // PaintManager::SyncCurrentLayer(redraw, detach)
    void (*SyncCurrentLayer)(bool redraw, bool detach) = nullptr;
    // PaintManager::RefreshCurrentLayerStack()
    void (*RefreshCurrentLayerStack)() = nullptr;
};

inline CurrentLayerSyncHook currentLayerSyncHook;

inline void paintManagerSyncCurrentLayer(bool redraw, bool detach) {
    if (currentLayerSyncHook.SyncCurrentLayer != nullptr) {
        currentLayerSyncHook.SyncCurrentLayer(redraw, detach);
    }
}

inline void paintManagerRefreshCurrentLayerStack() {
    if (currentLayerSyncHook.RefreshCurrentLayerStack != nullptr) {
        currentLayerSyncHook.RefreshCurrentLayerStack();
    }
}
