/*
 * Routes window input to overridable handlers that decline events by default, and forwards motion
 * and deferral settings to a dispatch center owned by the handler. Enter and leave flush that
 * center before their own handler runs, so a waiting motion is not delivered after them.
 */
#include "Toolkit/Input/InteractionHandler.h"

#include "Toolkit/Input/EventDeferDispatchCenter.h"
#include "Toolkit/Input/Events.h"

namespace omUI {

IWindowInteractionHandler::~IWindowInteractionHandler() {
    delete m_center;
}

// The center is built on first use and kept until the destructor. Even a query such as
// deferralEnabled, or a flush with nothing waiting, creates it.
EventDeferDispatchCenter& IWindowInteractionHandler::center() {
    if (m_center == nullptr) {
        m_center = new EventDeferDispatchCenter(this);
    }
    return *m_center;
}

bool IWindowInteractionHandler::handleKey(KeyEvent& event) {
    return onKeyEvent(event);
}

bool IWindowInteractionHandler::handleWheel(WheelEvent& event) {
    return onWheelEvent(event);
}

bool IWindowInteractionHandler::handleMouse(MouseEvent& event) {
    // The handler runs first, so updateCursor sees any state it changed; the answer of
    // updateCursor is dropped.
    const bool handled = onMouseEvent(event);
    updateCursor(event);
    return handled;
}

bool IWindowInteractionHandler::handleEnter() {
    flushDeferredEvents();
    return onEnter();
}

bool IWindowInteractionHandler::handleLeave() {
    flushDeferredEvents();
    return onLeave();
}

bool IWindowInteractionHandler::deferMouseEvent(const MouseEvent& event) {
    center().queue(event);
    return true;
}

bool IWindowInteractionHandler::flushDeferredEvents() {
    center().flush();
    return true;
}

bool IWindowInteractionHandler::onKeyEvent(KeyEvent&) {
    return false;
}
bool IWindowInteractionHandler::onMouseEvent(MouseEvent&) {
    return false;
}
bool IWindowInteractionHandler::onWheelEvent(WheelEvent&) {
    return false;
}
bool IWindowInteractionHandler::onEnter() {
    return false;
}
bool IWindowInteractionHandler::onLeave() {
    return false;
}
bool IWindowInteractionHandler::updateCursor(MouseEvent&) {
    return false;
}

bool IWindowInteractionHandler::deferralEnabled() {
    return center().isEnabled();
}

void IWindowInteractionHandler::setDeferralEnabled(bool enabled) {
    center().setEnabled(enabled);
}

double IWindowInteractionHandler::deferDelay() {
    return center().delay();
}

void IWindowInteractionHandler::setDeferDelay(double seconds) {
    center().setDelay(seconds);
}

}  // namespace omUI
