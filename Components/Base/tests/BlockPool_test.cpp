/*
 * Exercises a pool that carves equal-sized elements out of larger blocks, reading its counters and
 * pointers directly after each step. An element is followed from the first allocation, which
 * creates a block, through release onto a list that later allocations drain first, to the freeing
 * of all blocks. An element must go back to the pool that owns its block, and swap moves that
 * ownership along with the counters.
 */
#include "Base/BlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(BlockPool, ElementSizesAreAtLeastEightAndKeepPointersAligned) {
    struct Case {
        uint64_t requested;
        uint64_t used;
    };
    for (Case c : {Case{0, 8}, Case{4, 8}, Case{8, 8}, Case{12, 16}, Case{40, 40}, Case{41, 48}}) {
        omBlockPool pool;
        pool.init(c.requested, 10);
        EXPECT_EQ(pool.elementSize, c.used) << c.requested;
        // A block holds 16 bytes besides its elements: a request for 12 is rounded up to 16,
        // giving 16 * 10 + 16 = 176.
        EXPECT_EQ(pool.blockSize, c.used * 10 + 16) << c.requested;
        EXPECT_EQ(pool.blocks, nullptr);  // no memory until the first allocation
    }
}

TEST(BlockPool, HandsOutBlockElementsInOrderAndReusesFreedOnesFirst) {
    omBlockPool pool(24, 3);
    char* a = static_cast<char*>(pool.allocate());
    char* b = static_cast<char*>(pool.allocate());
    char* c = static_cast<char*>(pool.allocate());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, static_cast<char*>(pool.blocks) + 16);
    EXPECT_EQ(b, a + 24);
    EXPECT_EQ(c, a + 48);
    char* d = static_cast<char*>(pool.allocate());  // the first block is used up
    EXPECT_EQ(d, static_cast<char*>(pool.blocks) + 16);
    EXPECT_EQ(pool.usedCount, 4);

    pool.free(b);
    pool.free(c);
    // Null must leave both counters alone: 4 handed out less b and c is 2.
    pool.free(nullptr);
    EXPECT_EQ(pool.usedCount, 2);
    EXPECT_EQ(pool.freeCount, 2);
    EXPECT_EQ(pool.allocate(), c);  // last freed, first reused
    EXPECT_EQ(pool.allocate(), b);
    EXPECT_EQ(pool.freeCount, 0);
    char* e = static_cast<char*>(pool.allocate());
    // The free list is empty again, so the element after d in the second block comes next.
    EXPECT_EQ(e, d + 24);  // back to the newest block

    pool.freeAll();
    EXPECT_EQ(pool.blocks, nullptr);
    EXPECT_EQ(pool.freeList, nullptr);
    EXPECT_EQ(pool.usedCount, 0);
    EXPECT_NE(pool.allocate(), nullptr);
}

TEST(BlockPool, BlockCountChangesOnlyWhileNothingIsHandedOut) {
    omBlockPool pool(8, 10);
    pool.setBlockCount(4);
    EXPECT_EQ(pool.perBlock, 4);
    EXPECT_EQ(pool.blockSize, 4u * 8 + 16);
    void* element = pool.allocate();
    pool.setBlockCount(100);
    EXPECT_EQ(pool.perBlock, 4);
    pool.free(element);
    pool.setBlockCount(100);  // a free element still counts
    EXPECT_EQ(pool.perBlock, 4);
}

TEST(BlockPool, SwapExchangesEverything) {
    omBlockPool a(16, 2);
    omBlockPool b(32, 5);
    void* fromA = a.allocate();
    a.swap(b);
    EXPECT_EQ(a.elementSize, 32u);
    EXPECT_EQ(a.usedCount, 0);
    EXPECT_EQ(b.elementSize, 16u);
    EXPECT_EQ(b.usedCount, 1);
    // After the swap b owns the block that this element came from.
    b.free(fromA);
    EXPECT_EQ(b.allocate(), fromA);
}

TEST(BlockPool, ABlockTooLargeForTheAddressSpaceIsRefused) {
    // Four elements of 2^62 bytes make 2^64, which wraps to 0 in 64 bits, so the size has to be
    // checked before any memory is requested.
    omBlockPool pool(uint64_t(1) << 62, 4);
    EXPECT_EQ(pool.allocate(), nullptr);
    EXPECT_EQ(pool.usedCount, 0);
    EXPECT_EQ(pool.blocks, nullptr);
}

}  // namespace
