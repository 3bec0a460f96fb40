// Pages, reserve and tiny allocators of the paint memory manager: blocks carved into 64 KB and 16 KB pixel
// pages, fixed page capacity set aside before memory-hungry operations, the tiny allocators that serve
// requests below 256 KB from 2 MB children, and the image library's object pools.

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <sanitizer/asan_interface.h>

#include "Base/MemoryHooks.h"
#include "Base/MemoryManager.h"
#include "Base/MemoryManagerInternal.h"
#include "Base/ObjectPool.h"
#include "Base/SmartImageCache.h"

// ---- Page pools

void pcoreReinitForPages(PCoreMemBlockAllocator* a, uint64_t pageSize) {
    if (a->chain)
        a->chain->remove(a);
    if (a->owner && a->owner->current == a)
        a->owner->current = nullptr;
    a->owner = nullptr;
    a->elementSize = pageSize < 8 ? 8 : pageSize;
    a->elementShift = uint8_t(std::countr_zero(a->elementSize));
    a->frozen = a->frozenAlloc = a->fixed = false;
    a->released = a->data == nullptr;
    a->elementCount = int32_t(a->blockSize / a->elementSize);
    a->usedCount = 0;
    a->buildFreeList();
}

void pcoreReleaseWholeBlock(PCoreMemBlockAllocator* a, PCorePagePool& pool) {
    a->frozen = false;
    a->frozenAlloc = false;
    pcorePushEmpty(a);
    pool.current = nullptr;
}

bool pcoreReleaseThroughPool(PCorePagePool& pool, void* address, PCoreMemBlockAllocator* a) {
    if (!a)
        return false;
    if (a->frozen) {
        if (address != a->data)
            return false;
        pcoreReleaseWholeBlock(a, pool);
        return true;
    }
    // A pool takes back only its own pages: keeping another pool's allocator on its lists would hand out
    // pages of the wrong size.
    if (a->owner != &pool || !a->free(address))
        return false;
    // The allocator's own flag decides the bookkeeping, so a caller's wrong fixed flag cannot corrupt the
    // lists.
    if (a->fixed) {
        pool.fixedList.remove(a);
        if (a->usedCount > 0) {
            pool.fixedList.pushFront(a);
        } else if (pcore.reserveNesting > 0) {
            pool.fixedList.pushBack(a);
        } else {
            a->fixed = false;
            pcorePushEmpty(a);
            pool.current = nullptr;
        }
    } else if (a->usedCount > 0) {
        if (a->freeCount == 1) {  // it was full, hence on no list
            pool.freeList.remove(a);
            pool.freeList.pushFront(a);
            pool.current = a;
        }
    } else {
        pcorePushEmpty(a);
        pool.current = nullptr;
    }
    return true;
}

