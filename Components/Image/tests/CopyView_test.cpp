// The copy engine: value conversion between every pair of data types, channel mapping, orders, reversed
// axes, holes and constant fills.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Image/Base/CopyView.h"
#include "Base/DataType.h"

namespace {

constexpr int32_t kTypes[] = {ilBit, ilUChar, ilChar, ilUShort, ilShort, ilULong, ilLong, ilFloat, ilDouble};

// A one-channel bit pixel lives in the top bit of its byte, so any value other than zero is stored
// as 0x80. For the integer types the value must fit the type, since converting a floating value
// that does not fit is undefined in C++.
void store(int32_t type, void* p, double v) {
    switch (type) {
        case ilBit: *static_cast<uint8_t*>(p) = v != 0 ? 0x80 : 0; break;
        case ilUChar: *static_cast<uint8_t*>(p) = static_cast<uint8_t>(v); break;
        case ilChar: *static_cast<int8_t*>(p) = static_cast<int8_t>(v); break;
        case ilUShort: *static_cast<uint16_t*>(p) = static_cast<uint16_t>(v); break;
        case ilShort: *static_cast<int16_t*>(p) = static_cast<int16_t>(v); break;
        case ilULong: *static_cast<uint32_t*>(p) = static_cast<uint32_t>(v); break;
        case ilLong: *static_cast<int32_t*>(p) = static_cast<int32_t>(v); break;
        case ilFloat: *static_cast<float*>(p) = static_cast<float>(v); break;
        default: *static_cast<double*>(p) = v; break;
    }
}

// Reverses store. For bits only the top one is looked at, so whatever a copy leaves in the other
// seven does not affect the result.
double load(int32_t type, const void* p) {
    switch (type) {
        case ilBit: return (*static_cast<const uint8_t*>(p) & 0x80) != 0 ? 1 : 0;
        case ilUChar: return *static_cast<const uint8_t*>(p);
        case ilChar: return *static_cast<const int8_t*>(p);
        case ilUShort: return *static_cast<const uint16_t*>(p);
        case ilShort: return *static_cast<const int16_t*>(p);
        case ilULong: return *static_cast<const uint32_t*>(p);
        case ilLong: return *static_cast<const int32_t*>(p);
        case ilFloat: return *static_cast<const float*>(p);
        default: return *static_cast<const double*>(p);
    }
}

// The stated rules, written independently: integers keep their low bits, floating values truncate toward
// zero to 32 bits (64 for unsigned 32-bit), NaN and out-of-range values give INT_MIN.
double expected(int32_t to, int32_t from, double v) {
    const bool floating = from == ilFloat || from == ilDouble;
    // Floating targets take no part in the integer rules. NaN passes through unchanged, and a
    // float target merely rounds to the nearest float.
    if (to == ilFloat)
        return static_cast<float>(v);
    if (to == ilDouble)
        return v;
    int64_t i;
    if (!floating) {
        i = static_cast<int64_t>(v);
    } else if (to == ilULong) {
        // Going through 64 bits lets negative values wrap: -1.5 becomes -1, whose low 32 bits are
        // 4294967295. The bound sits a little below 2 to the power 63, about 9.22e18, so the cast
        // stays defined.
        i = std::isnan(v) || std::fabs(v) >= 9.2e18 ? INT64_MIN : static_cast<int64_t>(std::trunc(v));
    } else {
        // The range test works on the truncated value, so 2147483647.5 still converts. NaN needs
        // its own test because every ordered comparison with it is false.
        i = std::isnan(v) || std::trunc(v) > 2147483647.0 || std::trunc(v) < -2147483648.0
                ? INT32_MIN
                : static_cast<int64_t>(std::trunc(v));
    }
    // Narrow targets take the low bits of this pattern. INT32_MIN has zeros in its low 16 bits, so
    // NaN turns into 0 for a char or short and stays INT_MIN only for ilLong.
    const uint64_t bits = static_cast<uint64_t>(i);
    switch (to) {
        case ilBit: return (bits & 0xff) != 0 ? 1 : 0;
        case ilUChar: return static_cast<uint8_t>(bits);
        case ilChar: return static_cast<int8_t>(bits);
        case ilUShort: return static_cast<uint16_t>(bits);
        case ilShort: return static_cast<int16_t>(bits);
        case ilULong: return static_cast<uint32_t>(bits);
        default: return static_cast<int32_t>(bits);
    }
}

// Each list stays within what its type can store and aims at the edges: sign bits, values above
// one byte or two bytes, NaN and numbers beyond 32 bits. 16777217 is 2 to the power 24 plus 1,
// which a float cannot hold and rounds to 16777216.
std::vector<double> samples(int32_t type) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    switch (type) {
        case ilBit: return {0, 1};
        case ilUChar: return {0, 200, 255};
        case ilChar: return {-128, -1, 5};
        case ilUShort: return {0x1234, 65535, 1000};
        case ilShort: return {-32768, -2, 300};
        case ilULong: return {4294967295.0, 70000, 256};
        case ilLong: return {-2147483648.0, -1, 70000};
        case ilFloat: return {3.9, -3.9, -1.5, 70000.0, nan, 1e10, 255.0, 16777217.0};
        default: return {3.9, -3.9, -1.5, 70000.0, nan, -1e300, 2.5, 4294967296.5};
    }
}

