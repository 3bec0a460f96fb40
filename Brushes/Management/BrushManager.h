#pragma once
// The brush manager as the preference files reach it at start-up and shutdown.
//
// The brush subsystem installs the maker of its manager at start-up; until then (and in every
// program without brushes) there is no manager and the brush steps of the preference files do
// nothing. Header-only, so that the settings layer reaches the manager without linking it.

#include "Base/Filename.h"

class TpBrushManager {
public:
    virtual ~TpBrushManager() = default;

    // Start-up of the brush library from the preference folder (a path below the application-data
    // folder): reads the brush-command file, opens the factory and user libraries and migrates the
    // brushes of an older brush-preset file once. False when the factory library is missing.
    virtual bool initializeLibrary(const omOS::Filename& folder) = 0;
    // Writes the brush-command file into the folder.
    virtual void saveBrushCommands(const omOS::Filename& folder) = 0;
    // Reads the brush-preset file of earlier versions from the folder into the legacy preset list,
    // when the file exists.
    virtual void loadLegacyBrushPresets(const omOS::Filename& folder) = 0;

    // The manager, made on first use by the installed maker (which answers the same manager every
    // time); null while none is installed.
    static TpBrushManager* instance() { return s_maker != nullptr ? s_maker() : nullptr; }
    static void installMaker(TpBrushManager* (*maker)()) { s_maker = maker; }

private:
    static inline TpBrushManager* (*s_maker)() = nullptr;
};
