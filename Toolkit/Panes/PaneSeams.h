#pragma once
// How the program's lower seams reach the own-drawn panes: the application's panel control (hiding
// panels while drawing) and the command manager's pane services (show, hide, collect), both answered
// through the pane manager's registered controllers. Everything that is not one of the panes goes on to
// the control or services installed before, which stand for the Qt windows.

#include "Session/Application/ApplicationSeams.h"
#include "Commands/CommandManager/Services/PaneControllerServices.h"

class TpPaneController;

// The pane manager's index of a panel, or -1 when the panel is not an own-drawn pane.
int paneIndexOf(TpPanel panel);
int paneIndexOf(TpCommandWindow window);

class TpPanePanelControl : public TpPanelControl {
public:
    // Borrows the control that answers for the other panels (may be null).
    explicit TpPanePanelControl(TpPanelControl* others = nullptr) : m_others(others) {}
    bool isVisible(TpPanel panel) override;
    void setVisible(TpPanel panel, bool visible) override;
    void storeShown(TpPanel panel, bool shown) override;
    void setOthers(TpPanelControl* others) { m_others = others; }

private:
    TpPanelControl* m_others;
};

class TpPaneCommandServices : public TpPaneControllerServices {
public:
    // Borrows the services that answer for the other windows and operations (null: the built-in ones).
    explicit TpPaneCommandServices(TpPaneControllerServices* others = nullptr) : m_others(others) {}
    bool isPaneVisible(TpCommandWindow window) override;
    void showPane(TpCommandWindow window) override;
    void hidePane(TpCommandWindow window) override;
    void collectWindow(TpCommandWindow window) override;
    void runTimelineOperation(TpTimelineOperation operation) override;
    bool runFlipbookExportDialog(FlipBookExportSettings& request) override;
    void adaptCommandColor(PaintColor& color) override;
    void toggleTransparentColor() override;
    void setColorEditorMode(int32_t mode) override;
    void selectTool(int32_t toolId, bool flag) override;

private:
    TpPaneControllerServices& others();

    TpPaneControllerServices* m_others;
};

// The registered controller of the pane at the index, or null.
TpPaneController* paneControllerAt(int index);
