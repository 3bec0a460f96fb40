#pragma once
// The message queue of one thread and the per-thread state of the layer.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "native/Messages.h"
#include "native/Types.h"

class QObject;

namespace native {

class QtPump;
class TimerManager;

// A message sent from another thread: the sender waits on it until the owner has handled it or the
// send is called off (the window went, the owner's thread ended, shutdown).
struct SentMessage {
    explicit SentMessage(const MSG& m) : msg(m) {}
    enum class State { waiting, done, aborted };
    void finish(State state, LRESULT value);
    // Waits for the end; the procedure's result, or 0 when called off.
    LRESULT wait();

    const MSG msg;
    std::mutex mutex;
    std::condition_variable ended;
    State state = State::waiting;
    LRESULT result = 0;
};

// Messages posted to one thread, in order. Any thread posts; only the owning thread takes. A post
// that finds no wake-up outstanding posts one Qt event to the owner's pump.
class MessageQueue {
public:
    MessageQueue() = default;
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    void post(const MSG& msg);
    // Takes the first message whose number lies in [first, last]; 0, 0 takes the first of any.
    bool take(MSG& msg, UINT first, UINT last);
    // The same for one window (null: any) and, unless remove, leaving the message queued.
    bool take(MSG& msg, HWND window, UINT first, UINT last, bool remove);

    // Sent messages: queued by their senders, handled before posted ones. False when the queue is
    // closed (its thread has ended).
    bool send(const std::shared_ptr<SentMessage>& sent);
    std::shared_ptr<SentMessage> takeSent();
    bool hasSent() const;
    // The send the owning thread waits on now (null: none), woken by every message sent to this queue
    // so that the waiting thread can serve it; gives the one it replaces, for nested sends.
    std::shared_ptr<SentMessage> setWaitingSend(std::shared_ptr<SentMessage> sent);
    // Calls off the waiting sends for one window (null: all of them); close refuses later ones.
    void abortSent(HWND window);
    void close();
    // Wakes the pump again when messages wait (a loop left some for a Qt modal loop inside it).
    void rewake();
    std::size_t count(UINT first, UINT last) const;
    // Drops a waiting record of the timer.
    void removeTimerRecord(UINT_PTR timerId);
    // Drops every waiting message for the window.
    void removeWindowMessages(HWND window);

    // Pump wiring, on the owning thread. Attaching wakes the pump when messages already wait.
    void attachPump(QObject* pump);
    void detachPump();
    // Called by the pump when it starts draining: clears the outstanding wake-up and gives the
    // number of messages waiting now. Messages posted later wake the pump again.
    std::size_t beginDrain();

private:
    void wakeLocked();

    mutable std::mutex m_mutex;
    std::deque<MSG> m_messages;
    std::deque<std::shared_ptr<SentMessage>> m_sent;
    std::shared_ptr<SentMessage> m_waitingSend;
    bool m_closed = false;
    QObject* m_pump = nullptr;
    bool m_wakePending = false;
};

// What the layer keeps per thread. Created by the thread's first call into the layer and destroyed
// when the thread ends; its Qt objects are dropped earlier when the thread's event loop goes away.
struct ThreadState {
    explicit ThreadState(DWORD id);
    ~ThreadState();

    const DWORD id;
    const std::shared_ptr<MessageQueue> queue;
    std::unique_ptr<QtPump> pump;
    std::unique_ptr<TimerManager> timers;
    bool teardownHooked = false;
    // The Qt loop level at which each native loop of the thread runs, innermost last.
    std::vector<int> nativeLoops;
};

// Handles every message sent to the calling thread from others; the number handled.
int handleSentMessages(ThreadState& state);
// Whether a native loop is innermost on the thread (no Qt loop opened inside it).
bool nativeLoopInnermost(const ThreadState& state);
// Every queue that exists now.
std::vector<std::shared_ptr<MessageQueue>> allQueues();

// The calling thread's state, created on first use with its pump.
ThreadState& currentThread();
// The calling thread's state when it has one (it has been called into the layer), or null.
ThreadState* existingThread();
// The queue of a thread that still exists, or null.
std::shared_ptr<MessageQueue> findQueue(DWORD threadId);

// Creates the calling thread's pump when it has none, and arranges for its Qt objects to go when
// the application object or the thread's event loop ends.
void ensureQtObjects(ThreadState& state);

// Takes one message in [first, last] from the thread's queue; a WM_TIMER record taken lets its timer
// queue the next one.
bool takeMessage(ThreadState& state, MSG& msg, UINT first, UINT last);
bool takeMessage(ThreadState& state, MSG& msg, HWND window, UINT first, UINT last, bool remove);

// The filter that setMessageFilter installed, or null.
MessageFilter currentMessageFilter();

// Milliseconds on a monotonic clock, for MSG::time.
DWORD tickCount();

}  // namespace native
