/*
 * Holds one file-wide services pointer that the install call overwrites and each lookup reads
 * afresh, falling back to a static object whose decodeImage returns null.
 */
#include "Brushes/Presets/BrushPresetLibrary.h"

#include "Image/Base/Image.h"

om::RefPtr<ilImage> BrushPresetLibraryServices::decodeImage(const omData& /*block*/) {
    return nullptr;
}

namespace {

BrushPresetLibraryServices s_builtIn;
BrushPresetLibraryServices* s_installed = nullptr;

}  // namespace

BrushPresetLibraryServices& brushPresetLibraryServices() {
    return s_installed != nullptr ? *s_installed : s_builtIn;
}

void installBrushPresetLibraryServices(BrushPresetLibraryServices* services) {
    s_installed = services;
}
