#pragma once
// The painting worker pool: one worker thread per hardware thread, linked in a ring, each with two task
// queues and stealing from its neighbours when its own are empty. Callers submit a batch of independent
// tasks and wait for each future in turn; a waiter that finds its task unstarted runs it itself, so a
// batch completes even when every worker is busy or the pool is stopped.
//
// Built on the standard threads and locks directly. The process-wide pool is created on first use and
// never destroyed: its threads end with the process.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace npc {

class AssociatedState;
class WorkerPool;

// The submitter's handle on a task: shares the task state with the queues and the worker running it.
class TaskFuture {
public:
    TaskFuture() = default;
    explicit TaskFuture(std::shared_ptr<AssociatedState> state) : m_state(std::move(state)) {}

    // Returns when the task and every child task submitted from inside it are done; rethrows the
    // first failure among them here, on the waiting thread. Runs the task itself when no worker has
    // started it. Nothing for an empty future.
    void wait() const;

    AssociatedState* state() const { return m_state.get(); }
    explicit operator bool() const { return m_state != nullptr; }

private:
    std::shared_ptr<AssociatedState> m_state;
};

// One submitted task: pending (0), running (1) or done (2). A task runs exactly once: the first thread
// that reaches it runs it, every later one waits for it to be done.
class AssociatedState {
public:
    static constexpr int kPending = 0;
    static constexpr int kRunning = 1;
    static constexpr int kDone = 2;

    AssociatedState() = default;
    explicit AssociatedState(std::function<void()> task) : m_task(std::move(task)) {}
    AssociatedState(const AssociatedState&) = delete;
    AssociatedState& operator=(const AssociatedState&) = delete;

    // Runs a pending task on this thread, waits for a running one, returns at once for a done one or
    // one without a task function. A task that throws is done: its failure is kept for wait_all.
    void run_or_wait();
    // run_or_wait on this state, then wait_all on each child in order; rethrows the first kept failure.
    void wait_all();
    bool is_done();
    int status();
    void add_child(TaskFuture child);

private:
    void lockState(std::unique_lock<std::mutex>& lock);

    int m_status = kPending;
    std::function<void()> m_task;
    std::mutex m_mutex;
    std::condition_variable m_doneCondition;
    std::vector<TaskFuture> m_children;
    std::exception_ptr m_failure;
};

// One worker thread with its queues. Its mutex guards the flags, `current` and both queues.
class Worker {
public:
    Worker() = default;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    ~Worker();

    // Starts the thread once; nothing when it exists.
    void start_thread();
    // Sets the stop flag, wakes the thread and joins it. Queued tasks are not run.
    void stop();
    // With the mutex held: kind 1 appends to back_queue, 2 prepends to front_queue, anything else
    // appends to front_queue; then wakes the thread.
    void push(TaskFuture task, int kind);
    // Takes a task from the first neighbour in `next` order whose lock is free and whose queues hold
    // one: the back of its front queue, else the front of its back queue. Never waits for a lock.
    TaskFuture steal(Worker* origin);

    // "NPC Worker Thread %d" once the thread has begun running (the text the logs show; the system
    // keeps its first 15 bytes).
    std::string name();
    bool is_idle();

    // The ring; set by WorkerPool::start.
    Worker* prev = nullptr;
    Worker* next = nullptr;

private:
    friend class WorkerPool;

    void run();
    static void runTask(const TaskFuture& task);

    std::unique_ptr<std::thread> m_thread;
    bool m_stop = false;
    bool m_idle = true;
    TaskFuture m_current;
    std::deque<TaskFuture> m_frontQueue;
    std::deque<TaskFuture> m_backQueue;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_name;

    // Idle spin: an idle worker watches for work this long before it sleeps, so that a batch submitted
    // soon after the last one is taken without a system wake-up on either side. 0 (one worker) never
    // spins. m_signals counts pushes and stops, for the spinner to watch without the mutex.
    std::chrono::microseconds m_spinLimit{0};
    std::atomic<std::uint32_t> m_signals{0};
    bool spinForSignal(std::uint32_t seen) const;
};

// Chooses workers in rotation: each step takes the counter's value (then adds 1) modulo the worker count.
class TaskDispatcher {
public:
    explicit TaskDispatcher(WorkerPool& pool) : m_pool(pool) {}
    std::size_t next_index(std::size_t workerCount) { return m_rotation.fetch_add(1) % workerCount; }
    void designate(std::size_t index) { m_rotation.exchange(index); }

private:
    WorkerPool& m_pool;
    std::atomic<std::uint64_t> m_rotation{0};
};

class WorkerPool {
public:
    WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    // Stops a pool made by its owner; the process-wide pool is never destroyed.
    ~WorkerPool();

    // The process-wide pool, started on the first call with one worker per hardware thread (1 when the
    // system reports none).
    static WorkerPool& instance();

    // Queues the task and returns its future at once. kind: 0 back of the front queue, 1 back of the
    // back queue, 2 front of the front queue (others act as 0). worker: a preferred worker index, -1
    // (or an index not below the worker count) for none. A stopped pool queues nothing: waiting for
    // the future runs the task.
    TaskFuture submit(std::function<void()> task, int kind = 0, int worker = -1);
    // From inside a pool task: submits with kind 2 to the calling worker and makes the new task a
    // child of the running one, so that waiting for the parent also waits for it. From any other
    // thread: kind 2, no designated worker, no parent.
    TaskFuture submit_child(std::function<void()> task);

    std::size_t worker_count() const { return m_workers.size(); }
    int worker_index_of_current_thread() const;
    bool is_running();

    // Creates and starts n workers (0 means 1) when not running.
    void start(std::size_t n);
    // Stops and destroys every worker; tasks still queued are never run by the pool.
    void stop();

    // For tests: the worker at an index.
    Worker& worker(std::size_t index) { return *m_workers[index]; }

    // How long an idle worker of a pool of more than one spins before it sleeps.
    static constexpr std::chrono::microseconds kIdleSpin{40};

private:
    bool pushTo(Worker& worker, std::unique_lock<std::mutex>& lock, const TaskFuture& task, int kind);

    bool m_running = false;
    std::unique_ptr<TaskDispatcher> m_dispatcher;
    std::vector<std::unique_ptr<Worker>> m_workers;
    std::mutex m_mutex;
};

// Spins (pausing between looks) until done() answers true or the limit has passed; answers whether
// done() did. For waits expected to end within microseconds, where a sleeping waiter would wake late.
template <class Done>
bool spinUntil(std::chrono::microseconds limit, Done done) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (done()) {
                return true;
            }
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
    }
}

// Waits for every task, whatever failed: the first failure (the one given, else the first a task threw)
// is rethrown once all have ended, so nothing they use is released under them.
void waitForAll(const std::vector<TaskFuture>& tasks, std::exception_ptr failure);

}  // namespace npc
