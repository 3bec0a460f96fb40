// Blends into and from real paged smart images: the same pixels as memory images, the pool equal to one
// thread, every page of a tile manager blended once, and every page handed back.
#include <gtest/gtest.h>

#include <mutex>
#include <random>
#include <vector>

#include "BrushRendering/BasicBlenders.h"
#include "BrushRendering/BlenderFactory.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Tiled/PageTileManager.h"
#include "Image/Smart/SmartImage.h"
#include "Base/SmartImageCache.h"
#include "Image/Smart/SmartImagePage.h"
#include "TestPixels.h"

namespace {

using SmartRef = om::RefPtr<ilSmartImage>;
using MemRef = om::RefPtr<ilKVMemoryImg>;

SmartRef smartImage(int channels, uint32_t fill) {
    return SmartRef(new ilSmartImage(ilPixel(ilUChar, channels, &fill)));
}

// A memory image covering box: placed at the box's origin, its pixel (0, 0) is blend pixel (box.x, box.y).
MemRef memoryImage(const ilTile& box, int channels) {
    MemRef image(new ilKVMemoryImg(box.nx, box.ny, 1, channels, ilUChar, ilInterleaved));
    image->validate();
    return image;
}

// The box's pixels of image, read in blend coordinates (image placed at offset x, y).
template <typename T>
std::vector<T> read(ilImage* image, const ilTile& box, int x, int y) {
    std::vector<T> out(static_cast<std::size_t>(box.nx) * box.ny);
    EXPECT_EQ(image->getTile(box.x - x, box.y - y, 0, box.nx, box.ny, 1, out.data(), box.x - x, box.y - y, 0, box.nx,
                             box.ny, 1, nullptr),
              0);
    return out;
}

template <typename T>
void write(ilImage* image, const ilTile& box, int x, int y, const std::vector<T>& pixels) {
    ASSERT_EQ(image->setTile(box.x - x, box.y - y, 0, box.nx, box.ny, 1, pixels.data(), box.x - x, box.y - y, 0,
                             box.nx, box.ny, 1, nullptr),
              0);
}

// No page of the box (image coordinates) is still handed out.
void expectAllPagesBack(ilSmartImage* image, const ilTile& box) {
    for (int py = box.y & ~127; py < box.y + box.ny; py += 128) {
        for (int px = box.x & ~127; px < box.x + box.nx; px += 128) {
            SmartImagePage** slot = image->pageMap.pageAt(px, py, false);
            if (slot != nullptr && *slot != nullptr) {
                EXPECT_EQ((*slot)->handOutCount, 0u) << "page " << px << "," << py;
            }
        }
    }
}

class SmartImageBlend : public testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(SmartImageCache::fault(), 0); }
};

