/*
 * Holds an image's pixels in one owned heap block and copies boxes of them to and from buffers or
 * other images. validate() leads to reset(), which checks the attributes and sizes pixelData, so
 * each tile operation validates before it touches the block. Boxes are cut per axis with clip(),
 * and what remains moves row by row with memcpy. An error is kept in status, and reset() leaves an
 * image in error as it is.
 */
#include "Image/KVMemoryImg.h"

#include <algorithm>
#include <cstring>

#include "Base/MemoryHooks.h"
#include "Image/DataType.h"

namespace {

// One axis of a box copy: the part of [start, start + count) that lies in [low, high).
struct Span {
    int64_t begin;
    int64_t end;
    bool empty() const { return end <= begin; }
};

// Works in 64 bits so that start + count cannot wrap. clip(-2, 8, 0, 4) gives [0, 4); clip(10, 2,
// 0, 4) gives begin 10 and end 4, which counts as empty and stays empty if it is clipped again.
Span clip(int64_t start, int64_t count, int64_t low, int64_t high) {
    return {std::max(start, low), std::min(start + count, high)};
}

}  // namespace

ilKVMemoryImg::ilKVMemoryImg(int32_t x, int32_t y, int32_t z, int32_t c, int32_t type, int32_t pixelOrder)
    : ilImage({x, y, z, c}) {
    kind = 1;
    dataType = type;
    order = pixelOrder;
    orientation = ilLowerLeft;
    colourModel = ilDefaultColourModel(c);
}

ilKVMemoryImg::ilKVMemoryImg(ilImage* source) {
    kind = 1;
    if (source == nullptr || source->validate() != 0) {
        // The base constructor starts with sizes of 1, so they are zeroed here. The status set
        // next lasts because reset() returns early on it.
        size = {0, 0, 0, 0};
        status = ilStatusBadInput;
        return;
    }
    size = source->size;
    dataType = source->dataType;
    order = source->order;
    orientation = source->orientation;
    colourModel = source->colourModel;
    // Validation comes first because it allocates the block that getTile() fills. Region and
    // buffer box are both the full extent, so the rows land without gaps; a failed read leaves its
    // code in status.
    if (validate() == 0) {
        const int32_t copied = source->getTile(0, 0, 0, size.x, size.y, size.z, pixelData, 0, 0, 0, size.x,
                                               size.y, size.z, nullptr);
        if (copied != 0) {
            status = copied;
        }
    }
}

ilKVMemoryImg::~ilKVMemoryImg() {
    omFree(pixelData);
}

int64_t ilKVMemoryImg::bytesPerPixel() const {
    return ilDataTypeSize(dataType, size.c);
}

void ilKVMemoryImg::reset() {
    if (status != 0) {
        return;  // an in-memory image in error stays in error
    }
    if (dataType == ilNoDataType || order == ilNoOrder || dataType == 1 || size.x <= 0 || size.y <= 0 ||
        size.z <= 0 || size.c <= 0) {
        status = ilStatusIncomplete;  // bit images are not held in memory here
        return;
    }
    const uint64_t needed = static_cast<uint64_t>(
        ilDataTypeSize(dataType, static_cast<int64_t>(size.x) * size.y * size.z * size.c));
    // A block of the right byte count is kept with its contents, so validating again loses no
    // pixels. A different count frees the old block, and its pixels are not carried over.
    if (pixelData == nullptr || needed != ownedBytes) {
        omFree(pixelData);
        pixelData = needed == 0 ? nullptr : omMalloc(needed);
        ownedBytes = pixelData != nullptr ? needed : 0;
    }
    if (pixelData == nullptr) {
        status = needed == 0 ? ilStatusIncomplete : ilStatusNoMemory;
    }
}

// The tile operations convert nothing, so type and order must match exactly. A channel count or
// orientation of 0 in the layout counts as unspecified and matches; a channel list or a nonzero
// first channel is refused.
bool ilKVMemoryImg::isOwnLayout(const ilPixelLayout* layout) const {
    return layout == nullptr || (layout->dataType == dataType && layout->order == order &&
                                 (layout->channelCount == 0 || layout->channelCount == size.c) &&
                                 (layout->orientation == 0 || layout->orientation == orientation) &&
                                 layout->channelList == nullptr && layout->firstChannel == 0);
}

int32_t ilKVMemoryImg::getTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                               void* buffer, int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny,
                               int32_t bnz, const ilPixelLayout* layout) {
    if (const int32_t result = validate(); result != 0) {
        return result;
    }
    if (!isOwnLayout(layout)) {
        return ilStatusUnsupported;
    }
    if (nx <= 0 || ny <= 0 || nz <= 0 || buffer == nullptr) {
        return 0;
    }
    // The region must lie in the buffer box; what does not is left out rather than written past it.
    const Span xs = clip(x, nx, bx, int64_t{bx} + bnx);
    const Span ys = clip(y, ny, by, int64_t{by} + bny);
    const Span zs = clip(z, nz, bz, int64_t{bz} + bnz);
    if (xs.empty() || ys.empty() || zs.empty()) {
        return 0;
    }
    const int64_t pixel = bytesPerPixel();
    // For an image 4 wide and a read of x from -2 through 5, xs is [-2, 6) and inside is [0, 4),
    // so a row gets 2 zero pixels, 4 copied ones and 2 more zeros.
    const Span inside = clip(xs.begin, xs.end - xs.begin, 0, size.x);
    auto* out = static_cast<uint8_t*>(buffer);
    const auto* in = static_cast<const uint8_t*>(pixelData);
    for (int64_t k = zs.begin; k < zs.end; ++k) {
        for (int64_t j = ys.begin; j < ys.end; ++j) {
            // Offsets count from the buffer box's own origin, so the box may be larger than the
            // region; its other pixels are left untouched.
            uint8_t* row = out + (((k - bz) * bny + (j - by)) * bnx + (xs.begin - bx)) * pixel;
            const int64_t rowBytes = (xs.end - xs.begin) * pixel;
            const bool rowInside = k >= 0 && k < size.z && j >= 0 && j < size.y && !inside.empty();
            if (!rowInside) {
                std::memset(row, 0, rowBytes);  // outside the image reads as the zero fill value
                continue;
            }
            const int64_t before = (inside.begin - xs.begin) * pixel;
            const int64_t count = (inside.end - inside.begin) * pixel;
            std::memset(row, 0, before);
            std::memcpy(row + before, in + ((k * size.y + j) * size.x + inside.begin) * pixel, count);
            std::memset(row + before + count, 0, rowBytes - before - count);
        }
    }
    return 0;
}

