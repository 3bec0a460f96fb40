#include "Toolkit/Win32/WinFakeMainWindow.h"

#include "Toolkit/Win32/ScreenGeometry.h"
#include "Toolkit/Win32/WinFactory.h"
#include "Toolkit/Win32/WinWindow.h"
#include "Toolkit/Windows/FakeMainWindow.h"
#include "Toolkit/Windows/Window.h"
#include "native/Constants.h"
#include "native/Monitors.h"

namespace omUI {

namespace {

WinFakeMainWindow* g_instance = nullptr;
// The record the static hook procedure reads; set by attach, cleared when the record goes.
void* g_subclassRecord = nullptr;
WinFakeMainWindow::MinimizedHook g_minimizedHook = nullptr;

}  // namespace

WinFakeMainWindow::WinFakeMainWindow() {
    g_instance = this;
}

WinFakeMainWindow::~WinFakeMainWindow() {
    m_toolWindows.clear();
    if (g_subclassRecord == m_subclass.get()) {
        g_subclassRecord = nullptr;
    }
    m_subclass.reset();
    m_window = nullptr;
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

WinFakeMainWindow* WinFakeMainWindow::instance() {
    return g_instance;
}

void WinFakeMainWindow::setMainWindowMinimizedHook(MinimizedHook hook) {
    g_minimizedHook = hook;
}

void WinFakeMainWindow::setWindow(Window* window) {
    m_window = window;
    if (window != nullptr) {
        window->bindImplementation(this);
    }
}

void WinFakeMainWindow::attach(native::HWND mainWindow) {
    m_mainWindow = mainWindow;
    m_subclass = std::make_unique<SubclassRecord>(SubclassRecord{this, nullptr});
    g_subclassRecord = m_subclass.get();
    m_subclass->previous = reinterpret_cast<native::WNDPROC>(
        native::SetWindowLongPtrW(mainWindow, native::GWLP_WNDPROC, reinterpret_cast<native::LONG_PTR>(hookProc)));
    updateInsets();
    if (m_window) {
        m_window->createImplementation();
        m_window->show();
    }
    syncFrame(false);
}

native::LRESULT WinFakeMainWindow::hookProc(native::HWND window, native::UINT message, native::WPARAM wParam,
                                            native::LPARAM lParam) {
    auto* record = static_cast<SubclassRecord*>(g_subclassRecord);
    if (record == nullptr) {
        return 0;
    }
    const native::WNDPROC previous = record->previous;
    if (record->owner->mainWindowProc(window, message, wParam, lParam)) {
        return 0;
    }
    return previous != nullptr ? native::CallWindowProcW(previous, window, message, wParam, lParam) : 0;
}

native::LRESULT WinFakeMainWindow::callPrevious(native::UINT message, native::WPARAM wParam, native::LPARAM lParam) {
    if (!m_subclass || m_subclass->previous == nullptr) {
        return 0;
    }
    return native::CallWindowProcW(m_subclass->previous, m_mainWindow, message, wParam, lParam);
}

bool WinFakeMainWindow::mainWindowProc(native::HWND window, native::UINT message, native::WPARAM wParam,
                                       native::LPARAM lParam) {
    using namespace native;
    if (window != m_mainWindow) {
        return false;
    }
    bool sized = false;
    switch (message) {
        case WM_DESTROY: {
            callPrevious(message, wParam, lParam);
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_subclass->previous));
            if (g_subclassRecord == m_subclass.get()) {
                g_subclassRecord = nullptr;
            }
            if (WinFactory* factory = WinFactory::instance(); factory != nullptr && factory->hasFakeMainWindow(this)) {
                factory->releaseFakeMainWindow();  // deletes this object
            }
            return true;
        }
        case WM_SIZE:
            if (m_window) {
                m_window->setMinimizedState(wParam == SIZE_MINIMIZED, true);
                sized = true;
            }
            if (g_minimizedHook != nullptr) {
                g_minimizedHook(wParam == SIZE_MINIMIZED);
            }
            [[fallthrough]];
        case WM_MOVE:
            callPrevious(message, wParam, lParam);
            notifyMainWindowMoved(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), sized);
            syncFrame(sized);
            return true;
        case WM_ENABLE:
            enableToolWindows(wParam != 0);
            return false;
        case WM_MOVING:
            if (const auto* proposed = reinterpret_cast<const RECT*>(lParam);
                proposed != nullptr && notifyMainWindowMoving(window, *proposed)) {
                callPrevious(message, wParam, lParam);
            }
            return true;
        case WM_DPICHANGED:
            updateInsets();
            return false;
        default:
            return false;
    }
}

void WinFakeMainWindow::updateInsets() {
    auto* main = dynamic_cast<FakeMainWindow*>(m_window.get());
    if (main == nullptr || !native::IsWindow(m_mainWindow)) {
        return;
    }
    // The frame host draws no frame of its own; above the client area lies its menu bar.
    native::RECT outer;
    native::GetWindowRect(m_mainWindow, &outer);
    native::POINT origin{0, 0};
    native::ClientToScreen(m_mainWindow, &origin);
    main->setFrameInsets(0, 0);
    main->setTopInset(origin.y - outer.top);
}

