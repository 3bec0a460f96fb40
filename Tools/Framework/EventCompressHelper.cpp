/*
 * Thins pen moves with a timer that the first move of a stroke creates and the pen up removes. In
 * between, each tick flushes the queue, and a pen up flushes it once more before sending the up.
 * Handlers may push samples from inside a tick, which is why timer and queue are handled with
 * care.
 */
#include "Tools/Framework/EventCompressHelper.h"

#include <chrono>
#include <cmath>

#include "Tools/Framework/ToolTimer.h"

EventCompressHelper::EventInfo::EventInfo(const TpPenEvent& event)
    : event(event),
      timestamp(std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count()) {}

EventCompressHelper::EventCompressHelper(double intervalSeconds) : m_interval(intervalSeconds) {}

EventCompressHelper::~EventCompressHelper() {
    m_timer.reset();
    m_retired.reset();
    m_lastDelivered = nullptr;
    m_queue.clear();
    penDownCallbacks.clear();
    penMoveCallbacks.clear();
    penUpCallbacks.clear();
    trackingCallbacks.clear();
}

bool EventCompressHelper::pushDown(const TpPenEvent& event) {
    penDownCallbacks.emitArgs<const TpPenEvent&>(event);
    return true;
}

bool EventCompressHelper::pushMove(const TpPenEvent& event) {
    if (m_timer == nullptr) {
        // Outside a tick no retired timer can still be running its callback, so it can be deleted.
        if (!m_inTick) {
            m_retired.reset();
        }
        m_timer = TpToolTimer::create(m_interval);
        omRTB::connect(m_timer->firedCallbacks, this, &EventCompressHelper::onTick);
        m_timer->start();
    }
    m_queue.push_back(om::RefPtr<EventInfo>(new EventInfo(event)));
    return true;
}

bool EventCompressHelper::pushUp(const TpPenEvent& event) {
    if (m_timer != nullptr) {
        m_timer->stop();
        if (m_inTick) {
            // The timer whose callback is now running must outlive it, so it is parked instead of
            // destroyed.
            m_retired = std::move(m_timer);
        } else {
            m_timer.reset();
        }
    }
    flush();
    m_lastDelivered = nullptr;
    m_queue.clear();
    penUpCallbacks.emitArgs<const TpPenEvent&>(event);
    return true;
}

void EventCompressHelper::onTick(TpToolTimer*) {
    // Only the outermost tick clears the flag, so a nested one cannot end it early.
    const bool outer = !m_inTick;
    m_inTick = true;
    flush();
    if (outer) {
        m_inTick = false;
    }
}

void EventCompressHelper::flush() {
    if (m_queue.empty()) {
        return;
    }
    om::RefPtr<EventInfo> newest = m_queue.back();
    // Emptied before the callback, so samples pushed by a handler stay for the next flush.
    m_queue.clear();
    if (m_lastDelivered != nullptr) {
        const TpPenEvent& a = newest->event;
        const TpPenEvent& b = m_lastDelivered->event;
        // The one-pixel test is in view pixels: positions times their pixel scale.
        if (std::fabs(a.x * a.pixelScale - b.x * b.pixelScale) < 1.0f &&
            std::fabs(a.y * a.pixelScale - b.y * b.pixelScale) < 1.0f) {
            // m_lastDelivered stays as it was, so slow movement adds up: after 10.0, a move to
            // 10.6 is dropped and one to 11.2 is delivered.
            return;
        }
    }
    m_lastDelivered = newest;
    const TpPenEvent copy = newest->event;
    penMoveCallbacks.emitArgs<const TpPenEvent&>(copy);
}
