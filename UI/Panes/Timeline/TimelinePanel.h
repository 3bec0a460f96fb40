#pragma once
// TpTimelinePanel: the flipbook timeline, a horizontal panel 126 units high that docks to the main
// window. Between its grips it holds three sections side by side: the left palette (add key frame,
// insert empty frame, duplicate, clear or remove, the first frame and the view start), the middle
// section (the frame thumbnail bar and the background row above the scroll bar) and the right palette
// (go to beginning, previous, play or stop, next, play all, the ghost controls, the view end, the frame
// count, auto key frame and loop).
//
// The panel never reads the flipbook: it asks its ITimelinePanelDelegate (the controller) and answers
// its scroll bar as ITimelineScrollBarDelegate. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Toolkit/Layout/WindowLayout.h"
#include "Toolkit/Panes/HorizontalPanel.h"
#include "UI/Panes/Timeline/TimelineDelegates.h"

class TpBackgroundFrameThumbsBarLayout;
class TpButton;
class TpEditBox;
class TpFrameThumbsBarLayout;
class TpGhostColorLayout;
class TpPaneDropList;
class TpPaneGenericItemRep;
class TpTimelineScrollBar;
class ilImage;

namespace omUI {
class Color;
class ILayoutItemVisitContext;
class Image;
class NumEditBox;
class Rectangle;
class WindowLayout;
class WindowLayoutItem;
}  // namespace omUI

class TpTimelinePanel : public TpHorizontalPanel, public ITimelineScrollBarDelegate {
public:
    static constexpr int kContentHeight = 126;
    static constexpr int kLeftWidth = 84;
    static constexpr int kRightWidth = 205;
    static constexpr int kCellWidth = 20;
    static constexpr const char* kMoveHandleName = "timeline.palette.right.move.handle";

    // Button ids.
    enum : int32_t {
        kAddKeyFrame = 1,
        kInsertEmptyFrame = 2,
        kDuplicateKeyFrame = 3,
        kClearKeyFrame = 4,
        kGoToStart = 5,
        kPreviousFrame = 6,
        kNextFrame = 7,
        kPlay = 8,
        kPlayAll = 9,
        kPreviousGhosts = 10,
        kNextGhosts = 11,
        kAutoKeyFrame = 12,
        kLoop = 13,
    };

    TpTimelinePanel();
    ~TpTimelinePanel() override;

    // ---- what the controller calls ----------------------------------------------------------------------
    void setDelegate(ITimelinePanelDelegate* delegate) { m_delegate = delegate; }
    ITimelinePanelDelegate* delegate() const { return m_delegate; }
    // Bit 1 the scroll bar, 2 the thumbnail bar, 4 the view range boxes, 8 the frame-count box.
    void update(int32_t flags);
    void updateButtonStates();
    void setButtonEnabled(int32_t id, bool enabled);
    void setPlaying(bool playing);
    bool isPlaying() const { return m_playing; }
    void refreshFrameThumbnail(int32_t frame);
    void refreshFrames();
    // The middle section's width for a panel of the width (pixels), at least the view range's cells.
    void fitToWidth(int pixelWidth);
    int32_t cachedFrameCount() const { return m_cachedFrameCount; }
    void documentClosed() {}

    // ---- sizes ------------------------------------------------------------------------------------------
    int middlePixelWidth() const { return m_middlePixelWidth; }
    int middleWidth() const;
    int visibleFrameCount() const { return middleWidth() / kCellWidth; }
    int viewRangePixelWidth() const;

    // ---- the pane's and the horizontal panel's operations ------------------------------------------------
    int panelHeight() override { return kContentHeight; }
    bool isResizable() override { return true; }
    void widthLimits(int& minimum, int& maximum) override;
    bool applyContentWidth(int width) override;
    omString::IString leftGripImage(int look, int state) override;
    omString::IString rightGripImage(int look, int state) override;
    void buildBackgroundReps() override;
    void applyBackground() override;
    void initialize() override;
    bool isDragHandle(omUI::WindowLayoutItem* item) override;
    bool resetItemReps() override;
    void defaultOrigin(omLinear::Point2d& origin) override;
    std::int32_t dockEdges() override { return 2; }
    // The pane's placement, then the shared edit box is hidden (it belongs to a box being edited).
    bool placePane() override;
    bool preVisit(omUI::ILayoutItemVisitContext& context) override;
    void postVisit(omUI::ILayoutItemVisitContext& context) override;

