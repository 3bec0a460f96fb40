/*
 * Stores an image as one block of memory and serves reads, writes, fills, copies and page requests
 * from it. Each of these validates first; reset settles type, order and sizes, from the input
 * where there is one, and then allocates a zeroed block unless the caller supplied the memory.
 * Pixel transfers describe block and buffer as ilCopyView objects and let copyFrom move and
 * convert the data. ownedBytes decides ownership: above zero the image frees the block, at zero
 * the block belongs to the caller. The cached memoryPage depends on the block and sizes and has to
 * go when they change.
 */
#include "Image/Memory/MemoryImg.h"

#include <cstdint>
#include <cstring>

#include "Base/MemoryHooks.h"
#include "Image/Base/CopyView.h"
#include "Base/DataType.h"
#include "Image/Base/Page.h"

namespace {

// Bytes of the block of an image of the sizes; -1 when they cannot be held.
int64_t blockBytes(int32_t type, const ilXYZCstruct<int32_t>& s) {
    // A negative element count becomes -1, which reset treats as memory that cannot be had. A size
    // of zero gives 0 bytes, which reset treats as an incomplete image.
    const int64_t n = ilElementCount(s.x, s.y, s.z, s.c);
    return n < 0 ? -1 : ilDataTypeSize(type, n);
}

}  // namespace

const ilTypeRecord ilMemoryImg::memoryRecord = {ilImage::imageRecord.identifier, &ilImage::imageRecord};

const ilTypeRecord* ilMemoryImg::typeRecord() const {
    return &memoryRecord;
}

// Shared by the constructors. It allocates nothing; the block is created by reset, so sizes and
// type may still change before the first validation.
void ilMemoryImg::initialise(const ilXYZCstruct<int32_t>& imageSize, int32_t type, int32_t pixelOrder) {
    maxInputs = 1;
    kind = 1;
    size = imageSize;
    dataType = type;
    order = pixelOrder;
    orientation = ilLowerLeft;
    colourModel = ilRGBA;
    setDefaultColourModel();
    setDefaultRange(false);
    setPageGeometry(size.x, size.y, size.z, 0);
    settableMask |= 0x7ec;
}

ilMemoryImg::ilMemoryImg(const ilXYZCstruct<int32_t>& imageSize, int32_t type, int32_t pixelOrder) {
    initialise(imageSize, type, pixelOrder);
}

ilMemoryImg::ilMemoryImg(void* data, const ilXYZCstruct<int32_t>& imageSize, int32_t type, int32_t pixelOrder) {
    initialise(imageSize, type, pixelOrder);
    // ownedBytes stays zero, which marks the memory as the caller's: reset does not replace it and
    // the destructor does not free it.
    pixelData = data;
}

ilMemoryImg::ilMemoryImg(void* data, int32_t, const ilXYZCstruct<int32_t>& imageSize, int32_t type,
                         int32_t pixelOrder)
    : ilMemoryImg(data, imageSize, type, pixelOrder) {}

ilMemoryImg::ilMemoryImg(ilImage* image, bool reload) {
    if (image == nullptr) {
        // A missing source still leaves a well-formed empty image, whose status carries the error.
        initialise({0, 0, 0, 0}, ilNoDataType, ilNoOrder);
        status = ilStatusBadInput;
        return;
    }
    // The source must be validated before its size, type and order are read, as validation may be
    // what determines them.
    image->validate();
    initialise(image->size, image->dataType, image->order);
    setInput(image, 0);
    resolvedInput = image;
    setSourceImage(image);
    reloadOnReset = reload;
    // Without reloading, the pixels are fetched once here. With it, each successful reset fetches
    // them, so nothing needs to be read yet.
    if (!reloadOnReset)
        loadFromInput();
}

ilMemoryImg::ilMemoryImg() {
    // One plane but no width, height or channels: validation reports the image as incomplete until
    // these and the type and order are set.
    initialise({0, 0, 1, 0}, ilNoDataType, ilNoOrder);
}

