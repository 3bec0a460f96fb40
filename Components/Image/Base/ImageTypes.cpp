/*
 * Does the box arithmetic of the image graph and holds single pixel values. A box difference is
 * built once and then drained through next(), which shrinks its own copy of A, so one object
 * serves one pass. Box mapping turns coordinates between orientations. A pixel keeps type, count
 * and raw element bytes together; reads and writes of single channels go through double, and
 * conversion and the channel extremes are built on them.
 */
#include "Image/Base/ImageTypes.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Image/Base/ElementValue.h"

ilTileDifference::ilTileDifference(const ilTile& a, const ilTile& b) {
    const int32_t ao[3] = {a.x, a.y, a.z}, an[3] = {a.nx, a.ny, a.nz};
    const int32_t bo[3] = {b.x, b.y, b.z}, bn[3] = {b.nx, b.ny, b.nz};
    for (int i = 0; i < 3; ++i) {
        a0[i] = ao[i];
        // Corners are inclusive and summed in 64 bits: x = 2147483000 with nx = 1000 would end at
        // 2147483999 and is cut to 2147483647 instead of wrapping.
        a1[i] = static_cast<int32_t>(std::min<int64_t>(int64_t{ao[i]} + an[i] - 1, INT32_MAX));
        b0[i] = bo[i];
        b1[i] = static_cast<int32_t>(std::min<int64_t>(int64_t{bo[i]} + bn[i] - 1, INT32_MAX));
    }
    aEmpty = a.isEmpty();
    // Boxes that do not meet leave A whole, in one piece.
    bEmpty = b.isEmpty() || ilTile::intersection(a, b).isEmpty();
}

// Peels slabs off A until only the part shared with B is left, which is never handed out. With A =
// 10 x 10 x 1 at the origin and B = 3 x 3 x 1 at (3, 3, 0), the calls give y 0..2, y 6..9, then
// for y 3..5 x 0..2 and x 6..9: 30 + 40 + 9 + 12 = 91 pixels.
bool ilTileDifference::next(ilTile& out) {
    if (done || aEmpty) {
        return false;
    }
    const auto emit = [&](const int32_t* lo, const int32_t* hi) {
        out = {lo[0], lo[1], lo[2], hi[0] - lo[0] + 1, hi[1] - lo[1] + 1, hi[2] - lo[2] + 1};
        for (int i = 0; i < 3; ++i) {
            if (a0[i] > a1[i])
                done = true;
        }
        return true;
    };
    if (bEmpty) {
        done = true;
        out = {a0[0], a0[1], a0[2], a1[0] - a0[0] + 1, a1[1] - a0[1] + 1, a1[2] - a0[2] + 1};
        return true;
    }
    // Attempts in order: z below, z above, y below, y above, x left, x right.
    while (step < 6) {
        const int axis = 2 - step / 2;
        const bool below = step % 2 == 0;
        // Advanced before any return, so the following call resumes at the next side.
        ++step;
        int32_t lo[3] = {a0[0], a0[1], a0[2]}, hi[3] = {a1[0], a1[1], a1[2]};
        if (below && a0[axis] < b0[axis]) {
            hi[axis] = std::min(a1[axis], b0[axis] - 1);
            // What remains of A starts behind the slab, which keeps later pieces from overlapping
            // it.
            a0[axis] = hi[axis] + 1;
            return emit(lo, hi);
        }
        if (!below && b1[axis] < a1[axis]) {
            // b1 is below a1 here, so adding 1 cannot overflow.
            lo[axis] = std::max(a0[axis], b1[axis] + 1);
            a1[axis] = lo[axis] - 1;
            return emit(lo, hi);
        }
    }
    done = true;
    return false;
}

