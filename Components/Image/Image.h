#pragma once
// The image base: a reference-counted node of the image graph with lazily validated attributes and the
// tile operations through which pixels are read and written in boxes.
//
// Reference counts are plain integers changed by the holders (om::RefPtr works with any retain and
// release); the release that brings a count from 1 to 0 runs the deleting destructor. Attributes are read
// after validate(), which re-derives them through the class's reset() when something changed.
//
// This is the part of the image library that the platform code stands on. Inputs and outputs of the
// image graph, fill values, pages and the attribute setters come with the rest of the library.

#include <cstdint>

#include "Image/ImageTypes.h"

class ilLink {
public:
    ilLink() = default;
    ilLink(const ilLink&) = delete;
    ilLink& operator=(const ilLink&) = delete;
    virtual ~ilLink() = default;

    void retain() { ++refCount; }
    void release() {
        if (--refCount == 0) {
            delete this;
        }
    }

    // Brings the attributes up to date (runs reset() once after a change) and answers the status of the
    // last validation. A call from inside reset() answers the current status at once.
    int32_t validate();
    int32_t getStatus() const { return status; }

    // References held; 0 after construction.
    int32_t refCount = 0;

protected:
    // Re-derives the attributes; the link itself has none.
    virtual void reset() {}
    // Records that attributes changed, so that the next validation runs reset() again.
    void mark(uint32_t bits) { pendingMask |= bits; }

    int32_t status = 0;

private:
    static constexpr uint32_t kValidating = 0x80000000u;
    uint32_t pendingMask = 0x1;  // a new link resets on its first validation
};

class ilImage : public ilLink {
public:
    // Sizes 1, 1, 1 with one channel.
    ilImage();
    explicit ilImage(const ilXYZCstruct<int32_t>& size);

    // Width and height as displayed: the y and x sizes for a transposed orientation.
    int32_t getWidth();
    int32_t getHeight();

    // Copies the box (x, y, z, nx, ny, nz) of this image and the equally large box at (ox, oy, oz) of
    // other: direction 0 writes this image's pixels into other, any other value makes this image receive
    // other's pixels. A channel list is not supported yet (status 29).
    int32_t copyTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, ilImage* other,
                     int32_t ox, int32_t oy, int32_t oz, const int32_t* channelList, int32_t direction);

    // Reads the box (x, y, z, nx, ny, nz) into the buffer, which holds the box (bx, by, bz, bnx, bny, bnz)
    // of pixels laid out as the layout says (the image's own when null).
    virtual int32_t getTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, void* buffer,
                            int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                            const ilPixelLayout* layout) = 0;
    // Writes the box from the buffer; same arguments as getTile.
    virtual int32_t setTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                            const void* buffer, int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny,
                            int32_t bnz, const ilPixelLayout* layout) = 0;
    virtual int32_t copyTileCfg(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                                ilImage* other, int32_t ox, int32_t oy, int32_t oz,
                                const ilPixelLayout* layout, int32_t direction) = 0;

    // Attributes, read after validate(); set by the concrete classes.
    ilXYZCstruct<int32_t> size;  // x, y, z sizes and channel count
    int32_t dataType = ilNoDataType;
    int32_t order = ilNoOrder;
    int32_t orientation = ilLowerLeft;
    int32_t colourModel = 0;  // 0 until the concrete class sets one
    int32_t kind = 6;         // 1 in-memory, 6 generic, 8 pattern, 100 smart
};
