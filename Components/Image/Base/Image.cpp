/*
 * Links images into a graph where a change is noted at once and worked out later, and moves boxes
 * of pixels between images, buffers and pages. Setters store a value and call mark, which tells
 * the links fed by this one; validate later settles the inputs, then calls reset, so code here
 * validates before it relies on size, type or range. Copies between images clip to the plane of
 * the image they are called on, go through a temporary buffer with getTile and setTile, and
 * convert colours when the models differ. Beyond the plane, a copy out uses fillTile or falls back
 * to blocks.
 */
#include "Image/Base/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "Base/MemoryHooks.h"
#include "Base/DataType.h"
#include "Image/Base/Page.h"

namespace {

constexpr const char* kImageIdentifier = "ilImage";

}  // namespace

// ---- ilLink -------------------------------------------------------------------------------------------------

const ilTypeRecord ilLink::linkRecord = {"ilLink", nullptr};

ilLink::ilLink() = default;

// Outputs are plain pointers without a reference, so they are just dropped, while each input holds
// a reference that has to be given back. The input list is emptied before the loop, so anything
// that release sets off finds no inputs here.
ilLink::~ilLink() {
    outputs.clear();
    for (InputEntry& entry : std::exchange(inputs, {})) {
        if (entry.link != nullptr) {
            // This link leaves the input's output list before the release, since the release may
            // destroy the input.
            entry.link->removeOutput(this);
            entry.link->release();
        }
    }
}

const ilTypeRecord* ilLink::typeRecord() const {
    return &linkRecord;
}

// Returns how far up the parent chain the record lies, counted from 1, so the result also works as
// a truth value. For an ilImage its own record gives 1, the ilLink record gives 2 and an unrelated
// one gives 0.
int32_t ilLink::isKindOf(const ilTypeRecord* record) const {
    int32_t steps = 1;
    for (const ilTypeRecord* r = typeRecord(); r != nullptr; r = r->parent, ++steps) {
        if (r == record)
            return steps;
    }
    return 0;
}

const char* ilLink::classId(int32_t level) const {
    return level <= 0 ? typeRecord()->identifier : nullptr;
}

// Notes a change and passes it on to the outputs. The ilPixelsChanged bit has two roles: in the
// argument it says that pixels changed while the attributes stand, and in pendingMask it records
// that the outputs have been told since the last validation.
int32_t ilLink::mark(uint32_t bits) {
    if (bits == 0) {
        return 0;
    }
    uint32_t attributes = bits;
    if ((bits & (ilKeepOutputsUntold | ilPixelsChanged)) != 0) {
        // Clears bits 29 and 30, which are flags to this method and not attributes. A call with
        // nothing but flags is checked and recorded as a change of inputs.
        attributes = bits & 0x9fffffffu;
        if (attributes == 0)
            attributes = ilInputsBit;
    }
    // Refused before any mask is touched, so a failing call leaves the link as it was.
    if ((attributes & ~settableMask) != 0) {
        return ilStatusUnsupported;
    }
    userSetMask |= attributes;
    if ((bits & ilPixelsChanged) == 0) {
        // The hook runs on the first change after a validation. Of two setters called in a row,
        // the second finds pendingMask already non-zero and adds its bit without another call.
        if (pendingMask == 0)
            changed(bits);
        pendingMask |= attributes;
    }
    // Stops when the outputs already know, when the caller asked for silence, or when the mark
    // comes from inside validate. Without the first test each further setter would walk the whole
    // graph below again.
    if ((pendingMask & ilPixelsChanged) != 0 || (bits & ilKeepOutputsUntold) != 0 ||
        (pendingMask & ilValidating) != 0) {
        return 0;
    }
    // Set before the outputs are told, so a second mark stops above. After a pure pixel change on
    // a settled link pendingMask is still 0 and stays so: the link needs no reset, and the next
    // pixel change is passed on again.
    if (pendingMask != 0)
        pendingMask |= ilPixelsChanged;
    // Over a copy, as marking an output may change the list; a single output needs no copy (the links of
    // a long undo chain each have one, and the walk goes up the whole chain).
    if (outputs.size() == 1) {
        outputs.front()->mark(ilInputsBit);
        return 0;
    }
    for (ilLink* out : std::vector<ilLink*>(outputs.begin(), outputs.end()))
        out->mark(ilInputsBit);
    return 0;
}

// Brings the link up to date if something is pending, depth first through its inputs. A mask with
// nothing but its top two bits set counts as settled. The inputs' own results are not returned
// from here; the caller gets this link's status.
int32_t ilLink::validate() {
    if ((pendingMask & 0x3fffffffu) == 0 || (pendingMask & ilValidating) != 0) {
        return status;
    }
    // Guards against re-entry: reset may call getters that validate, as ilImage::reset does
    // through getMinimum, and they return at once while this bit is set.
    pendingMask |= ilValidating;
    int32_t deepest = -1;
    for (const InputEntry& entry : inputs) {
        if (entry.link != nullptr) {
            entry.link->validate();
            deepest = std::max(deepest, entry.link->depth);
        }
    }
    // A link without inputs gets depth 0, and any other gets one more than its deepest input. This
    // is set before reset, which can therefore rely on it.
    depth = deepest + 1;
    reset();
    // Wipes the guard, the note that outputs were told and any bits marked during reset, so the
    // next change starts afresh.
    pendingMask = 0;
    settableMask &= ~ilValidating;
    return status;
}

