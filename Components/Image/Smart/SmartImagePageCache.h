#pragma once
// The process-wide page cache of smart images: every page that owns a pixel buffer is on one of its lists
// (4-channel and 1-channel pages by recent use, locked pages, swapped pages; changed pages also on the scan
// list). It gives pages their buffers, turns uniform pages solid, writes others to the two swap files and
// reads them back, keeps a byte budget while the paint memory manager is off, and answers the manager's
// requests for buffers and for pages out of a block. Created on first use, never destroyed; every call is
// made under the smart-image lock (SmartImageLock), which the memory manager's calls also hold.

#include <cstdint>

#include "Base/MemoryManager.h"
#include "Base/SmartImageCache.h"
#include "Image/Smart/SwapFile.h"

class SmartImagePage;

// The re-entrant lock of all smart-image state: the memory manager's lock while the manager is on, else
// one of the image library's own, so that painting workers are serialised either way.
class SmartImageLock {
public:
    SmartImageLock();
    ~SmartImageLock();
    SmartImageLock(const SmartImageLock&) = delete;
    SmartImageLock& operator=(const SmartImageLock&) = delete;

private:
    MemoryManagerLock managerLock_;
    bool managed_;
};

class SmartImagePageCache final : public SmartImageCache {
public:
    static constexpr uint32_t kValid = 0x43414348u;  // "CACH"

    // The cache, created (and installed as the memory manager's page cache) on first use.
    static SmartImagePageCache& get();

    void allocateBuffer(SmartImagePage* page);
    void releaseMemory(SmartImagePage* page, void** bufferOut);
    void pageIn(SmartImagePage* page);
    // Moves an in-memory page out (solid when uniform, else to the swap file); the caller keeps the old
    // buffer. False when the page could not be written: it then stays in memory and on its list.
    bool pageOut(SmartImagePage* page);

    void addToLru(SmartImagePage* page);
    void removeFromLru(SmartImagePage* page);
    void addToLocked(SmartImagePage* page);
    void removeFromLocked(SmartImagePage* page);
    void addToSwapped(SmartImagePage* page);
    void removeFromSwapped(SmartImagePage* page);
    void addToScanList(SmartImagePage* page);
    void removeFromScanList(SmartImagePage* page);
    void releaseSwapSlot(SmartImagePage* page);
    // Moves an unlocked in-memory page to the head of its list.
    void moveToHead(SmartImagePage* page);

    void setBudget(uint64_t bytes);
    void adjustBudget(bool shrink, bool growLimited);
    bool scanOne();

    void forgetSwapCopies();
    void swapInAll();
    void imageCreated() { ++liveImages; }
    void imageDestroyed() { --liveImages; }
    void countHit() { ++hits; }
    void countMiss() { ++misses; }
    float hitRatio() const;

    // The memory manager's calls (SmartImageCache).
    void* relinquishBigBuffer() override;
    void* relinquishSmallBuffer() override;
    bool countBuffersInRange(const void* low, const void* high, int32_t wanted, int32_t* flags) override;
    int64_t relocateBuffersInRange(const void* low, const void* high, int32_t wanted, int32_t flags) override;
    int32_t bigPageCount() override { return big.count; }
    int32_t swappedPageCount() override { return swapped.count; }

    // The reserve figure in MiB for a physical memory in MiB, and the initial budget in bytes from it.
    static int64_t reserveMiB(int64_t physicalMiB);
    static uint64_t initialBudget(int64_t physicalMiB);

    struct List {
        SmartImagePage* head = nullptr;
        SmartImagePage* tail = nullptr;
        int32_t count = 0;
    };

    uint32_t signature = kValid;
    uint64_t budget = 0;
    uint64_t bytesInMemory = 0;
    // The bytes the patches of pages swapped out to patches hold (not in bytesInMemory: no page buffers).
    uint64_t patchBytes = 0;
    int64_t hits = 0;
    int64_t misses = 0;
    List scan, big, small, lockedList, swapped;
    SwapFile swap4;
    SwapFile swap1;
    int32_t liveImages = 0;
    bool checking = false;
    bool oldImageId = false;
    int64_t physicalMiB = 2048;

    // Swap writes made so far (what a test counts to see that uniform pages never reach the disk).
    int64_t swapWrites = 0;

private:
    SmartImagePageCache();

    void* newBuffer(int32_t channels, bool mayReclaim);
    void freeBuffer(void* buffer, int32_t channels);
    SmartImagePage* lruVictim(List& list);
    void* harvest(int32_t channels);
    void* evict(List& list);
    void checkLists();
    SwapFile& swapFileFor(const SmartImagePage* page);
};
