// The concrete image classes: in-memory images (lent, owned, reloaded), sub-images, the source links of
// the engine's own images, the in-memory image's fast paths and helpers, and constant images.

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "Base/MemoryHooks.h"
#include "Base/ReferenceCount.h"
#include "Image/Memory/ConstImg.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Memory/SubImg.h"
#include "Image/Smart/SmartImage.h"
#include "Image/Tiled/TiledImageAdapter.h"

namespace {

// Byte i holds (i * 13 + 1) mod 256: byte 0 is 1, byte 1 is 14, byte 20 is 261 - 256 = 5. As 13 is
// odd, a value comes back only after 256 bytes, so a read that is off by a pixel, row or channel
// shows up as a different number.
om::RefPtr<ilKVMemoryImg> patterned(int32_t w, int32_t h, int32_t c) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(w, h, 1, c, ilUChar, ilInterleaved));
    // Validation has to come before the loop, which writes straight through pixelData.
    EXPECT_EQ(image->validate(), 0);
    auto* p = static_cast<uint8_t*>(image->pixelData);
    for (int32_t i = 0; i < w * h * c; ++i)
        p[i] = static_cast<uint8_t>(i * 13 + 1);
    return image;
}

// Copies the whole block as one tight run, so it holds only for one byte per channel and needs a
// validated image. The cast of the first factor makes the whole product a size_t instead of a
// 32-bit int.
std::vector<uint8_t> bytes(ilMemoryImg* image) {
    const auto* p = static_cast<const uint8_t*>(image->pixelData);
    return {p, p + static_cast<size_t>(image->size.x) * image->size.y * image->size.z * image->size.c};
}

// Reads the first z slice of an interleaved 8-bit image, with no range check. In a 7-wide image of
// 4 channels, (2, 1) is byte (1 * 7 + 2) * 4 = 36.
uint8_t at(ilMemoryImg* image, int32_t x, int32_t y, int32_t channel = 0) {
    return static_cast<const uint8_t*>(image->pixelData)[(y * image->size.x + x) * image->size.c + channel];
}

