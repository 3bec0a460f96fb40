// The page access cache: the ring of entries, pointers at negative coordinates, and the threshold edge
// smoother on straight edges, steps and random masks.

#include <gtest/gtest.h>

#include <random>

#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/PageAccessCache.h"
#include "Image/Masks/SelectionMaskGenerator.h"
#include "MaskFixtures.h"

using namespace maskfixtures;

namespace {

constexpr int32_t kHeld = ilPageAccessCache::kEntries;

TEST(PageAccessCache, RingFillsBackwardsAndReplacesTheOldestEntry) {
    om::RefPtr<ilSmartImage> image = newMask();
    ilPageAccessCache cache(image.get(), 0, 0);
    for (int32_t i = 0; i < kHeld; ++i) {
        uint8_t* p = cache.pixelAt(i * 128, 0);
        ASSERT_NE(p, nullptr);
        *p = static_cast<uint8_t>(i + 1);
        EXPECT_EQ(cache.currentIndex, (kHeld - 1 - i) % kHeld) << i;
    }
    EXPECT_EQ(cache.entries[kHeld - 1].pageX, 0);
    EXPECT_EQ(cache.entries[0].pageX, (kHeld - 1) * 128);
    // The next page replaces the last entry, the first one loaded; a page still held is found again.
    ASSERT_NE(cache.pixelAt(kHeld * 128, 0), nullptr);
    EXPECT_EQ(cache.currentIndex, kHeld - 1);
    EXPECT_EQ(cache.entries[kHeld - 1].pageX, kHeld * 128);
    EXPECT_EQ(*cache.pixelAt(5 * 128, 0), 6);
    EXPECT_EQ(cache.current->pageX, 5 * 128);
    cache.flush();
    // Writes went straight into the pages.
    for (int32_t i = 0; i < kHeld; ++i)
        EXPECT_EQ(at(image.get(), i * 128, 0), i + 1) << i;
    EXPECT_EQ(SmartImageCache::fault(), 0);
}

TEST(PageAccessCache, ALoadReplacesTheLeastRecentlyUsedPage) {
    om::RefPtr<ilSmartImage> image = newMask();
    ilPageAccessCache cache(image.get(), 0, 0);
    auto held = [&](int32_t page) {
        for (const ilPageAccessEntry& e : cache.entries)
            if (e.pageX == page * 128 && e.pageY == 0)
                return true;
        return false;
    };
    for (int32_t i = 0; i < kHeld; ++i)
        ASSERT_NE(cache.pixelAt(i * 128, 0), nullptr);
    // Pages 0 and 5 used again: page 1 is now the one used longest ago, whatever the slots' order.
    ASSERT_NE(cache.pixelAt(0, 0), nullptr);
    ASSERT_NE(cache.pixelAt(5 * 128, 0), nullptr);
    ASSERT_NE(cache.pixelAt(kHeld * 128, 0), nullptr);
    EXPECT_FALSE(held(1));
    for (const int32_t page : {0, 2, 5, 6, kHeld - 1, kHeld})
        EXPECT_TRUE(held(page)) << page;
    // A walk back and forth over as many pages as are held, with a look at the first page between steps,
    // keeps them all.
    for (int32_t pass = 0; pass < 4; ++pass)
        for (int32_t i = 0; i < kHeld; ++i) {
            const int32_t page = 100 + (pass % 2 == 0 ? i : kHeld - 1 - i);
            uint8_t* p = cache.pixelAt(page * 128, 0);
            ASSERT_NE(p, nullptr);
            *p = static_cast<uint8_t>(*p + 1);
            ASSERT_NE(cache.pixelAt(100 * 128, 0), nullptr);
        }
    for (int32_t i = 0; i < kHeld; ++i)
        EXPECT_TRUE(held(100 + i)) << i;
    cache.flush();
    for (int32_t i = 0; i < kHeld; ++i)
        EXPECT_EQ(at(image.get(), (100 + i) * 128, 0), 4) << i;
    EXPECT_EQ(SmartImageCache::fault(), 0);
}

TEST(PageAccessCache, OriginShiftsCoordinatesIntoNegativePages) {
    om::RefPtr<ilSmartImage> image = newMask();
    {
        ilPageAccessCache cache(image.get(), 10, 20);
        uint8_t* p = cache.pixelAt(10 - 1, 20);  // image pixel (-1, 0)
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(cache.current->pageX, -128);
        EXPECT_EQ(cache.current->pageY, 0);
        *p = 77;
        EXPECT_EQ(cache.pixelsToPageEnd(9), 1);
    }
    EXPECT_EQ(at(image.get(), -1, 0), 77);
    EXPECT_EQ(SmartImageCache::fault(), 0);
}

TEST(PageAccessCache, InMemoryImagesAreOnePageOfTheirWholeBlock) {
    // An in-memory image hands out its whole pixel block as one page: pointers follow its rows.
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(300, 200, 1, 1, ilUChar, ilInterleaved));
    {
        ilImage* holder = image.get();
        holder->retain();
        Masking::SelectionMaskGenerator generator(holder);
        generator.fillEdges(maskfixtures::polygon({{100, 150}, {299, 150}, {299, 199}, {100, 199}}));
    }
    const std::vector<uint8_t> bytes = readBox(image.get(), {0, 0, 0, 300, 200, 1});
    int64_t set = 0;
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 300; ++x) {
            const bool inside = x >= 100 && y >= 150;
            set += bytes[y * 300 + x] != 0;
            ASSERT_EQ(bytes[y * 300 + x], inside ? 255 : 0) << x << "," << y;
        }
    EXPECT_EQ(set, 200 * 50);
    ilPageAccessCache cache(image.get(), 0, 0);
    EXPECT_EQ(*cache.pixelAt(280, 160), 255);
    EXPECT_EQ(cache.pixelsToPageEnd(280), 20);  // the row ends before the page cell does
    EXPECT_EQ(SmartImageCache::fault(), 0);
    // Past the block's end no pointer is handed out (the miss sets the process-wide fault flag: a child).
    EXPECT_EXIT(std::exit(cache.pixelAt(300, 10) == nullptr && cache.pixelAt(10, 200) == nullptr ? 0 : 1),
                testing::ExitedWithCode(0), "");
}

