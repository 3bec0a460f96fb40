/*
 * Keeps an image in one pixel block and turns the common reads, copies and fills into plain memory
 * moves, leaving everything else to ilMemoryImg. Reads, copies and fills first reduce a layout
 * equal to the image's own to null, and only a null layout opens the fast paths; data type,
 * channel count, plane and bounds then decide whether rows can be moved directly. The pixel
 * helpers rework the block in place: they obtain it through helperPixels, which validates the
 * image, and the pixels are marked as changed afterwards. Constructors and destructor share one
 * atomic count of live instances.
 */
#include "Image/Memory/KVMemoryImg.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Base/DataType.h"
#include "Base/MemoryHooks.h"
#include "Base/PlatformHooks.h"
#include "Image/Base/Page.h"
#include "PaintKernels/SpanKernels.h"

namespace {

// Relaxed order is enough: the atomic operations alone keep the count exact, and no other data is
// published through it.
std::atomic<int32_t> liveImages{0};

constexpr int32_t kTraceCode = 8111;


}  // namespace

// Links to memoryRecord, which links on to imageRecord. All three records carry the same
// identifier, so the identifier alone does not tell these classes apart.
const ilTypeRecord ilKVMemoryImg::kvMemoryRecord = {ilImage::imageRecord.identifier, &ilMemoryImg::memoryRecord};

const ilTypeRecord* ilKVMemoryImg::typeRecord() const {
    return &kvMemoryRecord;
}

void ilKVMemoryImg::constructed(bool trace) {
    // fetch_add returns the value before the addition, hence the extra one. The count goes up
    // whether or not trace is set.
    const int32_t count = liveImages.fetch_add(1, std::memory_order_relaxed) + 1;
    if (trace && platformDiagnosticsCode() == kTraceCode)
        std::printf("Creating ilKVMemoryImg, Count = %d\n", count);
}

ilKVMemoryImg::ilKVMemoryImg(int32_t x, int32_t y, int32_t z, int32_t c, int32_t type, int32_t pixelOrder)
    : ilMemoryImg({x, y, z, c}, type, pixelOrder) {
    constructed(true);
    orientation = ilLowerLeft;
    setFill(ilPixel(type, c, nullptr));
}

// Passing false makes the base class read the source's pixels once, during construction; later
// resets do not read them again.
ilKVMemoryImg::ilKVMemoryImg(ilImage* source) : ilMemoryImg(source, false) {
    constructed(true);
}

ilKVMemoryImg::ilKVMemoryImg(void* memory, int32_t x, int32_t y, int32_t z, int32_t c, int32_t type,
                             int32_t pixelOrder)
    : ilMemoryImg(memory, {x, y, z, c}, type, pixelOrder) {
    // Wrapped images are reported only when both sides exceed 2000: 2001 × 2001 is traced, 4000 ×
    // 2000 is not. They are counted either way, and the destructor's message does not depend on
    // the size.
    constructed(x > 2000 && y > 2000);
    orientation = ilLowerLeft;
    setFill(ilPixel(type, c, nullptr));
}

ilKVMemoryImg::ilKVMemoryImg() {
    constructed(true);
    // The base constructor leaves the order unset. Even with it given here, the image stays
    // incomplete until it has a data type and sizes.
    order = ilInterleaved;
}

ilKVMemoryImg::~ilKVMemoryImg() {
    const int32_t count = liveImages.fetch_sub(1, std::memory_order_relaxed) - 1;
    if (platformDiagnosticsCode() == kTraceCode)
        std::printf("Destroying ilKVMemoryImg, Count = %d\n", count);
}

int32_t ilKVMemoryImg::instanceCount() {
    return liveImages.load(std::memory_order_relaxed);
}

// A null layout stands for the image's own. Data type and order must match exactly, whereas a zero
// channel count, colour model or orientation expresses no preference and matches. Any channel
// list, even one naming the channels in their natural order, and any first channel other than 0
// rule the match out.
bool ilKVMemoryImg::isOwnLayout(const ilPixelLayout* layout) const {
    return layout == nullptr ||
           (layout->dataType == dataType && layout->order == order &&
            (layout->channelCount == 0 || layout->channelCount == size.c) &&
            (layout->colourModel == 0 || layout->colourModel == colourModel) &&
            (layout->orientation == 0 || layout->orientation == orientation) && layout->channelList == nullptr &&
            layout->firstChannel == 0);
}

