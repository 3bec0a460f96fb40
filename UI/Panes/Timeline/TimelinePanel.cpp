/*
 * Builds the flipbook timeline's pane from a left palette, a middle section and a right palette,
 * and keeps it in step with the document. Clicks, typed frame numbers and scroll-bar drags go to
 * m_delegate; values come back through update, whose flag bits choose the parts to refresh: 1
 * scroll bar, 2 thumbnails, 4 playback boxes, 8 frame count. The width of the middle section is
 * held in pixels in m_middlePixelWidth, and resizeContent spreads it over that section's layouts.
 * m_buttons finds a button by its id, for enabling, tooltips and pictures. The layout has to be
 * built before most of this has an effect, so many methods test for missing parts or a missing
 * delegate first.
 */
#include "UI/Panes/Timeline/TimelinePanel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Commands/CommandManager/CommandRegistry.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Platform/ResourceManager.h"
#include "Toolkit/Controls/EditBox.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Layout/WindowLayout.h"
#include "Toolkit/Layout/WindowLayoutItemRep.h"
#include "Toolkit/Panes/PaneButton.h"
#include "Toolkit/Panes/PaneDropList.h"
#include "Toolkit/Panes/PaneEditBox.h"
#include "Toolkit/Panes/PaneImage.h"
#include "Toolkit/Panes/PaneItemReps.h"
#include "Toolkit/Visit/WindowUpdateContext.h"
#include "Toolkit/Win32/Popup.h"
#include "Toolkit/Win32/WinFakeMainWindow.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Dialogs/Hotkeys/HotkeyHandler.h"
#include "UI/Panes/Timeline/BackgroundFrameRow.h"
#include "UI/Panes/Timeline/FrameThumbsBar.h"
#include "UI/Panes/Timeline/GhostColorItem.h"
#include "UI/Panes/Timeline/TimelinePanelController.h"
#include "UI/Panes/Timeline/TimelineScrollBar.h"
#include "UI/Panes/Timeline/TimelineTexts.h"
#include "XML/MessageBox.h"

using omString::IString;

namespace {

const char16_t* const kChipOver = u"bk_timeline_chip_over.png";
const char16_t* const kChipDown = u"bk_timeline_chip_down.png";

// These names are also the identity of the boxes: onFrameNumberCommitted compares a box's name
// with them to learn which number was typed. A box created under another name would skip all three
// branches there.
constexpr const char* kPlaybackStartName = "timeline.palette.left.playback.start";
constexpr const char* kPlaybackEndName = "timeline.palette.right.playback.end";
constexpr const char* kFrameCountName = "timeline.palette.right.animation.end";

// The background is a flat opaque colour carried by the layout's rep, not a picture.
om::RefPtr<omUI::WindowLayout> filledLayout(const char* name, std::int32_t orientation, int r, int g, int b) {
    om::RefPtr<omUI::WindowLayout> layout(new omUI::WindowLayout(name, orientation));
    om::RefPtr<omUI::WindowLayoutItemRep> rep(new omUI::WindowLayoutItemRep("na"));
    rep->setColor(omUI::Color::create(r, g, b, 255).get());
    layout->setRep(rep.get());
    return layout;
}

// A fixed gap between other items. Given the name kMoveHandleName it also becomes a place to drag
// the pane by, because isDragHandle goes by the name.
om::RefPtr<omUI::WindowLayoutItem> plainItem(const char* name, int width, int height) {
    om::RefPtr<omUI::WindowLayoutItem> item(new omUI::WindowLayoutItem(name));
    item->setSize(width, height);
    item->setInteractive(false);
    return item;
}

// The leading "%d" of a text: leading white space and a sign accepted, trailing characters ignored.
bool readFrameNumber(const IString& text, int32_t& value) {
    const std::string utf8(text.asUTF8());
    const char* start = utf8.c_str();
    char* end = nullptr;
    const long long parsed = std::strtoll(start, &end, 10);
    if (end == start) {
        return false;
    }
    // Clamping keeps an oversized number oversized: 99999999999 becomes 2147483647 and fails the
    // caller's range test, where a plain cast would wrap it to some other number. When no digits
    // are found the function has already returned with value untouched.
    value = int32_t(std::clamp<long long>(parsed, INT32_MIN, INT32_MAX));
    return true;
}

// The box offers OK alone, so it can only inform; the caller carries on whatever the user does.
void information(const char16_t* text) {
    omMessageBox(timelineText(text), IString(), kMessageBoxInformation, kMessageBoxOK, kMessageBoxResultOK);
}

}  // namespace

TpTimelinePanel::TpTimelinePanel() {
    // The subscription starts before the layout exists. onShortcutChanged copes with that, because
    // it finds no button in the empty m_buttons and returns.
    omRTB::connect(commandRegistry().shortcutChanged, this, &TpTimelinePanel::onShortcutChanged);
}

TpTimelinePanel::~TpTimelinePanel() {
    // A destructor's body runs before the members are destroyed, so the callbacks are dropped
    // while the panel is still whole.
    trackingCallbacks.clear();
}

int TpTimelinePanel::middleWidth() const {
    // The pixel width is the stored value; this logical width is derived from it and cut to a
    // whole number, so it should not be used to compute the pixels back.
    return int(toLogical(double(m_middlePixelWidth)));
}

int TpTimelinePanel::viewRangePixelWidth() const {
    // Both ends of the view belong to it, hence the added 1: a view from 3 to 12 shows 10 frames.
    // One cell is turned into whole pixels first and then multiplied, so that rounding does not
    // build up across the cells. At least one cell is counted, also without a delegate.
    const int frames = m_delegate != nullptr ? m_delegate->viewEnd() - m_delegate->viewStart() + 1 : 1;
    return toPixels(kCellWidth) * std::max(frames, 1);
}

// ---- building --------------------------------------------------------------------------------------------------

void TpTimelinePanel::initialize() {
    // Read before the base class runs, since a content layout that already exists means the panel
    // was built earlier. A second call then initializes only the base and does not add the
    // palettes twice.
    const bool first = contentLayout() == nullptr;
    TpHorizontalPanel::initialize();
    if (first) {
        buildLayout();
    }
}

