// runAndWait with fake bodies on the real worker, the progress dialog from its real template, and the
// main-thread task registry.
#include <QElapsedTimer>
#include <QFont>
#include <QWidget>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>

#include "AutoSave/Tasks/ProgressDialog.h"
#include "AutoSave/Tasks/ThreadedTaskRunner.h"
#include "Native/dialog/Controls.h"
#include "native/Constants.h"
#include "native/Dialogs.h"
#include "native/Messages.h"
#include "native/Windows.h"

namespace {

using namespace native;
using omString::IString;

// A gate the test opens for the body on the worker; the wait is bounded so that a failing test ends.
class Gate {
public:
    // A promise takes its value once and throws on a second attempt, so a gate can be opened a
    // single time.
    void open() { m_promise.set_value(); }
    // Answers false when the 20 seconds pass. The bodies here ignore the answer and carry on, so a
    // gate left shut shows up as a failed expectation.
    bool wait() { return m_future.wait_for(std::chrono::seconds(20)) == std::future_status::ready; }

private:
    std::promise<void> m_promise;
    // Declared after m_promise because it is made from it, and members are initialised in the
    // order of their declaration.
    std::shared_future<void> m_future = m_promise.get_future().share();
};

struct FakeBody final : TpThreadedTaskWithProgress {
    // What run does with the progress.
    std::function<void(omUtil::AsyncTaskProgress&)> work;
    bool cancellable = true;
    // Atomic, as the body sets it on the worker while the dialog's ticks read it through title()
    // on the main thread.
    std::atomic<bool> verifying{false};

    void run(omUtil::AsyncTaskProgress& progress) override { work(progress); }
    IString title() override { return verifying ? IString(u"Verifying...") : IString(u"Saving..."); }
    // The limit lies between the table's sizes: a detail of 3999, 4000 stays without a dialog and
    // one of 4000, 4000 brings it up.
    bool wantsProgressDialog(const Info& info) override { return isLarge(info, 4000.0); }
    bool isCancellable() override { return cancellable; }
};

// The dialog as the user sees it, watched from the event loop the modal run spins.
struct Watch {
    int dialogs = 0;
    std::function<bool(HWND dialog)> step;  // true when the step is done
};
// showProgressDialog is a plain function pointer without room for a context, so showAndWatch
// reaches the fixture's watch through this.
Watch* g_watch = nullptr;

HWND shownDialog() {
    // These are the titles the bodies in these tests use. A body with another title would not be
    // found, and its step would never run.
    for (const char16_t* caption : {u"Saving...", u"Verifying...", u"Migrating"}) {
        if (HWND dialog = FindWindowW(kDialogClass, caption); dialog != nullptr && IsWindowVisible(dialog))
            return dialog;
    }
    return nullptr;
}

// Takes the place of the default dialog call: it counts the dialog and then runs the real one,
// with a timer that fires inside the modal loop. The timer is local, so the polling ends with the
// dialog.
bool showAndWatch(TpThreadedTaskRunner& runner) {
    ++g_watch->dialogs;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {
        HWND dialog = shownDialog();
        // A step that returns false is tried again at the next 5 ms poll. One that returns true is
        // dropped, so it acts once and an empty step afterwards means the user's part took place.
        if (dialog != nullptr && g_watch->step && g_watch->step(dialog))
            g_watch->step = nullptr;
    });
    poll.start(5);
    return TpProgressController::runModal(runner);
}

class RunAndWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        installThreadedTaskRunner();
        TpThreadedTaskRunner::showProgressDialog = &showAndWatch;
        g_watch = &watch;
    }
    void TearDown() override {
        // The hook and the installed runner are static and would otherwise stay in force for later
        // tests.
        TpThreadedTaskRunner::showProgressDialog = nullptr;
        TpThreadedTask::installRunner(nullptr);
        g_watch = nullptr;
        // Deferred deletions need an event loop, and none runs between tests, so they are carried
        // out here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Watch watch;
};

bool cancelEnabled(HWND dialog) {
    return IsWindowEnabled(GetDlgItem(dialog, TpWin32ProgressDialog::kCancel));
}

void pressCancel(HWND dialog) {
    // Clicks the widget behind the handle, so the press takes a real user's way to the dialog's
    // onCommand.
    controlAs<QPushButton>(GetDlgItem(dialog, TpWin32ProgressDialog::kCancel))->click();
}

std::u16string caption(HWND dialog) {
    // Room for 63 characters and the closing null; a longer caption would be cut.
    char16_t buffer[64] = {};
    GetWindowTextW(dialog, buffer, 64);
    return buffer;
}

