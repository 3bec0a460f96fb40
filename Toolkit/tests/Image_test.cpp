#include "Toolkit/Graphics/Image.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Image/Base/ImageTypes.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Toolkit/Geometry/Rectangle.h"
#include "Toolkit/Graphics/Color.h"

namespace {

using omUI::Image;
using omUI::Rectangle;

// An image over pixel memory the test reads directly (bottom row first, R in the low byte).
struct Picture {
    Picture(int width, int height, std::uint32_t fill = 0)
        : width(width), height(height), pixels(std::size_t(width * height), fill),
          image(Image::create(width, height, pixels.data())) {}
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
    int width, height;
    std::vector<std::uint32_t> pixels;
    om::RefPtr<Image> image;
};

TEST(Image, SizesFollowTheScale) {
    Picture picture(21, 10);
    EXPECT_EQ(picture.image->pixelWidth(), 21);
    EXPECT_EQ(picture.image->width(), 21);
    picture.image->setScale(2.0f);
    EXPECT_EQ(picture.image->width(), 11);
    EXPECT_EQ(picture.image->height(), 5);
    const Image empty(nullptr, 1.0f);
    EXPECT_EQ(empty.pixelWidth(), 0);
    EXPECT_EQ(empty.height(), 0);
}

TEST(Image, RedBlueSwapTouchesThePixelsOnlyOnAChange) {
    Picture picture(2, 1, 0x44332211u);
    picture.image->setSwapRedBlue(false);
    EXPECT_EQ(picture.at(0, 0), 0x44332211u);
    picture.image->setSwapRedBlue(true);
    picture.image->setSwapRedBlue(true);
    EXPECT_EQ(picture.at(1, 0), 0x44112233u);

    // A new il image taken while swapped is swapped once; the old one stays as it is.
    std::vector<std::uint32_t> other(4, 0xFF0000AAu);
    om::RefPtr<ilKVMemoryImg> replacement(new ilKVMemoryImg(other.data(), 2, 2, 1, 4, ilUChar, ilInterleaved));
    picture.image->setImage(replacement.get());
    picture.image->setImage(replacement.get());
    EXPECT_EQ(other[3], 0xFFAA0000u);
    EXPECT_EQ(picture.at(0, 0), 0x44112233u);
    picture.image->setSwapRedBlue(false);
    EXPECT_EQ(other[0], 0xFF0000AAu);
}

TEST(Image, FillRectRoundsItsRectangleAndPacksTheColour) {
    Picture picture(8, 8);
    const om::RefPtr<omUI::Color> color = omUI::Color::create(10, 20, 30, 255);
    EXPECT_TRUE(picture.image->fillRect(*color, Rectangle(1.5, 0.4, 2.4, 1.5), true));
    // x 2, y 0, width 2, height 2
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 4 && y < 2;
            EXPECT_EQ(picture.at(x, y), inside ? color->pixel() : 0u) << x << ", " << y;
        }
    }
    color->setBgrOrder(1);
    picture.image->fill(*color, true);
    EXPECT_EQ(picture.at(7, 7), 0xFF0A141Eu);
}

// A 16 x 16 source tiled over a 40 x 20 rectangle: columns 16, 16, 8 wide, rows 16 and 4 high, each
// tile read from the same source offset.
TEST(Image, TilingCutsTheLastColumnAndRow) {
    Picture source(16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            source.pixels[std::size_t(y * 16 + x)] = 0xFF000000u | std::uint32_t(y << 8 | x);
        }
    }
    Picture target(48, 24, 0x01010101u);
    EXPECT_TRUE(target.image->tileImage(source.image.get(), Rectangle(3, 2, 40, 20), 0, 0, true));
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 48; ++x) {
            const bool inside = x >= 3 && x < 43 && y >= 2 && y < 22;
            const std::uint32_t expected = inside ? source.at((x - 3) % 16, (y - 2) % 16) : 0x01010101u;
            ASSERT_EQ(target.at(x, y), expected) << x << ", " << y;
        }
    }
}

TEST(Image, TileARegionAndDrawOver) {
    Picture source(4, 4);
    for (int i = 0; i < 16; ++i) {
        source.pixels[std::size_t(i)] = 0xFF000000u | std::uint32_t(i);
    }
    Picture target(6, 2);
    // The 2 x 1 region at (1, 2) of the source, tiled over 5 x 2.
    omUI::tileImageRegion(target.image->image(), source.image->image(), Rectangle(0, 0, 5, 2), Rectangle(1, 2, 2, 1),
                          true);
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(target.at(x, 0), source.at(1 + x % 2, 2)) << x;
        EXPECT_EQ(target.at(x, 1), source.at(1 + x % 2, 2)) << x;
    }
    EXPECT_EQ(target.at(5, 0), 0u);

    // An opaque source drawn over replaces what it covers.
    Picture canvas(6, 6, 0xFF0000FFu);
    EXPECT_TRUE(canvas.image->drawImage(source.image.get(), 2, 1));
    EXPECT_EQ(canvas.at(2, 1), source.at(0, 0));
    EXPECT_EQ(canvas.at(5, 4), source.at(3, 3));
    EXPECT_EQ(canvas.at(1, 1), 0xFF0000FFu);
    EXPECT_TRUE(canvas.image->drawImage(nullptr, 0, 0));
}

}  // namespace
