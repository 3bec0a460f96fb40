// The process-wide asynchronous worker and idle-task manager: a program of their own, in this order.

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Base/Thread/AsyncTask.h"
#include "Base/Thread/AsyncThreadPool.h"
#include "Base/Utility/AsyncTaskProgress.h"
#include "Base/Utility/IdleTasks.h"

using omThread::AsyncTask;
using Clock = std::chrono::steady_clock;

namespace {

// What the tasks did, from whichever thread.
struct Journal {
    void note(const std::string& event) {
        std::lock_guard lock(mutex);
        events.push_back(event);
    }
    // Returns a copy made under the lock, so a test can compare it while the worker goes on noting
    // events.
    std::vector<std::string> read() {
        std::lock_guard lock(mutex);
        return events;
    }
    std::mutex mutex;
    std::vector<std::string> events;
};

// Notes its start and end in the journal and records the thread it ran on. A test shapes a run
// through gate, which holds it after the start note, and action, which runs before the end note;
// both must be set before the task starts, because the worker reads them without a lock.
class JournalTask : public AsyncTask {
public:
    JournalTask(Journal& journal, std::string name, bool* deleted = nullptr)
        : m_journal(journal), m_name(std::move(name)), m_deleted(deleted) {
        setProgress(&progress);
    }
    ~JournalTask() override {
        if (m_deleted != nullptr) {
            *m_deleted = true;
        }
    }

    void run() override {
        m_journal.note("start " + m_name);
        ranOn = std::this_thread::get_id();
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        threadName = name;
        // A default-constructed shared_future is not valid, so a task without a gate runs straight
        // through.
        if (gate.valid()) {
            gate.wait();
        }
        // If the action throws, the end note below is skipped and the journal shows just the
        // start.
        if (action) {
            action();
        }
        m_journal.note("end " + m_name);
    }

