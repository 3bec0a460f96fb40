/*
 * Checks the chunked and threaded algorithm bases, the task queue, the orderings built on the pool
 * and the bit set. Probes write what is called into a log, and the tests compare whole logs, so
 * both the order and the number of calls are pinned. The pool and the queue are shared by the
 * whole process: a test that installs a pool or cancels the queue has to put the default state
 * back before it ends.
 */
#include "Base/Utility/ThreadedAlg.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Base/Utility/BitSet.h"
#include "Base/Utility/Ordering.h"
#include "Base/Utility/Progress.h"

using Log = std::vector<std::string>;

namespace {

struct ChunkProbe final : omUtil::ThreadedChunkAlg {
    void begin(int threadCount) override { log.push_back("begin " + std::to_string(threadCount)); }
    void runChunk(int chunk, int thread, int threads) override {
        // Logged as chunk@thread/threads, so chunk 5 on the only thread reads 5@0/1.
        log.push_back(std::to_string(chunk) + "@" + std::to_string(thread) + "/" + std::to_string(threads));
    }
    void end() override { log.push_back("end"); }
    Log log;
};

// A task of a tree: names its sub-tasks name.0, name.1, ... and follow-ups name+0, name+1, ...
struct TreeTask final : omUtil::ThreadedTask {
    // Every construction raises the shared counter and every destruction lowers it, so zero at the
    // end proves that the queue deleted each task it was given or asked for.
    TreeTask(Log& log, int& alive, std::string name, int subs, int followUps)
        : log(log), alive(alive), name(std::move(name)), subs(subs), followUps(followUps) {
        ++alive;
    }
    ~TreeTask() override { --alive; }
    ThreadedTask* subTask(unsigned index) override {
        // Answering null ends the questions for further sub-tasks. The children get zero sub-tasks
        // and follow-ups of their own, which keeps the tree two levels deep.
        return int(index) < subs ? new TreeTask(log, alive, name + "." + std::to_string(index), 0, 0)
                                 : nullptr;
    }
    void run(int thread) override {
        log.push_back(name + "@" + std::to_string(thread));
        // Lets a test act in the middle of a task, for instance cancel while it runs. An empty
        // function is skipped, because calling one would throw.
        if (onRun) {
            onRun();
        }
    }
    ThreadedTask* followUpTask(unsigned index) override {
        return int(index) < followUps ? new TreeTask(log, alive, name + "+" + std::to_string(index), 0, 0)
                                      : nullptr;
    }

    Log& log;
    int& alive;
    std::string name;
    int subs;
    int followUps;
    std::function<void()> onRun;
};

// Runs every thread's share one after the other, last thread first, as a pool of that many threads would
// run them side by side.
struct SequentialPool : omUtil::ThreadPool {
    explicit SequentialPool(int threads) { threadCount = threads; }
    // Left empty, as the sort tests only go through run().
    void runChunked(omUtil::ThreadedChunkAlg&) override {}
    void run(omUtil::ThreadedAlg& algorithm) override {
        ++passes;
        algorithm.begin(threadCount);
        // Going from the last thread down to 0 catches an algorithm whose thread 0 silently relies
        // on the others coming after it.
        for (int i = threadCount - 1; i >= 0; --i) {
            algorithm.run(i, threadCount);
        }
        algorithm.end();
    }
    int passes = 0;
};

// The reference result: indices sorted by key, where equal keys keep ascending indices because the
// sort is stable.
std::vector<std::int32_t> stableOrder(const std::vector<std::int32_t>& keys) {
    std::vector<std::int32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    return order;
}

std::vector<std::int32_t> indicesOf(const BitSet& set) {
    return std::vector<std::int32_t>(set.begin(), set.end());
}

}  // namespace