// Copies a single pixel between two views of size 1 x 1 x 1. Eight zeroed bytes have room for the
// widest type, and bytes the copy does not write stay zero.
double convertOne(int32_t to, int32_t from, double v) {
    uint8_t in[8] = {}, out[8] = {};
    store(from, in, v);
    ilCopyView source(in, from, ilInterleaved, 1, nullptr, 1, 1, 1, 0, 0, 0, 0);
    ilCopyView destination(out, to, ilInterleaved, 1, nullptr, 1, 1, 1, 0, 0, 0, 0);
    destination.copyFrom(source);
    return load(to, out);
}

TEST(CopyEngine, EveryDataTypePairConvertsAsNumbers) {
    for (int32_t from : kTypes) {
        for (int32_t to : kTypes) {
            for (double v : samples(from)) {
                // The expectation starts from the value as the source type really holds it. For a
                // float, 3.9 is already a slightly different number, and 16777217 has lost its
                // last unit.
                const double stored = load(from, [&] {
                    // Static, because the lambda returns a pointer to it that is read after the
                    // lambda has ended. It is cleared each time so that a narrow value does not
                    // sit beside bytes of the previous one.
                    static uint8_t b[8];
                    std::memset(b, 0, 8);
                    store(from, b, v);
                    return b;
                }());
                const double want = expected(to, from, stored);
                const double got = convertOne(to, from, v);
                // NaN is not equal to itself, so EXPECT_EQ would fail even when the conversion is
                // right.
                if (std::isnan(want))
                    EXPECT_TRUE(std::isnan(got)) << from << "->" << to << " " << v;
                else
                    EXPECT_EQ(got, want) << from << "->" << to << " " << v;
            }
        }
    }
    // The cases as the engine's users think of them.
    EXPECT_EQ(convertOne(ilUChar, ilUShort, 0x1234), 0x34);
    EXPECT_EQ(convertOne(ilChar, ilUShort, 0x1234), 0x34);
    EXPECT_EQ(convertOne(ilShort, ilFloat, 3.9), 3);
    EXPECT_EQ(convertOne(ilShort, ilFloat, -3.9), -3);
    // 70000 - 65536 = 4464: the value is first truncated to 32 bits and then loses its high half.
    // It is not limited to 65535.
    EXPECT_EQ(convertOne(ilUShort, ilFloat, 70000.0), 4464);
    // The sign is extended before the low 16 bits are taken, giving 0xFFFF rather than 0x00FF.
    EXPECT_EQ(convertOne(ilUShort, ilChar, -1), 65535);
    EXPECT_EQ(convertOne(ilShort, ilUChar, 255), 255);
    EXPECT_EQ(convertOne(ilULong, ilFloat, -1.5), 4294967295.0);
    EXPECT_EQ(convertOne(ilLong, ilDouble, std::nan("")), -2147483648.0);
    EXPECT_EQ(convertOne(ilLong, ilDouble, 1e300), -2147483648.0);
    // 1000 is 3 * 256 + 232, and only the low byte stays.
    EXPECT_EQ(convertOne(ilUChar, ilUShort, 1000), 232);
    EXPECT_EQ(convertOne(ilUChar, ilFloat, 1.0), 1);
    EXPECT_EQ(convertOne(ilFloat, ilUChar, 255), 255.0);
    EXPECT_EQ(convertOne(ilBit, ilUShort, 256), 0);  // the low byte
    EXPECT_EQ(convertOne(ilFloat, ilDouble, 0.1), static_cast<float>(0.1));
}

