#pragma once
// The program's main in-memory image: one contiguous block of pixels (zeroed when the image allocates it),
// rows following each other without gaps, the first row in memory being the bottom row of the picture
// (orientation lower-left). The program's images are unsigned 8-bit and interleaved, with four channels
// R, G, B, A (premultiplied, R in the low byte of a 32-bit pixel) or one channel.
//
// Over ilMemoryImg it adds a zero fill value, a count of live instances, fast paths for same-layout reads,
// copies and fills, the read-transform settings that the resampled reads use, and in-place geometric
// helpers (channel swaps, flips, quarter turns) with createCopy.

#include "Base/ReferenceCount.h"
#include "Image/Memory/MemoryImg.h"
#include "Image/Resample/ReadTransform.h"

class ilKVMemoryImg : public ilMemoryImg {
public:
    // An image of (x, y, z, c) of the data type and order, in the default colour model for c, fill value
    // zero. The pixel block is allocated (zeroed) by the first validation.
    ilKVMemoryImg(int32_t x, int32_t y, int32_t z, int32_t c, int32_t dataType, int32_t order);
    // A copy of source: its size, channel count, data type and order, with source as input and source
    // image; the pixels are copied at once. A null or failing source gives an image with status 18.
    explicit ilKVMemoryImg(ilImage* source);
    // Wraps caller-owned memory as the pixel block; the caller keeps it alive for the image's lifetime.
    ilKVMemoryImg(void* memory, int32_t x, int32_t y, int32_t z, int32_t c, int32_t dataType, int32_t order);
    // An empty image (no sizes, no data type), order interleaved.
    ilKVMemoryImg();
    ~ilKVMemoryImg() override;

    const ilTypeRecord* typeRecord() const override;
    static const ilTypeRecord kvMemoryRecord;
    const char* className() const override { return "KV Memory"; }

    int32_t getTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, void* buffer,
                    int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                    const ilPixelLayout* layout) override;
    int32_t copyTileCfg(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, ilImage* other,
                        int32_t ox, int32_t oy, int32_t oz, const ilPixelLayout* layout,
                        int32_t direction) override;
    // A null pixel stands for the image's fill value.
    int32_t fillTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, const void* pixel,
                     const ilPixelLayout* layout, const ilTile* hole) override;
    // As ilMemoryImg, with every page handed out at origin (0, 0, 0, 0).
    int32_t getPages(ilPageRequest* requests, int32_t flags, int32_t count) override;

    // Images of this class (and derived ones) constructed and not yet destroyed.
    static int32_t instanceCount();

    // A new image of source's sizes and fill value holding source's data bounds at its origin; the rest
    // holds the fill value.
    static om::RefPtr<ilKVMemoryImg> createCopy(ilImage* source);
    // In-place helpers; they do nothing for an image without pixels or with an unsupported channel count.
    // Byte exchanges within every 8-bit four-channel pixel: 0 and 2, 1 and 3, all four reversed.
    static void swapRedBlue(ilKVMemoryImg* image);
    static void swapGreenAlpha(ilKVMemoryImg* image);
    static void reverseChannelOrder(ilKVMemoryImg* image);
    // Row order reversed (vertical flip), pixels within rows reversed (horizontal mirror); 1 or 4 channels.
    static void flipRows(ilKVMemoryImg* image);
    static void mirrorRows(ilKVMemoryImg* image);
    // Quarter turns; the x and y sizes are exchanged (only the sizes for channel counts other than 1 and 4).
    static void rotate90CCW(ilKVMemoryImg* image);
    static void rotate90CW(ilKVMemoryImg* image);
    static void swapSizes(ilKVMemoryImg* image);

    // ---- resampled reads (Image/ReadTransform.cpp, the warp in Image/QuadWarp.cpp) ------------------------
    // Only unsigned 8-bit images of one or four interleaved channels are sampled; others write nothing.
    // Reads answer 0, or 18 without a buffer; the status is not kept by the image.
    //
    // The source rectangle (x, y, width, height) read through the read transform into the buffer of
    // bufferWidth × bufferHeight pixels, the transformed rectangle's first pixel at (destX, destY).
    virtual int32_t readResampled(float x, float y, float width, float height, void* buffer, int32_t destX,
                                  int32_t destY, int32_t bufferWidth, int32_t bufferHeight);
    // The same after clipping the rectangle to the image and then to destOrigin, which gives the position.
    virtual int32_t readResampledToOrigin(float x, float y, float width, float height, void* buffer,
                                          int32_t bufferWidth, int32_t bufferHeight);
    // The whole image drawn into the buffer (width × height pixels) so that its corners (0, 0), (0, H),
    // (W, H), (W, 0) land on the quad's p0..p3; pixels without a source position keep their value. The
    // sampler is minifyFilter's (0 nearest, 1 bilinear, 2 bicubic; others draw nothing).
    virtual int32_t warpQuad(const float quad[8], void* buffer, int32_t width, int32_t height,
                             bool forcePerspective, double exponentU, double exponentV);
    // Rotated bilinear read of a four-channel image; pixels without a source take the current document's
    // background colour (with extendEdges, edge pixels are copied instead).
    virtual int32_t readRotatedOverBackground(float x, float y, float width, float height, void* buffer,
                                              int32_t destX, int32_t destY, int32_t bufferWidth,
                                              int32_t bufferHeight, bool extendEdges);
    // One-channel bilinear read of the image as a tile repeating in both directions, placed as
    // readResampledToOrigin places its reads.
    int32_t readWrapped(float x, float y, float width, float height, void* buffer, int32_t bufferWidth,
                        int32_t bufferHeight);
    // The whole-pixel box containing the transformed rectangle.
    void transformedBounds(float x, float y, float width, float height, int32_t& boxWidth, int32_t& boxHeight,
                           int32_t& boxX, int32_t& boxY) const;
    // remapHigh and remapLow from two colours (channels clamped to 0..1, × 255 truncated).
    static void setRemapColors(ilKVMemoryImg* image, float r1, float g1, float b1, float a1, float r2, float g2,
                               float b2, float a2);
    // Drops both tables when the filters differ from those they were built with.
    void setFilters(int32_t minify, int32_t magnify);

    // The read transform of the resampled reads; the tables' scale factors are the read scale.
    ilResampleTable xTable, yTable;
    float destOrigin[2] = {0.0f, 0.0f};
    float readOffset[2] = {0.0f, 0.0f};
    float readAngle = 0.0f;
    int32_t minifyFilter = 1;  // 0 nearest, 1 bilinear, 2 bicubic
    int32_t magnifyFilter = 1;
    uint32_t remapHigh = 0xFFFFFFFFu;
    uint32_t remapLow = 0;

private:
    void constructed(bool trace);
    bool isOwnLayout(const ilPixelLayout* layout) const;
    bool fastPixelSize(int64_t& bytes) const;
};
