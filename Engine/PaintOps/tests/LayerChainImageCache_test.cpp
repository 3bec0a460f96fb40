// The chain cache's prefix, storing, removal, remapping and deep-copy rules.
#include <gtest/gtest.h>

#include "PaintOps/LayerChainImageCache.h"
#include "PaintOpsTestImages.h"

namespace {

using Ids = std::vector<int32_t>;

// A four-channel image holding one pixel value over a small box, so a copy can be told apart.
om::RefPtr<ilImage> marked(uint32_t value) {
    SmartRef image = smartImage(4);
    writePixels(image.get(), tile(3, 4, 2, 2), std::vector<uint32_t>(4, value));
    return om::RefPtr<ilImage>(image.get());
}

std::vector<Ids> idsOf(const LayerChainImageCache& cache) {
    std::vector<Ids> out;
    for (int i = 0; i < cache.Count(); ++i) out.push_back(cache.At(i).ids);
    return out;
}

TEST(LayerChainImageCache, LongestPrefixWinsAndCopiesItsImage) {
    LayerChainImageCache cache;
    cache.Add({5, 7, 9}, marked(0x11111111));
    cache.Add({5, 7, 9, 11, 13, 15}, marked(0x22222222));
    cache.Add({7, 9, 11}, marked(0x33333333));
    ASSERT_EQ(cache.Count(), 3);

    SmartRef target = smartImage(4);
    int32_t last = 0;
    EXPECT_TRUE(cache.FindLongestPrefix({5, 7, 9, 11, 13, 15, 17}, &last, om::RefPtr<ilImage>(target.get())));
    EXPECT_EQ(last, 15);
    EXPECT_EQ(readPixels(target.get(), tile(3, 4, 1, 1))[0], 0x22222222u);

    EXPECT_TRUE(cache.FindLongestPrefix({5, 7, 9, 11}, &last, nullptr));
    EXPECT_EQ(last, 9);
    // An entry longer than the query, or differing in its first id, does not match.
    EXPECT_FALSE(cache.FindLongestPrefix({5, 7}, &last, nullptr));
    EXPECT_FALSE(cache.FindLongestPrefix({9, 7, 5, 11}, &last, nullptr));
}

TEST(LayerChainImageCache, AddSkipsShortChainsAndNeighbouringLengths) {
    struct Case {
        Ids existing;
        Ids added;
        bool stored;
    };
    const Case cases[] = {
        {{}, {1, 2}, false},
        {{}, {1, 2, 3}, true},
        {{1, 2, 3, 4, 5}, {1, 2, 3, 4}, false},   // lengths 5 and 4
        {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4}, false},  // lengths 6 and 4
        {{1, 2, 3, 4}, {1, 2, 3, 9}, true},        // the same length does not block
        {{1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4}, true},  // lengths 7 and 4
        {{1, 2, 3}, {1, 2, 3, 4, 5}, false},
    };
    for (const Case& c : cases) {
        LayerChainImageCache cache;
        if (!c.existing.empty()) cache.Add(c.existing, marked(1));
        const int before = cache.Count();
        cache.Add(c.added, marked(2));
        EXPECT_EQ(cache.Count() - before, c.stored ? 1 : 0) << c.added.size() << " after " << c.existing.size();
    }
}

TEST(LayerChainImageCache, StoredImageIsACopy) {
    LayerChainImageCache cache;
    om::RefPtr<ilImage> source = marked(0x44444444);
    cache.Add({1, 2, 3}, source);
    writePixels(source.get(), tile(3, 4, 1, 1), {0x55555555});
    SmartRef target = smartImage(4);
    ASSERT_TRUE(cache.FindLongestPrefix({1, 2, 3}, nullptr, om::RefPtr<ilImage>(target.get())));
    EXPECT_EQ(readPixels(target.get(), tile(3, 4, 1, 1))[0], 0x44444444u);
}

TEST(LayerChainImageCache, RemoveRemapAndAssign) {
    LayerChainImageCache cache;
    cache.Add({5, 7, 9}, marked(1));
    cache.Add({1, 2, 3, 4, 5, 6}, marked(2));
    cache.Add({7, 9, 11, 12, 13, 14, 15, 16, 17}, marked(3));
    cache.RemapIds({5, 7}, {15, 17});
    EXPECT_EQ(idsOf(cache), (std::vector<Ids>{{15, 17, 9}, {1, 2, 3, 4, 15, 6}, {17, 9, 11, 12, 13, 14, 15, 16, 17}}));

    cache.RemoveContaining(9);
    EXPECT_EQ(idsOf(cache), (std::vector<Ids>{{1, 2, 3, 4, 15, 6}}));
    cache.Add({20, 21, 22}, marked(4));
    cache.RemoveContaining(Ids{1, 22});
    EXPECT_EQ(cache.Count(), 0);

    LayerChainImageCache source;
    source.Add({1, 2, 3}, marked(0x66666666));
    LayerChainImageCache copy;
    copy.Assign(source);
    copy.Assign(copy);
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_NE(copy.At(0).image.get(), source.At(0).image.get());
    writePixels(source.At(0).image.get(), tile(3, 4, 1, 1), {0x77777777});
    EXPECT_EQ(readPixels(copy.At(0).image.get(), tile(3, 4, 1, 1))[0], 0x66666666u);
}

