#include "Image/Tiled/TiledImage.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <new>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "Base/MemoryManager.h"
#include "Image/Base/ImageTypes.h"
#include "Image/Tiled/TiledImagePixels.h"

namespace omTiledImage {

// ---- Rectangles

Rect::Rect(const ilTile& box) : x(box.x), y(box.y), width(box.nx), height(box.ny) {}

Rect Rect::fromCorners(Point p, Point q) {
    return {p.x, p.y, int32_t(int64_t(q.x) - p.x + 1), int32_t(int64_t(q.y) - p.y + 1)};
}

bool Rect::contains(Point p) const {
    return !isEmpty() && p.x >= x && int64_t(p.x) < int64_t(x) + width && p.y >= y &&
           int64_t(p.y) < int64_t(y) + height;
}

Rect Rect::intersection(const Rect& other) const {
    if (isEmpty() || other.isEmpty())
        return kEmptyRect;
    const int64_t x0 = std::max(x, other.x), y0 = std::max(y, other.y);
    const int64_t x1 = std::min(int64_t(x) + width, int64_t(other.x) + other.width);
    const int64_t y1 = std::min(int64_t(y) + height, int64_t(other.y) + other.height);
    if (x0 < x1 && y0 < y1)
        return {int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)};
    return kEmptyRect;
}

Rect Rect::unionWith(const Rect& other) const {
    if (isEmpty())
        return other;
    if (other.isEmpty())
        return *this;
    const int64_t x0 = std::min(x, other.x), y0 = std::min(y, other.y);
    const int64_t x1 = std::max(int64_t(x) + width, int64_t(other.x) + other.width);
    const int64_t y1 = std::max(int64_t(y) + height, int64_t(other.y) + other.height);
    return {int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)};
}

std::ostream& operator<<(std::ostream& out, const Point& p) {
    return out << '(' << p.x << ' ' << p.y << ')';
}

std::istream& operator>>(std::istream& in, Point& p) {
    return in >> p.x >> p.y;
}

std::istream& operator>>(std::istream& in, Rect& r) {
    return in >> r.x >> r.y >> r.width >> r.height;
}

Rect tileCover(const Rect& pixels) {
    if (pixels.isEmpty())
        return kEmptyRect;
    const int32_t tx0 = tileCoordinate(pixels.x), ty0 = tileCoordinate(pixels.y);
    // The last corner in 64 bits: x + width - 1 may pass the 32-bit range for far-out rectangles.
    const int64_t tx1 = (int64_t(pixels.x) + pixels.width - 1) >> kTileShift;
    const int64_t ty1 = (int64_t(pixels.y) + pixels.height - 1) >> kTileShift;
    return {tx0, ty0, int32_t(tx1 - tx0 + 1), int32_t(ty1 - ty0 + 1)};
}

// ---- Tiles

void Tile::fill(const void* pixel) {
    if (kind_ == TileKind::Solid)
        std::memcpy(data_, pixel, size_t(bytesPerPixel_));
    else
        fill2D(data_, int64_t(kTileSize) * bytesPerPixel_, kTileSize, kTileSize, pixel, bytesPerPixel_);
}

void Tile::fillRect(const void* pixel, const Rect& local) {
    if (kind_ != TileKind::Filled)
        return;
    const int64_t stride = int64_t(kTileSize) * bytesPerPixel_;
    fill2D(data_ + local.y * stride + int64_t(local.x) * bytesPerPixel_, stride, local.width, local.height,
           pixel, bytesPerPixel_);
}

void Tile::writeRect(const void* source, int64_t sourceStride, const Rect& local) {
    if (kind_ != TileKind::Filled)
        return;
    const int64_t stride = int64_t(kTileSize) * bytesPerPixel_;
    if (local == kTileRect && sourceStride == stride) {
        std::memcpy(data_, source, size_t(dataSize_));
        return;
    }
    copy2D(data_ + local.y * stride + int64_t(local.x) * bytesPerPixel_, stride,
           static_cast<const uint8_t*>(source), sourceStride, int64_t(local.width) * bytesPerPixel_, local.height);
}

void Tile::readRect(void* destination, int64_t destinationStride, const Rect& local) const {
    auto* out = static_cast<uint8_t*>(destination);
    if (kind_ == TileKind::Solid) {
        fill2D(out, destinationStride, local.width, local.height, data_, bytesPerPixel_);
        return;
    }
    const int64_t stride = int64_t(kTileSize) * bytesPerPixel_;
    if (local == kTileRect && destinationStride == stride) {
        std::memcpy(out, data_, size_t(dataSize_));
        return;
    }
    copy2D(out, destinationStride, data_ + local.y * stride + int64_t(local.x) * bytesPerPixel_, stride,
           int64_t(local.width) * bytesPerPixel_, local.height);
}

template <class T>
TypedTileFilled<T>::TypedTileFilled()
    : Tile(TileKind::Filled, sizeof(T),
           static_cast<uint8_t*>(MemoryManager::instance().allocate(int64_t(sizeof(T)) * kTilePixels)),
           int64_t(sizeof(T)) * kTilePixels) {}

template <class T>
TypedTileFilled<T>::~TypedTileFilled() {
    MemoryManager::instance().free(data());
}

// ---- Nodes

