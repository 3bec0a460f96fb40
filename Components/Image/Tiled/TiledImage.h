#pragma once
// The tiled-image library: a rectangle of pixels of one fixed type, cut into 128 x 128 tiles.
//
// Each tile position of an image holds a node; a node holds no tile (its pixels read as the image's
// default pixel), a solid tile (one value for all of its pixels) or a filled tile (a buffer of 128 x 128
// pixels in row order). Tiles are counted and may be shared by the nodes of several images; a node gets a
// private copy of a shared tile before anything writes into it (TileNode::beginWrite, which every
// TileNodeWriter runs), so sharing a node costs no pixels until the first write.
//
// Counts are plain integers: an image, its nodes and tiles are used by one thread at a time. Workers that
// write in parallel each own distinct tiles, reached through writers made before the work is handed out.
// Iteration, readers, writers and the region operations are in TileIterator.h.

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "Base/ReferenceCount.h"

struct ilTile;

namespace omImage {

// A pixel of four unsigned 8-bit channels in stored order.
struct Byte4 {
    uint8_t c[4] = {0, 0, 0, 0};
    friend bool operator==(const Byte4&, const Byte4&) = default;
};

}  // namespace omImage

namespace omTiledImage {

struct Point {
    int32_t x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A pixel rectangle; empty when its width or height is 0 or less. Ends are computed in 64 bits.
struct Rect {
    int32_t x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(int32_t x_, int32_t y_, int32_t width_, int32_t height_)
        : x(x_), y(y_), width(width_), height(height_) {}
    // (x, y, nx, ny) of a box; z and nz are dropped.
    explicit Rect(const ilTile& box);
    // The rectangle from corner p to corner q, both inclusive.
    static Rect fromCorners(Point p, Point q);

    constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
    bool contains(Point p) const;
    Point lastCorner() const { return {x + width - 1, y + height - 1}; }
    int64_t area() const { return isEmpty() ? 0 : int64_t(width) * height; }
    // Empty (0, 0, 0, 0) when either is empty or they do not overlap.
    Rect intersection(const Rect& other) const;
    // The smallest rectangle holding both; an empty rectangle contributes nothing.
    Rect unionWith(const Rect& other) const;

    friend bool operator==(const Rect&, const Rect&) = default;
};

// Text forms: a point is written "(x y)"; a point is read as two integers and a rectangle as four
// (x, y, width, height), separated by white space.
std::ostream& operator<<(std::ostream& out, const Point& p);
std::istream& operator>>(std::istream& in, Point& p);
std::istream& operator>>(std::istream& in, Rect& r);

constexpr int32_t kTileSize = 128;
constexpr int32_t kTileShift = 7;
constexpr int32_t kTilePixels = kTileSize * kTileSize;
// Tile-local clipping and the test whether a tile is wholly covered; the empty result.
constexpr Rect kTileRect{0, 0, kTileSize, kTileSize};
constexpr Rect kEmptyRect{};

// The tile column (or row) of a pixel column: floor(pixel / 128), also for negative pixels.
constexpr int32_t tileCoordinate(int32_t pixel) { return pixel >> kTileShift; }
// The tile positions from the tile of the first pixel to the tile of the last corner; empty for an
// empty rectangle.
Rect tileCover(const Rect& pixels);
// The pixels covered by tile position (tx, ty).
constexpr Rect tilePixels(int32_t tx, int32_t ty) { return {tx * kTileSize, ty * kTileSize, kTileSize, kTileSize}; }

enum class TileKind : int32_t { None = 0, Solid = 1, Filled = 2 };

class Image;

// One tile: a solid value or a full buffer. Local rectangles are tile pixels 0..127, not range-checked.
class Tile : public om::ReferenceCount {
public:
    TileKind kind() const { return kind_; }
    int32_t bytesPerPixel() const { return bytesPerPixel_; }
    uint8_t* data() { return data_; }
    const uint8_t* constData() const { return data_; }
    // 16,384 x bpp for a filled tile, bpp for a solid one.
    int64_t dataSize() const { return dataSize_; }
    // The buffer belongs to another holder that lends it for reading: writers take a private copy.
    bool lent() const { return lent_; }

