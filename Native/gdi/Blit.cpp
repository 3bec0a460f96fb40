// Copies between bitmaps and device contexts, and scan lines in other formats.
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "Native/gdi/GdiObjects.h"
#include "native/Constants.h"
#include "native/LastError.h"

namespace native {

namespace {

// Moves pixels from a BitmapObject to another bitmap, to a QPainter or to a caller's buffer.
// BitBlt goes through StretchBlt, which chooses by the kind of the destination DC: window DCs are
// drawn through their painter, memory DCs through blitBitmap, and screen DCs accept the call and
// draw nothing. StretchDIBits works alike on caller memory wrapped as a temporary bitmap, and
// GetDIBits runs the other way, writing scan lines out. Coordinates count rows from the top of the
// picture while memory may hold the bottom row first, so the paths convert or mirror rows
// according to bottomUp.
bool paintable(const BitmapObject& b) {
    if (b.bitCount != 16 && b.bitCount != 24 && b.bitCount != 32) {
        return false;
    }
    const QImage::Format f = memoryImage(b).format();
    return f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_BGR888 ||
           f == QImage::Format_RGB555 || f == QImage::Format_RGB16;
}

// The memory row of a top-down row.
int memoryRow(const BitmapObject& b, int row) {
    // With bottomUp and a height of 10, picture row 0 is memory row 9 and picture row 9 is memory
    // row 0.
    return b.bottomUp ? b.height - 1 - row : row;
}

// Same size and the same pixel format: rows are copied as bytes.
bool copyRows(BitmapObject& dest, int x, int y, int width, int height, const BitmapObject& source, int sx,
              int sy) {
    // Clip against both bitmaps, moving the two rectangles together.
    const int left = std::max({0, -x + 0, -sx + 0});
    const int top = std::max({0, -y + 0, -sy + 0});
    // The four values are offsets into the rectangle, valid in both bitmaps. With x = -3, width =
    // 10, sx = 0, a destination 5 wide and a source 20 wide, left is 3 and right is min(10, 8, 20)
    // = 8, so source columns 3 to 7 land on destination columns 0 to 4.
    const int right = std::min({width, dest.width - x, source.width - sx});
    const int bottom = std::min({height, dest.height - y, source.height - sy});
    // No overlap counts as success with nothing to copy.
    if (right <= left || bottom <= top) {
        return true;
    }
    const int bytesPerPixel = dest.bitCount / 8;
    const size_t rowBytes = static_cast<size_t>(right - left) * bytesPerPixel;
    // Row by row, because the strides and the row orders of the two bitmaps may differ.
    for (int r = top; r < bottom; ++r) {
        std::memcpy(
            dest.bits + memoryRow(dest, y + r) * dest.stride + static_cast<int64_t>(x + left) * bytesPerPixel,
            source.bits + memoryRow(source, sy + r) * source.stride +
                static_cast<int64_t>(sx + left) * bytesPerPixel,
            rowBytes);
    }
    return true;
}

}  // namespace

// Returns false for empty or negative sizes and for destinations that paintable refuses; a
// rectangle that is clipped away entirely still returns true.
bool blitBitmap(BitmapObject& dest, int x, int y, int width, int height, const BitmapObject& source, int sx,
                int sy, int sw, int sh, bool smooth) {
    if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0 || !paintable(dest)) {
        return false;
    }
    const QImage sourceView = memoryImage(source);
    QImage target = memoryImage(dest);
    // Without scaling or format conversion the painter is not needed. The format is compared as
    // well as the depth, because 16-bit pixels can be 5-5-5 or 5-6-5.
    if (width == sw && height == sh && source.bitCount == dest.bitCount &&
        sourceView.format() == target.format()) {
        return copyRows(dest, x, y, width, height, source, sx, sy);
    }
    // Only the part of the source rectangle inside the source is drawn, onto the matching part of the
    // destination rectangle.
    const double fx = static_cast<double>(width) / sw, fy = static_cast<double>(height) / sh;
    // The clipped source edges are cx0 to cx1 and cy0 to cy1. For sx = -10, sw = 50, width = 100
    // and a source at least 40 wide, fx is 2, the columns used are 0 to 39, and the target starts
    // at x + 20 and is 80 wide.
    const int cx0 = std::max(sx, 0), cy0 = std::max(sy, 0);
    const int cx1 = std::min(sx + sw, source.width), cy1 = std::min(sy + sh, source.height);
    if (cx1 <= cx0 || cy1 <= cy0) {
        return true;
    }
    // The views show rows in memory order, so a bottom-up rectangle is counted from the other end:
    // rows 10 to 29 of a 100-row source are memory rows 70 to 89.
    const QRectF from(cx0, source.bottomUp ? source.height - cy1 : cy0, cx1 - cx0, cy1 - cy0);
    const double tx = x + (cx0 - sx) * fx, ty = y + (cy0 - sy) * fy;
    const double tw = (cx1 - cx0) * fx, th = (cy1 - cy0) * fy;
    const QRectF to(tx, dest.bottomUp ? dest.height - ty - th : ty, tw, th);
    QPainter painter(&target);
    // Source mode overwrites the target pixels, alpha included, instead of blending with them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    // The mirror maps y to 2 * top + height - y, which swaps the rectangle's edges and leaves it
    // in place: with top 10 and height 20, 10 becomes 30 and 30 becomes 10. When both bitmaps run
    // the same way no mirror is needed.
    if (source.bottomUp != dest.bottomUp) {
        // Rows run the other way in the two memories: mirror the target rectangle vertically.
        painter.setTransform(QTransform(1, 0, 0, -1, 0, 2 * to.top() + to.height()));
    }
    painter.drawImage(to, sourceView, from);
    return true;
}