TEST(ThreadPool, BuiltInPoolRunsEverythingAsThreadZeroOfOne) {
    omUtil::ThreadPool* pool = omUtil::ThreadPool::current();
    EXPECT_EQ(pool->threadCount, 1);
    ChunkProbe probe;
    pool->runChunked(probe);
    // One begin, 100 chunks and one end make 102 entries, which is why chunk n is found at n + 1.
    ASSERT_EQ(probe.log.size(), 102u);
    EXPECT_EQ(probe.log.front(), "begin 1");
    for (int chunk = 0; chunk < 100; ++chunk) {
        EXPECT_EQ(probe.log[chunk + 1], std::to_string(chunk) + "@0/1");
    }
    EXPECT_EQ(probe.log.back(), "end");
}

TEST(ThreadedAlgBase, OnlyThreadZeroAsksAndReportsButEveryThreadSeesTheLatch) {
    struct Alg final : omUtil::ThreadedAlg {
        void run(int, int) override {}
    } alg;
    EXPECT_FALSE(alg.isCancelled(0)) << "no progress attached";
    omUtil::Progress progress;
    alg.attachProgress(&progress);
    // A report from any thread but 0 is dropped, so the value stays at 0 until thread 0 reports
    // the same number.
    alg.setProgress(1, 0.75);
    EXPECT_DOUBLE_EQ(progress.value(), 0.0);
    alg.setProgress(0, 0.75);
    EXPECT_DOUBLE_EQ(progress.value(), 0.75);

    progress.cancel();
    // The order of these three checks matters. Thread 1 does not ask the progress object, so it
    // sees nothing until thread 0 has asked and set the latch; after that it sees the cancellation
    // too.
    EXPECT_FALSE(alg.isCancelled(1)) << "other threads only read the latch";
    EXPECT_TRUE(alg.isCancelled(0));
    EXPECT_TRUE(alg.isCancelled(1));
}

TEST(ThreadedTaskQueue, BuiltInQueueRunsTheTreeDepthFirstAndDeletesEveryTask) {
    omUtil::ThreadedTaskQueue* queue = omUtil::ThreadedTaskQueue::current();
    queue->reset();
    EXPECT_EQ(queue->threadCount(), 1);
    Log log;
    int alive = 0;
    auto* root = new TreeTask(log, alive, "root", 2, 2);
    EXPECT_TRUE(queue->process(root));
    // Sub-tasks run before their parent and follow-ups after it, each group in index order.
    EXPECT_EQ(log, (Log{"root.0@0", "root.1@0", "root@0", "root+0@0", "root+1@0"}));
    EXPECT_EQ(alive, 0);

    log.clear();
    auto* skipped = new TreeTask(log, alive, "skipped", 1, 1);
    // Skipping leaves out only the task's own run; its sub-tasks and follow-ups still take their
    // turn.
    skipped->skipRun = true;
    EXPECT_TRUE(queue->process(skipped));
    EXPECT_EQ(log, (Log{"skipped.0@0", "skipped+0@0"}));
    EXPECT_EQ(alive, 0);
}

