#include "Commands/Actions/ActionClock.h"

#include "Base/Stopwatch.h"

namespace {

omActionTimeSource* g_timeSource = nullptr;

}  // namespace

void setActionTimeSource(omActionTimeSource* source) {
    g_timeSource = source;
}

double actionTimeNow() {
    if (g_timeSource != nullptr)
        return g_timeSource->seconds();
    return double(omStopwatch::counter()) / double(omStopwatch::frequency());
}

double omActionStopwatch::start() {
    m_startTime = actionTimeNow();
    m_running = true;
    return m_total;
}

double omActionStopwatch::stop() {
    if (m_running) {
        m_total += actionTimeNow() - m_startTime;
        m_running = false;
    }
    return m_total;
}

double omActionStopwatch::elapsed() const {
    return m_running ? m_total + (actionTimeNow() - m_startTime) : m_total;
}

double omActionStopwatch::reset() {
    stop();
    const double total = m_total;
    m_total = 0.0;
    return total;
}
