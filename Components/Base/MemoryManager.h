#pragma once
// The paint memory manager: the process-wide owner of the large memory the painting engine lives on.
//
// Memory is held as blocks of eight fixed sizes (2 MB to 300 MB) within a budget derived from physical
// memory. A block is handed out whole to one large request, or carved into equal elements: 64 KB and 16 KB
// pixel pages, and 2 MB children of the tiny allocators that serve requests below 256 KB. When blocks run
// short the manager asks the image library's page cache to move the pages of a block elsewhere or to the
// swap file. Once switched on, its handlers are the allocation hooks, so every omMalloc, omRealloc and
// omFree runs through it; switched off, every entry point passes straight to the system heap.
//
// Every entry point is safe to call from any thread: the manager state is guarded by one process-wide
// recursive lock, which the image library shares through MemoryManagerLock. Tiny elements and pageable
// pages are mostly served and taken back by per-thread caches without the lock; everything that reads the
// shared state gives the caches back first. A release of managed memory that is no live allocation (an
// address between elements, an element released twice) ends the process.

#include <cstdint>

// Called once by the program's entry point, before any worker thread exists, with enable true unless
// QSP_DISABLE_MEMMGMT is set. Enabling sizes the budget, obtains the first block of every class and
// installs the allocation hooks; the manager is never switched off again.
void omMemoryManagerInit(bool enable);
bool omMemoryManagerEnabled();

// The total physical memory in KB that the budget is derived from. The default source reads MemTotal from
// /proc/meminfo; a source installed before omMemoryManagerInit replaces it.
using omPhysicalMemorySource = uint64_t (*)();
void omMemoryManagerSetPhysicalMemorySource(omPhysicalMemorySource source);

// A scoped hold of the manager lock for the image library, which serialises its page cache with the manager.
// Construction does not lock. lock() and unlock() act only while the manager is enabled; the destructor
// unlocks what this holder locked. The lock is recursive for the thread that holds it.
class MemoryManagerLock {
public:
    MemoryManagerLock();
    ~MemoryManagerLock();
    MemoryManagerLock(const MemoryManagerLock&) = delete;
    MemoryManagerLock& operator=(const MemoryManagerLock&) = delete;
    void lock();
    void unlock();

private:
    bool locked_ = false;
};

// Memory of at least size bytes; actualSize receives the usable size (the whole block's size when a block is
// handed out whole). force lifts the rule that keeps a block from requests below a fifth of its size.
void* omMemoryAllocate(uint64_t size, uint64_t& actualSize, bool force);

// The allocation hooks. The free handler answers false for null and true otherwise: it disposes of every
// other address itself, system-heap memory included.
void* omMemoryHookAlloc(uint64_t size);
void* omMemoryHookRealloc(void* pointer, uint64_t size);
bool omMemoryHookFree(void* pointer);

// The usable size of a managed address; 0 for memory the manager does not own.
uint64_t omMemoryUsableSize(const void* pointer);

// An allocation and a release that serve the system heap while the manager is creating its own records,
// and otherwise behave like omMemoryHookAlloc and omMemoryHookFree.
void* omMemoryGuardedAlloc(uint64_t size);
void omMemoryGuardedFree(void* pointer);
// Whether count (at most 5) blocks fit for a whole-block request of size bytes can be found now.
bool omMemoryCanObtainBlocks(uint64_t size, int32_t count);

// Pixel pages: 65536 bytes from the big page pool, 16384 bytes from the small page pool. mayEvict lets the
// page cache give up one of its own pages when nothing else is left; fixed pages (the tiled-image library's)
// live in blocks of their own, which are never paged out. Free a big page with the fixed of its allocation.
void* omMemoryAllocBigPage(bool mayEvict, bool fixed);
void* omMemoryAllocSmallPage(bool mayEvict, bool fixed);
void omMemoryFreeBigPage(void* pointer, bool fixed);
void omMemoryFreeSmallPage(void* pointer);

// A nesting pair around a memory-hungry operation: the outermost reserve sets aside fixed 64 KB page capacity
// for the bytes the operation expects to need; the outermost end gives back what stayed unused.
void omMemoryReserve(uint64_t bytes);
void omMemoryEndReserve();

// Bytes in use in blocks carved into elements (0 when the manager is off).
uint64_t omMemoryUsedBytes();
// "Dump Memory Usage": prints every allocator and tiny allocator on the standard output, then pages out
// every pageable block.
void omMemoryDumpUsage();
// "Reduce Memory": gives the memory of every empty block back to the system; the block is obtained again
// when it is next used.
void omMemoryReduce();
