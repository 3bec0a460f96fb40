#pragma once
// The layer pane's controller as the undo library and the command manager reach it: the nested update
// block, the pane's command handler, its enable tests and the few operations that commands run. The pane
// itself comes with the user interface; until it installs its controller, instance() answers null and
// callers skip the call. The answers given here are those of a pane that can do nothing.

#include <cstdint>
#include <vector>

#include "Base/String.h"

class TpLayerPaneController {
public:
    virtual ~TpLayerPaneController() = default;

    // Counts nested blocks; when the count returns to 0 and refreshWhenFree is set, refreshes the pane.
    virtual void blockUpdates(bool block, bool refreshWhenFree) = 0;

    // Runs the layer commands (590 to 603, 613 to 616, 621 to 623, 692 to 696, 736, 744 to 746); false for
    // any other id.
    virtual bool executeCommand(int32_t commandId, bool fromMarkingMenu) {
        (void)commandId, (void)fromMarkingMenu;
        return false;
    }

    // Enable tests.
    virtual bool canAddLayer() { return false; }
    virtual bool canAddGroup() { return false; }
    virtual bool canDeleteSelectedLayers() { return false; }
    virtual bool canMergeDown() { return false; }
    virtual bool canMergeAll() { return false; }
    virtual bool canMergeGroup() { return false; }
    virtual bool canChangeLayerLock() { return false; }
    virtual bool canUngroup() { return false; }
    // The current layer is a visible, unlocked text layer without preserved transparency.
    virtual bool canEditTextLayer() { return false; }
    // The current layer is a text layer, exactly one layer is selected and it is unlocked.
    virtual bool canRasterizeTextLayer() { return false; }
    // The selection is not empty and every selected layer is locked.
    virtual bool allSelectedLocked() { return false; }
    // A selected layer is a group.
    virtual bool selectionHasGroup() { return false; }
    // True while a row of the pane is being edited.
    virtual bool isEditing() { return false; }
    virtual bool currentLayerIsGroup() { return false; }
    // Handles of the selected layers, top first (the current layer while the pane has no layout yet).
    virtual std::vector<int64_t> getSelectedLayers() { return {}; }

    // Operations the commands run.
    virtual void addLayer(bool fromMarkingMenu) { (void)fromMarkingMenu; }
    virtual void addGroup() {}
    virtual void mergeDown() {}
    virtual void selectLayerBelow() {}
    virtual void selectLayerAbove() {}
    virtual void refresh(bool rebuild, bool redraw) { (void)rebuild, (void)redraw; }
    // The row of the layer (index in the current stack) becomes the selected one; in a flipbook the row of
    // the layer in the frame's stack.
    virtual void selectLayerRow(int32_t layerIndex) { (void)layerIndex; }
    virtual void selectFrameLayerRow(int32_t stackIndex, int32_t layerIndex) { (void)stackIndex, (void)layerIndex; }
    // The layers changed: the pane rebuilds its rows when its updates are next free.
    virtual void setLayersChanged(bool changed) { (void)changed; }

    // The recordable layer-pane operations: a layer command by id over layer indices of a stack (-2 the
    // current one), with the RTF text of the text-layer commands; a move of layers to a destination by the
    // pane's kind of move (0 to 4); shift and toggle selection of a row. The pane opens its own undo groups.
    virtual void executeLayersEditorOperation(int32_t operation, const std::vector<int32_t>& layers, int32_t layerStackHandle,
                                   const omString::IString& text) {
        (void)operation, (void)layers, (void)layerStackHandle, (void)text;
    }
    virtual void moveLayers(const std::vector<int32_t>& sources, int32_t destinationLayerIndex,
                            int32_t movingLayerStatus) {
        (void)sources, (void)destinationLayerIndex, (void)movingLayerStatus;
    }
    virtual bool shiftSelectLayer(int32_t layerIndex) { return (void)layerIndex, false; }
    virtual bool toggleLayerSelection(int32_t layerIndex, int32_t layerStackHandle) {
        return (void)layerIndex, (void)layerStackHandle, false;
    }
    // Brings the pane's rows up to date with the stack.
    virtual void updatePane() {}

    // The pane window.
    virtual bool isPaneVisible() { return false; }
    virtual void showPane() {}
    virtual void hidePane() {}
    // Moves the pane's window inside the main window when it lies outside.
    virtual void collectWindow() {}

    static TpLayerPaneController* instance() { return s_instance; }
    static void install(TpLayerPaneController* controller) { s_instance = controller; }

private:
    static inline TpLayerPaneController* s_instance = nullptr;
};
