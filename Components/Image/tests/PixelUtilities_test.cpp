/*
 * Checks the 8-bit pixel helpers on tiny images whose results can be worked out by hand. Each test
 * builds its input from a byte list, runs one helper and compares raw bytes or 32-bit words. The
 * conversions hand back a new image, or a null reference for input they refuse, while inversion,
 * brightness and contrast, alpha repair, stripes and outline tracing overwrite the image they are
 * given. In-place tests therefore keep the source bytes, or build a new image, for each
 * comparison.
 */
#include "Image/Memory/PixelUtilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Image/Base/ImageTypes.h"
#include "Image/Memory/KVMemoryImg.h"

namespace {

using ImageRef = om::RefPtr<ilKVMemoryImg>;

// Bytes are in interleaved order, pixel after pixel and row after row, and must not exceed w * h *
// channels, since the copy takes its length from the vector. validate() has to come first because
// the copy writes straight into pixelData.
ImageRef makeImage(int32_t w, int32_t h, int32_t channels, const std::vector<uint8_t>& bytes) {
    ImageRef image(new ilKVMemoryImg(w, h, 1, channels, ilUChar, ilInterleaved));
    image->validate();
    std::memcpy(image->pixelData, bytes.data(), bytes.size());
    return image;
}

// The pointer is borrowed: it is good only while the image lives and keeps its pixel memory.
const uint8_t* bytesOf(const ImageRef& image) { return static_cast<const uint8_t*>(image->pixelData); }

TEST(PixelUtils, ChannelConversions) {
    // transparent, opaque black, opaque white, half-covered red
    const std::vector<uint8_t> rgba = {0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 128, 0, 0, 128};
    ImageRef image = makeImage(4, 1, 4, rgba);

    // Takes byte 0 of each pixel as it is, without weighing in alpha: the red pixel gives 128.
    ImageRef first = ilPixelUtils::extractFirstChannel(image.get());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size.c, 1);
    EXPECT_EQ(std::vector<uint8_t>(bytesOf(first), bytesOf(first) + 4), (std::vector<uint8_t>{0, 0, 255, 128}));

    // White shows through by 255 - alpha, so the transparent pixel becomes 255 and opaque black
    // stays 0.
    ImageRef grey = ilPixelUtils::toGreyOverWhite(image.get());
    ASSERT_TRUE(grey);
    // L of the red pixel is (77 * 128) >> 8 = 38; over white: 255 - 128 + 38.
    EXPECT_EQ(std::vector<uint8_t>(bytesOf(grey), bytesOf(grey) + 4), (std::vector<uint8_t>{255, 0, 255, 165}));

    // Grey is repeated into the colour channels and alpha is set to 255, as the single channel
    // carries no coverage.
    ImageRef four = ilPixelUtils::toFourChannels(grey.get());
    ASSERT_TRUE(four);
    EXPECT_EQ(four->size.c, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bytesOf(four)[4 * i + 3], 255);
        EXPECT_EQ(bytesOf(four)[4 * i], bytesOf(grey)[i]);
        EXPECT_EQ(bytesOf(four)[4 * i + 2], bytesOf(grey)[i]);
    }
    // Same channel count: a copy, not the same image.
    ImageRef copy = ilPixelUtils::toFourChannels(image.get());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), image.get());
    EXPECT_EQ(0, std::memcmp(bytesOf(copy), rgba.data(), rgba.size()));

    // Three channels are refused by all three conversions, even where only the first channel is
    // wanted.
    ImageRef three(new ilKVMemoryImg(2, 2, 1, 3, ilUChar, ilInterleaved));
    EXPECT_FALSE(ilPixelUtils::extractFirstChannel(three.get()));
    EXPECT_FALSE(ilPixelUtils::toGreyOverWhite(three.get()));
    EXPECT_FALSE(ilPixelUtils::toFourChannels(three.get()));
    EXPECT_FALSE(ilPixelUtils::toFourChannels(nullptr));
}

