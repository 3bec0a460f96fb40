/*
 * Keeps a small heap record with a palette for each open DrawDib handle, counts the open ones, and
 * draws DIBs through StretchDIBits.
 */
#include "native/DrawDib.h"

#include <atomic>

#include "Native/gdi/GdiObjects.h"

namespace native {

struct DrawDibRecord {
    HPALETTE palette = nullptr;
};

namespace {
std::atomic<int> g_open{0};
}

HDRAWDIB DrawDibOpen() {
    ++g_open;
    return new DrawDibRecord;
}

// A null handle returns false before the count is touched, so only real closes lower
// openDrawDibCount.
bool DrawDibClose(HDRAWDIB handle) {
    if (handle == nullptr) {
        return false;
    }
    --g_open;
    delete handle;
    return true;
}

bool DrawDibSetPalette(HDRAWDIB handle, HPALETTE palette) {
    if (handle == nullptr) {
        return false;
    }
    handle->palette = palette;
    return true;
}

bool DrawDibDraw(HDRAWDIB handle, HDC dc, int x, int y, int width, int height, const BITMAPINFOHEADER* header,
                 const void* bits, int sx, int sy, int sw, int sh, UINT) {
    if (handle == nullptr || header == nullptr) {
        return false;
    }
    // StretchDIBits returns the number of scan lines it copied, so zero lines is reported as
    // false.
    return StretchDIBits(dc, x, y, width, height, sx, sy, sw, sh, bits,
                         reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS, SRCCOPY) != 0;
}

int openDrawDibCount() {
    return g_open.load();
}

}  // namespace native
