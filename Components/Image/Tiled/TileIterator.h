#pragma once
// Access to the pixels of a tiled image, tile by tile over a pixel rectangle: the iterator over tile
// positions, the node readers and writers that bracket every access (a writer makes its node's tile
// private first), and the pixel reader and writer that keep one of them for every tile of a rectangle.
//
// These are short-lived objects holding plain pointers into the image's container: the image must
// outlive them, and its bounds must not change while they exist.

#include <cstdint>
#include <type_traits>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Image/Tiled/TiledImage.h"

namespace omTiledImage {

// Access kinds of the iterator: reading (constTiles, constNode) and writing (tiles, node).
struct ConstType {};
struct Type {};

// Walks the tile positions of a pixel rectangle in row order, within the container's tile bounds.
template <class Access>
class TypedTileIteratorRect : public om::ReferenceCount {
public:
    static constexpr bool kReading = std::is_same_v<Access, ConstType>;
    using ImageType = std::conditional_t<kReading, const Image, Image>;
    using ContainerType = std::conditional_t<kReading, const TileContainer, TileContainer>;
    using NodeType = std::conditional_t<kReading, const TileNode, TileNode>;

    TypedTileIteratorRect(ImageType& image, const Rect& pixels);

    bool isValid() const {
        return container_ != nullptr && walk_.width != 0 && walk_.height != 0 && x_ >= walk_.x &&
               x_ < walk_.x + walk_.width && y_ >= walk_.y && y_ < walk_.y + walk_.height;
    }
    void next();
    void reset();

    NodeType& node() const;
    int32_t x() const { return x_; }
    int32_t y() const { return y_; }
    // Set on the first or last column or row of the walked tiles: only those can be partly covered.
    bool isEdge() const { return edge_; }
    int32_t tilesAcross() const { return walk_.width; }
    int32_t tilesDown() const { return walk_.height; }
    // The tile positions walked: the tile cover of the rectangle within the container's tile bounds.
    const Rect& tileRect() const { return walk_; }
    // The part of the pixel rectangle inside the current tile, in tile-local pixels and in image pixels.
    Rect localRect() const;
    Rect coveredRect() const;

private:
    ContainerType* container_;
    Rect walk_;
    Rect pixels_;
    int32_t x_ = 0, y_ = 0;
    bool edge_ = true;
};

// Brackets a read of one node. Reading never copies a tile.
class TileNodeReader : public om::ReferenceCount {
public:
    explicit TileNodeReader(const TileNode& node) : node_(&node) {}
    TileNodeReader(TileNodeReader&& other) noexcept : node_(other.node_) {}
    TileNodeReader& operator=(TileNodeReader&& other) noexcept {
        node_ = other.node_;
        return *this;
    }
    const TileNode& node() const { return *node_; }

private:
    const TileNode* node_;
};

// Brackets a write of one node: a tile shared with another holder is first replaced by a private copy
// (copy-on-write), so the write never reaches the other holders.
class TileNodeWriter : public om::ReferenceCount {
public:
    explicit TileNodeWriter(TileNode& node) : node_(&node) { node.beginWrite(); }
    TileNodeWriter(TileNodeWriter&& other) noexcept : node_(other.node_) {}
    TileNodeWriter& operator=(TileNodeWriter&& other) noexcept {
        node_ = other.node_;
        return *this;
    }
    TileNode& node() const { return *node_; }

private:
    TileNode* node_;
};

// A reader for every tile of a rectangle (within the image's tile bounds), in row order, so that single
// pixels can be fetched with one division by 128 per axis. The origin is the first tile's first pixel;
// entry (row x tilesAcross + column) is the tile that many tiles across and down from it.
class PixelReader : public om::ReferenceCount {
public:
    PixelReader(const Image& image, const Rect& pixels);

    const Image& image() const { return *image_; }
    const Rect& rect() const { return rect_; }
    Point origin() const { return origin_; }
    int32_t tilesAcross() const { return tilesAcross_; }
    int32_t tilesDown() const { return tilesDown_; }
    // The node of entry (row x tilesAcross + column), not range-checked.
    const TileNode& node(int32_t index) const { return readers_[size_t(index)].node(); }

private:
    const Image* image_;
    std::vector<TileNodeReader> readers_;
    Rect rect_;
    Point origin_;
    int32_t tilesAcross_ = 0, tilesDown_ = 0;
};

// The same with writers, after setting the image's bounds to the rectangle.
class PixelWriter : public om::ReferenceCount {
public:
    PixelWriter(Image& image, const Rect& pixels);

    Image& image() const { return *image_; }
    const Rect& rect() const { return rect_; }
    Point origin() const { return origin_; }
    int32_t tilesAcross() const { return tilesAcross_; }
    int32_t tilesDown() const { return tilesDown_; }
    TileNode& node(int32_t index) const { return writers_[size_t(index)].node(); }

private:
    Image* image_;
    std::vector<TileNodeWriter> writers_;
    Rect rect_;
    Point origin_;
    int32_t tilesAcross_ = 0, tilesDown_ = 0;
};

extern template class TypedTileIteratorRect<ConstType>;
extern template class TypedTileIteratorRect<Type>;

}  // namespace omTiledImage