void TpTimelinePanel::buildLayout() {
    // The native edit box has to exist before the palettes are built, because createFrameNumberBox
    // hands it to the boxes made there. When this condition fails they get a null pointer in its
    // place.
    if (omUI::isPopupWindow(nullptr)) {
        m_nativeEditBox = new omUI::NumEditBox("timeline.editbox", this);
        m_nativeEditBox->setFrame(omUI::Rectangle(0, 0, 1, 1));
    }
    omUI::WindowLayout* content = contentLayout();
    content->setOrientation(omUI::WindowLayout::kVertical);
    content->setFixedSize(0, kContentHeight);
    m_contentRow = filledLayout("timeline.content", omUI::WindowLayout::kHorizontal, 236, 236, 236);
    // The height goes to pixels and back, so the logical value matches a whole number of pixels at
    // the current scale.
    m_contentRow->setFixedSize(0, toLogical(double(toPixels(kContentHeight))));
    content->addItem(m_contentRow.get());
    // The row is horizontal, so the order of these three calls is the order of the sections in it.
    // The middle section also calls update, which at that point finds the left palette ready and
    // the right one still empty.
    buildLeftPalette();
    buildMiddle();
    buildRightPalette();
    relayout();
    // Done last, when the buttons are all in m_buttons; with an empty map the call would return at
    // once.
    updateButtonStates();
}

om::RefPtr<omUI::WindowLayoutItem> TpTimelinePanel::createSeparator(int width, int height) {
    om::RefPtr<omUI::WindowLayoutItem> item(new omUI::WindowLayoutItem("separator"));
    item->setSize(width, height);
    item->setInteractive(false);
    om::RefPtr<omUI::WindowLayoutItemRep> rep(new omUI::WindowLayoutItemRep("na"));
    rep->setColor(omUI::Color::create(174, 176, 178, 255).get());
    item->setRep(rep.get());
    return item;
}

// Creates a 'chip' button: its own picture at rest, and the shared over and down pictures for the
// mouse. The id serves both as the value onButtonClicked switches on and as the key in m_buttons,
// so it has to be unique; a second button with the same id would take over the entry. The map
// holds a reference, which keeps the returned plain pointer valid.
TpButton* TpTimelinePanel::createChipButton(int32_t id, const char* name, int width, int height, const char16_t* image,
                                            const IString& tooltip) {
    om::RefPtr<TpButton> button(new TpButton(id, name, this));
    button->setSize(width, height);
    button->setImages(IString(image), IString(kChipOver), IString(kChipDown));
    button->setLabel(tooltip);
    omRTB::connect(button->clickedCallbacks, this, &TpTimelinePanel::onButtonClicked);
    m_buttons[id] = button;
    return button.get();
}

TpButton* TpTimelinePanel::createToggleButton(int32_t id, const char* name, int width, int height, const char16_t* on,
                                              const char16_t* off, const IString& tooltip, bool checked) {
    om::RefPtr<TpToggleButton> button(new TpToggleButton(id, name, this));
    button->setSize(width, height);
    // The height decides the style. The buttons 40 high get the shared over and down pictures; the
    // lower ones, such as the 22 high Loop button, show the same on or off picture in both slots
    // of each state.
    if (height == 40) {
        button->setOnOffImages(IString(on), IString(off), IString(kChipOver), IString(kChipDown));
    } else {
        button->setOnOffItemImages(IString(on), IString(on), IString(off), IString(off));
    }
    button->setLabel(tooltip);
    button->setChecked(checked);
    omRTB::connect(button->clickedCallbacks, this, &TpTimelinePanel::onButtonClicked);
    m_buttons[id] = button;
    return button.get();
}

// With native set the box receives the one shared m_nativeEditBox, otherwise a null pointer. The
// value is set before the callback is connected, so the starting number is not handled as a number
// typed by the user.
om::RefPtr<TpEditBox> TpTimelinePanel::createFrameNumberBox(const char* name, const IString& tooltip, int32_t value,
                                                           bool native) {
    om::RefPtr<TpEditBox> box(new TpEditBox(name, native ? m_nativeEditBox.get() : nullptr, this));
    box->setLabel(tooltip);
    box->setSize(40, 22);
    box->setTextSize(30, 12);
    box->setTextPosition(5, 5);
    box->setTextScale(0.9f);
    // This range is only a coarse one, 1 to 9999. The real limits depend on the document and are
    // tested in onFrameNumberCommitted.
    box->setRange(9999, 1);
    box->setValue(value);
    omRTB::connect(box->valueChangedCallbacks, this, &TpTimelinePanel::onFrameNumberCommitted);
    return box;
}

om::RefPtr<TpPaneDropList> TpTimelinePanel::createGhostCountList(const char* name, int32_t selected) {
    om::RefPtr<TpPaneDropList> list(new TpPaneDropList(name, this));
    list->setSize(42, 40);
    const IString popup(u"timeline_ghostPopUp.png");
    // The same picture stands for all four states, so the list looks alike at rest and under the
    // mouse.
    list->setRep(new TpPaneGenericItemRep("na", popup, popup, popup, popup));
    list->setHeight(19);
    list->setWidth(24);
    list->setTextX(6);
    list->setTextY(10);
    list->setFontName(IString(u"Microsoft Sans Serif"));
    list->setTextColor(omUI::Color::create(89, 89, 89, 255).get());
    list->setTextSize(8);
    list->setOption(1);
    list->build();
    list->setMenuWidth(50);
    list->setTextItemHeight(19);
    list->setMenuFontSize(8);
    list->setMenuFontName(IString(u"Microsoft Sans Serif"));
    list->setMenuTextColor(omUI::Color::create(89, 89, 89, 255).get());
    // The entries run from 1 to 10 while their indexes run from 0 to 9. The ghost count callbacks
    // add the 1 back.
    for (int n = 1; n <= 10; ++n) {
        char text[12];
        std::snprintf(text, sizeof(text), "%d", n);
        list->addItem(IString(text, omString::kUTF8Encoding));
    }
    // A count outside the list is pulled to its nearest entry: 0 selects index 0, the entry 1, and
    // 12 selects index 9, the entry 10. The callers connect their callback after this returns, so
    // the first selection does not reach the delegate.
    list->select(std::clamp(selected, 1, 10) - 1);
    return list;
}

