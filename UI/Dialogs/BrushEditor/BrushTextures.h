#pragma once
// The image side of the brush editor's textures and icons: reading an image file the user chose,
// fitting it to the sizes a shape or paper texture may have, making an 80 x 80 brush icon from it, and the
// messages of texture capture.
//
// Main thread.

#include <cstdint>

#include "Base/ReferenceCount.h"
#include "Base/String.h"

class ilImage;

// The file as a four-channel image, its size within the canvas limits; otherwise the user is told that
// the file cannot be opened and the answer is none.
om::RefPtr<ilImage> loadImageFile(const omString::IString& path);
// loadImageFile fitted as a paper texture (sides 2..1024, shape kept) or a shape texture (16..1024,
// padded to a square).
om::RefPtr<ilImage> loadTextureImage(const omString::IString& path, bool paper);
// The image unchanged when both sides lie in [minimum, maximum] and it is square; otherwise scaled
// uniformly (down to the maximum, or up to the minimum when both sides are below it) and, unless it came
// out square, centred on transparent black in a square of its larger side (keepShape: of its own size).
// None when the scaling fails.
om::RefPtr<ilImage> prepareTextureImage(ilImage* image, int32_t minimum, int32_t maximum, bool keepShape);
// An 80 x 80 four-channel icon: the picture fitted to 68 pixels (larger side), centred, cut by the
// alpha of the icon mask picture; none (the user told) when the file cannot be used.
om::RefPtr<ilImage> makeBrushIconImage(const omString::IString& path);
// Every pixel has equal red, green and blue and alpha 255.
bool isGrayOpaqueImage(ilImage* image);

void showCaptureLockedLayerMessage();
void showCaptureEmptyAreaMessage();
// 0 another brush, 2 reset, 3 export, 4 preferences: refused while capture mode is on.
void showCaptureModeMessage(int32_t kind);
