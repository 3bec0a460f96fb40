#pragma once
// The portable side of the toolkit's platform implementations. A portable object that needs the
// platform (a timer, a cursor, a window, a native control) owns an implementation made on demand by
// the installed factory and talks to it only through these interfaces; the back-end derives its
// classes from them. Until its implementation exists a portable object does nothing, or answers a
// neutral default.

#include <vector>

#include "Base/CallbackList.h"
#include "Base/Linear/Vector2.h"
#include "Toolkit/Geometry/Rectangle.h"

namespace omUI {

class DumpFile;
class Image;
class Window;

class ToolkitImpl {
public:
    // The live-implementation count goes up.
    ToolkitImpl();
    // Emits `destroyed` before the object goes (owners that do not own it forget it there), then
    // lowers the count.
    virtual ~ToolkitImpl();
    ToolkitImpl(const ToolkitImpl&) = delete;
    ToolkitImpl& operator=(const ToolkitImpl&) = delete;

    // "ToolkitImpl <class> (ptr = 0x...)" at the level.
    virtual void dump(DumpFile& file, int level);

    // Implementation objects constructed and not yet destroyed.
    static int liveCount();

    // ToolkitImpl*: while the implementation is destroyed.
    CallbackList destroyed;
    CallbackList trackingCallbacks;
};

// The platform timer of an omUI::Timer. start reads the owner's interval and does nothing while
// running; stop does nothing while stopped. On every tick the implementation first stops itself when
// the owner is not repeating, then calls the owner's fire, and touches nothing of its own afterwards:
// a receiver of the fired signal may release the timer, and with it this implementation.
class ToolkitTimerImpl : public ToolkitImpl {
public:
    virtual void start() = 0;
    virtual void stop() = 0;
};

// The platform cursor of an omUI::Cursor.
class ToolkitCursorImpl : public ToolkitImpl {
public:
    // Prepares the native cursor; true when one exists.
    virtual bool load() = 0;
    // Makes it the current cursor, remembering the one it replaced.
    virtual void set() = 0;
    // Puts back the cursor that set replaced.
    virtual void restore() = 0;
};

// The platform window of an omUI::Window. Rectangles are pixels in the toolkit's bottom-up screen
// coordinates unless said otherwise. The portable window calls these only while it has the
// implementation; the back-end reads the window's pixel frame when it creates the native window.
class ToolkitWindowImpl : public ToolkitImpl {
public:
    // The native window is made (the portable window attaches its implementation).
    virtual void create() = 0;
    // The portable window has placed the window it just made (its first frame and docking are set): a
    // window made visible is shown now, so it never appears at the place it was made.
    virtual void placed() {}
    virtual void show() = 0;
    // A panel window's modal run; answers the result code.
    virtual int runModal() = 0;
    virtual void endModal(int result) = 0;
    // Ends the modal run with result 0.
    virtual void cancelModal() = 0;
    virtual void hide() = 0;
    // The portable window destroys its implementation.
    virtual void destroy() = 0;
    virtual void setMinimizedState(bool minimized, bool secondFlag) = 0;
    // The window's pixel frame was set.
    virtual void setFrame(const Rectangle& pixelFrame) = 0;
    // Lays the visible window out and repaints it at once; answers the window it was given.
    virtual Window* refresh(Window* window) = 0;
    // Rebuilds the tooltips from the labels of the layout's items.
    virtual void updateToolTips() = 0;
    // A region in window pixels, bottom-up, must be repainted; an empty rectangle means the whole window.
    virtual void invalidate(bool erase, const Rectangle& rectangle) = 0;
    // Converts the screen point's y between bottom-up and top-down.
    virtual void flipScreenY(omLinear::Point2d& point) = 0;
    // The work area of the monitor nearest the window; false when there is none.
    virtual bool monitorFrame(Rectangle& frame) = 0;
    virtual bool monitorSize(int& width, int& height) = 0;
    // Appends the work area of every monitor, in the platform's order.
    virtual void monitorFrames(std::vector<Rectangle>& frames) = 0;
    // Paints the pending regions at once.
    virtual void updateNow() = 0;
    // Tracking limits in logical pixels, which the platform scales for the monitor.
    virtual void setMaximumSize(int width, int height) = 0;
    virtual void setMinimumSize(int width, int height) = 0;
    virtual void setResizable(bool resizable) = 0;
    // The image into which the window is rendered; null by default.
    virtual Image* backBufferImage() { return nullptr; }
    // The display scale of the window's monitor.
    virtual float deviceScaleFactor() = 0;
};

// The platform window of an omUI::PanelWindow: the window operations, with a modal run that does
// nothing by default.
class ToolkitPanelWindowImpl : public ToolkitWindowImpl {
public:
    int runModal() override { return 0; }
    void endModal(int) override {}
    void cancelModal() override {}
    Image* backBufferImage() override { return nullptr; }
};

// The platform control of a native control of the toolkit (an edit box over a pane).
class ToolkitControlImpl : public ToolkitImpl {
public:
    // Makes the platform control.
    virtual void create() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // The frame in the owner window's logical layout coordinates.
    virtual void setFrame(const Rectangle& frame) = 0;
    // The text, font or colours of the model changed.
    virtual void update() = 0;
    virtual void redraw() = 0;
};

// The platform control of an omUI::EditBox.
class ToolkitEditBoxImpl : public ToolkitControlImpl {
public:
    // Takes the keyboard focus and selects the whole text.
    virtual void focus() = 0;
    // Gives the focus back to the owner window.
    virtual void unfocus() = 0;
};

}  // namespace omUI
