#pragma once
// What the dialogs reach of the floors above them, filled by their owners at start-up: the document
// window controller (its main frame window and the modal dialog it can enable, raise or close), the
// Qt tool windows as a group, the support information dialog and the panes' modal stack.

#include "native/Types.h"

class TpAboutBoxController;

// The document window controller as the dialogs see it.
class TpDialogOwner {
public:
    virtual ~TpDialogOwner() = default;
    // The main frame's window; null while there is none.
    virtual native::HWND mainFrameWindow() const = 0;
    // The modal dialog the controller enables, brings forward or closes; null when none runs.
    virtual void setModalDialogController(TpAboutBoxController* controller) = 0;
};

struct TpDialogHooks {
    // The application's window controller (the owner of dialogs opened without one); unset: the
    // application object's.
    TpDialogOwner* (*applicationOwner)() = nullptr;
    // Enables or disables the Qt tool windows together.
    void (*enableQtToolWindows)(bool enable) = nullptr;
    // Runs the support information dialog modally, without a parent.
    void (*runSupportOptionsDialog)() = nullptr;
    // The modal stack the panes share: a modal dialog joins it as its window is made, before its items
    // are set up, and leaves it once its run has ended (the main frame and the panes are enabled again).
    void (*beginModal)(native::HWND dialog) = nullptr;
    void (*endModal)(native::HWND dialog) = nullptr;

    static TpDialogHooks& instance();
};
