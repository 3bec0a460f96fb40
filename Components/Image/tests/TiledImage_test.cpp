// The tiled-image model: rectangles, tile coordinates, node kinds, copy-on-write and containers.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "Image/Base/ImageTypes.h"
#include "Image/Tiled/TiledImage.h"

using omImage::Byte4;
using namespace omTiledImage;

namespace {

// Checks the tiled-image model from rectangle arithmetic up to whole images. The node tests size
// an image, take a TileNode from tiles(), change its storage with setKind and read the bytes back
// through its tile. The image goes along to setKind and uniformPixel because a node of kind None
// has no pixels of its own and answers with the image's default pixel. Assigning one node to
// another shares the tile, so beginWrite has to come before a write that the other holder must not
// see.
const Byte4 kGrey{{7, 8, 9, 255}};
const Byte4 kRed{{255, 0, 0, 255}};

// The index counts four-byte pixels, not bytes. In a Solid tile, which holds one pixel, only index
// 0 may be read.
Byte4 pixelAt(const Tile& tile, int32_t index) {
    Byte4 p;
    std::memcpy(&p, tile.constData() + index * 4, 4);
    return p;
}

// Reads kTilePixels pixels, so the tile must be Filled with four-byte pixels; a Solid tile would
// be read past its end.
bool allPixels(const Tile& tile, const Byte4& value) {
    for (int32_t i = 0; i < kTilePixels; ++i)
        if (!(pixelAt(tile, i) == value))
            return false;
    return true;
}

TEST(TiledRect, IntersectionUnionAndContainment) {
    struct Case {
        Rect a, b, intersection, unionRect;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, kEmptyRect, {0, 0, 15, 10}},  // touching edges do not overlap
        {{0, 0, 10, 10}, {5, -5, 10, 10}, {5, 0, 5, 5}, {0, -5, 15, 15}},
        {{0, 0, 0, 10}, {1, 1, 2, 2}, kEmptyRect, {1, 1, 2, 2}},       // an empty rectangle adds nothing
        {{-20, -20, 5, 5}, {0, 0, -3, 4}, kEmptyRect, {-20, -20, 5, 5}},
    };
    for (const Case& c : cases) {
        // In the second case x runs from max(0, 5) to min(10, 15) and y from max(0, -5) to min(10,
        // 5), giving {5, 0, 5, 5}. Both orders of the operands must agree.
        EXPECT_EQ(c.a.intersection(c.b), c.intersection);
        EXPECT_EQ(c.b.intersection(c.a), c.intersection);
        EXPECT_EQ(c.a.unionWith(c.b), c.unionRect);
    }

    const Rect r{-2, 3, 4, 5};
    EXPECT_TRUE(r.contains({-2, 3}));
    EXPECT_TRUE(r.contains(r.lastCorner()));
    EXPECT_FALSE(r.contains({2, 3}));
    EXPECT_FALSE(Rect(0, 0, 0, 5).contains({0, 0}));
    // The last corner is inclusive: -2 + 4 - 1 = 1 and 3 + 5 - 1 = 7, which is why x = 2 lies
    // outside above.
    EXPECT_EQ(r.lastCorner(), (Point{1, 7}));
    EXPECT_EQ(Rect::fromCorners({-2, 3}, {1, 7}), r);
    EXPECT_EQ(r.area(), 20);
    // A negative width counts as empty, so the area is 0 and not -20.
    EXPECT_EQ(Rect(0, 0, -4, 5).area(), 0);

    ilTile box;
    box.x = 1, box.y = 2, box.z = 3, box.nx = 4, box.ny = 5, box.nz = 6;
    EXPECT_EQ(Rect(box), Rect(1, 2, 4, 5));
}

TEST(TiledRect, TextForms) {
    std::ostringstream out;
    out << Point{3, -4};
    EXPECT_EQ(out.str(), "(3 -4)");

    // The input form is bare numbers split by any whitespace, without the parentheses of the
    // output form.
    std::istringstream in(" 5\t6\n1 -2 30 40");
    Point p;
    Rect r;
    in >> p >> r;
    EXPECT_EQ(p, (Point{5, 6}));
    EXPECT_EQ(r, Rect(1, -2, 30, 40));
}

