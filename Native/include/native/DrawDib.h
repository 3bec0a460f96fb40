#pragma once
// Drawing DIB pixels to a device context through a drawing handle, as video playback does. On the
// true-colour display this is the same copy as StretchDIBits; palettes change nothing.

#include <cstdint>

#include "native/Gdi.h"

namespace native {

struct DrawDibRecord;
using HDRAWDIB = DrawDibRecord*;

inline constexpr UINT DDF_SAME_HDC = 0x0004;

HDRAWDIB DrawDibOpen();
bool DrawDibClose(HDRAWDIB handle);
bool DrawDibSetPalette(HDRAWDIB handle, HPALETTE palette);
// Draws the source rectangle of the DIB (header and bits) onto the destination rectangle.
bool DrawDibDraw(HDRAWDIB handle, HDC dc, int x, int y, int width, int height, const BITMAPINFOHEADER* header,
                 const void* bits, int sx, int sy, int sw, int sh, UINT flags);
// Handles opened and not yet closed.
int openDrawDibCount();

}  // namespace native
