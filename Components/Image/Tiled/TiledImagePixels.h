#pragma once
// Row helpers of the tiled-image library (internal): rectangles of packed pixels of bpp bytes (1 or 4),
// rows stride bytes apart.

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace omTiledImage {

// Writes min(width, 128) copies of the pixel into row (room for 128 four-byte pixels); answers the count.
inline int32_t patternRow(uint8_t* row, int32_t width, const void* pixel, int32_t bpp) {
    const int32_t chunk = std::min(width, 128);
    for (int32_t i = 0; i < chunk; ++i)
        std::memcpy(row + i * bpp, pixel, size_t(bpp));
    return chunk;
}

// Builds one row of copies of the pixel (at most a tile row) and copies it into every row.
inline void fill2D(uint8_t* destination, int64_t stride, int32_t width, int32_t height, const void* pixel,
                   int32_t bpp) {
    if (width <= 0 || height <= 0)
        return;
    uint8_t row[128 * 4];
    const int32_t chunk = patternRow(row, width, pixel, bpp);
    for (int32_t y = 0; y < height; ++y, destination += stride)
        for (int32_t x = 0; x < width; x += chunk)
            std::memcpy(destination + int64_t(x) * bpp, row, size_t(std::min(chunk, width - x)) * size_t(bpp));
}

// Whether every one of the height rows starts with width copies of the pixel.
inline bool equal2D(const uint8_t* data, int64_t stride, int32_t width, int32_t height, const void* pixel,
                    int32_t bpp) {
    uint8_t row[128 * 4];
    const int32_t chunk = patternRow(row, width, pixel, bpp);
    for (int32_t y = 0; y < height; ++y, data += stride)
        for (int32_t x = 0; x < width; x += chunk)
            if (std::memcmp(data + int64_t(x) * bpp, row, size_t(std::min(chunk, width - x)) * size_t(bpp)) != 0)
                return false;
    return true;
}

// height rows of rowBytes bytes.
inline void copy2D(uint8_t* destination, int64_t destinationStride, const uint8_t* source, int64_t sourceStride,
                   int64_t rowBytes, int32_t height) {
    if (rowBytes <= 0)
        return;
    for (int32_t y = 0; y < height; ++y, destination += destinationStride, source += sourceStride)
        std::memcpy(destination, source, size_t(rowBytes));
}

}  // namespace omTiledImage
