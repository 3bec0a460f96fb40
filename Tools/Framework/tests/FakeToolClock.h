#pragma once
// A test clock for the tools' timers: while installed, every TpToolTimer made is a fake whose ticks come
// from advance(), in due order, never from the event loop.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "Tools/Framework/ToolTimer.h"

class FakeToolClock {
public:
    FakeToolClock() {
        TpToolTimer::setFactory([this](int ms) { return std::unique_ptr<TpToolTimer>(new Timer(*this, ms)); });
    }
    ~FakeToolClock() { TpToolTimer::setFactory({}); }

    // Fires every running timer as often as it falls due within the next ms milliseconds.
    void advance(int64_t ms) {
        const int64_t end = m_now + ms;
        for (;;) {
            Timer* next = nullptr;
            for (Timer* t : m_timers) {
                if (t->running && t->due <= end && (next == nullptr || t->due < next->due)) {
                    next = t;
                }
            }
            if (next == nullptr) {
                break;
            }
            m_now = next->due;
            next->due += std::max(1, next->intervalMs());
            next->tick();
        }
        m_now = end;
    }
    int timersMade() const { return m_made; }
    int runningTimers() const {
        return static_cast<int>(std::count_if(m_timers.begin(), m_timers.end(), [](Timer* t) { return t->running; }));
    }

private:
    class Timer final : public TpToolTimer {
    public:
        Timer(FakeToolClock& clock, int ms) : TpToolTimer(ms), clock(clock) {
            clock.m_timers.push_back(this);
            ++clock.m_made;
        }
        ~Timer() override { std::erase(clock.m_timers, this); }
        void start() override {
            running = true;
            due = clock.m_now + std::max(1, intervalMs());
        }
        void stop() override { running = false; }
        bool isRunning() const override { return running; }
        void tick() { fire(); }

        FakeToolClock& clock;
        bool running = false;
        int64_t due = 0;
    };

    std::vector<Timer*> m_timers;
    int64_t m_now = 0;
    int m_made = 0;
};