// Stacks a separator, a spacer, two columns of two buttons, another spacer, the two frame-number
// boxes and a closing separator, and adds the result to the content row.
void TpTimelinePanel::buildLeftPalette() {
    om::RefPtr<omUI::WindowLayout> left =
        filledLayout("timeline.palette.left", omUI::WindowLayout::kVertical, 236, 236, 236);
    left->addItem(createSeparator(kLeftWidth, 1).get());
    left->addItem(plainItem("left.palette.spacer", kLeftWidth, 11).get());
    om::RefPtr<omUI::WindowLayout> buttons(new omUI::WindowLayout("horizontal.container", omUI::WindowLayout::kHorizontal));
    om::RefPtr<omUI::WindowLayout> first(new omUI::WindowLayout("vertical.container", omUI::WindowLayout::kVertical));
    om::RefPtr<omUI::WindowLayout> second(new omUI::WindowLayout("vertical.container", omUI::WindowLayout::kVertical));
    first->addItem(createChipButton(kDuplicateKeyFrame, "timeline.palette.left.duplicate", 40, 40,
                                    u"timeline_duplicate.png", timelineText(u"Duplicate keyframe")));
    first->addItem(createChipButton(kAddKeyFrame, "timeline.palette.left.add", 40, 40, u"timeline_add_Keyframe.png",
                                    timelineText(u"Add keyframe")));
    second->addItem(createChipButton(kClearKeyFrame, "timeline.palette.left.delete", 40, 40, u"timeline_delete.png",
                                     timelineText(u"Clear keyframe")));
    second->addItem(createChipButton(kInsertEmptyFrame, "timeline.palette.left.add", 40, 40,
                                     u"timeline_add_EmptyFrame.png", timelineText(u"Insert empty frame")));
    buttons->addItem(first.get());
    buttons->addItem(second.get());
    left->addItem(buttons.get());
    left->addItem(plainItem("left.palette.spacer2", kLeftWidth, 11).get());
    om::RefPtr<omUI::WindowLayout> boxes(new omUI::WindowLayout("horizotnal.container", omUI::WindowLayout::kHorizontal));
    // The first frame is 1 and cannot be changed, so this box is disabled and gets no native edit
    // box.
    m_animationStartBox = createFrameNumberBox("timeline.palette.left.animation.start", IString(), 1, false);
    m_animationStartBox->setDisabled(true);
    m_playbackStartBox = createFrameNumberBox(kPlaybackStartName, timelineText(u"Playback start frame"),
                                              m_delegate != nullptr ? m_delegate->viewStart() : 1, true);
    boxes->addItem(m_animationStartBox.get());
    boxes->addItem(m_playbackStartBox.get());
    left->addItem(boxes.get());
    left->addItem(createSeparator(kLeftWidth, 1).get());
    m_contentRow->addItem(left.get());
}

void TpTimelinePanel::buildMiddle() {
    // Width and sizes here are logical units taken from the current middle width. They are
    // starting values: resizeContent later replaces them with exact pixel sizes.
    const int width = middleWidth();
    m_middle = new omUI::WindowLayout("timeline.palette.middle", omUI::WindowLayout::kVertical);
    m_middleBottomSeparator = createSeparator(width, 1);
    m_middle->addItem(m_middleBottomSeparator.get());
    m_scrollBar = new TpTimelineScrollBar(this, this);
    m_scrollBar->setWidth(width);
    m_middle->addItem(m_scrollBar.get());
    // This spacer takes up the height the other parts leave over; resizeContent works out how much
    // that is and hides it when nothing remains.
    m_middleSpacer = new omUI::WindowLayout("na", omUI::WindowLayout::kHorizontal);
    m_middleSpacer->setFixedSize(width, 1);
    m_middleSpacer->setSize(width, 1);
    m_middle->addItem(m_middleSpacer.get());
    // This row and the thumbnail bar are given the delegate as it stands at this moment.
    m_backgroundRow = new TpBackgroundFrameThumbsBarLayout(m_delegate, this);
    m_backgroundRow->setFixedSize(width, 20);
    m_backgroundRow->setSize(width, 20);
    m_middle->addItem(m_backgroundRow.get());
    m_thumbnailBar = new TpFrameThumbsBarLayout(m_delegate, this);
    m_thumbnailBar->setFixedSize(width, 87);
    m_thumbnailBar->setSize(width, 87);
    m_middle->addItem(m_thumbnailBar.get());
    m_middleTopSeparator = createSeparator(width, 1);
    m_middle->addItem(m_middleTopSeparator.get());
    m_contentRow->addItem(m_middle.get());
    // Flag 1 alone: the right palette, with the playback end box that flag 4 fills, is not built
    // yet.
    update(1);
    // Called directly because update returns early without a delegate, and the bar is refreshed in
    // that case too.
    m_thumbnailBar->refresh();
}

