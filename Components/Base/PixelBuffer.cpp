/*
 * Computes the strides of a pixel block, keeps storage of matching size, and translates between
 * buffer channels and image channels. The constructors and size setters store the sizes and end in
 * recompute, which derives the strides and decides whether to reallocate. The layout functions
 * share imageChannelOf, so a channel list or a first-channel offset is applied the same way in
 * each.
 */
#include "Base/PixelBuffer.h"

#include "Base/MemoryHooks.h"
#include "Base/DataType.h"

ilPixelBuffer::ilPixelBuffer() {
    recompute();
}

ilPixelBuffer::ilPixelBuffer(int32_t x, int32_t shrinkSlack) : x_(x), shrinkSlack_(shrinkSlack) {
    recompute();
}

ilPixelBuffer::ilPixelBuffer(int32_t dataType, int32_t x, int32_t y, int32_t z, int32_t channels)
    : dataType_(dataType), x_(x), y_(y), z_(z), channels_(channels) {
    recompute();
}

ilPixelBuffer::ilPixelBuffer(void* memory, int32_t dataType, int32_t x, int32_t y, int32_t z,
                             int32_t channels)
    : dataType_(dataType), x_(x), y_(y), z_(z), channels_(channels) {
    // Capacity is set before recompute so that the total matches it and no allocation follows.
    // ownedStorage_ stays null, so the destructor does not free the caller's memory.
    capacity_ = uint64_t(ilDataTypeSize(dataType_, int64_t(x_) * y_ * z_ * channels_));
    data_ = memory;
    recompute();
}

ilPixelBuffer::~ilPixelBuffer() {
    omFree(ownedStorage_);
}

void* ilPixelBuffer::setWidth(int32_t x) {
    x_ = x;
    recompute();
    return data_;
}

void* ilPixelBuffer::resize(int32_t x, int32_t y, int32_t z, int32_t channels) {
    x_ = x;
    y_ = y;
    z_ = z;
    channels_ = channels;
    recompute();
    return data_;
}

void ilPixelBuffer::recompute() {
    const int64_t plane = int64_t(x_) * y_;
    const int64_t volume = plane * z_;
    bytesPerElement_ = uint64_t(ilDataTypeSize(dataType_, 1));
    bytesPerRow_ = uint64_t(ilDataTypeSize(dataType_, x_));
    bytesPerPlane_ = uint64_t(ilDataTypeSize(dataType_, plane));
    bytesPerVolume_ = uint64_t(ilDataTypeSize(dataType_, volume));
    const int64_t signedTotal = ilDataTypeSize(dataType_, volume * channels_);
    const uint64_t total = signedTotal > 0 ? uint64_t(signedTotal) : 0;

    const bool grow = capacity_ < total;
    // Only owned storage shrinks. With a slack of 4096, a 16384-byte buffer going to 12289 bytes
    // keeps its block (4095 spare), while going to 12288 reallocates.
    const bool shrink = !grow && ownedStorage_ && capacity_ - total >= uint64_t(int64_t(shrinkSlack_));
    if (!grow && !shrink)
        return;
    // The old block is freed before the new one is requested and no pixels are copied, so a
    // reallocation loses the contents and invalidates earlier data pointers.
    omFree(ownedStorage_);
    ownedStorage_ = omMalloc(total);
    // A refused allocation leaves an empty buffer rather than a capacity that the memory does not have.
    capacity_ = ownedStorage_ ? total : 0;
    data_ = ownedStorage_;
}

void ilPixelLayout::init(ilPixelLayout& layout, int32_t dataType, int32_t order, int32_t channelCount,
                         const int32_t* channelList, int32_t firstChannel, int32_t orientation,
                         int32_t colourModel) {
    layout.dataType = dataType;
    layout.order = order;
    layout.orientation = orientation;
    layout.channelCount = channelCount;
    layout.firstChannel = firstChannel;
    layout.channelList = channelList;
    layout.colourModel = colourModel;
    layout.reserved = 0;
}

namespace {

int32_t imageChannelOf(const ilPixelLayout& layout, int32_t bufferChannel) {
    return layout.channelList ? layout.channelList[bufferChannel] : bufferChannel + layout.firstChannel;
}

}  // namespace

void ilPixelLayout::mapChannels(const ilPixelLayout& layout, int32_t count, const int32_t* in, int32_t* out) {
    for (int32_t i = 0; i < count; ++i) {
        const int32_t p = in[i];
        // With three channels, first channel 1 and no list, positions 0, 2, 3 map to 1, 3, -1.
        out[i] = p < 0 || p >= layout.channelCount ? -1 : imageChannelOf(layout, p);
    }
}

int32_t ilPixelLayout::inverseMap(const ilPixelLayout& layout, int32_t count, int32_t* out) {
    for (int32_t k = 0; k < count; ++k)
        out[k] = -1;
    for (int32_t i = 0; i < layout.channelCount; ++i) {
        const int32_t k = imageChannelOf(layout, i);
        // When two buffer channels hold the same image channel the later one wins: the list 2, 0,
        // 2 with count 3 gives 1, -1, 2.
        if (k >= 0 && k < count)
            out[k] = i;
    }
    return layout.channelCount;
}

bool ilPixelLayout::isOneToOne(const ilPixelLayout& layout) {
    for (int32_t i = 0; i < layout.channelCount; ++i) {
        const int32_t k = imageChannelOf(layout, i);
        // Negative entries hold no channel, so repeated ones do not count as duplicates.
        if (k < 0)
            continue;
        for (int32_t j = i + 1; j < layout.channelCount; ++j) {
            if (imageChannelOf(layout, j) == k)
                return false;
        }
    }
    return true;
}

int32_t ilPixelLayout::colourModelChannels(int32_t colourModel) {
    // Indexed by the colour-model code 0..12; code 0 is no model.
    static constexpr int8_t channels[] = {-1, 1, 1, 3, 1, 4, 3, 3, 4, 3, 4, 0, 3};
    // The table has one-byte entries, so its size in bytes is also its entry count.
    if (colourModel < 0 || colourModel >= int32_t(sizeof channels))
        return -1;
    return channels[colourModel];
}
