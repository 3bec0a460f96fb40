/*
 * Tests that omRand repeats fixed sequences for given seeds, keeps a separate state in each thread
 * and stays between 0 and omRandMax.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Base/Random.h"

namespace {

std::vector<int> draws(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(omRand());
    }
    return out;
}

// The first values of the runtime generator for seed 1 (its state at thread start) and seed 0.
TEST(Random, FollowsTheRuntimeSequence) {
    omSrand(1);
    EXPECT_EQ(draws(5), (std::vector<int>{41, 18467, 6334, 26500, 19169}));
    omSrand(0);
    EXPECT_EQ(draws(3), (std::vector<int>{38, 7719, 21238}));
}

TEST(Random, StateIsPerThreadAndStartsAtOne) {
    omSrand(12345);
    const int mainFirst = omRand();
    std::vector<int> other;
    // The new thread draws without seeding and gets the values of seed 1, not those of 12345.
    // Joining at once makes the vector complete before it is read.
    std::thread([&] { other = draws(2); }).join();
    EXPECT_EQ(other, (std::vector<int>{41, 18467}));
    omSrand(12345);
    EXPECT_EQ(omRand(), mainFirst);
}

TEST(Random, StaysInRange) {
    omSrand(987654321);
    for (int i = 0; i < 100000; ++i) {
        const int v = omRand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, omRandMax);
    }
}

}  // namespace
