#pragma once
// The media-type words of brush files: the word that both the older brush-preset elements and the brush
// XML read and write for each media type from 0 to 26. Each format adds its own number for "custom" (27 in
// the older elements, BrushPreset::kCustom in the brush XML); only the older elements know "disabled" (-1).

#include <cstdint>

namespace omXML {

struct MediaTypeWord {
    std::int32_t number;
    const char16_t* text;
};

inline constexpr MediaTypeWord kMediaTypeWords[] = {
    {0, u"pencil"},
    {1, u"pen"},
    {2, u"brush"},
    {3, u"airbrush"},
    {4, u"marker"},
    {5, u"smear"},
    {6, u"eraser"},
    {7, u"chiselTip"},
    {8, u"feltPen"},
    {9, u"softEraser"},
    {10, u"floodFill"},
    {11, u"floodFillAll"},
    {12, u"blur"},
    {13, u"sharpen"},
    {20, u"Smudge"},
    {21, u"Synthetic Paint"},
    {22, u"Colorless Blender"},
    {23, u"glow"},
    {24, u"pastel"},
    {25, u"shading"},
    {26, u"inkingPen"},
};

}  // namespace omXML
