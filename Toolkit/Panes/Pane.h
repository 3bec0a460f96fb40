#pragma once
// TpPane: the base of every own-drawn pane (tool pane, layer pane, tool options bar, timeline, colour
// palette, the pane widgets' popup menus). A pane is a toolkit panel window whose whole content is a
// layout tree drawn by item reps. The base adds what every pane shares: a close button, dragging by the
// subclass's drag handles, snapping and docking to the main window through a docking position
// algorithm, a limit of 0.9 of the work-area height, hover and pressed states of items, mouse dispatch
// to overridable handlers, a per-pane cursor, a background colour, and drawing the reps into the image
// of the window's update walk. Its controller (not owned) shows, hides and moves it; the pane calls it
// back when the user closes or drags it.

#include <cstdint>
#include <vector>

#include "Base/CallbackList.h"
#include "Base/Linear/Vector2.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Toolkit/Geometry/Rectangle.h"
#include "Toolkit/Windows/PanelWindow.h"

class TpPaneController;
class TpPaneImage;

namespace omUI {
class Color;
class Cursor;
class DockAttribute;
class MouseEvent;
class WheelEvent;
class WindowLayout;
class WindowLayoutItem;
class WindowUpdateContext;
}  // namespace omUI

class TpPane : public omUI::PanelWindow {
public:
    static constexpr const char* kCloseButtonName = "Pane.closeButton";

    TpPane();
    ~TpPane() override;

    // ---- operations subclasses refine ----------------------------------------------------------------------
    // Invalidates the item's frame in window pixels (the whole window when whole is set, the item is not
    // found or the pane is hidden); paints at once when updateNow is set and the pane is visible.
    virtual void redrawItem(omUI::WindowLayoutItem* item, bool updateNow, bool whole);
    // An empty rectangle is the whole window.
    virtual void invalidateRect(const omUI::Rectangle& rect, bool updateNow);
    // Sizes, positions and docks the pane; false without a window.
    virtual bool placePane();
    // Hook for a subclass's own background; nothing.
    virtual void drawLayoutContent(omUI::WindowUpdateContext& context, omUI::WindowLayout* root, TpPaneImage* image);
    // Makes the pane image on first use, binds it to the walk's target, then drawLayoutContent.
    virtual void drawLayout(omUI::WindowUpdateContext& context, omUI::WindowLayout* root);
    virtual bool itemOrigin(omUI::WindowUpdateContext& context, omUI::WindowLayoutItem* item, omLinear::Point2d& origin);
    // The parts of the item to draw, in item pixels: the whole item without dirty rectangles, else its
    // intersections with them. False when there are none.
    virtual bool itemVisibleRects(omUI::WindowUpdateContext& context, omUI::WindowLayoutItem* item,
                                  std::vector<omUI::Rectangle>& rects);
    virtual bool setHoverItem(omUI::MouseEvent& event, omUI::WindowLayoutItem* item);
    virtual bool trackHover(omUI::MouseEvent& event);
    // Moves the pane while a drag handle is dragged with the left button alone.
    virtual bool dragPane(omUI::MouseEvent& event);
    virtual bool pressCloseButton(omUI::MouseEvent& event);
    virtual void closePane();
    virtual bool enterItem(omUI::MouseEvent& event, omUI::WindowLayoutItem* item);
    virtual bool leaveItem(omUI::MouseEvent& event, omUI::WindowLayoutItem* item);
    virtual bool updateItemState(omUI::MouseEvent& event, omUI::WindowLayoutItem* item, bool hover);
    virtual bool hoverCloseButton(omUI::MouseEvent& event, omUI::WindowLayoutItem* item, bool hover);
    virtual bool hoverDragHandle(omUI::MouseEvent& event, omUI::WindowLayoutItem* item, bool hover);
    virtual bool isDragHandle(omUI::WindowLayoutItem* item);
    virtual bool customDrawItem(omUI::WindowUpdateContext& context, omUI::WindowLayoutItem* item);
    // True when the subclass changed its look itself.
    virtual bool dockStateChanged(omUI::DockAttribute* attribute, bool docked);
    virtual bool resetItemReps();
    virtual bool dispatchMouse(omUI::MouseEvent& event);
    virtual bool mousePressed(omUI::MouseEvent& event);
    virtual bool mouseDoubleClicked(omUI::MouseEvent& event);
    virtual bool mouseReleased(omUI::MouseEvent& event);
    virtual bool mouseMoved(omUI::MouseEvent& event, bool dragging);
    virtual bool wheelTurned(omUI::WheelEvent& event);
    virtual bool wantsArrowCursor(omUI::MouseEvent& event);
    virtual bool wantsCursorUpdate(omUI::MouseEvent& event);
    // The main window's frame origin.
    virtual void defaultOrigin(omLinear::Point2d& origin);
    // A remembered frame; false in the base.
    virtual bool storedFrame(omUI::Rectangle& frame);
    // 0: no docking at placement.
    virtual std::int32_t dockEdges();
    virtual std::int32_t dockMode();
    virtual omUI::Window* dockTarget();
    virtual void reclampSize();
    virtual void clampSizeToScreen();
    // The height held to 0.9 of the nearest monitor's work-area height; the width is not limited.
    virtual void limitSize(int& width, int& height);

