#pragma once
// The frame thumbnail bar of the timeline: one cell per frame of the view range, each with the frame's
// number in a strip along its top and, for a key frame, its picture below. A click picks the current
// frame, a drag of a key frame's picture moves it, a drag along the number strip scrubs. The mouse
// handling is a small state machine (idle, pressed, dragging) over the bar as its context. Every
// question about frames goes to the panel's delegate; the bar holds no frame data.
//
// Positions are logical units of the bar: x from its left edge, y from its bottom edge.

#include <cstdint>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Toolkit/Layout/WindowLayout.h"
#include "Toolkit/Layout/WindowLayoutItemRep.h"

class ITimelinePanelDelegate;
class TpTimelinePanel;
class ilImage;

namespace omUI {
class Cursor;
class MouseEvent;
}  // namespace omUI

class TpFrameThumbLayoutItem;

namespace DragState {

class Context {
public:
    virtual ~Context() = default;
    // The cell index under the event, -1 outside; inNumberStrip tells the strip from the picture.
    virtual int frameAt(const omUI::MouseEvent& event, bool& inNumberStrip) = 0;
    virtual bool isKeyFrame(int index) = 0;
    virtual int dropTargetAt(int draggedIndex, const omUI::MouseEvent& event, int& side) = 0;
    virtual void moveFrame(int fromIndex, int toIndex, int side) = 0;
    virtual void showDragPreview(int index) = 0;
    virtual void showHandCursor() = 0;
    virtual void showArrowCursor() = 0;
    virtual void setDropMarkerVisible(bool visible) = 0;
    virtual void setDropMarker(int index, int side) = 0;
    virtual void setMouseCapture(bool capture) = 0;
    virtual void goToFrame(int index) = 0;
    virtual void beginScrub() = 0;
    virtual void scrubToFrame(int index) = 0;
    virtual void endScrub() = 0;
    virtual bool canMoveFrame(int fromIndex, int toIndex, int side) = 0;
    virtual void showNoDropCursor() = 0;
    // The old state is released after the new one is stored.
    virtual void setState(class State* state) = 0;
};

class State : public om::ReferenceCount {
public:
    // True when the event was consumed.
    virtual bool handleMouseEvent(const omUI::MouseEvent& event, Context& context) = 0;
};

class IdleState final : public State {
public:
    bool handleMouseEvent(const omUI::MouseEvent& event, Context& context) override;
};

class PreDragState final : public State {
public:
    PreDragState(int index, bool inNumberStrip, double x, double y)
        : m_index(index), m_inNumberStrip(inNumberStrip), m_x(x), m_y(y) {}
    bool handleMouseEvent(const omUI::MouseEvent& event, Context& context) override;

private:
    int m_index;
    bool m_inNumberStrip;
    double m_x;
    double m_y;
};

class DraggingState final : public State {
public:
    DraggingState(int index, bool scrubbing) : m_index(index), m_scrubbing(scrubbing) {}
    bool handleMouseEvent(const omUI::MouseEvent& event, Context& context) override;
    bool isScrubbing() const { return m_scrubbing; }

private:
    int m_index;
    bool m_scrubbing;
};

}  // namespace DragState

class TpFrameThumbsBarLayout : public omUI::WindowLayout, public DragState::Context {
public:
    TpFrameThumbsBarLayout(ITimelinePanelDelegate* delegate, TpTimelinePanel* panel);
    ~TpFrameThumbsBarLayout() override;

    // Rebuilds the cells for the delegate's view range; none when a cell would be narrower than 20.
    void refresh();
    // Marks the frame's cell dirty; with repaint set the panel repaints it at once.
    void updateThumb(int32_t frame, bool repaint);
    // Repaints the cells whose look depends on the current frame.
    void currentFrameChanged();

    // Events in the bar's parent's coordinates are moved into the bar's own.
    bool handleMouse(omUI::MouseEvent& event) override;
    // Events in the bar's own coordinates (the panel's mouse capture delivers them so).
    bool onMouseEvent(omUI::MouseEvent& event) override;

