#pragma once
// Windows of the layer: classes with a window procedure, window records behind HWND, and for every
// window that is not message-only a host QWidget that turns Qt's events into messages.
//
// Message-only windows (CreateMessageWindow, or CreateWindowEx with HWND_MESSAGE as the parent) live
// on any thread and receive posted and sent messages only. Every other window lives on the thread of
// the QApplication, which must exist. Child windows are child widgets of their parent's host; a
// top-level window with an owner is a tool window whose transient parent is the owner's.

#include "native/Types.h"

class QWidget;
class QWindow;

namespace native {

// The procedure of a window: called on the window's thread for each message dispatched to it.
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The parent that makes CreateWindowEx build a message-only window.
inline HWND const HWND_MESSAGE = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-3));

// A class: its procedure, style, cursor and name. Size, icons, brush and extra bytes are kept for
// callers that fill them and not used.
struct WNDCLASSEXW {
    UINT cbSize = sizeof(WNDCLASSEXW);
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    void* hIcon = nullptr;
    HCURSOR hCursor = nullptr;  // set over the client area by DefWindowProc(WM_SETCURSOR)
    void* hbrBackground = nullptr;
    const char16_t* lpszMenuName = nullptr;
    const char16_t* lpszClassName = nullptr;
    void* hIconSm = nullptr;
};

// What WM_CREATE's lParam points at.
struct CREATESTRUCTW {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0, cx = 0, y = 0, x = 0;
    LONG style = 0;
    const char16_t* lpszName = nullptr;
    const char16_t* lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

// Registers a class of the calling process. 0, with ERROR_CLASS_ALREADY_EXISTS, for a name that is
// registered, or with ERROR_INVALID_PARAMETER without a name or procedure; otherwise a non-zero atom.
UINT RegisterClassExW(const WNDCLASSEXW* windowClass);
// Copies the class of that name; false when none is registered.
bool GetClassInfoExW(HINSTANCE instance, const char16_t* className, WNDCLASSEXW* out);

// The icon resource ("ICON/<name>", an image file) of the program module (instance null), decoded once
// and kept for the life of the process, as shared icons are. Null when the module has no such
// resource or its bytes are no image. A window shows an icon given to it by WM_SETICON; ICON_BIG is
// the one of its title bar and task entry.
HICON LoadIconW(HINSTANCE instance, const char16_t* name);
bool UnregisterClassW(const char16_t* className, HINSTANCE instance);

// Creates a window of a registered class on the calling thread. Before it returns the procedure gets
// WM_CREATE (answering -1 destroys the window and gives null) and the first WM_SIZE with the client
// size. For a child window (WS_CHILD) menu is its id; for a top-level window a menu bar. x, y are the
// parent's client coordinates for a child, screen coordinates otherwise; CW_USEDEFAULT places it.
// Null with ERROR_CANNOT_FIND_WND_CLASS, ERROR_INVALID_WINDOW_HANDLE (a dead parent), ERROR_NO_GUI
// or ERROR_WRONG_THREAD (a window with a host off the QApplication's thread).
HWND CreateWindowExW(DWORD exStyle, const char16_t* className, const char16_t* title, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);

// A new message-only window of the calling thread with its procedure and no class; null, with
// ERROR_INVALID_WINDOW_HANDLE, when the procedure is null. It lives until DestroyWindow or until its
// thread ends, and gets no WM_DESTROY.
HWND CreateMessageWindow(WNDPROC procedure);

// Destroys a window of the calling thread: hides it, sends WM_DESTROY to it and then to its
// descendants (parents first), destroys owned windows, then sends WM_NCDESTROY to the descendants and
// the window (children first). Messages still queued for it are dropped, and a SendMessage from
// another thread waiting on it ends with 0. False, with ERROR_INVALID_WINDOW_HANDLE, for a handle
// that is no live window of this thread.
bool DestroyWindow(HWND window);

// The handle names a live window.
bool IsWindow(HWND window);

// The host widget of a window of the calling thread (null for a message-only window), where Qt
// widgets are embedded.
QWidget* hostWidget(HWND window);
// The window a widget stands for: a host widget's own window; for a top-level Qt widget with a
// native window, a handle of its own, made on the first request and destroyed with the widget;
// null for any other widget. Such a handle answers IsWindow, GetWindowRect, GetDpiForWindow,
// EnableWindow (refused input, the look kept), GWLP_HWNDPARENT (the transient parent) and
// DestroyWindow, and gets WM_DPICHANGED when its widget moves to another screen or its screen's
// DPI changes; its procedure is DefWindowProc.
HWND handleForWidget(QWidget* widget);
// The reverse: the host widget or the Qt widget of a window of the calling thread, else null; and
// that widget's QWindow (null before its native window exists).
QWidget* widgetForHandle(HWND window);
QWindow* qwindowForHandle(HWND window);

// The default handling: WM_CLOSE destroys the window, WM_SETCURSOR sets the class cursor in the
// client area, WM_PAINT validates, WM_MOUSEWHEEL goes to the parent of a child; everything else 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls a procedure that a subclassing procedure replaced.
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Window longs: GWL_STYLE, GWL_EXSTYLE, GWLP_WNDPROC (subclassing: the set returns the previous
// procedure), GWLP_USERDATA, GWLP_ID and GWLP_HWNDPARENT (the owner of a top-level window). 0, with
// ERROR_INVALID_WINDOW_HANDLE or ERROR_INVALID_PARAMETER, on failure.
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);

int GetClassNameW(HWND window, char16_t* buffer, int size);
bool SetWindowTextW(HWND window, const char16_t* text);
int GetWindowTextW(HWND window, char16_t* buffer, int size);

// Relations: the parent of a child, else the owner; GW_CHILD / GW_HWNDNEXT / GW_HWNDPREV walk the
// children in creation order; GW_OWNER.
HWND GetParent(HWND window);
HWND GetWindow(HWND window, UINT relation);
bool IsChild(HWND parent, HWND window);
// The first window of the class (and, when given, title) among the top-level windows of the process.
HWND FindWindowW(const char16_t* className, const char16_t* title);
// The deepest visible window of the process under a screen point, or null.
HWND WindowFromPoint(POINT point);

// Showing: SW_HIDE, SW_SHOW, SW_SHOWNORMAL, SW_SHOWNOACTIVATE, SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED,
// SW_MINIMIZE, SW_RESTORE. Answers whether the window was visible before.
bool ShowWindow(HWND window, int command);
bool IsWindowVisible(HWND window);
bool IsIconic(HWND window);
bool IsZoomed(HWND window);
// Where a top-level window lies: showCmd SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED or SW_SHOWNORMAL, and
// rcNormalPosition its restored rectangle, also while it is maximised or full screen.
struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = 0;
    POINT ptMinPosition{};
    POINT ptMaxPosition{};
    RECT rcNormalPosition{};
};
bool GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
// Full-screen presentation of a top-level window: it covers its screen exactly; leaving gives back the
// maximised or restored state and place it had.
bool SetWindowFullScreen(HWND window, bool on);