    // ---- the scroll bar's delegate ----------------------------------------------------------------------
    bool validateViewStart(int32_t& start) override;
    bool validateViewEnd(int32_t& end) override;
    void scrollViewTo(int32_t start) override;
    void setViewStart(int32_t start) override;
    void setViewEnd(int32_t end) override;
    void beginViewDrag() override;
    void endViewDrag() override;

    // ---- input the panel's items report ----------------------------------------------------------------
    void onButtonClicked(std::uint32_t id);
    void onFrameNumberCommitted(TpEditBox* box, const omString::IString& text);
    void onShortcutChanged(int32_t command);
    void onPreviousGhostCount(int id);
    void onNextGhostCount(int id);
    void onPreviousGhostColor(std::uint32_t command);
    void onNextGhostColor(std::uint32_t command);

    // ---- parts (for tests and the items) ----------------------------------------------------------------
    TpButton* button(int32_t id) const;
    TpEditBox* playbackStartBox() const { return m_playbackStartBox.get(); }
    TpEditBox* playbackEndBox() const { return m_playbackEndBox.get(); }
    TpEditBox* frameCountBox() const { return m_frameCountBox.get(); }
    TpFrameThumbsBarLayout* thumbnailBar() const { return m_thumbnailBar.get(); }
    TpBackgroundFrameThumbsBarLayout* backgroundRow() const { return m_backgroundRow.get(); }
    TpTimelineScrollBar* scrollBar() const { return m_scrollBar.get(); }
    TpGhostColorLayout* previousGhostColorItem() const { return m_previousGhostColorItem.get(); }
    TpGhostColorLayout* nextGhostColorItem() const { return m_nextGhostColorItem.get(); }
    omUI::WindowLayout* middle() const { return m_middle.get(); }

    CallbackList trackingCallbacks;

private:
    void buildLayout();
    void buildLeftPalette();
    void buildMiddle();
    void buildRightPalette();
    om::RefPtr<omUI::WindowLayoutItem> createSeparator(int width, int height);
    TpButton* createChipButton(int32_t id, const char* name, int width, int height, const char16_t* image,
                               const omString::IString& tooltip);
    TpButton* createToggleButton(int32_t id, const char* name, int width, int height, const char16_t* on,
                                 const char16_t* off, const omString::IString& tooltip, bool checked);
    om::RefPtr<TpPaneDropList> createGhostCountList(const char* name, int32_t selected);
    om::RefPtr<TpEditBox> createFrameNumberBox(const char* name, const omString::IString& tooltip, int32_t value,
                                              bool native);
    void setWidthFromContent();
    void resizeContent(int contentPixelWidth);
    void clampCurrentFrameToView();
    omString::IString shortcutTooltip(int32_t id);
    void setButtonLook(TpButton* button, const char16_t* image, const omString::IString& tooltip);
    void drawShadows(omUI::ILayoutItemVisitContext& context);

    ITimelinePanelDelegate* m_delegate = nullptr;
    om::RefPtr<omUI::NumEditBox> m_nativeEditBox;
    om::RefPtr<omUI::WindowLayout> m_contentRow;
    om::RefPtr<omUI::WindowLayout> m_rightPalette;
    om::RefPtr<omUI::WindowLayout> m_middle;
    om::RefPtr<omUI::WindowLayout> m_middleSpacer;
    om::RefPtr<TpEditBox> m_playbackStartBox;
    om::RefPtr<TpEditBox> m_playbackEndBox;
    om::RefPtr<TpEditBox> m_animationStartBox;
    om::RefPtr<TpEditBox> m_frameCountBox;
    int32_t m_cachedFrameCount = 0;
    om::RefPtr<omUI::Image> m_shadowImages[2];
    std::map<int32_t, om::RefPtr<TpButton>> m_buttons;
    om::RefPtr<TpFrameThumbsBarLayout> m_thumbnailBar;
    om::RefPtr<TpBackgroundFrameThumbsBarLayout> m_backgroundRow;
    om::RefPtr<TpTimelineScrollBar> m_scrollBar;
    int m_middlePixelWidth = 708;
    bool m_playing = false;
    om::RefPtr<TpGhostColorLayout> m_previousGhostColorItem;
    om::RefPtr<TpGhostColorLayout> m_nextGhostColorItem;
    om::RefPtr<omUI::WindowLayoutItem> m_middleTopSeparator;
    om::RefPtr<omUI::WindowLayoutItem> m_middleBottomSeparator;
    om::RefPtr<TpPaneDropList> m_previousGhostCount;
    om::RefPtr<TpPaneDropList> m_nextGhostCount;
    om::RefPtr<TpPaneGenericItemRep> m_contentRep;
    // The picture button 4 shows now (key frame or held frame).
    std::u16string m_clearLook = u"timeline_delete.png";
};
