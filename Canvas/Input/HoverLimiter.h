#pragma once
// The hover stopwatch of the tablet handlers: hover events reach a window at most 60 times a second.

class TpHoverLimiter {
public:
    static constexpr double kInterval = 0.016666668;  // seconds

    // Starts the stopwatch.
    TpHoverLimiter();
    // True when more than the interval has passed since the start or the last true; the stopwatch
    // then starts again.
    bool due();

    // Tests give the seconds of their own clock; null goes back to the performance counter.
    static void setClock(double (*clock)());

private:
    double m_start;
};
