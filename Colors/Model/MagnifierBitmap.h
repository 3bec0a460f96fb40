#pragma once
// The pictures the eyedropper shows while a colour is picked from the screen: a round magnifier with the
// enlarged screen area under the pointer, and, for touch input, a ring in the colour being picked. Both
// are composed over built-in frame pictures, loaded on first use in the density the scale asks for.
// Needs a QGuiApplication (QPixmap); main thread only.

#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtCore/QString>

class TpQMagnifierBitmap {
public:
    static inline QString magnifierFrame = QStringLiteral(":/Images/QColorEditor/color_picker_magnifier.png");
    static inline QString magnifierFrame2x = QStringLiteral(":/Images/QColorEditor/color_picker_magnifier@2x.png");
    static inline QString touchFrame = QStringLiteral(":/Images/QColorEditor/color_picker_touch.png");
    static inline QString touchFrame2x = QStringLiteral(":/Images/QColorEditor/color_picker_touch@2x.png");

    TpQMagnifierBitmap() = default;
    virtual ~TpQMagnifierBitmap() = default;

    // The screen area shown inside the magnifier's disc; a null pixmap shows black.
    void setCapturedArea(const QPixmap& area) { m_captured = area; }

    // A size x size picture (times scale and ratio) of the captured area inside a disc of radius.
    QPixmap magnifierImage(int size, double radius, double scale, double devicePixelRatio);
    // The touch frame with a ring of colour from innerRadius to outerRadius.
    QPixmap touchRingImage(const QColor& colour, int size, double innerRadius, double outerRadius, double scale,
                           double devicePixelRatio);

    // The density loaded for each frame: -1 none yet, 1 normal, 2 double.
    int magnifierDensity() const { return m_magnifierDensity; }
    int touchDensity() const { return m_touchDensity; }

private:
    static const QPixmap& frame(QPixmap& image, int& loaded, const QString& normal, const QString& doubled,
                                double scale, double devicePixelRatio);

    QPixmap m_magnifier;
    QPixmap m_touch;
    QPixmap m_captured;
    int m_magnifierDensity = -1;
    int m_touchDensity = -1;
};
