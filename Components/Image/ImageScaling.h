#pragma once
// Scaled copies of images.
//
// Until the resampled reads of the in-memory image exist, both functions resample with a separable
// triangle filter: bilinear interpolation when enlarging, and when reducing a triangle as wide as the
// reduction, so that every source pixel contributes (no aliasing). Pixel centres map onto pixel
// centres and the edges are extended; a factor of 1 copies the pixels exactly. The pixels are taken as
// they are stored (the program's four-channel images are premultiplied, which is what a linear filter
// needs). Sources must be unsigned 8-bit images of one plane.

#include "Base/ReferenceCount.h"
#include "Image/KVMemoryImg.h"

// A new in-memory image of ceil(width × sx) by ceil(height × sy) pixels (at least 1 × 1) and the
// source's channel count; null for a failing source, factors not above 0 or a result over 30000 pixels
// a side.
om::RefPtr<ilKVMemoryImg> ilScaleImage(ilImage* source, float sx, float sy);

// The same resampling to exactly width × height pixels (factors target ÷ current); null for a size
// below 1 or over 30000.
om::RefPtr<ilKVMemoryImg> ilScaleImageToSize(ilImage* source, int32_t width, int32_t height);
