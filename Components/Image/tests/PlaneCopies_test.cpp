// Copies clipped to the image plane: the base copy and the converting copy out of an in-memory image into
// other kinds of target give what the copy of the whole box gave, and a box far larger than the images
// needs no buffer of its size.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "Base/MemoryHooks.h"
#include "Base/ReferenceCount.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Memory/SubImg.h"
#include "Image/Smart/SmartImage.h"
#include "Image/Tiled/TiledImageAdapter.h"

namespace {

// An image that is no in-memory image: its pixels live in one, and it takes the base copy. Without
// fills it leaves fillTile to the base, which refuses.
class Forwarding : public ilImage {
public:
    Forwarding(int32_t w, int32_t h, int32_t c, bool withFills)
        : inner(new ilKVMemoryImg(w, h, 1, c, ilUChar, ilInterleaved)), fills(withFills) {
        dataType = ilUChar;
        order = ilInterleaved;
    }
    int32_t getTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, void* buffer, int32_t bx,
                    int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                    const ilPixelLayout* layout) override {
        return inner->getTile(x, y, z, nx, ny, nz, buffer, bx, by, bz, bnx, bny, bnz, layout);
    }
    int32_t setTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, const void* buffer,
                    int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                    const ilPixelLayout* layout) override {
        return inner->setTile(x, y, z, nx, ny, nz, buffer, bx, by, bz, bnx, bny, bnz, layout);
    }
    int32_t fillTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, const void* pixel,
                     const ilPixelLayout* layout, const ilTile* hole) override {
        return fills ? inner->fillTile(x, y, z, nx, ny, nz, pixel, layout, hole)
                     : ilImage::fillTile(x, y, z, nx, ny, nz, pixel, layout, hole);
    }
    void reset() override {
        inner->validate();
        size = inner->size;
        setPageGeometry(128, 128, 1, 0);
        ilImage::reset();
        setDefaultRange(false);
        fill = inner->fill;
        colourModel = inner->colourModel;
    }
    om::RefPtr<ilKVMemoryImg> inner;
    bool fills;
};

enum class Kind { Memory, Forwarding, ForwardingWithoutFills, Smart };

om::RefPtr<ilImage> make(Kind kind, int32_t size, int32_t channels) {
    const uint8_t seven[4] = {7, 70, 170, 255};
    switch (kind) {
        case Kind::Memory: {
            om::RefPtr<ilImage> image(new ilKVMemoryImg(size, size, 1, channels, ilUChar, ilInterleaved));
            image->setFill(ilPixel(ilUChar, channels, seven));
            return image;
        }
        case Kind::Forwarding:
        case Kind::ForwardingWithoutFills: {
            auto* image = new Forwarding(size, size, channels, kind == Kind::Forwarding);
            image->inner->setFill(ilPixel(ilUChar, channels, seven));
            return om::RefPtr<ilImage>(image);
        }
        case Kind::Smart:
            return om::RefPtr<ilImage>(new ilSmartImage(ilPixel(ilUChar, 4, seven)));
    }
    return {};
}

constexpr int32_t kWatched = 24;  // the part of every target compared: (0, 0) to (24, 24)

void fillRandom(ilImage* image, uint32_t seed) {
    image->validate();
    std::mt19937 rng(seed);
    std::vector<uint8_t> pixels(static_cast<size_t>(kWatched) * kWatched * image->size.c);
    for (uint8_t& p : pixels)
        p = static_cast<uint8_t>(rng());
    ASSERT_EQ(image->setTile(0, 0, 0, kWatched, kWatched, 1, pixels.data(), 0, 0, 0, kWatched, kWatched, 1, nullptr),
              0);
}

std::vector<uint8_t> watched(ilImage* image) {
    image->validate();
    std::vector<uint8_t> pixels(static_cast<size_t>(kWatched) * kWatched * image->size.c);
    EXPECT_EQ(image->getTile(0, 0, 0, kWatched, kWatched, 1, pixels.data(), 0, 0, 0, kWatched, kWatched, 1, nullptr),
              0);
    return pixels;
}

