// Showing, placing, enabling, focus, capture and the paint entry of hosted windows.
#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>

#include "Native/gdi/GdiObjects.h"
#include "Native/window/HostWidget.h"
#include "Native/window/WindowRecord.h"
#include "native/Constants.h"
#include "native/LastError.h"
#include "native/Messages.h"

namespace native {

namespace {

// Main thread only, like the hosted windows.
HWND g_focus = nullptr;
HWND g_capture = nullptr;

// The gate of the calls that need a host widget. A non-null result also means the window has a
// record, which is why callers dereference findWindow(window) afterwards without a check.
HostWidget* hostedOwn(HWND window) {
    Window* record = ownWindow(window);
    if (record == nullptr || !record->host) {
        if (record != nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        }
        return nullptr;
    }
    return record->host.data();
}

// RECT excludes its right and bottom edges while QRect's corners are inside it: RECT{0, 0, 10, 5}
// becomes the corners (0, 0) and (9, 4), still 10 by 5.
QRect toQRect(const RECT& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Adds width and height instead of using right() and bottom(), which lie one short of the RECT's
// edges.
RECT toRECT(const QRect& r) {
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// The parent's client origin in the parent host's coordinates (children are placed from it).
QPoint parentOrigin(const Window& record) {
    Window* parent = findWindow(record.parent);
    return parent != nullptr && parent->host ? parent->host->clientOrigin() : QPoint();
}

// Whether a window manager places the top-level windows: it maximises them and makes them full screen
// when asked, in its own time. Without one (a bare X server) and on the platforms without windows of
// their own (offscreen) the layer places them itself, at once, so the first WM_SIZE has the size.
bool windowManagerPlaces() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app != nullptr ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        // Without an X11 connection the platform name decides: anything but these two counts as
        // placing windows itself.
        return QGuiApplication::platformName() != QLatin1String("offscreen") &&
               QGuiApplication::platformName() != QLatin1String("minimal");
    }
    static constexpr char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
    // The 1 asks for the atom only if it already exists, so the query does not create it. The
    // length leaves out the terminating zero.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof kCheck - 1, kCheck), nullptr);
    if (atom == nullptr) {
        return false;
    }
    const xcb_atom_t check = atom->atom;
    free(atom);
    // No client has ever named this atom on the server, so no window manager can have set the
    // property.
    if (check == XCB_ATOM_NONE) {
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // One unit of the property is enough, as only its presence on the root window matters. Replies
    // belong to the caller and are released with free, which accepts null.
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool present = property != nullptr && xcb_get_property_value_length(property) > 0;
    free(property);
    return present;
}

// May still be null when there is no screen at all, so callers test the result.
QScreen* geometryScreenOf(QWidget* host) {
    QScreen* screen = host->screen();
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

void showMaximized(Window& record, HostWidget* host) {
    if (!host->isWindow()) {
        host->showMaximized();
        return;
    }
    // A window already maximised or full screen keeps the frame saved earlier. Saving now would
    // make the large frame the one to restore.
    if (!host->isMaximized() && !host->isFullScreen()) {
        record.restored = host->geometry();
    }
    // Without a window manager the layer maximises: before the show, so that the window is not mapped
    // at its restored frame first.
    if (!windowManagerPlaces()) {
        if (QScreen* screen = geometryScreenOf(host)) {
            host->setGeometry(screen->availableGeometry());
        }
    }
    host->showMaximized();
}

void showNormal(Window& record, HostWidget* host) {
    // Read before showNormal(), which clears the very states tested here.
    const bool placed = host->isWindow() && (host->isMaximized() || host->isFullScreen());
    host->showNormal();
    // With a window manager the saved frame is not applied, as the manager restores the window in
    // its own time.
    if (placed && record.restored.isValid() && !windowManagerPlaces()) {
        host->setGeometry(record.restored);
    }
}

}  // namespace

// Gives null for a window of another thread, as its widget must not be touched from this one.
// Unlike hostedOwn it sets no last error itself.
HostWidget* hostOf(HWND window) {
    Window* record = findWindow(window);
    return record != nullptr && record->thread == GetCurrentThreadId() ? record->host.data() : nullptr;
}

QWidget* hostWidget(HWND window) {
    return hostOf(window);
}

// Sends WM_SIZE when the client size differs from the last one sent. Several paths end here for
// one change, such as layoutChrome and ShowWindow, and the comparison lets the first send and the
// rest fall through.
void sendSizeIfChanged(Window& record, HWND window) {
    HostWidget* host = record.host.data();
    if (host == nullptr || !record.created) {
        return;
    }
    // A minimised window has no client area.
    const QSize size = host->isMinimized() ? QSize(0, 0) : host->clientArea().size();
    if (size.width() == record.sentWidth && size.height() == record.sentHeight) {
        return;
    }
    // Stored before the call, because the procedure may lay out or resize the window and come back
    // here. The record is not used after the call, which may have destroyed the window.
    record.sentWidth = size.width();
    record.sentHeight = size.height();
    // Minimised is tested first, as a Qt window can be minimised and maximised at once.
    const WPARAM kind = host->isMinimized() ? SIZE_MINIMIZED : host->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
    callProcedure(window, WM_SIZE, kind, MAKELPARAM(size.width(), size.height()));
}

// Drops the handle from focus and capture without sending any message.
void forgetWindowState(HWND window) {
    if (g_focus == window) {
        g_focus = nullptr;
    }
    if (g_capture == window) {
        g_capture = nullptr;
    }
}

// The result is whether the window was visible before, not whether the call worked: showing a
// hidden window returns false.
bool ShowWindow(HWND window, int command) {
    HostWidget* host = hostedOwn(window);
    if (host == nullptr) {
        return false;
    }
    const bool wasVisible = host->isVisible();
    Window& record = *findWindow(window);
    switch (command) {
    case SW_HIDE:
        host->hide();
        break;
    case SW_SHOWMAXIMIZED:
        showMaximized(record, host);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        // The frame is saved only from the normal state, for GetWindowPlacement to report while
        // the window is minimised.
        if (host->isWindow() && !host->isMaximized() && !host->isFullScreen() && !host->isMinimized()) {
            record.restored = host->geometry();
        }
        host->showMinimized();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        showNormal(record, host);
        break;
    default:
        host->show();
        break;
    }
    // Showing or hiding runs the window's procedure through HostWidget::event, which may destroy
    // the window, so the record is looked up afresh.
    if (Window* live = findWindow(window)) {
        sendSizeIfChanged(*live, window);
    }
    return wasVisible;
}

bool GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
    HostWidget* host = hostedOwn(window);
    if (host == nullptr || placement == nullptr) {
        return false;
    }
    const Window& record = *findWindow(window);
    const bool placed = host->isWindow() && (host->isMaximized() || host->isFullScreen() || host->isMinimized());
    QRect normal = host->geometry();
    // In these states geometry() need not be the normal frame. The saved one is preferred, and
    // Qt's own serves when none was saved.
    if (placed) {
        normal = record.restored.isValid() ? record.restored : host->normalGeometry();
    }
    // A full-screen window that is neither minimised nor maximised is reported as SW_SHOWNORMAL.
    placement->showCmd = host->isMinimized()   ? SW_SHOWMINIMIZED
                         : host->isMaximized() ? SW_SHOWMAXIMIZED
                                               : SW_SHOWNORMAL;
    placement->rcNormalPosition = toRECT(normal);
    return true;
}

bool SetWindowFullScreen(HWND window, bool on) {
    HostWidget* host = hostedOwn(window);
    if (host == nullptr || !host->isWindow()) {
        return false;
    }
    Window& record = *findWindow(window);
    // Asking for the current state succeeds and changes nothing, so a repeated call cannot
    // overwrite the saved frame with the full-screen one.
    if (on == host->isFullScreen()) {
        return true;
    }
    // A hidden window changes its state without being shown.
    const bool visible = host->isVisible();
    const bool placeHere = !windowManagerPlaces();
    QScreen* screen = geometryScreenOf(host);
    if (on) {
        // Remembers which state to go back to. A maximised window keeps the normal frame saved
        // when it was maximised.
        record.maximizedBeforeFullScreen = host->isMaximized();
        if (!record.maximizedBeforeFullScreen) {
            record.restored = host->geometry();
        }
        // The show functions would make a hidden window visible, while setWindowState only records
        // the state for the next show.
        visible ? host->showFullScreen() : host->setWindowState(Qt::WindowFullScreen);
        if (placeHere && screen != nullptr) {
            host->setGeometry(screen->geometry());
        }
    } else if (record.maximizedBeforeFullScreen) {
        visible ? host->showMaximized() : host->setWindowState(Qt::WindowMaximized);
        if (placeHere && screen != nullptr) {
            host->setGeometry(screen->availableGeometry());
        }
    } else if (visible) {
        showNormal(record, host);
    } else {
        host->setWindowState(Qt::WindowNoState);
        if (placeHere && record.restored.isValid()) {
            host->setGeometry(record.restored);
        }
    }
    host->layoutChrome();
    // layoutChrome may already have sent WM_SIZE and run the procedure, hence the new lookup.
    if (Window* live = findWindow(window)) {
        sendSizeIfChanged(*live, window);
    }
    return true;
}

bool IsWindowVisible(HWND window) {
    HostWidget* host = hostedOwn(window);
    return host != nullptr && host->isVisible();
}

bool IsIconic(HWND window) {
    HostWidget* host = hostedOwn(window);
    return host != nullptr && host->isMinimized();
}

bool IsZoomed(HWND window) {
    HostWidget* host = hostedOwn(window);
    return host != nullptr && host->isMaximized();
}

// The second handle, the place in the stacking order, is ignored. SWP_NOMOVE and SWP_NOSIZE each
// keep that half of the present geometry.
bool SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
    HostWidget* host = hostedOwn(window);
    if (host == nullptr) {
        return false;
    }
    Window& record = *findWindow(window);
    QRect geometry = host->geometry();
    if ((flags & SWP_NOMOVE) == 0) {
        // A child's position counts from its parent's client area: (10, 10) under a menu bar 20
        // high becomes (10, 30) in the parent widget.
        const QPoint origin = record.parent != nullptr ? parentOrigin(record) : QPoint();
        geometry.moveTopLeft(QPoint(x, y) + origin);
    }
    if ((flags & SWP_NOSIZE) == 0) {
        // A negative width or height counts as zero.
        geometry.setSize(QSize(std::max(width, 0), std::max(height, 0)));
    }
    if (record.parent == nullptr) {
        // Top-level windows are placed by their frame, shown or not: a hidden one placed by its client
        // area would come up shifted by its frame once a window manager draws one.
        host->move(geometry.topLeft());
        host->resize(geometry.size());
    } else {
        host->setGeometry(geometry);
    }
    host->layoutChrome();
    if ((flags & SWP_SHOWWINDOW) != 0) {
        host->show();
    } else if ((flags & SWP_HIDEWINDOW) != 0) {
        host->hide();
    }
    return true;
}

bool MoveWindow(HWND window, int x, int y, int width, int height, bool repaint) {
    if (!SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER)) {
        return false;
    }
    if (repaint) {
        InvalidateRect(window, nullptr, true);
    }
    return true;
}

