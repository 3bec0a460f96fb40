// The tiled adapter: page-by-tile copies with smart images, box reads and writes inside buffer boxes,
// fills, copies from other images, and pages that point into tiles.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Image/Memory/KVMemoryImg.h"
#include "Image/Base/Page.h"
#include "Image/Smart/SmartImage.h"
#include "Base/SmartImageCache.h"
#include "Image/Smart/SmartImagePage.h"
#include "Image/Tiled/TileIterator.h"
#include "Image/Tiled/TiledImageAdapter.h"

namespace {

using omTiledImage::TileKind;
using Pixels = std::vector<uint8_t>;

// The values are stored in r, g, b, a order, which is also the byte order the tests expect in
// buffers.
ilPixel rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const uint8_t v[4] = {r, g, b, a};
    return ilPixel(ilUChar, 4, v);
}

// The tests work on flat images, so the box starts at z = 0 and is one deep.
ilTile box(int32_t x, int32_t y, int32_t w, int32_t h) {
    return {x, y, 0, w, h, 1};
}

// The buffer box equals the region, so the result is tightly packed: pixel (x, y) starts at ((y -
// b.y) * b.nx + x - b.x) * bpp. The 0xEE filling makes bytes that getTile did not write show up as
// a mismatch where zeros might pass unnoticed.
Pixels read(ilImage* image, const ilTile& b, int32_t bpp) {
    Pixels out(size_t(b.nx * b.ny * bpp), 0xEE);
    EXPECT_EQ(image->getTile(b.x, b.y, 0, b.nx, b.ny, 1, out.data(), b.x, b.y, 0, b.nx, b.ny, 1, nullptr), 0);
    return out;
}

// The generator is seeded by the caller, so a failing case repeats with the same bytes.
Pixels randomPixels(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    Pixels p(n);
    for (uint8_t& b : p)
        b = uint8_t(random());
    return p;
}

class TiledAdapter : public testing::Test {
protected:
    // A fault raised during a test fails it even when its pixels compare equal.
    void TearDown() override { EXPECT_EQ(SmartImageCache::fault(), 0); }
};

