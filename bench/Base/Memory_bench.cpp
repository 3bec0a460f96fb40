// The paint memory manager against glibc malloc: allocate-free pairs of 64 KB pages, 16 KB pages and small
// sizes on 1, 2, 4 and 8 threads, and of one request size from 64 B to the largest block (300 MB) on 1
// and 8 threads. Each thread keeps 256 allocations alive (fewer for sizes above 256 KB, 64 MB of them at
// most, at least 2) and replaces one per pair, so the pools (and, with the manager, the threads' caches)
// run at a steady state rather than emptying and refilling one block. The cross-thread cases share the
// live allocations of all threads: each pair allocates, swaps the new allocation into a slot of the shared
// table and releases what was there, mostly another thread's allocation. Every case is registered as
// "<case>/ours/..." and "<case>/reference/..."; the ratio of the wall time per pair is printed at the end.
// A program of its own: the manager is process-wide and is switched on in main, before the measuring
// threads start.
// With QSP_DISABLE_MEMMGMT set it stays off and the ours cases measure the pass-through.
// "Lock" measures the manager's lock alone, held for a counter increment, against std::recursive_mutex.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Base/MemoryHooks.h"
#include "Base/MemoryManager.h"
#include "Base/MemoryManagerMutex.h"
#include "../BenchReport.h"

