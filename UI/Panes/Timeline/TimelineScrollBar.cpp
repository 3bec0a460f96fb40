/*
 * Turns mouse presses and drags on the bar into view ranges and lays the bar out from them.
 * handleMouse shifts an event into the bar's coordinates, onMouseEvent finds the part under it and
 * starts a drag or pages, and dragTo and page report the new range to the delegate before storing
 * it here. The setters store values and labels but move nothing, so whoever changes the view from
 * outside has to call relayout afterwards. The body's rep gets the range through its labels and
 * redraws its picture when marked dirty or when its pixel size changes.
 */
#include "UI/Panes/Timeline/TimelineScrollBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Image/Memory/KVMemoryImg.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Panes/PaneImage.h"
#include "Toolkit/Panes/PaneItemReps.h"
#include "Toolkit/Platform/Cursor.h"
#include "UI/Panes/Timeline/TimelineDelegates.h"
#include "UI/Panes/Timeline/TimelineDrawing.h"
#include "UI/Panes/Timeline/TimelinePanel.h"

using omString::IString;

namespace {

constexpr int kHandleWidth = 12;
constexpr int kMinimumBody = 80;
// Two handles of 12 and a body of at least 80 make 104 units; only the width beyond them is
// divided into frame steps.
constexpr int kFixedWidth = 2 * kHandleWidth + kMinimumBody;


// The rep goes straight to the item; the body's rep is also held by m_bodyRep, because setLabels
// needs its concrete type.
om::RefPtr<omUI::WindowLayoutItem> part(const char* name, int width, omUI::WindowLayoutItemRep* rep) {
    om::RefPtr<omUI::WindowLayoutItem> item(new omUI::WindowLayoutItem(name));
    item->setSize(width, 14);
    item->setMargins(0, 0, 0, 1);
    item->setRep(rep);
    return item;
}

}  // namespace

TpTimelineScrollBar::TpTimelineScrollBar(ITimelineScrollBarDelegate* delegate, TpTimelinePanel* panel)
    : omUI::WindowLayout("timeline.scroll.bar", kHorizontal), m_delegate(delegate), m_panel(panel),
      m_bodyRep(new TpTimelineScrollBarBodyRep) {
    setInteractive(true);
    const IString background(u"timeline_scrollbar_bkg.png");
    om::RefPtr<TpPaneGenericItemRep> rep(new TpPaneGenericItemRep("bg.rep", background, background, background, background));
    rep->setImageMode(omUI::GenericLayoutItemRep::kImageTiled);
    setRep(rep.get());
    const IString left(u"timeline_scrollbar_drg_left.png"), leftPressed(u"timeline_scrollbar_drg_left_pressed.png");
    const IString right(u"timeline_scrollbar_drg_right.png"), rightPressed(u"timeline_scrollbar_drg_right_pressed.png");
    m_left = part("timeline.scroll.left.handle", kHandleWidth, new TpPaneGenericItemRep("left.handle.rep", left, left, leftPressed, left));
    m_body = part("timeline.scroll.body", kMinimumBody, m_bodyRep.get());
    m_right = part("timeline.scroll.right.handle", kHandleWidth,
                   new TpPaneGenericItemRep("right.handle.rep", right, right, rightPressed, right));
    addItem(m_left.get());
    addItem(m_body.get());
    addItem(m_right.get());
}

TpTimelineScrollBar::~TpTimelineScrollBar() = default;

// Fixed: laying the middle section out would otherwise measure the bar from its parts.
void TpTimelineScrollBar::setWidth(int width) {
    setFixedSize(width, 16);
    setSize(width, 16);
}

// The stored value and the label are compared separately, so the body is marked dirty only when
// its printed number changes.
void TpTimelineScrollBar::setViewStart(int32_t start) {
    if (start != m_viewStart) {
        m_viewStart = start;
        if (m_bodyRep->startLabel() != start) {
            m_bodyRep->setLabels(start, m_bodyRep->endLabel());
        }
    }
}

void TpTimelineScrollBar::setViewEnd(int32_t end) {
    if (end != m_viewEnd) {
        m_viewEnd = end;
        if (m_bodyRep->endLabel() != end) {
            m_bodyRep->setLabels(m_bodyRep->startLabel(), end);
        }
    }
}

// A bar of 104 units or less has no room for steps: the body fills it and drags and pages do nothing.
double TpTimelineScrollBar::frameStep() const {
    const double width = frame().width();
    if (width <= kFixedWidth || m_frameCount < 1) {
        return 0;
    }
    // A width of 504 and 100 frames give (504 - 104) / 100 = 4 units a frame. The result stays
    // fractional: 1000 frames on the same bar still get a step of 0.4.
    return (width - kFixedWidth) / m_frameCount;
}

int TpTimelineScrollBar::handleX() const {
    // Frames count from 1, so frame 1 puts the handle at 0; at a step of 4 a view from frame 11
    // puts it at 40.
    return int(frameStep() * (m_viewStart - 1));
}