TEST_F(TiledAdapter, SmartToTiledToSmartIsBitIdentical) {
    // A smart image with pixels, a solid coloured page, a fully transparent solid page and absent pages,
    // partly covered pages and negative coordinates.
    for (int32_t bpp : {1, 4}) {
        const ilPixel fill = bpp == 4 ? rgba(0, 0, 0, 0) : ilPixel(ilUChar, 1, nullptr);
        om::RefPtr<ilSmartImage> smart(new ilSmartImage(fill));
        const ilTile painted = box(-200, -70, 500, 330);
        const Pixels pixels = randomPixels(size_t(painted.nx * painted.ny * bpp), 3);
        smart->setTile(painted.x, painted.y, 0, painted.nx, painted.ny, 1, pixels.data(), painted.x, painted.y, 0,
                       painted.nx, painted.ny, 1, nullptr);
        const uint8_t colour[4] = {10, 20, 30, 255};
        // Both fills come after setTile, because they replace random pixels that already cover
        // these two pages. Each takes exactly one whole 128 x 128 page.
        smart->fillTile(0, 0, 0, 128, 128, 1, colour, nullptr, nullptr);       // a solid page
        smart->fillTile(128, 128, 0, 128, 128, 1, fill.data, nullptr, nullptr);  // transparent
        ilTile bounds;
        smart->getDataBounds(bounds);
        // Keep this snapshot ahead of the second fillTile over the bounds: that call overwrites
        // the original, and the expected image is rebuilt from these bytes.
        const Pixels before = read(smart.get(), bounds, bpp);

        const ilTile copyBox = box(-150, -100, 500, 400);  // meets pages partly on every side
        om::RefPtr<ilOMTiledImage> tiled(new ilOMTiledImage(smart.get(), copyBox));
        // The copy box reaches past the painted area, so the comparisons are limited to where it
        // meets the data bounds.
        const ilTile inside = ilTile::intersection(copyBox, bounds);
        EXPECT_EQ(read(tiled.get(), inside, bpp), read(smart.get(), inside, bpp));
        omTiledImage::Image& t = tiled->tiledImage();
        // A page equal to the fill may arrive as Solid or as no tile at all. Either is right, so
        // the sum must be 1; a Filled tile would make it 0.
        EXPECT_EQ(t.countTiles({128, 128, 128, 128}, TileKind::Solid) + t.countTiles({128, 128, 128, 128}, TileKind::None), 1);
        EXPECT_EQ(t.countTiles({0, 0, 128, 128}, TileKind::Solid), 1);

        // Back into a fresh smart image, and over the original with its pixels changed meanwhile.
        om::RefPtr<ilSmartImage> back(new ilSmartImage(fill));
        tiled->copyToSmartImage(back.get(), inside);
        EXPECT_EQ(read(back.get(), inside, bpp), read(smart.get(), inside, bpp));
        const uint8_t other[4] = {1, 2, 3, 4};
        // The original is spoiled over all its data first. Without this the copy back could do
        // nothing and the comparison would still pass.
        smart->fillTile(bounds.x, bounds.y, 0, bounds.nx, bounds.ny, 1, other, nullptr, nullptr);
        tiled->copyToSmartImage(smart.get(), inside);
        const Pixels after = read(smart.get(), inside, bpp);
        om::RefPtr<ilSmartImage> expected(new ilSmartImage(fill));
        expected->setTile(bounds.x, bounds.y, 0, bounds.nx, bounds.ny, 1, before.data(), bounds.x, bounds.y, 0,
                          bounds.nx, bounds.ny, 1, nullptr);
        EXPECT_EQ(after, read(expected.get(), inside, bpp));
        // The solid pages come back solid.
        SmartImagePage** slot = back->pageMap.pageAt(0, 0, false);
        // pageAt returns the address of a slot, and the slot may hold null for an absent page, so
        // it is checked before the state is read.
        ASSERT_NE(*slot, nullptr);
        EXPECT_EQ((*slot)->state, Solid);
        slot = back->pageMap.pageAt(128, 128, false);
        // This page equals the fill of the target image, so it may be absent as well as Solid.
        EXPECT_TRUE(*slot == nullptr || (*slot)->state == Solid);
    }
}

TEST_F(TiledAdapter, WholePagesAreLentAndEachSideKeepsItsPixelsWhenTheOtherIsWritten) {
    for (int32_t bpp : {1, 4}) {
        const ilPixel fill = bpp == 4 ? rgba(0, 0, 0, 0) : ilPixel(ilUChar, 1, nullptr);
        om::RefPtr<ilSmartImage> smart(new ilSmartImage(fill));
        // The box is exactly two whole pages, and the random pixels keep them from being solid, so
        // both can be lent.
        const ilTile whole = box(0, 0, 256, 128);
        const Pixels pixels = randomPixels(size_t(whole.nx * whole.ny * bpp), 11);
        smart->setTile(0, 0, 0, 256, 128, 1, pixels.data(), 0, 0, 0, 256, 128, 1, nullptr);
        om::RefPtr<ilOMTiledImage> tiled(new ilOMTiledImage(smart.get(), whole));
        const omTiledImage::TileContainer& tiles = tiled->tiledImage().constTiles();
        for (int32_t i = 0; i < 2; ++i) {
            ASSERT_NE(tiles.constNode(i).tile(), nullptr);
            EXPECT_TRUE(tiles.constNode(i).tile()->lent()) << i;
        }
        // A write into the smart image's first page, one into the tiled copy's second.
        const Pixels patch(size_t(10 * 10 * bpp), 0x5A);
        // One write on each side of the loan: the smart image changes its page 0 and the tiled
        // copy its tile 1. Neither may show up in the other.
        smart->setTile(5, 5, 0, 10, 10, 1, patch.data(), 5, 5, 0, 10, 10, 1, nullptr);
        tiled->setTile(130, 5, 0, 10, 10, 1, patch.data(), 130, 5, 0, 10, 10, 1, nullptr);
        // Writing to a lent tile first gives the tiled image its own copy, so the tile is no
        // longer lent.
        EXPECT_FALSE(tiles.constNode(1).tile()->lent());
        Pixels wantTiled = pixels, wantSmart = pixels;
        for (int32_t y = 5; y < 15; ++y) {
            // The patch covers rows 5 to 14 of a 256 pixel wide image. For four channels its first
            // row starts at byte (5 * 256 + 130) * 4 = 5640 on the tiled side.
            std::memset(&wantTiled[size_t((y * 256 + 130) * bpp)], 0x5A, size_t(10 * bpp));
            std::memset(&wantSmart[size_t((y * 256 + 5) * bpp)], 0x5A, size_t(10 * bpp));
        }
        EXPECT_EQ(read(smart.get(), whole, bpp), wantSmart);
        EXPECT_EQ(read(tiled.get(), whole, bpp), wantTiled);
        // The lent page outlives the image it came from.
        smart = nullptr;
        // Tile 0 was not written through the tiled image, so its pixels must stay readable after
        // the test has released the smart image.
        EXPECT_EQ(read(tiled.get(), whole, bpp), wantTiled);
    }
}

