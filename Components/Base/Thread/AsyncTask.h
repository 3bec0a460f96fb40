#pragma once
// omThread::AsyncTask: a long job that runs on the asynchronous worker, one task at a time in
// submission order, and reports its completion on the main thread.
//
// The main thread connects a completion callback, starts the task and keeps a reference until the
// completion has been reported. Completion arrives without any window message: each submission
// registers an idle task that, on the first idle pass after the worker has marked the task done,
// emits completionCallbacks there, exactly once, with the task (omThread::AsyncTask*) as the
// argument. The worker touches neither the reference count nor the completion list.
//
// A task whose run throws is reported, not fatal: the worker logs the failure, keeps it as the
// task's failure and in its progress record (state kFailed), and marks the task done. A task that no
// worker can run completes the same way.

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Base/Thread/Mutex.h"
#include "Base/Utility/Error.h"

namespace omUtil {
class AsyncTaskProgress;
}

namespace omThread {

class AsyncTask : public om::ReferenceCount {
public:
    AsyncTask() = default;

    // Runs on the worker thread.
    virtual void run() = 0;

    // Submits the task to the process-wide worker (created by the first submission) while holding
    // the task's own lock, so that the worker's markDone waits until the submission is complete.
    // Main thread only.
    void start();
    bool isDone();
    void markDone();

    // The progress record (not owned) that a failure is reported in; tasks that carry one set it
    // before start.
    void setProgress(omUtil::AsyncTaskProgress* progress);
    // Keeps the failure and sets the progress record, when there is one, to kFailed.
    void reportFailure(const omUtil::Error& failure);
    // Empty unless run threw or no worker could run the task.
    omUtil::Error failure();

    CallbackList completionCallbacks;

private:
    Mutex m_mutex;
    bool m_done = false;
    omUtil::AsyncTaskProgress* m_progress = nullptr;
    omUtil::Error m_failure;
};

}  // namespace omThread
