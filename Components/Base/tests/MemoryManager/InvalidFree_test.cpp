// Releases of managed memory that is no live allocation end the process: chaining such an address again
// would later hand out memory that is still in use.

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "ManagerTestSupport.h"

namespace {

using MemoryInvalidFree = ManagerTest;

struct InvalidRelease {
    const char* name;
    std::function<void()> release;  // allocates what it needs and releases one address wrongly
};

void* page(bool big) {
    return big ? omMemoryAllocBigPage(false, false) : omMemoryAllocSmallPage(false, false);
}

TEST_F(MemoryInvalidFree, EndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each case keeps a second allocation of the same block alive, so that the block stays carved and the
    // wrong release reaches the element's own marks.
    const InvalidRelease cases[] = {
        {"tiny freed twice",
         [] {
             void* keep = omMalloc(100);
             void* p = omMalloc(100);
             omFree(p);
             omFree(p);
             omFree(keep);
         }},
        {"inside a tiny element",
         [] {
             void* keep = omMalloc(100);
             omFree(static_cast<char*>(keep) + 8);
         }},
        {"big page freed twice",
         [] {
             void* keep = page(true);
             void* p = page(true);
             omMemoryFreeBigPage(p, false);
             omMemoryFreeBigPage(p, false);
             omMemoryFreeBigPage(keep, false);
         }},
        {"inside a big page",
         [] {
             void* keep = page(true);
             omMemoryFreeBigPage(static_cast<char*>(keep) + 4096, false);
         }},
        {"small page freed twice through omFree",
         [] {
             void* keep = page(false);
             void* p = page(false);
             omFree(p);
             omFree(p);
             omFree(keep);
         }},
        {"inside a small page",
         [] {
             void* keep = page(false);
             omMemoryFreeSmallPage(static_cast<char*>(keep) + 16);
         }},
        {"last page of a block freed twice",
         [] {
             void* p = page(true);
             omMemoryFreeBigPage(p, false);  // the block is empty again
             omMemoryFreeBigPage(p, false);
         }},
        {"freed twice, first by a thread that keeps it cached",
         [] {
             void* keep = omMalloc(100);
             void* p = omMalloc(100);
             std::atomic<bool> freed{false};
             std::thread other([&] {
                 omFree(p);
                 freed = true;
                 freed.notify_all();
                 for (;;)
                     std::this_thread::sleep_for(std::chrono::seconds(1));
             });
             other.detach();
             freed.wait(false);
             omFree(p);
             omFree(keep);
         }},
        {"freed twice, first by a thread that ended",
         [] {
             void* keep = omMalloc(100);
             void* p = omMalloc(100);
             std::thread([&] { omFree(p); }).join();
             omFree(p);
             omFree(keep);
         }},
        {"tiny reallocated smaller once released",
         [] {
             void* keep = omMalloc(100);
             void* p = omMalloc(100);
             omFree(p);
             omRealloc(p, 50);
             omFree(keep);
         }},
        {"tiny reallocated larger once released",
         [] {
             void* keep = omMalloc(100);
             void* p = omMalloc(100);
             omFree(p);
             omRealloc(p, 5000);
             omFree(keep);
         }},
        {"small page reallocated once released",
         [] {
             void* keep = page(false);
             void* p = page(false);
             omFree(p);
             omRealloc(p, 100);
             omFree(keep);
         }},
        {"whole block reallocated once released",
         [] {
             void* block = omMalloc(40 * kMB);
             omFree(block);
             omRealloc(block, kMB);
         }},
        {"inside a whole block",
         [] {
             char* block = static_cast<char*>(omMalloc(40 * kMB));
             omFree(block + 4096);
         }},
        // 2 MB blocks released by requests of 256 KB to 2 MB wait in the releasing thread's cache.
        {"whole 2 MB block freed twice",
         [] {
             void* block = omMalloc(262144);
             omFree(block);
             omFree(block);
         }},
        {"whole 2 MB block freed twice, first by a thread that keeps it cached",
         [] {
             void* block = omMalloc(kMB);
             std::atomic<bool> freed{false};
             std::thread other([&] {
                 omFree(block);
                 freed = true;
                 freed.notify_all();
                 for (;;)
                     std::this_thread::sleep_for(std::chrono::seconds(1));
             });
             other.detach();
             freed.wait(false);
             omFree(block);
         }},
        {"whole 2 MB block reallocated once released",
         [] {
             void* block = omMalloc(2 * kMB);
             omFree(block);
             omRealloc(block, 3 * kMB);
         }},
        {"whole block of a used-up class freed twice",
         [] {
             std::vector<void*> held;
             for (int i = 0; i < 7; ++i)
                 held.push_back(omMalloc(20 * kMB));  // six blocks, then the system heap
             omFree(held[0]);  // kept by the thread: no other could have had it
             omFree(held[0]);
         }},
        {"inside the first megabyte of a whole 2 MB block",
         [] {
             char* block = static_cast<char*>(omMalloc(262144));
             omFree(block + 65536);
         }},
        {"at the second megabyte of a whole 2 MB block",
         [] {
             char* block = static_cast<char*>(omMalloc(262144));
             omFree(block + kMB);
         }},
    };
    for (const InvalidRelease& c : cases)
        EXPECT_DEATH(c.release(), "invalid release of 0x[0-9a-f]+") << c.name;
}

TEST_F(MemoryInvalidFree, ValidReleasesInAnyOrderPass) {
    // Every element of a child and every page of a block, released in an order unlike their addresses.
    std::vector<void*> tiny;
    std::vector<void*> pages;
    for (int i = 0; i < 300; ++i) {
        tiny.push_back(omMalloc(500));
        pages.push_back(page(i % 2 == 0));
    }
    for (size_t i = 0; i < tiny.size(); ++i) {
        omFree(tiny[(i * 7) % tiny.size()]);
        omFree(pages[(i * 11) % pages.size()]);
    }
    EXPECT_EQ(omMemoryUsedBytes(), 0u);
}

}  // namespace
