/*
 * Runs gesture recognition on one worker thread per recogniser, fed through a queue. Samples,
 * resets, idle marks and the stop request travel as items, so the gestures' state is touched only
 * by the worker. Once a gesture claims the touch, process sends samples to it alone until it lets
 * go. The registry maps handles to shared recognisers under its own mutex and releases that mutex
 * before calls that can wait or reach the view.
 */
#include "Canvas/Input/Touch/GestureRecognizer.h"

#include <chrono>

#include "Canvas/Input/Touch/GestureNotification.h"
#include "native/Constants.h"
#include "native/Messages.h"

TpGestureRecognizer::TpGestureRecognizer()
    : m_doubleTap(std::make_unique<TpTwoFingerDblTapGes>()),
      m_freeTransform(std::make_unique<TpTwoFingerFreeXformGes>()) {
    // Filled before the worker starts, since the worker reads it. The order is also the priority
    // in process: double tap is asked first.
    m_gestures = {m_doubleTap.get(), m_freeTransform.get()};
    try {
        m_worker = std::thread(&TpGestureRecognizer::run, this);
        m_started = true;
    } catch (const std::system_error&) {
        // Without a worker nothing is queued, and waitIdle returns at once.
        m_finished = true;
    }
}

TpGestureRecognizer::~TpGestureRecognizer() {
    if (!m_started) {
        return;
    }
    // A transform that runs is ended first, so the view does not stay in its gesture.
    Item reset;
    reset.kind = kReset;
    m_queue.push(reset);
    Item stop;
    stop.kind = kStop;
    m_queue.push(stop);
    // The worker may be sending a gesture message to this thread: serve it while waiting.
    while (!m_finished.load()) {
        native::MSG msg;
        // PeekMessage lets messages sent by other threads be handled, while PM_NOREMOVE leaves
        // posted ones queued. A plain join could deadlock with a worker blocked in SendMessage.
        native::PeekMessage(&msg, nullptr, 0, 0, native::PM_NOREMOVE);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_worker.join();
}

void TpGestureRecognizer::feedSample(const TouchData& sample) {
    if (!m_started || m_suspended.load()) {
        return;
    }
    Item item;
    item.sample = sample;
    m_queue.push(item);
}

void TpGestureRecognizer::suspend() {
    // Set first, so new samples are refused and those already queued are skipped by run before the
    // gesture is ended.
    m_suspended.store(true);
    // A running transform ends now, on this (the main) thread; the states follow on the worker.
    TpWinGestureNotificationCenter::instance().finishGesture(true);
    if (m_started) {
        Item reset;
        reset.kind = kReset;
        // Resets are carried out even while suspended, as run checks the flag only for samples.
        m_queue.push(reset);
    }
}

void TpGestureRecognizer::resume() {
    m_suspended.store(false);
}

void TpGestureRecognizer::waitIdle() {
    if (!m_started || m_finished.load()) {
        return;
    }
    std::atomic<bool> done{false};
    Item mark;
    mark.kind = kMark;
    // Points at a local variable, which is valid because this method does not return until the
    // worker has set it.
    mark.done = &done;
    m_queue.push(mark);
    while (!done.load()) {
        native::MSG msg;
        native::PeekMessage(&msg, nullptr, 0, 0, native::PM_NOREMOVE);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void TpGestureRecognizer::run() {
    for (;;) {
        const Item item = m_queue.pop();
        // Tested outside the switch, where break leaves the loop; inside it, break would only
        // leave the switch.
        if (item.kind == kStop) {
            break;
        }
        switch (item.kind) {
        case kReset:
            for (TpGesture* gesture : m_gestures) {
                gesture->reset();
            }
            m_claiming = nullptr;
            break;
        case kMark:
            item.done->store(true);
            break;
        default:
            // Catches samples that were queued before suspend set the flag.
            if (!m_suspended.load()) {
                process(item.sample);
            }
            break;
        }
    }
    // The worker's last action: the destructor stops serving messages once it sees this and goes
    // on to join.
    m_finished.store(true);
}

void TpGestureRecognizer::process(const TouchData& sample) {
    if (m_claiming != nullptr) {
        // False means the gesture has let go. This sample is not offered to the others; the next
        // one goes to all gestures again.
        if (!m_claiming->feed(sample)) {
            m_claiming = nullptr;
        }
        return;
    }
    for (TpGesture* gesture : m_gestures) {
        if (gesture->feed(sample)) {
            m_claiming = gesture;
            for (TpGesture* other : m_gestures) {
                if (other != gesture) {
                    // Clears partial progress, so the losing gesture does not resume from old
                    // touches later.
                    other->reset();
                }
            }
            return;
        }
    }
}

TpGestureRecognizerRegistry& TpGestureRecognizerRegistry::instance() {
    static TpGestureRecognizerRegistry registry;
    return registry;
}

int TpGestureRecognizerRegistry::addRecognizer(int deviceKey) {
    // Made before the lock is taken, so starting a thread does not hold up other callers.
    auto recognizer = std::make_shared<TpGestureRecognizer>();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Handles count up and are not reused, so a stale one finds nothing instead of another
    // device's recogniser.
    const int handle = m_nextHandle++;
    m_deviceKeys[handle] = deviceKey;
    m_recognizers[handle] = std::move(recognizer);
    return handle;
}

void TpGestureRecognizerRegistry::feedSample(int handle, const TouchData& sample) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_recognizers.find(handle);
    if (it != m_recognizers.end()) {
        // Only queues the sample, so the lock is held briefly and keeps the recogniser from being
        // removed meanwhile.
        it->second->feedSample(sample);
    }
}

void TpGestureRecognizerRegistry::removeRecognizer(int handle) {
    std::shared_ptr<TpGestureRecognizer> recognizer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_recognizers.find(handle);
        if (it == m_recognizers.end()) {
            return;
        }
        // Taken out of the map under the lock but destroyed after it: the destructor waits for the
        // worker and serves sent messages, whose handlers could need this mutex.
        recognizer = std::move(it->second);
        m_recognizers.erase(it);
        m_deviceKeys.erase(handle);
    }
    recognizer.reset();  // stops and joins outside the lock
}

void TpGestureRecognizerRegistry::suspendAll() {
    std::vector<std::shared_ptr<TpGestureRecognizer>> all;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& [handle, recognizer] : m_recognizers) {
            // The copies keep the recognisers alive while suspend, which can call into the view,
            // runs without the lock.
            all.push_back(recognizer);
        }
    }
    for (auto& recognizer : all) {
        recognizer->suspend();
    }
}

void TpGestureRecognizerRegistry::resumeAll() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [handle, recognizer] : m_recognizers) {
        // Only stores a flag, so it can run under the lock.
        recognizer->resume();
    }
}

TpGestureRecognizer* TpGestureRecognizerRegistry::recognizer(int handle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_recognizers.find(handle);
    // The bare pointer holds no share of ownership and is good only until the handle is removed;
    // an unknown handle gives null.
    return it != m_recognizers.end() ? it->second.get() : nullptr;
}
