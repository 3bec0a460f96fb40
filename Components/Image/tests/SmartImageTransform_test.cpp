// Transformed drawing of smart images: the transform record, filter choice, drawing into images and
// buffers at identity, quarter turns, reductions and through the reduced pass, and thumbnails.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Image/Memory/KVMemoryImg.h"
#include "Image/Resample/ResampleFilter.h"
#include "Image/Smart/SmartImage.h"
#include "Base/SmartImageCache.h"
#include "Image/Smart/SmartImageTransform.h"

namespace {

using Pixels = std::vector<uint8_t>;

ilPixel clear4() {
    return ilPixel(ilUChar, 4, nullptr);
}

ilTile box(int32_t x, int32_t y, int32_t w, int32_t h) {
    return {x, y, 0, w, h, 1};
}

// The first pixel (x, y) of a w-pixel-wide block where the two differ, or "same".
std::string firstDifference(const Pixels& a, const Pixels& b, int32_t w) {
    // Sizes are compared first because the loop indexes b by the length of a.
    if (a.size() != b.size())
        return "sizes differ";
    // The byte index is reduced to a pixel index before it is split, so a difference in any of the
    // four channels names the same pixel. With w = 200, byte 1605 is pixel 401 and gives "1,2".
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return std::to_string(i / 4 % size_t(w)) + "," + std::to_string(i / 4 / size_t(w));
    return "same";
}

// The buffer starts as 0xEE so that bytes getTile leaves unwritten show up as differences instead
// of passing for zero pixels. The tile is both the area read and the layout of the result: rows of
// b.nx pixels, four bytes each, with no padding.
Pixels read(ilImage* image, const ilTile& b) {
    Pixels out(size_t(b.nx * b.ny * 4), 0xEE);
    image->getTile(b.x, b.y, 0, b.nx, b.ny, 1, out.data(), b.x, b.y, 0, b.nx, b.ny, 1, nullptr);
    return out;
}

// The tile describes the area written as well as the layout of the pixels, so the vector must hold
// b.nx * b.ny * 4 bytes.
om::RefPtr<ilSmartImage> imageWith(const ilTile& b, const Pixels& pixels) {
    om::RefPtr<ilSmartImage> image(new ilSmartImage(clear4()));
    image->setTile(b.x, b.y, 0, b.nx, b.ny, 1, pixels.data(), b.x, b.y, 0, b.nx, b.ny, 1, nullptr);
    return image;
}

// A fixed seed gives the same bytes on every run. Alpha is random too, so colour bytes may exceed
// it; tests that compare exactly therefore also show that drawing does not adjust such pixels.
Pixels randomPixels(int32_t w, int32_t h, uint32_t seed) {
    std::mt19937 random(seed);
    Pixels p(size_t(w * h * 4));
    for (uint8_t& b : p)
        b = uint8_t(random());
    return p;
}

// The value is copied in the machine's byte order: on a little-endian machine 0xff204080 is stored
// as 80 40 20 ff.
Pixels constantPixels(int32_t w, int32_t h, uint32_t value) {
    Pixels p(size_t(w * h * 4));
    for (size_t i = 0; i < p.size(); i += 4)
        std::memcpy(&p[i], &value, 4);
    return p;
}

class SmartImageTransform : public testing::Test {
protected:
    // The flag is shared by the process, so it is checked after each test: a drawing that raised
    // it fails even when its pixels match.
    void TearDown() override { EXPECT_EQ(SmartImageCache::fault(), 0); }
};

TEST_F(SmartImageTransform, TheRecordNormalisesAnglesAndMapsBothWays) {
    om::RefPtr<ilSmartImage> image(new ilSmartImage(clear4()));
    struct Case {
        float in, stored;
    };
    // Angles are brought into one turn: 370 - 360 = 10 and -30 + 360 = 330. The 0.0005 case needs
    // a real snap to 0, since left alone it would miss by five times the tolerance.
    for (const Case c : {Case{370, 10}, Case{-30, 330}, Case{0.0005f, 0}, Case{720, 0}, Case{45, 45}}) {
        image->setTransform(1, 1, c.in, 0, 0);
        EXPECT_NEAR(image->resampleState->angle, c.stored, 1e-4) << c.in;
    }
    image->setTransform(1, 1, 0, 0, 0);
    int32_t x, y, w, h;
    image->transformedBounds(10, 20, 30, 40, x, y, w, h);
    EXPECT_EQ((std::vector<int32_t>{x, y, w, h}), (std::vector<int32_t>{10, 20, 30, 40}));

    // Unequal scales, a rotation and an origin off zero together make the round trip sensitive to
    // the order of the steps; mapToSource has to undo them in reverse.
    image->setTransform(2, 0.5f, 30, 7, -3);
    float px = 13.25f, py = 41.5f;
    image->mapFromSource(px, py);
    image->mapToSource(px, py);
    EXPECT_NEAR(px, 13.25f, 1e-3);
    EXPECT_NEAR(py, 41.5f, 1e-3);
    // The origin stays where it was, scaled.
    px = 7, py = -3;
    // Rotation turns about the origin and so cannot move it, which leaves only the scale: 7 * 2 =
    // 14 and -3 * 0.5 = -1.5, whatever the angle.
    image->mapFromSource(px, py);
    EXPECT_NEAR(px, 14, 1e-4);
    EXPECT_NEAR(py, -1.5, 1e-4);
    float sx, sy;
    image->resampleScale(sx, sy);
    EXPECT_EQ(sx, 2.0f);
    EXPECT_EQ(sy, 0.5f);
}

TEST_F(SmartImageTransform, FilterChoiceAndTheWidenedCubicsWindow) {
    struct Case {
        float scale;
        int32_t minify, magnify, kind, window;
    };
    // A scale above 1 takes the magnify filter, any other the minify filter. The 1.0 row proves
    // which side it falls on: minify 7 is no known filter and ends as nearest, whereas magnify 2
    // would have given another kind.
    const Case cases[] = {
        {2.0f, 0, 3, ResampleFilter::kLanczos, 4},    // setWindow(1, 1) is raised to 4
        {0.25f, 3, 0, ResampleFilter::kLanczos, 19},  // setWindow(19, 19)
        {0.5f, 2, 1, ResampleFilter::kBicubic, 4},
        {1.0f, 7, 2, ResampleFilter::kNearest, 1},    // 1.0 counts as no enlargement
        {1.5f, 2, 1, ResampleFilter::kBilinear, 2},
    };
    for (const Case& c : cases) {
        SmartImageResampleState state;
        state.scaleX = state.scaleY = c.scale;
        state.minifyFilter = c.minify;
        state.magnifyFilter = c.magnify;
        ResampleFilter* filter = chooseResampleFilter(state);
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->kind(), c.kind) << c.scale;
        EXPECT_EQ(filter->windowX(), c.window) << c.scale;
        EXPECT_EQ(filter->edgeMode(), 0);
        // The chosen filter comes with a reference that the caller has to give up.
        filter->release();
    }
}