// Connects an image to the slot with this id, or empties the slot when image is null. Slots are
// found by id and not by position in the list, so they may be filled in any order. Setting the
// same image again changes nothing and marks nothing.
int32_t ilLink::setInput(ilImage* image, int32_t index) {
    if (index < 0 || index >= maxInputs) {
        return ilStatusNoSuchInput;
    }
    auto entry = std::find_if(inputs.begin(), inputs.end(), [&](const InputEntry& e) { return e.id == index; });
    if (entry != inputs.end()) {
        if (entry->link == image) {
            return 0;
        }
        // Retained before the old image is released, because the old one may hold the last other
        // reference to the new one, for instance as its own input.
        if (image != nullptr)
            image->retain();
        ilImage* old = std::exchange(entry->link, image);
        if (old != nullptr) {
            old->removeOutput(this);
            old->release();
        }
    } else {
        if (image != nullptr)
            image->retain();
        inputs.push_back({image, index});
    }
    // One entry is added for each slot, so an image that feeds two slots of this link is listed
    // twice. This balances removeOutput, which takes out one entry per call.
    if (image != nullptr)
        image->outputs.push_back(this);
    return mark(ilInputsBit);
}

// Removes the first slot that holds the link, slot and all, while the remaining slots keep their
// ids. Null matches nothing, so a slot emptied through setInput(nullptr, index) is not found here.
int32_t ilLink::removeInput(ilLink* link) {
    auto entry =
        std::find_if(inputs.begin(), inputs.end(), [&](const InputEntry& e) { return link != nullptr && e.link == link; });
    if (entry == inputs.end()) {
        return ilStatusNoSuchInput;
    }
    ilImage* old = entry->link;
    inputs.erase(entry);
    old->removeOutput(this);
    old->release();
    return mark(ilInputsBit);
}

ilImage* ilLink::getInput(int32_t index) const {
    for (const InputEntry& entry : inputs) {
        if (entry.id == index)
            return entry.link;
    }
    return nullptr;
}

// One more than the highest id in use, not the number of connected images: with slots 0 and 3
// filled the result is 4, and getInput returns null for 1 and 2.
int32_t ilLink::inputCount() const {
    int32_t count = 0;
    for (const InputEntry& entry : inputs)
        count = std::max(count, entry.id + 1);
    return count;
}

ilLink* ilLink::output(int32_t i) const {
    return i >= 0 && i < outputCount() ? outputs[static_cast<size_t>(i)] : nullptr;
}

// Takes out a single entry and leaves the reference count alone, since outputs are not retained. A
// link that is not in the list is ignored.
void ilLink::removeOutput(ilLink* link) {
    auto it = std::find(outputs.begin(), outputs.end(), link);
    if (it != outputs.end())
        outputs.erase(it);
}

// ---- ilImage: construction and attributes ---------------------------------------------------------------

const ilTypeRecord ilImage::imageRecord = {kImageIdentifier, &ilLink::linkRecord};

ilImage::ilImage() : ilImage(ilXYZCstruct<int32_t>{1, 1, 1, 1}) {}

ilImage::ilImage(const ilXYZCstruct<int32_t>& imageSize) : size(imageSize) {
    // An empty fill marks the value as not chosen yet; reset gives it a type and channels once the
    // data type is known.
    fill.set(ilNoDataType, 0, nullptr);
    const double zero = 0.0;
    minimum.set(ilDouble, 1, &zero);
    maximum.set(ilDouble, 1, &zero);
    settableMask |= ilMinimumBit | ilMaximumBit | ilRangeBit | ilFillBit;
}

const ilTypeRecord* ilImage::typeRecord() const {
    return &imageRecord;
}

// Common path of the integer setters. The bit is checked before the field is written, so a refused
// call leaves the old value in place.
int32_t ilImage::setAttribute(int32_t& field, int32_t value, uint32_t bit) {
    if ((settableMask & bit) == 0) {
        return ilStatusUnsupported;
    }
    if (field == value) {
        // Even an unchanged value is recorded as chosen by the user, so later defaults and
        // inherited values leave it alone. Nothing changed, so there is no mark.
        userSetMask |= bit;
        return 0;
    }
    field = value;
    return mark(bit);
}

int32_t ilImage::setFill(const ilPixel& pixel) {
    if ((settableMask & ilFillBit) == 0) {
        return ilStatusUnsupported;
    }
    if (!fill.differs(pixel)) {
        return 0;
    }
    fill = pixel;
    return mark(ilFillBit);
}

int32_t ilImage::setDataType(int32_t code) {
    return setAttribute(dataType, code, ilDataTypeBit);
}
int32_t ilImage::setOrder(int32_t code) {
    return setAttribute(order, code, ilOrderBit);
}
int32_t ilImage::setChannelCount(int32_t n) {
    return setAttribute(size.c, n, ilChannelCountBit);
}
int32_t ilImage::setColourModel(int32_t code) {
    return setAttribute(colourModel, code, ilColourModelBit);
}
int32_t ilImage::setOrientation(int32_t code) {
    return setAttribute(orientation, code, ilOrientationBit);
}
int32_t ilImage::setSizeX(int32_t n) {
    return setAttribute(size.x, n, ilSizeXBit);
}
int32_t ilImage::setSizeY(int32_t n) {
    return setAttribute(size.y, n, ilSizeYBit);
}
int32_t ilImage::setSizeZ(int32_t n) {
    return setAttribute(size.z, n, ilSizeZBit);
}
// If x is refused, y is not tried. When both change, the second mark finds the first still pending
// and does not tell the outputs again.
int32_t ilImage::setSizeXY(int32_t x, int32_t y) {
    const int32_t result = setSizeX(x);
    return result != 0 ? result : setSizeY(y);
}

int32_t ilImage::setPageSize(int32_t x, int32_t y, int32_t z, int32_t c) {
    if ((settableMask & ilPageSizeBit) == 0) {
        return ilStatusUnsupported;
    }
    if (pageSize.x == x && pageSize.y == y && pageSize.z == z && pageSize.c == c) {
        userSetMask |= ilPageSizeBit;
        return 0;
    }
    pageSize = {x, y, z, c};
    // Page size decides how pixels are cut up and not what they are, so the outputs are left
    // untold.
    return mark(ilKeepOutputsUntold | ilPageSizeBit);
}

