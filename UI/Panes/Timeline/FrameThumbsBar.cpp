/*
 * Draws the strip of frame cells in the timeline and turns mouse input on it into a frame change,
 * a scrub or a key frame move. The bar passes mouse events to a state object that goes from idle
 * to pre-drag to dragging, and the states call back into the bar, which adds the first visible
 * frame number before it asks the delegate. Indexes here count from the left visible cell, while
 * the delegate takes frame numbers. A refresh rebuilds the cells, and each cell paints itself into
 * a cached image that is redrawn only after being marked dirty. The bar remembers the last current
 * frame and key frame to limit repainting.
 */
#include "UI/Panes/Timeline/FrameThumbsBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Image/Memory/KVMemoryImg.h"
#include "Platform/ResourceManager.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Graphics/UIImages.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Panes/PaneImage.h"
#include "Toolkit/Platform/Cursor.h"
#include "UI/Panes/Timeline/TimelineDelegates.h"
#include "UI/Panes/Timeline/TimelineDrawing.h"
#include "UI/Panes/Timeline/TimelinePanel.h"

namespace {


bool isLeftPress(const omUI::MouseEvent& event) {
    return event.pressButton() == 1 && event.isInitialPress();
}

// Blue marks the current frame, its hold and the drop target; the other colours are the neutral
// parts of a cell.
const QColor kStrip(248, 248, 248);
const QColor kBlue(19, 120, 215);
const QColor kTick(209, 206, 206);
const QColor kPictureBackground(255, 255, 255);
const QColor kSeparator(210, 210, 210);

}  // namespace

// ---- the drag states ------------------------------------------------------------------------------------------

namespace DragState {

// The cursor changes only while no button is down, so a button held from elsewhere does not alter
// it as it passes over the bar. The hand appears over key frames because only their pictures can
// be dragged. The event counts as handled only when a press on a frame begins a possible drag.
bool IdleState::handleMouseEvent(const omUI::MouseEvent& event, Context& context) {
    bool strip = false;
    const int index = context.frameAt(event, strip);
    if (event.buttons() == 0 && index >= 0) {
        context.isKeyFrame(index) ? context.showHandCursor() : context.showArrowCursor();
    }
    if (isLeftPress(event) && index >= 0) {
        context.setState(new PreDragState(index, strip, event.localPosition().x, event.localPosition().y));
        return true;
    }
    return false;
}

// Decides between a click and a drag. The pointer must travel more than 8 units along one axis, so
// 8 across and 8 down is still a click. A release within that distance goes to the frame; a
// release beyond it, where no drag could start, does nothing.
bool PreDragState::handleMouseEvent(const omUI::MouseEvent& event, Context& context) {
    const bool moved = std::fabs(event.localPosition().x - m_x) > 8 || std::fabs(event.localPosition().y - m_y) > 8;
    if (event.isFinalRelease()) {
        if (!moved) {
            context.goToFrame(m_index);
        }
        context.setState(new IdleState);
        return true;
    }
    if (!moved) {
        return true;
    }
    // The place of the press chooses the kind of drag: the number strip scrubs, a key frame's
    // picture moves the frame. A press on the picture area of any other frame matches neither
    // branch and stays in this state until the release.
    if (m_inNumberStrip) {
        const int index = m_index;
        context.setMouseCapture(true);
        context.beginScrub();
        context.setState(new DraggingState(index, true));
    } else if (context.isKeyFrame(m_index)) {
        const int index = m_index;
        context.showDragPreview(index);
        context.setDropMarkerVisible(true);
        context.setMouseCapture(true);
        context.setState(new DraggingState(index, false));
    }
    return true;
}

// A scrub ends on any event without the left button alone, wherever it happens: a release over the
// dragged frame's own picture (no drop target there) would otherwise keep the capture and the preview.
bool DraggingState::handleMouseEvent(const omUI::MouseEvent& event, Context& context) {
    // Must start as 2, because dropTargetAt leaves it alone when it answers -1. That pair then
    // goes to setDropMarker and matches no cell in refresh, whereas index -1 with side 1 would
    // mark cell 0 as the right-hand neighbour.
    int side = 2;
    const int target = context.dropTargetAt(m_index, event, side);
    if (m_scrubbing) {
        if (event.buttons() == 1) {
            if (target >= 0) {
                context.scrubToFrame(target);
            }
        } else {
            context.setMouseCapture(false);
            context.endScrub();
            context.setState(new IdleState);
        }
        return true;
    }
    if (event.buttons() == 1) {
        // A target of -1 means the pointer is still around the dragged frame's own place, so the
        // preview stays instead of the no-drop cursor.
        if (target == -1 || context.canMoveFrame(m_index, target, side)) {
            context.showDragPreview(m_index);
        } else {
            context.showNoDropCursor();
        }
        context.setDropMarker(target, side);
        return true;
    }
    // The marker, cursor and capture are put back before the frame is moved. A target that is not
    // allowed needs no test here, since the bar's moveFrame asks the delegate again and then
    // changes nothing.
    const int index = m_index;
    context.setDropMarkerVisible(false);
    context.showArrowCursor();
    context.setMouseCapture(false);
    if (target >= 0) {
        context.moveFrame(index, target, side);
    }
    context.setState(new IdleState);
    return true;
}

}  // namespace DragState

