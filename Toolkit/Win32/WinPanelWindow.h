#pragma once
// omUI::WinPanelWindow: the Windows implementation of an omUI::PanelWindow (every pane, panel and popup
// menu): an owned popup of the program's main window, frameless, presented from its back buffer. The
// native window is destroyed with its owner and never by the toolkit; after its final message the
// object deletes itself, and the toolkit window forgets it through `destroyed`.

#include "Toolkit/Platform/ToolkitImpl.h"
#include "Toolkit/Win32/WinToolkitImpl.h"
#include "Toolkit/Win32/WinWindow.h"

namespace omUI {

class PanelWindow;

class WinPanelWindow : public ToolkitPanelWindowImpl, public WinToolkitImpl, public WinWindow {
public:
    explicit WinPanelWindow(PanelWindow* window);

    void create() override;
    void placed() override;
    void show() override;
    int runModal() override;
    void endModal(int result) override;
    void cancelModal() override;
    void hide() override;
    void destroy() override;
    void setMinimizedState(bool minimized, bool secondFlag) override;
    void setFrame(const Rectangle& pixelFrame) override;
    Window* refresh(Window* window) override;
    void updateToolTips() override;
    void invalidate(bool erase, const Rectangle& rectangle) override;
    void flipScreenY(omLinear::Point2d& point) override;
    bool monitorFrame(Rectangle& frame) override;
    bool monitorSize(int& width, int& height) override;
    void monitorFrames(std::vector<Rectangle>& frames) override;
    void updateNow() override;
    void setMaximumSize(int width, int height) override;
    void setMinimumSize(int width, int height) override;
    void setResizable(bool resizable) override;
    Image* backBufferImage() override;
    float deviceScaleFactor() override;

    native::HWND nativeHandle() override { return handle(); }
    native::HWND nativeControlsParent() override;

protected:
    native::LRESULT onDpiChanged(native::WPARAM wParam, native::LPARAM lParam) override;

private:
    // Made and not yet placed: the window shows once `placed` runs.
    bool m_showWhenPlaced = false;
};

}  // namespace omUI
