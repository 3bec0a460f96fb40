#pragma once
// The image vocabulary shared by every image and every buffer copied into or out of one: the data-type,
// order, colour-model and orientation codes, the status codes of image operations, sizes, boxes, single
// pixel values and buffer layouts. The codes are fixed values stored in images and compared throughout the
// engine.

#include <cstdint>

#include "Base/PixelBuffer.h"  // ilPixelLayout, the buffer layout of every tile copy
#include "Base/Tile.h"         // ilTile, the box of every image operation

// Data types (one bit each); 511 while none is given.
constexpr int32_t ilBit = 1;
constexpr int32_t ilUChar = 2;
constexpr int32_t ilChar = 4;
constexpr int32_t ilUShort = 8;
constexpr int32_t ilShort = 16;
constexpr int32_t ilULong = 32;
constexpr int32_t ilLong = 64;
constexpr int32_t ilFloat = 128;
constexpr int32_t ilDouble = 256;
constexpr int32_t ilNoDataType = 511;
// Dimension orders; 7 while none is given.
constexpr int32_t ilInterleaved = 1;
constexpr int32_t ilSequential = 2;
constexpr int32_t ilSeparate = 4;
constexpr int32_t ilNoOrder = 7;
// Orientations 1-8 (0 = the default, behaving as lower-left); 5-8 store columns (transposed).
constexpr int32_t ilUpperLeft = 1;
constexpr int32_t ilUpperRight = 2;
constexpr int32_t ilLowerRight = 3;
constexpr int32_t ilLowerLeft = 4;
constexpr int32_t ilLeftUpper = 5;
constexpr int32_t ilRightUpper = 6;
constexpr int32_t ilRightLower = 7;
constexpr int32_t ilLeftLower = 8;

// Colour models 1-12 (see ilColourModelFits); any other value is unknown.
constexpr int32_t ilGreyMinWhite = 1;
constexpr int32_t ilGrey = 2;
constexpr int32_t ilRGB = 3;
constexpr int32_t ilColourIndex = 4;
constexpr int32_t ilRGBA = 5;
constexpr int32_t ilHSV = 6;
constexpr int32_t ilCMY = 7;
constexpr int32_t ilCMYK = 8;
constexpr int32_t ilBGR = 9;
constexpr int32_t ilABGR = 10;
constexpr int32_t ilMultiSpectral = 11;
constexpr int32_t ilYCC = 12;

// The colour model an image takes for its channel count unless one is set: greyscale (2) for one
// channel, RGB (3) for three, RGBA (5) for four, multi-spectral (11) for any other count.
constexpr int32_t ilDefaultColourModel(int32_t channels) {
    return channels == 1 ? 2 : channels == 3 ? 3 : channels == 4 ? 5 : 11;
}
// Whether the model can describe pixels of the channel count (multi-spectral fits any count).
constexpr bool ilColourModelFits(int32_t model, int32_t channels) {
    switch (model) {
        case 1: case 2: case 4:
            return channels == 1;
        case 3: case 6: case 7: case 9: case 12:
            return channels == 3;
        case 5: case 8: case 10:
            return channels == 4;
        case 11:
            return true;
        default:
            return false;
    }
}

// The three properties of an orientation; codes outside 0-8 behave as 0 (lower-left).
constexpr bool ilIsTransposed(int32_t orientation) {
    return orientation >= 5 && orientation <= 8;
}
constexpr bool ilHasBottomOrigin(int32_t orientation) {
    return orientation < 1 || orientation > 8 || orientation == 3 || orientation == 4 || orientation == 7 ||
           orientation == 8;
}
constexpr bool ilHasLeftOrigin(int32_t orientation) {
    return orientation < 1 || orientation > 8 || orientation == 1 || orientation == 4 || orientation == 5 ||
           orientation == 8;
}

// Status codes of image operations (0 is success).
constexpr int32_t ilStatusIncomplete = 7;      // data type or order missing, or a size is zero
constexpr int32_t ilStatusNoMemory = 10;       // no pixel memory, or a selection maps two channels onto one
constexpr int32_t ilStatusInputCount = 14;     // the operation needs exactly one input
constexpr int32_t ilStatusNoTarget = 17;       // no target image or buffer was given
constexpr int32_t ilStatusBadInput = 18;       // the input image is missing or in error
constexpr int32_t ilStatusColourModel = 19;    // the channel count does not fit the colour model
constexpr int32_t ilStatusNoFill = 20;         // the class does not support filling
constexpr int32_t ilStatusClipped = 24;        // not an error: a clipped box changed
constexpr int32_t ilStatusNoSuchInput = 25;    // input index out of range, or not an input
constexpr int32_t ilStatusUnsupported = 29;    // not settable here, or not supported by the class

// Sizes along x, y and z plus the channel count of an image or a page; also the origin of a page.
template <class T>
struct ilXYZCstruct {
    T x = 0;
    T y = 0;
    T z = 0;
    T c = 0;
};

// Walks at most six boxes that together cover A minus B: below, above in z, then y, then x.
class ilTileDifference {
public:
    ilTileDifference(const ilTile& a, const ilTile& b);
    // The next box; false when none is left.
    bool next(ilTile& out);

private:
    int32_t a0[3], a1[3];  // remaining part of A, inclusive bounds per axis x, y, z
    int32_t b0[3], b1[3];
    bool aEmpty, bEmpty;
    int32_t step = 0;
    bool done = false;
};

// Maps a box given in orientation `from` into orientation `to` of an image whose x and y sizes, as seen in
// `to`, are width and height. Optionally hands back the mirror and transpose flags of the mapping.
void ilMapBox(int32_t from, int32_t to, ilTile& box, int32_t width, int32_t height, bool* mirrorX = nullptr,
              bool* mirrorY = nullptr, bool* transpose = nullptr);

// One pixel value: up to 32 bytes of channel values packed as a run of elements of the data type.
struct ilPixel {
    uint8_t data[32] = {};
    int32_t count = 4;
    int32_t type = ilUChar;

    // Data type 2, four channels, all zero.
    ilPixel() = default;
    ilPixel(int32_t type, int32_t count, const void* data);
    ilPixel(const ilPixel& other) = default;
    ilPixel& operator=(const ilPixel& other) = default;

    void assign(const ilPixel& other) { *this = other; }
    // Stores type and count and copies at most 32 bytes; type 511 or count 0 leaves a pixel without channels.
    void set(int32_t type, int32_t count, const void* data);
    // The channel at position i (clamped to the channels); 0.0 without channels.
    double channelValue(int32_t i) const;
    // Stores the value at position i (no clamping of the value; a position beyond the channels grows the
    // count, making a pixel without type a double pixel). Positions beyond the 32 bytes are ignored.
    void setChannel(double value, int32_t i);
    int32_t equals(const ilPixel& other) const;
    int32_t differs(const ilPixel& other) const { return equals(other) ? 0 : 1; }
    double minChannel() const;
    double maxChannel() const;
    // This pixel becomes source's values (channel list positions, or position i) in type with count
    // channels (0 = the source's count), converted as numbers.
    void convert(const ilPixel& source, int32_t type, int32_t count, const int32_t* channelList);
};

// The process-wide constant pixel of one unsigned 8-bit channel of value 0.
const ilPixel& ilZeroGreyPixel();
