#pragma once
// TpPreferencesController: one opening of the preferences dialog. It takes the live values from the
// open document and the canvas view, owns the lagoon's working copy, runs the dialog modally and then
// applies its outcome: after OK it saves the user preferences (and the hotkeys and the marking menus
// when their pages changed them), shows the scroll bars as set, and refreshes what caches settings
// (panes, the lagoon, the current tool, the document, the layer pane); after Cancel it only rebuilds
// the marking menus from their file when the Lagoon page changed them live.
//
// The controller is a preference-reset handler for the time it exists: the factory resets of the
// dialog pass through every handler of the program, this one included (flag 4 resets the lagoon's
// working copy, and the last pass reloads the pages).
//
// A file that cannot be written is named in one warning after OK; the new values stay in force for
// the session. Main thread only.

#include <QString>

#include <memory>
#include <vector>

#include "UI/Dialogs/Preferences/PreferencesDialog.h"
#include "UI/Dialogs/Preferences/PreferencesValues.h"
#include "XML/UserPreferences.h"

class QPixmap;
class QWidget;
class omMarkItem;
class TpLagoonEditorController;

class TpPreferencesController : public omPreferenceResetEventHandler {
public:
    // The factory-reset flags.
    enum ResetFlags : int {
        kResetBrushes = 1,
        kResetColorPalette = 2,
        kResetLagoon = 4,
        kResetSettings = 8,
        kResetColorImages = 32,
        kResetAll = 47,
    };

    // The values of the open document and the current view; the lagoon's working copy at the canvas
    // window's scale.
    static std::unique_ptr<TpPreferencesController> create();
    TpPreferencesController(TpPindleDocument* document, std::unique_ptr<TpLagoonEditorController> lagoonEditor);
    ~TpPreferencesController() override;
    TpPreferencesController(const TpPreferencesController&) = delete;
    TpPreferencesController& operator=(const TpPreferencesController&) = delete;

    void resetPreferences(int flags) override { onPreferenceReset(flags); }
    void postResetPreferences(int flags) override { onPreferenceResetDone(flags); }
    virtual void onPreferenceReset(int flags);
    virtual void onPreferenceResetDone(int flags);
    virtual void apply();
    virtual void cancel();
    // Makes the dialog, runs it, applies or cancels, deletes the dialog.
    virtual void run();

    // The reset protocol over every handler, then what the controller itself does for the flags.
    void resetToFactory(int flags, bool thirdPass);

    TpPreferencesValues& values() { return m_values; }
    TpLagoonEditorController& lagoonEditor() { return *m_lagoonEditor; }
    TpQPreferencesDialog* dialog() const { return m_dialog.get(); }
    bool hotkeysDirty() const { return m_hotkeysDirty; }
    bool lagoonDirty() const { return m_lagoonDirty; }
    void setHotkeysDirty() { m_hotkeysDirty = true; }
    void setLagoonDirty() { m_lagoonDirty = true; }

    // Makes the dialog (without running it) with the program's pages or the factory's; tests drive it
    // themselves.
    TpQPreferencesDialog* makeDialog(const TpPreferencesPageFactory& pages = {});
    void deleteDialog();

private:
    TpPreferencesValues m_values;
    bool m_hotkeysDirty = false;
    bool m_lagoonDirty = false;
    std::unique_ptr<TpLagoonEditorController> m_lagoonEditor;
    std::unique_ptr<TpQPreferencesDialog> m_dialog;
};

// What the preferences command runs: one controller while the dialog is open (the window controller
// refreshes the canvas cursor after it). Nothing while a dialog of its own is already open.
void openPreferencesDialog();
// The controller of the open dialog, or null.
TpPreferencesController* currentPreferencesController();

// The picture of a marking-menu item's current state at the widget's scale, mirrored into Qt's row
// order, at device pixel ratio 1; empty unless the item is an image item with such a picture.
QPixmap markItemPixmap(QWidget* widget, omMarkItem* item);

// Fills the window controller's preferences hook and the application's pixel-preview start step.
void installPreferencesDialog();
