#pragma once
// The timeline scroll bar below the thumbnail bar and the background row: a body spanning the view
// range, labelled with its first and last frame, between a left and a right handle. Dragging a handle
// moves one end of the view, dragging the body moves the whole view, a press on the empty track pages.
// The bar keeps its own copy of the frame count and the view; every change goes to its delegate (the
// panel), which may adjust the requested values.

#include <cstdint>

#include "Base/ReferenceCount.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Layout/WindowLayout.h"
#include "Toolkit/Layout/WindowLayoutItemRep.h"

class ITimelineScrollBarDelegate;
class TpTimelinePanel;

namespace omUI {
class MouseEvent;
}

class TpTimelineScrollBarBodyRep : public omUI::WindowLayoutItemRep {
public:
    TpTimelineScrollBarBodyRep() : omUI::WindowLayoutItemRep("scroll.body.rep") {}
    void update(omUI::WindowLayoutItem* item) override;
    void setLabels(int32_t start, int32_t end);
    int32_t startLabel() const { return m_startLabel; }
    int32_t endLabel() const { return m_endLabel; }

private:
    om::RefPtr<omUI::Image> m_normal;
    om::RefPtr<omUI::Image> m_pressed;
    int32_t m_startLabel = 1;
    int32_t m_endLabel = 2;
    float m_loadedScale = -1;
};

class TpTimelineScrollBar : public omUI::WindowLayout {
public:
    enum Part : int { kNone = -1, kLeftHandle = 0, kRightHandle = 1, kBody = 2 };

    TpTimelineScrollBar(ITimelineScrollBarDelegate* delegate, TpTimelinePanel* panel);
    ~TpTimelineScrollBar() override;

    void setWidth(int width);
    void setFrameCount(int32_t count) { m_frameCount = count; }
    void setViewStart(int32_t start);
    void setViewEnd(int32_t end);
    // Sizes the body and places the left handle from the view; the panel repaints the bar.
    void relayout();

    // The geometry in units of the bar's width W: the frame step (W - 104) / frames, 0 when the bar
    // has no room for steps; the left handle's x; the body's width.
    double frameStep() const;
    int handleX() const;
    int bodyWidth() const;

    bool handleMouse(omUI::MouseEvent& event) override;
    // Bar units: x from the bar's left edge, y from its bottom.
    bool onMouseEvent(omUI::MouseEvent& event) override;

    int32_t frameCount() const { return m_frameCount; }
    int32_t viewStart() const { return m_viewStart; }
    int32_t viewEnd() const { return m_viewEnd; }
    int draggedPart() const { return m_dragged; }
    omUI::WindowLayoutItem* leftHandle() const { return m_left.get(); }
    omUI::WindowLayoutItem* rightHandle() const { return m_right.get(); }
    omUI::WindowLayoutItem* body() const { return m_body.get(); }

private:
    int partAt(double x, double y) const;
    void setPressed(bool pressed);
    void dragTo(double x);
    void page(double x);

    ITimelineScrollBarDelegate* m_delegate;
    TpTimelinePanel* m_panel;
    om::RefPtr<omUI::WindowLayoutItem> m_left;
    om::RefPtr<omUI::WindowLayoutItem> m_right;
    om::RefPtr<omUI::WindowLayoutItem> m_body;
    om::RefPtr<TpTimelineScrollBarBodyRep> m_bodyRep;
    int32_t m_frameCount = 100;
    int32_t m_viewStart = 1;
    int32_t m_viewEnd = 2;
    int m_dragged = kNone;
    int m_dragStartX = 0;
    int32_t m_dragViewStart = 1;
    int32_t m_dragViewEnd = 2;
};