    // Solid: the value becomes the pixel; filled: every pixel does.
    void fill(const void* pixel);
    // The rectangle ops write only into a filled tile's buffer.
    void fillRect(const void* pixel, const Rect& local);
    void writeRect(const void* source, int64_t sourceStride, const Rect& local);
    // Filled: the buffer's rectangle; solid: the rectangle filled with the value.
    void readRect(void* destination, int64_t destinationStride, const Rect& local) const;

protected:
    Tile(TileKind kind, int32_t bytesPerPixel, uint8_t* data, int64_t dataSize, bool lent = false)
        : kind_(kind), bytesPerPixel_(bytesPerPixel), data_(data), dataSize_(dataSize), lent_(lent) {}

private:
    TileKind kind_;
    int32_t bytesPerPixel_;
    uint8_t* data_;
    int64_t dataSize_;
    bool lent_;
};

// A buffer of 128 x 128 pixels from the tile memory manager; its content is undefined until written.
template <class T>
class TypedTileFilled final : public Tile {
public:
    TypedTileFilled();
    ~TypedTileFilled() override;
};

// One pixel value held in the object; undefined until written.
template <class T>
class TypedTileSolid final : public Tile {
public:
    TypedTileSolid() : Tile(TileKind::Solid, sizeof(T), reinterpret_cast<uint8_t*>(&value_), sizeof(T)) {}

private:
    T value_;
};

// One counted reference to a tile, or none. Copying a node shares its tile.
class TileNode : public om::ReferenceCount {
public:
    TileNode() = default;
    TileNode(const TileNode& other);
    TileNode(TileNode&& other) noexcept;
    TileNode& operator=(const TileNode& other);
    TileNode& operator=(TileNode&& other) noexcept;
    ~TileNode() override;

    // A new tile of the node's pixel type with one reference taken for the caller; no tile for None.
    virtual Tile* createTile(TileKind kind) const = 0;

    TileKind kind() const { return tile_ != nullptr ? tile_->kind() : TileKind::None; }
    Tile* tile() const { return tile_; }
    // Changes the tile kind. With preserve, None to Solid or Filled takes the image's default pixel and
    // Solid to Filled takes the solid value; every other change leaves the new pixels undefined (None
    // drops the tile).
    void setKind(TileKind kind, const Image& image, bool preserve);
    // What every pixel of a node that is not Filled shows: the solid value, else the default pixel.
    const uint8_t* uniformPixel(const Image& image) const;

    void fill(const void* pixel);
    void fillRect(const void* pixel, const Rect& local);
    void writeRect(const void* source, int64_t sourceStride, const Rect& local);
    // A node without a tile gives the image's default pixel.
    void readRect(void* destination, int64_t destinationStride, const Rect& local, const Image& image) const;

    // Copy-on-write: a tile that another holder shares, or whose buffer is lent, is replaced by a private
    // copy.
    void beginWrite();
    // The node holds tile instead (taking over the caller's reference).
    void adopt(Tile* tile) { replaceTile(tile); }

private:
    void replaceTile(Tile* tile);  // takes over the caller's reference

    Tile* tile_ = nullptr;
};

template <class T>
class TypedTileNode final : public TileNode {
public:
    Tile* createTile(TileKind kind) const override;
};

// The nodes of an image, one per tile position in row order.
class TileContainer : public om::ReferenceCount {
public:
    // In tile positions.
    const Rect& tileBounds() const { return tileBounds_; }
    virtual int32_t nodeCount() const = 0;
    // The node at an index, not range-checked.
    virtual TileNode& node(int32_t index) = 0;
    virtual const TileNode& constNode(int32_t index) const = 0;
    // Tile bounds = tile cover of the pixel rectangle. When the node count stays the same nothing else
    // changes (the nodes then stand for the new positions in row order); otherwise the array is resized,
    // existing nodes keeping their index and tile, added ones empty.
    virtual void setBounds(const Rect& pixels) = 0;

    // The index of the node of tile position (tx, ty), which lies inside the tile bounds.
    int32_t indexOf(int32_t tx, int32_t ty) const {
        return (ty - tileBounds_.y) * tileBounds_.width + (tx - tileBounds_.x);
    }

protected:
    Rect tileBounds_;
};

template <class T>
class TypedTileContainer final : public TileContainer {
public:
    int32_t nodeCount() const override { return int32_t(nodes_.size()); }
    TileNode& node(int32_t index) override { return nodes_[size_t(index)]; }
    const TileNode& constNode(int32_t index) const override { return nodes_[size_t(index)]; }
    void setBounds(const Rect& pixels) override;
    // Exchanges tile bounds and nodes.
    void swap(TypedTileContainer& other);

private:
    std::vector<TypedTileNode<T>> nodes_;
};

// A tiled image: bounds in pixels, a default pixel and the tile container.
class Image : public om::ReferenceCount {
public:
    // 0 for unsigned char, 1 for omImage::Byte4.
    int32_t pixelKind() const { return pixelKind_; }
    const Rect& bounds() const { return bounds_; }