TileNode::TileNode(const TileNode& other) : om::ReferenceCount(other), tile_(other.tile_) {
    if (tile_ != nullptr)
        tile_->retain();
}

TileNode::TileNode(TileNode&& other) noexcept : tile_(std::exchange(other.tile_, nullptr)) {}

TileNode& TileNode::operator=(const TileNode& other) {
    if (other.tile_ != nullptr)
        other.tile_->retain();
    replaceTile(other.tile_);
    return *this;
}

TileNode& TileNode::operator=(TileNode&& other) noexcept {
    if (this != &other)
        replaceTile(std::exchange(other.tile_, nullptr));
    return *this;
}

TileNode::~TileNode() {
    replaceTile(nullptr);
}

void TileNode::replaceTile(Tile* tile) {
    if (Tile* old = std::exchange(tile_, tile))
        old->release();
}

void TileNode::setKind(TileKind kind, const Image& image, bool preserve) {
    const TileKind current = this->kind();
    if (current == kind)
        return;
    if (!preserve || current == TileKind::Filled || kind == TileKind::None) {
        replaceTile(createTile(kind));
        return;
    }
    Tile* tile = createTile(kind);
    if (current == TileKind::None) {
        tile->fill(image.defaultPixel());
        replaceTile(tile);
        return;
    }
    // Solid to Filled: the buffer takes the solid value before the old tile goes.
    tile->fill(tile_->constData());
    replaceTile(tile);
}

const uint8_t* TileNode::uniformPixel(const Image& image) const {
    return kind() == TileKind::Solid ? tile_->constData() : image.defaultPixel();
}

void TileNode::fill(const void* pixel) {
    if (tile_ != nullptr)
        tile_->fill(pixel);
}

void TileNode::fillRect(const void* pixel, const Rect& local) {
    if (tile_ != nullptr)
        tile_->fillRect(pixel, local);
}

void TileNode::writeRect(const void* source, int64_t sourceStride, const Rect& local) {
    if (tile_ != nullptr)
        tile_->writeRect(source, sourceStride, local);
}

void TileNode::readRect(void* destination, int64_t destinationStride, const Rect& local,
                        const Image& image) const {
    if (tile_ != nullptr)
        tile_->readRect(destination, destinationStride, local);
    else
        fill2D(static_cast<uint8_t*>(destination), destinationStride, local.width, local.height,
               image.defaultPixel(), image.bytesPerPixel());
}

void TileNode::beginWrite() {
    if (tile_ == nullptr || (tile_->referenceCount() < 2 && !tile_->lent()))
        return;
    Tile* copy = createTile(tile_->kind());
    std::memcpy(copy->data(), tile_->constData(), size_t(tile_->dataSize()));
    replaceTile(copy);
}

template <class T>
Tile* TypedTileNode<T>::createTile(TileKind kind) const {
    Tile* tile = nullptr;
    if (kind == TileKind::Filled)
        tile = new TypedTileFilled<T>();
    else if (kind == TileKind::Solid)
        tile = new TypedTileSolid<T>();
    if (tile != nullptr)
        tile->retain();
    return tile;
}

// ---- Containers and images

template <class T>
void TypedTileContainer<T>::setBounds(const Rect& pixels) {
    const Rect cover = tileCover(pixels);
    const int64_t count = cover.area();
    // Node indices are 32-bit; a cover beyond that is refused before anything changes.
    if (count > INT32_MAX)
        throw std::length_error("tiled image bounds too large");
    tileBounds_ = cover;
    if (int64_t(nodes_.size()) != count)
        nodes_.resize(size_t(count));
}

template <class T>
void TypedTileContainer<T>::swap(TypedTileContainer& other) {
    std::swap(tileBounds_, other.tileBounds_);
    if (this != &other)
        nodes_.swap(other.nodes_);
}

void Image::setBounds(const Rect& r) {
    tiles().setBounds(r);
    bounds_ = r;
}

template <class T>
TypedImage<T>::TypedImage() : Image(sizeof(T) == 1 ? 0 : 1) {}

template <class T>
bool TypedImage<T>::swap(Image& other) {
    auto* typed = dynamic_cast<TypedImage*>(&other);
    if (typed == nullptr)
        return false;
    std::swap(bounds_, typed->bounds_);
    std::swap(defaultPixel_, typed->defaultPixel_);
    tiles_.swap(typed->tiles_);
    return true;
}

template <class T>
void TypedImage<T>::setDefaultPixel(const void* pixel) {
    std::memcpy(&defaultPixel_, pixel, sizeof(T));
}

// ---- Tile memory

MemoryManager& MemoryManager::instance() {
    static MemoryManager manager;
    return manager;
}

void* MemoryManager::allocate(int64_t /*size: every tile gets a whole block*/) {
    void* block = omMemoryAllocBigPage(true, true);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void MemoryManager::free(void* block) {
    omMemoryFreeBigPage(block, true);
}

template class TypedTileFilled<unsigned char>;
template class TypedTileFilled<omImage::Byte4>;
template class TypedTileNode<unsigned char>;
template class TypedTileNode<omImage::Byte4>;
template class TypedTileContainer<unsigned char>;
template class TypedTileContainer<omImage::Byte4>;
template class TypedImage<unsigned char>;
template class TypedImage<omImage::Byte4>;

}  // namespace omTiledImage
