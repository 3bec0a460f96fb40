#include <gtest/gtest.h>

#include <vector>

#include "Base/PixelBuffer.h"
#include "Base/PixelChannels.h"

namespace {

TEST(ilPixelBuffer, DefaultHolds16KOfBytes) {
    ilPixelBuffer buffer;
    EXPECT_EQ(buffer.capacity(), 16384u);
    EXPECT_NE(buffer.data(), nullptr);
    EXPECT_EQ(buffer.bytesPerRow(), 16384u);
}

TEST(ilPixelBuffer, ShrinksOnlyByMoreThanTheSlack) {
    ilPixelBuffer buffer;
    void* storage = buffer.data();
    EXPECT_EQ(buffer.setWidth(13000), storage);  // 3384 bytes spare: kept
    EXPECT_EQ(buffer.capacity(), 16384u);
    buffer.setWidth(12000);  // 4384 bytes spare: reallocated
    EXPECT_EQ(buffer.capacity(), 12000u);
    buffer.setWidth(12001);  // growing always reallocates
    EXPECT_EQ(buffer.capacity(), 12001u);
}

TEST(ilPixelBuffer, StridesFollowTheDataType) {
    struct Case {
        int32_t type, x, y, z, c;
        uint64_t element, row, plane, volume, total;
    };
    const Case cases[] = {
        {1, 9, 1, 1, 1, 1, 2, 2, 2, 2},  // bits: (n + 7) / 8
        {2, 10, 3, 2, 4, 1, 10, 30, 60, 240},  {16, 10, 3, 2, 1, 2, 20, 60, 120, 120},
        {128, 4, 4, 1, 3, 4, 16, 64, 64, 192}, {256, 2, 2, 2, 1, 8, 16, 32, 64, 64},
    };
    for (const Case& c : cases) {
        ilPixelBuffer buffer(c.type, c.x, c.y, c.z, c.c);
        EXPECT_EQ(buffer.bytesPerElement(), c.element) << c.type;
        EXPECT_EQ(buffer.bytesPerRow(), c.row) << c.type;
        EXPECT_EQ(buffer.bytesPerPlane(), c.plane) << c.type;
        EXPECT_EQ(buffer.bytesPerVolume(), c.volume) << c.type;
        EXPECT_EQ(buffer.capacity(), c.total) << c.type;
    }
}

TEST(ilPixelBuffer, CallerMemoryIsUsedUntilTheBufferGrows) {
    std::vector<unsigned char> memory(64);
    ilPixelBuffer buffer(memory.data(), 2, 8, 8, 1, 1);
    EXPECT_EQ(buffer.data(), memory.data());
    EXPECT_EQ(buffer.capacity(), 64u);
    EXPECT_FALSE(buffer.ownsStorage());
    EXPECT_EQ(buffer.resize(4, 4, 1, 1), memory.data());  // no storage of its own to shrink
    EXPECT_NE(buffer.resize(9, 8, 1, 1), memory.data());
    EXPECT_TRUE(buffer.ownsStorage());
}

TEST(ilPixelLayout, MapsChannelsThroughOffsetOrList) {
    ilPixelLayout layout;
    ilPixelLayout::init(layout, 2, 1, 3, nullptr, 1, 0, 0);
    const int32_t in[] = {0, 1, 2, 3, -1};
    int32_t out[5];
    ilPixelLayout::mapChannels(layout, 5, in, out);
    EXPECT_EQ(std::vector<int32_t>(out, out + 5), (std::vector<int32_t>{1, 2, 3, -1, -1}));
    int32_t inverse[4];
    EXPECT_EQ(ilPixelLayout::inverseMap(layout, 4, inverse), 3);
    EXPECT_EQ(std::vector<int32_t>(inverse, inverse + 4), (std::vector<int32_t>{-1, 0, 1, 2}));
    EXPECT_TRUE(ilPixelLayout::isOneToOne(layout));

    const int32_t spread[] = {0, 0, 0, 0};  // one mask channel over four
    ilPixelLayout::init(layout, 2, 1, 4, spread, 0, 0, 0);
    EXPECT_FALSE(ilPixelLayout::isOneToOne(layout));
    EXPECT_EQ(layout.reserved, 0);
    const int32_t swapped[] = {2, -1, 0};
    ilPixelLayout::init(layout, 2, 1, 3, swapped, 0, 0, 0);
    EXPECT_TRUE(ilPixelLayout::isOneToOne(layout));  // a position that holds no channel names none
    ilPixelLayout::inverseMap(layout, 3, inverse);
    EXPECT_EQ(std::vector<int32_t>(inverse, inverse + 3), (std::vector<int32_t>{2, -1, 0}));
}

TEST(ilPixelLayout, ColourModelChannels) {
    const int32_t expected[] = {-1, 1, 1, 3, 1, 4, 3, 3, 4, 3, 4, 0, 3, -1};
    for (int32_t model = 0; model < 14; ++model)
        EXPECT_EQ(ilPixelLayout::colourModelChannels(model), expected[model]) << model;
    EXPECT_EQ(ilPixelLayout::colourModelChannels(-3), -1);
}

TEST(scalePixelChannels, RemapsEachChannelWithinTheRun) {
    uint32_t run[3] = {0x00FF8040, 0x10203040, 0xDEADBEEF};
    scalePixelChannels(run, 2, 0xFFFFFFFF, 0);  // the default pair: untouched
    scalePixelChannels(run, 0, 0x80808080, 0x10101010);
    EXPECT_EQ(run[0], 0x00FF8040u);
    scalePixelChannels(run, 2, 0xFFFFFFFF, 0x00000010);  // +16 on the first channel only
    EXPECT_EQ(run[0], 0x00FF8050u);
    scalePixelChannels(run, 1, 0xFFFFFFFF, 0x10101010);  // capped at 255
    EXPECT_EQ(run[0], 0x10FF9060u);
    scalePixelChannels(run, 2, 0x80000080, 0);  // half on the first and fourth, nothing on the others
    EXPECT_EQ(run[0], 0x08000030u);
    EXPECT_EQ(run[1], 0x08000028u);
    EXPECT_EQ(run[2], 0xDEADBEEFu);  // outside the run
}

}  // namespace