TEST(ThreadedTaskQueue, CancellationStopsTheTreeUntilPollingIsSwitchedOff) {
    omUtil::ThreadedTaskQueue* queue = omUtil::ThreadedTaskQueue::current();
    queue->reset();
    omUtil::Progress progress;
    queue->setProgress(&progress);
    Log log;
    int alive = 0;

    auto* root = new TreeTask(log, alive, "root", 0, 3);
    // Cancelling from inside the root puts the request after the root's own check but before its
    // follow-ups are asked for.
    root->onRun = [&] { progress.cancel(); };
    EXPECT_TRUE(queue->process(root)) << "the root had started";
    EXPECT_EQ(log, (Log{"root@0"})) << "follow-ups are refused once cancelled";
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(queue->process(new TreeTask(log, alive, "late", 0, 0)));
    // A refused task is deleted as well, so the caller must not touch it after process(), whatever
    // the result.
    EXPECT_EQ(alive, 0);

    // The task that switches polling off is itself still checked.
    queue->reset();
    queue->setProgress(&progress);
    auto* refused = new TreeTask(log, alive, "refused", 0, 0);
    refused->noCancelPolling = true;
    EXPECT_FALSE(queue->process(refused));

    // From then on cancellation goes unnoticed until reset.
    omUtil::Progress fresh;
    // The reset brings polling back and drops the earlier cancellation; the progress object is
    // then attached anew.
    queue->reset();
    queue->setProgress(&fresh);
    log.clear();
    auto* unpolled = new TreeTask(log, alive, "unpolled", 0, 1);
    unpolled->noCancelPolling = true;
    unpolled->onRun = [&] { fresh.cancel(); };
    EXPECT_TRUE(queue->process(unpolled));
    // A separate process() call still succeeds here, so the switch belongs to the queue and not to
    // one tree.
    EXPECT_TRUE(queue->process(new TreeTask(log, alive, "after", 0, 0)));
    EXPECT_EQ(log, (Log{"unpolled@0", "unpolled+0@0", "after@0"}));
    queue->reset();
    queue->setProgress(&fresh);
    // The same cancelled progress object now stops the task, since the reset has switched polling
    // on again.
    EXPECT_FALSE(queue->process(new TreeTask(log, alive, "again", 0, 0)));
    // Later users of the shared queue must not meet this test's cancellation.
    queue->reset();
    EXPECT_EQ(alive, 0);
}

TEST(Ordering, SortByKeepsEqualKeysInIndexOrder) {
    omUtil::Ordering ordering;
    // The keys are 5, 3, 5, 1. Index 3 holds the smallest, then index 1, then the two fives at 0
    // and 2 in that order.
    ordering.sortBy(std::vector<std::int32_t>{5, 3, 5, 1});
    EXPECT_EQ(std::vector<std::int32_t>(ordering.begin(), ordering.end()),
              (std::vector<std::int32_t>{3, 1, 0, 2}));

    ordering.setIdentity(3);
    EXPECT_EQ(std::vector<std::int32_t>(ordering.begin(), ordering.end()),
              (std::vector<std::int32_t>{0, 1, 2}));

    // Starts empty while the other ordering already holds three entries, so equal results also
    // show that shuffle ignores earlier content.
    omUtil::Ordering again;
    ordering.shuffle(50, 7);
    again.shuffle(50, 7);
    std::vector<std::int32_t> shuffled(ordering.begin(), ordering.end());
    EXPECT_EQ(shuffled, std::vector<std::int32_t>(again.begin(), again.end())) << "the seed decides";
    // Sorted again, a shuffle of 50 must give 0 to 49, each once.
    std::sort(shuffled.begin(), shuffled.end());
    std::vector<std::int32_t> identity(50);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(shuffled, identity) << "a permutation";
}

// The threaded path: halves sorted apart and merged must equal one stable sort; threads beyond the
// second have nothing to do. Below the cut-off the pool is never woken, from it on once.
TEST(Ordering, ThreadedSortEqualsOneStableSort) {
    constexpr int kCut = omUtil::kSmpSortCutoff;
    for (int threads : {2, 4}) {
        SequentialPool pool(threads);
        omUtil::ThreadPool::install(&pool);
        std::mt19937 random(11);
        // Covers empty, odd and tiny inputs and both sides of the cut-off, where the threaded path
        // sets in.
        for (int n : {0, 1, 2, 3, 7, 8, 64, 1001, kCut - 1, kCut, kCut + 1, kCut + 1001}) {
            // A range of 1 makes all keys equal, so only stability decides the order; the widest
            // range gives hardly any equal keys.
            for (int range : {1, 3, 1000, 1 << 30}) {
                std::vector<std::int32_t> keys(n);
                for (std::int32_t& key : keys) {
                    key = std::int32_t(random() % range);
                }
                pool.passes = 0;
                omUtil::Ordering ordering;
                ordering.sortBy(keys);
                EXPECT_EQ(std::vector<std::int32_t>(ordering.begin(), ordering.end()), stableOrder(keys))
                    << n << " keys below " << range << " on " << threads << " threads";
                // At the cut-off itself the pool is already used, and in a single pass.
                EXPECT_EQ(pool.passes, n < kCut ? 0 : 1) << n << " keys";
            }
        }
    }
    // The pools are locals of the loop, so the last one must be uninstalled before anything asks
    // for the current pool. Null brings back the built-in one with a single thread.
    omUtil::ThreadPool::install(nullptr);
    EXPECT_EQ(omUtil::ThreadPool::current()->threadCount, 1);
}

