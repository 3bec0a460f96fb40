#pragma once
// The image vocabulary shared by every image and every buffer copied into or out of one: the data-type,
// order and orientation codes, the status codes of image operations, sizes, boxes and buffer layouts.
// The codes are fixed values stored in images and compared throughout the engine.

#include <cstdint>

#include "Base/PixelBuffer.h"  // ilPixelLayout, the buffer layout of every tile copy

// Data types (one bit each): 1 bit, 2 unsigned and 4 signed 8-bit, 8 unsigned and 16 signed 16-bit,
// 32 unsigned and 64 signed 32-bit, 128 float, 256 double; 511 while none is given.
constexpr int32_t ilUChar = 2;
constexpr int32_t ilNoDataType = 511;
// Dimension orders: 1 interleaved, 2 sequential, 4 separate; 7 while none is given.
constexpr int32_t ilInterleaved = 1;
constexpr int32_t ilNoOrder = 7;
// Orientations 1-8 (0 = the default, behaving as lower-left); 5-8 store columns (transposed).
constexpr int32_t ilUpperLeft = 1;
constexpr int32_t ilLowerLeft = 4;
// The colour model an image takes for its channel count unless one is set: greyscale (2) for one
// channel, RGB (3) for three, RGBA (5) for four, multi-spectral (11) for any other count.
constexpr int32_t ilDefaultColourModel(int32_t channels) {
    return channels == 1 ? 2 : channels == 3 ? 3 : channels == 4 ? 5 : 11;
}
constexpr bool ilIsTransposed(int32_t orientation) {
    return orientation >= 5 && orientation <= 8;
}

// Status codes of image operations (0 is success).
constexpr int32_t ilStatusIncomplete = 7;    // data type or order missing, or a size is zero
constexpr int32_t ilStatusNoMemory = 10;     // no pixel memory could be obtained
constexpr int32_t ilStatusBadInput = 18;     // the input image is missing or in error
constexpr int32_t ilStatusClipped = 24;      // not an error: a clipped box changed
constexpr int32_t ilStatusUnsupported = 29;  // not settable here, or not supported by the class

// Sizes along x, y and z plus the channel count of an image or a page; also the origin of a page.
template <class T>
struct ilXYZCstruct {
    T x = 0;
    T y = 0;
    T z = 0;
    T c = 0;
};

// A box of pixels: origin and extents; empty when any extent is 0 or less.
struct ilTile {
    int32_t x = 0, y = 0, z = 0;
    int32_t nx = 0, ny = 0, nz = 0;

    bool isEmpty() const { return nx <= 0 || ny <= 0 || nz <= 0; }
};
