// Piece scheduling of the blender base: every pixel of a box reaches exactly one piece with the right
// rows of every input, pages are released once per lock, and chunks follow the 256-tile rule.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <new>
#include <set>

#include "BrushRendering/Blender.h"
#include "BrushRendering/WorkerPool.h"
#include "FakePagedImage.h"

namespace {

using Ref = om::RefPtr<FakePagedImage>;

// Bit 24 keeps every word different from 0, the value of an untouched pixel. The low 12 bits of
// each coordinate follow, so (-13, 7) gives 0x01007FF3; coordinates 4096 apart share a word.
uint32_t encode(int x, int y) {
    return 0x01000000u | (static_cast<uint32_t>(x & 0xFFF)) | (static_cast<uint32_t>(y & 0xFFF) << 12);
}

// Copies the source into the destination; a pixel reached twice becomes 0xFFFFFFFF.
class CopyBlender : public npc::Blender {
public:
    void process_piece(int i) override {
        {
            // Pieces can run on several threads at once, so the counters below are only touched
            // under the mutex. The pixel copy comes after the block and runs unlocked, because
            // different pieces cover different pixels.
            std::unique_lock lock(mutex);
            const int worker = npc::WorkerPool::instance().worker_index_of_current_thread();
            workerIndices.insert(worker);
            ++pieces;
            // wait_for gives up the mutex while it waits, which lets a pool thread enter and count
            // its piece. The time limit turns a pool that never runs into a failed expectation
            // instead of a hang.
            if (waitForPool && worker == -1) {
                // The caller holds its first piece until a pool thread has taken one, so whether the
                // pool is used does not hang on how soon its threads wake.
                poolRan.wait_for(lock, std::chrono::seconds(30), [this] { return poolPieces > 0; });
            } else if (worker != -1) {
                ++poolPieces;
                poolRan.notify_all();
            }
        }
        uint8_t* dst = piece_row(i, 0);
        const uint8_t* src = piece_row(i, 2);
        // A piece whose page is missing in either image has no row pointer. It is still counted
        // above, but its destination pixels stay as they were.
        if (dst == nullptr || src == nullptr) {
            return;
        }
        for (int64_t y = 0; y < piece_height(i); ++y) {
            // The stride counts pixels while dst is a byte pointer, hence the factor 4 for four
            // channels of one byte.
            auto* d = reinterpret_cast<uint32_t*>(dst + y * piece_stride(i, 0) * 4);
            const auto* s = reinterpret_cast<const uint32_t*>(src + y * piece_stride(i, 2) * 4);
            for (int64_t x = 0; x < piece_width(i); ++x) {
                d[x] = d[x] == 0 ? s[x] : 0xFFFFFFFFu;
            }
        }
    }

