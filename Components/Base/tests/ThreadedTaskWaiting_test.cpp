// runAndWait tells the main thread's idle work that a body is being waited for, and only then.

#include <gtest/gtest.h>

#include "Base/Utility/ThreadedTask.h"

namespace {

struct Body : TpThreadedTaskWithProgress {
    bool waitingInside = false;
    void run(omUtil::AsyncTaskProgress& progress) override {
        waitingInside = TpThreadedTask::isWaiting();
        progress.setState(0);
    }
    omString::IString title() override { return omString::IString(); }
};

bool g_waitingInRunner = false;

int recordingRunner(TpThreadedTaskWithProgress& body) {
    g_waitingInRunner = TpThreadedTask::isWaiting();
    om::RefPtr<TpThreadedTask> task(new TpThreadedTask(body));
    task->run();
    return task->progress().state();
}

TEST(ThreadedTaskWaiting, OnlyWhileAnInstalledRunnerWaits) {
    const TpThreadedTask::Runner saved = TpThreadedTask::installedRunner();
    Body alone;
    TpThreadedTask::installRunner(nullptr);
    EXPECT_EQ(TpThreadedTask::runAndWait(alone), 0);
    EXPECT_FALSE(alone.waitingInside);  // no runner: the body runs on the calling thread

    Body waited;
    TpThreadedTask::installRunner(&recordingRunner);
    EXPECT_EQ(TpThreadedTask::runAndWait(waited), 0);
    EXPECT_TRUE(g_waitingInRunner);
    EXPECT_TRUE(waited.waitingInside);
    EXPECT_FALSE(TpThreadedTask::isWaiting());
    TpThreadedTask::installRunner(saved);
}

}  // namespace
