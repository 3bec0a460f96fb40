/*
 * Carries a toolkit window on a native one: it registers the window class, ties each handle to its
 * object and turns native messages into toolkit calls. A message enters the static procedure,
 * finds its object in the handle map and goes through the message switch to a specific handler, or
 * falls to the default procedure. Painting has two stages: invalidation collects dirty rectangles,
 * and the next paint message renders them into the back buffer and presents it. Toolkit y
 * coordinates grow upwards and native ones downwards, so frames and points are flipped on the way.
 * All maps and globals here belong to the main thread.
 */
#include "Toolkit/Win32/WinWindow.h"

#include <cmath>
#include <unordered_map>

#include "Toolkit/Core/Identifiers.h"
#include "Toolkit/Geometry/Rounding.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Layout/WindowLayoutItemRep.h"
#include "Toolkit/Visit/WindowCustomVisitContext.h"
#include "Toolkit/Visit/WindowUpdateContext.h"
#include "Toolkit/Win32/Popup.h"
#include "Toolkit/Win32/ScreenGeometry.h"
#include "Toolkit/Win32/WinDibDrawImpl.h"
#include "Toolkit/Win32/WinFakeMainWindow.h"
#include "Toolkit/Windows/RootWindowLayout.h"
#include "Toolkit/Windows/Window.h"
#include "Toolkit/Windows/WindowStyle.h"
#include "native/Constants.h"
#include "native/Dialogs.h"
#include "native/GdiPaths.h"
#include "native/Input.h"
#include "native/Layered.h"
#include "native/Messages.h"
#include "native/Monitors.h"
#include "native/Windows.h"

