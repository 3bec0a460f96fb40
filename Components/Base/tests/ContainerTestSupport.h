#pragma once
// Test element type for the containers: every object carries a fresh id, so a test can prove that each
// element is constructed and destroyed exactly once, however often the container moves it.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <stdexcept>

#include "Base/TypedArray.h"

struct Tracked {
    inline static std::set<int64_t> live;
    inline static int64_t nextId = 0;
    inline static int copies = 0;
    inline static int destructions = 0;
    inline static int copiesBeforeThrow = -1;  // -1: never throw

    int64_t id;
    int value;

    Tracked(int v = 0) : id(++nextId), value(v) { live.insert(id); }
    Tracked(const Tracked& other) : id(++nextId), value(other.value) {
        if (copiesBeforeThrow == 0)
            throw std::runtime_error("copy refused");
        if (copiesBeforeThrow > 0)
            --copiesBeforeThrow;
        ++copies;
        live.insert(id);
    }
    Tracked& operator=(const Tracked& other) {
        value = other.value;
        return *this;
    }
    ~Tracked() {
        ++destructions;
        EXPECT_EQ(live.erase(id), 1u) << "element " << id << " destroyed twice or never constructed";
    }
    bool operator==(const Tracked& other) const { return value == other.value; }
    bool operator<(const Tracked& other) const { return value < other.value; }

    static void reset() {
        live.clear();
        copies = destructions = 0;
        copiesBeforeThrow = -1;
    }
};

// Holds no pointer into itself, so the array may move it bit for bit.
template <>
inline constexpr bool omIsRelocatable<Tracked> = true;

// Checks after each test that no element was leaked.
class TrackedTest : public ::testing::Test {
protected:
    void SetUp() override { Tracked::reset(); }
    void TearDown() override {
        EXPECT_TRUE(Tracked::live.empty()) << Tracked::live.size() << " elements leaked";
    }
};
