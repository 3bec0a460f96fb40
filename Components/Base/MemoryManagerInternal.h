#pragma once
// Records and steps of the paint memory manager shared by its sources (blocks and the whole-block path;
// pages, reserve and tiny allocators; statistics). Not for use outside the manager and its tests.
//
// Everything here runs under the manager lock (pcoreMutex()), except the per-thread caches' fast paths.
//
// Block memory: each block is an address range reserved with mmap (PROT_NONE, MAP_NORESERVE) when its
// allocator is created, committed (read-write) when the block is first used, and decommitted (madvise
// MADV_DONTNEED, PROT_NONE) when "Reduce Memory" gives it back; the range stays reserved for the allocator,
// so the block is obtained again at the same address.

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Base/MemoryManager.h"
#include "Base/MemoryManagerMutex.h"

class SmartImageCache;
class PCoreMemBlockAllocator;
class PCoreTinyBlockAllocator;
class PCoreTinyChildBlockAllocator;
struct PCorePagePool;

constexpr uint64_t kPCoreBigPageSize = 65536;
constexpr uint64_t kPCoreSmallPageSize = 16384;
constexpr uint64_t kPCoreTinyLimit = 262144;       // requests below it are tiny
constexpr uint64_t kPCoreTinyChildSize = 2097152;  // block of one tiny child
constexpr uint64_t kPCoreLargestBlock = 314572800;
constexpr int kPCoreClassCount = 8;
constexpr int kPCoreTinyCount = 8;
constexpr uint64_t kPCoreTinySizes[kPCoreTinyCount] = {32, 128, 512, 1024, 4096, 16384, 65536, 262144};

// The first tiny allocator for a request below kPCoreTinyLimit, by the bit width of size - 1. The element
// sizes are powers of two, so the smallest that holds size is the smallest at or above the next power of two.
static_assert([] {
    for (uint64_t size : kPCoreTinySizes) {
        if (!std::has_single_bit(size))
            return false;
    }
    return true;
}());
static constexpr auto kPCoreFirstTinyFor = [] {
    constexpr int kWidths = std::bit_width(kPCoreTinyLimit - 1) + 1;
    std::array<uint8_t, kWidths> first{};
    for (int width = 0; width < kWidths; ++width) {
        int i = 0;
        while (i < kPCoreTinyCount - 1 && kPCoreTinySizes[i] < (uint64_t(1) << width))
            ++i;
        first[width] = uint8_t(i);
    }
    return first;
}();
inline int pcoreFirstTinyFor(uint64_t size) {
    return size <= 1 ? 0 : kPCoreFirstTinyFor[std::bit_width(size - 1)];
}

// A doubly linked list of allocators through their previous and next links; each allocator remembers the
// list that holds it, so it is on at most one and removal from a list that does not hold it is harmless.
// previous points towards the head.
struct PCoreChain {
    PCoreMemBlockAllocator* head = nullptr;
    PCoreMemBlockAllocator* tail = nullptr;
    int32_t length = 0;

    bool holds(const PCoreMemBlockAllocator* a) const;
    void pushFront(PCoreMemBlockAllocator* a);
    void pushBack(PCoreMemBlockAllocator* a);
    void insertBefore(PCoreMemBlockAllocator* a, PCoreMemBlockAllocator* before);  // before null: at the end
    void remove(PCoreMemBlockAllocator* a);
};

// Ends the process: an address inside managed memory was released that is no live allocation. Chaining it
// again would later hand out memory that is still in use.
[[noreturn]] void pcoreInvalidFree(const void* address, const char* what);
// Written into bytes 8 to 15 of every released element and cleared when it is handed out again, so that a
// release without the lock can tell an element that may be free already (see the per-thread caches).
extern uint64_t pcoreFreeMark;

// One block: handed out whole (frozen), carved into equal elements, or empty. Free elements are chained
// through their first 8 bytes; elements never handed out since the free list was built are not chained yet
// but counted free (taken in address order from `fresh`), so building the list touches no memory.
// Cache-line aligned: an allocation or release touches two lines of the record, never a third.
class alignas(64) PCoreMemBlockAllocator {
public:
    PCoreMemBlockAllocator(char* block, uint64_t blockSize);
    virtual ~PCoreMemBlockAllocator();
    PCoreMemBlockAllocator(const PCoreMemBlockAllocator&) = delete;
    PCoreMemBlockAllocator& operator=(const PCoreMemBlockAllocator&) = delete;

