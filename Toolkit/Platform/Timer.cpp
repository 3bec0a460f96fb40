#include "Toolkit/Platform/Timer.h"

#include <atomic>

#include "Toolkit/Platform/Factory.h"
#include "Toolkit/Platform/ToolkitImpl.h"

namespace omUI {

namespace {

std::atomic<bool> g_allSuppressed{false};

}  // namespace

Timer::Timer(double interval) {
    setInterval(interval);
}

Timer::~Timer() {
    m_implementation.reset();
    fired.clear();
}

double Timer::setInterval(double seconds) {
    m_interval = seconds < 0 ? 0 : seconds;
    return m_interval;
}

bool Timer::createImplementation() {
    if (!m_implementation) {
        if (Factory* factory = Factory::instance()) {
            m_implementation.reset(factory->createTimerImpl(this));
        }
    }
    return m_implementation != nullptr;
}

void Timer::start() {
    if (createImplementation()) {
        m_implementation->start();
    }
}

void Timer::stop() {
    if (m_implementation) {
        m_implementation->stop();
    }
}

void Timer::fire() {
    if (g_allSuppressed.load(std::memory_order_relaxed)) {
        return;
    }
    // Held by the emission: a receiver may drop the last other reference. A timer nobody counts is
    // its creator's to delete and is not touched.
    om::RefPtr<Timer> keepAlive;
    if (refCount() > 0) {
        keepAlive = this;
    }
    fired.emitArgs<Timer*>(this);
}

void Timer::setAllSuppressed(bool suppressed) {
    g_allSuppressed.store(suppressed, std::memory_order_relaxed);
}

bool Timer::allSuppressed() {
    return g_allSuppressed.load(std::memory_order_relaxed);
}

}  // namespace omUI