namespace omUI {

namespace {

constexpr char16_t kWinWindowClassName[] = u"omUI.WinWindow";
constexpr native::COLORREF kOutlineColor = native::RGB(168, 168, 168);

// Main thread only, as every native window of the toolkit.
std::unordered_map<native::HWND, WinWindow*>& windowMap() {
    // The map is allocated once and not freed, so a window procedure or destructor that runs
    // during program exit still finds it intact.
    static auto* map = new std::unordered_map<native::HWND, WinWindow*>;
    return *map;
}

// The object whose native window is being created. Windows sends the first messages before
// CreateWindowExW returns a handle, so windowProc uses this pointer to bind the new handle to its
// object.
WinWindow* g_winWindowCreating = nullptr;

constexpr char16_t kContainerClassName[] = u"omUI.NativeControls";

// The container's owner by the container's handle.
std::unordered_map<native::HWND, WinWindow*>& containerOwners() {
    static auto* map = new std::unordered_map<native::HWND, WinWindow*>;
    return *map;
}

native::LRESULT containerProc(native::HWND window, native::UINT message, native::WPARAM wParam,
                              native::LPARAM lParam) {
    using namespace native;
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // nothing of its own: the pane shows through
        case WM_SYSKEYDOWN:
            return 1;
        case WM_COMMAND:
        case WM_CTLCOLOREDIT: {
            // Notifications go back to the control that sent them.
            const auto control = reinterpret_cast<HWND>(lParam);
            // A menu or accelerator command has no control in lParam and falls through to the
            // default procedure. The answer of a control is returned as it is, which for
            // WM_CTLCOLOREDIT is the brush.
            if (control != nullptr && IsChild(window, control)) {
                return SendMessage(control, message + OCM_BASE, wParam, lParam);
            }
            break;
        }
        case WM_NCDESTROY: {
            // The entry is erased before the owner is told, so neither side keeps the handle of a
            // container that is gone.
            auto entry = containerOwners().find(window);
            if (entry != containerOwners().end()) {
                WinWindow* owner = entry->second;
                containerOwners().erase(entry);
                owner->forgetContainer(window);
            }
            break;
        }
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

const char16_t* containerClassName() {
    // Registration runs once per process, on the first call. A failure is not reported here; it
    // shows as a null handle when a window of the class is created.
    static const bool registered = [] {
        native::WNDCLASSEXW windowClass;
        windowClass.lpfnWndProc = containerProc;
        windowClass.lpszClassName = kContainerClassName;
        return native::RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
    return kContainerClassName;
}

// Gives null as soon as the window, its root layout or the layout's rep is missing, or the rep has
// no colour. Null matters to the callers: paint() then presents with per-pixel transparency, and
// drawFrameShape() draws nothing.
Color* backgroundColorOf(const Window* window) {
    RootWindowLayout* root = window != nullptr ? window->rootLayout() : nullptr;
    WindowLayoutItemRep* rep = root != nullptr ? root->rep() : nullptr;
    return rep != nullptr ? rep->currentColor() : nullptr;
}

// The tooltip walk: every visible item with a label becomes a tool over its rectangle.
class LayoutItemTipVisitContext : public IWindowCustomVisitContext {
public:
    LayoutItemTipVisitContext(Window* window, WinWindow& native)
        : IWindowCustomVisitContext(omString::CString(kIdentifierPrefix) + ".tooltip", window), m_native(native) {}

    void visit(WindowLayoutItem* item) override {
        if (item == nullptr || item->label().isEmpty() || !item->isVisible()) {
            return;
        }
        const native::HWND window = m_native.handle();
        // The tooltip window is made at the first item that needs it, so a layout without visible
        // labels leaves toolTip() null. TTS_NOPREFIX keeps ampersands in labels, and TTS_ALWAYSTIP
        // shows tips while the window is inactive.
        if (m_toolTip == nullptr) {
            m_toolTip = native::CreateWindowExW(0, u"tooltips_class32", nullptr,
                                                native::WS_POPUP | native::TTS_NOPREFIX | native::TTS_ALWAYSTIP,
                                                native::CW_USEDEFAULT, native::CW_USEDEFAULT, native::CW_USEDEFAULT,
                                                native::CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
            if (m_toolTip == nullptr) {
                return;
            }
            // Setting a maximum width also lets long labels wrap. The width is fixed in pixels
            // when the tooltip is made, 300 at a scale of 1.5, which is one reason why a DPI
            // change has to rebuild it.
            native::SendMessage(m_toolTip, native::TTM_SETMAXTIPWIDTH, 0,
                                roundToInt(200 * windowDpiScale(window)));
        }
        Rectangle rectangle;
        omLinear::Point2d offset;
        if (item->hasSize()) {
            const Rectangle frame = item->pixelFrame();
            // The item's own frame origin is used only when no offset from the root can be found.
            // An item without a size is still added, with a default rectangle.
            if (!pathOffsetFromRoot(offset)) {
                offset = frame.origin();
            }
            rectangle.set(offset.x, offset.y, frame.width(), frame.height());
        }
        native::TOOLINFOW tool;
        // With TTF_SUBCLASS the tooltip watches the mouse messages of the window by itself, so no
        // message has to be relayed. The counter gives each tool its own id under the shared
        // window handle.
        tool.uFlags = native::TTF_SUBCLASS;
        tool.hwnd = window;
        tool.uId = m_counter++;
        tool.rect = toolkitRectToClientRect(window, rectangle);
        tool.lpszText = item->label().c_str();
        native::SendMessage(m_toolTip, native::TTM_ADDTOOLW, 0, reinterpret_cast<native::LPARAM>(&tool));
    }

    native::HWND toolTip() const { return m_toolTip; }

private:
    WinWindow& m_native;
    native::HWND m_toolTip = nullptr;
    native::UINT_PTR m_counter = 0;
};

// Builds the modifier bits: 1 for Shift, 2 for Control, 4 for Alt, so Shift with Alt gives 5. The
// key flags of a mouse message do not include Alt, so it is read from the keyboard state, where a
// negative value means pressed.
int modifiersNow(native::WPARAM keys) {
    int modifiers = 0;
    modifiers |= (keys & native::MK_SHIFT) != 0 ? 1 : 0;
    modifiers |= (keys & native::MK_CONTROL) != 0 ? 2 : 0;
    if (native::GetKeyState(native::VK_MENU) < 0 || native::GetKeyState(native::VK_RMENU) < 0 ||
        native::GetKeyState(native::VK_LMENU) < 0) {
        modifiers |= 4;
    }
    return modifiers;
}

// Builds the mask of buttons held down: left 1, middle 2, right 4, and 8 and 16 for the two extra
// buttons. Left and right together give 5.
int buttonsOf(native::WPARAM keys) {
    int buttons = 0;
    buttons |= (keys & native::MK_LBUTTON) != 0 ? 1 : 0;
    buttons |= (keys & native::MK_MBUTTON) != 0 ? 2 : 0;
    buttons |= (keys & native::MK_RBUTTON) != 0 ? 4 : 0;
    buttons |= (keys & native::MK_XBUTTON1) != 0 ? 8 : 0;
    buttons |= (keys & native::MK_XBUTTON2) != 0 ? 16 : 0;
    return buttons;
}

}  // namespace

// The scale relative to 96 DPI: 144 DPI gives 1.5. An invalid handle reports a DPI of 0 and is
// treated as unscaled, so callers may multiply or divide by the result.
float windowDpiScale(native::HWND window) {
    const native::UINT dpi = native::GetDpiForWindow(window);
    return dpi == 0 ? 1.0f : static_cast<float>(dpi) / 96.0f;
}

const char16_t* WinWindow::windowClassName() {
    static const bool registered = [] {
        native::WNDCLASSEXW windowClass;
        // The two redraw styles invalidate the whole client area when the size changes. Without
        // CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, which onMouse handles.
        windowClass.style = native::CS_HREDRAW | native::CS_VREDRAW | native::CS_DBLCLKS;
        windowClass.lpfnWndProc = windowProc;
        windowClass.hCursor = nullptr;  // the toolkit's cursor is never replaced by a class cursor
        windowClass.lpszClassName = kWinWindowClassName;
        return native::RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
    return kWinWindowClassName;
}

WinWindow* WinWindow::fromHandle(native::HWND window) {
    auto entry = windowMap().find(window);
    return entry == windowMap().end() ? nullptr : entry->second;
}

WinWindow::WinWindow(Window* window, bool autoDelete)
    : m_window(window), m_backBuffer(new WinDibDrawImpl), m_autoDelete(autoDelete) {
    if (window != nullptr) {
        omRTB::connect(window->destroyedCallbacks, &m_watch, &WindowWatch::onDestroyed);
    }
}

// When the object goes before its native window, erasing the entry sends later messages to
// DefWindowProcW instead of a dead object. After the final message m_hwnd is already null and the
// map is left alone.
WinWindow::~WinWindow() {
    delete m_backBuffer;
    if (m_hwnd != nullptr) {
        windowMap().erase(m_hwnd);
    }
}

// The rectangle is in native screen pixels, as edges and not as a size. By the time this returns,
// windowProc has already bound m_hwnd and WM_CREATE has been handled; the result is null when
// creation fails.
native::HWND WinWindow::createNativeWindow(native::DWORD exStyle, const char16_t* name, native::DWORD style,
                                           const native::RECT& rect, native::HWND owner) {
    g_winWindowCreating = this;
    const native::HWND made =
        native::CreateWindowExW(exStyle, windowClassName(), name, style, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top, owner, nullptr, nullptr, this);
    g_winWindowCreating = nullptr;
    return made;
}

native::LRESULT WinWindow::windowProc(native::HWND window, native::UINT message, native::WPARAM wParam,
                                      native::LPARAM lParam) {
    WinWindow* self = fromHandle(window);
    // The first message of a new window finds no map entry and binds the handle here, so m_hwnd is
    // valid for everything handled during creation, WM_GETMINMAXINFO and WM_CREATE included.
    if (self == nullptr && g_winWindowCreating != nullptr) {
        self = g_winWindowCreating;
        self->m_hwnd = window;
        windowMap()[window] = self;
    }
    if (self == nullptr) {
        return native::DefWindowProcW(window, message, wParam, lParam);
    }
    bool handled = false;
    native::LRESULT result = 0;
    // Without a toolkit window there is nothing to forward to, and each message takes the default
    // procedure. After handleMessage returns, the object is touched again only for an unhandled
    // message or the final one.
    if (self->m_window != nullptr) {
        handled = true;
        result = self->handleMessage(message, wParam, lParam, handled);
    }
    native::LRESULT answer = result;
    if (!handled) {
        answer = self->defaultProcedure(message, wParam, lParam);
    }
    // WM_NCDESTROY is the last message of a window. The map entry and m_hwnd are cleared first,
    // because onFinalMessage may delete the object; nothing may use self after that call, and the
    // answer is already in a local.
    if (message == native::WM_NCDESTROY) {
        windowMap().erase(window);
        self->m_hwnd = nullptr;
        self->onFinalMessage(window);
    }
    return answer;
}

native::LRESULT WinWindow::defaultProcedure(native::UINT message, native::WPARAM wParam, native::LPARAM lParam) {
    // Notifications of child controls go back to the control that caused them.
    if (message == native::WM_COMMAND || message == native::WM_CTLCOLOREDIT) {
        const auto control = reinterpret_cast<native::HWND>(lParam);
        if (control != nullptr && native::IsWindow(control)) {
            return native::SendMessage(control, message + native::OCM_BASE, wParam, lParam);
        }
    }
    return native::DefWindowProcW(m_hwnd, message, wParam, lParam);
}

void WinWindow::onFinalMessage(native::HWND window) {
    if (WinFakeMainWindow* main = WinFakeMainWindow::instance()) {
        main->unregisterToolWindow(window);
    }
    // Must stay the last statement: with m_autoDelete set, the object no longer exists after it.
    if (m_autoDelete) {
        delete this;
    }
}

native::LRESULT WinWindow::handleMessage(native::UINT message, native::WPARAM wParam, native::LPARAM lParam,
                                         bool& handled) {
    using namespace native;
    handled = true;
    switch (message) {
        case WM_CREATE:
            prepareBackBuffer();
            // Only -1 would make the creation fail, so 1 lets it go on.
            return 1;
        case WM_DESTROY:
            // Destroying the container sends it WM_NCDESTROY, and containerProc then clears
            // m_container through forgetContainer. The tooltip has no such way back, and no owner
            // that would destroy it, so it is destroyed and cleared by hand below.
            if (m_container != nullptr) {
                DestroyWindow(m_container);
            }
            if (m_toolTip != nullptr) {
                DestroyWindow(m_toolTip);
                m_toolTip = nullptr;
            }
            return 1;
        case WM_SIZE:
            return onSize();
        case WM_EXITSIZEMOVE: {
            RECT rect;
            GetWindowRect(m_hwnd, &rect);
            Rectangle frame = rectFromRECT(rect);
            flipScreenRect(frame);
            m_window->onMoveSizeEnded(frame);
            handled = false;
            return 0;
        }
        case WM_ACTIVATE: {
            // Only the low word holds the activation state; the high word tells whether the window
            // is minimized and would spoil the comparison.
            const unsigned state = LOWORD(wParam);
            if (state == WA_ACTIVE || state == 2 /* WA_CLICKACTIVE */) {
                m_window->onActivate(true);
            } else if (state == WA_INACTIVE) {
                m_window->onActivate(false);
            }
            return 1;
        }
        case WM_PAINT:
            return onPaint(wParam);
        case WM_PRINTCLIENT:
            // The caller's device context arrives in wParam. The flag makes onPaint draw into that
            // context instead of calling BeginPaint, and the message is sent, not posted, so the
            // flag covers exactly this one paint.
            m_printing = true;
            SendMessage(m_hwnd, WM_PAINT, wParam, lParam);
            m_printing = false;
            return 1;
        case WM_ERASEBKGND:
            // Claims the background as erased, so the default procedure paints nothing under the
            // back buffer, which would flicker.
            return 1;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            // The stored limits are unscaled and are multiplied here: a minimum width of 300 at a
            // scale of 1.5 becomes 450 pixels. This also runs during creation, before WM_CREATE.
            const float scale = windowDpiScale(m_hwnd);
            if (info != nullptr) {
                info->ptMinTrackSize = POINT{roundToInt(m_minWidth * scale), roundToInt(m_minHeight * scale)};
                info->ptMaxTrackSize = POINT{roundToInt(m_maxWidth * scale), roundToInt(m_maxHeight * scale)};
            }
            handled = false;
            return 0;
        }
        case WM_NCHITTEST: {
            const LRESULT hit = DefWindowProcW(m_hwnd, message, wParam, lParam);
            // The right edge never starts a resize.
            return hit == static_cast<LRESULT>(HTRIGHT) ? static_cast<LRESULT>(HTBORDER) : hit;
        }
        // Swallowed so that the default procedure does not act on them; it would, for one, turn
        // Alt+F4 into a request to close the window.
        case WM_SYSKEYDOWN:
        case WM_HSCROLL:
        case WM_VSCROLL:
            return 1;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEWHEEL:
        case WM_MOUSELEAVE:
            onMouse(message, wParam, lParam);
            return 1;
        case WM_DPICHANGED:
            return onDpiChanged(wParam, lParam);
        default:
            handled = false;
            return 0;
    }
}

native::LRESULT WinWindow::onDpiChanged(native::WPARAM, native::LPARAM lParam) {
    // The flags and the suggested frame are stored before the default procedure runs, so a WM_SIZE
    // sent during that call already sees them. onSize uses each of them once and resets it.
    m_rebuildToolTips = true;
    m_useSuggestedFrame = true;
    if (const auto* suggested = reinterpret_cast<const native::RECT*>(lParam)) {
        m_suggestedFrame = *suggested;
    }
    return native::DefWindowProcW(m_hwnd, native::WM_DPICHANGED, 0, lParam);
}

native::LRESULT WinWindow::onSize() {
    native::RECT rect;
    native::GetWindowRect(m_hwnd, &rect);
    // After a DPI change the frame suggested by the system is reported instead of the measured
    // one, for a single size message.
    if (m_useSuggestedFrame) {
        rect = m_suggestedFrame;
        m_useSuggestedFrame = false;
    }
    // The container is kept as large as the client area. SWP_NOMOVE leaves its position alone, so
    // the zeros passed for it have no effect.
    if (m_container != nullptr) {
        native::RECT client;
        native::GetClientRect(m_hwnd, &client);
        native::SetWindowPos(m_container, nullptr, 0, 0, client.right, client.bottom,
                             native::SWP_NOMOVE | native::SWP_NOZORDER);
    }
    Rectangle frame = rectFromRECT(rect);
    flipScreenRect(frame);
    if (m_rebuildToolTips) {
        rebuildToolTips();
        m_rebuildToolTips = false;
    }
    m_window->onFrameChanged(frame);
    return 1;
}

MouseEvent WinWindow::mouseEvent(native::UINT message, native::WPARAM wParam, native::LPARAM lParam) const {
    using namespace native;
    const bool wheel = message == WM_MOUSEWHEEL;
    // In a wheel message the low word holds the key flags and the high word the rotation, so only
    // the low word may be tested for keys.
    const WPARAM keys = wheel ? LOWORD(wParam) : wParam;
    const int buttons = buttonsOf(keys);
    const int modifiers = modifiersNow(keys);
    const bool button = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK;
    POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // Wheel messages carry screen coordinates, the other mouse messages client coordinates, so
    // only the latter are converted.
    if (!wheel) {
        ClientToScreen(m_hwnd, &screen);
    }
    RECT outer;
    GetWindowRect(m_hwnd, &outer);
    const omLinear::Point2d windowPoint(screen.x - outer.left, screen.y - outer.top);
    const double s = m_window->scaleFactor();
    const double h = m_window->pixelFrame().height();
    // Converts to unscaled toolkit coordinates with y upwards. In a window 400 pixels high at
    // scale 2, the window point (100, 50) becomes (50, (400 - 50) / 2 - 1) = (50, 174). At scale 1
    // the subtraction makes the bottom pixel row 0 and the top row 399.
    const omLinear::Point2d local(windowPoint.x / s, (h - windowPoint.y) / s - 1);
    const omLinear::Point2d screenPoint(screen.x, flipScreenY(screen.y));
    // The changed button and the held buttons are separate values: on WM_LBUTTONUP the first is 1,
    // while the mask no longer includes the left button.
    return MouseEvent(local, windowPoint, screenPoint, button ? 1 : 0, buttons, 0, modifiers);
}

WheelEvent WinWindow::wheelEvent(native::WPARAM wParam, native::LPARAM lParam) const {
    const MouseEvent position = mouseEvent(native::WM_MOUSEWHEEL, wParam, lParam);
    // The signed cast keeps the direction, since HIWORD alone would read -120 as 65416. One usual
    // notch of 120 gives 15, and a notch the other way -15.
    const double delta = static_cast<std::int16_t>(native::HIWORD(wParam)) * 0.125;
    return WheelEvent(delta, true, position.localPosition(), position.windowPosition(), position.screenPosition(),
                      position.buttons(), position.modifiers());
}

void WinWindow::onMouse(native::UINT message, native::WPARAM wParam, native::LPARAM lParam) {
    using namespace native;
    Window* window = m_window;
    switch (message) {
        case WM_MOUSEMOVE: {
            // Windows reports a leave once per request. The first move after entering asks for it
            // and signals the enter; WM_MOUSELEAVE resets m_tracking so that the next entry asks
            // again.
            if (!m_tracking) {
                TRACKMOUSEEVENT track;
                track.dwFlags = TME_LEAVE;
                track.hwndTrack = m_hwnd;
                TrackMouseEvent(&track);
                m_tracking = true;
                window->handleEnter();
            }
            window->deferMouseEvent(mouseEvent(message, wParam, lParam));
            break;
        }
        case WM_LBUTTONDOWN: {
            // With the mouse captured, the release arrives here even when the pointer has left the
            // window by then.
            SetCapture(m_hwnd);
            MouseEvent event = mouseEvent(message, wParam, lParam);
            window->handleMouse(event);
            break;
        }
        case WM_LBUTTONDBLCLK: {
            MouseEvent event = mouseEvent(message, wParam, lParam);
            window->handleMouse(event);
            break;
        }
        case WM_LBUTTONUP: {
            MouseEvent event = mouseEvent(message, wParam, lParam);
            // The handler may close the window and even end this object, so the handle is copied
            // first and no member is read afterwards. Capture is released only if this window
            // still holds it, so a capture taken over during the handler stays.
            const HWND self = m_hwnd;
            window->handleMouse(event);
            if (GetCapture() == self) {
                ReleaseCapture();
            }
            break;
        }
        case WM_MOUSEWHEEL: {
            WheelEvent event = wheelEvent(wParam, lParam);
            window->handleWheel(event);
            break;
        }
        case WM_MOUSELEAVE:
            m_tracking = false;
            window->handleLeave();
            break;
        default:
            break;
    }
}

native::LRESULT WinWindow::onPaint(native::WPARAM wParam) {
    // Dirty areas are rendered first, so the buffer is up to date before any of it is presented.
    renderDirty();
    native::PAINTSTRUCT paintStruct;
    native::HDC dc = nullptr;
    native::RECT rect;
    if (m_printing) {
        dc = reinterpret_cast<native::HDC>(wParam);
        native::GetClientRect(m_hwnd, &rect);
    } else {
        dc = native::BeginPaint(m_hwnd, &paintStruct);
        rect = paintStruct.rcPaint;
    }
    if (dc != nullptr) {
        paint(dc, rect);
    }
    // BeginPaint and EndPaint run as a pair even when paint() draws nothing. BeginPaint validates
    // the update region; without it Windows would keep generating WM_PAINT.
    if (!m_printing) {
        native::EndPaint(m_hwnd, &paintStruct);
    }
    return 1;
}

void WinWindow::paint(native::HDC dc, const native::RECT& rect) {
    if (m_backBuffer->image() == nullptr || m_window == nullptr || !m_window->isVisible()) {
        return;
    }
    // A window without a background colour is presented with per-pixel transparency, except while
    // printing into a caller's context.
    const bool perPixel = backgroundColorOf(m_window) == nullptr && !m_printing;
    if (perPixel) {
        drawOverlay(m_backBuffer->memoryDC(), rect);
    }
    m_backBuffer->present(m_hwnd, dc, rect, perPixel, isPopupWindow(m_window));
}

void WinWindow::drawOverlay(native::HDC, const native::RECT&) {}

void WinWindow::renderDirty() {
    if (!m_dirtyFlag || m_window == nullptr) {
        return;
    }
    // Cleared before rendering, so an invalidate() made during the visit sets it again and is
    // served by the next paint.
    m_dirtyFlag = false;
    m_backBuffer->prepare(m_hwnd);
    Image* image = m_backBuffer->image();
    if (m_backBuffer->memoryDC() != nullptr && image != nullptr) {
        const om::RefPtr<Color> key = transparentKeyColor();
        // An empty list means the whole window, as invalidate() leaves it after a whole-window
        // request. The key colour wipes the old pixels before the background shape and the items
        // are drawn over them.
        if (m_dirty.empty()) {
            image->fill(*key, true);
        } else {
            for (const Rectangle& dirty : m_dirty) {
                image->fillRect(*key, dirty, true);
            }
        }
        drawBackgroundShape(m_backBuffer->memoryDC(), 0);
    }
    om::RefPtr<WindowUpdateContext> context(new WindowUpdateContext(m_window, image));
    context->setDirtyRectangles(m_dirty);
    // The requests are reset before the visit, so rectangles added while items draw are kept for
    // the next render.
    m_dirty.clear();
    m_wholeDirty = false;
    m_window->visit(*context);
}

void WinWindow::drawBackgroundShape(native::HDC dc, int mode) {
    Image* image = m_backBuffer->image();
    if (image == nullptr) {
        return;
    }
    const WindowStyle* style = m_window->style();
    const native::RECT rect{0, 0, image->pixelWidth(), image->pixelHeight()};
    drawFrameShape(dc, rect, mode, style->topLeftExtent(), style->bottomLeftExtent(), style->topRightExtent(),
                   style->bottomRightExtent());
}

// Traces the outline counterclockwise from the top edge; r1 to r4 are the top-left, bottom-left,
// top-right and bottom-right radii in pixels. With r1 = 8 in a rectangle at (0, 0) the path starts
// at (8, 0) and the arc ends at (0, 8). A radius of 0 leaves a square corner. Mode 0 strokes and
// fills, 1 strokes, 2 fills.
void WinWindow::drawFrameShape(native::HDC dc, const native::RECT& rect, int mode, int r1, int r2, int r3, int r4) {
    using namespace native;
    Color* color = backgroundColorOf(m_window);
    if (color == nullptr || dc == nullptr || mode < 0 || mode > 2) {
        return;
    }
    // These colours take effect only through the stock DC brush and DC pen, so the context must
    // come with those selected. The previous colours are put back at the end.
    const COLORREF previousBrush = SetDCBrushColor(dc, colorToCOLORREF(color));
    const COLORREF previousPen = SetDCPenColor(dc, kOutlineColor);
    BeginPath(dc);
    MoveToEx(dc, rect.left + r1, rect.top, nullptr);
    if (r1 > 0) {
        AngleArc(dc, rect.left + r1, rect.top + r1, static_cast<DWORD>(r1), 90, 90);
    }
    LineTo(dc, rect.left, rect.bottom - r2);
    if (r2 > 0) {
        AngleArc(dc, rect.left + r2, rect.bottom - r2, static_cast<DWORD>(r2), 180, 90);
    }
    LineTo(dc, rect.right - r4, rect.bottom);
    if (r4 > 0) {
        AngleArc(dc, rect.right - r4, rect.bottom - r4, static_cast<DWORD>(r4), 270, 90);
    }
    LineTo(dc, rect.right, rect.top + r3);
    if (r3 > 0) {
        AngleArc(dc, rect.right - r3, rect.top + r3, static_cast<DWORD>(r3), 0, 90);
    }
    LineTo(dc, rect.left + r1, rect.top);
    CloseFigure(dc);
    EndPath(dc);
    SetPolyFillMode(dc, WINDING);
    switch (mode) {
        case 0:
            StrokeAndFillPath(dc);
            break;
        case 1:
            StrokePath(dc);
            break;
        default:
            FillPath(dc);
            break;
    }
    SetDCBrushColor(dc, previousBrush);
    SetDCPenColor(dc, previousPen);
}

void WinWindow::invalidate(bool erase, const Rectangle& rectangle) {
    m_dirtyFlag = true;
    // An empty rectangle, or one less than a unit wide or high, asks for the whole window. It
    // replaces the rectangles listed so far, because an empty list is what renderDirty reads as
    // everything.
    if (rectangle.width() < 1 || rectangle.height() < 1) {
        m_dirty.clear();
        m_wholeDirty = true;
        native::InvalidateRect(m_hwnd, nullptr, erase);
        return;
    }
    native::RECT rect = toolkitRectToClientRect(m_hwnd, rectangle);
    // The native region grows by a pixel on each side, so (10, 10, 50, 30) becomes (9, 9, 51, 31).
    // The list below keeps the rectangle as it was given.
    rect.left -= 1;
    rect.top -= 1;
    rect.right += 1;
    rect.bottom += 1;
    native::InvalidateRect(m_hwnd, &rect, erase);
    // A rectangle after a whole-window request stays inside it: listed, it would narrow the next render
    // to itself and leave the rest of the window as it was.
    if (!m_wholeDirty) {
        m_dirty.push_back(rectangle);
    }
}

void WinWindow::setShown(bool show) {
    using namespace native;
    if (!IsWindow(m_hwnd) || m_window == nullptr) {
        return;
    }
    if (show) {
        m_window->onShow();
    } else {
        m_window->onHide();
    }
    ShowWindow(m_hwnd, show ? SW_SHOW : SW_HIDE);
    if (!show) {
        return;
    }
    WinFakeMainWindow* main = WinFakeMainWindow::instance();
    // While a modal window is active, only the topmost modal one may be enabled; another window
    // shown meanwhile keeps the enabled state it had.
    if (main == nullptr || !main->isModalActive() || main->isTopModal(m_hwnd)) {
        EnableWindow(m_hwnd, true);
    }
    m_window->relayout();
    // RDW_UPDATENOW sends the paint message within this call, so the window is painted before
    // setShown returns.
    RedrawWindow(m_hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

int WinWindow::runModalLoop() {
    using namespace native;
    setShown(true);
    m_modalDone = false;
    // The result when the loop ends without endModalLoop, as it does on WM_QUIT.
    m_modalResult = -1;
    const HWND self = m_hwnd;
    NativeLoopScope scope;
    while (!m_modalDone) {
        MSG message;
        // The null window filter takes messages for all windows of the thread and for none, so
        // toolkit timers keep firing during a modal run. Testing m_modalDone before each message
        // leaves the rest of the queue to the outer loop once the run has ended.
        while (!m_modalDone && PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                m_modalDone = true;
                // The quit message has been taken off the queue here, so it is posted again with
                // its exit code for the outer loop to end as well.
                PostQuitMessage(static_cast<int>(message.wParam));
                break;
            }
            // Dialog keys such as Tab and the arrows are consumed by this call and must not be
            // dispatched a second time.
            if (!IsDialogMessageW(self, &message)) {
                TranslateMessage(&message);
                DispatchMessage(&message);
            }
        }
        if (!m_modalDone) {
            WaitMessage();
        }
    }
    return m_modalResult;
}

void WinWindow::endModalLoop(int result) {
    m_modalDone = true;
    m_modalResult = result;
    // Wakes a loop that waits for a message, when the run is ended from outside a message (a Qt event).
    if (m_hwnd != nullptr) {
        native::PostMessage(m_hwnd, native::WM_NULL, 0, 0);
    }
}

void WinWindow::prepareBackBuffer() {
    if (m_window == nullptr) {
        return;
    }
    m_backBuffer->prepare(m_hwnd);
    const float opacity = m_window->style()->opacity();
    // Maps the opacity from 0..1 to 0..255, rounded to the nearest: 0.5 gives 127.5 + 0.5 = 128,
    // and 1 gives 255.
    m_backBuffer->setOpacity(static_cast<int>(std::floor(opacity * 255.0f + 0.5f)));
    rebuildToolTips();
}

// Creates the container on first use, over the whole client area, and returns the same one until
// it is destroyed. The result is null while there is no native window, or when creation fails.
native::HWND WinWindow::nativeControlsContainer() {
    if (m_container == nullptr && m_hwnd != nullptr) {
        native::RECT client;
        native::GetClientRect(m_hwnd, &client);
        m_container = native::CreateWindowExW(0, containerClassName(), nullptr,
                                              native::WS_CHILD | native::WS_VISIBLE | native::WS_CLIPCHILDREN, 0, 0,
                                              client.right, client.bottom, m_hwnd, nullptr, nullptr, nullptr);
        if (m_container != nullptr) {
            // The entry lets containerProc find this object at WM_NCDESTROY and have it forget the
            // handle.
            containerOwners()[m_container] = this;
            native::shapeToChildren(m_container);
        }
    }
    return m_container;
}

void WinWindow::forgetContainer(native::HWND container) {
    if (m_container == container) {
        m_container = nullptr;
    }
}

// Replaces the whole tooltip window instead of updating its tools. m_toolTip stays null when there
// is no root layout, no native window or no visible label.
void WinWindow::rebuildToolTips() {
    if (m_toolTip != nullptr) {
        native::DestroyWindow(m_toolTip);
        m_toolTip = nullptr;
    }
    RootWindowLayout* root = m_window != nullptr ? m_window->rootLayout() : nullptr;
    if (root == nullptr || m_hwnd == nullptr) {
        return;
    }
    om::RefPtr<LayoutItemTipVisitContext> context(new LayoutItemTipVisitContext(m_window, *this));
    root->accept(*context);
    m_toolTip = context->toolTip();
}

// Only stores the limits, in unscaled units. They are applied when Windows next asks through
// WM_GETMINMAXINFO, and the current size is not changed here.
void WinWindow::setMaximumTrackingSize(int width, int height) {
    m_maxWidth = width;
    m_maxHeight = height;
}

void WinWindow::setMinimumTrackingSize(int width, int height) {
    m_minWidth = width;
    m_minHeight = height;
}

void WinWindow::setTrackingSizes(int minWidth, int minHeight, int maxWidth, int maxHeight) {
    setMinimumTrackingSize(minWidth, minHeight);
    setMaximumTrackingSize(maxWidth, maxHeight);
}

bool WinWindow::onMainWindowMoved(native::HWND, int, int, bool) {
    return false;
}

bool WinWindow::onMainWindowMoving(native::HWND mainWindow, const native::RECT& proposed) {
    if (m_window != nullptr && m_window->style()->followsMainWindow()) {
        native::RECT current;
        native::GetWindowRect(mainWindow, &current);
        Rectangle frame = m_window->pixelFrame();
        // The main window has not moved yet, so proposed minus current is the step to follow. If
        // it goes from (100, 50) to (110, 60), x grows by 10 and y shrinks by 10, because toolkit
        // y runs upwards.
        frame.set(frame.x() + (proposed.left - current.left), frame.y() - (proposed.top - current.top),
                  frame.width(), frame.height());
        m_window->setPixelFrame(frame);
    }
    return true;
}

}  // namespace omUI
