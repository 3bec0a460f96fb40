/*
 * Forwards the menu bar state to the main window controller and the start and end of a dialog's
 * modal state to the toolkit's main window. Each call does nothing when its target does not exist.
 */
#include "UI/Dialogs/Document/DialogModality.h"

#include "Commands/Actions/WindowController.h"
#include "Session/Application/ApplicationSeams.h"
#include "Toolkit/Win32/WinFakeMainWindow.h"
#include "UI/Qt/NativeWindowHelpers.h"

void setMainMenuBarEnabled(bool enabled) {
    if (auto* controller = dynamic_cast<TpMainWindowController*>(TpPindleWindowController::instance()))
        controller->enableMenuBar(enabled);
}

void beginDialogModal(QWidget* dialog) {
    if (omUI::WinFakeMainWindow* main = omUI::WinFakeMainWindow::instance())
        main->beginModal(nativeWindowHandle(dialog));
}

void endDialogModal(QWidget* dialog) {
    if (omUI::WinFakeMainWindow* main = omUI::WinFakeMainWindow::instance())
        main->endModal(nativeWindowHandle(dialog));
}
