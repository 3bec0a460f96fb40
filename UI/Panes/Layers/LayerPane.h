#pragma once
// TpLayerPane: the own-drawn, dockable layer window. Below its title it holds the scrolled list of rows
// (TpLayersLayout) with a scroll bar and, at the bottom, the footer (TpLayerPaneFooterLayout). It turns
// the mouse on the list into row hover and presses, opacity-slider drags and the reordering of layers by
// dragging a row's mover handle (with auto-scroll beyond the list), and hands every change to the layer
// pane's controller. One pane per process, made by the pane manager.
//
// Main thread only; its two timers fire from the main thread's dispatch.

#include <chrono>
#include <cstdint>
#include <functional>

#include "Base/CallbackList.h"
#include "Base/Linear/Vector2.h"
#include "Base/ReferenceCount.h"
#include "Toolkit/Geometry/Rectangle.h"
#include "Toolkit/Panes/VerticalResizablePane.h"

class TpLayerItem;
class TpLayerPaneFooterLayout;
class TpLayersLayout;
class TpPaneScrollBar;

namespace omUI {
class Cursor;
class EditBox;
class ScrollBar;
class Timer;
class WindowLayout;
class WindowLayoutItem;
}  // namespace omUI

// Where the pane's placement is kept between runs (the modeless-dialog manager's layers-editor values),
// installed by the program; without them the pane docks right at its default size.
struct TpLayerPanePlacement {
    // The top-left corner, logical, y up.
    std::function<bool(int& x, int& y)> savedPosition;
    std::function<bool(int& width, int& height)> savedSize;
    std::function<std::int32_t()> savedDock;
    std::function<void(int x, int y, int width, int height, std::int32_t dock)> saveFrame;
    std::function<void(bool open)> setOpen;
    static TpLayerPanePlacement& instance();
};

class TpLayerPane : public TpVerticalResizablePane {
public:
    static constexpr int kMinimumWidth = 204;
    static constexpr int kMinimumHeight = 182;
    static constexpr int kMaximumWidth = 450;
    static constexpr int kMaximumHeight = 1640;
    static constexpr int kFooterWidth = 203;
    // The two rows of the footer (buttons 7 + 20 + 7, list 23 + 10) need 67 units to be hit where drawn.
    static constexpr int kFooterHeight = 67;
    static constexpr int kDefaultDockSize = 200;

    TpLayerPane();
    ~TpLayerPane() override;

    // ---- the controller's ----
    void refreshLayers(bool force, bool showTop, bool third);
    void refreshLayersLayout(bool relayoutNow);
    void refreshRowImages();
    void refreshSelectedRows();
    void setCurrentRow(std::int32_t layer);
    bool extendSelectionTo(std::int32_t layer);
    bool toggleRow(std::int32_t layer);
    void showOpacity(float opacity);
    void refreshFooter();
    void updateCommandTooltip(std::int32_t commandId);
    void refreshBackgroundRow();
    void refreshFrameRows();
    void clearLayersLayoutState();
    TpLayerItem* currentRow() const;
    std::int32_t layerRowHeight() const;
    std::int32_t folderRowHeight() const;
    std::int32_t rowsWidthPixels() const;
    // The list's width in pixels from the last layout, -1 before.
    int rowsWidth() const { return m_rowsWidth; }

    TpLayersLayout* layersLayout() const { return m_layersLayout.get(); }
    TpLayerPaneFooterLayout* footer() const { return m_footer; }
    TpPaneScrollBar* scrollBar() const { return m_scrollBar.get(); }
    omUI::WindowLayoutItem* placeholder() const { return m_placeholder.get(); }
    bool isBuilt() const { return m_built; }
    bool isDraggingRow() const { return m_draggingRow; }
    bool isDraggingOpacity() const { return m_draggingOpacity; }
    omUI::Timer* autoScrollTimer() const { return m_autoScrollTimer.get(); }
    omUI::Timer* dropTimer() const { return m_dropTimer.get(); }
    std::int32_t dropIndex() const;
    bool isAutoScrollingUp() const;
    bool isAutoScrollingDown() const;

    // ---- steps of a row drag (public for the timers and for tests) ----
    void autoScrollTick();
    void commitDrop();
    void updateDropTarget();
    // The layer index under the window y (y up) and the pointer's distance below that row's top edge.
    std::int32_t dropTargetAt(double y, std::int32_t& offset);
    void scrollToFraction(double fraction);
    void updateScrollBar();