bool GetClientRect(HWND window, RECT* rect) {
    HostWidget* host = hostedOwn(window);
    if (host == nullptr || rect == nullptr) {
        return false;
    }
    const QSize size = host->clientArea().size();
    *rect = RECT{0, 0, size.width(), size.height()};
    return true;
}

bool GetWindowRect(HWND window, RECT* rect) {
    // A window backed by a qtWidget is answered from that widget first, since hostedOwn refuses
    // records without a host.
    if (Window* record = ownWindow(window); record != nullptr && record->qtWidget && rect != nullptr) {
        *rect = toRECT(record->qtWidget->frameGeometry());
        return true;
    }
    HostWidget* host = hostedOwn(window);
    if (host == nullptr || rect == nullptr) {
        return false;
    }
    // movingFrom is valid only while HostWidget::event delivers WM_MOVING. A child is mapped to
    // the screen, because its own frameGeometry() counts from its parent.
    if (const Window* record = findWindow(window); record != nullptr && record->movingFrom.isValid()) {
        *rect = toRECT(record->movingFrom);
    } else if (host->isWindow()) {
        *rect = toRECT(host->frameGeometry());
    } else {
        *rect = toRECT(QRect(host->mapToGlobal(QPoint(0, 0)), host->size()));
    }
    return true;
}

