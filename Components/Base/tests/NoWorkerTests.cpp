// Thread creation refused by the system: a program of its own, with pthread_create wrapped so that a
// test can make it fail.

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Base/CallbackList.h"
#include "Base/Thread/AsyncTask.h"
#include "Base/Thread/AsyncThreadPool.h"
#include "Base/Thread/Thread.h"
#include "Base/Utility/AsyncTaskProgress.h"
#include "Base/Utility/IdleTasks.h"

namespace {

std::atomic<bool> refuseThreads{false};

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*),
                              void* argument) noexcept {
    if (refuseThreads) {
        return EAGAIN;
    }
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    return real(thread, attributes, body, argument);
}

namespace {

struct Refusal {
    Refusal() { refuseThreads = true; }
    ~Refusal() { refuseThreads = false; }
};

std::string systemText(int code) {
    char buffer[256];
    return strerror_r(code, buffer, sizeof buffer);
}

struct Functor final : omRTB::FunctionVoid {
    explicit Functor(bool& deleted) : deleted(deleted) {}
    ~Functor() override { deleted = true; }
    void invoke() override {}
    bool& deleted;
};

class NeverRun final : public omThread::AsyncTask {
public:
    NeverRun() { setProgress(&progress); }
    void run() override { ran = true; }
    omUtil::AsyncTaskProgress progress;
    std::atomic<bool> ran{false};
};

struct Completions {
    void completed(omThread::AsyncTask*) { ++count; }
    int count = 0;
    CallbackList trackingCallbacks;
};

}  // namespace

TEST(NoThreads, FailedStartReportsTheSystemTextAndDropsTheBody) {
    Refusal refusal;
    bool functorDeleted = false;
    CallbackList tracking;
    omThread::Thread thread;
    thread.callbacks()->connect(new Functor(functorDeleted), tracking);
    const omUtil::Error error = thread.start();
    EXPECT_EQ(error.code(), 1);
    EXPECT_EQ(std::string(error.message()), "_beginthread() failed: " + systemText(EAGAIN));
    EXPECT_EQ(thread.callbacks(), nullptr);
    EXPECT_TRUE(functorDeleted);
    EXPECT_EQ(tracking.count(), 0);
    EXPECT_EQ(thread.wait().code(), 2) << "not started";
}

// Without a worker every task still completes, with a failure, so the waiting main thread goes on.
TEST(NoThreads, TasksWithoutAWorkerCompleteAsFailures) {
    {
        Refusal refusal;
        om::RefPtr<NeverRun> first(new NeverRun);
        Completions completions;
        omRTB::connect(first->completionCallbacks, &completions, &Completions::completed);
        first->start();
        ASSERT_NE(omThread::AsyncThreadPool::global(), nullptr);
        EXPECT_FALSE(omThread::AsyncThreadPool::global()->hasWorker());
        EXPECT_TRUE(first->isDone());
        omUtil::IdleTasks::instance()->runOne();
        EXPECT_EQ(completions.count, 1);
        EXPECT_EQ(first->failure().code(), 1);
        EXPECT_STREQ(first->failure().message(), "no asynchronous worker is running");
        EXPECT_EQ(first->progress.state(), omUtil::AsyncTaskProgress::kFailed);
        EXPECT_FALSE(first->ran);
    }
    // Threads can be made again, but the pool keeps its answer.
    om::RefPtr<NeverRun> second(new NeverRun);
    Completions completions;
    omRTB::connect(second->completionCallbacks, &completions, &Completions::completed);
    second->start();
    omUtil::IdleTasks::instance()->runOne();
    EXPECT_EQ(completions.count, 1);
    EXPECT_EQ(second->progress.state(), omUtil::AsyncTaskProgress::kFailed);
    EXPECT_FALSE(omUtil::IdleTasks::instance()->hasTasks());
}
