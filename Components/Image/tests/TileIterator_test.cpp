// Tile iteration, node readers and writers, pixel readers and the region operations of tiled images.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Image/Tiled/TileIterator.h"
#include "Image/Tiled/TiledImage.h"

using omImage::Byte4;
using namespace omTiledImage;

namespace {

// Grey is the default pixel of each Canvas, and red and blue differ from it, so a pixel that reads
// back grey was not written or has fallen back to the default.
const Byte4 kGrey{{7, 8, 9, 255}};
const Byte4 kRed{{255, 0, 0, 255}};
const Byte4 kBlue{{0, 0, 255, 128}};

// A four-channel image with a grey default pixel.
struct Canvas {
    explicit Canvas(const Rect& bounds) {
        image.setDefaultPixel(&kGrey);
        image.setBounds(bounds);
    }
    // The buffer is filled with the sentinel first, because the image's read leaves pixels outside
    // its tiles alone. The sentinel {1, 2, 3, 4} equals none of the three test colours, so an
    // untouched pixel can be told from a default one.
    std::vector<Byte4> read(const Rect& r, const Byte4& sentinel = Byte4{{1, 2, 3, 4}}) const {
        std::vector<Byte4> out(size_t(r.area()), sentinel);
        image.read(out.data(), r);
        return out;
    }
    Byte4 at(int32_t x, int32_t y) const { return read({x, y, 1, 1})[0]; }
    // Goes from pixel to tile coordinate to node index. It returns the node by reference, so tests
    // can also compare addresses.
    const TileNode& nodeAtPixel(int32_t x, int32_t y) const {
        return image.constTiles().constNode(image.constTiles().indexOf(tileCoordinate(x), tileCoordinate(y)));
    }
    TypedImage<Byte4> image;
};

TEST(TiledIterator, WalksTheCoverWithinTheTileBoundsWithEdgeFlags) {
    Canvas canvas({0, 0, 512, 512});
    TypedTileIteratorRect<ConstType> it(canvas.image, {100, 100, 300, 300});  // tiles 0..3 across and down
    EXPECT_EQ(it.tileRect(), Rect(0, 0, 4, 4));
    std::vector<Point> interior;
    int32_t visited = 0;
    for (; it.isValid(); it.next()) {
        ++visited;
        // In the 4 x 4 cover the rim is flagged as edge and the middle 2 x 2 is not. The interior
        // tiles are collected as they come, so the comparison below also pins the order: across a
        // row first, then down.
        if (!it.isEdge())
            interior.push_back({it.x(), it.y()});
        if (it.x() == 0 && it.y() == 0) {
            // localRect counts from the tile's own corner and coveredRect from the image's origin.
            // They agree for tile (0, 0), where pixels 100 to 127 leave 28 each way.
            EXPECT_EQ(it.localRect(), Rect(100, 100, 28, 28));
            EXPECT_EQ(it.coveredRect(), Rect(100, 100, 28, 28));
        }
        if (it.x() == 3 && it.y() == 1) {
            // Tile (3, 1) starts at pixel (384, 128). The rectangle ends before 400, which leaves
            // 400 - 384 = 16 columns, and all 128 rows are covered.
            EXPECT_EQ(it.localRect(), Rect(0, 0, 16, 128));
            EXPECT_EQ(it.coveredRect(), Rect(384, 128, 16, 128));
        }
    }
    EXPECT_EQ(visited, 16);
    EXPECT_EQ(interior, (std::vector<Point>{{1, 1}, {2, 1}, {1, 2}, {2, 2}}));
    // The loop has run the iterator past its last tile; reset makes it usable again from the first
    // one.
    it.reset();
    EXPECT_TRUE(it.isValid());
    EXPECT_EQ(it.x(), 0);
    EXPECT_TRUE(it.isEdge());

    // Tiles outside the image's tile bounds, and empty rectangles, are never visited.
    EXPECT_EQ(TypedTileIteratorRect<ConstType>(canvas.image, {-300, 400, 400, 400}).tileRect(),
              Rect(0, 3, 1, 1));
    // Pixel 600 lies in tile 4 (512 to 639), but a 512 pixel image has tiles 0 to 3, so nothing
    // remains after clipping and the iterator is invalid from the start.
    EXPECT_FALSE(TypedTileIteratorRect<ConstType>(canvas.image, {600, 0, 10, 10}).isValid());
    EXPECT_FALSE(TypedTileIteratorRect<Type>(canvas.image, {0, 0, 0, 10}).isValid());
}

TEST(TiledRegions, PrepareChoosesKindsByCoverage) {
    // rect and kind go to prepare. The three counts are taken over the whole 512 x 512 image, so
    // they add up to its 16 tiles in each case.
    struct Case {
        Rect rect;
        TileKind kind;
        int32_t solid, filled, none;
    };
    // Solid is granted to wholly covered tiles alone. A 200 x 200 rectangle meets four tiles but
    // covers just tile (0, 0); the other three must hold two different values, so they become
    // Filled.
    const Case cases[] = {
        {{0, 0, 256, 256}, TileKind::Solid, 4, 0, 12},
        {{0, 0, 200, 200}, TileKind::Solid, 1, 3, 12},
        {{0, 0, 200, 200}, TileKind::Filled, 0, 4, 12},
        {{0, 0, 512, 512}, TileKind::None, 0, 0, 16},
        {{-50, -50, 100, 100}, TileKind::Solid, 0, 1, 15},  // only the tile inside the bounds
    };
    for (const Case& c : cases) {
        Canvas canvas({0, 0, 512, 512});
        canvas.image.prepare(c.rect, c.kind, true);
        const Rect all{0, 0, 512, 512};
        EXPECT_EQ(canvas.image.countTiles(all, TileKind::Solid), c.solid);
        EXPECT_EQ(canvas.image.countTiles(all, TileKind::Filled), c.filled);
        EXPECT_EQ(canvas.image.countTiles(all, TileKind::None), c.none);
    }

    // Preparing with None over filled tiles drops the wholly covered ones only.
    Canvas canvas({0, 0, 512, 512});
    canvas.image.prepare({0, 0, 512, 512}, TileKind::Filled, true);
    // Width 300 covers tiles 0 and 1 (256 pixels) and 44 columns of tile 2. Dropping tile 2 would
    // lose its remaining pixels, so it stays Filled beside the untouched tile 3.
    canvas.image.prepare({0, 0, 300, 128}, TileKind::None, true);
    EXPECT_EQ(canvas.image.countTiles({0, 0, 512, 128}, TileKind::None), 2);
    EXPECT_EQ(canvas.image.countTiles({0, 0, 512, 128}, TileKind::Filled), 2);
}

TEST(TiledRegions, FillAfterPrepareKeepsThePixelsOutside) {
    Canvas canvas({0, 0, 512, 512});
    const Rect rect{0, 0, 200, 200};
    // prepare comes before fill: it gives the partly covered tiles default pixels of their own,
    // and fill then overwrites just the part inside rect.
    canvas.image.prepare(rect, TileKind::Solid, true);
    canvas.image.fill(&kRed, rect);
    const std::vector<Byte4> pixels = canvas.read({0, 0, 256, 256});
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 256; ++x) {
            const bool inside = x < 200 && y < 200;
            ASSERT_EQ(pixels[size_t(y * 256 + x)], inside ? kRed : kGrey) << x << "," << y;
        }
    // Tile (0, 0) is still one value after the fill. Pixel (150, 150) is in tile (1, 1), which is
    // covered up to 199 and so needs separate pixels.
    EXPECT_EQ(canvas.nodeAtPixel(0, 0).kind(), TileKind::Solid);
    EXPECT_EQ(canvas.nodeAtPixel(150, 150).kind(), TileKind::Filled);
}

