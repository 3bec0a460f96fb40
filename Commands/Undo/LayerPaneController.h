#pragma once
// The layer pane's controller as the undo library reaches it: the nested update block. The pane itself
// comes with the user interface; until it installs its controller, instance() answers null and callers
// skip the call.

class TpLayerPaneController {
public:
    virtual ~TpLayerPaneController() = default;

    // Counts nested blocks; when the count returns to 0 and refreshWhenFree is set, refreshes the pane.
    virtual void blockUpdates(bool block, bool refreshWhenFree) = 0;

    static TpLayerPaneController* instance() { return s_instance; }
    static void install(TpLayerPaneController* controller) { s_instance = controller; }

private:
    static inline TpLayerPaneController* s_instance = nullptr;
};
