#pragma once
// An image of unbounded extent whose every pixel holds one value, its fill value: reading a tile yields the
// value in the caller's layout, and copying it into another image fills the target region. Read-only.

#include "Image/Base/Image.h"

class ilConstImg : public ilImage {
public:
    explicit ilConstImg(const ilPixel& value);
    // One unsigned 8-bit channel of value 0.
    ilConstImg();

    const ilTypeRecord* typeRecord() const override;
    static const ilTypeRecord constRecord;
    const char* className() const override { return "Constant"; }

    int32_t getTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, void* buffer,
                    int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                    const ilPixelLayout* layout) override;
    // Always 29: the image is read-only.
    int32_t setTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, const void* buffer,
                    int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                    const ilPixelLayout* layout) override;
    // Copying out fills the other image's region through its fillTile; copying in answers 29.
    int32_t copyTileCfg(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, ilImage* other,
                        int32_t ox, int32_t oy, int32_t oz, const ilPixelLayout* layout,
                        int32_t direction) override;

protected:
    void reset() override;
};
