#pragma once
// Small operations on the pixel block of an in-memory image of 8-bit pixels (one channel, or four
// premultiplied R, G, B, A): channel-count conversions, inversion, brightness and contrast of masks, repair
// of premultiplied pixels, the striped rendering of a selection mask and a threshold outline. Every
// operation validates the image before it reads the block and does nothing without one.

#include <cstdint>

#include "Base/ReferenceCount.h"

class ilKVMemoryImg;
struct ilTile;

namespace ilPixelUtils {

// Each returns a new image, or an empty holder for a channel count other than 1 or 4 (or no pixels).
// Byte 0 (red) of every pixel as a one-channel image; a one-channel source is copied.
om::RefPtr<ilKVMemoryImg> extractFirstChannel(ilKVMemoryImg* source);
// The grey of each premultiplied pixel composited over white, 255 - A + min(A, L).
om::RefPtr<ilKVMemoryImg> toGreyOverWhite(ilKVMemoryImg* source);
// Grey bytes as opaque grey pixels; a four-channel source is copied.
om::RefPtr<ilKVMemoryImg> toFourChannels(ilKVMemoryImg* source);

// One channel: every byte complemented. Four channels: the straight colour inverted and stored without
// premultiplying again, alpha kept. Pixels that are not valid premultiplied data (alpha 0 with colour,
// colour above alpha) are left as they are.
void invert(ilKVMemoryImg* image);
// One channel: contrast about mid-grey (percent, -100..100) with the brightness added before the scaling
// for a positive contrast and after it otherwise.
void adjustBrightnessContrast(ilKVMemoryImg* image, int32_t brightness, int32_t contrast);
// Four channels: the premultiplication check of smart-image pages and its fix over the whole block.
void repairPremultiplied(ilKVMemoryImg* image);
// Four channels: diagonal black and white stripes four pixels wide where the mask (one byte per pixel,
// same indices as the image's pixels) is set, transparent where it is 0; the phase moves the stripes.
void drawMaskStripes(ilKVMemoryImg* image, const uint8_t* mask, int32_t phase, const ilTile* region);
// One channel: marks with 255 the pixels where the state (byte < threshold) changes along rows and along
// columns and clears the rest of the region; answers the width of the marked box (0 when none), which
// bounds receives when given.
int32_t traceThresholdOutline(ilKVMemoryImg* image, int32_t threshold, const ilTile* region, ilTile* bounds);

}  // namespace ilPixelUtils
