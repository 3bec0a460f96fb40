/*
 * Drives the worker pool with real threads and checks which thread runs a task, how often it runs
 * and what a wait does. A waiter takes an unstarted task and runs it itself, so tests that need a
 * worker poll the future's state before they call wait(). A gate keeps a worker busy so that a
 * second task stays queued. The contention test uses the shared instance, while the tests that
 * start, stop or block workers build their own pool.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BrushRendering/WorkerPool.h"

namespace {

using npc::AssociatedState;
using npc::TaskFuture;
using npc::WorkerPool;

// A gate that tasks wait at until the test opens it.
class Gate {
public:
    void open() {
        {
            // The flag changes under the mutex, so a thread that has just found the gate closed
            // cannot miss the notification on its way to sleep.
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_condition.notify_all();
    }
    void pass() {
        std::unique_lock lock(m_mutex);
        // The predicate covers spurious wake-ups and a gate opened before the task arrives.
        // Nothing closes the gate again.
        m_condition.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_open = false;
};

// Polls every millisecond and gives up after ten seconds without reporting it, so the assertion
// after the call has to show a timeout.
void waitUntil(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(WorkerPool, ZeroWorkersMakeOneWhoseRingIsItself) {
    WorkerPool pool;
    pool.start(0);
    ASSERT_EQ(pool.worker_count(), 1u);
    npc::Worker& w = pool.worker(0);
    EXPECT_EQ(w.next, &w);
    EXPECT_EQ(w.prev, &w);
    // In a ring of one the neighbour is the worker itself, so a steal has to come back
    // empty-handed.
    EXPECT_FALSE(w.steal(&w));
    pool.stop();
    EXPECT_FALSE(pool.is_running());
}

TEST(WorkerPool, RingLinksWorkersInOrder) {
    WorkerPool pool;
    pool.start(3);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pool.worker(i).next, &pool.worker((i + 1) % 3));
        // (i + 2) % 3 is the previous index without going below zero in unsigned arithmetic:
        // worker 0 gets 2.
        EXPECT_EQ(pool.worker(i).prev, &pool.worker((i + 2) % 3));
    }
}

TEST(WorkerPool, StoppedPoolRunsTheTaskOnTheWaitingThread) {
    WorkerPool pool;
    std::thread::id ranOn;
    TaskFuture f = pool.submit([&] { ranOn = std::this_thread::get_id(); });
    // With no worker started, submit leaves the task pending until wait() runs it here.
    EXPECT_EQ(f.state()->status(), AssociatedState::kPending);
    f.wait();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(f.state()->is_done());
}

TEST(WorkerPool, StateWithoutATaskStaysPending) {
    TaskFuture f(std::make_shared<AssociatedState>());
    // With no task to run, wait() has to return instead of blocking.
    f.wait();
    EXPECT_EQ(f.state()->status(), AssociatedState::kPending);
}

TEST(WorkerPool, WaiterRunsAQueuedTaskAndTheWorkerDropsItLater) {
    WorkerPool pool;
    pool.start(1);
    Gate gate;
    std::atomic<bool> blockerRunning{false};
    TaskFuture blocker = pool.submit([&] {
        blockerRunning = true;
        gate.pass();
    });
    // Until the blocker is known to be running, the worker could still be free to take the second
    // task itself.
    waitUntil([&] { return blockerRunning.load(); });
    int runs = 0;
    std::thread::id ranOn;
    TaskFuture queued = pool.submit([&] {
        ++runs;
        ranOn = std::this_thread::get_id();
    });
    queued.wait();  // the only worker is busy: the waiter runs it
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // The gate must open before the wait, or the blocker would never finish. The blocker also uses
    // the gate by reference, so it has to end before this scope does.
    gate.open();
    blocker.wait();
    // The worker dequeues the done task and drops it.
    waitUntil([&] { return pool.worker(0).is_idle(); });
    EXPECT_EQ(runs, 1);
}

TEST(WorkerPool, EveryTaskRunsExactlyOnceUnderContention) {
    WorkerPool& pool = WorkerPool::instance();
    ASSERT_GE(pool.worker_count(), 1u);
    for (int batch = 0; batch < 200; ++batch) {
        std::vector<std::atomic<int>> counts(64);
        std::vector<TaskFuture> futures;
        for (std::size_t i = 0; i < counts.size(); ++i) {
            futures.push_back(pool.submit([&counts, i] { counts[i].fetch_add(1); }));
        }
        // Waiting for each future also keeps counts alive until the last task of the batch has
        // used it.
        for (const TaskFuture& f : futures) {
            f.wait();
        }
        for (auto& c : counts) {
            ASSERT_EQ(c.load(), 1) << "batch " << batch;
        }
    }
}

TEST(WorkerPool, AThrowingTaskEndsDoneAndWaitRethrows) {
    // The failure has to reach the waiter both when the waiter runs the task itself and when a
    // started pool may run it.
    for (const bool started : {false, true}) {
        WorkerPool pool;
        if (started) {
            pool.start(2);
        }
        TaskFuture f = pool.submit([] { throw std::bad_alloc(); });
        EXPECT_THROW(f.wait(), std::bad_alloc);
        EXPECT_TRUE(f.state()->is_done());
        EXPECT_THROW(f.wait(), std::bad_alloc) << "every waiter sees the failure";
        // The pool still works.
        int ran = 0;
        pool.submit([&] { ran = 1; }).wait();
        EXPECT_EQ(ran, 1);
    }
}

TEST(WorkerPool, WaitingForAParentWaitsForItsChildren) {
    WorkerPool pool;
    pool.start(2);
    std::atomic<int> childRuns{0};
    // -2 means the task never ran, which stays distinct from -1, the index of a thread outside the
    // pool.
    std::atomic<int> indexInTask{-2};
    TaskFuture parent = pool.submit([&] {
        indexInTask = pool.worker_index_of_current_thread();
        for (int i = 0; i < 8; ++i) {
            pool.submit_child([&] {
                // The sleep makes it likely that children are still unfinished when the parent's
                // body returns, so the count of 8 depends on wait() covering them.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                childRuns.fetch_add(1);
            });
        }
    });
    // Let a worker run the parent (a waiter would run it itself, outside the pool).
    waitUntil([&] { return parent.state()->is_done(); });
    parent.wait();
    EXPECT_EQ(childRuns.load(), 8);
    EXPECT_GE(indexInTask.load(), 0);
    EXPECT_EQ(pool.worker_index_of_current_thread(), -1);
    // Outside a task a child has no parent; it still runs.
    int ran = 0;
    pool.submit_child([&] { ran = 1; }).wait();
    EXPECT_EQ(ran, 1);
}

TEST(WorkerPool, ThreadsAreNamedInTheOrderTheyBeginRunning) {
    WorkerPool pool;
    pool.start(3);
    // A worker's name is empty until its thread has begun, so the numbers are read only once all
    // three are set.
    waitUntil([&] {
        for (std::size_t i = 0; i < 3; ++i) {
            if (pool.worker(i).name().empty()) {
                return false;
            }
        }
        return true;
    });
    std::set<int> numbers;
    for (std::size_t i = 0; i < 3; ++i) {
        int n = -1;
        ASSERT_EQ(std::sscanf(pool.worker(i).name().c_str(), "NPC Worker Thread %d", &n), 1);
        numbers.insert(n);
    }
    ASSERT_EQ(numbers.size(), 3u);
    // Three distinct numbers with a spread of 2 must be consecutive, as in 4, 5, 6. The first
    // number is left open.
    EXPECT_EQ(*numbers.rbegin() - *numbers.begin(), 2) << "consecutive numbers";
    // The system keeps the first 15 bytes of the name.
    std::string kernelName;
    TaskFuture f = pool.submit([&] {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        kernelName = name;
    });
    // Polling leaves the task to the worker; a waiter could run it and read its own thread's name.
    waitUntil([&] { return f.state()->is_done(); });
    f.wait();
    EXPECT_EQ(kernelName, "NPC Worker Thre");
}

// Idle workers of a pool of two or more spin a little before they sleep: work that comes while they
// spin, and work that comes after they slept, is taken by a worker, and a stop ends spinning workers.
TEST(WorkerPool, IdleWorkersTakeWorkWhileSpinningAndAfterSleeping) {
    WorkerPool pool;
    pool.start(2);
    const auto ranOnAWorker = [&pool] {
        std::atomic<int> index{-2};
        TaskFuture f = pool.submit([&] { index = pool.worker_index_of_current_thread(); });
        // Not f.wait(): a waiter runs an unstarted task itself.
        waitUntil([&] { return f.state()->is_done(); });
        // If the polling timed out, this still ends the task before index, which it uses by
        // reference, goes out of scope.
        f.wait();
        return index.load() >= 0;
    };
    for (int round = 0; round < 20; ++round) {
        EXPECT_TRUE(ranOnAWorker()) << "back to back, round " << round;
    }
    for (int round = 0; round < 3; ++round) {
        // Fifty spin periods give both workers time to stop spinning and fall asleep.
        std::this_thread::sleep_for(WorkerPool::kIdleSpin * 50);
        EXPECT_TRUE(pool.worker(0).is_idle() && pool.worker(1).is_idle());
        EXPECT_TRUE(ranOnAWorker()) << "after sleeping, round " << round;
    }
    pool.submit([] {}).wait();
    pool.stop();  // joins workers that may still be spinning
    EXPECT_FALSE(pool.is_running());
}

}  // namespace
