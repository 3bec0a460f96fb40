#pragma once
// How recognised gestures reach the main thread: blocking messages to the main frame window
// (0x800B begin, 0x800C transform step, 0x800D end, 0x800E two-finger double tap). Transform steps
// go through a notifier thread that keeps only the latest step, so the recogniser never waits on the
// main thread for them.

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "Canvas/Input/Touch/TouchData.h"
#include "native/Types.h"

inline constexpr native::UINT WM_APP_GESTURE_BEGIN = 0x800B;
inline constexpr native::UINT WM_APP_GESTURE_TRANSFORM = 0x800C;  // lParam: a GestureTransform*
inline constexpr native::UINT WM_APP_GESTURE_END = 0x800D;
inline constexpr native::UINT WM_APP_GESTURE_DOUBLE_TAP = 0x800E;

class TpGestureNotificationCenter {
public:
    virtual ~TpGestureNotificationCenter() = default;
    virtual void gestureBegin() = 0;
    virtual void gestureTransform(const GestureTransform& transform) = 0;
    virtual void gestureEnd() = 0;
    virtual void gestureDoubleTap() = 0;
};

class TpWinGestureNotificationCenter : public TpGestureNotificationCenter {
public:
    TpWinGestureNotificationCenter() = default;
    // Ends a running notifier and waits for every notifier thread.
    ~TpWinGestureNotificationCenter() override;
    TpWinGestureNotificationCenter(const TpWinGestureNotificationCenter&) = delete;
    TpWinGestureNotificationCenter& operator=(const TpWinGestureNotificationCenter&) = delete;

    // The process's center (made on first use), or the one a test installed.
    static TpWinGestureNotificationCenter& instance();
    // Null goes back to the process's own.
    static void install(TpWinGestureNotificationCenter* center);

    // Sends begin, then starts the notifier thread (after the previous one has ended).
    void startNotifier();
    // Replaces the step waiting for the notifier.
    void postTransform(const GestureTransform& transform);
    // Nothing unless a transform runs. direct: the caller is the main thread, and the view's gesture
    // ends at once; otherwise end is sent. Then the notifier is stopped.
    void finishGesture(bool direct);
    bool isRunning() const;

    // The messages, sent to the main frame (nothing when there is none).
    void gestureBegin() override;
    void gestureTransform(const GestureTransform& transform) override;
    void gestureEnd() override;
    void gestureDoubleTap() override;

private:
    void notifierLoop(unsigned generation);
    std::vector<std::thread> takeRetired();

    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    std::thread m_notifier;
    // Notifiers stopped from the main thread, which must not wait for them (one may be sending to
    // the main thread); joined by the next start, on the recogniser's thread, or at destruction.
    std::vector<std::thread> m_retired;
    bool m_running = false;
    // A notifier runs while the generation it was started with is current.
    unsigned m_generation = 0;
    GestureTransform m_pending;
    bool m_hasPending = false;
};
