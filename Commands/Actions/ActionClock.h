#pragma once
// The time that the action recorder and the persistent actions measure: the performance counter of
// omStopwatch, or a source that a test installs so that recording and playback run on a clock it
// moves itself.

class omActionTimeSource {
public:
    virtual ~omActionTimeSource() = default;
    // Monotonic seconds.
    virtual double seconds() = 0;
};

// Borrowed; null returns to the performance counter. Main thread only, like the recorder.
void setActionTimeSource(omActionTimeSource* source);
double actionTimeNow();

// omStopwatch's accumulating semantics over actionTimeNow.
class omActionStopwatch {
public:
    // A running stopwatch restarts from now without adding the interval that was running.
    double start();
    double stop();
    double elapsed() const;
    // Stops, answers the total and sets it to 0.
    double reset();
    bool isRunning() const { return m_running; }

private:
    double m_total = 0.0;
    double m_startTime = 0.0;
    bool m_running = false;
};
