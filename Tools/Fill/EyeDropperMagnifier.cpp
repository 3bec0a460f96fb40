/*
 * Builds the magnifier picture and keeps its round window close to the pointer. Each call of
 * showAt takes the scale from the screen under the pointer, renders ring and lens into m_picture,
 * asks placement for a position and requests a repaint. paintEvent only copies m_picture, so the
 * picture has to be complete before the update is requested.
 */
#include "Tools/Fill/EyeDropperMagnifier.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QRegion>
#include <QtGui/QScreen>
#include <algorithm>

#include "Colors/Model/MagnifierBitmap.h"

namespace {
// The lens leaves room for the ring of the picked colour between these radii.
constexpr double kLensRadius = 34.0;
constexpr double kRingOuter = 60.0;
}  // namespace

TpEyeDropperMagnifier::TpEyeDropperMagnifier() {
    // Focus and input pass the window by, so it cannot take keys or clicks away from the pick.
    setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
             Qt::WindowTransparentForInput);
    // The surface format counts only if set before the native window is created, hence here and
    // not in showAt.
    QSurfaceFormat format;
    format.setAlphaBufferSize(8);
    setFormat(format);
}

TpEyeDropperMagnifier::~TpEyeDropperMagnifier() = default;

QPoint TpEyeDropperMagnifier::placement(QPoint pointer, int size, int gap, const QRect& available) {
    auto along = [size, gap](int at, int low, int high) {
        int start = at + gap;
        // QRect's right and bottom are inclusive, hence the + 1. With size 136, gap 24 and a range
        // of 0 to 1919, a pointer at 1900 gives 1924, which would end at 2060, so the window flips
        // to 1740.
        if (start + size > high + 1) {
            start = at - gap - size;
        }
        // std::clamp needs ordered bounds; the max keeps them so when the window is larger than
        // the area, and then the low edge wins.
        return std::clamp(start, low, std::max(low, high + 1 - size));
    };
    return QPoint(along(pointer.x(), available.left(), available.right()),
                  along(pointer.y(), available.top(), available.bottom()));
}

void TpEyeDropperMagnifier::showAt(QPoint pointer, const QPixmap& patch, const QColor& colour) {
    QScreen* screen = QGuiApplication::screenAt(pointer);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    // 96 dots per inch count as scale 1; at 120 the scale is 1.25 and the side becomes 170.
    const double scale = screen != nullptr ? screen->logicalDotsPerInch() / 96.0 : 1.0;
    const double ratio = screen != nullptr ? screen->devicePixelRatio() : 1.0;
    if (m_bitmap == nullptr) {
        m_bitmap = std::make_unique<TpQMagnifierBitmap>();
    }
    const int side = int(kSize * scale + 0.5);
    // Enlarged without smoothing, so that each screen pixel stays a square.
    m_bitmap->setCapturedArea(patch.isNull() ? QPixmap() : patch.scaled(side, side, Qt::IgnoreAspectRatio,
                                                                        Qt::FastTransformation));
    const QPixmap ring = m_bitmap->touchRingImage(colour, kSize, kLensRadius, kRingOuter, scale, ratio);
    const QPixmap lens = m_bitmap->magnifierImage(kSize, kLensRadius, scale, ratio);
    m_picture = QPixmap(ring.size());
    m_picture.fill(Qt::transparent);
    {
        QPainter painter(&m_picture);
        painter.drawPixmap(0, 0, ring);
        painter.drawPixmap(0, 0, lens);
    }
    m_picture.setDevicePixelRatio(ratio);
    const QRect available = screen != nullptr ? screen->geometry() : QRect(0, 0, 1 << 15, 1 << 15);
    const QPoint at = placement(pointer, side, int(kGap * scale + 0.5), available);
    setGeometry(QRect(at, QSize(side, side)));
    // Without a compositing window manager the transparent corners would show black: the window is round.
    setMask(QRegion(QRect(0, 0, side, side), QRegion::Ellipse));
    if (!isVisible()) {
        show();
    }
    update();
}

void TpEyeDropperMagnifier::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    // Source mode overwrites the old pixels with transparency; filling with a transparent colour
    // under SourceOver would leave them unchanged.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(QPoint(0, 0), size()), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawPixmap(QRect(QPoint(0, 0), size()), m_picture);
}
