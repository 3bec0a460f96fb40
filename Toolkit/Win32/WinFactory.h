#pragma once
// omUI::WinFactory: the toolkit factory of the Windows back-end. One process-wide object, built with
// the program's static objects before the application starts (which installs it) and destroyed at
// exit. It makes the back-end's implementations of panel windows, timers, cursors and edit boxes and
// owns the fake main window, the implementation of the toolkit window that stands for the main frame.

#include "Toolkit/Platform/Factory.h"
#include "native/Types.h"

namespace omUI {

class WinFakeMainWindow;

class WinFactory : public Factory {
public:
    WinFactory();
    ~WinFactory() override;

    // The installed factory when it is this back-end's; null otherwise.
    static WinFactory* instance();

    // The fake main window takes the window and becomes its implementation.
    void setMainWindow(Window* window) override;
    // The toolkit window the fake main window holds; null until set.
    Window* mainWindow() override;
    // Kind 8 is always the file cursor "dont.cur" with its hot spot at (0, 0); the other named kinds
    // as the base makes them.
    Cursor* namedCursor(std::int32_t kind) override;
    ToolkitPanelWindowImpl* createPanelWindowImpl(PanelWindow* window) override;
    ToolkitTimerImpl* createTimerImpl(Timer* timer) override;
    ToolkitCursorImpl* createCursorImpl(Cursor* cursor) override;
    ToolkitEditBoxImpl* createEditBoxImpl(EditBox* editBox) override;

    // Made on the first call.
    WinFakeMainWindow* fakeMainWindow();
    bool hasFakeMainWindow(const WinFakeMainWindow* window) const { return m_fakeMainWindow == window; }
    // Clears the cursor cache, then deletes the fake main window (the main frame is gone).
    void releaseFakeMainWindow();

    // The program's main frame joins the toolkit: a new toolkit window stands for it and the fake main
    // window attaches to it. Nothing for a handle that is no window.
    void attachMainFrame(native::HWND mainFrame);

private:
    void* m_reserved = nullptr;
    WinFakeMainWindow* m_fakeMainWindow = nullptr;
};

}  // namespace omUI
