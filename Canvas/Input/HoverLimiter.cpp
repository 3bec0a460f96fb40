/*
 * Answers whether enough time has passed since the last granted hover event, reading seconds from
 * the performance counter or a replaceable clock.
 */
#include "Canvas/Input/HoverLimiter.h"

#include <atomic>

#include "Base/Stopwatch.h"

namespace {

std::atomic<double (*)()> g_clock{nullptr};

double now() {
    if (double (*clock)() = g_clock.load()) {
        return clock();
    }
    return static_cast<double>(omStopwatch::counter()) / static_cast<double>(omStopwatch::frequency());
}

}  // namespace

TpHoverLimiter::TpHoverLimiter() : m_start(now()) {}

bool TpHoverLimiter::due() {
    const double t = now();
    // A refused call leaves m_start alone, so frequent calls cannot postpone the next grant.
    if (t - m_start <= kInterval) {
        return false;
    }
    m_start = t;
    return true;
}

void TpHoverLimiter::setClock(double (*clock)()) {
    g_clock.store(clock);
}
