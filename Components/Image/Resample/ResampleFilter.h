#pragma once
// Resample filters: the value of a source image at a continuous position (u, v), where pixel (i, j)
// covers [i, i + 1) x [j, j + 1) and has its centre at (i + 0.5, j + 0.5).
//
// Filters work on 8-bit channels: one-byte pixels (masks) or four-byte pixels, whose bytes are filtered
// independently. They read the source through a pixel reader and decide by the edge mode what lies
// beyond the source rectangle. A tap that the edge rule rejects is not read and counts as 0 in every
// channel.
//
// Nearest, bilinear, bicubic, solid and the one-byte Lanczos path write no filter state while sampling,
// so threads may share them; the four-byte Lanczos path keeps caches, so every thread samples with its
// own clone.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/Resource.h"

// A reader's pixels as a grid of square tiles of 2^shift pixels, for samplers that walk many positions
// without a call per tap. Tile (i, j) of the grid covers the pixels from (originX + i 2^shift, originY +
// j 2^shift); pixel (x, y) of a tile lies at data + (((y & mask) << shift) + (x & mask)) x bytes, where
// mask is 2^shift - 1 for a buffer and 0 for a tile of one value. Positions off the grid read `outside`.
struct ResampleTileGrid {
    struct Tile {
        const uint8_t* data;
        int32_t mask;
    };
    const Tile* tiles = nullptr;
    int32_t originX = 0, originY = 0, across = 0, down = 0, shift = 7, bytes = 4;
    const uint8_t* outside = nullptr;

    // The tile holding (x, y), or null off the grid.
    const Tile* tileOf(int32_t x, int32_t y) const {
        const uint32_t column = uint32_t(x - originX) >> shift, row = uint32_t(y - originY) >> shift;
        if (column >= uint32_t(across) || row >= uint32_t(down))
            return nullptr;
        return &tiles[size_t(row) * size_t(across) + column];
    }
    const uint8_t* in(const Tile& tile, int32_t x, int32_t y) const {
        return tile.data + int64_t(((y & tile.mask) << shift) + (x & tile.mask)) * bytes;
    }
    const uint8_t* at(int32_t x, int32_t y) const {
        const Tile* tile = tileOf(x, y);
        return tile != nullptr ? in(*tile, x, y) : outside;
    }
};

// What a filter samples: the address of the source pixel at (x, y), one or four bytes. The filter asks
// only for positions its edge rule accepted.
class ResamplePixelReader {
public:
    // The reader's pixels as a tile grid, answering as pixelAt does; null when it has none.
    virtual const ResampleTileGrid* grid() const { return nullptr; }
    virtual const void* pixelAt(int32_t x, int32_t y) const = 0;
    // The address of (x, y) when the w x h block of taps from (x, y) lies in one block of memory, with
    // the byte steps to (x + 1, y) and to (x, y + 1); null when it does not (the filter then reads tap by
    // tap). Asked only for blocks inside the source rectangle.
    virtual const uint8_t* blockAt(int32_t x, int32_t y, int32_t w, int32_t h, int64_t& xStep, int64_t& yStep) const {
        (void)x, (void)y, (void)w, (void)h, (void)xStep, (void)yStep;
        return nullptr;
    }

protected:
    ~ResamplePixelReader() = default;
};

// The bilinear and bicubic spans' vector forms: the widest the processor has, or SSE2 when set (tests
// compare the two).
inline bool resampleSse2Only = false;

class ResampleFilter : public Resource {
public:
    // Filter kinds.
    static constexpr int32_t kNearest = 0;
    static constexpr int32_t kBilinear = 1;
    static constexpr int32_t kBicubic = 2;
    static constexpr int32_t kLanczos = 3;
    static constexpr int32_t kSolid = 4;
    // Edge modes: taps outside read 0, repeat the border pixel, or continue from the opposite side.
    static constexpr int32_t kEdgeZero = 0;
    static constexpr int32_t kEdgeClamp = 1;
    static constexpr int32_t kEdgeWrap = 2;