// The copy as it was made before the clipping: the source's whole box read at once (outside its plane,
// its fill), then written whole into the target.
void copyWhole(ilImage* source, const ilTile& box, ilImage* target, int32_t tx, int32_t ty) {
    source->validate();
    om::RefPtr<ilKVMemoryImg> whole(new ilKVMemoryImg(box.nx, box.ny, 1, source->size.c, ilUChar, ilInterleaved));
    ASSERT_EQ(whole->setColourModel(source->colourModel), 0);
    ASSERT_EQ(whole->validate(), 0);
    ASSERT_EQ(source->getTile(box.x, box.y, 0, box.nx, box.ny, 1, whole->pixelData, box.x, box.y, 0, box.nx, box.ny, 1,
                              nullptr),
              0);
    ASSERT_EQ(whole->copyTile(0, 0, 0, box.nx, box.ny, 1, target, tx, ty, 0, nullptr, 0), 0);
}

struct Case {
    const char* name;
    Kind source, target;
    int32_t sourceChannels, targetChannels;
    int32_t direction;  // 0: the source copies out, else the target receives
    int32_t sourceSize, targetSize;
};

// Grey into colour converts; each row reaches one of the clipped paths.
const Case kCases[] = {
    {"base copy out into memory", Kind::Forwarding, Kind::Memory, 4, 4, 0, 8, 20},
    {"base copy out into a target without fills", Kind::Forwarding, Kind::ForwardingWithoutFills, 4, 4, 0, 8, 20},
    {"base copy in", Kind::Memory, Kind::Forwarding, 4, 4, 1, 20, 8},
    {"converting out of memory into a forwarding image", Kind::Memory, Kind::Forwarding, 1, 4, 0, 8, 20},
    {"converting out of memory into a target without fills", Kind::Memory, Kind::ForwardingWithoutFills, 1, 4, 0, 8,
     20},
    {"converting out of memory into a smart image", Kind::Memory, Kind::Smart, 1, 4, 0, 8, 20},
    {"base converting out", Kind::Forwarding, Kind::Memory, 1, 4, 0, 8, 20},
    {"base converting in", Kind::Memory, Kind::Forwarding, 1, 4, 1, 20, 8},
};

// The case's copy of box (in the source) to (tx, ty) in the target; answers the target's pixels.
std::vector<uint8_t> copied(const Case& c, const ilTile& box, int32_t tx, int32_t ty) {
    om::RefPtr<ilImage> source = make(c.source, c.sourceSize, c.sourceChannels);
    om::RefPtr<ilImage> target = make(c.target, c.targetSize, c.targetChannels);
    fillRandom(source.get(), 1);
    fillRandom(target.get(), 2);
    if (c.direction == 0) {
        EXPECT_EQ(source->copyTile(box.x, box.y, 0, box.nx, box.ny, 1, target.get(), tx, ty, 0, nullptr, 0), 0);
    } else {
        EXPECT_EQ(target->copyTile(tx, ty, 0, box.nx, box.ny, 1, source.get(), box.x, box.y, 0, nullptr, 1), 0);
    }
    return watched(target.get());
}

// The same sources and targets, the whole-box copy of box to (tx, ty).
std::vector<uint8_t> copiedWhole(const Case& c, const ilTile& box, int32_t tx, int32_t ty) {
    om::RefPtr<ilImage> source = make(c.source, c.sourceSize, c.sourceChannels);
    om::RefPtr<ilImage> target = make(c.target, c.targetSize, c.targetChannels);
    fillRandom(source.get(), 1);
    fillRandom(target.get(), 2);
    copyWhole(source.get(), box, target.get(), tx, ty);
    return watched(target.get());
}

TEST(PlaneCopies, BoxesOverThePlaneEdgeGiveWhatTheWholeBoxCopyGave) {
    // The box leaves the smaller image's plane on all four sides.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const bool out = c.direction == 0;
        const ilTile box = out ? ilTile{-3, -2, 0, 14, 13, 1} : ilTile{2, 1, 0, 13, 12, 1};
        const int32_t tx = out ? 5 : -2, ty = out ? 4 : -3;
        EXPECT_EQ(copied(c, box, tx, ty), copiedWhole(c, box, tx, ty));
    }
}

