#pragma once
// What a brush preset asks of the brush library it belongs to, behind one narrow interface: the brush
// database sits above the presets, implements these services and installs them at start-up. Until one is
// installed the built-in answers stand for a preset outside any library: no image, version 0, not
// custom, nothing reset.
//
// The table and library types are the database's own; the presets only carry pointers to them.

#include <cstdint>

#include "Base/ReferenceCount.h"
#include "Base/String.h"

class BrushPreset;
class BrushPresetDatabase;
class BrushPresetTableBase;
class ilImage;
class omData;

class BrushPresetLibraryServices {
public:
    virtual ~BrushPresetLibraryServices() = default;

    // The table's library, or null before it is attached.
    virtual BrushPresetDatabase* database(const BrushPresetTableBase& /*table*/) { return nullptr; }
    // The table holds custom brushes.
    virtual bool isCustom(const BrushPresetTableBase& /*table*/) { return false; }
    // Restores the preset from its default copy in the library and writes it; true when it did.
    virtual bool resetBrush(BrushPresetTableBase& /*table*/, BrushPreset& /*preset*/, bool /*keepPersonalizedName*/,
                            int32_t /*mask*/) {
        return false;
    }
    // The icon, texture and paper-texture images of the default copy of the preset's brush. Borrowed:
    // the library keeps them.
    virtual ilImage* libraryIconImage(BrushPresetTableBase& /*table*/, BrushPreset& /*preset*/, bool /*hd*/,
                                      bool /*flip*/) {
        return nullptr;
    }
    virtual ilImage* libraryTextureImage(BrushPresetTableBase& /*table*/, BrushPreset& /*preset*/,
                                         int32_t& /*kind*/, bool /*flip*/) {
        return nullptr;
    }
    virtual ilImage* libraryPaperTextureImage(BrushPresetTableBase& /*table*/, BrushPreset& /*preset*/,
                                              int32_t& /*kind*/, bool /*flip*/) {
        return nullptr;
    }

    // The library's schema version (-1 while no file is open).
    virtual int32_t version(const BrushPresetDatabase& /*library*/) { return 0; }
    // The primary library that attached this user library, and the user library attached to this one.
    virtual BrushPresetDatabase* ownerLibrary(const BrushPresetDatabase& /*library*/) { return nullptr; }
    virtual BrushPresetDatabase* userLibrary(const BrushPresetDatabase& /*library*/) { return nullptr; }
    // This library's own named icon and texture (paper textures included); borrowed.
    virtual ilImage* findIconImage(BrushPresetDatabase& /*library*/, const omString::IString& /*name*/,
                                   bool /*hd*/, bool /*flip*/) {
        return nullptr;
    }
    virtual ilImage* findTextureImage(BrushPresetDatabase& /*library*/, const omString::IString& /*name*/,
                                      int32_t& /*kind*/, bool /*flip*/) {
        return nullptr;
    }

    // A new image decoded from a PNG block (grey gives one channel, RGB and RGBA four); null when the
    // block does not decode.
    virtual om::RefPtr<ilImage> decodeImage(const omData& /*block*/);
};

// The installed services, or the built-in ones.
BrushPresetLibraryServices& brushPresetLibraryServices();
// Installs the services (not owned); null returns to the built-in ones.
void installBrushPresetLibraryServices(BrushPresetLibraryServices* services);
