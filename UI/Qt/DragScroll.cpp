/*
 * Turns left-button drags into vertical pixel deltas for the frame and the button, and holds a
 * scroll area's position back until there is something to scroll. A press stores the global y,
 * each accepted move reports the distance from it and replaces it, and the release gives back the
 * mouse grab. Neither widget scrolls anything itself: the receivers of dragToScroll apply the
 * delta.
 */
#include "UI/Qt/DragScroll.h"

#include <QMouseEvent>
#include <QScrollBar>

namespace {

// Global, because scrolling can move the widget under the pointer, and a local position would
// shift with it.
int globalY(const QMouseEvent* event) {
    return static_cast<int>(event->globalPosition().y());
}

// A move while the left button alone is held: the whole pixels since lastY, which becomes the truncated
// new position, so fractions never add up.
bool takeDragDelta(const QMouseEvent* event, int& lastY, int& deltaY) {
    if (event->buttons() != Qt::LeftButton) {
        return false;
    }
    // From lastY 100, a move to 103.7 reports 3 and stores 103; the next, to 104.2, reports 1 and
    // stores 104.
    deltaY = static_cast<int>(event->globalPosition().y() - lastY);
    lastY = globalY(event);
    return true;
}

}  // namespace

// ---- TpQDragFrame ----------------------------------------------------------------------------------------

TpQDragFrame::TpQDragFrame(QWidget* parent) : QFrame(parent) {}

void TpQDragFrame::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (m_grabMouse) {
        grabMouse();
    }
    m_lastY = globalY(event);
}

void TpQDragFrame::mouseMoveEvent(QMouseEvent* event) {
    int deltaY = 0;
    if (takeDragDelta(event, m_lastY, deltaY)) {
        emit dragToScroll(deltaY);
    }
}

void TpQDragFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_grabMouse) {
        releaseMouse();
    }
}

// ---- TpQDragButton ---------------------------------------------------------------------------------------

TpQDragButton::TpQDragButton(QWidget* parent) : QPushButton(parent) {}

void TpQDragButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    grabMouse();
    m_lastY = globalY(event);
}

void TpQDragButton::mouseMoveEvent(QMouseEvent* event) {
    int deltaY = 0;
    if (takeDragDelta(event, m_lastY, deltaY)) {
        emit dragToScroll(deltaY);
    }
}

void TpQDragButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    releaseMouse();
    // The press and release overrides skip the base handlers, so QPushButton would not emit this
    // by itself.
    emit clicked(false);
}

// ---- TpQScrollArea ---------------------------------------------------------------------------------------

TpQScrollArea::TpQScrollArea(QWidget* parent) : QScrollArea(parent) {}

QSize TpQScrollArea::sizeHint() const {
    return QSize(0, 0);
}

QSize TpQScrollArea::minimumSizeHint() const {
    return QSize(0, 0);
}

bool TpQScrollArea::event(QEvent* event) {
    // -1 means nothing is held back. The scroll bar clamps the value, so 300 applied at a maximum
    // of 120 ends at 120; clearing it afterwards keeps later events from undoing the user's
    // scrolling.
    if (m_pendingScrollValue >= 0 && verticalScrollBar()->maximum() > 0) {
        verticalScrollBar()->setValue(m_pendingScrollValue);
        m_pendingScrollValue = -1;
    }
    return QScrollArea::event(event);
}

void emitParentWidowSize(QWidget* widget, QRect& rect) {
    if (widget == nullptr) {
        return;
    }
    rect = QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    if (auto* area = qobject_cast<TpQScrollArea*>(widget)) {
        emit area->parentWidowSize(rect);
    }
}