bool ScreenToClient(HWND window, POINT* point) {
    HostWidget* host = hostedOwn(window);
    if (host == nullptr || point == nullptr) {
        return false;
    }
    // The client area starts below a shown menu bar: a point 30 below the widget's top is at y 10
    // under a bar 20 high. ClientToScreen adds the same origin back.
    const QPoint p = host->mapFromGlobal(QPoint(point->x, point->y)) - host->clientOrigin();
    *point = POINT{p.x(), p.y()};
    return true;
}

bool ClientToScreen(HWND window, POINT* point) {
    HostWidget* host = hostedOwn(window);
    if (host == nullptr || point == nullptr) {
        return false;
    }
    const QPoint p = host->mapToGlobal(QPoint(point->x, point->y) + host->clientOrigin());
    *point = POINT{p.x(), p.y()};
    return true;
}

// Climbs from the innermost widget, which may be a scroll bar or a menu bar, to the nearest host.
// A detached host has no window and is passed over.
HWND WindowFromPoint(POINT point) {
    QWidget* widget = QApplication::widgetAt(QPoint(point.x, point.y));
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (auto* host = dynamic_cast<HostWidget*>(widget); host != nullptr && host->window() != nullptr) {
            return host->window();
        }
    }
    return nullptr;
}

// Returns whether the window was disabled before the call, not success. WM_ENABLE goes out only
// when the state really changes.
bool EnableWindow(HWND window, bool enable) {
    Window* record = ownWindow(window);
    if (record == nullptr) {
        return false;
    }
    const bool wasDisabled = !record->enabled;
    if (record->enabled != enable) {
        record->enabled = enable;
        if (record->host) {
            record->host->setEnabled(enable);
        } else if (record->qtWidget) {
            blockQtWidgetInput(record->qtWidget, !enable);
        }
        // A disabled window may not keep the focus, nor may a window inside it. The focus goes to
        // none before WM_ENABLE is sent.
        if (!enable && (g_focus == window || IsChild(window, g_focus))) {
            SetFocus(nullptr);
        }
        callProcedure(window, WM_ENABLE, enable ? 1 : 0, 0);
    }
    return wasDisabled;
}