// ---- the bar ---------------------------------------------------------------------------------------------------

TpFrameThumbsBarLayout::TpFrameThumbsBarLayout(ITimelinePanelDelegate* delegate, TpTimelinePanel* panel)
    : omUI::WindowLayout("frame.thumbs.bar.layout", kHorizontal), m_state(new DragState::IdleState),
      m_delegate(delegate), m_panel(panel) {
    om::RefPtr<omUI::WindowLayoutItemRep> rep(new omUI::WindowLayoutItemRep("bg"));
    rep->setColor(omUI::Color::create(219, 219, 219, 255).get());
    setRep(rep.get());
    setInteractive(true);
}

TpFrameThumbsBarLayout::~TpFrameThumbsBarLayout() = default;

// Number of the first visible frame, added to every cell index before it reaches the delegate. It
// is 1 without a delegate.
int32_t TpFrameThumbsBarLayout::viewStart() {
    return m_delegate != nullptr ? m_delegate->viewStart() : 1;
}

// Each part is rounded to device pixels before the subtraction, exactly as the cell does when it
// paints, so the hit area matches the drawn strip. At scale 1 this is 107 - 64 - 20 - 1 = 22. At
// 1.25 it is 134 - 80 - 25 - 1 = 28 device pixels, or 22.4 units.
double TpFrameThumbsBarLayout::numberStripHeight() const {
    const double s = scaleFactor();
    return (timelineRound(107 * s) - timelineRound(64 * s) - timelineRound(20 * s) - timelineRound(s)) / s;
}

// Rebuilds every cell from the delegate's visible range, so pointers to earlier cells must not be
// kept across a call. It runs on each drop marker change as well. Callers must allow for an empty
// cell list, which is what remains when the cells would be too narrow.
void TpFrameThumbsBarLayout::refresh() {
    if (m_delegate == nullptr) {
        return;
    }
    const int32_t start = m_delegate->viewStart(), end = m_delegate->viewEnd();
    const int count = std::max(end - start + 1, 1);
    const omUI::Rectangle own = frame();
    m_frameWidth = own.width() / count;
    for (const auto& item : m_items) {
        removeItem(item.get());
    }
    m_items.clear();
    // Below the minimum cell width the bar shows no cells at all. The remembered frames also keep
    // their former values in that case.
    if (m_frameWidth < TpTimelinePanel::kCellWidth) {
        return;
    }
    const int height = int(own.height());
    for (int i = 0; i < count; ++i) {
        om::RefPtr<TpFrameThumbLayoutItem> cell(new TpFrameThumbLayoutItem(start + i, m_delegate));
        cell->setFirst(i == 0);
        cell->setLast(i == count - 1);
        // Rounds the cell's two edges rather than its width, so the widths add up to the bar
        // without gaps. For 1000 units and 3 cells the edges are 333, 667 and 1000, giving widths
        // of 333, 334 and 333.
        cell->setSize(int((i + 1) * m_frameWidth + 0.5) - int(i * m_frameWidth + 0.5), height);
        cell->setFrameWidth(int(m_frameWidth));
        cell->setDropMarker(false, 2);
        cell->setDragActive(m_dropMarkerShown);
        if (m_dropMarkerShown) {
            if (i == m_dropMarkerIndex) {
                cell->setDropMarker(true, m_dropMarkerSide);
            } else if (i == m_dropMarkerIndex + 1 && m_dropMarkerSide == 1) {
                cell->setDropMarker(true, 0);
            } else if (i == m_dropMarkerIndex - 1 && m_dropMarkerSide == 0) {
                cell->setDropMarker(true, 1);
            }
        }
        addItem(cell.get());
        m_items.push_back(cell);
    }
    layout();
    for (const auto& item : m_items) {
        item->rep()->markDirty();
    }
    if (m_panel != nullptr) {
        m_panel->redrawItem(this, false, false);
    }
    // Records what the new cells show, as the starting point for the comparison in
    // currentFrameChanged. Key frame 0 stands for none.
    int32_t key = 0;
    m_rememberedKeyFrame = m_delegate->currentKeyFrame(key) ? key : 0;
    m_rememberedFrame = m_delegate->currentFrame();
}