// Width as seen through the orientation: a stored size of 640 by 480 with a transposed orientation
// gives 480 here and 640 from getHeight.
int32_t ilImage::getWidth() {
    validate();
    return ilIsTransposed(orientation) ? size.y : size.x;
}

int32_t ilImage::getHeight() {
    validate();
    return ilIsTransposed(orientation) ? size.x : size.y;
}

double ilImage::getMinimum(int32_t channel) {
    validate();
    // A negative channel asks for the lowest value over the channels; getMaximum takes it as the
    // highest.
    return channel < 0 ? minimum.minChannel() : minimum.channelValue(channel);
}

double ilImage::getMaximum(int32_t channel) {
    validate();
    return channel < 0 ? maximum.maxChannel() : maximum.channelValue(channel);
}

// Gives the size in the axes of orientation o, where 0 means the image's own. Mirroring does not
// matter, so x and y are swapped just when one of the two orientations is transposed and the other
// is not.
void ilImage::getSize(ilXYZCstruct<int32_t>& out, int32_t o) {
    validate();
    out = size;
    if (o != 0 && ilIsTransposed(o) != ilIsTransposed(orientation))
        std::swap(out.x, out.y);
}

int64_t ilImage::getPageSize(ilXYZCstruct<int32_t>& out, int32_t o) {
    validate();
    out = pageSize;
    if (o != 0 && ilIsTransposed(o) != ilIsTransposed(orientation))
        std::swap(out.x, out.y);
    return pageBytes;
}

// Derives fill and value range from the settled type, channel count, minimum and maximum, as far
// as the user has not set them.
void ilImage::reset() {
    if ((userSetMask & ilFillBit) == 0) {
        const int32_t c = size.c;
        if (fill.type == dataType) {
            if (fill.count == 0)
                fill.setChannel(0.0, 0);
            // Missing channels repeat the last one: a fill of {7} on a three-channel image becomes
            // {7, 7, 7}. Surplus channels stay, and copyTileCfg then passes no fill value because
            // the counts differ.
            for (int32_t i = fill.count; i < c; ++i)
                fill.setChannel(fill.channelValue(i - 1), i);
        } else {
            // The type changed, so the old values are copied first, then written back into the new
            // type. A fill that was still empty takes each channel's minimum instead.
            const ilPixel old = fill;
            fill.set(dataType, c, nullptr);
            for (int32_t j = 0; j < c && fill.count > 0; ++j)
                fill.setChannel(old.count == 0 ? getMinimum(j) : old.channelValue(j), j);
        }
    }
    if ((userSetMask & ilRangeBit) == 0) {
        rangeLow = minimum.minChannel();
        rangeHigh = maximum.maxChannel();
    }
}

// Sets minimum and maximum to the limits of the data type, so type and channel count have to be
// settled first. With clearUserBits even values chosen by the user are replaced, though a user-set
// range stays.
void ilImage::setDefaultRange(bool clearUserBits) {
    if (clearUserBits)
        userSetMask &= ~(ilMinimumBit | ilMaximumBit);
    const int32_t channels = std::clamp(size.c, 1, 4);  // a double pixel holds four channels
    const auto fillWith = [&](ilPixel& pixel, double value) {
        pixel.set(ilDouble, channels, nullptr);
        for (int32_t i = 0; i < channels; ++i)
            pixel.setChannel(value, i);
    };
    if ((userSetMask & ilMinimumBit) == 0)
        fillWith(minimum, ilDataTypeMin(dataType));
    if ((userSetMask & ilMaximumBit) == 0)
        fillWith(maximum, ilDataTypeMax(dataType));
    if ((userSetMask & ilRangeBit) == 0) {
        // Taken after the two fills above, so the range follows the new limits and not the old
        // ones.
        rangeLow = minimum.minChannel();
        rangeHigh = maximum.maxChannel();
    }
}

// Sets the default page size and its byte count unless the user chose a page size. With pc at 0 or
// below, a page holds one channel in separate order and all of them otherwise.
void ilImage::setPageGeometry(int32_t px, int32_t py, int32_t pz, int32_t pc) {
    if ((userSetMask & ilPageSizeBit) != 0) {
        return;
    }
    if (pc <= 0)
        pc = order == ilSeparate ? 1 : size.c;
    pageSize = {px, py, pz, pc};
    // A negative count means that the product is too large; the byte count is then 0. A page of
    // 128 x 128 x 1 x 3 has 49152 elements.
    const int64_t n = ilElementCount(px, py, pz, pc);
    pageBytes = n < 0 ? 0 : ilDataTypeSize(dataType, n);
}

void ilImage::setDefaultColourModel() {
    if ((userSetMask & ilColourModelBit) == 0)
        colourModel = ilDefaultColourModel(size.c);
}

// Settles a conflict between colour model and channel count. A count set by the user wins and the
// conflict becomes the image's status; otherwise the count gives way to the model, so model 5 on a
// three-channel image makes it four channels.
void ilImage::checkColourModel() {
    if (!ilColourModelFits(colourModel, size.c)) {
        if ((userSetMask & ilChannelCountBit) != 0) {
            status = ilStatusColourModel;
        } else {
            switch (colourModel) {
                case 1: case 2: case 4:
                    size.c = 1;
                    break;
                case 5: case 8: case 10:
                    size.c = 4;
                    break;
                case 3: case 6: case 7: case 9: case 12:
                    size.c = 3;
                    break;
                default:
                    break;
            }
        }
    }
    // Follows the correction above, because the page's channel extent depends on the final channel
    // count.
    if (order == ilInterleaved || order == ilSequential)
        pageSize.c = size.c;
    else if (order == ilSeparate)
        pageSize.c = 1;
}

