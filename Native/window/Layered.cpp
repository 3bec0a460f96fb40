// Layered presentation and RedrawWindow.
#include <QPainter>

#include "Native/gdi/GdiObjects.h"
#include "Native/window/HostWidget.h"
#include "Native/window/WindowRecord.h"
#include "native/Constants.h"
#include "native/Layered.h"
#include "native/LastError.h"

namespace native {

namespace {

// Finds the window's record for the calls that need WS_EX_LAYERED. A window without that style
// yields null and ERROR_INVALID_PARAMETER; when ownWindow itself finds nothing, no error is set
// here.
Window* layeredRecord(HWND window) {
    Window* record = ownWindow(window);
    if (record != nullptr && (record->exStyle & WS_EX_LAYERED) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return record;
}

// Recurses through RedrawWindow, so with RDW_ALLCHILDREN still in the flags the grandchildren and
// deeper levels are reached too. A null rectangle marks each child whole.
void redrawChildren(const Window& record, UINT flags) {
    for (HWND child : record.children) {
        RedrawWindow(child, nullptr, nullptr, flags);
    }
}

}  // namespace

bool RedrawWindow(HWND window, const RECT* rect, void*, UINT flags) {
    Window* record = ownWindow(window);
    if (record == nullptr) {
        return false;
    }
    if ((flags & RDW_INVALIDATE) != 0) {
        InvalidateRect(window, rect, (flags & RDW_ERASE) != 0);
        if ((flags & RDW_ALLCHILDREN) != 0) {
            // RDW_UPDATENOW is taken out so that the walk down the tree only invalidates; painting
            // starts below, once the whole tree is marked.
            redrawChildren(*record, flags & ~RDW_UPDATENOW);
        }
    }
    if ((flags & RDW_UPDATENOW) != 0) {
        UpdateWindow(window);
        // Painting runs the window's own code, which may destroy the window, so the record is
        // looked up again before its children are read.
        if ((record = ownWindow(window)) != nullptr && (flags & RDW_ALLCHILDREN) != 0) {
            for (HWND child : record->children) {
                UpdateWindow(child);
            }
        }
    }
    return true;
}

bool SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags) {
    Window* record = layeredRecord(window);
    if (record == nullptr) {
        return false;
    }
    record->layeredKey = key;
    record->layeredAlpha = alpha;
    // Only these two bits are kept. With neither set the stored value is 0, and paintLayered then
    // declines to draw.
    record->layeredFlags = flags & (LWA_COLORKEY | LWA_ALPHA);
    InvalidateRect(window, nullptr, true);
    return true;
}

bool GetLayeredWindowAttributes(HWND window, COLORREF* key, BYTE* alpha, DWORD* flags) {
    Window* record = layeredRecord(window);
    if (record == nullptr) {
        return false;
    }
    if (key != nullptr) {
        *key = record->layeredKey;
    }
    if (alpha != nullptr) {
        *alpha = record->layeredAlpha;
    }
    if (flags != nullptr) {
        *flags = record->layeredFlags;
    }
    return true;
}

// Draws the source's bitmap as the window's whole picture, which works only while a painter is set
// on the record. ULW_ALPHA is the one flag accepted, and zero flags pass as well.
bool UpdateLayeredWindow(HWND window, HDC, const POINT* position, const SIZE* size, HDC source,
                         const POINT* sourcePoint, COLORREF, const BLENDFUNCTION* blend, DWORD flags) {
    Window* record = layeredRecord(window);
    BitmapObject* bitmap = bitmapFromHandle(currentBitmap(source));
    if (record == nullptr || bitmap == nullptr || (flags & ~ULW_ALPHA) != 0) {
        if (record != nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
        }
        return false;
    }
    // The window is moved only when both position and size are given and differ from the present
    // rectangle; a size alone just sets how much is drawn.
    if (position != nullptr && size != nullptr) {
        RECT now;
        GetWindowRect(window, &now);
        if (now.left != position->x || now.top != position->y || now.right - now.left != size->cx ||
            now.bottom - now.top != size->cy) {
            MoveWindow(window, position->x, position->y, size->cx, size->cy, false);
            // The move can run window code that destroys the window, so the old record pointer
            // must not be used past this point.
            record = ownWindow(window);
            if (record == nullptr) {
                return false;
            }
        }
    }
    // Without a painter nothing is drawn now: the window is invalidated and the call still reports
    // success.
    if (record->painter == nullptr) {
        InvalidateRect(window, nullptr, false);
        return true;
    }
    const int width = size != nullptr ? size->cx : bitmap->width;
    const int height = size != nullptr ? size->cy : bitmap->height;
    const int sx = sourcePoint != nullptr ? sourcePoint->x : 0;
    const int sy = sourcePoint != nullptr ? sourcePoint->y : 0;
    QPainter& painter = *record->painter;
    // The painter belongs to the record and is used after this call, so the mode and opacity set
    // here must be undone.
    painter.save();
    // The whole picture is replaced, transparent pixels included.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(0, 0, width, height), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The constant alpha scales the whole picture: 51 gives an opacity of 0.2, 255 leaves it as it
    // is.
    painter.setOpacity(blend != nullptr ? blend->SourceConstantAlpha / 255.0 : 1.0);
    paintBitmapOver(painter, 0, 0, width, height, *bitmap, sx, sy);
    painter.restore();
    return true;
}

// Cuts the host down to the union of its children's rectangles. The mask is a snapshot: it does
// not follow children that move, come or go later, and hidden children count as well.
bool shapeToChildren(HWND window) {
    Window* record = ownWindow(window);
    HostWidget* host = hostOf(window);
    if (record == nullptr || host == nullptr) {
        return false;
    }
    host->setAttribute(Qt::WA_OpaquePaintEvent, false);
    host->setAttribute(Qt::WA_NoSystemBackground, true);
    host->setAutoFillBackground(false);
    QRegion shape;
    for (HWND child : record->children) {
        if (HostWidget* childHost = hostOf(child)) {
            shape += childHost->geometry();
        }
    }
    // An empty mask would mean no mask at all: a one-pixel shape outside the host stands for none.
    host->setMask(shape.isEmpty() ? QRegion(-1, -1, 1, 1) : shape);
    return true;
}

// Draws a part of the bitmap with the window's colour key and alpha applied. False means nothing
// was drawn: the window is not layered, has no attributes set, or a size is not positive.
bool paintLayered(HWND window, QPainter& painter, int x, int y, int width, int height, const BitmapObject& source,
                  int sx, int sy, int sw, int sh) {
    Window* record = findWindow(window);
    if (record == nullptr || (record->exStyle & WS_EX_LAYERED) == 0 || record->layeredFlags == 0 || width <= 0 ||
        height <= 0 || sw <= 0 || sh <= 0) {
        return false;
    }
    const QImage view = memoryImage(source);
    // A bottom-up bitmap stores its last row first, so the part is counted from the other end and
    // flipped afterwards. With height 100, sy 10 and sh 20 the copy starts at row 70.
    const int top = source.bottomUp ? source.height - sy - sh : sy;
    QImage part = view.copy(sx, top, sw, sh).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.bottomUp) {
        part = part.mirrored(false, true);
    }
    if ((record->layeredFlags & LWA_COLORKEY) != 0) {
        const COLORREF key = record->layeredKey;
        // A COLORREF holds red in its low byte, a QRgb holds blue there: key 0x00112233 becomes
        // 0x332211. Alpha is masked off on both sides of the comparison.
        const QRgb match = qRgb(key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF) & 0x00FFFFFF;
        for (int row = 0; row < part.height(); ++row) {
            auto* pixels = reinterpret_cast<QRgb*>(part.scanLine(row));
            for (int column = 0; column < part.width(); ++column) {
                if ((pixels[column] & 0x00FFFFFF) == match) {
                    pixels[column] = 0;
                }
            }
        }
    }
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const qreal alpha = (record->layeredFlags & LWA_ALPHA) != 0 ? record->layeredAlpha / 255.0 : 1.0;
    if (alpha < 1.0) {
        // The fade goes into an image of its own because painter opacity in Source mode would mix
        // in what is already on the target. It follows the key test, since fading changes the
        // colour values that the test compares.
        part = [&] {
            QImage faded(part.size(), QImage::Format_ARGB32_Premultiplied);
            faded.fill(Qt::transparent);
            QPainter fade(&faded);
            fade.setOpacity(alpha);
            fade.drawImage(0, 0, part);
            return faded;
        }();
    }
    painter.drawImage(QRect(x, y, width, height), part);
    painter.restore();
    return true;
}

}  // namespace native