    std::mutex mutex;
    std::set<int> workerIndices;
    std::condition_variable poolRan;
    int pieces = 0;
    int poolPieces = 0;
    bool waitForPool = false;
};

// Does no pixel work, so the tests see only how pages are locked and grouped. The using
// declaration makes blend_tile_boxes callable from a test.
class NullBlender : public npc::Blender {
public:
    void process_piece(int) override {}
    using npc::Blender::blend_tile_boxes;
};

// A box in blend coordinates with the page size and origin of both images. Blend pixel (x, y) is
// image pixel (x - dstX, y - dstY), and likewise for the source, so the two page grids need not
// line up.
struct Placement {
    ilTile box;
    int dstPageW, dstPageH, dstX, dstY;
    int srcPageW, srcPageH, srcX, srcY;
};

TEST(BlenderScheduling, EveryPixelReachesOnePieceWithTheRightRows) {
    const Placement cases[] = {
        {{0, 0, 0, 200, 200, 1}, 128, 128, 0, 0, 128, 128, 0, 0},
        {{-37, 50, 0, 201, 200, 1}, 128, 128, 100, 50, 100, 100, -13, 7},  // pool, mixed grids
        {{120, 120, 0, 20, 20, 1}, 128, 128, 0, 0, 128, 128, 0, 0},        // one page corner
        {{5, -300, 0, 700, 333, 1}, 64, 32, 0, 0, 128, 128, 3, 1000},
        {{100, 50, 0, 3, 3, 1}, 128, 128, 100, 50, 128, 128, 0, 0},  // blend (100, 50) is image (0, 0)
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(testing::Message() << "box " << c.box.x << "," << c.box.y << " " << c.box.nx << "x" << c.box.ny);
        Ref dst(new FakePagedImage(c.dstPageW, c.dstPageH, 4));
        Ref src(new FakePagedImage(c.srcPageW, c.srcPageH, 4));
        // Only source pixels under the box are filled, each with its own image coordinates, so a
        // piece that reads the wrong row or column yields a wrong word.
        for (int y = c.box.y; y < c.box.y + c.box.ny; ++y) {
            for (int x = c.box.x; x < c.box.x + c.box.nx; ++x) {
                src->setPixel32(x - c.srcX, y - c.srcY, encode(x - c.srcX, y - c.srcY));
            }
        }
        CopyBlender blender;
        blender.set_output(dst.get(), c.dstX, c.dstY);
        blender.set_input(2, src.get(), c.srcX, c.srcY, false);
        blender.blend_rect(c.box);

        // The limit is exclusive: 200 × 200 is exactly 40000 pixels and stays on the caller, while
        // 201 × 200 is 40200 and uses the pool.
        EXPECT_EQ(blender.multithreaded(), static_cast<int64_t>(c.box.nx) * c.box.ny > 40000);
        // The loops run one pixel past the box on each side, so a piece that writes beyond its
        // edge is caught as well.
        for (int y = c.box.y - 1; y <= c.box.y + c.box.ny; ++y) {
            for (int x = c.box.x - 1; x <= c.box.x + c.box.nx; ++x) {
                const bool inside = x >= c.box.x && x < c.box.x + c.box.nx && y >= c.box.y && y < c.box.y + c.box.ny;
                const uint32_t expected = inside ? encode(x - c.srcX, y - c.srcY) : 0;
                ASSERT_EQ(dst->pixel32(x - c.dstX, y - c.dstY), expected) << "blend pixel " << x << "," << y;
            }
        }
        for (FakePagedImage* image : {dst.get(), src.get()}) {
            EXPECT_EQ(image->openLocks(), 0u);
            EXPECT_EQ(image->badUnlocks, 0);
            EXPECT_EQ(image->locks, image->unlocks);
        }
        EXPECT_EQ(dst->accesses, (std::set<int>{npc::kPageReadWrite}));
        EXPECT_EQ(src->accesses, (std::set<int>{npc::kPageRead}));
    }
}

TEST(BlenderScheduling, SmallBoxesStayOnTheCallerLargeOnesUseThePool) {
    for (const int width : {200, 201}) {
        Ref dst(new FakePagedImage(16, 16, 4));
        Ref src(new FakePagedImage(16, 16, 4));
        CopyBlender blender;
        // With a single worker no pool thread would ever take a piece and the caller would wait
        // out the whole time limit, so waiting is switched on only for more than one.
        blender.waitForPool = width == 201 && npc::WorkerPool::instance().worker_count() > 1;
        blender.set_output(dst.get(), 0, 0);
        blender.set_input(2, src.get(), 0, 0, false);
        blender.blend_rect(ilTile{0, 0, 0, width, 200, 1});
        // Pages of 16 × 16 cut 200 rows into 13, and both widths into 13 columns: (200 + 15) / 16
        // and (201 + 15) / 16 are both 13. Both runs thus have 169 pieces and differ only in area.
        EXPECT_EQ(blender.pieces, 13 * ((width + 15) / 16));
        if (width == 200) {
            EXPECT_FALSE(blender.multithreaded());
            EXPECT_EQ(blender.workerIndices, (std::set<int>{-1}));
        } else {
            EXPECT_TRUE(blender.multithreaded());
            if (npc::WorkerPool::instance().worker_count() > 1) {
                // The set is ordered, so its last element is the highest worker index; anything
                // above -1 proves that a pool thread took part.
                EXPECT_GT(*blender.workerIndices.rbegin(), -1) << "pieces ran on pool threads";
            } else {
                // One processor: the caller runs every piece itself.
                EXPECT_EQ(blender.workerIndices, (std::set<int>{-1}));
            }
        }
    }
}

TEST(BlenderScheduling, ChunksHoldAtMost256Tiles) {
    const struct {
        ilTile box;
        std::vector<int> pagesPerChunk;
    } cases[] = {
        // 2048 × 2048 and 952 × 2048, then one 3000 × 952 chunk.
        {{0, 0, 0, 3000, 3000, 1}, {256, 128, 192}},
        // One band of height 1000 in chunks of 4096, 4096 and 1808 pixels.
        {{0, 0, 0, 10000, 1000, 1}, {256, 256, 120}},
        {{0, 0, 0, 256, 256, 1}, {4}},
    };
    // With 128 × 128 pages a 2048 × 2048 chunk covers 16 × 16 = 256 pages. The 952 wide rest needs
    // 8 columns, giving 8 × 16 = 128, and the 3000 × 952 chunk takes 24 × 8 = 192.
    for (const auto& c : cases) {
        Ref dst(new FakePagedImage(128, 128, 1));
        NullBlender blender;
        blender.set_output(dst.get(), 0, 0);
        blender.blend_rect(c.box);
        EXPECT_EQ(dst->batches, c.pagesPerChunk) << c.box.nx << "x" << c.box.ny;
        EXPECT_EQ(dst->openLocks(), 0u);
    }
}

TEST(BlenderScheduling, TileGroupsOf256KeepTheLastThreadingChoice) {
    Ref dst(new FakePagedImage(128, 128, 4));
    NullBlender blender;
    EXPECT_TRUE(blender.multithreaded()) << "a new blender";
    blender.set_output(dst.get(), 0, 0);
    std::vector<ilTile> tiles;
    for (int i = 0; i < 300; ++i) {
        // Each 3 × 3 box lies inside a page of its own, so 300 boxes need 300 pages, which split
        // into groups of 256 and 44.
        tiles.push_back(ilTile{i * 128 + 5, 7, 0, 3, 3, 1});
    }
    // This small blend turns multithreading off, and the tile blend must leave it off. Its own
    // page batch is cleared so that only the tile groups are compared.
    blender.blend_rect(ilTile{0, 0, 0, 10, 10, 1});
    dst->batches.clear();
    blender.blend_tile_boxes(tiles.data(), tiles.size());
    EXPECT_EQ(dst->batches, (std::vector<int>{256, 44}));
    EXPECT_FALSE(blender.multithreaded());
    EXPECT_EQ(dst->openLocks(), 0u);
}

TEST(BlenderScheduling, ACellWithoutAPageIsSkippedAndTheWalkGoesOn) {
    Ref dst(new FakePagedImage(128, 128, 4));
    Ref src(new FakePagedImage(128, 128, 4));
    // The missing page is named by its pixel origin, so source columns 128 to 255 have no data.
    // Pixel 200 falls there, while 10 and 300 lie in the pages on either side.
    src->missing.insert({128, 0});
    for (int x = 0; x < 384; ++x) {
        src->setPixel32(x, 3, encode(x, 3));
    }
    CopyBlender blender;
    blender.set_output(dst.get(), 0, 0);
    blender.set_input(2, src.get(), 0, 0, false);
    blender.blend_rect(ilTile{0, 0, 0, 384, 10, 1});
    EXPECT_EQ(dst->pixel32(10, 3), encode(10, 3));
    EXPECT_EQ(dst->pixel32(200, 3), 0u);
    EXPECT_EQ(dst->pixel32(300, 3), encode(300, 3));
}

// Images placed so that their pages reach past the largest coordinate: the page boxes end beyond 32
// bits, the pieces inside the box do not, and every pixel is still blended once.
TEST(BlenderScheduling, PagesReachingPastTheLargestCoordinate) {
    Ref dst(new FakePagedImage(256, 128, 4));
    Ref src(new FakePagedImage(256, 128, 4));
    for (int x = 0; x < 60; ++x) {
        src->setPixel32(x, 3, encode(x, 3));
    }
    // The 256 wide page ends 56 past the largest int32_t, whereas the 50 wide box ends 150 below
    // it. Page ends therefore need wider arithmetic than the pieces do.
    constexpr int kX = std::numeric_limits<int32_t>::max() - 200;
    CopyBlender blender;
    blender.set_output(dst.get(), kX, 0);
    blender.set_input(2, src.get(), kX, 0, false);
    blender.blend_rect(ilTile{kX, 0, 0, 50, 10, 1});
    for (int x = 0; x < 60; ++x) {
        EXPECT_EQ(dst->pixel32(x, 3), x < 50 ? encode(x, 3) : 0u) << x;
    }
    EXPECT_EQ(dst->openLocks(), 0u);
}

TEST(BlenderScheduling, WritableFlagFollowsTheImage) {
    Ref a(new FakePagedImage(128, 128, 4));
    Ref b(new FakePagedImage(128, 128, 4));
    NullBlender blender;
    blender.set_input(0, a.get(), 0, 0, false);
    EXPECT_TRUE(blender.input(0).writable) << "the destination is always writable";
    blender.set_input(2, a.get(), 0, 0, false);
    EXPECT_TRUE(blender.input(2).writable) << "inherits from the destination";
    blender.set_input(3, b.get(), 0, 0, false);
    EXPECT_FALSE(blender.input(3).writable);
    // Slot 3 holds the same image b, so its flag changes although only slot 4 is being set.
    blender.set_input(4, b.get(), 0, 0, true);
    EXPECT_TRUE(blender.input(3).writable) << "a writable slot makes the others writable";
    blender.set_input(5, nullptr, 0, 0, true);
    EXPECT_TRUE(blender.input(5).writable);

    // Destination and source on one image lock its pages for writing only.
    blender.reset();
    // reset keeps the destination and drops the other inputs, so the source has to be set again
    // before the blend.
    EXPECT_EQ(blender.input(0).image.get(), a.get());
    EXPECT_EQ(blender.input(2).image.get(), nullptr);
    blender.set_input(2, a.get(), 0, 0, false);
    blender.blend_rect(ilTile{0, 0, 0, 10, 10, 1});
    EXPECT_EQ(a->accesses, (std::set<int>{npc::kPageReadWrite}));
}

class ThrowingBlender : public npc::Blender {
public:
    void process_piece(int i) override {
        // Exactly one piece throws: the second that has a destination row. The counter is atomic
        // because pieces may run on pool threads at the same time.
        if (piece_row(i, 0) != nullptr && ++calls == 2) {
            throw std::bad_alloc();
        }
    }
    std::atomic<int> calls{0};
};

TEST(BlenderScheduling, AFailingPieceReachesTheCallerAfterThePagesAreReleased) {
    // Width 100 gives 20000 pixels and fails on the calling thread; width 300 gives 60000 and
    // takes the multithreaded path, where the exception may have to cross from a pool thread to
    // the caller.
    for (const int width : {100, 300}) {
        Ref dst(new FakePagedImage(32, 32, 4));
        ThrowingBlender blender;
        blender.set_output(dst.get(), 0, 0);
        EXPECT_THROW(blender.blend_rect(ilTile{0, 0, 0, width, 200, 1}), std::bad_alloc);
        EXPECT_EQ(dst->openLocks(), 0u);
        EXPECT_EQ(dst->locks, dst->unlocks);
    }
}

}  // namespace
