// The manager switched off by QSP_DISABLE_MEMMGMT: every entry point passes straight to the system heap,
// so these tests also let AddressSanitizer see every allocation.

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Base/MemoryHooks.h"
#include "Base/MemoryManager.h"
#include "Base/MemoryManagerInternal.h"
#include "StressSupport.h"

namespace {

// The program's entry point switches the manager on unless the variable is set.
class StartUp : public ::testing::Environment {
public:
    void SetUp() override { omMemoryManagerInit(std::getenv("QSP_DISABLE_MEMMGMT") == nullptr); }
};
::testing::Environment* const startUp = ::testing::AddGlobalTestEnvironment(new StartUp);

TEST(MemoryManagerDisabled, EveryEntryPointUsesTheSystemHeap) {
    ASSERT_NE(std::getenv("QSP_DISABLE_MEMMGMT"), nullptr);
    EXPECT_FALSE(omMemoryManagerEnabled());
    // What the entry points hand out, the system heap takes back directly, and the reverse.
    void* block = omMalloc(40 << 20);
    EXPECT_GE(malloc_usable_size(block), size_t(40 << 20));
    EXPECT_EQ(omMemoryUsableSize(block), 0u);
    std::free(block);
    void* page = omMemoryAllocBigPage(true, true);
    EXPECT_GE(malloc_usable_size(page), size_t(65536));
    std::free(page);
    page = omMemoryAllocSmallPage(false, false);
    EXPECT_GE(malloc_usable_size(page), size_t(16384));
    omMemoryFreeSmallPage(page);
    uint64_t actual = 0;
    void* exact = omMemoryAllocate(12345, actual, false);
    EXPECT_EQ(actual, 12345u);
    omFree(exact);
    omMemoryReserve(1 << 30);
    omMemoryEndReserve();
    EXPECT_FALSE(omMemoryCanObtainBlocks(1 << 20, 1));
    EXPECT_EQ(omMemoryUsedBytes(), 0u);
}

TEST(MemoryManagerDisabled, DumpSaysSoAndReducePrintsNothing) {
    std::FILE* file = std::tmpfile();
    omMemoryDumpUsageTo(file);
    omMemoryReduceTo(file);
    std::fflush(file);
    std::rewind(file);
    char text[256] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    EXPECT_EQ(std::string(text, n), "\nPaint Core Memory Manager is not enabled!\n");
}

TEST(MemoryManagerDisabled, LockDoesNotLock) {
    MemoryManagerLock held;
    held.lock();
    std::atomic<bool> done{false};
    std::thread other([&] {
        MemoryManagerLock mine;
        mine.lock();
        done = true;
    });
    other.join();  // would hang if the lock were taken
    EXPECT_TRUE(done);
}

TEST(MemoryManagerDisabled, ConcurrentAllocationsKeepTheirContents) {
    stress::runAllocationStress(4, stress::kOperations);
}

}  // namespace
