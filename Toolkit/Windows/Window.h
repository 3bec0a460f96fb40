#pragma once
// omUI::Window: the portable top-level window of the toolkit. Every pane, panel, popup menu and proxy
// of a window the toolkit does not own is one. It owns the root of a layout tree (which carries its
// frame and scale factor), a style, a dock style, the two dock-target sets (the windows it is docked
// to, and the windows docked to it) and its position algorithms, and reaches the platform only
// through its implementation (ToolkitWindowImpl), made on demand.
//
// Frames are in desktop pixels (origin bottom-left, y up) as pixel frames, and in logical units (pixels
// divided by the scale factor) as frames. Until the implementation is attached the window keeps its
// frame in the root layout only: it emits no frameChanged and runs no position algorithm. Once it is
// attached, every frame change goes to the platform, emits frameChanged and runs the position
// algorithms' after-move step once.
//
// Walks over the layout (update, draw, hit test, custom) go through visit; contexts with the window as
// their delegate come back to accept, which picks the window's handler for the kind.

#include <cstdint>
#include <vector>

#include "Base/CallbackList.h"
#include "Base/Linear/Vector2.h"
#include "Base/ReferenceCount.h"
#include "Toolkit/Core/Entity.h"
#include "Toolkit/Geometry/Rectangle.h"
#include "Toolkit/Input/InteractionHandler.h"
#include "Toolkit/Placement/WindowPosAlgs.h"

namespace omUI {

class DumpFile;
class ILayoutItemVisitContext;
class IWindowCustomVisitContext;
class Image;
class RootWindowLayout;
class ToolkitImpl;
class ToolkitWindowImpl;
class WindowDockStyle;
class WindowDockTargets;
class WindowDrawContext;
class WindowHitContext;
class WindowLayoutItem;
class WindowStyle;
class WindowUpdateContext;
class WindowVisitor;

class Window : public Entity, public IWindowInteractionHandler {
public:
    // Scale 1, every flag clear, no owner, no implementation; the root layout, the style, the dock
    // style and both dock-target sets are made and held.
    Window();
    // Leaves the window manager, undocks from every window it is docked to and lets every window
    // docked to it go (so that no dock set names it afterwards), releases what it holds and clears
    // its signals. A platform implementation still bound is not destroyed here.
    ~Window() override;

