#pragma once
// The window that shows the eyedropper's magnifier beside the pointer during a screen pick: the enlarged
// screen area about the pointer inside a lens, ringed by the colour under the pointer. X11 cannot leave a
// window out of a screen capture, so the window sits beside the pointer, never over the pixels it samples.
// Needs a QGuiApplication; main thread only.

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtGui/QRasterWindow>
#include <memory>

class TpQMagnifierBitmap;

class TpEyeDropperMagnifier : public QRasterWindow {
public:
    // The picture's side and its gap to the pointer, at scale 1.
    static constexpr int kSize = 136;
    static constexpr int kGap = 24;
    static constexpr int kPatch = 17;

    TpEyeDropperMagnifier();
    ~TpEyeDropperMagnifier() override;

    // Where a window of side size goes for the pointer: below and right of it by the gap, on the other side
    // of the pointer where that would leave the available area, and kept inside it.
    static QPoint placement(QPoint pointer, int size, int gap, const QRect& available);

    // Shows the patch (the kPatch square centred on the pointer) and colour, and moves the window beside
    // pointer.
    void showAt(QPoint pointer, const QPixmap& patch, const QColor& colour);

    const QPixmap& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<TpQMagnifierBitmap> m_bitmap;
    QPixmap m_picture;
};
