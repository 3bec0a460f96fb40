// Paging out through the image library's page cache (a fake here): blocks are emptied only when every page
// in them belongs to the cache and is unlocked, pixels survive relocation and swapping, and the cache gives
// up pages when nothing else is left.

#include "ManagerTestSupport.h"

namespace {

using MemoryPageOut = ManagerTest;

bool inside(const void* address, const PCoreMemBlockAllocator* block) {
    const char* p = static_cast<const char*>(address);
    return p >= block->reservation && p < block->reservation + block->blockSize;
}

TEST_F(MemoryPageOut, LockedPageKeepsItsBlock) {
    FakePageCache& cache = FakePageCache::the();
    std::vector<FakePageCache::Page*> pages;
    for (int i = 0; i < 8; ++i)
        pages.push_back(cache.addPage(true));
    PCoreMemBlockAllocator* block = ownerOf(pages[0]->buffer);
    ASSERT_EQ(block->blockSize, 300 * kMB);  // the oldest empty block
    pages[3]->locked = true;

    void* second = omMalloc(300 * kMB);  // the class's second block is created
    EXPECT_EQ(omMemoryUsableSize(second), 300 * kMB);
    void* refused = omMalloc(300 * kMB);  // the first block cannot be emptied: the system heap serves
    EXPECT_EQ(omMemoryUsableSize(refused), 0u);
    EXPECT_EQ(cache.relocations, 0);
    for (auto* page : pages) {
        EXPECT_TRUE(inside(page->buffer, block));
        EXPECT_TRUE(cache.intact(page));
    }
    omFree(refused);

    pages[3]->locked = false;
    void* emptied = omMalloc(300 * kMB);  // now the pages move to another block
    EXPECT_EQ(emptied, static_cast<void*>(block->data));
    EXPECT_EQ(cache.relocations, 1);
    for (auto* page : pages) {
        ASSERT_TRUE(page->inMemory());
        EXPECT_FALSE(inside(page->buffer, block));
        EXPECT_TRUE(cache.intact(page));
    }
    omFree(emptied);
    omFree(second);
}

TEST_F(MemoryPageOut, PagesGoToTheSwapFileWhenNoPageIsFree) {
    restart(1048576);  // 1 GB: the budget allows 422 more 2 MB blocks
    FakePageCache& cache = FakePageCache::the();
    std::vector<void*> held = takeLargeFirstBlocks();
    std::vector<FakePageCache::Page*> pages;
    for (int i = 0; i < 4; ++i)
        pages.push_back(cache.addPage(true));  // in the first 2 MB block
    PCoreMemBlockAllocator* block = ownerOf(pages[0]->buffer);
    for (int i = 0; i < 422; ++i)
        held.push_back(omMalloc(2 * kMB));
    // The budget is spent: the next 2 MB request empties the page block, and with no page left to move
    // them to, the cache writes its pages out.
    void* last = omMalloc(2 * kMB);
    EXPECT_EQ(last, static_cast<void*>(block->data));
    EXPECT_EQ(cache.bigPageCount(), 0);
    EXPECT_EQ(cache.swappedPageCount(), 4);
    for (auto* page : pages)
        EXPECT_TRUE(cache.intact(page));
    omFree(last);
    freeAll(held);
}

TEST_F(MemoryPageOut, CacheGivesUpPagesWhenNothingElseIsLeft) {
    restart(1048576);
    FakePageCache& cache = FakePageCache::the();
    std::vector<void*> held = takeLargeFirstBlocks();
    FakePageCache::Page* locked = cache.addPage(true);
    FakePageCache::Page* spare = cache.addPage(true);
    locked->locked = true;
    PCoreMemBlockAllocator* block = ownerOf(locked->buffer);
    std::vector<void*> pages;  // fill the page block with pages that are not the cache's
    for (int i = 0; i < 30; ++i)
        pages.push_back(omMemoryAllocBigPage(false, false));
    for (void* p : pages)
        ASSERT_TRUE(inside(p, block));
    // Spend the budget; the page block cannot be emptied (a locked page, and pages not in the cache).
    for (;;) {
        void* p = omMalloc(2 * kMB);
        held.push_back(p);
        if (omMemoryUsableSize(p) == 0)
            break;
    }
    EXPECT_EQ(pcore.allocatedMB, 1536u);

    EXPECT_EQ(omMemoryAllocBigPage(false, false), nullptr);  // no eviction allowed: nothing
    void* evicted = omMemoryAllocBigPage(true, false);       // the cache's unlocked page is given up
    EXPECT_TRUE(inside(evicted, block));
    EXPECT_FALSE(spare->inMemory());
    EXPECT_TRUE(cache.intact(spare));
    EXPECT_TRUE(locked->inMemory());

    // A fixed page finds no block to take: it comes from the system heap and goes back there.
    void* fixedPage = omMemoryAllocBigPage(true, true);
    EXPECT_EQ(omMemoryUsableSize(fixedPage), 0u);
    omMemoryFreeBigPage(fixedPage, true);
    void* smallPage = omMemoryAllocSmallPage(false, false);  // no small page anywhere
    EXPECT_EQ(smallPage, nullptr);

    omMemoryFreeBigPage(evicted, false);
    for (void* p : pages)
        omMemoryFreeBigPage(p, false);
    freeAll(held);
}

}  // namespace