    // ---- virtual operations --------------------------------------------------------------------------
    // The entity line; when written, the frame ("frame") and the implementation one level deeper.
    bool dump(DumpFile& file, int level, const char* label) override;
    // visitBy.
    virtual void acceptVisitor(WindowVisitor& visitor);
    // preVisit; when it answers true the root layout accepts the context, then postVisit. Answers
    // preVisit's answer.
    virtual bool visit(ILayoutItemVisitContext& context);
    // False; the platform calls it while the main window is resized and ignores the answer.
    virtual bool frameQuery(const Rectangle& oldPixelFrame, const Rectangle& newPixelFrame);
    // The root layout accepts the hit context; answers its hit item.
    virtual WindowLayoutItem* hitTest(WindowHitContext& context);
    // One item of a walk whose delegate is this window, by the context's kind: onUpdateVisit,
    // onDrawVisit, onHitVisit or onCustomVisit; other kinds do nothing.
    virtual void accept(ILayoutItemVisitContext& context, WindowLayoutItem* item);
    // Called by the platform window before it shows the native window; empty.
    virtual void onShow();
    // Called by the platform window after it showed the native window; empty (panels lay their content
    // out again).
    virtual void relayout();
    // Called by the platform window before it hides the native window; empty.
    virtual void onHide();
    // Unless the visitor's source is this window, the visitor visits it.
    virtual void visitBy(WindowVisitor& visitor);
    // The item's default handling (for a draw walk only while the context does not suppress drawing).
    virtual void onDrawVisit(WindowDrawContext& context, WindowLayoutItem* item);
    virtual void onUpdateVisit(WindowUpdateContext& context, WindowLayoutItem* item);
    virtual void onHitVisit(WindowHitContext& context, WindowLayoutItem* item);
    virtual void onCustomVisit(IWindowCustomVisitContext& context, WindowLayoutItem* item);
    // The after-move step of the position algorithms, run on every frameChanged once attached.
    virtual void applyPositionAlgorithms(Window* window);
    // The last step of attaching the implementation; empty.
    virtual void onImplementationCreated();
    // Asks the position algorithms about a move (desktop pixels) that is about to happen; false as
    // soon as one refuses. The algorithms may change the move.
    virtual bool adjustMove(double& dx, double& dy);
    // The implementation's, when there is one.
    virtual void invalidate(bool erase, const Rectangle& rectangle);
    virtual void updateNow();
    // With an implementation and visible, the implementation lays the window out and repaints it at
    // once and its answer is returned; otherwise the window.
    virtual Window* refresh();
    virtual void updateToolTips();
    // Empty.
    virtual void onActivate(bool active);
    virtual bool isPanelWindow() const { return false; }
    // The logical rectangle in pixels (each value times the scale, rounded half away from zero),
    // then setPixelFrame.
    virtual void setFrame(const Rectangle& frame);
    // The root layout's logical frame.
    virtual Rectangle frame() const;
    // The root layout's pixel frame becomes the rectangle in whole pixels; once attached, the
    // implementation takes it and frameChanged is emitted.
    virtual void setPixelFrame(const Rectangle& pixelFrame);
    virtual Rectangle pixelFrame() const;
    // False: no window of the program asks the platform for pen-device input.
    virtual bool wantsPenInput() const { return false; }
    // With an implementation: the point's y converted between top-down and bottom-up screen
    // coordinates, true; false otherwise.
    virtual bool flipScreenY(omLinear::Point2d& point);
    // (0, 0): no limit.
    virtual omLinear::Vector2d minimumSize() const;
    virtual omLinear::Vector2d maximumSize() const;
    // Obtains an implementation and attaches it (see attachImplementation).
    virtual void createImplementation() = 0;
    // Visible, not minimized, state flag clear; the implementation shows the native window.
    virtual void show();
    // Not visible; the implementation hides the native window.
    virtual void hide();
    // With an implementation: not attached any more, the window's own connections to
    // implementationCreated and frameChanged removed, and the implementation told to destroy its
    // native window. The implementation reports its own deletion (bindImplementation).
    virtual void destroyImplementation();
    // With an implementation, both flags are stored and passed on.
    virtual void setMinimizedState(bool minimized, bool flag);
    // From the platform window after its frame changed, and when the user ends moving or sizing it;
    // empty.
    virtual void onFrameChanged(const Rectangle& pixelFrame);
    virtual void onMoveSizeEnded(const Rectangle& pixelFrame);
    // Appends the object (a native control, for one) to the root layout's overlay items, with one
    // reference.
    virtual void addOverlayItem(Entity* item);
    // Takes the object's entry out of the overlay items again, releasing its reference; false when it
    // has none.
    virtual bool removeOverlayItem(Entity* item);
    // The first step of attaching: subclasses build their layout and install their position
    // algorithms here; empty.
    virtual void initialize();
    // True: the walk goes on.
    virtual bool preVisit(ILayoutItemVisitContext& context);
    // Empty.
    virtual void postVisit(ILayoutItemVisitContext& context);
    // Runs after a new scale factor reached the layout, before scaleFactorChanged; empty.
    virtual void onScaleFactorChanged();

    // ---- implementation ------------------------------------------------------------------------------
    // Stores the implementation and listens to its destruction: the window then writes a line on the
    // toolkit's debug channel (level 3), forgets it and emits implementationDestroyed.
    void bindImplementation(ToolkitWindowImpl* implementation);
    // With a bound implementation, in this order: initialize, register with the window manager, the
    // implementation creates the native window, frameChanged runs the position algorithms from now on,
    // the window counts as attached, implementationCreated is emitted, onImplementationCreated runs (it
    // places the window), and the implementation hears that the window is placed.
    void attachImplementation();
    ToolkitWindowImpl* implementation() const { return m_implementation; }
    // Attached and not destroyed.
    bool hasImplementation() const { return m_implementationCreated != 0 && m_implementation != nullptr; }