    // Obtains a released block again first; null when frozen, busy or full.
    virtual void* allocate();
    // Refuses an address outside the block, else takes the element back.
    virtual bool free(void* element);
    // Empties the free list and zeroes both counts.
    virtual void reset();
    virtual bool contains(const void* address) const {
        const char* p = static_cast<const char*>(address);
        return data && p >= data && p < data + blockSize;
    }

    bool isFull() const { return usedCount == elementCount; }
    // Whether the address is the start of an element of the block that is handed out now.
    bool handsOut(const void* address) const {
        if (!contains(address) || elementSize == 0 || !handedOut)
            return false;
        const uint64_t offset = uint64_t(static_cast<const char*>(address) - data);
        if (offset & (elementSize - 1))
            return false;
        const uint64_t index = offset >> elementShift;
        return (handedOut[index >> 6] >> (index & 63)) & 1;
    }
    // Hands out up to count free elements of a present, committed block onto a chain through their first
    // 8 bytes; answers how many.
    int32_t takeOnto(void*& chain, int32_t count) {
        int32_t taken = 0;
        while (taken < count) {
            void* element = popFree();
            if (!element)
                break;
            std::memcpy(element, &chain, sizeof chain);
            chain = element;
            ++taken;
        }
        return taken;
    }
    // Every element free, in address order; nothing when the block is absent.
    void buildFreeList();

    char* data = nullptr;  // null while the block is released or not yet obtained
    void* freeHead = nullptr;
    uint64_t elementSize = 0;  // 0 for a block used whole
    uint64_t blockSize;
    int32_t elementCount = 0;
    int32_t usedCount = 0;
    int32_t freeCount = 0;
    bool frozen = false;       // handed out whole to one request
    bool frozenAlloc = false;  // busy: must not be chosen (handed out whole, or being paged out)
    bool fixed = false;        // on a page pool's fixed list
    PCoreMemBlockAllocator* previous = nullptr;
    PCoreMemBlockAllocator* next = nullptr;
    PCorePagePool* owner = nullptr;  // the page pool that carves it, or null
    bool released = false;           // block memory given back by "Reduce Memory"

    PCoreChain* chain = nullptr;  // the list that holds it
    // The tiny child whose block this allocator's block is, while it is handed out to one: frees of tiny
    // elements go straight to their tiny allocator.
    PCoreTinyChildBlockAllocator* tinyChild = nullptr;
    char* reservation = nullptr;  // the reserved address range of a manager block
    bool committed = false;
    int32_t freshIndex = 0;  // elements from here to elementCount were never chained
    int32_t slot = -1;       // in pcore.slotTable, once placed
    int8_t sizeClass = -1;

    // One bit per element, set while the element is handed out: a release of an element that is not
    // handed out, or of an address between elements, ends the process instead of chaining live memory.
    uint64_t* handedOut = nullptr;
    int32_t handedOutBits = 0;  // capacity of handedOut
    uint8_t elementShift = 0;   // element sizes are powers of two

protected:
    void* popFree() {
        void* element;
        if (freeHead) {
            element = freeHead;
            std::memcpy(&freeHead, element, sizeof freeHead);
        } else if (freshIndex < elementCount) {
            element = data + uint64_t(freshIndex) * elementSize;
            ++freshIndex;
        } else {
            return nullptr;
        }
        const uint64_t index = uint64_t(static_cast<char*>(element) - data) >> elementShift;
        handedOut[index >> 6] |= uint64_t(1) << (index & 63);
        ++usedCount;
        --freeCount;
        return element;
    }
    // Only for an address that contains accepts.
    void pushFree(void* element) {
        const uint64_t offset = uint64_t(static_cast<char*>(element) - data);
        if (offset & (elementSize - 1))
            pcoreInvalidFree(element, "not the start of an allocation");
        const uint64_t index = offset >> elementShift;
        const uint64_t bit = uint64_t(1) << (index & 63);
        if (!(handedOut[index >> 6] & bit))
            pcoreInvalidFree(element, "double free");
        handedOut[index >> 6] &= ~bit;
        std::memcpy(element, &freeHead, sizeof freeHead);
        std::memcpy(static_cast<char*>(element) + 8, &pcoreFreeMark, sizeof pcoreFreeMark);
        freeHead = element;
        --usedCount;
        ++freeCount;
    }
    // Makes the bitmap hold elementCount bits, all clear.
    void clearHandedOut();
};

