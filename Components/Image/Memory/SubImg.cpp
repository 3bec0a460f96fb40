/*
 * Presents a window onto a parent image, possibly with other channels, orientation or data type,
 * while holding no pixels itself. reset takes over from the parent what was not set on the window.
 * Box reads and writes both go through forward, which moves the request into the parent's
 * coordinates and hands it on with a layout from effectiveLayout that names parent channels.
 * copyTileCfg instead builds a list with one entry per parent channel. The KV variant does not
 * fill the area outside the window itself, and it takes over the parent's fill value.
 */
#include "Image/Memory/SubImg.h"

#include <cstddef>

#include "Image/Base/CopyView.h"
#include "Base/DataType.h"

const ilTypeRecord ilSubImg::subRecord = {ilImage::imageRecord.identifier, &ilImage::imageRecord};
const ilTypeRecord ilKVSubImg::kvSubRecord = {ilImage::imageRecord.identifier, &ilImage::imageRecord};

const ilTypeRecord* ilSubImg::typeRecord() const {
    return &subRecord;
}
const ilTypeRecord* ilKVSubImg::typeRecord() const {
    return &kvSubRecord;
}

ilSubImg::ilSubImg(bool prefill, ilImage* parent, int32_t ox, int32_t oy, int32_t oz, int32_t offset,
                   const ilPixelLayout* sel)
    : prefillOutside(prefill) {
    init(parent, ox, oy, oz, offset, sel);
}

ilSubImg::ilSubImg(ilImage* parent, int32_t ox, int32_t oy, int32_t oz, int32_t offset, int32_t nx, int32_t ny,
                   int32_t nz, int32_t channels, const ilPixelLayout* sel)
    : ilSubImg(true, parent, ox, oy, oz, offset, sel) {
    setSizeXY(nx, ny);
    setSizeZ(nz);
    setChannelCount(channels);
}

ilSubImg::ilSubImg(ilImage* parent, int32_t ox, int32_t oy, int32_t oz, int32_t nx, int32_t ny, int32_t nz,
                   const ilPixelLayout* sel)
    : ilSubImg(true, parent, ox, oy, oz, 0, sel) {
    setSizeXY(nx, ny);
    setSizeZ(nz);
}

ilSubImg::ilSubImg(ilImage* parent, int32_t ox, int32_t oy, int32_t nx, int32_t ny, const ilPixelLayout* sel)
    : ilSubImg(true, parent, ox, oy, 0, 0, sel) {
    setSizeXY(nx, ny);
}

ilSubImg::ilSubImg(ilImage* parent, const ilPixelLayout* sel) : ilSubImg(true, parent, 0, 0, 0, 0, sel) {}

// A given sel replaces offset: its channel list, or else its first channel, decides which parent
// channels are shown. Constructors that take a size set it only after this has run.
void ilSubImg::init(ilImage* parent, int32_t ox, int32_t oy, int32_t oz, int32_t offset, const ilPixelLayout* sel) {
    settableMask |= 0x447ec;
    maxInputs = 1;
    setInput(parent, 0);
    parentOrigin = {ox, oy, oz, 0};
    if (sel != nullptr) {
        channelOffset = sel->channelList != nullptr ? 0 : sel->firstChannel;
        selection = *sel;
        if (sel->channelList != nullptr && sel->channelCount > 0) {
            // The list is copied and the pointer redirected to the copy, because the caller's
            // array may be gone by the time a request uses it.
            selectionList.assign(sel->channelList, sel->channelList + sel->channelCount);
            selection.channelList = selectionList.data();
        } else {
            selection.channelList = nullptr;
        }
        mark(ilSelectionBit);
    } else {
        channelOffset = offset;
        userSetMask &= ~ilSelectionBit;
    }
}