TEST(CopyEngine, ChannelsReversedRowsHolesAndConstants) {
    // One channel into a four-channel interleaved buffer fills channel 0 only.
    const uint8_t grey[4] = {1, 2, 3, 4};
    // The filler 0xee differs from all copied values, so any position that should have been left
    // alone shows it.
    std::vector<uint8_t> rgba(16, 0xee);
    ilCopyView four(rgba.data(), ilUChar, ilInterleaved, 4, nullptr, 2, 2, 1, 0, 0, 0, 0);
    four.copyFrom(ilCopyView(const_cast<uint8_t*>(grey), ilUChar, ilInterleaved, 1, nullptr, 2, 2, 1, 0, 0, 0, 0));
    EXPECT_EQ(rgba, (std::vector<uint8_t>{1, 0xee, 0xee, 0xee, 2, 0xee, 0xee, 0xee, 3, 0xee, 0xee, 0xee, 4, 0xee,
                                           0xee, 0xee}));

    // A destination list naming a channel the source lacks leaves that position alone.
    const uint8_t pair[2] = {7, 8};
    uint8_t out[3] = {0xee, 0xee, 0xee};
    // Indexed by position in the destination, with source channels as values: position 0 takes
    // channel 1 (8), position 1 asks for channel 5, which does not exist, and position 2 takes
    // channel 0 (7).
    const int32_t list[3] = {1, 5, 0};
    ilCopyView listed(out, ilUChar, ilInterleaved, 3, list, 1, 1, 1, 0, 0, 0, 0);
    listed.copyFrom(ilCopyView(const_cast<uint8_t*>(pair), ilUChar, ilInterleaved, 2, nullptr, 1, 1, 1, 0, 0, 0, 0));
    EXPECT_EQ(out[0], 8);
    EXPECT_EQ(out[1], 0xee);
    EXPECT_EQ(out[2], 7);

    // A constant one-channel pixel fills all four channels.
    std::vector<uint16_t> wide(8, 0);
    ilCopyView wideView(wide.data(), ilUShort, ilInterleaved, 4, nullptr, 2, 1, 1, 0, 0, 0, 0);
    const uint8_t value = 200;
    // Compare the first case: a one-channel buffer fills just channel 0, whereas a constant of one
    // channel is spread over all four and widened to 16 bits on the way.
    wideView.copyFrom(ilCopyView(ilPixel(ilUChar, 1, &value), nullptr, nullptr, 0));
    EXPECT_EQ(wide, std::vector<uint16_t>(8, 200));

    // Reversed rows: the first source row lands in the last buffer row.
    const uint8_t rows[6] = {1, 2, 3, 4, 5, 6};
    uint8_t flipped[6] = {};
    ilCopyView reversed(flipped, ilUChar, ilInterleaved, 1, nullptr, 2, 3, 1, 0, 0, 0, 0);
    reversed.reverseY = true;
    // The flag is set after construction, so the strides have to be computed again before the copy
    // for it to take effect.
    reversed.computeStrides();
    reversed.copyFrom(ilCopyView(const_cast<uint8_t*>(rows), ilUChar, ilInterleaved, 1, nullptr, 2, 3, 1, 0, 0, 0, 0));
    EXPECT_EQ(std::vector<uint8_t>(flipped, flipped + 6), (std::vector<uint8_t>{5, 6, 3, 4, 1, 2}));

    // A constant with a hole writes only outside it; a request inside the hole writes nothing.
    std::vector<uint8_t> plane(16, 0);
    // The view starts at (-1, -1), so image point (0, 0) is buffer cell (1, 1). The 2 x 2 hole at
    // the image origin therefore covers cells 1 and 2 in both directions.
    ilCopyView target(plane.data(), ilUChar, ilInterleaved, 1, nullptr, 4, 4, 1, -1, -1, 0, 0);
    const ilTile extent{0, 0, 0, 2, 2, 1};
    const uint8_t nine = 9;
    target.copyFrom(ilCopyView(ilPixel(ilUChar, 1, &nine), &extent, nullptr, 0));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            EXPECT_EQ(plane[y * 4 + x], inside ? 0 : 9) << x << "," << y;
        }
    }
    std::vector<uint8_t> untouched(16, 0);
    ilCopyView small(untouched.data(), ilUChar, ilInterleaved, 1, nullptr, 4, 4, 1, 0, 0, 0, 0);
    // Narrows the request to four cells in the middle, all of them covered by the hole below, so
    // no part of the constant is left to write.
    small.setRegion({1, 1, 0, 2, 2, 1});
    const ilTile cover{0, 0, 0, 4, 4, 1};
    small.copyFrom(ilCopyView(ilPixel(ilUChar, 1, &nine), &cover, nullptr, 0));
    EXPECT_EQ(untouched, std::vector<uint8_t>(16, 0));

    // Bits: eight one-bit channels interleaved, copied into bytes and back.
    const uint8_t packed = 0xa5;
    // 0xa5 is 10100101 in binary. Channel 0 is the most significant bit, so the bytes read in the
    // same order as the binary digits.
    uint8_t bytes[8] = {};
    ilCopyView unpacked(bytes, ilUChar, ilInterleaved, 8, nullptr, 1, 1, 1, 0, 0, 0, 0);
    unpacked.copyFrom(ilCopyView(const_cast<uint8_t*>(&packed), ilBit, ilInterleaved, 8, nullptr, 1, 1, 1, 0, 0, 0, 0));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{1, 0, 1, 0, 0, 1, 0, 1}));
    uint8_t repacked = 0;
    ilCopyView bitView(&repacked, ilBit, ilInterleaved, 8, nullptr, 1, 1, 1, 0, 0, 0, 0);
    // The view that was the destination now serves as the source. Bytes of 1 become set bits
    // again, and the byte must match the one the round trip began with.
    bitView.copyFrom(unpacked);
    EXPECT_EQ(repacked, 0xa5);
}

