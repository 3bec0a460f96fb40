/*
 * Accumulates time in seconds: start notes a counter reading, stop folds the interval since that
 * reading into the total, and elapsed and reset build on those two.
 */
#include "Base/Stopwatch.h"

#include <time.h>

std::int64_t omStopwatch::counter() {
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::int64_t omStopwatch::frequency() {
    return 1000000000;
}

// Whole seconds first, so that the fraction keeps its precision however long the interval.
double omStopwatch::interval() const {
    const std::int64_t d = counter() - m_startTick;
    const std::int64_t f = frequency();
    return double(d / f) + double(d % f) / double(f);
}

double omStopwatch::start() {
    m_startTick = counter();
    m_running = true;
    return m_total;
}

double omStopwatch::stop() {
    // Without this check a second stop would count the time since the last start twice.
    if (m_running) {
        m_total += interval();
        m_running = false;
    }
    return m_total;
}

double omStopwatch::elapsed() const {
    return m_running ? m_total + interval() : m_total;
}

double omStopwatch::reset() {
    const double total = stop();
    m_total = 0.0;
    return total;
}
