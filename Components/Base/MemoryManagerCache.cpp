// The per-thread caches of the paint memory manager: free tiny elements and pageable pages kept by each
// thread in front of the shared allocators (see MemoryManagerInternal.h for the rules).

#include <linux/membarrier.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>

#include "Base/MemoryManagerInternal.h"

uint64_t pcoreFreeMark = 0;
std::atomic<uint32_t> pcoreCacheGate{kPCoreFenceOnEntry};

namespace {

PCoreThreadCache* caches = nullptr;  // every cache in use
bool processBarrier = false;         // membarrier is registered

void setMark(void* element) {
    std::memcpy(static_cast<char*>(element) + 8, &pcoreFreeMark, sizeof pcoreFreeMark);
}

void push(PCoreCachedList& list, void* element) {
    std::memcpy(element, &list.head, sizeof list.head);
    list.head = element;
    list.count.store(list.count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// Gives a chain of elements back to their allocators, under the lock.
void releaseChain(void* chain) {
    while (chain) {
        void* next;
        std::memcpy(&next, chain, sizeof next);
        pcoreFree(chain);
        chain = next;
    }
}

// Under the lock, with the owner of the cache not inside it.
void drainLists(PCoreThreadCache& cache) {
    for (PCoreCachedList& list : cache.lists) {
        void* chain = list.head;
        list.head = nullptr;
        list.count.store(0, std::memory_order_relaxed);
        releaseChain(chain);
    }
}

bool holdsAny(const PCoreThreadCache& cache) {
    for (const PCoreCachedList& list : cache.lists) {
        if (list.count.load(std::memory_order_relaxed) > 0)
            return true;
    }
    return false;
}

// Keeps the other threads out of their caches while visit runs over each of them (under the lock).
template <class Visit>
void withOthersStopped(PCoreThreadCache* self, Visit visit) {
    pcoreCacheGate.fetch_or(kPCoreDrainPending, std::memory_order_relaxed);
    if (processBarrier)
        syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
    else
        std::atomic_thread_fence(std::memory_order_seq_cst);
    for (PCoreThreadCache* cache = caches; cache; cache = cache->nextCache) {
        if (cache == self)
            continue;
        for (int spins = 0; cache->busy.load(std::memory_order_acquire); ++spins) {
            if (spins > 64)
                sched_yield();  // its owner was preempted inside
        }
        visit(*cache);
    }
    pcoreCacheGate.fetch_and(~kPCoreDrainPending, std::memory_order_release);
}

void unlink(PCoreThreadCache& cache) {
    if (cache.previousCache)
        cache.previousCache->nextCache = cache.nextCache;
    else
        caches = cache.nextCache;
    if (cache.nextCache)
        cache.nextCache->previousCache = cache.previousCache;
    cache.previousCache = cache.nextCache = nullptr;
}

// Gives the thread's lists back when the thread ends; later releases of the thread take the lock.
struct CacheRetirement {
    ~CacheRetirement() {
        PCoreThreadCache& cache = pcoreThreadCache;
        if (cache.state != PCoreThreadCache::kInUse)
            return;
        PCoreManagerGuard guard;
        drainLists(cache);
        unlink(cache);
        cache.state = PCoreThreadCache::kRetired;
        ++cache.bypass;
    }
};

// Under the lock: the first element of a refilled list, or null.
void* refill(PCoreThreadCache& cache, int list, bool mayEvict) {
    if (!pcoreEnsureTables())
        return nullptr;
    void* first;
    void* chain = nullptr;
    const int32_t more = kPCoreListLimit[list] / 2 - 1;
    if (list < kPCoreTinyCount) {
        PCoreTinyBlockAllocator* tiny = pcore.tiny[list];
        first = tiny->allocate();
        if (first)
            tiny->takeFromCurrent(chain, more);
    } else {
        PCorePagePool& pool = list == kPCoreBigPageList ? pcore.bigPool : pcore.smallPool;
        first = pcoreAllocatePage(pool, mayEvict, false);
        if (first)
            pcoreTakePagesFromCurrent(pool, chain, more);
    }
    while (chain) {
        void* next;
        std::memcpy(&next, chain, sizeof next);
        setMark(chain);  // every cached element carries it
        push(cache.lists[list], chain);
        chain = next;
    }
    return first;
}

// Under the lock: the list is over its limit; the elements beyond half of it go back.
void trim(PCoreThreadCache& cache, int list) {
    PCoreCachedList& cached = cache.lists[list];
    const int32_t keep = kPCoreListLimit[list] / 2;
    void* last = cached.head;
    for (int32_t i = 1; i < keep && last; ++i)
        std::memcpy(&last, last, sizeof last);
    if (!last)
        return;  // drained meanwhile
    void* chain;
    std::memcpy(&chain, last, sizeof chain);
    if (!chain)
        return;
    void* end = nullptr;
    std::memcpy(last, &end, sizeof end);
    cached.count.store(keep, std::memory_order_relaxed);
    releaseChain(chain);
}

}  // namespace

void pcoreSetUpThreadCaches() {
    if (pcoreFreeMark == 0) {
        // Any value a program is unlikely to store; odd, so that it is never a pointer.
        const uint64_t seed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                              uint64_t(reinterpret_cast<uintptr_t>(&pcore));
        pcoreFreeMark = (seed * 0x9E3779B97F4A7C15ull) | 1;
    }
    if (!processBarrier && syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0) {
        processBarrier = true;
        pcoreCacheGate.fetch_and(~kPCoreFenceOnEntry, std::memory_order_relaxed);
    }
}

void pcoreAdoptThreadCache() {
    PCoreThreadCache& cache = pcoreThreadCache;
    if (cache.state != PCoreThreadCache::kUnused || cache.lockDepth != 0)
        return;
    // Made before the lock is taken: registering a thread-end destructor may take the C library's loader
    // lock, which a thread loading a library could hold while it waits for the manager.
    static thread_local CacheRetirement retirement;
    (void)&retirement;
    PCoreManagerGuard guard;
    cache.previousCache = nullptr;
    cache.nextCache = caches;
    if (caches)
        caches->previousCache = &cache;
    caches = &cache;
    cache.state = PCoreThreadCache::kInUse;
    --cache.bypass;
}

void* pcoreRefillThreadCache(int list, bool mayEvict) {
    PCoreThreadCache& cache = pcoreThreadCache;
    if (cache.lockDepth != 0 || cache.state == PCoreThreadCache::kRetired)
        return nullptr;
    pcoreAdoptThreadCache();
    PCoreManagerGuard guard;
    return pcoreHandOut(refill(cache, list, mayEvict));
}

void pcoreTrimThreadCache(int list) {
    PCoreManagerGuard guard;
    trim(pcoreThreadCache, list);
}

void pcoreCheckRelease(void* address) {
    const PCoreKindList entry = kPCoreKindLists[pcoreChunkKind(address) & 31];
    if (entry.list < 0)
        return;  // such blocks never give elements to a cache
    if (reinterpret_cast<uintptr_t>(address) & entry.alignment)
        pcoreInvalidFree(address, "not the start of an allocation");
    if (pcoreMarkOf(address) == pcoreFreeMark)
        pcoreDrainThreadCaches();
}

bool pcoreDrainThreadCaches() {
    PCoreThreadCache* self = &pcoreThreadCache;
    bool any = false;
    if (self->state == PCoreThreadCache::kInUse && holdsAny(*self)) {
        drainLists(*self);
        any = true;
    }
    bool others = false;
    for (PCoreThreadCache* cache = caches; cache && !others; cache = cache->nextCache)
        others = cache != self && holdsAny(*cache);
    if (others)
        withOthersStopped(self, drainLists);
    return any || others;
}

bool pcoreThreadCachesHoldBlocks(int sizeClass) {
    for (PCoreThreadCache* cache = caches; cache; cache = cache->nextCache) {
        if (cache->lists[kPCoreWholeBlockList + sizeClass].count.load(std::memory_order_relaxed) > 0)
            return true;
    }
    return false;
}

void pcoreForgetThreadCaches() {
    const auto forget = [](PCoreThreadCache& cache) {
        for (PCoreCachedList& list : cache.lists) {
            list.head = nullptr;
            list.count.store(0, std::memory_order_relaxed);
        }
    };
    PCoreThreadCache* self = &pcoreThreadCache;
    forget(*self);
    withOthersStopped(self, forget);
}
