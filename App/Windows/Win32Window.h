#pragma once
// TpWin32Window: the base of every native window of the program that is not a dialog. It owns the
// window handle, keeps the process-wide registry from handles to objects and the accelerator list
// that key routing walks, registers classes with one shared window procedure that turns messages
// into calls of the virtual operations below, and hands raw input to the window's pen-input
// handlers. Main thread only.

#include <memory>
#include <utility>
#include <vector>

#include "Base/String.h"
#include "native/Constants.h"
#include "native/Menus.h"
#include "native/GL.h"
#include "native/Windows.h"

#include "Canvas/Input/InkInput.h"
#include "Canvas/Input/MouseManager.h"
#include "Canvas/Input/PenInputWindow.h"
#include "Canvas/Input/PointerInput.h"
#include "Canvas/Input/TouchMessageFilter.h"
#include "Canvas/Input/WintabInput.h"
#include "Canvas/View/ScrollBarMessage.h"

class TpWin32Window : public TpPenInputWindow {
public:
    TpWin32Window();
    // Unregisters the handle and its accelerator tables; the native window itself stays.
    virtual ~TpWin32Window();
    TpWin32Window(const TpWin32Window&) = delete;
    TpWin32Window& operator=(const TpWin32Window&) = delete;

    // ---- virtual operations (defaults do nothing unless said) ----------------------------------
    // The pen operations of TpPenInputWindow (acceptPointerDown, onPenDown, onPenMove, onEnter,
    // onLeave, onEraserBegin, onPenHover, onEraserEnd, onPenUp) keep their defaults: nothing.
    virtual void onDoubleClick(const TpPenEvent& event);
    virtual void onHover();
    // Non-zero: the cursor was set.
    virtual int onSetCursor();
    virtual void onAttached();
    virtual void onScrollBar(const TpScrollBarMessage& message);
    virtual void onMinimized();
    virtual void onMouseWheel(native::LPARAM position, native::WPARAM keysAndDelta);
    void onRightButtonDown(native::LPARAM position, native::WPARAM keys) override;
    virtual void onDisplayChange();
    virtual void onDpiChanged();
    // Frames are relative to the parent's client area, y from its bottom edge.
    virtual int setFrame(int x, int y, int width, int height);
    virtual int getFrame(int& x, int& y, int& width, int& height);
    virtual void getClientArea(int& x, int& y, int& width, int& height);
    virtual void setVisibility(float visibility);
    virtual float visibility();
    virtual bool setScrollBar(bool vertical, float position, float visibleFraction);
    virtual bool hideScrollBar(bool vertical);
    // Default: destroys the window.
    virtual int onClose();
    virtual void onCommand(int id, int code);
    virtual void onCreated();
    virtual void onDestroy();
    virtual void onDropFiles(native::HDROP drop);
    virtual void onHScroll(int request, int position, native::HWND scrollBar);
    virtual void onInitMenu(native::HMENU menu);
    virtual bool wantsPaint();
    virtual void onPaint();
    virtual void onParentResized(int width, int height);
    virtual void onSize(int width, int height);
    virtual void onVScroll(int request, int position, native::HWND scrollBar);
    virtual void onActivate(native::HWND other);
    virtual void onAppActivate();
    virtual void onAppDeactivate();
    virtual void onDeactivate(native::HWND other);
    virtual void onTimer(native::UINT_PTR id);
    virtual void onEnable(bool enabled);
    virtual void onMessage8013();
    // The application messages 0x8008 to 0x8011.
    virtual native::LRESULT onAppMessage(native::UINT message, native::WPARAM wParam, native::LPARAM lParam);
    // Milliseconds for hover tracking; 0 tracks no hover.
    virtual int hoverTime();
    virtual bool hasCapture();
    virtual void capture();
    virtual void releaseCapture();

    // ---- OpenGL: one rendering context shared by every GL window of the process ----------------
    // RGBA, 8 bits a channel, 24 depth bits, no stencil, double buffered.
    static native::GLPixelFormat glPixelFormat();
    // A GL window's drawing surface of the client size. The pixel format goes with the shared context
    // here, so the context is made first when there is none; a driver that throws while making it
    // is recorded by the OpenGL driver check. Null, with the failure printed, when either fails.
    static native::GLSurface* setupPixelFormat(int width, int height);
    // Makes the shared context current on the surface the first time, loads the renderers' entry
    // points and asks for one frame a vertical sync when the interval is 0; true at once afterwards.
    static bool createGLContext(native::GLSurface* surface);
    static bool makeGLContextCurrent(native::GLSurface* surface);
    // Whether the shared context has been set up.
    static bool glContext();
    // Viewport and an orthographic projection of one unit a pixel over the box; identity model-view,
    // left as the current matrix.
    static void setOrthoViewport(int x, int y, int width, int height);

    // ---- creation, registry, attachment -------------------------------------------------------
    static bool registerWindowClass(const char16_t* className, native::HICON icon, native::HCURSOR cursor,
                                    native::UINT style);
    bool create(const char16_t* className, native::HWND parent, native::HMENU menu, const native::RECT& frame,
                native::DWORD style, native::DWORD exStyle, const char16_t* title);
    bool createAt(const char16_t* className, const char16_t* title, native::HMENU menu, native::DWORD style,
                  native::DWORD exStyle, native::HWND parent, int x, int y, int width, int height);
    // Takes over a dialog control: its procedure becomes the shared one (the old one is not chained).
    void attachToDialogItem(native::HWND dialog, int itemId);
    void detach();
    static TpWin32Window* fromHandle(native::HWND window);
    static void unregisterHandle(native::HWND window);
    native::HWND handle() const { return m_handle; }
    int controlId() const { return m_controlId; }

