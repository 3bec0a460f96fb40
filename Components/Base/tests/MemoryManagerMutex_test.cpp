// The memory manager's lock: recursive for its holder, exclusive for everybody else, and no waiter is left
// asleep, whether it caught the release while spinning or had gone to sleep.

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Base/MemoryManagerMutex.h"

namespace {

// Runs on a thread of its own, so that the holder is another thread.
template <class F>
auto elsewhere(F f) {
    return std::async(std::launch::async, f).get();
}

TEST(PCoreMutex, NestsForItsHolderAndExcludesOthersUntilTheLastUnlock) {
    PCoreMutex mutex;
    auto othersMayLock = [&] {
        return elsewhere([&] {
            const bool taken = mutex.try_lock();
            if (taken)
                mutex.unlock();
            return taken;
        });
    };
    mutex.lock();
    mutex.lock();
    ASSERT_TRUE(mutex.try_lock());  // a third level, taken by trying
    for (int level = 3; level > 0; --level) {
        EXPECT_FALSE(othersMayLock()) << "held at " << level << " levels";
        mutex.unlock();
    }
    EXPECT_TRUE(othersMayLock());
    // Another thread's holding leaves this one out, also when it nests.
    std::promise<void> held, release;
    std::thread holder([&] {
        mutex.lock();
        mutex.lock();
        held.set_value();
        release.get_future().wait();
        mutex.unlock();
        mutex.unlock();
    });
    held.get_future().wait();
    EXPECT_FALSE(mutex.try_lock());
    release.set_value();
    mutex.lock();  // waits for both of the holder's unlocks
    mutex.unlock();
    holder.join();
    EXPECT_TRUE(othersMayLock());
}

TEST(PCoreMutex, ManyThreadsNeverOverlapAndEveryWaiterGetsItsTurn) {
    // Most holds are a few instructions, caught by spinning; every 200th lasts long enough that the
    // others go to sleep and must be woken by a release.
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    PCoreMutex mutex;
    long counter = 0;  // guarded by the mutex only
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                mutex.lock();
                mutex.lock();
                if (inside.fetch_add(1) != 0)
                    ++overlaps;
                ++counter;
                if ((round + t) % 200 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                inside.fetch_sub(1);
                mutex.unlock();
                mutex.unlock();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(counter, long(kThreads) * kRounds);
    EXPECT_TRUE(mutex.try_lock()) << "free again once everybody is done";
    mutex.unlock();
}

}  // namespace