void TpTimelinePanel::buildRightPalette() {
    m_rightPalette = filledLayout("timeline.palette.right", omUI::WindowLayout::kVertical, 236, 236, 236);
    m_rightPalette->addItem(createSeparator(kRightWidth, 1).get());
    om::RefPtr<omUI::WindowLayout> transport(
        new omUI::WindowLayout("horizotnal.container", omUI::WindowLayout::kHorizontal));
    transport->addItem(createChipButton(kGoToStart, "timeline.palette.goto.start", 40, 40,
                                        u"timeline_backToBeginning.png", timelineText(u"Go to beginning")));
    transport->addItem(createChipButton(kPreviousFrame, "timeline.palette.right.goto.previous", 40, 40,
                                        u"timeline_previousFrame.png", shortcutTooltip(kPreviousFrame)));
    transport->addItem(createChipButton(kPlay, "timeline.palette.right.play", 40, 40, u"timeline_play.png",
                                        shortcutTooltip(kPlay)));
    transport->addItem(createChipButton(kNextFrame, "timeline.palette.right.goto.next", 40, 40,
                                        u"timeline_nextFrame.png", shortcutTooltip(kNextFrame)));
    transport->addItem(createChipButton(kPlayAll, "timeline.palette.right.play.all", 40, 40, u"timeline_playAll.png",
                                        timelineText(u"Play all frames")));
    m_rightPalette->addItem(transport.get());
    // Spacers named kMoveHandleName let the user drag the pane by the empty places between its
    // controls.
    m_rightPalette->addItem(plainItem(kMoveHandleName, 20, 11).get());
    om::RefPtr<omUI::WindowLayout> ghosts(new omUI::WindowLayout("horizotnal.container", omUI::WindowLayout::kHorizontal));
    // The delegate interface can set the ghost colours but has no query for them, so the current
    // ones are read from the concrete controller. With another kind of delegate, or none, the cast
    // gives null and both items start with kNoColor.
    TpTimelinePanelControllerImpl* controller = dynamic_cast<TpTimelinePanelControllerImpl*>(m_delegate);
    m_previousGhostColorItem = new TpGhostColorLayout(
        "ghost.prev.color", this, controller != nullptr ? controller->previousGhostColor() : TpTimelinePanelControllerImpl::kNoColor);
    omRTB::connect(m_previousGhostColorItem->changed, this, &TpTimelinePanel::onPreviousGhostColor);
    ghosts->addItem(m_previousGhostColorItem.get());
    // Without a delegate the count starts at 1, the first entry of the list.
    m_previousGhostCount = createGhostCountList("timeline.palette.right.ghost.previous.number",
                                                m_delegate != nullptr ? m_delegate->previousGhostCount() : 1);
    omRTB::connect(m_previousGhostCount->selectionCallbacks, this, &TpTimelinePanel::onPreviousGhostCount);
    ghosts->addItem(m_previousGhostCount.get());
    ghosts->addItem(createToggleButton(kPreviousGhosts, "timeline.palette.right.ghost.previous", 40, 40,
                                       u"timeline_previousGhost_ON.png", u"timeline_previousGhost_OFF.png",
                                       timelineText(u"Show/hide ghosting of previous frames"), false));
    ghosts->addItem(createToggleButton(kNextGhosts, "timeline.palette.right.ghost.next", 40, 40,
                                       u"timeline_nextGhost_ON.png", u"timeline_nextGhost_OFF.png",
                                       timelineText(u"Show/hide ghosting of next frames"), false));
    m_nextGhostCount = createGhostCountList("timeline.palette.right.ghost.next.number",
                                            m_delegate != nullptr ? m_delegate->nextGhostCount() : 1);
    omRTB::connect(m_nextGhostCount->selectionCallbacks, this, &TpTimelinePanel::onNextGhostCount);
    ghosts->addItem(m_nextGhostCount.get());
    m_nextGhostColorItem = new TpGhostColorLayout(
        "ghost.next.color", this, controller != nullptr ? controller->nextGhostColor() : TpTimelinePanelControllerImpl::kNoColor);
    omRTB::connect(m_nextGhostColorItem->changed, this, &TpTimelinePanel::onNextGhostColor);
    ghosts->addItem(m_nextGhostColorItem.get());
    m_rightPalette->addItem(ghosts.get());
    m_rightPalette->addItem(plainItem("na", kRightWidth, 11).get());
    om::RefPtr<omUI::WindowLayout> top(new omUI::WindowLayout("right.palette.top.container", omUI::WindowLayout::kHorizontal));
    top->addItem(plainItem(kMoveHandleName, 10, 22).get());
    m_playbackEndBox = createFrameNumberBox(kPlaybackEndName, timelineText(u"Playback end frame"),
                                            m_delegate != nullptr ? m_delegate->viewEnd() : 1, true);
    top->addItem(m_playbackEndBox.get());
    m_frameCountBox = createFrameNumberBox(kFrameCountName, timelineText(u"Number of frames"),
                                           m_delegate != nullptr ? m_delegate->frameCount() : 1, true);
    top->addItem(m_frameCountBox.get());
    top->addItem(plainItem(kMoveHandleName, 20, 22).get());
    top->addItem(createToggleButton(kAutoKeyFrame, "timeline.palette.right.autokeyframe", 40, 22,
                                    u"timeline_autoKeyframe_ON.png", u"timeline_autoKeyframe_OFF.png",
                                    timelineText(u"Auto keyframe"), m_delegate != nullptr && m_delegate->isAutoKeyFrame()));
    // Without a delegate Loop starts on and Auto keyframe starts off, which is why the two null
    // tests are written in opposite ways.
    top->addItem(createToggleButton(kLoop, "timeline.palette.right.loop", 40, 22, u"timeline_loop_ON.png",
                                    u"timeline_loop_OFF.png", timelineText(u"Loop"),
                                    m_delegate == nullptr || m_delegate->isLooping()));
    m_rightPalette->addItem(top.get());
    m_rightPalette->addItem(createSeparator(kRightWidth, 1).get());
    m_contentRow->addItem(m_rightPalette.get());
}

// ---- updates ---------------------------------------------------------------------------------------------------

void TpTimelinePanel::update(int32_t flags) {
    // Nothing is cached for later: without a delegate the call is dropped, and the parts keep what
    // they last showed. The flags may be combined, so 15 refreshes everything and 14 everything
    // but the scroll bar.
    if (m_delegate == nullptr) {
        return;
    }
    if ((flags & 1) != 0 && m_scrollBar) {
        // All three values are handed over before relayout, so the bar is arranged once, with a
        // matching count, start and end.
        m_scrollBar->setFrameCount(m_delegate->frameCount());
        m_scrollBar->setViewStart(m_delegate->viewStart());
        m_scrollBar->setViewEnd(m_delegate->viewEnd());
        m_scrollBar->relayout();
    }
    if ((flags & 2) != 0 && m_thumbnailBar) {
        m_thumbnailBar->refresh();
    }
    if ((flags & 4) != 0 && m_playbackStartBox) {
        m_playbackStartBox->setValue(m_delegate->viewStart());
        m_playbackEndBox->setValue(m_delegate->viewEnd());
        redrawItem(m_playbackStartBox.get(), false, false);
        redrawItem(m_playbackEndBox.get(), false, false);
    }
    if ((flags & 8) != 0) {
        // The count is remembered even while the box for it does not exist.
        m_cachedFrameCount = m_delegate->frameCount();
        if (m_frameCountBox) {
            m_frameCountBox->setValue(m_cachedFrameCount);
            redrawItem(m_frameCountBox.get(), false, false);
        }
    }
}

// Gives null for an unknown id and for every id before the layout is built; callers have to test
// the result.
TpButton* TpTimelinePanel::button(int32_t id) const {
    const auto found = m_buttons.find(id);
    return found != m_buttons.end() ? found->second.get() : nullptr;
}

void TpTimelinePanel::setButtonEnabled(int32_t id, bool enabled) {
    if (TpButton* b = button(id)) {
        b->setEnabled(enabled);
    }
}

// m_clearLook remembers one picture for one button, so this helper fits only the Clear button, for
// which both calls in updateButtonStates use it. The label is compared as well, since the wording
// can differ while the picture is the same. Tooltips are rebuilt only when the label really
// changes.
void TpTimelinePanel::setButtonLook(TpButton* b, const char16_t* image, const IString& tooltip) {
    // An unchanged look needs no new pictures and no redraw.
    if (b == nullptr || (m_clearLook == image && b->label() == tooltip)) {
        return;
    }
    m_clearLook = image;
    b->setImages(IString(image), IString(kChipOver), IString(kChipDown));
    if (b->label() != tooltip) {
        b->setLabel(tooltip);
        updateToolTips();
    }
    redrawItem(b, false, false);
}