// Describes copyTileCfg's buffer to the other image. The buffer is laid out in this image's type,
// order and orientation, so these three override the caller's layout, while its channel selection
// is kept.
ilPixelLayout ilImage::layoutForOther(const ilPixelLayout* layout) const {
    ilPixelLayout theirs;
    if (layout != nullptr)
        theirs = *layout;
    else
        ilPixelLayout::init(theirs, dataType, order, size.c, nullptr, 0, orientation, 0);
    theirs.dataType = dataType;
    theirs.order = order;
    theirs.orientation = orientation;
    return theirs;
}

void ilImage::inheritValues(const ilImage* input) {
    if ((userSetMask & ilMinimumBit) == 0)
        minimum = input->minimum;
    if ((userSetMask & ilMaximumBit) == 0)
        maximum = input->maximum;
    if ((userSetMask & ilFillBit) == 0)
        fill = input->fill;
}

// Takes over the sizes the user has not set, seen in this image's orientation. A 640 by 480
// upright input becomes 480 by 640 for a transposed image, so the orientation must be settled
// before this call.
void ilImage::inheritSize(ilImage* input) {
    constexpr uint32_t sizeBits = ilSizeXBit | ilSizeYBit | ilChannelCountBit | ilSizeZBit;
    ilXYZCstruct<int32_t> seen;
    input->getSize(seen, orientation);
    const uint32_t user = userSetMask & sizeBits;
    size.x = user != 0 && (user & ilSizeXBit) != 0 ? size.x : seen.x;
    size.y = user != 0 && (user & ilSizeYBit) != 0 ? size.y : seen.y;
    size.z = user != 0 && (user & ilSizeZBit) != 0 ? size.z : seen.z;
    size.c = user != 0 && (user & ilChannelCountBit) != 0 ? size.c : seen.c;
}

// Tests the page's origin, not its whole box. With a width of 100 and a border of 1, origins from
// -1 to 99 pass; a page that starts at 64 and reaches beyond 100 is accepted.
bool ilImage::pageOriginInside(const ilPageRequest& r) const {
    return r.x >= -border.x && r.x < size.x && r.y >= -border.y && r.y < size.y && r.z >= -border.z &&
           r.z < size.z && r.c >= 0 && r.c < size.c;
}

// ---- ilImage: regions ------------------------------------------------------------------------------------

void ilImage::mapRegion(int32_t from, ilTile& region, int32_t to) {
    bool mx, my, tr;
    mapRegion(from, region, to, mx, my, tr);
}

void ilImage::mapRegion(int32_t from, ilTile& region, int32_t to, bool& mirrorX, bool& mirrorY,
                        bool& transpose) {
    validate();
    if (from == 0)
        from = orientation;
    if (to == 0)
        to = orientation;
    // The box is mapped using the size as it appears in the target orientation, which is why both
    // zeros are resolved first.
    ilXYZCstruct<int32_t> seen;
    getSize(seen, to);
    ilMapBox(from, to, region, seen.x, seen.y, &mirrorX, &mirrorY, &transpose);
}

// Cuts the box to the image, or to the image with its border, and returns ilStatusClipped if it
// changed. That status is information, not failure, and the copies here ignore it.
int32_t ilImage::clipRegion(int32_t& x, int32_t& y, int32_t& z, int32_t& nx, int32_t& ny, int32_t& nz,
                            bool withBorder) {
    validate();
    int32_t* origins[3] = {&x, &y, &z};
    int32_t* extents[3] = {&nx, &ny, &nz};
    const int32_t sizes[3] = {size.x, size.y, size.z};
    const int32_t borders[3] = {border.x, border.y, border.z};
    bool changedAny = false;
    for (int i = 0; i < 3; ++i) {
        const int64_t low = withBorder ? -int64_t{borders[i]} : 0;
        const int64_t high = int64_t{sizes[i]} + (withBorder ? borders[i] : 0);
        // Worked out in 64 bits, as origin plus extent may pass the 32-bit range. For size 100,
        // origin -5 and extent 20 become 0 and 15, while origin 120 and extent 10 leave extent
        // -20: a box wholly outside ends up empty.
        const int64_t origin = std::max<int64_t>(*origins[i], low);
        const int64_t end = std::min<int64_t>(int64_t{*origins[i]} + *extents[i], high);
        const auto newOrigin = static_cast<int32_t>(origin);
        const auto newExtent = static_cast<int32_t>(std::clamp<int64_t>(end - origin, INT32_MIN, INT32_MAX));
        changedAny |= newOrigin != *origins[i] || newExtent != *extents[i];
        *origins[i] = newOrigin;
        *extents[i] = newExtent;
    }
    return changedAny ? ilStatusClipped : 0;
}

// ---- ilImage: pixels ---------------------------------------------------------------------------------------

int32_t ilImage::copyTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, ilImage* other,
                          int32_t ox, int32_t oy, int32_t oz, const int32_t* channelList, int32_t direction) {
    if (const int32_t result = validate(); result != 0) {
        return result;
    }
    // Without a channel list no layout is passed, which leaves the colour conversion possible; a
    // list turns it off in needsColourConversion.
    if (channelList == nullptr) {
        return copyTileCfg(x, y, z, nx, ny, nz, other, ox, oy, oz, nullptr, direction);
    }
    ilPixelLayout layout;
    ilPixelLayout::init(layout, dataType, order, size.c, channelList, 0, orientation, 0);
    return copyTileCfg(x, y, z, nx, ny, nz, other, ox, oy, oz, &layout, direction);
}

int32_t ilImage::getPixel(int32_t x, int32_t y, int32_t z, ilPixel& pixel) {
    validate();
    // An empty pixel asks for the image's own type and channel count. Otherwise the caller's type
    // and count stand, and getTile delivers the value in that form.
    if (pixel.type == ilNoDataType || pixel.count == 0)
        pixel.set(dataType, size.c, nullptr);
    ilPixelLayout layout;
    ilPixelLayout::init(layout, pixel.type, ilInterleaved, pixel.count, nullptr, 0, 0, 0);
    return getTile(x, y, z, 1, 1, 1, pixel.data, x, y, z, 1, 1, 1, &layout);
}

