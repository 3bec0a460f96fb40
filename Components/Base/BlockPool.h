#pragma once
// Fixed-size element pool serving the nodes of the ordered tree and the hash table: one heap block per
// run of elements, freed elements chained through their first 8 bytes and handed out again first.
// Blocks go back to the heap only in freeAll (and the destructor).

#include <cstdint>

struct omBlockPool {
    void* blocks = nullptr;    // most recent block first
    void* freeList = nullptr;  // elements given back with free
    uint64_t elementSize = 8;
    int32_t perBlock = 1;
    uint64_t blockSize = kHeaderSize + 8;
    int32_t usedCount = 0;
    int32_t freeCount = 0;

    // A block starts with a header of this size: the number of elements handed out from it, then the
    // next block.
    static constexpr uint64_t kHeaderSize = 16;

    omBlockPool() noexcept = default;
    omBlockPool(uint64_t size, int32_t elementsPerBlock) noexcept { init(size, elementsPerBlock); }
    omBlockPool(const omBlockPool&) = delete;
    omBlockPool& operator=(const omBlockPool&) = delete;
    ~omBlockPool() { freeAll(); }

    // Element sizes are at least 8 and a multiple of 8, so that every element can hold the free link
    // and pointers inside elements stay aligned. No memory is taken yet.
    void init(uint64_t size, int32_t elementsPerBlock) noexcept;
    // Only while the pool has neither used nor free elements.
    void setBlockCount(int32_t elementsPerBlock) noexcept;
    // Null when the heap refuses a new block.
    void* allocate() noexcept;
    void free(void* element) noexcept;  // null is ignored
    void freeAll() noexcept;
    void swap(omBlockPool& other) noexcept;
};
