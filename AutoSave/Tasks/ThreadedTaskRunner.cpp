/*
 * Waits on the main thread for a body that runs on the worker, and carries counted tasks from any
 * thread to the main thread. The wait alternates one idle task with a 100 ms sleep until the
 * completion callback sets the done flag, or hands over to the progress dialog, which asks this
 * runner for title, progress and cancelling. The posted tasks sit in a registry keyed by their
 * address and guarded by one mutex: posting enters a task and sends its address, and the receiving
 * side takes it out before running it.
 */
#include "AutoSave/Tasks/ThreadedTaskRunner.h"

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include <QCoreApplication>

#include "AutoSave/Tasks/ProgressDialog.h"
#include "Base/Thread/AsyncThreadPool.h"
#include "Base/Utility/IdleTasks.h"
#include "Canvas/View/PindleViewController.h"
#include "Session/Application/Application.h"
#include "Session/Application/ApplicationSeams.h"
#include "native/Windows.h"

using omString::IString;

namespace {

constexpr native::UINT kTaskMessage = 0x8011;

int runWithRunner(TpThreadedTaskWithProgress& body) {
    TpThreadedTaskRunner runner(body);
    return runner.run();
}

std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<native::WPARAM, TpMainThreadTask*>& registry() {
    static std::map<native::WPARAM, TpMainThreadTask*> tasks;
    return tasks;
}

native::HWND mainFrameForTasks() {
    if (!TpApplication::exists())
        return nullptr;
    TpMainWindowController* controller = TpApplication::instance()->mainWindowController();
    return controller != nullptr ? static_cast<native::HWND>(controller->mainWindowHandle()) : nullptr;
}

}  // namespace

TpThreadedTaskRunner::~TpThreadedTaskRunner() {
    m_connections.clear();
}

int TpThreadedTaskRunner::run() {
    PindleViewSuspendGuard suspended;
    m_current = new TpThreadedTask(m_body);
    // Connected before the start, since a quick body could otherwise finish with nobody listening.
    omRTB::connect(m_current->completionCallbacks, this, &TpThreadedTaskRunner::onTaskDone, m_connections);
    m_current->start();
    omUtil::IdleTasks* idle = omUtil::IdleTasks::instance();
    omUtil::AsyncTaskProgress& progress = m_current->progress();
    for (;;) {
        // Tested on each pass, because the body publishes its detail at a moment of its own; a
        // small job keeps failing the size test and is waited for without a dialog.
        if (progress.hasDetail() && m_body.wantsProgressDialog(progress.detailSnapshot())) {
            if (showProgressDialog != nullptr)
                showProgressDialog(*this);
            else
                TpProgressController::runModal(*this);
            // A dialog that closed early (no window to show it over) leaves the wait to the loop.
            if (m_done)
                break;
        }
        idle->runOne();
        // Checked between the idle task and the sleep, so a completion that runOne delivered ends
        // the wait without another 100 ms.
        if (m_done)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Read while m_current still holds the task: progress refers into it, and clearing m_current
    // may free it.
    const int result = progress.state();
    m_connections.clear();
    m_current = nullptr;
    return result;
}

// Ignores the completion of a task other than this run's. The done flag is never cleared again, so
// a runner serves one run; runWithRunner makes a new one each time.
void TpThreadedTaskRunner::onTaskDone(omThread::AsyncTask* task) {
    if (m_current != nullptr && task == m_current.get())
        m_done = true;
}

IString TpThreadedTaskRunner::title() {
    return m_current != nullptr ? m_body.title() : IString();
}

IString TpThreadedTaskRunner::detailTitle() {
    return m_current != nullptr ? m_body.detailTitle() : IString();
}

IString TpThreadedTaskRunner::detailText() {
    return m_current != nullptr ? m_body.detailText() : IString();
}

bool TpThreadedTaskRunner::wantsDetailedDialog() {
    return m_current != nullptr && m_body.wantsDetailedDialog();
}

float TpThreadedTaskRunner::progress() {
    return m_current != nullptr ? m_current->progress().fraction() : 0.0f;
}

bool TpThreadedTaskRunner::isCancellable() {
    return m_current != nullptr && m_current->progress().canCancel();
}

void TpThreadedTaskRunner::cancel() {
    if (m_current != nullptr)
        m_current->progress().cancel();
}

void installThreadedTaskRunner() {
    TpThreadedTask::installRunner(&runWithRunner);
    // The worker ends with the application object, so that nothing of the program outlives it at exit.
    static const bool endsWithTheApplication = [] {
        // The static's initialiser runs once, so installing the runner again does not register the
        // routine twice.
        qAddPostRoutine(&omThread::AsyncThreadPool::endGlobal);
        return true;
    }();
    (void)endsWithTheApplication;
}

// ---- main-thread tasks -------------------------------------------------------------------------------------

void postToMainThread(TpMainThreadTask* task) {
    if (task == nullptr)
        return;
    const native::WPARAM address = reinterpret_cast<native::WPARAM>(task);
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        // An address already waiting is refused, so the registry holds one reference to a task
        // however often it is posted.
        if (registry().emplace(address, task).second)
            task->retain();
    }
    const native::HWND window = mainThreadTaskWindow != nullptr ? mainThreadTaskWindow() : mainFrameForTasks();
    if (window != nullptr)
        native::PostMessage(window, kTaskMessage, address, 0);
    // Gives up the caller's reference. A new task goes from 1 to 2 on entering the registry and
    // back to 1 here, and that last one is the registry's.
    task->release();
}

void runPostedMainThreadTask(native::WPARAM address) {
    TpMainThreadTask* task = nullptr;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        // Two posts of one task can send two messages for a single entry; the second message finds
        // nothing and ends here.
        auto found = registry().find(address);
        if (found == registry().end())
            return;
        // The map's reference becomes ours.
        task = found->second;
        // Taken out before the run, so a task that posts itself again from run gets a new entry
        // and runs again.
        registry().erase(found);
    }
    task->run();
    task->release();
}