TEST_F(TiledAdapter, ACopyMissingTheDataBoundsHoldsNoTile) {
    om::RefPtr<ilSmartImage> smart(new ilSmartImage(rgba(5, 6, 7, 8)));
    const uint8_t v[4] = {1, 1, 1, 1};
    smart->fillTile(0, 0, 0, 50, 50, 1, v, nullptr, nullptr);
    om::RefPtr<ilOMTiledImage> tiled(new ilOMTiledImage(smart.get(), box(1000, 1000, 300, 300)));
    omTiledImage::Image& t = tiled->tiledImage();
    // The data ends at pixel 49, far from the box at 1000, so the copy needs neither pixels nor a
    // solid value.
    EXPECT_EQ(t.countTiles(t.bounds(), TileKind::Filled) + t.countTiles(t.bounds(), TileKind::Solid), 0);
    const Pixels out = read(tiled.get(), box(1000, 1000, 2, 1), 4);
    // With no tile to read, the pixels come from the default, which the copy has taken from the
    // smart image's fill.
    EXPECT_EQ(out, (Pixels{5, 6, 7, 8, 5, 6, 7, 8}));
    EXPECT_STREQ(tiled->className(), "ilOMTiledImage");
}

TEST_F(TiledAdapter, APartlyCoveredSolidPageFillsItsRowsWithTheWholeValue) {
    om::RefPtr<ilSmartImage> smart(new ilSmartImage(rgba(0, 0, 0, 0)));
    const uint8_t colour[4] = {10, 20, 30, 255};
    smart->fillTile(0, 0, 0, 256, 128, 1, colour, nullptr, nullptr);
    // The box takes columns 10..59 and rows 20..69 of the first page, all of the second.
    om::RefPtr<ilOMTiledImage> tiled(new ilOMTiledImage(smart.get(), box(10, 20, 246, 50)));
    const Pixels out = read(tiled.get(), box(10, 20, 246, 50), 4);
    // All four bytes are compared for each pixel. The colour's channels differ, so a fill that
    // repeated a single byte of the value would be caught.
    for (size_t i = 0; i < out.size(); i += 4)
        ASSERT_EQ(std::memcmp(&out[i], colour, 4), 0) << i / 4;
    omTiledImage::Image& t = tiled->tiledImage();
    // The box cuts the first page, so its tile has to keep the colour apart from the default
    // pixels around it. It cannot stay Solid although the page was.
    EXPECT_EQ(t.countTiles({0, 0, 128, 128}, TileKind::Filled), 1);
    // Back over a cleared image: only the box changes.
    om::RefPtr<ilSmartImage> back(new ilSmartImage(rgba(0, 0, 0, 0)));
    tiled->copyToSmartImage(back.get(), box(10, 20, 246, 50));
    EXPECT_EQ(read(back.get(), box(10, 20, 246, 50), 4), out);
    // Pixel (9, 20) is one column left of the box but on the same page, so copying back must not
    // spread the colour over the whole page.
    EXPECT_EQ(read(back.get(), box(9, 20, 1, 1), 4), Pixels(4, 0));
}