namespace {

void startServing(PCoreMemBlockAllocator* a, PCorePagePool& pool, bool fixed) {
    pcoreReinitForPages(a, pool.pageSize());
    a->owner = &pool;
    a->fixed = fixed;
    pcorePublishKind(a);
}

// The newest empty allocator not busy, removed from the list.
PCoreMemBlockAllocator* takeNewestEmpty() {
    for (PCoreMemBlockAllocator* a = pcore.empty.head; a; a = a->next) {
        if (!a->frozen && !a->frozenAlloc) {
            pcore.empty.remove(a);
            return a;
        }
    }
    return nullptr;
}

// An allocator for fixed pages when no empty one is left and no new one can be created: the first one, in
// slot order from the second slot, that is unused or can be emptied by paging it out.
PCoreMemBlockAllocator* stealForFixed() {
    for (int32_t i = 1; i < pcore.slotCount; ++i) {
        PCoreMemBlockAllocator* a = pcore.slotTable[i];
        if (!a || a->frozen || a->frozenAlloc || a->fixed)
            continue;
        if (a->usedCount > 0)
            pcorePageOut(a);
        if (a->usedCount == 0)
            return a;
    }
    return nullptr;
}

void* allocateFixedPage(PCorePagePool& pool) {
    if (PCoreMemBlockAllocator* first = pool.fixedList.head) {
        if (void* page = first->allocate()) {
            PCoreMemBlockAllocator* following = first->next;
            if (first->isFull() && following && !following->isFull()) {
                pool.fixedList.remove(first);
                pool.fixedList.pushBack(first);
            }
            return page;
        }
    }
    PCoreMemBlockAllocator* a = takeNewestEmpty();
    if (!a && pcoreDrainThreadCaches())  // cached pages may leave a block empty
        a = takeNewestEmpty();
    if (!a)
        a = pcoreCreateAllocator(7);
    if (!a)
        a = stealForFixed();
    if (!a)
        return std::malloc(pool.pageSize());
    startServing(a, pool, true);
    pool.fixedList.pushFront(a);
    pool.current = a;
    if (void* page = a->allocate())
        return page;
    // The block could not be obtained: the allocator goes back empty instead of idling on the fixed list.
    pool.fixedList.remove(a);
    a->fixed = false;
    pcorePushEmpty(a);
    return std::malloc(pool.pageSize());
}

// A page from a block of the pool with free pages, or from an empty block.
void* pageFromExistingBlocks(PCorePagePool& pool) {
    for (PCoreMemBlockAllocator* a = pool.freeList.head; a; a = a->next) {
        if (a->frozenAlloc || a->frozen || a->freeCount == 0)
            continue;
        if (void* page = a->allocate()) {
            if (a->isFull())
                pool.freeList.remove(a);
            pool.current = a;
            return page;
        }
    }
    // Oldest empty allocators first.
    for (PCoreMemBlockAllocator* a = pcore.empty.tail; a; a = a->previous) {
        if (a->frozenAlloc || a->frozen)
            continue;
        startServing(a, pool, false);
        if (void* page = a->allocate()) {
            pool.freeList.pushFront(a);
            pool.current = a;
            return page;
        }
        pcorePushEmpty(a);  // its block could not be obtained again
        break;
    }
    return nullptr;
}

void* pageFromNewBlock(PCorePagePool& pool) {
    PCoreMemBlockAllocator* created = nullptr;
    for (int c = 0; c < 7 && !created; ++c) {
        if (pcore.growthMask & (1u << c))
            created = pcoreCreateAllocator(c);
    }
    if (!created)
        created = pcoreCreateAllocator(7);
    if (created) {
        startServing(created, pool, false);
        pool.current = created;
        if (void* page = created->allocate()) {
            if (created->usedCount == 1)
                pool.freeList.pushFront(created);
            return page;
        }
        pcorePushEmpty(created);
    }
    pool.current = nullptr;
    return nullptr;
}

void* allocatePageablePage(PCorePagePool& pool, bool mayEvict) {
    if (void* page = pageFromExistingBlocks(pool))
        return page;
    // Pages the threads keep may leave a block free or empty before a new block is made.
    if (pcoreDrainThreadCaches()) {
        if (void* page = pageFromExistingBlocks(pool))
            return page;
    }
    if (void* page = pageFromNewBlock(pool))
        return page;
    if (!mayEvict)
        return nullptr;
    SmartImageCache* cache = pcoreCache();
    void* page = nullptr;
    if (cache)
        page = pool.bigPages ? cache->relinquishBigBuffer() : cache->relinquishSmallBuffer();
    return page ? page : std::malloc(pool.pageSize());
}

}  // namespace

void* pcoreAllocatePage(PCorePagePool& pool, bool mayEvict, bool fixed) {
    if (!pcoreEnsureTables())
        return std::malloc(pool.pageSize());
    if (PCoreMemBlockAllocator* current = pool.current; current && current->fixed == fixed) {
        void* page = current->allocate();
        if (!fixed && current->isFull()) {
            pool.freeList.remove(current);
            pool.current = nullptr;
        }
        if (page)
            return page;
    }
    return fixed ? allocateFixedPage(pool) : allocatePageablePage(pool, mayEvict);
}

int32_t pcoreTakePagesFromCurrent(PCorePagePool& pool, void*& chain, int32_t count) {
    PCoreMemBlockAllocator* a = pool.current;
    if (!a || a->fixed || a->frozen || a->frozenAlloc || !a->committed)
        return 0;
    const int32_t taken = a->takeOnto(chain, count);
    if (a->isFull()) {
        pool.freeList.remove(a);
        pool.current = nullptr;
    }
    return taken;
}

namespace {

void* allocatePage(PCorePagePool& pool, int list, bool mayEvict, bool fixed) {
    if (!pcoreEnabled())
        return std::malloc(pool.pageSize());
    if (!fixed) {
        if (void* page = pcoreCachedAllocate(list, mayEvict))
            return page;
    }
    PCoreManagerGuard guard;
    return pcoreHandOut(pcoreAllocatePage(pool, mayEvict, fixed));
}

}  // namespace

void* omMemoryAllocBigPage(bool mayEvict, bool fixed) {
    return allocatePage(pcore.bigPool, kPCoreBigPageList, mayEvict, fixed);
}

