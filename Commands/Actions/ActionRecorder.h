#pragma once
// The action recorder: every recordable action passes through submit, which performs it and, while
// recording is on, keeps it with its start time. Pen-following tools keep one persistent action and
// add events to it; the recorder tracks the current one and splits its event stream into separately
// recorded pieces whenever another action comes between. Playback replays the recording with its
// timing, scaled by the speed, pumping messages so that timers run and a Stop can arrive.
//
// Main thread only, and re-entered: play and the persistent actions' perform pump messages, so
// commands nested inside them may submit, add events or stop the playback.

#include <vector>

#include "Commands/Actions/ActionClock.h"

class omAction;
class omPersistentAction;

// What a playback loop lets run between two steps.
class omMessagePump {
public:
    virtual ~omMessagePump() = default;
    virtual void pump() = 0;
    // Called by a playback loop with nothing to do for about seconds of real time; may sleep up to
    // that long instead of pumping at once again.
    virtual void rest(double seconds) { (void)seconds; }
};

// Dispatches the thread's due timers and nothing else.
class TpWin32MessagePump : public omMessagePump {
public:
    void pump() override;
    // Sleeps a millisecond at most, so timers and a Stop still come through while a replay waits.
    void rest(double seconds) override;
    static TpWin32MessagePump& instance();
};

// One run of play.
struct omPlaybackResult {
    omActionStopwatch stopwatch;
    int failures = 0;
};

class omActionRecorder;

// How far one action's playback has come, in recorded seconds: its own stopwatch scaled by the recorder's
// speed as it stands at each reading, so a speed change applies from then on. Starts when made.
class omEventPlayback {
public:
    explicit omEventPlayback(omActionRecorder& recorder);
    // Pumps the recorder's messages until the playback has reached time.
    void waitUntil(double time);
    // One pump, then a reading.
    void pump();

private:
    void advance();

    omActionRecorder& m_recorder;
    omActionStopwatch m_stopwatch;
    double m_played = 0.0;
    double m_last = 0.0;
};

class omActionRecorder {
public:
    static omActionRecorder& instance();
    omActionRecorder(const omActionRecorder&) = delete;
    omActionRecorder& operator=(const omActionRecorder&) = delete;

    // Called by a persistent action constructed pending.
    void addPending(omPersistentAction* action);
    // Hands an action over (null is ignored): a pending one is recorded or deleted without being
    // performed; a one-shot one is recorded while recording is on and performed when asked.
    void submit(omAction* action, bool perform);
    // Called after each event that a persistent action adds.
    void setCurrentAction(omPersistentAction* action);
    // Splits the current action and records or deletes the part split off.
    void recordSplit();
    // Drops every mention of the action (a tool deleting its action, or the action's destructor).
    void forget(omPersistentAction* action);

    // -1 when not recording, else the seconds since recording started.
    float clock() const;
    void startRecording();
    void stopRecording();
    // Deletes every recorded action.
    void deleteRecorded();
    bool isRecording() const { return m_recording; }

    // Replays the recording; true when every performed action succeeded.
    bool play(omPlaybackResult& result);
    void stopPlayback() { m_playing = false; }
    bool isPlaying() const { return m_playing; }
    // The playback clock after one more step of the stopwatch, never beyond the cap.
    float advanceClock();
    float playbackClock() const { return m_playbackClock; }

    // Set by an on-canvas operation between its press and its release: play and the persistent
    // actions go on while it is set.
    bool operationInProgress() const { return m_operationInProgress; }
    void setOperationInProgress(bool on) { m_operationInProgress = on; }

    // 0 or less becomes 0.1.
    void setSpeed(float speed);
    float speed() const { return m_speed; }

    // The recording, as the recording file writes and reads it.
    const std::vector<omAction*>& recorded() const { return m_recorded; }
    float totalDuration() const { return m_totalDuration; }
    // Deletes the recorded actions and takes the given ones (owned from now on) with their duration.
    void replaceRecording(std::vector<omAction*>& actions, float totalDuration);

    omPersistentAction* currentAction() const { return m_current; }
    const std::vector<omPersistentAction*>& pending() const { return m_pending; }

    // The pump of the playback loops; borrowed, null returns to TpWin32MessagePump.
    void setMessagePump(omMessagePump* pump) { m_pump = pump; }
    omMessagePump& messagePump() { return m_pump != nullptr ? *m_pump : TpWin32MessagePump::instance(); }

private:
    omActionRecorder() = default;
    ~omActionRecorder();

    // Records the action when recording is on and it started while recording, else deletes it.
    void recordOrDelete(omAction* action);

    omActionStopwatch m_stopwatch;
    bool m_recording = false;
    bool m_playing = false;
    bool m_operationInProgress = false;
    std::vector<omAction*> m_recorded;
    std::vector<omPersistentAction*> m_pending;
    omPersistentAction* m_current = nullptr;
    float m_speed = 1.0f;
    float m_totalDuration = 0.0f;
    float m_playbackClock = 0.0f;
    float m_lastReading = 0.0f;
    float m_cap = 0.0f;
    omMessagePump* m_pump = nullptr;
};
