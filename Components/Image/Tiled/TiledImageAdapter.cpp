/*
 * Presents a omTiledImage::Image as an ilImage and moves pixels between it and caller buffers,
 * other images and the page map of a smart image. Box calls clip their region, ready the tiles
 * with prepare and then read, write or fill them; copyTileCfg builds on these for general images
 * and takes a per-page route for matching smart images. On that route a tile may borrow a page's
 * buffer, so code that hands out or changes tile memory goes through a TileNodeWriter first. Both
 * smart image routines hold a SmartImageLock from start to end. The pixel type is fixed at
 * construction, one or four bytes, and tiled_ must exist before any attribute is set.
 */
#include "Image/Tiled/TiledImageAdapter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Image/Base/Page.h"
#include "Image/Smart/SmartImage.h"
#include "Base/SmartImageCache.h"
#include "Image/Smart/SmartImagePage.h"
#include "Image/Smart/SmartImagePageCache.h"
#include "Image/Smart/SmartImagePageMap.h"
#include "Image/Tiled/TileIterator.h"
#include "Image/Tiled/TiledImagePixels.h"

using omTiledImage::Rect;
using omTiledImage::TileKind;
using omTiledImage::TileNode;
using omTiledImage::TileNodeWriter;

const ilTypeRecord ilOMTiledImage::tiledRecord = {"ilOMTiledImage", &ilImage::imageRecord};

const ilTypeRecord* ilOMTiledImage::typeRecord() const {
    return &tiledRecord;
}

// Null gives null. The static_cast rests on the type record test alone, so a class that reports
// this record as its own or as an ancestor must derive from ilOMTiledImage.
ilOMTiledImage* ilOMTiledImage::isTiledImage(ilImage* image) {
    return image != nullptr && image->isKindOf(&tiledRecord) != 0 ? static_cast<ilOMTiledImage*>(image) : nullptr;
}

namespace {

// A whole in-memory page read as a filled tile without copying its pixels. The tile holds a reference,
// so a writer of the smart image gets a page of its own (copy-on-write), and a use count and a lend
// count, so the cache neither moves, swaps nor turns the buffer solid while the tile lives.
class LentPageTile final : public omTiledImage::Tile {
public:
    // Takes no lock of its own: copyFromSmartImage already holds one when it builds the tile. The
    // data pointer is the page's own buffer, and the final true marks it lent, which makes
    // beginWrite copy it before a write.
    explicit LentPageTile(SmartImagePage* page)
        : Tile(TileKind::Filled, page->channels, static_cast<uint8_t*>(page->data),
               int64_t(page->channels) * omTiledImage::kTilePixels, true) {
        SmartImagePage::assign(&page_, page);
        SmartImagePage::beginUse(&page_);
        ++page->lentCount;
    }
    // The last node to drop the tile may do so long after the copy, outside any smart image call,
    // so the lock is taken here. The counts are lowered before the reference is released, because
    // the page may not outlive that release.
    ~LentPageTile() override {
        SmartImageLock hold;
        --page_->lentCount;
        SmartImagePage::endUse(&page_);
        SmartImagePage::release(&page_, 1234201);
    }