// Element offset of (x, y, z, channel) in a buffer laid out as the stride table says.
int64_t offsetOf(int32_t order, int32_t c, int32_t nx, int32_t ny, int32_t x, int32_t y, int32_t k) {
    // With a single channel the three layouts coincide, so one formula is enough.
    if (c == 1)
        order = ilSeparate;
    // For a 4 x 2 image with three channels, point (1, 1) in channel 2 is at (4 + 1) * 3 + 2 = 17
    // interleaved, (3 + 2) * 4 + 1 = 21 sequential and 2 * 8 + 4 + 1 = 13 separate.
    switch (order) {
        case ilInterleaved: return (int64_t{y} * nx + x) * c + k;
        case ilSequential: return (int64_t{y} * c + k) * nx + x;
        default: return int64_t{k} * nx * ny + int64_t{y} * nx + x;
    }
}

TEST(CopyEngine, RawAndElementPathsAgreeWithTheLayoutRules) {
    // The C++ standard fixes the output of mt19937 for a seed, so the round number in a failure
    // message leads back to the same case.
    std::mt19937 random(12345);
    const int32_t orders[] = {ilInterleaved, ilSequential, ilSeparate};
    for (int round = 0; round < 400; ++round) {
        const int32_t nx = 1 + random() % 9, ny = 1 + random() % 7, c = 1 + random() % 4;
        const int32_t sourceOrder = orders[random() % 3], destinationOrder = orders[random() % 3];
        const int32_t destinationType = random() % 2 ? ilUChar : ilUShort;
        const bool reverseX = random() % 4 == 0, reverseY = random() % 4 == 0;
        std::vector<uint8_t> source(static_cast<size_t>(nx * ny * c));
        for (uint8_t& b : source)
            b = static_cast<uint8_t>(random());
        std::vector<int32_t> list(static_cast<size_t>(c));
        const bool useList = random() % 2 == 0;
        // About one entry in five is -1, which stands for no channel. The rest may repeat, so one
        // source channel can go to several destination positions.
        for (int32_t i = 0; i < c; ++i)
            list[i] = random() % 5 == 0 ? -1 : static_cast<int32_t>(random() % c);
        std::vector<uint16_t> target(static_cast<size_t>(nx * ny * c), 0xbeef);
        std::vector<uint16_t> want = target;
        // The corner lies inside the image but the size may run past it: with nx 5, x 4 and a
        // width of 5, a single column is left. The copy has to clip this to the buffers.
        ilTile region{static_cast<int32_t>(random() % nx), static_cast<int32_t>(random() % ny), 0,
                      static_cast<int32_t>(1 + random() % nx), static_cast<int32_t>(1 + random() % ny), 1};

        const int64_t elementBytes = destinationType == ilUChar ? 1 : 2;
        // Allocated for two bytes per element whatever the type. An untouched 16-bit element reads
        // as 0xeeee, an untouched 8-bit one as 0xee.
        std::vector<uint8_t> raw(static_cast<size_t>(nx * ny * c) * 2, 0xee);
        ilCopyView destination(raw.data(), destinationType, destinationOrder, c, useList ? list.data() : nullptr, nx,
                               ny, 1, 0, 0, 0, 0);
        destination.reverseX = reverseX;
        destination.reverseY = reverseY;
        // Must follow the two reversal flags, which it turns into strides. The region set next is
        // in image coordinates, before any reversal.
        destination.computeStrides();
        destination.setRegion(region);
        destination.copyFrom(ilCopyView(source.data(), ilUChar, sourceOrder, c, nullptr, nx, ny, 1, 0, 0, 0, 0));

        for (int32_t y = 0; y < ny; ++y) {
            for (int32_t x = 0; x < nx; ++x) {
                const bool inRegion = x >= region.x && x < region.x + region.nx && y >= region.y &&
                                      y < region.y + region.ny;
                for (int32_t i = 0; i < c; ++i) {
                    // Reversal moves the place in the destination buffer only. The region test and
                    // the source lookup keep the unreversed x and y.
                    const int32_t bx = reverseX ? nx - 1 - x : x, by = reverseY ? ny - 1 - y : y;
                    const int64_t at = offsetOf(destinationOrder, c, nx, ny, bx, by, i) * elementBytes;
                    const int32_t channel = useList ? list[i] : i;
                    const bool written = inRegion && channel >= 0 && channel < c;
                    // Reads the source with its own layout, which may differ from the
                    // destination's. The -1 is merely a filler and is not compared when nothing
                    // was written.
                    const int want8 =
                        written ? source[static_cast<size_t>(offsetOf(sourceOrder, c, nx, ny, x, y, channel))] : -1;
                    int got;
                    if (elementBytes == 1) {
                        got = raw[static_cast<size_t>(at)];
                        if (!written) {
                            ASSERT_EQ(got, 0xee);
                        }
                    } else {
                        uint16_t v;
                        // The 16-bit value is copied out of the byte buffer instead of being read
                        // through a cast pointer, which keeps within C++ aliasing rules.
                        std::memcpy(&v, raw.data() + at, 2);
                        got = v;
                        if (!written) {
                            ASSERT_EQ(got, 0xeeee);
                        }
                    }
                    if (written) {
                        ASSERT_EQ(got, want8) << "round " << round << " at " << x << "," << y << " ch " << i;
                    }
                }
            }
        }
    }
}

}  // namespace
