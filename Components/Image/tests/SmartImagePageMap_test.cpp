// The smart-image page map: page lookup over the plane, the fill page, bounds and cropping, pages made
// from a source image, and page lists.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImagePage.h"
#include "Image/Smart/SmartImagePageCache.h"
#include "Image/Smart/SmartImagePageMap.h"

namespace {

class Owner : public SmartImagePageMap::Owner {
public:
    ilImage* pageSource() override { return source; }
    ilTile pageSourceRegion() override { return region; }
    SmartImagePageMap* smartMapOf(ilImage*) override { return nullptr; }
    ilImage* source = nullptr;
    ilTile region;
};

int32_t blockCount(const SmartImagePageMap& map) {
    int32_t n = 0;
    for (const SmartImagePageMap::Block* b = map.firstBlock.next; b != nullptr; b = b->next)
        ++n;
    return n;
}

class PageMap : public testing::Test {
protected:
    void SetUp() override {
        map.init(4, &owner);
        map.setFillValue(0x01020304u);
    }
    void TearDown() override {
        map.destroy();
        EXPECT_EQ(SmartImageCache::fault(), 0);
    }
    Owner owner;
    SmartImagePageMap map;
};

TEST(PageGrid, Helpers) {
    EXPECT_EQ(floorToPage(-1), -128);
    EXPECT_EQ(floorToPage(127), 0);
    EXPECT_EQ(floorToBlock(-1), -2048);
    const ilTile aligned = alignToPages({-1, 5, 0, 2, 2, 1});
    EXPECT_EQ(aligned.x, -128);
    EXPECT_EQ(aligned.y, 0);
    EXPECT_EQ(aligned.nx, 256);
    EXPECT_EQ(aligned.ny, 128);
    int32_t x = -200000, y = 5, w = 300000, h = -4;
    EXPECT_TRUE(clampToAddressable(x, y, w, h));
    EXPECT_EQ(x, -102400);  // clipped, not moved: -200,000 .. 100,000 keeps its part in the square
    EXPECT_EQ(w, 202400);
    EXPECT_EQ(h, 0);
    x = -300000, w = 100;
    EXPECT_TRUE(clampToAddressable(x, y, w, h));
    EXPECT_EQ(x, -102400);
    EXPECT_EQ(w, 0);
    int32_t start = 0, length = 0;
    spanUnion(start, length, 10, 5);
    spanUnion(start, length, 2, 3);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(length, 13);
}

// The test that lets a crop or a fold leave a page alone: every pixel of the part outside the kept box holds
// the fill, checked against one pixel off the fill placed around the kept box's edges.
TEST_F(PageMap, APageHoldsTheFillOutsideAKeptBoxOnlyWhenEveryPixelThereDoes) {
    map.growBounds({0, 0, 0, 128, 128, 1});
    map.setPixel(0, 0, 0x01020304u);  // the page at the origin in memory, all fill
    SmartImagePage* page = *map.pageAt(0, 0, false);
    ASSERT_EQ(page->state, InMemory);
    const ilTile whole{0, 0, 0, 128, 128, 1}, keep{40, 30, 0, 20, 10, 1};
    EXPECT_TRUE(map.pageHoldsFill(page, 0, 0, whole, keep));
    struct Case {
        int32_t x, y;  // the one pixel off the fill
        ilTile part;
        bool holds;         // outside keep
        bool holdsKeepingNothing;
    };
    const Case cases[] = {
        {40, 30, whole, true, false},                 // inside the kept box
        {59, 39, whole, true, false},                 // its last pixel
        {39, 30, whole, false, false},                // just left of it
        {60, 35, whole, false, false},                // just right
        {45, 29, whole, false, false},                // just below
        {45, 40, whole, false, false},                // just above
        {127, 127, whole, false, false},              // the page's last pixel
        {0, 0, whole, false, false},                  // its first
        {0, 0, {1, 1, 0, 127, 127, 1}, true, true},   // outside the part asked about
        {100, 5, {0, 0, 0, 64, 64, 1}, true, true},
        {63, 63, {0, 0, 0, 64, 64, 1}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        static_cast<uint32_t*>(page->data)[c.y * 128 + c.x] = 0x01020305u;
        EXPECT_EQ(map.pageHoldsFill(page, 0, 0, c.part, keep), c.holds);
        EXPECT_EQ(map.pageHoldsFill(page, 0, 0, c.part, {0, 0, 0, 0, 0, 1}), c.holdsKeepingNothing);
        static_cast<uint32_t*>(page->data)[c.y * 128 + c.x] = 0x01020304u;
    }
    // A solid page holds the fill only with its value.
    EXPECT_TRUE(map.pageHoldsFill(*map.fillSlot, 0, 0, whole, {0, 0, 0, 0, 0, 1}));
    SmartImagePage* other = nullptr;
    SmartImagePage::newSolid(&other, 0x01020305u, 4);
    EXPECT_FALSE(map.pageHoldsFill(other, 0, 0, whole, keep));
    SmartImagePage::release(&other, 1);
    EXPECT_FALSE(map.pageHoldsFill(nullptr, 0, 0, whole, keep));
}

// A copy's embedded block goes to the first place it writes, so that an undo step away from the origin makes
// no block of its own; later places get blocks, and every pixel reads as written. (A map with no source
// keeps the embedded block at the origin: FillPagesBoundsAndThePlaneEdge.)
TEST_F(PageMap, ACopysFirstWriteAwayFromTheOriginTakesTheEmbeddedBlock) {
    om::RefPtr<ilImage> source(new ilKVMemoryImg(64, 64, 1, 4, ilUChar, ilInterleaved));
    owner.source = source.get();
    owner.region = {0, 0, 0, 64, 64, 1};
    map.growBounds({0, 0, 0, 8192, 8192, 1});
    map.setPixel(5000, 6000, 7);
    EXPECT_EQ(blockCount(map), 0);
    EXPECT_EQ(map.firstBlock.x, 4096);
    EXPECT_EQ(map.firstBlock.y, 4096);
    map.setPixel(10, 20, 9);
    map.setPixel(6100, 6100, 11);
    EXPECT_EQ(blockCount(map), 1);
    EXPECT_EQ(map.getPixel(5000, 6000), 7u);
    EXPECT_EQ(map.getPixel(10, 20), 9u);
    EXPECT_EQ(map.getPixel(6100, 6100), 11u);
    // Cropped away from the moved block, its pages read as the fill; the other block keeps its pixel.
    map.setBounds(0, 0, 2048, 2048, false);
    map.setBounds(0, 0, 8192, 8192, false);
    EXPECT_EQ(map.getPixel(5000, 6000), 0x01020304u);
    EXPECT_EQ(map.getPixel(10, 20), 9u);
    owner.source = nullptr;
}

TEST_F(PageMap, FillPagesBoundsAndThePlaneEdge) {
    EXPECT_EQ(map.getPixel(5000, 5000), 0x01020304u);
    EXPECT_EQ(blockCount(map), 0);  // reading outside the bounds creates nothing
    SmartImagePage** slot = map.pageAt(4096, 4096, true);
    EXPECT_EQ(blockCount(map), 1);
    EXPECT_EQ(*slot, *map.fillSlot);  // a slot sharing the fill page

    map.growBounds({0, 0, 0, 300, 300, 1});
    map.setPixel(10, 20, 0xaabbccddu);
    EXPECT_EQ(map.getPixel(10, 20), 0xaabbccddu);
    EXPECT_EQ(map.getPixel(11, 20), 0x01020304u);
    const int32_t lastX = map.lastPageX, lastY = map.lastPageY;
    EXPECT_EQ(map.getPixel(102528, 0), 0x01020304u);
    map.setPixel(102528, 0, 5);
    EXPECT_EQ(map.lastPageX, lastX);
    EXPECT_EQ(map.lastPageY, lastY);
    EXPECT_EQ(map.getPixel(102528, 0), 0x01020304u);

    // A page shared with another map: writing here leaves the other alone.
    Owner other;
    SmartImagePageMap second;
    second.init(4, &other);
    {
        SmartImageLock hold;
        SmartImagePage::assign(second.pageAt(0, 0, true), *map.pageAt(0, 0, true));
    }
    second.growBounds({0, 0, 0, 128, 128, 1});
    map.setPixel(10, 20, 7);
    EXPECT_EQ(second.getPixel(10, 20), 0xaabbccddu);
    EXPECT_EQ(map.getPixel(10, 20), 7u);
    second.destroy();

    // Shrinking the bounds: blocks wholly outside go, a straddling page keeps its inside pixels and has
    // its outside ones set to the fill value; bounds that contain the old ones keep every page.
    map.setPixel(200, 20, 9);
    map.setBounds(0, 0, 150, 150, false);
    EXPECT_EQ(blockCount(map), 0);
    EXPECT_EQ(map.getPixel(10, 20), 7u);
    map.setBounds(0, 0, 1000, 1000, false);
    EXPECT_EQ(map.getPixel(10, 20), 7u);
    EXPECT_EQ(map.getPixel(200, 20), 0x01020304u);  // was outside: now the fill value
}

// Destroying a map gives up one reference on each page it shares, leaving the pixels to the other map,
// and frees the pages only it held: the memory held returns to what it was before either map.
TEST(PageMapDestroy, SharedPagesLoseOneReferenceAndOwnPagesAreFreed) {
    const uint64_t before = SmartImagePageCache::get().bytesInMemory;
    Owner firstOwner, secondOwner;
    SmartImagePageMap first, second;
    first.init(4, &firstOwner);
    second.init(4, &secondOwner);
    second.setFillValue(0x01020304u);
    first.growBounds({0, 0, 0, 4096, 512, 1});
    second.growBounds({0, 0, 0, 4096, 512, 1});
    std::vector<SmartImagePage*> shared;
    for (int32_t x = 0; x < 4096; x += 256) {
        first.setPixel(x, 5, uint32_t(x) + 1);                  // shared below
        first.setPixel(x + 128, 5, 0xff000000u | uint32_t(x));  // the first map's own
        second.setPixel(x, 300, 7);                             // the second map's own
        SmartImageLock hold;
        SmartImagePage* page = *first.pageAt(x, 0, false);
        SmartImagePage::assign(second.pageAt(x, 0, true), page);
        shared.push_back(page);
    }
    for (SmartImagePage* page : shared)
        EXPECT_EQ(page->refCount, 2);
    first.destroy();
    for (size_t i = 0; i < shared.size(); ++i) {
        EXPECT_EQ(shared[i]->refCount, 1);
        EXPECT_EQ(shared[i]->signature, SmartImagePage::kValid);
        EXPECT_EQ(second.getPixel(int32_t(i) * 256, 5), uint32_t(i) * 256 + 1);
    }
    EXPECT_EQ(second.getPixel(128, 5), 0x01020304u);  // never shared: the second map's fill value
    EXPECT_EQ(second.getPixel(0, 300), 7u);
    second.destroy();
    EXPECT_EQ(SmartImagePageCache::get().bytesInMemory, before);
    EXPECT_EQ(SmartImageCache::fault(), 0);
}

// Cropping to random bounds, on maps of four channels and of one: every pixel inside the bounds keeps its
// value and every one outside reads as the fill value, whether its page was cropped or released.
TEST(PageMapCrop, RandomBoundsKeepTheInsideAndFillTheRest) {
    std::mt19937 random(5);
    constexpr int32_t kSide = 3 * 128;
    const auto pattern = [](int32_t x, int32_t y) { return uint32_t(x * 7919 + y * 104729) | 0x80808080u; };
    for (const int32_t channels : {4, 1}) {
        const uint32_t fill = channels == 4 ? 0x01020304u : 0x04u;
        for (int round = 0; round < 12; ++round) {
            Owner owner;
            SmartImagePageMap map;
            map.init(channels, &owner);
            map.setFillValue(fill);
            map.growBounds({0, 0, 0, kSide, kSide, 1});
            for (int32_t y = 0; y < kSide; ++y)
                for (int32_t x = 0; x < kSide; ++x)
                    map.setPixel(x, y, pattern(x, y));
            const int32_t bx = int32_t(random() % 420) - 20, by = int32_t(random() % 420) - 20;
            const int32_t bw = int32_t(random() % 300) - 10, bh = int32_t(random() % 300) - 10;
            map.setBounds(bx, by, bw, bh, false);
            const uint32_t mask = channels == 4 ? 0xffffffffu : 0xffu;
            int32_t wrong = 0;
            for (int32_t y = 0; y < kSide; ++y) {
                for (int32_t x = 0; x < kSide; ++x) {
                    const bool inside = x >= bx && y >= by && x < bx + bw && y < by + bh;
                    wrong += map.getPixel(x, y) != (inside ? pattern(x, y) & mask : fill);
                }
            }
            EXPECT_EQ(wrong, 0) << channels << " channels, bounds " << bx << "," << by << " " << bw << "x" << bh;
            map.destroy();
        }
    }
    EXPECT_EQ(SmartImageCache::fault(), 0);
}

TEST_F(PageMap, PagesFromTheSourceAndPageLists) {
    om::RefPtr<ilKVMemoryImg> source(new ilKVMemoryImg(256, 256, 1, 4, ilUChar, ilInterleaved));
    ASSERT_EQ(source->validate(), 0);
    auto* p = static_cast<uint32_t*>(source->pixelData);
    for (int32_t i = 0; i < 256 * 256; ++i)
        p[i] = static_cast<uint32_t>(i);
    owner.source = source.get();
    owner.region = {0, 0, 0, 256, 256, 1};
    map.growBounds({0, 0, 0, 256, 256, 1});
    EXPECT_EQ(map.getPixel(130, 3), static_cast<uint32_t>(3 * 256 + 130));  // loaded at first use
    {
        SmartImagePageIterator one(&map, 5, 5, 1, 1, false, false);
        EXPECT_EQ(one.count(), 1);
    }
    SmartImagePageIterator corner(&map, 120, 120, 20, 20, false, true);
    std::vector<std::pair<int32_t, int32_t>> seen;
    int32_t x, y;
    while (corner.next(x, y) != nullptr)
        seen.emplace_back(x, y);
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {128, 0}, {0, 128}, {128, 128}}));
    owner.source = nullptr;
}

}  // namespace