ilMemoryImg::~ilMemoryImg() {
    delete memoryPage;
    releaseMemory();
}

void ilMemoryImg::releaseMemory() {
    // The block is returned with omFree, so memory handed over with ownership must come from the
    // matching allocator. Memory of the caller is neither freed nor forgotten: pixelData keeps
    // pointing to it.
    if (ownedBytes > 0 && pixelData != nullptr)
        omFree(pixelData);
    if (ownedBytes > 0)
        pixelData = nullptr;
    ownedBytes = 0;
}

void ilMemoryImg::reset() {
    resolvedInput = getInput(0);
    if (ilImage* input = resolvedInput) {
        const int32_t inputStatus = input->validate();
        // Properties the user has set win over those of the input; the others follow the input at
        // every reset.
        if ((userSetMask & ilColourModelBit) == 0)
            colourModel = input->colourModel;
        if ((userSetMask & ilDataTypeBit) == 0)
            dataType = input->dataType;
        if ((userSetMask & ilOrderBit) == 0)
            order = input->order;
        if ((userSetMask & ilOrientationBit) == 0)
            orientation = input->orientation;
        inheritValues(input);
        inheritSize(input);
        setPageGeometry(size.x, size.y, size.z, 0);
        // Set after the properties were taken over, so an image with a failing input still
        // describes itself by the input's values.
        if (inputStatus != 0)
            status = ilStatusBadInput;
    } else {
        setDefaultColourModel();
        setDefaultRange(false);
        setPageGeometry(size.x, size.y, size.z, 0);
    }
    checkColourModel();
    // The page refers to the block and sizes that may be replaced below, so it is dropped first;
    // getPages builds it again on demand.
    delete memoryPage;
    memoryPage = nullptr;
    if (status != 0) {
        return;  // an image in error keeps its status and its block
    }
    // Entered when there is no block or the image owns it; caller-owned memory is left in place
    // whatever the sizes now require.
    if (pixelData == nullptr || ownedBytes > 0) {
        const int64_t needed = blockBytes(dataType, size);
        // A block of the right byte count is kept together with its pixels, even if the sizes
        // differ: 200 × 100 becoming 100 × 200 reuses it. The negative case is tested first
        // because its unsigned conversion would be a huge number.
        if (needed < 0 || static_cast<uint64_t>(needed) != ownedBytes) {
            releaseMemory();
            // New blocks are zeroed: callers may rely on a fresh image reading as zero.
            void* block = needed > 0 ? omMalloc(static_cast<size_t>(needed)) : nullptr;
            if (block != nullptr) {
                std::memset(block, 0, static_cast<size_t>(needed));
                pixelData = block;
                ownedBytes = static_cast<uint64_t>(needed);
            }
        }
    }
    // A byte count of -1 passes as complete on purpose of this test, so that an oversized image
    // ends with ilStatusNoMemory below and not as incomplete.
    const bool complete = dataType != ilNoDataType && order != ilNoOrder && blockBytes(dataType, size) != 0;
    if (!complete) {
        if (status == 0)
            status = ilStatusIncomplete;  // an earlier error (a missing input) is kept
        return;
    }
    if (pixelData == nullptr)
        status = ilStatusNoMemory;
    if (status != 0)
        return;
    // Reached only with a block in place and no error, which loading from the input depends on.
    ilImage::reset();
    if (reloadOnReset)
        loadFromInput();
}

void ilMemoryImg::loadFromInput() {
    if (validate() != 0 || resolvedInput == nullptr) {
        return;
    }
    // The layout names this image's own type, order, channel count and orientation, so any
    // conversion is left to the input and the block receives pixels it can store as they are.
    ilPixelLayout layout;
    ilPixelLayout::init(layout, dataType, order, size.c, nullptr, 0, orientation, 0);
    resolvedInput->getTile(0, 0, 0, size.x, size.y, size.z, pixelData, 0, 0, 0, size.x, size.y, size.z, &layout);
}

