// Budget, block classes, whole-block requests and the allocation hooks of the paint memory manager.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "ManagerTestSupport.h"

namespace {

// System-heap memory handed out before any hook was installed.
void* const gEarlyHeapMemory = std::malloc(100);

TEST(MemoryBudget, FollowsPhysicalMemory) {
    struct Case {
        uint32_t physicalKB;
        uint64_t budgetMB;
        int32_t slots;
    };
    const Case cases[] = {
        {4194304, 3072, 1536},    // 4 GB: three quarters
        {1048576, 1536, 768},     // 1 GB: the minimum
        {2097152, 1536, 768},     // 2 GB: 1536 exactly
        {16777216, 12288, 6144},  // 16 GB
        {0, 1536, 768},
    };
    for (const Case& c : cases) {
        const PCoreBudget budget = pcoreBudgetFor(c.physicalKB);
        EXPECT_EQ(budget.budgetMB, c.budgetMB) << c.physicalKB;
        EXPECT_EQ(budget.slotCapacity, c.slots) << c.physicalKB;
    }
}

using MemoryBlocks = ManagerTest;

TEST_F(MemoryBlocks, BudgetStopsNewBlocks) {
    restart(1048576);  // 1 GB: 1536 MB, of which the first blocks hold 692
    std::vector<void*> held;
    auto take = [&](uint64_t size) {
        void* p = omMalloc(size);
        held.push_back(p);
        return omMemoryUsableSize(p);
    };
    // The first 2 MB block and 422 new ones reach the budget ...
    for (int i = 0; i < 423; ++i)
        ASSERT_EQ(take(2 * kMB), 2 * kMB) << i;
    // ... then the smallest first blocks the five-times rule allows, then the system heap.
    EXPECT_EQ(take(2 * kMB), 5 * kMB);
    EXPECT_EQ(take(2 * kMB), 10 * kMB);
    EXPECT_EQ(take(2 * kMB), 0u);
    EXPECT_EQ(pcore.allocatedMB, 1536u);
    freeAll(held);
}

TEST_F(MemoryBlocks, RequestTakesSmallestFittingClass) {
    struct Case {
        uint64_t size;
        uint64_t usable;  // 0: served by the system heap
    };
    const Case cases[] = {
        {2 * kMB, 2 * kMB},    {262144, 2 * kMB},       {2 * kMB + 1, 5 * kMB}, {3 * kMB, 5 * kMB},
        {5 * kMB, 5 * kMB},    {5 * kMB + 1, 10 * kMB}, {11 * kMB, 25 * kMB},   {40 * kMB, 50 * kMB},
        {60 * kMB, 100 * kMB}, {201 * kMB, 300 * kMB},  {314572800, 314572800}, {314572801, 0},
    };
    for (const Case& c : cases) {
        void* p = omMalloc(c.size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(omMemoryUsableSize(p), c.usable) << c.size;
        omFree(p);
    }
}

TEST_F(MemoryBlocks, BlockIsNeverFiveTimesTheRequest) {
    std::vector<void*> held;
    auto take = [&](uint64_t size) {
        void* p = omMalloc(size);
        held.push_back(p);
        return omMemoryUsableSize(p);
    };
    // 3 MB: ten 5 MB blocks, five 10 MB blocks; a 25 MB block would be more than five times the request.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(take(3 * kMB), 5 * kMB);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(take(3 * kMB), 10 * kMB);
    EXPECT_EQ(take(3 * kMB), 0u);
    // 40 MB: 200 MB is exactly five times and allowed, 300 MB is not.
    for (uint64_t expected : {50, 50, 100, 100, 200, 200})
        EXPECT_EQ(take(40 * kMB), expected * kMB);
    EXPECT_EQ(take(40 * kMB), 0u);
    // Forcing lifts the rule.
    uint64_t actual = 0;
    held.push_back(omMemoryAllocate(40 * kMB, actual, true));
    EXPECT_EQ(actual, 300 * kMB);
    held.push_back(omMemoryAllocate(3 * kMB, actual, true));
    EXPECT_EQ(actual, 25 * kMB);
    freeAll(held);
}

TEST_F(MemoryBlocks, ReleasedBlockServesRequestsAfterTheSystemHeapDid) {
    std::vector<void*> held;
    for (int i = 0; i < 15; ++i)
        held.push_back(omMalloc(3 * kMB));  // every 5 MB and 10 MB block
    void* heap = omMalloc(3 * kMB);
    void* moreHeap = omMalloc(3 * kMB);  // the classes are known to be used up
    EXPECT_EQ(omMemoryUsableSize(heap), 0u);
    EXPECT_EQ(omMemoryUsableSize(moreHeap), 0u);
    omFree(heap);
    omFree(held[12]);  // a 10 MB block
    void* again = omMalloc(3 * kMB);
    EXPECT_EQ(again, held[12]);
    omFree(held[3]);  // a 5 MB one
    held[12] = omMalloc(3 * kMB);
    EXPECT_EQ(held[12], held[3]);
    held[3] = again;
    held.push_back(moreHeap);
    freeAll(held);
}

TEST_F(MemoryBlocks, ReleasedBlockServesTheNextRequest) {
    void* first = omMalloc(40 * kMB);
    omFree(first);
    void* second = omMalloc(45 * kMB);
    EXPECT_EQ(second, first);
    omFree(second);
}

TEST_F(MemoryBlocks, FreedBlocksServeInSlotOrder) {
    std::vector<void*> held;
    for (int i = 0; i < 6; ++i)
        held.push_back(omMalloc(3 * kMB));  // six 5 MB blocks, slots in order
    omFree(held[4]);
    omFree(held[1]);
    EXPECT_EQ(omMalloc(3 * kMB), held[1]);
    EXPECT_EQ(omMalloc(3 * kMB), held[4]);
    EXPECT_TRUE(omMemoryCanObtainBlocks(3 * kMB, 4));  // four more of the class are free or can be made
    void* next = omMalloc(3 * kMB);
    EXPECT_EQ(ownerOf(next)->slot, ownerOf(held[5])->slot + 1);
    held.push_back(next);
    freeAll(held);
}

TEST_F(MemoryBlocks, CanObtainBlocksLeavesThemFree) {
    EXPECT_TRUE(omMemoryCanObtainBlocks(40 * kMB, 5));   // 50, 50, 100, 100, 200
    EXPECT_FALSE(omMemoryCanObtainBlocks(40 * kMB, 6));  // more than five are never asked for
    EXPECT_FALSE(omMemoryCanObtainBlocks(400 * kMB, 1));
    void* p = omMalloc(40 * kMB);
    EXPECT_EQ(omMemoryUsableSize(p), 50 * kMB);
    omFree(p);
}

TEST_F(MemoryBlocks, ReallocNeverShrinksAndCopiesWhenGrowing) {
    void* block = omMalloc(11 * kMB);  // a 25 MB block
    EXPECT_EQ(omRealloc(block, 5 * kMB), block);
    EXPECT_EQ(omRealloc(block, 25 * kMB), block);  // the block already holds it
    omFree(block);

    char* tiny = static_cast<char*>(omMalloc(1000));
    EXPECT_EQ(omRealloc(tiny, 10), tiny);
    for (int i = 0; i < 1000; ++i)
        tiny[i] = char(i);
    char* grown = static_cast<char*>(omRealloc(tiny, 3000));
    ASSERT_NE(grown, tiny);
    EXPECT_EQ(omMemoryUsableSize(grown), 4096u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(grown[i], char(i));
    omFree(grown);

    void* fresh = omRealloc(nullptr, 100);
    EXPECT_EQ(omMemoryUsableSize(fresh), 128u);
    omFree(fresh);
}

TEST_F(MemoryBlocks, SystemHeapMemoryPassesThroughTheHooks) {
    // Memory from before the hooks, and from the heap fallback, is freed and resized by the system heap.
    char* early = static_cast<char*>(gEarlyHeapMemory);
    std::memset(early, 7, 100);
    char* moved = static_cast<char*>(omRealloc(early, 200));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(omMemoryUsableSize(moved), 0u);
    EXPECT_EQ(moved[99], 7);
    omFree(moved);

    void* huge = omMalloc(400 * kMB);
    EXPECT_EQ(omMemoryUsableSize(huge), 0u);
    omFree(huge);

    omFree(nullptr);
    EXPECT_FALSE(omMemoryHookFree(nullptr));
}

TEST_F(MemoryBlocks, LockExcludesOtherThreadsAndNests) {
    MemoryManagerLock outer;
    outer.lock();
    MemoryManagerLock inner;  // the lock is recursive for its holder
    inner.lock();
    inner.unlock();
    std::atomic<bool> done{false};
    std::thread other([&] {
        void* p = omMalloc(64);  // needs the manager lock
        omFree(p);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done);
    outer.unlock();
    other.join();
    EXPECT_TRUE(done);
}

}  // namespace
