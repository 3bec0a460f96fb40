/*
 * Carves fixed-size elements out of heap blocks and recycles freed ones. init settles the element
 * and block sizes; allocate then serves from the free list, the newest block or a new block, in
 * that order. free only relinks an element, so memory returns to the heap through freeAll, which
 * keeps the sizes and leaves the pool ready for use.
 */
#include "Base/BlockPool.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

struct BlockHeader {
    int32_t handedOut;
    void* next;
};
static_assert(sizeof(BlockHeader) == omBlockPool::kHeaderSize);

struct FreeElement {
    FreeElement* next;
};

// Zero when the size does not fit: the pool then hands out nothing.
uint64_t blockSizeFor(uint64_t elementSize, int32_t perBlock) {
    // Dividing first keeps the product below from overflowing; both callers pass a perBlock of at
    // least 1. Elements of 24 bytes, 10 per block, give 24 * 10 + 16 = 256.
    uint64_t limit = (uint64_t(PTRDIFF_MAX) - omBlockPool::kHeaderSize) / uint64_t(perBlock);
    if (elementSize > limit)
        return 0;
    return elementSize * uint64_t(perBlock) + omBlockPool::kHeaderSize;
}

}  // namespace

void omBlockPool::init(uint64_t size, int32_t elementsPerBlock) noexcept {
    freeAll();
    // Rounds up to a multiple of 8: 20 becomes 27 / 8 * 8 = 24.
    elementSize = size < 8 ? 8 : (size + 7) / 8 * 8;
    if (elementSize < size)
        elementSize = UINT64_MAX / 8 * 8;  // wrapped: no block will fit
    perBlock = elementsPerBlock < 1 ? 1 : elementsPerBlock;
    blockSize = blockSizeFor(elementSize, perBlock);
}

void omBlockPool::setBlockCount(int32_t elementsPerBlock) noexcept {
    // With both counts at 0 no block exists, because allocate takes a block only to hand out an
    // element from it at once. A later change of perBlock would misjudge how full existing blocks
    // are.
    if (usedCount != 0 || freeCount != 0)
        return;
    perBlock = elementsPerBlock < 1 ? 1 : elementsPerBlock;
    blockSize = blockSizeFor(elementSize, perBlock);
}

void* omBlockPool::allocate() noexcept {
    if (freeList) {
        FreeElement* element = static_cast<FreeElement*>(freeList);
        freeList = element->next;
        ++usedCount;
        --freeCount;
        return element;
    }
    BlockHeader* block = static_cast<BlockHeader*>(blocks);
    // Only the newest block can have room: another is pushed in front only once it is full.
    if (!block || block->handedOut >= perBlock) {
        if (blockSize == 0)
            return nullptr;
        block = static_cast<BlockHeader*>(std::malloc(size_t(blockSize)));
        if (!block)
            return nullptr;
        block->handedOut = 0;
        block->next = blocks;
        blocks = block;
    }
    char* element = reinterpret_cast<char*>(block) + kHeaderSize + uint64_t(block->handedOut) * elementSize;
    ++block->handedOut;
    ++usedCount;
    return element;
}

void omBlockPool::free(void* element) noexcept {
    if (!element)
        return;
    FreeElement* freed = static_cast<FreeElement*>(element);
    freed->next = static_cast<FreeElement*>(freeList);
    freeList = freed;
    --usedCount;
    ++freeCount;
}

void omBlockPool::freeAll() noexcept {
    void* block = blocks;
    while (block) {
        void* next = static_cast<BlockHeader*>(block)->next;
        std::free(block);
        block = next;
    }
    blocks = nullptr;
    freeList = nullptr;
    usedCount = 0;
    freeCount = 0;
}

// Blocks stay where they are, so element pointers remain valid but must now be freed through the
// other pool.
void omBlockPool::swap(omBlockPool& other) noexcept {
    std::swap(blocks, other.blocks);
    std::swap(freeList, other.freeList);
    std::swap(elementSize, other.elementSize);
    std::swap(perBlock, other.perBlock);
    std::swap(blockSize, other.blockSize);
    std::swap(usedCount, other.usedCount);
    std::swap(freeCount, other.freeCount);
}
