// The smart image: bounds, fill, sources and derived images, pixel access through pages, page sharing,
// hand-out of pages, and whole images under a small memory budget. Cases that set the process-wide fault
// flag or switch the memory manager on run in a child process.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <optional>
#include <random>
#include <cstring>
#include <thread>
#include <vector>

#include "Base/MemoryManager.h"
#include "Base/PlatformHooks.h"
#include "Image/Base/Page.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "Image/Smart/SmartImagePage.h"
#include "Image/Smart/SmartImagePageCache.h"

namespace {

ilPixel rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const uint8_t v[4] = {r, g, b, a};
    return ilPixel(ilUChar, 4, v);
}

uint32_t pixel(ilSmartImage* image, int32_t x, int32_t y) {
    uint32_t v = 0;
    EXPECT_EQ(image->getTile(x, y, 0, 1, 1, 1, &v, x, y, 0, 1, 1, 1, nullptr), 0);
    return v;
}

void put(ilSmartImage* image, int32_t x, int32_t y, uint32_t v) {
    EXPECT_EQ(image->setTile(x, y, 0, 1, 1, 1, &v, x, y, 0, 1, 1, 1, nullptr), 0);
}

class SmartImage : public testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(SmartImageCache::fault(), 0); }
};

TEST_F(SmartImage, BoundsGrowTightenAndShrinkWrap) {
    om::RefPtr<ilSmartImage> empty(new ilSmartImage(rgba(0, 0, 0, 0)));
    ilTile b;
    EXPECT_TRUE(sameBox(empty->getDataBounds(b), {0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(empty->getWidth(), 1);
    EXPECT_EQ(empty->kind, 100);
    EXPECT_EQ(ilSmartImage::isSmartImage(empty.get()), empty.get());

    // One pixel, then its page filled with the fill value: the next reset leaves the bounds empty.
    put(empty.get(), 300, 40, 0xff0000ffu);
    EXPECT_EQ(pixel(empty.get(), 300, 40), 0xff0000ffu);
    EXPECT_TRUE(sameBox(empty->getDataBounds(b), {300, 40, 0, 1, 1, 1}));
    ASSERT_EQ(empty->fillTile(256, 0, 0, 128, 128, 1, nullptr, nullptr, nullptr), 0);
    empty->validate();
    EXPECT_TRUE(empty->getDataBounds(b).isEmpty());

    // shrinkWrap around the one pixel at (130, 5), keeping every page.
    om::RefPtr<ilSmartImage> image(new ilSmartImage(rgba(0, 0, 0, 0)));
    put(image.get(), 130, 5, 1);
    put(image.get(), 10, 10, 2);
    put(image.get(), 10, 10, 0);
    image->shrinkWrap(false);
    EXPECT_TRUE(sameBox(image->getDataBounds(b), {130, 5, 0, 1, 1, 1}));
    EXPECT_NE(*image->pageMap.pageAt(0, 0, true), *image->pageMap.fillSlot);  // the page stays

    // A one-channel image of fill 255 shrinks only when forced.
    const uint8_t white = 255;
    om::RefPtr<ilSmartImage> mask(new ilSmartImage(ilPixel(ilUChar, 1, &white)));
    uint8_t dot = 3;
    ASSERT_EQ(mask->setTile(50, 60, 0, 1, 1, 1, &dot, 50, 60, 0, 1, 1, 1, nullptr), 0);
    mask->growBounds({0, 0, 0, 200, 200, 1});
    mask->shrinkWrap(false);
    EXPECT_EQ(mask->getDataBounds(b).nx, 200);
    mask->shrinkWrap(true);
    EXPECT_TRUE(sameBox(mask->getDataBounds(b), {50, 60, 0, 1, 1, 1}));

    // Fixed bounds pin the box, and writes outside it are dropped.
    image->fixedBounds = {0, 0, 0, 256, 256, 1};
    image->fixedBoundsOn = 1;
    image->setBounds({5, 5, 0, 5, 5, 1}, false);
    EXPECT_TRUE(sameBox(image->dataBounds, image->fixedBounds));
    put(image.get(), 1000, 1000, 7);
    EXPECT_TRUE(sameBox(image->getDataBounds(b), {0, 0, 0, 256, 256, 1}));
    EXPECT_EQ(pixel(image.get(), 1000, 1000), 0u);
    image->fixedBoundsOn = 0;

    // Automatic growth cleared holds the bounds the image has (shrinking included); set again, writes
    // grow them as before.
    EXPECT_TRUE(image->autoGrows());
    const ilTile grown = image->getDataBounds(b);
    image->setAutoGrow(false);
    EXPECT_FALSE(image->autoGrows());
    put(image.get(), 3000, 3000, 9);
    image->shrinkWrap(false);
    EXPECT_TRUE(sameBox(image->getDataBounds(b), grown));
    EXPECT_EQ(pixel(image.get(), 3000, 3000), 0u);
    image->setAutoGrow(true);
    put(image.get(), 3000, 3000, 9);
    EXPECT_EQ(pixel(image.get(), 3000, 3000), 9u);
    EXPECT_TRUE(ilTile::contains(image->getDataBounds(b), {3000, 3000, 0, 1, 1, 1}));

    // The answer is also the image's data and committed bounds, pinned or not.
    for (const int32_t pinned : {0, 1}) {
        image->fixedBounds = {4, 8, 0, 64, 32, 1};
        image->fixedBoundsOn = pinned;
        const ilTile answer = image->getDataBounds(b);
        EXPECT_TRUE(sameBox(b, answer));
        EXPECT_TRUE(sameBox(image->dataBounds, answer));
        EXPECT_TRUE(sameBox(image->committedBounds, answer));
        EXPECT_EQ(answer.z, 0);
        EXPECT_EQ(answer.nz, 1);
        if (pinned != 0) {
            EXPECT_TRUE(sameBox(answer, image->fixedBounds));
        } else {
            EXPECT_EQ(answer.nx, image->pageMap.boundsW);
        }
    }
    image->fixedBoundsOn = 0;

    const ilTile before = image->getDataBounds(b);
    image->extendToRegion(nullptr, false);
    EXPECT_TRUE(sameBox(image->getDataBounds(b), before));
}

TEST_F(SmartImage, ReadsOutsideAndCopiesOut) {
    om::RefPtr<ilSmartImage> image(new ilSmartImage(rgba(1, 2, 3, 4)));
    std::vector<uint32_t> buffer(16, 0);
    ASSERT_EQ(image->getTile(5000, 5000, 0, 4, 4, 1, buffer.data(), 5000, 5000, 0, 4, 4, 1, nullptr), 0);
    EXPECT_EQ(buffer, std::vector<uint32_t>(16, 0x04030201u));
    EXPECT_EQ(image->pageMap.firstBlock.next, nullptr);  // no block was made

    put(image.get(), 1, 1, 0xffffffffu);
    om::RefPtr<ilKVMemoryImg> out(new ilKVMemoryImg(4, 4, 1, 4, ilUChar, ilInterleaved));
    ASSERT_EQ(image->copyTile(0, 0, 0, 4, 4, 1, out.get(), 0, 0, 0, nullptr, 0), 0);
    const auto* p = static_cast<const uint32_t*>(out->pixelData);
    EXPECT_EQ(p[1 * 4 + 1], 0xffffffffu);
    EXPECT_EQ(p[0], 0x04030201u);   // outside the data bounds: the fill value
    EXPECT_EQ(p[15], 0x04030201u);

    // A memory image as source: its pixels come in at construction.
    om::RefPtr<ilSmartImage> copy(new ilSmartImage(out.get()));
    EXPECT_EQ(pixel(copy.get(), 1, 1), 0xffffffffu);
    EXPECT_EQ(pixel(copy.get(), 3, 3), 0x04030201u);
    om::RefPtr<ilSmartImage> none(new ilSmartImage(nullptr));
    EXPECT_EQ(none->commitToSource(), ilStatusInputCount);
    EXPECT_EQ(none->getStatus(), ilStatusInputCount);
}

TEST_F(SmartImage, NothingBeyondTheAddressableSquareChangesTheImage) {
    const ilPixel clear = rgba(0, 0, 0, 0);
    const uint8_t opaque[4] = {9, 8, 7, 255};
    const uint32_t painted = 0xff070809u;
    ilTile b;

    // A page handed out far beyond the square leaves the bounds and the pixels as they were.
    om::RefPtr<ilSmartImage> image(new ilSmartImage(clear));
    ASSERT_EQ(image->fillTile(0, 0, 0, 900, 200, 1, opaque, nullptr, nullptr), 0);
    for (const auto& [x, y] : {std::pair{-2147483492, 0}, std::pair{0, 2147483000}, std::pair{-110000, 5}}) {
        ilPageRequest request;
        request.x = x;
        request.y = y;
        ASSERT_EQ(image->getPages(&request, 0x200, 1), 0);
        image->freePages(&request, 1);
        EXPECT_TRUE(sameBox(image->getDataBounds(b), {0, 0, 0, 900, 200, 1})) << x << ", " << y;
    }
    EXPECT_EQ(pixel(image.get(), 0, 0), painted);
    EXPECT_EQ(pixel(image.get(), 899, 199), painted);

    // Boxes are clipped to the square, never moved into it: a box wholly outside writes nothing, one
    // across the edge only its part inside.
    om::RefPtr<ilSmartImage> edge(new ilSmartImage(clear));
    std::vector<uint32_t> buffer(100 * 100, painted);
    ASSERT_EQ(edge->fillTile(-300000, 0, 0, 100, 100, 1, opaque, nullptr, nullptr), 0);
    ASSERT_EQ(edge->setTile(-300000, 0, 0, 100, 100, 1, buffer.data(), -300000, 0, 0, 100, 100, 1, nullptr),
              0);
    EXPECT_EQ(pixel(edge.get(), -102400, 0), 0u);
    EXPECT_TRUE(edge->getDataBounds(b).isEmpty());
    ASSERT_EQ(edge->fillTile(-102450, 0, 0, 100, 10, 1, opaque, nullptr, nullptr), 0);
    ASSERT_EQ(edge->fillTile(102350, 20, 0, 100, 10, 1, opaque, nullptr, nullptr), 0);
    EXPECT_TRUE(sameBox(edge->getDataBounds(b), {-102400, 0, 0, 204800, 30, 1}));
    EXPECT_EQ(pixel(edge.get(), -102400, 0), painted);
    EXPECT_EQ(pixel(edge.get(), -102351, 9), painted);
    EXPECT_EQ(pixel(edge.get(), -102350, 9), 0u);
    EXPECT_EQ(pixel(edge.get(), 102399, 29), painted);
}

// The other image's frame is taken in 64 bits: an offset that would carry a box of this image beyond
// 32-bit coordinates is refused in both directions, and neither image changes.
TEST_F(SmartImage, CopiesWithOffsetsBeyond32BitsAreRefused) {
    const ilPixel clear = rgba(0, 0, 0, 0);
    const uint8_t opaque[4] = {9, 8, 7, 255};
    const uint32_t painted = 0xff070809u;
    om::RefPtr<ilSmartImage> image(new ilSmartImage(clear));
    om::RefPtr<ilSmartImage> other(new ilSmartImage(clear));
    ASSERT_EQ(image->fillTile(0, 0, 0, 300, 300, 1, opaque, nullptr, nullptr), 0);
    const struct {
        int32_t x, ox;
    } cases[] = {{-1000, 2147483000}, {1000, -2147483000}, {-2147483000, 1000}, {2147400000, -100}};
    for (const auto& c : cases) {
        for (int32_t direction : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.x << " to " << c.ox << " direction " << direction);
            EXPECT_EQ(image->copyTile(c.x, 0, 0, 400, 400, 1, other.get(), c.ox, 0, 0, nullptr, direction),
                      ilStatusBadInput);
            EXPECT_EQ(image->copyTile(0, c.x, 0, 400, 400, 1, other.get(), 0, c.ox, 0, nullptr, direction),
                      ilStatusBadInput);
        }
    }
    ilTile b;
    EXPECT_TRUE(sameBox(image->getDataBounds(b), {0, 0, 0, 300, 300, 1}));
    EXPECT_EQ(pixel(image.get(), 299, 299), painted);
    EXPECT_TRUE(other->getDataBounds(b).isEmpty());

    // An offset just inside the limit still copies.
    EXPECT_EQ(image->copyTile(0, 0, 0, 2, 2, 1, other.get(), 2147000000, 0, 0, nullptr, 0), 0);
}

// A copy that has read no page yet still shows its source as it was at the copy, whichever way the
// source is changed afterwards, and takes no page before it needs one.
TEST_F(SmartImage, UnreadCopiesKeepTheSourceAsItWasAtTheCopy) {
    const auto held = [](ilSmartImage* image) {
        int32_t count = 0;
        for (SmartImagePageMap::Block* block = &image->pageMap.firstBlock; block != nullptr; block = block->next) {
            count += int32_t(std::count_if(std::begin(block->pageSlots), std::end(block->pageSlots),
                                           [](const SmartImagePage* page) { return page != nullptr; }));
        }
        return count;
    };
    static constexpr uint8_t blue[4] = {0, 0, 255, 255};
    const struct {
        const char* name;
        void (*change)(ilSmartImage*);
    } changes[] = {
        {"setTile", [](ilSmartImage* s) { put(s, 300, 40, 7); }},
        {"fillTile", [](ilSmartImage* s) { s->fillTile(290, 30, 0, 40, 40, 1, blue, nullptr, nullptr); }},
        {"setPixel after a read", [](ilSmartImage* s) {
             pixel(s, 300, 40);
             s->pageMap.setPixel(300, 40, 7);
         }},
        {"bounds cut", [](ilSmartImage* s) { s->setBounds({0, 0, 0, 260, 512, 1}, true); }},
        {"copied over", [](ilSmartImage* s) {
             om::RefPtr<ilSmartImage> other(new ilSmartImage(rgba(1, 2, 3, 4)));
             other->fillTile(0, 0, 0, 512, 512, 1, blue, nullptr, nullptr);
             s->copyTile(256, 0, 0, 128, 128, 1, other.get(), 0, 0, 0, nullptr, 1);
         }},
    };
    for (const auto& c : changes) {
        for (bool throughACopy : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (throughACopy ? ", the copy's source changed" : ""));
            om::RefPtr<ilSmartImage> original(new ilSmartImage(rgba(0, 0, 0, 0)));
            std::vector<uint32_t> noise(512 * 512);
            for (size_t i = 0; i < noise.size(); ++i)
                noise[i] = static_cast<uint32_t>(i * 2654435761u) | 0xFF000000u;
            ASSERT_EQ(original->setTile(0, 0, 0, 512, 512, 1, noise.data(), 0, 0, 0, 512, 512, 1, nullptr), 0);
            om::RefPtr<ilSmartImage> first(new ilSmartImage(original.get()));
            om::RefPtr<ilSmartImage> second(new ilSmartImage(first.get()));
            EXPECT_EQ(held(first.get()) + held(second.get()), 0);
            c.change(throughACopy ? first.get() : original.get());
            std::vector<uint32_t> back(512 * 512);
            ASSERT_EQ(second->getTile(0, 0, 0, 512, 512, 1, back.data(), 0, 0, 0, 512, 512, 1, nullptr), 0);
            EXPECT_TRUE(back == noise);
            if (!throughACopy) {
                ASSERT_EQ(first->getTile(0, 0, 0, 512, 512, 1, back.data(), 0, 0, 0, 512, 512, 1, nullptr), 0);
                EXPECT_TRUE(back == noise);
            }
        }
    }
}

TEST_F(SmartImage, AlignedCopiesSharePagesAndUnalignedOnesCopy) {
    om::RefPtr<ilSmartImage> a(new ilSmartImage(rgba(0, 0, 0, 0)));
    std::vector<uint32_t> noise(256 * 256);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint32_t>(i * 2654435761u);
    ASSERT_EQ(a->setTile(0, 0, 0, 256, 256, 1, noise.data(), 0, 0, 0, 256, 256, 1, nullptr), 0);

    om::RefPtr<ilSmartImage> b(new ilSmartImage(rgba(0, 0, 0, 0)));
    SmartImagePageCache& cache = SmartImagePageCache::get();
    const uint64_t held = cache.bytesInMemory;
    ASSERT_EQ(b->copyTile(256, -128, 0, 256, 256, 1, a.get(), 0, 0, 0, nullptr, 1), 0);
    EXPECT_EQ(cache.bytesInMemory, held);  // no page buffer: the pages are shared
    EXPECT_EQ(pixel(b.get(), 256 + 7, -128 + 9), noise[9 * 256 + 7]);
    put(b.get(), 256 + 7, -128 + 9, 5);
    EXPECT_EQ(pixel(a.get(), 7, 9), noise[9 * 256 + 7]);  // copy-on-write left a alone
    EXPECT_EQ(pixel(b.get(), 256 + 7, -128 + 9), 5u);

    om::RefPtr<ilSmartImage> c(new ilSmartImage(rgba(0, 0, 0, 0)));
    ASSERT_EQ(c->copyTile(1, 0, 0, 256, 256, 1, a.get(), 0, 0, 0, nullptr, 1), 0);
    std::vector<uint32_t> back(256 * 256);
    ASSERT_EQ(c->getTile(1, 0, 0, 256, 256, 1, back.data(), 1, 0, 0, 256, 256, 1, nullptr), 0);
    EXPECT_EQ(back, noise);

    // A derived image shares until written; detaching it leaves it without inputs.
    om::RefPtr<ilSmartImage> derived(new ilSmartImage(a.get()));
    EXPECT_EQ(a->derivedImages.size(), 1u);
    EXPECT_EQ(pixel(derived.get(), 100, 100), noise[100 * 256 + 100]);
    put(derived.get(), 3, 3, 9);
    ASSERT_EQ(derived->commitToSource(), 0);
    EXPECT_EQ(pixel(a.get(), 3, 3), 9u);
    derived->setSourceImage(nullptr);
    EXPECT_EQ(derived->inputCount(), 0);
    EXPECT_EQ(a->derivedImages[0], nullptr);
}

// A 300 x 260 smart image and a memory image holding the same noise; boxes are given in every orientation's
// frame, straddle page corners and leave the image, and buffers are larger than the boxes.
class SmartImageOrientation : public SmartImage {
protected:
    static constexpr int32_t W = 300, H = 260;

    void SetUp() override {
        noise.resize(W * H);
        for (size_t i = 0; i < noise.size(); ++i)
            noise[i] = static_cast<uint32_t>((i + 1) * 2654435761u);
        smart = new ilSmartImage(rgba(9, 8, 7, 6));
        memory = new ilKVMemoryImg(W, H, 1, 4, ilUChar, ilInterleaved);
        memory->setFill(rgba(9, 8, 7, 6));
        ASSERT_EQ(smart->setTile(0, 0, 0, W, H, 1, noise.data(), 0, 0, 0, W, H, 1, nullptr), 0);
        ASSERT_EQ(memory->setTile(0, 0, 0, W, H, 1, noise.data(), 0, 0, 0, W, H, 1, nullptr), 0);
    }

    static ilPixelLayout layoutFor(int32_t o) {
        ilPixelLayout layout;
        ilPixelLayout::init(layout, ilUChar, ilInterleaved, 4, nullptr, 0, o, 0);
        return layout;
    }

    // The box read through the layout into a buffer 3 pixels larger on every side, prefilled.
    static std::vector<uint32_t> read(ilImage* image, const ilTile& t, const ilPixelLayout& layout) {
        std::vector<uint32_t> out(size_t(t.nx + 6) * size_t(t.ny + 6), 0xcdcdcdcdu);
        EXPECT_EQ(image->getTile(t.x, t.y, 0, t.nx, t.ny, 1, out.data(), t.x - 3, t.y - 3, 0, t.nx + 6, t.ny + 6, 1,
                                 &layout),
                  0);
        return out;
    }

    std::vector<uint32_t> noise;
    om::RefPtr<ilSmartImage> smart;
    om::RefPtr<ilKVMemoryImg> memory;
};

const ilTile kOrientedBoxes[] = {
    {100, 90, 0, 70, 60, 1},    // one page corner
    {120, 120, 0, 150, 20, 1},  // three pages in a row
    {0, 0, 0, 300, 260, 1},     // whole pages and the edges
    {250, 200, 0, 80, 90, 1},   // past the right and top in lower-left terms
    {-20, -10, 0, 40, 30, 1},   // before the origin
    {127, 127, 0, 2, 2, 1},     // the four pixels around a corner
};

TEST_F(SmartImageOrientation, ReadsEqualAMemoryImageInEveryOrientation) {
    for (int32_t o = 0; o <= 8; ++o) {
        const ilPixelLayout layout = layoutFor(o);
        for (const ilTile& t : kOrientedBoxes) {
            SCOPED_TRACE(testing::Message() << "orientation " << o << " box " << t.x << "," << t.y);
            EXPECT_EQ(read(smart.get(), t, layout), read(memory.get(), t, layout));
        }
    }
    // A transposed read of a column is the row of the image: the orientation took effect.
    const ilPixelLayout columns = layoutFor(ilLowerLeft + 4);
    std::vector<uint32_t> row(W);
    ASSERT_EQ(smart->getTile(5, 0, 0, 1, W, 1, row.data(), 5, 0, 0, 1, W, 1, &columns), 0);
    EXPECT_TRUE(std::equal(row.begin(), row.end(), noise.begin() + 5 * W));
}

TEST_F(SmartImageOrientation, WritesAndFillsEqualAMemoryImageAndReadBack) {
    const uint8_t grey[4] = {40, 50, 60, 70};
    const ilTile hole{130, 125, 0, 20, 10, 1};
    for (int32_t o = 1; o <= 8; ++o) {
        SetUp();
        const ilPixelLayout layout = layoutFor(o);
        const ilTile boxes[] = {{100, 90, 0, 70, 60, 1}, {0, 0, 0, 260, 260, 1}, {120, 120, 0, 150, 20, 1}};
        for (const ilTile& t : boxes) {
            SCOPED_TRACE(testing::Message() << "orientation " << o << " box " << t.x << "," << t.y);
            std::vector<uint32_t> data(size_t(t.nx) * size_t(t.ny));
            for (size_t i = 0; i < data.size(); ++i)
                data[i] = static_cast<uint32_t>(i * 40503u + static_cast<uint32_t>(o));
            ASSERT_EQ(smart->setTile(t.x, t.y, 0, t.nx, t.ny, 1, data.data(), t.x, t.y, 0, t.nx, t.ny, 1, &layout), 0);
            ASSERT_EQ(memory->setTile(t.x, t.y, 0, t.nx, t.ny, 1, data.data(), t.x, t.y, 0, t.nx, t.ny, 1, &layout), 0);
            std::vector<uint32_t> back(data.size());
            ASSERT_EQ(smart->getTile(t.x, t.y, 0, t.nx, t.ny, 1, back.data(), t.x, t.y, 0, t.nx, t.ny, 1, &layout), 0);
            EXPECT_EQ(back, data);
        }
        ASSERT_EQ(smart->fillTile(110, 100, 0, 60, 50, 1, grey, &layout, &hole), 0);
        ASSERT_EQ(memory->fillTile(110, 100, 0, 60, 50, 1, grey, &layout, &hole), 0);
        const ilPixelLayout own = layoutFor(0);
        EXPECT_EQ(read(smart.get(), {0, 0, 0, W, H, 1}, own), read(memory.get(), {0, 0, 0, W, H, 1}, own));
    }
}

TEST_F(SmartImageOrientation, CopiesKeepEachImagesFrame) {
    // The other image's orientation is honoured and the caller's is not, as for memory images. The upper-left
    // image's first stored row is the lower-left images' top row.
    om::RefPtr<ilKVMemoryImg> upper(new ilKVMemoryImg(W, H, 1, 4, ilUChar, ilInterleaved));
    upper->setOrientation(ilUpperLeft);
    ASSERT_EQ(upper->setTile(0, 0, 0, W, H, 1, noise.data(), 0, 0, 0, W, H, 1, nullptr), 0);
    om::RefPtr<ilSmartImage> in(new ilSmartImage(rgba(9, 8, 7, 6)));
    om::RefPtr<ilKVMemoryImg> reference(new ilKVMemoryImg(W, H, 1, 4, ilUChar, ilInterleaved));
    ASSERT_EQ(in->copyTile(0, 0, 0, W, H, 1, upper.get(), 0, 0, 0, nullptr, 1), 0);
    ASSERT_EQ(reference->copyTile(0, 0, 0, W, H, 1, upper.get(), 0, 0, 0, nullptr, 1), 0);
    const ilPixelLayout own = layoutFor(0), flipped = layoutFor(ilUpperLeft);
    EXPECT_EQ(read(in.get(), {0, 0, 0, W, H, 1}, own), read(reference.get(), {0, 0, 0, W, H, 1}, own));
    EXPECT_EQ(pixel(in.get(), 0, H - 1), noise[0]);
    EXPECT_EQ(static_cast<const uint32_t*>(reference->pixelData)[size_t(H - 1) * W], noise[0]);
    om::RefPtr<ilKVMemoryImg> fromSmart(new ilKVMemoryImg(W, H, 1, 4, ilUChar, ilInterleaved));
    om::RefPtr<ilKVMemoryImg> fromMemory(new ilKVMemoryImg(W, H, 1, 4, ilUChar, ilInterleaved));
    ASSERT_EQ(smart->copyTileCfg(100, 90, 0, 150, 140, 1, fromSmart.get(), 10, 20, 0, &flipped, 0), 0);
    ASSERT_EQ(memory->copyTileCfg(100, 90, 0, 150, 140, 1, fromMemory.get(), 10, 20, 0, &flipped, 0), 0);
    EXPECT_EQ(read(fromSmart.get(), {0, 0, 0, W, H, 1}, own), read(fromMemory.get(), {0, 0, 0, W, H, 1}, own));
}

TEST_F(SmartImage, FillsHoldsAndHandedOutPages) {
    om::RefPtr<ilSmartImage> image(new ilSmartImage(rgba(0, 0, 0, 0)));
    const uint8_t bgra[4] = {30, 20, 10, 255};
    const int32_t swap[4] = {2, 1, 0, 3};
    ilPixelLayout swapped;
    ilPixelLayout::init(swapped, ilUChar, ilInterleaved, 4, swap, 0, 0, 0);
    ASSERT_EQ(image->fillTile(0, 0, 0, 128, 128, 1, bgra, &swapped, nullptr), 0);
    SmartImagePage** slot = image->pageMap.pageAt(0, 0, false);
    ASSERT_NE(*slot, nullptr);
    EXPECT_EQ((*slot)->state, Solid);
    EXPECT_EQ((*slot)->solidValue, 0xff1e140au);  // B 30, G 20, R 10 through the list: still solid
    const ilTile cover{0, 0, 0, 500, 500, 1};
    EXPECT_EQ(image->fillTile(10, 10, 0, 5, 5, 1, bgra, nullptr, &cover), 0);
    EXPECT_TRUE(image->allPagesSolid({0, 0, 0, 0, 0, 1}, false));
    EXPECT_TRUE(image->allPagesSolid({0, 0, 0, 128, 128, 1}, false));

    // A solid page handed out for reading has a buffer of its value, and turns solid again afterwards.
    ilPageRequest request;
    request.x = 5;
    request.y = 5;
    ASSERT_EQ(image->getPages(&request, 0, 1), 0);
    ASSERT_NE(request.page, nullptr);
    EXPECT_EQ(request.page->x, 0);
    EXPECT_EQ(static_cast<const uint32_t*>(request.page->data())[777], 0xff1e140au);
    image->freePages(&request, 1);
    EXPECT_EQ((*image->pageMap.pageAt(0, 0, false))->state, Solid);

    // Pages handed out for writing are private to the image.
    request.x = 130;
    request.y = 0;
    ASSERT_EQ(image->getPages(&request, 0x200, 1), 0);
    static_cast<uint32_t*>(request.page->data())[0] = 0xff00004du;
    image->freePages(&request, 1);
    EXPECT_EQ(pixel(image.get(), 128, 0), 0xff00004du);

    image->normalizePremultiplication();  // every page premultiplied: nothing changes
    EXPECT_EQ(pixel(image.get(), 128, 0), 0xff00004du);
    // Colour over a clear alpha on a page of opaque pixels: the page is premultiplied.
    put(image.get(), 129, 0, 0x0000004du);
    image->normalizePremultiplication();
    EXPECT_EQ(pixel(image.get(), 129, 0), 0u);
    EXPECT_EQ(pixel(image.get(), 128, 0), 0xff00004du);
    auto dup = ilSmartImage::duplicateAsSmartImage(image.get());
    EXPECT_EQ(pixel(dup.get(), 128, 0), 0xff00004du);
}

// A chain of images over a base whose bounds are not page aligned, each link writing a random block (some
// across the bounds, some outside), folded oldest first into the base as dropping an undo history does:
// folding inside a fold scope leaves the base and the top link exactly as folding one commit at a time,
// also outside the base's bounds (exposed afterwards by growing them).
// Reading through a chain of copies asks every link on the way whether it holds the page; a link that only
// passed the question on hands out no slot, so that dropping it walks no slots and its first write anywhere
// still takes the embedded block.
TEST_F(SmartImage, LookupsDownAChainHandOutNoSlotsOfTheLinksTheyPass) {
    om::RefPtr<ilSmartImage> base(new ilSmartImage(rgba(0, 0, 0, 0)));
    const int32_t spots[][2] = {{10, 10}, {3000, 100}, {500, 2500}, {1900, 1900}};
    for (size_t i = 0; i < std::size(spots); ++i)
        put(base.get(), spots[i][0], spots[i][1], 0xff000010u + uint32_t(i));
    std::vector<om::RefPtr<ilSmartImage>> chain;
    ilImage* below = base.get();
    for (int32_t i = 0; i < 6; ++i) {
        chain.emplace_back(new ilSmartImage(below));
        below = chain.back().get();
    }
    ilSmartImage* top = chain.back().get();
    for (size_t i = 0; i < std::size(spots); ++i)
        EXPECT_EQ(pixel(top, spots[i][0], spots[i][1]), 0xff000010u + uint32_t(i));
    for (int32_t y = 0; y < 4096; y += 128)
        for (int32_t x = 0; x < 4096; x += 128)
            EXPECT_EQ(top->pageMap.pageSeenAt(x, y), base->pageMap.heldPage(x, y)) << x << "," << y;
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        const SmartImagePageMap& map = chain[i]->pageMap;
        EXPECT_GT(map.firstBlock.usedFrom, map.firstBlock.usedTo) << "link " << i;
        EXPECT_EQ(map.firstBlock.next, nullptr) << "link " << i;
    }
    // The first write of a link that was only read through moves its embedded block there.
    put(chain[2].get(), 5000, 6000, 0xff0000aau);
    EXPECT_EQ(chain[2]->pageMap.firstBlock.x, 4096);
    EXPECT_EQ(chain[2]->pageMap.firstBlock.next, nullptr);
    EXPECT_EQ(pixel(chain[2].get(), 5000, 6000), 0xff0000aau);
    EXPECT_EQ(pixel(chain[1].get(), 5000, 6000), 0u);
    EXPECT_EQ(pixel(top, 5000, 6000), 0u);  // copies made before the write keep the link as it was
    for (size_t i = 0; i < std::size(spots); ++i)
        for (const om::RefPtr<ilSmartImage>& link : chain)
            EXPECT_EQ(pixel(link.get(), spots[i][0], spots[i][1]), 0xff000010u + uint32_t(i));
    while (!chain.empty())
        chain.pop_back();
}

