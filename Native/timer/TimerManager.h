#pragma once
// The thread timers of one thread: due times in order, driven by one QTimer armed for the earliest.

#include <QTimer>

#include <chrono>
#include <set>
#include <unordered_map>
#include <utility>

#include "native/Types.h"

namespace native {

class MessageQueue;

class TimerManager {
public:
    explicit TimerManager(MessageQueue& queue);
    ~TimerManager();
    TimerManager(const TimerManager&) = delete;
    TimerManager& operator=(const TimerManager&) = delete;

    UINT_PTR set(UINT interval, TIMERPROC procedure);
    bool kill(UINT_PTR id);
    // The procedure of a live timer, or null.
    TIMERPROC procedureOf(UINT_PTR id) const;
    // The timer's record left the queue: its next firing may queue another.
    void recordTaken(UINT_PTR id);
    // Queues a record for every due timer whose previous record was taken, schedules each due timer
    // one interval on, and re-arms the QTimer.
    void expireDue();

private:
    using Clock = std::chrono::steady_clock;

    struct Timer {
        UINT interval;
        TIMERPROC procedure;
        Clock::time_point due;
        bool queued;
    };

    void rearm();

    MessageQueue& m_queue;
    std::unordered_map<UINT_PTR, Timer> m_timers;
    std::set<std::pair<Clock::time_point, UINT_PTR>> m_due;
    QTimer m_qtimer;
};

}  // namespace native