inline bool PCoreChain::holds(const PCoreMemBlockAllocator* a) const {
    return a->chain == this;
}

// A 2 MB child of a tiny allocator: obtains its block from the manager on first use and gives it back when
// its last element is freed.
class PCoreTinyChildBlockAllocator final : public PCoreMemBlockAllocator {
public:
    PCoreTinyChildBlockAllocator(PCoreTinyBlockAllocator* tiny, uint64_t elementSize);
    void* allocate() override;
    bool free(void* element) override;
    PCoreTinyBlockAllocator* tiny;
};

struct PCorePagePool {
    bool bigPages = true;
    PCoreMemBlockAllocator* current = nullptr;
    PCoreChain freeList;   // non-fixed allocators with free pages
    PCoreChain fixedList;  // fixed allocators

    uint64_t pageSize() const { return bigPages ? kPCoreBigPageSize : kPCoreSmallPageSize; }
};

// Guarded by the manager lock, not by a lock of its own: every path to a tiny allocator holds the manager
// lock, and a child that obtains or gives back its block changes the manager's state, which a tiny
// allocator's own lock could not guard. Cache-line aligned, so that the eight of them share no line.
class alignas(64) PCoreTinyBlockAllocator final {
public:
    explicit PCoreTinyBlockAllocator(uint64_t elementSize) : elementSize(elementSize) {}
    virtual ~PCoreTinyBlockAllocator();
    virtual void* allocate();
    // Whether the address belonged to it.
    virtual bool free(void* element);
    virtual bool contains(const void* address);
    // Whether a child holds the address as an element it has handed out.
    bool handsOut(const void* address) const;
    // Takes back an element of the given child, which holds it.
    void freeInChild(PCoreTinyChildBlockAllocator* child, void* element);

    // Takes up to count further elements from the current child, without obtaining a block, onto a chain
    // through their first 8 bytes; answers how many it took.
    int32_t takeFromCurrent(void*& chain, int32_t count);

    uint64_t elementSize;
    uint8_t index = 0;  // in pcore.tiny
    PCoreTinyChildBlockAllocator* current = nullptr;
    PCoreChain children;  // ascending block address
    PCoreChain spare;     // children without a block

private:
    bool outsideChildren(const void* address) const;
    // A child that obtained its block joins the list at its address, so its elements can be found again.
    void list(PCoreTinyChildBlockAllocator* child) {
        if (child->data && !children.holds(child))
            insertByAddress(child);
    }
    void insertByAddress(PCoreTinyChildBlockAllocator* child);
    void settle(PCoreMemBlockAllocator* taker);
};

struct PCoreIndexEntry {
    const char* start;
    const char* end;
    PCoreMemBlockAllocator* allocator;
};

struct PCoreSizeClass {
    uint64_t blockSize;
    int32_t maxCount;
    int32_t count;
};

struct PCoreManager {
    bool enabled = false;
    uint64_t budgetMB = 0;
    int32_t slotCapacity = 0;
    uint64_t allocatedMB = 0;  // never decreases
    PCoreSizeClass classes[kPCoreClassCount] = {
        {314572800, 2, 0}, {209715200, 2, 0}, {104857600, 2, 0}, {52428800, 2, 0},
        {26214400, 2, 0},  {10485760, 5, 0},  {5242880, 10, 0},  {2097152, 1, 0},
    };
    PCoreMemBlockAllocator** slotTable = nullptr;
    int32_t slotCount = 0;
    int32_t firstSlot[kPCoreClassCount] = {};
    // Per class, the first slot that may hold an allocator a whole-block request can take unused: none
    // before it can. Lowered whenever an allocator may have become one (pcoreMayBeUnused).
    int32_t unusedFrom[kPCoreClassCount] = {};
    uint16_t growthMask = 0;
    PCoreIndexEntry* addressIndex = nullptr;  // allocators that hold block memory, by block address
    int32_t addressCount = 0;
    PCoreChain empty;  // allocators holding no allocation, newest at the head
    PCorePagePool bigPool;
    PCorePagePool smallPool;
    PCoreTinyBlockAllocator* tiny[kPCoreTinyCount] = {};
    int32_t reserveNesting = 0;
    // Set at program start and cleared when the manager is switched on; set around the creation of the
    // manager's own records and of the page cache.
    bool busy = true;
};

