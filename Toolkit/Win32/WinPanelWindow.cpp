#include "Toolkit/Win32/WinPanelWindow.h"

#include "Toolkit/Geometry/Rounding.h"
#include "Toolkit/Win32/Popup.h"
#include "Toolkit/Win32/ScreenGeometry.h"
#include "Toolkit/Win32/WinDibDrawImpl.h"
#include "Toolkit/Win32/WinFakeMainWindow.h"
#include "Toolkit/Windows/PanelWindow.h"
#include "native/Constants.h"
#include "native/Layered.h"
#include "native/Messages.h"
#include "native/Windows.h"

namespace omUI {

namespace {

bool isWindow(native::HWND window) {
    return window != nullptr && native::IsWindow(window);
}

native::RECT topDownRect(const Rectangle& pixelFrame) {
    Rectangle frame = pixelFrame;
    flipScreenRect(frame);
    return rectToRECT(frame);
}

}  // namespace

WinPanelWindow::WinPanelWindow(PanelWindow* window) : WinWindow(window, true) {}

void WinPanelWindow::create() {
    using namespace native;
    if (isWindow(handle())) {
        return;
    }
    WinFakeMainWindow* main = WinFakeMainWindow::instance();
    const HWND owner = main != nullptr ? main->nativeHandle() : nullptr;
    const RECT rect = topDownRect(toolkitWindow()->pixelFrame());
    // Made hidden and shown once placed (`placed`): mapped at once, it would show where it was made and
    // move to its docked place only when the window system applies the move.
    DWORD style = WS_POPUP | WS_MAXIMIZEBOX;
    if (main != nullptr && main->isModalActive()) {
        style |= WS_DISABLED;
    }
    if (toolkitWindow()->isResizable()) {
        style |= WS_THICKFRAME;
    }
    const DWORD exStyle = isPopupWindow(toolkitWindow()) ? WS_EX_LAYERED : WS_EX_TOOLWINDOW;
    const HWND made = createNativeWindow(exStyle, u"PanelWindow", style, rect, owner);
    if (made == nullptr) {
        return;
    }
    toolkitWindow()->setScaleFactor(windowDpiScale(made));
    const auto now = static_cast<DWORD>(GetWindowLongPtrW(made, GWL_STYLE));
    const DWORD wanted = (now & ~WS_CAPTION) | WS_MINIMIZEBOX;
    if (wanted != now) {
        SetWindowLongPtrW(made, GWL_STYLE, static_cast<LONG_PTR>(wanted));
    }
    if (main != nullptr) {
        main->registerToolWindow(made, this);
    }
    m_showWhenPlaced = true;
    RedrawWindow(made, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void WinPanelWindow::placed() {
    if (!m_showWhenPlaced) {
        return;
    }
    m_showWhenPlaced = false;
    if (isWindow(handle())) {
        native::ShowWindow(handle(), native::SW_SHOW);
    }
}

void WinPanelWindow::show() {
    m_showWhenPlaced = false;
    setShown(true);
    if (isWindow(handle())) {
        native::BringWindowToTop(handle());
    }
}

int WinPanelWindow::runModal() {
    WinFakeMainWindow* main = WinFakeMainWindow::instance();
    const native::HWND self = handle();
    if (main != nullptr) {
        main->beginModal(self);
    }
    const int result = runModalLoop();
    if (main != nullptr) {
        main->endModal(self);
    }
    return result;
}

void WinPanelWindow::endModal(int result) {
    endModalLoop(result);
}

void WinPanelWindow::cancelModal() {
    endModalLoop(0);
}

void WinPanelWindow::hide() {
    m_showWhenPlaced = false;
    setShown(false);
}

void WinPanelWindow::destroy() {}

void WinPanelWindow::setMinimizedState(bool, bool) {}

void WinPanelWindow::setFrame(const Rectangle& pixelFrame) {
    using namespace native;
    const HWND self = handle();
    if (!isWindow(self)) {
        return;
    }
    const RECT wanted = topDownRect(pixelFrame);
    RECT now;
    GetWindowRect(self, &now);
    const bool moved = wanted.left != now.left || wanted.top != now.top;
    const bool resized =
        wanted.right - wanted.left != now.right - now.left || wanted.bottom - wanted.top != now.bottom - now.top;
    if (!moved && !resized) {
        return;
    }
    if (resized) {
        WinWindow::invalidate(true, Rectangle());
    }
    const int width = wanted.right - wanted.left;
    const int height = wanted.bottom - wanted.top;
    if (isPopupWindow(toolkitWindow())) {
        MoveWindow(self, wanted.left, wanted.top, width, height, resized);
    } else {
        // While the made window is still being placed, the show waits for `placed`.
        SetWindowPos(self, HWND_TOP, wanted.left, wanted.top, width, height, m_showWhenPlaced ? 0 : SWP_SHOWWINDOW);
        UpdateWindow(self);
    }
}

Window* WinPanelWindow::refresh(Window* window) {
    const native::HWND self = handle();
    if (isWindow(self)) {
        prepareBackBuffer();
        WinWindow::invalidate(true, Rectangle());
        updateNow();
        native::RedrawWindow(self, nullptr, nullptr, native::RDW_INVALIDATE | native::RDW_ERASE | native::RDW_UPDATENOW);
    }
    return window;
}

void WinPanelWindow::updateToolTips() {
    rebuildToolTips();
}

void WinPanelWindow::invalidate(bool erase, const Rectangle& rectangle) {
    if (isWindow(handle())) {
        WinWindow::invalidate(erase, rectangle);
    }
}

void WinPanelWindow::flipScreenY(omLinear::Point2d& point) {
    if (isWindow(handle())) {
        point.y = omUI::flipScreenY(point.y);
    }
}

bool WinPanelWindow::monitorFrame(Rectangle& frame) {
    if (!monitorWorkArea(handle(), frame)) {
        return false;
    }
    flipScreenRect(frame);
    return true;
}

bool WinPanelWindow::monitorSize(int& width, int& height) {
    return monitorWorkAreaSize(handle(), width, height);
}

void WinPanelWindow::monitorFrames(std::vector<Rectangle>& frames) {
    std::vector<Rectangle> areas;
    allMonitorWorkAreas(areas);
    for (Rectangle& area : areas) {
        flipScreenRect(area);
        frames.push_back(area);
    }
}

void WinPanelWindow::updateNow() {
    if (isWindow(handle())) {
        native::UpdateWindow(handle());
    }
}

void WinPanelWindow::setMaximumSize(int width, int height) {
    setMaximumTrackingSize(width, height);
}

void WinPanelWindow::setMinimumSize(int width, int height) {
    setMinimumTrackingSize(width, height);
}

void WinPanelWindow::setResizable(bool resizable) {
    using namespace native;
    const HWND self = handle();
    if (!isWindow(self)) {
        return;
    }
    auto style = static_cast<DWORD>(GetWindowLongPtrW(self, GWL_STYLE));
    if (resizable) {
        RECT rect;
        GetWindowRect(self, &rect);
        PostMessage(self, WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(static_cast<int>(rect.right - rect.left), static_cast<int>(rect.bottom - rect.top)));
        WinWindow::invalidate(true, Rectangle());
        style |= WS_THICKFRAME;
    } else {
        style &= ~WS_THICKFRAME;
    }
    SetWindowLongPtrW(self, GWL_STYLE, static_cast<LONG_PTR>(style));
    SetWindowPos(self, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
}

Image* WinPanelWindow::backBufferImage() {
    return backBuffer()->image();
}

float WinPanelWindow::deviceScaleFactor() {
    return windowDpiScale(handle());
}

native::HWND WinPanelWindow::nativeControlsParent() {
    return nativeControlsContainer();
}

native::LRESULT WinPanelWindow::onDpiChanged(native::WPARAM wParam, native::LPARAM lParam) {
    toolkitWindow()->setScaleFactor(static_cast<float>(native::LOWORD(wParam)) / 96.0f);
    return WinWindow::onDpiChanged(wParam, lParam);
}

}  // namespace omUI