void TpTimelinePanel::updateButtonStates() {
    // During playback the states are left alone, so the editing buttons that setPlaying disabled
    // stay disabled while frames go by.
    if (m_playing || m_delegate == nullptr || m_buttons.empty()) {
        return;
    }
    if (m_delegate->isScrubbing() || m_delegate->isEditingBackground()) {
        // While frames are being previewed or the background is edited, the four buttons that
        // change frames are off. The last two looks of the Clear button remain as they were,
        // because the function returns before choosing one.
        for (int32_t id : {kAddKeyFrame, kDuplicateKeyFrame, kClearKeyFrame, kInsertEmptyFrame}) {
            setButtonEnabled(id, false);
        }
        return;
    }
    const int32_t c = m_delegate->currentFrame();
    setButtonEnabled(kAddKeyFrame, m_delegate->canAddKeyFrame(c));
    setButtonEnabled(kDuplicateKeyFrame, m_delegate->canDuplicateKeyFrame(c));
    // Off at 2 frames or fewer, which matches the smallest count the frame-count box accepts.
    setButtonEnabled(kClearKeyFrame, m_delegate->frameCount() > 2);
    setButtonEnabled(kInsertEmptyFrame, m_delegate->canInsertEmptyFrame(c));
    // The one button has two jobs, depending on the current frame: on a key frame it clears the
    // drawing, on a held frame it removes the frame itself. Picture and tooltip tell the user
    // which one a click will do.
    if (m_delegate->isKeyFrame(c)) {
        setButtonLook(button(kClearKeyFrame), u"timeline_clear_Frame.png", timelineText(u"Clear keyframe"));
    } else {
        setButtonLook(button(kClearKeyFrame), u"timeline_delete.png", timelineText(u"Remove empty frame"));
    }
}

void TpTimelinePanel::setPlaying(bool playing) {
    TpButton* play = button(kPlay);
    if (play != nullptr) {
        if (playing) {
            play->setImages(IString(u"timeline_stop.png"), IString(kChipOver), IString(kChipDown));
            // The negative id is no button; it asks shortcutTooltip for the "Stop" wording with
            // the keys of the Play command.
            play->setLabel(shortcutTooltip(-kPlay));
            // From here to releaseMouseCapture the mouse is captured for the Play button, so every
            // true has to be followed by a false.
            setMouseCapture(play);
            for (int32_t id : {kAddKeyFrame, kInsertEmptyFrame, kDuplicateKeyFrame, kClearKeyFrame}) {
                setButtonEnabled(id, false);
            }
        } else {
            play->setImages(IString(u"timeline_play.png"), IString(kChipOver), IString(kChipDown));
            play->setLabel(shortcutTooltip(kPlay));
            releaseMouseCapture();
        }
        updateToolTips();
    }
    // Has to be set before updateButtonStates, which returns at once while m_playing is true.
    // After a start that leaves the four buttons disabled above as they are; after a stop it works
    // out their states afresh.
    m_playing = playing;
    updateButtonStates();
    if (play != nullptr) {
        redrawItem(play, false, false);
    }
}

void TpTimelinePanel::refreshFrameThumbnail(int32_t frame) {
    if (m_thumbnailBar) {
        m_thumbnailBar->updateThumb(frame, true);
    }
    // A change to the current frame may have made it a key frame or a held one, and the buttons
    // depend on that. For any other frame their states cannot have changed through this.
    if (m_delegate != nullptr && frame == m_delegate->currentFrame()) {
        updateButtonStates();
    }
}

void TpTimelinePanel::refreshFrames() {
    // Used when the current frame moves: the thumbnail bar, the background row and the buttons all
    // show something that depends on it. Parts that are not built yet are passed over.
    if (m_thumbnailBar) {
        m_thumbnailBar->currentFrameChanged();
    }
    if (m_backgroundRow) {
        m_backgroundRow->repaint();
    }
    updateButtonStates();
}

void TpTimelinePanel::fitToWidth(int pixelWidth) {
    // The given width covers the whole pane, so two grips and both palettes are taken off to get
    // the middle section. That section never goes below the width of the view range, so in a
    // narrow space the pane becomes wider than asked rather than cutting off cells.
    m_middlePixelWidth = std::max(pixelWidth - 2 * toPixels(kGripWidth) - toPixels(kLeftWidth) - toPixels(kRightWidth),
                                  viewRangePixelWidth());
    // Before the layout exists only the width is stored, and buildMiddle starts from it.
    // Afterwards resizeContent subtracts the palettes again and arrives at the same middle width.
    if (m_contentRow) {
        resizeContent(m_middlePixelWidth + toPixels(kLeftWidth) + toPixels(kRightWidth));
        relayout();
    }
}

// ---- tooltips with shortcuts ----------------------------------------------------------------------------------

// id 6 and 7 take the command's first key, 8 ("Play") and -8 ("Stop") all of them.
IString TpTimelinePanel::shortcutTooltip(int32_t id) {
    // The values for Play stand as defaults, so -kPlay needs to change only the text and keeps the
    // Play command with all its keys.
    const char16_t* text = u"Play";
    int32_t command = 2125;
    bool allKeys = true;
    if (id == kPreviousFrame) {
        text = u"Previous frame", command = 2110, allKeys = false;
    } else if (id == kNextFrame) {
        text = u"Next frame", command = 2111, allKeys = false;
    } else if (id == -kPlay) {
        text = u"Stop";
    }
    const IString label = timelineText(text);
    // When there is no hotkey handler of this type the label is returned without any key.
    if (auto* hotkeys = dynamic_cast<TpWinHotkeyHandler*>(TpHotkeyHandler::instance())) {
        return hotkeys->labelWithCommandHotkey(label, true, command, allKeys);
    }
    return label;
}

void TpTimelinePanel::onShortcutChanged(int32_t command) {
    // Only the three commands whose keys appear in tooltips have a button here; the others map to
    // 0, and the call ends when no button is found.
    const int32_t id = command == 2110 ? kPreviousFrame : command == 2111 ? kNextFrame : command == 2125 ? kPlay : 0;
    TpButton* b = button(id);
    if (b == nullptr) {
        return;
    }
    // While playing, the button reads "Stop", so a key change during playback must renew that text
    // and not bring back "Play".
    const IString tooltip = shortcutTooltip(id == kPlay && m_playing ? -kPlay : id);
    if (b->label() != tooltip) {
        b->setLabel(tooltip);
        updateToolTips();
    }
}

// ---- input -----------------------------------------------------------------------------------------------------