// Width and height are the extents along the x and y axes of the target orientation, because
// mirroring happens after the swap. The flags, each optional, also refer to the target's axes.
void ilMapBox(int32_t from, int32_t to, ilTile& box, int32_t width, int32_t height, bool* mirrorX,
              bool* mirrorY, bool* transpose) {
    const bool swap = ilIsTransposed(from) != ilIsTransposed(to);
    bool mx, my;
    if (!ilIsTransposed(to)) {
        mx = ilHasLeftOrigin(from) != ilHasLeftOrigin(to);
        my = ilHasBottomOrigin(from) != ilHasBottomOrigin(to);
    } else {
        // A transposed target's x axis runs along the vertical direction, so the bottom origin
        // decides its mirroring and the left origin that of y.
        mx = ilHasBottomOrigin(from) != ilHasBottomOrigin(to);
        my = ilHasLeftOrigin(from) != ilHasLeftOrigin(to);
    }
    if (swap) {
        std::swap(box.x, box.y);
        std::swap(box.nx, box.ny);
    }
    // With width 100, a box at x = 10 of 20 pixels lands at 100 - 10 - 20 = 70.
    if (mx)
        box.x = static_cast<int32_t>(int64_t{width} - box.x - box.nx);
    if (my)
        box.y = static_cast<int32_t>(int64_t{height} - box.y - box.ny);
    if (mirrorX)
        *mirrorX = mx;
    if (mirrorY)
        *mirrorY = my;
    if (transpose)
        *transpose = swap;
}

ilPixel::ilPixel(int32_t pixelType, int32_t channels, const void* values) {
    set(pixelType, channels, values);
}

void ilPixel::set(int32_t pixelType, int32_t channels, const void* values) {
    if (pixelType != ilNoDataType && channels != 0) {
        type = pixelType;
        count = channels;
        // Clearing comes first, so null values give a zero pixel; values must therefore not point
        // into this pixel's own data.
        std::memset(data, 0, sizeof data);
        if (values != nullptr) {
            const int64_t bytes = std::clamp<int64_t>(ilDataTypeSize(type, count), 0, sizeof data);
            std::memcpy(data, values, static_cast<size_t>(bytes));
        }
    } else {
        type = pixelType;
        count = 0;
    }
}

namespace {

// Whether element i of the type lies within the 32 data bytes.
bool fits(int32_t type, int32_t i) {
    return i >= 0 && ilDataTypeSize(type, int64_t{i} + 1) <= 32;
}

}  // namespace

double ilPixel::channelValue(int32_t i) const {
    if (count <= 0) {
        return 0.0;
    }
    // An index past the end reads the last channel, so a one-channel pixel answers its value for
    // every channel.
    i = std::clamp(i, 0, count - 1);
    return fits(type, i) ? ilReadElement(type, data, i).asDouble() : 0.0;
}

void ilPixel::setChannel(double value, int32_t i) {
    if (i < 0) {
        return;
    }
    if (i >= count) {
        if (type == ilNoDataType)
            type = ilDouble;
        count = i + 1;
    }
    if (!fits(type, i)) {
        return;  // beyond the 32 bytes: callers stay within them
    }
    ilElementValue v;
    switch (type) {
        case ilBit:
            v.i = ilTruncateToInt32(value) != 0 ? 1 : 0;
            break;
        case ilULong:
            v.i = ilTruncateToInt64(value);
            break;
        case ilFloat:
        case ilDouble:
            v.isFloat = true;
            v.f = value;
            break;
        default:
            v.i = ilTruncateToInt32(value);
            break;
    }
    ilWriteElement(type, data, i, v);
}

int32_t ilPixel::equals(const ilPixel& other) const {
    if (type != other.type || count != other.count) {
        return 0;
    }
    const auto bytes = static_cast<size_t>(std::clamp<int64_t>(ilDataTypeSize(type, count), 0, sizeof data));
    // The comparison is bytewise: floating 0.0 and -0.0 count as different.
    return std::memcmp(data, other.data, bytes) == 0 ? 1 : 0;
}

double ilPixel::minChannel() const {
    double m = channelValue(0);
    for (int32_t i = 1; i < count; ++i)
        m = std::min(m, channelValue(i));
    return m;
}

double ilPixel::maxChannel() const {
    double m = channelValue(0);
    for (int32_t i = 1; i < count; ++i)
        m = std::max(m, channelValue(i));
    return m;
}

// A list needs newCount entries; {2, 1, 0} reverses three channels. Without one, widening repeats
// the source's last channel.
void ilPixel::convert(const ilPixel& source, int32_t newType, int32_t newCount, const int32_t* channelList) {
    const ilPixel from = source;  // source may be this pixel
    if (newCount == 0)
        newCount = from.count;
    type = newType;
    count = newCount;
    std::memset(data, 0, sizeof data);
    for (int32_t i = 0; i < newCount; ++i)
        setChannel(from.channelValue(channelList != nullptr ? channelList[i] : i), i);
}

const ilPixel& ilZeroGreyPixel() {
    static const ilPixel pixel(ilUChar, 1, nullptr);
    return pixel;
}