// The chain kept as the latest composite: stored whatever its length, outside the neighbouring-length rule,
// replaced by the next one; without an image it records a chain that draws nothing, which only
// LongestPrefix answers. Lookups follow remapped ids and deep copies.
TEST(LayerChainImageCache, TheLatestChainIsKeptBesideTheStoredOnes) {
    LayerChainImageCache cache;
    cache.Add({1, 2, 3}, marked(1));
    cache.KeepLatest({1, 2, 3, 4}, marked(2));
    cache.Add({1, 2, 3, 4, 5, 6}, marked(3));  // 4 is a neighbouring length, but only the latest chain's
    ASSERT_EQ(cache.Count(), 3);
    SmartRef target = smartImage(4);
    int32_t last = 0;
    ASSERT_TRUE(cache.FindLongestPrefix({1, 2, 3, 4, 5}, &last, om::RefPtr<ilImage>(target.get())));
    EXPECT_EQ(last, 4);
    EXPECT_EQ(readPixels(target.get(), tile(3, 4, 1, 1))[0], 2u);

    cache.KeepLatest({1, 2}, marked(4));  // short chains too, in place of the last one
    EXPECT_EQ(idsOf(cache), (std::vector<Ids>{{1, 2, 3}, {1, 2}, {1, 2, 3, 4, 5, 6}}));
    ASSERT_TRUE(cache.FindLongestPrefix({1, 2, 7}, &last, nullptr));
    EXPECT_EQ(last, 2);

    cache.KeepLatest({9, 10}, nullptr);
    EXPECT_EQ(cache.Count(), 3);
    EXPECT_FALSE(cache.FindLongestPrefix({9, 10, 11}, &last, nullptr));
    const LayerChainImageCache::Entry* none = cache.LongestPrefix({9, 10, 11});
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->ids, (Ids{9, 10}));
    EXPECT_FALSE(none->image);
    EXPECT_EQ(cache.LongestPrefix({1, 2, 3, 4, 5, 6, 7})->ids.size(), 6u);

    cache.RemapIds({9, 3}, {19, 13});
    EXPECT_EQ(cache.LongestPrefix({9, 10}), nullptr);
    ASSERT_NE(cache.LongestPrefix({19, 10}), nullptr);
    ASSERT_TRUE(cache.FindLongestPrefix({1, 2, 13, 4, 5, 6}, &last, nullptr));
    EXPECT_EQ(last, 6);

    LayerChainImageCache copy;
    copy.Assign(cache);
    ASSERT_NE(copy.LongestPrefix({19, 10}), nullptr);
    EXPECT_FALSE(copy.LongestPrefix({19, 10})->image);
    copy.KeepLatest({7, 8, 9}, marked(5));  // the copy's latest chain is replaced, not added to
    EXPECT_EQ(copy.Count(), 3);
    copy.RemoveContaining(Ids{8});
    EXPECT_EQ(idsOf(copy), (std::vector<Ids>{{1, 2, 13}, {1, 2, 13, 4, 5, 6}}));
}

// Of two stored chains of the same length the earlier one answers.
TEST(LayerChainImageCache, TheEarlierOfEqualChainsWins) {
    LayerChainImageCache cache;
    cache.Add({5, 7, 9}, marked(1));
    cache.Add({5, 7, 9}, marked(2));
    SmartRef target = smartImage(4);
    ASSERT_TRUE(cache.FindLongestPrefix({5, 7, 9, 11}, nullptr, om::RefPtr<ilImage>(target.get())));
    EXPECT_EQ(readPixels(target.get(), tile(3, 4, 1, 1))[0], 1u);
}

// A composite of solid pages is stored sharing its pages: writing the composite afterwards (a fill, a
// change of one pixel) leaves the stored copy as it was, and a copy handed back shares nothing either.
TEST(LayerChainImageCache, StoredSolidPagesStayAsTheyWereWhenTheImageIsWritten) {
    const uint32_t value = 0x80402010u;
    SmartRef image = smartImage(4);
    ASSERT_EQ(image->fillTile(0, 0, 0, 256, 256, 1, &value, nullptr, nullptr), 0);
    LayerChainImageCache cache;
    cache.Add({1, 2, 3}, om::RefPtr<ilImage>(image.get()));
    ASSERT_EQ(cache.Count(), 1);

    const uint32_t other = 0xFF00FF00u;
    ASSERT_EQ(image->fillTile(0, 0, 0, 128, 128, 1, &other, nullptr, nullptr), 0);
    writePixels(image.get(), tile(200, 10, 1, 1), {0x12345678u});

    SmartRef target = smartImage(4);
    ASSERT_TRUE(cache.FindLongestPrefix({1, 2, 3, 4}, nullptr, om::RefPtr<ilImage>(target.get())));
    EXPECT_EQ(readPixels(target.get(), tile(0, 0, 256, 256)), std::vector<uint32_t>(256 * 256, value));
    writePixels(target.get(), tile(5, 200, 1, 1), {0x01020304u});
    SmartRef again = smartImage(4);
    ASSERT_TRUE(cache.FindLongestPrefix({1, 2, 3}, nullptr, om::RefPtr<ilImage>(again.get())));
    EXPECT_EQ(readPixels(again.get(), tile(0, 0, 256, 256)), std::vector<uint32_t>(256 * 256, value));
}

}  // namespace
