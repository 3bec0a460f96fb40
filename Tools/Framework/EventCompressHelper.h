#pragma once
// The pen-event coalescer between a source of pen samples and the code acting on them: down and up pass
// at once; moves are queued and only the newest is delivered on each tick of a short repeating timer,
// and only when it lies at least one view pixel (on either axis) from the last delivered move. Pen up
// delivers a pending move first, then the up, and forgets the last delivered move so that the next
// stroke's first move always arrives. Intermediate samples are dropped, not averaged.
//
// Main thread only: the timer fires through the main thread's message loop.

#include <cstdint>
#include <deque>
#include <memory>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Canvas/Input/PenEvent.h"

class TpToolTimer;

class EventCompressHelper {
public:
    // One queued sample and the milliseconds since 1970 when it was queued.
    class EventInfo : public om::ReferenceCount {
    public:
        explicit EventInfo(const TpPenEvent& event);
        TpPenEvent event;
        std::int64_t timestamp;
    };

    explicit EventCompressHelper(double intervalSeconds);
    ~EventCompressHelper();
    EventCompressHelper(const EventCompressHelper&) = delete;
    EventCompressHelper& operator=(const EventCompressHelper&) = delete;

    bool pushDown(const TpPenEvent& event);
    bool pushMove(const TpPenEvent& event);
    bool pushUp(const TpPenEvent& event);

    double interval() const { return m_interval; }
    bool hasTimer() const { return m_timer != nullptr; }
    int queuedCount() const { return static_cast<int>(m_queue.size()); }

    // Callbacks taking const TpPenEvent&.
    CallbackList penDownCallbacks;
    CallbackList penMoveCallbacks;
    CallbackList penUpCallbacks;
    CallbackList trackingCallbacks;

private:
    void onTick(TpToolTimer* timer);
    void flush();

    std::deque<om::RefPtr<EventInfo>> m_queue;
    std::unique_ptr<TpToolTimer> m_timer;
    // A timer released by a pen up inside its own tick; deleted once the tick is over.
    std::unique_ptr<TpToolTimer> m_retired;
    bool m_inTick = false;
    om::RefPtr<EventInfo> m_lastDelivered;
    double m_interval;
};
