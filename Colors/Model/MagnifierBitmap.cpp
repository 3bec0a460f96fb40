/*
 * Composes both pictures in device pixels and only stamps the device pixel ratio on the finished
 * pixmap. The magnifier method stacks a disc, the captured picture cut to that disc, and the frame
 * on top, while the touch method draws its frame first and strokes the ring over it. Both get
 * their frame from one helper, which keeps the loaded pixmap and its density in the object between
 * calls.
 */
#include "Colors/Model/MagnifierBitmap.h"

#include <QtGui/QPainter>
#include <QtGui/QPen>

const QPixmap& TpQMagnifierBitmap::frame(QPixmap& image, int& loaded, const QString& normal, const QString& doubled,
                                         double scale, double devicePixelRatio) {
    // Scale 1.25 at ratio 1.0 takes the normal picture; scale 1.5 at ratio 1.0, or scale 1.0 at
    // ratio 1.25, takes the doubled one.
    const int wanted = (scale >= 1.5 || devicePixelRatio > 1.0) ? 2 : 1;
    // A null pixmap is loaded again on the next call even when its density matches.
    if (image.isNull() || loaded != wanted) {
        image = QPixmap(wanted == 2 ? doubled : normal);
        image.setDevicePixelRatio(devicePixelRatio);
        loaded = wanted;
    }
    return image;
}

QPixmap TpQMagnifierBitmap::magnifierImage(int size, double radius, double scale, double devicePixelRatio) {
    const QPixmap& border = frame(m_magnifier, m_magnifierDensity, magnifierFrame, magnifierFrame2x, scale,
                                  devicePixelRatio);
    // Side in device pixels, cut to a whole number: size 100 at scale 1.5 and ratio 2.0 gives 300.
    const int n = int(size * scale * devicePixelRatio);
    QPixmap result(n, n);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        const double r = scale * radius * devicePixelRatio;
        painter.drawEllipse(QPointF(n / 2.0, n / 2.0), r, r);
        // From here the disc is only a mask: SourceIn keeps the new picture where the disc has
        // alpha, so its smoothed edge carries over.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        if (m_captured.isNull())
            painter.fillRect(QRect(0, 0, n, n), Qt::black);
        else
            painter.drawPixmap(QRect(0, 0, n, n), m_captured);
        // Back to normal blending, as SourceIn would replace the picture with the frame instead of
        // laying the frame over it.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawPixmap(QRect(0, 0, n, n), border);
    }
    // Set after painting; set earlier, it would make the painter scale the device-pixel
    // coordinates used above a second time.
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QPixmap TpQMagnifierBitmap::touchRingImage(const QColor& colour, int size, double innerRadius, double outerRadius,
                                           double scale, double devicePixelRatio) {
    const QPixmap& border = frame(m_touch, m_touchDensity, touchFrame, touchFrame2x, scale, devicePixelRatio);
    const int n = int(size * scale * devicePixelRatio);
    QPixmap result(n, n);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRect(0, 0, n, n), border);
        const double w = (outerRadius - innerRadius) * scale * devicePixelRatio;
        painter.setPen(QPen(colour, w, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the radius is pulled in by half the width. Radii 40 and
        // 50 at scale 1 and ratio 2 give a width of 20 and a radius of 90, which covers 80 to 100.
        const double r = scale * outerRadius * devicePixelRatio - w / 2;
        painter.drawEllipse(QPointF(n / 2.0, n / 2.0), r, r);
    }
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}