// A box over page corners (negative pages included), with the images at different offsets, so that the
// pieces are cut on three page grids; the destination is written over part of the box only, so the rest of
// its pages are solid fill pages handed out for writing.
TEST_F(SmartImageBlend, EqualsTheSameBlendOnMemoryImagesBitForBit) {
    const struct {
        ilTile box;
        float opacity;
        bool smartDst, smartSrc, smartMask;
    } cases[] = {
        {{-70, 100, 0, 300, 190, 1}, 1.0f, true, true, false},
        {{-70, 100, 0, 300, 190, 1}, 0.6f, true, true, true},
        {{120, -5, 0, 17, 270, 1}, 1.0f, true, false, true},
        {{250, 250, 0, 140, 140, 1}, 0.8f, false, true, true},  // smart sources only
        {{-300, -260, 0, 210, 201, 1}, 1.0f, true, true, true},   // on the pool
    };
    std::mt19937 rng(11);
    const uint32_t dstFill = 0x80402010u, srcFill = 0x40303020u;
    const int sx = 37, sy = -61, mx = -5, my = 90;  // source and mask offsets
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.x << "," << c.box.y << " " << c.box.nx << "x" << c.box.ny
                                        << " opacity " << c.opacity);
        const std::size_t n = static_cast<std::size_t>(c.box.nx) * c.box.ny;
        const ilTile written{c.box.x, c.box.y, 0, c.box.nx / 2 + 3, c.box.ny, 1};
        std::vector<uint32_t> dst(static_cast<std::size_t>(written.nx) * written.ny), src(n, srcFill);
        std::vector<uint8_t> mask(n);
        for (uint32_t& p : dst) p = randomPixel(rng);
        for (std::size_t i = 0; i < n; i += 1 + rng() % 3) src[i] = randomPixel(rng);
        for (uint8_t& m : mask) m = static_cast<uint8_t>(rng());

        // The reference: memory images only.
        MemRef refDst = memoryImage(c.box, 4), refSrc = memoryImage(c.box, 4), refMask = memoryImage(c.box, 1);
        std::vector<uint32_t> start(n, dstFill);
        for (int y = 0; y < written.ny; ++y) {
            for (int x = 0; x < written.nx; ++x) {
                start[static_cast<std::size_t>(y) * c.box.nx + x] = dst[static_cast<std::size_t>(y) * written.nx + x];
            }
        }
        write(refDst.get(), c.box, c.box.x, c.box.y, start);
        write(refSrc.get(), c.box, c.box.x, c.box.y, src);
        write(refMask.get(), c.box, c.box.x, c.box.y, mask);
        npc::NormalBlender reference(refDst.get(), c.box.x, c.box.y);
        reference.set_source(refSrc.get(), c.box.x, c.box.y, false);
        reference.set_mask(refMask.get(), c.box.x, c.box.y, false);
        reference.set_opacity(c.opacity);
        reference.blend_rect(c.box);
        ASSERT_NE(read<uint32_t>(refDst.get(), c.box, c.box.x, c.box.y), start);

        SmartRef sDst = smartImage(4, dstFill), sSrc = smartImage(4, 0), sMask = smartImage(1, 0);
        MemRef mDst = memoryImage(c.box, 4), mSrc = memoryImage(c.box, 4), mMask = memoryImage(c.box, 1);
        ilImage* outImage = c.smartDst ? static_cast<ilImage*>(sDst.get()) : mDst.get();
        ilImage* srcImage = c.smartSrc ? static_cast<ilImage*>(sSrc.get()) : mSrc.get();
        ilImage* maskImage = c.smartMask ? static_cast<ilImage*>(sMask.get()) : mMask.get();
        const int ox = c.smartDst ? 0 : c.box.x, oy = c.smartDst ? 0 : c.box.y;
        const int srcX = c.smartSrc ? sx : c.box.x, srcY = c.smartSrc ? sy : c.box.y;
        const int maskX = c.smartMask ? mx : c.box.x, maskY = c.smartMask ? my : c.box.y;
        if (c.smartDst) {
            write(outImage, written, ox, oy, dst);
        } else {
            write(outImage, c.box, ox, oy, start);
        }
        write(srcImage, c.box, srcX, srcY, src);
        write(maskImage, c.box, maskX, maskY, mask);

        npc::NormalBlender b(outImage, ox, oy);
        b.set_source(srcImage, srcX, srcY, false);
        b.set_mask(maskImage, maskX, maskY, false);
        b.set_opacity(c.opacity);
        b.blend_rect(c.box);
        EXPECT_EQ(b.multithreaded(), n > 40000);

        const std::vector<uint32_t> want = read<uint32_t>(refDst.get(), c.box, c.box.x, c.box.y);
        const std::vector<uint32_t> got = read<uint32_t>(outImage, c.box, ox, oy);
        for (std::size_t i = 0; i < n; ++i) {
            ASSERT_EQ(got[i], want[i]) << "pixel " << i % c.box.nx << "," << i / c.box.nx;
        }
        // The sources are read, never changed.
        EXPECT_EQ(read<uint32_t>(srcImage, c.box, srcX, srcY), src);
        EXPECT_EQ(read<uint8_t>(maskImage, c.box, maskX, maskY), mask);
        expectAllPagesBack(sDst.get(), c.box);
        expectAllPagesBack(sSrc.get(), ilTile{c.box.x - sx, c.box.y - sy, 0, c.box.nx, c.box.ny, 1});
        expectAllPagesBack(sMask.get(), ilTile{c.box.x - mx, c.box.y - my, 0, c.box.nx, c.box.ny, 1});
    }
}

