#pragma once
// omUI::WinWindow: the native window behind a toolkit window. It turns the platform's messages into
// calls on the toolkit window and into toolkit input events delivered through the window's interaction
// handler, paints the window from a back buffer that the toolkit renders into, keeps a tooltip control
// filled from the layout's item labels, and runs the modal loop of panel windows.
//
// The window class is the back-end's own, registered on the first creation (double clicks, no class
// cursor, so that the cursor the toolkit sets stays). The object lives until its native window is
// destroyed; with the auto-delete flag it then deletes itself.

#include <vector>

#include "Base/CallbackList.h"
#include "Toolkit/Geometry/Rectangle.h"
#include "native/Gdi.h"
#include "native/Types.h"

namespace omUI {

class Entity;
class IWinDrawImpl;
class MouseEvent;
class Window;
class WheelEvent;

class WinWindow {
public:
    WinWindow(Window* window, bool autoDelete);
    virtual ~WinWindow();
    WinWindow(const WinWindow&) = delete;
    WinWindow& operator=(const WinWindow&) = delete;

    // The class of every WinWindow, registered on first use.
    static const char16_t* windowClassName();
    // The WinWindow of a native window, or null.
    static WinWindow* fromHandle(native::HWND window);

    native::HWND handle() const { return m_hwnd; }
    // Null once the toolkit window is gone: the native window then only gets the default handling.
    Window* toolkitWindow() const { return m_window; }
    IWinDrawImpl* backBuffer() const { return m_backBuffer; }

    // Creates the native window of the back-end's class with this object as its owner object.
    native::HWND createNativeWindow(native::DWORD exStyle, const char16_t* name, native::DWORD style,
                                    const native::RECT& rect, native::HWND owner);

    // Hooks of the main window's moves (the fake main window calls them): moved answers false;
    // moving lets a window whose style follows the main window move with it, and answers true.
    virtual bool onMainWindowMoved(native::HWND mainWindow, int x, int y, bool sized);
    virtual bool onMainWindowMoving(native::HWND mainWindow, const native::RECT& proposed);

    virtual void drawFrameShape(native::HDC dc, const native::RECT& rect, int mode, int r1, int r2, int r3, int r4);
    virtual void paint(native::HDC dc, const native::RECT& rect);
    virtual void drawOverlay(native::HDC memoryDC, const native::RECT& rect);
    virtual void drawBackgroundShape(native::HDC dc, int mode);
    // Re-renders the back buffer from the layout for the dirty rectangles when the dirty flag is set.
    virtual void renderDirty();

    // The common step of showing and hiding; nothing without a native window.
    void setShown(bool show);
    // A rectangle narrower or lower than one pixel stands for the whole window.
    void invalidate(bool erase, const Rectangle& rectangle);
    int runModalLoop();
    void endModalLoop(int result);
    void prepareBackBuffer();
    // The window that holds native child controls (edit boxes) over this one, made on the first call:
    // a child window at the client origin with the client size, shaped to its controls, which reflects
    // their notifications back to them.
    native::HWND nativeControlsContainer();
    // The container forgets itself when it is destroyed.
    void forgetContainer(native::HWND container);
    void rebuildToolTips();

    // The tooltip control, null until an item with a label was seen.
    native::HWND toolTipControl() const { return m_toolTip; }
    const std::vector<Rectangle>& dirtyList() const { return m_dirty; }
    bool isDirty() const { return m_dirtyFlag; }
    bool modalDone() const { return m_modalDone; }
    int modalResult() const { return m_modalResult; }
    void setTrackingSizes(int minWidth, int minHeight, int maxWidth, int maxHeight);
    void setMaximumTrackingSize(int width, int height);
    void setMinimumTrackingSize(int width, int height);

    // The event of a mouse message (button messages, motion and the wheel).
    MouseEvent mouseEvent(native::UINT message, native::WPARAM wParam, native::LPARAM lParam) const;
    WheelEvent wheelEvent(native::WPARAM wParam, native::LPARAM lParam) const;

protected:
    // The message map; handled false sends the message on (reflection, then the default procedure).
    virtual native::LRESULT handleMessage(native::UINT message, native::WPARAM wParam, native::LPARAM lParam,
                                          bool& handled);
    // After the final message (WM_NCDESTROY); deletes the object with the auto-delete flag.
    virtual void onFinalMessage(native::HWND window);
    virtual native::LRESULT onDpiChanged(native::WPARAM wParam, native::LPARAM lParam);
    native::LRESULT defaultProcedure(native::UINT message, native::WPARAM wParam, native::LPARAM lParam);

private:
    static native::LRESULT windowProc(native::HWND window, native::UINT message, native::WPARAM wParam,
                                      native::LPARAM lParam);
    native::LRESULT onPaint(native::WPARAM wParam);
    native::LRESULT onSize();
    void onMouse(native::UINT message, native::WPARAM wParam, native::LPARAM lParam);

    // Forgets the toolkit window when it is destroyed before the native window.
    struct WindowWatch {
        WinWindow* owner;
        void onDestroyed(Entity*) { owner->m_window = nullptr; }
        CallbackList trackingCallbacks;
    };

    Window* m_window;
    WindowWatch m_watch{this, {}};
    IWinDrawImpl* m_backBuffer;
    native::HWND m_hwnd = nullptr;
    native::HWND m_toolTip = nullptr;
    native::HWND m_container = nullptr;
    std::vector<Rectangle> m_dirty;
    bool m_autoDelete;
    bool m_tracking = false;
    bool m_dirtyFlag = true;
    // The next render redraws the whole window (an empty dirty list), whatever rectangles follow.
    bool m_wholeDirty = true;
    bool m_printing = false;
    bool m_rebuildToolTips = false;
    bool m_useSuggestedFrame = false;
    native::RECT m_suggestedFrame;
    bool m_modalDone = true;
    int m_modalResult = -1;
    int m_maxWidth = 0, m_maxHeight = 0;
    int m_minWidth = 0, m_minHeight = 0;
};

// The window's DPI over 96.
float windowDpiScale(native::HWND window);

}  // namespace omUI
