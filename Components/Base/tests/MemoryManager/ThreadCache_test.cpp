// The threads' caches of free tiny elements, pages and whole 2 MB blocks: what they hold counts as free for
// every statistic, page-out, new block and thread end, and a live element that happens to carry the cached
// elements' mark is released normally.

#include <atomic>
#include <thread>

#include "ManagerTestSupport.h"

namespace {

using MemoryThreadCache = ManagerTest;

// A thread that allocates and releases pages and tiny elements, so that its cache holds them, and waits
// until it is let go.
class CachingThread {
public:
    CachingThread() {
        thread_ = std::thread([this] {
            std::vector<void*> big, small, tiny;
            for (int i = 0; i < 20; ++i) {
                big.push_back(omMemoryAllocBigPage(false, false));
                small.push_back(omMemoryAllocSmallPage(false, false));
                tiny.push_back(omMalloc(100));
            }
            firstBig = big[0];
            wholeBlock = omMalloc(262144);
            for (int i = 0; i < 20; ++i) {
                omMemoryFreeBigPage(big[i], false);
                omMemoryFreeSmallPage(small[i]);
                omFree(tiny[i]);
            }
            omFree(wholeBlock);
            cached = true;
            cached.notify_all();
            letGo.wait(false);
        });
        cached.wait(false);
    }
    ~CachingThread() { end(); }
    void end() {
        letGo = true;
        letGo.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    void* firstBig = nullptr;
    void* wholeBlock = nullptr;  // a 2 MB block, released

private:
    std::atomic<bool> cached{false};
    std::atomic<bool> letGo{false};
    std::thread thread_;
};

TEST_F(MemoryThreadCache, CachedElementsOfALiveThreadAreNotInUse) {
    CachingThread other;
    PCoreMemBlockAllocator* block = ownerOf(other.firstBig);
    EXPECT_EQ(omMemoryUsedBytes(), 0u);  // gives the other thread's cache back first
    EXPECT_TRUE(pcore.empty.holds(block));
    EXPECT_EQ(pcore.tiny[1]->children.length, 0);
}

TEST_F(MemoryThreadCache, BlockCachedByALiveThreadServesOtherRequests) {
    CachingThread other;
    PCoreMemBlockAllocator* cached = ownerOf(other.wholeBlock);
    EXPECT_TRUE(cached->frozen);  // in use to the manager while the thread keeps it
    const uint64_t allocated = pcore.allocatedMB;
    // No 2 MB block is unused but the cached one (and the tiny child's, once the thread's elements are
    // back): the request takes one of them instead of a new block.
    uint64_t actual = 0;
    void* block = omMemoryAllocate(300000, actual, false);
    EXPECT_EQ(actual, 2 * kMB);
    EXPECT_EQ(pcore.allocatedMB, allocated);
    EXPECT_FALSE(cached->frozen && block != other.wholeBlock);
    omFree(block);
}

TEST_F(MemoryThreadCache, ReduceAndDumpSeeCachedBlocksEmpty) {
    CachingThread other;
    PCoreMemBlockAllocator* cached = ownerOf(other.wholeBlock);
    std::FILE* out = std::tmpfile();
    omMemoryReduceTo(out);
    EXPECT_TRUE(pcore.empty.holds(cached));
    EXPECT_TRUE(cached->released);
    std::fclose(out);
}

TEST_F(MemoryThreadCache, EndingThreadGivesItsCacheBack) {
    CachingThread other;
    PCoreMemBlockAllocator* block = ownerOf(other.firstBig);
    PCoreMemBlockAllocator* whole = ownerOf(other.wholeBlock);
    other.end();
    // Read without draining: the thread's end did it.
    EXPECT_TRUE(pcore.empty.holds(block));
    EXPECT_TRUE(pcore.empty.holds(whole));
    EXPECT_FALSE(whole->frozen);
    EXPECT_EQ(pcore.bigPool.freeList.length, 0);
    EXPECT_EQ(pcore.smallPool.freeList.length, 0);
    EXPECT_EQ(pcore.tiny[1]->children.length, 0);
}

TEST_F(MemoryThreadCache, PageOutEmptiesABlockWhosePagesAnotherThreadKeeps) {
    CachingThread other;  // its pages came from the oldest empty block, the first 300 MB one
    PCoreMemBlockAllocator* block = ownerOf(other.firstBig);
    ASSERT_EQ(block->blockSize, 300 * kMB);
    FakePageCache& cache = FakePageCache::the();
    std::vector<FakePageCache::Page*> pages;
    for (int i = 0; i < 4; ++i)
        pages.push_back(cache.addPage(true));
    ASSERT_EQ(ownerOf(pages[0]->buffer), block);

    void* second = omMalloc(300 * kMB);   // the class's second block
    void* emptied = omMalloc(300 * kMB);  // the cache's four pages move out; the thread's are free
    EXPECT_EQ(emptied, static_cast<void*>(block->data));
    EXPECT_EQ(cache.relocations, 1);
    for (auto* page : pages)
        EXPECT_TRUE(cache.intact(page));
    omFree(emptied);
    omFree(second);
}

TEST_F(MemoryThreadCache, ThreadReusesItsBlockAndKeepsFourAtMost) {
    std::vector<void*> blocks;
    for (int i = 0; i < 8; ++i)
        blocks.push_back(omMalloc(262144 + uint64_t(i) * 200000));
    omFree(blocks[7]);
    EXPECT_EQ(omMalloc(2 * kMB), blocks[7]);  // straight from the thread's cache
    for (void* block : blocks)
        omFree(block);
    // Beyond four, half of them went back to the manager at once.
    int32_t empty = 0;
    for (void* block : blocks)
        empty += pcore.empty.holds(ownerOf(block)) ? 1 : 0;
    EXPECT_EQ(empty, 6);
    EXPECT_EQ(omMemoryUsedBytes(), 0u);
    for (void* block : blocks)
        EXPECT_TRUE(pcore.empty.holds(ownerOf(block)));
}

TEST_F(MemoryThreadCache, LiveElementCarryingTheMarkIsReleasedNormally) {
    void* p = omMalloc(100);
    void* q = omMalloc(100);
    omFree(q);  // cached: its bytes 8 to 15 hold the mark
    std::memcpy(static_cast<char*>(p) + 8, static_cast<char*>(q) + 8, 8);
    omFree(p);
    EXPECT_EQ(omMemoryUsedBytes(), 0u);
    void* again = omMalloc(100);  // both are free again: no abort, no loss
    void* more = omMalloc(100);
    EXPECT_TRUE((again == p && more == q) || (again == q && more == p));
    omFree(again);
    omFree(more);
}

}  // namespace
