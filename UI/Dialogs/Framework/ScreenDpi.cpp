/*
 * Converts pixel sizes and desktop positions to what a given display needs. The size functions
 * multiply by a DPI scale taken from a native window or, for a widget, from its nearest native
 * ancestor or monitor. The position functions mirror y about the primary screen's height,
 * whichever screen the position lies on.
 */
#include "UI/Dialogs/Framework/ScreenDpi.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <cstdint>

#include "native/Constants.h"
#include "native/Monitors.h"
#include "native/Windows.h"

namespace {

int roundHalfAway(float value) {
    return static_cast<int>(std::lround(value));
}

int primaryHeight() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().height() : 0;
}

int flipY(int y) {
    // On a primary screen 1080 high, row 0 becomes 1079 and row 1079 becomes 0; flipping twice
    // gives the original row back.
    return primaryHeight() - y - 1;
}

// The rectangle with its vertical extent mirrored: rows keep their order from the other edge.
QRect flipped(const QRect& r) {
    // No extra -1 as in flipY, because top plus height is already one past the last row. With
    // height 1080, top 100 and height 200 give top 780, and a second flip gives 100 again, so one
    // function serves both directions.
    return QRect(r.left(), primaryHeight() - r.top() - r.height(), r.width(), r.height());
}

}  // namespace

float dpiScaleForWindow(native::HWND window) {
    return static_cast<float>(native::GetDpiForWindow(window)) / 96.0f;
}

float dpiScaleForWidget(QWidget* widget) {
    if (widget == nullptr) {
        return 1.0f;
    }
    // Starts at the widget itself and climbs, so the closest native window decides, not the
    // outermost.
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (native::HWND window = native::handleForWidget(w)) {
            return dpiScaleForWindow(window);
        }
    }
    QWidget* top = widget->window() != nullptr ? widget->window() : widget;
    const QRect contents = top->contentsRect();
    const QPoint origin = top->mapToGlobal(contents.topLeft());
    const native::RECT rect{origin.x(), origin.y(), origin.x() + contents.width(),
                            origin.y() + contents.height()};
    native::UINT dpiX = 0, dpiY = 0;
    if (native::GetDpiForMonitor(native::MonitorFromRect(&rect, native::MONITOR_DEFAULTTONEAREST),
                                 native::MDT_EFFECTIVE_DPI, &dpiX, &dpiY) != native::S_OK ||
        dpiX == 0) {
        return 1.0f;
    }
    return static_cast<float>(dpiX) / 96.0f;
}

int scaleByWindowDpi(int pixels, native::HWND window) {
    return roundHalfAway(static_cast<float>(pixels) * dpiScaleForWindow(window));
}

int scaleByWidgetDpi(int pixels, QWidget* widget) {
    return roundHalfAway(static_cast<float>(pixels) * dpiScaleForWidget(widget));
}

QScreen* screenNearestPoint(int x, int y) {
    QScreen* best = nullptr;
    std::int64_t bestDistance = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        if (g.contains(x, y)) {
            return screen;
        }
        // The distance is 0 along an axis where the point lies within the screen. QRect's right()
        // is the last column inside, so x 1950 beside a screen ending at 1919 is 31 away.
        const std::int64_t dx = x < g.left() ? g.left() - x : x > g.right() ? x - g.right() : 0;
        const std::int64_t dy = y < g.top() ? g.top() - y : y > g.bottom() ? y - g.bottom() : 0;
        const std::int64_t distance = dx * dx + dy * dy;
        if (best == nullptr || distance < bestDistance) {
            best = screen;
            bestDistance = distance;
        }
    }
    return best;
}

// Coordinates are global on every screen, so the screen a rectangle or point lies on changes nothing.
QRect rectToScreen(const QRect& desktopRect) {
    return flipped(desktopRect);
}

QRect rectFromScreen(const QRect& screenRect) {
    return flipped(screenRect);
}

void pointToScreen(int&, int& y) {
    y = flipY(y);
}

void mapFromWidgetScreen(double&, double&, QWidget*) {
    // Global coordinates already, on whichever screen the widget lies.
}
