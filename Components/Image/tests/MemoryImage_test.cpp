// The in-memory image as the platform code uses it.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Image/Memory/KVMemoryImg.h"

namespace {

// Exercises the in-memory image through allocation, copying, conversion, clipped reads and layout
// queries. Most tests take a source from makeImage, which validates the image to get its buffer
// and fills it with a byte pattern, act on it, and compare raw bytes through pixels or memcmp.
// Targets are often cleared first, so that bytes left untouched can be told from bytes copied.
om::RefPtr<ilKVMemoryImg> makeImage(int32_t w, int32_t h, int32_t c) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(w, h, 1, c, ilUChar, ilInterleaved));
    EXPECT_EQ(image->validate(), 0);
    auto* p = static_cast<uint8_t*>(image->pixelData);
    for (int32_t i = 0; i < w * h * c; ++i) {
        // The pattern wraps at 256 but repeats only after 256 bytes, as 7 and 256 share no factor,
        // so a shifted copy shows up. The first RGBA pixel is 3, 10, 17, 24.
        p[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    return image;
}

// Expects a validated image with one byte per channel, one layer and rows without padding.
std::vector<uint8_t> pixels(ilKVMemoryImg* image) {
    const auto* p = static_cast<const uint8_t*>(image->pixelData);
    return {p, p + image->size.x * image->size.y * image->size.c};
}

TEST(MemoryImage, SizedImageAllocatesAtFirstValidationAndReportsBadSizes) {
    ilKVMemoryImg* image = new ilKVMemoryImg(4, 3, 1, 4, ilUChar, ilInterleaved);
    om::RefPtr<ilKVMemoryImg> held(image);
    // The handle holds the only reference; the raw pointer is just a view and is valid as long as
    // held lives.
    EXPECT_EQ(image->refCount, 1);
    EXPECT_EQ(image->getWidth(), 4);
    EXPECT_EQ(image->getHeight(), 3);
    // No explicit validate comes before this, yet the buffer exists once the size has been asked
    // for.
    EXPECT_NE(image->pixelData, nullptr);
    EXPECT_EQ(image->orientation, ilLowerLeft);

    om::RefPtr<ilKVMemoryImg> empty(new ilKVMemoryImg(0, 3, 1, 4, ilUChar, ilInterleaved));
    EXPECT_EQ(empty->validate(), ilStatusIncomplete);
    EXPECT_EQ(empty->pixelData, nullptr);
    om::RefPtr<ilKVMemoryImg> none(new ilKVMemoryImg(nullptr));
    EXPECT_EQ(none->validate(), ilStatusBadInput);
}

TEST(MemoryImage, CopiesAndTileCopiesKeepEveryPixel) {
    auto source = makeImage(5, 3, 4);
    om::RefPtr<ilKVMemoryImg> copy(new ilKVMemoryImg(source.get()));
    ASSERT_EQ(copy->validate(), 0);
    EXPECT_EQ(pixels(copy.get()), pixels(source.get()));

    om::RefPtr<ilKVMemoryImg> target(new ilKVMemoryImg(5, 3, 1, 4, ilUChar, ilInterleaved));
    // The target has not been validated, so the copy itself has to bring its buffer into being.
    ASSERT_EQ(target->copyTile(0, 0, 0, 5, 3, 1, source.get(), 0, 0, 0, nullptr, 1), 0);
    EXPECT_EQ(pixels(target.get()), pixels(source.get()));

    // A region partly outside the image: only the inside moves, at the shifted position.
    om::RefPtr<ilKVMemoryImg> small(new ilKVMemoryImg(2, 2, 1, 4, ilUChar, ilInterleaved));
    ASSERT_EQ(small->validate(), 0);
    std::memset(small->pixelData, 0, 16);
    // Target pixel (0, 0) is one right of and one row past the box's corner (-1, -1), so it takes
    // source pixel (2 + 1, 0 + 1) = (3, 1).
    ASSERT_EQ(small->copyTile(-1, -1, 0, 3, 3, 1, source.get(), 2, 0, 0, nullptr, 1), 0);
    const auto* s = static_cast<const uint8_t*>(source->pixelData);
    const auto* p = static_cast<const uint8_t*>(small->pixelData);
    EXPECT_EQ(0, std::memcmp(p, s + (1 * 5 + 3) * 4, 8));      // row 0 ← source row 1, x 3..4
    EXPECT_EQ(0, std::memcmp(p + 8, s + (2 * 5 + 3) * 4, 8));  // row 1 ← source row 2

    // Another colour model converts: RGBA (3, 10, 17, 24) becomes the grey 9.
    om::RefPtr<ilKVMemoryImg> grey(new ilKVMemoryImg(5, 3, 1, 1, ilUChar, ilInterleaved));
    EXPECT_EQ(grey->copyTile(0, 0, 0, 5, 3, 1, source.get(), 0, 0, 0, nullptr, 1), 0);
    // The plain average of 3, 10 and 17 would be 10, so the channels are not weighted equally.
    EXPECT_EQ(static_cast<const uint8_t*>(grey->pixelData)[0], 9);
}

TEST(MemoryImage, ConvertingCopiesConvertOnlyWhatTheTargetHoldsAndFarOffsetsAreRefused) {
    // A box of 46,341² pixels would need 68 GB of conversion buffers; only the 100² the target holds move.
    auto grey = makeImage(100, 100, 1);
    om::RefPtr<ilKVMemoryImg> colour(new ilKVMemoryImg(100, 100, 1, 4, ilUChar, ilInterleaved));
    ASSERT_EQ(colour->validate(), 0);
    const auto* g = static_cast<const uint8_t*>(grey->pixelData);
    // Takes a pixel index, not a byte offset. Grey repeats in the three colour channels and alpha
    // becomes opaque.
    const auto expectGrey = [&](int32_t at) {
        const auto* p = static_cast<const uint8_t*>(colour->pixelData) + at * 4;
        EXPECT_EQ(p[0], g[at]);
        EXPECT_EQ(p[1], g[at]);
        EXPECT_EQ(p[2], g[at]);
        EXPECT_EQ(p[3], 255);
    };
    // 46,341 is the smallest side whose square, 2,147,488,281, no longer fits a signed 32-bit
    // integer.
    ASSERT_EQ(colour->copyTile(0, 0, 0, 46341, 46341, 1, grey.get(), 0, 0, 0, nullptr, 1), 0);
    expectGrey(0);
    expectGrey(99 * 100 + 99);
    std::memset(colour->pixelData, 0, 100 * 100 * 4);
    // The final 0 reverses the copy: the called image is now read and the one passed in is
    // written. Both boxes start at -20000, so pixels keep their positions, and the clearing above
    // means the values can only come from this call.
    ASSERT_EQ(grey->copyTile(-20000, -20000, 0, 46341, 46341, 1, colour.get(), -20000, -20000, 0, nullptr, 0),
              0);
    expectGrey(5 * 100 + 7);

    // The other image's box beyond 32 bits: refused, nothing changes.
    auto source = makeImage(4, 4, 4);
    om::RefPtr<ilKVMemoryImg> target(new ilKVMemoryImg(4, 4, 1, 4, ilUChar, ilInterleaved));
    ASSERT_EQ(target->validate(), 0);
    std::memset(target->pixelData, 0, 64);
    const std::vector<uint8_t> sourcePixels = pixels(source.get());
    // Clipping the target box at x = 0 moves the source start by 1000 to 2,147,484,000, past the
    // 32-bit maximum of 2,147,483,647.
    EXPECT_EQ(target->copyTile(-1000, 0, 0, 1004, 4, 1, source.get(), 2147483000, 0, 0, nullptr, 1),
              ilStatusBadInput);
    // Here the data would flow from target to source, with the boxes 1000 + 2,147,483,000 apart.
    // Because the two calls write in opposite directions, both buffers are compared afterwards.
    EXPECT_EQ(target->copyTile(1000, 0, 0, 4, 4, 1, source.get(), -2147483000, 0, 0, nullptr, 0),
              ilStatusBadInput);
    EXPECT_EQ(pixels(target.get()), std::vector<uint8_t>(64, 0));
    EXPECT_EQ(pixels(source.get()), sourcePixels);
}

TEST(MemoryImage, ReadsOutsideTheImageGiveZeroAndSwapRedBlueIsItsOwnInverse) {
    auto image = makeImage(2, 2, 1);
    uint8_t buffer[16];
    // A filler other than zero shows that the outside pixels are really written as zero and not
    // skipped.
    std::memset(buffer, 0xee, sizeof buffer);
    ASSERT_EQ(image->getTile(-1, -1, 0, 4, 4, 1, buffer, -1, -1, 0, 4, 4, 1, nullptr), 0);
    const auto* p = static_cast<const uint8_t*>(image->pixelData);
    // The buffer's box starts at (-1, -1), so image pixel (0, 0) lands at index 1 * 4 + 1 = 5,
    // inside a rim of zeros.
    const uint8_t expected[16] = {0, 0, 0, 0, 0, p[0], p[1], 0, 0, p[2], p[3], 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(buffer, expected, 16));

    auto colour = makeImage(3, 2, 4);
    const auto before = pixels(colour.get());
    ilKVMemoryImg::swapRedBlue(colour.get());
    const auto swapped = pixels(colour.get());
    for (size_t i = 0; i < before.size(); i += 4) {
        EXPECT_EQ(swapped[i], before[i + 2]);
        EXPECT_EQ(swapped[i + 1], before[i + 1]);
        EXPECT_EQ(swapped[i + 2], before[i]);
        EXPECT_EQ(swapped[i + 3], before[i + 3]);
    }
    ilKVMemoryImg::swapRedBlue(colour.get());
    EXPECT_EQ(pixels(colour.get()), before);
}

}  // namespace