    // Whether the page's buffer may be lent: in memory, of the image's pixel size, and not handed out
    // or locked, where a holder could write into it in place.
    static bool lendable(const SmartImagePage* page, int32_t bytesPerPixel) {
        // The tile is read with the image's bytes per pixel, so a page with another channel count
        // would be walked at the wrong stride. When any test fails, copyFromSmartImage copies the
        // pixels instead.
        return page != nullptr && page->state == InMemory && page->data != nullptr &&
               page->channels == bytesPerPixel && page->locked == 0 && page->lockCount == 0 &&
               page->handOutCount == 0;
    }

private:
    SmartImagePage* page_ = nullptr;
};

// Just two pixel types exist, so counts of 2 and 3 are widened to 4, as is 0.
int32_t channelsOf(int32_t count) {
    return count == 1 ? 1 : 4;
}

// The pixels of the tile grid that the image's nodes cover.
Rect tilePixelBounds(const omTiledImage::Image& image) {
    // Usually wider than the image bounds, since it is rounded out to whole tiles: tile bounds
    // (-1, 0, 2, 1) give pixels (-128, 0, 256, 128).
    const Rect& t = image.constTiles().tileBounds();
    return {t.x * omTiledImage::kTileSize, t.y * omTiledImage::kTileSize, t.width * omTiledImage::kTileSize,
            t.height * omTiledImage::kTileSize};
}

// The layout every pixel exchange with another image uses: bytes, interleaved, rows upward.
ilPixelLayout tiledLayout(int32_t channels) {
    ilPixelLayout layout;
    ilPixelLayout::init(layout, ilUChar, ilInterleaved, channels, nullptr, 0, ilLowerLeft, 0);
    return layout;
}

// Pages are located by their first pixel. The smart image copies use one local rectangle for both
// page and tile, which holds only while pages and tiles have the same size and grid.
Rect pageRect(int32_t px, int32_t py) {
    return {px, py, SmartImagePage::kSide, SmartImagePage::kSide};
}

}  // namespace

// ---- construction ------------------------------------------------------------------------------------

void ilOMTiledImage::createTiled(int32_t channels) {
    // Must run before initAttributes, whose setFill reads the pixel size from tiled_ and stores
    // the default pixel there.
    if (channels == 1)
        tiled_ = new omTiledImage::TypedImage<unsigned char>;
    else
        tiled_ = new omTiledImage::TypedImage<omImage::Byte4>;
    // This is the reference that the destructor releases.
    tiled_->retain();
}

void ilOMTiledImage::initAttributes(const ilPixel& fillValue, int32_t sx, int32_t sy, int32_t sz, int32_t channels) {
    // The fill goes first; the type and layout set below describe the bytes it was turned into,
    // not the type of the value passed in.
    setFill(fillValue);
    size = {sx, sy, sz, channels};
    // The pixels are bytes whatever the fill value's type: the fill is kept as bytes too.
    dataType = ilUChar;
    order = ilInterleaved;
    orientation = ilLowerLeft;
    colourModel = ilRGBA;
    settableMask |= 0x7e0;
}

ilOMTiledImage::ilOMTiledImage(const ilTile& box, const ilPixel& fillValue) {
    const int32_t channels = channelsOf(fillValue.count);
    createTiled(channels);
    tiled_->setBounds(Rect(box));
    // The size runs from the origin to the far edge of the box, while the tiles cover the box
    // alone: x = 100 with nx = 50 gives a width of 150. A box that ends left of or below the
    // origin gives 0.
    initAttributes(fillValue, std::max(0, box.x + box.nx), std::max(0, box.y + box.ny), 1, channels);
}

ilOMTiledImage::ilOMTiledImage(ilImage* image, const ilTile& box) {
    ilPixel fillValue;
    ilXYZCstruct<int32_t> imageSize{0, 0, 1, 4};
    if (image != nullptr) {
        // Validated first so that the fill and size read next are up to date.
        image->validate();
        fillValue = image->fill;
        imageSize = image->size;
    }
    const int32_t channels = channelsOf(imageSize.c);
    createTiled(channels);
    // The bounds must be set before the copy, because region operations skip positions outside the
    // tile bounds. Without a source image the nodes stay empty and read as the fill value.
    tiled_->setBounds(Rect(box));
    initAttributes(fillValue, imageSize.x, imageSize.y, imageSize.z, channels);
    if (image != nullptr)
        copyTile(box.x, box.y, box.z, box.nx, box.ny, box.nz, image, box.x, box.y, box.z, nullptr, 1);
}

ilOMTiledImage::ilOMTiledImage(const ilXYZCstruct<int32_t>& sizeRecord, const ilPixel& fillValue) {
    const int32_t channels = channelsOf(fillValue.count);
    createTiled(channels);
    tiled_->setBounds({0, 0, sizeRecord.x, sizeRecord.y});
    initAttributes(fillValue, sizeRecord.x, sizeRecord.y, sizeRecord.z, channels);
}

