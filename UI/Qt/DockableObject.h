#pragma once
// TpQDockableObject: the window toolkit's stand-in for a Qt tool window. It has no native window; its
// frame mirrors the Qt window's, the toolkit snaps, docks and moves it like its own panels, and it
// announces every frame change (frameChanged) and every dock change (dockChanged) so that the Qt
// window follows. Reference counted: the Qt window holds one reference for its whole life. Main thread.

#include "Base/CallbackList.h"
#include "Toolkit/Windows/Window.h"

class TpQWindow;

namespace omUI {
class DockAttribute;
}

class TpQDockableObject : public omUI::Window {
public:
    explicit TpQDockableObject(TpQWindow* window);
    ~TpQDockableObject() override;

    // Logical and pixel frames as the toolkit's window sets them (the pixel frame not rounded), each
    // announced on frameChanged.
    void setFrame(const omUI::Rectangle& frame) override;
    void setPixelFrame(const omUI::Rectangle& pixelFrame) override;
    // The pixel frame, unannounced: the Qt window puts its proxy where it is before a drag or placement.
    void setFrameQuiet(const omUI::Rectangle& pixelFrame);
    // Both coordinates truncated toward zero; no other conversion.
    bool flipScreenY(omLinear::Point2d& point) override;
    // Never a native window.
    void createImplementation() override {}
    // Frame (0, 0, 1, 1), a dock algorithm, the main window as owner, dock changes forwarded.
    void initialize() override;

    TpQWindow* window() const { return m_window; }

    // omUI::DockAttribute*, bool docked: the proxy was docked to or undocked from a target.
    CallbackList dockChanged;

private:
    void forwardDockChange(omUI::DockAttribute* attribute, bool docked);

    TpQWindow* m_window;
};
