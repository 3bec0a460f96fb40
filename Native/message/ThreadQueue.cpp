/*
 * Keeps one queue of posted and sent messages per thread and ties it to that thread's Qt event
 * loop. Any thread finds a queue by id in a shared registry and adds to it under the queue's
 * mutex, and an added message schedules one Qt event that makes the owner's pump drain. The owner
 * removes posted messages through takeMessage, which also updates timer, key and pointer state,
 * and hands them to DispatchMessage. Teardown detaches the pump from the queue before deleting it,
 * since posters hold the queue and may still add to it.
 */
#include "Native/message/ThreadQueue.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <unordered_map>

#include "Native/input/KeyState.h"
#include "Native/input/PointerEvents.h"
#include "Native/message/QtPump.h"
#include "Native/timer/TimerManager.h"
#include "Native/window/WindowRecord.h"
#include "native/Constants.h"
#include "native/LastError.h"
#include "native/Messages.h"

namespace native {

namespace {

// Both bounds are inclusive, and 0, 0 means no filter. With 5, 7 the numbers 5, 6 and 7 pass; with
// 5, 0 nothing does, since no number is both at least 5 and at most 0.
bool inRange(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// Queues by thread id, so that any thread can post to any other. Never destroyed: threads may
// still end while the process exits.
struct Registry {
    std::mutex mutex;
    std::unordered_map<DWORD, std::shared_ptr<MessageQueue>> queues;
};

Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

// Ids come from this counter, starting at 1, and are not the operating system's thread ids.
std::atomic<DWORD> g_nextThreadId{1};
std::atomic<MessageFilter> g_filter{nullptr};

// Destroyed at thread exit, which runs ~ThreadState on the thread that owns the state.
thread_local std::unique_ptr<ThreadState> t_state;

// Drops the calling thread's Qt objects and its windows; the queue and its messages stay. Run when
// the thread's event loop goes for good, which for a QThread is before its waiters wake.
void teardownCurrentThread() {
    if (!t_state) {
        return;
    }
    // Windows go first, while the queue, timers and pump still exist. Calling off the remaining
    // sends then releases senders that would otherwise wait on a thread whose loop has gone.
    destroyWindowsOfThread(t_state->id, true);
    t_state->queue->abortSent(nullptr);
    t_state->timers.reset();
    t_state->queue->detachPump();
    t_state->pump.reset();
    // A later call into the layer builds a new pump through ensureQtObjects and must hook its
    // teardown again.
    t_state->teardownHooked = false;
}

}  // namespace

void MessageQueue::post(const MSG& msg) {
    std::lock_guard lock(m_mutex);
    m_messages.push_back(msg);
    wakeLocked();
}

// The caller holds m_mutex, which also keeps detachPump from running between the null check and
// postEvent. The flag merges wake-ups: three posts before a drain give one Qt event, and
// beginDrain clears the flag for the next.
void MessageQueue::wakeLocked() {
    if (m_pump != nullptr && !m_wakePending) {
        m_wakePending = true;
        QCoreApplication::postEvent(m_pump, new QEvent(QtPump::wakeEventType()));
    }
}

bool MessageQueue::take(MSG& msg, UINT first, UINT last) {
    return take(msg, nullptr, first, last, true);
}

// Picks the oldest match, so messages that don't match keep their place and order. When nothing
// matches, msg is left untouched.
bool MessageQueue::take(MSG& msg, HWND window, UINT first, UINT last, bool remove) {
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_messages.begin(), m_messages.end(), [&](const MSG& m) {
        return inRange(m.message, first, last) && (window == nullptr || m.hwnd == window);
    });
    if (it == m_messages.end()) {
        return false;
    }
    msg = *it;
    if (remove) {
        m_messages.erase(it);
    }
    return true;
}

// The first ending wins: once a send is aborted, a late done changes neither its state nor its
// result, and the reverse holds too.
void SentMessage::finish(State s, LRESULT value) {
    std::lock_guard lock(mutex);
    if (state == State::waiting) {
        state = s;
        result = s == State::done ? value : 0;
    }
    ended.notify_all();
}

LRESULT SentMessage::wait() {
    std::unique_lock lock(mutex);
    ended.wait(lock, [&] { return state != State::waiting; });
    return result;
}

bool MessageQueue::send(const std::shared_ptr<SentMessage>& sent) {
    std::shared_ptr<SentMessage> waiting;
    {
        // Checked under the queue's lock: beginShutdown sets the flag before it clears each queue, so
        // a send either lands before that clearing or sees the flag.
        std::lock_guard lock(m_mutex);
        if (m_closed || isShuttingDown()) {
            return false;
        }
        m_sent.push_back(sent);
        wakeLocked();
        // Copied under the lock but used after it is released, so the queue's mutex and a
        // SentMessage's mutex are not held together here. The shared pointer keeps the waiter
        // alive meanwhile.
        waiting = m_waitingSend;
    }
    if (waiting) {
        // Taking the waiter's lock orders this wake-up after its last look at the queue.
        std::lock_guard lock(waiting->mutex);
        waiting->ended.notify_all();
    }
    return true;
}

bool MessageQueue::hasSent() const {
    std::lock_guard lock(m_mutex);
    return !m_sent.empty();
}

// The caller puts the returned value back when its own wait ends, so an outer send is again the
// one to be woken.
std::shared_ptr<SentMessage> MessageQueue::setWaitingSend(std::shared_ptr<SentMessage> sent) {
    std::lock_guard lock(m_mutex);
    std::swap(m_waitingSend, sent);
    return sent;
}

std::shared_ptr<SentMessage> MessageQueue::takeSent() {
    std::lock_guard lock(m_mutex);
    if (m_sent.empty()) {
        return nullptr;
    }
    auto sent = std::move(m_sent.front());
    m_sent.pop_front();
    return sent;
}

// Matching sends are moved out under the queue's lock and finished after it is released, because
// finish takes each message's own mutex and wakes its sender.
void MessageQueue::abortSent(HWND window) {
    std::vector<std::shared_ptr<SentMessage>> aborted;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_sent.begin(); it != m_sent.end();) {
            if (window == nullptr || (*it)->msg.hwnd == window) {
                aborted.push_back(std::move(*it));
                it = m_sent.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& sent : aborted) {
        sent->finish(SentMessage::State::aborted, 0);
    }
}

void MessageQueue::close() {
    {
        std::lock_guard lock(m_mutex);
        // The flag goes up before the clearing: a send that got in earlier is aborted below, and a
        // later one is refused.
        m_closed = true;
    }
    abortSent(nullptr);
}

void MessageQueue::rewake() {
    std::lock_guard lock(m_mutex);
    if (!m_messages.empty() || !m_sent.empty()) {
        wakeLocked();
    }
}

std::size_t MessageQueue::count(UINT first, UINT last) const {
    std::lock_guard lock(m_mutex);
    return std::count_if(m_messages.begin(), m_messages.end(),
                         [&](const MSG& m) { return inRange(m.message, first, last); });
}

// Matches thread timers, whose records have no window, and erases the first one found.
void MessageQueue::removeTimerRecord(UINT_PTR timerId) {
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_messages.begin(), m_messages.end(), [&](const MSG& m) {
        return m.message == WM_TIMER && m.hwnd == nullptr && m.wParam == timerId;
    });
    if (it != m_messages.end()) {
        m_messages.erase(it);
    }
}