    omUtil::AsyncTaskProgress progress;
    std::shared_future<void> gate;
    std::function<void()> action;
    // Written by the worker without a lock, so tests read these two after the task has completed.
    std::thread::id ranOn;
    std::string threadName;

private:
    Journal& m_journal;
    std::string m_name;
    bool* m_deleted;
};

// The main thread's side: completions it received, and on which thread.
struct Completions {
    // Takes no lock, as completions are expected on the main thread. One call from another thread
    // turns onMainThread false for good, so a single check at the end of a test covers them all.
    void completed(AsyncTask* task) {
        ++count[task];
        order.push_back(task);
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
    }
    std::map<AsyncTask*, int> count;
    std::vector<AsyncTask*> order;
    // Taken at construction, so the object has to be created on the main thread.
    std::thread::id mainThread = std::this_thread::get_id();
    bool onMainThread = true;
    CallbackList trackingCallbacks;
};

// The runner's wait loop, with a short sleep: one idle task per pass until the condition holds.
template <class Predicate>
bool runIdleUntil(Predicate done) {
    // The limit turns a lost completion into a failed assertion instead of a test program that
    // hangs.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        omUtil::IdleTasks::instance()->runOne();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The callback is connected before the start so that it is in place whenever the completion
// arrives. The callers hold a reference to the task, which they inspect afterwards.
void startWatched(JournalTask* task, Completions& completions) {
    omRTB::connect(task->completionCallbacks, &completions, &Completions::completed);
    task->start();
}

}  // namespace

// Has to come first: it expects that no global pool exists yet, and the tests below create one by
// starting tasks.
TEST(AsyncWorker, NullSubmissionCreatesNoPoolAndRegistersNothing) {
    ASSERT_EQ(omThread::AsyncThreadPool::global(), nullptr);
    omThread::AsyncThreadPool::submitGlobal(nullptr);
    EXPECT_EQ(omThread::AsyncThreadPool::global(), nullptr);
    EXPECT_FALSE(omUtil::IdleTasks::instance()->hasTasks());
}

TEST(AsyncWorker, TasksRunInOrderOnTheWorkerAndCompleteOnceOnTheMainThread) {
    Journal journal;
    Completions completions;
    std::promise<void> release;
    // Declared after the journal and the completions, so these references are dropped first, while
    // the objects the tasks point to still exist.
    std::vector<om::RefPtr<JournalTask>> tasks;
    for (const char* name : {"A", "B", "C"}) {
        tasks.emplace_back(new JournalTask(journal, name));
    }
    // Holding A keeps the worker busy, which makes the order observable: a second worker would let
    // B start while A waits.
    tasks[0]->gate = release.get_future().share();
    for (const auto& task : tasks) {
        startWatched(task.get(), completions);
    }
    ASSERT_NE(omThread::AsyncThreadPool::global(), nullptr);
    EXPECT_TRUE(omThread::AsyncThreadPool::global()->hasWorker());

    // While A is held, B must not start, and nothing completes.
    for (int pass = 0; pass < 20; ++pass) {
        omUtil::IdleTasks::instance()->runOne();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(completions.order.empty());
    release.set_value();

    ASSERT_TRUE(runIdleUntil([&] { return completions.order.size() == 3; }));
    // Further passes would expose a completion that is delivered twice.
    for (int pass = 0; pass < 10; ++pass) {
        omUtil::IdleTasks::instance()->runOne();
    }
    EXPECT_EQ(journal.read(),
              (std::vector<std::string>{"start A", "end A", "start B", "end B", "start C", "end C"}));
    // Tasks done before the same idle pass are reported in the rotation's order, each once.
    EXPECT_EQ(completions.order.size(), 3u);
    for (const auto& task : tasks) {
        EXPECT_EQ(completions.count[task.get()], 1);
        EXPECT_NE(task->ranOn, completions.mainThread);
        EXPECT_EQ(task->ranOn, tasks[0]->ranOn) << "one worker";
        EXPECT_EQ(task->threadName, "omAsyncWorker");
        EXPECT_EQ(task->failure().code(), 0);
        // Returning normally does not set a state; these bodies report none, so the initial value
        // remains.
        EXPECT_EQ(task->progress.state(), omUtil::AsyncTaskProgress::kNoResult);
    }
    EXPECT_TRUE(completions.onMainThread);
    EXPECT_FALSE(omUtil::IdleTasks::instance()->hasTasks());
}

// Ending the pool lets its worker finish what was queued and stop; the next submission starts a new one.
TEST(AsyncWorker, EndingTheGlobalPoolRunsTheQueueThenStopsItsWorker) {
    Journal journal;
    Completions completions;
    std::vector<om::RefPtr<JournalTask>> tasks;
    for (const char* name : {"queued 1", "queued 2"}) {
        tasks.emplace_back(new JournalTask(journal, name));
        startWatched(tasks.back().get(), completions);
    }
    ASSERT_NE(omThread::AsyncThreadPool::global(), nullptr);
    // Returns after the worker has run both queued tasks, which is why the journal can be checked
    // at once without an idle pass.
    omThread::AsyncThreadPool::endGlobal();
    EXPECT_EQ(omThread::AsyncThreadPool::global(), nullptr);
    EXPECT_EQ(journal.read(), (std::vector<std::string>{"start queued 1", "end queued 1", "start queued 2", "end queued 2"}));
    EXPECT_TRUE(tasks[0]->isDone() && tasks[1]->isDone());
    omThread::AsyncThreadPool::endGlobal();  // no pool: nothing to end

    tasks.emplace_back(new JournalTask(journal, "later"));
    startWatched(tasks.back().get(), completions);
    ASSERT_NE(omThread::AsyncThreadPool::global(), nullptr);
    // The count of 3 includes the two tasks from the ended pool: no idle pass has run since they
    // started, so their completions are still due and must survive the end of that pool.
    ASSERT_TRUE(runIdleUntil([&] { return completions.order.size() == 3; }));
    EXPECT_EQ(tasks.back()->threadName, "omAsyncWorker");
}

TEST(AsyncWorker, DoneTaskIsReportedInTheNextIdlePassAndThenReleased) {
    ASSERT_FALSE(omUtil::IdleTasks::instance()->hasTasks());
    Journal journal;
    Completions completions;
    bool deleted = false;
    om::RefPtr<JournalTask> task(new JournalTask(journal, "quick", &deleted));
    startWatched(task.get(), completions);
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    // Sleeps without running idle passes, so the task can become done while its completion stays
    // undelivered.
    while (!task->isDone() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(task->isDone());
    EXPECT_TRUE(completions.order.empty()) << "nothing reaches the main thread outside idle passes";

    omUtil::IdleTasks::instance()->runOne();
    EXPECT_EQ(completions.count[task.get()], 1);
    EXPECT_FALSE(omUtil::IdleTasks::instance()->hasTasks());
    // The task has left the idle tasks by now, so another pass must not raise its count.
    omUtil::IdleTasks::instance()->runOne();
    EXPECT_EQ(completions.count[task.get()], 1);

    // Drops the test's own reference. Had the pool or the idle tasks kept one, the destructor
    // would not run here and deleted would stay false.
    task.reset();
    EXPECT_TRUE(deleted) << "the submitter held the last reference";
}

TEST(AsyncWorker, ThrowingTaskIsReportedAsAFailureAndTheWorkerGoesOn) {
    // Pairs each kind of exception with the failure expected from it: omUtil::Error keeps its own
    // code and message, another std::exception gets code 1 with its what() text, and a thrown int
    // gets code 1 with a fixed message.
    struct Case {
        const char* name;
        std::function<void()> thrower;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"std::exception", [] { throw std::runtime_error("brush file unreadable"); }, 1,
         "brush file unreadable"},
        {"omUtil::Error", [] { throw omUtil::Error(7, "disk full"); }, 7, "disk full"},
        {"anything else", [] { throw 42; }, 1, "unknown exception"},
    };
    Journal journal;
    Completions completions;
    std::vector<om::RefPtr<JournalTask>> tasks;
    for (const Case& c : cases) {
        tasks.emplace_back(new JournalTask(journal, c.name));
        // Set before startWatched, since the worker may pick the task up at once.
        tasks.back()->action = c.thrower;
        startWatched(tasks.back().get(), completions);
    }
    // Queued behind the three throwing tasks, so it completes only if the worker outlives them
    // all.
    om::RefPtr<JournalTask> after(new JournalTask(journal, "after"));
    startWatched(after.get(), completions);

    ASSERT_TRUE(runIdleUntil([&] { return completions.order.size() == 4; })) << "the main thread never hangs";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(completions.count[tasks[i].get()], 1);
        const omUtil::Error failure = tasks[i]->failure();
        EXPECT_EQ(failure.code(), cases[i].code);
        EXPECT_STREQ(failure.message(), cases[i].message);
        EXPECT_EQ(tasks[i]->progress.state(), omUtil::AsyncTaskProgress::kFailed);
    }
    EXPECT_EQ(after->failure().code(), 0);
    // The last event, since the one worker takes tasks in the order of submission and this one was
    // submitted last.
    EXPECT_EQ(journal.read().back(), "end after");
    EXPECT_TRUE(completions.onMainThread);
}

// A completion callback that runs idle passes itself (a nested wait) must not see its task twice.
TEST(AsyncWorker, CompletionIsNotRepeatedByANestedIdlePass) {
    Journal journal;
    struct Nested {
        void completed(AsyncTask*) {
            ++count;
            // The passes run while the outer completion call is still on the stack. A task still
            // registered at that point would be reported again and raise the count above 1.
            for (int i = 0; i < 3; ++i) {
                omUtil::IdleTasks::instance()->runOne();
            }
        }
        int count = 0;
        CallbackList trackingCallbacks;
    } nested;
    om::RefPtr<JournalTask> task(new JournalTask(journal, "nested"));
    omRTB::connect(task->completionCallbacks, &nested, &Nested::completed);
    task->start();
    ASSERT_TRUE(runIdleUntil([&] { return nested.count > 0; }));
    // Drains what is left before the final check, so a late repeat is counted too; the result is
    // ignored because the count decides.
    runIdleUntil([] { return !omUtil::IdleTasks::instance()->hasTasks(); });
    EXPECT_EQ(nested.count, 1);
}
