#pragma once
// Condition: a condition variable with its own re-entrant mutex.
//
// Callers lock mutex() (with a ScopedLock) around their test of the shared state and their calls of
// wait, and test their predicate again in a loop after every wait: a wait returns after a signal, a
// broadcast or its time-out without saying which. signal and broadcast may be called with or without
// the mutex held.

#include "Base/Thread/Mutex.h"

namespace omUtil {
class TimeValue;
}

class Condition {
public:
    // Throws omUtil::Error (kind 1, the system's text for the failure) when a part of it cannot be
    // made; nothing is left allocated then.
    Condition();
    ~Condition();
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    Mutex& mutex() { return m_mutex; }

    // The caller holds mutex() once; it is released while the thread sleeps and held again on
    // return. The time-out {0, 0} means no limit; otherwise it counts whole milliseconds (the
    // microseconds truncated), and a negative one returns at once.
    void wait(const omUtil::TimeValue& timeout);
    // Wakes one waiting thread, when there is one.
    void signal();
    // Wakes every thread waiting at this moment and returns only after all of them have woken (they
    // may still be waiting for the mutex). Signals and broadcasts of other threads wait meanwhile.
    void broadcast();

private:
    struct Record;

    Mutex m_mutex{false};
    Record* m_record;  // owned
};
