// The paint memory manager: block classes, the address index, the empty-allocator list, whole-block
// requests and the allocation hooks.

#include "Base/MemoryManager.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "Base/MemoryHooks.h"
#include "Base/MemoryManagerInternal.h"
#include "Base/SystemInfo.h"
#include "Base/SmartImageCache.h"

PCoreManager pcore;
// Constant-initialised and never destroyed: hooks may run before main and during static destruction.
constinit PCoreMutex pcoreManagerMutex;
constinit std::atomic<bool> pcoreEnabledFlag{false};
constinit std::atomic<uint32_t> pcoreExhaustedClasses{0};
constinit std::atomic<int32_t> pcoreHeapTinyChildren{0};
uint64_t pcoreIndexRemovals = 0;
uint8_t* pcoreChunkKinds = nullptr;

namespace {

// MemTotal of /proc/meminfo, as the system information reads and caches it.
uint64_t physicalMemoryFromProc() {
    return omSystemInfo::instance().totalPhysicalMemoryKB();
}

omPhysicalMemorySource physicalMemorySource = &physicalMemoryFromProc;

constexpr uint64_t kChunk = uint64_t(1) << kPCoreChunkShift;

// A range aligned to a megabyte: the surplus of a larger reservation is given back on both sides.
char* reserveBlock(uint64_t size) {
    const uint64_t span = size + kChunk;
    void* range = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED)
        return nullptr;
    char* first = static_cast<char*>(range);
    char* block = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(first) + kChunk - 1) & ~(kChunk - 1));
    if (block != first)
        munmap(first, uint64_t(block - first));
    if (char* end = block + size; end != first + span)
        munmap(end, uint64_t(first + span - end));
    return block;
}

