/*
 * Drives an InlineVector and a std::vector through the same pseudo-random operations and compares
 * size, elements and iteration after each step. The random numbers choose both the operation and
 * its operands, so a fixed seed repeats a failure on the same library. Copies and moves leave the
 * contents in place for the next step.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "Base/InlineVector.h"

namespace {

// Equality goes member by member, so padding bytes after id play no part.
struct Entry {
    void* link;
    int32_t id;
    bool operator==(const Entry& other) const { return link == other.link && id == other.id; }
};

// ASSERT macros return from this helper alone; the calling loop goes on after a failure. Sizes are
// compared first, which keeps expected[i] in range.
template <class V, class T>
void expectSame(const V& actual, const std::vector<T>& expected, int step) {
    ASSERT_EQ(actual.size(), expected.size()) << "step " << step;
    ASSERT_EQ(actual.empty(), expected.empty()) << "step " << step;
    size_t i = 0;
    for (const T& value : actual) {
        ASSERT_TRUE(value == expected[i]) << "step " << step << " at " << i;
        ASSERT_TRUE(actual[i] == expected[i]) << "step " << step << " at " << i;
        ++i;
    }
}

// Random pushes (also of an element of the vector itself, as it spills), erases anywhere, clears, copies and
// moves, checked against std::vector after every step.
template <size_t N, class T, class Make>
void runAgainstVector(uint32_t seed, Make make) {
    std::mt19937 random(seed);
    InlineVector<T, N> actual;
    std::vector<T> expected;
    for (int step = 0; step < 4000; ++step) {
        // Of 16 outcomes 8 push and 4 erase, and one in 64 steps clears, so contents usually
        // outgrow the small inline room. An empty vector is forced to push, which keeps the later
        // modulo by expected.size() from dividing by zero.
        const uint32_t op = random() % 16;
        if (op < 7 || expected.empty()) {
            const T value = make(random());
            actual.push_back(value);
            expected.push_back(value);
        } else if (op < 8) {
            const size_t at = random() % expected.size();
            // The argument refers into the vector's own storage, which this push may replace.
            actual.push_back(actual[at]);
            expected.push_back(T(expected[at]));
        } else if (op < 12) {
            const size_t at = random() % expected.size();
            T* next = actual.erase(actual.begin() + at);
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
            // The result points at the element that moved into the gap; erasing the last of 5
            // gives index 4, the new end().
            ASSERT_EQ(next - actual.begin(), static_cast<std::ptrdiff_t>(at));
        } else if (op < 13) {
            if (random() % 4 == 0) {
                actual.clear();
                expected.clear();
            }
        } else if (op < 14) {
            InlineVector<T, N> copy(actual);
            expectSame(copy, expected, step);
            InlineVector<T, N> assigned;
            // Gives the assignment an element to overwrite.
            assigned.push_back(make(1));
            assigned = copy;
            expectSame(assigned, expected, step);
            actual = assigned;
        } else if (op < 15) {
            InlineVector<T, N> moved(std::move(actual));
            expectSame(moved, expected, step);
            EXPECT_TRUE(actual.empty());
            actual = std::move(moved);
            EXPECT_TRUE(moved.empty());
            moved.push_back(make(2));  // a moved-from vector is usable
        } else {
            InlineVector<T, N> old = std::exchange(actual, {});
            expectSame(old, expected, step);
            EXPECT_TRUE(actual.empty());
            actual = old;
        }
        expectSame(actual, expected, step);
        if (!expected.empty()) {
            ASSERT_TRUE(actual.front() == expected.front());
        }
    }
}

TEST(InlineVector, BehavesAsStdVectorUnderRandomUse) {
    // Small numbers pose as pointers; they are compared, not dereferenced.
    const auto pointer = [](uint32_t r) { return reinterpret_cast<void*>(uintptr_t{r % 64}); };
    const auto entry = [](uint32_t r) { return Entry{reinterpret_cast<void*>(uintptr_t{r % 8}), int32_t(r % 5)}; };
    struct Text {
        char text[128];
        bool operator==(const Text& other) const { return std::strcmp(text, other.text) == 0; }
    };
    const auto text = [](uint32_t r) {
        Text t{};
        std::snprintf(t.text, sizeof t.text, "id%u", r % 100);
        return t;
    };
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        runAgainstVector<1, void*>(seed, pointer);
        runAgainstVector<1, Entry>(seed, entry);
        runAgainstVector<4, Text>(seed, text);
        runAgainstVector<3, Entry>(seed, entry);
    }
}

}  // namespace
