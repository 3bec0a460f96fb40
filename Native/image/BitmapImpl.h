#pragma once
// The picture behind a Gdiplus::Bitmap.

#include <QImage>

#include <vector>

#include "native/Gdiplus.h"

namespace native::Gdiplus {

struct Bitmap::Impl {
    QImage image;  // Format_ARGB32, Format_ARGB32_Premultiplied or Format_BGR888, rows top-down
    PixelFormat format = PixelFormat32bppARGB;
    GUID rawFormat = ImageFormatMemoryBMP;
    UINT flags = 0;
    float dpiX = 96, dpiY = 96;
    Status last = Ok;

    // The one lock a bitmap can have at a time.
    bool locked = false;
    bool direct = false;  // the lock hands out the image's own rows
    Rect lockRect;
    UINT lockFlags = 0;
    PixelFormat lockFormat = 0;
    std::vector<std::uint8_t> lockBuffer;
};

QImage::Format qtFormat(PixelFormat format);

}  // namespace native::Gdiplus