TEST_F(SmartImage, FoldingAChainInAScopeMatchesFoldingItCommitByCommit) {
    struct World {
        om::RefPtr<ilSmartImage> base;
        om::RefPtr<ilSmartImage> top;
    };
    const auto fold = [](uint32_t seed, bool fixed, bool scoped) {
        std::mt19937 random(seed);
        World w;
        w.base = new ilSmartImage(rgba(1, 2, 3, 4));
        std::vector<uint32_t> noise(300 * 260);
        for (uint32_t& v : noise)
            v = random();
        EXPECT_EQ(w.base->setTile(0, 0, 0, 300, 260, 1, noise.data(), 0, 0, 0, 300, 260, 1, nullptr), 0);
        if (fixed)
            w.base->setAutoGrow(false);
        std::vector<om::RefPtr<ilSmartImage>> chain;
        ilImage* below = w.base.get();
        for (int32_t i = 0; i < 80; ++i) {
            om::RefPtr<ilSmartImage> link(new ilSmartImage(below));
            if (fixed)
                link->setAutoGrow(false);
            const int32_t bw = 1 + int32_t(random() % 60), bh = 1 + int32_t(random() % 60);
            const int32_t x = -50 + int32_t(random() % 420), y = -50 + int32_t(random() % 380);
            std::vector<uint32_t> block(size_t(bw) * size_t(bh));
            for (uint32_t& v : block)
                v = random();
            EXPECT_EQ(link->setTile(x, y, 0, bw, bh, 1, block.data(), x, y, 0, bw, bh, 1, nullptr), 0);
            below = link.get();
            chain.push_back(link);
        }
        {
            std::optional<SmartImageFoldScope> scope;
            if (scoped)
                scope.emplace();
            for (size_t i = 0; i + 1 < chain.size(); ++i) {
                EXPECT_TRUE(chain[i + 1]->bypassSource());
                chain[i].reset();
            }
        }
        w.top = chain.back();
        return w;
    };
    const auto everything = [](ilSmartImage* image) {
        ilTile b;
        image->getDataBounds(b);
        std::vector<uint32_t> out(640 * 640 + 4);
        std::memcpy(out.data(), &b, 4 * sizeof(int32_t));
        EXPECT_EQ(image->getTile(-256, -256, 0, 640, 640, 1, out.data() + 4, -256, -256, 0, 640, 640, 1, nullptr), 0);
        return out;
    };
    for (const bool fixed : {false, true}) {
        for (const uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << "fixed " << fixed << " seed " << seed);
            World scoped = fold(seed, fixed, true), plain = fold(seed, fixed, false);
            EXPECT_EQ(everything(scoped.top.get()), everything(plain.top.get()));
            EXPECT_EQ(everything(scoped.base.get()), everything(plain.base.get()));
            // Growing the bounds over every border page shows what those pages hold outside the old bounds.
            for (World* w : {&scoped, &plain}) {
                w->base->setAutoGrow(true);
                put(w->base.get(), -250, -250, 7);
                put(w->base.get(), 380, 380, 7);
            }
            EXPECT_EQ(everything(scoped.base.get()), everything(plain.base.get()));
        }
    }
}

