/*
 * Serves reads of a single pixel value without storing pixels. A read converts the value to the
 * buffer's data type, then takes a direct byte loop when the layout matches the image and a
 * general copy view otherwise; copying out passes the value to the other image's fillTile, and
 * writing is refused. The tile methods call validate() first and hand back its non-zero status
 * before looking at their arguments. Channel count and data type follow the fill value, both at
 * construction and again in reset() when a new fill is pending.
 */
#include "Image/Memory/ConstImg.h"

#include <algorithm>
#include <cstring>

#include "Image/Base/CopyView.h"
#include "Base/DataType.h"

const ilTypeRecord ilConstImg::constRecord = {ilImage::imageRecord.identifier, &ilImage::imageRecord};

const ilTypeRecord* ilConstImg::typeRecord() const {
    return &constRecord;
}

ilConstImg::ilConstImg(const ilPixel& value) {
    setFill(value);
    // The channel count is read from fill, so setFill has to run first. One pixel is a nominal
    // extent: getTile does not clip to it.
    size = {1, 1, 1, fill.count};
    dataType = fill.type;
    order = ilInterleaved;
    colourModel = ilABGR;
    orientation = ilLowerLeft;
    settableMask |= 0x7e0;
}

ilConstImg::ilConstImg() : ilConstImg(ilZeroGreyPixel()) {}

void ilConstImg::reset() {
    // A changed fill may have another channel count or type, so both are taken over before the
    // defaults below are set.
    if ((pendingMask & ilFillBit) != 0) {
        size.c = fill.count;
        dataType = fill.type;
    }
    setDefaultColourModel();
    setDefaultRange(false);
    setPageGeometry(128, 128, 1, 0);
    checkColourModel();
    ilImage::reset();
}

int32_t ilConstImg::getTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, void* buffer,
                            int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                            const ilPixelLayout* layout) {
    if (const int32_t result = validate(); result != 0) {
        return result;
    }
    if (buffer == nullptr) {
        return ilStatusNoTarget;
    }
    const int32_t type = layout != nullptr ? layout->dataType : dataType;
    const int32_t bufferOrder = layout != nullptr ? layout->order : order;
    const int32_t count = layout != nullptr && layout->channelCount > 0 ? layout->channelCount : size.c;
    // The value in the buffer's data type, its channels still the image's.
    ilPixel value = fill;
    if (type != dataType)
        value.convert(fill, type, 0, nullptr);
    if (type == dataType && count == size.c && bufferOrder == order && type == ilUChar &&
        (count == 1 || count == 4) && bnz == 1) {
        // Overlap of the request and the buffer box, in 64 bits because x + nx can pass the 32-bit
        // range. With x = 10, nx = 5, bx = 8 and bnx = 10 the columns are 10 to 14, starting 2
        // pixels into the buffer row.
        const int64_t left = std::max<int64_t>(x, bx), bottom = std::max<int64_t>(y, by);
        const int64_t right = std::min<int64_t>(int64_t{x} + nx, int64_t{bx} + bnx);
        const int64_t top = std::min<int64_t>(int64_t{y} + ny, int64_t{by} + bny);
        // No overlap counts as success and leaves the buffer untouched.
        if (right <= left || top <= bottom) {
            return 0;
        }
        auto* out = static_cast<uint8_t*>(buffer);
        for (int64_t j = bottom; j < top; ++j) {
            uint8_t* row = out + ((j - by) * bnx + (left - bx)) * count;
            if (count == 1) {
                std::memset(row, value.data[0], static_cast<size_t>(right - left));
            } else {
                for (int64_t i = 0; i < right - left; ++i)
                    std::memcpy(row + 4 * i, value.data, 4);
            }
        }
        return 0;
    }
    ilCopyView destination = ilCopyView::ofBuffer(buffer, layout, dataType, order, size.c, {bx, by, bz, bnx, bny, bnz});
    destination.setRegion({x, y, z, nx, ny, nz});
    destination.copyFrom(ilCopyView(value, nullptr, nullptr, 0));
    return 0;
}

int32_t ilConstImg::setTile(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const void*, int32_t, int32_t,
                            int32_t, int32_t, int32_t, int32_t, const ilPixelLayout*) {
    if (const int32_t result = validate(); result != 0) {
        return result;
    }
    return ilStatusUnsupported;
}

int32_t ilConstImg::copyTileCfg(int32_t, int32_t, int32_t, int32_t nx, int32_t ny, int32_t nz, ilImage* other,
                                int32_t ox, int32_t oy, int32_t oz, const ilPixelLayout* layout,
                                int32_t direction) {
    if (const int32_t result = validate(); result != 0) {
        return result;
    }
    if (direction != 0) {
        return ilStatusUnsupported;
    }
    if (other == nullptr) {
        return ilStatusBadInput;
    }
    ilPixelLayout fillLayout;
    if (layout != nullptr)
        fillLayout = *layout;
    else
        ilPixelLayout::init(fillLayout, dataType, order, size.c, nullptr, 0, 0, colourModel);
    // fill.data is in the image's own type and order, so these override what the caller's layout
    // says; the change is made on a local copy.
    fillLayout.dataType = dataType;
    fillLayout.order = order;
    fillLayout.orientation = 0;  // the box is given in the other image's own coordinates
    if (layout != nullptr && fillLayout.channelCount == 0)
        fillLayout.channelCount = size.c;
    return other->fillTile(ox, oy, oz, nx, ny, nz, fill.data, &fillLayout, nullptr);
}