// A source that shares its pages with the destination (a copy): writing the destination's pages leaves
// the copy as it was, and the blend reads the shared pixels.
TEST_F(SmartImageBlend, ASourceSharingTheDestinationsPagesKeepsItsPixels) {
    std::mt19937 rng(21);
    const ilTile box{-20, 90, 0, 300, 100, 1};
    std::vector<uint32_t> start(static_cast<std::size_t>(box.nx) * box.ny);
    for (uint32_t& p : start) p = randomPixel(rng);
    MemRef refDst = memoryImage(box, 4), refSrc = memoryImage(box, 4);
    write(refDst.get(), box, box.x, box.y, start);
    write(refSrc.get(), box, box.x, box.y, start);
    npc::NormalBlender reference(refDst.get(), box.x, box.y);
    reference.set_source(refSrc.get(), box.x, box.y, false);
    reference.set_opacity(0.5f);
    reference.blend_rect(box);

    SmartRef layer = smartImage(4, 0);
    write(layer.get(), box, 0, 0, start);
    SmartRef copy(new ilSmartImage(layer.get()));
    ASSERT_EQ(read<uint32_t>(copy.get(), box, 0, 0), start);
    npc::NormalBlender b(layer.get(), 0, 0);
    b.set_source(copy.get(), 0, 0, false);
    b.set_opacity(0.5f);
    b.blend_rect(box);
    EXPECT_EQ(read<uint32_t>(layer.get(), box, 0, 0), read<uint32_t>(refDst.get(), box, box.x, box.y));
    EXPECT_EQ(read<uint32_t>(copy.get(), box, 0, 0), start);
    expectAllPagesBack(layer.get(), box);
    expectAllPagesBack(copy.get(), box);
}

// One 40001-pixel row over 313 pages on the pool, and the same blend in rows the caller runs.
TEST_F(SmartImageBlend, PoolBlendEqualsOneThread) {
    std::mt19937 rng(5);
    const ilTile box{-50, 7, 0, 40001, 1, 1};
    const std::size_t n = 40001;
    std::vector<uint32_t> dst(n), src(n);
    std::vector<uint8_t> mask(n);
    for (std::size_t i = 0; i < n; ++i) {
        dst[i] = randomPixel(rng);
        src[i] = randomPixel(rng);
        mask[i] = static_cast<uint8_t>(rng());
    }
    SmartRef pooled = smartImage(4, 0), single = smartImage(4, 0), source = smartImage(4, 0), m = smartImage(1, 0);
    write(pooled.get(), box, 0, 0, dst);
    write(single.get(), box, 0, 0, dst);
    write(source.get(), box, 3, -5, src);
    write(m.get(), box, 0, 0, mask);

    npc::NormalBlender b(pooled.get(), 0, 0);
    b.set_source(source.get(), 3, -5, false);
    b.set_mask(m.get(), 0, 0, false);
    b.set_opacity(0.7f);
    b.blend_rect(box);
    EXPECT_TRUE(b.multithreaded());

    b.set_output(single.get(), 0, 0);
    b.blend_rect(ilTile{box.x, box.y, 0, 20000, 1, 1});
    b.blend_rect(ilTile{box.x + 20000, box.y, 0, 20001, 1, 1});
    EXPECT_FALSE(b.multithreaded());
    EXPECT_EQ(read<uint32_t>(pooled.get(), box, 0, 0), read<uint32_t>(single.get(), box, 0, 0));
    EXPECT_NE(read<uint32_t>(pooled.get(), box, 0, 0), dst);
}

// Adds 1 to every destination byte of its pieces and remembers each piece's first pixel.
class CountingBlender : public npc::Blender {
public:
    void process_piece(int i) override {
        uint8_t* row = piece_row(i, 0);
        if (row == nullptr) {
            return;
        }
        for (int64_t y = 0; y < piece_height(i); ++y) {
            for (int64_t x = 0; x < piece_width(i); ++x) {
                ++row[(y * piece_stride(i, 0) + x) * piece_pixel_size(i, 0)];
            }
        }
        std::lock_guard lock(mutex);
        ++pieces;
    }
    std::mutex mutex;
    int pieces = 0;
};

