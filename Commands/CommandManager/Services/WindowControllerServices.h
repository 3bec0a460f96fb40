#pragma once
// What the command manager asks of the document window controller held by the application object: the
// hook and cursor refresh after every command, the window state, and the commands that run through its
// dialogs. The controller installs this when the application creates it; until then the built-in
// services stand for a program without a main window: no dialog runs and every answer is no.

#include <cstdint>

#include "Commands/CommandManager/Services/BuiltInServices.h"

class TpPindleWindowControllerServices : public TpInstallableServices<TpPindleWindowControllerServices> {
public:
    virtual ~TpPindleWindowControllerServices() = default;

    // Run after every executed command (empty in the portable controller).
    virtual void afterCommand() {}
    // Makes the cursor shape follow the new tool state.
    virtual void refreshCursor() {}

    virtual bool isFullScreen() { return false; }
    virtual bool isPresentationMode() { return false; }
    // A request for false leaves presentation mode; a request for true changes nothing.
    virtual void setPresentationMode(bool on) { (void)on; }
    // Asks the main window to close.
    virtual void requestClose() {}
    // Tells the brush palette, the brush library and the brush editor that the brush changed.
    virtual void brushChanged(const void* sender, int32_t code) { (void)sender, (void)code; }

    // The commands that run through a dialog and record their action when the user changes something.
    virtual bool addImage() { return false; }
    virtual bool changeCanvasSize() { return false; }
    virtual bool changeImageSize() { return false; }
    virtual bool adjustBrightnessContrast() { return false; }
    virtual bool adjustHueSaturation() { return false; }
    virtual bool adjustColorBalance() { return false; }
    virtual void preferencesDialog() {}
    virtual void showAboutBox() {}
    // Empties the recent-file entries "Most Recent Used 01" to "05".
    virtual void clearRecentFiles() {}
    // Offers the restorable documents of the previous run.
    virtual void openPreviousRecovery() {}
    // The recording file commands, with their own error messages.
    virtual void saveRecording() {}
    virtual void loadRecording() {}
    // Edits the loop count and speed in place; false when cancelled.
    virtual bool loopParametersDialog(int32_t& loopCount, float& loopSpeed) {
        (void)loopCount, (void)loopSpeed;
        return false;
    }
};