TEST_F(RunAndWaitTest, ResultsAndDialogsOfFakeBodies) {
    struct Case {
        const char* name;
        std::function<void(omUtil::AsyncTaskProgress&, Gate&)> work;
        bool cancellable;
        std::function<bool(HWND, Gate&)> user;  // what the user does once the dialog shows
        int dialogs;
        // The state the body set; without one it is 2 after a cancel and 3 otherwise, and 1 when
        // the body threw.
        int result;
    };
    const Case cases[] = {
        {"done before Info: no dialog",
         [](omUtil::AsyncTaskProgress& p, Gate&) { p.setState(0); }, true, nullptr, 0, 0},
        {"small Info: no dialog",
         [](omUtil::AsyncTaskProgress& p, Gate&) {
             p.setDetail(3999, 4000, 1);
             p.setState(1);
         },
         true, nullptr, 0, 1},
        {"large Info then done: the dialog shows and closes by itself",
         [](omUtil::AsyncTaskProgress& p, Gate& g) {
             p.setDetail(4000, 4000, 1);
             // Holds the body until the user's step has seen the dialog. Without this it could
             // finish before the runner's next pass, and no dialog would be counted.
             g.wait();
             p.setFraction(1);
             p.setState(0);
         },
         true,
         [](HWND d, Gate& g) {
             EXPECT_TRUE(cancelEnabled(d));
             g.open();
             return true;
         },
         1, 0},
        {"Cancel: the body stops at its next poll",
         [](omUtil::AsyncTaskProgress& p, Gate&) {
             p.setDetail(4000, 4000, 2);
             // The body gives up after 20 seconds, so a press that never arrives fails the row
             // with result 3 in place of 2 and does not hang it.
             const auto start = std::chrono::steady_clock::now();
             while (!p.isCancelled() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
                 std::this_thread::yield();
         },
         true,
         [](HWND d, Gate&) {
             pressCancel(d);
             return true;
         },
         1, 2},
        {"Cancel, then the body sets 0 after it",
         [](omUtil::AsyncTaskProgress& p, Gate&) {
             p.setDetail(4000, 4000, 2);
             const auto start = std::chrono::steady_clock::now();
             while (!p.isCancelled() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
                 std::this_thread::yield();
             // A state set after the cancel wins: this row expects 0, while the row above, which
             // sets none, expects 2.
             p.setState(0);
         },
         true, [](HWND d, Gate&) { return pressCancel(d), true; }, 1, 0},
        {"no result: 3", [](omUtil::AsyncTaskProgress&, Gate&) {}, true, nullptr, 0, 3},
        {"throwing: 1, the process lives",
         [](omUtil::AsyncTaskProgress&, Gate&) { throw std::runtime_error("disk on fire"); }, true, nullptr, 0,
         1},
        {"not cancellable: Cancel grey from the start",
         [](omUtil::AsyncTaskProgress& p, Gate& g) {
             p.setDetail(4000, 4000, 1);
             g.wait();
             p.setState(0);
         },
         false,
         [](HWND d, Gate& g) {
             EXPECT_FALSE(cancelEnabled(d));
             g.open();
             return true;
         },
         1, 0},
        {"cancellable turned off during the run: Cancel grey within a tick",
         [](omUtil::AsyncTaskProgress& p, Gate& g) {
             p.setDetail(4000, 4000, 1);
             // The dialog may open before or after this line. Either onInitDialog finds the task
             // not cancellable or a later tick does, so the step asks again until the button is
             // grey.
             p.setCanCancel(false);
             g.wait();
             p.setState(0);
         },
         true,
         [](HWND d, Gate& g) {
             if (cancelEnabled(d))
                 return false;  // not yet ticked
             g.open();
             return true;
         },
         1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gate gate;
        FakeBody body;
        body.cancellable = c.cancellable;
        // References to this pass's locals are enough, because runAndWait does not return before
        // the body has finished.
        body.work = [&](omUtil::AsyncTaskProgress& p) { c.work(p, gate); };
        watch.dialogs = 0;
        watch.step = c.user ? std::function<bool(HWND)>([&](HWND d) { return c.user(d, gate); }) : nullptr;
        EXPECT_EQ(TpThreadedTask::runAndWait(body), c.result);
        EXPECT_EQ(watch.dialogs, c.dialogs);
        // The dialog must be gone by the time the result is handed back.
        EXPECT_EQ(shownDialog(), nullptr);
        // A step that ran has been emptied by the poll, so a gate the user already opened is not
        // opened a second time, which would throw.
        if (watch.step)
            gate.open();  // the dialog never showed: let nothing wait
    }
}

TEST_F(RunAndWaitTest, TheCaptionFollowsTheTitleAndTheBarTheProgress) {
    // The body halts at two points, and a gate opens only once, so each point has its own.
    Gate verify, finish;
    FakeBody body;
    body.work = [&](omUtil::AsyncTaskProgress& p) {
        p.setDetail(5000, 5000, 1);
        p.setFraction(0.5f);
        verify.wait();
        // A tick may fall between this statement and the next, so the step waits until caption and
        // bar both show the new values.
        body.verifying = true;
        p.setFraction(1.0f);
        finish.wait();
        p.setState(0);
    };
    // 0 waits for the first title at half the bar, 1 for the second title at the full bar, and 2
    // means both were seen.
    int phase = 0;
    watch.step = [&](HWND d) {
        const HWND bar = GetDlgItem(d, TpWin32ProgressDialog::kBar);
        // The fraction 0.5 on a range of 0 to 1000 gives 500. The body stays at the first gate
        // until this has been seen, so the state cannot slip by between two polls.
        if (phase == 0 && SendMessage(bar, PBM_GETPOS, 0, 0) == 500) {
            EXPECT_EQ(caption(d), u"Saving...");
            phase = 1;
            verify.open();
        } else if (phase == 1 && caption(d) == u"Verifying..." && SendMessage(bar, PBM_GETPOS, 0, 0) == 1000) {
            phase = 2;
            finish.open();
            return true;
        }
        // Keeps the step alive for the next poll; only the second phase ends it.
        return false;
    };
    EXPECT_EQ(TpThreadedTask::runAndWait(body), 0);
    EXPECT_EQ(phase, 2);
    EXPECT_EQ(watch.dialogs, 1);
}

struct DetailedBody final : TpThreadedTaskWithProgress {
    Gate* gate = nullptr;
    void run(omUtil::AsyncTaskProgress& progress) override {
        // The numbers do not matter here, since wantsProgressDialog accepts any detail, but one
        // must be published: the runner does not ask before there is one.
        progress.setDetail(0, 0, 0);
        gate->wait();
    }
    IString title() override { return u"Migrating"; }
    bool wantsProgressDialog(const Info&) override { return true; }
    bool isCancellable() override { return false; }
    bool wantsDetailedDialog() override { return true; }
    IString detailTitle() override { return u"Thanks for upgrading Quillstead!"; }
    IString detailText() override { return u"We are trying to migrate your brushes."; }
};

TEST_F(RunAndWaitTest, TheDetailedDialogHasTwoLinesABoldHeadlineAndNoCancel) {
    Gate gate;
    DetailedBody body;
    body.gate = &gate;
    bool seen = false;
    watch.step = [&](HWND d) {
        seen = true;
        EXPECT_EQ(GetDlgItem(d, TpWin32ProgressDialog::kCancel), nullptr);
        char16_t line[128] = {};
        GetDlgItemTextW(d, TpWin32ProgressExDialog::kHeadline, line, 128);
        EXPECT_EQ(std::u16string(line), u"Thanks for upgrading Quillstead!");
        GetDlgItemTextW(d, TpWin32ProgressExDialog::kText, line, 128);
        EXPECT_EQ(std::u16string(line), u"We are trying to migrate your brushes.");
        // The step runs inside the modal loop, so current() is set, and create() makes this very
        // type, which the static cast relies on. The dynamic cast then checks that the detailed
        // dialog was chosen.
        auto* controller = static_cast<TpWinProgressController*>(TpProgressController::current());
        auto* dialog = dynamic_cast<TpWin32ProgressExDialog*>(controller->dialog());
        EXPECT_NE(dialog, nullptr);
        EXPECT_NE(dialog != nullptr ? dialog->headlineFont() : nullptr, nullptr);
        // The headline's label shows the bold font.
        const QFont shown = controlWidget(GetDlgItem(d, TpWin32ProgressExDialog::kHeadline))->font();
        EXPECT_TRUE(shown.bold());
        EXPECT_EQ(shown.family().toStdString(), "Microsoft Sans Serif");
        gate.open();
        return true;
    };
    // The body sets no state, hence 3.
    EXPECT_EQ(TpThreadedTask::runAndWait(body), 3);
    EXPECT_TRUE(seen);
    EXPECT_EQ(watch.dialogs, 1);
}

TEST_F(RunAndWaitTest, TwoRunsInSequenceKeepTheirOwnResults) {
    FakeBody failing, empty;
    failing.work = [](omUtil::AsyncTaskProgress& p) { p.setState(1); };
    empty.work = [](omUtil::AsyncTaskProgress&) {};
    EXPECT_EQ(TpThreadedTask::runAndWait(failing), 1);
    // The failing run's 1 must not carry over: a body that sets nothing still answers 3.
    EXPECT_EQ(TpThreadedTask::runAndWait(empty), 3);
}

TEST(ThreadedTaskWithoutRunner, RunsTheBodyOnTheCallingThread) {
    // Clears the runner itself, so the result does not depend on which tests ran before.
    TpThreadedTask::installRunner(nullptr);
    FakeBody body;
    std::thread::id where;
    body.work = [&](omUtil::AsyncTaskProgress& p) {
        where = std::this_thread::get_id();
        p.setState(0);
    };
    EXPECT_EQ(TpThreadedTask::runAndWait(body), 0);
    EXPECT_EQ(where, std::this_thread::get_id());
}

// ---- main-thread tasks ---------------------------------------------------------------------------------

struct Counted final : TpMainThreadTask {
    explicit Counted(std::atomic<int>& runs, std::atomic<int>& deaths) : runs(runs), deaths(deaths) {}
    ~Counted() override { ++deaths; }
    void run() override { ++runs; }
    // The counters belong to the test and are held by reference, so they can still be read after
    // the task has deleted itself.
    std::atomic<int>& runs;
    std::atomic<int>& deaths;
};

LRESULT frameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The same number as kTaskMessage, which is local to the runner's source and has to be
    // repeated here.
    if (message == 0x8011) {
        runPostedMainThreadTask(wParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// File-wide because mainThreadTaskWindow is a plain function pointer, and a lambda stored in it
// cannot capture anything.
HWND g_frame = nullptr;

class MainThreadTaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A class name can be registered only once in a process, so the static spares the second
        // test a registration that would fail.
        static const bool registered = [] {
            WNDCLASSEXW c;
            c.lpfnWndProc = frameProcedure;
            c.lpszClassName = u"qs.test.TaskFrame";
            return RegisterClassExW(&c) != 0;
        }();
        ASSERT_TRUE(registered);
        g_frame = CreateWindowExW(0, u"qs.test.TaskFrame", u"frame", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                  nullptr, nullptr, nullptr);
        mainThreadTaskWindow = [] { return g_frame; };
    }
    void TearDown() override {
        // Unhooked before the window is destroyed, so no post can be sent to a dead handle.
        mainThreadTaskWindow = nullptr;
        DestroyWindow(g_frame);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Drains the queue until the condition holds (bounded).
    static void pumpUntil(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        // Gives up after 20 seconds; the expectations that follow then tell what did not happen.
        while (!done() && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

TEST_F(MainThreadTaskTest, APostedTaskRunsOnceOnTheMainThreadAndIsDeleted) {
    std::atomic<int> runs{0}, deaths{0};
    auto* task = new Counted(runs, deaths);
    task->retain();  // a second reference to post it twice
    postToMainThread(task);
    // The count is 2 after the retain. The first post adds the registry's reference and drops one,
    // leaving 2; this one adds none and drops one, leaving 1, which goes after the run and deletes
    // the task.
    postToMainThread(task);
    EXPECT_EQ(runs, 0) << "nothing runs before the queue is drained";
    // Waits for the deletion and not for the run, because the deletion comes last.
    pumpUntil([&] { return deaths == 1; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(deaths, 1);
    // A stale address is ignored.
    runPostedMainThreadTask(reinterpret_cast<WPARAM>(task));
    // The address served only as a key to look up, so the deleted task itself was not touched.
    EXPECT_EQ(runs, 1);
}

TEST_F(MainThreadTaskTest, TasksPostedFromOtherThreadsEachRunOnce) {
    std::atomic<int> runs{0}, deaths{0};
    // Makes 4 × 25 = 100 tasks in all.
    constexpr int kThreads = 4, kEach = 25;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&] {
            // The new task's one reference passes to postToMainThread, so the posting thread has
            // nothing to release.
            for (int i = 0; i < kEach; ++i)
                postToMainThread(new Counted(runs, deaths));
        });
    // Joining dispatches no messages, so all 100 tasks are still waiting when the pump starts.
    // None has been deleted by then, so no address is used twice and each task has its own entry.
    for (std::thread& poster : posters)
        poster.join();
    pumpUntil([&] { return deaths == kThreads * kEach; });
    EXPECT_EQ(runs, kThreads * kEach);
}

}  // namespace