// The bytes of one pixel when rows are plain pixel runs: one channel, or four interleaved; no bit data.
bool ilKVMemoryImg::fastPixelSize(int64_t& bytes) const {
    // One channel passes in any order, since there is nothing to interleave. Four interleaved
    // 8-bit channels give 4 bytes, a single 16-bit channel gives 2.
    if (dataType == ilBit || !(size.c == 1 || (size.c == 4 && order == ilInterleaved))) {
        return false;
    }
    bytes = ilDataTypeSize(dataType, size.c);
    return bytes > 0;
}

int32_t ilKVMemoryImg::getTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, void* buffer,
                               int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                               const ilPixelLayout* layout) {
    // Validation comes first because it can still change the data type, order and sizes, and it
    // allocates the block read below.
    if (const int32_t result = validate(); result != 0) {
        return result;
    }
    if (isOwnLayout(layout))
        layout = nullptr;
    if (nx <= 0 || ny <= 0 || nz <= 0) {
        return 0;
    }
    // The fast path handles one plane in the image's own layout. A null buffer also goes to the
    // base method, which answers it with ilStatusNoTarget.
    if (layout != nullptr || z != 0 || nz != 1 || bz != 0 || bnz != nz || buffer == nullptr) {
        return ilMemoryImg::getTile(x, y, z, nx, ny, nz, buffer, bx, by, bz, bnx, bny, bnz, layout);
    }
    // Clip the region to the buffer box.
    const int64_t left = std::max<int64_t>(x, bx), bottom = std::max<int64_t>(y, by);
    // The sums are formed in 64 bits because x + nx may exceed 32. With x = 10, nx = 5, bx = 8 and
    // bnx = 4, left is 10 and right is min(15, 12) = 12, so two columns are read.
    const int64_t right = std::min<int64_t>(int64_t{x} + nx, int64_t{bx} + bnx);
    const int64_t top = std::min<int64_t>(int64_t{y} + ny, int64_t{by} + bny);
    if (right <= left || top <= bottom) {
        return 0;
    }
    ilTile bounds;
    getDataBounds(bounds);
    const ilTile clipped{static_cast<int32_t>(left), static_cast<int32_t>(bottom), 0,
                         static_cast<int32_t>(right - left), static_cast<int32_t>(top - bottom), 1};
    int64_t pixel = 0;
    // Direct copying needs every pixel of the region to lie in the data bounds. Otherwise the base
    // method takes over, which writes the fill value outside the image.
    if (!fastPixelSize(pixel) || !ilTile::contains(bounds, clipped)) {
        return ilMemoryImg::getTile(clipped.x, clipped.y, 0, clipped.nx, clipped.ny, 1, buffer, bx, by, bz, bnx, bny,
                                    bnz, nullptr);
    }
    const auto* in = static_cast<const uint8_t*>(pixelData);
    auto* out = static_cast<uint8_t*>(buffer);
    const int64_t rowBytes = (right - left) * pixel;
    for (int64_t j = bottom; j < top; ++j) {
        // The two sides have different row lengths: bnx in the buffer, size.x in the block. In the
        // example above, with 4-byte pixels, each row copies 8 bytes to buffer column 10 - 8 = 2
        // from block column 10.
        std::memcpy(out + ((j - by) * bnx + (left - bx)) * pixel, in + (j * size.x + left) * pixel,
                    static_cast<size_t>(rowBytes));
    }
    return 0;
}