TEST_F(SmartImageTransform, IdentityDrawsTheSourceExactly) {
    const ilTile b = box(0, 0, 300, 200);
    const Pixels pixels = randomPixels(300, 200, 1);
    om::RefPtr<ilSmartImage> image = imageWith(b, pixels);
    for (int32_t kind : {0, 1}) {
        image->setTransform(1, 1, 0, 0, 0);
        image->setMinifyFilter(kind);
        om::RefPtr<ilSmartImage> target(new ilSmartImage(clear4()));
        EXPECT_EQ(image->transformInto(0, 0, 300, 200, target.get(), 300, 200, nullptr, nullptr, 0, 1.0f, false), 0);
        EXPECT_EQ(read(target.get(), b), pixels) << "kind " << kind;

        // The same drawing straight into caller memory must agree byte for byte with the one that
        // goes through a target image.
        Pixels buffer(300 * 200 * 4, 0);
        EXPECT_EQ(image->renderToBuffer(0, 0, 300, 200, buffer.data(), 300, 200), 0);
        EXPECT_EQ(buffer, pixels) << "kind " << kind;
    }
    EXPECT_EQ(image->renderToBuffer(0, 0, 300, 200, nullptr, 300, 200), ilStatusNoTarget);
    EXPECT_EQ(image->transformInto(0, 0, 300, 200, nullptr, 1, 1, nullptr, nullptr, 0, 1.0f, false), ilStatusNoTarget);

    // An empty rectangle changes nothing.
    om::RefPtr<ilSmartImage> untouched(new ilSmartImage(clear4()));
    // Zero width is a success with nothing to do, not an error, and the target must stay without
    // data.
    EXPECT_EQ(image->transformInto(0, 0, 0, 200, untouched.get(), 1, 1, nullptr, nullptr, 0, 1.0f, false), 0);
    ilTile bounds;
    untouched->getDataBounds(bounds);
    EXPECT_TRUE(bounds.nx <= 0 || bounds.ny <= 0);
}

TEST_F(SmartImageTransform, FourQuarterTurnsWithNearestReturnTheSource) {
    const int32_t n = 200;
    const ilTile b = box(0, 0, n, n);
    const Pixels pixels = randomPixels(n, n, 2);
    om::RefPtr<ilSmartImage> current = imageWith(b, pixels);
    for (int32_t turn = 0; turn < 4; ++turn) {
        // The turn is about the centre, so the square lands on itself: pixel centre (0.5, 0.5)
        // goes to (199.5, 0.5) or (0.5, 199.5), again a pixel centre. Each turned image is new and
        // needs its transform and filter set afresh.
        current->setTransform(1, 1, 90, n / 2.0f, n / 2.0f);
        current->setMinifyFilter(0);
        om::RefPtr<ilSmartImage> turned(new ilSmartImage(clear4()));
        current->transformInto(0, 0, n, n, turned.get(), n, n, nullptr, nullptr, 0, 1.0f, false);
        current = turned;
    }
    EXPECT_EQ(firstDifference(read(current.get(), b), pixels, n), "same");
}

