#pragma once
// A small one-channel texture repeated endlessly in x and y, readable only by pages: any 128 × 128 block of
// the plane is one contiguous page of bytes (row-major), so texture lookups at any canvas position are plain
// byte reads. The pages are prepared once at construction; box reads and writes do nothing.

#include <vector>

#include "Base/ReferenceCount.h"
#include "Image/Base/Image.h"

class ilKVMemoryImg;

// One prepared 128 × 128 block of the pattern: byte (u, v) is the pattern at (x + u, y + v).
class ilPatternPage : public om::ReferenceCount {
public:
    static constexpr int32_t kSide = 128;
    ilPatternPage(int32_t x, int32_t y) : x(x), y(y) {}

    int32_t x, y;
    uint8_t data[kSide * kSide] = {};
};

class ilPatternImg : public ilImage {
public:
    // Consumes the holder's reference (the holder is cleared). The texture is an unsigned 8-bit one-channel
    // in-memory image of at least 1 × 1; with any other the pattern has no pages and getPages answers 18.
    explicit ilPatternImg(om::RefPtr<ilKVMemoryImg>& texture);
    ~ilPatternImg() override;

    const ilTypeRecord* typeRecord() const override;
    static const ilTypeRecord patternRecord;
    const char* className() const override { return "PattternImg"; }

    // Each request gets a new page (status 0) at the origin of the block that holds (x, y), whose data is the
    // prepared block; the page holds no reference (the pattern keeps its blocks).
    int32_t getPages(ilPageRequest* requests, int32_t flags, int32_t count) override;
    // The box operations answer 0 and touch nothing.
    int32_t getTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, void* buffer, int32_t bx,
                    int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                    const ilPixelLayout* layout) override;
    int32_t setTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, const void* buffer,
                    int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                    const ilPixelLayout* layout) override;
    int32_t copyTileCfg(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, ilImage* other,
                        int32_t ox, int32_t oy, int32_t oz, const ilPixelLayout* layout,
                        int32_t direction) override;
    int32_t fillTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, const void* pixel,
                     const ilPixelLayout* layout, const ilTile* hole) override;

    std::vector<om::RefPtr<ilPatternPage>> patternPages;  // row after row
    int32_t pagesAcross = 0, pagesDown = 0;
    int32_t patternWidth = 0, patternHeight = 0, patternDepth = 0, patternChannels = 0;
};
