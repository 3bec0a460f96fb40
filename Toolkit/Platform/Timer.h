#pragma once
// omUI::Timer: fires its `fired` signal after an interval, once (the default) or repeatedly, on the
// toolkit's thread. The platform timer is made through the installed factory at the first start; a
// one-shot timer is stopped before it emits, so it fires once per start. An interval of 0 fires on the
// next pass of the event loop, after the current event.
//
// A receiver may release the last reference to the timer from inside `fired`: the timer keeps itself
// alive until the emission has ended.

#include <cstdint>
#include <memory>

#include "Toolkit/Core/Entity.h"

namespace omUI {

class ToolkitTimerImpl;

class Timer : public Entity {
public:
    // One-shot, no implementation; the interval goes through setInterval.
    explicit Timer(double interval);
    // Deletes the implementation, which releases the platform timer, and clears `fired`.
    ~Timer() override;

    // A negative interval becomes 0; answers the stored value. Takes effect at the next start.
    double setInterval(double seconds);
    double interval() const { return m_interval; }
    void setRepeating(bool repeating) { m_repeating = repeating ? 1 : 0; }
    bool isRepeating() const { return m_repeating != 0; }

    // Makes the implementation when missing, then starts it (a running timer stays as it is).
    void start();
    // Stops an existing implementation; nothing without one.
    void stop();
    // Called by the implementation on every tick: emits `fired` with the timer unless every timer is
    // suppressed.
    void fire();

    // Asks the factory for an implementation when there is none; true when one exists afterwards.
    bool createImplementation();
    ToolkitTimerImpl* implementation() const { return m_implementation.get(); }

    // The process-wide switch that silences every timer's ticks; off at start.
    static void setAllSuppressed(bool suppressed);
    static bool allSuppressed();

    // Timer*: every tick that is not suppressed.
    CallbackList fired;

private:
    std::unique_ptr<ToolkitTimerImpl> m_implementation;
    double m_interval = 0;
    std::int32_t m_repeating = 0;
};

}  // namespace omUI