int32_t ilKVMemoryImg::copyTileCfg(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                                   ilImage* other, int32_t ox, int32_t oy, int32_t oz, const ilPixelLayout* layout,
                                   int32_t direction) {
    // An empty request succeeds without validating either image.
    if (nx <= 0 || ny <= 0 || nz <= 0) {
        return 0;
    }
    if (isOwnLayout(layout))
        layout = nullptr;
    // A non-zero direction reads the other image into this one; the opposite direction is left to
    // the base method.
    if (layout == nullptr && direction != 0 && other != nullptr && z == 0 && nz == 1 && oz == 0) {
        if (const int32_t result = validate(); result != 0) {
            return result;
        }
        // Brings the other image's sizes, type, order and orientation up to date before they are
        // compared.
        other->validate();
        // The other image writes straight into the block when its pixels need neither conversion nor
        // reordering of rows or columns.
        if (other->size.c == size.c && other->dataType == dataType && other->order == order &&
            other->orientation == orientation) {
            // The other image's frame in 64 bits: a box reaching beyond 32-bit coordinates is refused.
            const int64_t bx = int64_t{ox} - x, by = int64_t{oy} - y;
            if (bx < INT32_MIN || by < INT32_MIN || bx + size.x > INT32_MAX || by + size.y > INT32_MAX) {
                return ilStatusBadInput;
            }
            int32_t cx = x, cy = y, cz = 0, cnx = nx, cny = ny, cnz = 1;
            // Limits the request to pixels that have a place in this block. The clip works in this
            // image's coordinates; adding ix and iy afterwards moves the other image's origin by
            // the same amount.
            clipRegion(cx, cy, cz, cnx, cny, cnz, false);
            if (cnx <= 0 || cny <= 0) {
                return 0;
            }
            const auto ix = static_cast<int32_t>(bx), iy = static_cast<int32_t>(by);
            // The block is passed as a buffer whose box starts at (ix, iy). With ix = 100, the
            // pixel read at column 110 is stored in column 110 - 100 = 10, the one that x named.
            const int32_t result = other->getTile(cx + ix, cy + iy, 0, cnx, cny, 1, pixelData, ix, iy, 0,
                                                  size.x, size.y, 1, nullptr);
            if (result == 0)
                mark(ilPixelsChanged);
            return result;
        }
    }
    return ilMemoryImg::copyTileCfg(x, y, z, nx, ny, nz, other, ox, oy, oz, layout, direction);
}

int32_t ilKVMemoryImg::fillTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                                const void* pixel, const ilPixelLayout* layout, const ilTile* hole) {
    if (const int32_t result = validate(); result != 0) {
        return result;
    }
    if (isOwnLayout(layout))
        layout = nullptr;
    if (nx <= 0 || ny <= 0 || nz <= 0) {
        return 0;
    }
    // Substituted before any hand-over to the base method, so every path below receives an actual
    // pixel.
    if (pixel == nullptr)
        pixel = fill.data;
    if (layout != nullptr || z != 0 || nz != 1) {
        return ilMemoryImg::fillTile(x, y, z, nx, ny, nz, pixel, layout, hole);
    }
    ilTile bounds;
    getDataBounds(bounds);
    const ilTile region = ilTile::intersection({x, y, z, nx, ny, nz}, bounds);
    if (region.isEmpty()) {
        return 0;
    }
    int64_t bytes = 0;
    // Pixels of 4 bytes may be four 8-bit channels or one 32-bit channel; the bits are copied
    // untouched, so both work. Other sizes go to the base method with the region already clipped.
    if (!fastPixelSize(bytes) || (bytes != 1 && bytes != 4)) {
        return ilMemoryImg::fillTile(region.x, region.y, region.z, region.nx, region.ny, region.nz, pixel, nullptr,
                                     hole);
    }
    const auto fillBox = [&](const ilTile& box) {
        auto* base = static_cast<uint8_t*>(pixelData);
        for (int64_t j = box.y; j < int64_t{box.y} + box.ny; ++j) {
            uint8_t* row = base + (j * size.x + box.x) * bytes;
            if (bytes == 4) {
                uint32_t value;
                std::memcpy(&value, pixel, 4);
                fillWordSpan(reinterpret_cast<uint32_t*>(row), value, box.nx);
            } else {
                std::memset(row, *static_cast<const uint8_t*>(pixel), static_cast<size_t>(box.nx));
            }
        }
    };
    if (hole != nullptr && !hole->isEmpty()) {
        // The region without the hole is split into boxes that are filled one after another;
        // pixels inside the hole keep their values.
        ilTileDifference parts(region, *hole);
        for (ilTile box; parts.next(box);)
            fillBox(box);
    } else {
        fillBox(region);
    }
    mark(ilPixelsChanged);
    return 0;
}

int32_t ilKVMemoryImg::getPages(ilPageRequest* requests, int32_t flags, int32_t count) {
    const int32_t result = ilMemoryImg::getPages(requests, flags, count);
    if (result != 0) {
        return result;
    }
    for (int32_t i = 0; i < count; ++i) {
        // The base method hands the same page to each request whose origin is inside the image, so
        // this may reset one object repeatedly. The remaining requests have a null page.
        if (ilPage* page = requests[i].page) {
            page->x = page->y = page->z = page->c = 0;
        }
    }
    return 0;
}

// ---- helpers ----------------------------------------------------------------------------------------------