// Geometry. A size change sends WM_SIZE before the call returns.
bool MoveWindow(HWND window, int x, int y, int width, int height, bool repaint);
bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// The client area, always at 0, 0: the host less its menu bar and scroll bars.
bool GetClientRect(HWND window, RECT* rect);
// The window's rectangle in screen coordinates.
bool GetWindowRect(HWND window, RECT* rect);
bool ScreenToClient(HWND window, POINT* point);
bool ClientToScreen(HWND window, POINT* point);

// Enabling sends WM_ENABLE when the state changes; answers whether the window was disabled before.
bool EnableWindow(HWND window, bool enable);
bool IsWindowEnabled(HWND window);

// Keyboard focus within the process: WM_KILLFOCUS to the window losing it, then WM_SETFOCUS. Answers
// the window that had it.
HWND SetFocus(HWND window);
HWND GetFocus();
HWND GetActiveWindow();
bool SetForegroundWindow(HWND window);
bool BringWindowToTop(HWND window);

// Mouse capture: mouse messages go to the capturing window until ReleaseCapture; the window losing
// the capture gets WM_CAPTURECHANGED.
HWND SetCapture(HWND window);
bool ReleaseCapture();
HWND GetCapture();

// Painting. WM_PAINT is sent from the host's paint only: never queued, and only while part of the
// window is invalid. BeginPaint gives a DC that draws on the window (valid until EndPaint) and the
// rectangle to paint, and validates it.
struct DeviceContext;
struct PAINTSTRUCT {
    DeviceContext* hdc = nullptr;
    bool fErase = false;
    RECT rcPaint;
};
DeviceContext* BeginPaint(HWND window, PAINTSTRUCT* paint);
bool EndPaint(HWND window, const PAINTSTRUCT* paint);
// Marks the rectangle (the whole client area when null) to be painted.
bool InvalidateRect(HWND window, const RECT* rect, bool erase);
bool ValidateRect(HWND window, const RECT* rect);
// Paints what is invalid now, before it returns.
bool UpdateWindow(HWND window);

// Sending and posting.
//
// PostMessage queues a message for the window on its thread, from any thread; the pump there
// dispatches it. False, with ERROR_INVALID_WINDOW_HANDLE, when the handle is no live window (null
// included), or with ERROR_INVALID_THREAD_ID when its thread has no queue any more.
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// On the window's thread SendMessage calls the procedure at once. From another thread it waits until
// the window's thread has handled the message and gives the procedure's result; the wait ends with
// 0 when the window is destroyed first or the layer shuts down (beginShutdown). 0 for a dead window.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Scroll bars of a window (SB_HORZ, SB_VERT), shown at the client edges while their range is not
// empty. The user's actions arrive as WM_HSCROLL / WM_VSCROLL sent with the SB_* request codes 0 to 8;
// the thumb follows the program's SetScrollInfo, not the user.
struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, bool redraw);
bool GetScrollInfo(HWND window, int bar, SCROLLINFO* info);
bool SetScrollRange(HWND window, int bar, int minimum, int maximum, bool redraw);

// Dropped files: a window that accepts them gets WM_DROPFILES with the local files of a drop in drop
// order; wParam is an HDROP the receiver reads and frees.
void DragAcceptFiles(HWND window, bool accept);
// index 0xFFFFFFFF: the number of files. A null buffer: the name's length in UTF-16 units without the
// terminator. Otherwise copies at most size - 1 units and a terminator and gives the units copied.
UINT DragQueryFileW(HDROP drop, UINT index, char16_t* buffer, UINT size);
void DragFinish(HDROP drop);

}  // namespace native
