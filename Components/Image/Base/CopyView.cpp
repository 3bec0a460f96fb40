/*
 * Copies pixels between two views, each a buffer or a constant pixel described by box, channel
 * layout and element strides. Setting the box or the hole recomputes the strides. copyFrom
 * intersects the boxes in shared canvas coordinates, cuts the source's hole out of the result, and
 * gives each remaining box to copyBox. That function pairs channels by number and picks the
 * cheapest route: one memory move, a move per row, a typed conversion loop, or element by element
 * for bit data. Destination channels without a source counterpart keep their contents there.
 */
#include "Image/Base/CopyView.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Image/Base/ElementValue.h"

namespace {

// ---- element conversion -------------------------------------------------------------------------------

template <class D, class S>
inline D convertElement(S v) {
    // Values are not scaled to the target type's range: a uint8_t 255 becomes 255.0f, not 1.0f.
    if constexpr (std::is_floating_point_v<D>) {
        return static_cast<D>(v);
    } else if constexpr (std::is_floating_point_v<S>) {
        // Range tests in the source's own precision keep the loop free of conversions to double.
        if constexpr (std::is_same_v<D, uint32_t>) {
            // The detour through int64_t keeps the low 32 bits, so -1.0f gives 4294967295. NaN
            // fails both comparisons and, like a value out of range, becomes INT64_MIN, whose low
            // 32 bits are 0.
            const bool inside = v >= S(-9223372036854775808.0) && v < S(9223372036854775808.0);
            return static_cast<uint32_t>(inside ? static_cast<int64_t>(v) : INT64_MIN);
        } else {
            // Truncates to int32_t first and then keeps the low bits, with no clamping: 300.7f
            // into uint8_t is 300, then 44. The float neighbour below -2147483648 is -2147483904,
            // so the first test admits exactly the floats that fit. Double has finer steps and
            // needs the extra bound, under which -2147483648.5 still truncates to a valid value.
            // NaN and out-of-range input give INT32_MIN, which is 0 in the 8- and 16-bit types.
            const bool inside = v > S(-2147483904.0) && v < S(2147483648.0) && (sizeof(S) == 4 || v > -2147483649.0);
            return static_cast<D>(inside ? static_cast<int32_t>(v) : INT32_MIN);
        }
    } else {
        return static_cast<D>(v);  // zero- or sign-extended, or the low bits
    }
}

// Steps count elements of their own type, not bytes, and may be negative for reversed rows. A
// source step of 0 stands for a constant, which is converted once and repeated; the case with both
// steps 1 is split off so that the loop runs over contiguous memory.
template <class D, class S>
void convertRow(void* dst, int64_t dstStep, const void* src, int64_t srcStep, int64_t n) {
    auto* d = static_cast<D*>(dst);
    const auto* s = static_cast<const S*>(src);
    if (dstStep == 1 && srcStep == 1) {
        for (int64_t k = 0; k < n; ++k)
            d[k] = convertElement<D, S>(s[k]);
    } else if (srcStep == 0) {
        const D value = convertElement<D, S>(*s);
        for (int64_t k = 0; k < n; ++k)
            d[k * dstStep] = value;
    } else {
        for (int64_t k = 0; k < n; ++k)
            d[k * dstStep] = convertElement<D, S>(s[k * srcStep]);
    }
}

using RowFunction = void (*)(void*, int64_t, const void*, int64_t, int64_t);

// Fixes the destination type and selects the source type at run time; rowFunction does the first
// half of the choice. A null answer sends copyBox to its element-by-element loop.
template <class D>
RowFunction rowFunctionFrom(int32_t sourceType) {
    switch (sourceType) {
        case ilUChar: return convertRow<D, uint8_t>;
        case ilChar: return convertRow<D, int8_t>;
        case ilUShort: return convertRow<D, uint16_t>;
        case ilShort: return convertRow<D, int16_t>;
        case ilULong: return convertRow<D, uint32_t>;
        case ilLong: return convertRow<D, int32_t>;
        case ilFloat: return convertRow<D, float>;
        case ilDouble: return convertRow<D, double>;
        default: return nullptr;
    }
}

// The typed row loop for two types other than bit; null when either is bit or no data type.
RowFunction rowFunction(int32_t destinationType, int32_t sourceType) {
    switch (destinationType) {
        case ilUChar: return rowFunctionFrom<uint8_t>(sourceType);
        case ilChar: return rowFunctionFrom<int8_t>(sourceType);
        case ilUShort: return rowFunctionFrom<uint16_t>(sourceType);
        case ilShort: return rowFunctionFrom<int16_t>(sourceType);
        case ilULong: return rowFunctionFrom<uint32_t>(sourceType);
        case ilLong: return rowFunctionFrom<int32_t>(sourceType);
        case ilFloat: return rowFunctionFrom<float>(sourceType);
        case ilDouble: return rowFunctionFrom<double>(sourceType);
        default: return nullptr;
    }
}

// ---- views ----------------------------------------------------------------------------------------------

// The channel number held at buffer position i.
int32_t channelAt(const ilCopyView& v, int32_t i) {
    return v.channelList != nullptr ? v.channelList[i] : v.firstChannel + i;
}

// The source position holding channel c, -1 for none.
int32_t sourcePositionOf(const ilCopyView& s, int32_t listCount, int32_t c) {
    if (s.channelList != nullptr) {
        // With a list, the first position that names the channel wins, so a duplicate later in the
        // list is not read.
        for (int32_t j = 0; j < listCount; ++j) {
            if (s.channelList[j] == c)
                return j;
        }
        return -1;
    }
    // Without a list the channels are consecutive: with firstChannel 2 and three channels, channel
    // 4 is at position 2 and channel 5 is absent.
    const int32_t j = c - s.firstChannel;
    return j >= 0 && j < s.channelCount ? j : -1;
}

// Compares channel numbers position by position, so a list {0, 1, 2} equals a plain view of three
// channels from 0, while {2, 1, 0} does not. Equality lets whole interleaved pixels move without
// looking at single channels.
bool sameMapping(const ilCopyView& a, const ilCopyView& b) {
    if (a.channelCount != b.channelCount)
        return false;
    for (int32_t i = 0; i < a.channelCount; ++i) {
        if (channelAt(a, i) != channelAt(b, i))
            return false;
    }
    return true;
}

// Types whose values are copied as raw bits: equal ones, or integers of the same width.
bool rawCompatible(int32_t a, int32_t b) {
    // Bit data is refused even against itself, because its elements do not start at whole bytes as
    // the memory moves require.
    if (a == b)
        return a != ilBit;
    const auto pair = [&](int32_t p, int32_t q) { return (a == p && b == q) || (a == q && b == p); };
    return pair(ilUChar, ilChar) || pair(ilUShort, ilShort) || pair(ilULong, ilLong);
}

// Element offset of the canvas pixel (x, y, z) at channel position 0. A reversed axis has a
// negative stride, so the offset is measured from the far end: with nx 4 and xStride -3, the first
// column gives (0 - 3) * -3 = 9 and the last gives 0.
int64_t startOffset(const ilCopyView& v, int32_t x, int32_t y, int32_t z) {
    if (v.constant)
        return 0;
    const int64_t ax = v.reverseX ? v.nx - 1 : 0;
    const int64_t ay = v.reverseY ? v.ny - 1 : 0;
    return (int64_t{x} - v.x0 - ax) * v.xStride + (int64_t{y} - v.y0 - ay) * v.yStride +
           (int64_t{z} - v.z0) * v.zStride;
}

// Both members are positions within a buffer's pixel, not channel numbers; they are multiplied by
// the view's channelStride.
struct ChannelPair {
    int32_t destination;
    int32_t source;
};

// The box must lie inside the destination's box and, for a buffer source, inside the source's too,
// since nothing here clips. The two buffers must not overlap where memcpy is used.
void copyBox(const ilCopyView& d, const ilCopyView& s, int32_t sourceListCount, const ilTile& box) {
    if (box.isEmpty())
        return;
    const void* sourceData = s.constant ? static_cast<const void*>(s.pixel.data) : s.data;
    auto* dBytes = static_cast<uint8_t*>(d.data);
    const auto* sBytes = static_cast<const uint8_t*>(sourceData);
    const int64_t dBase = startOffset(d, box.x, box.y, box.z);
    const int64_t sBase = startOffset(s, box.x, box.y, box.z);

    ChannelPair pairs[256];
    int32_t pairCount = 0;
    // The pair table holds 256 entries; matches beyond that are not recorded. A negative channel
    // number in the destination gets no pair.
    for (int32_t i = 0; i < d.channelCount && pairCount < 256; ++i) {
        const int32_t c = channelAt(d, i);
        if (c < 0)
            continue;
        const int32_t j = sourcePositionOf(s, sourceListCount, c);
        if (j >= 0)
            pairs[pairCount++] = {i, j};
    }
    if (pairCount == 0)
        return;
    const bool mapped = sameMapping(d, s);
    const bool plain = !d.reverseX && !d.reverseY && !d.transposed && !s.reverseX && !s.reverseY && !s.transposed;

    // Raw paths: the same bits in both layouts, moved as memory.
    if (!s.constant && s.xStride != 0 && plain && rawCompatible(d.dataType, s.dataType)) {
        const int32_t shift = ilDataTypeShift(d.dataType);
        const auto bytes = [&](int64_t elements) { return static_cast<size_t>(elements << shift); };
        if (d.order == ilInterleaved && s.order == ilInterleaved && mapped) {
            const int64_t c = d.channelCount;
            // Rows touch in memory when the box spans the full width of both views. With several
            // planes the full height is needed as well, or the move would run across rows outside
            // the box. A full-width 100 x 50 box of four 8-bit channels is a single move of 20000
            // bytes.
            const bool fullWidth = box.nx == d.nx && box.nx == s.nx;
            const bool fullHeight = box.ny == d.ny && box.ny == s.ny;
            if (fullWidth && (fullHeight || box.nz == 1)) {
                std::memcpy(dBytes + bytes(dBase), sBytes + bytes(sBase), bytes(int64_t{box.nx} * box.ny * box.nz * c));
                return;
            }
            for (int32_t k = 0; k < box.nz; ++k) {
                for (int32_t j = 0; j < box.ny; ++j) {
                    std::memcpy(dBytes + bytes(dBase + k * d.zStride + j * d.yStride),
                                sBytes + bytes(sBase + k * s.zStride + j * s.yStride), bytes(box.nx * c));
                }
            }
            return;
        }
        if (d.xStride == 1 && s.xStride == 1) {  // sequential or separate on both sides
            for (int32_t p = 0; p < pairCount; ++p) {
                // Sequential and separate layouts differ here just in channelStride and yStride,
                // so one side may be sequential and the other separate: each row of a channel is
                // contiguous in both.
                const int64_t dc = dBase + pairs[p].destination * d.channelStride;
                const int64_t sc = sBase + pairs[p].source * s.channelStride;
                for (int32_t k = 0; k < box.nz; ++k) {
                    for (int32_t j = 0; j < box.ny; ++j) {
                        std::memcpy(dBytes + bytes(dc + k * d.zStride + j * d.yStride),
                                    sBytes + bytes(sc + k * s.zStride + j * s.yStride), bytes(box.nx));
                    }
                }
            }
            return;
        }
    }

    // Element loops. Interleaved rows with the same mapping are one run of nx × channels elements.
    const bool merged = mapped && d.order == ilInterleaved && s.order == ilInterleaved && plain &&
                        (!s.constant || d.channelCount == 1);
    // Three interleaved channels over 10 pixels become one run of 30 elements in one pass.
    // Otherwise each channel pair gets its own pass of nx elements, stepping by xStride.
    const int64_t runLength = merged ? int64_t{box.nx} * d.channelCount : box.nx;
    const int64_t dStep = merged ? 1 : d.xStride;
    const int64_t sStep = s.constant ? 0 : merged ? 1 : s.xStride;
    const int32_t passes = merged ? 1 : pairCount;
    const RowFunction row = rowFunction(d.dataType, s.dataType);
    const int32_t dShift = ilDataTypeShift(d.dataType), sShift = ilDataTypeShift(s.dataType);
    for (int32_t p = 0; p < passes; ++p) {
        const int64_t dc = dBase + (merged ? 0 : pairs[p].destination * d.channelStride);
        // A constant has base 0 and channelStride 1, so this selects the paired channel's value
        // within the pixel.
        const int64_t sc = sBase + (merged ? 0 : pairs[p].source * s.channelStride);
        for (int32_t k = 0; k < box.nz; ++k) {
            for (int32_t j = 0; j < box.ny; ++j) {
                const int64_t dRow = dc + k * d.zStride + j * d.yStride;
                const int64_t sRow = sc + (s.constant ? 0 : k * s.zStride + j * s.yStride);
                if (row != nullptr) {
                    row(dBytes + (dRow << dShift), dStep, sBytes + (sRow << sShift), sStep, runLength);
                    continue;
                }
                // Bit data on either side: element by element through the value helpers.
                for (int64_t e = 0; e < runLength; ++e) {
                    // Takes the element index with the unshifted base pointer, unlike the row
                    // functions, which receive a byte address.
                    ilWriteElement(d.dataType, dBytes, dRow + e * dStep,
                                   ilReadElement(s.dataType, sBytes, sRow + e * sStep));
                }
            }
        }
    }
}

}  // namespace

