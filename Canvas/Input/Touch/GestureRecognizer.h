#pragma once
// Gesture recognisers: one per touch device, each with its own thread that takes the device's
// samples from a blocking queue and feeds its gestures; and the registry the devices reach them
// through by handle.
//
// Suspension (a pen is down, a modal dialog is open) drops samples; the gestures are reset on the
// recogniser's thread, in order with the samples, and a transform that runs is ended at once on the
// main thread. Nothing here holds a lock while a gesture message is sent, so the main thread never
// waits for a recogniser that waits for the main thread.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Base/Thread/Queue.h"
#include "Canvas/Input/Touch/Gestures.h"

class TpGestureRecognizer {
public:
    // Starts the worker thread; when it cannot start, samples are dropped.
    TpGestureRecognizer();
    // Stops the worker and waits for it.
    ~TpGestureRecognizer();
    TpGestureRecognizer(const TpGestureRecognizer&) = delete;
    TpGestureRecognizer& operator=(const TpGestureRecognizer&) = delete;

    void feedSample(const TouchData& sample);
    void suspend();
    void resume();
    bool isSuspended() const { return m_suspended.load(); }
    bool isStarted() const { return m_started; }

    // Waits until every sample queued so far has been processed (tests and shutdown).
    void waitIdle();

    TpTwoFingerDblTapGes& doubleTap() { return *m_doubleTap; }
    TpTwoFingerFreeXformGes& freeTransform() { return *m_freeTransform; }

private:
    enum Kind { kSample, kReset, kStop, kMark };
    struct Item {
        Kind kind = kSample;
        TouchData sample;
        std::atomic<bool>* done = nullptr;
    };

    void run();
    void process(const TouchData& sample);

    std::unique_ptr<TpTwoFingerDblTapGes> m_doubleTap;
    std::unique_ptr<TpTwoFingerFreeXformGes> m_freeTransform;
    std::vector<TpGesture*> m_gestures;
    TpGesture* m_claiming = nullptr;
    omThread::Queue<Item> m_queue;
    std::thread m_worker;
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_suspended{false};
    bool m_started = false;
};

class TpGestureRecognizerRegistry {
public:
    // The process's registry, made on first use.
    static TpGestureRecognizerRegistry& instance();

    // A new recogniser with its two gestures and its thread; handles only grow.
    int addRecognizer(int deviceKey);
    // Ignored for a handle without a recogniser. Safe from any thread.
    void feedSample(int handle, const TouchData& sample);
    // Stops the recogniser, waits for its thread (handling messages sent to this thread meanwhile)
    // and forgets the handle.
    void removeRecognizer(int handle);
    void suspendAll();
    void resumeAll();

    // The recogniser of a handle, or null (tests).
    TpGestureRecognizer* recognizer(int handle);

private:
    std::mutex m_mutex;
    std::map<int, int> m_deviceKeys;
    std::map<int, std::shared_ptr<TpGestureRecognizer>> m_recognizers;
    int m_nextHandle = 0;
};
