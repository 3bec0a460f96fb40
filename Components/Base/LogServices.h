#pragma once
// What logging needs from the layers above the foundation: the settings layer's log front end and
// preference folder, and the application's per-user data folder. The foundation cannot link those
// layers, so they fill this table during start-up; logging skips an entry that is not set.

#include "Base/String.h"

class omLogWriter;

struct omLogServices {
    // Switches the settings layer's category-filtered log front end on or off.
    void (*setEnabled)(bool enabled) = nullptr;
    // Makes writer (or null) the writer that the log front end calls.
    void (*setWriter)(omLogWriter* writer) = nullptr;
    // Points the settings layer's user preference file at folder, creating the folder when missing;
    // false when it cannot. Logging asks before it redirects the standard streams and ignores the
    // answer.
    bool (*placePreferenceFolder)(const omString::IString& folder) = nullptr;
    // The full path of the per-user data folder, a setting of the application.
    omString::IString (*perUserDataFolder)() = nullptr;
};

// The process-wide table, empty until the layers above fill it. Not locked: fill it on the main
// thread before logging is installed.
omLogServices& omLogServicesTable();

// The table's per-user data folder when it is set, otherwise omDefaultPerUserDataFolder.
omString::IString omPerUserDataFolder();
// The generic data location (normally $XDG_DATA_HOME) joined with the organisation, application
// and version names of Base/ProductInfo.h; empty when the system names no such location.
omString::IString omDefaultPerUserDataFolder();
