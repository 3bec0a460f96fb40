/*
 * Draws the timeline's background row and turns mouse presses on it into calls on the panel's
 * delegate. The layout converts the pointer to row units and asks its rep whether it lies on the
 * eye; the rep keeps the hover state and the eye's rectangle. That rectangle is set while drawing,
 * so hit tests agree with the last drawn picture. A change shows only once the rep is marked dirty
 * and the panel redraws the row.
 */
#include "UI/Panes/Timeline/BackgroundFrameRow.h"

#include <cmath>

#include "Image/Memory/KVMemoryImg.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Panes/PaneImage.h"
#include "Toolkit/Panes/PaneItemReps.h"
#include "UI/Panes/Timeline/TimelineDelegates.h"
#include "UI/Panes/Timeline/TimelineDrawing.h"
#include "UI/Panes/Timeline/TimelinePanel.h"
#include "UI/Panes/Timeline/TimelineTexts.h"

TpBackgroundFrameThumbsBarLayout::TpBackgroundFrameThumbsBarLayout(ITimelinePanelDelegate* delegate,
                                                                   TpTimelinePanel* panel)
    : omUI::WindowLayout("background.frame.thumbs.bar.layout", kHorizontal), m_delegate(delegate), m_panel(panel),
      m_rep(new TpBackgroundFrameThumbLayoutItemRep(delegate)) {
    setInteractive(true);
    setRep(m_rep.get());
}

TpBackgroundFrameThumbsBarLayout::~TpBackgroundFrameThumbsBarLayout() = default;

// update() returns early on a clean rep, so the mark has to come before the redraw. Without a
// panel the rep just stays dirty until it is next drawn.
void TpBackgroundFrameThumbsBarLayout::repaint() {
    m_rep->markDirty();
    if (m_panel != nullptr) {
        m_panel->redrawItem(this, true, true);
    }
}

// Subtracting the row's own corner gives the row units that onMouseEvent() expects: with the row
// at y 30, a pointer at y 42 becomes 12.
bool TpBackgroundFrameThumbsBarLayout::handleMouse(omUI::MouseEvent& event) {
    double x = 0, y = 0;
    getPosition(x, y);
    omUI::MouseEvent local(event, omLinear::Point2d(event.localPosition().x - x, event.localPosition().y - y));
    return onMouseEvent(local);
}

bool TpBackgroundFrameThumbsBarLayout::onMouseEvent(omUI::MouseEvent& event) {
    const omUI::Rectangle own = frame();
    const double x = event.localPosition().x, y = event.localPosition().y;
    if (x < 0 || y < 0 || x >= own.width() || y >= own.height()) {
        // The point (-1, -1) misses the eye because the eye's bottom is 0, so the call only clears
        // the hover. The test before it keeps further moves outside from repainting again.
        if (m_rep->hover()) {
            m_rep->hitTestEye(-1, -1);
            repaint();
        }
        return false;
    }
    // The eye test answers true on the eye and also right after the pointer left it (hover then clear).
    const bool answered = m_rep->hitTestEye(x, y);
    // hitTestEye() has just updated the hover, so this is the new state; read before the call it
    // would be that of the previous event.
    const bool onEye = answered && m_rep->hover();
    const bool justLeft = answered && !onEye;
    const bool press = event.pressButton() == 1 && event.isInitialPress();
    if (onEye && press) {
        if (m_delegate != nullptr) {
            m_delegate->setBackgroundVisible(!m_delegate->isBackgroundVisible());
        }
        repaint();
        return true;
    }
    if (onEye) {
        repaint();
        return true;
    }
    // Tested before justLeft, so a press that also takes the pointer off the eye still edits the
    // background; its repaint drops the highlight too.
    if (press) {
        if (m_delegate != nullptr) {
            m_delegate->editBackground();
        }
        repaint();
        return true;
    }
    if (justLeft) {
        repaint();
        return true;
    }
    return event.isButtonRelease();
}

bool TpBackgroundFrameThumbLayoutItemRep::hitTestEye(double x, double y) {
    const int ix = int(x), iy = int(y);
    // Both edges count, in whole units: an eye at 45 with width 20 is hit from 45 to 65.
    const bool on = ix >= int(m_eye[0]) && ix <= int(m_eye[0] + m_eye[2]) && iy >= int(m_eye[1]) &&
                    iy <= int(m_eye[1] + m_eye[3]);
    if (on) {
        m_hover = true;
        return true;
    }
    const bool was = m_hover;
    m_hover = false;
    return was;
}

void TpBackgroundFrameThumbLayoutItemRep::update(omUI::WindowLayoutItem* item) {
    if (!isDirty() || item == nullptr) {
        clearDirty();
        return;
    }
    const double s = item->scaleFactor();
    const TpResourceImageScale resourceScale{float(s)};
    const omUI::Rectangle logical = item->frame();
    const int W = timelineRound(logical.width() * s), H = timelineRound(logical.height() * s);
    TpTimelineCanvas canvas(W, H);
    canvas.fillAll(QColor(248, 248, 248));
    const bool editing = m_delegate != nullptr && m_delegate->isEditingBackground();
    const QColor border = editing ? QColor(19, 120, 215) : QColor(210, 210, 210);
    const int b = timelineRound(2 * s);
    canvas.fill(0, 0, W, b, border);
    canvas.fill(0, H - b, W, b, border);
    canvas.fill(0, b, b, H - 2 * b, border);
    canvas.fill(W - b, b, b, H - 2 * b, border);
    const std::string label(timelineText(u"Background").asUTF8());
    const float size = float(7 * s);
    const int textWidth = TpTimelineCanvas::textWidth(label, size);
    const int x0 = int(std::floor(W / 2.0 - textWidth / 2.0));
    canvas.drawText(label, 0, 0, W, H, size, QColor(0, 0, 0), 1, 2);
    // The rectangle now ends at -980, and onMouseEvent() turns negative x away before the eye
    // test, so no press can land on it.
    m_eye[0] = -1000;  // no eye while the background is edited
    if (!editing) {
        const bool visible = m_delegate != nullptr && m_delegate->isBackgroundVisible();
        const char16_t* name = visible ? (m_hover ? u"timeline_bg_show_over.png" : u"timeline_bg_show.png")
                                       : (m_hover ? u"timeline_bg_hide_over.png" : u"timeline_bg_hide.png");
        // The picture starts 30 logical units left of the label. At scale 2 with x0 at 150 it is
        // drawn at 90, and the left edge kept below is 45, since hit tests use row units.
        const int x = int(x0 - 20 * s - 10 * s);
        om::RefPtr<ilKVMemoryImg> eye = loadPaneImage(omString::IString(name), false);
        if (eye) {
            // The pane pictures come red and blue exchanged; the canvas takes them red first.
            ilKVMemoryImg::swapRedBlue(eye.get());
            canvas.drawIlImage(eye.get(), x, 0);
        }
        m_eye[0] = float(x / s);
        m_eye[1] = 0;
    }
    om::RefPtr<omUI::Image> image = canvas.toToolkitImage(swapRedBlue());
    setCurrentImage(image.get());
    clearDirty();
}
