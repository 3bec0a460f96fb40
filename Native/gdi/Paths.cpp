// Paths of memory DCs drawn with QPainter into the selected bitmap.
#include <QPainter>

#include <cmath>

#include "Native/gdi/GdiObjects.h"
#include "native/Constants.h"
#include "native/GdiPaths.h"
#include "native/LastError.h"

namespace native {

namespace {

// A COLORREF holds red in its lowest byte, so 0x0000FF is pure red; the top byte is ignored.
QColor colorOf(COLORREF c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Looks up the DC for the path calls and sets the last error on failure. With open true it also
// demands a path between BeginPath and EndPath.
DeviceContext* pathDC(HDC handle, bool open) {
    DeviceContext* dc = dcFromHandle(handle);
    if (dc == nullptr || (open && !dc->pathOpen)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return dc;
}

// Shared body of the three drawing calls. It needs a path finished by EndPath: one still open, or
// none at all, fails with ERROR_INVALID_PARAMETER.
bool drawPath(HDC handle, bool fill, bool stroke) {
    DeviceContext* dc = dcFromHandle(handle);
    if (dc == nullptr || dc->pathOpen || !dc->pathEnded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    QPainterPath path = dc->path;
    // The path is used up before the target is checked, so it is gone even when nothing can be
    // drawn. StrokePath followed by FillPath therefore fails on the second call; StrokeAndFillPath
    // does both at once.
    dc->path = QPainterPath();
    dc->pathEnded = false;
    BitmapObject* bitmap = dc->kind == DeviceContext::Kind::Memory ? dc->bitmap : nullptr;
    if (bitmap == nullptr || bitmap->bitCount != 32) {
        return true;  // nothing to draw on
    }
    // For 32 bits this image is a view of the bitmap's own memory, so painting on it changes the
    // bitmap directly.
    QImage target = memoryImage(*bitmap);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The flip maps y to height - y: with a height of 100, the top picture row, y 0 to 1, lands on
    // 99 to 100, the last row in memory.
    if (bitmap->bottomUp) {
        // Top-down DC coordinates onto bottom-up rows.
        painter.setTransform(QTransform(1, 0, 0, -1, 0, bitmap->height));
    }
    path.setFillRule(dc->fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    // The fill comes first so that the outline stays visible on top of it.
    if (fill) {
        painter.fillPath(path, colorOf(dc->brushColor));
    }
    if (stroke) {
        // Inside the frame: the bounds shrink by the pen's width, strokes on pixel centres.
        const QRectF bounds = path.boundingRect();
        // Bounds from 10 to 30 are 20 wide, so the scale is 19/20 and the edges land on 10.5 and
        // 29.5, the centres of pixels 10 and 29. Bounds of width 1 or less keep scale 1, which
        // also avoids dividing by zero.
        const double sx = bounds.width() > 1 ? (bounds.width() - 1) / bounds.width() : 1;
        const double sy = bounds.height() > 1 ? (bounds.height() - 1) / bounds.height() : 1;
        const QTransform inside = QTransform::fromTranslate(-bounds.left(), -bounds.top()) *
                                  QTransform::fromScale(sx, sy) *
                                  QTransform::fromTranslate(bounds.left() + 0.5, bounds.top() + 0.5);
        QPen pen(colorOf(dc->penColor));
        pen.setWidth(0);  // cosmetic: one pixel whatever the transform
        painter.strokePath(inside.map(path), pen);
    }
    return true;
}

}  // namespace

// Starting again drops whatever path the DC held, open or finished.
bool BeginPath(HDC handle) {
    DeviceContext* dc = pathDC(handle, false);
    if (dc == nullptr) {
        return false;
    }
    dc->path = QPainterPath();
    dc->pathOpen = true;
    dc->pathEnded = false;
    return true;
}

bool EndPath(HDC handle) {
    DeviceContext* dc = pathDC(handle, true);
    if (dc == nullptr) {
        return false;
    }
    dc->pathOpen = false;
    dc->pathEnded = true;
    return true;
}

bool MoveToEx(HDC handle, int x, int y, POINT* previous) {
    DeviceContext* dc = pathDC(handle, true);
    if (dc == nullptr) {
        return false;
    }
    // The old position is cut to whole numbers, and must be read before moveTo replaces it.
    if (previous != nullptr) {
        const QPointF now = dc->path.currentPosition();
        *previous = POINT{static_cast<LONG>(now.x()), static_cast<LONG>(now.y())};
    }
    dc->path.moveTo(x, y);
    return true;
}

bool LineTo(HDC handle, int x, int y) {
    DeviceContext* dc = pathDC(handle, true);
    if (dc == nullptr) {
        return false;
    }
    dc->path.lineTo(x, y);
    return true;
}

bool AngleArc(HDC handle, int x, int y, DWORD radius, float startAngle, float sweepAngle) {
    DeviceContext* dc = pathDC(handle, true);
    if (dc == nullptr) {
        return false;
    }
    const double r = radius;
    // The circle is given by its bounding square: radius 10 around (50, 50) becomes a 20 by 20
    // square at (40, 40). arcTo takes degrees, counter-clockwise for positive sweeps, and first
    // joins the current position to the arc's start with a line.
    dc->path.arcTo(QRectF(x - r, y - r, 2 * r, 2 * r), startAngle, sweepAngle);
    return true;
}

bool CloseFigure(HDC handle) {
    DeviceContext* dc = pathDC(handle, true);
    if (dc == nullptr) {
        return false;
    }
    dc->path.closeSubpath();
    return true;
}

// Returns the earlier mode, or 0 for a bad handle or mode. The mode is read when the path is
// drawn, so it may still be changed after EndPath.
int SetPolyFillMode(HDC handle, int mode) {
    DeviceContext* dc = dcFromHandle(handle);
    if (dc == nullptr || (mode != ALTERNATE && mode != WINDING)) {
        return 0;
    }
    const int previous = dc->fillMode;
    dc->fillMode = mode;
    return previous;
}

// The brush colour is also read at drawing time, so the value set last before the fill counts.
COLORREF SetDCBrushColor(HDC handle, COLORREF color) {
    DeviceContext* dc = dcFromHandle(handle);
    if (dc == nullptr) {
        return CLR_INVALID;
    }
    const COLORREF previous = dc->brushColor;
    dc->brushColor = color;
    return previous;
}

COLORREF SetDCPenColor(HDC handle, COLORREF color) {
    DeviceContext* dc = dcFromHandle(handle);
    if (dc == nullptr) {
        return CLR_INVALID;
    }
    const COLORREF previous = dc->penColor;
    dc->penColor = color;
    return previous;
}

bool StrokeAndFillPath(HDC dc) {
    return drawPath(dc, true, true);
}

bool StrokePath(HDC dc) {
    return drawPath(dc, false, true);
}

bool FillPath(HDC dc) {
    return drawPath(dc, true, false);
}

}  // namespace native
