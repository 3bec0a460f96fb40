#pragma once
// omThread::AsyncThreadPool: the asynchronous worker, one background thread that runs submitted
// tasks one at a time in submission order. The process-wide pool is created by the first submission
// and lives until the process ends. Only the main thread submits.

#include "Base/CallbackList.h"
#include "Base/Thread/Queue.h"

namespace omThread {

class AsyncTask;
class Thread;

class AsyncThreadPool {
public:
    // Starts the worker. When no thread can be made the failure is logged and every task submitted
    // later completes at once with a failure.
    AsyncThreadPool();
    // Stops the worker after the tasks queued before, and waits for it.
    virtual ~AsyncThreadPool();
    AsyncThreadPool(const AsyncThreadPool&) = delete;
    AsyncThreadPool& operator=(const AsyncThreadPool&) = delete;

    // Nothing for a null task; otherwise creates the process-wide pool when needed and submits.
    static void submitGlobal(AsyncTask* task);
    // Registers the idle task that reports the completion, then queues the task for the worker.
    static void submit(AsyncThreadPool* pool, AsyncTask* task);
    // The process-wide pool, or null before the first submission.
    static AsyncThreadPool* global();
    // Ends the process-wide pool: its worker runs the tasks queued before, then stops and is waited for.
    // A later submission makes a new pool. The program calls it as its application object goes.
    static void endGlobal();

    // The worker thread's body: runs queued tasks until it takes a null entry.
    void workerLoop();
    bool hasWorker() const { return m_worker != nullptr; }

    // Tracks the connection of workerLoop to the worker thread's body list.
    CallbackList trackingCallbacks;

private:
    Queue<AsyncTask*> m_queue;
    Thread* m_worker = nullptr;  // owned; null when it could not be started
};

}  // namespace omThread