ilOMTiledImage::ilOMTiledImage(const ilXYZCstruct<int32_t>& sizeRecord, const void* data) {
    const int32_t channels = channelsOf(sizeRecord.c);
    createTiled(channels);
    const Rect all{0, 0, sizeRecord.x, sizeRecord.y};
    tiled_->setBounds(all);
    initAttributes(ilPixel(ilUChar, channels, nullptr), sizeRecord.x, sizeRecord.y, sizeRecord.z, channels);
    if (data != nullptr && !all.isEmpty()) {
        // Nothing old needs keeping in a new image, so preserve is false. The data is taken as
        // packed rows of sizeRecord.x pixels, each of one or four bytes as chosen by channelsOf.
        tiled_->prepare(all, TileKind::Filled, false);
        tiled_->write(data, all);
    }
}

ilOMTiledImage::ilOMTiledImage() {
    createTiled(4);
    initAttributes(ilPixel(), 0, 0, 1, 4);
}

ilOMTiledImage::~ilOMTiledImage() {
    tiled_->release();
}

void ilOMTiledImage::reset() {
    setDefaultColourModel();
    setDefaultRange(false);
    // The page size equals the tile size, which lets getPages answer one request with the buffer
    // of one node. The two must change together.
    setPageGeometry(128, 128, 1, size.c);
    checkColourModel();
    ilImage::reset();
}

int32_t ilOMTiledImage::setFill(const ilPixel& pixel) {
    ilImage::setFill(pixel);
    uint8_t bytes[4] = {0, 0, 0, 0};
    const int32_t n = tiled_->bytesPerPixel();
    // A pixel with no channels gives all zero bytes.
    for (int32_t i = 0; i < n; ++i) {
        const double value = pixel.count > 0 ? pixel.channelValue(i) : 0.0;
        // Truncated to an integer whose low byte is kept; values outside the integer range give 0.
        const double whole = std::trunc(value);
        // Values wrap and are not clamped: 300.7 becomes 300 and is stored as 44, and -1.5 becomes
        // -1 and is stored as 255. The range test comes before the cast because converting a NaN,
        // an infinity or a too large double to int64_t is undefined.
        bytes[i] = std::isfinite(whole) && std::fabs(whole) < 9.2e18 ? uint8_t(int64_t(whole) & 0xff) : 0;
    }
    // The value is kept twice: as the tiled image's default pixel, which nodes without a tile
    // show, and as fill on the ilImage side. Both are set from the same bytes so that they agree.
    tiled_->setDefaultPixel(bytes);
    ilPixel stored(ilUChar, n, bytes);
    fill = stored;
    return 0;
}

// ---- box access --------------------------------------------------------------------------------------

int32_t ilOMTiledImage::getTile(int32_t x, int32_t y, int32_t, int32_t nx, int32_t ny, int32_t nz, void* buffer,
                                int32_t bx, int32_t by, int32_t, int32_t bnx, int32_t bny, int32_t,
                                const ilPixelLayout*) {
    if (const int32_t result = validate(); result != 0)
        return result;
    if (buffer == nullptr)
        return ilStatusNoTarget;
    if (nz <= 0)
        return 0;
    // The region is cut to the buffer box and to the tile grid. Buffer pixels outside the result
    // are left untouched and no error is reported, so a caller that needs them defined fills the
    // buffer beforehand, as copyTileCfg does.
    const Rect part =
        Rect(x, y, nx, ny).intersection(Rect(bx, by, bnx, bny)).intersection(tilePixelBounds(*tiled_));
    if (part.isEmpty())
        return 0;
    const int32_t bpp = bytesPerPixel();
    // The offset is counted in buffer rows, in 64 bits. For a part at (130, 10), a buffer box at
    // (128, 8) that is 64 wide and 4 bytes per pixel, it is 4 * (2 * 64 + 2) = 520.
    auto* out = static_cast<uint8_t*>(buffer) + bpp * ((int64_t(part.y) - by) * bnx + (int64_t(part.x) - bx));
    // Image::read packs its rows part.width pixels apart, which matches the buffer only when the
    // part is as wide as the buffer box. A narrower part goes through scratch and is copied row by
    // row, so the neighbouring buffer pixels survive.
    if (part.width == bnx) {
        tiled_->read(out, part);
        return 0;
    }
    std::vector<uint8_t> scratch(size_t(part.area()) * size_t(bpp));
    tiled_->read(scratch.data(), part);
    omTiledImage::copy2D(out, int64_t(bnx) * bpp, scratch.data(), int64_t(part.width) * bpp,
                         int64_t(part.width) * bpp, part.height);
    return 0;
}

