// Monitors over Qt's screens, and their DPI.
#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Native/message/ThreadQueue.h"
#include "Native/window/WindowRecord.h"
#include "native/Constants.h"
#include "native/Monitors.h"

namespace native {

namespace {

UINT g_dpiOverride = 0;  // main thread

// The test's monitors; their handles point into the vector, which is replaced only as a whole.
std::vector<MONITORINFO>& testMonitors() {
    static auto* list = new std::vector<MONITORINFO>;
    return *list;
}

const MONITORINFO* testMonitorOf(HMONITOR monitor) {
    const auto& list = testMonitors();
    for (const MONITORINFO& info : list) {
        if (reinterpret_cast<HMONITOR>(const_cast<MONITORINFO*>(&info)) == monitor) {
            return &info;
        }
    }
    return nullptr;
}

// Among the test's monitors: the one the area overlaps most, else by flags (nearest by distance).
HMONITOR testMonitorFor(const QRect& area, DWORD flags) {
    auto& list = testMonitors();
    MONITORINFO* best = nullptr;
    qint64 bestSize = 0;
    for (MONITORINFO& info : list) {
        const QRect g(QPoint(info.rcMonitor.left, info.rcMonitor.top),
                      QPoint(info.rcMonitor.right - 1, info.rcMonitor.bottom - 1));
        const QRect overlap = g.intersected(area);
        const qint64 size = overlap.isEmpty() ? 0 : qint64{overlap.width()} * overlap.height();
        if (size > bestSize) {
            best = &info;
            bestSize = size;
        }
    }
    if (best == nullptr && flags == MONITOR_DEFAULTTOPRIMARY) {
        for (MONITORINFO& info : list) {
            if ((info.dwFlags & MONITORINFOF_PRIMARY) != 0) {
                best = &info;
            }
        }
    }
    if (best == nullptr && flags == MONITOR_DEFAULTTONEAREST) {
        qint64 nearest = 0;
        for (MONITORINFO& info : list) {
            const RECT& g = info.rcMonitor;
            const qint64 dx = std::max({0, g.left - area.right(), area.left() - (g.right - 1)});
            const qint64 dy = std::max({0, g.top - area.bottom(), area.top() - (g.bottom - 1)});
            if (best == nullptr || dx * dx + dy * dy < nearest) {
                best = &info;
                nearest = dx * dx + dy * dy;
            }
        }
    }
    return reinterpret_cast<HMONITOR>(best);
}

QScreen* screenOf(HMONITOR monitor) {
    auto* screen = reinterpret_cast<QScreen*>(monitor);
    return QGuiApplication::screens().contains(screen) ? screen : nullptr;
}

HMONITOR handleOf(QScreen* screen) {
    return reinterpret_cast<HMONITOR>(screen);
}

RECT rectOf(const QRect& r) {
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

HMONITOR fallback(DWORD flags, const QRect& area) {
    if (!testMonitors().empty()) {
        return testMonitorFor(area, flags);
    }
    if (flags == MONITOR_DEFAULTTOPRIMARY) {
        return handleOf(QGuiApplication::primaryScreen());
    }
    if (flags != MONITOR_DEFAULTTONEAREST) {
        return nullptr;
    }
    QScreen* nearest = nullptr;
    qint64 best = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const qint64 dx = std::max({0, g.left() - area.right(), area.left() - g.right()});
        const qint64 dy = std::max({0, g.top() - area.bottom(), area.top() - g.bottom()});
        const qint64 distance = dx * dx + dy * dy;
        if (nearest == nullptr || distance < best) {
            nearest = screen;
            best = distance;
        }
    }
    return handleOf(nearest);
}

HMONITOR fromArea(const QRect& area, DWORD flags) {
    if (!testMonitors().empty()) {
        return testMonitorFor(area, flags);
    }
    QScreen* most = nullptr;
    qint64 best = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->geometry().intersected(area);
        const qint64 size = overlap.isEmpty() ? 0 : qint64{overlap.width()} * overlap.height();
        if (size > best) {
            most = screen;
            best = size;
        }
    }
    return most != nullptr ? handleOf(most) : fallback(flags, area);
}

UINT screenDpi(QScreen* screen) {
    if (g_dpiOverride != 0) {
        return g_dpiOverride;
    }
    return static_cast<UINT>(std::lround(screen->logicalDotsPerInch() * screen->devicePixelRatio()));
}

}  // namespace

HMONITOR MonitorFromWindow(HWND window, DWORD flags) {
    QWidget* host = hostWidget(window);
    if (host == nullptr) {
        return fallback(flags == MONITOR_DEFAULTTONEAREST ? MONITOR_DEFAULTTOPRIMARY : flags, QRect());
    }
    QWidget* top = host->window();
    return fromArea(QRect(top->mapToGlobal(QPoint(0, 0)), top->size()), flags);
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
    if (rect == nullptr) {
        return nullptr;
    }
    return fromArea(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)), flags);
}