void reserveChunkMap() {
    if (pcoreChunkKinds)
        return;
    void* map = mmap(nullptr, kPCoreChunkCount, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (map != MAP_FAILED)
        pcoreChunkKinds = static_cast<uint8_t*>(map);
}

// An allocator over a newly reserved block of the class, entered into the index and the empty list.
PCoreMemBlockAllocator* newBlockAllocator(int sizeClass) {
    PCoreSizeClass& cls = pcore.classes[sizeClass];
    char* block = reserveBlock(cls.blockSize);
    if (!block)
        return nullptr;
    PCoreMemBlockAllocator* a = pcoreNewRecord<PCoreMemBlockAllocator>(block, cls.blockSize);
    pcoreMarkChunks(a, kPCoreChunkManaged);
    pcoreIndexInsert(a);
    pcorePushEmpty(a);
    ++cls.count;
    if (cls.count >= cls.maxCount)
        pcore.growthMask &= uint16_t(~(1u << sizeClass));
    pcore.allocatedMB += cls.blockSize >> 20;
    return a;
}

void placeInSlot(PCoreMemBlockAllocator* a, int sizeClass, int32_t slot) {
    pcore.slotTable[slot] = a;
    a->slot = slot;
    a->sizeClass = int8_t(sizeClass);
    pcoreMayBeUnused(a);
}

bool usableFlags(const PCoreMemBlockAllocator* a) {
    return a && !a->fixed && !a->frozen && !a->frozenAlloc;
}

int32_t classEnd(int sizeClass) {
    return sizeClass < 7 ? pcore.firstSlot[sizeClass] + pcore.classes[sizeClass].maxCount : pcore.slotCount;
}

// The newest empty allocator of exactly the given block size.
PCoreMemBlockAllocator* newestEmptyOfSize(uint64_t blockSize) {
    for (PCoreMemBlockAllocator* a = pcore.empty.head; a; a = a->next) {
        if (a->blockSize == blockSize && !a->frozen && !a->frozenAlloc)
            return a;
    }
    return nullptr;
}

// The first allocator of the class, in slot order, that a whole-block request may take as it is.
PCoreMemBlockAllocator* firstUnused(int sizeClass) {
    const int32_t end = classEnd(sizeClass);
    for (int32_t i = pcore.unusedFrom[sizeClass]; i < end; ++i) {
        PCoreMemBlockAllocator* a = pcore.slotTable[i];
        if (usableFlags(a) && a->usedCount == 0) {
            pcore.unusedFrom[sizeClass] = i;
            return a;
        }
    }
    pcore.unusedFrom[sizeClass] = end;
    return nullptr;
}

// After a class below 7 served no whole-block request: marks it exhausted when no allocator of it could
// become free without a release (none is pageable, none can be made).
void noteIfExhausted(int sizeClass) {
    const PCoreSizeClass& cls = pcore.classes[sizeClass];
    if (cls.count < cls.maxCount && pcore.allocatedMB < pcore.budgetMB)
        return;
    for (int32_t i = pcore.firstSlot[sizeClass]; i < classEnd(sizeClass); ++i) {
        if (usableFlags(pcore.slotTable[i]))
            return;
    }
    pcoreExhaustedClasses.fetch_or(uint32_t(1) << sizeClass, std::memory_order_relaxed);
}

// An allocator of the class that a whole-block request may take: an unused one, a new one, or one emptied
// by paging out its pages.
PCoreMemBlockAllocator* usableAllocator(int sizeClass) {
    if (sizeClass < 0 || sizeClass > 7)
        return nullptr;
    const int32_t first = pcore.firstSlot[sizeClass];
    const int32_t end = classEnd(sizeClass);
    if (PCoreMemBlockAllocator* a = firstUnused(sizeClass))
        return a;
    // Whole blocks the threads keep are unused to every other request.
    if (pcoreThreadCachesHoldBlocks(sizeClass) && pcoreDrainThreadCaches()) {
        if (PCoreMemBlockAllocator* a = firstUnused(sizeClass))
            return a;
    }
    const PCoreSizeClass& cls = pcore.classes[sizeClass];
    if (cls.count < cls.maxCount) {
        // Pages the threads keep may leave one of the class's blocks unused.
        if (pcoreDrainThreadCaches()) {
            if (PCoreMemBlockAllocator* a = firstUnused(sizeClass))
                return a;
        }
        if (PCoreMemBlockAllocator* a = pcoreCreateAllocator(sizeClass))
            return a;
    }
    PCoreMemBlockAllocator* fewest = nullptr;
    for (int32_t i = first; i < end; ++i) {
        PCoreMemBlockAllocator* a = pcore.slotTable[i];
        if (usableFlags(a) && (!fewest || a->usedCount < fewest->usedCount))
            fewest = a;
    }
    if (fewest) {
        pcorePageOut(fewest);
        if (fewest->usedCount == 0)
            return fewest;
    }
    if (sizeClass == 7) {
        if (PCoreMemBlockAllocator* a = newestEmptyOfSize(kPCoreTinyChildSize))
            return a;
        return pcoreCreateAllocator(7);
    }
    for (int32_t i = first; i < end; ++i) {
        PCoreMemBlockAllocator* a = pcore.slotTable[i];
        if (!usableFlags(a))
            continue;
        pcorePageOut(a);
        if (a->usedCount == 0)
            return a;
    }
    noteIfExhausted(sizeClass);
    return nullptr;
}

// The smallest class whose block holds size bytes.
int bestClass(uint64_t size) {
    int c = 0;
    while (c < 7 && (pcore.classes[c].blockSize < size || pcore.classes[c + 1].blockSize >= size))
        ++c;
    return c;
}

// May a block of the class serve a request of size bytes? Never one more than five times the request,
// unless forced; the 2 MB blocks serve any request.
bool classAllowed(int sizeClass, uint64_t size, bool force) {
    const uint64_t blockSize = pcore.classes[sizeClass].blockSize;
    return force || blockSize == kPCoreTinyChildSize || size * 5 >= blockSize;
}

// The allocator a whole-block request takes: the first usable one from the best class towards the largest.
// Classes only grow towards class 0, so the walk stops at the first class the five-times rule refuses,
// without creating or paging out blocks it could not use.
PCoreMemBlockAllocator* findWholeBlock(uint64_t size, bool force) {
    const int best = bestClass(size);
    if (pcore.classes[best].blockSize < size)
        return nullptr;
    for (int c = best; c >= 0 && classAllowed(c, size, force); --c) {
        if (PCoreMemBlockAllocator* a = usableAllocator(c))
            return a;
    }
    return nullptr;
}

void* wholeBlockRequest(uint64_t size, bool force, uint64_t& actualSize) {
    PCoreMemBlockAllocator* a = findWholeBlock(size, force);
    return a ? pcoreHandOutWhole(a, actualSize) : nullptr;
}

}  // namespace

// ---- Chains