void ilSubImg::reset() {
    status = 0;
    ilImage* parent = getInput(0);
    if (parent == nullptr || parent->validate() != 0) {
        status = ilStatusBadInput;
        return;
    }
    inheritValues(parent);
    if ((userSetMask & ilSelectionBit) != 0) {
        if (selection.orientation > 0)
            setOrientation(selection.orientation);
        if (selection.dataType > 0)
            setDataType(selection.dataType);
        if (selection.order > 0)
            setOrder(selection.order);
        if (selection.channelCount > 0)
            setChannelCount(selection.channelCount);
        if (selection.colourModel > 0)
            setColourModel(selection.colourModel);
    } else {
        // Without a given selection the layout is rebuilt at every reset, so it follows a parent
        // whose type, order or orientation has changed.
        ilPixelLayout::init(selection, parent->dataType, parent->order, size.c, nullptr, channelOffset,
                            parent->orientation, parent->colourModel);
        selectionList.clear();
    }
    if ((userSetMask & ilOrientationBit) == 0)
        orientation = parent->orientation;
    if ((userSetMask & ilDataTypeBit) == 0)
        dataType = parent->dataType;
    if ((userSetMask & ilOrderBit) == 0)
        order = parent->order;
    if ((userSetMask & ilChannelCountBit) == 0)
        size.c = parent->size.c;
    // The channel count has to be settled first: a window showing one channel of a four-channel
    // parent cannot keep the parent's colour model and gets the default for one channel.
    if ((userSetMask & ilColourModelBit) == 0)
        colourModel = size.c == parent->size.c ? parent->colourModel : ilDefaultColourModel(size.c);
    inheritSize(parent);
    // A page size set on the window is handed to the parent, which serves the pixels; otherwise
    // the window adopts the parent's page size, expressed in its own orientation.
    if ((userSetMask & ilPageSizeBit) != 0)
        parent->setPageSize(pageSize.x, pageSize.y, pageSize.z, pageSize.c);
    else
        pageBytes = parent->getPageSize(pageSize, orientation);
    checkColourModel();
    if (status == 0)
        ilImage::reset();
}

// Translates the window's channel numbers into the parent's. The returned layout may point into
// list, so the caller must keep list alive and unchanged while using the layout.
ilPixelLayout ilSubImg::effectiveLayout(const ilPixelLayout* caller, std::vector<int32_t>& list) const {
    ilPixelLayout out;
    if (caller == nullptr) {
        out = selection;
        out.orientation = orientation;
        out.firstChannel = channelOffset;
        out.channelCount = size.c;
    } else {
        out = *caller;
        if (out.orientation == 0)
            out.orientation = orientation;
        if (out.channelCount == 0)
            out.channelCount = size.c;
        out.channelList = nullptr;
        if (selection.channelList == nullptr) {
            // Sub-image channels are parent channels from channelOffset on.
            out.firstChannel = channelOffset + caller->firstChannel;
            if (caller->channelList != nullptr) {
                list.resize(static_cast<std::size_t>(out.channelCount));
                // With channelOffset 1 the caller's list 2, -1, 0 becomes 3, -1, 1; negative
                // entries go on meaning no channel.
                for (int32_t i = 0; i < out.channelCount; ++i) {
                    const int32_t p = caller->channelList[i];
                    list[i] = p < 0 ? -1 : p + channelOffset;
                }
                out.channelList = list.data();
            }
        }
    }
    if (selection.channelList != nullptr) {
        list.resize(static_cast<std::size_t>(out.channelCount));
        for (int32_t i = 0; i < out.channelCount; ++i) {
            // Window channel p is looked up in the selection list, and anything out of range
            // becomes -1. With the selection list 2, 1, 0 in a three-channel window, a caller
            // asking for two channels from channel 1 gets the list 1, 0.
            const int32_t p = caller != nullptr && caller->channelList != nullptr ? caller->channelList[i]
                              : caller != nullptr                                 ? caller->firstChannel + i
                                                                                  : i;
            list[i] = p >= 0 && p < size.c && p < selection.channelCount ? selection.channelList[p] : -1;
        }
        out.channelList = list.data();
    }
    if (out.channelList != nullptr)
        out.firstChannel = 0;
    return out;
}

