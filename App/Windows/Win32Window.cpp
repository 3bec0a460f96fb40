// The native window base: registry, shared window procedure, accelerators, menus and geometry.
#include "App/Windows/Win32Window.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QString>
#include <QScreen>
#include <QWidget>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "App/Windows/WindowMessages.h"
#include "Canvas/Render/GLEntryPoints.h"
#include "Canvas/Render/OpenGLDriverCheck.h"
#include "Platform/WinResourceManager.h"
#include "XML/UserPreferences.h"
#include "App/Windows/MenuTemplate.h"
#include "native/Input.h"
#include "native/Messages.h"

using namespace native;
namespace msg = TpWindowMessage;

namespace {

// Maps each native handle to the object that answers its messages. The map holds plain pointers
// and owns nothing, so an object has to be taken out before it dies. Being a function-local
// static, it is built on first use and does not depend on the initialisation order of other files.
std::map<HWND, TpWin32Window*>& registry() {
    static std::map<HWND, TpWin32Window*> windows;
    return windows;
}

// Pairs in order of arrival; one window may appear several times. The list owns its tables:
// removeAccelerators destroys each one it takes out.
std::vector<std::pair<HWND, HACCEL>>& accelerators() {
    static std::vector<std::pair<HWND, HACCEL>> list;
    return list;
}

// The result serves only as an identity to compare with a later one, hence the untyped pointer. It
// is null when the handle has no host widget.
const void* screenOf(HWND window) {
    QWidget* host = hostWidget(window);
    return host != nullptr ? static_cast<const void*>(host->screen()) : nullptr;
}

void removeAccelerators(HWND window) {
    auto& list = accelerators();
    for (auto it = list.begin(); it != list.end();) {
        // erase returns the next entry, so the iterator moves on by itself only when nothing was
        // removed.
        if (it->first == window) {
            DestroyAcceleratorTable(it->second);
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

// The four input handlers get this object's address while it is still under construction. A
// virtual call made from one of their constructors would reach the base version, not the derived
// window's.
TpWin32Window::TpWin32Window()
    : m_ink(std::make_unique<TpInkInput>(this)), m_mouse(std::make_unique<TpMouseMgr>(this)),
      m_wintab(std::make_unique<TpWintabInput>(this)), m_pointer(std::make_unique<TpPointerInput>(this)) {}

TpWin32Window::~TpWin32Window() {
    // The handle leaves the registry before the input handlers go. A message arriving after that
    // finds no object and takes the default route instead of using a handler that is already
    // freed. The native window itself is not destroyed here.
    if (m_handle != nullptr) {
        unregisterHandle(m_handle);
    }
    m_ink.reset();
    m_mouse.reset();
    m_wintab.reset();
    m_pointer.reset();
}

// ---- defaults ------------------------------------------------------------------------------------
void TpWin32Window::onDoubleClick(const TpPenEvent&) {}
void TpWin32Window::onHover() {}
int TpWin32Window::onSetCursor() { return 0; }
void TpWin32Window::onAttached() {}
void TpWin32Window::onScrollBar(const TpScrollBarMessage&) {}
void TpWin32Window::onMinimized() {}
void TpWin32Window::onMouseWheel(LPARAM, WPARAM) {}
void TpWin32Window::onRightButtonDown(LPARAM, WPARAM) {}
void TpWin32Window::onDisplayChange() {}
void TpWin32Window::onDpiChanged() {}
// Closing destroys the window by default. An override that does not call this keeps the window
// open, since dispatch ignores the result and never passes WM_CLOSE on.
int TpWin32Window::onClose() { return DestroyWindow(m_handle) ? 1 : 0; }
void TpWin32Window::onCommand(int, int) {}
void TpWin32Window::onCreated() {}
void TpWin32Window::onDestroy() { DefWindowProcW(m_handle, WM_DESTROY, 0, 0); }
void TpWin32Window::onDropFiles(HDROP) {}
// A null handle means the window's own bar; a scroll bar control sends its handle, and such
// messages are left to overrides. The position argument is unnamed and unused because
// handleScrollRequest reads the position from the bar itself.
void TpWin32Window::onHScroll(int request, int, HWND scrollBar) {
    if (scrollBar == nullptr) {
        handleScrollRequest(SB_HORZ, request);
    }
}
void TpWin32Window::onInitMenu(HMENU) {}
bool TpWin32Window::wantsPaint() { return true; }
void TpWin32Window::onPaint() { DefWindowProcW(m_handle, WM_PAINT, 0, 0); }
void TpWin32Window::onParentResized(int, int) {}
void TpWin32Window::onSize(int, int) {}
void TpWin32Window::onVScroll(int request, int, HWND scrollBar) {
    if (scrollBar == nullptr) {
        handleScrollRequest(SB_VERT, request);
    }
}
void TpWin32Window::onActivate(HWND) {}
void TpWin32Window::onAppActivate() {}
void TpWin32Window::onAppDeactivate() {}
void TpWin32Window::onDeactivate(HWND) {}
void TpWin32Window::onTimer(UINT_PTR) {}
void TpWin32Window::onEnable(bool) {}
void TpWin32Window::onMessage8013() {}
LRESULT TpWin32Window::onAppMessage(UINT, WPARAM, LPARAM) { return 0; }
int TpWin32Window::hoverTime() { return 0; }
bool TpWin32Window::hasCapture() { return m_handle != nullptr && GetCapture() == m_handle; }
void TpWin32Window::capture() { SetCapture(m_handle); }
void TpWin32Window::releaseCapture() {
    // The check keeps this window from ending a capture that another window holds.
    if (hasCapture()) {
        ReleaseCapture();
    }
}

// ---- OpenGL ----------------------------------------------------------------------------------------
namespace {
// One flag for the whole process, since every window shares the same context. It is only trusted
// together with hasSharedGLContext, so once the shared context is destroyed the setup in
// createGLContext can run again.
bool g_glContextReady = false;
}  // namespace

GLPixelFormat TpWin32Window::glPixelFormat() {
    GLPixelFormat format;
    format.depthBits = 24;
    format.stencilBits = 0;
    format.doubleBuffer = true;
    // The interval is settled once the context is current.
    format.swapInterval = 0;
    return format;
}

// Makes the shared context first and then a surface of the given size. Either failure gives null,
// which createGLContext accepts and answers with false, so the two calls can be chained without a
// check between them.
GLSurface* TpWin32Window::setupPixelFormat(int width, int height) {
    bool made = false;
    try {
        made = createSharedGLContext(glPixelFormat());
    } catch (...) {
        // An exception from context creation is recorded for the driver check and then treated
        // like an ordinary failure, because made is still false.
        TpOpenGLDriverCheck::instance().crashed = 1;
    }
    if (!made) {
        std::fputs("TpWin32PindleWindow -- ChoosePixelFormat failed\n", stdout);
        return nullptr;
    }
    // The context goes with the application, before the platform does; a context left to the exit
    // handlers outlives the platform and crashes the program's end.
    static const bool released = [] {
        qAddPostRoutine(&destroySharedGLContext);
        return true;
    }();
    (void)released;
    GLSurface* surface = createGLSurface(width, height);
    if (surface == nullptr) {
        std::fputs("TpWin32PindleWindow -- SetPixelFormat failed\n", stdout);
    }
    return surface;
}

// Finishes the context's one-time setup using the given surface; windows after the first get true
// straight away.
bool TpWin32Window::createGLContext(GLSurface* surface) {
    if (surface == nullptr) {
        return false;
    }
    // This early return does not make the surface current. A caller about to draw still needs
    // makeGLContextCurrent for its own surface.
    if (g_glContextReady && hasSharedGLContext()) {
        return true;
    }
    if (!native::makeGLContextCurrent(surface)) {
        return false;
    }
    // Entry points can only be looked up while a context is current, so this must stay after
    // makeGLContextCurrent.
    qsgl::loadGLEntryPoints();
    const qsgl::EntryPoints& gl = qsgl::gl();
    if (gl.swapIntervalEXT != nullptr && gl.getSwapIntervalEXT != nullptr) {
        // Only an interval of 0 is raised to 1; any other value already in force is kept.
        if (gl.getSwapIntervalEXT() == 0) {
            gl.swapIntervalEXT(1);
            qDebug().nospace() << "after setting wglGetSwapIntervalEXT=" << gl.getSwapIntervalEXT();
        }
    } else {
        qDebug() << "WGL swap interval api is not supported";
    }
    g_glContextReady = true;
    return true;
}

bool TpWin32Window::makeGLContextCurrent(GLSurface* surface) { return native::makeGLContextCurrent(surface); }

bool TpWin32Window::glContext() { return g_glContextReady && hasSharedGLContext(); }

// Maps one unit to one pixel with y growing upwards. With x = 10 and width = 100 the left edge is
// 10 and the right edge 110, so drawing coordinates match viewport coordinates. The modelview
// matrix is left selected and reset, ready for the caller's transforms.
void TpWin32Window::setOrthoViewport(int x, int y, int width, int height) {
    glViewport(x, y, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(x, x + width, y, y + height, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// ---- creation and registry -----------------------------------------------------------------------
bool TpWin32Window::registerWindowClass(const char16_t* className, HICON icon, HCURSOR cursor, UINT style) {
    WNDCLASSEXW existing;
    // A name that is already registered counts as success, and the icon, cursor and style passed
    // this time are then ignored. The first registration of a name decides them.
    if (GetClassInfoExW(nullptr, className, &existing)) {
        return true;
    }
    WNDCLASSEXW c;
    c.style = style;
    c.lpfnWndProc = &TpWin32Window::windowProcedure;
    c.hIcon = icon;
    c.hCursor = cursor;
    c.lpszClassName = className;
    return RegisterClassExW(&c) != 0;
}

bool TpWin32Window::create(const char16_t* className, HWND parent, HMENU menu, const RECT& frame, DWORD style,
                           DWORD exStyle, const char16_t* title) {
    // The frame's right and bottom are exclusive edges: {10, 20, 110, 70} becomes a window at 10,
    // 20 of size 100 by 50.
    return createAt(className, title, menu, style, exStyle, parent, frame.left, frame.top, frame.right - frame.left,
                    frame.bottom - frame.top);
}

bool TpWin32Window::createAt(const char16_t* className, const char16_t* title, HMENU menu, DWORD style, DWORD exStyle,
                             HWND parent, int x, int y, int width, int height) {
    // An object that already has a handle refuses a second window, which would leave the first
    // one's registry entry pointing here as well.
    if (m_handle != nullptr) {
        return false;
    }
    HWND window = CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menu, nullptr, nullptr);
    if (window == nullptr) {
        return false;
    }
    // The object is registered only after the window exists, so messages handled while
    // CreateWindowExW runs find no object and get default handling. Setup that needs the handle,
    // the client height or the registry belongs in onCreated, which runs last.
    m_handle = window;
    RECT client;
    if (GetClientRect(window, &client)) {
        m_clientHeight = client.bottom - client.top;
    }
    m_screen = screenOf(window);
    registry()[window] = this;
    onCreated();
    return true;
}

// Takes over an existing dialog control instead of making a window. Only direct children of the
// dialog are searched. When no child has the id, the object stays without a handle and onAttached
// is not called.
void TpWin32Window::attachToDialogItem(HWND dialog, int itemId) {
    HWND item = nullptr;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetWindowLongPtrW(child, GWLP_ID) == itemId) {
            item = child;
            break;
        }
    }
    if (item == nullptr) {
        return;
    }
    m_handle = item;
    m_controlId = itemId;
    // The registry entry comes before the procedure is replaced, so the first message through
    // windowProcedure already finds this object.
    registry()[item] = this;
    SetWindowLongPtrW(item, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TpWin32Window::windowProcedure));
    onAttached();
}

// Removes the entry only while it still belongs to this object; another object registered for the
// same handle keeps its place. The handle stays in m_handle and the window's accelerators stay
// listed.
void TpWin32Window::detach() {
    auto it = registry().find(m_handle);
    if (it != registry().end() && it->second == this) {
        registry().erase(it);
    }
}

// Null for windows that no object here answers for, which callers such as the child loop in
// dispatch rely on.
TpWin32Window* TpWin32Window::fromHandle(HWND window) {
    auto it = registry().find(window);
    return it != registry().end() ? it->second : nullptr;
}

void TpWin32Window::unregisterHandle(HWND window) {
    registry().erase(window);
    removeAccelerators(window);
}

// Shared by every class registered here and every attached control. The object is looked up anew
// for each message, so unregistering a handle takes effect from the next message on.
LRESULT TpWin32Window::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TpWin32Window* self = fromHandle(window);
    if (self == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->dispatch(message, wParam, lParam);
}

LRESULT TpWin32Window::dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND h = m_handle;
    switch (message) {
    case WM_DESTROY:
        onDestroy();
        return 0;
    case WM_SIZE: {
        // The new size is stored before any handler runs, so onSize and the children's
        // onParentResized read the same values. An lParam of 0x00C80140 gives width 320 (0x0140)
        // and height 200 (0x00C8).
        m_clientWidth = static_cast<int>(LOWORD(static_cast<WPARAM>(lParam)));
        m_clientHeight = static_cast<int>(HIWORD(static_cast<WPARAM>(lParam)));
        onSize(m_clientWidth, m_clientHeight);
        // Only direct children with a registered object are told. A child that has children of its
        // own passes the change on through its own WM_SIZE if it resizes itself.
        for (HWND child = GetWindow(h, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            if (TpWin32Window* c = fromHandle(child)) {
                c->onParentResized(m_clientWidth, m_clientHeight);
            }
        }
        if (wParam == SIZE_MINIMIZED) {
            onMinimized();
        }
        return 0;
    }
    case WM_ACTIVATE:
        // The low word is the activation state, zero meaning deactivated. The high word carries
        // the minimised state and must not take part in the test.
        if (LOWORD(wParam) != 0) {
            onActivate(reinterpret_cast<HWND>(lParam));
        } else {
            onDeactivate(reinterpret_cast<HWND>(lParam));
        }
        return 0;
    case WM_ENABLE:
        onEnable(wParam != 0);
        return 0;
    case WM_PAINT:
        if (!wantsPaint()) {
            return DefWindowProcW(h, message, wParam, lParam);
        }
        onPaint();
        return 0;
    case WM_CLOSE:
        onClose();
        return 0;
    case WM_QUERYENDSESSION:
        // Any nonzero answer lets the session end.
        return 1;
    case WM_ACTIVATEAPP:
        if (wParam == 0) {
            onAppDeactivate();
        } else if (lParam != 0) {
            // An activation with a zero lParam is dropped: neither handler is called for it.
            onAppActivate();
        }
        return 0;
    case WM_SETCURSOR:
        // A nonzero result from onSetCursor says the cursor has been set and stops the default
        // procedure from replacing it.
        return onSetCursor() != 0 ? 1 : DefWindowProcW(h, message, wParam, lParam);
    case msg::kDisplayChange:
        onDisplayChange();
        return 0;
    case WM_NCDESTROY:
        // WM_NCDESTROY is the last message a window gets. Unregistering here and not in WM_DESTROY
        // lets the messages between the two still reach the object. The accelerator tables are
        // freed at the same time.
        unregisterHandle(h);
        return 0;
    case WM_COMMAND:
        onCommand(static_cast<int>(LOWORD(wParam)), static_cast<int>(HIWORD(wParam)));
        return 0;
    case WM_TIMER:
        onTimer(wParam);
        return 0;
    case WM_HSCROLL:
        onHScroll(static_cast<int>(LOWORD(wParam)), static_cast<int>(HIWORD(wParam)), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_VSCROLL:
        onVScroll(static_cast<int>(LOWORD(wParam)), static_cast<int>(HIWORD(wParam)), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_INITMENU:
        onInitMenu(reinterpret_cast<HMENU>(wParam));
        return 0;
    case WM_MOUSEMOVE:
        m_mouse->move(lParam, wParam);
        return 0;
    case WM_LBUTTONDOWN:
        m_mouse->buttonDown(lParam, wParam);
        // The flag is set after the press is handled and, on release, cleared before it is
        // handled, so code run from either mouse call sees the button as not yet down or already
        // up.
        m_primaryButtonDown = true;
        return 0;
    case WM_LBUTTONUP:
        m_primaryButtonDown = false;
        m_mouse->buttonUp(lParam, wParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        deliverDoubleClick(lParam, wParam);
        return 0;
    case WM_RBUTTONDOWN:
    case msg::kRightButtonDown:
        onRightButtonDown(lParam, wParam);
        return 0;
    case WM_MOUSEWHEEL:
        onMouseWheel(lParam, wParam);
        // The wheel is handled here and then also given to the default procedure, so an override
        // of onMouseWheel cannot keep it from going further.
        return DefWindowProcW(h, message, wParam, lParam);
    case WM_EXITSIZEMOVE: {
        const void* screen = screenOf(h);
        // The screen is compared once a move or resize ends, not during it, so dragging across a
        // monitor border causes at most one reset. A move within the same screen broadcasts
        // nothing.
        if (screen != m_screen) {
            m_screen = screen;
            omPreferenceResetEventHandler::broadcastReset(16, true);
        }
        return 0;
    }
    case WM_DROPFILES:
        onDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    case msg::kPointerUpdate:
    case msg::kPointerEnter:
    case msg::kPointerLeave:
    case msg::kPointerActivate:
    case msg::kPointerCaptureChanged:
        // The touch filter gets the first chance, then the pointer handler, then the default
        // procedure. A message one of them takes is not seen by the next.
        if (m_touchFilter != nullptr && m_touchFilter->handlePointerMessage(message, wParam, lParam)) {
            return 0;
        }
        if (m_pointer->handleMessage(message, wParam, lParam)) {
            return 0;
        }
        return DefWindowProcW(h, message, wParam, lParam);
    case msg::kPointerDown:
        return pointerDown(wParam, lParam);
    case msg::kPointerUp:
        // Cleared before anyone handles the release, so the flag cannot stay set whichever branch
        // takes the message.
        m_primaryButtonDown = false;
        if (m_touchFilter != nullptr && m_touchFilter->handlePointerMessage(message, wParam, lParam)) {
            // Only a release the filter takes lowers the count, matching the increment in
            // pointerDown for presses the filter took.
            --m_touchContacts;
            return 0;
        }
        if (m_pointer->handleMessage(message, wParam, lParam)) {
            return 0;
        }
        return DefWindowProcW(h, message, wParam, lParam);
    case WM_MOUSEHOVER:
        if (m_pointerInside) {
            // A hover clears the inside flag just as a leave does. The next trackMouse therefore
            // calls onEnter again, and a leave arriving before that is not reported.
            m_pointerInside = false;
            onHover();
        }
        return 0;
    case WM_MOUSELEAVE:
        if (m_pointerInside) {
            m_pointerInside = false;
            onLeave();
        }
        return 0;
    case msg::kDpiChanged:
        onDpiChanged();
        return 0;
    case msg::kWintabPacket:
    case msg::kInkCursorDown:
    case msg::kInkPackets:
    case msg::kInkEraserEntered:
    case msg::kInkNothing:
    case msg::kInkEraserLeft:
    case msg::kInkStrokeEnd:
        // The tablet and ink handlers have no packet input on this platform: their messages end here.
        return 0;
    case msg::kMessage8013:
        onMessage8013();
        return 0;
    default:
        // Messages with a case of their own above never get here, even if their numbers lie in
        // this range. For the rest the base onAppMessage answers 0, so the default procedure does
        // not see them.
        if (message >= msg::kFirstAppMessage && message <= msg::kLastAppMessage) {
            return onAppMessage(message, wParam, lParam);
        }
        return DefWindowProcW(h, message, wParam, lParam);
    }
}

// Offers a press to the mouse manager, the touch filter and the pointer handler in that order, and
// stops at the first that takes it. m_primaryButtonDown is set here for the last two only.
LRESULT TpWin32Window::pointerDown(WPARAM wParam, LPARAM lParam) {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(m_handle, &p);
    // The mouse manager works in client coordinates, while the touch filter and the pointer
    // handler get the original screen position in lParam. Packing keeps the low 16 bits of each
    // value: an x of -5 is stored as 0xFFFB and GET_X_LPARAM reads it back as -5.
    const LPARAM packed = MAKELPARAM(p.x, p.y);
    if (m_mouse->pointerDown(packed, wParam)) {
        return 0;
    }
    if (m_touchFilter != nullptr && m_touchFilter->handlePointerMessage(msg::kPointerDown, wParam, lParam)) {
        // Only the first contact moves the mouse position to the touch. With two fingers the count
        // goes 0 to 1 with a move, then 1 to 2 without one, and the two releases bring it back to
        // 0.
        if (m_touchContacts <= 0) {
            m_mouse->move(packed, wParam);
        }
        ++m_touchContacts;
        m_primaryButtonDown = true;
        return 0;
    }
    if (m_pointer->handleMessage(msg::kPointerDown, wParam, lParam)) {
        m_primaryButtonDown = true;
        return 0;
    }
    return DefWindowProcW(m_handle, msg::kPointerDown, wParam, lParam);
}

// ---- accelerators --------------------------------------------------------------------------------
bool TpWin32Window::loadAccelerators(const char16_t* resourceName) {
    HACCEL table = loadAcceleratorResource(resourceName);
    if (table == nullptr) {
        return false;
    }
    // The table is filed under the current handle, so the window has to exist first. Loading again
    // appends another table, while acceleratorsOf goes on returning the first one.
    accelerators().emplace_back(m_handle, table);
    return true;
}

// Replaces whatever the window had and takes ownership of the table. The old tables are destroyed
// before the new one is stored, so the table passed must not be one already listed for this
// window.
void TpWin32Window::setAccelerators(HWND window, HACCEL table) {
    removeAccelerators(window);
    accelerators().emplace_back(window, table);
}

HACCEL TpWin32Window::acceleratorsOf(HWND window) {
    for (const auto& [w, table] : accelerators()) {
        if (w == window) {
            return table;
        }
    }
    return nullptr;
}

const std::vector<std::pair<HWND, HACCEL>>& TpWin32Window::acceleratorList() { return accelerators(); }

// ---- input ---------------------------------------------------------------------------------------
void TpWin32Window::trackMouse() {
    TRACKMOUSEEVENT track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = m_handle;
    const int hover = hoverTime();
    if (hover != 0) {
        track.dwFlags |= TME_HOVER;
        track.dwHoverTime = static_cast<DWORD>(hover);
    }
    TrackMouseEvent(&track);
    if (!m_pointerInside) {
        // Set before onEnter, so a trackMouse call made from inside that handler does not report a
        // second enter.
        m_pointerInside = true;
        onEnter();
    }
}

void TpWin32Window::refreshTabletPressureMapping() {
    if (m_pointer->isActive()) {
        m_pointer->rebuildPressureMapping();
    }
}

void TpWin32Window::drainMessages(UINT message) {
    MSG m;
    // Messages of this one number waiting for this window are removed and thrown away without
    // being dispatched. Passing 0 would match every message, since a 0 to 0 range means no filter.
    while (PeekMessage(&m, m_handle, message, message, PM_REMOVE)) {
    }
}

// ---- geometry and presentation -------------------------------------------------------------------
int TpWin32Window::setFrame(int x, int y, int width, int height) {
    HWND parent = GetParent(m_handle);
    if (parent == nullptr || (GetWindowLongPtrW(m_handle, GWL_STYLE) & WS_CHILD) == 0) {
        return 0;
    }
    RECT client;
    GetClientRect(parent, &client);
    // Flips y to the native top-down axis: with a parent 600 high, y = 10 and height = 50 give a
    // top of 540.
    return SetWindowPos(m_handle, nullptr, x, client.bottom - y - height, width, height, SWP_NOZORDER) ? 1 : 0;
}

int TpWin32Window::getFrame(int& x, int& y, int& width, int& height) {
    // The outputs are zeroed first, so a caller that ignores the result still reads defined
    // values.
    x = y = width = height = 0;
    HWND parent = GetParent(m_handle);
    if (parent == nullptr || (GetWindowLongPtrW(m_handle, GWL_STYLE) & WS_CHILD) == 0) {
        return 0;
    }
    RECT window;
    RECT client;
    GetWindowRect(m_handle, &window);
    GetClientRect(parent, &client);
    POINT topLeft{window.left, window.top};
    ScreenToClient(parent, &topLeft);
    width = window.right - window.left;
    height = window.bottom - window.top;
    x = topLeft.x;
    // The inverse of setFrame: a top of 540 and a height of 50 in a parent 600 high give y = 10.
    // The height doubles as the result, so a child of height 0 returns the same value as a window
    // that is no child.
    y = client.bottom - topLeft.y - height;
    return height;
}

void TpWin32Window::getClientArea(int& x, int& y, int& width, int& height) {
    RECT client;
    if (!GetClientRect(m_handle, &client)) {
        x = y = width = height = 0;
        return;
    }
    x = client.left;
    y = -client.top;
    width = client.right - client.left;
    height = client.bottom - client.top;
}

void TpWin32Window::setVisibility(float v) {
    // Values outside 0 to 1 and exactly 0.5 change nothing; 0.3 hides the window and 0.7 shows it.
    if (v < 0.0f || v > 1.0f || v == 0.5f) {
        return;
    }
    ShowWindow(m_handle, v < 0.5f ? SW_HIDE : SW_SHOW);
}

float TpWin32Window::visibility() { return IsWindowVisible(m_handle) ? 1.0f : 0.0f; }

bool TpWin32Window::setScrollBar(bool vertical, float position, float visibleFraction) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(visibleFraction > 0.0f)) {
        return false;  // a zero fraction would make an unbounded range
    }
    const int size = vertical ? m_clientHeight : m_clientWidth;
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // The page is the client size and the range is that size divided by the visible fraction. For
    // a size of 200, a fraction of 0.25 and a position of 0.5, nMax is 800, and nPos is the floor
    // of 601 * 0.5, which is 300. The same range of 601 is used in positionOf, so a position reads
    // back to within one step.
    info.nMax = static_cast<int>(std::floor(static_cast<double>(size) / visibleFraction));
    info.nPage = static_cast<UINT>(std::max(size, 0));
    info.nPos = static_cast<int>(std::floor(static_cast<double>(info.nMax - size + 1) * position));
    SetScrollInfo(m_handle, vertical ? SB_VERT : SB_HORZ, &info, true);
    return true;
}

bool TpWin32Window::hideScrollBar(bool vertical) {
    // An empty range, with minimum equal to maximum, is how a standard scroll bar is hidden.
    return SetScrollRange(m_handle, vertical ? SB_VERT : SB_HORZ, 0, 0, true);
}

// ShowWindow returns the former visibility, not success, so its result is discarded and the answer
// only says whether there is a window.
bool TpWin32Window::hide() { return m_handle != nullptr && (ShowWindow(m_handle, SW_HIDE), true); }

bool TpWin32Window::restore() {
    if (m_handle == nullptr) {
        return false;
    }
    // A minimised window is restored. A hidden one is shown again, maximised if its style still
    // says so, because a plain show would not ask for that state. A window already on view is left
    // alone.
    if (IsIconic(m_handle)) {
        ShowWindow(m_handle, SW_RESTORE);
    } else if (!IsWindowVisible(m_handle)) {
        const bool maximized = (GetWindowLongPtrW(m_handle, GWL_STYLE) & WS_MAXIMIZE) != 0;
        ShowWindow(m_handle, maximized ? SW_SHOWMAXIMIZED : SW_SHOW);
    }
    return true;
}

bool TpWin32Window::setFullScreen(bool on) {
    // Besides saving work, this protects the saved values: a second switch to full screen would
    // store the stripped style and the missing menu over the real ones.
    if (on == m_fullScreen) {
        return true;
    }
    // The screen is covered exactly: the window layer keeps the maximised or restored place to go
    // back to.
    if (on) {
        m_savedStyle = GetWindowLongPtrW(m_handle, GWL_STYLE);
        m_savedMenu = GetMenu(m_handle);
        SetWindowLongPtrW(m_handle, GWL_STYLE, m_savedStyle & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW));
        SetMenu(m_handle, nullptr);
        SetWindowFullScreen(m_handle, true);
    } else {
        SetWindowLongPtrW(m_handle, GWL_STYLE, m_savedStyle);
        SetMenu(m_handle, m_savedMenu);
        SetWindowFullScreen(m_handle, false);
    }
    // The flag changes before the canvas is rebuilt, so code run by the rebuild sees the new mode
    // along with the new style and menu.
    m_fullScreen = on;
    rebuildCanvas();
    return true;
}

void TpWin32Window::fitRectToMonitor(RECT& rect) {
    const QRect wanted(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    QScreen* nearest = QGuiApplication::screenAt(wanted.center());
    // The centre may lie on no screen, for example in a gap between monitors or after one was
    // unplugged.
    if (nearest == nullptr) {
        // The screen whose area is closest to the rectangle's centre.
        long best = -1;
        for (QScreen* s : QGuiApplication::screens()) {
            const QRect g = s->geometry();
            // The distance to the screen's nearest edge, or 0 when the centre lies within its
            // horizontal extent; dy does the same vertically. Squared distances are enough for
            // comparing, and best = -1 marks that no screen has been measured yet.
            const long dx = std::max({0, g.left() - wanted.center().x(), wanted.center().x() - g.right()});
            const long dy = std::max({0, g.top() - wanted.center().y(), wanted.center().y() - g.bottom()});
            if (best < 0 || dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                nearest = s;
            }
        }
    }
    if (nearest == nullptr) {
        return;
    }
    const QRect work = nearest->availableGeometry();
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    const int workRight = work.x() + work.width();
    const int workBottom = work.y() + work.height();
    // The inner min pulls the right edge in and the outer max then wins for the left edge. On a
    // work area from 0 to 1920, a 500 wide rectangle at 1800 moves to 1420. One 2000 wide at 100
    // gets -80 and then 0, so an oversized rectangle keeps its top left corner in view. The size
    // is never changed.
    rect.left = std::max(work.x(), std::min(static_cast<int>(rect.left), workRight - w));
    rect.top = std::max(work.y(), std::min(static_cast<int>(rect.top), workBottom - h));
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
}

// ---- scroll bars ---------------------------------------------------------------------------------
namespace {

// Turns an offset from the bar's minimum into a fraction of the distance the thumb can travel,
// which is shorter than the full range by the page size. With nMax 800, page 200 and offset 300
// the result is 300 / 601, about 0.499.
float positionOf(const SCROLLINFO& info, int offset) {
    const long long range = static_cast<long long>(info.nMax) - info.nMin - info.nPage + 1;
    // Offsets past the end are capped first; the next test then keeps a range of 0 from being a
    // divisor. A range of 0 gives 0 for offset 0 and 1 for offset 3.
    if (offset > range) {
        return 1.0f;
    }
    if (range <= 0) {
        return 0.0f;
    }
    return static_cast<float>(static_cast<double>(offset) / static_cast<double>(range));
}

}  // namespace

void TpWin32Window::handleScrollRequest(int bar, int request) {
    // Only requests from SB_LINEUP (0) to SB_THUMBTRACK (5) are reported; jumps to either end and
    // the end-of-scroll notice are dropped.
    if ((bar != SB_HORZ && bar != SB_VERT) || request < SB_LINEUP || request > SB_THUMBTRACK) {
        return;
    }
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    GetScrollInfo(m_handle, bar, &info);
    // During a thumb drag nPos still holds the old position, so the tracked one is used.
    const int offset = (request == SB_THUMBTRACK ? info.nTrackPos : info.nPos) - info.nMin;
    // The request goes out counted from 1: SB_LINEUP becomes 1 and SB_THUMBTRACK becomes 6. The
    // bar is not moved here; onScrollBar has to call setScrollBar for the thumb to follow.
    onScrollBar(TpScrollBarMessage{bar, request + 1, positionOf(info, offset)});
}

float TpWin32Window::scrollPosition(bool vertical) {
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    GetScrollInfo(m_handle, vertical ? SB_VERT : SB_HORZ, &info);
    return positionOf(info, info.nPos - info.nMin);
}

// ---- menus ---------------------------------------------------------------------------------------
int TpWin32Window::findSubMenuPosition(HMENU menu, HMENU subMenu) {
    // Ordinary items report a null submenu, so without this check a null argument would match the
    // first of them.
    if (subMenu == nullptr) {
        return -1;
    }
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info;
        info.fMask = MIIM_SUBMENU;
        if (GetMenuItemInfoW(menu, static_cast<UINT>(i), true, &info) && info.hSubMenu == subMenu) {
            return i;
        }
    }
    return -1;
}

int TpWin32Window::findCommandPosition(HMENU menu, int commandId) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        // Items that open a submenu report an id of -1, so only real command ids should be
        // searched for.
        if (GetMenuItemID(menu, i) == static_cast<UINT>(commandId)) {
            return i;
        }
    }
    return -1;
}

bool TpWin32Window::insertMenuItem(HMENU menu, int position, int commandId, const omString::IString& text) {
    // The item structure wants a writable pointer, so the text is copied into a buffer that lives
    // until the insert call returns.
    std::u16string copy(text.c_str(), static_cast<std::size_t>(text.length()));
    MENUITEMINFOW info;
    info.fMask = MIIM_STRING | MIIM_ID;
    info.wID = static_cast<UINT>(commandId);
    info.dwTypeData = copy.data();
    info.cch = static_cast<UINT>(copy.size());
    return InsertMenuItemW(menu, static_cast<UINT>(position), true, &info);
}

bool TpWin32Window::insertMenuItemNarrow(HMENU menu, int position, int commandId, const char* text) {
    return insertMenuItem(menu, position, commandId,
                          omString::IString(QString::fromUtf8(text).toStdU16String().c_str()));
}

bool TpWin32Window::insertSeparator(HMENU menu, int position) {
    MENUITEMINFOW info;
    info.fMask = MIIM_TYPE;
    info.fType = MFT_SEPARATOR;
    return InsertMenuItemW(menu, static_cast<UINT>(position), true, &info);
}

bool TpWin32Window::insertSubMenuItem(HMENU menu, int position, HMENU subMenu, const omString::IString& text) {
    std::u16string copy(text.c_str(), static_cast<std::size_t>(text.length()));
    MENUITEMINFOW info;
    info.fMask = MIIM_STRING | MIIM_SUBMENU;
    info.hSubMenu = subMenu;
    info.dwTypeData = copy.data();
    info.cch = static_cast<UINT>(copy.size());
    return InsertMenuItemW(menu, static_cast<UINT>(position), true, &info);
}

HMENU TpWin32Window::createSubMenu(const omString::IString& text, HMENU menu, int position) {
    HMENU sub = CreateMenu();
    // If the insert fails, no menu owns the new one and it must be destroyed here. After success
    // it belongs to the parent menu and is destroyed along with it.
    if (!insertSubMenuItem(menu, position, sub, text)) {
        DestroyMenu(sub);
        return nullptr;
    }
    return sub;
}

bool TpWin32Window::removeMenuCommand(HMENU menu, int commandId) {
    // Searching by command also looks inside submenus, unlike findCommandPosition, which sees only
    // the menu's own items.
    return RemoveMenu(menu, static_cast<UINT>(commandId), MF_BYCOMMAND);
}

void TpWin32Window::removeItemAfterCommand(HMENU menu, int commandId) {
    const int position = findCommandPosition(menu, commandId);
    // Does nothing when the command is absent or is the last item: position 3 in a menu of 4 has
    // no successor. A submenu removed this way is detached, not destroyed.
    if (position >= 0 && position + 1 < GetMenuItemCount(menu)) {
        RemoveMenu(menu, static_cast<UINT>(position + 1), MF_BYPOSITION);
    }
}

// ---- keyboard ------------------------------------------------------------------------------------
bool TpWin32Window::isEditClassName(const std::u16string& name) {
    if (name == u"Edit") {
        return true;
    }
    static const std::u16string suffix = u".EDIT";
    // Adding the suffix length to i, instead of subtracting it from the name length, avoids
    // unsigned wrap-around for names shorter than the suffix.
    for (std::size_t i = 0; i + suffix.size() <= name.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < suffix.size() && same; ++k) {
            char16_t c = name[i + k];
            if (c >= u'a' && c <= u'z') {
                c = static_cast<char16_t>(c - u'a' + u'A');
            }
            same = c == suffix[k];
        }
        if (same) {
            return name.size() - i == suffix.size() && name.compare(i, suffix.size(), suffix) == 0;
        }
    }
    return false;
}