int32_t ilOMTiledImage::setTile(int32_t x, int32_t y, int32_t, int32_t nx, int32_t ny, int32_t nz,
                                const void* buffer, int32_t bx, int32_t by, int32_t, int32_t bnx, int32_t bny,
                                int32_t, const ilPixelLayout*) {
    if (const int32_t result = validate(); result != 0)
        return result;
    if (buffer == nullptr)
        return ilStatusNoTarget;
    if (nz <= 0)
        return 0;
    // The region's pixels sit at their place in the buffer box, rows bnx pixels apart.
    const Rect part = Rect(x, y, nx, ny).intersection(Rect(bx, by, bnx, bny));
    if (part.isEmpty())
        return 0;
    const int32_t bpp = bytesPerPixel();
    const auto* in =
        static_cast<const uint8_t*>(buffer) + bpp * ((int64_t(part.y) - by) * bnx + (int64_t(part.x) - bx));
    // Preserve keeps the tile pixels around the part. This also has to precede write, which needs
    // Filled tiles.
    tiled_->prepare(part, TileKind::Filled, true);
    if (part.width == bnx) {
        tiled_->write(in, part);
        return 0;
    }
    // The reverse of the step in getTile: the part is first packed, since Image::write expects
    // rows part.width pixels apart.
    std::vector<uint8_t> scratch(size_t(part.area()) * size_t(bpp));
    omTiledImage::copy2D(scratch.data(), int64_t(part.width) * bpp, in, int64_t(bnx) * bpp,
                         int64_t(part.width) * bpp, part.height);
    tiled_->write(scratch.data(), part);
    return 0;
}

int32_t ilOMTiledImage::fillTile(int32_t x, int32_t y, int32_t, int32_t nx, int32_t ny, int32_t, const void* pixel,
                                 const ilPixelLayout*, const ilTile*) {
    if (const int32_t result = validate(); result != 0)
        return result;
    if (nx <= 0 || ny <= 0)
        return 0;
    // A null pixel means the fill value.
    if (pixel == nullptr)
        pixel = tiled_->defaultPixel();
    const Rect rect(x, y, nx, ny);
    // Wholly covered tiles become Solid and need no pixel buffer; partly covered ones become
    // Filled so that the rest of the tile is kept.
    tiled_->prepare(rect, TileKind::Solid, true);
    tiled_->fill(pixel, rect);
    return 0;
}