// Refers to the buffer without owning it. With a single channel the orders describe the same
// memory, so separate is chosen; that gives xStride 1 and opens the row-wise memory path.
ilCopyView::ilCopyView(void* buffer, int32_t type, int32_t bufferOrder, int32_t channels,
                       const int32_t* list, int32_t bnx, int32_t bny, int32_t bnz, int32_t bx, int32_t by,
                       int32_t bz, int32_t first)
    : data(buffer), firstChannel(first), channelCount(channels), dataType(type),
      order(channels > 1 ? bufferOrder : ilSeparate), channelList(list) {
    setBox(bx, by, bz, bnx, bny, bnz);
}

// A constant has no extent of its own: nx and ny stay 0, and copyFrom limits it by its region, if
// one is set, instead of by its box.
ilCopyView::ilCopyView(const ilPixel& value, const ilTile* holeBox, const int32_t* list, int32_t first)
    : firstChannel(first), channelCount(value.count), dataType(value.type), order(ilSeparate),
      channelList(list), constant(true), pixel(value) {
    data = pixel.data;
    nx = ny = 0;
    nz = 1;
    setHole(holeBox);
}

// A layout, when given, overrides the type and order arguments, and the channel count too if its
// own is positive. Its firstChannel counts only without a channel list. The const_cast lets one
// view type serve both directions, so a view of a const buffer may be used only as a source.
ilCopyView ilCopyView::ofBuffer(const void* buffer, const ilPixelLayout* layout, int32_t type, int32_t bufferOrder,
                                int32_t channels, const ilTile& box) {
    const int32_t* list = layout != nullptr ? layout->channelList : nullptr;
    return ilCopyView(const_cast<void*>(buffer), layout != nullptr ? layout->dataType : type,
                      layout != nullptr ? layout->order : bufferOrder,
                      layout != nullptr && layout->channelCount > 0 ? layout->channelCount : channels, list, box.nx,
                      box.ny, box.nz, box.x, box.y, box.z,
                      layout != nullptr && list == nullptr ? layout->firstChannel : 0);
}