void PCoreChain::pushFront(PCoreMemBlockAllocator* a) {
    a->previous = nullptr;
    a->next = head;
    if (head)
        head->previous = a;
    head = a;
    if (!tail)
        tail = a;
    a->chain = this;
    ++length;
}

void PCoreChain::pushBack(PCoreMemBlockAllocator* a) {
    insertBefore(a, nullptr);
}

void PCoreChain::insertBefore(PCoreMemBlockAllocator* a, PCoreMemBlockAllocator* before) {
    if (before == head) {
        pushFront(a);
        return;
    }
    PCoreMemBlockAllocator* after = before ? before->previous : tail;
    a->previous = after;
    a->next = before;
    after->next = a;
    if (before)
        before->previous = a;
    else
        tail = a;
    a->chain = this;
    ++length;
}

void PCoreChain::remove(PCoreMemBlockAllocator* a) {
    if (a->chain != this)
        return;
    if (a->previous)
        a->previous->next = a->next;
    else
        head = a->next;
    if (a->next)
        a->next->previous = a->previous;
    else
        tail = a->previous;
    a->previous = a->next = nullptr;
    a->chain = nullptr;
    --length;
}

// ---- Block allocators

PCoreMemBlockAllocator::PCoreMemBlockAllocator(char* block, uint64_t size)
    : data(block), blockSize(size), reservation(block) {}

PCoreMemBlockAllocator::~PCoreMemBlockAllocator() {
    std::free(handedOut);
}

void PCoreMemBlockAllocator::clearHandedOut() {
    const size_t words = (size_t(elementCount) + 63) / 64;
    if (elementCount > handedOutBits) {
        std::free(handedOut);
        handedOut = static_cast<uint64_t*>(std::calloc(words, sizeof(uint64_t)));
        handedOutBits = handedOut ? int32_t(words * 64) : 0;
        if (!handedOut)
            elementCount = 0;  // nothing can be handed out without its marks
        return;
    }
    if (words)
        std::memset(handedOut, 0, words * sizeof(uint64_t));
}

void PCoreMemBlockAllocator::buildFreeList() {
    freeHead = nullptr;
    clearHandedOut();
    if (data) {
        freshIndex = 0;
        freeCount = elementCount;
    } else {
        freshIndex = elementCount;
        freeCount = 0;
    }
}

void* PCoreMemBlockAllocator::allocate() {
    if (released && !pcoreObtainAgain(this))
        return nullptr;
    if (frozen || frozenAlloc)
        return nullptr;
    if (!committed && !pcoreCommit(this))
        return nullptr;
    return popFree();
}

bool PCoreMemBlockAllocator::free(void* element) {
    if (!contains(element))
        return false;
    pushFree(element);
    return true;
}

void PCoreMemBlockAllocator::reset() {
    freeHead = nullptr;
    freshIndex = elementCount;
    usedCount = 0;
    freeCount = 0;
}

// ---- Manager state

PCoreBudget pcoreBudgetFor(uint32_t physicalKB) {
    const uint32_t physicalMB = physicalKB >> 10;
    uint32_t budget = (physicalMB * 3u) >> 2;
    if (budget < 1536)
        budget = 1536;
    return {budget, int32_t(budget >> 1)};
}

bool pcoreBuildTables() {
    reserveChunkMap();
    if (!pcore.slotTable) {
        const size_t capacity = size_t(pcore.slotCapacity);
        pcore.slotTable = static_cast<PCoreMemBlockAllocator**>(std::calloc(capacity, sizeof(void*)));
        pcore.addressIndex = static_cast<PCoreIndexEntry*>(std::calloc(capacity, sizeof(PCoreIndexEntry)));
        if (!pcore.slotTable || !pcore.addressIndex) {
            std::free(pcore.slotTable);
            std::free(pcore.addressIndex);
            pcore.slotTable = nullptr;
            pcore.addressIndex = nullptr;
            return false;
        }
        pcore.bigPool.bigPages = true;
        pcore.smallPool.bigPages = false;
        for (int c = 0; c < kPCoreClassCount; ++c) {
            PCoreSizeClass& cls = pcore.classes[c];
            pcore.firstSlot[c] = pcore.unusedFrom[c] = pcore.slotCount;
            pcore.slotCount += cls.maxCount;
            if (PCoreMemBlockAllocator* a = newBlockAllocator(c))
                placeInSlot(a, c, pcore.firstSlot[c]);
            if (cls.count < cls.maxCount)
                pcore.growthMask |= uint16_t(1u << c);
        }
    }
    if (!pcore.tiny[0]) {
        for (int i = 0; i < kPCoreTinyCount; ++i) {
            pcore.tiny[i] = pcoreNewRecord<PCoreTinyBlockAllocator>(kPCoreTinySizes[i]);
            pcore.tiny[i]->index = uint8_t(i);
        }
    }
    return true;
}

