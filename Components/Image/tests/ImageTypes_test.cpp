// The image vocabulary: single pixels, boxes, the box difference and orientation mapping.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Image/Base/ImageTypes.h"

namespace {

// All six fields take part, so two empty boxes at different positions count as different. The
// difference and mapping cases below can therefore demand exact boxes.
bool same(const ilTile& a, const ilTile& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.nx == b.nx && a.ny == b.ny && a.nz == b.nz;
}

TEST(ImagePixel, DefaultsSetAndChannelAccess) {
    ilPixel p;
    EXPECT_EQ(p.type, ilUChar);
    EXPECT_EQ(p.count, 4);
    for (uint8_t b : p.data)
        EXPECT_EQ(b, 0);

    ilPixel unset;
    // Without a type no channels are kept: the count becomes 0 although 3 is passed, and reads
    // give 0.0. Writing channel 2 afterwards grows the count to 2 + 1 = 3.
    unset.set(ilNoDataType, 3, nullptr);
    EXPECT_EQ(unset.type, ilNoDataType);
    EXPECT_EQ(unset.count, 0);
    EXPECT_EQ(unset.channelValue(0), 0.0);
    unset.setChannel(1.0, 2);  // a pixel without a type becomes a double pixel
    EXPECT_EQ(unset.type, ilDouble);
    EXPECT_EQ(unset.count, 3);
    EXPECT_EQ(unset.channelValue(2), 1.0);

    ilPixel bits(ilBit, 16, nullptr);
    // Bits are numbered from the top of each byte: channel 9 lies in byte 9 / 8 = 1 at bit 9 % 8 =
    // 1, and 0x80 >> 1 is 0x40.
    bits.setChannel(1, 9);
    EXPECT_EQ(bits.data[1], 0x40);
    EXPECT_EQ(bits.channelValue(9), 1.0);

    const uint8_t values[4] = {10, 20, 30, 40};
    ilPixel four(ilUChar, 4, values);
    EXPECT_EQ(four.channelValue(7), 40.0);  // clamped to the last channel
    EXPECT_EQ(four.channelValue(-1), 10.0);
    EXPECT_EQ(four.minChannel(), 10.0);
    EXPECT_EQ(four.maxChannel(), 40.0);

    ilPixel byte(ilUChar, 1, nullptr);
    byte.setChannel(300.0, 0);
    EXPECT_EQ(byte.data[0], 44);  // the low byte, no clamping
    byte.setChannel(-1.0, 0);
    EXPECT_EQ(byte.data[0], 255);
    byte.setChannel(std::nan(""), 0);  // NaN truncates to INT_MIN, whose low byte is 0
    EXPECT_EQ(byte.data[0], 0);

    ilPixel u32(ilULong, 1, nullptr);
    // The value is truncated towards zero to -1, and its 32 bits read back unsigned as 2^32 - 1.
    u32.setChannel(-1.5, 0);
    EXPECT_EQ(u32.channelValue(0), 4294967295.0);

    ilPixel other = four;
    EXPECT_EQ(other.equals(four), 1);
    other.setChannel(11, 3);
    EXPECT_EQ(other.differs(four), 1);
}

TEST(ImagePixel, ConvertRepeatsTheLastChannelAndMayConvertItself) {
    const uint8_t grey = 77;
    const ilPixel one(ilUChar, 1, &grey);
    ilPixel wide;
    wide.convert(one, ilUShort, 4, nullptr);
    EXPECT_EQ(wide.type, ilUShort);
    EXPECT_EQ(wide.count, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(wide.channelValue(i), 77.0);

    const uint8_t values[3] = {1, 2, 3};
    ilPixel self(ilUChar, 3, values);
    // Source and destination are the same object. One float takes four bytes, so writing channel 0
    // in place would overwrite all three source bytes before channels 1 and 2 were read.
    self.convert(self, ilFloat, 0, nullptr);
    EXPECT_EQ(self.type, ilFloat);
    EXPECT_EQ(self.channelValue(0), 1.0);
    EXPECT_EQ(self.channelValue(2), 3.0);

    const int32_t list[2] = {2, 0};
    ilPixel picked;
    // The list names the source channel for each output channel: output 0 takes source 2, value 3,
    // and output 1 takes source 0, value 1.
    picked.convert(ilPixel(ilUChar, 3, values), ilUChar, 2, list);
    EXPECT_EQ(picked.data[0], 3);
    EXPECT_EQ(picked.data[1], 1);
}

TEST(ImageTile, IntersectionUnionAndContainment) {
    EXPECT_TRUE(same(ilTile::unionBox({0, 0, 0, 0, 0, 0}, {10, 10, 0, 5, 5, 1}), {10, 10, 0, 5, 5, 1}));
    EXPECT_TRUE(same(ilTile::unionBox({0, 0, 0, 2, 2, 1}, {10, 10, 0, 5, 5, 1}), {0, 0, 0, 15, 15, 1}));
    // Per axis: a box empty only in z still contributes x and y.
    EXPECT_TRUE(same(ilTile::unionBox({0, 0, 4, 2, 2, 0}, {10, 10, 0, 5, 5, 1}), {0, 0, 0, 15, 15, 1}));
    const ilTile apart = ilTile::intersection({0, 0, 0, 10, 10, 1}, {20, 0, 0, 5, 5, 1});
    // The size is the smaller end minus the larger start, 10 - 20 = -10, and is not raised to 0.
    // Callers must test isEmpty() rather than compare a size with 0.
    EXPECT_EQ(apart.nx, -10);
    EXPECT_TRUE(apart.isEmpty());
    // The first box is empty only in x, so x comes from the second box alone, while y joins 0..3
    // with 10..15 into 15 rows.
    EXPECT_TRUE(same(ilTile::unionBox({0, 0, 0, 0, 3, 1}, {10, 10, 0, 5, 5, 1}), {10, 0, 0, 5, 15, 1}));
    EXPECT_TRUE(ilTile::contains({0, 0, 0, 10, 10, 1}, {2, 2, 0, 8, 8, 1}));
    EXPECT_FALSE(ilTile::contains({0, 0, 0, 10, 10, 1}, {2, 2, 0, 9, 8, 1}));
}

TEST(ImageTile, DifferenceYieldsTheCoverOfAMinusB) {
    struct Case {
        ilTile a, b;
        std::vector<ilTile> parts;
    };
    // The order of the parts is checked too. In the first case the full-width slabs above and
    // below B come first, then the strips left and right of it in B's rows only. Their areas 20 +
    // 50 + 6 + 15 make 91, which is 100 - 9, so no pixel is covered twice.
    const Case cases[] = {
        {{0, 0, 0, 10, 10, 1},
         {2, 2, 0, 3, 3, 1},
         {{0, 0, 0, 10, 2, 1}, {0, 5, 0, 10, 5, 1}, {0, 2, 0, 2, 3, 1}, {5, 2, 0, 5, 3, 1}}},
        {{0, 0, 0, 10, 10, 1}, {20, 0, 0, 5, 5, 1}, {{0, 0, 0, 10, 10, 1}}},  // apart: A whole
        {{2, 2, 0, 3, 3, 1}, {0, 0, 0, 10, 10, 1}, {}},                      // inside B: nothing
        {{0, 0, 0, 4, 4, 1}, {0, 0, 0, 0, 0, 0}, {{0, 0, 0, 4, 4, 1}}},       // empty B
        {{0, 0, 0, 0, 4, 1}, {0, 0, 0, 2, 2, 1}, {}},                         // empty A
        {{0, 0, 0, 4, 4, 3}, {0, 0, 1, 4, 4, 1}, {{0, 0, 0, 4, 4, 1}, {0, 0, 2, 4, 4, 1}}},
    };
    for (const Case& c : cases) {
        ilTileDifference walk(c.a, c.b);
        std::vector<ilTile> parts;
        for (ilTile t; walk.next(t);)
            parts.push_back(t);
        // This has to stop the test on a mismatch, because the loop below indexes the expected
        // parts by the walk's count.
        ASSERT_EQ(parts.size(), c.parts.size());
        for (size_t i = 0; i < parts.size(); ++i)
            EXPECT_TRUE(same(parts[i], c.parts[i])) << i;
    }
}

TEST(ImageTile, OrientationMapping) {
    struct Case {
        int32_t from, to, width, height;
        ilTile in, out;
        bool mirrorX, mirrorY, transpose;
    };
    // Width and height are the image's sizes as seen in `to`.
    const Case cases[] = {
        {1, 4, 100, 50, {0, 0, 0, 10, 20, 1}, {0, 30, 0, 10, 20, 1}, false, true, false},
        {4, 5, 50, 100, {0, 0, 0, 10, 20, 1}, {30, 0, 0, 20, 10, 1}, true, false, true},
        {4, 4, 100, 50, {3, 4, 0, 10, 20, 1}, {3, 4, 0, 10, 20, 1}, false, false, false},
        {4, 0, 100, 50, {3, 4, 0, 10, 20, 1}, {3, 4, 0, 10, 20, 1}, false, false, false},  // 0 acts as 4
        {4, 3, 100, 50, {0, 0, 2, 10, 20, 1}, {90, 0, 2, 10, 20, 1}, true, false, false},
        {4, 8, 50, 100, {1, 2, 0, 3, 4, 1}, {2, 1, 0, 4, 3, 1}, false, false, true},
    };
    // A mirrored axis maps a start to size - start - length, measured in `to`. From 1 to 4 that
    // gives y = 50 - 0 - 20 = 30. From 4 to 5 the sides swap first, so the box is 20 wide and x =
    // 50 - 0 - 20 = 30.
    for (const Case& c : cases) {
        // ilMapBox rewrites the box in place, so it works on a copy of the constant case.
        ilTile box = c.in;
        bool mx, my, tr;
        ilMapBox(c.from, c.to, box, c.width, c.height, &mx, &my, &tr);
        EXPECT_TRUE(same(box, c.out)) << c.from << "->" << c.to;
        EXPECT_EQ(mx, c.mirrorX);
        EXPECT_EQ(my, c.mirrorY);
        EXPECT_EQ(tr, c.transpose);
    }
}

}  // namespace
