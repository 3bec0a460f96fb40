#pragma once
// The layer's graphics objects behind the opaque handles of native/Gdi.h, and the QImage views through
// which Qt draws into and out of them.

#include <QImage>
#include <QPainterPath>

class QPainter;

#include <cstdint>
#include <vector>

#include "native/Gdi.h"

namespace native {

struct GdiObject {
    enum class Kind { Bitmap, Palette };
    explicit GdiObject(Kind k) : kind(k) {}
    virtual ~GdiObject() = default;
    const Kind kind;
    bool stock = false;  // stock objects are never deleted
};

struct BitmapObject : GdiObject {
    BitmapObject() : GdiObject(Kind::Bitmap) {}
    ~BitmapObject() override;

    int32_t width = 0;
    int32_t height = 0;  // rows, always positive
    bool bottomUp = true;
    int32_t bitCount = 32;
    std::int64_t stride = 0;
    std::uint8_t* bits = nullptr;
    bool ownsBits = true;
    bool dibSection = false;
    // Header, then the colour table (depths up to 8) or the three masks (BI_BITFIELDS).
    std::vector<std::uint8_t> info;
    DeviceContext* selectedInto = nullptr;

    const BITMAPINFOHEADER& header() const { return *reinterpret_cast<const BITMAPINFOHEADER*>(info.data()); }
    const RGBQUAD* colors() const {
        return reinterpret_cast<const RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER));
    }
    std::uint32_t colorCount() const {
        return bitCount <= 8 && header().biCompression == BI_RGB
                   ? static_cast<std::uint32_t>((info.size() - sizeof(BITMAPINFOHEADER)) / sizeof(RGBQUAD))
                   : 0;
    }
};

struct PaletteObject : GdiObject {
    PaletteObject() : GdiObject(Kind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

struct DeviceContext {
    // Window: the DC of BeginPaint, drawing with the painter of the host's paint.
    enum class Kind { Screen, Memory, Window };
    Kind kind = Kind::Screen;
    QPainter* painter = nullptr;
    BitmapObject* bitmap = nullptr;
    PaletteObject* palette = nullptr;  // null: the default palette
    int stretchMode = COLORONCOLOR;
    HWND window = nullptr;   // Window: the window painted (BeginPaint)
    // Paths (native/GdiPaths.h).
    QPainterPath path;
    bool pathOpen = false;
    bool pathEnded = false;
    int fillMode = 1;  // ALTERNATE
    COLORREF brushColor = 0xFFFFFF;
    COLORREF penColor = 0;
    COLORREF textColor = 0;  // SetTextColor
    bool textColorSet = false;
};

// Handle checks: the object when the handle is live (of the kind asked for), else null.
BitmapObject* bitmapFromHandle(HGDIOBJ handle);
PaletteObject* paletteFromHandle(HGDIOBJ handle);
DeviceContext* dcFromHandle(HDC handle);
void registerObject(GdiObject* object);
PaletteObject* defaultPalette();
// A DC over the painter of a window's paint; deleted with DeleteDC by EndPaint.
DeviceContext* newPainterDC(QPainter* painter);

// A bitmap record over caller memory described by a checked header (not registered, owns nothing).
bool wrapDib(const BITMAPINFO* info, const void* bits, BitmapObject* out);

// The bitmap's pixels in memory row order (the bottom row first for bottom-up bitmaps): a view of the
// bitmap's own memory for 1, 8, 16, 24 and 32 bits (paintable for 16, 24 and 32), a converted copy for
// 4 bits. 32-bit pixels are taken as premultiplied BGRA, as the program keeps them.
QImage memoryImage(const BitmapObject& bitmap);

// Draws the source rectangle (top-down coordinates) of a bitmap onto the destination rectangle of
// another, as SRCCOPY does; scaled smoothly when smooth. False when the destination cannot be drawn on.
// Draws the source rectangle (top-down coordinates) of a bitmap onto a rectangle of a painter.
void paintBitmap(QPainter& painter, int x, int y, int width, int height, const BitmapObject& source, int sx,
                 int sy, int sw, int sh, bool smooth);

// A blit onto the painter of a layered window with a colour key or a constant alpha
// (SetLayeredWindowAttributes): pixels that match the key exactly become transparent, the rest are
// drawn at the alpha. False, drawing nothing, for any other window.
bool paintLayered(HWND window, QPainter& painter, int x, int y, int width, int height, const BitmapObject& source,
                  int sx, int sy, int sw, int sh);

// Draws the bitmap's rectangle (top-down coordinates of its picture) over the painter in its current
// composition mode and opacity, the bitmap's 32-bit pixels taken as premultiplied.
void paintBitmapOver(QPainter& painter, int x, int y, int width, int height, const BitmapObject& source, int sx,
                     int sy);

bool blitBitmap(BitmapObject& dest, int x, int y, int width, int height, const BitmapObject& source, int sx,
                int sy, int sw, int sh, bool smooth);

}  // namespace native