PCoreMemBlockAllocator* pcoreCreateAllocator(int sizeClass) {
    if (sizeClass < 0)
        sizeClass = 7;
    if (pcore.allocatedMB >= pcore.budgetMB)
        return nullptr;
    const PCoreSizeClass& cls = pcore.classes[sizeClass];
    int32_t slot;
    if (sizeClass == 7) {
        if (pcore.slotCount >= pcore.slotCapacity)
            return nullptr;
        slot = pcore.slotCount;
    } else {
        if (cls.count >= cls.maxCount)
            return nullptr;
        slot = pcore.firstSlot[sizeClass] + cls.count;
    }
    PCoreMemBlockAllocator* a = newBlockAllocator(sizeClass);
    if (!a)
        return nullptr;
    if (sizeClass == 7)
        ++pcore.slotCount;
    placeInSlot(a, sizeClass, slot);
    return a;
}

// ---- Address index

namespace {

// The index of the first entry whose block starts above the address. The entries hold the block ranges
// themselves, so the search reads one contiguous array; each step halves the range without a branch the
// addresses could make unpredictable.
int32_t upperBound(const void* address) {
    const char* p = static_cast<const char*>(address);
    const PCoreIndexEntry* first = pcore.addressIndex;
    int32_t count = pcore.addressCount;
    if (count == 0)
        return 0;
    while (count > 1) {
        const int32_t half = count / 2;
        first = first[half].start <= p ? first + half : first;
        count -= half;
    }
    return int32_t(first - pcore.addressIndex) + (first->start <= p ? 1 : 0);
}

}  // namespace

PCoreMemBlockAllocator* pcoreSearchOwner(const void* address) {
    const int32_t above = upperBound(address);
    if (above == 0)
        return nullptr;
    const PCoreIndexEntry& entry = pcore.addressIndex[above - 1];
    if (static_cast<const char*>(address) >= entry.end)
        return nullptr;
    pcoreOwnerCache = {entry, pcoreIndexRemovals};
    return entry.allocator;
}

void pcoreIndexInsert(PCoreMemBlockAllocator* a) {
    const int32_t at = upperBound(a->data);
    std::memmove(pcore.addressIndex + at + 1, pcore.addressIndex + at,
                 size_t(pcore.addressCount - at) * sizeof(PCoreIndexEntry));
    pcore.addressIndex[at] = {a->data, a->data + a->blockSize, a};
    ++pcore.addressCount;
}

void pcoreIndexRemove(PCoreMemBlockAllocator* a) {
    const int32_t at = upperBound(a->data) - 1;
    if (at < 0 || pcore.addressIndex[at].allocator != a)
        return;
    ++pcoreIndexRemovals;
    std::memmove(pcore.addressIndex + at, pcore.addressIndex + at + 1,
                 size_t(pcore.addressCount - at - 1) * sizeof(PCoreIndexEntry));
    --pcore.addressCount;
}

// ---- Chunk map

void pcoreMarkChunks(const PCoreMemBlockAllocator* a, uint8_t kind) {
    if (!pcoreChunkKinds || !a->reservation)
        return;
    const uint64_t first = uint64_t(reinterpret_cast<uintptr_t>(a->reservation)) >> kPCoreChunkShift;
    const uint64_t count = (a->blockSize + kChunk - 1) >> kPCoreChunkShift;
    for (uint64_t c = first; c < first + count && c < kPCoreChunkCount; ++c)
        __atomic_store_n(pcoreChunkKinds + c, kind, __ATOMIC_RELAXED);
}

