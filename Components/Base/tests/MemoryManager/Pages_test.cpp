// Page pools, fixed pages, the reserve and the tiny allocators of the paint memory manager.

#include <algorithm>
#include <map>
#include <random>

#include "ManagerTestSupport.h"

namespace {

using MemoryPages = ManagerTest;

// Each count is the block size divided by the page size, with nothing lost to a header inside the
// block: 300 MB / 64 KB = 4800, 2 MB / 64 KB = 32 and 2 MB / 16 KB = 128.
TEST_F(MemoryPages, BlocksAreCarvedIntoEqualPages) {
    // A fresh manager carves its oldest empty block, the 300 MB one, first.
    void* page = omMemoryAllocBigPage(false, false);
    EXPECT_EQ(ownerOf(page)->blockSize, 300 * kMB);
    EXPECT_EQ(ownerOf(page)->elementCount, 4800);
    EXPECT_EQ(omMemoryUsableSize(page), kPCoreBigPageSize);
    omMemoryFreeBigPage(page, false);

    std::vector<void*> blocks = takeLargeFirstBlocks();  // leaves the 2 MB block as the only empty one
    page = omMemoryAllocBigPage(false, false);
    EXPECT_EQ(ownerOf(page)->blockSize, 2 * kMB);
    EXPECT_EQ(ownerOf(page)->elementCount, 32);
    omMemoryFreeBigPage(page, false);
    page = omMemoryAllocSmallPage(false, false);
    EXPECT_EQ(ownerOf(page)->blockSize, 2 * kMB);
    EXPECT_EQ(ownerOf(page)->elementCount, 128);
    EXPECT_EQ(omMemoryUsableSize(page), kPCoreSmallPageSize);
    omMemoryFreeSmallPage(page);
    freeAll(blocks);
}

// A page with what is needed to hand it back: big picks the free function, and fixed must repeat
// the flag the page was allocated with. Small pages are always pageable in this test.
struct LivePage {
    void* address;
    bool big;
    bool fixed;
};

// Every block holds pages of one size and one kind only, and its flag says which.
void expectBlocksUnmixed(const std::vector<LivePage>& pages) {
    // Maps each block to the first page seen in it, against which later pages of that block are
    // compared. The pointers lead into the caller's vector, which must not change while the map
    // lives.
    std::map<PCoreMemBlockAllocator*, const LivePage*> kindOf;
    for (const LivePage& page : pages) {
        PCoreMemBlockAllocator* owner = ownerOf(page.address);
        // Stops before the dereferences below when a page belongs to no block. It leaves only this
        // helper, so the calling test runs on.
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner->fixed, page.fixed);
        EXPECT_EQ(owner->elementSize, page.big ? kPCoreBigPageSize : kPCoreSmallPageSize);
        auto [at, inserted] = kindOf.emplace(owner, &page);
        if (!inserted) {
            EXPECT_EQ(at->second->fixed, page.fixed);
            EXPECT_EQ(at->second->big, page.big);
        }
    }
}

TEST_F(MemoryPages, FixedAndPageablePagesNeverShareABlock) {
    // The fixed seed repeats the same sequence of kinds on every run.
    std::mt19937 random(137);
    std::vector<LivePage> pages;
    auto allocate = [&](int n) {
        for (int i = 0; i < n; ++i) {
            const int kind = int(random() % 3);
            if (kind == 0)
                pages.push_back({omMemoryAllocBigPage(false, true), true, true});
            else if (kind == 1)
                pages.push_back({omMemoryAllocBigPage(false, false), true, false});
            else
                pages.push_back({omMemoryAllocSmallPage(false, false), false, false});
        }
    };
    // Shuffling first spreads the frees over blocks and kinds instead of undoing the newest
    // allocations. n is a copy, so release(pages.size()) frees everything although the vector
    // shrinks meanwhile.
    auto release = [&](size_t n) {
        std::shuffle(pages.begin(), pages.end(), random);
        for (size_t i = 0; i < n && !pages.empty(); ++i) {
            const LivePage page = pages.back();
            pages.pop_back();
            if (page.big)
                omMemoryFreeBigPage(page.address, page.fixed);
            else
                omMemoryFreeSmallPage(page.address);
        }
    };
    allocate(600);
    expectBlocksUnmixed(pages);
    release(450);  // empties some blocks, which then serve the other kinds
    allocate(600);
    // Checks the 150 survivors together with the 600 new pages, so a block handed to another kind
    // while it still held old pages would show here.
    expectBlocksUnmixed(pages);
    release(pages.size());
    // No reserve is open, so a fixed block leaves this list once its last page is freed.
    EXPECT_EQ(pcore.bigPool.fixedList.length, 0);
}

