#pragma once
// Long document operations as task bodies that run on the asynchronous worker while the main thread
// waits inside TpThreadedTask::runAndWait. The body and the main thread meet only on the task's
// omUtil::AsyncTaskProgress: the body publishes the job's size (setDetail) as early as it can, reports
// its fraction, polls isCancelled between units of work, turns setCanCancel off before a phase that
// must not stop, and sets state 0 on success or 1 on failure; Cancel writes 2; 3 is "no result".
//
// The runner that waits (polling the idle tasks, the modal progress dialog for a large job, the
// suspended canvas view) is installed at start-up by the background-task library above. Without one
// the body runs on the calling thread with a progress record of its own, so the lower libraries and
// their tests work alone.

#include <cstdint>

#include "Base/String.h"
#include "Base/Thread/AsyncTask.h"
#include "Base/Utility/AsyncTaskProgress.h"

class TpThreadedTaskWithProgress {
public:
    using Info = omUtil::AsyncTaskProgress::Detail;

    virtual ~TpThreadedTaskWithProgress() = default;

    // The work, on the worker.
    virtual void run(omUtil::AsyncTaskProgress& progress) = 0;
    // The rest on the main thread. The caption, already localised.
    virtual omString::IString title() = 0;
    // Whether the published job is large enough for the progress dialog.
    virtual bool wantsProgressDialog(const Info& info);
    // Whether the Cancel button starts enabled.
    virtual bool isCancellable();
    // The dialog with a logo and two lines of text instead of the Cancel button.
    virtual bool wantsDetailedDialog();
    virtual omString::IString detailTitle();
    virtual omString::IString detailText();

    // width / side x height / side x count >= 1, in double precision.
    static bool isLarge(const Info& info, double side);
};

class TpThreadedTask : public omThread::AsyncTask {
public:
    // Progress: state 3, fraction 0, no detail, cancellable as the body says. Reference count 0.
    explicit TpThreadedTask(TpThreadedTaskWithProgress& body);

    // The body's run. A throwing body is logged and fails (state 1); the process goes on.
    void run() override;

    TpThreadedTaskWithProgress& body() { return m_body; }
    omUtil::AsyncTaskProgress& progress() { return m_progress; }

    // Runs the body and answers the state it ended with: 0 success, 1 failure, 2 cancelled, 3 no result.
    // Main thread only; returns when the body has returned.
    static int runAndWait(TpThreadedTaskWithProgress& body);
    // Whether runAndWait is waiting for a body on the worker: the main thread's timers still fire
    // meanwhile, and must leave the documents the body works on alone.
    static bool isWaiting();

    using Runner = int (*)(TpThreadedTaskWithProgress& body);
    // The runner of the background-task library; null runs bodies on the calling thread.
    static void installRunner(Runner runner);
    static Runner installedRunner();

private:
    TpThreadedTaskWithProgress& m_body;
    omUtil::AsyncTaskProgress m_progress;
};