// Draws scaled onto a painter that belongs to the caller; its state is saved and restored around
// the changes made here.
void paintBitmap(QPainter& painter, int x, int y, int width, int height, const BitmapObject& source, int sx,
                 int sy, int sw, int sh, bool smooth) {
    if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0) {
        return;
    }
    const QImage view = memoryImage(source);
    const QRectF from(sx, source.bottomUp ? source.height - sy - sh : sy, sw, sh);
    const QRectF to(x, y, width, height);
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    if (source.bottomUp) {
        // Passing true combines the mirror with the transform already on the painter, so the
        // caller's offset or scale still applies.
        painter.setTransform(QTransform(1, 0, 0, -1, 0, 2 * to.top() + to.height()), true);
    }
    painter.drawImage(to, view, from);
    painter.restore();
}

// Draws unscaled with the painter's current composition mode, so transparent pixels can leave the
// background visible, unlike paintBitmap, which replaces it.
void paintBitmapOver(QPainter& painter, int x, int y, int width, int height, const BitmapObject& source, int sx,
                     int sy) {
    if (width <= 0 || height <= 0) {
        return;
    }
    const QImage view = memoryImage(source);
    // The row loop further down copies 4 bytes per pixel, so views of other depths take QImage's
    // own copy and mirror.
    if (view.depth() != 32) {
        const int top = source.bottomUp ? source.height - sy - height : sy;
        QImage part = view.copy(sx, top, width, height);
        if (source.bottomUp) {
            part = part.mirrored(false, true);
        }
        painter.drawImage(QPoint(x, y), part);
        return;
    }
    // The rectangle's rows in picture order in one pass (a layered window presents its whole picture each
    // frame; a copy and then a mirror took half of it); what lies outside the bitmap is transparent.
    QImage part(width, height, view.format());
    // With sx = -2, width = 10 and a source 5 wide, x0 is 0 and x1 is 5: source columns 0 to 4 go
    // to columns 2 to 6 of the part, and the other five columns stay transparent.
    const int x0 = std::max(sx, 0), x1 = std::min(sx + width, source.width);
    // A new QImage has uninitialised pixels, so it is cleared whenever the rectangle reaches past
    // any edge of the source. When it is fully covered, the copy writes every pixel and the fill
    // is skipped.
    if (sx < 0 || sy < 0 || x1 - sx < width || sy + height > source.height) {
        part.fill(0);
    }
    if (x1 > x0) {
        const std::size_t bytes = std::size_t(x1 - x0) * 4;
        for (int row = std::max(sy, 0); row < std::min(sy + height, source.height); ++row) {
            const int memoryRow = source.bottomUp ? source.height - 1 - row : row;
            // Reads through the view, not source.bits, because the view can be a converted copy
            // whose stride differs; its rows are still in memory order.
            std::memcpy(part.scanLine(row - sy) + std::size_t(x0 - sx) * 4, view.constScanLine(memoryRow) + std::size_t(x0) * 4,
                        bytes);
        }
    }
    painter.drawImage(QPoint(x, y), part);
}

