#pragma once
// Image helpers of the stack's pixel edits. A selection mask says how much of a pixel is masked off; the
// blenders take a mask as coverage, so the edits hand them the selection's free coverage instead.

#include <cstdint>

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "Image/Base/ImageTypes.h"

class ilImage;
class ilSmartImage;

namespace pixeledit {

constexpr ilTile kEmptyBox{0, 0, 0, 0, 0, 1};

// The data bounds of a smart image, the whole extent of any other image, empty for none.
ilTile dataBox(ilImage* image);
// A one-channel image in the mask's coordinates holding 255 - m over the box, with fill 255 - the
// mask's fill, so that outside the box it still tells how free the mask leaves a pixel.
om::RefPtr<ilSmartImage> freeCoverage(ilImage* mask, const ilTile& box);
// Fills the image's data bounds with the value (the image's own fill value when null) except the kept
// rectangle; pages inside the rectangle are never visited. Nothing for an image that is not a smart image.
void cutToRect(ilImage* image, const ilTile& keep, const void* value);
// Four bytes of a colour (red first); mask and stencil layers repeat the alpha byte.
void packColour(const PaintColor& colour, bool oneChannel, uint8_t out[4]);

}  // namespace pixeledit
