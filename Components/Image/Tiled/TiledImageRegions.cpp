// The region operations of omTiledImage::Image, tile by tile through the iterators.

#include <cstring>

#include "Image/Tiled/TileIterator.h"
#include "Image/Tiled/TiledImage.h"
#include "Image/Tiled/TiledImagePixels.h"

namespace omTiledImage {

namespace {

// The offset of the covered part of a tile inside a buffer laid out like the rectangle.
int64_t bufferOffset(const Rect& covered, const Rect& rect, int32_t bpp) {
    // The result is in bytes. The casts to int64_t come before the multiplication, so a large
    // rectangle does not overflow 32 bits. With rect at (100, 100), 200 wide, covered starting at
    // (128, 128) and bpp 4, it is 4 * (28 * 200 + 28) = 22512.
    return bpp * ((int64_t(covered.y) - rect.y) * rect.width + (int64_t(covered.x) - rect.x));
}

}  // namespace

void Image::prepare(const Rect& rect, TileKind kind, bool preserve) {
    for (TypedTileIteratorRect<Type> it(*this, rect); it.isValid(); it.next()) {
        TileNodeWriter writer(it.node());
        TileKind wanted = kind;
        // A partly covered tile needs a buffer so that its pixels outside the rectangle survive.
        if (wanted != TileKind::Filled && it.isEdge() && it.localRect() != kTileRect)
            wanted = TileKind::Filled;
        writer.node().setKind(wanted, *this, preserve);
    }
}

void Image::fill(const void* pixel, const Rect& rect) {
    for (TypedTileIteratorRect<Type> it(*this, rect); it.isValid(); it.next()) {
        TileNodeWriter writer(it.node());
        const Rect local = it.localRect();
        TileNode& node = writer.node();
        // No kind is changed here. A Solid tile covered only in part keeps its old pixel, because
        // one pixel value cannot describe two areas; prepare with the kind Solid turns such edge
        // tiles into Filled ones, so it has to run before this.
        if (node.kind() == TileKind::Solid) {
            if (local == kTileRect)
                node.fill(pixel);
        } else {
            node.fillRect(pixel, local);
        }
    }
}

void Image::read(void* destination, const Rect& rect) const {
    const int32_t bpp = bytesPerPixel();
    const int64_t stride = int64_t(rect.width) * bpp;
    auto* out = static_cast<uint8_t*>(destination);
    // Each tile lands in its own part of the packed buffer: the stride is that of the whole
    // rectangle, not of the covered part, so neighbouring tiles interleave row by row.
    for (TypedTileIteratorRect<ConstType> it(*this, rect); it.isValid(); it.next()) {
        TileNodeReader reader(it.node());
        reader.node().readRect(out + bufferOffset(it.coveredRect(), rect, bpp), stride, it.localRect(), *this);
    }
}

void Image::write(const void* source, const Rect& rect) {
    const int32_t bpp = bytesPerPixel();
    const int64_t stride = int64_t(rect.width) * bpp;
    const auto* in = static_cast<const uint8_t*>(source);
    for (TypedTileIteratorRect<Type> it(*this, rect); it.isValid(); it.next()) {
        TileNodeWriter writer(it.node());
        writer.node().writeRect(in + bufferOffset(it.coveredRect(), rect, bpp), stride, it.localRect());
    }
}

void Image::compact(const Rect& rect, const void* pixel) {
    const int32_t bpp = bytesPerPixel();
    const int64_t stride = tileRowByteSize();
    for (TypedTileIteratorRect<Type> it(*this, rect); it.isValid(); it.next()) {
        TileNodeWriter writer(it.node());
        TileNode& node = writer.node();
        if (node.kind() != TileKind::Filled)
            continue;
        const uint8_t* data = node.tile()->constData();
        // rect only picks the tiles; the comparison always spans the whole tile. None is tried
        // before Solid because a tile uniformly equal to pixel would pass both tests.
        if (equal2D(data, stride, kTileSize, kTileSize, pixel, bpp)) {
            node.setKind(TileKind::None, *this, false);
            continue;
        }
        // The pixel is copied out first, since the change of kind with preserve false need not
        // keep the buffer data points into.
        uint8_t first[4];
        std::memcpy(first, data, size_t(bpp));
        if (equal2D(data, stride, kTileSize, kTileSize, first, bpp)) {
            node.setKind(TileKind::Solid, *this, false);
            node.fill(first);
        }
    }
}

int32_t Image::countTiles(const Rect& rect, TileKind kind) const {
    int32_t count = 0;
    // A tile that rect touches only in part counts as one.
    for (TypedTileIteratorRect<ConstType> it(*this, rect); it.isValid(); it.next())
        count += it.node().kind() == kind ? 1 : 0;
    return count;
}

}  // namespace omTiledImage