int32_t ilImage::setPixel(int32_t x, int32_t y, int32_t z, const ilPixel& pixel) {
    validate();
    // Works on a copy, since an empty pixel has to be given a type and channels before it can be
    // written.
    ilPixel value = pixel;
    if (value.type == ilNoDataType || value.count == 0)
        value.set(dataType, size.c, nullptr);
    ilPixelLayout layout;
    ilPixelLayout::init(layout, value.type, ilInterleaved, value.count, nullptr, 0, 0, 0);
    return setTile(x, y, z, 1, 1, 1, value.data, x, y, z, 1, 1, 1, &layout);
}

// A copy that picks channels moves raw values and is not converted. Otherwise conversion needs two
// known models that differ; 0 means unknown, and a model given in the layout takes precedence over
// the other image's.
bool ilImage::needsColourConversion(const ilImage* other, const ilPixelLayout* layout) const {
    const bool selects = layout != nullptr && (layout->firstChannel != 0 || layout->channelList != nullptr);
    if (selects)
        return false;
    const int32_t theirs = layout != nullptr && layout->colourModel != 0 ? layout->colourModel
                           : other != nullptr                           ? other->colourModel
                                                                        : 0;
    return colourModel != 0 && theirs != 0 && colourModel != theirs;
}

namespace {

// Pixels of the models the converting copy knows, as red, green, blue and alpha; false for other models.
bool toRGBA(int32_t model, const double* in, double maxValue, double* rgba) {
    switch (model) {
        case ilGrey:
            rgba[0] = rgba[1] = rgba[2] = in[0];
            rgba[3] = maxValue;
            return true;
        case ilGreyMinWhite:
            rgba[0] = rgba[1] = rgba[2] = maxValue - in[0];
            rgba[3] = maxValue;
            return true;
        case ilRGB:
            rgba[0] = in[0], rgba[1] = in[1], rgba[2] = in[2], rgba[3] = maxValue;
            return true;
        case ilRGBA:
            rgba[0] = in[0], rgba[1] = in[1], rgba[2] = in[2], rgba[3] = in[3];
            return true;
        case ilBGR:
            rgba[0] = in[2], rgba[1] = in[1], rgba[2] = in[0], rgba[3] = maxValue;
            return true;
        case ilABGR:
            rgba[0] = in[3], rgba[1] = in[2], rgba[2] = in[1], rgba[3] = in[0];
            return true;
        default:
            return false;
    }
}

bool fromRGBA(int32_t model, const double* rgba, double maxValue, double* out) {
    // The weights add up to 1, so white stays white. Pure red of 255 gives 76.245, or 178.755 when
    // the target counts from white.
    const double grey = 0.299 * rgba[0] + 0.587 * rgba[1] + 0.114 * rgba[2];
    switch (model) {
        case ilGrey:
            out[0] = grey;
            return true;
        case ilGreyMinWhite:
            out[0] = maxValue - grey;
            return true;
        case ilRGB:
            out[0] = rgba[0], out[1] = rgba[1], out[2] = rgba[2];
            return true;
        case ilRGBA:
            out[0] = rgba[0], out[1] = rgba[1], out[2] = rgba[2], out[3] = rgba[3];
            return true;
        case ilBGR:
            out[0] = rgba[2], out[1] = rgba[1], out[2] = rgba[0];
            return true;
        case ilABGR:
            out[0] = rgba[3], out[1] = rgba[2], out[2] = rgba[1], out[3] = rgba[0];
            return true;
        default:
            return false;
    }
}

}  // namespace

