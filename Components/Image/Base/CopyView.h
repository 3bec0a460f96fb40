#pragma once
// One side of a pixel copy between memory layouts: a buffer holding a box of pixels of one data type and
// order (or a single pixel repeated over all space), with an optional channel list, reversed or transposed
// axes, a region of interest and a hole that the copy leaves untouched. copyFrom moves the pixels of the
// common box from a source view into this one, converting values as numbers (never rescaled). Views are
// plain values built on the stack for one copy; strides and offsets are 64-bit.

#include <cstdint>

#include "Image/Base/ImageTypes.h"

struct ilCopyView {
    void* data = nullptr;
    int32_t x0 = 0, y0 = 0, z0 = 0;
    int32_t nx = 0, ny = 0, nz = 1;
    int64_t xStride = 0, yStride = 0, zStride = 0;
    int32_t firstChannel = 0;
    int64_t channelStride = 1;
    int32_t channelCount = 0;
    ilTile region;
    bool regionValid = false;
    int32_t dataType = ilUChar;
    int32_t order = ilSeparate;
    const int32_t* channelList = nullptr;
    bool reverseX = false, reverseY = false, transposed = false;
    ilTile hole;
    bool constant = false;
    ilPixel pixel;  // the value of a constant view

    // A buffer of nx × ny × nz pixels whose first pixel lies at (x0, y0, z0). A single-channel view is
    // always separate.
    ilCopyView(void* data, int32_t dataType, int32_t order, int32_t channelCount, const int32_t* channelList,
               int32_t nx, int32_t ny, int32_t nz, int32_t x0, int32_t y0, int32_t z0, int32_t firstChannel);
    // The pixel repeated over all space, leaving the hole (when given) untouched.
    ilCopyView(const ilPixel& pixel, const ilTile* hole, const int32_t* channelList, int32_t firstChannel);

    // A caller's buffer holding box, described by the layout (its type, order, channel count and channel
    // selection), else by the image's own type, order and channel count.
    static ilCopyView ofBuffer(const void* buffer, const ilPixelLayout* layout, int32_t dataType, int32_t order,
                               int32_t channels, const ilTile& box);

    void setBox(int32_t x0, int32_t y0, int32_t z0, int32_t nx, int32_t ny, int32_t nz);
    void setHole(const ilTile* box);
    void setRegion(const ilTile& box);
    // Recomputes the strides from the box, order, flags and channel count.
    void computeStrides();
    // region ∩ buffer box when a region is set, else the buffer box.
    ilTile effectiveBox() const;

    // Copies from source into this view.
    void copyFrom(const ilCopyView& source);
};
