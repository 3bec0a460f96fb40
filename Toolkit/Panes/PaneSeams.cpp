/*
 * Routes requests about panels and command windows either to a pane's registered controller or to
 * the borrowed fallback object. Both classes first turn the enum value into a pane index; a
 * negative index means the request is not for a pane and goes to the fallback. A pane whose
 * controller is not registered counts as hidden, and requests to it are dropped, not forwarded.
 * Controllers are looked up anew on each call, so none is held here.
 */
#include "Toolkit/Panes/PaneSeams.h"

#include "Toolkit/Panes/PaneController.h"

int paneIndexOf(TpPanel panel) {
    switch (panel) {
        case TpPanel::ToolPane:
            return TpPaneMgr::kToolPane;
        case TpPanel::LayerPane:
            return TpPaneMgr::kLayerPane;
        case TpPanel::ToolOptions:
            return TpPaneMgr::kToolOptionsPanel;
        case TpPanel::Timeline:
            return TpPaneMgr::kTimelinePanel;
        default:
            return -1;
    }
}

// Yields only three of the four pane indexes: the layer pane is reached through the TpPanel
// overload alone.
int paneIndexOf(TpCommandWindow window) {
    switch (window) {
        case TpCommandWindow::ToolPane:
            return TpPaneMgr::kToolPane;
        case TpCommandWindow::ToolOptionsPanel:
            return TpPaneMgr::kToolOptionsPanel;
        case TpCommandWindow::Timeline:
            return TpPaneMgr::kTimelinePanel;
        default:
            return -1;
    }
}

// The sign is tested first, so the -1 of paneIndexOf can be passed in directly and never reaches
// the manager.
TpPaneController* paneControllerAt(int index) {
    return index < 0 ? nullptr : TpPaneMgr::instance().controllerAt(index);
}

// ---- TpPanePanelControl ----------------------------------------------------------------------------------------

bool TpPanePanelControl::isVisible(TpPanel panel) {
    const int index = paneIndexOf(panel);
    if (index < 0) {
        return m_others != nullptr && m_others->isVisible(panel);
    }
    TpPaneController* controller = paneControllerAt(index);
    return controller != nullptr && controller->isPaneVisible();
}

// Without a fallback control, a request for a panel that is not a pane is silently dropped.
void TpPanePanelControl::setVisible(TpPanel panel, bool visible) {
    const int index = paneIndexOf(panel);
    if (index < 0) {
        if (m_others != nullptr) {
            m_others->setVisible(panel, visible);
        }
        return;
    }
    if (TpPaneController* controller = paneControllerAt(index)) {
        if (visible) {
            controller->showPane();
        } else {
            controller->hidePane();
        }
    }
}

// For the panes themselves this does nothing; only the fallback control is told.
void TpPanePanelControl::storeShown(TpPanel panel, bool shown) {
    if (paneIndexOf(panel) < 0 && m_others != nullptr) {
        m_others->storeShown(panel, shown);
    }
}

// ---- TpPaneCommandServices -------------------------------------------------------------------------------------

TpPaneControllerServices& TpPaneCommandServices::others() {
    // Being installed as its own fallback would make each forwarded call recurse without end, so
    // that case is treated like null.
    if (m_others != nullptr && m_others != this) {
        return *m_others;
    }
    // One base-class object, made on first use and shared by all instances; its default
    // implementations answer the calls.
    static TpPaneControllerServices none;
    return none;
}

bool TpPaneCommandServices::isPaneVisible(TpCommandWindow window) {
    const int index = paneIndexOf(window);
    if (index < 0) {
        return others().isPaneVisible(window);
    }
    TpPaneController* controller = paneControllerAt(index);
    return controller != nullptr && controller->isPaneVisible();
}

// The fallback is asked only for a negative index. A known pane without a controller ends here
// with no effect.
void TpPaneCommandServices::showPane(TpCommandWindow window) {
    const int index = paneIndexOf(window);
    if (index < 0) {
        others().showPane(window);
    } else if (TpPaneController* controller = paneControllerAt(index)) {
        controller->showPane();
    }
}

void TpPaneCommandServices::hidePane(TpCommandWindow window) {
    const int index = paneIndexOf(window);
    if (index < 0) {
        others().hidePane(window);
    } else if (TpPaneController* controller = paneControllerAt(index)) {
        controller->hidePane();
    }
}

// Collecting follows the same routing as showing and hiding, through the controller's collectPane.
void TpPaneCommandServices::collectWindow(TpCommandWindow window) {
    const int index = paneIndexOf(window);
    if (index < 0) {
        others().collectWindow(window);
    } else if (TpPaneController* controller = paneControllerAt(index)) {
        controller->collectPane();
    }
}

// Forwarded without a look at the pane index, although the timeline is itself a pane: only show,
// hide, collect and the visibility query go to controllers. The remaining operations below are
// forwarded the same way.
void TpPaneCommandServices::runTimelineOperation(TpTimelineOperation operation) {
    others().runTimelineOperation(operation);
}

bool TpPaneCommandServices::runFlipbookExportDialog(FlipBookExportSettings& request) {
    return others().runFlipbookExportDialog(request);
}

void TpPaneCommandServices::adaptCommandColor(PaintColor& color) {
    others().adaptCommandColor(color);
}

void TpPaneCommandServices::toggleTransparentColor() {
    others().toggleTransparentColor();
}

void TpPaneCommandServices::setColorEditorMode(int32_t mode) {
    others().setColorEditorMode(mode);
}

void TpPaneCommandServices::selectTool(int32_t toolId, bool flag) {
    others().selectTool(toolId, flag);
}