// Marks one frame's cell for redrawing and, when asked, has the panel redraw it at once. A frame
// outside the visible range is ignored.
void TpFrameThumbsBarLayout::updateThumb(int32_t frame, bool repaint) {
    if (m_items.empty() || m_delegate == nullptr) {
        return;
    }
    const int index = frame - m_delegate->viewStart();
    if (index < 0 || index >= int(m_items.size())) {
        return;
    }
    m_items[size_t(index)]->rep()->markDirty();
    if (repaint && m_panel != nullptr) {
        m_panel->redrawItem(m_items[size_t(index)].get(), true, false);
    }
}

// Repaints only the cells whose look may differ between the remembered frame and the new one. In
// the test below, a and b are the new current frame and its key frame, g and f the former ones,
// with 0 for no key frame.
void TpFrameThumbsBarLayout::currentFrameChanged() {
    if (m_delegate == nullptr) {
        return;
    }
    int32_t key = 0;
    const int32_t b = m_delegate->currentKeyFrame(key) ? key : 0;
    const int32_t a = m_delegate->currentFrame();
    const int32_t f = m_rememberedKeyFrame, g = m_rememberedFrame;
    const bool background = m_delegate->isEditingBackground();
    std::vector<TpFrameThumbLayoutItem*> collected;
    for (const auto& cell : m_items) {
        const int32_t c = cell->frameNumber();
        auto* rep = static_cast<TpFrameThumbLayoutItemRep*>(cell->rep());
        // The cell after the current frame is included because its left edge is drawn blue. If the
        // key frame changed, the whole old hold and the whole new hold are repainted, each with
        // the cell after it. If it stayed the same, all cells after it are: moving from frame 5 to
        // 8 under key frame 3 repaints from 4 onwards, which covers the hold growing or shrinking.
        const bool repaint = background || rep->drawnAsCurrent() != (c == a) || c == a || c == a + 1 || c == g ||
                             c == g + 1 || (b != f && f != 0 && f <= c && c <= g + 1) ||
                             (b != f && b != 0 && b <= c && c <= a + 1) || (b == f && f != 0 && c > std::min(b, g));
        if (repaint) {
            rep->markDirty();
            collected.push_back(cell.get());
        }
    }
    m_rememberedKeyFrame = b;
    m_rememberedFrame = a;
    if (m_panel != nullptr) {
        for (TpFrameThumbLayoutItem* cell : collected) {
            m_panel->redrawItem(cell, false, false);
        }
    }
}

// Shifts the event by the bar's position, since the states and hit tests expect coordinates
// relative to the bar's own corner.
bool TpFrameThumbsBarLayout::handleMouse(omUI::MouseEvent& event) {
    double x = 0, y = 0;
    getPosition(x, y);
    omUI::MouseEvent local(event, omLinear::Point2d(event.localPosition().x - x, event.localPosition().y - y));
    return onMouseEvent(local);
}

bool TpFrameThumbsBarLayout::onMouseEvent(omUI::MouseEvent& event) {
    // The state may replace itself while it handles the event.
    om::RefPtr<DragState::State> state = m_state;
    return state->handleMouseEvent(event, *this);
}

// The local reference keeps the replaced state alive until the new one is in place.
void TpFrameThumbsBarLayout::setState(DragState::State* state) {
    om::RefPtr<DragState::State> old = m_state;
    m_state = state;
}