    // ---- window and handler overrides -------------------------------------------------------------------------
    // The content: background colour, close button, docking algorithm, owner, dock and scale listeners.
    void initialize() override;
    // Places the pane.
    void onImplementationCreated() override;
    // One item of an update walk, with the resources' image scale at the pane's.
    void onUpdateVisit(omUI::WindowUpdateContext& context, omUI::WindowLayoutItem* item) override;
    bool onMouseEvent(omUI::MouseEvent& event) override;
    bool onWheelEvent(omUI::WheelEvent& event) override;
    bool onEnter() override;
    bool onLeave() override;
    bool updateCursor(omUI::MouseEvent& event) override;

    // The factory's main window and named cursors; null without a factory.
    static omUI::Window* factoryMainWindow();
    static omUI::Cursor* factoryCursor(std::int32_t kind);

    // ---- helpers ----------------------------------------------------------------------------------------------
    // The window's content hook by its pane name.
    void createContent() { initialize(); }
    bool updatePlacement() { return placePane(); }
    // The draw of one item of an update walk into its visible rectangles; true when anything was drawn.
    bool drawItemRep(omUI::WindowUpdateContext& context, omUI::WindowLayoutItem* item);
    // The edges of the pane's dock attribute for the target, 0 when not docked to it.
    std::int32_t dockedEdge(omUI::Window* target) const;
    omUI::WindowLayoutItem* findNamedItem(const omString::CString& name, omUI::Rectangle& frame);
    // The part of inner inside outer, in inner's pixels; false when either is missing or they do not meet.
    bool itemPartWithin(omUI::WindowLayoutItem* outer, omUI::WindowLayoutItem* inner, omUI::Rectangle& innerFrame,
                        omUI::Rectangle& part);

    void setController(TpPaneController* controller) { m_controller = controller; }
    TpPaneController* controller() const { return m_controller; }
    omUI::WindowLayoutItem* hoverItem() const { return m_hoverItem; }
    omUI::WindowLayoutItem* closeButton() const { return m_closeButton.get(); }
    TpPaneImage* paneImage() const { return m_paneImage.get(); }
    void setBackgroundColor(omUI::Color* colour);
    omUI::Color* backgroundColor() const { return m_background.get(); }
    void setCursor(omUI::Cursor* cursor) { m_cursor = cursor; }
    omUI::Cursor* cursor() const { return m_cursor; }
    void setTrackHoverWhileButtonHeld(bool track) { m_trackHoverWhileHeld = track; }
    bool trackHoverWhileButtonHeld() const { return m_trackHoverWhileHeld; }
    void beginPlacing() { m_placing = true; }
    void endPlacing() { m_placing = false; }
    bool isPlacing() const { return m_placing; }
    const omLinear::Point2d& pressScreenPosition() const { return m_pressScreen; }

protected:
    void clearHoverItem() { m_hoverItem = nullptr; }
    // The close button's rule: always shown while floating; docked, only while the mouse is over a drag
    // handle or the button. Answers whether the visibility changed.
    bool applyCloseButtonRule(bool mouseOver);
    bool isDocked() const;

private:
    void onDockChanged(omUI::DockAttribute* attribute, bool docked);
    void onScaleChanged(omUI::Window* window, float scale);

    om::RefPtr<TpPaneImage> m_paneImage;
    TpPaneController* m_controller = nullptr;
    omUI::WindowLayoutItem* m_hoverItem = nullptr;
    om::RefPtr<omUI::WindowLayoutItem> m_closeButton;
    omLinear::Point2d m_pressScreen{0, 0};
    omLinear::Point2d m_pressWindow{0, 0};
    om::RefPtr<omUI::Color> m_background;
    omUI::Cursor* m_cursor = nullptr;
    bool m_trackHoverWhileHeld = false;
    bool m_placing = false;
    bool m_savedDeferral = true;
    CallbackConnection* m_dockConnection = nullptr;
    CallbackConnection* m_scaleConnection = nullptr;
};