void pcorePublishKind(const PCoreMemBlockAllocator* a) {
    uint8_t kind = kPCoreChunkManaged;
    if (a->tinyChild && a->frozen)
        kind = uint8_t(kPCoreChunkTiny + a->tinyChild->tiny->index);
    else if (a->owner && !a->fixed && !a->frozen)
        kind = a->owner->bigPages ? kPCoreChunkBigPages : kPCoreChunkSmallPages;
    pcoreMarkChunks(a, kind);
    // Only the start of a whole block is a live address: its first megabyte says so.
    if (a->frozen && !a->tinyChild && a->sizeClass >= 0 && pcoreChunkKinds && a->reservation) {
        const uint64_t first = uint64_t(reinterpret_cast<uintptr_t>(a->reservation)) >> kPCoreChunkShift;
        if (first < kPCoreChunkCount)
            __atomic_store_n(pcoreChunkKinds + first, uint8_t(kPCoreChunkWhole + a->sizeClass), __ATOMIC_RELAXED);
    }
}

bool pcoreInReservation(const void* address) {
    if (pcoreChunkKinds)
        return pcoreChunkKind(address) != kPCoreChunkForeign;
    const char* p = static_cast<const char*>(address);
    for (int32_t i = 0; i < pcore.slotCount; ++i) {
        const PCoreMemBlockAllocator* a = pcore.slotTable[i];
        if (a && a->reservation && p >= a->reservation && p < a->reservation + a->blockSize)
            return true;
    }
    return false;
}

// ---- Empty list and block memory

void pcorePushEmpty(PCoreMemBlockAllocator* a) {
    if (a->chain)
        a->chain->remove(a);
    // An allocator that leaves its pool must not stay the pool's current one.
    if (a->owner && a->owner->current == a)
        a->owner->current = nullptr;
    a->owner = nullptr;
    pcore.empty.pushFront(a);
    pcorePublishKind(a);
    pcoreMayBeUnused(a);
}

bool pcoreCommit(PCoreMemBlockAllocator* a) {
    if (a->committed)
        return true;
    if (!a->reservation || mprotect(a->reservation, a->blockSize, PROT_READ | PROT_WRITE) != 0)
        return false;
    // Block memory is written in whole pages over and over: huge pages spare the first touch of every 4 KB
    // (a fault each) and the translation misses of long page runs. Advice only; the block works without.
    madvise(a->reservation, a->blockSize, MADV_HUGEPAGE);
    a->committed = true;
    return true;
}

bool pcoreObtainAgain(PCoreMemBlockAllocator* a) {
    if (!a->released)
        return true;
    a->data = a->reservation;
    if (!pcoreCommit(a)) {
        a->data = nullptr;
        return false;
    }
    a->released = false;
    a->buildFreeList();
    pcoreIndexInsert(a);
    return true;
}

void pcoreReleaseBlockMemory(PCoreMemBlockAllocator* a) {
    if (!a->data)
        return;
    pcoreIndexRemove(a);
    if (a->committed) {
        madvise(a->reservation, a->blockSize, MADV_DONTNEED);
        mprotect(a->reservation, a->blockSize, PROT_NONE);
        a->committed = false;
    }
    a->data = nullptr;
    a->freeHead = nullptr;
    a->released = true;
}

void* pcoreHandOutWhole(PCoreMemBlockAllocator* a, uint64_t& actualSize) {
    // Obtain the memory first: a block that cannot be had is left as it was for the next source.
    if (!pcoreObtainAgain(a) || !pcoreCommit(a))
        return nullptr;
    if (a->chain)
        a->chain->remove(a);
    if (a->owner && a->owner->current == a)
        a->owner->current = nullptr;
    a->owner = nullptr;
    a->frozen = true;
    a->frozenAlloc = true;
    a->reset();
    pcorePublishKind(a);
    actualSize = a->blockSize;
    return a->data;
}

SmartImageCache* pcoreCache() {
    const bool wasBusy = pcore.busy;
    pcore.busy = true;
    SmartImageCache* cache = SmartImageCache::instance();
    pcore.busy = wasBusy;
    return cache;
}

bool pcorePageOut(PCoreMemBlockAllocator* a) {
    // Pages in the threads' caches are no pages of the page cache: they go back to their blocks first.
    pcoreDrainThreadCaches();
    if (a->usedCount < 1)
        return true;
    SmartImageCache* cache = pcoreCache();
    if (!cache || !a->data)
        return false;
    const char* low = a->data;
    const char* high = a->data + a->blockSize;
    int32_t flags = 0;
    if (!cache->countBuffersInRange(low, high, a->usedCount, &flags))
        return false;
    a->frozenAlloc = true;
    cache->relocateBuffersInRange(low, high, a->usedCount, flags);
    a->frozenAlloc = false;
    pcoreMayBeUnused(a);
    return true;
}

