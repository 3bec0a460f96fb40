/*
 * Runs one undo or redo on the open document while the pane and view are held still, then redraws
 * the stack if asked and lets the pane catch up once.
 */
#include "Commands/Document/UndoActions.h"

#include <memory>

#include "Commands/CommandManager/Services/ViewControllerServices.h"
#include "Commands/Document/CommandSupport.h"
#include "Commands/Undo/LayerPaneController.h"
#include "XML/WaitCursor.h"

bool performUndoWalk(bool redo) {
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    TpPindleDocument* document = doccmd::document();
    if (document == nullptr || !(redo ? document->canRedo() : document->canUndo())) {
        return true;
    }
    TpLayerPaneController* pane = TpLayerPaneController::instance();
    if (pane != nullptr) {
        // Blocks are counted, so this one needs its matching release below; an early return in
        // between would leave the pane frozen.
        pane->blockUpdates(true, true);
    }
    bool refresh = false;
    if (TpPindleViewControllerServices::isInstalled()) {
        TpPindleViewControllerServices& view = TpPindleViewControllerServices::current();
        // Saved so that a redraw block already in force before the walk stays in force after it.
        const bool wasBlocked = view.isRedrawBlocked();
        view.setRedrawBlocked(true);
        redo ? document->redo(&refresh) : document->undo(&refresh);
        view.setRedrawBlocked(wasBlocked);
    } else {
        redo ? document->redo(&refresh) : document->undo(&refresh);
    }
    if (refresh) {
        doccmd::pm().RefreshLayerStack(true, true, doccmd::kCurrent, true);
        if (DovezUdodHooks::stackRefreshed != nullptr) {
            DovezUdodHooks::stackRefreshed();
        }
    }
    if (pane != nullptr) {
        // Set before the release, so that the refresh at count 0 already finds the rows marked for
        // rebuilding.
        pane->setLayersChanged(true);
        pane->blockUpdates(false, true);
    }
    return true;
}