om::RefPtr<ilKVMemoryImg> ilKVMemoryImg::createCopy(ilImage* source) {
    // Null is returned only for a missing or failing source. A copy that fails its own validation
    // is returned with its error status, so a non-null result does not yet mean that pixels were
    // copied.
    if (source == nullptr || source->validate() != 0) {
        return nullptr;
    }
    const ilXYZCstruct<int32_t> s = source->size;
    // The copy takes the data type of the source's fill value and is interleaved whatever the
    // source's order is, so copyTile may have to convert.
    om::RefPtr<ilKVMemoryImg> copy(new ilKVMemoryImg(s.x, s.y, s.z, s.c, source->fill.type, ilInterleaved));
    copy->setFill(source->fill);
    ilTile bounds{0, 0, 0, s.x, s.y, s.z};
    // Sources outside the ilKVDImage family are copied whole.
    if (auto* family = dynamic_cast<ilKVDImage*>(source))
        family->getDataBounds(bounds);
    if (copy->validate() != 0) {
        return copy;
    }
    // With a 100 × 80 source and bounds of 60 × 40 at (10, 5), source pixel (10, 5) lands at (0,
    // 0), and the fill below covers columns from 60 and rows from 40.
    copy->copyTile(0, 0, 0, bounds.nx, bounds.ny, bounds.nz, source, bounds.x, bounds.y, bounds.z, nullptr, 1);
    // Pixels outside the copied box hold the fill value rather than whatever was in the block.
    const ilTile copied{0, 0, 0, bounds.nx, bounds.ny, bounds.nz};
    ilPixelLayout layout;
    ilPixelLayout::init(layout, copy->fill.type, ilInterleaved, copy->fill.count, nullptr, 0, 0, 0);
    // The base method is named explicitly because the override would limit the fill to the data
    // bounds. The layout describes the fill value's own type and channel count.
    copy->ilMemoryImg::fillTile(0, 0, 0, s.x, s.y, s.z, copy->fill.data, &layout, &copied);
    return copy;
}

namespace {

// The image's pixel block when the helpers apply: validated, with pixels, and the channel count wanted.
uint8_t* helperPixels(ilKVMemoryImg* image, bool fourOnly) {
    // The block pointer and the sizes are tested after validate, which may allocate the one and
    // settle the others.
    if (image == nullptr || image->validate() != 0 || image->pixelData == nullptr || image->size.x <= 0 ||
        image->size.y <= 0 || image->dataType == ilBit)
        return nullptr;
    const int32_t c = image->size.c;
    // With fourOnly, channels must also be one byte wide, so that a pixel is exactly the 32 bits
    // that shuffleBytes loads.
    if (fourOnly ? (c != 4 || ilDataTypeSize(image->dataType, 1) != 1) : (c != 1 && c != 4))
        return nullptr;
    return static_cast<uint8_t*>(image->pixelData);
}

// Exchanges bytes within every 32-bit pixel: out = the bytes of in picked by the shuffle.
template <class Shuffle>
void shuffleBytes(ilKVMemoryImg* image, Shuffle shuffle) {
    uint8_t* p = helperPixels(image, true);
    if (p == nullptr)
        return;
    // All planes are handled as one run, which works because the block has no gaps between rows or
    // planes.
    const int64_t count = int64_t{image->size.x} * image->size.y * image->size.z;
    for (int64_t i = 0; i < count; ++i, p += 4) {
        uint32_t v;
        // Copying through v avoids any alignment requirement on the block.
        std::memcpy(&v, p, 4);
        v = shuffle(v);
        std::memcpy(p, &v, 4);
    }
    image->mark(ilPixelsChanged);
}

}  // namespace

void ilKVMemoryImg::swapRedBlue(ilKVMemoryImg* image) {
    // Example: 0x44332211 keeps 0x44002200, and 0x33 and 0x11 change places, giving 0x44112233.
    shuffleBytes(image, [](uint32_t v) { return (v & 0xff00ff00u) | ((v >> 16) & 0xffu) | ((v & 0xffu) << 16); });
}

void ilKVMemoryImg::swapGreenAlpha(ilKVMemoryImg* image) {
    // Example: 0x44332211 keeps 0x00330011, and 0x44 and 0x22 change places, giving 0x22334411.
    shuffleBytes(image, [](uint32_t v) { return (v & 0x00ff00ffu) | ((v >> 16) & 0xff00u) | ((v & 0xff00u) << 16); });
}

void ilKVMemoryImg::reverseChannelOrder(ilKVMemoryImg* image) {
    shuffleBytes(image, [](uint32_t v) { return __builtin_bswap32(v); });
}