// Finds the cell index under the pointer, with y growing upwards so that the number strip has the
// largest values. Answers -1 outside the bar. At the very right edge, x equal to the width gives
// an index equal to the number of cells, which callers must reject as frameAt does.
int TpFrameThumbsBarLayout::hitIndex(const omUI::MouseEvent& event, bool verticalCheck, double& position,
                                     bool& inNumberStrip) {
    const omUI::Rectangle own = frame();
    const double x = event.localPosition().x, y = event.localPosition().y;
    inNumberStrip = false;
    if (verticalCheck && (y < 0 || y > own.height())) {
        return -1;
    }
    // The cell width is normally set by refresh; it is worked out here for an event that arrives
    // before that.
    if (m_frameWidth <= 0) {
        const int count = m_delegate != nullptr ? std::max(m_delegate->viewEnd() - m_delegate->viewStart() + 1, 1) : 1;
        m_frameWidth = own.width() / count;
    }
    position = x / m_frameWidth;
    // Must come before the conversion to int, which truncates towards zero and would turn -0.5
    // into cell 0.
    if (x < 0 || x > own.width()) {
        return -1;
    }
    const int index = int(position);
    const int count = m_delegate != nullptr ? m_delegate->viewEnd() - m_delegate->viewStart() + 1 : 0;
    if (index < count) {
        inNumberStrip = y > own.height() - numberStripHeight();
    }
    return index;
}

int TpFrameThumbsBarLayout::frameAt(const omUI::MouseEvent& event, bool& inNumberStrip) {
    double position = 0;
    const int index = hitIndex(event, true, position, inNumberStrip);
    const int count = m_delegate != nullptr ? m_delegate->viewEnd() - m_delegate->viewStart() + 1 : 0;
    return index >= 0 && index < count ? index : -1;
}

bool TpFrameThumbsBarLayout::isKeyFrame(int index) {
    return m_delegate != nullptr && m_delegate->isKeyFrame(viewStart() + index);
}

// Finds the cell a drag points at and which part of it: side 0 inserts before it, 1 after it, 2
// targets the cell itself. Positions beyond either end are pulled to the first or last cell, so a
// drag may leave the bar. On -1 the side is left untouched.
int TpFrameThumbsBarLayout::dropTargetAt(int draggedIndex, const omUI::MouseEvent& event, int& side) {
    const omUI::Rectangle own = frame();
    const int count = m_delegate != nullptr ? m_delegate->viewEnd() - m_delegate->viewStart() + 1 : 0;
    if (count < 1 || m_frameWidth <= 0) {
        return -1;
    }
    const double x = event.localPosition().x;
    double p = x / m_frameWidth;
    int index = int(std::floor(p));
    const bool strip = event.localPosition().y > own.height() - numberStripHeight();
    // Outside the number strip, the dragged cell and a quarter of each neighbour give no target,
    // as an insertion there would leave the frame where it is. For index 3 this is the span from
    // 2.75 to 4.25. In the strip the check is skipped, so scrubbing can return to the frame it
    // started from.
    if (!strip && draggedIndex - 0.25 < p && p < draggedIndex + 1.25) {
        return -1;
    }
    if (p < 0) {
        index = 0;
        p = 0;
    } else if (p > count - 1) {
        index = count - 1;
        // Past the right end the position is held just inside the last cell, still in its right
        // quarter. With 10 cells, 12.4 becomes 9.99, which gives side 1 when the last cell is a
        // key frame.
        if (p - (count - 1) > 0.75) {
            p = count - 1 + 0.99;
        }
    }
    index = std::clamp(index, 0, count - 1);
    // Only key frames have insertion zones in their outer quarters; any other cell is a target as
    // a whole.
    if (!isKeyFrame(index)) {
        side = 2;
    } else if (p - index < 0.25) {
        side = 0;
    } else if (p - index > 0.75) {
        side = 1;
    } else {
        side = 2;
    }
    return index;
}

bool TpFrameThumbsBarLayout::canMoveFrame(int fromIndex, int toIndex, int side) {
    if (fromIndex < 0 || toIndex < 0 || m_delegate == nullptr) {
        return false;
    }
    // A move to the frame's own place is accepted without asking the delegate: index 4 dropped
    // after cell 3, or onto cell 4.
    if (fromIndex == toIndex + (side == 1 ? 1 : 0)) {
        return true;
    }
    const int32_t start = viewStart();
    return m_delegate->canMoveFrame(fromIndex + start, toIndex + start + (side == 1 ? 1 : 0), side != 2);
}

