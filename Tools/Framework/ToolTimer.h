#pragma once
// The repeating timer of the tools' pen-event coalescers: an interval in seconds (negative counts as 0,
// milliseconds = interval × 1000, rounded) and a fire list of callbacks taking TpToolTimer*. The
// program's timers are omTimers on the main thread's message loop; tests install a factory of their own
// so that ticks come from a test clock instead.
//
// Main thread only.

#include <functional>
#include <memory>

#include "Base/CallbackList.h"

class TpToolTimer {
public:
    virtual ~TpToolTimer() = default;
    TpToolTimer(const TpToolTimer&) = delete;
    TpToolTimer& operator=(const TpToolTimer&) = delete;

    // (Re)starts from now.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    int intervalMs() const { return m_intervalMs; }

    // A new stopped repeating timer from the installed factory, or an omTimer.
    static std::unique_ptr<TpToolTimer> create(double intervalSeconds);
    using Factory = std::function<std::unique_ptr<TpToolTimer>(int intervalMs)>;
    // Empty returns to omTimers.
    static void setFactory(Factory factory);

    // Emitted with the timer on every tick.
    CallbackList firedCallbacks;

protected:
    explicit TpToolTimer(int intervalMs) : m_intervalMs(intervalMs) {}
    void fire() { firedCallbacks.emitPointer<TpToolTimer>(this); }

private:
    int m_intervalMs;
};
