#pragma once
// PolygonShader: resamples one tiled image into another through a mesh of triangles. Every destination
// pixel whose centre lies inside a triangle receives the source's value at the linearly interpolated
// source position, as the installed resample filter computes it. Centres on a left edge or the top of a
// triangle's half are inside, on a right edge or the bottom outside, so triangles sharing an edge write
// each pixel once.
//
// The destination is written tile by tile (128 x 128); a four-byte triangle covering more than 5 tiles
// (2 with the Lanczos kind) is spread over worker threads, each rendering its own destination tiles: the
// workers lent to the image library (Image/Base/TaskRunner.h) when there are, else threads started and
// joined within the draw call. A shader is used by one thread at a time.

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Base/Linear/Vector2.h"
#include "Base/Resource.h"
#include "Image/Base/ImageTypes.h"
#include "Image/Resample/ResampleFilter.h"
#include "Image/Tiled/TileIterator.h"

class ilImage;
class ilOMTiledImage;
struct ShaderTileQueue;

// A triangle corner: destination position (pixel units, centres at +0.5), a weight the shader carries
// but does not use (callers set 1), and the source position (pixel units, or 0..1 across the source box
// with normalised coordinates).
struct ShaderVertex {
    double x = 0, y = 0, w = 1, u = 0, v = 0;
};

// One destination tile: the part of the destination box inside it, the pixels per row of its buffer and
// the destination position of the buffer's first pixel.
struct ShaderTile {
    int32_t x = 0, y = 0, z = 0, nx = 0, ny = 0, nz = 0;
    int32_t stride = 128;
    int32_t originX = 0, originY = 0;
};

// Source pixels by address for the filters: one reader per tile of the read box. Positions outside the
// image's tiles read as its default pixel. Any thread may read while nobody writes the source.
template <class T>
class TypedPixelReader final : public omTiledImage::PixelReader, public ResamplePixelReader {
public:
    TypedPixelReader(const omTiledImage::Image& image, const omTiledImage::Rect& box);
    const void* pixelAt(int32_t x, int32_t y) const override;
    const uint8_t* blockAt(int32_t x, int32_t y, int32_t w, int32_t h, int64_t& xStep, int64_t& yStep) const override;
    const ResampleTileGrid* grid() const override { return &grid_; }

private:
    // Per tile of the box: its first pixel and the mask of the in-tile position (127 for a buffer, 0 for
    // a tile whose pixels are all one value), so that a pixel costs no branch on the tile's kind.
    using TileAccess = ResampleTileGrid::Tile;
    std::vector<TileAccess> access_;
    ResampleTileGrid grid_;
};

class PolygonShader : public Resource {
public:
    explicit PolygonShader(bool debugDraw = false);
    ~PolygonShader() override;

    // Takes over the caller's reference to each image (the handles are cleared). True when both are
    // tiled images; otherwise the references are released all the same and the shader must not be
    // prepared.
    bool setImages(ilImage*& source, const ilTile& sourceBox, ilImage*& destination, const ilTile& destinationBox,
                   std::span<const omLinear::Point2f> clipPolygon = {});
    // Installs the filter (taking over the caller's reference; null keeps the current one), makes every
    // destination tile of the box private and Filled, and binds the filter to the source box. Offsets
    // move the destination frame: destination pixel p is drawn where a triangle puts p + offset.
    void prepare(int32_t offsetX, int32_t offsetY, bool normalisedUV, ResampleFilter* filter);

    void drawTriangles(std::span<const ShaderVertex> corners);
    void drawIndexedTriangles(std::span<const uint32_t> indexTriples, std::span<const ShaderVertex> corners);
    void drawTriangle(const ShaderVertex& a, const ShaderVertex& b, const ShaderVertex& c);
    // The one-byte and four-byte paths; a filter given here is used in place of the shader's own.
    void drawTriangle1(const ShaderVertex& a, const ShaderVertex& b, const ShaderVertex& c, ResampleFilter* filter);
    void drawTriangle4(const ShaderVertex& a, const ShaderVertex& b, const ShaderVertex& c, ResampleFilter* filter);

    void setThreaded(bool on) { threaded_ = on; }
    void setDebugDraw(bool on) { debugDraw_ = on; }
    ResampleFilter* filter() const { return filter_; }
    int32_t pixelSize() const { return pixelSize_; }
    const std::vector<ShaderTile>& tiles() const { return tiles_; }

    // Unbinds and releases the filter (the next prepare installs one), the reader, the tile writers and
    // records. Follows every prepare.
    void finish();

    // Draws a tile's destination buffer with the triangle (sorted corners, positions in pixel units);
    // the worker threads run it for their tiles.
    void renderTile(int32_t index, const ShaderVertex* sorted, ResampleFilter& filter);
    // Gives a tile that prepare left unfilled the pixel it held; the first of any threads drawing into
    // it does, the others wait for that.
    void fillTileOnce(int32_t index);

private:
    struct Setup;
    void releaseImages();
    void drawTriangles4(std::span<const ShaderVertex> corners);
    // Draws the queued tiles on the calling thread and on workers started for them.
    void runQueue(const std::shared_ptr<ShaderTileQueue>& queue, ResampleFilter* filter, bool cloneFilter,
                  bool lanczos);
    bool setUp(const ShaderVertex& a, const ShaderVertex& b, const ShaderVertex& c, Setup& setup) const;
    void drawLine(double x0, double y0, double x1, double y1, uint32_t colour);
    void drawTileOutline(const ShaderTile& tile, bool diagonals);
    void drawClipOutline();
    void debugPixel(int32_t x, int32_t y, uint32_t colour);

    ilOMTiledImage* tiledSource_ = nullptr;
    ilOMTiledImage* tiledDestination_ = nullptr;
    ilImage* otherSource_ = nullptr;  // held, not drawable, when setImages failed
    ilImage* otherDestination_ = nullptr;
    ilTile sourceBox_{0, 0, 0, 0, 0, 1};
    ilTile destinationBox_{0, 0, 0, 0, 0, 1};
    int32_t pixelSize_ = 0;
    bool tiled_ = false;
    std::vector<ShaderTile> tiles_;
    std::vector<omTiledImage::TileNodeWriter> writers_;
    // Per tile, for the one- and four-byte kinds: 1 while its new buffer still waits for the pixel it held
    // (the default pixel, or its solid value), 2 while a thread fills it, 0 once filled. The fills then
    // spread over the drawing threads; finish fills those no triangle reached.
    std::unique_ptr<std::atomic<uint8_t>[]> unfilled_;
    std::vector<uint32_t> unfilledPixel_;
    int32_t tileRows_ = 0, tileColumns_ = 0, firstTileRow_ = 0, firstTileColumn_ = 0;
    static constexpr int32_t tileSize_ = 128;
    omTiledImage::PixelReader* reader_ = nullptr;
    const ResamplePixelReader* samplerReader_ = nullptr;
    int32_t offsetX_ = 0, offsetY_ = 0;
    bool normalisedUV_ = false;
    ResampleFilter* filter_ = nullptr;
    bool threaded_ = true;
    bool debugDraw_ = false;
    bool prepared_ = false;
    uint32_t triangleColour_ = 0xffff0000u;
    uint32_t tileColour_ = 0xff0095ffu;
    uint32_t clipColour_ = 0xff0000ffu;
    std::vector<omLinear::Point2f> clipPolygon_;
};

extern template class TypedPixelReader<unsigned char>;
extern template class TypedPixelReader<unsigned int>;