TEST(PageAccessCache, NullImageHandsOutNoPointer) {
    // The fault flag is process-wide: set it in a child.
    EXPECT_EXIT(
        {
            ilPageAccessCache cache(nullptr, 0, 0);
            const bool none = cache.pixelAt(3, 4) == nullptr && cache.pixelAt(300, 4) == nullptr;
            std::exit(none && SmartImageCache::fault() != 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

std::vector<uint8_t> smoothed(const std::vector<uint8_t>& bytes, const ilTile& box, int32_t threshold) {
    om::RefPtr<ilSmartImage> image = newMask();
    writeBox(image.get(), box, bytes);
    ilPageAccessCache cache(image.get(), 0, 0);
    cache.smoothEdges(threshold, box);
    cache.flush();
    return readBox(image.get(), box);
}

TEST(EdgeSmoothing, StraightEdgesKeepTheirValuesAndStepsGetRamps) {
    const ilTile box{0, 0, 0, 16, 8, 1};
    // Above a horizontal edge 255, below 0: no run ends in a step.
    std::vector<uint8_t> band(16 * 8, 0);
    for (int32_t y = 4; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x)
            band[y * 16 + x] = 255;
    EXPECT_EQ(smoothed(band, box, 128), band);

    // A staircase: rows 4..7 filled from x = 6, row 3 from x = 10. The step from the run of row 4 alone
    // (class 2) into both rows (class 3) ramps row 3 up from the value before the run to 255 at the step.
    std::vector<uint8_t> stairs(16 * 8, 0);
    for (int32_t y = 3; y < 8; ++y)
        for (int32_t x = y == 3 ? 10 : 6; x < 16; ++x)
            stairs[y * 16 + x] = 255;
    const std::vector<uint8_t> out = smoothed(stairs, box, 128);
    // Positions 6..9 of row 3 rise as (p - 6 + 1) / 5 of 255.
    for (int32_t x = 6; x < 10; ++x)
        EXPECT_EQ(out[3 * 16 + x], static_cast<uint8_t>(static_cast<int32_t>((x - 5) / 5.0f * 255.0f))) << x;
    EXPECT_EQ(out[3 * 16 + 5], 0);
}

TEST(EdgeSmoothing, NeverLowersAPixelAndLeavesTheFirstColumnPairAlone) {
    std::mt19937 random(7);
    const ilTile box{-20, 100, 0, 150, 140, 1};  // crosses page borders
    std::vector<uint8_t> bytes(static_cast<size_t>(box.nx) * box.ny);
    for (uint8_t& b : bytes)
        b = (random() % 3 == 0) ? 255 : static_cast<uint8_t>(random() % 40);
    const std::vector<uint8_t> out = smoothed(bytes, box, 128);
    bool raised = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        ASSERT_GE(out[i], bytes[i]) << i;
        raised = raised || out[i] > bytes[i];
    }
    EXPECT_TRUE(raised);

    // A vertical edge between the region's first two columns: the column pass starts one column later.
    const ilTile narrow{0, 0, 0, 4, 6, 1};
    std::vector<uint8_t> edge(4 * 6, 0);
    for (int32_t y = 0; y < 6; ++y)
        edge[y * 4] = 255;
    EXPECT_EQ(smoothed(edge, narrow, 128), edge);
}

}  // namespace
