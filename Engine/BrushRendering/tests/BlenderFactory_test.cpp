/*
 * Checks blender creation, the support query and the blender set against one table of mode
 * numbers. A number outside the table, such as 7 or 101, still creates a blender, but one of mode
 * 0.
 */
#include <gtest/gtest.h>

#include <set>

#include "BrushRendering/BlenderFactory.h"

namespace {

const std::set<int> kSupported = {0,  1,  2,  3,  4,  5,  6,  8,  9,  10, 11, 13, 14, 15, 16, 21,
                                  22, 23, 24, 25, 26, 27, 28, 29, 30, 32, 33, 34, 35, 99, 100};

TEST(BlenderFactory, EveryNumberGivesABlenderOfItsMode) {
    for (int n = -1; n <= 101; ++n) {
        const auto blender = npc::CreateBlender(n);
        ASSERT_NE(blender, nullptr) << n;
        const bool own = kSupported.count(n) != 0;
        EXPECT_EQ(blender->mode(), own ? n : 0) << n;
    }
    EXPECT_EQ(npc::CreateBlender(65535)->mode(), 0);
    EXPECT_NE(npc::CreateBlender(0), npc::CreateBlender(0)) << "a new blender each time";
}

TEST(BlenderFactory, SupportedNumbers) {
    int count = 0;
    for (int n = -5; n <= 200; ++n) {
        EXPECT_EQ(npc::IsBlendModeSupported(n), kSupported.count(n) != 0) << n;
        count += npc::IsBlendModeSupported(n) ? 1 : 0;
    }
    EXPECT_EQ(count, 31);
    EXPECT_FALSE(npc::IsBlendModeSupported(65535));
}

TEST(BlenderFactory, TheSetKeepsOneBlenderPerNumber) {
    npc::BlenderSet set;
    // Unlike CreateBlender, the set answers null for an unsupported number instead of falling back
    // to mode 0. Asking for 7 twice checks that the first miss leaves nothing behind that the
    // second would return.
    EXPECT_EQ(set.get(7), nullptr);
    EXPECT_EQ(set.get(7), nullptr);
    EXPECT_EQ(set.get(101), nullptr);
    EXPECT_EQ(set.get(-1), nullptr);
    EXPECT_EQ(set.get(25), set.get(25));
    EXPECT_NE(set.get(30), nullptr);
    EXPECT_EQ(set.get(30)->mode(), 30);
    EXPECT_EQ(&npc::BlenderSet::global(), &npc::BlenderSet::global());
}

}  // namespace