namespace {

// Whether the converting copy knows both images' models and channel counts.
bool canConvert(const ilImage* source, const ilImage* target) {
    const double unknown[4] = {};
    double probe[4];
    return toRGBA(source->colourModel, unknown, 0, probe) && fromRGBA(target->colourModel, unknown, 0, probe) &&
           source->size.c <= 4 && target->size.c <= 4;
}

// Converts pixels (source channels each) of the source's model into the target's.
void convertPixels(ilImage* source, ilImage* target, const double* in, double* out, int64_t pixels) {
    const int32_t sc = source->size.c, tc = target->size.c;
    const double sourceMax = source->getMaximum(-1), targetMax = target->getMaximum(-1);
    const bool integral = target->dataType != ilFloat && target->dataType != ilDouble;
    for (int64_t p = 0; p < pixels; ++p) {
        double rgba[4];
        toRGBA(source->colourModel, in + p * sc, sourceMax, rgba);
        // For a source without alpha, toRGBA filled in the source's maximum. It is replaced by the
        // target's, so that going from a maximum of 255 to one of 65535 still gives an opaque
        // pixel. The colour values themselves are not rescaled.
        if (source->colourModel != ilRGBA && source->colourModel != ilABGR)
            rgba[3] = targetMax;
        fromRGBA(target->colourModel, rgba, targetMax, out + p * tc);
        // Writing a double to an integer element truncates toward zero, so the value is rounded
        // here first: 178.755 is stored as 179 and not as 178.
        if (integral) {
            for (int32_t k = 0; k < tc; ++k)
                out[p * tc + k] = std::nearbyint(out[p * tc + k]);
        }
    }
}

ilTile shifted(const ilTile& box, const int64_t (&by)[3]) {
    return {static_cast<int32_t>(box.x + by[0]), static_cast<int32_t>(box.y + by[1]),
            static_cast<int32_t>(box.z + by[2]), box.nx, box.ny, box.nz};
}

// Calls copy on the parts of box outside inner (a box inside it, or empty), in blocks of at most 256 x 256
// pixels, so that no buffer grows with the box; stops at the first failing status.
template <class Copy>
int32_t copyOutsideInBlocks(const ilTile& box, const ilTile& inner, Copy&& copy) {
    std::vector<ilTile> parts;
    if (inner.isEmpty()) {
        parts.push_back(box);
    } else {
        // Cuts slabs off along z, then y, then x, and shrinks rest to the inner extent after each
        // axis, so parts do not overlap. In one plane, a 10 x 10 box with a 6 x 6 inner box at (2,
        // 2) gives two parts of 20 pixels and two of 12, together the 64 outside.
        ilTile rest = box;
        const auto cut = [&](int32_t ilTile::*origin, int32_t ilTile::*extent) {
            const int64_t low = rest.*origin, high = low + rest.*extent;
            const int64_t innerLow = inner.*origin, innerHigh = innerLow + inner.*extent;
            if (innerLow > low) {
                ilTile part = rest;
                part.*extent = static_cast<int32_t>(innerLow - low);
                parts.push_back(part);
            }
            if (innerHigh < high) {
                ilTile part = rest;
                part.*origin = static_cast<int32_t>(innerHigh);
                part.*extent = static_cast<int32_t>(high - innerHigh);
                parts.push_back(part);
            }
            rest.*origin = inner.*origin;
            rest.*extent = inner.*extent;
        };
        cut(&ilTile::z, &ilTile::nz);
        cut(&ilTile::y, &ilTile::ny);
        cut(&ilTile::x, &ilTile::nx);
    }
    constexpr int32_t kBlock = 256;
    for (const ilTile& part : parts) {
        // One plane at a time, with 64-bit counters so that a step of 256 near the end of the
        // 32-bit range cannot overflow. A part 600 wide gives blocks of 256, 256 and 88.
        for (int64_t z = part.z; z < int64_t{part.z} + part.nz; ++z) {
            for (int64_t y = part.y; y < int64_t{part.y} + part.ny; y += kBlock) {
                for (int64_t x = part.x; x < int64_t{part.x} + part.nx; x += kBlock) {
                    const ilTile block{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z),
                                       static_cast<int32_t>(std::min<int64_t>(kBlock, part.x + int64_t{part.nx} - x)),
                                       static_cast<int32_t>(std::min<int64_t>(kBlock, part.y + int64_t{part.ny} - y)),
                                       1};
                    if (const int32_t result = copy(block); result != 0)
                        return result;
                }
            }
        }
    }
    return 0;
}

}  // namespace

// Converts a whole box without clipping it. Direction 0 copies from this image to the other, any
// other value the opposite way. Unknown models are reported even for an empty box, as that test
// comes first.
int32_t ilImage::copyConvertingColours(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                                       ilImage* other, int32_t ox, int32_t oy, int32_t oz, int32_t direction) {
    ilImage* source = direction == 0 ? this : other;
    ilImage* target = direction == 0 ? other : this;
    const int32_t sx = direction == 0 ? x : ox, sy = direction == 0 ? y : oy, sz = direction == 0 ? z : oz;
    const int32_t tx = direction == 0 ? ox : x, ty = direction == 0 ? oy : y, tz = direction == 0 ? oz : z;
    if (const int32_t result = target->validate(); result != 0) {
        return result;
    }
    const int32_t sc = source->size.c, tc = target->size.c;
    if (!canConvert(source, target)) {
        return ilStatusUnsupported;
    }
    const int64_t pixels = ilElementCount(nx, ny, nz, 1);
    if (pixels <= 0) {
        return pixels == 0 ? 0 : ilStatusNoMemory;
    }
    // A block at a time: the buffers of doubles stay the size of one block, whatever the box.
    const size_t blockBytes = size_t(std::min(nx, 256)) * size_t(std::min(ny, 256)) * 4 * sizeof(double);
    auto* in = static_cast<double*>(omMalloc(blockBytes));
    auto* out = static_cast<double*>(omMalloc(blockBytes));
    // Stands as the result if either buffer could not be had; both are then still freed below as
    // far as they exist.
    int32_t result = ilStatusNoMemory;
    if (in != nullptr && out != nullptr) {
        ilPixelLayout readLayout, writeLayout;
        ilPixelLayout::init(readLayout, ilDouble, ilInterleaved, sc, nullptr, 0, source->orientation, 0);
        // Both layouts name the source's orientation, so a block is written in the same axes in
        // which it was read.
        ilPixelLayout::init(writeLayout, ilDouble, ilInterleaved, tc, nullptr, 0, source->orientation, 0);
        const int64_t toTarget[3] = {int64_t{tx} - sx, int64_t{ty} - sy, int64_t{tz} - sz};
        result = copyOutsideInBlocks(ilTile{sx, sy, sz, nx, ny, nz}, ilTile{}, [&](const ilTile& b) {
            int32_t status = source->getTile(b.x, b.y, b.z, b.nx, b.ny, 1, in, b.x, b.y, b.z, b.nx, b.ny, 1,
                                             &readLayout);
            if (status == 0) {
                convertPixels(source, target, in, out, int64_t{b.nx} * b.ny);
                const ilTile t = shifted(b, toTarget);
                status = target->setTile(t.x, t.y, t.z, t.nx, t.ny, 1, out, t.x, t.y, t.z, t.nx, t.ny, 1, &writeLayout);
            }
            return status;
        });
    }
    if (in != nullptr)
        omFree(in);
    if (out != nullptr)
        omFree(out);
    return result;
}

