#pragma once
// omUI::EventDeferDispatchCenter: the motion coalescer of one interaction handler. Motions wait in a
// queue behind a one-shot timer of the defer delay; when it fires (or the handler flushes) only the
// latest one is delivered to the handler's handleMouse, the earlier ones of the burst are dropped.
//
// Idle: no timer, nothing queued. Pending: a timer runs and the queue holds motions. An explicit flush
// empties the queue but leaves a running timer, whose firing then only returns the center to idle.
// The center lives as long as its handler; destroying it with motions pending delivers nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Toolkit/Input/Events.h"

namespace omUI {

class IWindowInteractionHandler;
class Timer;

class EventDeferDispatchCenter {
public:
    explicit EventDeferDispatchCenter(IWindowInteractionHandler* owner);
    // Drops the tracked connections, releases the timer (which stops the platform timer) and discards
    // the queued motions.
    virtual ~EventDeferDispatchCenter();
    EventDeferDispatchCenter(const EventDeferDispatchCenter&) = delete;
    EventDeferDispatchCenter& operator=(const EventDeferDispatchCenter&) = delete;

    // An initial press or a final release flushes the queue, then goes to the handler at once; any
    // other event is queued (and delivered at once while deferral is off); the first motion of a burst
    // starts the flush timer.
    void queue(const MouseEvent& event);
    // Delivers the last queued event, if any, and drops the others.
    void flush();

    bool isEnabled() const { return m_enabled != 0; }
    void setEnabled(bool enabled) { m_enabled = enabled ? 1 : 0; }
    double delay() const { return m_delay; }
    void setDelay(double seconds) { m_delay = seconds; }
    bool isPending() const { return m_flushTimer != nullptr; }
    int queuedCount() const { return int(m_queue.size()); }

    CallbackList trackingCallbacks;

private:
    void onFlushTimer(Timer* timer);
    // Hands the event to the handler; false when the handler's own delivery destroyed this center.
    bool deliver(MouseEvent& event);

    om::RefPtr<Timer> m_flushTimer;
    IWindowInteractionHandler* m_owner;
    std::vector<MouseEvent> m_queue;
    double m_delay = 0.05;
    std::int32_t m_enabled = 1;
    // Cleared by the destructor, so that a delivery that destroyed the handler is noticed.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace omUI