TEST(MemoryImage, LayoutFromImageTakesItsOwnAttributes) {
    struct Case {
        int32_t channels;
        int32_t colourModel;
    };
    for (const Case& c : {Case{1, 2}, Case{3, 3}, Case{4, 5}, Case{2, 11}}) {
        om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(5, 2, 1, c.channels, ilUChar, ilInterleaved));
        const int32_t list[] = {3, 2, 1, 0};
        ilPixelLayout layout;
        // The layout starts with values unlike the expected ones, including a pointer to a local
        // array, so a field that fromImage left alone would fail its check.
        ilPixelLayout::init(layout, 8, 2, 9, list, 1, 7, 10);
        layout.reserved = 42;
        ilPixelLayout::fromImage(layout, *image);
        EXPECT_EQ(layout.dataType, ilUChar);
        EXPECT_EQ(layout.order, ilInterleaved);
        EXPECT_EQ(layout.orientation, ilLowerLeft);
        EXPECT_EQ(layout.channelCount, c.channels);
        EXPECT_EQ(layout.firstChannel, 0);
        EXPECT_EQ(layout.channelList, nullptr);
        // The constructor is given no colour model; it follows from the channel count, and the
        // copy below must carry it over.
        EXPECT_EQ(layout.colourModel, c.colourModel) << c.channels << " channels";
        EXPECT_EQ(layout.reserved, 0);

        om::RefPtr<ilKVMemoryImg> copy(new ilKVMemoryImg(image.get()));
        EXPECT_EQ(copy->colourModel, c.colourModel);
    }
}
