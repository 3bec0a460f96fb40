// Handles for Qt's own top-level widgets (tool windows, dialogs, overlays), which are no windows of the
// layer: the program reaches them through the same calls as its native windows.
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "Native/window/HostWidget.h"
#include "Native/window/WindowRecord.h"
#include "native/Constants.h"
#include "native/Messages.h"
#include "native/Windows.h"

namespace native {

namespace {

// Main thread only, like the widgets.
struct QtHandles {
    // Both members hold the same handles: the map finds a widget's handle, the vector keeps the
    // order in which they were made.
    std::unordered_map<QWidget*, HWND> byWidget;
    std::vector<HWND> order;
};

// Never deleted, so widgets destroyed late during exit can still reach it through forget.
QtHandles& qtHandles() {
    static QtHandles* instance = new QtHandles;
    return *instance;
}

// Runs from the widget's destroyed signal, when the widget is already being torn down: the pointer
// serves as a key and must not be dereferenced. The entries go before DestroyWindow, so code run
// by the destruction no longer finds the handle here.
void forget(QWidget* widget) {
    QtHandles& h = qtHandles();
    auto it = h.byWidget.find(widget);
    if (it == h.byWidget.end()) {
        return;
    }
    const HWND window = it->second;
    h.byWidget.erase(it);
    h.order.erase(std::remove(h.order.begin(), h.order.end(), window), h.order.end());
    blockQtWidgetInput(widget, false);
    DestroyWindow(window);
}

// Follows the widget's QWindow to other screens and the DPI changes of the screen it is on.
class ScreenWatch : public QObject {
public:
    // The widget must already have its QWindow; handleForWidget checks that first. As a child of
    // the widget the watch is deleted with it.
    ScreenWatch(QWidget* widget, HWND window) : QObject(widget), m_window(window) {
        QWindow* handle = widget->windowHandle();
        connect(handle, &QWindow::screenChanged, this, [this](QScreen* screen) {
            watchScreen(screen);
            sendDpiChangedTo(m_window);
        });
        // The first screen is only watched; no DPI message is sent for it.
        watchScreen(handle->screen());
    }

private:
    void watchScreen(QScreen* screen) {
        // Drops the connection to the previous screen, so that a DPI change there no longer
        // reaches this window.
        QObject::disconnect(m_dpiConnection);
        if (screen != nullptr) {
            m_dpiConnection = connect(screen, &QScreen::logicalDotsPerInchChanged, this,
                                      [this] { sendDpiChangedTo(m_window); });
        }
    }

    HWND m_window;
    QMetaObject::Connection m_dpiConnection;
};

// Everything not listed, such as paint, resize or close events, still reaches a disabled window.
bool isInputEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// One application filter for every disabled Qt window: the widgets keep their enabled look, as a
// disabled native window does, and only their input is refused.
class InputBlocker : public QObject {
public:
    std::vector<QPointer<QWidget>> blocked;

    // Returning true swallows the event. A widget is judged by its top-level window, so blocking a
    // dialog also blocks the controls inside it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!isInputEvent(event->type())) {
            return false;
        }
        QWidget* top = nullptr;
        if (watched->isWidgetType()) {
            top = static_cast<QWidget*>(watched)->window();
        } else if (watched->isWindowType()) {
            // Input arrives at the QWindow before Qt hands it to a widget, so it is matched here
            // as well.
            for (const QPointer<QWidget>& w : blocked) {
                if (w && w->windowHandle() == watched) {
                    return true;
                }
            }
            return false;
        }
        return top != nullptr && std::any_of(blocked.begin(), blocked.end(),
                                             [top](const QPointer<QWidget>& w) { return w == top; });
    }
};

// Goes with the application object.
QPointer<InputBlocker> g_blocker;

}  // namespace

// Blocks do not count up: the widget is removed before it is added, so one unblock undoes any
// number of blocks. Entries of deleted widgets are cleared on the way.
void blockQtWidgetInput(QWidget* widget, bool block) {
    if (widget == nullptr || QCoreApplication::instance() == nullptr) {
        return;
    }
    if (g_blocker == nullptr) {
        // With no filter there is nothing to unblock, so none is created for it.
        if (!block) {
            return;
        }
        g_blocker = new InputBlocker;
        g_blocker->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(g_blocker);
    }
    auto& list = g_blocker->blocked;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [widget](const QPointer<QWidget>& w) { return w.isNull() || w == widget; }),
               list.end());
    if (block) {
        list.emplace_back(widget);
    }
}

// Gives a Qt top-level widget a message window as its handle, made on the first call and returned
// again afterwards. Null for child widgets, for widgets of another thread and for those whose
// QWindow does not exist yet.
HWND handleForWidget(QWidget* widget) {
    if (auto* host = dynamic_cast<HostWidget*>(widget)) {
        return host->window();
    }
    if (widget == nullptr || !widget->isWindow() || widget->windowHandle() == nullptr ||
        widget->thread() != QThread::currentThread()) {
        return nullptr;
    }
    QtHandles& h = qtHandles();
    if (auto it = h.byWidget.find(widget); it != h.byWidget.end()) {
        return it->second;
    }
    const HWND window = CreateMessageWindow(&DefWindowProcW);
    if (window == nullptr) {
        return nullptr;
    }
    findWindow(window)->qtWidget = widget;
    h.byWidget.emplace(widget, window);
    h.order.push_back(window);
    // Ties the handle's life to the widget's; without it the map would keep a dead pointer that a
    // new widget at the same address could match.
    QObject::connect(widget, &QObject::destroyed, [widget] { forget(widget); });
    new ScreenWatch(widget, window);
    return window;
}

QWidget* widgetForHandle(HWND window) {
    Window* record = findWindow(window);
    // Widgets are handed out only on the thread that owns the window.
    if (record == nullptr || record->thread != GetCurrentThreadId()) {
        return nullptr;
    }
    if (record->host) {
        return record->host.data();
    }
    return record->qtWidget.data();
}

QWindow* qwindowForHandle(HWND window) {
    QWidget* widget = widgetForHandle(window);
    return widget != nullptr ? widget->windowHandle() : nullptr;
}

// Returns a copy, so a caller's loop survives handles being added or dropped meanwhile.
std::vector<HWND> qtWidgetWindows() {
    return qtHandles().order;
}

// Searches the native windows first, then the handles of Qt's widgets. It creates none: a widget
// that never went through handleForWidget is not found.
HWND handleForQWindow(QWindow* window) {
    // Needed because a widget without a QWindow also yields null below and would count as a match.
    if (window == nullptr) {
        return nullptr;
    }
    for (HWND handle : topLevelWindows()) {
        if (qwindowForHandle(handle) == window) {
            return handle;
        }
    }
    for (HWND handle : qtWidgetWindows()) {
        if (qwindowForHandle(handle) == window) {
            return handle;
        }
    }
    return nullptr;
}

}  // namespace native
