#pragma once
// The enumeration texts of the brush-preset record, shared by the record's name functions and the
// readers and writer of its XML elements. Not a public header.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

#include "Base/String.h"
#include "XML/MediaTypeWords.h"

namespace omXML::detail {

struct EnumText {
    std::int32_t number;
    const char16_t* text;
};

// One enumeration: its numbers with their texts, and the text of every other number.
struct EnumTexts {
    std::span<const EnumText> entries;
    const char16_t* unrecognised;
};

// "disabled", the shared words and this format's "custom".
inline constexpr auto kMediaTypeEntries = [] {
    std::array<EnumText, std::size(kMediaTypeWords) + 2> entries{};
    entries.front() = {-1, u"disabled"};
    for (std::size_t i = 0; i < std::size(kMediaTypeWords); ++i) {
        entries[i + 1] = {kMediaTypeWords[i].number, kMediaTypeWords[i].text};
    }
    entries.back() = {27, u"custom"};
    return entries;
}();

// Marker nib words of older files that read as pencil; never written.
inline constexpr EnumText kMediaTypeAliases[] = {
    {0, u"copicOval"}, {0, u"copicSquareFine"}, {0, u"copicSquareMedium"},
    {0, u"copicWide"}, {0, u"copicMultiliner"}, {0, u"copicFODrawingPen"},
};

inline constexpr EnumText kProfileEntries[] = {
    {0, u"airbrush"}, {1, u"gaussAirbrush"}, {2, u"regularSolid"}, {3, u"mediumSolid"}, {4, u"hardSolid"},
    {5, u"softBuzz"}, {6, u"mediumBuzz"},    {7, u"hardBuzz"},     {8, u"sharp"},       {255, u"custom"},
};

inline constexpr EnumText kStampBlendEntries[] = {
    {0, u"normal"},      {1, u"marker"}, {2, u"smudge"},  {3, u"acrylic"}, {4, u"makerColorless"},
    {5, u"oilPainting"}, {6, u"pastel"}, {7, u"replace"}, {8, u"eraser"},  {9, u"glowBrush"},
};

inline constexpr EnumText kStrokeBlendEntries[] = {
    {0, u"StrokeBlendNormal"},       {1, u"StrokeBlendMultiply"},    {2, u"StrokeBlendAdd"},
    {3, u"StrokeBlendScreen"},       {4, u"StrokeBlendOverlay"},     {5, u"StrokeBlendLighten"},
    {6, u"StrokeBlendDarken"},       {7, u"StrokeBlendExclusion"},   {8, u"StrokeBlendColor"},
    {9, u"StrokeBlendHue"},          {10, u"StrokeBlendSaturation"}, {11, u"StrokeBlendLuminosity"},
    {12, u"StrokeBlendDifference"},  {13, u"StrokeBlendColorBurn"},  {14, u"StrokeBlendLinearBurn"},
    {15, u"StrokeBlendHardLight"},   {16, u"StrokeBlendSoftLight"},  {17, u"StrokeBlendVividLight"},
    {18, u"StrokeBlendLinearLight"}, {19, u"StrokeBlendPinLight"},   {20, u"StrokeBlendHardMix"},
    {21, u"StrokeBlendColorDodge"},  {22, u"StrokeBlendGlow"},       {23, u"StrokeBlendSoftGlow"},
    {24, u"StrokeBlendReplace"},
};

inline constexpr EnumTexts kMediaTypeTexts{kMediaTypeEntries, u"Unrecognized media type"};
inline constexpr EnumTexts kProfileTexts{kProfileEntries, u"Unrecognized Profile"};
inline constexpr EnumTexts kStampBlendTexts{kStampBlendEntries, u"Unrecognized Stamp Blend Style"};
inline constexpr EnumTexts kStrokeBlendTexts{kStrokeBlendEntries, u"Unrecognized Stroke Blend Style"};

// The text of number, or the enumeration's unrecognised text.
const char16_t* textOf(const EnumTexts& texts, std::int32_t number);
// The number whose text equals text ignoring case; false (number untouched) when none does.
bool numberOf(std::span<const EnumText> entries, const omString::IString& text, std::int32_t& number);

}  // namespace omXML::detail