bool GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
    if (const MONITORINFO* test = testMonitorOf(monitor); test != nullptr && info != nullptr) {
        info->rcMonitor = test->rcMonitor;
        info->rcWork = test->rcWork;
        info->dwFlags = test->dwFlags;
        return true;
    }
    QScreen* screen = screenOf(monitor);
    if (screen == nullptr || info == nullptr) {
        return false;
    }
    info->rcMonitor = rectOf(screen->geometry());
    info->rcWork = rectOf(screen->availableGeometry());
    info->dwFlags = screen == QGuiApplication::primaryScreen() ? 1 : 0;
    return true;
}

HRESULT GetDpiForMonitor(HMONITOR monitor, int, UINT* dpiX, UINT* dpiY) {
    QScreen* screen = screenOf(monitor);
    if (testMonitorOf(monitor) != nullptr) {
        if (dpiX != nullptr) {
            *dpiX = 96;
        }
        if (dpiY != nullptr) {
            *dpiY = 96;
        }
        return S_OK;
    }
    if (screen == nullptr) {
        return E_INVALIDARG;
    }
    const UINT dpi = screenDpi(screen);
    if (dpiX != nullptr) {
        *dpiX = dpi;
    }
    if (dpiY != nullptr) {
        *dpiY = dpi;
    }
    return S_OK;
}

UINT GetDpiForWindow(HWND window) {
    if (!IsWindow(window)) {
        return 0;
    }
    QWidget* widget = widgetForHandle(window);
    QScreen* screen = widget != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screenDpi(screen) : 96;
}

bool EnumDisplayMonitors(void*, const RECT*, MONITORENUMPROC procedure, LPARAM data) {
    if (procedure == nullptr) {
        return false;
    }
    if (!testMonitors().empty()) {
        const std::vector<MONITORINFO> list = testMonitors();
        for (std::size_t i = 0; i < list.size(); ++i) {
            RECT rect = list[i].rcMonitor;
            if (!procedure(reinterpret_cast<HMONITOR>(&testMonitors()[i]), nullptr, &rect, data)) {
                return false;
            }
        }
        return true;
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return true;
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        RECT rect = rectOf(screen->geometry());
        if (!procedure(handleOf(screen), nullptr, &rect, data)) {
            return false;
        }
    }
    return true;
}

void setMonitorsForTesting(const MONITORINFO* monitors, int count) {
    std::vector<MONITORINFO> list;
    for (int i = 0; monitors != nullptr && i < count; ++i) {
        list.push_back(monitors[i]);
    }
    testMonitors() = std::move(list);
}

bool GetTitleBarInfo(HWND window, TITLEBARINFO* info) {
    QWidget* host = hostWidget(window);
    if (host == nullptr || info == nullptr || !host->isWindow()) {
        return false;
    }
    const QRect frame = host->frameGeometry();
    const int height = host->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, host);
    info->rcTitleBar = RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + height};
    return true;
}

// The message filter sees it first, as it sees the queue: a dialog it hands the message to has had it.
void sendDpiChangedTo(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    const UINT now = GetDpiForWindow(window);
    MSG message{window, WM_DPICHANGED, MAKEWPARAM(now, now), reinterpret_cast<LPARAM>(&rect), 0};
    const MessageFilter filter = currentMessageFilter();
    if (filter == nullptr || !filter(message)) {
        SendMessage(window, WM_DPICHANGED, message.wParam, message.lParam);
    }
}

namespace {

// WM_DPICHANGED to the top-level windows on the screen (every screen when null; then the Qt widgets'
// windows too, which follow their own screens otherwise).
void sendDpiChanged(QScreen* screen) {
    for (HWND window : topLevelWindows()) {
        QWidget* host = hostWidget(window);
        if (host == nullptr || (screen != nullptr && host->screen() != screen)) {
            continue;
        }
        sendDpiChangedTo(window);
    }
    if (screen == nullptr) {
        for (HWND window : qtWidgetWindows()) {
            sendDpiChangedTo(window);
        }
    }
}

void monitorsWatch(QScreen* screen) {
    QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, screen,
                     [screen] { sendDpiChanged(screen); });
}

}  // namespace

void watchDisplayDpi() {
    static bool watching = false;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (watching || app == nullptr) {
        return;
    }
    watching = true;
    for (QScreen* screen : QGuiApplication::screens()) {
        monitorsWatch(screen);
    }
    QObject::connect(app, &QGuiApplication::screenAdded, app, monitorsWatch);
}

void setDisplayDpiOverride(UINT dpi) {
    g_dpiOverride = dpi;
    sendDpiChanged(nullptr);
}

}  // namespace native
