#include "Image/Tiled/TileIterator.h"

namespace omTiledImage {

namespace {

const TileContainer& containerOf(const Image& image) {
    return image.constTiles();
}

TileContainer& containerOf(Image& image) {
    return image.tiles();
}

// The first pixel of the first tile walked. For a rectangle inside the image's bounds this is the
// rectangle's first pixel rounded down to the tile grid; for one reaching beyond them the entries still
// start at the first tile that exists, so they never stand for the wrong tiles.
template <class Access>
Point walkOrigin(const TypedTileIteratorRect<Access>& it) {
    return {it.tileRect().x * kTileSize, it.tileRect().y * kTileSize};
}

}  // namespace

template <class Access>
TypedTileIteratorRect<Access>::TypedTileIteratorRect(ImageType& image, const Rect& pixels)
    : container_(&containerOf(image)), pixels_(pixels) {
    walk_ = tileCover(pixels).intersection(container_->tileBounds());
    x_ = walk_.x;
    y_ = walk_.y;
}

template <class Access>
void TypedTileIteratorRect<Access>::next() {
    if (x_ < walk_.x + walk_.width - 1) {
        ++x_;
        edge_ = x_ == walk_.x || y_ == walk_.y || x_ == walk_.x + walk_.width - 1 ||
                y_ == walk_.y + walk_.height - 1;
    } else {
        ++y_;
        x_ = walk_.x;
        edge_ = true;
    }
}

template <class Access>
void TypedTileIteratorRect<Access>::reset() {
    if (container_ == nullptr)
        return;
    x_ = walk_.x;
    y_ = walk_.y;
    edge_ = true;
}

template <class Access>
typename TypedTileIteratorRect<Access>::NodeType& TypedTileIteratorRect<Access>::node() const {
    const int32_t index = container_->indexOf(x_, y_);
    if constexpr (kReading)
        return container_->constNode(index);
    else
        return container_->node(index);
}

template <class Access>
Rect TypedTileIteratorRect<Access>::localRect() const {
    const Rect moved{pixels_.x - x_ * kTileSize, pixels_.y - y_ * kTileSize, pixels_.width, pixels_.height};
    return moved.intersection(kTileRect);
}

template <class Access>
Rect TypedTileIteratorRect<Access>::coveredRect() const {
    return tilePixels(x_, y_).intersection(pixels_);
}

template class TypedTileIteratorRect<ConstType>;
template class TypedTileIteratorRect<Type>;

PixelReader::PixelReader(const Image& image, const Rect& pixels)
    : image_(&image), rect_(pixels) {
    TypedTileIteratorRect<ConstType> it(image, pixels);
    origin_ = walkOrigin(it);
    readers_.reserve(size_t(it.tileRect().area()));
    for (; it.isValid(); it.next())
        readers_.emplace_back(it.node());
    tilesAcross_ = it.tilesAcross();
    tilesDown_ = it.tilesDown();
}

PixelWriter::PixelWriter(Image& image, const Rect& pixels)
    : image_(&image), rect_(pixels) {
    image.setBounds(pixels);
    TypedTileIteratorRect<Type> it(image, pixels);
    origin_ = walkOrigin(it);
    writers_.reserve(size_t(it.tileRect().area()));
    for (; it.isValid(); it.next())
        writers_.emplace_back(it.node());
    tilesAcross_ = it.tilesAcross();
    tilesDown_ = it.tilesDown();
}

}  // namespace omTiledImage
