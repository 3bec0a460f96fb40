#pragma once
// The GIF encoder of the imaging layer, over giflib: one GIF89a picture of up to 256 colours.

#include <QImage>
#include <QIODevice>

#include "native/Gdiplus.h"

namespace native::Gdiplus {

// Writes the picture to the device. Pixels under half opacity become the one transparent colour; the
// others keep their colour. A picture of at most 256 colours (255 with transparency) keeps them exactly,
// a richer one is reduced by median cut. InvalidParameter for an empty picture, Win32Error when the device
// refuses the bytes, OutOfMemory when giflib runs out.
Status encodeGif(const QImage& image, QIODevice* device);

}  // namespace native::Gdiplus