TEST(TiledRegions, ReadGivesDefaultsOverEmptyTilesAndSkipsWhatLiesOutside) {
    Canvas canvas({0, 0, 256, 256});
    const Byte4 sentinel{{1, 2, 3, 4}};
    // The box spans x from -128 to 383 while the tiles end at 255, so 128 columns on either side
    // must keep the sentinel. Rows 100 to 149 cross the tile border at 128.
    const std::vector<Byte4> pixels = canvas.read({-128, 100, 512, 50}, sentinel);
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 512; ++x) {
            const int32_t px = x - 128;
            ASSERT_EQ(pixels[size_t(y * 512 + x)], px >= 0 && px < 256 ? kGrey : sentinel) << px;
        }
}

TEST(TiledRegions, WriteAndReadRoundTripAtAnyAlignment) {
    std::mt19937 random(7);
    // One exact tile, the whole bounds with negative origin, three rows that cross the border at x
    // = 128, and a single column at -129, the last one of its tile, that crosses the border at y =
    // 128.
    const Rect rects[] = {{0, 0, 128, 128}, {-300, -200, 600, 500}, {5, -7, 131, 3}, {-129, 1, 1, 255}};
    for (const Rect& r : rects) {
        Canvas canvas({-300, -200, 600, 500});
        std::vector<Byte4> data(size_t(r.area()));
        for (Byte4& p : data)
            for (uint8_t& c : p.c)
                c = uint8_t(random());
        canvas.image.prepare(r, TileKind::Filled, true);
        canvas.image.write(data.data(), r);
        EXPECT_EQ(canvas.read(r), data);
        // Just outside the written rectangle (still inside the tiles) the default pixel remains.
        EXPECT_EQ(canvas.at(r.x - 1, r.y), kGrey);
        // For the rectangle equal to the bounds this is pixel (300, 299): outside the bounds, yet
        // in a tile that exists (256 to 383), so it has the default value.
        EXPECT_EQ(canvas.at(r.x + r.width, r.y + r.height - 1), kGrey);
    }
}