TEST_F(MemoryPages, PagesFreedThroughOmFreeGoBackToTheirOwnPool) {
    std::vector<void*> blocks = takeLargeFirstBlocks();
    std::vector<void*> small;
    for (int i = 0; i < 128; ++i)  // fills the 2 MB block
        small.push_back(omMemoryAllocSmallPage(false, false));
    // 2 MB / 16 KB = 128, so the block is full and the page freed next is its only free one.
    PCoreMemBlockAllocator* block = ownerOf(small[0]);
    ASSERT_TRUE(block->isFull());
    omFree(small.back());  // the free handler offers it to the big pool first
    small.pop_back();
    // The free slot in the block has only 16 KB. Had the big pool accepted it, this request could
    // get a page that is too short, with live small pages right behind it.
    void* big = omMemoryAllocBigPage(false, false);
    EXPECT_NE(ownerOf(big), block);
    EXPECT_EQ(ownerOf(big)->elementSize, kPCoreBigPageSize);
    void* again = omMemoryAllocSmallPage(false, false);  // the freed page, from its own pool
    EXPECT_EQ(ownerOf(again), block);
    small.push_back(again);
    // omFree is told neither size nor kind, so the pool has to be found from the address alone,
    // for the big page here and the small ones below.
    omFree(big);
    for (void* p : small)
        omFree(p);
    freeAll(blocks);
}

TEST_F(MemoryPages, ReserveTakesEmptyBlocksThenNewOnes) {
    omMemoryReserve(1000 * kMB);
    // All eight first blocks (692 MB), then 154 new 2 MB blocks for the remaining 308 MB.
    EXPECT_EQ(pcore.bigPool.fixedList.length, 8 + 154);
    EXPECT_EQ(pcore.empty.length, 0);
    // Comes out of one of the 162 reserved blocks, and this page is what keeps that block fixed
    // after the reserve ends.
    void* fixedPage = omMemoryAllocBigPage(false, true);
    EXPECT_TRUE(ownerOf(fixedPage)->fixed);
    void* pageable = omMemoryAllocBigPage(false, false);  // nothing is left but a new block
    EXPECT_FALSE(ownerOf(pageable)->fixed);
    omMemoryFreeBigPage(pageable, false);
    omMemoryEndReserve();
    EXPECT_EQ(pcore.bigPool.fixedList.length, 1);  // only the block with a page stays fixed
    omMemoryFreeBigPage(fixedPage, true);
    EXPECT_EQ(pcore.bigPool.fixedList.length, 0);
}

