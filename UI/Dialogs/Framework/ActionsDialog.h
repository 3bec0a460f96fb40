#pragma once
// "Loop Parameters": how often and how fast a recorded action sequence plays back. A new controller
// and dialog are made for every run.

#include "UI/Dialogs/Framework/Win32Dialog.h"

class TpDialogOwner;

class TpActionsController {
public:
    virtual ~TpActionsController() = default;
    // Runs the dialog owned by the window controller's main frame; true for OK.
    virtual bool runDialog(TpDialogOwner* windowController) = 0;
    virtual void endDialog(int result) = 0;

    int loopCount = 0;
    float playbackSpeed = 0.0f;
};

class TpWin32ActionsDialog;

class TpWinActionsController : public TpActionsController {
public:
    TpWinActionsController();
    ~TpWinActionsController() override;
    bool runDialog(TpDialogOwner* windowController) override;
    void endDialog(int result) override;

private:
    TpWin32ActionsDialog* m_dialog;
};

class TpWin32ActionsDialog : public TpWin32Dialog {
public:
    explicit TpWin32ActionsDialog(TpActionsController* controller) : m_controller(controller) {}
    ~TpWin32ActionsDialog() override = default;

    native::INT_PTR onClose() override;
    native::INT_PTR onCommand(int code, int id) override;
    native::INT_PTR onHScroll(int request, int position, native::HWND scrollBar) override;
    native::INT_PTR onInitDialog() override;

    static constexpr int kTemplate = 101;
    static constexpr int kSpeedTrackbar = 1000, kLoopCount = 1001, kSpeedText = 1002;

private:
    TpActionsController* m_controller;
};

// The whole command: the values go in, and come back changed only when the user chose OK.
bool editLoopParameters(TpDialogOwner* windowController, int& loopCount, float& speed);
