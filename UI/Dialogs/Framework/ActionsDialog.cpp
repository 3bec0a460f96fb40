/*
 * Runs a modal dialog that edits a loop count and a playback speed. editLoopParameters() copies
 * the caller's values into a new controller, the dialog fills its controls from there, and OK
 * writes them back to the controller before the dialog ends. The caller's variables are then set
 * from the controller.
 */
#include "UI/Dialogs/Framework/ActionsDialog.h"

#include "UI/Dialogs/Framework/DialogHooks.h"
#include "native/Constants.h"

using namespace native;

namespace {

TpActionsController* g_current = nullptr;  // while the command runs

}  // namespace

TpWinActionsController::TpWinActionsController() : m_dialog(new TpWin32ActionsDialog(this)) {}

TpWinActionsController::~TpWinActionsController() {
    delete m_dialog;
}

bool TpWinActionsController::runDialog(TpDialogOwner* windowController) {
    const HWND frame = windowController != nullptr ? windowController->mainFrameWindow() : nullptr;
    if (frame == nullptr) {
        return false;
    }
    return m_dialog->runModal(TpWin32ActionsDialog::kTemplate, frame) == IDOK;
}

void TpWinActionsController::endDialog(int result) {
    // Only the low byte becomes the dialog's result: 1 stays 1, which is IDOK, while 256 would
    // become 0.
    EndDialog(m_dialog->windowHandle(), result & 0xFF);
}

INT_PTR TpWin32ActionsDialog::onInitDialog() {
    // The trackbar works in whole steps, so the fraction is dropped: 2.5 is shown as 2, and OK
    // then stores 2.0 even if the slider was not moved.
    const int speed = static_cast<int>(m_controller->playbackSpeed);
    setItemInt(kLoopCount, m_controller->loopCount);
    setItemInt(kSpeedText, speed);
    setTrackbarRange(kSpeedTrackbar, 1, 10);
    setEvenTrackbarTicks(kSpeedTrackbar, 10);
    setTrackbarPosition(kSpeedTrackbar, speed);
    return 1;
}

INT_PTR TpWin32ActionsDialog::onHScroll(int, int, HWND) {
    setItemInt(kSpeedText, static_cast<int>(trackbarPosition(kSpeedTrackbar)));
    return 1;
}

INT_PTR TpWin32ActionsDialog::onCommand(int, int id) {
    if (id == IDOK) {
        if (m_controller != nullptr) {
            // The controls have to be read while the dialog still exists, and editLoopParameters()
            // reads these fields once runDialog() returns.
            m_controller->loopCount = getItemInt(kLoopCount);
            m_controller->playbackSpeed = static_cast<float>(trackbarPosition(kSpeedTrackbar));
            m_controller->endDialog(1);
        }
        EndDialog(windowHandle(), IDOK);
        return 1;
    }
    if (id == IDCANCEL) {
        if (m_controller != nullptr) {
            m_controller->endDialog(0);
        }
        EndDialog(windowHandle(), IDCANCEL);
        return 1;
    }
    return 0;
}

INT_PTR TpWin32ActionsDialog::onClose() {
    // 0 differs from IDOK, so runDialog() reports false, as it does for Cancel.
    m_controller->endDialog(0);
    return 1;
}

bool editLoopParameters(TpDialogOwner* windowController, int& loopCount, float& speed) {
    auto* controller = new TpWinActionsController;
    g_current = controller;
    controller->loopCount = loopCount;
    controller->playbackSpeed = speed;
    const bool confirmed = controller->runDialog(windowController);
    // Copied back without testing the result: only the OK branch changes these fields, so after
    // Cancel the caller gets its own values again.
    loopCount = controller->loopCount;
    speed = controller->playbackSpeed;
    delete controller;
    g_current = nullptr;
    return confirmed;
}