    // A source rectangle x0 <= x < x1, y0 <= y < y1.
    struct Bounds {
        int32_t x0, y0, x1, y1;
        bool inside(int32_t x, int32_t y, int32_t w, int32_t h) const {
            return x >= x0 && y >= y0 && int64_t(x) + w <= x1 && int64_t(y) + h <= y1;
        }
    };

    int32_t kind() const { return kind_; }
    int32_t edgeMode() const { return edgeMode_; }
    int32_t windowX() const { return windowX_; }
    int32_t windowY() const { return windowY_; }
    bool isBound() const { return bound_; }
    const ResamplePixelReader* reader() const { return reader_; }

    // Modes 0 to 2 also select the edge rule; another value is stored and leaves the previous rule.
    void setEdgeMode(int32_t mode);

    // A new filter of the same kind with one reference taken for the caller, or null when the filter
    // can be shared instead (the base).
    virtual ResampleFilter* clone() const;
    // The taps per axis. The base stores them and answers true; fixed-window kinds answer false.
    virtual bool setWindow(int32_t wx, int32_t wy);

    // Binds the reader (not owned) and the half-open source rectangle x0 <= x < x1, y0 <= y < y1. False,
    // with nothing changed, when already bound or without a reader. An empty rectangle reads as 0.
    bool begin(const ResamplePixelReader* reader, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // False when not bound.
    bool end();

    // One byte and one four-byte pixel (bytes in memory order) at (u, v); only between begin and end.
    virtual void sample1(uint8_t& out, double u, double v) = 0;
    virtual void sample4(uint32_t& out, double u, double v) = 0;
    // `count` pixels of one or four bytes into `out`: pixel i at (u_i, v_i) with u_0 = u, u_{i+1} = u_i + du
    // and likewise v, the values one sample call per position gives. The base calls sample1 or sample4 for
    // each; the bilinear and bicubic kinds loop without a call per pixel.
    virtual void sampleSpan1(uint8_t* out, int32_t count, double u, double v, double du, double dv);
    virtual void sampleSpan4(uint8_t* out, int32_t count, double u, double v, double du, double dv);

protected:
    ResampleFilter(int32_t kind, int32_t edgeMode, int32_t windowX, int32_t windowY);
    // Takes over another filter's edge mode, window, reader, rectangle and binding (for clones).
    void copyStateFrom(const ResampleFilter& other);

    // Whether the w x h block of taps at (x, y) lies inside the source rectangle, where every edge rule
    // accepts its taps unchanged.
    bool inside(int32_t x, int32_t y, int32_t w, int32_t h) const {
        return x >= x0_ && y >= y0_ && int64_t(x) + w <= x1_ && int64_t(y) + h <= y1_;
    }

    // The bound source rectangle, for loops that keep it in registers.
    Bounds bounds() const { return {x0_, y0_, x1_, y1_}; }

    // The address of tap (x, y) after the edge rule, or null when the rule rejects it.
    const uint8_t* tap(int32_t x, int32_t y) const {
        if (!edgeRule_(*this, x, y))
            return nullptr;
        return static_cast<const uint8_t*>(reader_->pixelAt(x, y));
    }

    // The w x h block of taps at (x, y) in one request when it lies inside the source rectangle, where
    // every edge rule accepts its taps unchanged; null otherwise.
    const uint8_t* block(int32_t x, int32_t y, int32_t w, int32_t h, int64_t& xStep, int64_t& yStep) const {
        if (x < x0_ || y < y0_ || int64_t(x) + w > x1_ || int64_t(y) + h > y1_)
            return nullptr;
        return reader_->blockAt(x, y, w, h, xStep, yStep);
    }

    int32_t windowX_, windowY_;

private:
    using EdgeRule = bool (*)(const ResampleFilter& filter, int32_t& x, int32_t& y);
    static bool edgeZero(const ResampleFilter& filter, int32_t& x, int32_t& y);
    static bool edgeClamp(const ResampleFilter& filter, int32_t& x, int32_t& y);
    static bool edgeWrap(const ResampleFilter& filter, int32_t& x, int32_t& y);

    int32_t kind_;
    const ResamplePixelReader* reader_ = nullptr;
    int32_t x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
    int64_t width_ = 0, height_ = 0;
    int32_t edgeMode_ = 0;
    EdgeRule edgeRule_ = &edgeZero;
    bool bound_ = false;
};

class NearestFilter final : public ResampleFilter {
public:
    explicit NearestFilter(int32_t edgeMode = kEdgeZero) : ResampleFilter(kNearest, edgeMode, 1, 1) {}
    bool setWindow(int32_t, int32_t) override { return false; }
    void sample1(uint8_t& out, double u, double v) override;
    void sample4(uint32_t& out, double u, double v) override;
};

class BilinearFilter final : public ResampleFilter {
public:
    explicit BilinearFilter(int32_t edgeMode = kEdgeZero) : ResampleFilter(kBilinear, edgeMode, 2, 2) {}
    bool setWindow(int32_t, int32_t) override { return false; }
    void sample1(uint8_t& out, double u, double v) override;
    void sample4(uint32_t& out, double u, double v) override;
    void sampleSpan1(uint8_t* out, int32_t count, double u, double v, double du, double dv) override;
    void sampleSpan4(uint8_t* out, int32_t count, double u, double v, double du, double dv) override;
};

class BicubicFilter final : public ResampleFilter {
public:
    explicit BicubicFilter(int32_t edgeMode = kEdgeZero) : ResampleFilter(kBicubic, edgeMode, 4, 4) {}
    bool setWindow(int32_t, int32_t) override { return false; }
    void sample1(uint8_t& out, double u, double v) override;
    void sample4(uint32_t& out, double u, double v) override;
    void sampleSpan1(uint8_t* out, int32_t count, double u, double v, double du, double dv) override;
    void sampleSpan4(uint8_t* out, int32_t count, double u, double v, double du, double dv) override;

private:
    template <int N>
    void sum(double* sums, double u, double v) const;
};

// The cubic kernel stretched over a wider window, for reductions. A 4 x 4 window is the bicubic filter.
class LanczosFilter final : public ResampleFilter {
public:
    explicit LanczosFilter(int32_t edgeMode = kEdgeZero);
    ResampleFilter* clone() const override;
    // Each axis at least 4 taps; false (window kept) above kMaxWindow.
    bool setWindow(int32_t wx, int32_t wy) override;
    static constexpr int32_t kMaxWindow = 1 << 16;
    void sample1(uint8_t& out, double u, double v) override;
    void sample4(uint32_t& out, double u, double v) override;

    int32_t startX() const { return startX_; }
    int32_t startY() const { return startY_; }
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }

private:
    template <int Channels>
    void sampleWindow(double* sums, double u, double v, std::vector<double>& wx, std::vector<double>& wy) const;

    int32_t startX_ = -1, startY_ = -1;
    double scaleX_ = 1.0, scaleY_ = 1.0;
    // The four-byte path's weight arrays, made on first use.
    std::vector<double> cacheX_, cacheY_;
};

// One colour whatever the position: green with full alpha (bytes 00 ff 00 ff in memory order).
class SolidFilter final : public ResampleFilter {
public:
    explicit SolidFilter(int32_t edgeMode = kEdgeZero) : ResampleFilter(kSolid, edgeMode, 1, 1) {}
    void sample1(uint8_t& out, double u, double v) override;
    void sample4(uint32_t& out, double u, double v) override;

private:
    uint32_t color_ = 0xff00ff00u;
};

// A new filter of kind 0 to 4 with the edge mode and one reference taken for the caller; null for any
// other kind.
ResampleFilter* createResampleFilter(int32_t kind, int32_t edgeMode);
