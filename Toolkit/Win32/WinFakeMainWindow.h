#pragma once
// omUI::WinFakeWindow and omUI::WinFakeMainWindow: the implementation of the toolkit window that
// stands for the program's main frame, a native window the toolkit does not own. It subclasses the
// frame's window procedure to mirror its frame, insets, minimized and enabled state and its moves into
// the toolkit; it keeps the map of every panel window's native window (the tool windows) and the modal
// stack that decides which windows are enabled, which the program's dialogs share.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Toolkit/Platform/ToolkitImpl.h"
#include "Toolkit/Win32/WinToolkitImpl.h"
#include "native/Windows.h"

namespace omUI {

class Window;
class WinWindow;

// Every window operation does nothing; the neutral answers.
class WinFakeWindow : public WinToolkitImpl, public ToolkitWindowImpl {
public:
    native::HWND nativeHandle() override { return nullptr; }
    native::HWND nativeControlsParent() override { return nullptr; }

    void create() override {}
    void show() override {}
    int runModal() override { return 0; }
    void endModal(int) override {}
    void cancelModal() override {}
    void hide() override {}
    void destroy() override {}
    void setMinimizedState(bool, bool) override {}
    void setFrame(const Rectangle&) override {}
    Window* refresh(Window* window) override { return window; }
    void updateToolTips() override {}
    void invalidate(bool, const Rectangle&) override {}
    void flipScreenY(omLinear::Point2d&) override {}
    bool monitorFrame(Rectangle&) override { return false; }
    bool monitorSize(int&, int&) override { return false; }
    void monitorFrames(std::vector<Rectangle>&) override {}
    void updateNow() override {}
    void setMaximumSize(int, int) override {}
    void setMinimumSize(int, int) override {}
    void setResizable(bool) override {}
    Image* backBufferImage() override { return nullptr; }
    float deviceScaleFactor() override { return 1.0f; }
};

class WinFakeMainWindow : public WinFakeWindow {
public:
    WinFakeMainWindow();
    ~WinFakeMainWindow() override;

    static WinFakeMainWindow* instance();

    native::HWND nativeHandle() override { return m_mainWindow; }

    // Holds the toolkit window and makes itself its implementation.
    virtual void setWindow(Window* window);
    // Subclasses the main frame's procedure, takes its insets, shows the toolkit window and syncs its
    // frame.
    virtual void attach(native::HWND mainWindow);
    Window* window() const { return m_window.get(); }

    void setFrame(const Rectangle& pixelFrame) override;
    void flipScreenY(omLinear::Point2d& point) override;
    bool monitorFrame(Rectangle& frame) override;
    bool monitorSize(int& width, int& height) override;
    void monitorFrames(std::vector<Rectangle>& frames) override;
    float deviceScaleFactor() override;

    // The modal stack: beginning disables every tool window and the main window and enables the
    // given one; ending pops the top (whatever the argument) and enables the new top, or, with the
    // stack empty, every tool window and the main window.
    void beginModal(native::HWND window);
    void endModal(native::HWND window);
    bool isModalActive() const { return !m_modalStack.empty(); }
    bool isTopModal(native::HWND window) const { return !m_modalStack.empty() && m_modalStack.back() == window; }
    using WinFakeWindow::endModal;

    void registerToolWindow(native::HWND window, WinWindow* native);
    // A destroyed tool window leaves the map, so that no stale entry is enabled or notified.
    void unregisterToolWindow(native::HWND window);
    void enableToolWindows(bool enable);
    std::size_t toolWindowCount() const { return m_toolWindows.size(); }

    // Called from the main frame's procedure; true when the message is handled.
    bool mainWindowProc(native::HWND window, native::UINT message, native::WPARAM wParam, native::LPARAM lParam);

    // The hook that tells the Qt window manager whether the main window is minimized; none until the
    // Qt window framework installs it.
    using MinimizedHook = void (*)(bool minimized);
    static void setMainWindowMinimizedHook(MinimizedHook hook);

private:
    struct SubclassRecord {
        WinFakeMainWindow* owner;
        native::WNDPROC previous;
    };
    static native::LRESULT hookProc(native::HWND window, native::UINT message, native::WPARAM wParam,
                                    native::LPARAM lParam);
    native::LRESULT callPrevious(native::UINT message, native::WPARAM wParam, native::LPARAM lParam);
    void updateInsets();
    bool isOnMonitor() const;
    void syncFrame(bool sized);
    void notifyMainWindowMoved(native::HWND window, int x, int y, bool sized);
    bool notifyMainWindowMoving(native::HWND window, const native::RECT& proposed);

    om::RefPtr<Window> m_window;
    native::HWND m_mainWindow = nullptr;
    std::unique_ptr<SubclassRecord> m_subclass;
    std::map<std::uintptr_t, WinWindow*> m_toolWindows;
    std::vector<native::HWND> m_modalStack;
    bool m_syncGuard = false;
};

}  // namespace omUI
