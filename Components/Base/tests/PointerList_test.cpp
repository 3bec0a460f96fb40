#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Base/PointerList.h"

namespace {

void* value(intptr_t n) {
    return reinterpret_cast<void*>(n);
}

std::vector<void*> contents(const PointerList& list) {
    std::vector<void*> out;
    for (int32_t i = 0; i < list.count(); ++i)
        out.push_back(list.at(i));
    return out;
}

TEST(PointerList, CapacityFillsHeapBlocks) {
    struct Case {
        int32_t count;
        int32_t elementSize;
        int32_t capacity;
    };
    const Case cases[] = {
        {1, 8, 6},
        {5, 8, 6},
        {6, 8, 14},
        {14, 8, 30},
        {0, 8, 6},
        {9000000, 8, 9000000},  // beyond the largest block: the count itself
        {8388605, 8, 8388606},  // the largest block, 67108848 bytes
        {100, 4, 124},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointerList::roundCapacity(c.count, c.elementSize), c.capacity) << c.count;
}

TEST(PointerList, GrowsThroughTheBlockSizes) {
    PointerList empty;
    EXPECT_EQ(empty.capacity(), 0);
    PointerList list(5);
    EXPECT_EQ(list.capacity(), 6);
    std::vector<int32_t> capacities;
    for (intptr_t i = 0; i < 31; ++i) {
        list.append(value(i));
        capacities.push_back(list.capacity());
    }
    EXPECT_EQ(capacities[5], 6);
    EXPECT_EQ(capacities[6], 14);   // the seventh element
    EXPECT_EQ(capacities[14], 30);  // the fifteenth
    EXPECT_EQ(capacities[30], 62);
    empty.append(value(1));
    EXPECT_EQ(empty.capacity(), 6);
}

TEST(PointerList, InsertRemoveAndIndexError) {
    PointerList list;
    for (intptr_t i : {1, 2, 3})
        list.append(value(i));
    list.insertAt(0, value(0));
    EXPECT_EQ(contents(list), (std::vector<void*>{value(0), value(1), value(2), value(3)}));
    list.removeAt(1);
    EXPECT_EQ(contents(list), (std::vector<void*>{value(0), value(2), value(3)}));
    list.insertAt(-1, value(9));
    list.insertAt(4, value(9));
    list.removeAt(3);
    EXPECT_EQ(list.count(), 3);
    EXPECT_DEATH(list.at(3), "internal error: list index 3 out of range\n");
    EXPECT_DEATH(list.at(-1), "internal error: list index -1 out of range\n");
}

// Random edits against a vector: the gap may sit anywhere when an element is read or the array grows.
TEST(PointerList, BehavesLikeAVector) {
    std::mt19937 random(11);
    PointerListOf<void> list(3);
    std::vector<void*> model;
    for (int step = 0; step < 20000; ++step) {
        const bool insert = model.empty() || random() % 5 < 3;
        const int32_t index = int32_t(random() % (model.size() + (insert ? 1 : 0)));
        if (insert) {
            list.insertAt(index, value(step + 1));
            model.insert(model.begin() + index, value(step + 1));
        } else {
            list.removeAt(index);
            model.erase(model.begin() + index);
        }
        ASSERT_EQ(list.count(), int32_t(model.size()));
        if (step % 97 == 0) {
            std::vector<void*> walked;
            for (void* p : list)
                walked.push_back(p);
            ASSERT_EQ(walked, model) << step;
        }
    }
    EXPECT_EQ(list.indexOf(model[model.size() / 2]), int32_t(model.size() / 2));
    EXPECT_EQ(list.indexOf(value(-5)), -1);
}

}  // namespace