extern PCoreManager pcore;
// One bit per class from 0 to 6 whose every allocator is handed out whole, busy or fixed and that cannot
// grow: a whole-block request can take none of its blocks until one is released. Written under the lock,
// read without it, so that a request that no block can serve goes to the system heap without the lock.
extern std::atomic<uint32_t> pcoreExhaustedClasses;
// The allocator may now be unused and free to take (emptied, released from busy or whole use, placed).
inline void pcoreMayBeUnused(const PCoreMemBlockAllocator* a) {
    if (a->slot >= 0 && a->slot < pcore.unusedFrom[a->sizeClass])
        pcore.unusedFrom[a->sizeClass] = a->slot;
    if (a->sizeClass >= 0 && (pcoreExhaustedClasses.load(std::memory_order_relaxed) >> a->sizeClass) & 1)
        pcoreExhaustedClasses.fetch_and(~(uint32_t(1) << a->sizeClass), std::memory_order_relaxed);
}
// Tiny children whose block came from the system heap: while there are none, an address outside the
// manager's reservations is system-heap memory and no tiny element. Changed under the lock.
extern std::atomic<int32_t> pcoreHeapTinyChildren;
// The enabled flag as the manager's entry points read it, without a call.
extern std::atomic<bool> pcoreEnabledFlag;
inline bool pcoreEnabled() {
    return pcoreEnabledFlag.load(std::memory_order_acquire);
}
extern PCoreMutex pcoreManagerMutex;
inline PCoreMutex& pcoreMutex() {
    return pcoreManagerMutex;
}

// Creates one of the manager's own records with the busy flag set.
template <class T, class... Args>
T* pcoreNewRecord(Args&&... args) {
    const bool wasBusy = pcore.busy;
    pcore.busy = true;
    T* record = new T(static_cast<Args&&>(args)...);
    pcore.busy = wasBusy;
    return record;
}

struct PCoreBudget {
    uint64_t budgetMB;
    int32_t slotCapacity;
};
// Three quarters of physical memory, at least 1536 MB; one slot per 2 MB of budget.
PCoreBudget pcoreBudgetFor(uint32_t physicalKB);

// Block, index and list steps.
bool pcoreBuildTables();
// Makes sure the tables exist; checked at the start of every allocation.
inline bool pcoreEnsureTables() {
    return (pcore.slotTable && pcore.tiny[0]) || pcoreBuildTables();
}

// The owner a thread found last, in front of the index search: a thread's frees come in runs from the same
// blocks. An entry never changes while it is in the index, so the copy is right as long as no entry has
// left the index since it was taken. Per thread, so that finding an owner writes nothing other threads
// read.
struct PCoreOwnerCache {
    PCoreIndexEntry entry;
    uint64_t removals;  // pcoreIndexRemovals when the entry was copied
};
extern uint64_t pcoreIndexRemovals;  // entries that ever left the index; never goes back, not even on reset
// Initial-exec: the manager is linked into the program, so its thread-locals sit in the static TLS block
// and are reached without a call.
[[gnu::tls_model("initial-exec")]] inline thread_local PCoreOwnerCache pcoreOwnerCache = {
    {nullptr, nullptr, nullptr}, 0};