void ilCopyView::setBox(int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz) {
    x0 = bx;
    y0 = by;
    z0 = bz;
    nx = bnx;
    ny = bny;
    nz = bnz;
    computeStrides();
}

// The hole is honoured when this view is the source of a copy; copyFrom does not consult the
// destination's hole.
void ilCopyView::setHole(const ilTile* box) {
    hole = box != nullptr ? *box : ilTile{};
    computeStrides();
}

// An empty box switches the restriction off rather than blocking the copy: effectiveBox then
// answers the whole box again.
void ilCopyView::setRegion(const ilTile& box) {
    region = box;
    regionValid = !box.isEmpty();
}

// Strides are in elements and depend on the box size, channel count, order and the transposed and
// reverse flags, so they must be recomputed after any of these changes. For 10 x 5 pixels of three
// channels, interleaved gives x 3, y 30, channel 1; sequential x 1, y 30, channel 10; separate x
// 1, y 10, channel 50 for one plane. Transposed interleaved gives x 15, y 3.
void ilCopyView::computeStrides() {
    if (constant) {
        xStride = yStride = zStride = 0;
        channelStride = 1;
        return;
    }
    const int64_t c = channelCount, w = nx, h = ny, d = nz;
    switch (order) {
        case ilInterleaved:
            xStride = transposed ? c * h : c;
            yStride = transposed ? c : c * w;
            zStride = c * w * h;
            channelStride = 1;
            break;
        case ilSequential:
            xStride = transposed ? c * h : 1;
            yStride = transposed ? 1 : c * w;
            zStride = c * w * h;
            channelStride = transposed ? h : w;
            break;
        default:
            xStride = transposed ? h : 1;
            yStride = transposed ? 1 : w;
            zStride = w * h;
            channelStride = w * h * d;
            break;
    }
    // The switch has just assigned positive strides, so calling this again does not flip the sign
    // back.
    if (reverseX)
        xStride = -xStride;
    if (reverseY)
        yStride = -yStride;
}

