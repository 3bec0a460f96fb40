#pragma once
// What reading a brush XML document gives: the brush sets in document order with fresh brushes (no
// id, bound to no table), and the icon and texture images found beside the document, keyed by their
// lower-cased names. The package importer adds them to the library afterwards.

#include <cstdint>
#include <map>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Image/Base/Image.h"

class TpBrushManager;

class ImportBrushSet : public om::ReferenceCount {
public:
    std::vector<om::RefPtr<BrushPreset>> brushes;
    omString::IString name;
    omString::IString displayName;
};

// The normal and the double-resolution image of one icon; either may be missing.
class ImportBrushIcon : public om::ReferenceCount {
public:
    om::RefPtr<ilImage> image;
    om::RefPtr<ilImage> image2x;
};

class ImportBrushTexture : public om::ReferenceCount {
public:
    // Image types and kinds as the texture table stores them.
    enum ImageType : std::int32_t { kShape = 1, kTexture = 2 };
    enum Kind : std::int32_t { kBrushTexture = 1, kPaperTexture = 2 };

    om::RefPtr<ilImage> image;
    std::int32_t imageType = 0;
    std::int32_t kind = 0;
};

struct ImportBrushData {
    // Reading errors beyond a malformed document.
    enum Error : std::int32_t { kNoError = 0, kUnsupportedVersion = 1 };

    std::vector<om::RefPtr<ImportBrushSet>> sets;
    std::map<omString::IString, om::RefPtr<ImportBrushTexture>> textures;  // ordinal order
    std::map<omString::IString, om::RefPtr<ImportBrushIcon>> icons;
    // 0.0 until a root element is read.
    std::int32_t majorVersion = 0;
    std::int32_t minorVersion = 0;
    std::int32_t errorCode = kNoError;
    // Answers whether an icon is one the library ships already (borrowed; may be null).
    TpBrushManager* manager = nullptr;
};