void ilMemoryImg::setData(void* data, uint64_t bytes, bool takeOwnership) {
    // The page has to go before the block it refers to is released.
    delete memoryPage;
    memoryPage = nullptr;
    releaseMemory();
    pixelData = data;
    // Without ownership the byte count is dropped, since a count above zero is what makes
    // releaseMemory free the block.
    ownedBytes = takeOwnership && data != nullptr ? bytes : 0;
}

int32_t ilMemoryImg::useMemory(void* data) {
    releaseMemory();
    pixelData = data;
    ownedBytes = 0;
    // Marking the inputs as changed makes users of this image notice the new memory.
    return mark(ilInputsBit);
}

int32_t ilMemoryImg::commitToSource() {
    ilImage* source = getSourceImage();
    // Expressed as a read by the source from this image (direction 1), so the source applies its
    // own clipping and conversion. Without a source there is nothing to do and the result is 0.
    return source != nullptr ? source->copyTileCfg(0, 0, 0, size.x, size.y, size.z, this, 0, 0, 0, nullptr, 1) : 0;
}

void ilMemoryImg::mapFromLayout(const ilPixelLayout* layout, ilTile& region, ilTile& box, bool& mirrorX,
                                bool& mirrorY, bool& transpose) {
    // Region and buffer box are mapped together so that they stay in one coordinate frame. If the
    // layout has no orientation, or the same one, the flags are not touched, so callers have to
    // start them as false.
    if (layout != nullptr && layout->orientation != 0 && layout->orientation != orientation) {
        mapRegion(layout->orientation, region, 0, mirrorX, mirrorY, transpose);
        mapRegion(layout->orientation, box, 0);
    }
}

ilCopyView ilMemoryImg::memoryView() const {
    return ilCopyView(pixelData, dataType, order, size.c, nullptr, size.x, size.y, size.z, 0, 0, 0, 0);
}

namespace {

// The caller's buffer as a view, with the region and the orientation mapping applied.
ilCopyView bufferView(const void* buffer, const ilPixelLayout* layout, int32_t dataType, int32_t order,
                      int32_t channels, const ilTile& box, const ilTile& region, bool mirrorX, bool mirrorY,
                      bool transpose) {
    ilCopyView view = ilCopyView::ofBuffer(buffer, layout, dataType, order, channels, box);
    view.setRegion(region);
    view.reverseX = mirrorX;
    view.reverseY = mirrorY;
    view.transposed = transpose;
    // Comes last, once the region, the reversals and the transposition are all in the view.
    view.computeStrides();
    return view;
}

}  // namespace

int32_t ilMemoryImg::getTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, void* buffer,
                             int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                             const ilPixelLayout* layout) {
    if (const int32_t result = validate(); result != 0) {
        return result;
    }
    if (buffer == nullptr) {
        return ilStatusNoTarget;
    }
    ilTile region{x, y, z, nx, ny, nz}, box{bx, by, bz, bnx, bny, bnz};
    bool mx = false, my = false, tr = false;
    mapFromLayout(layout, region, box, mx, my, tr);
    ilCopyView destination = bufferView(buffer, layout, dataType, order, size.c, box, region, mx, my, tr);
    destination.copyFrom(memoryView());
    // What lies outside the image reads as the fill value.
    const ilTile own{0, 0, 0, size.x, size.y, size.z};
    // The image's own box is passed as the hole, so the pixels just copied are not overwritten.
    // Reading columns 90 to 109 of an image 100 wide takes 90 to 99 from the block and 100 to 109
    // from the fill value.
    destination.copyFrom(ilCopyView(fill, &own, nullptr, 0));
    return 0;
}