ilTile ilCopyView::effectiveBox() const {
    const ilTile box{x0, y0, z0, nx, ny, nz};
    return regionValid ? ilTile::intersection(region, box) : box;
}

void ilCopyView::copyFrom(const ilCopyView& source) {
    ilTile b = effectiveBox();
    const int32_t sourceListCount = source.channelCount;
    ilCopyView s = source;
    if (s.constant) {
        // The copied view's pointer came from the source object, so it is set afresh from the
        // copy's own pixel.
        s.data = s.pixel.data;
        // A narrower constant repeats its last channel over the destination's channels.
        if (s.channelCount < channelCount && s.channelList == nullptr && s.firstChannel == 0) {
            // Without this step a one-channel constant would match channel 0 alone and leave
            // channels 1 to 3 of a four-channel destination unwritten. A constant with a channel
            // list or another first channel is meant for particular channels and is not widened.
            s.pixel.convert(source.pixel, dataType, channelCount, nullptr);
            s.dataType = dataType;
            s.channelCount = channelCount;
        }
        if (s.regionValid)
            b = ilTile::intersection(b, s.region);
    } else {
        b = ilTile::intersection(b, s.effectiveBox());
    }
    if (b.isEmpty())
        return;
    const int32_t listCount = s.channelList != nullptr ? sourceListCount : s.channelCount;
    const ilTile& h = s.hole;
    const ilTile inside = ilTile::intersection(b, h);
    if (h.isEmpty() || inside.isEmpty()) {
        copyBox(*this, s, listCount, b);
        return;
    }
    // The hole covers everything that would be copied, so all six parts below would be empty.
    if (ilTile::contains(h, b))
        return;
    const ilTile& i = inside;
    // Disjoint boxes around the hole: planes before it, then within its planes the rows above, the
    // left and right sides and the rows below, then the planes after it. For a 10 x 10 x 1 box
    // with a 4 x 4 hole at (3, 3), the rows give 30 pixels each and the sides 12 each, 84 in all,
    // which is 100 - 16. The two plane parts have depth 0 and copyBox skips them.
    const ilTile parts[6] = {
        {b.x, b.y, b.z, b.nx, b.ny, i.z - b.z},
        {b.x, b.y, i.z, b.nx, i.y - b.y, i.nz},
        {b.x, i.y, i.z, i.x - b.x, i.ny, i.nz},
        {i.x + i.nx, i.y, i.z, b.x + b.nx - i.x - i.nx, i.ny, i.nz},
        {b.x, i.y + i.ny, i.z, b.nx, b.y + b.ny - i.y - i.ny, i.nz},
        {b.x, b.y, i.z + i.nz, b.nx, b.ny, b.z + b.nz - i.z - i.nz},
    };
    for (const ilTile& part : parts)
        copyBox(*this, s, listCount, part);
}