TEST(TiledRegions, OneChannelImagesUseOneBytePerPixel) {
    TypedImage<unsigned char> mask;
    mask.setBounds({0, 0, 300, 10});
    // Columns 120 to 139 put 8 pixels of each row in the first tile and 12 in the second; 20 x 3
    // pixels are exactly the 60 bytes of data.
    const Rect r{120, 2, 20, 3};
    std::vector<uint8_t> data(60);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 3);
    mask.prepare(r, TileKind::Filled, true);
    mask.write(data.data(), r);
    std::vector<uint8_t> back(60, 9);
    mask.read(back.data(), r);
    EXPECT_EQ(back, data);
    uint8_t outside = 9;
    mask.read(&outside, {119, 2, 1, 1});
    // No default pixel was set on this image, so the neighbour in the same Filled tile reads as
    // zero.
    EXPECT_EQ(outside, 0);
}

TEST(TiledRegions, CompactTurnsUniformTilesIntoNoneOrSolid) {
    Canvas canvas({0, 0, 384, 128});
    canvas.image.prepare({0, 0, 384, 128}, TileKind::Filled, true);  // all three tiles hold the default
    canvas.image.prepare({128, 0, 128, 128}, TileKind::Filled, true);
    canvas.image.write(std::vector<Byte4>(kTilePixels, kBlue).data(), {128, 0, 128, 128});
    canvas.image.prepare({256, 0, 128, 128}, TileKind::Filled, true);
    const Byte4 dot = kRed;
    // The dot is at row 60, outside the one-row rectangle given to compact. Testing just row 10
    // would find this tile uniformly grey and drop it, dot included.
    canvas.image.write(&dot, {300, 60, 1, 1});

    // The rectangle meets each tile only partly; the whole tile is tested all the same.
    canvas.image.compact({100, 10, 250, 1}, &kGrey);
    // The three outcomes: uniform in the given default becomes None, uniform in another value
    // becomes Solid, and mixed stays Filled.
    EXPECT_EQ(canvas.nodeAtPixel(0, 0).kind(), TileKind::None);
    ASSERT_EQ(canvas.nodeAtPixel(128, 0).kind(), TileKind::Solid);
    EXPECT_EQ(std::memcmp(canvas.nodeAtPixel(128, 0).tile()->constData(), &kBlue, 4), 0);
    EXPECT_EQ(canvas.nodeAtPixel(256, 0).kind(), TileKind::Filled);
    EXPECT_EQ(canvas.at(5, 5), kGrey);
    EXPECT_EQ(canvas.at(200, 127), kBlue);
    EXPECT_EQ(canvas.at(300, 60), kRed);
}