void* omMemoryAllocSmallPage(bool mayEvict, bool fixed) {
    return allocatePage(pcore.smallPool, kPCoreSmallPageList, mayEvict, fixed);
}

void omMemoryFreeBigPage(void* pointer, bool /*fixed: the allocator's own flag decides*/) {
    if (!pcoreEnabled()) {
        std::free(pointer);
        return;
    }
    if (pcoreCachedRelease(pointer, true))
        return;
    pcoreAdoptThreadCache();
    PCoreManagerGuard guard;
    pcoreCheckRelease(pointer);
    if (!pcoreReleaseThroughPool(pcore.bigPool, pointer, pcoreFindOwner(pointer)))
        pcoreSystemFree(pointer);
}

void omMemoryFreeSmallPage(void* pointer) {
    if (!pcoreEnabled()) {
        std::free(pointer);
        return;
    }
    if (pcoreCachedRelease(pointer, false))
        return;
    pcoreAdoptThreadCache();
    PCoreManagerGuard guard;
    pcoreCheckRelease(pointer);
    PCoreMemBlockAllocator* owner = pcoreFindOwner(pointer);
    PCorePagePool& pool = owner && owner->owner ? *owner->owner : pcore.smallPool;
    if (!pcoreReleaseThroughPool(pool, pointer, owner))
        pcoreSystemFree(pointer);
}

// ---- Reserve

void omMemoryReserve(uint64_t bytes) {
    if (!pcoreEnabled())
        return;
    PCoreManagerGuard guard;
    if (pcore.reserveNesting++ != 0 || bytes == 0 || !pcoreEnsureTables())
        return;
    pcoreDrainThreadCaches();
    PCorePagePool& pool = pcore.bigPool;
    int64_t need = int64_t(bytes);
    const auto convert = [&](PCoreMemBlockAllocator* a) {
        startServing(a, pool, true);
        pool.fixedList.pushFront(a);
        need -= int64_t(a->blockSize);
    };
    for (PCoreMemBlockAllocator* a = pool.fixedList.head; a && need > 0; a = a->next)
        need -= int64_t(a->freeCount) * int64_t(kPCoreBigPageSize);
    for (PCoreMemBlockAllocator* a = pcore.empty.tail; a && need > 0;) {
        PCoreMemBlockAllocator* newer = a->previous;
        if (!a->frozenAlloc && !a->frozen)
            convert(a);
        a = newer;
    }
    while (need > 0) {
        PCoreMemBlockAllocator* a = pcoreCreateAllocator(7);
        if (!a)
            break;
        convert(a);
    }
    for (int32_t i = 0; i < pcore.slotCount && need > 0; ++i) {
        PCoreMemBlockAllocator* a = pcore.slotTable[i];
        if (!a || a->frozen || a->frozenAlloc || a->fixed)
            continue;
        if (a->usedCount > 0 && (!pcorePageOut(a) || a->usedCount > 0))
            continue;
        convert(a);
    }
}

void omMemoryEndReserve() {
    if (!pcoreEnabled())
        return;
    PCoreManagerGuard guard;
    if (pcore.reserveNesting <= 0 || --pcore.reserveNesting > 0)
        return;
    PCorePagePool& pool = pcore.bigPool;
    for (PCoreMemBlockAllocator* a = pool.fixedList.head; a;) {
        PCoreMemBlockAllocator* following = a->next;
        if (a->usedCount == 0) {
            pool.fixedList.remove(a);
            a->fixed = false;
            pcorePushEmpty(a);
        }
        a = following;
    }
    pool.current = nullptr;
}

// ---- Tiny allocators

PCoreTinyChildBlockAllocator::PCoreTinyChildBlockAllocator(PCoreTinyBlockAllocator* tinyAllocator,
                                                           uint64_t size)
    : PCoreMemBlockAllocator(nullptr, kPCoreTinyChildSize), tiny(tinyAllocator) {
    elementSize = size;
    elementShift = uint8_t(std::countr_zero(size));
    elementCount = int32_t(blockSize / elementSize);
    committed = true;  // its block comes committed from the manager or the system heap
    buildFreeList();
}

void* PCoreTinyChildBlockAllocator::allocate() {
    if (!data) {
        uint64_t actual = 0;
        void* block = pcoreAllocate(kPCoreTinyChildSize, actual, false);
        if (!block)
            return nullptr;
        data = static_cast<char*>(block);
        if (PCoreMemBlockAllocator* owner = pcoreFindOwner(block); owner && owner->frozen) {
            owner->tinyChild = this;
            pcorePublishKind(owner);
        } else {
            pcoreHeapTinyChildren.store(pcoreHeapTinyChildren.load(std::memory_order_relaxed) + 1,
                                        std::memory_order_relaxed);
        }
        if (actual != blockSize) {
            blockSize = actual;
            elementCount = int32_t(blockSize / elementSize);
        }
        usedCount = 0;
        buildFreeList();
    }
    return popFree();
}