// Every recorded page rectangle is blended exactly once, nothing outside them, in both threading modes and
// over more than one group of 256 pages.
TEST_F(SmartImageBlend, BlendTilesBlendsEveryChangedPageOnce) {
    ilPageTileManager tiles;
    tiles.addTile(ilTile{-140, -10, 0, 300, 20, 1});  // over six pages, negative ones included
    tiles.addTile(ilTile{100, 0, 0, 40, 40, 1});      // overlaps the first, across a page corner
    tiles.addTile(ilTile{1000, 1000, 0, 1, 1, 1});
    for (int i = 0; i < 300; ++i) {
        tiles.addTile(ilTile{(i % 20) * 128 + 9, 300 + (i / 20) * 128 + i % 7, 0, 50, 3, 1});
    }
    ASSERT_GT(tiles.pages().size(), 256u);
    const ilTile area = tiles.bounds();

    for (const bool afterSmallRect : {false, true}) {
        SCOPED_TRACE(afterSmallRect ? "after a small blend_rect" : "a new blender");
        SmartRef dst = smartImage(1, 0);
        CountingBlender b;
        b.set_output(dst.get(), 0, 0);
        if (afterSmallRect) {
            b.blend_rect(ilTile{-100000, 0, 0, 1, 1, 1});
        }
        const int before = b.pieces;
        b.blend_tiles(tiles);
        EXPECT_EQ(b.multithreaded(), !afterSmallRect);
        EXPECT_GE(b.pieces - before, static_cast<int>(tiles.pages().size()));

        // Only the recorded rectangles, once each.
        std::vector<uint8_t> expected(static_cast<std::size_t>(area.nx) * area.ny, 0);
        for (const auto& entry : tiles.pages()) {
            const ilTile& r = entry.second;
            for (int y = r.y; y < r.y + r.ny; ++y) {
                for (int x = r.x; x < r.x + r.nx; ++x) {
                    ++expected[static_cast<std::size_t>(y - area.y) * area.nx + (x - area.x)];
                }
            }
        }
        const std::vector<uint8_t> got = read<uint8_t>(dst.get(), area, 0, 0);
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i], expected[i]) << "pixel " << area.x + static_cast<int>(i % area.nx) << ","
                                           << area.y + static_cast<int>(i / area.nx);
        }
    }

    CountingBlender empty;
    empty.blend_tiles(ilPageTileManager());
    EXPECT_EQ(empty.pieces, 0);
}

// A normal blend through the tile manager equals the same rectangles blended one by one.
TEST_F(SmartImageBlend, BlendTilesEqualsBlendRectOfTheSameRectangles) {
    std::mt19937 rng(8);
    const ilTile box{-60, 70, 0, 400, 150, 1};
    std::vector<uint32_t> dst(static_cast<std::size_t>(box.nx) * box.ny), src(dst.size());
    for (std::size_t i = 0; i < dst.size(); ++i) {
        dst[i] = randomPixel(rng);
        src[i] = randomPixel(rng);
    }
    ilPageTileManager tiles;
    tiles.addTile(ilTile{-40, 80, 0, 250, 100, 1});
    tiles.addTile(ilTile{200, 150, 0, 130, 60, 1});
    SmartRef viaTiles = smartImage(4, 0), viaRects = smartImage(4, 0), source = smartImage(4, 0);
    write(viaTiles.get(), box, 0, 0, dst);
    write(viaRects.get(), box, 0, 0, dst);
    write(source.get(), box, -9, 4, src);

    npc::NormalBlender b(viaTiles.get(), 0, 0);
    b.set_source(source.get(), -9, 4, false);
    b.set_opacity(0.9f);
    b.blend_tiles(tiles);
    b.set_output(viaRects.get(), 0, 0);
    for (const auto& entry : tiles.pages()) {
        b.blend_rect(entry.second);
    }
    EXPECT_EQ(read<uint32_t>(viaTiles.get(), box, 0, 0), read<uint32_t>(viaRects.get(), box, 0, 0));
    EXPECT_NE(read<uint32_t>(viaTiles.get(), box, 0, 0), dst);
}

