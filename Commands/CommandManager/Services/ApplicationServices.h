#pragma once
// What the command manager asks of the application object and the shell's smaller managers: the
// interface toggle, the clipboard, printing and mail, the modeless dialogs' remembered states, auto-save
// restore, the pen-pressure dialog, the brush editor's capture message and the Qt window manager. The
// application installs this at start-up; until then the built-in services stand for a bare program:
// nothing is available and every operation does nothing.

#include <cstdint>

#include "Commands/CommandManager/Services/BuiltInServices.h"

class TpApplicationServices : public TpInstallableServices<TpApplicationServices> {
public:
    virtual ~TpApplicationServices() = default;

    // Shows the whole interface when it is hidden, else hides it.
    virtual void toggleUI() {}
    // There are panels for toggleUI to hide and show.
    virtual bool hasPanels() { return false; }
    // The clipboard holds an image that Paste can use.
    virtual bool clipboardHasImage() { return false; }
    // Forgets where copied images were placed (a canvas change makes the places meaningless).
    virtual void clearCopiedImagePlacements() {}
    // The mail sender.
    virtual bool canSendMail() { return false; }
    virtual void sendMail() {}
    // The print manager; print prints the image that the canvas view's layer-stack view supplies.
    virtual void pageSetup() {}
    virtual void print() {}
    // The modeless dialog manager's remembered open states.
    virtual bool isColorEditorOpen() { return false; }
    virtual bool isCustomColorsOpen() { return false; }
    // The auto-save restore manager has documents of an earlier run to restore.
    virtual bool hasRestorableDocuments() { return false; }
    // Creates the Stylus Responsiveness window once and shows it.
    virtual void showStylusResponsiveness() {}
    // The debug menu's paint-core information window: made once, then shown and updated.
    virtual void showDovezUdodInfo() {}
    // The brush editor's warning (reason 4: "Please quit the capture mode.").
    virtual void showCaptureModeMessage(int32_t reason) { (void)reason; }
    // The Qt window manager moves its visible windows inside the main window.
    virtual void keepWindowsInMainWindow() {}
    // The Stylus Responsiveness window follows the current brush.
    virtual void refreshPenPressureForCurrentBrush() {}
};