int32_t ilMemoryImg::setTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                             const void* buffer, int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny,
                             int32_t bnz, const ilPixelLayout* layout) {
    if (const int32_t result = validate(); result != 0) {
        return result;
    }
    if (buffer == nullptr) {
        return ilStatusNoTarget;
    }
    ilTile region{x, y, z, nx, ny, nz}, box{bx, by, bz, bnx, bny, bnz};
    bool mx = false, my = false, tr = false;
    mapFromLayout(layout, region, box, mx, my, tr);
    const ilCopyView source = bufferView(buffer, layout, dataType, order, size.c, box, ilTile{}, mx, my, tr);
    ilCopyView destination = memoryView();
    destination.setRegion(region);
    // Tested after the mapping, on the region in this image's own orientation. The region limits
    // the destination, while the source view covers the whole buffer box.
    if (!region.isEmpty())
        destination.copyFrom(source);
    mark(ilPixelsChanged);
    return 0;
}

int32_t ilMemoryImg::fillTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                              const void* pixel, const ilPixelLayout* layout, const ilTile* hole) {
    if (const int32_t result = validate(); result != 0) {
        return result;
    }
    // A layout with a channel count of 0 falls back to the image's own count.
    const int32_t count = layout != nullptr && layout->channelCount > 0 ? layout->channelCount : size.c;
    ilPixel value;
    if (layout != nullptr && layout->dataType != dataType) {
        // Raw values of the layout's type, converted as numbers; the layout's channel positions are kept.
        const ilPixel raw(layout->dataType, count, pixel);
        value.convert(raw, dataType, count, nullptr);
    } else {
        value.set(dataType, count, pixel);
    }
    ilTile region{x, y, z, nx, ny, nz};
    // A copy, because the mapping below changes the box and the caller's hole is const. Hole and
    // region must both be mapped, or the spared area would end up in the wrong place.
    ilTile holeBox = hole != nullptr ? *hole : ilTile{};
    if (layout != nullptr && layout->orientation != 0 && layout->orientation != orientation) {
        mapRegion(layout->orientation, region, 0);
        if (hole != nullptr)
            mapRegion(layout->orientation, holeBox, 0);
    }
    ilCopyView destination = memoryView();
    destination.setRegion(region);
    if (!region.isEmpty()) {
        const int32_t* list = layout != nullptr ? layout->channelList : nullptr;
        // A channel list takes precedence; the first channel counts only without one.
        const int32_t first = layout != nullptr && list == nullptr ? layout->firstChannel : 0;
        destination.copyFrom(ilCopyView(value, hole != nullptr ? &holeBox : nullptr, list, first));
    }
    mark(ilPixelsChanged);
    return 0;
}