bool PCoreTinyChildBlockAllocator::free(void* element) {
    if (!contains(element))
        return false;
    pushFree(element);
    if (usedCount > 0)
        return true;
    // The last element: the block goes back to the manager, and the child waits for its next first use.
    char* block = data;
    data = nullptr;
    blockSize = kPCoreTinyChildSize;
    elementCount = int32_t(blockSize / elementSize);
    buildFreeList();
    PCoreMemBlockAllocator* owner = pcoreFindOwner(block);
    if (owner) {
        owner->tinyChild = nullptr;
        pcorePublishKind(owner);
    } else {
        pcoreHeapTinyChildren.store(pcoreHeapTinyChildren.load(std::memory_order_relaxed) - 1,
                                    std::memory_order_relaxed);
    }
    if (pcoreReleaseThroughPool(pcore.bigPool, block, owner))
        return true;
    if (owner && owner->owner && pcoreReleaseThroughPool(*owner->owner, block, owner))
        return true;
    pcoreSystemFree(block);
    return true;
}

PCoreTinyBlockAllocator::~PCoreTinyBlockAllocator() {
    if (current && !children.holds(current) && !spare.holds(current))
        delete current;
    while (PCoreMemBlockAllocator* child = children.head) {
        children.remove(child);
        delete child;
    }
    while (PCoreMemBlockAllocator* child = spare.head) {
        spare.remove(child);
        delete child;
    }
}

void PCoreTinyBlockAllocator::insertByAddress(PCoreTinyChildBlockAllocator* child) {
    PCoreMemBlockAllocator* before = children.head;
    while (before && before->data < child->data)
        before = before->next;
    children.insertBefore(child, before);
}

void* PCoreTinyBlockAllocator::allocate() {
    // A child that obtains its block may have the threads' caches drained meanwhile, and every element that
    // goes back makes its child current: the child asked is held here, not read from current again.
    if (PCoreTinyChildBlockAllocator* child = current) {
        if (void* element = child->allocate()) {
            list(child);
            current = child;
            return element;
        }
    }
    for (PCoreMemBlockAllocator* a = children.head; a; a = a->next) {
        if (a == current)
            continue;
        if (void* element = a->allocate()) {
            current = static_cast<PCoreTinyChildBlockAllocator*>(a);
            return element;
        }
    }
    // A current child that never obtained a block is kept: it is the one to try again.
    if (!current || current->data) {
        if (PCoreMemBlockAllocator* parked = spare.head) {
            spare.remove(parked);
            current = static_cast<PCoreTinyChildBlockAllocator*>(parked);
        } else {
            current = pcoreNewRecord<PCoreTinyChildBlockAllocator>(this, elementSize);
        }
    }
    PCoreTinyChildBlockAllocator* child = current;
    void* element = child->allocate();
    list(child);
    current = child;
    return element;
}

int32_t PCoreTinyBlockAllocator::takeFromCurrent(void*& chain, int32_t count) {
    return current && current->data ? current->takeOnto(chain, count) : 0;
}

bool PCoreTinyBlockAllocator::outsideChildren(const void* address) const {
    if (children.length == 0)
        return true;
    const char* p = static_cast<const char*>(address);
    return p < children.head->data || p >= children.tail->data + children.tail->blockSize;
}

bool PCoreTinyBlockAllocator::free(void* element) {
    if (outsideChildren(element))
        return false;
    PCoreMemBlockAllocator* taker = nullptr;
    if (current && current->free(element)) {
        taker = current;
    } else {
        for (PCoreMemBlockAllocator* a = children.head; a && !taker; a = a->next) {
            if (a != current && a->free(element))
                taker = a;
        }
    }
    if (!taker)
        return false;
    settle(taker);
    return true;
}

void PCoreTinyBlockAllocator::freeInChild(PCoreTinyChildBlockAllocator* child, void* element) {
    if (child->free(element))
        settle(child);
}

// A child that took an element back stays current, or waits on the spare list once its block is gone.
void PCoreTinyBlockAllocator::settle(PCoreMemBlockAllocator* taker) {
    if (!taker->data) {
        children.remove(taker);
        if (current == taker)
            current = nullptr;
        spare.pushFront(taker);
    } else if (current != taker) {  // a store of the same value would still take the line from readers
        current = static_cast<PCoreTinyChildBlockAllocator*>(taker);
    }
}