// Converts the part on this image's plane first. A copy into this image ends there, since pixels
// beyond the plane have nowhere to go; a copy out still has to supply the rest of the box.
int32_t ilImage::copyConvertingClipped(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                                       ilImage* other, int32_t ox, int32_t oy, int32_t oz, int32_t direction) {
    const ilTile box{x, y, z, nx, ny, nz};
    if (box.isEmpty()) {
        return copyConvertingColours(x, y, z, nx, ny, nz, other, ox, oy, oz, direction);
    }
    ilTile inside = box;
    clipRegion(inside.x, inside.y, inside.z, inside.nx, inside.ny, inside.nz, false);
    const int64_t toOther[3] = {int64_t{ox} - x, int64_t{oy} - y, int64_t{oz} - z};
    const auto convert = [&](const ilTile& part) {
        const ilTile theirs = shifted(part, toOther);
        return copyConvertingColours(part.x, part.y, part.z, part.nx, part.ny, part.nz, other, theirs.x, theirs.y,
                                     theirs.z, direction);
    };
    int32_t result = inside.isEmpty() ? 0 : convert(inside);
    if (result != 0 || direction != 0 || sameBox(inside, box)) {
        return result;
    }
    // Repeated here because with an empty inside part nothing has validated the target or tested
    // the models yet.
    if (const int32_t status = other->validate(); status != 0) {
        return status;
    }
    if (!canConvert(this, other)) {
        return ilStatusUnsupported;
    }
    // Outside the plane this image reads as one value (its fill): read it once where the box leaves the
    // plane, convert it and fill the target with it around what was copied.
    const int32_t sc = size.c, tc = other->size.c;
    // Picks one pixel of the box that lies outside the plane, on the first side where the box
    // sticks out. With width 10, a box from x = 5 to 14 has its inside part at 5 to 9, so x = 10
    // is read. The last case needs no test: the boxes differ, and the other five sides are ruled
    // out.
    const ilTile first = box.x < inside.x || inside.isEmpty() ? ilTile{x, y, z, 1, 1, 1}
                         : box.y < inside.y                   ? ilTile{inside.x, y, z, 1, 1, 1}
                         : box.z < inside.z                   ? ilTile{inside.x, inside.y, z, 1, 1, 1}
                         : int64_t{box.x} + box.nx > int64_t{inside.x} + inside.nx
                             ? ilTile{inside.x + inside.nx, inside.y, inside.z, 1, 1, 1}
                         : int64_t{box.y} + box.ny > int64_t{inside.y} + inside.ny
                             ? ilTile{inside.x, inside.y + inside.ny, inside.z, 1, 1, 1}
                             : ilTile{inside.x, inside.y, inside.z + inside.nz, 1, 1, 1};
    double in[4] = {}, out[4] = {};
    ilPixelLayout readLayout, writeLayout;
    ilPixelLayout::init(readLayout, ilDouble, ilInterleaved, sc, nullptr, 0, orientation, 0);
    ilPixelLayout::init(writeLayout, ilDouble, ilInterleaved, tc, nullptr, 0, orientation, 0);
    result = getTile(first.x, first.y, first.z, 1, 1, 1, in, first.x, first.y, first.z, 1, 1, 1, &readLayout);
    if (result != 0) {
        return result;
    }
    convertPixels(this, other, in, out, 1);
    // The part already copied, in the target's coordinates; the fill leaves it out so as not to
    // overwrite it.
    const ilTile hole = shifted(inside, toOther);
    result = other->fillTile(ox, oy, oz, nx, ny, nz, out, &writeLayout, inside.isEmpty() ? nullptr : &hole);
    if (result != ilStatusNoFill) {
        return result;
    }
    // A class without fills gets the rest a block at a time.
    return copyOutsideInBlocks(box, inside, convert);
}

// Copies between two images without colour conversion, each side converting between its own
// storage and a shared buffer. Direction 0 means out of this image.
int32_t ilImage::copyTileCfg(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, ilImage* other,
                             int32_t ox, int32_t oy, int32_t oz, const ilPixelLayout* layout, int32_t direction) {
    if (const int32_t result = validate(); result != 0) {
        return result;
    }
    if (other == nullptr) {
        return ilStatusBadInput;
    }
    other->validate();  // its colour model decides whether the copy converts
    if (needsColourConversion(other, layout)) {
        return copyConvertingClipped(x, y, z, nx, ny, nz, other, ox, oy, oz, direction);
    }
    ilPixelLayout theirs = layoutForOther(layout);
    if (theirs.channelCount == 0)
        theirs.channelCount = size.c;
    // Takes the larger count, as one side uses this image's channels and the other those of the
    // layout, and the buffer has to hold either.
    const int32_t channels = std::max(size.c, theirs.channelCount);
    // Tested for the whole box, before clipping: an empty one succeeds without work, and one whose
    // element count is too large is refused.
    const int64_t elements = ilElementCount(nx, ny, nz, channels);
    if (elements == 0) {
        return 0;
    }
    if (elements < 0) {
        return ilStatusNoMemory;
    }
    // Only the box on this image's plane moves through a buffer: a write here beyond the plane has no
    // effect, and out of here the rest of the box takes the fill value.
    const ilTile box{x, y, z, nx, ny, nz};
    ilTile inside = box;
    clipRegion(inside.x, inside.y, inside.z, inside.nx, inside.ny, inside.nz, false);
    const int64_t toOther[3] = {int64_t{ox} - x, int64_t{oy} - y, int64_t{oz} - z};
    const auto copy = [&](const ilTile& part) {
        const int64_t bytes = ilDataTypeSize(dataType, ilElementCount(part.nx, part.ny, part.nz, channels));
        void* buffer = bytes > 0 ? omMalloc(static_cast<size_t>(bytes)) : nullptr;
        if (buffer == nullptr) {
            return ilStatusNoMemory;
        }
        // Bytes that the read does not write are passed on as zeros and not as stray memory.
        std::memset(buffer, 0, static_cast<size_t>(bytes));
        const ilTile at = shifted(part, toOther);
        int32_t result;
        if (direction == 0) {
            result = getTile(part.x, part.y, part.z, part.nx, part.ny, part.nz, buffer, part.x, part.y, part.z,
                             part.nx, part.ny, part.nz, nullptr);
            if (result == 0)
                result = other->setTile(at.x, at.y, at.z, at.nx, at.ny, at.nz, buffer, at.x, at.y, at.z, at.nx,
                                        at.ny, at.nz, &theirs);
        } else {
            result = other->getTile(at.x, at.y, at.z, at.nx, at.ny, at.nz, buffer, at.x, at.y, at.z, at.nx, at.ny,
                                    at.nz, &theirs);
            if (result == 0)
                result = setTile(part.x, part.y, part.z, part.nx, part.ny, part.nz, buffer, part.x, part.y, part.z,
                                 part.nx, part.ny, part.nz, nullptr);
        }
        omFree(buffer);
        return result;
    };
    int32_t result = inside.isEmpty() ? 0 : copy(inside);
    if (result != 0 || direction != 0 || sameBox(inside, box)) {
        return result;
    }
    ilPixelLayout fillLayout = theirs;
    // The value now comes straight from fill and not from the buffer, so the layout must name the
    // fill's type.
    fillLayout.dataType = fill.type;
    const ilTile hole = shifted(inside, toOther);
    result = other->fillTile(ox, oy, oz, nx, ny, nz, fill.count == size.c ? fill.data : nullptr, &fillLayout,
                             inside.isEmpty() ? nullptr : &hole);
    if (result != ilStatusNoFill) {
        return result;
    }
    // A class without fills gets the rest a block at a time.
    return copyOutsideInBlocks(box, inside, copy);
}

