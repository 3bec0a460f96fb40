/*
 * Registers the layer pane with the pane manager and gives its placement object callbacks that
 * read and write the modeless-dialog manager's values. The pane manager makes the pane through the
 * first lambda and recognises one through the second. Position, size, dock and open flag are
 * fetched from the manager at each call, so nothing is cached here.
 */
#include "App/Shell/LayerPaneSetup.h"

#include "Toolkit/Panes/PaneController.h"
#include "UI/Panes/Layers/LayerPane.h"
#include "UI/Panes/Layers/LayerPaneController.h"

namespace {

TpAppModelessDialogManager& panels() { return TpAppModelessDialogManager::instance(); }

}  // namespace

void openStoredLayerPane(TpAppModelessDialogManager::Value visibility) {
    // Values belonging to other windows are ignored, so the hook can be called with any of them.
    if (visibility == TpAppModelessDialogManager::kLayersEditorVisible) {
        layerPaneController().showPane();
    }
}

void installLayerPane() {
    TpPaneMgr::instance().registerMaker(
        TpPaneMgr::kLayerPane,
        [] {
            // The pane gets its controller before the pane manager receives it.
            auto* pane = new TpLayerPane();
            pane->setController(&layerPaneController());
            return static_cast<TpPane*>(pane);
        },
        [](TpPane* pane) { return dynamic_cast<TpLayerPane*>(pane) != nullptr; });
    TpLayerPanePlacement& placement = TpLayerPanePlacement::instance();
    // The outputs are filled even when the answer is false. Only x decides: the unset marker there
    // means that no position was saved, whatever y holds.
    placement.savedPosition = [](int& x, int& y) {
        panels().point(TpAppModelessDialogManager::kLayersEditorPosition, x, y);
        return x != TpVerticalResizablePane::kUnsetOrigin;
    };
    placement.savedSize = [](int& width, int& height) {
        panels().point(TpAppModelessDialogManager::kLayersEditorSize, width, height);
        // Both sides must be positive. A stored 300 by 0, for example, counts as no saved size.
        return width > 0 && height > 0;
    };
    placement.savedDock = [] { return panels().number(TpAppModelessDialogManager::kLayersEditorDockPosition); };
    // Writes the same three values that the callbacks above read, so a frame saved here is what
    // they return next time.
    placement.saveFrame = [](int x, int y, int width, int height, std::int32_t dock) {
        panels().setPoint(TpAppModelessDialogManager::kLayersEditorPosition, x, y);
        panels().setPoint(TpAppModelessDialogManager::kLayersEditorSize, width, height);
        panels().setNumber(TpAppModelessDialogManager::kLayersEditorDockPosition, dock);
    };
    placement.setOpen = [](bool open) { panels().setFlag(TpAppModelessDialogManager::kLayersEditorVisible, open); };
    // The windows that were open at the last exit come back with the stored panels (the Qt tool windows'
    // step asks the modeless-dialog manager to reopen them, and its hook reaches openStoredLayerPane).
}