int32_t ilOMTiledImage::copyTileCfg(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                                    ilImage* other, int32_t ox, int32_t oy, int32_t oz, const ilPixelLayout*,
                                    int32_t direction) {
    if (const int32_t result = validate(); result != 0)
        return result;
    if (nx <= 0 || ny <= 0 || nz <= 0)
        return 0;
    if (other == nullptr)
        return ilStatusBadInput;
    const int32_t bpp = bytesPerPixel();
    const ilPixelLayout layout = tiledLayout(bpp);
    // Nonzero copies from other into this image, zero copies from this image into other.
    if (direction != 0) {
        ilSmartImage* smart = ilSmartImage::isSmartImage(other);
        // The page route takes one box for both images, so the positions must match, and it uses
        // page bytes unconverted, so the channel counts must match too. Otherwise the copy goes
        // through getTile, which converts.
        if (smart != nullptr && x == ox && y == oy && smart->validate() == 0 && smart->size.c == bpp) {
            copyFromSmartImage(smart, {x, y, 0, nx, ny, 1});
            return 0;
        }
        const Rect rect(x, y, nx, ny);
        // Done once for the whole rectangle, so that each block below finds its tiles Filled.
        tiled_->prepare(rect, TileKind::Filled, true);
        // Blocks of at most 512 x 512 pixels bound the scratch memory.
        constexpr int32_t kBlock = 512;
        std::vector<uint8_t> scratch(size_t(std::min(nx, kBlock)) * size_t(std::min(ny, kBlock)) * size_t(bpp));
        int32_t result = 0;
        for (int32_t by = 0; by < ny && result == 0; by += kBlock) {
            // The last block is cut short: a height of 1100 gives blocks of 512, 512 and 76. The
            // loops stop at the first block that fails, and blocks already written stay.
            const int32_t h = std::min(kBlock, ny - by);
            for (int32_t bx = 0; bx < nx && result == 0; bx += kBlock) {
                const int32_t w = std::min(kBlock, nx - bx);
                // The block arrives in the tiled layout whatever the other image holds: a three-channel
                // image is converted, never read as four-byte pixels.
                result = other->getTile(ox + bx, oy + by, oz, w, h, nz, scratch.data(), ox + bx, oy + by, oz, w, h,
                                        nz, &layout);
                if (result == 0)
                    tiled_->write(scratch.data(), {x + bx, y + by, w, h});
            }
        }
        // Every tile met was made Filled above; this gives up the buffers of those that turn out
        // uniform. It runs after a failed block as well, before the error is returned.
        tiled_->compact(rect, tiled_->defaultPixel());
        return result;
    }
    // Out of this image, in the same blocks: its pixels at (x, y) are written into other at (ox, oy); where
    // this image has no tiles they are the fill value.
    constexpr int32_t kBlock = 512;
    std::vector<uint8_t> scratch(size_t(std::min(nx, kBlock)) * size_t(std::min(ny, kBlock)) * size_t(bpp));
    int32_t result = 0;
    for (int32_t by = 0; by < ny && result == 0; by += kBlock) {
        const int32_t h = std::min(kBlock, ny - by);
        for (int32_t bx = 0; bx < nx && result == 0; bx += kBlock) {
            const int32_t w = std::min(kBlock, nx - bx);
            // getTile skips pixels where there is no tile grid, and scratch still holds the
            // previous block, so it is filled again for each block.
            omTiledImage::fill2D(scratch.data(), int64_t(w) * bpp, w, h, tiled_->defaultPixel(), bpp);
            getTile(x + bx, y + by, z, w, h, 1, scratch.data(), x + bx, y + by, z, w, h, 1, nullptr);
            result = other->setTile(ox + bx, oy + by, oz, w, h, nz, scratch.data(), ox + bx, oy + by, oz, w, h, nz,
                                    &layout);
        }
    }
    return result;
}

// ---- pages -------------------------------------------------------------------------------------------

int32_t ilOMTiledImage::getPages(ilPageRequest* requests, int32_t, int32_t count) {
    if (const int32_t result = validate(); result != 0)
        return result;
    omTiledImage::TileContainer& tiles = tiled_->tiles();
    const Rect& tileBounds = tiles.tileBounds();
    for (int32_t i = 0; i < count; ++i) {
        ilPageRequest& r = requests[i];
        r.page = nullptr;
        r.status = 0;
        const omTiledImage::Point position{omTiledImage::tileCoordinate(r.x), omTiledImage::tileCoordinate(r.y)};
        // Such a request keeps status 0 with a null page, so a caller has to test the page and not
        // the status. Tile coordinates round down: x = -1 belongs to column -1.
        if (!tileBounds.contains(position))
            continue;  // no node holds it
        // The writer gives the node a private copy of a shared or lent tile before the buffer
        // pointer leaves this method. Taking the pointer first could expose pixels that belong to
        // another image or to a smart image page.
        TileNodeWriter writer(tiles.node(tiles.indexOf(position.x, position.y)));
        TileNode& node = writer.node();
        // An empty or solid node has no full buffer to hand out, so its uniform value is spread
        // over a new one.
        if (node.kind() != TileKind::Filled)
            node.setKind(TileKind::Filled, *tiled_, true);
        r.page = new ilPage(r.x, r.y, 1, size.c, node.tile()->data());
    }
    return 0;
}

