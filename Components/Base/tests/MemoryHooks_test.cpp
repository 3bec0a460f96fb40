// The allocation entry points without the memory manager (it is never switched on in this program).

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Base/MemoryHooks.h"

namespace {

TEST(MemoryHooks, WithoutHooksTheyAreTheSystemHeap) {
    // Memory crosses freely between the entry points and the system heap.
    char* a = static_cast<char*>(omMalloc(100));
    ASSERT_NE(a, nullptr);
    EXPECT_GE(malloc_usable_size(a), 100u);
    std::memset(a, 9, 100);
    a = static_cast<char*>(omRealloc(a, 100000));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a[99], 9);
    std::free(a);

    void* b = std::malloc(50);
    omFree(b);
    omFree(nullptr);
    void* c = omRealloc(nullptr, 10);
    omFree(c);
}

// A hook that counts calls and serves from the system heap; its release hook refuses every other block.
struct CountingHooks {
    inline static int allocations = 0;
    inline static int reallocations = 0;
    inline static std::vector<void*> offered;
    inline static bool accept = false;

    static void* allocate(uint64_t size) {
        ++allocations;
        return std::malloc(size);
    }
    static void* reallocate(void* p, uint64_t size) {
        ++reallocations;
        return std::realloc(p, size);
    }
    static bool release(void* p) {
        offered.push_back(p);
        if (!accept)
            return false;
        std::free(p);
        return true;
    }
};

TEST(MemoryHooks, InstalledHooksServeAndMayLeaveMemoryToTheHeap) {
    omSetMemoryHooks(&CountingHooks::allocate, &CountingHooks::reallocate, &CountingHooks::release);
    void* p = omMalloc(64);
    p = omRealloc(p, 128);
    EXPECT_EQ(CountingHooks::allocations, 1);
    EXPECT_EQ(CountingHooks::reallocations, 1);
    omFree(p);  // refused by the hook: free() takes it (AddressSanitizer reports a leak otherwise)
    CountingHooks::accept = true;
    void* q = omMalloc(16);
    omFree(q);  // taken by the hook: must not be freed twice
    EXPECT_EQ(CountingHooks::offered, (std::vector<void*>{p, q}));
    omSetMemoryHooks(nullptr, nullptr, nullptr);
}

}  // namespace
