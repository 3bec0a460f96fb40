/*
 * Connects the Qt window manager to the application's steps and the native dialogs' hooks, and
 * answers for the tool windows in toolkit terms. Stored windows return through the
 * showStoredPanels step, which asks the modeless-dialog manager to reopen them; its openWindow
 * hook leads to reopenQtToolWindow.
 */
#include "App/Shell/QtToolWindows.h"

#include "Session/Application/Application.h"
#include "Toolkit/Win32/WinFakeMainWindow.h"
#include "UI/Dialogs/Framework/DialogHooks.h"
#include "UI/Qt/NativeWindowHelpers.h"
#include "UI/Qt/QHUDText.h"
#include "UI/Qt/QtWindow.h"
#include "UI/Qt/QtWindowController.h"
#include "UI/Qt/QtWindowMgr.h"

// Meant to run once: each run wraps showStoredPanels again, and a second would reopen the windows
// twice.
void installQtToolWindows() {
    TpApplicationSteps& steps = TpApplication::steps();
    steps.closeToolWindows = [] { TpQWindowMgr::instance()->closeAllWindows(); };
    steps.keepWindowsInMainWindow = [] { TpQWindowMgr::instance()->keepWindowsInMainWindow(); };
    TpDialogHooks::instance().enableQtToolWindows = [](bool enable) {
        TpQWindowMgr::instance()->setWindowsEnabled(enable);
    };
    omUI::WinFakeMainWindow::setMainWindowMinimizedHook(
        [](bool minimized) { TpQWindowMgr::instance()->onMainWindowMinimized(minimized); });
    installHudReadout();
    // The windows remembered as open come back with the stored panels.
    steps.showStoredPanels = [previous = steps.showStoredPanels] {
        if (previous) {
            previous();
        }
        TpAppModelessDialogManager::instance().reopenWindows();
    };
}

bool isPointOverQtToolWindow(int x, int y) {
    // The point travels as a rectangle of no size to use the toolkit-to-Qt conversion, so its top
    // left corner is the converted point.
    const QPoint screen = qtRectFromToolkit(omUI::Rectangle(x, y, 0, 0)).topLeft();
    return TpQWindowMgr::instance()->isPointOverWindow(screen.x(), screen.y());
}

void reopenQtToolWindow(TpAppModelessDialogManager::Value visibility) {
    using Manager = TpAppModelessDialogManager;
    static constexpr struct {
        Manager::Value visibility;
        int slot;
        // The colour editor comes back through its controller's show, the others through open.
        bool show;
    } kWindows[] = {
        {Manager::kBrushEditorVisible, TpQWindowMgr::kBrushEditorSlot, false},
        {Manager::kBrushLibraryVisible, TpQWindowMgr::kBrushLibrarySlot, false},
        {Manager::kColorEditorVisible, TpQWindowMgr::kColorEditorSlot, true},
        {Manager::kCustomColorsVisible, TpQWindowMgr::kCustomColorsSlot, false},
        {Manager::kBrushPaletteVisible, TpQWindowMgr::kBrushPaletteSlot, false},
    };
    // The value is compared for equality, so one call reopens at most one window, and a value
    // without a row does nothing.
    for (const auto& w : kWindows) {
        if (w.visibility != visibility) {
            continue;
        }
        TpQWindow* window = TpQWindowMgr::instance()->window(w.slot);
        if (window == nullptr) {
            return;
        }
        // A window with a controller is opened through it, by the way its row names; one without
        // is opened directly.
        if (TpQWindowController* controller = window->controller()) {
            w.show ? controller->showWindow() : controller->openWindow();
        } else {
            window->open();
        }
        return;
    }
}