// Whole destination pages that are solid, blended from solid pages only, are stored solid with the value
// every pixel would get. Beside them: a varied page on either side, pages the box covers in part, a source
// placed off the page grid (no page of it is solid), and a copy sharing the destination's pages, which
// keeps its pixels.
TEST_F(SmartImageBlend, SolidPagesBlendIntoSolidPagesBitForBit) {
    const struct {
        int sx, sy;
        float opacity;
        bool mask;
        int mode;
    } cases[] = {
        {0, 0, 1.0f, false, 0},
        {0, 0, 0.6f, true, 0},
        {128, -256, 0.7f, false, 1},  // Multiply
        {37, 5, 1.0f, true, 0},
    };
    const ilTile area{-128, 0, 0, 512, 256, 1};  // 4 x 2 pages
    const ilTile box{-128, 0, 0, 500, 256, 1};    // the right column only in part
    const uint32_t dstValues[8] = {0x80402010u, 0xFF102030u, 0, 0x00000000u, 0x80402010u, 0, 0x40404040u, 0xC0806040u};
    const uint32_t srcValues[8] = {0x80808080u, 0x20100804u, 0x60503010u, 0x80808080u, 0, 0x00000000u, 0xFF00FF00u, 0x10101010u};
    const auto pageOf = [&](int i) { return ilTile{area.x + 128 * (i % 4), area.y + 128 * (i / 4), 0, 128, 128, 1}; };
    std::mt19937 rng(31);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "source at " << c.sx << "," << c.sy << " mode " << c.mode);
        const std::size_t n = static_cast<std::size_t>(area.nx) * area.ny;
        std::vector<uint32_t> start(n), src(n);
        // Pages 2 and 5 of the destination and page 4 of the source vary; the others hold one value.
        for (int i = 0; i < 8; ++i) {
            const ilTile page = pageOf(i);
            for (int y = page.y; y < page.y + 128; ++y) {
                for (int x = page.x; x < page.x + 128; ++x) {
                    const std::size_t at = static_cast<std::size_t>(y - area.y) * area.nx + (x - area.x);
                    start[at] = i == 2 || i == 5 ? randomPixel(rng) : dstValues[i];
                    src[at] = i == 4 ? randomPixel(rng) : srcValues[i];
                }
            }
        }
        const std::vector<uint8_t> mask(n, 0x90);
        const auto blendInto = [&](ilImage* dst, int dx, int dy, ilImage* source, int sx, int sy, ilImage* m, int mx,
                                   int my) {
            auto b = std::dynamic_pointer_cast<npc::GenericBlender>(npc::CreateBlender(c.mode));
            ASSERT_TRUE(b);
            b->set_output(dst, dx, dy);
            b->set_source(source, sx, sy, false);
            if (c.mask) {
                b->set_mask(m, mx, my, false);
            }
            b->set_opacity(c.opacity);
            b->blend_rect(box);
        };
        MemRef refDst = memoryImage(area, 4), refSrc = memoryImage(area, 4), refMask = memoryImage(area, 1);
        write(refDst.get(), area, area.x, area.y, start);
        write(refSrc.get(), area, area.x, area.y, src);
        write(refMask.get(), area, area.x, area.y, mask);
        blendInto(refDst.get(), area.x, area.y, refSrc.get(), area.x, area.y, refMask.get(), area.x, area.y);

        SmartRef dst = smartImage(4, 0), source = smartImage(4, 0), m = smartImage(1, 0);
        for (int i = 0; i < 8; ++i) {
            const ilTile page = pageOf(i);
            std::vector<uint32_t> part(128 * 128);
            for (int y = 0; y < 128; ++y) {
                for (int x = 0; x < 128; ++x) {
                    part[static_cast<std::size_t>(y) * 128 + x] =
                        start[static_cast<std::size_t>(page.y - area.y + y) * area.nx + (page.x - area.x + x)];
                }
            }
            if (i == 2 || i == 5) {
                write(dst.get(), page, 0, 0, part);
            } else {
                ASSERT_EQ(dst->fillTile(page.x, page.y, 0, 128, 128, 1, &dstValues[i], nullptr, nullptr), 0);
            }
        }
        // The one-value pages are filled, as layer fills make them, so that they are solid.
        write(source.get(), area, c.sx, c.sy, src);
        for (int i = 0; i < 8; ++i) {
            const ilTile page = pageOf(i);
            if (i != 4) {
                ASSERT_EQ(source->fillTile(page.x - c.sx, page.y - c.sy, 0, 128, 128, 1, &srcValues[i], nullptr, nullptr), 0);
            }
        }
        const uint8_t maskValue = mask[0];
        ASSERT_EQ(m->fillTile(area.x, area.y, 0, area.nx, area.ny, 1, &maskValue, nullptr, nullptr), 0);
        SmartRef copy(new ilSmartImage(dst.get()));
        ASSERT_EQ(read<uint32_t>(copy.get(), area, 0, 0), start);  // the copy shares the pages from here on
        blendInto(dst.get(), 0, 0, source.get(), c.sx, c.sy, m.get(), 0, 0);

        const std::vector<uint32_t> want = read<uint32_t>(refDst.get(), area, area.x, area.y);
        const std::vector<uint32_t> got = read<uint32_t>(dst.get(), area, 0, 0);
        for (std::size_t i = 0; i < n; ++i) {
            ASSERT_EQ(got[i], want[i]) << "pixel " << area.x + int(i % area.nx) << "," << area.y + int(i / area.nx);
        }
        EXPECT_EQ(read<uint32_t>(copy.get(), area, 0, 0), start);
        EXPECT_EQ(read<uint32_t>(source.get(), area, c.sx, c.sy), src);
        if (c.sx % 128 == 0 && c.sy % 128 == 0) {
            for (int i : {0, 1, 6}) {
                const ilTile page = pageOf(i);
                uint32_t value = 0;
                EXPECT_TRUE(dst->solidPageValue(page.x, page.y, value)) << "page " << i;
            }
        }
        expectAllPagesBack(dst.get(), area);
        expectAllPagesBack(source.get(), ilTile{area.x - c.sx, area.y - c.sy, 0, area.nx, area.ny, 1});
    }
}

}  // namespace