TEST(TiledRect, TileCoordinatesFloorTowardMinusInfinity) {
    const std::pair<int32_t, int32_t> columns[] = {{0, 0},   {127, 0},   {128, 1},   {-1, -1},
                                                  {-128, -1}, {-129, -2}, {-256, -2}, {-257, -3}};
    for (auto [pixel, tile] : columns)
        EXPECT_EQ(tileCoordinate(pixel), tile) << pixel;

    EXPECT_EQ(tileCover({-1, -1, 2, 2}), Rect(-1, -1, 2, 2));
    // The last row is 128, the first one of tile row 1, so the cover is two tiles high.
    EXPECT_EQ(tileCover({0, 0, 128, 129}), Rect(0, 0, 1, 2));
    EXPECT_EQ(tileCover({0, 0, 0, 5}), kEmptyRect);
    EXPECT_EQ(tilePixels(-1, 2), Rect(-128, 256, 128, 128));
}

TEST(TiledNode, SetKindKeepsContentOnlyWhereAsked) {
    TypedImage<Byte4> image;
    image.setDefaultPixel(&kGrey);
    image.setSize(256, 128);
    TileNode& node = image.tiles().node(0);
    EXPECT_EQ(node.kind(), TileKind::None);
    EXPECT_EQ(std::memcmp(node.uniformPixel(image), &kGrey, 4), 0);

    // None to Filled with preserve: every pixel is the default pixel.
    node.setKind(TileKind::Filled, image, true);
    // Fatal on failure, because allPixels may only walk a Filled tile.
    ASSERT_EQ(node.kind(), TileKind::Filled);
    EXPECT_TRUE(allPixels(*node.tile(), kGrey));

    // Filled to Solid never keeps content: the buffer goes, the value is set by the caller.
    node.setKind(TileKind::Solid, image, true);
    ASSERT_EQ(node.kind(), TileKind::Solid);
    EXPECT_EQ(node.tile()->dataSize(), 4);
    node.fill(&kRed);
    EXPECT_EQ(std::memcmp(node.uniformPixel(image), &kRed, 4), 0);

    // Solid to Filled with preserve: the buffer takes the solid value.
    node.setKind(TileKind::Filled, image, true);
    EXPECT_TRUE(allPixels(*node.tile(), kRed));

    // None to Solid with preserve takes the default pixel.
    TileNode& other = image.tiles().node(1);
    other.setKind(TileKind::Solid, image, true);
    EXPECT_EQ(std::memcmp(other.tile()->constData(), &kGrey, 4), 0);

    node.setKind(TileKind::None, image, true);
    EXPECT_EQ(node.tile(), nullptr);
}

TEST(TiledNode, OneChannelFilledTileHoldsAWholeBlock) {
    TypedImage<unsigned char> image;
    image.setSize(10, 10);
    TileNode& node = image.tiles().node(0);
    node.setKind(TileKind::Filled, image, false);
    // 128 * 128 pixels of one byte each: the size in use, a quarter of the block written below.
    EXPECT_EQ(node.tile()->dataSize(), 16384);
    EXPECT_EQ(node.tile()->bytesPerPixel(), 1);
    // The buffer is a whole 64 KiB block (the address sanitizer checks the writes).
    std::memset(node.tile()->data(), 0, 65536);
}