int32_t ilSubImg::forward(bool write, int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                          void* buffer, int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                          const ilPixelLayout* layout) {
    if (const int32_t result = validate(); result != 0) {
        return result;
    }
    ilImage* parent = getInput(0);
    if (parent == nullptr) {
        return ilStatusBadInput;
    }
    std::vector<int32_t> list;
    const ilPixelLayout effective = effectiveLayout(layout, list);
    const int32_t callerOrientation = layout != nullptr && layout->orientation != 0 ? layout->orientation : 0;
    ilTile region{x, y, z, nx, ny, nz}, box{bx, by, bz, bnx, bny, bnz};
    // Region and buffer box go through the same mappings and the same shift, which keeps their
    // relative position and with it the place of each pixel in the buffer.
    if (callerOrientation != 0) {
        mapRegion(callerOrientation, region, 0);
        mapRegion(callerOrientation, box, 0);
    }
    // Only reads of a prefilling window are clipped. A write, or a read in the KV variant, reaches
    // the parent with its full region even where that extends past the window.
    if (!write && prefillOutside) {
        ilTile clipped = region;
        if (clipRegion(clipped.x, clipped.y, clipped.z, clipped.nx, clipped.ny, clipped.nz, false) != 0) {
            // The requested box outside the window reads as the fill value.
            ilCopyView view = ilCopyView::ofBuffer(buffer, layout, dataType, order, size.c, {bx, by, bz, bnx, bny, bnz});
            // The view describes the caller's buffer, so it takes the coordinates as passed in,
            // not the mapped ones. The fill covers the whole request and must be written before
            // the parent's read, which then overwrites the part inside the window.
            view.setRegion({x, y, z, nx, ny, nz});
            view.copyFrom(ilCopyView(fill, nullptr, nullptr, 0));
            region = clipped;
            if (region.isEmpty()) {
                return 0;
            }
        }
    }
    // parentOrigin is measured in the window's orientation, so it is added after mapping from the
    // caller's orientation and before mapping to the parent's. With origin (100, 50) and equal
    // orientations, a request at (10, 20) becomes (110, 70).
    region.x += parentOrigin.x, region.y += parentOrigin.y, region.z += parentOrigin.z;
    box.x += parentOrigin.x, box.y += parentOrigin.y, box.z += parentOrigin.z;
    parent->mapRegion(orientation, region, effective.orientation);
    parent->mapRegion(orientation, box, effective.orientation);
    if (write)
        return parent->setTile(region.x, region.y, region.z, region.nx, region.ny, region.nz, buffer, box.x, box.y,
                               box.z, box.nx, box.ny, box.nz, &effective);
    return parent->getTile(region.x, region.y, region.z, region.nx, region.ny, region.nz, buffer, box.x, box.y,
                           box.z, box.nx, box.ny, box.nz, &effective);
}

int32_t ilSubImg::getTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, void* buffer,
                          int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                          const ilPixelLayout* layout) {
    return forward(false, x, y, z, nx, ny, nz, buffer, bx, by, bz, bnx, bny, bnz, layout);
}

int32_t ilSubImg::setTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, const void* buffer,
                          int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                          const ilPixelLayout* layout) {
    // The buffer is not written through this cast: on a write, forward skips the prefill and
    // passes the buffer only to the parent's setTile, which takes it as const.
    return forward(true, x, y, z, nx, ny, nz, const_cast<void*>(buffer), bx, by, bz, bnx, bny, bnz, layout);
}