// Equal source and destination sizes let blitBitmap take its row copy when the formats match too.
bool BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
    return StretchBlt(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

bool StretchBlt(HDC destHandle, int x, int y, int width, int height, HDC sourceHandle, int sx, int sy, int sw,
                int sh, DWORD rop) {
    DeviceContext* dest = dcFromHandle(destHandle);
    DeviceContext* source = dcFromHandle(sourceHandle);
    // currentBitmap gives null for anything but a memory DC, so window and screen DCs are refused
    // as sources.
    BitmapObject* from = bitmapFromHandle(currentBitmap(sourceHandle));
    if (dest == nullptr || source == nullptr || from == nullptr || rop != SRCCOPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (dest->kind == DeviceContext::Kind::Screen) {
        return true;  // the layer has no screen surface: nothing to draw on
    }
    if (dest->kind == DeviceContext::Kind::Window) {
        // paintLayered gets the first chance at the drawing; plain painting follows when it
        // returns false.
        if (!paintLayered(dest->window, *dest->painter, x, y, width, height, *from, sx, sy, sw, sh)) {
            paintBitmap(*dest->painter, x, y, width, height, *from, sx, sy, sw, sh, dest->stretchMode == HALFTONE);
        }
        return true;
    }
    // A memory DC with nothing selected yields the 1 × 1 monochrome default, which blitBitmap
    // refuses, so the call returns false.
    BitmapObject* to = bitmapFromHandle(currentBitmap(destHandle));
    return to != nullptr &&
           blitBitmap(*to, x, y, width, height, *from, sx, sy, sw, sh, dest->stretchMode == HALFTONE);
}

// The result is sh, the source rows asked for, even when clipping drew fewer or the DC is a
// screen; 0 means failure.
int StretchDIBits(HDC destHandle, int x, int y, int width, int height, int sx, int sy, int sw, int sh,
                  const void* bits, const BITMAPINFO* info, UINT, DWORD rop) {
    DeviceContext* dest = dcFromHandle(destHandle);
    // Lives on the stack and is never registered as a handle. wrapDib clears ownsBits, so its
    // destructor leaves the caller's pixels alone.
    BitmapObject source;
    if (dest == nullptr || rop != SRCCOPY || !wrapDib(info, bits, &source)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (dest->kind == DeviceContext::Kind::Window) {
        paintBitmap(*dest->painter, x, y, width, height, source, sx, sy, sw, sh, dest->stretchMode == HALFTONE);
    } else if (dest->kind == DeviceContext::Kind::Memory) {
        BitmapObject* to = bitmapFromHandle(currentBitmap(destHandle));
        if (to == nullptr ||
            !blitBitmap(*to, x, y, width, height, source, sx, sy, sw, sh, dest->stretchMode == HALFTONE)) {
            return 0;
        }
    }
    return sh;
}

// Converts any bitmap to an uncompressed layout of the depth requested in info. The size must
// match the bitmap exactly, since nothing is scaled; the sign of biHeight chooses the row order.
// For depths up to 8 the caller's info must have room for the full colour table, 1024 bytes at
// depth 8.
int GetDIBits(HDC dcHandle, HBITMAP handle, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT) {
    DeviceContext* dc = dcFromHandle(dcHandle);
    const BitmapObject* bitmap = bitmapFromHandle(handle);
    if (dc == nullptr || bitmap == nullptr || info == nullptr ||
        info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    BITMAPINFOHEADER& h = info->bmiHeader;
    // A bit count of 0 asks for the bitmap's own description. Without a buffer the call ends
    // there, before any colour table is written; with one, the header just filled in serves as a
    // bottom-up request.
    if (h.biBitCount == 0) {
        h = {sizeof(BITMAPINFOHEADER),
             bitmap->width,
             bitmap->height,
             1,
             static_cast<WORD>(bitmap->bitCount),
             BI_RGB,
             0,
             0,
             0,
             0,
             0};
        if (bits == nullptr) {
            h.biSizeImage = static_cast<DWORD>(bitmap->stride * bitmap->height);
            return bitmap->height;
        }
    }
    const int depth = h.biBitCount;
    if ((depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) ||
        h.biWidth != bitmap->width || (h.biHeight != bitmap->height && h.biHeight != -bitmap->height)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    h.biPlanes = 1;
    h.biCompression = BI_RGB;
    // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
    // 16 bytes.
    const std::int64_t stride = (static_cast<std::int64_t>(depth) * bitmap->width + 31) / 32 * 4;
    h.biSizeImage = static_cast<DWORD>(stride * bitmap->height);
    // Depths up to 8: the colour table is the DC's palette, padded with black.
    std::vector<PALETTEENTRY> palette;
    if (depth <= 8) {
        palette = (dc->palette != nullptr ? dc->palette : defaultPalette())->entries;
        // Also cuts a longer palette: at depth 4 the twenty default colours shrink to the first
        // 16, which keeps each index within its bits.
        palette.resize(std::size_t{1} << depth, PALETTEENTRY{0, 0, 0, 0});
        h.biClrUsed = static_cast<DWORD>(palette.size());
        RGBQUAD* table = dibColorTable(info);
        for (std::size_t i = 0; i < palette.size(); ++i) {
            table[i] = {palette[i].peBlue, palette[i].peGreen, palette[i].peRed, 0};
        }
    }
    if (bits == nullptr) {
        return bitmap->height;
    }
    // Gives one pixel type to read whatever the source depth. The conversion keeps memory row
    // order, hence memoryRow in the loop.
    const QImage pixels = memoryImage(*bitmap).convertToFormat(QImage::Format_RGB32);
    std::unordered_map<QRgb, std::uint8_t> nearest;
    auto index = [&](QRgb c) -> std::uint8_t {
        // The palette search runs once per distinct colour; repeated pixels reuse the stored
        // index.
        if (auto it = nearest.find(c); it != nearest.end()) {
            return it->second;
        }
        int best = 0, bestDistance = 1 << 30;
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const int dr = qRed(c) - palette[i].peRed, dg = qGreen(c) - palette[i].peGreen;
            const int db = qBlue(c) - palette[i].peBlue;
            const int distance = dr * dr + dg * dg + db * db;
            // The strict comparison keeps the lowest index on a tie, so black padding does not
            // displace an earlier black entry.
            if (distance < bestDistance) {
                best = static_cast<int>(i);
                bestDistance = distance;
            }
        }
        return nearest[c] = static_cast<std::uint8_t>(best);
    };
    const UINT rows =
        std::min<UINT>(lines, start < static_cast<UINT>(bitmap->height) ? bitmap->height - start : 0);
    for (UINT k = 0; k < rows; ++k) {
        // Scan line start + k, counted from the bottom for a bottom-up request.
        const int topDownRow =
            h.biHeight > 0 ? bitmap->height - 1 - static_cast<int>(start + k) : static_cast<int>(start + k);
        const auto* in = reinterpret_cast<const QRgb*>(pixels.constScanLine(memoryRow(*bitmap, topDownRow)));
        // The buffer begins with scan line start, so the output offset uses k alone.
        auto* out = static_cast<std::uint8_t*>(bits) + static_cast<std::int64_t>(k) * stride;
        // Clears the padding, and the 4-bit and 1-bit cases need zeroed bytes because they OR
        // their pixels in.
        std::memset(out, 0, stride);
        for (int x = 0; x < bitmap->width; ++x) {
            const QRgb c = in[x];
            switch (depth) {
                case 32:
                    out[4 * x] = qBlue(c), out[4 * x + 1] = qGreen(c), out[4 * x + 2] = qRed(c),
                            out[4 * x + 3] = 0;
                    break;
                case 24:
                    out[3 * x] = qBlue(c), out[3 * x + 1] = qGreen(c), out[3 * x + 2] = qRed(c);
                    break;
                case 16: {
                    // Keeps the top five bits of each channel: (255, 128, 0) gives 31, 16 and 0,
                    // packed as 0x7e00.
                    const auto v = static_cast<std::uint16_t>(((qRed(c) >> 3) << 10) |
                                                              ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3));
                    std::memcpy(out + 2 * x, &v, 2);
                    break;
                }
                case 8:
                    out[x] = index(c);
                    break;
                case 4:
                    // The even pixel of each pair takes the high half of the byte, the odd one the
                    // low half.
                    out[x / 2] |= static_cast<std::uint8_t>(index(c) << ((x & 1) ? 0 : 4));
                    break;
                default:
                    // The leftmost pixel is the highest bit: x = 10 goes to byte 1, bit 5.
                    out[x / 8] |= static_cast<std::uint8_t>((index(c) & 1) << (7 - x % 8));
                    break;
            }
        }
    }
    return static_cast<int>(rows);
}

}  // namespace native
