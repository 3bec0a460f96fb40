#pragma once
// The user interface's scale factor and the image helpers with which panes, their widgets and the
// palettes fetch their pictures at that scale, resample them, stretch them by three- and nine-slice
// rules and combine them. Images are 8-bit in-memory images (four premultiplied channels, bottom row
// first, unless said otherwise); every function answers a new image, or the input itself where it says
// so, and null for a null input.
//
// The scale functions change the resource manager's process-wide scale factor for the length of one
// call and restore it on every way out; main thread only.

#include <cstdint>

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"

class GradientFillParams;
class GradientStops;
class ilImage;
class ilKVMemoryImg;
class omResourceManager;

// ---- scale ----------------------------------------------------------------------------------------------
// The process's resource manager, made on first use.
omResourceManager* uiResourceManager();
// The canvas view controller's UI scale factor; 1 while there is no controller.
float uiScaleFactor();
// Whether the resource manager serves high-resolution images at the scale.
bool isHighResolutionScale(float scale);
bool isHighResolutionUI();

// ---- loading --------------------------------------------------------------------------------------------
om::RefPtr<ilKVMemoryImg> loadUIImage(const omString::IString& name);
// The image made for the scale by the resource manager; else its 1x image resampled to the scale; null
// when neither exists.
om::RefPtr<ilKVMemoryImg> loadUIImageAtScale(const omString::IString& name, float scale);
// The image itself when the scale is its native one (2 for a double-resolution image, else 1);
// otherwise a bilinear copy of int(side x factor + 0.5) pixels a side, the factor being the scale over
// the native one.
om::RefPtr<ilKVMemoryImg> scaleUIImage(ilImage* image, bool doubleResolution, float scale);

// ---- composition ----------------------------------------------------------------------------------------
// A copy whose four channels are multiplied by int(opacity x 255 + 0.5) / 255.
om::RefPtr<ilKVMemoryImg> imageWithOpacity(ilImage* image, float opacity);
// A copy of the background with the image drawn over it at (0, 0); null when either is null.
om::RefPtr<ilKVMemoryImg> composeImageOver(ilImage* image, ilImage* background);
// A copy of the image with the mask drawn over it (normal blending) where both have pixels.
om::RefPtr<ilKVMemoryImg> maskedImage(ilImage* image, ilImage* mask);
// Keeps the destination only where the source has alpha (a one-channel source: its value), in place;
// nothing when either is null.
void blendImageInto(ilImage* source, ilImage* destination);
// A copy of the base with the source drawn over it at (0, 0).
om::RefPtr<ilKVMemoryImg> blendedCopy(ilImage* source, ilImage* base);
// A one-channel image of the image's size: a one-channel image copied, the alpha of a four-channel one.
om::RefPtr<ilKVMemoryImg> createAlphaMask(ilImage* image);
// A transparent four-channel image of the image's size.
om::RefPtr<ilKVMemoryImg> blankImageLike(ilImage* image);
// Fills the whole image with the colour: each channel int(value x 255 + 0.5); in blue-green-red-alpha
// order (PaintColor::isBGRAOrder) the channels are clamped to 0..1 first.
void fillImage(ilImage* image, const PaintColor& colour);
// Null for a side of 0.
om::RefPtr<ilKVMemoryImg> solidColorImage(std::int32_t width, std::int32_t height, const PaintColor& colour);
// A linear gradient over the stops from one point to the other; null for a side of 0.
om::RefPtr<ilKVMemoryImg> linearGradientImage(std::int32_t width, std::int32_t height, float fromX, float fromY,
                                              float toX, float toY, const GradientStops& stops);
// From the top-left corner to the bottom-right one.
om::RefPtr<ilKVMemoryImg> diagonalGradientImage(std::int32_t width, std::int32_t height, const GradientStops& stops);
// The fill engine draws the gradient (its end points set by the caller) over the whole image.
void fillWithGradient(ilImage* image, GradientFillParams& gradient, const GradientStops& stops);

// Hands the image to the image-file manager to be written as a PNG file at the path; false when there
// is no image or manager or the write failed.
bool saveImageAsPNG(ilImage* image, const omString::IString& path);

// ---- stretching (caps in pixels; the new size must exceed the two caps) -------------------------------
// The first cap's columns (from x 0) and the second cap's last columns are copied, the middle is
// resampled to fill the rest.
om::RefPtr<ilKVMemoryImg> stretchImageHorizontally(ilImage* image, std::int32_t firstCap, std::int32_t secondCap,
                                                   std::int32_t newWidth);
// The same along y, the first cap being the rows from y 0.
om::RefPtr<ilKVMemoryImg> stretchImageVertically(ilImage* image, std::int32_t firstCap, std::int32_t secondCap,
                                                 std::int32_t newHeight);
// Corners kept, edges and middle stretched; the near cap is the band of rows from y 0. The stretched
// parts are read one pixel inside their source band where it is wider than one pixel.
om::RefPtr<ilKVMemoryImg> nineSliceImage(ilImage* image, std::int32_t left, std::int32_t right, std::int32_t farCap,
                                         std::int32_t nearCap, std::int32_t newHeight, std::int32_t newWidth);
// The pane reps' form: the insets of the first corner (left, near) and of the second (right, far).
inline om::RefPtr<ilKVMemoryImg> stretchNineSlice(ilImage* image, std::int32_t firstX, std::int32_t firstY,
                                                  std::int32_t secondX, std::int32_t secondY, std::int32_t height,
                                                  std::int32_t width) {
    return nineSliceImage(image, firstX, secondX, secondY, firstY, height, width);
}
