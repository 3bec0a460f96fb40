#pragma once
// TpToolPaneControllerImpl: the process-wide controller of the tool pane (the tools' TpToolPaneController).
// It shows and hides the pane, runs the commands of its buttons, keeps the selected buttons in step with
// the active tool (Free, item 11, stands for plain drawing and is selected whenever no tool and no stroke
// style is), follows the document's undo state, selection and layers, and the table's renamed items.
//
// Main thread only.

#include <cstdint>
#include <functional>

#include "Base/CallbackList.h"
#include "Tools/Framework/ToolOptionsPanel.h"
#include "Toolkit/Panes/PaneController.h"

class TpMainWindowController;
class TpPindleDocument;
class TpToolPane;

// What the controller asks of the rest of the program; installToolPane fills them, tests replace them.
// An empty entry answers no (canAddText: yes) and does nothing.
struct TpToolPaneHooks {
    std::function<void(int32_t commandId)> executeCommand;
    // The selection is not empty on a layer that is not empty.
    std::function<bool()> hasSelectionOnNonEmptyLayer;
    std::function<bool()> canCrop;
    std::function<bool()> canAddText;
    // The close button: the recorded display-editors action for the tool pane (editor 3).
    std::function<void()> submitDisplayToolPane;

    static void install(const TpToolPaneHooks& hooks);
    static const TpToolPaneHooks& current();
};

class TpToolPaneControllerImpl : public TpPaneController, public TpToolPaneController {
public:
    static TpToolPaneControllerImpl& instance();

    // ---- the tools' seam --------------------------------------------------------------------------------
    void toolStateChanged(int32_t toolId, bool active) override;
    void setItemSelected(int32_t id, bool on) override;
    void refreshDocumentState(bool changed) override;
    void updateDeselect() override;
    void updateAddText() override;
    // The HUD asks without making the pane.
    bool isToolPaneVisible() override;
    omUI::Rectangle toolPaneFrame() override;

    // The pane reports a press on a button: the item and whether the press left it selected.
    void itemClicked(int32_t id, bool selected);
    void connectWindowController(TpMainWindowController& windowController);
    void connectDocument();
    bool isDocumentConnected() const { return m_undoConnection != nullptr; }
    // The tool item of a tool id, -1 for none.
    static int32_t toolItemOfTool(int32_t toolId);

    // ---- the pane framework ----------------------------------------------------------------------------
    void postResetPreferences(int flags) override;
    void showPane() override;
    void hidePane() override;
    void paneCloseRequested() override;
    void paneMoved() override;
    TpPane* pane() override;
    TpToolPane* toolPane();

private:
    TpToolPaneControllerImpl();
    ~TpToolPaneControllerImpl() override;

    void execute(int32_t command);
    void documentChangedReceived(TpPindleDocument* document);
    void nameChangedReceived(std::uint32_t id);
    void undoChanged(bool changed) { refreshDocumentState(changed); }
    void forgetDocument();
    // The pane exists and has its window (no pane is made for the call).
    TpToolPane* existingPane();

    CallbackList m_tracking;
    CallbackList m_undoTracking;
    CallbackConnection* m_undoConnection = nullptr;
    CallbackConnection* m_documentsConnection = nullptr;
    bool m_busy = false;
};