TEST_F(TiledAdapter, BoxReadsAndWritesKeepToTheirPlaceInTheBuffer) {
    const Pixels pixels = randomPixels(300 * 200 * 4, 9);
    om::RefPtr<ilOMTiledImage> tiled(new ilOMTiledImage(ilXYZCstruct<int32_t>{300, 200, 1, 4}, pixels.data()));
    // A region inside a larger buffer box lands at its offset; the other bytes keep their values.
    Pixels buffer(20 * 10 * 4, 0xAB);
    // The region starts 5 columns and 2 rows into the buffer box, so its first pixel lands at byte
    // (2 * 20 + 5) * 4 = 180.
    EXPECT_EQ(tiled->getTile(105, 50, 0, 4, 3, 1, buffer.data(), 100, 48, 0, 20, 10, 1, nullptr), 0);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            const bool inside = x >= 5 && x < 9 && y >= 2 && y < 5;
            const uint8_t* got = &buffer[size_t((y * 20 + x) * 4)];
            // Buffer position (x, y) stands for image pixel (x + 100, y + 48), the origin of the
            // buffer box.
            if (inside)
                EXPECT_EQ(std::memcmp(got, &pixels[size_t(((y + 48) * 300 + x + 100) * 4)], 4), 0);
            else
                EXPECT_EQ(got[0], 0xAB) << x << "," << y;
        }
    // A region partly outside the tiles writes only what the tiles hold.
    Pixels edge(10 * 4, 0xCD);
    // Columns -5 to -1 have no tile, so the first 20 bytes keep 0xCD and image pixel 0 arrives at
    // byte 5 * 4.
    tiled->getTile(-5, 0, 0, 10, 1, 1, edge.data(), -5, 0, 0, 10, 1, 1, nullptr);
    EXPECT_EQ(edge[0], 0xCD);
    EXPECT_EQ(std::memcmp(&edge[5 * 4], &pixels[0], 5 * 4), 0);

    // setTile takes the region from its place in the buffer box (stride and offset).
    Pixels source(20 * 10 * 4);
    // Each byte holds the index of its pixel within the buffer box. There are 200 pixels, so the
    // index fits a byte without wrapping.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i / 4);
    EXPECT_EQ(tiled->setTile(130, 60, 0, 4, 3, 1, source.data(), 125, 58, 0, 20, 10, 1, nullptr), 0);
    const Pixels written = read(tiled.get(), box(130, 60, 4, 3), 4);
    // The region begins at column 5, row 2 of the box, so the first pixel must carry index 2 * 20
    // + 5 = 45. A wrong stride or offset gives another number.
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(written[size_t((y * 4 + x) * 4)], uint8_t((y + 2) * 20 + x + 5));
    // The pixel just left of the written region still has its original value.
    EXPECT_EQ(read(tiled.get(), box(129, 60, 1, 1), 4),
              Pixels(&pixels[size_t((60 * 300 + 129) * 4)], &pixels[size_t((60 * 300 + 130) * 4)]));
}