PCoreMemBlockAllocator* pcoreSearchOwner(const void* address);
inline PCoreMemBlockAllocator* pcoreFindOwner(const void* address) {
    const PCoreOwnerCache& cache = pcoreOwnerCache;
    const char* p = static_cast<const char*>(address);
    if (p >= cache.entry.start && p < cache.entry.end && cache.removals == pcoreIndexRemovals)
        return cache.entry.allocator;
    return pcoreSearchOwner(address);
}
// What each megabyte of the address space is to the manager, one byte per megabyte in a map reserved
// without backing (only the pages that describe blocks are ever written). Block reservations are aligned to
// a megabyte and every block size is a whole number of megabytes, so a chunk belongs to one block. Written
// under the manager lock, read without it.
constexpr int kPCoreChunkShift = 20;
constexpr uint64_t kPCoreChunkCount = uint64_t(1) << (48 - kPCoreChunkShift);
enum : uint8_t {
    kPCoreChunkForeign = 0,     // not the manager's
    kPCoreChunkManaged = 1,     // a block reservation, released only under the lock
    kPCoreChunkBigPages = 2,    // a block carved into pageable 64 KB pages
    kPCoreChunkSmallPages = 3,  // a block carved into pageable 16 KB pages
    kPCoreChunkTiny = 8,  // plus i: the block of a child of tiny allocator i
    // Plus the class: the first megabyte of a block handed out whole to a request (its others are
    // managed), which may be released through the per-thread caches.
    kPCoreChunkWhole = 16,
};
extern uint8_t* pcoreChunkKinds;  // null when the map could not be reserved
inline uint8_t pcoreChunkKind(const void* address) {
    const uint64_t chunk = uint64_t(reinterpret_cast<uintptr_t>(address)) >> kPCoreChunkShift;
    if (!pcoreChunkKinds || chunk >= kPCoreChunkCount)
        return kPCoreChunkForeign;
    return __atomic_load_n(pcoreChunkKinds + chunk, __ATOMIC_RELAXED);
}
void pcoreMarkChunks(const PCoreMemBlockAllocator* a, uint8_t kind);
// Records what the allocator's block is now (after it changed hands): pageable pages and tiny children's
// blocks may be released through the per-thread caches, anything else only under the lock.
void pcorePublishKind(const PCoreMemBlockAllocator* a);
// Whether the address lies in a block reservation of the manager, whatever the block's state.
bool pcoreInReservation(const void* address);

void pcoreIndexInsert(PCoreMemBlockAllocator* a);
void pcoreIndexRemove(PCoreMemBlockAllocator* a);
void pcorePushEmpty(PCoreMemBlockAllocator* a);
PCoreMemBlockAllocator* pcoreCreateAllocator(int sizeClass);  // -1 means class 7
bool pcoreCommit(PCoreMemBlockAllocator* a);
bool pcoreObtainAgain(PCoreMemBlockAllocator* a);
void pcoreReleaseBlockMemory(PCoreMemBlockAllocator* a);
void* pcoreHandOutWhole(PCoreMemBlockAllocator* a, uint64_t& actualSize);
bool pcorePageOut(PCoreMemBlockAllocator* a);
SmartImageCache* pcoreCache();
void* pcoreAllocate(uint64_t size, uint64_t& actualSize, bool force);
bool pcoreFree(void* address);
// The system heap receives only addresses the manager does not own.
void pcoreSystemFree(void* address);

// Page steps.
void pcoreReinitForPages(PCoreMemBlockAllocator* a, uint64_t pageSize);
bool pcoreReleaseThroughPool(PCorePagePool& pool, void* address, PCoreMemBlockAllocator* owner);
void pcoreReleaseWholeBlock(PCoreMemBlockAllocator* a, PCorePagePool& pool);
void* pcoreTinyAllocate(uint64_t size);

