#pragma once
// The window records behind HWND, internal to the layer.

#include <QPointer>
#include <QRect>

#include <string>
#include <vector>

#include "native/Gdi.h"
#include "native/Types.h"
#include "native/Windows.h"

class QPainter;
class QWidget;
class QWindow;

namespace native {

class HostWidget;

// What the layer knows of a window; the handle is the record's address, but callers only compare
// it and the layer looks every handle up before it touches a record. Fields other than thread are
// touched on the window's thread only; the procedure is read under the registry's lock.
class Window {
public:
    Window(DWORD thread, WNDPROC procedure) : thread(thread), procedure(procedure) {}

    const DWORD thread;
    WNDPROC procedure;
    bool lifecycle = false;   // created by CreateWindowEx: gets WM_DESTROY and WM_NCDESTROY
    bool destroying = false;  // inside DestroyWindow: no second destruction, no new children
    bool created = false;     // WM_CREATE has been handled: WM_SIZE may follow
    std::u16string className;
    std::u16string text;
    HCURSOR classCursor = nullptr;
    HICON icons[2] = {};  // ICON_SMALL, ICON_BIG
    UINT classStyle = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // of a child window
    HWND owner = nullptr;   // of a top-level window
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HMENU menu = nullptr;   // the menu bar of a top-level window
    std::vector<HWND> children;  // in creation order
    QPointer<HostWidget> host;   // null for message-only windows
    QPointer<QWidget> qtWidget;  // the top-level Qt widget a handle of that kind stands for
    SCROLLINFO scroll[2];        // SB_HORZ, SB_VERT
    int sentWidth = -1, sentHeight = -1;  // the client size of the last WM_SIZE
    // A top-level window's restored place while it is maximised or full screen, and whether full
    // screen came from the maximised state.
    QRect restored;
    bool maximizedBeforeFullScreen = false;
    // While the WM_MOVING of a move Qt has already made is handled: the window's rectangle before it,
    // which GetWindowRect answers, as the window has not moved yet on Windows.
    QRect movingFrom;
    bool enabled = true;
    // Paint entry: the painter of the host's paint while WM_PAINT is handled, and what it covers.
    QPainter* painter = nullptr;
    QRect paintRect;
    bool paintErase = false;
    DeviceContext* paintDC = nullptr;
    // Mouse tracking armed by TrackMouseEvent.
    DWORD trackFlags = 0;
    UINT hoverTime = 0;
    // Dialogs: the dialog's own window longs (DWLP_MSGRESULT, DWLP_USER).
    bool dialog = false;
    LONG_PTR msgResult = 0;
    LONG_PTR dialogUser = 0;
    // Layered windows: SetLayeredWindowAttributes.
    COLORREF layeredKey = 0;
    BYTE layeredAlpha = 255;
    DWORD layeredFlags = 0;
    // Controls: shows a new text in the control's widget after SetWindowText.
    void (*textChanged)(HWND window) = nullptr;
};

// The record of a live window (any thread's), or null. The pointer stays valid on the window's own
// thread until that thread destroys it.
Window* findWindow(HWND window);
// Whether the handle is a live window, and its thread; safe from any thread.
bool windowThread(HWND window, DWORD* thread);
// The record of a live window of the calling thread; null with ERROR_INVALID_WINDOW_HANDLE.
Window* ownWindow(HWND window);

// Calls the procedure of a message's window when it is a live window of the calling thread; the
// procedure's result, else 0.
LRESULT dispatchToWindow(const MSG& msg);
// Calls the window's procedure on its own thread; 0 for a dead window.
LRESULT callProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Destroys every window of the thread: with their last messages when called on that thread while its
// layer state is whole (its event loop ends), silently otherwise (the state itself goes).
void destroyWindowsOfThread(DWORD thread, bool sendMessages);

// The class cursor of the window, applied by DefWindowProc(WM_SETCURSOR).
void applyCursor(HWND window, HCURSOR cursor);

// The default answer to WM_NCHITTEST for a screen point: HTNOWHERE outside the window, a sizing edge in
// the band along the edges of a frameless top-level window with WS_THICKFRAME, else HTCLIENT.
unsigned hitTestFrame(const Window& record, int x, int y);

// Sends WM_SIZE when the client size differs from the last one sent (0 x 0 while minimised).
void sendSizeIfChanged(Window& record, HWND window);

// The top-level windows of the calling thread with a host, in creation order.
std::vector<HWND> topLevelWindows();

// The handles of Qt's own top-level widgets (handleForWidget), in creation order.
std::vector<HWND> qtWidgetWindows();
// The handle of a top-level window (hosted or a Qt widget's) whose QWindow is this one, or null.
HWND handleForQWindow(QWindow* window);

// WM_DPICHANGED (the window's DPI in both halves, its rectangle) through the message filter to the
// window, as a change of the display's scale sends it.
void sendDpiChangedTo(HWND window);

// A disabled Qt widget's window keeps its look and refuses mouse, key, wheel, touch and tablet input.
void blockQtWidgetInput(QWidget* widget, bool block);

// Focus and capture bookkeeping when a window goes.
void forgetWindowState(HWND window);

}  // namespace native