HWND TpWin32Window::focusedEditControl() {
    HWND focus = GetFocus();
    if (focus == nullptr) {
        return nullptr;
    }
    char16_t buffer[129] = {};
    const int n = GetClassNameW(focus, buffer, 129);
    // A failed class name query counts as an empty name, which is no edit control, so the result
    // is null.
    return isEditClassName(std::u16string(buffer, static_cast<std::size_t>(std::max(n, 0)))) ? focus : nullptr;
}

bool TpWin32Window::isAnyKeyDown() {
    unsigned char state[256];
    if (!GetKeyboardState(state)) {
        return false;
    }
    // Virtual key codes that count as keys. Mouse buttons (0x01 to 0x06), Alt (0x12) and Caps Lock
    // (0x14) lie outside the ranges and are not reported.
    static constexpr std::pair<int, int> ranges[] = {{0x08, 0x09}, {0x0C, 0x0D}, {0x10, 0x11}, {0x13, 0x13},
                                                     {0x1B, 0x1B}, {0x20, 0x2F}, {0x30, 0x39}, {0x41, 0x5A},
                                                     {0x5B, 0x5D}, {0x60, 0x87}, {0x90, 0x91}};
    for (const auto& [first, last] : ranges) {
        for (int k = first; k <= last; ++k) {
            // The high bit means held down. The low bit is only the toggle state, so Num Lock
            // being on does not count as a key press.
            if (state[k] & 0x80) {
                return true;
            }
        }
    }
    return false;
}

// ---- double click --------------------------------------------------------------------------------
// Measured from the bottom of the client area, full pressure, mouse device.
void TpWin32Window::deliverDoubleClick(LPARAM position, WPARAM keys) {
    const int modifiers = ((keys & MK_SHIFT) != 0 ? TpPenModifier::kShift : 0) |
                          ((keys & MK_CONTROL) != 0 ? TpPenModifier::kCtrl : 0);
    // The y axis is flipped with the stored client height: a click at y = 30 in a window 200 high
    // is delivered as 170.
    onDoubleClick(TpPenEvent(GET_X_LPARAM(position), m_clientHeight - GET_Y_LPARAM(position), 1.0f, 0.0f, 0.0f, 0.0f,
                             modifiers, TpPenDevice::kMouse, 1.0f));
}
