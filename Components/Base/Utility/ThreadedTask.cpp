/*
 * Runs a task body either through an installed runner or, without one, directly on the calling
 * thread, and answers the state left in the progress record. The runner and the count of waiting
 * calls are atomics shared by the whole process.
 */
#include "Base/Utility/ThreadedTask.h"

#include <atomic>
#include <cstdio>
#include <exception>

namespace {

std::atomic<TpThreadedTask::Runner> installed{nullptr};
std::atomic<int> waiting{0};

}  // namespace

bool TpThreadedTaskWithProgress::wantsProgressDialog(const Info&) {
    return false;
}

bool TpThreadedTaskWithProgress::isCancellable() {
    return true;
}

bool TpThreadedTaskWithProgress::wantsDetailedDialog() {
    return false;
}

omString::IString TpThreadedTaskWithProgress::detailTitle() {
    return {};
}

omString::IString TpThreadedTaskWithProgress::detailText() {
    return {};
}

bool TpThreadedTaskWithProgress::isLarge(const Info& info, double side) {
    // In double, large sizes cannot overflow an integer product: 4000 x 2000 x 2 with side 4000
    // gives 1 x 0.5 x 2 = 1, which is just large.
    return double(info.width) / side * (double(info.height) / side) * double(info.count) >= 1.0;
}

// The body is held by reference and must outlive the task.
TpThreadedTask::TpThreadedTask(TpThreadedTaskWithProgress& body) : m_body(body) {
    m_progress.setCanCancel(body.isCancellable());
    setProgress(&m_progress);
}

void TpThreadedTask::run() {
    // An escaping exception would end the process with the user's work.
    try {
        m_body.run(m_progress);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "threaded task failed: %s\n", failure.what());
        m_progress.setState(omUtil::AsyncTaskProgress::kFailed);
    } catch (...) {
        std::fprintf(stderr, "threaded task failed with an unknown exception\n");
        m_progress.setState(omUtil::AsyncTaskProgress::kFailed);
    }
}

int TpThreadedTask::runAndWait(TpThreadedTaskWithProgress& body) {
    // Loaded once, so a change of runner between the test and the call has no effect here.
    if (Runner runner = installed.load()) {
        waiting.fetch_add(1);
        // The destructor lowers the count even if the runner throws; a count instead of a flag
        // keeps isWaiting true until the outermost of nested waits ends.
        struct Done {
            ~Done() { waiting.fetch_sub(1); }
        } done;
        return runner(body);
    }
    om::RefPtr<TpThreadedTask> task(new TpThreadedTask(body));
    task->run();
    return task->progress().state();
}

bool TpThreadedTask::isWaiting() {
    return waiting.load() > 0;
}

void TpThreadedTask::installRunner(Runner runner) {
    installed.store(runner);
}

TpThreadedTask::Runner TpThreadedTask::installedRunner() {
    return installed.load();
}