TEST(TiledNode, WritingASharedTileDetachesIt) {
    TypedImage<Byte4> image;
    image.setSize(256, 128);
    TileNode& first = image.tiles().node(0);
    first.setKind(TileKind::Filled, image, true);
    Tile* original = first.tile();

    // The only holder writes in place.
    first.beginWrite();
    EXPECT_EQ(first.tile(), original);

    TileNode& second = image.tiles().node(1);
    // Assignment shares the tile and raises its reference count; no pixels are copied until
    // beginWrite.
    second = first;
    EXPECT_EQ(second.tile(), original);
    EXPECT_EQ(original->referenceCount(), 2);

    second.beginWrite();
    ASSERT_NE(second.tile(), original);
    EXPECT_EQ(original->referenceCount(), 1);
    EXPECT_TRUE(allPixels(*second.tile(), Byte4{}));  // the copy has the shared pixels
    second.fillRect(&kRed, {10, 10, 5, 5});
    EXPECT_TRUE(allPixels(*first.tile(), Byte4{}));
    // Row 10, column 10 is index 10 * 128 + 10 = 1290, the first pixel of the filled rectangle.
    EXPECT_TRUE(pixelAt(*second.tile(), 10 * 128 + 10) == kRed);

    // A shared solid tile is copied as its one value.
    first.setKind(TileKind::Solid, image, false);
    first.fill(&kGrey);
    second = first;
    second.beginWrite();
    second.fill(&kRed);
    EXPECT_EQ(std::memcmp(first.tile()->constData(), &kGrey, 4), 0);
    EXPECT_EQ(std::memcmp(second.tile()->constData(), &kRed, 4), 0);
}

TEST(TiledContainer, BoundsResizeKeepsNodesByIndex) {
    TypedImage<Byte4> image;
    image.setBounds({-10, -10, 20, 20});
    EXPECT_EQ(image.bounds(), Rect(-10, -10, 20, 20));
    EXPECT_EQ(image.constTiles().tileBounds(), Rect(-1, -1, 2, 2));
    EXPECT_EQ(image.constTiles().nodeCount(), 4);
    // Nodes are numbered row by row from the top left tile (-1, -1), two per row: (0 + 1) * 2 + (0
    // + 1) = 3.
    EXPECT_EQ(image.tiles().indexOf(0, 0), 3);
    // Counts the pixels within the bounds, 20 * 20 * 4, whereas a tile always counts in full, 128
    // * 128 * 4.
    EXPECT_EQ(image.byteSize(), 1600);
    EXPECT_EQ(image.tileByteSize(), 65536);
    EXPECT_EQ(image.tileRowByteSize(), 512);

    image.tiles().node(1).setKind(TileKind::Solid, image, true);
    Tile* kept = image.tiles().node(1).tile();
    image.setSize(128 * 3, 128 * 2);
    // 3 * 2 tiles, which holds only if the old origin of -10 is dropped; from there the same size
    // would touch 4 * 3.
    EXPECT_EQ(image.constTiles().nodeCount(), 6);
    // Content follows the index, not the position: node 1 was tile (0, -1) in the grid two tiles
    // wide and is now the second in a row of three.
    EXPECT_EQ(image.constTiles().constNode(1).tile(), kept);
    EXPECT_EQ(image.constTiles().constNode(4).kind(), TileKind::None);

    image.setSize(0, 0);
    EXPECT_EQ(image.constTiles().nodeCount(), 0);
}

TEST(TiledImageModel, SwapExchangesEverythingOfTheSameType) {
    TypedImage<Byte4> a, b;
    a.setSize(300, 10);
    a.setDefaultPixel(&kRed);
    // A width of 300 needs three tiles, so index 2 is the last node.
    a.tiles().node(2).setKind(TileKind::Solid, a, true);
    b.setSize(10, 10);

    ASSERT_TRUE(a.swap(b));
    EXPECT_EQ(a.bounds(), Rect(0, 0, 10, 10));
    EXPECT_EQ(b.bounds(), Rect(0, 0, 300, 10));
    EXPECT_EQ(b.constTiles().nodeCount(), 3);
    EXPECT_EQ(b.constTiles().constNode(2).kind(), TileKind::Solid);
    EXPECT_EQ(std::memcmp(b.defaultPixel(), &kRed, 4), 0);
    EXPECT_EQ(a.pixelKind(), 1);

    // Swapping an image with itself succeeds and must not lose its nodes.
    EXPECT_TRUE(a.swap(a));
    EXPECT_EQ(a.constTiles().nodeCount(), 1);

    TypedImage<unsigned char> mask;
    EXPECT_EQ(mask.pixelKind(), 0);
    // Images of different pixel kinds are refused, and the refusal leaves the bounds as they were.
    EXPECT_FALSE(a.swap(mask));
    EXPECT_EQ(a.bounds(), Rect(0, 0, 10, 10));
}

}  // namespace
