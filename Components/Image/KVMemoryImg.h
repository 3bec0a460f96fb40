#pragma once
// The in-memory image: one contiguous block of pixels from omMalloc, rows following each other without
// gaps (row stride = x size × channels elements), the first row in memory being the bottom row of the
// picture (orientation lower-left). The program's images are unsigned 8-bit and interleaved, with four
// channels R, G, B, A (premultiplied) or one channel.
//
// Built so far: the sized and the copying constructors, the tile operations between images of the same
// data type, order and channel count, and swapRedBlue. Conversions between layouts, fills, pages, the
// read transform and the other in-place helpers come with the rest of the image library.

#include "Image/Image.h"

class ilKVMemoryImg : public ilImage {
public:
    // An image of (x, y, z, c) of the data type and order, in the default colour model for c. The pixel block
    // is allocated by the first validation and is not cleared: callers that need defined pixels write every
    // pixel.
    ilKVMemoryImg(int32_t x, int32_t y, int32_t z, int32_t c, int32_t dataType, int32_t order);
    // A copy of source: its size, channel count, data type, order, orientation and colour model, and its
    // pixels, copied at once. A null or failing source gives an image with status 18.
    explicit ilKVMemoryImg(ilImage* source);
    ~ilKVMemoryImg() override;

    int32_t getTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, void* buffer,
                    int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                    const ilPixelLayout* layout) override;
    int32_t setTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, const void* buffer,
                    int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                    const ilPixelLayout* layout) override;
    int32_t copyTileCfg(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, ilImage* other,
                        int32_t ox, int32_t oy, int32_t oz, const ilPixelLayout* layout,
                        int32_t direction) override;

    // Exchanges bytes 0 and 2 of every pixel of a four-channel 8-bit image in place (R, G, B, A becomes
    // B, G, R, A); nothing for an image without pixels or with another channel count.
    static void swapRedBlue(ilKVMemoryImg* image);

    // The pixel block, read after validate(); null while none could be allocated.
    void* pixelData = nullptr;

protected:
    void reset() override;

private:
    bool isOwnLayout(const ilPixelLayout* layout) const;
    int64_t bytesPerPixel() const;

    uint64_t ownedBytes = 0;
};
