#pragma once
// Two small records used when pixels move between images and memory: a resizable pixel buffer with
// precomputed strides, and the layout record that says how the channels of a pixel block are typed,
// ordered and mapped onto an image's channels.

#include <cstdint>

class ilImage;

// A block of x × y × z × channels elements of one data type; x varies fastest, then y, then z, then the
// channel. Storage is pixel memory from omMalloc. The buffer keeps its storage when it shrinks by less than
// the shrink slack, so small size changes do not reallocate.
class ilPixelBuffer {
public:
    ilPixelBuffer();
    ilPixelBuffer(int32_t x, int32_t shrinkSlack);
    ilPixelBuffer(int32_t dataType, int32_t x, int32_t y, int32_t z, int32_t channels);
    // Wraps caller memory holding exactly the needed bytes; the buffer allocates its own storage only when
    // it later grows.
    ilPixelBuffer(void* memory, int32_t dataType, int32_t x, int32_t y, int32_t z, int32_t channels);
    ~ilPixelBuffer();
    ilPixelBuffer(const ilPixelBuffer&) = delete;
    ilPixelBuffer& operator=(const ilPixelBuffer&) = delete;

    // Change the sizes and return the data pointer (null when the storage could not be obtained).
    void* setWidth(int32_t x);
    void* resize(int32_t x, int32_t y, int32_t z, int32_t channels);

    void* data() const { return data_; }
    int32_t dataType() const { return dataType_; }
    int32_t xSize() const { return x_; }
    int32_t ySize() const { return y_; }
    int32_t zSize() const { return z_; }
    int32_t channels() const { return channels_; }
    uint64_t bytesPerElement() const { return bytesPerElement_; }
    uint64_t bytesPerRow() const { return bytesPerRow_; }
    uint64_t bytesPerPlane() const { return bytesPerPlane_; }
    uint64_t bytesPerVolume() const { return bytesPerVolume_; }
    uint64_t capacity() const { return capacity_; }
    bool ownsStorage() const { return ownedStorage_ != nullptr; }

private:
    void recompute();

    int32_t dataType_ = 2;
    int32_t x_ = 16384;
    int32_t y_ = 1;
    int32_t z_ = 1;
    int32_t channels_ = 1;
    uint64_t bytesPerElement_ = 0;
    uint64_t bytesPerRow_ = 0;
    uint64_t bytesPerPlane_ = 0;
    uint64_t bytesPerVolume_ = 0;
    uint64_t capacity_ = 0;
    void* ownedStorage_ = nullptr;
    int32_t shrinkSlack_ = 4096;
    void* data_ = nullptr;
};

// The description of a caller's pixel block. Buffer channel i holds image channel channelList[i] when there
// is a list (a negative entry holds no channel), otherwise image channel firstChannel + i.
struct ilPixelLayout {
    int32_t dataType = 2;
    int32_t order = 1;        // 1 interleaved, 2 sequential, 4 separate
    int32_t orientation = 0;  // 0: the image's own orientation
    int32_t channelCount = 0;
    int32_t firstChannel = 0;
    const int32_t* channelList = nullptr;  // channelCount entries, not owned
    int32_t colourModel = 0;
    int32_t reserved = 0;

    static void init(ilPixelLayout& layout, int32_t dataType, int32_t order, int32_t channelCount,
                     const int32_t* channelList, int32_t firstChannel, int32_t orientation,
                     int32_t colourModel);
    // The image's own layout after validating it: its data type, order, orientation, channel count and
    // colour model, from channel 0 without a channel list. Defined by the image library (qs_image), which
    // callers that hold images link.
    static void fromImage(ilPixelLayout& layout, ilImage& image);
    // The image channel of each of count buffer channels: -1 for a position outside the layout's channels.
    static void mapChannels(const ilPixelLayout& layout, int32_t count, const int32_t* in, int32_t* out);
    // out[k] = the buffer channel that holds image channel k, -1 for none, for k below count. Returns the
    // layout's channel count.
    static int32_t inverseMap(const ilPixelLayout& layout, int32_t count, int32_t* out);
    // False when two buffer channels hold the same image channel.
    static bool isOneToOne(const ilPixelLayout& layout);

    // The channel count that a colour model implies: 1 for the greyscale and index models, 3 for the
    // three-component ones, 4 for those with four, 0 for multi-spectral, -1 for an unknown code.
    static int32_t colourModelChannels(int32_t colourModel);
};