int32_t ilMemoryImg::copyTileCfg(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                                 ilImage* other, int32_t ox, int32_t oy, int32_t oz, const ilPixelLayout* layout,
                                 int32_t direction) {
    if (const int32_t result = validate(); result != 0) {
        return result;
    }
    if (other == nullptr) {
        return ilStatusBadInput;
    }
    // The other image's frame relative to this one, in 64 bits: a box that would reach beyond 32-bit
    // coordinates on either side is refused.
    const int64_t offsets[3] = {int64_t{ox} - x, int64_t{oy} - y, int64_t{oz} - z};
    const int32_t sizes[3] = {size.x, size.y, size.z};
    for (int32_t k = 0; k < 3; ++k) {
        // With x = 0, ox = 2147483600 and a width of 100, the box would end at 2147483700, above
        // the limit of 2147483647, so the copy is refused before the offsets are narrowed.
        if (offsets[k] < INT32_MIN || offsets[k] + sizes[k] > INT32_MAX)
            return ilStatusBadInput;
    }
    const auto bx = static_cast<int32_t>(offsets[0]), by = static_cast<int32_t>(offsets[1]),
               bz = static_cast<int32_t>(offsets[2]);
    // Clip to this image; the other image's region moves with the clipped origin.
    int32_t cx = x, cy = y, cz = z, cnx = nx, cny = ny, cnz = nz;
    // Uses this image's bounds. The c-values are the clipped request; the original x to nz are
    // still needed for the fill outside the image.
    clipRegion(cx, cy, cz, cnx, cny, cnz, false);
    other->validate();  // its colour model decides whether the copy converts
    if (needsColourConversion(other, layout)) {
        // Only what the target holds is converted: writes beyond an in-memory target have no effect.
        if (direction != 0) {
            if (cnx <= 0 || cny <= 0 || cnz <= 0)
                return 0;
            return copyConvertingColours(cx, cy, cz, cnx, cny, cnz, other, cx + bx, cy + by, cz + bz,
                                         direction);
        }
        // When writing to an in-memory target, the clip follows the target and not this image, so
        // a part of the request outside this image still reaches the conversion. Subtracting bx,
        // by and bz takes the clipped origin back to this image's coordinates.
        if (auto* target = dynamic_cast<ilMemoryImg*>(other)) {
            int32_t tx = ox, ty = oy, tz = oz, tnx = nx, tny = ny, tnz = nz;
            target->clipRegion(tx, ty, tz, tnx, tny, tnz, false);
            if (tnx <= 0 || tny <= 0 || tnz <= 0)
                return 0;
            return copyConvertingColours(tx - bx, ty - by, tz - bz, tnx, tny, tnz, other, tx, ty, tz,
                                         direction);
        }
        // Any other target converts only this image's plane; the rest takes the converted fill value.
        return copyConvertingClipped(x, y, z, nx, ny, nz, other, ox, oy, oz, direction);
    }
    const ilPixelLayout theirs = layoutForOther(layout);
    int32_t result = 0;
    if (direction != 0) {
        // The block serves as the buffer, with its box placed at (bx, by, bz) in the other image's
        // frame. For x = 10 and ox = 110, bx is 100 and the pixel at 110 goes to block column 10.
        // An empty clip counts as success.
        if (cnx > 0 && cny > 0 && cnz > 0)
            result = other->getTile(cx + bx, cy + by, cz + bz, cnx, cny, cnz, pixelData, bx, by, bz, size.x,
                                    size.y, size.z, &theirs);
    } else {
        if (cnx > 0 && cny > 0 && cnz > 0)
            result = other->setTile(cx + bx, cy + by, cz + bz, cnx, cny, cnz, pixelData, bx, by, bz, size.x,
                                    size.y, size.z, &theirs);
        if (result != 0) {
            return result;
        }
        // The part of the request outside this image takes this image's fill value.
        const ilTile own{bx, by, bz, size.x, size.y, size.z};
        ilPixelLayout fillLayout = theirs;
        // The fill value is stored in its own data type, so the layout must name that type for its
        // bytes to be read correctly.
        fillLayout.dataType = fill.type;
        // A fill value with a different channel count cannot be described by this layout; null is
        // passed then, which ilKVMemoryImg::fillTile replaces with the target's own fill value.
        const bool whole = fill.count == size.c;
        result = other->fillTile(ox, oy, oz, nx, ny, nz, whole ? fill.data : nullptr, &fillLayout, &own);
        if (result == ilStatusNoFill)
            result = 0;  // a class without fills keeps what lies outside
    }
    if (result == 0)
        mark(ilPixelsChanged);
    return result;
}

int32_t ilMemoryImg::getPages(ilPageRequest* requests, int32_t, int32_t count) {
    if (const int32_t result = validate(); result != 0) {
        return result;
    }
    for (int32_t i = 0; i < count; ++i) {
        ilPageRequest& r = requests[i];
        r.status = 0;
        r.page = nullptr;
        // A request whose origin lies outside the image keeps its null page, and the loop goes on
        // with the others.
        if (!pageOriginInside(r))
            continue;
        // One page spans the whole image, is created on first use and is shared by all requests.
        // It belongs to the image and is deleted by reset, setData and the destructor.
        if (memoryPage == nullptr)
            memoryPage = new ilPage(size.x, size.y, size.z, size.c, pixelData);
        r.page = memoryPage;
    }
    return 0;
}

// Nothing to release: the pages handed out are the image's own shared memoryPage, which other
// requests may still be using.
void ilMemoryImg::freePages(ilPageRequest*, int32_t) {}
