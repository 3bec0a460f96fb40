#pragma once
// Paint operations that limit what painting changes by an overlay image, the mask: after every write into
// the target the mask is blended back over the written rectangle (pair (1, 7)), so that what the mask
// covers keeps the mask's pixels. A target point (x, y) is the mask point (x + maskOffsetX,
// y + maskOffsetY). Wraps another PaintOps (not owned) or a software implementation of its own.

#include <vector>

#include "PaintOps/PaintOps.h"

class MaskingPaintOps : public PaintOps {
public:
    MaskingPaintOps(PaintOps* inner, ilImage* mask, int32_t maskOffsetX, int32_t maskOffsetY);
    MaskingPaintOps(ilImage* image, ilImage* mask, int32_t maskOffsetX, int32_t maskOffsetY);
    ~MaskingPaintOps() override;

    // Retains ops and installs it as the implementation (not owned).
    virtual void set_inner(PaintOps* ops);
    // Stores the offsets; a new mask (not while a snapshot exists) is shrink-wrapped once.
    virtual void set_mask(ilImage* image, int32_t offsetX, int32_t offsetY);

    int32_t write_rect(int32_t x, int32_t y, int32_t w, int32_t h, const void* buffer,
                       const ilPixelLayout* layout) override;
    int32_t rect_copy(int32_t x, int32_t y, int32_t w, int32_t h, ilImage* source, int32_t sourceX, int32_t sourceY,
                      const ilPixelLayout* layout, float scaleX, float scaleY) override;
    int32_t fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, const void* value,
                      const ilPixelLayout* layout) override;
    int32_t read_rect(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer, const ilPixelLayout* layout) override;
    ilTile& bounds(ilTile& out) override;
    void begin_paint() override;
    void end_paint() override;
    // The target, or while a snapshot exists a temporary image holding the region with the mask over it.
    ilImage* paint_image(const ilTile& region) override;

    om::RefPtr<ilImage> tempImage;
    om::RefPtr<PaintOps> tempOps;
    om::RefPtr<PaintOps> inner;
    om::RefPtr<ilImage> snapshot;
    om::RefPtr<ilImage> mask;
    om::RefPtr<ilImage> refreshedMask;
    int32_t maskOffsetX = 0;
    int32_t maskOffsetY = 0;
    ilTile snapshotRegion{0, 0, 0, 0, 0, 1};
    bool hasSnapshot = false;
    bool sectionOpen = false;

    // ---- one-channel masks -------------------------------------------------------------------------------
    // A one-channel mask (a selection or the attached masks) says how much of each pixel is masked off:
    // after a write every pixel of the written box under the mask's data moves back towards what it held
    // before by m / 255 (every bit kept where m is 255), and with an outside value of 255 nothing beside the
    // data is written at all.
    struct SavedRegion {
        ilTile box{0, 0, 0, 0, 0, 1};
        int32_t channels = 0;
        std::vector<uint8_t> high, low;  // the target's and the low-byte plane's bytes before the write
    };

private:
    uint8_t maskOutsideValue();
    // Whether a write of the rectangle is skipped: it lies wholly outside a mask whose outside covers.
    bool skipWrite(int32_t x, int32_t y, int32_t w, int32_t h);
    void takeSnapshot(const ilTile& rect);
    void overlay(const ilTile& region, PaintOps& ops);
    void finishWrite();
    // The skip test, the snapshot, the write, then the mask over everything written since the snapshot.
    template <class Write>
    int32_t maskedWrite(int32_t x, int32_t y, int32_t w, int32_t h, Write write);
    bool oneChannelMask();
    template <class Write>
    int32_t coverageWrite(int32_t x, int32_t y, int32_t w, int32_t h, Write write);
    // The target box that the write of (x, y, w, h) can reach under the mask's data (empty when none).
    ilTile reachedUnderMask(int32_t x, int32_t y, int32_t w, int32_t h);
    bool saveRegion(const ilTile& box, SavedRegion& saved);
    void restoreByCoverage(const SavedRegion& saved);
};
