/*
 * Runs tasks on one background thread and brings their completion back to the main thread's idle
 * passes. A submission registers a watcher first and then queues the bare task pointer. The worker
 * loop pops it, turns whatever run throws into a stored failure and sets the done flag under the
 * task's lock; the watcher polls that flag and emits the callbacks. The global pool pointer has no
 * lock, so submitting and ending the pool belong to one thread.
 */
#include "Base/Thread/AsyncTask.h"

#include <cstdio>
#include <exception>
#include <mutex>

#include "Base/Thread/AsyncThreadPool.h"
#include "Base/Thread/Thread.h"
#include "Base/Utility/AsyncTaskProgress.h"
#include "Base/Utility/IdleTasks.h"

namespace omThread {

namespace {

AsyncThreadPool* globalPool = nullptr;

// Watches one task from the main thread's idle passes and reports its completion there.
class PollingWait final : public omUtil::IdleTask {
public:
    explicit PollingWait(AsyncTask* task) : m_task(task) {}

    void run() override {
        // Finished before emitting: a completion callback that runs idle tasks itself must not
        // report this task a second time.
        if (isFinished() || !m_task->isDone()) {
            return;
        }
        setFinished();
        m_task->completionCallbacks.emitArgs<AsyncTask*>(m_task.get());
    }

private:
    om::RefPtr<AsyncTask> m_task;
};

void logFailure(const omUtil::Error& failure) {
    std::fprintf(stderr, "asynchronous task failed: %s\n", failure.message());
}

}  // namespace

void AsyncTask::start() {
    // When the pool has no worker, this call comes back into reportFailure and markDone of the
    // same task while m_mutex is held. That works only because Mutex is re-entrant.
    std::lock_guard<Mutex> lock(m_mutex);
    AsyncThreadPool::submitGlobal(this);
}

bool AsyncTask::isDone() {
    std::lock_guard<Mutex> lock(m_mutex);
    return m_done;
}

void AsyncTask::markDone() {
    std::lock_guard<Mutex> lock(m_mutex);
    m_done = true;
}

void AsyncTask::setProgress(omUtil::AsyncTaskProgress* progress) {
    std::lock_guard<Mutex> lock(m_mutex);
    m_progress = progress;
}

void AsyncTask::reportFailure(const omUtil::Error& failure) {
    std::lock_guard<Mutex> lock(m_mutex);
    m_failure = failure;
    if (m_progress != nullptr) {
        m_progress->setState(omUtil::AsyncTaskProgress::kFailed);
    }
}

omUtil::Error AsyncTask::failure() {
    std::lock_guard<Mutex> lock(m_mutex);
    return m_failure;
}

AsyncThreadPool::AsyncThreadPool() {
    m_worker = new Thread;
    // Connected before start, because start hands the callback list to the new thread and
    // callbacks() returns null from then on.
    omRTB::connect(*m_worker->callbacks(), this, &AsyncThreadPool::workerLoop, trackingCallbacks);
    const omUtil::Error started = m_worker->start();
    if (started.code() != 0) {
        std::fprintf(stderr, "asynchronous worker not started: %s\n", started.message());
        delete m_worker;
        m_worker = nullptr;
    }
}

AsyncThreadPool::~AsyncThreadPool() {
    if (m_worker != nullptr) {
        // The null entry is the stop mark. The queue is first-in first-out, so with three tasks
        // waiting the worker runs all three before it takes the null and returns.
        m_queue.push(nullptr);
        // Joined before the delete: the Thread destructor would only detach, leaving the loop
        // running on a queue that is being destroyed.
        m_worker->wait();
        delete m_worker;
    }
    trackingCallbacks.clear();
}

void AsyncThreadPool::submitGlobal(AsyncTask* task) {
    if (task == nullptr) {
        return;
    }
    if (globalPool == nullptr) {
        globalPool = new AsyncThreadPool;
    }
    submit(globalPool, task);
}

AsyncThreadPool* AsyncThreadPool::global() {
    return globalPool;
}

void AsyncThreadPool::endGlobal() {
    AsyncThreadPool* pool = globalPool;
    // Cleared before the delete, which blocks until the queued tasks have run; global() answers
    // null during that time.
    globalPool = nullptr;
    delete pool;
}

void AsyncThreadPool::submit(AsyncThreadPool* pool, AsyncTask* task) {
    // The idle-task manager keeps the watcher, and through it the task, alive until it reports.
    omUtil::IdleTasks::instance()->add(om::RefPtr<omUtil::IdleTask>(new PollingWait(task)));
    if (pool->m_worker != nullptr) {
        pool->m_queue.push(task);
        return;
    }
    // Nobody will ever run it: complete it now, so that the waiting main thread still hears of it.
    const omUtil::Error failure(1, "no asynchronous worker is running");
    logFailure(failure);
    task->reportFailure(failure);
    task->markDone();
}

void AsyncThreadPool::workerLoop() {
    setCurrentThreadName("omAsyncWorker");
    for (;;) {
        AsyncTask* task = m_queue.pop();
        if (task == nullptr) {
            return;
        }
        try {
            task->run();
        } catch (const omUtil::Error& thrown) {
            // An empty error would read as success.
            const omUtil::Error failure = thrown.code() != 0 ? thrown : omUtil::Error(1, "unknown failure");
            logFailure(failure);
            task->reportFailure(failure);
        } catch (const std::exception& exception) {
            // The "%s" keeps percent signs in the exception's text from being read as format
            // directives.
            const omUtil::Error failure(1, "%s", exception.what());
            logFailure(failure);
            task->reportFailure(failure);
        } catch (...) {
            const omUtil::Error failure(1, "unknown exception");
            logFailure(failure);
            task->reportFailure(failure);
        }
        // Comes after reportFailure, so whoever sees isDone() true also finds the failure in
        // place. The loop must not use the task afterwards: the main thread may now report it and
        // drop the last reference.
        task->markDone();
    }
}

}  // namespace omThread