void TpTimelinePanel::onButtonClicked(std::uint32_t id) {
    if (m_delegate == nullptr) {
        return;
    }
    // The frame is read once, and the three additions below ask about this same frame. If the
    // document refuses one, the frame-limit message appears in place of the edit. The other cases
    // pass the click straight on, and nothing in the panel is redrawn from here.
    const int32_t c = m_delegate->currentFrame();
    switch (int32_t(id)) {
        case kAddKeyFrame:
            m_delegate->canAddKeyFrame(c) ? m_delegate->addKeyFrame() : TpTimelinePanelControllerImpl::showFrameLimitMessage();
            break;
        case kInsertEmptyFrame:
            m_delegate->canInsertEmptyFrame(c) ? m_delegate->insertEmptyFrame()
                                               : TpTimelinePanelControllerImpl::showFrameLimitMessage();
            break;
        case kDuplicateKeyFrame:
            m_delegate->canDuplicateKeyFrame(c) ? m_delegate->duplicateKeyFrame()
                                                : TpTimelinePanelControllerImpl::showFrameLimitMessage();
            break;
        case kClearKeyFrame:
            m_delegate->clearKeyFrame();
            break;
        case kGoToStart:
            m_delegate->goToFirstFrame();
            break;
        case kPreviousFrame:
            m_delegate->goToPreviousFrame();
            break;
        case kNextFrame:
            m_delegate->goToNextFrame();
            break;
        case kPlay:
            m_delegate->play();
            break;
        case kPlayAll:
            m_delegate->playAll();
            break;
        case kPreviousGhosts:
            m_delegate->togglePreviousGhosts();
            break;
        case kNextGhosts:
            m_delegate->toggleNextGhosts();
            break;
        case kAutoKeyFrame:
            m_delegate->setAutoKeyFrame(!m_delegate->isAutoKeyFrame());
            break;
        case kLoop:
            m_delegate->toggleLoop();
            break;
        default:
            break;
    }
}

void TpTimelinePanel::onFrameNumberCommitted(TpEditBox* box, const IString& text) {
    if (m_delegate == nullptr || box == nullptr) {
        return;
    }
    // The old view and count are read before anything is changed, since the corrections below need
    // the former length of the view. The span counts both ends: 20 to 29 is 10 frames.
    const int32_t start = m_delegate->viewStart(), end = m_delegate->viewEnd(), count = m_delegate->frameCount();
    const int32_t span = end - start + 1;
    int32_t v = 0;
    const bool read = readFrameNumber(text, v);
    const omString::CString& name = box->name();
    if (name == omString::CString(kPlaybackStartName)) {
        // The start may go no further than the last frame but one. Text that is no number, a
        // number out of range and the unchanged number all put the current start back in the box,
        // so leftover text such as "7x" does not stay there.
        if (!read || v > count - 1 || v < 1 || v == start) {
            box->setValue(start);
            redrawItem(box, false, false);
            return;
        }
        m_delegate->setViewRangeStart(v);
        // A start at or past the old end moves the whole view. With a view from 1 to 10 in 50
        // frames, typing 20 gives 20 to 29; typing 45 would end at 54, so the end is cut to 50.
        if (end - v + 1 <= 1) {
            m_delegate->setViewRangeEnd(std::min(v + span - 1, count));
        } else if (end - v + 1 > visibleFrameCount()) {
            m_delegate->setViewRangeEnd(v + visibleFrameCount() - 1);
        }
    } else if (name == omString::CString(kPlaybackEndName)) {
        // The end cannot be below 2, the counterpart of the start's limit of one less than the
        // count.
        if (!read || v > count || v < 2 || v == end) {
            box->setValue(end);
            redrawItem(box, false, false);
            return;
        }
        m_delegate->setViewRangeEnd(v);
        // The mirror of the case above: a view from 20 to 29 with 15 typed becomes 6 to 15. With 5
        // typed the start would be -4, so it is raised to 1.
        if (v - start + 1 <= 1) {
            m_delegate->setViewRangeStart(std::max(1, v - span + 1));
        } else if (v - start + 1 > visibleFrameCount()) {
            m_delegate->setViewRangeStart(v - visibleFrameCount() + 1);
        }
    } else if (name == omString::CString(kFrameCountName)) {
        if (!read) {
            box->setValue(count);
            redrawItem(box, false, false);
            return;
        }
        if (v > TpTimelinePanelControllerImpl::kFrameLimit) {
            information(u"An animation cannot contain more than 1000 frames.");
        } else if (v < 2) {
            information(u"An animation should contain at least 2 frames.");
        } else if (v < count) {
            for (int32_t n = v + 1; n <= count; ++n) {
                if (m_delegate->isKeyFrame(n)) {
                    information(u"Cut away keyframes will be deleted.");
                    break;
                }
            }
        }
        // Numbers outside 2 to kFrameLimit have had their message by now and are put back here, as
        // is an unchanged count, which is put back silently.
        if (v >= 2 && v <= TpTimelinePanelControllerImpl::kFrameLimit && v != count) {
            m_delegate->setFrameCount(v);
        } else {
            box->setValue(count);
            redrawItem(box, false, false);
            return;
        }
    }
    // Reached only after an accepted change; the refusals have returned. The view may have moved
    // away from the current frame, so that is corrected before all parts are refreshed.
    clampCurrentFrameToView();
    update(15);
}

// The id is the index in the list, so index 0 stands for 1 ghost and index 9 for 10.
// onNextGhostCount does the same for the following frames.
void TpTimelinePanel::onPreviousGhostCount(int id) {
    if (m_delegate != nullptr) {
        m_delegate->setPreviousGhostCount(id + 1);
    }
}

void TpTimelinePanel::onNextGhostCount(int id) {
    if (m_delegate != nullptr) {
        m_delegate->setNextGhostCount(id + 1);
    }
}

// The number from the colour item is a command id and goes on unchanged apart from its sign type;
// the delegate remembers it.
void TpTimelinePanel::onPreviousGhostColor(std::uint32_t command) {
    if (m_delegate != nullptr) {
        m_delegate->setPreviousGhostColor(int32_t(command));
    }
}

void TpTimelinePanel::onNextGhostColor(std::uint32_t command) {
    if (m_delegate != nullptr) {
        m_delegate->setNextGhostColor(int32_t(command));
    }
}

void TpTimelinePanel::clampCurrentFrameToView() {
    if (m_delegate == nullptr) {
        return;
    }
    // When the current frame lies outside the view it goes to the nearer end: with a view from 10
    // to 20, frame 4 becomes 10 and frame 25 becomes 20. A frame inside stays, and no goToFrame is
    // sent for it.
    const uint32_t current = uint32_t(m_delegate->currentFrame());
    if (current < uint32_t(m_delegate->viewStart())) {
        m_delegate->goToFrame(m_delegate->viewStart());
    } else if (current > uint32_t(m_delegate->viewEnd())) {
        m_delegate->goToFrame(m_delegate->viewEnd());
    }
}

// ---- the scroll bar's delegate ------------------------------------------------------------------------------

