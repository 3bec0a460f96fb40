/*
 * Connects the tool pane and the options bar to the running program. installToolPane registers the
 * preference defaults, gives the pane manager its makers and controllers, fills the controller's
 * hooks, puts a link in front of the pane services and wraps two of the application's start steps.
 * The pane is not shown by the installation itself: the wrapped showStoredPanels step begins a
 * timed wait that ends in showPane. The hooks look up the command manager each time they run, so
 * they may be installed before an application exists.
 */
#include "UI/Panes/ToolPane/ToolPaneInstall.h"

#include <QTimer>

#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/CanvasActions.h"
#include "Commands/CommandManager/CommandManager.h"
#include "Commands/CommandManager/Services/PaneControllerServices.h"
#include "Session/Application/Application.h"
#include "Toolkit/Panes/PaneController.h"
#include "UI/Panes/ToolPane/ToolOptionsPanel.h"
#include "UI/Panes/ToolPane/ToolPane.h"
#include "UI/Panes/ToolPane/ToolPaneController.h"
#include "XML/UserPreferences.h"

namespace {

// Null as long as there is no application; the hooks below then answer no or do nothing.
TpCommandManager* commandManager() {
    TpApplication* app = TpApplication::instance();
    return app != nullptr ? &app->commandManager() : nullptr;
}

// The command manager's tool highlight reaches the tool pane; the rest goes to the services before.
class ToolPaneServices : public TpPaneControllerServicesLink {
public:
    void selectTool(int32_t toolId, bool flag) override {
        TpToolPaneControllerImpl::instance().toolStateChanged(toolId, flag);
    }
};

// The pane is placed on the main window, whose frame the platform reports only once the window is
// shown: until then (a few event-loop turns at start) the showing waits.
void showToolPaneOnMainWindow(int attempt) {
    // Asked for anew on each attempt, so a main window made between two attempts is still found.
    omUI::Window* main = TpPane::factoryMainWindow();
    // Shown before the main frame, the pane would lie under it.
    const bool ready =
        main != nullptr && main->isVisible() && main->frame().width() > 0 && main->frame().height() > 0;
    // Attempts 0 to 99 each put off the next by 20 ms, about two seconds in all. Attempt 100 shows
    // the pane even if the window is still not ready, so the wait cannot go on for ever.
    if (!ready && attempt < 100) {
        QTimer::singleShot(20, [attempt] { showToolPaneOnMainWindow(attempt + 1); });
        return;
    }
    TpToolPaneControllerImpl::instance().showPane();
}

}  // namespace

void installToolPane() {
    // The panes' preferences with their defaults, before the preference files are read (the modeless
    // dialog manager registers the same ones when it is made, later).
    omUserPreference::registerPoint(u"Tool Palette Position", omPreferencePoint{32767, 32767});
    omUserPreference::registerBool(u"Tool Palette Visible", true, 0);
    omUserPreference::registerInt(u"Tool Palette Dock Position", 1, 8);
    omUserPreference::registerPoint(u"Tool Options Panel Position", omPreferencePoint{32767, 32767});
    omUserPreference::registerInt(u"Tool Options Panel Dock Position", 2, 8);
    omUserPreference::registerInt(u"Tool Options Panel Dock Target", 0, 8);
    TpPaneMgr& panes = TpPaneMgr::instance();
    panes.registerMaker(
        TpPaneMgr::kToolPane, [] { return new TpToolPane; },
        [](TpPane* pane) { return dynamic_cast<TpToolPane*>(pane) != nullptr; });
    panes.registerMaker(TpPaneMgr::kToolOptionsPanel, [] { return new TpToolOptionsPanel; });
    TpToolPaneControllerImpl& toolPane = TpToolPaneControllerImpl::instance();
    TpToolOptionsPanelControllerImpl& optionsBar = TpToolOptionsPanelControllerImpl::instance();
    panes.registerController(TpPaneMgr::kToolPane, &toolPane);
    panes.registerController(TpPaneMgr::kToolOptionsPanel, &optionsBar);
    TpToolPaneController::install(&toolPane);
    TpToolOptionsPanelController::install(&optionsBar);

    TpToolPaneHooks hooks;
    hooks.executeCommand = [](int32_t command) {
        if (TpCommandManager* manager = commandManager()) {
            manager->executeCommand(command);
        }
    };
    hooks.hasSelectionOnNonEmptyLayer = [] {
        TpCommandManager* manager = commandManager();
        return manager != nullptr && manager->canExecute(508);
    };
    hooks.canCrop = [] {
        TpCommandManager* manager = commandManager();
        return manager != nullptr && manager->canExecute(540);
    };
    hooks.canAddText = [] { return true; };
    hooks.submitDisplayToolPane = [] { omActionRecorder::instance().submit(new TpDisplayEditorsAction(3), true); };
    TpToolPaneHooks::install(hooks);

    // Static because the installed services are referred to by address after this function has
    // returned.
    static ToolPaneServices services;
    // On a repeated call the link is already the current one; making it its own predecessor would
    // have it forward calls to itself without end.
    if (&TpPaneControllerServices::current() != &services) {
        services.setPrevious(TpPaneControllerServices::isInstalled() ? &TpPaneControllerServices::current() : nullptr);
    }
    TpPaneControllerServices::install(&services);

    TpApplicationSteps& steps = TpApplication::steps();
    steps.setToolPaneAutoHide = [](bool hideOnDraw) { TpToolPaneControllerImpl::instance().setItemSelected(37, hideOnDraw); };
    // The capture copies the earlier step before the assignment replaces it, so the lambda calls
    // that step and not itself. The preference is looked up when the step runs, not now, so a
    // value stored since the registration above counts.
    steps.showStoredPanels = [before = steps.showStoredPanels] {
        if (before) {
            before();
        }
        if (omUserPreference::lookupBool(u"Tool Palette Visible")) {
            showToolPaneOnMainWindow(0);
        }
    };
    // Wrapped in the same way. If there is no earlier maker, or it gives null, null is passed on
    // and nothing is connected; otherwise the pane's controller is connected before the caller
    // takes ownership.
    steps.createWindowController = [make = steps.createWindowController]() {
        std::unique_ptr<TpMainWindowController> controller = make ? make() : nullptr;
        if (controller != nullptr) {
            TpToolPaneControllerImpl::instance().connectWindowController(*controller);
        }
        return controller;
    };
}
