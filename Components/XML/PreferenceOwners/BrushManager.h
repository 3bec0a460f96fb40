#pragma once
// The brush manager as the preference files reach it at start-up and shutdown.
//
// The brush subsystem installs the maker of its manager at start-up; until then (and in every
// program without brushes) there is no manager and the brush steps of the preference files do
// nothing. Header-only, so that the settings layer reaches the manager without linking it.

#include "Base/Filename.h"

class BrushPreset;
class BrushPresetSet;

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
    // Closes the library's files at shutdown; harmless when repeated.
    virtual void close() {}

    // ---- Brush XML ----------------------------------------------------------------------------------
    // What the brush XML reader and writer ask of the library. Each answers as a manager without a
    // library until the manager fills it in; pointers are borrowed (a caller that keeps one retains it).
    // The library's set at index of the shown list, or null.
    virtual BrushPresetSet* brushSetAt(int index) { return (void)index, nullptr; }
    // The stored defaults record of the brush id, or null.
    virtual BrushPreset* defaultBrush(const omString::IString& brushId) { return (void)brushId, nullptr; }
    // Whether the library (user library first) has an icon of that id (ids ignore letter case).
    virtual bool hasIcon(const omString::IString& iconId) { return (void)iconId, false; }
    // Whether the icon is one the factory library ships (not one the user added).
    virtual bool isBuiltInIcon(const omString::IString& iconId) { return (void)iconId, false; }
    // The image type of the library's texture (1 shape, 2 texture); 0 when there is none.
    virtual int textureImageType(const omString::IString& textureId) { return (void)textureId, 0; }

    // The manager, made on first use by the installed maker (which answers the same manager every
    // time); null while none is installed.
    static TpBrushManager* instance() { return s_maker != nullptr ? s_maker() : nullptr; }
    static void installMaker(TpBrushManager* (*maker)()) { s_maker = maker; }

private:
    static inline TpBrushManager* (*s_maker)() = nullptr;
};