// The room for cells is the number of whole cells that fit (the middle width in units would let a view
// grow past the cells shown).
bool TpTimelinePanel::validateViewStart(int32_t& s) {
    // The proposed start is corrected rather than refused, so both returns answer true. First it
    // is kept at 1 or above and below the end, then the view is cut to the cells that fit. With
    // the end at 20 and 12 visible cells, a start of 3 would show 18 frames and becomes 9.
    const int32_t end = m_delegate != nullptr ? m_delegate->viewEnd() : 1;
    if (s < 1) {
        s = 1;
    } else if (s >= end) {
        s = end - 1;
    }
    if (end - s + 1 > visibleFrameCount()) {
        s = end - visibleFrameCount() + 1;
        return true;
    }
    return end - s + 1 <= visibleFrameCount();
}

bool TpTimelinePanel::validateViewEnd(int32_t& e) {
    // Like validateViewStart, but with the start fixed. With 50 frames, the start at 10 and 12
    // visible cells, a proposed 60 is first cut to 50; that would show 41 frames, so it becomes
    // 21.
    const int32_t start = m_delegate != nullptr ? m_delegate->viewStart() : 1;
    const int32_t count = m_delegate != nullptr ? m_delegate->frameCount() : 1;
    if (e > count) {
        e = count;
    } else if (e <= start) {
        e = start + 1;
    }
    if (e - start + 1 > visibleFrameCount()) {
        e = start + visibleFrameCount() - 1;
        return true;
    }
    return e - start + 1 <= visibleFrameCount();
}

void TpTimelinePanel::scrollViewTo(int32_t s) {
    if (m_delegate == nullptr) {
        return;
    }
    // Taken before the start is set, because the stored range is half changed between the two
    // calls. This is one less than the number of frames shown: moving a view of 5 to 14 to 8 adds
    // 9 and gives 8 to 17.
    const int32_t length = m_delegate->viewEnd() - m_delegate->viewStart();
    m_delegate->setViewRangeStart(s);
    m_delegate->setViewRangeEnd(s + length);
    clampCurrentFrameToView();
    // 14 leaves out flag 1: the scroll bar is the one making this call, so its values are not set
    // again and it is not laid out anew in the middle of a drag.
    update(14);
}

// A drag of a handle is bracketed once by beginViewDrag and endViewDrag: ending the preview at every
// step of the end handle would leave the rest of the drag outside it.
void TpTimelinePanel::setViewStart(int32_t s) {
    if (m_delegate == nullptr) {
        return;
    }
    // The value is stored as it comes, so it should have gone through validateViewStart first.
    m_delegate->setViewRangeStart(s);
    clampCurrentFrameToView();
    update(14);
}

void TpTimelinePanel::setViewEnd(int32_t e) {
    if (m_delegate == nullptr) {
        return;
    }
    // The counterpart of setViewStart; validateViewEnd is what keeps this value within the frames
    // and the visible cells.
    m_delegate->setViewRangeEnd(e);
    clampCurrentFrameToView();
    update(14);
}

void TpTimelinePanel::beginViewDrag() {
    if (m_delegate != nullptr) {
        // Opens the document's fast preview for the length of the drag. Each call needs its
        // endViewDrag, as the editing buttons stay disabled while the delegate reports scrubbing.
        m_delegate->beginScrub();
    }
}

void TpTimelinePanel::endViewDrag() {
    if (m_delegate != nullptr) {
        m_delegate->endScrub();
    }
}

// ---- the panel's shape -----------------------------------------------------------------------------------------

void TpTimelinePanel::widthLimits(int& minimum, int& maximum) {
    // The smallest width grows with the view range, so its cells keep their room when the pane is
    // narrowed. It is counted in logical units: kCellWidth is used here without conversion to
    // pixels.
    const int frames = m_delegate != nullptr ? m_delegate->viewEnd() - m_delegate->viewStart() : 0;
    minimum = frames * kCellWidth + 309;
    maximum = 65535;
}

bool TpTimelinePanel::applyContentWidth(int width) {
    resizeContent(width);
    return true;
}

void TpTimelinePanel::setWidthFromContent() {
    if (omUI::WindowLayout* content = contentLayout()) {
        int width = 0, height = 0;
        // Goes the opposite way to resizeContent: the middle width is derived from what the
        // content measures now, less the two palettes, and never falls below 0.
        content->pixelSize(width, height);
        m_middlePixelWidth = std::max(width - toPixels(kLeftWidth) - toPixels(kRightWidth), 0);
    }
}

void TpTimelinePanel::resizeContent(int contentPixelWidth) {
    if (!m_contentRow) {
        return;
    }
    // The one place where a new content width is shared out. The palettes keep their widths and
    // the middle section takes the rest, or 0 when there is none.
    m_middlePixelWidth = std::max(contentPixelWidth - toPixels(kLeftWidth) - toPixels(kRightWidth), 0);
    const int w = m_middlePixelWidth;
    int ignored = 0, scrollHeight = 0;
    // The scroll bar decides its own height. It is asked for here, handed back unchanged below,
    // and needed for the spacer.
    m_scrollBar->pixelSize(ignored, scrollHeight);
    // The middle section's layouts keep the width given, whatever their parts measure.
    m_thumbnailBar->setFixedPixelSize(w, toPixels(87));
    m_thumbnailBar->setPixelSize(w, toPixels(87));
    m_backgroundRow->setFixedPixelSize(w, toPixels(20));
    m_backgroundRow->setPixelSize(w, toPixels(20));
    m_scrollBar->setFixedPixelSize(w, scrollHeight);
    m_scrollBar->setPixelSize(w, scrollHeight);
    // The separators are 1 pixel high at every scale, which is the 2 subtracted in the spacer's
    // height.
    m_middleTopSeparator->setPixelSize(w, 1);
    m_middleBottomSeparator->setPixelSize(w, 1);
    int contentWidth = 0, contentHeight = 0;
    contentLayout()->pixelSize(contentWidth, contentHeight);
    // What remains of the content height after the two separators, the scroll bar, the background
    // row and the thumbnails. At a scale of 1 the rows take 20 and 87, so the spacer gets
    // kContentHeight - 109 - scrollHeight. If that is 0 or less, the spacer keeps a size of 1 but
    // is hidden.
    const int spacer = toPixels(kContentHeight) - 2 - scrollHeight - toPixels(20) - toPixels(87);
    m_middleSpacer->setFixedPixelSize(w, std::max(spacer, 1));
    m_middleSpacer->setPixelSize(w, std::max(spacer, 1));
    m_middleSpacer->setVisible(spacer > 0);
    m_middle->setPixelSize(w, toPixels(kContentHeight));
    // The right palette's old position belongs to the former width. It and the row's size are
    // cleared before layout, so that both are worked out from the new middle section.
    m_rightPalette->clearPosition();
    m_contentRow->clearSize();
    m_contentRow->layout();
    int measuredWidth = 0, measuredHeight = 0;
    // The outer content comes after the row, since its measure depends on the row's new size; its
    // items are placed once that is known.
    contentLayout()->clearSize();
    contentLayout()->measure(measuredWidth, measuredHeight);
    contentLayout()->placeItems();
    // All parts are refreshed, because the number of cells that fit may differ at the new width.
    update(15);
}