// Undo chains keep the older versions of pages as patches over the newer ones. Each link stands on the one
// before and is written in a few places (now and then a page rewritten whole, too changed to patch); the
// versions below a link are patched once the next link starts. Every link reads as in the same chain built
// without patches: at once, after an older link is written, under a budget that swaps pages out, while the
// chain folds or its links go in any order; the patches go with the pages.
TEST_F(SmartImage, PatchedOlderPagesReadAsTheChainWithoutPatches) {
    using Chain = std::vector<om::RefPtr<ilSmartImage>>;
    const auto block = [](std::mt19937& random, ilSmartImage* image, int32_t channels, bool whole) {
        const int32_t w = whole ? 128 : 1 + int32_t(random() % 40), h = whole ? 128 : 1 + int32_t(random() % 40);
        const int32_t x = whole ? -128 + 128 * int32_t(random() % 4) : -100 + int32_t(random() % 420);
        const int32_t y = whole ? -128 + 128 * int32_t(random() % 4) : -100 + int32_t(random() % 420);
        std::vector<uint8_t> pixels(size_t(w) * size_t(h) * size_t(channels));
        for (uint8_t& v : pixels)
            v = uint8_t(random());
        EXPECT_EQ(image->setTile(x, y, 0, w, h, 1, pixels.data(), x, y, 0, w, h, 1, nullptr), 0);
    };
    const auto build = [&](uint32_t seed, int32_t channels, bool patch) {
        std::mt19937 random(seed);
        const uint8_t zero[4] = {0, 0, 0, 0};
        Chain links;
        links.emplace_back(new ilSmartImage(ilPixel(ilUChar, channels, zero)));
        std::vector<uint8_t> noise(size_t(384) * 384 * size_t(channels));
        for (uint8_t& v : noise)
            v = uint8_t(random());
        EXPECT_EQ(links[0]->setTile(-64, -64, 0, 384, 384, 1, noise.data(), -64, -64, 0, 384, 384, 1, nullptr), 0);
        for (int32_t i = 1; i < 40; ++i) {
            if (patch)
                links.back()->patchSourcePages();
            links.emplace_back(new ilSmartImage(links.back().get()));
            for (uint32_t part = 0, parts = 1 + uint32_t(random() % 3); part < parts; ++part)
                block(random, links.back().get(), channels, random() % 8 == 0);
        }
        return links;
    };
    const auto shown = [](ilSmartImage* image, int32_t channels) {
        std::vector<uint8_t> out(size_t(640) * 640 * size_t(channels));
        EXPECT_EQ(image->getTile(-256, -256, 0, 640, 640, 1, out.data(), -256, -256, 0, 640, 640, 1, nullptr), 0);
        return out;
    };
    const auto same = [&](const Chain& a, const Chain& b, int32_t channels, const char* when) {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] && b[i]) {
                ASSERT_TRUE(shown(a[i].get(), channels) == shown(b[i].get(), channels)) << when << ", link " << i;
            }
        }
    };
    SmartImagePageCache& cache = SmartImagePageCache::get();
    const uint64_t patchesBefore = cache.patchBytes;
    for (const int32_t channels : {4, 1}) {
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(testing::Message() << "channels " << channels << " seed " << seed);
            Chain patched = build(seed, channels, true), plain = build(seed, channels, false);
            EXPECT_GT(cache.patchBytes, patchesBefore);
            same(patched, plain, channels, "built");
            std::mt19937 random(seed + 100);
            for (Chain* chain : {&patched, &plain}) {
                std::mt19937 again = random;
                block(again, (*chain)[10].get(), channels, false);
                block(again, (*chain)[25].get(), channels, true);
            }
            same(patched, plain, channels, "older links written");
            const uint64_t budget = cache.budget;
            cache.setBudget(cache.bytesInMemory + (1u << 20));
            same(patched, plain, channels, "small budget");
            cache.setBudget(budget);
            // Rebuilt, then dropped: folded oldest first, or released oldest first, newest first, at random.
            patched = build(seed, channels, true);
            plain = build(seed, channels, false);
            std::vector<size_t> order(patched.size());
            // A fold pushes each link into the base (link 0), which goes last.
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = seed % 4 == 2 ? order.size() - 1 - i : seed % 4 == 1 ? (i + 1) % order.size() : i;
            if (seed % 4 == 3)
                std::shuffle(order.begin(), order.end(), random);
            std::optional<SmartImageFoldScope> scope;
            if (seed % 4 == 1)
                scope.emplace();
            for (size_t step = 0; step < order.size(); ++step) {
                for (Chain* chain : {&patched, &plain}) {
                    if (scope && order[step] > 0 && order[step] + 1 < chain->size()) {
                        EXPECT_TRUE((*chain)[order[step] + 1]->bypassSource());
                    }
                    (*chain)[order[step]].reset();
                }
                if (step % 8 == 0)
                    same(patched, plain, channels, "dropping");
            }
        }
    }
    EXPECT_EQ(cache.patchBytes, patchesBefore);
}