int TpTimelineScrollBar::bodyWidth() const {
    const double p = frameStep();
    if (p <= 0) {
        // Without steps the body takes all that the handles leave, 76 of 100 units, and never a
        // negative width.
        return std::max(int(frame().width()) - 2 * kHandleWidth, 0);
    }
    // Both ends belong to the view, hence the + 1: at a step of 4 the view 11..20 is 10 frames, 40
    // + 80 = 120 units. The full view 1..100 gives 480, which with both handles fills the 504
    // exactly.
    return int(p * (m_viewEnd - m_viewStart + 1)) + kMinimumBody;
}

void TpTimelineScrollBar::relayout() {
    m_body->setSize(bodyWidth(), 14);
    // Only the left handle gets a position. Those of the body and the right handle are cleared, so
    // that layout() lines them up behind it at the new body width.
    m_left->setPosition(handleX(), 1);
    m_body->clearPosition();
    m_right->clearPosition();
    layout();
    if (m_panel != nullptr) {
        m_panel->redrawItem(this, false, false);
    }
}

// Answers -2 outside the bar and kNone on its empty track; the two must stay distinct, since only
// a press on the track pages. The handles are tested before the body and win where frames overlap.
int TpTimelineScrollBar::partAt(double x, double y) const {
    const omUI::Rectangle own = frame();
    if (x < 0 || y < 0 || x >= own.width() || y >= own.height()) {
        return -2;
    }
    for (int index : {int(kLeftHandle), int(kRightHandle), int(kBody)}) {
        omUI::WindowLayoutItem* item = index == kLeftHandle ? m_left.get() : index == kRightHandle ? m_right.get() : m_body.get();
        const omUI::Rectangle f = item->frame();
        if (x >= f.x() && x < f.x() + f.width() && y >= f.y() && y < f.y() + f.height()) {
            return index;
        }
    }
    return kNone;  // the track
}

// The three parts change state together, whichever of them is held, so the thumb looks pressed as
// one piece.
void TpTimelineScrollBar::setPressed(bool pressed) {
    const int32_t state = pressed ? omUI::WindowLayoutItemRep::kPressed : omUI::WindowLayoutItemRep::kNormal;
    for (omUI::WindowLayoutItem* item : {m_left.get(), m_body.get(), m_right.get()}) {
        item->rep()->setState(state);
    }
    if (m_panel != nullptr) {
        m_panel->redrawItem(this, false, false);
    }
}

bool TpTimelineScrollBar::handleMouse(omUI::MouseEvent& event) {
    double x = 0, y = 0;
    getPosition(x, y);
    omUI::MouseEvent local(event, omLinear::Point2d(event.localPosition().x - x, event.localPosition().y - y));
    return onMouseEvent(local);
}

bool TpTimelineScrollBar::onMouseEvent(omUI::MouseEvent& event) {
    const double x = event.localPosition().x, y = event.localPosition().y;
    if (m_dragged == kNone) {
        const int under = partAt(x, y);
        if (under == -2) {
            return false;
        }
        if (m_panel != nullptr) {
            const bool handle = under == kLeftHandle || under == kRightHandle;
            m_panel->setCursor(TpPane::factoryCursor(handle ? omUI::Cursor::kLeftRightResize : omUI::Cursor::kArrow));
        }
        // A move without a fresh press of button 1 ends here, with no more done than setting the
        // cursor.
        if (!(event.pressButton() == 1 && event.isInitialPress())) {
            return false;
        }
        if (under == kNone) {
            page(x);
            return true;
        }
        // The view at the press is kept because dragTo measures every move from it. The capture is
        // there to keep moves coming once the pointer leaves the bar, and beginViewDrag is paired
        // with endViewDrag at the release.
        m_dragged = under;
        m_dragStartX = int(x);
        m_dragViewStart = m_viewStart;
        m_dragViewEnd = m_viewEnd;
        setPressed(true);
        if (m_panel != nullptr) {
            m_panel->setMouseCapture(this);
        }
        if (m_delegate != nullptr) {
            m_delegate->beginViewDrag();
        }
        return true;
    }
    if (event.releaseButton() == 1) {
        // Cleared before the delegate is told, so draggedPart() already answers kNone during
        // endViewDrag.
        m_dragged = kNone;
        if (m_delegate != nullptr) {
            m_delegate->endViewDrag();
        }
        setPressed(false);
        if (m_panel != nullptr) {
            m_panel->releaseMouseCapture();
        }
        return true;
    }
    dragTo(x);
    return true;
}