namespace {

constexpr int kLive = 256;
constexpr size_t kSmallSizes[] = {24, 48, 100, 256, 700, 1500, 4000};

struct BigPage {
    static void* om(size_t) { return omMemoryAllocBigPage(true, false); }
    static void omFreeIt(void* p) { omMemoryFreeBigPage(p, false); }
    static size_t size(int) { return 65536; }
};
struct SmallPage {
    static void* om(size_t) { return omMemoryAllocSmallPage(true, false); }
    static void omFreeIt(void* p) { omMemoryFreeSmallPage(p); }
    static size_t size(int) { return 16384; }
};
struct Small {
    static void* om(size_t n) { return omMalloc(n); }
    static void omFreeIt(void* p) { omFree(p); }
    static size_t size(int i) { return kSmallSizes[i % std::size(kSmallSizes)]; }
};

// One request size: 256 KB is the smallest request served by a whole block.
template <size_t Size>
struct Fixed {
    static void* om(size_t n) { return omMalloc(n); }
    static void omFreeIt(void* p) { omFree(p); }
    static size_t size(int) { return Size; }
};

// Live allocations per thread: 256, at most 64 MB of them, at least 2.
template <class Kind>
int liveCount() {
    return int(std::clamp<size_t>((size_t(64) << 20) / Kind::size(0), 2, kLive));
}

template <class Kind, bool Manager>
void* allocateOne(size_t n) {
    void* p = Manager ? Kind::om(n) : std::malloc(n);
    static_cast<char*>(p)[0] = 1;  // the memory is used, as a caller would
    return p;
}

template <class Kind, bool Manager>
void releaseOne(void* p) {
    if (Manager)
        Kind::omFreeIt(p);
    else
        std::free(p);
}

template <class Kind, bool Manager>
void pairs(benchmark::State& state) {
    const int count = liveCount<Kind>();
    std::vector<void*> live(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        live[i] = allocateOne<Kind, Manager>(Kind::size(i));
    int at = 0;
    for (auto _ : state) {
        at = (at + 97) % count;
        releaseOne<Kind, Manager>(live[at]);
        live[at] = allocateOne<Kind, Manager>(Kind::size(at));
        benchmark::DoNotOptimize(live[at]);
    }
    for (void* p : live)
        releaseOne<Kind, Manager>(p);
    state.SetItemsProcessed(state.iterations());
}

// The live allocations of every thread in one table; a thread fills and empties its own part, outside the
// timed loop (the benchmark's threads meet before and after it).
template <class Kind, bool Manager>
void crossPairs(benchmark::State& state) {
    static std::vector<std::atomic<void*>> table;
    static std::atomic<int> sized{0};
    const int count = liveCount<Kind>();
    const size_t total = size_t(count) * size_t(state.threads());
    if (state.thread_index() == 0) {
        if (table.size() != total)
            table = std::vector<std::atomic<void*>>(total);
        sized.store(1, std::memory_order_release);
    }
    while (sized.load(std::memory_order_acquire) == 0) {
    }
    const size_t first = size_t(count) * size_t(state.thread_index());
    for (int i = 0; i < count; ++i)
        table[first + size_t(i)].store(allocateOne<Kind, Manager>(Kind::size(i)), std::memory_order_relaxed);
    size_t at = first;
    for (auto _ : state) {
        at = (at + 97) % total;
        void* fresh = allocateOne<Kind, Manager>(Kind::size(int(at)));
        releaseOne<Kind, Manager>(table[at].exchange(fresh, std::memory_order_acq_rel));
    }
    for (int i = 0; i < count; ++i)
        releaseOne<Kind, Manager>(table[first + size_t(i)].exchange(nullptr, std::memory_order_acq_rel));
    if (state.thread_index() == 0)
        sized.store(0, std::memory_order_relaxed);
    state.SetItemsProcessed(state.iterations());
}

// One lock shared by all threads, held for as little as the manager's shortest paths hold it.
template <class Lock>
void lockPairs(benchmark::State& state) {
    static Lock lock;
    static uint64_t counter = 0;
    for (auto _ : state) {
        lock.lock();
        benchmark::DoNotOptimize(++counter);
        lock.unlock();
    }
    state.SetItemsProcessed(state.iterations());
}

template <class Ours, class Reference>
void registerCase(const char* name, Ours ours, Reference reference,
                  std::initializer_list<int> threadCounts = {1, 2, 4, 8}) {
    // The thread count is part of the name in front of "/ours", so that each count gets its own ratio.
    for (int threads : threadCounts) {
        const std::string prefix = std::string(name) + "/" + std::to_string(threads) + "threads";
        benchmark::RegisterBenchmark((prefix + "/ours").c_str(), ours)->Threads(threads)->UseRealTime();
        benchmark::RegisterBenchmark((prefix + "/reference").c_str(), reference)
            ->Threads(threads)
            ->UseRealTime();
    }
}

template <class Kind>
void registerPair(const char* name, std::initializer_list<int> threadCounts = {1, 2, 4, 8}) {
    registerCase(name, pairs<Kind, true>, pairs<Kind, false>, threadCounts);
}

template <class Kind>
void registerCrossPair(const char* name) {
    registerCase(name, crossPairs<Kind, true>, crossPairs<Kind, false>, {8});
}

}  // namespace

int main(int argc, char** argv) {
    // The program always runs with worker threads, and the C library leaves out its locking while a
    // process has never had a second thread: one is started first, so that the single-thread cases
    // compare what the program sees.
    std::thread([] {}).join();
    omMemoryManagerInit(std::getenv("QSP_DISABLE_MEMMGMT") == nullptr);
    registerPair<BigPage>("Page64K");
    registerPair<SmallPage>("Page16K");
    registerPair<Small>("Small");
    registerPair<Fixed<64>>("Size64B", {1, 8});
    registerPair<Fixed<4096>>("Size4K", {1, 8});
    registerPair<Fixed<262143>>("Size256Kless1", {1, 8});
    registerPair<Fixed<262144>>("Size256K", {1, 8});
    registerPair<Fixed<1048576>>("Size1M", {1, 8});
    registerPair<Fixed<2097152>>("Size2M", {1, 8});
    registerPair<Fixed<4194304>>("Size4M", {1, 8});
    registerPair<Fixed<20971520>>("Size20M", {1, 8});
    registerPair<Fixed<104857600>>("Size100M", {1, 8});
    registerPair<Fixed<314572800>>("Size300M", {1, 8});
    registerCrossPair<Fixed<4096>>("CrossSize4K");
    registerCrossPair<Fixed<262144>>("CrossSize256K");
    registerCrossPair<Fixed<2097152>>("CrossSize2M");
    registerCrossPair<Fixed<20971520>>("CrossSize20M");
    registerCase("Lock", lockPairs<PCoreMutex>, lockPairs<std::recursive_mutex>);

    RatioReporter reporter;
    return runBenchmarks(argc, argv, reporter) ? 0 : 1;
}