bool IsWindowEnabled(HWND window) {
    Window* record = ownWindow(window);
    return record != nullptr && record->enabled;
}

// Null takes the focus away from every window. A null result can mean a refused window or simply
// that nothing had the focus.
HWND SetFocus(HWND window) {
    const HWND previous = IsWindow(g_focus) ? g_focus : nullptr;
    if (window != nullptr && hostedOwn(window) == nullptr) {
        return nullptr;
    }
    if (window == previous) {
        return previous;
    }
    // Set before any message, so GetFocus answers the new window inside WM_KILLFOCUS. It also
    // stops the FocusIn event caused by setFocus below from calling back in here.
    g_focus = window;
    if (previous != nullptr) {
        callProcedure(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    }
    // The WM_KILLFOCUS procedure may have moved the focus elsewhere. Then that choice stands and
    // this window gets no WM_SETFOCUS.
    if (window != nullptr && g_focus == window) {
        if (HostWidget* host = hostOf(window)) {
            host->setFocus(Qt::OtherFocusReason);
        }
        callProcedure(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

HWND GetFocus() {
    return IsWindow(g_focus) ? g_focus : nullptr;
}

HWND GetActiveWindow() {
    QWidget* active = QApplication::activeWindow();
    auto* host = dynamic_cast<HostWidget*>(active);
    return host != nullptr ? host->window() : nullptr;
}

// Owned windows stay above their owner: raised after it, as the owner's raise would bury them.
static void raiseOwnedWindows(QWidget* owner) {
    // A widget has no window handle until its native window is created, and then there is nothing
    // to raise.
    QWindow* ownerWindow = owner != nullptr ? owner->windowHandle() : nullptr;
    if (ownerWindow == nullptr) {
        return;
    }
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // Matches only windows owned directly. Windows owned by those are not followed.
        if (window != ownerWindow && window->transientParent() == ownerWindow && window->isVisible()) {
            window->raise();
        }
    }
}

bool SetForegroundWindow(HWND window) {
    HostWidget* host = hostedOwn(window);
    if (host == nullptr) {
        return false;
    }
    // The qualified call is needed: HostWidget's own window() returns the HWND, while QWidget's
    // gives the top-level widget, here the one around a child.
    QWidget* top = host->QWidget::window();
    top->raise();
    top->activateWindow();
    raiseOwnedWindows(top);
    return true;
}

bool BringWindowToTop(HWND window) {
    HostWidget* host = hostedOwn(window);
    if (host == nullptr) {
        return false;
    }
    host->raise();
    // The host may be a child, but owned windows hang on the top-level window, so those of the top
    // level are raised.
    raiseOwnedWindows(host->QWidget::window());
    return true;
}

HWND SetCapture(HWND window) {
    HostWidget* host = hostedOwn(window);
    if (host == nullptr) {
        return nullptr;
    }
    const HWND previous = GetCapture();
    // Capturing again is no change and sends no WM_CAPTURECHANGED.
    if (previous == window) {
        return previous;
    }
    if (previous != nullptr) {
        // The old host lets go before the new one grabs. In the other order its release could undo
        // the new grab.
        if (HostWidget* old = hostOf(previous)) {
            old->releaseMouse();
        }
    }
    g_capture = window;
    host->grabMouse();
    if (previous != nullptr) {
        // Sent last, when GetCapture already answers the new window. The message carries the
        // window that gained the capture.
        callProcedure(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    }
    return previous;
}

bool ReleaseCapture() {
    const HWND previous = GetCapture();
    // Cleared first, so the procedure handling WM_CAPTURECHANGED sees no capture. Without a
    // capture the call still returns true.
    g_capture = nullptr;
    if (previous != nullptr) {
        if (HostWidget* host = hostOf(previous)) {
            host->releaseMouse();
        }
        callProcedure(previous, WM_CAPTURECHANGED, 0, 0);
    }
    return true;
}

// A handle whose window is gone reads as no capture, so callers need not test it.
HWND GetCapture() {
    return IsWindow(g_capture) ? g_capture : nullptr;
}

// Works only inside the WM_PAINT call made by HostWidget::paintEvent, which sets the record's
// painter for that time.
DeviceContext* BeginPaint(HWND window, PAINTSTRUCT* paint) {
    Window* record = ownWindow(window);
    if (record == nullptr || paint == nullptr) {
        return nullptr;
    }
    if (record->painter == nullptr) {
        // Outside the host's paint there is nothing to paint on: an empty rectangle and no DC.
        *paint = PAINTSTRUCT{};
        return nullptr;
    }
    // A second BeginPaint in the same paint gets the same DC, not another one on the same painter.
    if (record->paintDC == nullptr) {
        record->paintDC = newPainterDC(record->painter);
        record->paintDC->window = window;
    }
    paint->hdc = record->paintDC;
    paint->fErase = record->paintErase;
    paint->rcPaint = toRECT(record->paintRect);
    return record->paintDC;
}

bool EndPaint(HWND window, const PAINTSTRUCT* paint) {
    Window* record = ownWindow(window);
    if (record == nullptr) {
        return false;
    }
    // Deletes only the DC this paint handed out. As paintDC is then null, a second EndPaint with
    // the same structure does nothing.
    if (paint != nullptr && paint->hdc != nullptr && paint->hdc == record->paintDC) {
        DeleteDC(record->paintDC);
        record->paintDC = nullptr;
    }
    return true;
}

bool InvalidateRect(HWND window, const RECT* rect, bool erase) {
    HostWidget* host = hostedOwn(window);
    if (host == nullptr) {
        return false;
    }
    Window& record = *findWindow(window);
    // A request to erase sticks until the next paint: a later call with erase false does not
    // withdraw it.
    record.paintErase = record.paintErase || erase;
    const QRect client = host->clientArea();
    // Client coordinates become widget coordinates, cut to the client area. Under a menu bar 20
    // high, RECT{0, 0, 50, 10} covers rows 20 to 29. A null rectangle means the whole client area.
    const QRect area = rect != nullptr ? toQRect(*rect).translated(client.topLeft()) & client : client;
    host->invalidate(area);
    return true;
}

// Paints before returning, but only what is still pending. With nothing pending no WM_PAINT is
// sent.
bool UpdateWindow(HWND window) {
    HostWidget* host = hostedOwn(window);
    if (host == nullptr) {
        return false;
    }
    host->paintPendingNow();
    return true;
}

}  // namespace native
