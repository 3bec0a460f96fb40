#pragma once
// Windows onto another image, the parent (input 0): a box of the parent at an origin offset, optionally
// with a channel selection; every pixel operation is translated and forwarded to the parent.
// ilSubImg fills the part of a read that lies outside the window with its fill value; ilKVSubImg, the
// program's variant, reads the whole region from the parent, takes the parent's fill value at construction
// and computes its page bytes from its own data type.

#include <vector>

#include "Image/Base/Image.h"

class ilSubImg : public ilImage {
public:
    ilSubImg(ilImage* parent, int32_t ox, int32_t oy, int32_t oz, int32_t channelOffset, int32_t nx, int32_t ny,
             int32_t nz, int32_t channelCount, const ilPixelLayout* selection);
    ilSubImg(ilImage* parent, int32_t ox, int32_t oy, int32_t oz, int32_t nx, int32_t ny, int32_t nz,
             const ilPixelLayout* selection);
    ilSubImg(ilImage* parent, int32_t ox, int32_t oy, int32_t nx, int32_t ny, const ilPixelLayout* selection);
    ilSubImg(ilImage* parent, const ilPixelLayout* selection);

    const ilTypeRecord* typeRecord() const override;
    static const ilTypeRecord subRecord;
    const char* className() const override { return "Sub Image"; }

    int32_t getTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, void* buffer,
                    int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                    const ilPixelLayout* layout) override;
    int32_t setTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, const void* buffer,
                    int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                    const ilPixelLayout* layout) override;
    int32_t copyTileCfg(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, ilImage* other,
                        int32_t ox, int32_t oy, int32_t oz, const ilPixelLayout* layout,
                        int32_t direction) override;
    ilImage* underlyingImage() override;

    // The position in the parent of the sub-image's pixel (0, 0, 0), in the sub-image's orientation.
    ilXYZCstruct<int32_t> parentOrigin;
    // The parent channel shown as channel 0 when the selection has no channel list.
    int32_t channelOffset = 0;

protected:
    ilSubImg(bool prefill, ilImage* parent, int32_t ox, int32_t oy, int32_t oz, int32_t channelOffset,
             const ilPixelLayout* selection);
    void reset() override;

    ilPixelLayout selection;
    std::vector<int32_t> selectionList;  // owned copy of the selection's channel list

private:
    void init(ilImage* parent, int32_t ox, int32_t oy, int32_t oz, int32_t channelOffset,
              const ilPixelLayout* selection);
    // The layout a pixel call hands to the parent; list storage is kept by the caller for the call.
    ilPixelLayout effectiveLayout(const ilPixelLayout* caller, std::vector<int32_t>& list) const;
    int32_t forward(bool write, int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, void* buffer,
                    int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                    const ilPixelLayout* layout);

    bool prefillOutside = true;
};

class ilKVSubImg : public ilSubImg {
public:
    ilKVSubImg(ilImage* parent, int32_t ox, int32_t oy, int32_t oz, int32_t channelOffset, int32_t nx,
               int32_t ny, int32_t nz, int32_t channelCount, const ilPixelLayout* selection);
    ilKVSubImg(ilImage* parent, int32_t ox, int32_t oy, int32_t oz, int32_t nx, int32_t ny, int32_t nz,
               const ilPixelLayout* selection);
    ilKVSubImg(ilImage* parent, int32_t ox, int32_t oy, int32_t nx, int32_t ny, const ilPixelLayout* selection);
    ilKVSubImg(ilImage* parent, const ilPixelLayout* selection);

    const ilTypeRecord* typeRecord() const override;
    static const ilTypeRecord kvSubRecord;
    const char* className() const override { return "KV SubImage"; }

protected:
    void reset() override;

private:
    void takeParentFill(ilImage* parent);
};