void MessageQueue::removeWindowMessages(HWND window) {
    std::lock_guard lock(m_mutex);
    m_messages.erase(
        std::remove_if(m_messages.begin(), m_messages.end(), [&](const MSG& m) { return m.hwnd == window; }),
        m_messages.end());
}

void MessageQueue::attachPump(QObject* pump) {
    std::lock_guard lock(m_mutex);
    m_pump = pump;
    // A wake-up still marked as pending belonged to an earlier pump. Left set, the flag would keep
    // wakeLocked from ever posting to the new one.
    m_wakePending = false;
    if (!m_messages.empty()) {
        wakeLocked();
    }
}

void MessageQueue::detachPump() {
    // After this no poster reaches the pump object, which its owner then deletes.
    std::lock_guard lock(m_mutex);
    m_pump = nullptr;
    m_wakePending = false;
}

// Clearing the flag and counting happen under one lock, so no message falls between them. With 3
// waiting and a handler that posts a fourth, the pump takes up to 3 and the fourth brings its own
// event.
std::size_t MessageQueue::beginDrain() {
    std::lock_guard lock(m_mutex);
    m_wakePending = false;
    return m_messages.size();
}

// A snapshot with shared ownership: callers can work on the queues without the registry's lock,
// though a thread may end and close its queue meanwhile.
std::vector<std::shared_ptr<MessageQueue>> allQueues() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::shared_ptr<MessageQueue>> queues;
    queues.reserve(r.queues.size());
    for (auto& [id, queue] : r.queues) {
        queues.push_back(queue);
    }
    return queues;
}

