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

namespace {

// Elements a list holds at most before half of them go back; a refill brings half as many. Per thread
// about 1.7 MB of tiny elements, 2 MB of 64 KB pages and 1 MB of 16 KB pages.
constexpr int32_t kListLimit[kPCoreCachedLists] = {64, 64, 64, 64, 32, 16, 4, 2, 32, 64};
constexpr uint64_t kListElementSize[kPCoreCachedLists] = {32,    128,   512,    1024,  4096,
                                                          16384, 65536, 262144, 65536, 16384};

std::atomic<bool> drainPending{false};
// Without a process-wide barrier from the kernel, a thread entering its cache fences itself.
bool fenceOnEntry = true;
bool processBarrier = false;
uint64_t freeMark = 0;
PCoreThreadCache* caches = nullptr;  // every cache in use

uint64_t markOf(const void* element) {
    uint64_t mark;
    std::memcpy(&mark, static_cast<const char*>(element) + 8, sizeof mark);
    return mark;
}

void setMark(void* element) {
    std::memcpy(static_cast<char*>(element) + 8, &freeMark, sizeof freeMark);
}

// The list a released address of the chunk kind goes to, or -1.
int listFor(uint8_t kind) {
    if (kind >= kPCoreChunkTiny)
        return kind - kPCoreChunkTiny;
    if (kind == kPCoreChunkBigPages)
        return kPCoreBigPageList;
    if (kind == kPCoreChunkSmallPages)
        return kPCoreSmallPageList;
    return -1;
}

void checkAlignment(const void* address, int list) {
    if (reinterpret_cast<uintptr_t>(address) & (kListElementSize[list] - 1))
        pcoreInvalidFree(address, "not the start of an allocation");
}

bool enter(PCoreThreadCache& cache) {
    cache.busy.store(1, std::memory_order_relaxed);
    if (fenceOnEntry)
        std::atomic_thread_fence(std::memory_order_seq_cst);
    else
        std::atomic_signal_fence(std::memory_order_seq_cst);  // the drain's barrier orders the rest
    if (!drainPending.load(std::memory_order_acquire))
        return true;
    cache.busy.store(0, std::memory_order_release);
    return false;
}

void leave(PCoreThreadCache& cache) {
    cache.busy.store(0, std::memory_order_release);
}

bool usable(const PCoreThreadCache& cache) {
    return cache.state == PCoreThreadCache::kInUse && cache.lockDepth == 0;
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
    drainPending.store(true, std::memory_order_relaxed);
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
    drainPending.store(false, std::memory_order_release);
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
    }
};

// Under the lock: the first element of a refilled list, or null.
void* refill(PCoreThreadCache& cache, int list, bool mayEvict) {
    if (!pcoreEnsureTables())
        return nullptr;
    void* first;
    void* chain = nullptr;
    const int32_t more = kListLimit[list] / 2 - 1;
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
    const int32_t keep = kListLimit[list] / 2;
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
    if (freeMark == 0) {
        // Any value a program is unlikely to store; odd, so that it is never a pointer.
        const uint64_t seed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                              uint64_t(reinterpret_cast<uintptr_t>(&pcore));
        freeMark = (seed * 0x9E3779B97F4A7C15ull) | 1;
    }
    if (!processBarrier &&
        syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0) {
        processBarrier = true;
        fenceOnEntry = false;
    }
}

void pcoreAdoptThreadCache() {
    PCoreThreadCache& cache = pcoreThreadCache;
    if (cache.state != PCoreThreadCache::kUnused || cache.lockDepth != 1)
        return;
    static thread_local CacheRetirement retirement;
    (void)&retirement;
    cache.previousCache = nullptr;
    cache.nextCache = caches;
    if (caches)
        caches->previousCache = &cache;
    caches = &cache;
    cache.state = PCoreThreadCache::kInUse;
}

void* pcoreCachedAllocate(int list, bool mayEvict) {
    PCoreThreadCache& cache = pcoreThreadCache;
    if (cache.lockDepth != 0 || cache.state == PCoreThreadCache::kRetired)
        return nullptr;
    void* element = nullptr;
    if (cache.state == PCoreThreadCache::kInUse && enter(cache)) {
        PCoreCachedList& cached = cache.lists[list];
        element = cached.head;
        if (element) {
            std::memcpy(&cached.head, element, sizeof cached.head);
            cached.count.store(cached.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        }
        leave(cache);
    }
    if (!element) {
        PCoreManagerGuard guard;
        pcoreAdoptThreadCache();
        if (cache.state != PCoreThreadCache::kInUse)
            return nullptr;
        element = refill(cache, list, mayEvict);
    }
    return pcoreHandOut(element);
}

bool pcoreCachedRelease(void* address, bool bigPoolOnly) {
    const uint8_t kind = pcoreChunkKind(address);
    const int list = listFor(kind);
    if (list < 0 || (bigPoolOnly && list != kPCoreBigPageList))
        return false;
    checkAlignment(address, list);
    PCoreThreadCache& cache = pcoreThreadCache;
    // A marked element may be cached already: the locked path checks it.
    if (!usable(cache) || markOf(address) == freeMark || !enter(cache))
        return false;
    setMark(address);
    PCoreCachedList& cached = cache.lists[list];
    push(cached, address);
    const bool over = cached.count.load(std::memory_order_relaxed) > kListLimit[list];
    leave(cache);
    if (over) {
        PCoreManagerGuard guard;
        trim(cache, list);
    }
    return true;
}

void pcoreCheckRelease(void* address) {
    const int list = listFor(pcoreChunkKind(address));
    if (list < 0)
        return;  // such blocks never give elements to a cache
    checkAlignment(address, list);
    if (markOf(address) == freeMark)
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