    // ---- the drag context -------------------------------------------------------------------------------
    int frameAt(const omUI::MouseEvent& event, bool& inNumberStrip) override;
    bool isKeyFrame(int index) override;
    int dropTargetAt(int draggedIndex, const omUI::MouseEvent& event, int& side) override;
    void moveFrame(int fromIndex, int toIndex, int side) override;
    void showDragPreview(int index) override;
    void showHandCursor() override;
    void showArrowCursor() override;
    void setDropMarkerVisible(bool visible) override;
    void setDropMarker(int index, int side) override;
    void setMouseCapture(bool capture) override;
    void goToFrame(int index) override;
    void beginScrub() override;
    void scrubToFrame(int index) override;
    void endScrub() override;
    bool canMoveFrame(int fromIndex, int toIndex, int side) override;
    void showNoDropCursor() override;
    void setState(DragState::State* state) override;

    double frameWidth() const { return m_frameWidth; }
    const std::vector<om::RefPtr<TpFrameThumbLayoutItem>>& cells() const { return m_items; }
    DragState::State* state() const { return m_state.get(); }
    bool isDropMarkerShown() const { return m_dropMarkerShown; }
    int dropMarkerIndex() const { return m_dropMarkerIndex; }
    int dropMarkerSide() const { return m_dropMarkerSide; }
    omUI::Cursor* previewCursor() const { return m_previewCursor.get(); }
    // The number strip's height in units (22 at scale 1).
    double numberStripHeight() const;

private:
    int hitIndex(const omUI::MouseEvent& event, bool verticalCheck, double& position, bool& inNumberStrip);
    int32_t viewStart();

    om::RefPtr<DragState::State> m_state;
    ITimelinePanelDelegate* m_delegate;
    TpTimelinePanel* m_panel;
    std::vector<om::RefPtr<TpFrameThumbLayoutItem>> m_items;
    om::RefPtr<omUI::Cursor> m_previewCursor;
    bool m_dropMarkerShown = false;
    int m_dropMarkerIndex = -1;
    int m_dropMarkerSide = 2;
    int32_t m_rememberedKeyFrame = 0;
    int32_t m_rememberedFrame = 0;
    double m_frameWidth = 0;
};

class TpFrameThumbLayoutItem : public omUI::WindowLayout {
public:
    TpFrameThumbLayoutItem(int32_t frameNumber, ITimelinePanelDelegate* delegate);
    ~TpFrameThumbLayoutItem() override;

    int32_t frameNumber() const { return m_frameNumber; }
    void setFrameWidth(int width) { m_frameWidth = width; }
    int frameWidth() const { return m_frameWidth; }
    void setDragActive(bool active) { m_dragActive = active; }
    bool isDragActive() const { return m_dragActive; }
    void setDropMarker(bool shown, int side) {
        m_dropMarkerShown = shown;
        m_dropMarkerSide = side;
    }
    bool isDropMarkerShown() const { return m_dropMarkerShown; }
    int dropMarkerSide() const { return m_dropMarkerSide; }
    void setFirst(bool first) { m_isFirst = first; }
    void setLast(bool last) { m_isLast = last; }
    bool isFirst() const { return m_isFirst; }
    bool isLast() const { return m_isLast; }

    // Through the delegate; all but isKeyFrame are false while the background is edited.
    bool isCurrentFrame();
    bool isAfterCurrentFrame();
    bool isKeyFrame();
    bool isCurrentKeyFrameStart();
    bool isInCurrentHold();
    om::RefPtr<ilImage> thumbnail(int width, int height);

private:
    bool editingBackground();

    int32_t m_frameNumber;
    int m_frameWidth = 1;
    ITimelinePanelDelegate* m_delegate;
    bool m_dragActive = false;
    bool m_dropMarkerShown = false;
    int m_dropMarkerSide = 2;
    bool m_isFirst = false;
    bool m_isLast = false;
};

// Draws one cell: the number strip, the separator and, for a key frame, the picture; the current frame,
// the current key frame's hold and a drop marker in blue.
class TpFrameThumbLayoutItemRep : public omUI::WindowLayoutItemRep {
public:
    TpFrameThumbLayoutItemRep() : omUI::WindowLayoutItemRep("frame.thumb.rep") {}
    void update(omUI::WindowLayoutItem* item) override;
    bool drawnAsCurrent() const { return m_drawnAsCurrent; }
    // How often the rep drew (tests count the cells a change repaints).
    int drawCount() const { return m_drawCount; }

private:
    bool m_drawnAsCurrent = false;
    int m_drawCount = 0;
};
