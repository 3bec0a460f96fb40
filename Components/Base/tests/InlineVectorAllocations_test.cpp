// The heap blocks of InlineVector's copies: one block a copy that spills, none when the target's room
// suffices, and a copy whose allocation fails leaks nothing and leaves the target as it was.
//
// This program replaces the global allocation functions to count live blocks and to fail a chosen one.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "Base/InlineVector.h"
#include "Base/tests/ReplacedAllocation.h"

namespace {

std::atomic<int64_t> g_allocations{0};
std::atomic<int64_t> g_live{0};
// The allocations still to succeed before one fails; negative: none fails.
std::atomic<int64_t> g_failAfter{-1};

}  // namespace

void* replacedAllocate(std::size_t size) noexcept {
    if (g_failAfter.load(std::memory_order_relaxed) >= 0 && g_failAfter.fetch_sub(1) == 0) {
        return nullptr;
    }
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p != nullptr) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
        g_live.fetch_add(1, std::memory_order_relaxed);
    }
    return p;
}

void replacedRelease(void* p) noexcept {
    if (p != nullptr) {
        g_live.fetch_sub(1, std::memory_order_relaxed);
        std::free(p);
    }
}

namespace {

using Ids = InlineVector<int32_t, 2>;

Ids filled(int32_t count) {
    Ids v;
    for (int32_t i = 0; i < count; ++i) {
        v.push_back(i * 3 + 1);
    }
    return v;
}

std::vector<int32_t> contents(const Ids& v) {
    return std::vector<int32_t>(v.begin(), v.end());
}

TEST(InlineVectorAllocations, ACopyTakesOneBlockOrNone) {
    struct Case {
        int32_t source, target;
        int64_t blocks;  // of the copy into the target
    };
    // Inline sources, sources past the target's room, and targets whose room suffices.
    for (const Case c : {Case{2, 0, 0}, Case{3, 0, 1}, Case{37, 0, 1}, Case{37, 5, 1}, Case{5, 37, 0},
                         Case{37, 37, 0}, Case{0, 37, 0}}) {
        SCOPED_TRACE(testing::Message() << c.source << " into " << c.target);
        const Ids source = filled(c.source);
        Ids target = filled(c.target);
        int64_t before = g_allocations.load();
        Ids copy(source);
        EXPECT_EQ(g_allocations.load() - before, c.source > 2 ? 1 : 0);
        before = g_allocations.load();
        target = source;
        EXPECT_EQ(g_allocations.load() - before, c.blocks);
        EXPECT_EQ(contents(copy), contents(source));
        EXPECT_EQ(contents(target), contents(source));
        // Past the copied room the vectors grow as usual, and keep their values.
        target.push_back(-1);
        copy.push_back(-1);
        EXPECT_EQ(contents(target), contents(copy));
    }
}

// Whichever allocation of the copy fails.
TEST(InlineVectorAllocations, AFailedCopyLeaksNothingAndLeavesTheTargetAsItWas) {
    const Ids source = filled(37);
    for (int64_t fail = 0; fail < 8; ++fail) {
        SCOPED_TRACE(fail);
        const int64_t live = g_live.load();
        bool threw = false;
        g_failAfter = fail;
        try {
            Ids copy(source);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        g_failAfter = -1;
        EXPECT_EQ(threw, fail == 0);
        EXPECT_EQ(g_live.load(), live);
        for (const int32_t targetSize : {0, 1, 5}) {
            SCOPED_TRACE(targetSize);
            {
                Ids target = filled(targetSize);
                const std::vector<int32_t> was = contents(target);
                threw = false;
                g_failAfter = fail;
                try {
                    target = source;
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
                g_failAfter = -1;
                EXPECT_EQ(contents(target), threw ? was : contents(source));
                target.push_back(7);  // usable either way
                target = source;
                EXPECT_EQ(contents(target), contents(source));
            }
            EXPECT_EQ(g_live.load(), live);
        }
    }
}

}  // namespace