void ilKVMemoryImg::flipRows(ilKVMemoryImg* image) {
    uint8_t* p = helperPixels(image, false);
    if (p == nullptr)
        return;
    const auto rowBytes = static_cast<size_t>(ilDataTypeSize(image->dataType, int64_t{image->size.x} * image->size.c));
    const int64_t rows = int64_t{image->size.y} * image->size.z;
    std::vector<uint8_t> temporary(rowBytes);
    for (int64_t plane = 0; plane < image->size.z; ++plane) {
        uint8_t* base = p + plane * image->size.y * rowBytes;
        // Rows are exchanged in pairs from the outside in, separately for each plane. With five
        // rows, 0 and 4, then 1 and 3 are exchanged, and row 2 stays.
        for (int64_t i = 0, j = image->size.y - 1; i < j; ++i, --j) {
            std::memcpy(temporary.data(), base + i * rowBytes, rowBytes);
            std::memcpy(base + i * rowBytes, base + j * rowBytes, rowBytes);
            std::memcpy(base + j * rowBytes, temporary.data(), rowBytes);
        }
    }
    (void)rows;
    image->mark(ilPixelsChanged);
}

void ilKVMemoryImg::mirrorRows(ilKVMemoryImg* image) {
    uint8_t* p = helperPixels(image, false);
    if (p == nullptr)
        return;
    const int64_t pixel = ilDataTypeSize(image->dataType, image->size.c);
    const int64_t w = image->size.x, rows = int64_t{image->size.y} * image->size.z;
    // Room for one pixel: four channels of up to 8 bytes each.
    uint8_t swap[32];
    for (int64_t r = 0; r < rows; ++r) {
        uint8_t* row = p + r * w * pixel;
        // Whole pixels are exchanged, so the channel order within each pixel is unchanged.
        for (int64_t i = 0, j = w - 1; i < j; ++i, --j) {
            std::memcpy(swap, row + i * pixel, static_cast<size_t>(pixel));
            std::memcpy(row + i * pixel, row + j * pixel, static_cast<size_t>(pixel));
            std::memcpy(row + j * pixel, swap, static_cast<size_t>(pixel));
        }
    }
    image->mark(ilPixelsChanged);
}

namespace {

// A quarter turn of the first plane through a copy of the block; clockwise or counter-clockwise.
void quarterTurn(ilKVMemoryImg* image, bool clockwise) {
    uint8_t* p = helperPixels(image, false);
    if (p == nullptr || image->size.z != 1) {
        // swapSizes accepts the null image that helperPixels turns down.
        ilKVMemoryImg::swapSizes(image);
        return;
    }
    const int64_t w = image->size.x, h = image->size.y;
    const auto pixel = static_cast<size_t>(ilDataTypeSize(image->dataType, image->size.c));
    const size_t bytes = static_cast<size_t>(w * h) * pixel;
    // Turning within the block itself would overwrite pixels not yet read, so the source positions
    // are read from a copy.
    auto* copy = static_cast<uint8_t*>(omMalloc(bytes));
    if (copy == nullptr)
        return;  // nothing turned: neither pixels nor sizes change
    std::memcpy(copy, p, bytes);
    // The new image is h wide and w high.
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            // For w = 3 and h = 2, clockwise sends pixel (0, 0) to (0, 2), the top left as row 0
            // is the bottom row; counter-clockwise sends it to (1, 0), the bottom right.
            const int64_t nx = clockwise ? y : h - 1 - y;
            const int64_t ny = clockwise ? w - 1 - x : x;
            std::memcpy(p + (ny * h + nx) * pixel, copy + (y * w + x) * pixel, pixel);
        }
    }
    omFree(copy);
    // Comes after the loops and also marks the pixels as changed.
    ilKVMemoryImg::swapSizes(image);
}

}  // namespace

void ilKVMemoryImg::rotate90CCW(ilKVMemoryImg* image) {
    quarterTurn(image, false);
}

void ilKVMemoryImg::rotate90CW(ilKVMemoryImg* image) {
    quarterTurn(image, true);
}

void ilKVMemoryImg::swapSizes(ilKVMemoryImg* image) {
    if (image == nullptr)
        return;
    // Lets any pending reset run with the old sizes before they are exchanged.
    image->validate();
    std::swap(image->size.x, image->size.y);
    std::swap(image->pageSize.x, image->pageSize.y);
    // The cached page was built with the old sizes; the next getPages creates a new one. The block
    // itself can stay: the exchanged sizes need the same number of bytes, so reset finds no reason
    // to replace it.
    delete image->memoryPage;
    image->memoryPage = nullptr;
    image->mark(ilPixelsChanged);
}
