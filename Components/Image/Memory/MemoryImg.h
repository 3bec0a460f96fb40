#pragma once
// An image whose pixels lie in one contiguous block of memory, owned by the image (from omMalloc, zeroed
// when allocated) or lent by the caller. It may take one input, from which it takes its attributes and, at
// construction or at every validation, its pixels. Pixel transfers go through the copy engine.
//
// Once an in-memory image has reported an error its status stays: every later validation returns it and
// the pixels are left alone.

#include "Image/Base/KVDImage.h"

class ilMemoryImg : public ilKVDImage {
public:
    // The block is allocated (zeroed) by the first validation.
    ilMemoryImg(const ilXYZCstruct<int32_t>& size, int32_t dataType, int32_t order);
    // Lends the caller's block, which the image never frees or replaces.
    ilMemoryImg(void* data, const ilXYZCstruct<int32_t>& size, int32_t dataType, int32_t order);
    ilMemoryImg(void* data, int32_t unused, const ilXYZCstruct<int32_t>& size, int32_t dataType, int32_t order);
    // Takes size, channel count, data type and order from image, which becomes input 0 and the source
    // image; its pixels are copied at once, or at every validation with reloadOnReset. Without an image the
    // status is 18.
    ilMemoryImg(ilImage* image, bool reloadOnReset);
    // Sizes 0, 0, 1, no channels, no data type or order.
    ilMemoryImg();
    ~ilMemoryImg() override;

    const ilTypeRecord* typeRecord() const override;
    static const ilTypeRecord memoryRecord;
    const char* className() const override { return "Memory"; }

    int32_t getTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, void* buffer,
                    int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                    const ilPixelLayout* layout) override;
    int32_t setTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, const void* buffer,
                    int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                    const ilPixelLayout* layout) override;
    int32_t copyTileCfg(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, ilImage* other,
                        int32_t ox, int32_t oy, int32_t oz, const ilPixelLayout* layout,
                        int32_t direction) override;
    // Without pixel values every channel is 0.
    int32_t fillTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, const void* pixel,
                     const ilPixelLayout* layout, const ilTile* hole) override;
    // Every request inside the image gets the one page that is the whole block; freePages keeps it.
    int32_t getPages(ilPageRequest* requests, int32_t flags, int32_t count) override;
    void freePages(ilPageRequest* requests, int32_t count) override;

    // The resolved input's pixels into the block.
    void loadFromInput();
    // Replaces the block without marking a change; with takeOwnership the image frees it.
    void setData(void* data, uint64_t bytes, bool takeOwnership);
    // Lends a new block and marks the change.
    int32_t useMemory(void* data);
    // The source image receives this image's pixels.
    int32_t commitToSource() override;

    // The pixel block, read after validate(); null while none could be allocated.
    void* pixelData = nullptr;

protected:
    void reset() override;

    ilPage* memoryPage = nullptr;
    uint64_t ownedBytes = 0;
    bool reloadOnReset = false;
    ilImage* resolvedInput = nullptr;

private:
    void initialise(const ilXYZCstruct<int32_t>& size, int32_t dataType, int32_t order);
    void releaseMemory();
    // Maps the region and buffer box from the layout's orientation into the image's, with the mapping's flags.
    void mapFromLayout(const ilPixelLayout* layout, ilTile& region, ilTile& box, bool& mirrorX, bool& mirrorY,
                       bool& transpose);
    // The image's own block as a copy-engine view.
    struct ilCopyView memoryView() const;
};
