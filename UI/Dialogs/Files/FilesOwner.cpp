/*
 * Finds the owner by trying its sources in order, where the first one present decides: a null
 * window from the given controller or the installed hook is returned as it is, without trying the
 * next source.
 */
#include "UI/Dialogs/Files/FilesOwner.h"

#include "Session/Application/Application.h"
#include "Session/Application/ApplicationSeams.h"
#include "UI/Dialogs/Framework/DialogHooks.h"

native::HWND fileQuestionOwner(TpDialogOwner* windowController) {
    if (windowController != nullptr)
        return windowController->mainFrameWindow();
    if (auto owner = TpDialogHooks::instance().applicationOwner) {
        TpDialogOwner* dialogOwner = owner();
        return dialogOwner != nullptr ? dialogOwner->mainFrameWindow() : nullptr;
    }
    if (!TpApplication::exists())
        return nullptr;
    TpMainWindowController* controller = TpApplication::instance()->mainWindowController();
    return controller != nullptr ? static_cast<native::HWND>(controller->mainWindowHandle()) : nullptr;
}