    // ---- window overrides ----
    void initialize() override;
    void relayout() override;
    void layoutForFrame(const omUI::Rectangle& pixelFrame) override;
    void onFrameChanged(const omUI::Rectangle& pixelFrame) override;
    void onMoveSizeEnded(const omUI::Rectangle& pixelFrame) override;
    void onScaleFactorChanged() override;
    bool preVisit(omUI::ILayoutItemVisitContext& context) override;
    void postVisit(omUI::ILayoutItemVisitContext& context) override;
    void redrawItem(omUI::WindowLayoutItem* item, bool updateNow, bool whole) override;
    bool itemVisibleRects(omUI::WindowUpdateContext& context, omUI::WindowLayoutItem* item,
                          std::vector<omUI::Rectangle>& rects) override;
    bool enterItem(omUI::MouseEvent& event, omUI::WindowLayoutItem* item) override;
    bool leaveItem(omUI::MouseEvent& event, omUI::WindowLayoutItem* item) override;
    bool onMouseEvent(omUI::MouseEvent& event) override;
    bool onLeave() override;
    bool mousePressed(omUI::MouseEvent& event) override;
    bool mouseReleased(omUI::MouseEvent& event) override;
    bool mouseMoved(omUI::MouseEvent& event, bool dragging) override;
    bool wheelTurned(omUI::WheelEvent& event) override;
    bool wantsArrowCursor(omUI::MouseEvent& event) override;
    void defaultOrigin(omLinear::Point2d& origin) override;
    bool storedFrame(omUI::Rectangle& frame) override;
    std::int32_t dockEdges() override;
    omLinear::Vector2d minimumSize() const override;
    omLinear::Vector2d maximumSize() const override;
    void paneMovedOrSized();

private:
    void buildLayout();
    void buildFooter();
    void autoScrollTickFrom(omUI::Timer* timer);
    void commitDropFrom(omUI::Timer* timer);
    void onScrolled(omUI::ScrollBar* bar, double position);
    // The item's logical frame in the window; false when it is not in the tree.
    bool itemFrame(omUI::WindowLayoutItem* item, omUI::Rectangle& frame);
    // The event moved into the item's own coordinates.
    omUI::MouseEvent eventFor(omUI::WindowLayoutItem* item, const omUI::MouseEvent& event);
    void hoverOver(omUI::MouseEvent& event, omUI::WindowLayoutItem* item);
    bool pressItem(omUI::MouseEvent& event, omUI::WindowLayoutItem* item);
    bool isHoverable(omUI::WindowLayoutItem* item) const;
    void beginRowDrag(omUI::MouseEvent& event, TpLayerItem* row);
    // This plain press follows the last on the same row's name within the platform's double-click time.
    bool isSecondPressOnName(const omUI::MouseEvent& event, TpLayerItem* row);
    void endRowDrag();
    bool opacityAt(const omUI::MouseEvent& event, float& opacity);
    void placeholderSize();
    void resizeVisibleRows(int newHeight);
    int chromeHeight() const;
    void applyLimits();

    bool m_built = false;
    TpLayerPaneFooterLayout* m_footer = nullptr;
    om::RefPtr<TpLayerPaneFooterLayout> m_footerRef;
    om::RefPtr<omUI::WindowLayout> m_container;
    om::RefPtr<omUI::WindowLayoutItem> m_placeholder;
    om::RefPtr<omUI::WindowLayout> m_layersContainer;
    om::RefPtr<omUI::WindowLayout> m_placeholderContainer;
    om::RefPtr<TpLayersLayout> m_layersLayout;
    om::RefPtr<TpPaneScrollBar> m_scrollBar;
    om::RefPtr<omUI::Timer> m_autoScrollTimer;
    om::RefPtr<omUI::Timer> m_dropTimer;
    om::RefPtr<omUI::EditBox> m_opacityEditBox;
    TpLayerItem* m_lastLayerItem = nullptr;
    bool m_draggingRow = false;
    bool m_rebuiltOnVisit = false;
    bool m_draggingOpacity = false;
    om::RefPtr<omUI::Cursor> m_dragCursor;
    omLinear::Point2d m_dragPoint{0, 0};
    int m_rowsWidth = -1;
    bool m_refreshOnResize = false;
    std::int32_t m_lastPressLayer = -1;
    std::chrono::steady_clock::time_point m_lastPressTime;
    omLinear::Point2d m_lastPressPoint{0, 0};
    CallbackList m_tracking;
};
