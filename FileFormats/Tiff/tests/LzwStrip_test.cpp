// The writer's own LZW strips against libtiff's codec: the same bytes as libtiff writes for the same
// rows, and libtiff decodes them back to the rows, on random images of every kind of content (noise that
// fills the code table again and again, runs, gradients), with and without the predictor, the channel
// swap and the bottom-up row order.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "FileFormats/Tiff/LzwStrip.h"
#include "FileFormats/Tiff/tests/TiffTestSupport.h"

namespace {

using layeredtiff::LzwStripEncoder;
using layeredtiff::LzwStripOptions;

void setTags(TIFF* tiff, int32_t width, int32_t height, bool predictor) {
    omLayeredTiffIO::writePixelTags(tiff, width, height, COMPRESSION_LZW, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    if (predictor) {
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    }
}

// libtiff's strip for the rows (top first, file channel order).
std::vector<uint8_t> libtiffStrip(const std::string& path, std::vector<uint8_t> rows, int32_t width, int32_t height,
                                  bool predictor) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    setTags(tiff, width, height, predictor);
    EXPECT_GE(TIFFWriteEncodedStrip(tiff, 0, rows.data(), tmsize_t(rows.size())), 0);
    TIFFClose(tiff);
    tiff = TIFFOpen(path.c_str(), "r");
    std::vector<uint8_t> raw(size_t(TIFFRawStripSize(tiff, 0)));
    EXPECT_EQ(TIFFReadRawStrip(tiff, 0, raw.data(), tmsize_t(raw.size())), tmsize_t(raw.size()));
    TIFFClose(tiff);
    return raw;
}

// libtiff's decoding of a strip written raw.
std::vector<uint8_t> decodeStrip(const std::string& path, const uint8_t* strip, size_t bytes, int32_t width,
                                 int32_t height, bool predictor) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    setTags(tiff, width, height, predictor);
    EXPECT_GE(TIFFWriteRawStrip(tiff, 0, const_cast<uint8_t*>(strip), tmsize_t(bytes)), 0);
    TIFFClose(tiff);
    tiff = TIFFOpen(path.c_str(), "r");
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    EXPECT_EQ(TIFFReadEncodedStrip(tiff, 0, pixels.data(), tmsize_t(pixels.size())), tmsize_t(pixels.size()));
    TIFFClose(tiff);
    return pixels;
}

std::vector<uint8_t> randomImage(std::mt19937& rng, int32_t width, int32_t height, int kind) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    uint32_t state = rng();
    for (size_t k = 0; k < pixels.size(); ++k) {
        state = state * 1664525u + 1013904223u;
        switch (kind) {
            case 0: pixels[k] = uint8_t(state >> 24); break;                        // noise
            case 1: pixels[k] = uint8_t(state >> 30); break;                        // few values
            case 2: pixels[k] = uint8_t(k / 13); break;                             // gradient
            case 3: pixels[k] = k % 4 == 3 ? 255 : uint8_t((state >> 28) * 17); break;  // opaque, coarse
            default: pixels[k] = 0; break;                                          // blank
        }
    }
    return pixels;
}

TEST(LzwStrip, MatchesLibtiffAndDecodesBack) {
    tifftest::TempFolder folder;
    const std::string path = folder.file("strip.tif");
    std::mt19937 rng(143);
    LzwStripEncoder encoder;  // one encoder for every case: nothing of a strip may leak into the next
    std::vector<uint8_t> out;
    for (int trial = 0; trial < 300; ++trial) {
        const int32_t width = 1 + int32_t(rng() % 600);
        const int32_t height = 1 + int32_t(rng() % 48);
        const int kind = int(rng() % 5);
        LzwStripOptions options;
        options.predictor = rng() % 2 == 0;
        options.swapRedBlue = rng() % 2 == 0;
        const bool bottomUp = rng() % 2 == 0;
        // Rows a little apart, as in a larger image.
        const size_t rowBytes = size_t(width) * 4 + (rng() % 2) * 8;
        const std::vector<uint8_t> pixels = randomImage(rng, int32_t(rowBytes / 4), height, kind);
        SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << width << " x " << height << ", kind " << kind
                                        << ", predictor " << options.predictor << ", swap " << options.swapRedBlue
                                        << ", bottom up " << bottomUp);
        // The rows as the file holds them.
        std::vector<uint8_t> rows(size_t(width) * size_t(height) * 4);
        for (int32_t r = 0; r < height; ++r) {
            std::memcpy(&rows[size_t(r) * width * 4], &pixels[size_t(bottomUp ? height - 1 - r : r) * rowBytes],
                        size_t(width) * 4);
        }
        if (options.swapRedBlue) {
            for (size_t k = 0; k < rows.size(); k += 4) {
                std::swap(rows[k], rows[k + 2]);
            }
        }
        const size_t bytes = encoder.encode(pixels.data(), rowBytes, width, height, bottomUp, options, out);
        ASSERT_LE(bytes, out.size());
        const std::vector<uint8_t> expected = libtiffStrip(path, rows, width, height, options.predictor);
        ASSERT_EQ(bytes, expected.size());
        ASSERT_EQ(std::memcmp(out.data(), expected.data(), bytes), 0);
        ASSERT_EQ(decodeStrip(path, out.data(), bytes, width, height, options.predictor), rows);
    }
}

// A full-size strip of noise: the table is cleared many times and the codes reach 12 bits.
TEST(LzwStrip, LargeNoiseStrip) {
    tifftest::TempFolder folder;
    std::mt19937 rng(7);
    const int32_t width = 2048, height = 64;
    const std::vector<uint8_t> pixels = randomImage(rng, width, height, 0);
    LzwStripEncoder encoder;
    std::vector<uint8_t> out;
    const LzwStripOptions options{true, true};
    const size_t bytes = encoder.encode(pixels.data(), size_t(width) * 4, width, height, false, options, out);
    std::vector<uint8_t> rows = pixels;
    for (size_t k = 0; k < rows.size(); k += 4) {
        std::swap(rows[k], rows[k + 2]);
    }
    const std::string path = folder.file("noise.tif");
    const std::vector<uint8_t> expected = libtiffStrip(path, rows, width, height, true);
    ASSERT_EQ(bytes, expected.size());
    EXPECT_EQ(std::memcmp(out.data(), expected.data(), bytes), 0);
    EXPECT_EQ(decodeStrip(path, out.data(), bytes, width, height, true), rows);
}

}  // namespace