TEST(PixelUtils, InvertKeepsAlphaAndSkipsInvalidPixels) {
    // In the last two pixels a colour byte exceeds alpha (5 over 0, 200 over 100), which
    // premultiplied colour cannot do; these are the invalid pixels that must come through
    // unchanged.
    const std::vector<uint8_t> rgba = {10, 20, 30, 255, 0, 0, 0, 0, 64, 32, 0, 128, 5, 0, 0, 0, 200, 0, 0, 100};
    ImageRef image = makeImage(5, 1, 4, rgba);
    ilPixelUtils::invert(image.get());
    const uint8_t* p = bytesOf(image);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{245, 235, 225, 255}));
    EXPECT_EQ(std::vector<uint8_t>(p + 4, p + 8), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Straight colour (127, 63, 0) inverted, stored straight: 255 - 64 * 255 / 128 = 128.
    EXPECT_EQ(std::vector<uint8_t>(p + 8, p + 12), (std::vector<uint8_t>{128, 192, 255, 128}));
    EXPECT_EQ(std::vector<uint8_t>(p + 12, p + 20), std::vector<uint8_t>(rgba.begin() + 12, rgba.end()));

    std::mt19937 rng(3);
    std::vector<uint8_t> opaque(64 * 4);
    // Alpha has to be 255 for the round trip: then 255 - (255 - v) gives v back. A half-covered
    // pixel is stored straight after one inversion, as 192 over alpha 128 above, and would not
    // return to its start.
    for (size_t i = 0; i < opaque.size(); ++i) opaque[i] = (i % 4 == 3) ? 255 : static_cast<uint8_t>(rng());
    ImageRef twice = makeImage(8, 8, 4, opaque);
    ilPixelUtils::invert(twice.get());
    ilPixelUtils::invert(twice.get());
    EXPECT_EQ(0, std::memcmp(bytesOf(twice), opaque.data(), opaque.size()));

    // With one channel there is no alpha to keep, so each byte v becomes 255 - v.
    ImageRef mask = makeImage(3, 1, 1, {0, 100, 255});
    ilPixelUtils::invert(mask.get());
    EXPECT_EQ(std::vector<uint8_t>(bytesOf(mask), bytesOf(mask) + 3), (std::vector<uint8_t>{255, 155, 0}));
}

TEST(PixelUtils, BrightnessContrastOfMasks) {
    std::vector<uint8_t> all(256);
    // Each pixel's index equals its value, so the loop below can use p both as position and as
    // input.
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    ImageRef neutral = makeImage(16, 16, 1, all);
    ilPixelUtils::adjustBrightnessContrast(neutral.get(), 0, 0);
    EXPECT_EQ(0, std::memcmp(bytesOf(neutral), all.data(), 256));

    ImageRef hard = makeImage(16, 16, 1, all);
    // Full contrast turns the scale into a step: 128 itself still goes to 0, and 129 is the first
    // value to reach 255.
    ilPixelUtils::adjustBrightnessContrast(hard.get(), 0, 100);
    for (int p = 0; p < 256; ++p) EXPECT_EQ(bytesOf(hard)[p], p <= 128 ? 0 : 255) << p;

    ImageRef mixed = makeImage(2, 1, 1, {10, 200});
    // With positive contrast, brightness comes before the scaling around 128: (200 - 50 - 128) * 2
    // + 128 = 172. The other order would give 222. For 10 the same sum is -208, clamped to 0.
    ilPixelUtils::adjustBrightnessContrast(mixed.get(), -50, 50);
    EXPECT_EQ(bytesOf(mixed)[0], 0);
    EXPECT_EQ(bytesOf(mixed)[1], 172);

    // Negative contrast: brightness after the scaling; -100 flattens everything to the brightness + 128.
    ImageRef flat = makeImage(2, 1, 1, {0, 255});
    ilPixelUtils::adjustBrightnessContrast(flat.get(), 10, -100);
    EXPECT_EQ(bytesOf(flat)[0], 138);
    EXPECT_EQ(bytesOf(flat)[1], 138);
}

TEST(PixelUtils, RepairPremultiplied) {
    // No colour byte exceeds its alpha, so there is nothing to repair and the bytes must stay
    // identical.
    const std::vector<uint8_t> valid = {10, 20, 30, 40, 0, 0, 0, 0, 255, 255, 255, 255};
    ImageRef ok = makeImage(3, 1, 4, valid);
    ilPixelUtils::repairPremultiplied(ok.get());
    EXPECT_EQ(0, std::memcmp(bytesOf(ok), valid.data(), valid.size()));

    // Small excess: alpha raised to the largest byte.
    ImageRef small = makeImage(2, 1, 4, {42, 10, 10, 40, 10, 10, 10, 40});
    // Only the offending pixel changes; its neighbour, with colours below alpha, keeps 40.
    ilPixelUtils::repairPremultiplied(small.get());
    EXPECT_EQ(std::vector<uint8_t>(bytesOf(small), bytesOf(small) + 8),
              (std::vector<uint8_t>{42, 10, 10, 42, 10, 10, 10, 40}));

    // Straight colours with varied alpha: premultiplied.
    ImageRef straight = makeImage(2, 1, 4, {200, 100, 0, 128, 255, 255, 255, 255});
    ilPixelUtils::repairPremultiplied(straight.get());
    const uint8_t* s = bytesOf(straight);
    // 200 * 128 / 255 is about 100.4 and 100 * 128 / 255 about 50.2; the tolerance of 1 leaves the
    // rounding open. Alpha itself is not touched.
    EXPECT_NEAR(s[0], 100, 1);
    EXPECT_NEAR(s[1], 50, 1);
    EXPECT_EQ(s[3], 128);
    EXPECT_EQ(s[4], 255);

    // Colour everywhere but every alpha 0: made opaque.
    ImageRef clear = makeImage(2, 1, 4, {90, 80, 70, 0, 1, 2, 3, 0});
    // Premultiplying by an alpha of 0 would wipe the colour out, so here alpha changes and the
    // colour bytes stay.
    ilPixelUtils::repairPremultiplied(clear.get());
    EXPECT_EQ(bytesOf(clear)[3], 255);
    EXPECT_EQ(bytesOf(clear)[7], 255);
    EXPECT_EQ(bytesOf(clear)[0], 90);
}