void pcoreInvalidFree(const void* address, const char* what) {
    std::fprintf(stderr, "paint memory manager: invalid release of %p (%s)\n", address, what);
    std::fflush(stderr);
    std::abort();
}

void pcoreSystemFree(void* address) {
    // Managed memory that no release path took is no live allocation: an address between elements, inside
    // a whole block, in an empty or released block, or released twice. free() would corrupt the system
    // heap with it, and dropping it would hide the fault that handed it back.
    if (pcoreFindOwner(address) || pcoreInReservation(address))
        pcoreInvalidFree(address, "not a live allocation");
    for (PCoreTinyBlockAllocator* tiny : pcore.tiny) {
        if (tiny && tiny->contains(address))
            pcoreInvalidFree(address, "not a live allocation");
    }
    std::free(address);
}

// ---- Allocation

void* pcoreAllocate(uint64_t size, uint64_t& actualSize, bool force) {
    actualSize = size;
    if (!pcoreEnsureTables())
        return std::malloc(size);
    if (size < kPCoreTinyLimit) {
        if (void* element = pcoreTinyAllocate(size))
            return element;
    }
    if (size > kPCoreLargestBlock)
        return std::malloc(size);
    if (size == kPCoreTinyChildSize) {
        PCoreMemBlockAllocator* a = newestEmptyOfSize(kPCoreTinyChildSize);
        if (!a && pcoreDrainThreadCaches())
            a = newestEmptyOfSize(kPCoreTinyChildSize);
        if (!a)
            a = pcoreCreateAllocator(7);
        if (a) {
            if (void* block = pcoreHandOutWhole(a, actualSize))
                return block;
        }
    }
    if (void* block = wholeBlockRequest(size, force, actualSize))
        return block;
    if (size <= kPCoreTinyChildSize) {
        if (PCoreMemBlockAllocator* a = pcoreCreateAllocator(7)) {
            if (void* block = pcoreHandOutWhole(a, actualSize))
                return block;
        }
    }
    if (void* memory = std::malloc(size))
        return memory;
    return force ? nullptr : wholeBlockRequest(size, true, actualSize);
}

bool pcoreFree(void* address) {
    PCoreMemBlockAllocator* owner = pcoreFindOwner(address);
    if (owner && owner->tinyChild) {
        // The child's block is the whole of this block: no other child can hold the address.
        PCoreTinyChildBlockAllocator* child = owner->tinyChild;
        child->tiny->freeInChild(child, address);
        return true;
    }
    // Other tiny children live in system-heap memory: a block's address is never their element.
    if (!owner) {
        for (PCoreTinyBlockAllocator* tiny : pcore.tiny) {
            if (tiny && tiny->free(address))
                return true;
        }
    }
    if (pcoreReleaseThroughPool(pcore.bigPool, address, owner))
        return true;
    if (owner && owner->owner && owner->owner != &pcore.bigPool &&
        pcoreReleaseThroughPool(*owner->owner, address, owner)) {
        return true;
    }
    pcoreSystemFree(address);
    return true;
}

namespace {

uint64_t usableSize(const void* address) {
    PCoreMemBlockAllocator* owner = pcoreFindOwner(address);
    if (owner && owner->tinyChild)
        return owner->tinyChild->tiny->elementSize;
    if (!owner) {
        for (PCoreTinyBlockAllocator* tiny : pcore.tiny) {
            if (tiny && tiny->contains(address))
                return tiny->elementSize;
        }
        return 0;
    }
    return owner->frozen || !owner->owner ? owner->blockSize : owner->elementSize;
}

// Whether managed memory at the address is an allocation still handed out: an element whose bit is set,
// or a block handed out whole, at its start. Memory the manager does not hold is the system heap's.
bool isLive(const void* address) {
    PCoreMemBlockAllocator* owner = pcoreFindOwner(address);
    if (owner && owner->tinyChild)
        return owner->tinyChild->handsOut(address);
    if (!owner) {
        for (PCoreTinyBlockAllocator* tiny : pcore.tiny) {
            if (tiny && tiny->contains(address))
                return tiny->handsOut(address);
        }
        return !pcoreInReservation(address);
    }
    if (owner->frozen || !owner->owner)
        return owner->frozen && address == owner->data;
    return owner->handsOut(address);
}

}  // namespace