TEST_F(TiledAdapter, FillsOfWholeTilesAreSolidAndOtherImagesArriveInTheTiledLayout) {
    om::RefPtr<ilOMTiledImage> tiled(new ilOMTiledImage(box(0, 0, 512, 256), rgba(0, 0, 0, 0)));
    const uint8_t v[4] = {9, 8, 7, 6};
    // 256 x 256 covers four of the eight tiles completely, so one value per tile is enough and no
    // pixels need to be stored.
    tiled->fillTile(0, 0, 0, 256, 256, 1, v, nullptr, nullptr);
    EXPECT_EQ(tiled->tiledImage().countTiles({0, 0, 512, 256}, TileKind::Solid), 4);
    EXPECT_EQ(tiled->tiledImage().countTiles({0, 0, 512, 256}, TileKind::Filled), 0);

    // A three-channel memory image is converted into four-byte pixels, not misread.
    om::RefPtr<ilKVMemoryImg> rgb(new ilKVMemoryImg(600, 40, 1, 3, ilUChar, ilInterleaved));
    Pixels values(600 * 40 * 3);
    // Every pixel is 1, 2, 3. Taken as four-byte pixels, the stream would slip by one channel per
    // pixel.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = uint8_t(i % 3 + 1);
    rgb->setTile(0, 0, 0, 600, 40, 1, values.data(), 0, 0, 0, 600, 40, 1, nullptr);
    om::RefPtr<ilOMTiledImage> copy(new ilOMTiledImage(rgb.get(), box(0, 0, 600, 40)));
    const Pixels out = read(copy.get(), box(590, 39, 2, 1), 4);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 3);
    // The second pixel starts again at 1, which shows that the copy advanced by three source
    // bytes. out[3], the channel the source lacks, is not checked.
    EXPECT_EQ(out[4], 1);
    // And out again, into another memory image of four channels.
    om::RefPtr<ilKVMemoryImg> target(new ilKVMemoryImg(600, 40, 1, 4, ilUChar, ilInterleaved));
    EXPECT_EQ(copy->copyTile(0, 0, 0, 600, 40, 1, target.get(), 0, 0, 0, nullptr, 0), 0);
    // The whole image is compared, so the fourth channel must also survive the way out.
    EXPECT_EQ(read(target.get(), box(0, 0, 600, 40), 4), read(copy.get(), box(0, 0, 600, 40), 4));
}

TEST_F(TiledAdapter, PagesPointIntoPrivateTilesAndNotOutsideTheBounds) {
    om::RefPtr<ilOMTiledImage> tiled(new ilOMTiledImage(box(0, 0, 256, 128), rgba(1, 2, 3, 4)));
    // The first tile is shared with another image: writing through a page must not reach it.
    om::RefPtr<omTiledImage::TypedImage<omImage::Byte4>> other(new omTiledImage::TypedImage<omImage::Byte4>);
    other->setSize(128, 128);
    other->prepare({0, 0, 128, 128}, TileKind::Filled, true);
    // This must come before getPages: the tile is shared at the moment its page is requested, so
    // the adapter has to make a private copy first.
    tiled->tiledImage().tiles().node(0) = other->tiles().node(0);
    ilPageRequest requests[3];
    requests[0].x = 0, requests[0].y = 0;
    requests[1].x = 128, requests[1].y = 0;
    requests[2].x = 1000, requests[2].y = 0;  // outside: no page
    // The call returns 0 although one request lies outside the bounds. A null page is the sign of
    // that, so look at each page before using it.
    EXPECT_EQ(tiled->getPages(requests, 0, 3), 0);
    ASSERT_NE(requests[0].page, nullptr);
    ASSERT_NE(requests[1].page, nullptr);
    EXPECT_EQ(requests[2].page, nullptr);
    auto* first = static_cast<uint8_t*>(requests[0].page->data());
    auto* second = static_cast<uint8_t*>(requests[1].page->data());
    EXPECT_EQ(second[0], 1);  // a None tile became Filled with the fill value
    // These writes go straight into tile memory, without setTile.
    std::memset(first, 0x55, 4);
    // Rows in a page are 128 pixels long, so pixel 129 is column 1 of row 1, which is image pixel
    // (129, 1).
    std::memset(second + 4 * 129, 0x66, 4);
    // freePages ends the use of the pointers and clears the page in the request; the writes stay
    // in the tiles, as the reads below show.
    tiled->freePages(requests, 3);
    EXPECT_EQ(requests[0].page, nullptr);
    EXPECT_EQ(read(tiled.get(), box(0, 0, 1, 1), 4), Pixels(4, 0x55));
    EXPECT_EQ(read(tiled.get(), box(129, 1, 1, 1), 4), Pixels(4, 0x66));
    Pixels theirs(4);
    other->read(theirs.data(), {0, 0, 1, 1});
    // The other image set no default pixel, so its tile held zeros, and it must not show the 0x55
    // written through the page.
    EXPECT_EQ(theirs, (Pixels{0, 0, 0, 0}));
}

}  // namespace