    // The procedure every registered class shares.
    static native::LRESULT windowProcedure(native::HWND window, native::UINT message, native::WPARAM wParam,
                                                    native::LPARAM lParam);

    // ---- accelerators (process-wide list in insertion order) ---------------------------------
    // Loads a table resource (language library first) and appends it for this window.
    bool loadAccelerators(const char16_t* resourceName);
    static void setAccelerators(native::HWND window, native::HACCEL table);
    static native::HACCEL acceleratorsOf(native::HWND window);
    static const std::vector<std::pair<native::HWND, native::HACCEL>>& acceleratorList();

    // ---- input ------------------------------------------------------------------------------
    void trackMouse() override;
    void setTouchMessageFilter(IWin32TouchHandler* filter) { m_touchFilter = filter; }
    void refreshTabletPressureMapping();
    void drainMessages(native::UINT message);
    native::HWND windowHandle() const override { return m_handle; }
    bool pointerInside() const override { return m_pointerInside; }
    TpMouseMgr* mouseManager() override { return m_mouse.get(); }
    TpWintabInput* wintabInput() override { return m_wintab.get(); }
    TpInkInput* inkInput() override { return m_ink.get(); }
    TpPointerInput* pointerInput() { return m_pointer.get(); }
    bool primaryButtonDown() const { return m_primaryButtonDown; }
    void setPrimaryButtonDown(bool down) { m_primaryButtonDown = down; }
    int touchContactCount() const { return m_touchContacts; }
    bool hasTouchContacts() const { return m_touchContacts > 0; }
    int clientWidth() const { return m_clientWidth; }
    int clientHeight() const override { return m_clientHeight; }

    // ---- presentation -------------------------------------------------------------------------
    bool hide();
    bool restore();
    bool setFullScreen(bool on);
    bool isFullScreen() const { return m_fullScreen; }
    // The canvas shown through this window is fitted to the window's new size (CanvasResize.h).
    static void rebuildCanvas();
    // Moves the rectangle, keeping its size, into the work area of the nearest screen.
    static void fitRectToMonitor(native::RECT& rect);

    // ---- scroll bars ---------------------------------------------------------------------------
    void handleScrollRequest(int bar, int request);
    float scrollPosition(bool vertical);
    bool getScrollInfo(int bar, native::SCROLLINFO* info) { return native::GetScrollInfo(m_handle, bar, info); }
    // The layer answers the new position, not success: false only for no information or no window.
    bool setScrollInfo(int bar, const native::SCROLLINFO* info, bool redraw) {
        if (info == nullptr || !native::IsWindow(m_handle)) {
            return false;
        }
        native::SetScrollInfo(m_handle, bar, info, redraw);
        return true;
    }
    bool setScrollRange(int bar, int minimum, int maximum, bool redraw) {
        return native::SetScrollRange(m_handle, bar, minimum, maximum, redraw);
    }

    // ---- painting ------------------------------------------------------------------------------
    native::DeviceContext* beginPaint(native::PAINTSTRUCT* paint) { return native::BeginPaint(m_handle, paint); }
    bool endPaint(const native::PAINTSTRUCT* paint) { return native::EndPaint(m_handle, paint); }
    bool clientRect(native::RECT* rect) const { return native::GetClientRect(m_handle, rect); }

    // Press-and-hold of the pen service exists only on tablet computers of another platform: these
    // change nothing here.
    void disablePressAndHold(bool includeChildren) { setPenServiceProperty(m_handle, false, includeChildren); }
    static void setPenServiceProperty(native::HWND, bool, bool) {}

    // ---- menus -------------------------------------------------------------------------------
    static int findSubMenuPosition(native::HMENU menu, native::HMENU subMenu);
    static int findCommandPosition(native::HMENU menu, int commandId);
    static bool insertMenuItem(native::HMENU menu, int position, int commandId, const omString::IString& text);
    // The same with 8-bit (UTF-8) text.
    static bool insertMenuItemNarrow(native::HMENU menu, int position, int commandId, const char* text);
    static bool insertSeparator(native::HMENU menu, int position);
    static bool insertSubMenuItem(native::HMENU menu, int position, native::HMENU subMenu,
                                  const omString::IString& text);
    static native::HMENU createSubMenu(const omString::IString& text, native::HMENU menu, int position);
    static bool removeMenuCommand(native::HMENU menu, int commandId);
    // Removes the item after the first item with the id, unless that item is the last.
    static void removeItemAfterCommand(native::HMENU menu, int commandId);

    // ---- keyboard ----------------------------------------------------------------------------
    // The window with the keyboard focus when it is an edit control: class "Edit", or a class whose
    // part from its first ".EDIT" (any case) is exactly ".EDIT".
    static native::HWND focusedEditControl();
    static bool isEditClassName(const std::u16string& className);
    static bool isAnyKeyDown();

private:
    native::LRESULT dispatch(native::UINT message, native::WPARAM wParam, native::LPARAM lParam);
    native::LRESULT pointerDown(native::WPARAM wParam, native::LPARAM lParam);
    void deliverDoubleClick(native::LPARAM position, native::WPARAM keys);

    native::HWND m_handle = nullptr;
    int m_controlId = 0;
    const void* m_screen = nullptr;  // the nearest screen at creation and after moves
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    bool m_pointerInside = false;
    std::unique_ptr<TpInkInput> m_ink;
    std::unique_ptr<TpMouseMgr> m_mouse;
    std::unique_ptr<TpWintabInput> m_wintab;
    std::unique_ptr<TpPointerInput> m_pointer;
    IWin32TouchHandler* m_touchFilter = nullptr;
    int m_touchContacts = 0;
    bool m_primaryButtonDown = false;
    bool m_fullScreen = false;
    native::LONG_PTR m_savedStyle = 0;
    native::HMENU m_savedMenu = nullptr;
};
