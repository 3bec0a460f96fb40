#include "Commands/Actions/ActionRecorder.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "Commands/Actions/Action.h"
#include "native/Timers.h"

void TpWin32MessagePump::pump() {
    // Timers only: the dialog navigation of the layer pane's window joins when the toolkit's
    // windows exist.
    native::pumpTimersOnly();
}

void TpWin32MessagePump::rest(double seconds) {
    // A replay waits out the recording's pauses: spinning through them kept a core busy all along.
    if (seconds > 0.0)
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(seconds, 0.001)));
}

TpWin32MessagePump& TpWin32MessagePump::instance() {
    static TpWin32MessagePump pump;
    return pump;
}

omActionRecorder& omActionRecorder::instance() {
    static omActionRecorder recorder;
    return recorder;
}

omActionRecorder::~omActionRecorder() {
    m_pending.clear();
    m_current = nullptr;
    deleteRecorded();
}

void omActionRecorder::addPending(omPersistentAction* action) {
    if (action != nullptr)
        m_pending.push_back(action);
}

void omActionRecorder::recordOrDelete(omAction* action) {
    if (m_recording && action->startTime() >= 0.0f)
        m_recorded.push_back(action);
    else
        delete action;
}

void omActionRecorder::submit(omAction* action, bool perform) {
    if (action == nullptr)
        return;
    const auto found = std::find(m_pending.begin(), m_pending.end(), action);
    if (found != m_pending.end()) {
        m_pending.erase(found);
        if (action != m_current) {
            // It never received an event, or its events were split off and recorded already.
            delete action;
            return;
        }
        m_current = nullptr;
        recordOrDelete(action);
        return;
    }
    if (m_current != nullptr)
        recordSplit();
    if (m_recording && action->startTime() >= 0.0f) {
        m_recorded.push_back(action);
        if (perform)
            action->perform();
    } else {
        if (perform)
            action->perform();
        delete action;
    }
}

void omActionRecorder::setCurrentAction(omPersistentAction* action) {
    if (action == m_current)
        return;
    if (m_current != nullptr)
        recordSplit();
    m_current = action;
    if (action != nullptr)
        action->setStartTime(clock());
}

void omActionRecorder::recordSplit() {
    if (m_current == nullptr)
        return;
    omAction* part = m_current->split();
    if (part != nullptr)
        recordOrDelete(part);
}

void omActionRecorder::forget(omPersistentAction* action) {
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), action), m_pending.end());
    if (m_current == action)
        m_current = nullptr;
}

float omActionRecorder::clock() const {
    return m_recording ? float(m_stopwatch.elapsed()) : -1.0f;
}

void omActionRecorder::startRecording() {
    m_stopwatch.reset();
    m_stopwatch.start();
    deleteRecorded();
    m_recording = true;
    if (m_current != nullptr)
        delete m_current->split();  // events from before the recording are dropped
}

void omActionRecorder::stopRecording() {
    m_totalDuration = float(m_stopwatch.elapsed());
    m_stopwatch.reset();
    m_recording = false;
    if (m_current == nullptr)
        return;
    // The part split off started while recording, so it is kept; the current action now carries -1.
    omAction* part = m_current->split();
    if (part == nullptr)
        return;
    if (part->startTime() >= 0.0f)
        m_recorded.push_back(part);
    else
        delete part;
}

void omActionRecorder::deleteRecorded() {
    std::vector<omAction*> actions;
    actions.swap(m_recorded);
    for (omAction* action : actions)
        delete action;
}

void omActionRecorder::replaceRecording(std::vector<omAction*>& actions, float totalDuration) {
    deleteRecorded();
    m_recording = true;
    m_recorded.swap(actions);
    actions.clear();
    m_totalDuration = totalDuration;
    m_recording = false;
}

float omActionRecorder::advanceClock() {
    const float now = float(m_stopwatch.elapsed());
    m_playbackClock += (now - m_lastReading) * m_speed;
    m_lastReading = now;
    if (m_playbackClock > m_cap)
        m_playbackClock = m_cap;
    return m_playbackClock;
}

void omActionRecorder::setSpeed(float speed) {
    m_speed = speed <= 0.0f ? 0.1f : speed;
}

bool omActionRecorder::play(omPlaybackResult& result) {
    m_playing = true;
    result.stopwatch.start();
    m_stopwatch.start();
    m_playbackClock = 0.0f;
    m_lastReading = 0.0f;
    // Actions nested commands record meanwhile are not played in this run.
    const size_t n = m_recorded.size();
    for (size_t i = 0; i < n && i < m_recorded.size() && (m_playing || m_operationInProgress); ++i) {
        omAction* action = m_recorded[i];
        m_cap = i + 1 < m_recorded.size() ? m_recorded[i + 1]->startTime() : m_totalDuration;
        if (action->startTime() > m_cap)
            m_cap = action->startTime() + 0.001f;
        action->trace();
        while (action->startTime() > m_playbackClock) {
            messagePump().pump();
            if (advanceClock() < action->startTime())
                messagePump().rest((action->startTime() - m_playbackClock) / m_speed);
        }
        if (!action->perform())
            ++result.failures;
        messagePump().pump();
        advanceClock();
    }
    m_stopwatch.reset();
    result.stopwatch.stop();
    m_playing = false;
    return result.failures == 0;
}

omEventPlayback::omEventPlayback(omActionRecorder& recorder) : m_recorder(recorder) {
    m_stopwatch.start();
}

void omEventPlayback::waitUntil(double time) {
    while (time > m_played) {
        pump();
        if (time > m_played)
            m_recorder.messagePump().rest((time - m_played) / double(m_recorder.speed()));
    }
}

void omEventPlayback::pump() {
    m_recorder.messagePump().pump();
    advance();
}

void omEventPlayback::advance() {
    const double now = m_stopwatch.elapsed();
    m_played += double(m_recorder.speed()) * (now - m_last);
    m_last = now;
}
