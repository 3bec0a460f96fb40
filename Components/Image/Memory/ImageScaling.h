#pragma once
// Scaled copies of images through the in-memory image's resampled reads (bilinear unless a helper says
// otherwise): by factors, to a size, fitted into another image in two stages, by power-of-two box
// reduction, and the rescaling of tileable one-channel textures. Sources are unsigned 8-bit images of one
// plane; four-channel pixels are taken as stored (premultiplied).

#include "Base/ReferenceCount.h"
#include "Image/Memory/KVMemoryImg.h"

// A new image of ⌈W·sx⌉ × ⌈H·sy⌉ pixels and the source's channel count, read with scale (sx, sy). Null
// for a failing source, factors not above 0 or a result over 30000 pixels a side.
om::RefPtr<ilKVMemoryImg> ilScaleImage(ilImage* source, float sx, float sy);
// The same read with factors width ÷ W and height ÷ H, into exactly width × height pixels; null for a size
// below 1 or over 30000.
om::RefPtr<ilKVMemoryImg> ilScaleImage(ilImage* source, int32_t width, int32_t height);
inline om::RefPtr<ilKVMemoryImg> ilScaleImageToSize(ilImage* source, int32_t width, int32_t height) {
    return ilScaleImage(source, width, height);
}
// As ilScaleImage by factors, the read told a buffer of bufferWidth × bufferHeight (at most the result's
// size); the rest of the result stays 0.
om::RefPtr<ilKVMemoryImg> ilScaleImageInto(ilImage* source, float sx, float sy, int32_t bufferWidth,
                                           int32_t bufferHeight);

// Overwrites target (its size kept) with source scaled to fit, first halving source as often as needed
// through an intermediate image so that the final bilinear read reduces by less than two. Sets source's
// filters and read scale. False, target unchanged, when the images do not match (channel count, 8-bit) or
// the intermediate image gets no pixels.
bool fitImageInto(ilKVMemoryImg* source, ilKVMemoryImg* target);

// Four-channel box reduction: for 1e-5 < factor <= 1/2, boxes of k = 2, 4, 8 or 16 pixels (the largest with
// 1/k >= factor), each result pixel the truncated mean of its box; the result is W / k by H / k, whatever
// the factor asked for. Null for other factors, other sources, or a source smaller than one box.
om::RefPtr<ilKVMemoryImg> reduceImage(ilKVMemoryImg* source, float factor);

// A one-channel tile that repeats in both directions, scaled to max(1, round(W·sx)) × max(1, round(H·sy))
// with bilinear sampling that wraps at the seams. Null for other sources or factors not above 0.
om::RefPtr<ilKVMemoryImg> rescaleTileable(ilKVMemoryImg* source, float sx, float sy);

// The box of the rectangle (rounded to whole pixels) under the read transform (sx, sy, angle, ox, oy).
void transformedBoundsOf(float x, float y, float width, float height, float sx, float sy, float angle, float ox,
                         float oy, int32_t& boxWidth, int32_t& boxHeight, int32_t& boxX, int32_t& boxY);

// One resampling of a caller's four-channel pixel block into another (both belong to the caller).
struct ilResampleRequest {
    const void* source = nullptr;
    int32_t sourceWidth = 0, sourceHeight = 0;
    void* dest = nullptr;
    int32_t destWidth = 0, destHeight = 0;
    float x = 0, y = 0, width = 0, height = 0;  // the source rectangle (without rotate)
    int32_t destX = 0, destY = 0;                // where it lands (without rotate)
    float sx = 1, sy = 1;
    bool rotate = false;  // the whole block turned by angle about (ox, oy), placed at its bounds
    float angle = 0, ox = 0, oy = 0;
    int32_t minifyFilter = 1, magnifyFilter = 1;
    float remapHigh[4] = {1, 1, 1, 1};  // RGBA colours of the remap (defaults: none)
    float remapLow[4] = {0, 0, 0, 0};
};
// Diagnostic codes 8220, 8221 and 8222 force both filters to 1, 2 or 0. Answers the read's status.
int32_t resamplePixels(const ilResampleRequest& request);