void TpTimelineScrollBar::dragTo(double x) {
    const double p = frameStep();
    if (p <= 0 || m_delegate == nullptr) {
        return;
    }
    // The whole distance since the press, cut toward zero: at a step of 4, 7 units right are 1
    // frame and 3 units left are 0. Fractions cut off in one event therefore do not add up over
    // the drag.
    const int d = int((x - m_dragStartX) / p);
    if (m_dragged == kLeftHandle) {
        int32_t s = m_dragViewStart + d;
        // A refused start leaves the delegate and the bar's own copy as they were.
        if (m_delegate->validateViewStart(s)) {
            m_delegate->setViewStart(s);
            setViewStart(s);
        }
    } else if (m_dragged == kRightHandle) {
        int32_t e = m_dragViewEnd + d;
        if (m_delegate->validateViewEnd(e)) {
            m_delegate->setViewEnd(e);
            setViewEnd(e);
        }
    } else if (m_dragged == kBody) {
        if (d == 0) {
            return;
        }
        const int32_t length = m_viewEnd - m_viewStart;
        // The shift stops at either end of the flipbook and the length is kept. With 100 frames,
        // the view 11..20 dragged by 90 gives 11 + min(100, 110) - 20 = 91, so 91..100; dragged by
        // -15 it gives 1..10.
        const int32_t s = d < 0 ? std::max(m_dragViewStart + d, 1)
                                : m_dragViewStart + std::min(m_frameCount, m_dragViewEnd + d) - m_dragViewEnd;
        m_delegate->scrollViewTo(s);
        setViewStart(s);
        setViewEnd(s + length);
    }
    relayout();
}

void TpTimelineScrollBar::page(double x) {
    if (frameStep() <= 0 || m_delegate == nullptr) {
        return;
    }
    // One less than the number of frames in view, so successive pages share a frame: 11..20 pages
    // back to 2..11 and forward to 20..29. At the ends the page is shortened but the length stays:
    // 5..14 goes back to 1..10, and 90..99 of 100 frames goes forward to 91..100.
    const int32_t k = m_viewEnd - m_viewStart;
    int32_t start = 0, end = 0;
    if (x < handleX()) {
        const int32_t s = m_viewStart - k;
        start = s > 0 ? s : 1;
        end = start + k;
    } else {
        end = std::min(m_frameCount, 2 * m_viewEnd - m_viewStart);
        start = end - k;
    }
    m_delegate->scrollViewTo(start);
    setViewStart(start);
    setViewEnd(end);
    relayout();
}

// ---- the body's drawing ------------------------------------------------------------------------------------------

void TpTimelineScrollBarBodyRep::setLabels(int32_t start, int32_t end) {
    m_startLabel = start;
    m_endLabel = end;
    markDirty();
}

void TpTimelineScrollBarBodyRep::update(omUI::WindowLayoutItem* item) {
    if (item == nullptr) {
        clearDirty();
        return;
    }
    const float s = item->scaleFactor();
    const TpResourceImageScale resourceScale(s);
    // Both pictures belong to one scale, so a new scale drops them and each is loaded again when
    // its state is next drawn.
    if (s != m_loadedScale) {
        m_normal = nullptr;
        m_pressed = nullptr;
        m_loadedScale = s;
    }
    const omUI::Rectangle logical = item->frame();
    const int W = timelineRound(logical.width() * s), H = timelineRound(logical.height() * s);
    omUI::Image* current = currentImage();
    const bool resized = current == nullptr || current->pixelWidth() != W || current->pixelHeight() != H;
    if (!isDirty() && !resized) {
        return;
    }
    // A reference to the cached picture of the current state, so that the load below fills the
    // cache. After a failed load it stays null and the next redraw tries again.
    om::RefPtr<omUI::Image>& source = state() == kPressed ? m_pressed : m_normal;
    if (!source) {
        om::RefPtr<ilKVMemoryImg> loaded =
            loadPaneImage(IString(state() == kPressed ? u"timeline_scrollbar_drg_mid_pressed.png" : u"timeline_scrollbar_drg_mid.png"), false);
        if (loaded) {
            ilKVMemoryImg::swapRedBlue(loaded.get());  // the canvas takes pictures red first
            source = new omUI::Image(loaded.get(), s);
        }
    }
    TpTimelineCanvas canvas(W, H);
    if (source && source->image() != nullptr) {
        const QImage tile = TpTimelineCanvas::fromIlImage(source->image());
        QPainter painter(&canvas.image());
        painter.fillRect(QRect(0, 0, W, H), QBrush(tile));
    } else {
        // Without the picture a plain colour still gives the white labels a ground.
        canvas.fillAll(QColor(120, 130, 145));
    }
    const int m = timelineRound(s);
    // 16 characters hold any int32_t with its sign and terminator, 12 at most.
    char start[16], end[16];
    std::snprintf(start, sizeof(start), "%d", m_startLabel);
    std::snprintf(end, sizeof(end), "%d", m_endLabel);
    canvas.drawText(start, 0, m, W / 2, H - 2 * m, 7 * s, QColor(255, 255, 255), 0);
    canvas.drawText(end, W / 2 + 1, m, W / 2, H - 2 * m, 7 * s, QColor(255, 255, 255), 2);
    om::RefPtr<omUI::Image> image = canvas.toToolkitImage(swapRedBlue());
    setCurrentImage(image.get());
    clearDirty();
}
