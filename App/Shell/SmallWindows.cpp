/*
 * Connects the small dialogs to the application's step table and to the dialog and brush-menu
 * hooks, so callers reach them through stored functions. Dialogs that need an owner look it up at
 * the moment they open, so installing works before a main window exists.
 */
#include "App/Shell/SmallWindows.h"

#include "App/WindowController/PindleWindowController.h"
#include "Session/Application/Application.h"
#include "Session/Application/ApplicationSeams.h"
#include "UI/Dialogs/Framework/DialogHooks.h"
#include "UI/Dialogs/Small/BrushLibraryMarkingMenu.h"
#include "UI/Dialogs/Small/DovezUdodInfo.h"
#include "UI/Dialogs/Small/StylusResponsiveness.h"
#include "UI/Dialogs/Small/SupportOptions.h"
#include "UI/Panes/Brushes/BrushWindowsSeams.h"

namespace {

// The application's window controller as the dialogs see it.
TpDialogOwner* applicationWindowController() {
    if (auto owner = TpDialogHooks::instance().applicationOwner) {
        return owner();
    }
    if (!TpApplication::exists()) {
        return nullptr;
    }
    return dynamic_cast<TpDialogOwner*>(TpApplication::instance()->mainWindowController());
}

}  // namespace

void installSmallWindows() {
    TpApplicationSteps& steps = TpApplication::steps();
    steps.showStylusResponsiveness = [] { showStylusResponsiveness(applicationWindowController()); };
    steps.refreshStylusResponsiveness = [] { TpPenPressureController::refreshForCurrentBrush(); };
    steps.showDovezUdodInfo = [] { showDovezUdodInfo(applicationWindowController()); };
    // The capture copies the earlier step before the assignment replaces it, so an already
    // installed closer still runs, after both dialogs here. An empty one is skipped.
    steps.closeToolWindows = [close = steps.closeToolWindows] {
        closeStylusResponsiveness();
        closeDovezUdodInfo();
        if (close) {
            close();
        }
    };
    TpBrushLibraryMenuHook::show = &showBrushLibraryMarkingMenu;
    TpDialogHooks::instance().runSupportOptionsDialog = &runSupportOptionsDialog;
}
