/*
 * Packs pixels into 32-bit words with channel c in bits 8c to 8c+7, so a test can compare a whole
 * pixel with one number. writePixels splits words into interleaved bytes for setTile, and
 * readPixels joins the bytes from getTile by the same rule, so written words read back unchanged.
 * fillRandom feeds randomPixels into writePixels, taking the channel count from the image.
 */
#pragma once
// Paged and in-memory images with known pixels for the paint-operation tests, read back box by box.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "BrushRendering/tests/TestPixels.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"

using SmartRef = om::RefPtr<ilSmartImage>;

inline SmartRef smartImage(int channels, uint32_t fill = 0) {
    return SmartRef(new ilSmartImage(ilPixel(ilUChar, channels, &fill)));
}

inline ilTile tile(int x, int y, int w, int h) {
    return ilTile{x, y, 0, w, h, 1};
}

// Pixels as words: four-channel pixels whole, one-channel values in the low byte.
inline std::vector<uint32_t> readPixels(ilImage* image, const ilTile& box) {
    image->validate();
    const int channels = image->size.c;
    std::vector<uint8_t> bytes(static_cast<size_t>(box.nx) * box.ny * channels);
    // EXPECT rather than ASSERT: a fatal gtest assertion returns without a value, which only a
    // void function allows.
    EXPECT_EQ(image->getTile(box.x, box.y, 0, box.nx, box.ny, 1, bytes.data(), box.x, box.y, 0, box.nx, box.ny, 1,
                             nullptr),
              0);
    std::vector<uint32_t> out(static_cast<size_t>(box.nx) * box.ny);
    for (size_t i = 0; i < out.size(); ++i) {
        uint32_t p = 0;
        // Bytes 11 22 33 44 (hex) become 0x44332211.
        for (int c = 0; c < channels; ++c) p |= uint32_t(bytes[i * channels + c]) << (8 * c);
        out[i] = p;
    }
    return out;
}

inline void writePixels(ilImage* image, const ilTile& box, const std::vector<uint32_t>& pixels) {
    image->validate();
    const int channels = image->size.c;
    // Sized from pixels, while setTile is told the box, so pixels must hold nx * ny words, row by
    // row.
    std::vector<uint8_t> bytes(pixels.size() * channels);
    for (size_t i = 0; i < pixels.size(); ++i) {
        for (int c = 0; c < channels; ++c) bytes[i * channels + c] = uint8_t(pixels[i] >> (8 * c));
    }
    ASSERT_EQ(image->setTile(box.x, box.y, 0, box.nx, box.ny, 1, bytes.data(), box.x, box.y, 0, box.nx, box.ny, 1,
                             nullptr),
              0);
}

// Random pixels over the box: premultiplied words, or bytes with 0 and 255 frequent.
inline std::vector<uint32_t> randomPixels(std::mt19937& rng, size_t n, int channels) {
    std::vector<uint32_t> out(n);
    for (uint32_t& p : out) {
        if (channels == 4) {
            const uint32_t kind = rng() % 8;
            // Forcing alpha to 255 keeps the word validly premultiplied, as no colour byte can
            // exceed it.
            p = kind == 0 ? 0 : kind == 1 ? (randomPixel(rng) | 0xFF000000u) : randomPixel(rng);
        } else {
            const uint32_t kind = rng() % 6;
            p = kind == 0 ? 0 : kind == 1 ? 255 : rng() & 255;
        }
    }
    return out;
}

inline void fillRandom(std::mt19937& rng, ilImage* image, const ilTile& box) {
    image->validate();
    writePixels(image, box, randomPixels(rng, size_t(box.nx) * box.ny, image->size.c));
}