TEST_F(SmartImage, WorkersOnDisjointBoxes) {
    om::RefPtr<ilSmartImage> image(new ilSmartImage(rgba(0, 0, 0, 0)));
    std::vector<std::thread> workers;
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        workers.emplace_back([&, t] {
            std::vector<uint32_t> box(200 * 150), back(200 * 150);
            for (int round = 0; round < 20; ++round) {
                for (size_t i = 0; i < box.size(); ++i)
                    box[i] = static_cast<uint32_t>(t * 1000003 + round * 7919 + i);
                const int32_t x = (t % 4) * 300 - 333, y = (t / 4) * 200 + 17;
                image->setTile(x, y, 0, 200, 150, 1, box.data(), x, y, 0, 200, 150, 1, nullptr);
                image->getTile(x, y, 0, 200, 150, 1, back.data(), x, y, 0, 200, 150, 1, nullptr);
                failures[t] += back != box;
            }
        });
    }
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(failures, std::vector<int>(8, 0));
}

// Noise and flat colour through smart images under a 64 MiB budget, read back identical; flat pages
// never reach the swap file.
void writeAndReadBack(int32_t images, int32_t side, bool expectSwap) {
    SmartImagePageCache& cache = SmartImagePageCache::get();
    const int64_t writes = cache.swapWrites;
    std::vector<om::RefPtr<ilSmartImage>> layers;
    const auto value = [](int32_t k, int32_t x, int32_t y) -> uint32_t {
        if (((x >> 7) + (y >> 7) + k) % 3 == 0)
            return 0xff203040u + static_cast<uint32_t>(k);  // flat pages
        uint32_t v = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^ static_cast<uint32_t>(k) * 83492791u;
        return v * 2654435761u;
    };
    std::vector<uint32_t> row(static_cast<size_t>(side) * 128), expected(row.size());
    // value() row by row, a page's flatness decided once per page (the test programs are built unoptimised).
    const auto band = [&](int32_t k, int32_t y) {
        uint32_t* out = expected.data();
        for (int32_t j = 0; j < 128; ++j) {
            const uint32_t yk = static_cast<uint32_t>(y + j) * 19349663u ^ static_cast<uint32_t>(k) * 83492791u;
            for (int32_t x0 = 0; x0 < side; x0 += 128) {
                if (((x0 >> 7) + ((y + j) >> 7) + k) % 3 == 0) {
                    std::fill(out, out + 128, value(k, x0, y + j));
                } else {
                    for (uint32_t x = static_cast<uint32_t>(x0), e = x + 128; x < e; ++x)
                        out[x - static_cast<uint32_t>(x0)] = (x * 73856093u ^ yk) * 2654435761u;
                }
                out += 128;
            }
        }
    };
    for (int32_t k = 0; k < images; ++k) {
        layers.emplace_back(new ilSmartImage(rgba(0, 0, 0, 0)));
        for (int32_t y = 0; y < side; y += 128) {
            band(k, y);
            ASSERT_EQ(layers[k]->setTile(0, y, 0, side, 128, 1, expected.data(), 0, y, 0, side, 128, 1, nullptr), 0);
        }
    }
    int64_t flatPages = 0, pages = 0;
    for (int32_t k = 0; k < images; ++k) {
        for (int32_t y = 0; y < side; y += 128) {
            ASSERT_EQ(layers[k]->getTile(0, y, 0, side, 128, 1, row.data(), 0, y, 0, side, 128, 1, nullptr), 0);
            band(k, y);
            // One comparison per band; the first differing pixel is named only when there is one.
            if (row != expected) {
                const size_t i = size_t(std::mismatch(row.begin(), row.end(), expected.begin()).first - row.begin());
                ASSERT_EQ(row[i], expected[i]) << k << " " << i;
            }
            for (int32_t x = 0; x < side; x += 128) {
                ++pages;
                flatPages += ((x >> 7) + (y >> 7) + k) % 3 == 0;
            }
        }
    }
    if (expectSwap) {
        EXPECT_GT(cache.swapWrites - writes, 0);
    }
    EXPECT_LE(cache.swapWrites - writes, pages - flatPages);
}