// The default for classes that cannot fill. The status tells the two copy methods to write the
// outside part in blocks, so it is a signal between methods and not an error they pass on.
int32_t ilImage::fillTile(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const void*,
                          const ilPixelLayout*, const ilTile*) {
    return ilStatusNoFill;
}

// ---- ilImage: pages ----------------------------------------------------------------------------------------

int32_t ilImage::getPages(ilPageRequest* requests, int32_t flags, int32_t count) {
    (void)flags;
    if (const int32_t result = validate(); result != 0) {
        return result;
    }
    int32_t result = 0;
    for (int32_t i = 0; i < count; ++i) {
        ilPageRequest& r = requests[i];
        r.page = nullptr;
        if (!pageOriginInside(r)) {
            // An origin outside is no error: the status is 0 and the page stays null, so callers
            // have to test the page as well as the status.
            r.status = 0;
            continue;
        }
        auto* page = new ilImagePage(r.x, r.y, r.z, r.c, pageBytes);
        if (page->pageData == nullptr) {
            r.status = ilStatusNoMemory;
        } else {
            ilPixelLayout layout;
            // The page starts at channel r.c and holds pageSize.c channels, so in separate order
            // each channel has pages of its own.
            ilPixelLayout::init(layout, dataType, order, pageSize.c, nullptr, r.c, 0, 0);
            r.status = getTile(r.x, r.y, r.z, pageSize.x, pageSize.y, pageSize.z, page->pageData, r.x, r.y, r.z,
                               pageSize.x, pageSize.y, pageSize.z, &layout);
        }
        if (r.status != 0) {
            delete page;
            result = r.status;
        } else {
            r.page = page;
        }
    }
    return result;
}

// Accepts requests without a page, since deleting null does nothing. The pointer is cleared so
// that freeing the same requests twice is harmless.
void ilImage::freePages(ilPageRequest* requests, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        delete requests[i].page;
        requests[i].page = nullptr;
    }
}

ilPage* ilImage::getPage(int32_t x, int32_t y, int32_t z, int32_t c, int32_t* status, int32_t flags) {
    ilPageRequest request;
    request.x = x;
    request.y = y;
    request.z = z;
    request.c = c;
    const int32_t result = getPages(&request, flags, 1);
    if (status != nullptr)
        *status = result != 0 ? result : request.status;
    return request.page;
}

void ilImage::freePage(ilPage* page) {
    if (page == nullptr) {
        return;
    }
    ilPageRequest request;
    request.x = page->x;
    request.y = page->y;
    request.z = page->z;
    request.c = page->c;
    request.page = page;
    freePages(&request, 1);
}

// Returns null when the image itself is not valid. Otherwise the caller gets a set even if pages
// failed, and has to look at its status.
ilPageSet* ilImage::newPageSet(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz,
                               const ilPixelLayout* selection, int32_t flags) {
    if (validate() != 0) {
        return nullptr;
    }
    ilTile region{x, y, z, nx, ny, nz};
    if (selection != nullptr && selection->orientation != 0)
        mapRegion(selection->orientation, region, 0);
    clipRegion(region.x, region.y, region.z, region.nx, region.ny, region.nz, false);
    ilPageIterator walk(region, pageSize.x, pageSize.y, pageSize.z, pageSize.c, size.c, selection, false);
    walk.setBorder(border.x, border.y, border.z, false);
    auto* set = new ilPageSet(this, walk.pageCount());
    // The records take the origins in the order of the walk, and the count test keeps the loop
    // inside the array allocated for the set.
    for (int32_t i = 0; i < set->count && walk.next(); ++i) {
        set->records[i].x = walk.x;
        set->records[i].y = walk.y;
        set->records[i].z = walk.z;
        set->records[i].c = walk.channel;
    }
    // Bits 10 and 11 of the flags are cleared before they reach getPages.
    set->status = getPages(set->records, flags & ~0xc00, set->count);
    return set;
}

// Describes the image's full set of channels. Validation comes first, as type, order and channel
// count may still be pending, and the colour model is included so that needsColourConversion can
// compare it.
void ilPixelLayout::fromImage(ilPixelLayout& layout, ilImage& image) {
    image.validate();
    init(layout, image.dataType, image.order, image.size.c, nullptr, 0, image.orientation, image.colourModel);
}