TEST_F(MemoryPages, ReserveKeepsEmptyFixedBlocksUntilTheOutermostEnd) {
    void* page = omMemoryAllocBigPage(false, true);
    PCoreMemBlockAllocator* block = ownerOf(page);
    // The page above already put one block on the fixed list, so a length of 1 after both calls
    // shows that neither added any. The nesting goes to 1, then 2.
    omMemoryReserve(0);  // only nests
    EXPECT_EQ(pcore.bigPool.fixedList.length, 1);
    omMemoryReserve(64 * kMB);  // nested: only nests as well
    EXPECT_EQ(pcore.bigPool.fixedList.length, 1);

    // Without an open reserve, freeing the last page would give the block back at once. Here it
    // stays fixed although it is empty.
    omMemoryFreeBigPage(page, true);
    EXPECT_TRUE(block->fixed);
    EXPECT_EQ(pcore.bigPool.fixedList.tail, block);
    omMemoryEndReserve();
    EXPECT_TRUE(pcore.bigPool.fixedList.holds(block));
    // The first end took the nesting from 2 to 1 and changed nothing for the block. This one
    // reaches 0, which clears the flag and returns the block to the empty list.
    omMemoryEndReserve();
    EXPECT_FALSE(block->fixed);
    EXPECT_TRUE(pcore.empty.holds(block));

    omMemoryEndReserve();  // without a reserve: nothing
    EXPECT_EQ(pcore.reserveNesting, 0);
}

TEST_F(MemoryPages, TinyRequestsStopBelow256K) {
    struct Case {
        uint64_t size;
        uint64_t usable;
    };
    // A request gets the smallest class that holds it: 33 is one byte too many for 32 and gets
    // 128. The upper limit is exclusive: 262143 still gets a 256 KB element, while 262144 would
    // fill one exactly but gets a whole 2 MB block. Zero bytes still get a real element.
    const Case cases[] = {{0, 32},         {32, 32},         {33, 128},        {1025, 4096},
                          {65537, 262144}, {262143, 262144}, {262144, 2 * kMB}};
    for (const Case& c : cases) {
        void* p = omMalloc(c.size);
        EXPECT_EQ(omMemoryUsableSize(p), c.usable) << c.size;
        omFree(p);
    }
}

TEST_F(MemoryPages, TinyChildGivesItsBlockBackAndIsReused) {
    PCoreTinyBlockAllocator* tiny = pcore.tiny[1];  // 128-byte elements
    void* first = omMalloc(100);
    // Read right after the allocation, while current is the child that served it. The pointer is
    // kept to show later that the same child comes back.
    PCoreTinyChildBlockAllocator* child = tiny->current;
    PCoreMemBlockAllocator* block = ownerOf(first);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->frozen);
    EXPECT_EQ(static_cast<void*>(block->data), first);

    omFree(first);
    // The freed element waits in this thread's cache and counts as used in its child until the
    // cache is drained. Without this step the child would still hold its block.
    drainCaches();
    EXPECT_EQ(tiny->children.length, 0);
    EXPECT_TRUE(tiny->spare.holds(child));
    EXPECT_FALSE(block->frozen);
    EXPECT_TRUE(pcore.empty.holds(block));

    void* again = omMalloc(120);
    // 100 and 120 bytes both need a 128-byte element, so the spare child takes the same block
    // again and hands out its first element.
    EXPECT_EQ(again, first);
    EXPECT_EQ(tiny->current, child);
    omFree(again);
}

TEST_F(MemoryPages, TinyElementsAcrossSeveralChildren) {
    std::mt19937 random(2);
    std::vector<std::pair<unsigned char*, unsigned char>> live;
    for (int i = 0; i < 20; ++i) {  // eight 256 KB elements per child: three children
        auto* p = static_cast<unsigned char*>(omMalloc(200000));
        // Each element gets its own value from 1 to 20, so an overlap with a neighbour shows at
        // the first or last byte when it is checked below.
        std::memset(p, i + 1, 200000);
        live.emplace_back(p, static_cast<unsigned char>(i + 1));
    }
    // 200000 bytes need the 256 KB class, the last of the eight. The 20 elements fill two children
    // and half of a third: 8 + 8 + 4.
    EXPECT_EQ(pcore.tiny[7]->children.length, 3);
    std::shuffle(live.begin(), live.end(), random);
    for (auto [p, value] : live) {
        ASSERT_EQ(p[0], value);
        ASSERT_EQ(p[199999], value);
        omFree(p);
    }
    drainCaches();
    EXPECT_EQ(pcore.tiny[7]->children.length, 0);
    EXPECT_EQ(pcore.tiny[7]->spare.length, 3);
}

}  // namespace