bool PCoreTinyBlockAllocator::contains(const void* address) {
    if (children.length == 0)
        return current && current->contains(address);
    if (outsideChildren(address))
        return false;
    if (children.length == 1)
        return true;
    if (current && current->contains(address))
        return true;
    for (PCoreMemBlockAllocator* a = children.head; a; a = a->next) {
        if (a->contains(address))
            return true;
    }
    return false;
}

bool PCoreTinyBlockAllocator::handsOut(const void* address) const {
    if (current && current->contains(address))
        return current->handsOut(address);
    for (const PCoreMemBlockAllocator* a = children.head; a; a = a->next) {
        if (a->contains(address))
            return a->handsOut(address);
    }
    return false;
}

void* pcoreTinyAllocate(uint64_t size) {
    if (size >= kPCoreTinyLimit || !pcore.tiny[0])
        return nullptr;
    const int first = pcoreFirstTinyFor(size);
    for (int i = first; i < kPCoreTinyCount; ++i) {
        if (void* element = pcore.tiny[i]->allocate())
            return element;
    }
    return nullptr;
}

// ---- Object pools

namespace {

// The 16 bytes in front of a chunk's elements.
struct ChunkHeader {
    int32_t count;        // elements handed out from the chunk
    int32_t fromManager;  // obtained through the memory manager because the system heap refused
    char* next;
};
static_assert(sizeof(ChunkHeader) == 16);

ChunkHeader* headerOf(char* chunk) {
    return reinterpret_cast<ChunkHeader*>(chunk);
}

}  // namespace

PCoreObjectPool::PCoreObjectPool(uint64_t elementSize, uint64_t elementsPerChunk)
    : elementSize_(elementSize < 8 ? 8 : elementSize),
      elementsPerChunk_(elementsPerChunk ? elementsPerChunk : 1) {
    // Elements stay 8-byte aligned behind the 16-byte header.
    elementSize_ = (elementSize_ + 7) & ~uint64_t(7);
    chunkSize_ = elementSize_ * elementsPerChunk_ + sizeof(ChunkHeader);
}

PCoreObjectPool::~PCoreObjectPool() {
    while (char* chunk = chunks_) {
        chunks_ = headerOf(chunk)->next;
        ASAN_UNPOISON_MEMORY_REGION(chunk, chunkSize_);
        if (headerOf(chunk)->fromManager)
            omMemoryHookFree(chunk);
        else
            std::free(chunk);
    }
}

void* PCoreObjectPool::allocate() {
    std::lock_guard<PCoreMutex> guard(lock_);
    void* element;
    if (freeHead_) {
        element = freeHead_;
        ASAN_UNPOISON_MEMORY_REGION(element, elementSize_);
        std::memcpy(&freeHead_, element, sizeof freeHead_);
        --free_;
    } else {
        if (!chunks_ || uint64_t(headerOf(chunks_)->count) == elementsPerChunk_) {
            int32_t fromManager = 0;
            char* chunk = static_cast<char*>(std::malloc(chunkSize_));
            if (!chunk) {
                chunk = static_cast<char*>(omMemoryHookAlloc(chunkSize_));
                fromManager = 1;
            }
            if (!chunk)
                return nullptr;
            *headerOf(chunk) = ChunkHeader{0, fromManager, chunks_};
            chunks_ = chunk;
            total_ += chunkSize_;
        }
        ChunkHeader* header = headerOf(chunks_);
        element = chunks_ + sizeof(ChunkHeader) + uint64_t(header->count) * elementSize_;
        ++header->count;
    }
    // Changed only under the pool's lock and read without it: a plain load and store do.
    used_.store(used_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return element;
}

bool PCoreObjectPool::free(void* element) {
    if (!element)
        return false;
    std::lock_guard<PCoreMutex> guard(lock_);
    std::memcpy(element, &freeHead_, sizeof freeHead_);
    freeHead_ = element;
    // A freed record stays in the pool's chunk, where the address checks would take a use of it for a
    // use of live memory: poisoned, a use after free is reported as one.
    ASAN_POISON_MEMORY_REGION(element, elementSize_);
    used_.store(used_.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    ++free_;
    return true;
}

PCoreObjectPool& omMemoryPageDataPool() {
    static PCoreObjectPool* pool = new PCoreObjectPool(136, 64);  // lives until the process ends
    return *pool;
}

PCoreObjectPool& omMemorySwapSlotPool() {
    static PCoreObjectPool* pool = new PCoreObjectPool(32, 64);
    return *pool;
}