// The table is read by look first and state second. States 1 and 2 share a picture, and an index
// outside 0 to 2 gives an empty name instead of reading past the table. rightGripImage follows the
// same scheme.
IString TpTimelinePanel::leftGripImage(int look, int state) {
    static const char16_t* const kNames[3][3] = {
        {u"timeline_handleL.png", u"timeline_handleL_over.png", u"timeline_handleL_over.png"},
        {u"timeline_handleL_top.png", u"timeline_handleL_top_over.png", u"timeline_handleL_top_over.png"},
        {u"timeline_handleL_bottom.png", u"timeline_handleL_bottom_over.png", u"timeline_handleL_bottom_over.png"},
    };
    return look >= 0 && look < 3 && state >= 0 && state < 3 ? IString(kNames[look][state]) : IString();
}

IString TpTimelinePanel::rightGripImage(int look, int state) {
    static const char16_t* const kNames[3][3] = {
        {u"timeline_handleR.png", u"timeline_handleR_over.png", u"timeline_handleR_over.png"},
        {u"timeline_handleR_top.png", u"timeline_handleR_top_over.png", u"timeline_handleR_top_over.png"},
        {u"timeline_handleR_bottom.png", u"timeline_handleR_bottom_over.png", u"timeline_handleR_bottom_over.png"},
    };
    return look >= 0 && look < 3 && state >= 0 && state < 3 ? IString(kNames[look][state]) : IString();
}

void TpTimelinePanel::buildBackgroundReps() {
    const IString name(u"timeline_palette_bk.png");
    m_contentRep = new TpPaneGenericItemRep("timeline.content.layout.rep", name, name, name, name);
    // The picture is repeated, not stretched, so one small image covers the content at any width.
    m_contentRep->setImageMode(omUI::GenericLayoutItemRep::kImageTiled);
}

void TpTimelinePanel::applyBackground() {
    if (contentLayout() != nullptr && m_contentRep) {
        contentLayout()->setRep(m_contentRep.get());
    }
}

bool TpTimelinePanel::placePane() {
    const bool placed = TpHorizontalPanel::placePane();
    // The native edit box is hidden after each placement of the pane, whatever the base class
    // answered.
    if (m_nativeEditBox) {
        m_nativeEditBox->setVisible(false);
    }
    return placed;
}

bool TpTimelinePanel::isDragHandle(omUI::WindowLayoutItem* item) {
    // The spacers between the controls count as handles in addition to those the base class knows.
    // They are recognised by name, so a renamed spacer would stop being one.
    return (item != nullptr && item->name() == omString::CString(kMoveHandleName)) ||
           TpHorizontalPanel::isDragHandle(item);
}

bool TpTimelinePanel::resetItemReps() {
    // The shadows were loaded for one scale factor. Dropping them makes drawShadows load them
    // again at the present one, and the middle width in pixels is measured anew for the same
    // reason.
    m_shadowImages[0] = nullptr;
    m_shadowImages[1] = nullptr;
    setWidthFromContent();
    return TpHorizontalPanel::resetItemReps();
}

void TpTimelinePanel::defaultOrigin(omLinear::Point2d& origin) {
    TpHorizontalPanel::defaultOrigin(origin);
    // Without a main window, or before it has a native handle, the scale stays 1.
    float scale = 1.0f;
    if (omUI::WinFakeMainWindow* main = omUI::WinFakeMainWindow::instance()) {
        if (main->nativeHandle() != nullptr) {
            scale = dpiScaleForWindow(main->nativeHandle());
        }
    }
    // The base class's origin is divided by the window's scale before the offset is added, then
    // cut to whole numbers. An origin of (300, 150) at a scale of 1.5 becomes (430, 100).
    origin = omLinear::Point2d(double(int(origin.x / scale + 230)), double(int(origin.y / scale)));
}

// ---- painting --------------------------------------------------------------------------------------------------

bool TpTimelinePanel::preVisit(omUI::ILayoutItemVisitContext& context) {
    // Only a painting visit is refused, and only while there is no document to show. Visits of
    // other kinds still reach the base class.
    if (dynamic_cast<omUI::WindowUpdateContext*>(&context) != nullptr && (m_delegate == nullptr || !m_delegate->hasDocument())) {
        return false;
    }
    return TpHorizontalPanel::preVisit(context);
}

void TpTimelinePanel::postVisit(omUI::ILayoutItemVisitContext& context) {
    TpHorizontalPanel::postVisit(context);
    // Drawn after the base class has finished its visit, so the shadows lie over the content and
    // are not painted over by it.
    drawShadows(context);
}

void TpTimelinePanel::drawShadows(omUI::ILayoutItemVisitContext& context) {
    auto* update = dynamic_cast<omUI::WindowUpdateContext*>(&context);
    if (update == nullptr || update->targetImage() == nullptr || contentLayout() == nullptr) {
        return;
    }
    const char16_t* const kNames[2] = {u"timeline_palette_shadowL.png", u"timeline_palette_shadowR.png"};
    int contentX = 0, contentY = 0;
    contentLayout()->pixelPosition(contentX, contentY);
    for (int side = 0; side < 2; ++side) {
        // Loaded at the first painting and kept until resetItemReps drops them. A picture that
        // fails to load is passed over, the other side is still drawn, and the next painting tries
        // again.
        if (!m_shadowImages[side]) {
            om::RefPtr<ilKVMemoryImg> loaded = loadPaneImageAtScale(IString(kNames[side]), scaleFactor());
            if (!loaded) {
                continue;
            }
            m_shadowImages[side] = new omUI::Image(loaded.get(), scaleFactor());
        }
        // Both shadows lie inside the middle section, against the palettes. With a middle 600
        // pixels wide at a scale of 1, the left one starts at its pixel 0 and the right one at
        // 596.
        const int x = contentX + toPixels(kLeftWidth) + (side == 0 ? 0 : m_middlePixelWidth - toPixels(4));
        update->targetImage()->drawImage(m_shadowImages[side].get(), x, 0);
    }
}
