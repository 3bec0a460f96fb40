#pragma once
// A locked pool of equal small records, carved from chunks that stay with the pool: the image library
// keeps its page records and swap-slot records here.

#include <atomic>
#include <cstdint>

#include "Base/MemoryManagerMutex.h"

class PCoreObjectPool {
public:
    // Element sizes below 8 become 8.
    PCoreObjectPool(uint64_t elementSize, uint64_t elementsPerChunk);
    // Returns every chunk to where it came from.
    ~PCoreObjectPool();
    PCoreObjectPool(const PCoreObjectPool&) = delete;
    PCoreObjectPool& operator=(const PCoreObjectPool&) = delete;

    // An element, or null when neither the system heap nor the memory manager can supply a chunk.
    void* allocate();
    // Takes an element back; answers true (null is ignored and answers false).
    bool free(void* element);

    int32_t usedCount() const { return used_.load(std::memory_order_relaxed); }
    int32_t freeCount() const { return free_; }
    uint64_t totalBytes() const { return total_; }

private:
    PCoreMutex lock_;
    void* freeHead_ = nullptr;
    char* chunks_ = nullptr;  // newest first
    uint64_t elementSize_;
    uint64_t chunkSize_;
    uint64_t total_ = 0;
    uint64_t elementsPerChunk_;
    std::atomic<int32_t> used_{0};
    int32_t free_ = 0;
};

// The image library's two pools: 136-byte page records ("PageData", counted in the usage dump) and 32-byte
// swap-slot records, 64 per chunk each. They live until the process ends.
PCoreObjectPool& omMemoryPageDataPool();
PCoreObjectPool& omMemorySwapSlotPool();
