#pragma once
// TpVerticalResizablePane: the shape of the tall side panes (the layer pane). A title bar (the drag
// handle, with the close button and an optional title text) over a content area over a bottom bar with
// a resize mark, on a nine-slice background that follows the docking: floating, docked at the main
// window's left edge or at its right edge. The user resizes it with the window's sizing border; every
// frame change from the platform lays the parts out for the new frame.

#include <cstdint>

#include "Base/Linear/Vector2.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Toolkit/Panes/Pane.h"

class TpPaneNineSliceRep;
class TpPanTextItem;

// Two nine-slice insets in logical units: sides (left, right) or ends (top, bottom).
struct TpBorderPair {
    int first = 0;
    int second = 0;
};

class TpVerticalResizablePane : public TpPane {
public:
    static constexpr const char* kTitleName = "vertical.resize.title";
    static constexpr const char* kBottomName = "vertical.resize.bottom";
    static constexpr const char* kContentName = "vertical.resize.content";
    static constexpr const char* kBackgroundName = "vertical.resize.backgound";
    static constexpr const char* kResizeMarkName = "vertical.resize.rezieFlag";
    static constexpr const char* kTitleTextName = "vertical.resize.title.text";
    // The stored origin that means "none yet".
    static constexpr int kUnsetOrigin = 32767;

    TpVerticalResizablePane();
    ~TpVerticalResizablePane() override;

    // ---- what subclasses refine ------------------------------------------------------------------------------
    // Gives the parts their sizes for the pixel frame and places them.
    virtual void layoutForFrame(const omUI::Rectangle& pixelFrame);
    virtual void partsResized();
    // The origin (bottom-left, logical) for a stored top-left position: kept when it is still on a
    // monitor, else a default beside the main window's edge. Always true.
    virtual bool validatedOrigin(const omLinear::Point2d& position, std::int32_t edge, bool strict, int bottomOffset,
                                 omLinear::Point2d& origin);
    // The nine-slice borders of the background pictures: sides (left, right), ends (top, bottom).
    virtual void backgroundBorders(TpBorderPair& sides, TpBorderPair& ends);

    // ---- settings ---------------------------------------------------------------------------------------------
    void setResizable(bool resizable);
    bool isResizable() const { return m_resizable; }
    void setTitle(const omString::IString& title);
    const omString::IString& title() const { return m_title; }
    void setTitleHeight(int height) { m_titleHeight = height; }
    void setBottomHeight(int height) { m_bottomHeight = height; }
    int titleHeight() const { return m_titleHeight; }
    int bottomHeight() const { return m_bottomHeight; }
    // The content's pixel height for a total pixel height.
    int contentHeightFor(int totalHeight) const;
    void setDockedLeftBackground(const omString::IString& normal, const omString::IString& over,
                                 const omString::IString& pressed, const omString::IString& disabled,
                                 const TpBorderPair& sides, const TpBorderPair& ends);
    void setDockedRightBackground(const omString::IString& normal, const omString::IString& over,
                                  const omString::IString& pressed, const omString::IString& disabled,
                                  const TpBorderPair& sides, const TpBorderPair& ends);

    omUI::WindowLayout* contentLayout() const { return m_content.get(); }
    omUI::WindowLayout* titleLayout() const { return m_titleLayout.get(); }
    omUI::WindowLayout* bottomLayout() const { return m_bottom.get(); }
    omUI::WindowLayout* backgroundLayout() const { return m_background.get(); }
    omUI::WindowLayoutItem* resizeMark() const { return m_resizeMark.get(); }
    TpPanTextItem* titleText() const { return m_titleText.get(); }

    // ---- overrides --------------------------------------------------------------------------------------------
    void onFrameChanged(const omUI::Rectangle& pixelFrame) override;
    void onMoveSizeEnded(const omUI::Rectangle& pixelFrame) override;
    void applyPositionAlgorithms(omUI::Window* window) override;
    void initialize() override;
    void redrawItem(omUI::WindowLayoutItem* item, bool updateNow, bool whole) override;
    bool isDragHandle(omUI::WindowLayoutItem* item) override;
    bool hoverDragHandle(omUI::MouseEvent& event, omUI::WindowLayoutItem* item, bool hover) override;
    bool dockStateChanged(omUI::DockAttribute* attribute, bool docked) override;

private:
    om::RefPtr<TpPaneNineSliceRep> makeBackground(const char* name, const omString::IString& normal,
                                                  const omString::IString& over, const omString::IString& pressed,
                                                  const omString::IString& disabled, const TpBorderPair& sides,
                                                  const TpBorderPair& ends);
    void placeTitleItems();
    void updateTitleText();

    om::RefPtr<omUI::WindowLayout> m_titleLayout;
    om::RefPtr<omUI::WindowLayout> m_bottom;
    om::RefPtr<omUI::WindowLayout> m_content;
    om::RefPtr<omUI::WindowLayout> m_background;
    om::RefPtr<omUI::WindowLayoutItem> m_resizeMark;
    om::RefPtr<TpPanTextItem> m_titleText;
    om::RefPtr<TpPaneNineSliceRep> m_floatingBackground;
    om::RefPtr<TpPaneNineSliceRep> m_rightBackground;
    om::RefPtr<TpPaneNineSliceRep> m_leftBackground;
    int m_titleHeight = 20;
    int m_bottomHeight = 13;
    omString::IString m_title;
    bool m_resizable = true;
};