TEST(MemoryImg, AllocationLendingReloadAndFailures) {
    om::RefPtr<ilMemoryImg> small(new ilMemoryImg({4, 4, 1, 1}, ilUChar, ilInterleaved));
    ASSERT_EQ(small->validate(), 0);
    EXPECT_EQ(bytes(small.get()), std::vector<uint8_t>(16, 0));  // a new block reads as zero
    // The pixel starts with no type and no channels, so what channelValue returns comes from
    // getPixel. (10, 10) lies outside the 4 x 4 image, where the fill is read, here zero.
    ilPixel outside(ilNoDataType, 0, nullptr);
    small->getPixel(10, 10, 0, outside);
    EXPECT_EQ(outside.channelValue(0), 0);
    EXPECT_EQ(small->colourModel, ilGrey);

    // 12 bytes are exactly 3 x 4 x 1 x 1. The vector is declared before the image that borrows its
    // memory, so it is destroyed after it.
    std::vector<uint8_t> lent(12, 5);
    om::RefPtr<ilMemoryImg> borrowed(new ilMemoryImg(lent.data(), {3, 4, 1, 1}, ilUChar, ilInterleaved));
    ASSERT_EQ(borrowed->validate(), 0);
    // The width stays 3, so the lent block still fits. Neither this setter nor the change of
    // orientation may make validate() allocate a block of its own.
    borrowed->setSizeX(3);
    borrowed->setOrientation(ilUpperLeft);
    borrowed->validate();
    EXPECT_EQ(borrowed->pixelData, lent.data());  // lent memory is never replaced
    // The block comes from omMalloc because ownership passes to the image with the last argument.
    // The vector's memory could not be handed over this way, as the vector frees it itself.
    borrowed->setData(omMalloc(12), 12, true);  // now the image frees it

    om::RefPtr<ilMemoryImg> empty(new ilMemoryImg());
    EXPECT_EQ(empty->validate(), ilStatusIncomplete);

    // A block that cannot be had: status 10, nothing written, and the status stays.
    om::RefPtr<ilMemoryImg> huge(new ilMemoryImg({INT32_MAX, INT32_MAX, 4, 4}, ilUChar, ilInterleaved));
    // The byte count is about 2^31 * 2^31 * 16 = 2^66, more than 64 bits can hold, so the size
    // computation itself has to cope with overflow.
    EXPECT_EQ(huge->validate(), ilStatusNoMemory);
    EXPECT_EQ(huge->pixelData, nullptr);
    // The sevens mark the buffer: a failed getTile has to leave them alone and not write a fill.
    uint8_t untouched[4] = {7, 7, 7, 7};
    EXPECT_EQ(huge->getTile(0, 0, 0, 1, 1, 1, untouched, 0, 0, 0, 1, 1, 1, nullptr), ilStatusNoMemory);
    EXPECT_EQ(untouched[0], 7);
    // The setter returns 0 although the image stays failed, so callers learn of the failure from
    // validate(). Even at width 2 the block would take about 64 GiB.
    EXPECT_EQ(huge->setSizeX(2), 0);
    EXPECT_EQ(huge->validate(), ilStatusNoMemory);

    // Copies of an input: once, or again after every change with reloadOnReset.
    auto source = patterned(3, 2, 1);
    // The second argument is reloadOnReset. Both images take their first copy in the validate()
    // calls below, while the source still holds its pattern.
    om::RefPtr<ilMemoryImg> once(new ilMemoryImg(source.get(), false));
    om::RefPtr<ilMemoryImg> reload(new ilMemoryImg(source.get(), true));
    ASSERT_EQ(once->validate(), 0);
    ASSERT_EQ(reload->validate(), 0);
    EXPECT_EQ(bytes(once.get()), bytes(source.get()));
    // The pattern's first byte is 1, so 99 tells new pixels from old. A write through pixelData
    // goes past the image's methods, hence the mark() that follows. The copies then need another
    // validate() before they are compared.
    static_cast<uint8_t*>(source->pixelData)[0] = 99;
    source->mark(ilPixelsChanged);
    reload->validate();
    once->validate();
    EXPECT_EQ(at(reload.get(), 0, 0), 99);
    EXPECT_NE(at(once.get(), 0, 0), 99);
}