void TpFrameThumbsBarLayout::moveFrame(int fromIndex, int toIndex, int side) {
    if (m_delegate == nullptr) {
        return;
    }
    const int32_t start = viewStart();
    // Inserting after a cell means inserting before the next one. With the view starting at frame
    // 11, a drop on the right of index 3 gives frame 15 with insert set.
    const int32_t from = fromIndex + start, to = toIndex + start + (side == 1 ? 1 : 0);
    const bool insert = side != 2;
    if (m_delegate->canMoveFrame(from, to, insert)) {
        m_delegate->moveFrame(from, to, insert);
    }
}

// Makes the frame's thumbnail the mouse cursor while it is dragged. The picture is painted on
// white first, so transparent artwork stays visible, and then faded to 75% opacity; if fading
// yields no image, the opaque one is used. The thumbnail is requested again on every call, which
// happens on each drag move over an acceptable place.
void TpFrameThumbsBarLayout::showDragPreview(int index) {
    m_previewCursor = nullptr;
    if (m_delegate == nullptr || m_panel == nullptr) {
        return;
    }
    const float scale = m_panel->scaleFactor();
    const int size = std::max(1, timelineRound(scale * 64));
    om::RefPtr<ilImage> thumbnail = m_delegate->frameThumbnail(viewStart() + index, size, size);
    TpTimelineCanvas canvas(size, size);
    canvas.fillAll(QColor(255, 255, 255));
    if (thumbnail) {
        canvas.drawIlImage(thumbnail.get(), 0, 0);
    }
    om::RefPtr<ilImage> opaque = canvas.toIlImage(false);
    om::RefPtr<ilKVMemoryImg> faded = imageWithOpacity(opaque.get(), 0.75f);
    om::RefPtr<omUI::Image> image(new omUI::Image(faded ? static_cast<ilImage*>(faded.get()) : opaque.get(), scale));
    m_previewCursor = new omUI::Cursor(omString::IString(u"timeline.drag.preview"), image.get(),
                                       omLinear::Point2d(size / 2.0, size / 2.0));
    m_panel->setCursor(m_previewCursor.get());
}

void TpFrameThumbsBarLayout::showHandCursor() {
    if (m_panel != nullptr) {
        m_panel->setCursor(TpPane::factoryCursor(omUI::Cursor::kPointHand));
    }
}

// Also releases the drag preview, so this is the call that ends its use after a drop.
void TpFrameThumbsBarLayout::showArrowCursor() {
    if (m_panel != nullptr) {
        m_panel->setCursor(TpPane::factoryCursor(omUI::Cursor::kArrow));
    }
    m_previewCursor = nullptr;
}

void TpFrameThumbsBarLayout::showNoDropCursor() {
    if (m_panel != nullptr) {
        m_panel->setCursor(TpPane::factoryCursor(omUI::Cursor::kDont));
    }
}

// Showing the marker puts every cell into drag mode, which shrinks the key frame pictures to make
// room for it, so all cells are rebuilt.
void TpFrameThumbsBarLayout::setDropMarkerVisible(bool visible) {
    m_dropMarkerShown = visible;
    refresh();
}

void TpFrameThumbsBarLayout::setDropMarker(int index, int side) {
    m_dropMarkerIndex = index;
    m_dropMarkerSide = side;
    refresh();
}

void TpFrameThumbsBarLayout::setMouseCapture(bool capture) {
    if (m_panel == nullptr) {
        return;
    }
    if (capture) {
        m_panel->setMouseCapture(this);
    } else {
        m_panel->releaseMouseCapture();
    }
}

void TpFrameThumbsBarLayout::goToFrame(int index) {
    if (m_delegate != nullptr) {
        m_delegate->goToFrame(viewStart() + index);
    }
}

void TpFrameThumbsBarLayout::beginScrub() {
    if (m_delegate != nullptr) {
        m_delegate->beginScrub();
    }
}

// Goes to the frame just as a click does, but between beginScrub and endScrub, which the dragging
// states must keep paired.
void TpFrameThumbsBarLayout::scrubToFrame(int index) {
    if (m_delegate != nullptr) {
        m_delegate->goToFrame(viewStart() + index);
    }
}