// ---- Per-thread caches
//
// Each thread keeps small free lists of tiny elements (one per tiny allocator), of pageable 64 KB and
// 16 KB pages and of whole blocks in front of the shared allocators, so that most allocations and releases
// take no lock. To the shared allocators a cached element is handed out, and a cached block is still
// handed out whole. Block lists are never refilled in advance: a request finding none takes a block
// under the lock. Whole 2 MB blocks (requests from 256 KB to 2 MB) are kept up to four; a block of a
// larger class only one at a time, and only while its class is exhausted (no other thread could have
// had a block of it), so that it serves the thread's next request of the class as it would have anyway. An empty list is refilled under the lock with a run of
// elements from the current child or page allocator; the lists are bounded and given back under the lock
// when they grow, when the thread ends, and before anything reads or reorganises the shared state
// (statistics, the dump, "Reduce Memory", reserves, page-outs, and before a new block is made or the page
// cache gives up a page because no block has a free element). A thread that holds
// the manager lock (the page cache relocating pages, the image library) bypasses its cache, so that pages
// freed during a page-out go back to their block.
//
// A thread works on its own lists without the lock inside a busy mark; a drain from another thread stops
// them first: it raises kPCoreDrainPending, runs a process-wide memory barrier (membarrier), then waits for
// each busy mark to clear. A thread entering its cache afterwards sees the raised flag and takes the lock.
// A free element, cached or not, carries pcoreFreeMark in its bytes 8 to 15: a release of a marked element
// is checked against the handed-out bits after every cache was drained, so an element freed twice is found
// even when its first release went to a cache.

constexpr int kPCoreBigPageList = kPCoreTinyCount;
constexpr int kPCoreSmallPageList = kPCoreTinyCount + 1;
constexpr int kPCoreWholeBlockList = kPCoreTinyCount + 2;  // plus the class
constexpr int kPCoreCachedLists = kPCoreWholeBlockList + kPCoreClassCount;

struct PCoreCachedList {
    void* head = nullptr;  // chained through the elements' first 8 bytes
    // Written by its thread only; read by a drain to see whether it must stop the other threads.
    std::atomic<int32_t> count{0};
};

struct alignas(64) PCoreThreadCache {
    enum State : uint8_t { kUnused, kInUse, kRetired };
    std::atomic<uint32_t> busy{0};
    State state = kUnused;
    int32_t lockDepth = 0;  // manager locks this thread holds
    // Not 0 while the lists must not be used without the lock: the cache is not in use, or the thread
    // holds the lock (lockDepth + 1 while not in use).
    int32_t bypass = 1;
    PCoreCachedList lists[kPCoreCachedLists];
    PCoreThreadCache* previousCache = nullptr;  // every cache in use, under the lock
    PCoreThreadCache* nextCache = nullptr;
};
// Initial-exec and trivially destructible: reached without a call. A thread-local object of its own
// gives the lists back when the thread ends.
[[gnu::tls_model("initial-exec")]] inline thread_local PCoreThreadCache pcoreThreadCache;

// The manager lock, counted for the bypass above. Every manager path takes the lock through it.
class PCoreManagerGuard {
public:
    PCoreManagerGuard() {
        pcoreMutex().lock();
        ++pcoreThreadCache.lockDepth;
        ++pcoreThreadCache.bypass;
    }
    ~PCoreManagerGuard() {
        --pcoreThreadCache.bypass;
        --pcoreThreadCache.lockDepth;
        pcoreMutex().unlock();
    }
    PCoreManagerGuard(const PCoreManagerGuard&) = delete;
    PCoreManagerGuard& operator=(const PCoreManagerGuard&) = delete;
};

// Elements a list holds at most before half of them go back; a refill brings half as many. Per thread
// about 1.7 MB of tiny elements, 2 MB of 64 KB pages, 1 MB of 16 KB pages and 8 MB of 2 MB blocks (a
// block of a larger class is never added to a list that holds one).
static constexpr int32_t kPCoreListLimit[kPCoreCachedLists] = {64, 64, 64, 64, 32, 16, 4, 2, 32, 64,
                                                               1,  1,  1,  1,  1,  1,  1, 4};

// What a thread entering its cache must look at: 0 on the common path. kPCoreDrainPending while a drain
// keeps the threads out; kPCoreFenceOnEntry when the kernel offers no process-wide barrier, so that each
// thread fences itself before it reads the pending flag. Changed only under the lock.
constexpr uint32_t kPCoreDrainPending = 1;
constexpr uint32_t kPCoreFenceOnEntry = 2;
extern std::atomic<uint32_t> pcoreCacheGate;

