#pragma once
// The timeline's background row: the flipbook background shared by every frame, labelled
// "Background", between the thumbnail bar and the scroll bar. A click makes the background the edited
// stack; a click on the eye icon beside the label shows or hides it. While the background is edited
// the row has a blue border and no eye. All state lives behind the panel's delegate.

#include "Base/ReferenceCount.h"
#include "Toolkit/Layout/WindowLayout.h"
#include "Toolkit/Layout/WindowLayoutItemRep.h"

class ITimelinePanelDelegate;
class TpTimelinePanel;

namespace omUI {
class MouseEvent;
}

class TpBackgroundFrameThumbLayoutItemRep : public omUI::WindowLayoutItemRep {
public:
    explicit TpBackgroundFrameThumbLayoutItemRep(ITimelinePanelDelegate* delegate)
        : omUI::WindowLayoutItemRep("background.frame.thumb.rep"), m_delegate(delegate) {}
    void update(omUI::WindowLayoutItem* item) override;
    // The point (row units: x from the row's left, y from its bottom) lies on the eye: sets hover and
    // answers true; otherwise answers the previous hover and clears it.
    bool hitTestEye(double x, double y);
    bool hover() const { return m_hover; }
    void setDelegate(ITimelinePanelDelegate* delegate) { m_delegate = delegate; }

private:
    float m_eye[4] = {0, 0, 20, 20};
    bool m_hover = false;
    ITimelinePanelDelegate* m_delegate;
};

class TpBackgroundFrameThumbsBarLayout : public omUI::WindowLayout {
public:
    TpBackgroundFrameThumbsBarLayout(ITimelinePanelDelegate* delegate, TpTimelinePanel* panel);
    ~TpBackgroundFrameThumbsBarLayout() override;

    // The panel repaints the row at once.
    void repaint();
    bool handleMouse(omUI::MouseEvent& event) override;
    // Row units: x from the row's left edge, y from its bottom.
    bool onMouseEvent(omUI::MouseEvent& event) override;
    TpBackgroundFrameThumbLayoutItemRep* backgroundRep() const { return m_rep.get(); }

private:
    ITimelinePanelDelegate* m_delegate;
    TpTimelinePanel* m_panel;
    om::RefPtr<TpBackgroundFrameThumbLayoutItemRep> m_rep;
};
