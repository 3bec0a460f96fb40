#pragma once
// What the dialogs reach of the floors above them, filled by their owners at start-up: the document
// window controller (its main frame window and the modal dialog it can enable, raise or close), the
// Qt tool windows as a group, and the support information dialog.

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

    static TpDialogHooks& instance();
};
