#pragma once
// omStopwatch: an accumulating timer on the monotonic performance counter, for recorded actions,
// input timing and benchmarks. Not shared between threads.

#include <cstdint>

class omStopwatch {
public:
    omStopwatch() = default;

    // Records the current counter value and sets running; answers the total so far. A running
    // stopwatch restarts from now without adding the interval that was running.
    double start();
    // When running, adds the interval since the start to the total and stops; answers the total.
    double stop();
    // The total plus, while running, the interval since the start.
    double elapsed() const;
    // Stops when running, answers the total and sets it to 0.
    double reset();
    bool isRunning() const { return m_running; }

    // The performance counter (CLOCK_MONOTONIC in nanoseconds) and its ticks per second.
    static std::int64_t counter();
    static std::int64_t frequency();

private:
    double interval() const;

    double m_total = 0.0;
    bool m_running = false;
    std::int64_t m_startTick = 0;
};