// A native loop opened at level 1 records 1. A Qt modal loop inside it raises the level to 2, and
// 2 <= 1 is false, so the pump delivers; once that loop returns, the native loop takes over again.
bool nativeLoopInnermost(const ThreadState& state) {
    return !state.nativeLoops.empty() && QThread::currentThread()->loopLevel() <= state.nativeLoops.back();
}

ThreadState::ThreadState(DWORD id) : id(id), queue(std::make_shared<MessageQueue>()) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.queues.emplace(id, queue);
}

ThreadState::~ThreadState() {
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        // Unregistering comes first so that no new lookup finds the queue. Threads that already
        // hold it can still call it, which is why it is then closed and its pump detached.
        r.queues.erase(id);
    }
    queue->close();
    destroyWindowsOfThread(id, false);
    timers.reset();
    queue->detachPump();
    pump.reset();
}

ThreadState& currentThread() {
    if (!t_state) {
        t_state = std::make_unique<ThreadState>(g_nextThreadId.fetch_add(1));
    }
    // Runs on every call, not just the first, since teardown may have dropped the pump or an
    // earlier call may have come before the application object existed.
    ensureQtObjects(*t_state);
    return *t_state;
}

ThreadState* existingThread() {
    return t_state.get();
}

// The result shares ownership, so the queue stays valid for the caller even if its thread ends
// right after the lookup.
std::shared_ptr<MessageQueue> findQueue(DWORD threadId) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.queues.find(threadId);
    return it == r.queues.end() ? nullptr : it->second;
}

void ensureQtObjects(ThreadState& state) {
    if (!state.pump) {
        state.pump = std::make_unique<QtPump>(state);
        state.queue->attachPump(state.pump.get());
    }
    if (state.teardownHooked) {
        return;
    }
    // The Qt objects must go while the thread's event dispatcher still exists: before the
    // application object is gone on its thread, when a QThread's run ends on the others.
    QThread* self = QThread::currentThread();
    QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr && app->thread() == self) {
        qAddPostRoutine(&teardownCurrentThread);
        state.teardownHooked = true;
    } else if (app != nullptr && QAbstractEventDispatcher::instance(self) != nullptr) {
        // The direct connection runs the teardown on the finishing thread itself, where t_state is
        // that thread's own state. If neither branch applies, the hook stays unset and the next
        // call tries again.
        QObject::connect(self, &QThread::finished, self, &teardownCurrentThread, Qt::DirectConnection);
        state.teardownHooked = true;
    }
}

bool takeMessage(ThreadState& state, MSG& msg, UINT first, UINT last) {
    return takeMessage(state, msg, nullptr, first, last, true);
}

bool takeMessage(ThreadState& state, MSG& msg, HWND window, UINT first, UINT last, bool remove) {
    if (!state.queue->take(msg, window, first, last, remove)) {
        return false;
    }
    // Peeking stops here: a message left in the queue must not change timer, key or pointer state,
    // or it would count again when it is really taken.
    if (!remove) {
        return true;
    }
    if (msg.message == WM_TIMER && msg.hwnd == nullptr && state.timers) {
        state.timers->recordTaken(msg.wParam);
    }
    noteKeyMessage(msg);
    notePointerMessage(msg);
    return true;
}

DWORD tickCount() {
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

DWORD GetCurrentThreadId() {
    return currentThread().id;
}

// A thread has a queue only after its own first call into the layer; until then, and after it
// ends, its id is reported as invalid.
bool PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<MessageQueue> queue = findQueue(threadId);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return false;
    }
    queue->post(MSG{nullptr, message, wParam, lParam, tickCount()});
    return true;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (msg == nullptr) {
        return 0;
    }
    if (msg->hwnd != nullptr) {
        return dispatchToWindow(*msg);
    }
    if (msg->message == WM_TIMER && msg->hwnd == nullptr && msg->lParam != 0) {
        // Only a procedure that a live timer of this thread registered is called: a posted record
        // with any other value in lParam is not a call target.
        ThreadState& state = currentThread();
        auto procedure = reinterpret_cast<TIMERPROC>(msg->lParam);
        if (state.timers && state.timers->procedureOf(msg->wParam) == procedure) {
            procedure(nullptr, WM_TIMER, msg->wParam, msg->time);
        }
    }
    return 0;
}

// The filter is shared by all threads. The previous one is returned so that the caller can restore
// it or chain to it.
MessageFilter setMessageFilter(MessageFilter filter) {
    return g_filter.exchange(filter);
}

MessageFilter currentMessageFilter() {
    return g_filter.load(std::memory_order_relaxed);
}

}  // namespace native