void ilOMTiledImage::freePages(ilPageRequest* requests, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        // Requests that got no page hold null, which delete ignores. Clearing the pointer makes a
        // second call on the same requests harmless.
        delete requests[i].page;
        requests[i].page = nullptr;
    }
}

// ---- smart images ------------------------------------------------------------------------------------

void ilOMTiledImage::copyFromSmartImage(ilSmartImage* smart, const ilTile& box) {
    SmartImageLock hold;
    // The tile bounds become those of the box, so each page position found below has a node and
    // indexOf stays in range.
    tiled_->setBounds(Rect(box));
    if (smart == nullptr)
        return;
    ilTile bounds;
    smart->getDataBounds(bounds);
    const ilTile overlap = ilTile::intersection(bounds, box);
    if (overlap.nx <= 0 || overlap.ny <= 0)
        return;  // every node stays None: the fill value
    const Rect d(overlap);
    const int32_t b = bytesPerPixel();
    const int64_t pageStride = int64_t(SmartImagePage::kSide) * b;
    omTiledImage::TileContainer& tiles = tiled_->tiles();
    SmartImagePageIterator pages(&smart->pageMap, d.x, d.y, d.width, d.height, false, false);
    int32_t px, py;
    while (SmartImagePage** slot = pages.next(px, py)) {
        SmartImagePage::examineSlot(slot, nullptr);
        // With 128-pixel pages and d spanning x from 100 to 299, the page at 128 is covered in
        // full width, while the page at 256 gives a part 44 pixels wide.
        const Rect part = pageRect(px, py).intersection(d);
        if (part.isEmpty())
            continue;
        const Rect local{part.x - px, part.y - py, part.width, part.height};
        TileNodeWriter writer(tiles.node(tiles.indexOf(omTiledImage::tileCoordinate(px), omTiledImage::tileCoordinate(py))));
        TileNode& node = writer.node();
        SmartImagePage* page = *slot;
        // A wholly covered tile takes the cheapest form that shows the page: no tile for an absent
        // page, a solid tile for a solid one, a lent buffer if allowed, and a copy as the last
        // resort.
        if (local == omTiledImage::kTileRect) {
            if (page == nullptr) {
                node.setKind(TileKind::None, *tiled_, false);
                continue;
            }
            // Tested before realize, so a solid page is taken over as one value without asking for
            // its pixels.
            if (page->state == Solid) {
                node.setKind(TileKind::Solid, *tiled_, false);
                node.fill(&page->solidValue);
                continue;
            }
            SmartImagePage::realize(slot, SmartImagePage::Read);
            if (LentPageTile::lendable(*slot, b)) {
                auto* tile = new LentPageTile(*slot);
                // adopt takes over a reference from its caller, and this is that reference.
                tile->retain();
                node.adopt(tile);
                continue;
            }
            // Preserve is not needed, because one of the branches below writes every pixel of the
            // tile.
            node.setKind(TileKind::Filled, *tiled_, false);
        } else if (node.kind() != TileKind::Filled) {
            // Its pixels outside the box keep their value.
            node.setKind(TileKind::Filled, *tiled_, true);
        }
        // Reached only for a partly covered tile: the covered part is reset to the fill value and
        // the rest of the tile stays.
        if (page == nullptr) {
            node.fillRect(tiled_->defaultPixel(), local);
            continue;
        }
        SmartImagePage::realize(slot, SmartImagePage::Read);
        // realize works on the slot and may put another page there, so the pointer is read again
        // and its state tested anew.
        page = *slot;
        if (page != nullptr && page->state == Solid) {
            node.fillRect(&page->solidValue, local);
        } else if (page != nullptr && page->state == InMemory && page->data != nullptr) {
            const auto* source = static_cast<const uint8_t*>(page->data) + local.y * pageStride + int64_t(local.x) * b;
            node.writeRect(source, pageStride, local);
        } else {
            // The pixels could not be had. The fault is recorded, and the fill value is written so
            // that a tile just made Filled without preserve does not show undefined content.
            SmartImageCache::setFault();
            node.fillRect(tiled_->defaultPixel(), local);
        }
    }
    // The size only grows here, to the far edge of the pixels found and not of the whole box.
    size.x = std::max(size.x, d.x + d.width);
    size.y = std::max(size.y, d.y + d.height);
}