// Refuses, and records, any request for more than 64 MB of pixel memory.
struct CappedMemory {
    static inline uint64_t largest = 0;
    static void* allocate(uint64_t size) {
        largest = std::max(largest, size);
        return size > (uint64_t{64} << 20) ? nullptr : std::malloc(size);
    }
    static void* reallocate(void* p, uint64_t size) {
        largest = std::max(largest, size);
        return size > (uint64_t{64} << 20) ? nullptr : std::realloc(p, size);
    }
    CappedMemory() {
        largest = 0;
        omSetMemoryHooks(&allocate, &reallocate, nullptr);
    }
    ~CappedMemory() { omSetMemoryHooks(nullptr, nullptr, nullptr); }
};

TEST(PlaneCopies, AHugeBoxNeedsNoBufferOfItsSize) {
    // 100,000² pixels would need 40 GB or more of buffers; the targets hold what fits their plane. The
    // targets without fills and the smart image would be written pixel by pixel or page by page: not here.
    constexpr int32_t kHuge = 100000;
    for (const Case& c : kCases) {
        if (c.target == Kind::ForwardingWithoutFills || c.target == Kind::Smart)
            continue;
        SCOPED_TRACE(c.name);
        const ilTile box{-kHuge / 2, -kHuge / 2, 0, kHuge, kHuge, 1};
        const int32_t tx = c.direction == 0 ? -kHuge / 2 + 3 : -kHuge / 2, ty = tx;
        // What lands on the target's plane, in the source's coordinates.
        const ilTile reference{box.x + (0 - tx), box.y + (0 - ty), 0, c.targetSize, c.targetSize, 1};
        std::vector<uint8_t> huge;
        {
            CappedMemory cap;
            huge = copied(c, box, tx, ty);
            EXPECT_LT(CappedMemory::largest, uint64_t{1} << 20);
        }
        EXPECT_EQ(huge, copiedWhole(c, reference, 0, 0));
    }
}

// A forwarding target that keeps the largest box one write brought.
class Recording : public Forwarding {
public:
    Recording(int32_t w, int32_t h, int32_t c) : Forwarding(w, h, c, true) {}
    int32_t setTile(int32_t x, int32_t y, int32_t z, int32_t nx, int32_t ny, int32_t nz, const void* buffer,
                    int32_t bx, int32_t by, int32_t bz, int32_t bnx, int32_t bny, int32_t bnz,
                    const ilPixelLayout* layout) override {
        largest = std::max(largest, int64_t{nx} * ny * nz);
        return Forwarding::setTile(x, y, z, nx, ny, nz, buffer, bx, by, bz, bnx, bny, bnz, layout);
    }
    int64_t largest = 0;
};