TEST(PixelUtils, MaskStripes) {
    const int w = 16, h = 4;
    std::vector<uint8_t> mask(w * h, 1);
    mask[5] = 0;
    ImageRef image = makeImage(w, h, 4, std::vector<uint8_t>(w * h * 4, 7));
    ilPixelUtils::drawMaskStripes(image.get(), mask.data(), 2, nullptr);
    const uint32_t* words = reinterpret_cast<const uint32_t*>(image->pixelData);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // A zero in the mask clears the pixel. Elsewhere bit 2 of phase + row + column + 1
            // picks opaque white or black, giving bands four pixels wide that move one pixel left
            // per row. In row 0 with phase 2, columns 1 to 4 are white, 5 is the hole, 6 to 8 are
            // black and 9 starts white again.
            const uint32_t expected = mask[x + y * w] == 0 ? 0u
                                      : (((2 + y) % 256 + x + 1) & 4) ? 0xFFFFFFFFu
                                                                      : 0xFF000000u;
            EXPECT_EQ(words[x + y * w], expected) << x << "," << y;
        }
    }
    // A region limits the writes and restarts the phase at its first row.
    ImageRef part = makeImage(w, h, 4, std::vector<uint8_t>(w * h * 4, 7));
    // An all-zero mask makes each write a 0, which stands out against the 7s of untouched pixels.
    std::vector<uint8_t> none(w * h, 0);
    ilTile region;
    region.x = 2;
    region.y = 1;
    region.nx = 3;
    // Reaches far below the four rows on purpose: the region must be clipped to the image, so the
    // check for inside needs no lower limit.
    region.ny = 20;
    region.nz = 1;
    ilPixelUtils::drawMaskStripes(part.get(), none.data(), 0, &region);
    const uint32_t* pw = reinterpret_cast<const uint32_t*>(part->pixelData);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 1;
            EXPECT_EQ(pw[x + y * w], inside ? 0u : 0x07070707u) << x << "," << y;
        }
    }
}

TEST(PixelUtils, ThresholdOutline) {
    // A 3x2 bright block inside an 8x6 dark image.
    const int w = 8, h = 6;
    std::vector<uint8_t> bytes(w * h, 10);
    for (int y = 2; y < 4; ++y)
        for (int x = 3; x < 6; ++x) bytes[x + y * w] = 255;
    ImageRef image = makeImage(w, h, 1, bytes);
    ilTile bounds;
    // The outline replaces the source pixels, 255 on the line and 0 elsewhere; the answer is the
    // width of the bounds.
    const int32_t width = ilPixelUtils::traceThresholdOutline(image.get(), 128, nullptr, &bounds);
    const uint8_t* p = bytesOf(image);
    // Row pass marks the first bright pixel and the first dark one after the block; the column pass the
    // first bright row and the first dark row above it.
    std::vector<uint8_t> expected(w * h, 0);
    for (int y = 2; y < 4; ++y) {
        expected[3 + y * w] = 255;
        expected[6 + y * w] = 255;
    }
    // Both passes mark (3, 2). The corner (6, 4) stays 0, because neither row 4 nor column 6 holds
    // a bright pixel.
    for (int x = 3; x < 6; ++x) {
        expected[x + 2 * w] = 255;
        expected[x + 4 * w] = 255;
    }
    EXPECT_EQ(std::vector<uint8_t>(p, p + w * h), expected);
    EXPECT_EQ(width, 4);
    // The bounds enclose the marks, not the block: columns 3 to 6 and rows 2 to 4, one more each
    // way than the 3x2 block.
    EXPECT_EQ(bounds.x, 3);
    EXPECT_EQ(bounds.y, 2);
    EXPECT_EQ(bounds.nx, 4);
    EXPECT_EQ(bounds.ny, 3);

    // Without a change of side there is no outline, and the image border does not count as one
    // even when all pixels are bright. The pixels are still cleared, and the bounds may be null.
    for (uint8_t value : {uint8_t(0), uint8_t(255)}) {
        ImageRef uniform = makeImage(4, 4, 1, std::vector<uint8_t>(16, value));
        EXPECT_EQ(ilPixelUtils::traceThresholdOutline(uniform.get(), 128, nullptr, nullptr), 0);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(bytesOf(uniform)[i], 0);
    }
}

}  // namespace