TEST(BitSet, SetAllCountsOnlyRealBitsAndEqualsTheSameBitsSetOneByOne) {
    // 33 bits do not fill a whole number of words, so setting everything by words also touches
    // bits past the end. These must not show up in the count, the comparison or the iteration.
    BitSet all(33);
    all.setAll();
    EXPECT_EQ(all.count(), 33);
    BitSet oneByOne(33);
    for (int i = 0; i < 33; ++i) {
        oneByOne.setBit(i, true);
    }
    EXPECT_EQ(oneByOne.count(), 33);
    EXPECT_TRUE(all.equals(oneByOne)) << "spare bits are not compared";
    EXPECT_EQ(indicesOf(all).size(), 33u) << "nor iterated";

    oneByOne.setBit(32, true);
    EXPECT_EQ(oneByOne.count(), 33) << "setting a set bit changes nothing";
    oneByOne.setBit(32, false);
    oneByOne.setBit(32, false);
    EXPECT_EQ(oneByOne.count(), 32);
    EXPECT_FALSE(all.equals(oneByOne));
    // Sets of different sizes are unequal, whatever their bits.
    EXPECT_FALSE(all.equals(BitSet(34)));
}

TEST(BitSet, WordOperationsRecountWithoutSpareBits) {
    BitSet all(33);
    all.setAll();
    BitSet some(33);
    some.setBit(0, true);
    some.setBit(32, true);

    BitSet x = all;
    // Bits 0 and 32 are set on both sides and drop out, which leaves 1 to 31, that is 31 bits.
    x.exclusiveUnite(some);
    EXPECT_EQ(x.count(), 31);
    EXPECT_EQ(indicesOf(x).front(), 1);
    EXPECT_EQ(indicesOf(x).back(), 31);

    x.unite(some);
    EXPECT_EQ(x.count(), 33);
    // Only the bits of the second set remain, 0 and 32.
    x.intersect(some);
    EXPECT_EQ(x.count(), 2);
    EXPECT_TRUE(x.equals(some));

    // The counts move along with the bits: the full set is now in x and the two-bit set in the
    // other.
    x.swap(all);
    EXPECT_EQ(x.count(), 33);
    EXPECT_EQ(all.count(), 2);
    x.resize(-1);
    EXPECT_EQ(x.count(), 33) << "a negative size is ignored";
    // A resize drops the old content instead of keeping the bits that would still fit.
    x.resize(40);
    EXPECT_EQ(x.count(), 0);
    EXPECT_TRUE(indicesOf(x).empty());
    x.setAll();
    x.clearAll();
    EXPECT_EQ(x.count(), 0);
}

TEST(BitSet, IteratesSetBitsInAscendingOrder) {
    BitSet set(64);
    // Set out of order and on both sides of bit 32, so the ascending result cannot come from the
    // order of insertion.
    for (int i : {40, 0, 32, 31}) {
        set.setBit(i, true);
    }
    EXPECT_EQ(indicesOf(set), (std::vector<std::int32_t>{0, 31, 32, 40}));
    EXPECT_TRUE(indicesOf(BitSet(0)).empty());
    EXPECT_TRUE(indicesOf(BitSet(100)).empty());
    // Every position of a word, through the lowest-bit table.
    for (int i = 0; i < 64; ++i) {
        BitSet single(64);
        single.setBit(i, true);
        EXPECT_EQ(indicesOf(single), std::vector<std::int32_t>{i});
    }
}
