#pragma once
// The application's general preferences and the conductor of every preference file. At start-up
// loadPreferences reads, in this order, the user preferences, the user-interface language, the
// customised hotkeys, the marking-menu definitions, the brush commands with the brush library and
// the colour presets; savePreferences writes the user preferences, the brush commands and the colour
// presets back. Every file lives directly in the preference folder.
//
// The hotkeys, marking menus, brushes and colour presets belong to subsystems above this one; their
// steps reach them through the seams those subsystems install at start-up, and do nothing while a
// seam is empty. Every step ignores the result of its file: a missing or unreadable file leaves the
// defaults, and a file that cannot be written keeps its previous content. Main thread only.

#include <vector>

#include "Base/CallbackList.h"
#include "Base/Filename.h"

class Mutex;

class TpPreferences {
public:
    // Flags of resetPreferences.
    enum ResetFlags : int {
        kResetBrushSettings = 1,  // the brush and colour behaviour preferences
        kResetPreferences = 8,    // the general preferences, "Left Handed" included
        kResetHandedness = 16,    // "Left Handed" only
    };

    // Registers the general preferences (category 0) with the program's defaults and keeps their
    // live values; a preference file read before keeps its values.
    TpPreferences();
    // Empties the callback list.
    virtual ~TpPreferences();
    TpPreferences(const TpPreferences&) = delete;
    TpPreferences& operator=(const TpPreferences&) = delete;

    // Called once by the application's start.
    void loadPreferences();
    // The user preferences under lock, then the brush commands and the colour presets. Hotkeys and
    // marking menus are written by their editors (saveHotkeys, saveMarkingMenus).
    void savePreferences(Mutex& lock);

    void loadUserPreferences();
    void loadHotkeys();
    void loadMarkingMenus();
    void loadBrushCommands();
    // Asked by the brush manager during its library start-up: the brush-preset file of earlier
    // versions, when it exists.
    void loadBrushPresets();
    void loadColorPresets();

    // Every preference of the registry, no category filter. Each save answers whether its file was
    // written (true also when there is nothing to write: no hotkey handler or marking-menu file is
    // installed); a file that cannot be written keeps its old content.
    static bool saveUserPreferences();
    bool saveHotkeys();
    bool saveMarkingMenus();
    void saveBrushCommands();
    void saveColorPresets();

    // Makes the modeless-dialog manager when it does not exist yet and returns the layer editor's
    // position, size and dock position to their defaults.
    void resetLayerEditorPlacement();
    // Returns to their defaults the preferences whose flag bit is set: 8 the general ones, 1 the
    // brush and colour ones, 8 or 16 "Left Handed". The zoom, tilt and restore-delay preferences are
    // never reset here.
    void resetPreferences(int flags);

    // The preference folder: organisation, application and version, as a path below the user's
    // application-data folder.
    static omOS::Filename preferenceFolder();
    // The preference folders of three earlier versions, by the same rule.
    static std::vector<omOS::Filename> olderPreferenceFolders();
    // The folder-naming rule: maker "/" product (followed by " " and the edition when there is one)
    // "/" version.
    static omOS::Filename preferenceFolderFor(const char* maker, const char* product, const char* version,
                                              const char* edition);

    // Listeners of the preferences.
    CallbackList& callbacks() { return m_callbacks; }

private:
    // The user-interface language: the application's locale manager, installed on first use, picks
    // the language and makes it the Qt side's.
    void loadLanguage();

    CallbackList m_callbacks;
    // The live values, in the order of registration; each points at a bool, an int or a float.
    std::vector<void*> m_values;
};
