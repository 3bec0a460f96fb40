#pragma once
// The runner of TpThreadedTask::runAndWait: the body goes to the asynchronous worker while the main
// thread waits with the canvas view suspended, running one idle task per 100 ms step (which is how the
// completion is noticed) and dispatching no window messages. Once the body publishes a job its size
// test calls large, the modal progress dialog takes over the wait and closes when the body is done.
//
// Also the main-thread task registry: any thread hands a counted task to the main thread through
// message 0x8011 to the main frame, which calls runPostedMainThreadTask.

#include <atomic>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Base/Utility/ThreadedTask.h"
#include "native/Types.h"

class TpThreadedTaskRunner {
public:
    explicit TpThreadedTaskRunner(TpThreadedTaskWithProgress& body) : m_body(body) {}
    ~TpThreadedTaskRunner();
    TpThreadedTaskRunner(const TpThreadedTaskRunner&) = delete;
    TpThreadedTaskRunner& operator=(const TpThreadedTaskRunner&) = delete;

    int run();
    void onTaskDone(omThread::AsyncTask* task);

    // What the progress dialog asks; the fallbacks without a current task.
    omString::IString title();
    omString::IString detailTitle();
    omString::IString detailText();
    bool wantsDetailedDialog();
    float progress();
    bool isCancellable();
    bool isDone() const { return m_done; }
    void cancel();

    // Shows the progress dialog for the runner; returns when it closed. Replaceable for tests; unset
    // runs TpProgressController::runModal.
    static inline bool (*showProgressDialog)(TpThreadedTaskRunner& runner) = nullptr;

private:
    CallbackList m_connections;
    TpThreadedTaskWithProgress& m_body;
    bool m_done = false;
    om::RefPtr<TpThreadedTask> m_current;
};

// Installs the runner into TpThreadedTask::runAndWait.
void installThreadedTaskRunner();

// A task handed to the main thread: an interlocked count and a run.
class TpMainThreadTask {
public:
    virtual ~TpMainThreadTask() = default;
    virtual void run() = 0;

    void retain() { m_references.fetch_add(1, std::memory_order_relaxed); }
    void release() {
        if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

private:
    std::atomic<int> m_references{1};
};

// Any thread. Takes over the caller's reference; a task posted twice before it runs runs once.
void postToMainThread(TpMainThreadTask* task);
// Main thread; the message's address. An address that is not registered is ignored. The task runs
// outside the registry's lock.
void runPostedMainThreadTask(native::WPARAM address);
// Where postToMainThread posts; unset: the application's main frame.
inline native::HWND (*mainThreadTaskWindow)() = nullptr;
