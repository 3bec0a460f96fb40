#pragma once
// The readable source of the factory brush library (resources/brushes/factory-brushes.json): the
// textures to draw, and the sets in display order with their brushes. A brush record names its media
// type, the values of that type's media parameters and the stamp fields the type does not derive; the
// preset a record makes is the brush exactly as the library stores it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/String.h"

class BrushPreset;

struct FactoryTextureRecord {
    std::string id;
    std::string kind;     // "shape" (shapes the stamp), "texture" (the stroke's grain) or "paper"
    std::string pattern;  // what the generator draws (FactoryTextures.h)
    int size = 64;
    std::uint32_t seed = 1;
};

struct FactoryBrushRecord {
    std::string id;
    std::string media;
    std::vector<std::pair<std::string, double>> params;  // in source order
    std::vector<std::pair<std::string, double>> fields;  // in source order
    std::string texture;
    int textureType = 0;
    std::string paperTexture;
    std::string iconColour;  // a marker colour code, or empty for the ink colour
};

struct FactorySetRecord {
    std::string uuid;
    std::string name;
    std::vector<FactoryBrushRecord> brushes;
};

struct FactoryBrushSource {
    std::vector<FactoryTextureRecord> textures;
    std::vector<FactorySetRecord> sets;
    const FactoryTextureRecord* findTexture(const std::string& id) const;
};

// Reads and checks the whole source; false with a message naming the record at fault.
bool readFactoryBrushSource(const std::string& path, FactoryBrushSource& out, std::string& error);
bool parseFactoryBrushSource(const std::string& text, FactoryBrushSource& out, std::string& error);

// UTF-8 text of the source as the library's wide text.
omString::IString factoryText(const std::string& text);

// The media type of a brush-file word ("pencil", "Synthetic Paint", ...), or -1.
int32_t factoryMediaType(const std::string& word);

// The preset of one record: media type, the media parameters run through the type's rules, then the
// given fields. None, with a message, for an unknown media word or field, or a parameter that the type
// does not have or that lies outside its range.
om::RefPtr<BrushPreset> makeFactoryBrush(const FactoryBrushRecord& record, std::string& error);
