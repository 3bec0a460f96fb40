#pragma once
// ilOMTiledImage: a tiled image (Image/TiledImage.h) of one or four unsigned 8-bit channels presented as
// an il image, so that the il family copies into and out of it and pages through it. Copies with smart
// images go page by tile: whole pages become whole tiles (absent and solid pages None and Solid tiles)
// without scratch buffers; a whole in-memory page's buffer is lent to its tile rather than copied.
// Pixels come and go in the tiled layout (unsigned 8-bit, interleaved, the image's channel count, rows
// upward like the pages of a smart image).
//
// An adapter is used by one thread at a time. Its copies capture the pixels of the moment: later changes
// of the source do not reach the copy, so a finished copy may be handed to another thread to read.

#include "Image/Base/KVDImage.h"
#include "Image/Tiled/TiledImage.h"

class ilSmartImage;

class ilOMTiledImage : public ilKVDImage {
public:
    // Bounds (x, y, nx, ny) of the box; every pixel the fill value, whose channel count (1 or 4) picks
    // the pixel type.
    ilOMTiledImage(const ilTile& box, const ilPixel& fill);
    // A copy of image over box, at the same position: its fill value, size and channel count (one
    // channel stays one, any other count becomes four).
    ilOMTiledImage(ilImage* image, const ilTile& box);
    // Bounds (0, 0, w, h) of the size record (w, h, z, c).
    ilOMTiledImage(const ilXYZCstruct<int32_t>& size, const ilPixel& fill);
    // The same holding w x h packed pixels of c bytes from data; fill zero.
    ilOMTiledImage(const ilXYZCstruct<int32_t>& size, const void* data);
    // Four channels, 0 x 0, fill zero.
    ilOMTiledImage();
    ~ilOMTiledImage() override;

    const ilTypeRecord* typeRecord() const override;
    static const ilTypeRecord tiledRecord;
    const char* className() const override { return "ilOMTiledImage"; }
    // The image when it is a tiled adapter, else null.
    static ilOMTiledImage* isTiledImage(ilImage* image);

    // The tiled image (the adapter keeps its own reference).
    omTiledImage::Image& tiledImage() const { return *tiled_; }
    // A counted reference for holders that outlive the adapter.
    om::RefPtr<omTiledImage::Image> tiledImageRef() const { return om::RefPtr<omTiledImage::Image>(tiled_); }

    // Page-by-tile copies under the smart-image lock. To: the smart image's bounds grow to the box, the
    // box's pixels are written. From: this image's bounds become the box and the part of it inside the
    // smart image's data bounds is read; the rest stays the fill value.
    void copyToSmartImage(ilSmartImage* smart, const ilTile& box);
    void copyFromSmartImage(ilSmartImage* smart, const ilTile& box);

    int32_t commitToSource() override { return 0; }
    int32_t setFill(const ilPixel& pixel) override;
    // Reads in the tiled layout (the layout is not used) into the region's place in the buffer box; the
    // part of the region outside the buffer is not written.
    int32_t getTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, void* buffer,
                    int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                    const ilPixelLayout* layout) override;
    // Writes from the region's place in the buffer box, tiled layout.
    int32_t setTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, const void* buffer,
                    int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                    const ilPixelLayout* layout) override;
    int32_t copyTileCfg(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, ilImage* other,
                        int32_t ox, int32_t oy, int32_t oz, const ilPixelLayout* layout,
                        int32_t direction) override;
    // The value's first 1 or 4 bytes as they are; whole tiles become Solid. The hole is not supported.
    int32_t fillTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, const void* pixel,
                     const ilPixelLayout* layout, const ilTile* hole) override;
    // Each page points into the tile holding the request's position, made private and Filled: writing
    // through it writes the tiled image. A position outside the tile bounds gets no page.
    int32_t getPages(ilPageRequest* requests, int32_t flags, int32_t count) override;
    void freePages(ilPageRequest* requests, int32_t count) override;

protected:
    void reset() override;

private:
    void createTiled(int32_t channels);
    void initAttributes(const ilPixel& fillValue, int32_t sx, int32_t sy, int32_t sz, int32_t channels);
    int32_t bytesPerPixel() const { return tiled_->bytesPerPixel(); }

    omTiledImage::Image* tiled_ = nullptr;
};