inline bool pcoreEnterCache(PCoreThreadCache& cache) {
    cache.busy.store(1, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);  // the drain's barrier orders the rest
    const uint32_t gate = pcoreCacheGate.load(std::memory_order_acquire);
    if (gate == 0) [[likely]]
        return true;
    if (gate == kPCoreFenceOnEntry) {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (!(pcoreCacheGate.load(std::memory_order_acquire) & kPCoreDrainPending))
            return true;
    }
    cache.busy.store(0, std::memory_order_release);
    return false;
}

inline void pcoreLeaveCache(PCoreThreadCache& cache) {
    cache.busy.store(0, std::memory_order_release);
}

// By chunk kind: the list a released address goes to (-1: none), the mask its address must clear, and
// the class that must be exhausted for the list to take it (-1: none).
struct PCoreKindList {
    int32_t list;
    int32_t exhaustedClass;
    uint64_t alignment;
};
static constexpr auto kPCoreKindLists = [] {
    std::array<PCoreKindList, 32> table{};
    for (PCoreKindList& entry : table)
        entry = {-1, -1, 0};
    table[kPCoreChunkBigPages] = {kPCoreBigPageList, -1, kPCoreBigPageSize - 1};
    table[kPCoreChunkSmallPages] = {kPCoreSmallPageList, -1, kPCoreSmallPageSize - 1};
    for (int i = 0; i < kPCoreTinyCount; ++i)
        table[kPCoreChunkTiny + i] = {i, -1, kPCoreTinySizes[i] - 1};
    for (int c = 0; c < kPCoreClassCount; ++c) {
        table[kPCoreChunkWhole + c] = {kPCoreWholeBlockList + c, c < kPCoreClassCount - 1 ? c : -1,
                                       (uint64_t(1) << kPCoreChunkShift) - 1};
    }
    return table;
}();
inline int pcoreListFor(uint8_t kind) {
    return kPCoreKindLists[kind & 31].list;
}

inline uint64_t pcoreMarkOf(const void* element) {
    uint64_t mark;
    std::memcpy(&mark, static_cast<const char*>(element) + 8, sizeof mark);
    return mark;
}

// At switch-on, under the lock.
void pcoreSetUpThreadCaches();
// The slow halves of the two below.
void* pcoreRefillThreadCache(int list, bool mayEvict);
void pcoreTrimThreadCache(int list);

