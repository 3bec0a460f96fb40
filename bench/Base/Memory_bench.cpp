// The paint memory manager against glibc malloc: allocate-free pairs of 64 KB pages, 16 KB pages and small
// sizes on 1, 2, 4 and 8 threads, and of 64 B, 4 KB and 256 KB requests on 1 and 8 threads. Each thread
// keeps 256 allocations alive and replaces one per pair, so the pools (and, with the manager, the threads'
// caches) run at a steady state rather than emptying and refilling one block. Every case is registered as
// "<case>/ours/..." and "<case>/reference/..."; the ratio of the wall time per pair is printed at the end.
// A program of its own: the manager is process-wide and is switched on in main, before the measuring
// threads start.
// With QSP_DISABLE_MEMMGMT set it stays off and the ours cases measure the pass-through.
// "Lock" measures the manager's lock alone, held for a counter increment, against std::recursive_mutex.

#include <benchmark/benchmark.h>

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

template <class Kind, bool Manager>
void pairs(benchmark::State& state) {
    auto allocate = [](size_t n) { return Manager ? Kind::om(n) : std::malloc(n); };
    auto release = [](void* p) {
        if (Manager)
            Kind::omFreeIt(p);
        else
            std::free(p);
    };
    std::vector<void*> live(kLive);
    for (int i = 0; i < kLive; ++i) {
        live[i] = allocate(Kind::size(i));
        static_cast<char*>(live[i])[0] = 1;
    }
    int at = 0;
    for (auto _ : state) {
        at = (at + 97) % kLive;
        release(live[at]);
        live[at] = allocate(Kind::size(at));
        static_cast<char*>(live[at])[0] = 1;  // the page is used, as a caller would
        benchmark::DoNotOptimize(live[at]);
    }
    for (void* p : live)
        release(p);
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
    registerPair<Fixed<262144>>("Size256K", {1, 8});
    registerCase("Lock", lockPairs<PCoreMutex>, lockPairs<std::recursive_mutex>);

    RatioReporter reporter;
    return runBenchmarks(argc, argv, reporter) ? 0 : 1;
}