bool WinFakeMainWindow::isOnMonitor() const {
    // A minimised window keeps its rectangle here, where Windows parks it far off every monitor.
    native::RECT rect;
    if (native::IsIconic(m_mainWindow) || !native::GetWindowRect(m_mainWindow, &rect)) {
        return false;
    }
    Rectangle work;
    if (!monitorWorkArea(m_mainWindow, work)) {
        return false;
    }
    const double width = rect.right - rect.left;
    const double height = rect.bottom - rect.top;
    return rect.left >= work.x() - width && rect.left <= work.x() + work.width() && rect.top >= work.y() - height &&
           rect.top <= work.y() + work.height();
}

void WinFakeMainWindow::syncFrame(bool sized) {
    if (!m_window || m_syncGuard || !isOnMonitor()) {
        return;
    }
    m_syncGuard = true;
    native::RECT rect;
    native::GetWindowRect(m_mainWindow, &rect);
    Rectangle frame = rectFromRECT(rect);
    flipScreenRect(frame);
    if (sized) {
        m_window->frameQuery(m_window->pixelFrame(), frame);
    }
    m_window->setPixelFrame(frame);
    m_syncGuard = false;
}

void WinFakeMainWindow::notifyMainWindowMoved(native::HWND window, int x, int y, bool sized) {
    if (!isOnMonitor()) {
        return;
    }
    const auto windows = m_toolWindows;
    for (const auto& [handle, native] : windows) {
        if (m_toolWindows.count(handle) != 0) {
            native->onMainWindowMoved(window, x, y, sized);
        }
    }
}

bool WinFakeMainWindow::notifyMainWindowMoving(native::HWND window, const native::RECT& proposed) {
    bool all = true;
    const auto windows = m_toolWindows;
    for (const auto& [handle, native] : windows) {
        if (m_toolWindows.count(handle) != 0 && !native->onMainWindowMoving(window, proposed)) {
            all = false;
        }
    }
    return all;
}

void WinFakeMainWindow::setFrame(const Rectangle& pixelFrame) {
    if (!native::IsWindow(m_mainWindow)) {
        return;
    }
    Rectangle frame = pixelFrame;
    flipScreenRect(frame);
    const native::RECT wanted = rectToRECT(frame);
    native::RECT now;
    native::GetWindowRect(m_mainWindow, &now);
    if (wanted.left != now.left || wanted.top != now.top || wanted.right != now.right || wanted.bottom != now.bottom) {
        native::SetWindowPos(m_mainWindow, native::HWND_TOP, wanted.left, wanted.top, wanted.right - wanted.left,
                             wanted.bottom - wanted.top, native::SWP_SHOWWINDOW);
    }
}

void WinFakeMainWindow::flipScreenY(omLinear::Point2d& point) {
    if (native::IsWindow(m_mainWindow)) {
        point.y = omUI::flipScreenY(point.y);
    }
}

bool WinFakeMainWindow::monitorFrame(Rectangle& frame) {
    if (!monitorWorkArea(m_mainWindow, frame)) {
        return false;
    }
    flipScreenRect(frame);
    return true;
}

bool WinFakeMainWindow::monitorSize(int& width, int& height) {
    return monitorWorkAreaSize(m_mainWindow, width, height);
}

void WinFakeMainWindow::monitorFrames(std::vector<Rectangle>& frames) {
    std::vector<Rectangle> areas;
    allMonitorWorkAreas(areas);
    for (Rectangle& area : areas) {
        flipScreenRect(area);
        frames.push_back(area);
    }
}

float WinFakeMainWindow::deviceScaleFactor() {
    return windowDpiScale(m_mainWindow);
}

void WinFakeMainWindow::beginModal(native::HWND window) {
    m_modalStack.push_back(window);
    // The main window first: its WM_ENABLE disables every tool window, the modal one included, which
    // is enabled last.
    native::EnableWindow(m_mainWindow, false);
    enableToolWindows(false);
    native::EnableWindow(window, true);
}

void WinFakeMainWindow::endModal(native::HWND) {
    if (!m_modalStack.empty()) {
        m_modalStack.pop_back();
    }
    if (!m_modalStack.empty()) {
        native::EnableWindow(m_modalStack.back(), true);
        return;
    }
    enableToolWindows(true);
    native::EnableWindow(m_mainWindow, true);
}

void WinFakeMainWindow::registerToolWindow(native::HWND window, WinWindow* native) {
    m_toolWindows[reinterpret_cast<std::uintptr_t>(window)] = native;
}

void WinFakeMainWindow::unregisterToolWindow(native::HWND window) {
    m_toolWindows.erase(reinterpret_cast<std::uintptr_t>(window));
}

void WinFakeMainWindow::enableToolWindows(bool enable) {
    const auto windows = m_toolWindows;
    for (const auto& entry : windows) {
        native::EnableWindow(reinterpret_cast<native::HWND>(entry.first), enable);
    }
}

}  // namespace omUI
