#pragma once
// The image operator that applies a colour adjustment to its pixels in place (unsigned 8-bit, four
// premultiplied channels, red in the low byte), and the per-pixel HSV analysis that repeated previews of the
// same source share.

#include <cstdint>

#include "Base/ReferenceCount.h"
#include "Image/Memory/KVMemoryImg.h"

class ColorAdjustParm;
class ilSmartImage;

// Hue, saturation, value and alpha of every source pixel as 32-bit floats, kept in a smart image of four
// 8-bit channels four times as wide as the source (pixel (x, y) at (4x .. 4x + 3, y)). Reference-counted;
// the count starts at 0 and the release that brings it back to 0 deletes the record.
class ColorAdjustAnalysis {
public:
    // Analyses width × height premultiplied 32-bit pixels, in blocks of 32 × 32: grey pixels repeat the
    // previous hue, so the visiting order decides their stored hue.
    ColorAdjustAnalysis(const uint32_t* pixels, int32_t width, int32_t height);
    ColorAdjustAnalysis(const ColorAdjustAnalysis&) = delete;
    ColorAdjustAnalysis& operator=(const ColorAdjustAnalysis&) = delete;

    // h, s, v, a of the pixel at index (row index / width, column index mod width).
    void hsvAt(int64_t index, float out[4]);
    // The four floats of every pixel of row y (4 × width floats); false when the store cannot be read.
    bool readRow(int32_t y, float* out);

    void retain() { ++refCount; }
    void release();

    int32_t pixelCount = 0;  // the only key by which a cached record is reused
    om::RefPtr<ilSmartImage> store;
    int32_t width = 0;
    int32_t height = 0;
    int32_t refCount = 0;

private:
    ~ColorAdjustAnalysis();
};

class ilColorAdjustImg : public ilKVMemoryImg {
public:
    ilColorAdjustImg(int32_t x, int32_t y, int32_t z, int32_t c, int32_t dataType, int32_t order);

    const ilTypeRecord* typeRecord() const override;
    static const ilTypeRecord colorAdjustRecord;
    const char* className() const override { return "Color Adjust Image"; }

    // Applies the parameters to the pixels. Kinds 0 to 4 take the analysis from the slot: an empty slot or
    // a record of another pixel count is replaced by a new analysis of these pixels (the key is only the
    // pixel count, so a holder releases its record when the pixels it describes change). A null slot
    // analyses for this call only. Nothing happens without parameters or for an image that is not four
    // 8-bit channels.
    void adjust(const ColorAdjustParm* parm, ColorAdjustAnalysis** cache);
};