void* pcoreLargeRequestUnlocked(uint64_t size, uint64_t& actualSize) {
    if (size > kPCoreLargestBlock) {
        void* memory = std::malloc(size);
        actualSize = size;
        return memory;
    }
    const uint32_t exhausted = pcoreExhaustedClasses.load(std::memory_order_relaxed);
    if (exhausted == 0)
        return nullptr;
    // The smallest class that holds the request, then the larger ones the five-times rule allows.
    int c = kPCoreClassCount - 2;
    while (c > 0 && pcore.classes[c].blockSize < size)
        --c;
    for (; c >= 0 && size * 5 >= pcore.classes[c].blockSize; --c) {
        if (!((exhausted >> c) & 1))
            return nullptr;
        if (pcoreThreadCache.lists[kPCoreWholeBlockList + c].count.load(std::memory_order_relaxed) > 0) {
            if (void* block = pcoreCachedBlock(c)) {
                actualSize = pcore.classes[c].blockSize;
                return block;
            }
        }
    }
    void* memory = std::malloc(size);
    actualSize = size;
    return memory;
}

// ---- Public entry points

void omMemoryManagerSetPhysicalMemorySource(omPhysicalMemorySource source) {
    physicalMemorySource = source ? source : &physicalMemoryFromProc;
}

void omMemoryManagerInit(bool enable) {
    PCoreManagerGuard guard;
    if (!enable || pcore.enabled)
        return;
    const PCoreBudget budget = pcoreBudgetFor(uint32_t(physicalMemorySource()));
    pcore.budgetMB = budget.budgetMB;
    pcore.slotCapacity = budget.slotCapacity;
    if (!pcoreEnsureTables())
        return;
    pcoreSetUpThreadCaches();
    omSetMemoryHooks(omMemoryHookAlloc, omMemoryHookRealloc, omMemoryHookFree);
    pcore.busy = false;
    pcore.enabled = true;
    pcoreEnabledFlag.store(true, std::memory_order_release);
}

bool omMemoryManagerEnabled() {
    return pcoreEnabled();
}

MemoryManagerLock::MemoryManagerLock() {
    pcoreMutex();
}

MemoryManagerLock::~MemoryManagerLock() {
    if (locked_)
        unlock();
}

void MemoryManagerLock::lock() {
    if (!pcoreEnabled())
        return;
    pcoreMutex().lock();
    ++pcoreThreadCache.lockDepth;
    ++pcoreThreadCache.bypass;
    locked_ = true;
}

void MemoryManagerLock::unlock() {
    if (!locked_)
        return;
    locked_ = false;
    --pcoreThreadCache.bypass;
    --pcoreThreadCache.lockDepth;
    pcoreMutex().unlock();
}

void* omMemoryAllocate(uint64_t size, uint64_t& actualSize, bool force) {
    if (!pcoreEnabled()) {
        actualSize = size;
        return std::malloc(size);
    }
    if (size < kPCoreTinyLimit) {
        if (void* element = pcoreCachedAllocate(pcoreFirstTinyFor(size), false)) {
            actualSize = size;
            return element;
        }
    } else if (size <= kPCoreTinyChildSize) {
        if (void* block = pcoreCachedBlock()) {
            actualSize = kPCoreTinyChildSize;
            return block;
        }
        pcoreAdoptThreadCache();  // so that the block's release may be cached
    } else if (!force) {
        if (void* memory = pcoreLargeRequestUnlocked(size, actualSize))
            return memory;
        pcoreAdoptThreadCache();
    }
    PCoreManagerGuard guard;
    return pcoreHandOut(pcoreAllocate(size, actualSize, force));
}

namespace {

// Kept out of line, so that the cached path needs no frame.
[[gnu::noinline]] bool releaseLocked(void* pointer) {
    if (!pcoreEnabled()) {
        std::free(pointer);
        return true;
    }
    if (pcoreReleaseToSystem(pointer))
        return true;
    pcoreAdoptThreadCache();
    PCoreManagerGuard guard;
    pcoreCheckRelease(pointer);
    return pcoreFree(pointer);
}

[[gnu::noinline]] void* allocateLocked(uint64_t size) {
    uint64_t actualSize;
    PCoreManagerGuard guard;
    return pcoreHandOut(pcoreAllocate(size, actualSize, false));
}

}  // namespace