TEST(MemoryImg, CopiesFillOutsideAndReportTheOtherImagesFailure) {
    auto ten = patterned(10, 10, 1);
    const uint8_t seven = 7;
    ten->setFill(ilPixel(ilUChar, 1, &seven));
    om::RefPtr<ilKVMemoryImg> target(new ilKVMemoryImg(10, 10, 1, 1, ilUChar, ilInterleaved));
    ASSERT_EQ(target->validate(), 0);
    // The qualified call skips overrides and runs the base class's general copy. Only columns and
    // rows 5 to 9 of the region exist in the source: target (0, 0) gets (5, 5), target (4, 4) gets
    // (9, 9), and everything from column or row 5 on gets the fill.
    ASSERT_EQ(ten->ilMemoryImg::copyTileCfg(5, 5, 0, 10, 10, 1, target.get(), 0, 0, 0, nullptr, 0), 0);
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 10; ++x) {
            const uint8_t want = x < 5 && y < 5 ? at(ten.get(), x + 5, y + 5) : 7;
            ASSERT_EQ(at(target.get(), x, y), want) << x << "," << y;
        }
    }
    // Writing into an image that refuses: its status comes back.
    om::RefPtr<ilConstImg> readOnly(new ilConstImg());
    // The last argument 0 copies out of this image into the other one, so the refusal comes from
    // the constant image and has to travel back through copyTile.
    EXPECT_EQ(ten->copyTile(0, 0, 0, 2, 2, 1, readOnly.get(), 0, 0, 0, nullptr, 0), ilStatusUnsupported);

    // fillTile without values writes zeros; a hole covering the region changes nothing.
    auto filled = patterned(4, 4, 1);
    const auto before = bytes(filled.get());
    const ilTile all{0, 0, 0, 4, 4, 1};
    // The hole is as large as the region, so no pixel is left to write, yet the call still counts
    // as a success.
    ASSERT_EQ(filled->fillTile(0, 0, 0, 4, 4, 1, nullptr, nullptr, &all), 0);
    EXPECT_EQ(bytes(filled.get()), before);
    // The pattern has 5 * 13 + 1 = 66 at (1, 1), so reading 0 there proves the write. (0, 0) lies
    // just outside the 2 x 2 region and keeps its 1.
    ASSERT_EQ(filled->ilMemoryImg::fillTile(1, 1, 0, 2, 2, 1, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(at(filled.get(), 1, 1), 0);
    EXPECT_EQ(at(filled.get(), 0, 0), before[0]);
}

TEST(SubImg, WindowsOntoTheParent) {
    auto parent = patterned(100, 100, 1);
    // Window coordinates start at its own corner: (0, 0) is the parent's (10, 20), and the width
    // is the window's 30, not the parent's 100.
    om::RefPtr<ilSubImg> window(new ilSubImg(parent.get(), 10, 20, 0, 30, 30, 1, nullptr));
    ilPixel p(ilNoDataType, 0, nullptr);
    ASSERT_EQ(window->getPixel(0, 0, 0, p), 0);
    EXPECT_EQ(p.channelValue(0), at(parent.get(), 10, 20));
    EXPECT_EQ(window->getWidth(), 30);

    // ilSubImg fills what lies outside the window; ilKVSubImg reads the whole region from the parent.
    const uint8_t nine = 9;
    // Only the parent is given the fill, and the window created next shows it outside its bounds.
    parent->setFill(ilPixel(ilUChar, 1, &nine));
    om::RefPtr<ilSubImg> sub(new ilSubImg(parent.get(), 10, 20, 0, 2, 2, 1, nullptr));
    om::RefPtr<ilKVSubImg> kvSub(new ilKVSubImg(parent.get(), 10, 20, 0, 2, 2, 1, nullptr));
    // Both buffers start at (-1, -1) and are 3 wide, so (x, y) is at index (y + 1) * 3 + x + 1.
    // Index 0 is (-1, -1), index 2 is (1, -1) above the window, index 4 is (0, 0) and index 8 is
    // (1, 1).
    uint8_t a[9] = {}, b[9] = {};
    ASSERT_EQ(sub->getTile(-1, -1, 0, 3, 3, 1, a, -1, -1, 0, 3, 3, 1, nullptr), 0);
    ASSERT_EQ(kvSub->getTile(-1, -1, 0, 3, 3, 1, b, -1, -1, 0, 3, 3, 1, nullptr), 0);
    EXPECT_EQ(a[0], 9);
    EXPECT_EQ(a[4], at(parent.get(), 10, 20));
    EXPECT_EQ(a[8], at(parent.get(), 11, 21));  // (1, 1) is inside the 2 x 2 window
    EXPECT_EQ(a[2], 9);
    // Window (-1, -1) is the parent's (9, 19). The parent has a pixel there, so the fill 9 must
    // not appear.
    EXPECT_EQ(b[0], at(parent.get(), 9, 19));
    EXPECT_EQ(b[8], at(parent.get(), 11, 21));

    // A selection {2, 1, 0} exchanges red and blue; {0, 0} cannot be copied through.
    auto rgb = patterned(4, 4, 3);
    // Entry k names the parent channel that result channel k is read from.
    const int32_t swap[3] = {2, 1, 0};
    ilPixelLayout selection;
    ilPixelLayout::init(selection, ilUChar, ilInterleaved, 3, swap, 0, 0, 0);
    om::RefPtr<ilSubImg> swapped(new ilSubImg(rgb.get(), &selection));
    uint8_t px[3];
    // Pixel (1, 1) starts at byte (1 * 4 + 1) * 3 = 15, where the pattern gives 196, 209, 222.
    // Through the selection they arrive as 222, 209, 196.
    ASSERT_EQ(swapped->getTile(1, 1, 0, 1, 1, 1, px, 1, 1, 0, 1, 1, 1, nullptr), 0);
    EXPECT_EQ(px[0], at(rgb.get(), 1, 1, 2));
    EXPECT_EQ(px[2], at(rgb.get(), 1, 1, 0));
    om::RefPtr<ilKVMemoryImg> copied(new ilKVMemoryImg(4, 4, 1, 3, ilUChar, ilInterleaved));
    ASSERT_EQ(swapped->copyTile(0, 0, 0, 4, 4, 1, copied.get(), 0, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(at(copied.get(), 2, 3, 0), at(rgb.get(), 2, 3, 2));
    const int32_t twice[2] = {0, 0};
    ilPixelLayout doubled;
    ilPixelLayout::init(doubled, ilUChar, ilInterleaved, 2, twice, 0, 0, 0);
    om::RefPtr<ilSubImg> bad(new ilSubImg(rgb.get(), &doubled));
    // The target has two channels, just like the selection, so a difference in channel count is
    // not what makes the copy fail.
    om::RefPtr<ilKVMemoryImg> pair(new ilKVMemoryImg(4, 4, 1, 2, ilUChar, ilInterleaved));
    EXPECT_EQ(bad->copyTile(0, 0, 0, 1, 1, 1, pair.get(), 0, 0, 0, nullptr, 0), ilStatusNoMemory);

    // The constructor accepts a null parent, and the error is reported only by validate().
    om::RefPtr<ilSubImg> orphan(new ilSubImg(nullptr, nullptr));
    EXPECT_EQ(orphan->validate(), ilStatusBadInput);
}

// An in-memory image whose data bounds are a box of its own choosing.
class Bounded : public ilKVMemoryImg {
public:
    using ilKVMemoryImg::ilKVMemoryImg;
    // The box goes both into the out parameter and into the return value, so callers of either
    // form see the same bounds.
    ilTile getDataBounds(ilTile& out) override {
        out = bounds;
        return out;
    }
    // Covers x 10 to 14 and y 20 to 23, which lies inside the 40 x 40 image of the createCopy
    // test.
    ilTile bounds{10, 20, 0, 5, 4, 1};
};

TEST(KVDImage, SourceLinksAndSerials) {
    om::RefPtr<ilKVMemoryImg> a(new ilKVMemoryImg(2, 2, 1, 1, ilUChar, ilInterleaved));
    om::RefPtr<ilKVMemoryImg> s(new ilKVMemoryImg(2, 2, 1, 1, ilUChar, ilInterleaved));
    om::RefPtr<ilKVMemoryImg> s2(new ilKVMemoryImg(2, 2, 1, 1, ilUChar, ilInterleaved));
    // Serials go up by one with each image made, so this holds only while no other image is
    // created between these two.
    EXPECT_EQ(s->serial, a->serial + 1);
    a->setSourceImage(s.get());
    // One reference belongs to the test's pointer, the other to the link from a. Setting the same
    // source again must not add a third.
    EXPECT_EQ(s->refCount, 2);
    a->setSourceImage(s.get());
    EXPECT_EQ(s->refCount, 2);
    // Null does not cut the link, and neither does the constant image below, which is not an
    // ilKVDImage: getSourceImage() still returns s after both calls.
    a->setSourceImage(nullptr);
    om::RefPtr<ilConstImg> constant(new ilConstImg());
    a->setSourceImage(constant.get());
    EXPECT_EQ(a->getSourceImage(), s.get());
    EXPECT_FALSE(a->bypassSource());  // S has no source

    ASSERT_EQ(s->validate(), 0);
    // Byte 3 is pixel (1, 1). It is written before s gets its own source, so that bypassSource()
    // has a pixel to carry into s2.
    static_cast<uint8_t*>(s->pixelData)[3] = 44;
    s->setSourceImage(s2.get());
    EXPECT_TRUE(a->bypassSource());  // S commits into S2, A now stands on S2
    EXPECT_EQ(a->getSourceImage(), s2.get());
    // With a now linked to s2, the link to s has been released and only the test's own reference
    // is left.
    EXPECT_EQ(s->refCount, 1);
    ASSERT_EQ(s2->validate(), 0);
    EXPECT_EQ(static_cast<const uint8_t*>(s2->pixelData)[3], 44);
}

TEST(KVDImage, TheTypeQueryAnswersAsTheCast) {
    om::RefPtr<ilKVMemoryImg> memory(new ilKVMemoryImg(2, 2, 1, 1, ilUChar, ilInterleaved));
    om::RefPtr<ilSmartImage> smart(new ilSmartImage(ilPixel()));
    om::RefPtr<ilOMTiledImage> tiled(new ilOMTiledImage());
    om::RefPtr<ilConstImg> constant(new ilConstImg());
    om::RefPtr<ilSubImg> sub(new ilSubImg(memory.get(), nullptr));
    // A braced list in a range-for needs a single element type, so each pointer is cast to the
    // common base.
    for (ilImage* image : {static_cast<ilImage*>(memory.get()), static_cast<ilImage*>(smart.get()),
                           static_cast<ilImage*>(tiled.get()), static_cast<ilImage*>(constant.get()),
                           static_cast<ilImage*>(sub.get())}) {
        EXPECT_EQ(image->asKVDImage(), dynamic_cast<ilKVDImage*>(image));
    }
    // The loop would also pass if both answers were null for every image. These two checks pin
    // down one image that is an ilKVDImage and one that is not.
    EXPECT_NE(smart->asKVDImage(), nullptr);
    EXPECT_EQ(constant->asKVDImage(), nullptr);
}

TEST(KVMemoryImg, FastPathsMatchTheGeneralCopy) {
    auto image = patterned(17, 9, 4);
    // 0xee marks bytes that neither read touches. The last buffer column, x = 9, lies beyond both
    // requests, so it has to stay marked in both buffers.
    std::vector<uint8_t> fast(12 * 6 * 4, 0xee), slow(12 * 6 * 4, 0xee);
    // The request covers x -3 to 8 and the buffer x -2 to 9, so they share the 11 columns -2 to 8.
    // The call below asks the base class for just those.
    ASSERT_EQ(image->getTile(-3, 2, 0, 12, 6, 1, fast.data(), -2, 2, 0, 12, 6, 1, nullptr), 0);
    ASSERT_EQ(image->ilMemoryImg::getTile(-2, 2, 0, 11, 6, 1, slow.data(), -2, 2, 0, 12, 6, 1, nullptr), 0);
    EXPECT_EQ(fast, slow);  // the part left of the buffer was dropped, the rest read at column 0 on
    // Columns -2 and -1 lie left of the image: two pixels of four channels, 8 bytes of fill.
    EXPECT_EQ(std::vector<uint8_t>(fast.begin(), fast.begin() + 8), std::vector<uint8_t>(8, 0));  // fill

    // Reading in another orientation: upper-left sees the stored rows in reverse.
    auto small = patterned(3, 2, 1);
    uint8_t flipped[6];
    ilPixelLayout upperLeft;
    ilPixelLayout::init(upperLeft, ilUChar, ilInterleaved, 1, nullptr, 0, ilUpperLeft, 0);
    ASSERT_EQ(small->getTile(0, 0, 0, 3, 2, 1, flipped, 0, 0, 0, 3, 2, 1, &upperLeft), 0);
    // Stored (0, 1) is byte 3 of the pattern, 3 * 13 + 1 = 40, and comes out first. The stored
    // first row starts at index 3 of the result.
    EXPECT_EQ(flipped[0], at(small.get(), 0, 1));
    EXPECT_EQ(flipped[3], at(small.get(), 0, 0));

    // Fills: a colour with a hole, through fillWordSpan rows.
    auto canvas = patterned(6, 6, 4);
    const uint8_t colour[4] = {1, 2, 3, 4};
    const ilTile hole{2, 2, 0, 2, 2, 1};
    // The pattern gives 729 mod 256 = 217 here, which differs from the colour's 1, so the check
    // would notice a filled hole.
    const uint8_t kept = at(canvas.get(), 2, 2, 0);
    ASSERT_EQ(canvas->fillTile(0, 0, 0, 6, 6, 1, colour, nullptr, &hole), 0);
    EXPECT_EQ(at(canvas.get(), 0, 0, 3), 4);
    EXPECT_EQ(at(canvas.get(), 5, 5, 2), 3);
    EXPECT_EQ(at(canvas.get(), 2, 2, 0), kept);

    // createCopy puts the data bounds at the origin and the fill value everywhere else.
    om::RefPtr<Bounded> bounded(new Bounded(40, 40, 1, 1, ilUChar, ilInterleaved));
    ASSERT_EQ(bounded->validate(), 0);
    // The values run from 1 to 251 and differ from row to row: (10, 20) is index 810, and 810 %
    // 251 + 1 = 58. (14, 23) holds 182.
    for (int32_t i = 0; i < 1600; ++i)
        static_cast<uint8_t*>(bounded->pixelData)[i] = static_cast<uint8_t>(i % 251 + 1);
    const uint8_t three = 3;
    bounded->setFill(ilPixel(ilUChar, 1, &three));
    // The copy keeps the full 40 x 40 size although the bounds are only 5 x 4. (4, 3) is therefore
    // the last copied pixel, and (5, 0) is the first fill to the right of the box.
    auto copy = ilKVMemoryImg::createCopy(bounded.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->size.x, 40);
    EXPECT_EQ(at(copy.get(), 0, 0), at(bounded.get(), 10, 20));
    EXPECT_EQ(at(copy.get(), 4, 3), at(bounded.get(), 14, 23));
    EXPECT_EQ(at(copy.get(), 5, 0), 3);
    EXPECT_EQ(at(copy.get(), 39, 39), 3);
}

TEST(KVMemoryImg, FlipsTurnsAndSwapsRoundTrip) {
    using Helper = void (*)(ilKVMemoryImg*);
    // Every helper is static, works in place and has the same signature, so one loop can run them
    // all.
    const Helper helpers[] = {ilKVMemoryImg::flipRows, ilKVMemoryImg::mirrorRows, ilKVMemoryImg::rotate90CW,
                              ilKVMemoryImg::rotate90CCW, ilKVMemoryImg::swapRedBlue, ilKVMemoryImg::swapGreenAlpha,
                              ilKVMemoryImg::reverseChannelOrder};
    // With one channel the channel swaps have no partner to exchange with and must leave the
    // pixels as they are.
    for (int32_t c : {1, 4}) {
        for (Helper helper : helpers) {
            auto image = patterned(7, 3, c);
            const auto original = bytes(image.get());
            // Flips and swaps undo themselves after two runs, quarter turns only after four, so
            // four suits all of them. The uneven 7 x 3 size shows up a width and height left
            // exchanged.
            for (int i = 0; i < 4; ++i)
                helper(image.get());
            EXPECT_EQ(image->size.x, 7);
            EXPECT_EQ(image->size.y, 3);
            EXPECT_EQ(bytes(image.get()), original) << c << " channels";
        }
    }
    auto turned = patterned(7, 3, 4);
    const auto original = bytes(turned.get());
    ilKVMemoryImg::rotate90CW(turned.get());
    EXPECT_EQ(turned->size.x, 3);
    EXPECT_EQ(turned->size.y, 7);
    // Clockwise: the new pixel (y, W - 1 - x) is the old (x, y).
    EXPECT_EQ(at(turned.get(), 1, 7 - 1 - 2, 0), original[(1 * 7 + 2) * 4]);
    ilKVMemoryImg::rotate90CCW(turned.get());
    EXPECT_EQ(bytes(turned.get()), original);
    // A single column has to become a single row, the narrowest case of a turn.
    auto line = patterned(1, 5, 1);
    ilKVMemoryImg::rotate90CCW(line.get());
    EXPECT_EQ(line->size.x, 5);
    EXPECT_EQ(line->size.y, 1);

    // Images made earlier in this test are still alive, so the count is compared with its value
    // here and not with zero. Leaving the inner block destroys the vector and releases its five
    // images.
    const int32_t before = ilKVMemoryImg::instanceCount();
    {
        std::vector<om::RefPtr<ilKVMemoryImg>> many;
        for (int i = 0; i < 5; ++i)
            many.emplace_back(new ilKVMemoryImg(1, 1, 1, 1, ilUChar, ilInterleaved));
        EXPECT_EQ(ilKVMemoryImg::instanceCount(), before + 5);
    }
    EXPECT_EQ(ilKVMemoryImg::instanceCount(), before);
}

TEST(ConstImg, ReadsTheValueInAnyLayout) {
    om::RefPtr<ilConstImg> zero(new ilConstImg());
    // The ones show that the zeros below were really written. The request at (5, 5) also shows
    // that a constant image answers at any position.
    double d[4] = {1, 1, 1, 1};
    ilPixelLayout asDouble;
    ilPixelLayout::init(asDouble, ilDouble, ilInterleaved, 1, nullptr, 0, 0, 0);
    ASSERT_EQ(zero->getTile(5, 5, 0, 2, 2, 1, d, 5, 5, 0, 2, 2, 1, &asDouble), 0);
    EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(d[3], 0.0);

    const uint8_t rgba[4] = {1, 2, 3, 4};
    om::RefPtr<ilConstImg> colour(new ilConstImg(ilPixel(ilUChar, 4, rgba)));
    // The buffer covers x 0 to 2 and y 1 to 2, the request x -1 to 1 and y 0 to 2. Buffer column 2
    // is never requested, so its bytes from index 8 on keep 0xee.
    std::vector<uint8_t> buffer(4 * 3 * 2, 0xee);
    ASSERT_EQ(colour->getTile(-1, 0, 0, 3, 3, 1, buffer.data(), 0, 1, 0, 3, 2, 1, nullptr), 0);
    // Columns 0 and 1 of buffer row 0 (the request starts left of and below the buffer).
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 8), (std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4}));
    EXPECT_EQ(buffer[8], 0xee);

    const uint8_t two = 200;
    om::RefPtr<ilConstImg> grey(new ilConstImg(ilPixel(ilUChar, 1, &two)));
    uint16_t wide[2] = {};
    ilPixelLayout asShort;
    ilPixelLayout::init(asShort, ilUShort, ilInterleaved, 1, nullptr, 0, 0, 0);
    ASSERT_EQ(grey->getTile(0, 0, 0, 2, 1, 1, wide, 0, 0, 0, 2, 1, 1, &asShort), 0);
    // The conversion keeps the number and does not stretch it to the 16-bit range, where 200 would
    // become 200 * 257 = 51400.
    EXPECT_EQ(wide[1], 200);
    EXPECT_EQ(grey->setTile(0, 0, 0, 1, 1, 1, wide, 0, 0, 0, 1, 1, 1, nullptr), ilStatusUnsupported);

    // As a fill source: copying out fills the other image; copying in is refused.
    auto target = patterned(4, 4, 1);
    ASSERT_EQ(grey->copyTile(0, 0, 0, 2, 2, 1, target.get(), 1, 1, 0, nullptr, 0), 0);
    EXPECT_EQ(at(target.get(), 1, 1), 200);
    EXPECT_EQ(at(target.get(), 2, 2), 200);
    // The pattern has 15 * 13 + 1 = 196 here. The filled square covers only columns and rows 1 and
    // 2.
    EXPECT_NE(at(target.get(), 3, 3), 200);
    // The last argument turns the copy round: with 1 the constant image would be the one written
    // to.
    EXPECT_EQ(grey->copyTile(0, 0, 0, 2, 2, 1, target.get(), 0, 0, 0, nullptr, 1), ilStatusUnsupported);
}

}  // namespace