// The converting copy out of a window onto an image, and the copy out of a tiled image, go a block at a
// time: neither a buffer nor a write is the size of the box, and the pixels are those of the whole copy.
TEST(PlaneCopies, CopiesOutOfWindowsAndTiledImagesGoABlockAtATime) {
    constexpr int32_t kSide = 1200;
    std::vector<uint8_t> grey(size_t(kSide) * kSide), colour(size_t(kSide) * kSide * 4);
    std::mt19937 rng(7);
    for (uint8_t& p : grey)
        p = static_cast<uint8_t>(rng());
    for (uint8_t& p : colour)
        p = static_cast<uint8_t>(rng());
    const auto all = [](ilImage* image) {
        std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
        EXPECT_EQ(image->getTile(0, 0, 0, kSide, kSide, 1, pixels.data(), 0, 0, 0, kSide, kSide, 1, nullptr), 0);
        return pixels;
    };
    {
        SCOPED_TRACE("converting out of a window");
        om::RefPtr<ilKVMemoryImg> parent(new ilKVMemoryImg(kSide, kSide, 1, 1, ilUChar, ilInterleaved));
        ASSERT_EQ(parent->setTile(0, 0, 0, kSide, kSide, 1, grey.data(), 0, 0, 0, kSide, kSide, 1, nullptr), 0);
        om::RefPtr<ilSubImg> window(new ilSubImg(parent.get(), 0, 0, 0, kSide, kSide, 1, nullptr));
        om::RefPtr<Recording> target(new Recording(kSide, kSide, 4));
        om::RefPtr<Recording> reference(new Recording(kSide, kSide, 4));
        target->validate();  // its own pixel memory comes before the copy
        uint64_t largest = 0;
        {
            CappedMemory cap;
            ASSERT_EQ(window->copyTile(0, 0, 0, kSide, kSide, 1, target.get(), 0, 0, 0, nullptr, 0), 0);
            largest = CappedMemory::largest;
        }
        EXPECT_LE(largest, uint64_t{256} * 256 * 4 * sizeof(double));
        EXPECT_LE(target->largest, 256 * 256);
        // Pixel by pixel, the grey value in every colour channel.
        const std::vector<uint8_t> got = all(target.get());
        for (size_t i = 0; i < grey.size(); i += 997) {
            ASSERT_EQ(got[4 * i], grey[i]) << i;
            ASSERT_EQ(got[4 * i + 2], grey[i]) << i;
        }
        ASSERT_EQ(parent->copyTile(0, 0, 0, kSide, kSide, 1, reference.get(), 0, 0, 0, nullptr, 0), 0);
        EXPECT_TRUE(got == all(reference.get()));
    }
    {
        SCOPED_TRACE("out of a tiled image");
        om::RefPtr<ilOMTiledImage> tiled(new ilOMTiledImage(ilXYZCstruct<int32_t>{kSide, kSide, 1, 4}, colour.data()));
        om::RefPtr<Recording> target(new Recording(kSide, kSide, 4));
        ASSERT_EQ(tiled->copyTile(0, 0, 0, kSide, kSide, 1, target.get(), 0, 0, 0, nullptr, 0), 0);
        EXPECT_LE(target->largest, 512 * 512);
        EXPECT_TRUE(all(target.get()) == colour);
    }
}

// A target that has not worked out its colour model yet still gets a converted copy: grey into colour
// puts the grey value into every colour channel, from every kind of source.
TEST(PlaneCopies, AFreshTargetGetsAConvertedCopy) {
    const uint8_t grey[4] = {40, 90, 200, 17};
    const std::vector<std::pair<const char*, std::function<om::RefPtr<ilImage>(ilImage*)>>> sources = {
        {"memory", [](ilImage* parent) { return om::RefPtr<ilImage>(parent); }},
        {"window", [](ilImage* parent) { return om::RefPtr<ilImage>(new ilSubImg(parent, 0, 0, 0, 2, 2, 1, nullptr)); }},
        {"forwarding", [&](ilImage*) {
             auto* image = new Forwarding(2, 2, 1, true);
             EXPECT_EQ(image->inner->setTile(0, 0, 0, 2, 2, 1, grey, 0, 0, 0, 2, 2, 1, nullptr), 0);
             return om::RefPtr<ilImage>(image);
         }},
    };
    for (const auto& [name, make] : sources) {
        SCOPED_TRACE(name);
        om::RefPtr<ilKVMemoryImg> parent(new ilKVMemoryImg(2, 2, 1, 1, ilUChar, ilInterleaved));
        ASSERT_EQ(parent->setTile(0, 0, 0, 2, 2, 1, grey, 0, 0, 0, 2, 2, 1, nullptr), 0);
        om::RefPtr<ilImage> source = make(parent.get());
        om::RefPtr<Recording> target(new Recording(2, 2, 4));
        ASSERT_EQ(source->copyTile(0, 0, 0, 2, 2, 1, target.get(), 0, 0, 0, nullptr, 0), 0);
        uint8_t got[16] = {};
        ASSERT_EQ(target->getTile(0, 0, 0, 2, 2, 1, got, 0, 0, 0, 2, 2, 1, nullptr), 0);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(got[4 * i], grey[i]) << i;
            EXPECT_EQ(got[4 * i + 1], grey[i]) << i;
            EXPECT_EQ(got[4 * i + 2], grey[i]) << i;
        }
    }
}

}  // namespace