void ilOMTiledImage::copyToSmartImage(ilSmartImage* smart, const ilTile& box) {
    SmartImageLock hold;
    if (smart == nullptr)
        return;
    // Comes before the empty test, so the smart image is told of an empty box too.
    smart->growBounds(box);
    if (box.nx <= 0 || box.ny <= 0)
        return;
    smart->touchedBox = ilTile::unionBox(smart->touchedBox, box);
    const Rect rect(box);
    const int32_t b = bytesPerPixel();
    const int64_t pageStride = int64_t(SmartImagePage::kSide) * b;
    const omTiledImage::TileContainer& tiles = tiled_->constTiles();
    const Rect& tileBounds = tiles.tileBounds();
    SmartImagePageIterator pages(&smart->pageMap, rect.x, rect.y, rect.width, rect.height, true, false);
    int32_t px, py;
    while (SmartImagePage** slot = pages.next(px, py)) {
        SmartImagePage::examineSlot(slot, nullptr);
        const Rect part = pageRect(px, py).intersection(rect);
        if (part.isEmpty())
            continue;
        const Rect local{part.x - px, part.y - py, part.width, part.height};
        const omTiledImage::Point position{omTiledImage::tileCoordinate(px), omTiledImage::tileCoordinate(py)};
        // A position without a node reads as the default pixel, as a None node does.
        const TileNode* node =
            tileBounds.contains(position) ? &tiles.constNode(tiles.indexOf(position.x, position.y)) : nullptr;
        const bool uniform = node == nullptr || node->kind() != TileKind::Filled;
        if (local == omTiledImage::kTileRect && uniform) {
            const uint8_t* u = node != nullptr ? node->uniformPixel(*tiled_) : tiled_->defaultPixel();
            uint32_t value = 0;
            // value starts at 0, so for a one-byte pixel the bytes after the first are 0.
            std::memcpy(&value, u, size_t(b));
            // A uniform tile over a whole page replaces the page with a solid one, so no pixel
            // buffer is written.
            SmartImagePage::replaceWithSolid(slot, value, b);
            continue;
        }
        const bool whole = local == omTiledImage::kTileRect;
        // Overwrite is for a page whose pixels are all replaced below. Change is for a partly
        // covered page, whose pixels outside the rectangle must survive.
        SmartImagePage::realize(slot, whole ? SmartImagePage::Overwrite : SmartImagePage::Change);
        // A page can still be solid after realize. It needs a real buffer before part of it can be
        // written.
        if (*slot != nullptr && (*slot)->state == Solid)
            SmartImagePage::expandSolid(slot);
        SmartImagePage* page = *slot;
        if (page == nullptr || page->state != InMemory || page->data == nullptr) {
            // The method returns nothing, so the recorded fault is the only sign of a failed page;
            // the remaining pages are still copied.
            SmartImageCache::setFault();
            continue;
        }
        auto* target = static_cast<uint8_t*>(page->data) + local.y * pageStride + int64_t(local.x) * b;
        if (node != nullptr)
            node->readRect(target, pageStride, local, *tiled_);
        else
            omTiledImage::fill2D(target, pageStride, local.width, local.height, tiled_->defaultPixel(), b);
        page->alphaClass = 0;
        page->untouched = 0;
        page->copied = 0;
        SmartImagePage::markChanged(slot);
    }
}
