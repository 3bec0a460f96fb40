/*
 * Turns a thread's timers into WM_TIMER records in its message queue, all driven by one
 * single-shot QTimer. The timers are kept by id and, in a second ordered set, by due time; both
 * must change together, and rearm then sets the QTimer for the earliest entry. An expired timer
 * posts a record only if its last one has been taken, which recordTaken has to report, or the
 * timer stays silent. SetTimer creates the thread's manager on first use, and pumpTimersOnly
 * expires and dispatches without waiting for the QTimer.
 */
#include "Native/timer/TimerManager.h"

#include <QAbstractEventDispatcher>
#include <QThread>

#include <algorithm>
#include <atomic>

#include "Native/message/ThreadQueue.h"
#include "native/Constants.h"
#include "native/LastError.h"
#include "native/Messages.h"
#include "native/Timers.h"

namespace native {

namespace {

// Timer ids are unique across threads and never reused, so a stale id never names a new timer.
std::atomic<UINT_PTR> g_nextTimerId{1};

}  // namespace

TimerManager::TimerManager(MessageQueue& queue) : m_queue(queue) {
    m_qtimer.setSingleShot(true);
    m_qtimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_qtimer, &QTimer::timeout, [this] { expireDue(); });
}

// Records still queued would outlive their timers, so they are withdrawn; the queue must outlive
// the manager.
TimerManager::~TimerManager() {
    for (const auto& [id, timer] : m_timers) {
        if (timer.queued) {
            m_queue.removeTimerRecord(id);
        }
    }
}

UINT_PTR TimerManager::set(UINT interval, TIMERPROC procedure) {
    interval = std::clamp(interval, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    const UINT_PTR id = g_nextTimerId.fetch_add(1);
    const Clock::time_point due = Clock::now() + std::chrono::milliseconds(interval);
    m_timers.emplace(id, Timer{interval, procedure, due, false});
    m_due.emplace(due, id);
    rearm();
    return id;
}

bool TimerManager::kill(UINT_PTR id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end()) {
        return false;
    }
    // The set is keyed by due time and id, so the stored due time is needed to find the entry,
    // before the timer itself is erased.
    m_due.erase({it->second.due, id});
    if (it->second.queued) {
        m_queue.removeTimerRecord(id);
    }
    m_timers.erase(it);
    rearm();
    return true;
}

TIMERPROC TimerManager::procedureOf(UINT_PTR id) const {
    auto it = m_timers.find(id);
    return it == m_timers.end() ? nullptr : it->second.procedure;
}

void TimerManager::recordTaken(UINT_PTR id) {
    auto it = m_timers.find(id);
    if (it != m_timers.end()) {
        it->second.queued = false;
    }
}

void TimerManager::expireDue() {
    const Clock::time_point now = Clock::now();
    while (!m_due.empty() && m_due.begin()->first <= now) {
        const auto [due, id] = *m_due.begin();
        m_due.erase(m_due.begin());
        // Throws if the id is unknown, so an entry in the due set must always have its timer.
        Timer& timer = m_timers.at(id);
        if (!timer.queued) {
            timer.queued = true;
            m_queue.post(MSG{nullptr, WM_TIMER, id, reinterpret_cast<LPARAM>(timer.procedure), tickCount()});
        }
        // Keep the period, but never catch up with a burst after the thread was busy.
        const auto interval = std::chrono::milliseconds(timer.interval);
        // With a period of 100 due at 1000, handling at 1030 gives 1100. Handling at 1250 gives
        // 1350, and the missed periods are dropped.
        timer.due = due + interval > now ? due + interval : now + interval;
        m_due.emplace(timer.due, id);
    }
    rearm();
}

void TimerManager::rearm() {
    if (m_due.empty()) {
        m_qtimer.stop();
        return;
    }
    using namespace std::chrono;
    const auto wait = m_due.begin()->first - Clock::now();
    // Rounded up: a QTimer may not fire before the due time, and an early wake-up would find
    // nothing due.
    const auto ms = std::max<milliseconds::rep>(0, ceil<milliseconds>(wait).count());
    // An overdue timer has a negative wait, which was raised to 0. The upper bound is applied
    // before narrowing to int.
    m_qtimer.start(static_cast<int>(std::min<milliseconds::rep>(ms, USER_TIMER_MAXIMUM)));
}

UINT_PTR SetTimer(HWND window, UINT_PTR, UINT elapse, TIMERPROC procedure) {
    if (window != nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Without an event dispatcher the QTimer could never fire in this thread.
    if (QAbstractEventDispatcher::instance(QThread::currentThread()) == nullptr) {
        SetLastError(ERROR_NO_MESSAGE_LOOP);
        return 0;
    }
    ThreadState& state = currentThread();
    if (!state.timers) {
        state.timers = std::make_unique<TimerManager>(*state.queue);
    }
    return state.timers->set(elapse, procedure);
}

bool KillTimer(HWND window, UINT_PTR timerId) {
    if (window != nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    ThreadState& state = currentThread();
    // Only the calling thread's timers are searched, so another thread's id gives false.
    return state.timers && state.timers->kill(timerId);
}

int pumpTimersOnly() {
    ThreadState& state = currentThread();
    if (!state.timers) {
        return 0;
    }
    state.timers->expireDue();
    // Only the records waiting now; a procedure that pumps again takes its own.
    std::size_t waiting = state.queue->count(WM_TIMER, WM_TIMER);
    int dispatched = 0;
    MSG msg;
    // Ends early if a procedure kills a timer whose record was counted, since that record is gone.
    while (waiting-- > 0 && takeMessage(state, msg, WM_TIMER, WM_TIMER)) {
        DispatchMessage(&msg);
        ++dispatched;
    }
    return dispatched;
}

}  // namespace native
