// Used bytes, the usage dump and "Reduce Memory".

#include <cstdio>
#include <string>

#include "Base/ObjectPool.h"
#include "ManagerTestSupport.h"

namespace {

// Runs a printing function on a temporary file and returns what it wrote. Print is called with the
// FILE pointer, so the manager's dump functions can be passed directly.
template <class Print>
std::string captured(Print print) {
    std::FILE* file = std::tmpfile();
    print(file);
    // The stream changes from writing to reading here, which needs a flush or a reposition in
    // between. The rewind also makes the read start at the first byte.
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    std::fclose(file);
    return text;
}

// Builds the dump lines of slots that have no block yet, both ends included: emptySlots(11, 14,
// "10") gives four lines, from "11: 10M------" to "14: 10M------".
std::string emptySlots(int from, int to, const char* mb) {
    std::string lines;
    for (int i = from; i <= to; ++i)
        lines += std::to_string(i) + ": " + mb + "M------\n";
    return lines;
}

using MemoryStatistics = ManagerTest;

TEST_F(MemoryStatistics, DumpListsEveryAllocator) {
    // The order of these allocations decides the slots in the expected text. 40 MB takes the 50 MB
    // block (6), the big pages carve block 0 and the small page block 2. The fixed page takes the
    // first 2 MB block (25), so the tiny element needs a new one (26), and the total grows from
    // 692 to 694 MB.
    void* whole = omMalloc(40 * kMB);
    void* pages[3];
    for (void*& page : pages)
        page = omMemoryAllocBigPage(false, false);
    void* smallPage = omMemoryAllocSmallPage(false, false);
    void* fixedPage = omMemoryAllocBigPage(false, true);
    void* tiny = omMalloc(20);
    void* records[2] = {omMemoryPageDataPool().allocate(), omMemoryPageDataPool().allocate()};
    // Three pageable pages and the fixed one make 4 * 65536, and the small page adds 16384: 278528
    // bytes. The 50 MB block and the tiny child's block are the ones left out.
    EXPECT_EQ(omMemoryUsedBytes(), 4 * kPCoreBigPageSize + kPCoreSmallPageSize);  // not the blocks used whole

    // The address differs between runs, so this line is built from the pointer. The dump prints
    // where the child's block starts, which equals the address of its first element. At most 21
    // characters with the terminator are needed.
    char tinyAddress[32];
    std::snprintf(tinyAddress, sizeof tinyAddress, "\t0x%zx\n", reinterpret_cast<size_t>(tiny));
    const std::string expected =
        "\n------------------------------------------------\n"
        "Allocator count: 27.\n"
        "#: TSize-ESize-ACount\n"
        "0: 300M-65536-3/4800\n"
        "1: 300M------\n"
        "2: 200M-16384-1/12800\n"
        "3: 200M------\n"
        "4: 100M-0-(Free=0)\n"
        "5: 100M------\n"
        "6: 50M-*Frozen\n"
        "7: 50M------\n"
        "8: 25M-0-(Free=0)\n"
        "9: 25M------\n"
        "10: 10M-0-(Free=0)\n" +
        emptySlots(11, 14, "10") + "15: 5M-0-(Free=0)\n" + emptySlots(16, 24, "5") +
        "25: 2M-#Fixed-65536\n"
        "26: 2M-*Frozen\n"
        "---Big Allocators is 2/1(bigPage/free).\n"
        "---Small Allocators is 1/1(smallPage/free).\n"
        "---Fixed Big Free Allocators is 1.\n"
        "---Empty Big Allocators is 4.\n"
        "---------------Big Total Size = 694M, Used = 194M (27.98%)---------------------------------\n"
        "\n------------------------------------------------\n"
        "Tiny allocator count: 8.\n"
        "#: TSize(M)-ESize-ACount\n"
        "\t->32 (x1)\n"
        "\t\t->2-32-1(0.00%)" +
        tinyAddress +
        "\t->128 (x0)\n"
        "\t->512 (x0)\n"
        "\t->1K (x0)\n"
        "\t->4K (x0)\n"
        "\t->16K (x0)\n"
        "\t->64K (x0)\n"
        "\t->256K (x0)\n"
        "---------------Tiny Size = 2097152B, Used = 0K(0.00%) ---------------------------------\n"
        "In Memory Page Count = 0.\n"
        "Swap object count = 0.\n"
        "------------------------*****----------------------\n"
        "There are 1 fixed allocator(s).\n"
        "------------------------*****----------------------\n"
        "PageData count is 2.\n";  // the pages in block 0 are not the cache's: no page-out succeeds
    EXPECT_EQ(captured(omMemoryDumpUsageTo), expected);

    for (void* record : records)
        omMemoryPageDataPool().free(record);
    omFree(tiny);
    omMemoryFreeBigPage(fixedPage, true);
    omMemoryFreeSmallPage(smallPage);
    for (void* page : pages)
        omMemoryFreeBigPage(page, false);
    omFree(whole);
}

TEST_F(MemoryStatistics, DumpPagesOutTheCachePages) {
    FakePageCache& cache = FakePageCache::the();
    // A small page this time: the fresh 300 MB block is carved into 300 MB / 16 KB = 19200 pages.
    FakePageCache::Page* page = cache.addPage(false);
    const std::string text = captured(omMemoryDumpUsageTo);
    EXPECT_NE(text.find("0: 300M-16384-1/19200\n"), std::string::npos) << text;
    // The page still counts as in memory although the dump ends by paging it out, because the
    // listing is written before the page-out.
    EXPECT_NE(text.find("In Memory Page Count = 1.\n"), std::string::npos);
    const std::string tail = "PageData count is 0.\nSucceeded to page out all blocks!\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // Paging out may move or swap the page, but its pixels must survive.
    EXPECT_TRUE(cache.intact(page));
}

TEST_F(MemoryStatistics, ReduceGivesEmptyBlocksBack) {
    // With every block in use nothing is saved.
    std::vector<void*> held = takeLargeFirstBlocks();
    // Takes the 2 MB block that the helper leaves empty, so all 692 MB are in use.
    held.push_back(omMalloc(2 * kMB));
    EXPECT_EQ(captured(omMemoryReduceTo),
              "\n------------------------------------------------\nReduce Memory\n"
              "Total size savings=0M allocated=692M \n");
    freeAll(held);

    // The savings cover all eight first blocks: 300 + 200 + 100 + 50 + 25 + 10 + 5 + 2 = 692. The
    // 2 MB block counts too, even if this thread's cache still keeps it, because reducing gives
    // the caches back first.
    const std::string all =
        "\n------------------------------------------------\nReduce Memory\n"
        "Total size savings=692M allocated=692M \n";
    EXPECT_EQ(captured(omMemoryReduceTo), all);
    EXPECT_EQ(captured(omMemoryReduceTo), all);  // released blocks are counted again

    // A released block is obtained again on its next use.
    auto* block = static_cast<char*>(omMalloc(40 * kMB));
    ASSERT_EQ(omMemoryUsableSize(block), 50 * kMB);
    // Writing the first and the last byte shows that the whole 50 MB is usable again, not just the
    // 40 MB asked for.
    block[0] = 1;
    block[50 * kMB - 1] = 2;
    omFree(block);
    // The same check for a block that is carved into pages after its release; the fill touches
    // every byte of the page.
    void* page = omMemoryAllocBigPage(false, false);
    std::memset(page, 3, kPCoreBigPageSize);
    omMemoryFreeBigPage(page, false);
}

}  // namespace