TEST(TiledCopyOnWrite, WritesIntoSharedTilesNeverReachTheOtherImage) {
    Canvas a({0, 0, 256, 256}), b({0, 0, 256, 256});
    a.image.prepare({0, 0, 256, 256}, TileKind::Filled, true);
    a.image.fill(&kBlue, {0, 0, 256, 256});
    // Tile 3 is made Solid so that the shared set holds both kinds; its value is then set again
    // through the node.
    a.image.tiles().node(3).setKind(TileKind::Solid, a.image, false);
    a.image.tiles().node(3).fill(&kBlue);
    // Assigning a node shares its tile between the images instead of copying pixels, as the next
    // check confirms.
    for (int32_t i = 0; i < 4; ++i)
        b.image.tiles().node(i) = a.image.constTiles().constNode(i);
    ASSERT_EQ(b.nodeAtPixel(0, 0).tile(), a.nodeAtPixel(0, 0).tile());

    // Every writing road: a partial write, a whole-tile fill of a shared solid tile, prepare, compact.
    b.image.prepare({10, 10, 5, 5}, TileKind::Filled, true);
    b.image.write(std::vector<Byte4>(25, kRed).data(), {10, 10, 5, 5});
    b.image.fill(&kRed, {128, 128, 128, 128});
    b.image.prepare({128, 0, 128, 128}, TileKind::None, true);
    // This tile is uniformly blue, not grey, so compact keeps its value; pixel (50, 200) is still
    // blue below.
    b.image.compact({0, 128, 128, 128}, &kGrey);
    {
        PixelWriter writer(b.image, {0, 0, 256, 256});
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_NE(writer.node(i).tile(), a.image.constTiles().constNode(i).tile());
    }

    EXPECT_EQ(a.read({0, 0, 256, 256}), std::vector<Byte4>(256 * 256, kBlue));
    EXPECT_EQ(b.at(12, 12), kRed);
    EXPECT_EQ(b.at(200, 200), kRed);
    EXPECT_EQ(b.at(200, 10), kGrey);
    EXPECT_EQ(b.at(50, 200), kBlue);
    // A count of 1 shows that the second image has let go of all four tiles and the first is their
    // sole holder.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(a.image.constTiles().constNode(i).tile()->referenceCount(), 1) << i;

    // Readers share without copying.
    PixelReader reader(a.image, {0, 0, 256, 256});
    // The same address, not just equal pixels: the reader refers to the image's own node, whereas
    // opening the writer above left no tile shared.
    EXPECT_EQ(&reader.node(0), &a.nodeAtPixel(0, 0));
}

TEST(TiledPixelReader, OriginAndEntriesFollowTheTileGrid) {
    Canvas canvas({-200, -200, 400, 400});
    canvas.image.prepare({0, 0, 1, 1}, TileKind::Filled, true);
    PixelReader reader(canvas.image, {-10, -10, 20, 20});
    // -10 belongs to the tile that starts at -128, so tile coordinates must round down and not
    // towards zero. The box runs from -10 to 9 and crosses 0, hence two tiles each way.
    EXPECT_EQ(reader.origin(), (Point{-128, -128}));
    EXPECT_EQ(reader.tilesAcross(), 2);
    EXPECT_EQ(reader.tilesDown(), 2);
    EXPECT_EQ(reader.rect(), Rect(-10, -10, 20, 20));
    // Pixel (0, 0) lies in entry (128 / 128) x 2 + 128 / 128.
    EXPECT_EQ(&reader.node(3), &canvas.nodeAtPixel(0, 0));
    EXPECT_EQ(reader.node(3).kind(), TileKind::Filled);

    // A rectangle reaching beyond the tiles: the entries start at the first tile that exists.
    PixelReader beyond(canvas.image, {-300, 50, 400, 10});
    // -300 would fall in a tile that does not exist, as the first one starts at -256. Columns up
    // to 99 then take tiles -2, -1 and 0, so entry 2 is the tile of pixel (0, 50).
    EXPECT_EQ(beyond.origin(), (Point{-256, 0}));
    EXPECT_EQ(beyond.tilesAcross(), 3);
    EXPECT_EQ(&beyond.node(2), &canvas.nodeAtPixel(0, 50));

    // A pixel writer first takes the rectangle as the image's bounds.
    PixelWriter writer(canvas.image, {130, 0, 300, 10});
    // The former bounds are replaced, not extended. Columns 130 to 429 meet the tiles that start
    // at 128, 256 and 384.
    EXPECT_EQ(canvas.image.bounds(), Rect(130, 0, 300, 10));
    EXPECT_EQ(writer.origin(), (Point{128, 0}));
    EXPECT_EQ(writer.tilesAcross(), 3);
    EXPECT_EQ(writer.tilesDown(), 1);
}

}  // namespace