int32_t ilKVMemoryImg::setTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                               const void* buffer, int32_t bx, int32_t by, int32_t bz, int32_t bnx,
                               int32_t bny, int32_t bnz, const ilPixelLayout* layout) {
    if (const int32_t result = validate(); result != 0) {
        return result;
    }
    if (!isOwnLayout(layout)) {
        return ilStatusUnsupported;
    }
    if (nx <= 0 || ny <= 0 || nz <= 0 || buffer == nullptr) {
        return 0;
    }
    Span xs = clip(x, nx, bx, int64_t{bx} + bnx);
    Span ys = clip(y, ny, by, int64_t{by} + bny);
    Span zs = clip(z, nz, bz, int64_t{bz} + bnz);
    // Unlike a read, a write is also cut to the image: pixels that fall outside are dropped and
    // the call still returns 0.
    xs = clip(xs.begin, xs.end - xs.begin, 0, size.x);
    ys = clip(ys.begin, ys.end - ys.begin, 0, size.y);
    zs = clip(zs.begin, zs.end - zs.begin, 0, size.z);
    if (xs.empty() || ys.empty() || zs.empty()) {
        return 0;
    }
    const int64_t pixel = bytesPerPixel();
    const auto* in = static_cast<const uint8_t*>(buffer);
    auto* out = static_cast<uint8_t*>(pixelData);
    for (int64_t k = zs.begin; k < zs.end; ++k) {
        for (int64_t j = ys.begin; j < ys.end; ++j) {
            std::memcpy(out + ((k * size.y + j) * size.x + xs.begin) * pixel,
                        in + (((k - bz) * bny + (j - by)) * bnx + (xs.begin - bx)) * pixel,
                        (xs.end - xs.begin) * pixel);
        }
    }
    return 0;
}

int32_t ilKVMemoryImg::copyTileCfg(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                                   ilImage* other, int32_t ox, int32_t oy, int32_t oz,
                                   const ilPixelLayout* layout, int32_t direction) {
    if (const int32_t result = validate(); result != 0) {
        return result;
    }
    if (other == nullptr || !isOwnLayout(layout)) {
        return ilStatusUnsupported;
    }
    // Clip the region to this image; the other image's region moves by the same amount.
    const Span xs = clip(x, nx, 0, size.x);
    const Span ys = clip(y, ny, 0, size.y);
    const Span zs = clip(z, nz, 0, size.z);
    if (xs.empty() || ys.empty() || zs.empty()) {
        return 0;
    }
    // This image's whole block is the buffer, placed in the other image's coordinates.
    const int32_t bx = ox - x, by = oy - y, bz = oz - z;
    // With x = -2, nx = 5 and ox = 7, xs is [0, 3) and bx is 9, so the copy starts at 9 in the
    // other image: both sides skip two pixels. The casts fit because the intervals now lie within
    // the image.
    const auto cx = static_cast<int32_t>(xs.begin), cy = static_cast<int32_t>(ys.begin);
    const auto cz = static_cast<int32_t>(zs.begin);
    const auto cnx = static_cast<int32_t>(xs.end - xs.begin), cny = static_cast<int32_t>(ys.end - ys.begin);
    const auto cnz = static_cast<int32_t>(zs.end - zs.begin);
    ilPixelLayout own;
    own.dataType = dataType;
    own.order = order;
    own.orientation = orientation;
    own.channelCount = size.c;
    // The other image does the copying, loading into this image's block or storing from it, and
    // its status is the result. Passing this image's layout lets it refuse a format it does not
    // share.
    if (direction != 0) {
        return other->getTile(cx + bx, cy + by, cz + bz, cnx, cny, cnz, pixelData, bx, by, bz, size.x, size.y,
                              size.z, &own);
    }
    return other->setTile(cx + bx, cy + by, cz + bz, cnx, cny, cnz, pixelData, bx, by, bz, size.x, size.y,
                          size.z, &own);
}

void ilKVMemoryImg::swapRedBlue(ilKVMemoryImg* image) {
    if (image == nullptr || image->validate() != 0 || image->pixelData == nullptr || image->size.c != 4 ||
        image->dataType != ilUChar) {
        return;
    }
    // Whole 32-bit words, so that the loop vectorises: bytes 0 and 2 trade places, 1 and 3 stay.
    auto* p = static_cast<uint8_t*>(image->pixelData);
    const int64_t count = static_cast<int64_t>(image->size.x) * image->size.y * image->size.z;
    for (int64_t i = 0; i < count; ++i, p += 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        // Bytes 11 22 33 44 load as 0x44332211 on a little-endian machine; the result 0x44112233
        // is stored as 33 22 11 44.
        v = (v & 0xff00ff00u) | ((v >> 16) & 0xffu) | ((v & 0xffu) << 16);
        std::memcpy(p, &v, 4);
    }
}
