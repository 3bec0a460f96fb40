/*
 * Carries gesture steps from the recogniser's side to the main frame window. startNotifier sends
 * begin and starts a thread that sends whatever step postTransform left last; finishGesture stops
 * it and ends the gesture. m_mutex guards the pending step, the running flag and the generation,
 * and a thread whose generation is no longer current returns. Messages are sent and threads joined
 * only with the mutex released.
 */
#include "Canvas/Input/Touch/GestureNotification.h"

#include <atomic>

#include "Canvas/Input/Touch/TouchViewServices.h"
#include "native/Windows.h"

namespace {

std::atomic<TpTouchViewServices*> g_services{nullptr};
std::atomic<TpWinGestureNotificationCenter*> g_installed{nullptr};

// SendMessage returns only after the main thread has handled the message. A caller holding m_mutex
// could deadlock with a main thread waiting for it in finishGesture.
void sendToMainFrame(native::UINT message, native::LPARAM lParam) {
    TpTouchViewServices* services = currentTouchViewServices();
    native::HWND frame = services != nullptr ? services->mainFrameWindow() : nullptr;
    if (frame != nullptr) {
        native::SendMessage(frame, message, 0, lParam);
    }
}

}  // namespace

TpTouchViewServices* currentTouchViewServices() {
    return g_services.load();
}

void setCurrentTouchViewServices(TpTouchViewServices* services) {
    g_services.store(services);
}

TpWinGestureNotificationCenter& TpWinGestureNotificationCenter::instance() {
    if (TpWinGestureNotificationCenter* installed = g_installed.load()) {
        return *installed;
    }
    static TpWinGestureNotificationCenter center;
    return center;
}

void TpWinGestureNotificationCenter::install(TpWinGestureNotificationCenter* center) {
    // Stores the pointer only; the center must outlive its installation.
    g_installed.store(center);
}

TpWinGestureNotificationCenter::~TpWinGestureNotificationCenter() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
        // Makes notifierLoop return. The join waits until the lock is released, because the loop
        // needs the mutex to see the change.
        ++m_generation;
        if (m_notifier.joinable()) {
            m_retired.push_back(std::move(m_notifier));
        }
    }
    m_condition.notify_all();
    for (std::thread& t : takeRetired()) {
        t.join();
    }
}

std::vector<std::thread> TpWinGestureNotificationCenter::takeRetired() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::move(m_retired);
}

void TpWinGestureNotificationCenter::startNotifier() {
    // Begin is handled before the thread exists, so no step can arrive ahead of it.
    gestureBegin();
    for (std::thread& t : takeRetired()) {
        t.join();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Assigning to a std::thread that is still joinable would terminate the process.
    if (m_notifier.joinable()) {
        m_retired.push_back(std::move(m_notifier));  // a start without a finish: the old one ends
    }
    // Retires any older loop and names the new one; the new thread gets its own copy of the
    // number.
    ++m_generation;
    m_running = true;
    m_hasPending = false;
    try {
        m_notifier = std::thread(&TpWinGestureNotificationCenter::notifierLoop, this, m_generation);
    } catch (const std::system_error&) {
        // No notifier: steps are dropped, begin and end still arrive.
    }
    m_condition.notify_all();
}

void TpWinGestureNotificationCenter::postTransform(const GestureTransform& transform) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Overwrites an unsent step: if three arrive while the notifier is inside SendMessage,
        // only the third is sent next.
        m_pending = transform;
        m_hasPending = true;
    }
    m_condition.notify_all();
}

bool TpWinGestureNotificationCenter::isRunning() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

void TpWinGestureNotificationCenter::finishGesture(bool direct) {
    std::thread notifier;
    bool lastStep = false;
    GestureTransform step;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flag is tested and cleared under the lock, so when two threads finish the same
        // gesture only the first ends it.
        if (!m_running) {
            return;
        }
        m_running = false;
        lastStep = m_hasPending;
        step = m_pending;
        m_hasPending = false;
        ++m_generation;
        if (direct) {
            if (m_notifier.joinable()) {
                m_retired.push_back(std::move(m_notifier));
            }
        } else {
            notifier = std::move(m_notifier);
        }
    }
    m_condition.notify_all();
    // The main thread neither joins nor sends the waiting step; it ends the view's gesture itself.
    if (direct) {
        if (TpTouchViewServices* services = currentTouchViewServices()) {
            services->endGesture(true);
        }
        return;
    }
    // The step still waiting is delivered, then the end.
    if (notifier.joinable()) {
        // Joining first lets a step already being sent complete, which keeps the order: that step,
        // the last one, end.
        notifier.join();
    }
    if (lastStep) {
        gestureTransform(step);
    }
    gestureEnd();
}

void TpWinGestureNotificationCenter::notifierLoop(unsigned generation) {
    for (;;) {
        GestureTransform step;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_condition.wait(lock, [&] { return m_hasPending || m_generation != generation; });
            // Tested before the pending step is taken, so a step claimed by finishGesture is not
            // sent twice.
            if (m_generation != generation) {
                return;
            }
            step = m_pending;
            m_hasPending = false;
        }
        gestureTransform(step);
    }
}

void TpWinGestureNotificationCenter::gestureBegin() {
    sendToMainFrame(WM_APP_GESTURE_BEGIN, 0);
}

void TpWinGestureNotificationCenter::gestureTransform(const GestureTransform& transform) {
    GestureTransform copy = transform;  // valid for the call
    sendToMainFrame(WM_APP_GESTURE_TRANSFORM, reinterpret_cast<native::LPARAM>(&copy));
}

void TpWinGestureNotificationCenter::gestureEnd() {
    sendToMainFrame(WM_APP_GESTURE_END, 0);
}

void TpWinGestureNotificationCenter::gestureDoubleTap() {
    sendToMainFrame(WM_APP_GESTURE_DOUBLE_TAP, 0);
}