void TpFrameThumbsBarLayout::endScrub() {
    if (m_delegate != nullptr) {
        m_delegate->endScrub();
    }
}

// ---- the cell --------------------------------------------------------------------------------------------------

namespace {

// Builds the cell's layout name from its frame number, so frame 12 becomes "12f". The buffer has
// room for any 32-bit number.
omString::CString cellName(int32_t frame) {
    char text[24];
    std::snprintf(text, sizeof(text), "%df", frame);
    return omString::CString(text);
}

}  // namespace

TpFrameThumbLayoutItem::TpFrameThumbLayoutItem(int32_t frameNumber, ITimelinePanelDelegate* delegate)
    : omUI::WindowLayout(cellName(frameNumber), kHorizontal), m_frameNumber(frameNumber), m_delegate(delegate) {
    om::RefPtr<TpFrameThumbLayoutItemRep> rep(new TpFrameThumbLayoutItemRep);
    setRep(rep.get());
}

TpFrameThumbLayoutItem::~TpFrameThumbLayoutItem() = default;

// Answers true without a delegate. The methods below rely on this: they test it first and only
// then use the delegate pointer, so that order must be kept.
bool TpFrameThumbLayoutItem::editingBackground() {
    return m_delegate == nullptr || m_delegate->isEditingBackground();
}

bool TpFrameThumbLayoutItem::isCurrentFrame() {
    return !editingBackground() && m_frameNumber == m_delegate->currentFrame();
}

// This cell draws the line that closes the current frame's strip on the right, as the dividing
// line belongs to the left edge of each cell.
bool TpFrameThumbLayoutItem::isAfterCurrentFrame() {
    return !editingBackground() && m_frameNumber == m_delegate->currentFrame() + 1;
}

bool TpFrameThumbLayoutItem::isKeyFrame() {
    return m_delegate != nullptr && m_delegate->isKeyFrame(m_frameNumber);
}

bool TpFrameThumbLayoutItem::isCurrentKeyFrameStart() {
    int32_t key = 0;
    return !editingBackground() && m_delegate->currentKeyFrame(key) && key == m_frameNumber;
}

// True for the frames after the current key frame up to and including the current frame. With key
// frame 3 and current frame 6 these are 4, 5 and 6; frame 3 is covered by isCurrentKeyFrameStart,
// and 7 lies outside.
bool TpFrameThumbLayoutItem::isInCurrentHold() {
    if (editingBackground() || isKeyFrame()) {
        return false;
    }
    int32_t key = 0;
    return m_delegate->currentKeyFrame(key) && key < m_frameNumber && m_delegate->currentFrame() >= m_frameNumber;
}

om::RefPtr<ilImage> TpFrameThumbLayoutItem::thumbnail(int width, int height) {
    return m_delegate != nullptr ? m_delegate->frameThumbnail(m_frameNumber, width, height) : om::RefPtr<ilImage>();
}

// ---- the cell's drawing ----------------------------------------------------------------------------------------