    // Exchanges bounds, default pixel and tiles with an image of the same pixel type; false (nothing
    // changes) for another type.
    virtual bool swap(Image& other) = 0;
    virtual int32_t bytesPerPixel() const = 0;
    virtual const uint8_t* defaultPixel() const = 0;
    virtual uint8_t* mutableDefaultPixel() = 0;
    virtual void setDefaultPixel(const void* pixel) = 0;
    virtual TileContainer& tiles() = 0;
    virtual const TileContainer& constTiles() const = 0;

    // bounds = r, and the container's tile bounds follow.
    void setBounds(const Rect& r);
    void setSize(int32_t width, int32_t height) { setBounds({0, 0, width, height}); }

    int64_t byteSize() const { return int64_t(bytesPerPixel()) * bounds_.area(); }
    int64_t tileByteSize() const { return int64_t(bytesPerPixel()) * kTilePixels; }
    int64_t tileRowByteSize() const { return int64_t(bytesPerPixel()) * kTileSize; }
    static constexpr int32_t tileWidth() { return kTileSize; }
    static constexpr int32_t tileHeight() { return kTileSize; }

    // Region operations, tile by tile over a pixel rectangle; parts outside the tile bounds are not
    // visited. Buffers hold rect.width x rect.height packed pixels, rows rect.width x bpp bytes apart.
    //
    // Makes the tiles ready for a fill (kind Solid) or a write (kind Filled): a partly covered tile always
    // becomes Filled so that its pixels outside the rectangle survive (with preserve).
    void prepare(const Rect& rect, TileKind kind, bool preserve);
    // Every pixel of a rectangle prepared with Solid becomes the pixel.
    void fill(const void* pixel, const Rect& rect);
    void read(void* destination, const Rect& rect) const;
    // Into a rectangle prepared with Filled.
    void write(const void* source, const Rect& rect);
    // Filled tiles meeting the rectangle that hold only the pixel become None, those that hold one
    // other value Solid. The whole tile is tested.
    void compact(const Rect& rect, const void* pixel);
    // The nodes of a kind among the tiles meeting the rectangle.
    int32_t countTiles(const Rect& rect, TileKind kind) const;

protected:
    explicit Image(int32_t pixelKind) : pixelKind_(pixelKind) {}

    Rect bounds_;

private:
    int32_t pixelKind_;
};

template <class T>
class TypedImage final : public Image {
public:
    TypedImage();

    bool swap(Image& other) override;
    int32_t bytesPerPixel() const override { return int32_t(sizeof(T)); }
    const uint8_t* defaultPixel() const override { return reinterpret_cast<const uint8_t*>(&defaultPixel_); }
    uint8_t* mutableDefaultPixel() override { return reinterpret_cast<uint8_t*>(&defaultPixel_); }
    void setDefaultPixel(const void* pixel) override;
    TileContainer& tiles() override { return tiles_; }
    const TileContainer& constTiles() const override { return tiles_; }

private:
    TypedTileContainer<T> tiles_;
    T defaultPixel_{};
};

// The process-wide source of tile buffers: one 64 KiB block for every request, whatever size is asked,
// from the paint memory manager's fixed big pages (the system heap while it is off). A block that
// cannot be had throws std::bad_alloc, as the tile object's own allocation does. Any thread may call.
class MemoryManager {
public:
    static MemoryManager& instance();
    void* allocate(int64_t size);
    void free(void* block);
};

extern template class TypedTileFilled<unsigned char>;
extern template class TypedTileFilled<omImage::Byte4>;
extern template class TypedTileNode<unsigned char>;
extern template class TypedTileNode<omImage::Byte4>;
extern template class TypedTileContainer<unsigned char>;
extern template class TypedTileContainer<omImage::Byte4>;
extern template class TypedImage<unsigned char>;
extern template class TypedImage<omImage::Byte4>;

}  // namespace omTiledImage
