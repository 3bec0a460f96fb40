/*
 * Turns a drag on a thin bar into size proposals for the item beside it. A press records the
 * pointer and the target's size, moves report the start size plus a clamped movement through
 * sizeChanged, and a release ends the drag. The bar never resizes the target itself; a listener
 * has to do that. The drag record is shared by all bars, while each bar has its own flag for being
 * dragged.
 */
#include "Toolkit/Panes/ResizeBar.h"

#include <cmath>

#include "Toolkit/Input/Events.h"
#include "Toolkit/Layout/WindowLayoutItemRep.h"
#include "Toolkit/Windows/Window.h"

namespace omUI {

namespace {

// One drag at a time, whichever bar it is on.
struct DragRecord {
    // Pointer position at the press, in the coordinates that mapped returns.
    omLinear::Point2d start{0, 0};
    std::int32_t startSize = 0;
    // Lower and upper bound of the movement, not of the size.
    std::int32_t lowest = 0;
    std::int32_t highest = 0;
    std::int32_t lastDelta = 0;
};

DragRecord& drag() {
    static DragRecord record;
    return record;
}

}  // namespace

ResizeBar::ResizeBar(Window* window, WindowLayoutItem* target, std::int32_t edgeKind, std::int32_t thickness)
    : WindowLayoutItem("resizeBar"), m_window(window), m_edgeKind(edgeKind), m_target(target), m_thickness(thickness) {
    // Starts as a square; the long side is set once the target has a size.
    setSize(thickness, thickness);
    if (target != nullptr) {
        m_targetConnection = Entity::connectMessageCallback(target->messageCallbacks, this, &ResizeBar::onTargetMessage);
    }
}

ResizeBar::~ResizeBar() = default;

void ResizeBar::setLimits(std::int32_t minimum, std::int32_t maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
}

// Acts once: messages are ignored until the target has a size, then the bar takes its length and
// disconnects. With thickness 4 and a target of 200 x 300, a top or bottom bar becomes 200 x 4, a
// left or right one 4 x 300.
void ResizeBar::onTargetMessage(const Message&) {
    double width = 0;
    double height = 0;
    if (m_target == nullptr || !m_target->getSize(width, height)) {
        return;
    }
    double ownWidth = 0;
    double ownHeight = 0;
    getSize(ownWidth, ownHeight);
    if (m_edgeKind == kTopEdge || m_edgeKind == kBottomEdge) {
        if (ownWidth != width) {
            setSize(width, double(m_thickness));
        }
    } else if (ownHeight != height) {
        setSize(double(m_thickness), height);
    }
    m_target->messageCallbacks.disconnect(m_targetConnection);
    m_targetConnection = nullptr;
}

// Screen coordinates do not shift when the bar itself moves during the resize, as positions
// relative to the bar would.
omLinear::Point2d ResizeBar::mapped(const MouseEvent& event) const {
    omLinear::Point2d point = event.screenPosition();
    if (m_window != nullptr) {
        m_window->flipScreenY(point);
    }
    return point;
}

bool ResizeBar::onMouseEvent(MouseEvent& event) {
    if (rep() != nullptr) {
        rep()->setState(1);
    }
    DragRecord& record = drag();
    if (event.isInitialPress()) {
        m_dragging = true;
        record.start = mapped(event);
        double width = 0;
        double height = 0;
        if (m_target != nullptr) {
            m_target->getSize(width, height);
        }
        record.startSize = std::int32_t(m_edgeKind == kTopEdge || m_edgeKind == kBottomEdge ? height : width);
        // Limits of 100 to 300 and a start size of 200 allow movements from -100 to 100. Limits
        // changed during a drag take effect at the next press.
        record.lowest = m_minimum - record.startSize;
        record.highest = m_maximum - record.startSize;
        record.lastDelta = 0;
        dragStarted.emitVoid();
        return true;
    }
    if (event.isFinalRelease()) {
        m_dragging = false;
        record.lastDelta = 0;
        dragEnded.emitVoid();
        return true;
    }
    if (event.buttons() != 0) {
        // A button held down from elsewhere must not start a resize, since the record would not
        // belong to this bar.
        if (!m_dragging) {
            return false;
        }
        const omLinear::Point2d p = mapped(event);
        std::int32_t delta = 0;
        switch (m_edgeKind) {
        // Moving away from the target makes it grow, hence the minus for top and left. With the
        // limits above, a top bar whose y drops by 150 gives 150, clamped to 100, and reports 300.
        case kTopEdge: delta = -std::int32_t(std::trunc(p.y - record.start.y)); break;
        case kBottomEdge: delta = std::int32_t(std::trunc(p.y - record.start.y)); break;
        case kLeftEdge: delta = -std::int32_t(std::trunc(p.x - record.start.x)); break;
        case kRightEdge: delta = std::int32_t(std::trunc(p.x - record.start.x)); break;
        default: break;
        }
        if (delta < record.lowest) {
            delta = record.lowest;
        } else if (delta > record.highest) {
            delta = record.highest;
        }
        // Fractions are cut off, so many moves give the same whole delta; listeners hear only of
        // real changes.
        if (delta != record.lastDelta) {
            record.lastDelta = delta;
            sizeChanged.emitArgs<std::int32_t>(record.startSize + delta);
        }
    }
    return true;
}

bool ResizeBar::onLeave() {
    // Further moves with a button held are refused until a new press.
    m_dragging = false;
    if (rep() != nullptr) {
        rep()->setState(0);
    }
    return true;
}

}  // namespace omUI
