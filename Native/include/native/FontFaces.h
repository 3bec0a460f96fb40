#pragma once
// The faces of an installed font family as the system's font enumeration reports them, over fontconfig:
// outline faces (TrueType and CFF) have type 4, bitmap faces type 1; the type of a device font (2) never
// occurs here. The family is matched exactly (no aliases, no substitutes) by its first 31 UTF-16 units.

#include <string>
#include <vector>

namespace native {

constexpr int RASTER_FONTTYPE = 1;
constexpr int DEVICE_FONTTYPE = 2;
constexpr int TRUETYPE_FONTTYPE = 4;

struct FontFace {
    std::u16string fullName;
    int fontType = 0;
};

std::vector<FontFace> enumFontFaces(const std::u16string& family);

}  // namespace native
