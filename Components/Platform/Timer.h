#pragma once
// Interval timers on thread timers: each fires on the thread that started it (in the program, the
// main thread) while that thread's event loop runs.
//
// A timer with the repeat flag is re-armed after each firing, so its next interval counts from the
// end of the callback. A timer without it is not stopped by firing: it keeps firing every interval
// until stop(), start() or destruction. A single firing is a callback that calls stop().
//
// Creating, starting, stopping, firing and destroying timers all happen on one thread; nothing here
// is locked.

#include <cstdint>

#include "Base/CallbackList.h"

class omTimer {
public:
    using Callback = void (*)(omTimer* timer, void* userData);

    // Plain form: firing calls the callback with the timer and the user data.
    omTimer(int intervalMs, Callback callback, void* userData, bool repeat);
    // Listener form: firing emits firedCallbacks.
    omTimer(int intervalMs, void* userData, bool repeat);
    // Stops the timer; the listener form then emits destroyedCallbacks with the timer. Every
    // connection is then cut on both sides.
    virtual ~omTimer();

    omTimer(const omTimer&) = delete;
    omTimer& operator=(const omTimer&) = delete;

    // (Re)starts from now on a new thread timer. When no thread timer can be set, prints the failure
    // and stays stopped.
    void start();
    // True when it stopped a running timer.
    bool stop();
    bool isRunning() const { return m_id != 0; }
    // The repeat flag is set and the timer is running.
    bool isRepeating() const { return m_repeating && isRunning(); }
    // Takes effect at the next start().
    void setInterval(int intervalMs) { m_interval = intervalMs; }
    int getInterval() const { return m_interval; }

    // The entry the timer procedure calls for every firing. Ids of stopped or restarted timers are
    // ignored.
    static void handleTimerCallback(std::uintptr_t id);

    // While non-zero, start, stop and each firing print a trace line on the standard output.
    static void setTrace(int level);

    // Listener form only: emitted once with the timer (omTimer*) when it is destroyed.
    CallbackList destroyedCallbacks;
    // Listener form only: emitted without arguments each time the timer fires.
    CallbackList firedCallbacks;

private:
    std::uintptr_t m_id = 0;
    int m_interval;
    bool m_repeating;
    bool m_listenerForm;
    void* m_userData;
    Callback m_callback;
    // Set while a firing runs; the destructor raises the flag so the firing stops touching the timer.
    bool* m_destroyedFlag = nullptr;
};

// The platform layer's own timers keep a record per thread-timer id here; the records belong to the
// caller and are never looked into.
// Inserts only when the id is absent; false leaves the first record in place.
bool omAddTimerSlot(std::uintptr_t id, void* record);
void omRemoveTimerSlot(std::uintptr_t id);
// The record of the id, or null.
void* omFindTimerSlot(std::uintptr_t id);