void TpFrameThumbLayoutItemRep::update(omUI::WindowLayoutItem* item) {
    auto* cell = dynamic_cast<TpFrameThumbLayoutItem*>(item);
    // An image that is still up to date is kept, and an item of another type is not drawn.
    if (!isDirty() || cell == nullptr) {
        clearDirty();
        return;
    }
    const double s = cell->scaleFactor();
    const TpResourceImageScale resourceScale{float(s)};
    const omUI::Rectangle logical = cell->frame();
    const int W = timelineRound(logical.width() * s), H = timelineRound(logical.height() * s);
    // Sizes in device pixels: line width L, marker width M, picture height T and number strip
    // height S. At scale 1 they are 1, 3, 64 and 22. Positions count from the bottom, so the
    // picture starts at 0 and the strip at H - S.
    const int L = timelineRound(s), M = timelineRound(3 * s), T = timelineRound(64 * s);
    const int S = timelineRound(107 * s) - timelineRound(64 * s) - timelineRound(20 * s) - timelineRound(s);
    const int tick = timelineRound(6 * s), inset = timelineRound(5 * s);
    TpTimelineCanvas canvas(W, H);
    const bool current = cell->isCurrentFrame();
    const bool key = cell->isKeyFrame();
    // The number strip along the top.
    canvas.fill(0, H - S, L, S, kStrip);
    // The left edge is a full blue line beside the current frame, a full grey line in the first
    // cell and otherwise just a short tick at the top.
    if (cell->isAfterCurrentFrame()) {
        canvas.fill(0, H - S, L, S, kBlue);
    } else if (cell->isFirst()) {
        canvas.fill(0, H - S, L, S, kTick);
    } else {
        canvas.fill(0, H - L - tick, L, tick, kTick);
    }
    if (current) {
        canvas.fill(0, H - S, W, S, kBlue);
    } else {
        // Starts at L to spare the left edge drawn above, while the current cell covers its own
        // edge in blue.
        canvas.fill(L, H - S, W - L, S, kStrip);
    }
    if (cell->isLast()) {
        canvas.fill(W - L, H - S, L, S, kTick);
    }
    char number[16];
    std::snprintf(number, sizeof(number), "%d", cell->frameNumber());
    canvas.drawText(number, L, H - S + inset, W - L, S - inset, float(7 * s),
                    current ? QColor(255, 255, 255) : QColor(0, 0, 0), 1);
    if (!(current && key)) {
        const bool hold = cell->isInCurrentHold();
        if (current) {
            if (hold) {
                canvas.fill(0, H - S, W, L, kBlue);
                canvas.fill(0, H - L, W, L, kBlue);
            }
            // Covers the grey closing line when the current frame is also the last cell.
            canvas.fill(W - L, H - S, L, S, kBlue);
        } else if (hold || cell->isCurrentKeyFrameStart()) {
            canvas.fill(0, H - S, W, L, kBlue);
            canvas.fill(0, H - L, W, L, kBlue);
            if (cell->isCurrentKeyFrameStart()) {
                canvas.fill(0, H - S, L, S, kBlue);
            }
        }
    }
    // The picture at the bottom, for a key frame.
    const bool drag = cell->isDragActive();
    if (key) {
        // During a drag the picture gives up M on each side, leaving a margin for the marker. At
        // scale 1 a cell 80 wide has a picture 80 - 1 - 6 = 73 wide and 64 - 6 = 58 high. The
        // white box is drawn even if no thumbnail is available.
        const int width = cell->frameWidth() * timelineRound(s) - L - (drag ? 2 * M : 0);
        const int height = T - (drag ? 2 * M : 0);
        const int px = drag ? L + M : L, py = drag ? M : 0;
        const int pw = drag ? W - L - 2 * M : W - L, ph = drag ? T - 2 * M : T;
        canvas.fill(px, py, pw, ph, kPictureBackground);
        if (width > 0 && height > 0) {
            om::RefPtr<ilImage> picture = cell->thumbnail(width, height);
            if (picture) {
                canvas.drawIlImage(picture.get(), px, py);
            }
        }
    }
    if (drag && cell->isDropMarkerShown()) {
        switch (cell->dropMarkerSide()) {
            // An insertion marker is split between two cells: M at the right of one and L + M at
            // the left of the next, 7 pixels together at scale 1. A drop onto the cell itself gets
            // a frame of width M.
            case 0:
                canvas.fill(0, 0, L + M, T, kBlue);
                break;
            case 1:
                canvas.fill(W - M, 0, M, T, kBlue);
                break;
            default:
                canvas.fill(L, 0, W - L, M, kBlue);
                canvas.fill(L, T - M, W - L, M, kBlue);
                canvas.fill(L, M, M, T - 2 * M, kBlue);
                canvas.fill(W - M, M, M, T - 2 * M, kBlue);
                break;
        }
    }
    // Outlines the picture area of the current frame even if it is no key frame. It comes after
    // the picture and the marker so that neither covers it.
    if (current) {
        canvas.fill(L, 0, W - L, L, kBlue);
        canvas.fill(L, T - L, W - L, L, kBlue);
        canvas.fill(L, L, L, T - 2 * L, kBlue);
        canvas.fill(W - L, L, L, T - 2 * L, kBlue);
    }
    canvas.fill(0, T, W, timelineRound(s), kSeparator);
    om::RefPtr<omUI::Image> image = canvas.toToolkitImage(swapRedBlue());
    setCurrentImage(image.get());
    // currentFrameChanged compares this with the new current frame to find cells whose cached
    // image is out of date.
    m_drawnAsCurrent = current;
    ++m_drawCount;
    clearDirty();
}