int32_t ilSubImg::copyTileCfg(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, ilImage* other,
                              int32_t ox, int32_t oy, int32_t oz, const ilPixelLayout* layout, int32_t direction) {
    if (const int32_t result = validate(); result != 0) {
        return result;
    }
    if (other != nullptr) {
        other->validate();  // its colour model decides whether the copy converts
    }
    if (needsColourConversion(other, layout)) {
        return copyConvertingColours(x, y, z, nx, ny, nz, other, ox, oy, oz, direction);
    }
    ilImage* parent = getInput(0);
    if (parent == nullptr || other == nullptr) {
        return ilStatusBadInput;
    }
    // The copy is described per parent channel, which leaves room for one window channel each, so
    // a selection that is not one to one cannot be expressed.
    if (selection.channelList != nullptr && !ilPixelLayout::isOneToOne(selection)) {
        return ilStatusNoMemory;
    }
    // L describes, for each parent channel, the channel of other that takes part (-1 for none).
    ilPixelLayout l;
    if (layout != nullptr)
        l = *layout;
    else
        ilPixelLayout::init(l, ilNoDataType, ilNoOrder, 0, nullptr, 0, 0, 0);
    const int32_t parentChannels = parent->size.c;
    l.channelCount = parentChannels;
    l.firstChannel = 0;
    l.orientation = 0;
    std::vector<int32_t> shown(static_cast<std::size_t>(parentChannels), -1);  // parent channel -> sub channel
    if (selection.channelList != nullptr) {
        ilPixelLayout::inverseMap(selection, parentChannels, shown.data());
    } else {
        for (int32_t s = 0; s < size.c; ++s) {
            if (channelOffset + s >= 0 && channelOffset + s < parentChannels)
                shown[static_cast<std::size_t>(channelOffset + s)] = s;
        }
    }
    std::vector<int32_t> list(static_cast<std::size_t>(parentChannels), -1);
    // Joins the two maps. With a four-channel parent, channelOffset 1 and two window channels,
    // shown is -1, 0, 1, -1; a layout starting at channel 2 of other turns this into -1, 2, 3, -1,
    // so parent channels 0 and 3 take no part.
    for (int32_t k = 0; k < parentChannels; ++k) {
        const int32_t s = shown[static_cast<std::size_t>(k)];
        if (s < 0 || s >= size.c)
            continue;
        if (layout != nullptr && layout->channelList != nullptr)
            list[static_cast<std::size_t>(k)] = s < layout->channelCount ? layout->channelList[s] : -1;
        else
            list[static_cast<std::size_t>(k)] = (layout != nullptr ? layout->firstChannel : 0) + s;
    }
    l.channelList = list.data();
    ilTile region{x, y, z, nx, ny, nz};
    if (layout != nullptr && layout->orientation != 0)
        mapRegion(layout->orientation, region, 0);
    region.x += parentOrigin.x, region.y += parentOrigin.y, region.z += parentOrigin.z;
    parent->mapRegion(orientation, region, 0);
    return parent->copyTileCfg(region.x, region.y, region.z, region.nx, region.ny, region.nz, other, ox, oy, oz, &l,
                               direction);
}

// Asks down the chain, so a window on another window answers with what lies beneath both.
ilImage* ilSubImg::underlyingImage() {
    ilImage* parent = getInput(0);
    return parent != nullptr ? parent->underlyingImage() : nullptr;
}

// ---- ilKVSubImg --------------------------------------------------------------------------------------------

void ilKVSubImg::takeParentFill(ilImage* parent) {
    if (parent == nullptr) {
        return;
    }
    kind = 6;
    // The fill is read only after validation, so that it reflects the parent's settled state.
    parent->validate();
    fill = parent->fill;
}

ilKVSubImg::ilKVSubImg(ilImage* parent, int32_t ox, int32_t oy, int32_t oz, int32_t offset, int32_t nx, int32_t ny,
                       int32_t nz, int32_t channels, const ilPixelLayout* sel)
    : ilSubImg(false, parent, ox, oy, oz, offset, sel) {
    takeParentFill(parent);
    setSizeXY(nx, ny);
    setSizeZ(nz);
    setChannelCount(channels);
}

ilKVSubImg::ilKVSubImg(ilImage* parent, int32_t ox, int32_t oy, int32_t oz, int32_t nx, int32_t ny, int32_t nz,
                       const ilPixelLayout* sel)
    : ilSubImg(false, parent, ox, oy, oz, 0, sel) {
    takeParentFill(parent);
    setSizeXY(nx, ny);
    setSizeZ(nz);
}

ilKVSubImg::ilKVSubImg(ilImage* parent, int32_t ox, int32_t oy, int32_t nx, int32_t ny, const ilPixelLayout* sel)
    : ilSubImg(false, parent, ox, oy, 0, 0, sel) {
    takeParentFill(parent);
    setSizeXY(nx, ny);
}

ilKVSubImg::ilKVSubImg(ilImage* parent, const ilPixelLayout* sel) : ilSubImg(false, parent, 0, 0, 0, 0, sel) {
    takeParentFill(parent);
}

void ilKVSubImg::reset() {
    // The base reset comes first because it settles pageSize and dataType. The byte count is then
    // worked out from the window's own data type, which may differ from the parent's: a page of
    // 128 × 128 × 1 × 4 has 65536 elements. The product is formed in 64 bits, and a page size with
    // a zero in it gives 0 bytes.
    ilSubImg::reset();
    const int64_t n = int64_t{pageSize.x} * pageSize.y * pageSize.z * pageSize.c;
    pageBytes = n > 0 ? ilDataTypeSize(dataType, n) : 0;
}
