#pragma once
// TpHorizontalPanel: the shape of the horizontal bars (tool options bar, timeline). One row: a left
// grip, the content layout the subclass fills, and a right grip that holds the close button. It docks
// to the top or bottom edge of the main window and takes the grip and background look of that edge,
// is dragged by either grip, and, when the subclass allows it, is resized by dragging its left or right
// edge. Mouse events the pane base does not take go to the content layout, or to a captured item.

#include <cstdint>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Toolkit/Panes/Pane.h"

class TpPaneGenericItemRep;

class TpHorizontalPanel : public TpPane {
public:
    static constexpr const char* kContentName = "horizontal.panel.content";
    static constexpr const char* kLeftGripName = "horizontal.panel.left.grip";
    static constexpr const char* kRightGripName = "horizontal.panel.right.grip";
    static constexpr int kGripWidth = 18;
    static constexpr int kEdgeBand = 4;
    enum Look : int { kFloating = 0, kDockedTop = 1, kDockedBottom = 2 };

    TpHorizontalPanel();
    ~TpHorizontalPanel() override;

    // ---- what subclasses refine ------------------------------------------------------------------------------
    // The bar's height in logical units.
    virtual int panelHeight() = 0;
    virtual bool isResizable();
    // Limits of the content width, logical units.
    virtual void widthLimits(int& minimum, int& maximum);
    // True when the subclass gave its content the width itself.
    virtual bool applyContentWidth(int width);
    virtual void resizeFinished();
    virtual omString::IString leftGripImage(int look, int state);
    virtual omString::IString rightGripImage(int look, int state);
    virtual void buildBackgroundReps();
    virtual void applyBackground();

    omUI::WindowLayout* contentLayout() const { return m_content.get(); }
    omUI::WindowLayoutItem* leftGrip() const { return m_leftGrip.get(); }
    omUI::WindowLayout* rightGrip() const { return m_rightGrip.get(); }
    int look() const { return m_look; }
    bool isResizing() const { return m_resizing; }
    // Lays the bar out again after its content changed, keeping its vertical centre.
    void relayout() override;
    void setMouseCapture(omUI::WindowLayoutItem* item) { m_capture = item; }
    void releaseMouseCapture() { m_capture = nullptr; }
    omUI::WindowLayoutItem* mouseCapture() const { return m_capture.get(); }

    void initialize() override;
    bool isDragHandle(omUI::WindowLayoutItem* item) override;
    bool hoverDragHandle(omUI::MouseEvent& event, omUI::WindowLayoutItem* item, bool hover) override;
    bool dockStateChanged(omUI::DockAttribute* attribute, bool docked) override;
    bool dispatchMouse(omUI::MouseEvent& event) override;
    bool onMouseEvent(omUI::MouseEvent& event) override;

private:
    void applyLook();
    void beginResize(const omUI::MouseEvent& event, bool fromLeft);
    void resizeStep(double screenX);
    void endResize();
    void matchContentHeight();

    int m_look = kFloating;
    om::RefPtr<TpPaneGenericItemRep> m_leftGripReps[3];
    om::RefPtr<TpPaneGenericItemRep> m_rightGripReps[3];
    om::RefPtr<TpPaneGenericItemRep> m_backgroundReps[3];
    om::RefPtr<omUI::WindowLayout> m_content;
    om::RefPtr<omUI::WindowLayoutItem> m_leftGrip;
    om::RefPtr<omUI::WindowLayout> m_rightGrip;
    om::RefPtr<omUI::WindowLayoutItem> m_capture;
    bool m_resizing = false;
    double m_pressX = 0;
    double m_pressY = 0;
    bool m_fromLeft = false;
    int m_startWidth = 0;
    int m_lastWidth = 0;
};
