// The eyedropper platform's default answers that reach the view controller and the screen.
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include "Canvas/View/CanvasWindow.h"
#include "Canvas/View/WinPindleViewController.h"
#include "Tools/Fill/EyeDropper.h"

native::HWND TpEyeDropperPlatform::canvasWindow() {
    // The cast gives null both when there is no current controller and when it is of another kind,
    // so either case ends in a null handle.
    auto* view = dynamic_cast<TpWinPindleViewController*>(TpPindleViewController::current());
    TpCanvasWindow* window = view != nullptr ? view->canvasWindow() : nullptr;
    return window != nullptr ? window->handle() : nullptr;
}

bool TpEyeDropperPlatform::screenPixel(int32_t x, int32_t y, uint32_t& out) {
    // Screens can be read only with a GUI application; with none, or a plain core application, the
    // answer is false.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (screen == nullptr) {
        return false;
    }
    const QPoint origin = screen->geometry().topLeft();
    // grabWindow counts from the screen's own corner: x 2000 on a screen that starts at 1920 is
    // read at 80.
    const QImage pixel = screen->grabWindow(0, x - origin.x(), y - origin.y(), 1, 1).toImage();
    if (pixel.isNull() || pixel.width() < 1 || pixel.height() < 1) {
        return false;
    }
    const QRgb c = pixel.pixel(0, 0);
    // QRgb keeps red in the third byte, so the channels are reordered: red 255, green 128, blue 0
    // becomes 0x0080FF.
    out = uint32_t(qRed(c)) | uint32_t(qGreen(c)) << 8 | uint32_t(qBlue(c)) << 16;
    return true;
}

QPixmap TpEyeDropperPlatform::screenArea(int32_t x, int32_t y, int32_t size) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return QPixmap();
    }
    QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (screen == nullptr) {
        return QPixmap();
    }
    const QPoint origin = screen->geometry().topLeft();
    // Halving rounds down, so a size of 17 spans 8 pixels on either side of the point and an odd
    // size keeps it exactly in the middle.
    return screen->grabWindow(0, x - origin.x() - size / 2, y - origin.y() - size / 2, size, size);
}

bool TpEyeDropperPlatform::pointerPosition(int32_t& x, int32_t& y) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    const QPoint at = QCursor::pos();
    x = at.x(), y = at.y();
    return true;
}
