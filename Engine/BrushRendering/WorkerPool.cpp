/*
 * Runs submitted functions on a ring of worker threads, with the waiting threads helping out.
 * submit wraps a function in a shared state and queues a future for it on one worker, which pops
 * it, or a neighbour steals it, and calls run_or_wait; a waiter calls the same method, and
 * whichever comes first runs the task. The state's status, changed under its own mutex, settles
 * that race, so a queue may still hold a task that is already done. Each worker's mutex guards its
 * queues and flags and is released while a task runs.
 */
#include "BrushRendering/WorkerPool.h"

#include <cstdio>

#include "Base/SystemInfo.h"
#include "Base/Thread/Thread.h"

namespace npc {

namespace {

// Numbers the worker threads in the order they begin running.
std::atomic<int> workerNumbers{0};
// The worker whose thread this is, if any.
thread_local const Worker* currentWorker = nullptr;

}  // namespace

// --- task states ---

void TaskFuture::wait() const {
    if (m_state != nullptr) {
        m_state->wait_all();
    }
}

// The lock must come in deferred: try_lock throws on a unique_lock that already owns its mutex. On
// return it is owned, whichever path was taken.
void AssociatedState::lockState(std::unique_lock<std::mutex>& lock) {
    // The state is held only for a few instructions: spin briefly before sleeping on the lock.
    for (int i = 0; i < 64; ++i) {
        if (lock.try_lock()) {
            return;
        }
    }
    lock.lock();
}

void AssociatedState::run_or_wait() {
    // Read without the lock because the function is set only at construction. A state without one
    // never becomes done.
    if (!m_task) {
        return;
    }
    std::unique_lock lock(m_mutex, std::defer_lock);
    lockState(lock);
    if (m_status == kDone) {
        return;
    }
    if (m_status == kRunning) {
        // The wait gives up the mutex while asleep, so the running thread can record the end. A
        // task must not wait for its own future: it would sleep here for a status that only its
        // own return can set.
        m_doneCondition.wait(lock, [this] { return m_status == kDone; });
        return;
    }
    // Claimed before the mutex is released, so a second thread arriving now sees kRunning and
    // waits instead of running the task again.
    m_status = kRunning;
    // The task must run unlocked: a submit_child inside it calls add_child on this same state,
    // which would deadlock on the mutex.
    lock.unlock();
    std::exception_ptr failure;
    try {
        m_task();
    } catch (...) {
        // A failing task must still end as done, or every waiter would block for ever.
        failure = std::current_exception();
    }
    lock.lock();
    // Stored in the same locked section as the status, so a thread that sees kDone also sees the
    // failure.
    m_failure = failure;
    m_status = kDone;
    lock.unlock();
    m_doneCondition.notify_all();
}

void AssociatedState::wait_all() {
    // Comes before the children are read, because the task adds them while it runs.
    run_or_wait();
    std::exception_ptr failure;
    {
        std::unique_lock lock(m_mutex, std::defer_lock);
        lockState(lock);
        failure = m_failure;
    }
    // Goes by index and checks the size again under the lock, since the vector may grow and move
    // between passes.
    for (std::size_t i = 0;; ++i) {
        TaskFuture child;
        {
            std::unique_lock lock(m_mutex, std::defer_lock);
            lockState(lock);
            if (i >= m_children.size()) {
                break;
            }
            // Copied so that the lock is free during the wait; the copy also keeps the child's
            // state alive.
            child = m_children[i];
        }
        try {
            child.wait();
        } catch (...) {
            // The task's own failure comes before any child's, and an earlier child's before a
            // later one's. The loop goes on after a failure, so every child has ended before the
            // rethrow.
            if (!failure) {
                failure = std::current_exception();
            }
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

bool AssociatedState::is_done() {
    std::unique_lock lock(m_mutex, std::defer_lock);
    lockState(lock);
    return m_status == kDone;
}

int AssociatedState::status() {
    std::unique_lock lock(m_mutex, std::defer_lock);
    lockState(lock);
    return m_status;
}

void AssociatedState::add_child(TaskFuture child) {
    std::unique_lock lock(m_mutex, std::defer_lock);
    lockState(lock);
    m_children.push_back(std::move(child));
}

// --- workers ---

Worker::~Worker() {
    // Destroying a joinable std::thread would terminate the process.
    if (m_thread != nullptr && m_thread->joinable()) {
        stop();
    }
}

void Worker::start_thread() {
    // The thread object stays after stop, so a stopped worker can't be started again; the pool
    // makes new workers instead.
    if (m_thread == nullptr) {
        m_thread = std::make_unique<std::thread>([this] { run(); });
    }
}

void Worker::stop() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex so that the worker can't miss it between its last check and going to
        // sleep. The count reaches a worker that is spinning, the notification one that is asleep.
        m_stop = true;
        m_signals.fetch_add(1, std::memory_order_release);
    }
    m_wake.notify_all();
    if (m_thread != nullptr && m_thread->joinable()) {
        // The mutex has to be free here, because the worker needs it to see the flag. The join
        // lasts until a task already running has ended, so a worker's own thread must not call
        // this.
        m_thread->join();
    }
}

void Worker::push(TaskFuture task, int kind) {
    if (kind == 1) {
        m_backQueue.push_back(std::move(task));
    } else if (kind == 2) {
        m_frontQueue.push_front(std::move(task));
    } else {
        m_frontQueue.push_back(std::move(task));
    }
    m_signals.fetch_add(1, std::memory_order_release);
    // One notification is enough: only the worker's own thread sleeps on this condition.
    m_wake.notify_one();
}

TaskFuture Worker::steal(Worker* origin) {
    // In a pool of one the ring leads straight back to the origin, and the loop ends without a
    // victim.
    for (Worker* victim = next; victim != nullptr && victim != origin; victim = victim->next) {
        std::unique_lock lock(victim->m_mutex, std::try_to_lock);
        if (!lock.owns_lock()) {
            continue;
        }
        if (!victim->m_frontQueue.empty()) {
            // Taken from the end the owner reaches last, which leaves it the child tasks put at
            // the front.
            TaskFuture task = std::move(victim->m_frontQueue.back());
            victim->m_frontQueue.pop_back();
            return task;
        }
        if (!victim->m_backQueue.empty()) {
            TaskFuture task = std::move(victim->m_backQueue.front());
            victim->m_backQueue.pop_front();
            return task;
        }
    }
    return {};
}

std::string Worker::name() {
    std::lock_guard lock(m_mutex);
    return m_name;
}

bool Worker::is_idle() {
    std::lock_guard lock(m_mutex);
    return m_idle;
}

void Worker::runTask(const TaskFuture& task) {
    // Drops a task that a waiter has already finished. If a waiter is still running it,
    // run_or_wait holds this worker until it is done. Task failures are kept in the state and
    // don't reach the thread.
    if (!task.state()->is_done()) {
        task.state()->run_or_wait();
    }
}

void Worker::run() {
    char name[32];
    // Numbers follow the order in which threads start, so they need not match the indices in the
    // pool.
    std::snprintf(name, sizeof name, "NPC Worker Thread %d", workerNumbers.fetch_add(1));
    omThread::setCurrentThreadName(name);
    currentWorker = this;

    std::unique_lock lock(m_mutex);
    m_name = name;
    for (;;) {
        // Each pass starts with the mutex held. Clearing the last task here drops the worker's
        // reference to it.
        m_current = TaskFuture();
        // Checked before the queues, so tasks still queued at a stop are left for whoever waits on
        // them.
        if (m_stop) {
            m_idle = true;
            return;
        }
        m_idle = false;
        if (!m_frontQueue.empty()) {
            m_current = std::move(m_frontQueue.front());
            m_frontQueue.pop_front();
        } else if (!m_backQueue.empty()) {
            m_current = std::move(m_backQueue.front());
            m_backQueue.pop_front();
        }
        // A copy, so that m_current still names the running task when submit_child looks for its
        // parent.
        TaskFuture task = m_current;
        // Released before running or stealing: submit_child takes this mutex on this same thread,
        // and other workers skip a victim whose lock is taken.
        lock.unlock();
        if (!task) {
            task = steal(this);
            if (task) {
                lock.lock();
                // A stolen task is recorded too, or its children would get no parent.
                m_current = task;
                lock.unlock();
            }
        }
        if (task) {
            runTask(task);
            lock.lock();
            continue;
        }
        lock.lock();
        if (!m_stop && m_frontQueue.empty() && m_backQueue.empty()) {
            // Woken only by a push to this worker or by stop; any wake-up starts the next pass. A stop
            // that came while the lock was free (stealing) has already notified: do not wait for it.
            m_idle = true;
            if (m_spinLimit.count() > 0) {
                // Read while the mutex is held. Pushes and stops count up under the same mutex, so
                // any that the check above did not see must change the value after this.
                const std::uint32_t seen = m_signals.load(std::memory_order_acquire);
                lock.unlock();
                spinForSignal(seen);
                lock.lock();
                // A push or a stop while the mutex was free is in the queues or the flag now; one
                // that comes after this check notifies the wait below.
                if (m_stop || !m_frontQueue.empty() || !m_backQueue.empty()) {
                    continue;
                }
            }
            // No predicate is needed: a spurious wake-up only leads to another look at the flag
            // and the queues.
            m_wake.wait(lock);
        }
    }
}

bool Worker::spinForSignal(std::uint32_t seen) const {
    return spinUntil(m_spinLimit, [&] { return m_signals.load(std::memory_order_acquire) != seen; });
}

void waitForAll(const std::vector<TaskFuture>& tasks, std::exception_ptr failure) {
    for (const TaskFuture& task : tasks) {
        // The try sits inside the loop so that one failed task doesn't cut short the wait for the
        // rest.
        try {
            task.wait();
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
            }
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// --- the pool ---

WorkerPool::WorkerPool() : m_dispatcher(std::make_unique<TaskDispatcher>(*this)) {}

WorkerPool::~WorkerPool() {
    stop();
}

WorkerPool& WorkerPool::instance() {
    // Never deleted: joinable threads destroyed at exit would end the process.
    static WorkerPool* const pool = [] {
        auto* created = new WorkerPool;
        created->start(omSystemInfo::instance().processorCount());
        return created;
    }();
    return *pool;
}

bool WorkerPool::pushTo(Worker& worker, std::unique_lock<std::mutex>& lock, const TaskFuture& task, int kind) {
    // Ownership is tested first because m_stop may be read only under the worker's mutex.
    if (!lock.owns_lock() || worker.m_stop) {
        return false;
    }
    worker.push(task, kind);
    return true;
}

TaskFuture WorkerPool::submit(std::function<void()> task, int kind, int worker) {
    TaskFuture future(std::make_shared<AssociatedState>(std::move(task)));
    if (!is_running()) {
        return future;
    }
    const std::size_t n = m_workers.size();
    const bool designated = worker >= 0 && static_cast<std::size_t>(worker) < n;
    if (designated) {
        // Points the rotation at the preferred worker, so the first pass starts there: index 2 of
        // 4 gives 2, 3, 0, 1 unless another submitter advances the counter in between.
        m_dispatcher->designate(static_cast<std::size_t>(worker));
    }
    // Pass 1: an idle worker whose lock is free.
    for (std::size_t i = 0; i < n; ++i) {
        Worker& w = *m_workers[m_dispatcher->next_index(n)];
        std::unique_lock lock(w.m_mutex, std::try_to_lock);
        if (lock.owns_lock() && w.m_idle && pushTo(w, lock, future, kind)) {
            return future;
        }
    }
    if (designated) {
        Worker& w = *m_workers[static_cast<std::size_t>(worker)];
        // Worth blocking for, since a worker holds its mutex only around queue work and not while
        // it runs a task.
        std::unique_lock lock(w.m_mutex);
        if (pushTo(w, lock, future, kind)) {
            return future;
        }
    }
    // Pass 2: any worker whose lock is free.
    for (std::size_t i = 0; i < n; ++i) {
        Worker& w = *m_workers[m_dispatcher->next_index(n)];
        std::unique_lock lock(w.m_mutex, std::try_to_lock);
        if (pushTo(w, lock, future, kind)) {
            return future;
        }
    }
    // Pass 3: wait for a lock.
    for (std::size_t i = 0; i < n; ++i) {
        Worker& w = *m_workers[m_dispatcher->next_index(n)];
        std::unique_lock lock(w.m_mutex);
        if (pushTo(w, lock, future, kind)) {
            return future;
        }
    }
    // Reached when every worker is stopping: the task is in no queue, and waiting for the future
    // runs it.
    return future;
}

TaskFuture WorkerPool::submit_child(std::function<void()> task) {
    const int index = worker_index_of_current_thread();
    // The calling worker is not idle, so an idle one takes the child if its lock is free;
    // otherwise it goes to the front of the caller's own queue. It may be done before it is added
    // to the parent, which is harmless: waiting for it then returns at once.
    TaskFuture child = submit(std::move(task), 2, index);
    if (index >= 0) {
        Worker& w = *m_workers[static_cast<std::size_t>(index)];
        TaskFuture parent;
        {
            std::lock_guard lock(w.m_mutex);
            parent = w.m_current;
        }
        if (parent) {
            parent.state()->add_child(child);
        }
    }
    return child;
}

int WorkerPool::worker_index_of_current_thread() const {
    if (currentWorker == nullptr) {
        return -1;
    }
    for (std::size_t i = 0; i < m_workers.size(); ++i) {
        // A worker of a different pool matches nothing here and gives -1.
        if (m_workers[i].get() == currentWorker) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool WorkerPool::is_running() {
    std::lock_guard lock(m_mutex);
    return m_running;
}

void WorkerPool::start(std::size_t n) {
    std::lock_guard lock(m_mutex);
    if (m_running) {
        return;
    }
    if (n == 0) {
        n = 1;
    }
    for (std::size_t i = 0; i < n; ++i) {
        m_workers.push_back(std::make_unique<Worker>());
        if (i > 0) {
            m_workers[i - 1]->next = m_workers[i].get();
            m_workers[i]->prev = m_workers[i - 1].get();
        }
    }
    // Closes the ring before any thread starts, because steal follows the next pointers without a
    // lock. With three workers the order is 0, 1, 2, 0; a single worker points to itself.
    m_workers.front()->prev = m_workers.back().get();
    m_workers.back()->next = m_workers.front().get();
    for (auto& w : m_workers) {
        // One worker shares its processor with the caller, which runs its own pieces: it never spins.
        w->m_spinLimit = n > 1 ? kIdleSpin : std::chrono::microseconds{0};
        w->start_thread();
    }
    // Set last, so a submit that sees the pool running finds the ring complete.
    m_running = true;
}

void WorkerPool::stop() {
    std::lock_guard lock(m_mutex);
    m_running = false;
    for (auto& w : m_workers) {
        // Every thread is joined before any worker is destroyed: one still running could be
        // stealing from a neighbour through its next pointer.
        w->stop();
    }
    m_workers.clear();
}

}  // namespace npc