TEST_F(SmartImageTransform, ReductionsOfAConstantImageStayConstant) {
    // The four bytes all differ, so swapped channels would show. A constant result, right up to
    // the borders, requires filter weights that add up to one even where the window hangs over the
    // edge.
    const uint32_t colour = 0xff204080u;
    const Pixels pixels = constantPixels(400, 300, colour);
    om::RefPtr<ilSmartImage> image = imageWith(box(0, 0, 400, 300), pixels);
    for (int32_t kind : {0, 1, 2, 3}) {
        for (float reduction : {1.0f, 2.0f}) {
            image->setTransform(0.5f, 0.5f, 0, 0, 0);
            image->setMinifyFilter(kind);
            om::RefPtr<ilSmartImage> target(new ilSmartImage(clear4()));
            image->transformInto(0, 0, 400, 300, target.get(), 200, 150, nullptr, nullptr, 0, reduction, false);
            EXPECT_EQ(firstDifference(read(target.get(), box(0, 0, 200, 150)), constantPixels(200, 150, colour), 200), "same")
                << "kind " << kind << " reduction " << reduction;
        }
    }
}

TEST_F(SmartImageTransform, TheWholeImageTranslatedAndClipped) {
    const Pixels pixels = randomPixels(150, 100, 4);
    om::RefPtr<ilSmartImage> image = imageWith(box(0, 0, 150, 100), pixels);
    image->setTransform(1, 1, 0, 0, 0);
    image->setMinifyFilter(0);
    om::RefPtr<ilSmartImage> target(new ilSmartImage(clear4()));
    // Starting at -1 shows that the call really writes both offsets.
    int32_t ox = -1, oy = -1;
    // Translated by (40, 30) and clipped to (50, 50, 500, 500): the part from source (10, 20) on.
    EXPECT_EQ(image->transformWholeInto(target.get(), box(50, 50, 500, 500), 0, 0, 40, 30, ox, oy, nullptr, 1.0f, false), 0);
    EXPECT_EQ(ox, 10);
    EXPECT_EQ(oy, 20);
    // What remains is 150 - 10 by 100 - 20 pixels, drawn from the target's (0, 0). Target pixel
    // (9, 7) must therefore equal source pixel (19, 27); the two buffers have different row
    // widths.
    const Pixels got = read(target.get(), box(0, 0, 140, 80));
    for (int32_t y = 0; y < 80; y += 7)
        for (int32_t x = 0; x < 140; x += 9)
            ASSERT_EQ(std::memcmp(&got[size_t((y * 140 + x) * 4)], &pixels[size_t(((y + 20) * 150 + x + 10) * 4)], 4), 0)
                << x << "," << y;
    // A destination the image misses draws nothing.
    om::RefPtr<ilSmartImage> none(new ilSmartImage(clear4()));
    EXPECT_EQ(image->transformWholeInto(none.get(), box(1000, 1000, 50, 50), 0, 0, 0, 0, ox, oy, nullptr, 1.0f, false), 0);
    ilTile bounds;
    none->getDataBounds(bounds);
    EXPECT_TRUE(bounds.nx <= 0 || bounds.ny <= 0);
}

TEST_F(SmartImageTransform, ThumbnailsAreReducedByHalvingsFirst) {
    // Left half one colour, right half another: the thumbnail keeps them apart.
    const int32_t w = 1000, h = 800;
    Pixels pixels = constantPixels(w, h, 0xff0000ffu);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = w / 2; x < w; ++x) {
            const uint32_t right = 0xff00ff00u;
            std::memcpy(&pixels[size_t((y * w + x) * 4)], &right, 4);
        }
    om::RefPtr<ilSmartImage> image = imageWith(box(0, 0, w, h), pixels);
    om::RefPtr<ilKVMemoryImg> thumb(new ilKVMemoryImg(100, 80, 1, 4, ilUChar, ilInterleaved));
    thumb->validate();
    image->renderThumbnail(thumb.get());
    // Read as one 32-bit word per pixel, in rows of 100. The samples lie well away from the colour
    // edge at column 50, where blending is allowed, and include the first and last pixel.
    const auto* out = static_cast<const uint32_t*>(thumb->pixelData);
    EXPECT_EQ(out[40 * 100 + 10], 0xff0000ffu);
    EXPECT_EQ(out[40 * 100 + 90], 0xff00ff00u);
    EXPECT_EQ(out[0], 0xff0000ffu);
    EXPECT_EQ(out[79 * 100 + 99], 0xff00ff00u);
    // The image itself was drawn once, at the halving scale 1/8 (to 125 x 100); the last step scaled that
    // copy by 0.8.
    float sx, sy;
    // renderThumbnail leaves its own scale in the image's transform, which is how the halving can
    // be observed here: 1000 / 8 = 125, and 125 * 0.8 = 100.
    image->resampleScale(sx, sy);
    EXPECT_FLOAT_EQ(sx, 0.125f);
}

}  // namespace