void* omMemoryHookAlloc(uint64_t size) {
    if (size < kPCoreTinyLimit && pcoreEnabled()) {
        if (void* element = pcoreCachedAllocate(pcoreFirstTinyFor(size), false))
            return element;
        return allocateLocked(size);
    }
    if (size <= kPCoreTinyChildSize && pcoreEnabled()) {
        if (void* block = pcoreCachedBlock())
            return block;
        pcoreAdoptThreadCache();
        return allocateLocked(size);
    }
    uint64_t actualSize;
    return omMemoryAllocate(size, actualSize, false);
}

bool omMemoryHookFree(void* pointer) {
    if (!pointer)
        return false;
    if (pcoreEnabled() && pcoreCachedRelease(pointer, false))
        return true;
    return releaseLocked(pointer);
}

void* omMemoryHookRealloc(void* pointer, uint64_t size) {
    if (!pcoreEnabled())
        return std::realloc(pointer, size);
    PCoreManagerGuard guard;
    uint64_t actualSize;
    if (!pointer)
        return pcoreHandOut(pcoreAllocate(size, actualSize, false));
    pcoreCheckRelease(pointer);
    // Released memory may already be handed out again: growing it in place or copying it would hand one
    // block to two owners.
    if (!isLive(pointer))
        pcoreInvalidFree(pointer, "double free");
    const uint64_t usable = usableSize(pointer);
    if (usable == 0)
        return std::realloc(pointer, size);
    if (usable >= size)
        return pointer;  // managed memory never shrinks
    void* moved = pcoreHandOut(pcoreAllocate(size, actualSize, false));
    if (!moved)
        return nullptr;
    std::memcpy(moved, pointer, usable);
    pcoreFree(pointer);
    return moved;
}

uint64_t omMemoryUsableSize(const void* pointer) {
    if (!pointer || !pcoreEnabled())
        return 0;
    PCoreManagerGuard guard;
    return usableSize(pointer);
}

void* omMemoryGuardedAlloc(uint64_t size) {
    {
        PCoreManagerGuard guard;
        if (pcore.busy)
            return std::malloc(size);
    }
    return omMemoryHookAlloc(size);
}

void omMemoryGuardedFree(void* pointer) {
    // The free handler already gives the system heap every address the manager does not own, so it serves
    // memory handed out while busy as well.
    if (!omMemoryHookFree(pointer))
        std::free(pointer);
}

bool omMemoryCanObtainBlocks(uint64_t size, int32_t count) {
    if (count > 5 || !pcoreEnabled())
        return false;
    PCoreManagerGuard guard;
    if (!pcoreEnsureTables() || size > kPCoreLargestBlock)
        return false;
    PCoreMemBlockAllocator* found[5];
    int32_t n = 0;
    while (n < count) {
        PCoreMemBlockAllocator* a = findWholeBlock(size, false);
        if (!a)
            break;
        a->frozenAlloc = true;
        found[n++] = a;
    }
    for (int32_t i = 0; i < n; ++i) {
        found[i]->frozenAlloc = false;
        pcoreMayBeUnused(found[i]);
    }
    return n == count;
}

void omMemoryManagerResetForTesting() {
    PCoreManagerGuard guard;
    pcoreForgetThreadCaches();
    for (PCoreTinyBlockAllocator*& tiny : pcore.tiny) {
        delete tiny;
        tiny = nullptr;
    }
    for (int32_t i = 0; i < pcore.slotCount; ++i) {
        PCoreMemBlockAllocator* a = pcore.slotTable ? pcore.slotTable[i] : nullptr;
        if (!a)
            continue;
        pcoreMarkChunks(a, kPCoreChunkForeign);
        munmap(a->reservation, a->blockSize);
        delete a;
    }
    std::free(pcore.slotTable);
    std::free(pcore.addressIndex);
    pcore.~PCoreManager();
    new (&pcore) PCoreManager();
    ++pcoreIndexRemovals;  // the blocks are gone: no thread may find an owner it found before
    pcoreExhaustedClasses.store(0, std::memory_order_relaxed);
    pcoreHeapTinyChildren.store(0, std::memory_order_relaxed);
    pcoreEnabledFlag.store(false, std::memory_order_release);
}