TEST_F(SmartImage, EverythingReadsBackUnderASmallBudget) {
    platformHooks.availableMemoryKB = [] { return uint64_t{80} * 1024; };
    SmartImagePageCache::get().setBudget(64ull << 20);
    writeAndReadBack(64, 2048, true);  // 64 images of 2048^2 RGBA: 16 MiB each, 1 GiB in all
    platformHooks.availableMemoryKB = nullptr;
}

[[noreturn]] void withTheMemoryManager() {
    omMemoryManagerSetPhysicalMemorySource([] { return uint64_t{512} * 1024; });
    omMemoryManagerInit(true);
    writeAndReadBack(64, 2048, false);  // the manager's own budget (at least 1.5 GiB) decides about eviction
    std::exit(testing::Test::HasFailure() || SmartImageCache::fault() != 0 ? 1 : 0);
}

[[noreturn]] void swapOutToAFullDisk() {
    signal(SIGXFSZ, SIG_IGN);
    platformHooks.availableMemoryKB = [] { return uint64_t{80} * 1024; };
    SmartImagePageCache& cache = SmartImagePageCache::get();
    cache.setBudget(32ull << 20);
    const rlimit limit{1 << 20, 1 << 20};
    setrlimit(RLIMIT_FSIZE, &limit);
    om::RefPtr<ilSmartImage> image(new ilSmartImage(rgba(0, 0, 0, 0)));
    std::vector<uint32_t> row(4096 * 128);
    const auto value = [](int32_t i, int32_t y) { return static_cast<uint32_t>(i + y * 4096) * 2654435761u; };
    for (int32_t y = 0; y < 3072; y += 128) {  // 48 MiB of noise, more than the budget and the disk allow
        for (int32_t i = 0; i < 4096 * 128; ++i)
            row[static_cast<size_t>(i)] = value(i, y);
        image->setTile(0, y, 0, 4096, 128, 1, row.data(), 0, y, 0, 4096, 128, 1, nullptr);
    }
    for (int32_t y = 0; y < 3072; y += 128) {
        image->getTile(0, y, 0, 4096, 128, 1, row.data(), 0, y, 0, 4096, 128, 1, nullptr);
        for (int32_t i = 0; i < 4096 * 128; ++i) {
            if (row[static_cast<size_t>(i)] != value(i, y))
                std::exit(2);
        }
    }
    std::exit(SmartImageCache::fault() != 0 ? 0 : 3);  // the failure is reported, no pixel lost
}

TEST(SmartImageProcess, TheSameWithTheMemoryManagerAndOnAFullDisk) {
    EXPECT_EXIT(withTheMemoryManager(), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(swapOutToAFullDisk(), testing::ExitedWithCode(0), "");
}

}  // namespace
