#include "Toolkit/Input/EventDeferDispatchCenter.h"

#include "Toolkit/Input/InteractionHandler.h"
#include "Toolkit/Platform/Timer.h"

namespace omUI {

EventDeferDispatchCenter::EventDeferDispatchCenter(IWindowInteractionHandler* owner) : m_owner(owner) {}

EventDeferDispatchCenter::~EventDeferDispatchCenter() {
    *m_alive = false;
    trackingCallbacks.clear();
    m_flushTimer.reset();
    m_queue.clear();
}

bool EventDeferDispatchCenter::deliver(MouseEvent& event) {
    const std::shared_ptr<bool> alive = m_alive;
    m_owner->handleMouse(event);
    return *alive;
}

void EventDeferDispatchCenter::queue(const MouseEvent& event) {
    if (event.isInitialPress() || event.isFinalRelease()) {
        const std::shared_ptr<bool> alive = m_alive;
        flush();
        if (*alive) {
            MouseEvent now(event);
            deliver(now);
        }
        return;
    }
    m_queue.push_back(event);
    if (m_enabled == 0) {
        flush();
        return;
    }
    if (m_flushTimer) {
        return;
    }
    m_flushTimer = new Timer(m_delay);
    omRTB::connect(m_flushTimer->fired, this, &EventDeferDispatchCenter::onFlushTimer);
    m_flushTimer->start();
}

void EventDeferDispatchCenter::flush() {
    if (m_queue.empty()) {
        return;
    }
    MouseEvent latest(m_queue.back());
    m_queue.clear();
    deliver(latest);
}

void EventDeferDispatchCenter::onFlushTimer(Timer*) {
    // Idle again before the delivery, so that a motion the handler queues while it runs starts a new
    // timer. The timer outlives this release until its emission ends.
    om::RefPtr<Timer> finished = std::move(m_flushTimer);
    flush();
}

}  // namespace omUI