    // ---- accessors -------------------------------------------------------------------------------------
    RootWindowLayout* rootLayout() const { return m_rootLayout.get(); }
    WindowStyle* style() const { return m_style.get(); }
    WindowDockStyle* dockStyle() const { return m_dockStyle.get(); }
    // The windows docked to this window, each with its attribute.
    WindowDockTargets* dockedWindows() const { return m_dockedWindows.get(); }
    // The windows this window is docked to, each with its attribute.
    WindowDockTargets* dockTargets() const { return m_dockTargets.get(); }
    WindowPosAlgs& positionAlgorithms() { return m_positionAlgorithms; }
    float scaleFactor() const { return m_scale; }
    bool isVisible() const { return m_visible != 0; }
    bool isMinimized() const { return m_minimized != 0; }
    bool stateFlag() const { return m_stateFlag != 0; }
    // The grouping key of the window manager; set it before the implementation is attached.
    Window* owner() const { return m_owner; }
    void setOwner(Window* owner) { m_owner = owner; }

    // ---- scale and conversions -------------------------------------------------------------------------
    // A change of less than 1e-6 does nothing; otherwise the layout takes the scale, then
    // onScaleFactorChanged, then scaleFactorChanged with the window and the scale.
    void setScaleFactor(float scale);
    // Through the root layout: pixels rounded half away from zero, logical values not rounded.
    int toPixels(double value) const;
    omLinear::Point2d toPixels(const omLinear::Point2d& point) const;
    Rectangle toPixels(const Rectangle& rectangle) const;
    double toLogical(double value) const;
    omLinear::Point2d toLogical(const omLinear::Point2d& point) const;
    Rectangle toLogical(const Rectangle& rectangle) const;
    // The integer forms: int(value x scale + 0.5) and int(value / scale + 0.5), truncated.
    int toPixels(int value) const;
    int toLogical(int value) const;

    // ---- platform queries (neutral answers without an implementation) -------------------------------
    float deviceScaleFactor() const;
    Image* backBufferImage() const;
    // The flag is read when the native window is made and passed on when it changes later.
    void setResizable(bool resizable);
    bool isResizable() const { return m_resizable != 0; }
    void setMinimumSize(int width, int height);
    void setMaximumSize(int width, int height);
    // Appends every monitor's work area; false without an implementation.
    bool monitorFrames(std::vector<Rectangle>& frames) const;
    // The work area of the monitor nearest the window; false without an implementation.
    bool monitorFrame(Rectangle& frame) const;
    bool monitorSize(int& width, int& height) const;
    // The rectangle overlaps one of the monitors.
    bool isOnAnyMonitor(const Rectangle& rectangle) const;
    // The first monitor, in the platform's order, whose overlap with the rectangle is both wider and
    // taller than the margin.
    bool monitorContaining(const Rectangle& rectangle, double margin, Rectangle& monitor) const;

    // ---- signals -----------------------------------------------------------------------------------------
    // Window*: the implementation was deleted.
    CallbackList implementationDestroyed;
    // Window*: the frame changed while attached.
    CallbackList frameChanged;
    // Window*: the implementation was attached.
    CallbackList implementationCreated;
    // Window*, float: the new scale factor.
    CallbackList scaleFactorChanged;

protected:
    // The flags of a shown window (visible, not minimized, state flag clear), without the platform.
    void markShown();

private:
    void onImplementationDestroyed(ToolkitImpl* implementation);
    void leaveDockRelations();

    ToolkitWindowImpl* m_implementation = nullptr;
    om::RefPtr<RootWindowLayout> m_rootLayout;
    om::RefPtr<WindowStyle> m_style;
    om::RefPtr<WindowDockStyle> m_dockStyle;
    om::RefPtr<WindowDockTargets> m_dockedWindows;
    om::RefPtr<WindowDockTargets> m_dockTargets;
    WindowPosAlgs m_positionAlgorithms;
    Window* m_owner = nullptr;
    CallbackConnection* m_positionConnection = nullptr;
    CallbackConnection* m_implementationConnection = nullptr;
    float m_scale = 1.0f;
    std::uint8_t m_minimized = 0;
    std::uint8_t m_stateFlag = 0;
    std::uint8_t m_visible = 0;
    std::uint8_t m_implementationCreated = 0;
    std::uint8_t m_resizable = 0;
};

// The item of the window's layout at the point (logical units of the window, each coordinate taken as
// int(v + 0.5)), or null.
WindowLayoutItem* findItemAt(Window* window, const omLinear::Point2d& point);

}  // namespace omUI
