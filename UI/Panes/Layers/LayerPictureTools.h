#pragma once
// The small picture operations the row pictures share: four-channel pictures of 8-bit channels, red
// first, bottom row first; positions counted from the picture's top edge, as the rows lay their items
// out. Main thread only.

#include <cstdint>

#include "Base/ReferenceCount.h"

class ilImage;
class ilKVMemoryImg;

namespace layer_pictures {

using Picture = om::RefPtr<ilKVMemoryImg>;

constexpr std::uint8_t kIndentColor[4] = {225, 225, 225, 255};
constexpr std::uint8_t kSelectionColor[4] = {24, 141, 251, 255};

// Rounded half away from zero.
std::int32_t scaled(float length, float scale);
// Cleared to transparent black; null for an empty size or when it cannot be made.
Picture blankPicture(std::int32_t width, std::int32_t height);
// The source over the target (normal blending) with its top-left corner at (x, top), clipped.
void drawOver(ilImage* target, ilImage* source, std::int32_t x, std::int32_t top);
// The picture at exactly the size, resampled when it differs.
Picture sizedTo(ilImage* image, std::int32_t width, std::int32_t height);
// One opaque colour over a rectangle counted from the top edge.
void fillRows(ilImage* target, std::int32_t x, std::int32_t top, std::int32_t width, std::int32_t height,
              const std::uint8_t rgba[4]);
Picture withOpacity(ilImage* image, float opacity);

}  // namespace layer_pictures