// An element from the calling thread's list, refilled under the lock when empty; null when the cache
// cannot serve (the caller then goes to the shared allocators under the lock). Pages: mayEvict as for
// the page request.
inline void* pcoreCachedAllocate(int list, bool mayEvict) {
    PCoreThreadCache& cache = pcoreThreadCache;
    if (cache.bypass == 0 && pcoreEnterCache(cache)) {
        PCoreCachedList& cached = cache.lists[list];
        void* element = cached.head;
        if (element) {
            std::memcpy(&cached.head, element, sizeof cached.head);
            cached.count.store(cached.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        }
        pcoreLeaveCache(cache);
        if (element) {
            std::memset(static_cast<char*>(element) + 8, 0, 8);
            return element;
        }
    }
    return pcoreRefillThreadCache(list, mayEvict);
}

// A whole block of the class from the calling thread's cache, or null (the caller then goes to the
// shared allocators under the lock). Class 7 serves requests from kPCoreTinyLimit to kPCoreTinyChildSize.
inline void* pcoreCachedBlock(int sizeClass = kPCoreClassCount - 1) {
    // The cache's address in a register: indexed by a class known only at run time, the compiler would
    // otherwise reach the list through the thread segment with an offset alone, which the undefined-
    // behaviour sanitizer takes for a null pointer.
    PCoreThreadCache* self = &pcoreThreadCache;
    __asm__("" : "+r"(self));
    PCoreThreadCache& cache = *self;
    if (cache.bypass != 0 || !pcoreEnterCache(cache))
        return nullptr;
    PCoreCachedList& cached = cache.lists[kPCoreWholeBlockList + sizeClass];
    void* block = cached.head;
    if (block) {
        std::memcpy(&cached.head, block, sizeof cached.head);
        cached.count.store(cached.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    }
    pcoreLeaveCache(cache);
    if (block)
        std::memset(static_cast<char*>(block) + 8, 0, 8);
    return block;
}

// Takes a released address into the calling thread's cache when its block allows that; false otherwise.
// Ends the process for an address between elements.
inline bool pcoreCachedRelease(void* address, bool bigPoolOnly) {
    const PCoreKindList entry = kPCoreKindLists[pcoreChunkKind(address) & 31];
    const int list = entry.list;
    if (list < 0 || (bigPoolOnly && list != kPCoreBigPageList))
        return false;
    if (reinterpret_cast<uintptr_t>(address) & entry.alignment) [[unlikely]]
        pcoreInvalidFree(address, "not the start of an allocation");
    if (entry.exhaustedClass >= 0 &&
        !((pcoreExhaustedClasses.load(std::memory_order_relaxed) >> entry.exhaustedClass) & 1))
        return false;
    PCoreThreadCache& cache = pcoreThreadCache;
    // A marked element may be free already: the locked path checks it.
    if (cache.bypass != 0 || pcoreMarkOf(address) == pcoreFreeMark || !pcoreEnterCache(cache))
        return false;
    PCoreCachedList& cached = cache.lists[list];
    if (entry.exhaustedClass >= 0 && cached.head) {
        pcoreLeaveCache(cache);
        return false;
    }
    std::memcpy(static_cast<char*>(address) + 8, &pcoreFreeMark, sizeof pcoreFreeMark);
    std::memcpy(address, &cached.head, sizeof cached.head);
    cached.head = address;
    const int32_t count = cached.count.load(std::memory_order_relaxed) + 1;
    cached.count.store(count, std::memory_order_relaxed);
    pcoreLeaveCache(cache);
    if (count > kPCoreListLimit[list]) [[unlikely]]
        pcoreTrimThreadCache(list);
    return true;
}
// A request above 2 MB (not forced) served without the lock where the lock would serve it the same way:
// by the system heap when the largest block is too small or every class the request may take is
// exhausted, or by the block of such a class that the calling thread keeps. Null: the caller takes the
// lock.
void* pcoreLargeRequestUnlocked(uint64_t size, uint64_t& actualSize);
// Gives system-heap memory back without the lock when the address is plainly no managed memory.
inline bool pcoreReleaseToSystem(void* address) {
    if (!pcoreChunkKinds || pcoreChunkKind(address) != kPCoreChunkForeign ||
        pcoreHeapTinyChildren.load(std::memory_order_relaxed) != 0)
        return false;
    std::free(address);
    return true;
}
// Before a release under the lock: an element that may sit in a cache is checked once every cache was
// drained. Ends the process for an address between elements.
void pcoreCheckRelease(void* address);
// Without the lock, before the calling thread goes to the shared allocators: takes its cache into use.
void pcoreAdoptThreadCache();
// Gives every cached element back to the shared allocators; answers whether any was cached.
bool pcoreDrainThreadCaches();
// Whether a thread's cache may hold a whole block of the class (read without stopping the threads).
bool pcoreThreadCachesHoldBlocks(int sizeClass);
// Empties every cache without giving anything back (the blocks are gone): for the reset only.
void pcoreForgetThreadCaches();
// Memory handed to the program: a cached element's mark is cleared.
inline void* pcoreHandOut(void* element) {
    if (element && pcoreChunkKind(element) >= kPCoreChunkBigPages)
        std::memset(static_cast<char*>(element) + 8, 0, 8);
    return element;
}
// Page steps for the caches.
void* pcoreAllocatePage(PCorePagePool& pool, bool mayEvict, bool fixed);
// Takes up to count further free pages from the pool's current allocator onto a chain; answers how many.
int32_t pcoreTakePagesFromCurrent(PCorePagePool& pool, void*& chain, int32_t count);

// Output of the diagnostic operations, for tests.
void omMemoryDumpUsageTo(std::FILE* out);
void omMemoryReduceTo(std::FILE* out);

// Returns the manager to its state at program start: every block unmapped, every record deleted, switched
// off. Only for tests, with nothing allocated from the manager any more. The hooks stay installed and pass
// to the system heap until the manager is switched on again.
void omMemoryManagerResetForTesting();
