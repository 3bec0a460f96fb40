#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "Base/ObjectPool.h"

namespace {

TEST(PCoreObjectPool, CarvesChunksAndReusesFreedElements) {
    PCoreObjectPool pool(136, 64);
    std::vector<char*> elements;
    for (int i = 0; i < 65; ++i) {
        auto* element = static_cast<char*>(pool.allocate());
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(element) % 8, 0u);
        std::memset(element, i, 136);
        elements.push_back(element);
    }
    EXPECT_EQ(pool.totalBytes(), 2u * (136 * 64 + 16));  // the 65th element starts a second chunk
    EXPECT_EQ(pool.usedCount(), 65);
    for (int i = 0; i < 65; ++i) {  // no two elements overlap
        for (int b = 0; b < 136; ++b)
            ASSERT_EQ(elements[i][b], char(i));
    }
    EXPECT_TRUE(pool.free(elements[10]));
    EXPECT_TRUE(pool.free(elements[20]));
    EXPECT_FALSE(pool.free(nullptr));
    EXPECT_EQ(pool.usedCount(), 63);
    EXPECT_EQ(pool.freeCount(), 2);
    EXPECT_EQ(pool.allocate(), elements[20]);  // the last freed first
    EXPECT_EQ(pool.allocate(), elements[10]);
    EXPECT_EQ(pool.totalBytes(), 2u * (136 * 64 + 16));
}

TEST(PCoreObjectPool, SmallElementsHoldAFreeLink) {
    PCoreObjectPool pool(3, 4);
    void* a = pool.allocate();
    void* b = pool.allocate();
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 8);
    pool.free(a);
    pool.free(b);
    EXPECT_EQ(pool.allocate(), b);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// A freed element stays in the pool's chunk: the address checks report a read of it as a use after free,
// and a read of it handed out again as nothing.
TEST(PCoreObjectPoolDeathTest, AFreedElementIsReportedWhenUsed) {
    PCoreObjectPool pool(40, 4);
    auto* element = static_cast<volatile char*>(pool.allocate());
    element[39] = 1;
    pool.free(const_cast<char*>(element));
    EXPECT_DEATH((void)element[20], "use-after-poison");
    auto* again = static_cast<volatile char*>(pool.allocate());
    ASSERT_EQ(again, element);
    again[39] = 2;
    EXPECT_EQ(again[39], 2);
}
#endif
