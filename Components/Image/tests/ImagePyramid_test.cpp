// The layer image pyramid (levels, rebuilds, level choice) and the draw-cache key's equality.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Base/PlatformHooks.h"
#include "Base/SmartImageCache.h"
#include "Image/Smart/ImagePyramid.h"
#include "Image/Smart/SmartImage.h"

namespace {

using Pixels = std::vector<uint8_t>;

// The standard fixes the output of mt19937 for a given seed, so every run gets the same pixels and
// a failure can be repeated.
om::RefPtr<ilSmartImage> randomImage(int32_t w, int32_t h, uint32_t seed) {
    std::mt19937 random(seed);
    Pixels p(size_t(w * h * 4));
    for (uint8_t& b : p)
        b = uint8_t(random());
    // The pixel sets the type and channel count without giving values. What is never written reads
    // as four zero bytes, which the level comparison relies on.
    om::RefPtr<ilSmartImage> image(new ilSmartImage(ilPixel(ilUChar, 4, nullptr)));
    image->setTile(0, 0, 0, w, h, 1, p.data(), 0, 0, 0, w, h, 1, nullptr);
    return image;
}

// Every pixel is alike, so a reduced level must show the same colour wherever it samples.
om::RefPtr<ilSmartImage> solidImage(int32_t w, int32_t h) {
    om::RefPtr<ilSmartImage> image(new ilSmartImage(ilPixel(ilUChar, 4, nullptr)));
    const uint8_t v[4] = {10, 20, 30, 255};
    image->fillTile(0, 0, 0, w, h, 1, v, nullptr, nullptr);
    return image;
}

Pixels read(ilImage* image, const ilTile& b) {
    Pixels out(size_t(b.nx * b.ny * 4));
    image->getTile(b.x, b.y, 0, b.nx, b.ny, 1, out.data(), b.x, b.y, 0, b.nx, b.ny, 1, nullptr);
    return out;
}

class ImagePyramid : public testing::Test {
protected:
    // platformHooks outlives the test, so a display size left in place would change the levels
    // built by the next one. The fault check runs after every test of the fixture.
    void TearDown() override {
        platformHooks.displaySize = nullptr;
        EXPECT_EQ(SmartImageCache::fault(), 0);
    }
};

TEST_F(ImagePyramid, LevelsJumpToTheDisplayThenHalve) {
    // A small image keeps level 0 only.
    ilImagePyramid small;
    om::RefPtr<ilSmartImage> tiny = solidImage(100, 100);
    // 100 x 100 is 10,000 pixels, already under the 16,384 limit. The build still returns true,
    // with level 0 as its only level.
    EXPECT_TRUE(small.build(tiny.get(), 1, false));
    ASSERT_EQ(small.levelCount(), 1);
    // Level 0 stands for the source image itself and holds no image, so code that walks the levels
    // must handle the null.
    EXPECT_EQ(small.level(0).image.get(), nullptr);
    EXPECT_EQ(small.level(0).scale, 1.0f);

    // 4000 x 3000 on 1920 x 1280: 0.4267, then halvings until the area is at most 16,384 pixels.
    platformHooks.displaySize = [](int32_t& w, int32_t& h) { w = 1920, h = 1280; };
    ilImagePyramid pyramid;
    om::RefPtr<ilSmartImage> big = solidImage(4000, 3000);
    ASSERT_TRUE(pyramid.build(big.get(), 1, false));
    // The areas of levels 1 to 5 are about 2,184,500, 546,100, 136,500, 34,100 and 8,500 pixels.
    // Only the last is within the limit, and level 0 makes six.
    ASSERT_EQ(pyramid.levelCount(), 6);
    // The height decides: 1280 / 3000 = 0.4267 is smaller than 1920 / 4000 = 0.48, and only the
    // smaller factor fits both sides.
    const float first = 1280.0f / 3000.0f;
    for (int32_t i = 1; i < 6; ++i) {
        EXPECT_FLOAT_EQ(pyramid.level(i).scale, first / float(1 << (i - 1)));
        ilTile bounds;
        pyramid.level(i).image->getDataBounds(bounds);
        // Sizes are whole pixels, so they may differ from the exact product by up to one.
        EXPECT_NEAR(bounds.nx, 4000 * pyramid.level(i).scale, 1.0) << i;
        EXPECT_NEAR(bounds.ny, 3000 * pyramid.level(i).scale, 1.0) << i;
        EXPECT_EQ(read(pyramid.level(i).image.get(), {bounds.nx / 2, bounds.ny / 2, 0, 1, 1, 1}),
                  (Pixels{10, 20, 30, 255}));
    }
    ilTile last;
    pyramid.level(5).image->getDataBounds(last);
    EXPECT_LE(int64_t(last.nx) * last.ny, ilImagePyramid::kSmallestArea);
}

TEST_F(ImagePyramid, EachLevelIsTheReductionOfTheOneBefore) {
    // Every level after the first halves the level before with nearest sampling: level k's pixel (i, j)
    // is level k - 1's pixel (2i + 1, 2j + 1), the one under its centre. Of an odd size, the rounded-up
    // last column or row lies outside the drawn triangles and keeps the fill.
    platformHooks.displaySize = [](int32_t& w, int32_t& h) { w = 300, h = 250; };
    // 600 x 500 on a 300 x 250 display gives exactly 0.5, so the first level is a halving too and
    // the loop can test it by the same rule. The sizes go 300 x 250, 150 x 125, 75 x 63.
    om::RefPtr<ilSmartImage> image = randomImage(600, 500, 8);
    ilImagePyramid pyramid;
    ASSERT_TRUE(pyramid.build(image.get(), 3, false));
    ASSERT_GE(pyramid.levelCount(), 4);
    for (int32_t k = 1; k < pyramid.levelCount(); ++k) {
        // Level 0 has no image of its own, so the first comparison uses the source.
        ilSmartImage* finer = k == 1 ? image.get() : pyramid.level(k - 1).image.get();
        ilSmartImage* coarser = pyramid.level(k).image.get();
        ilTile fb, cb;
        finer->getDataBounds(fb);
        coarser->getDataBounds(cb);
        // An odd size rounds up: a width of 125 would give 63. The height does so here, from level
        // 2 to level 3.
        EXPECT_EQ(cb.nx, (fb.nx + 1) / 2) << k;
        const Pixels f = read(finer, fb), c = read(coarser, cb);
        for (int32_t j = 0; j < cb.ny; ++j)
            for (int32_t i = 0; i < cb.nx; ++i) {
                const int32_t x = 2 * i + 1, y = 2 * j + 1;
                // Going from 125 rows to 63, row 62 would need row 2 * 62 + 1 = 125, one past the
                // end, so the fill is expected instead.
                if (x >= fb.nx || y >= fb.ny) {
                    ASSERT_EQ(std::memcmp(&c[size_t((j * cb.nx + i) * 4)], "\0\0\0\0", 4), 0);
                    continue;
                }
                ASSERT_EQ(std::memcmp(&c[size_t((j * cb.nx + i) * 4)], &f[size_t((y * fb.nx + x) * 4)], 4), 0)
                    << "level " << k << " pixel " << i << "," << j;
            }
    }
}

TEST_F(ImagePyramid, RebuildsOnlyWhenTheImageChangedAndPicksByThirds) {
    om::RefPtr<ilSmartImage> image = solidImage(256, 128);
    ilImagePyramid pyramid;
    // Without an image there is nothing to build, whatever the stamp and even when the last
    // argument is true.
    EXPECT_FALSE(pyramid.needsRebuild(nullptr, 5));
    EXPECT_FALSE(pyramid.build(nullptr, 5, true));
    EXPECT_TRUE(pyramid.needsRebuild(image.get(), 0));  // no levels yet
    ASSERT_TRUE(pyramid.build(image.get(), 5, false));
    // 256 x 128 is 32,768 pixels, over the limit, and one halving to 128 x 64 brings it down to
    // 8,192. This test sets no display size, so the first level is a plain half.
    ASSERT_EQ(pyramid.levelCount(), 2);
    EXPECT_EQ(pyramid.level(1).scale, 0.5f);
    EXPECT_FALSE(pyramid.needsRebuild(image.get(), 5));
    EXPECT_FALSE(pyramid.build(image.get(), 5, false));
    // A different stamp alone is enough to ask for a rebuild.
    EXPECT_TRUE(pyramid.needsRebuild(image.get(), 6));
    const uint8_t v[4] = {1, 1, 1, 1};
    // The fill ends at x = 309, so the bounds grow from 256 to 310 columns. The stamp is still 5,
    // so the pyramid must notice the change by the bounds.
    image->fillTile(300, 0, 0, 10, 10, 1, v, nullptr, nullptr);  // the data bounds grow
    EXPECT_TRUE(pyramid.needsRebuild(image.get(), 5));
    EXPECT_TRUE(pyramid.build(image.get(), 5, false));
    EXPECT_FALSE(pyramid.needsRebuild(image.get(), 5));

    om::RefPtr<ilSmartImage> two = solidImage(256, 128);
    ilImagePyramid levels;
    ASSERT_TRUE(levels.build(two.get(), 1, false));
    struct Case {
        float scale, expected;
        bool image;
    };
    // The change between the two levels lies between 0.6 and 0.7, in keeping with a cut one third
    // of the way up: 0.5 + 0.5 / 3 = 0.667. Scales beyond either end take the nearest level, and
    // scale 1 comes with a null image.
    for (const Case c : {Case{0.6f, 0.5f, true}, Case{0.7f, 1.0f, false}, Case{2.0f, 1.0f, false},
                         Case{0.01f, 0.5f, true}, Case{1.0f, 1.0f, false}, Case{0.5f, 0.5f, true}}) {
        float out = -1;
        ilSmartImage* level = levels.pickLevel(c.scale, out);
        EXPECT_EQ(out, c.expected) << c.scale;
        EXPECT_EQ(level != nullptr, c.image) << c.scale;
        if (level != nullptr) {
            EXPECT_EQ(level, levels.level(1).image.get());
            // pickLevel hands over a reference with the image, which the caller has to release.
            // The raw pointer would otherwise leak it.
            level->release();
        }
    }
    levels.clear();
    // clear() drops the levels and sets the stamp back to 0, so even 0.5, which found a level
    // above, now finds none.
    float out = -1;
    EXPECT_EQ(levels.pickLevel(0.5f, out), nullptr);
    EXPECT_EQ(levels.stamp(), 0u);
}

TEST(LayerDrawKey, EqualWhenAndOnlyWhenTheDrawnContentCannotDiffer) {
    LayerDrawKey base;
    // Two points are needed because one of the changes below writes to points[1].
    base.points = {{1, 2}, {3, 4}};
    struct Change {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*apply)(LayerDrawKey&);
        bool stillEqual;
    };
    // Each row changes one thing in a key that otherwise equals base. A new key field needs a row
    // here: false if it affects the drawing, true if it follows from other fields.
    const Change changes[] = {
        {"translation", [](LayerDrawKey& k) { k.layerTransform.translateX = 1; }, false},
        {"view scale", [](LayerDrawKey& k) { k.viewTransform.scaleY = 2; }, false},
        {"pivot", [](LayerDrawKey& k) { k.layerTransform.pivotY = 0.5f; }, false},
        {"rotation", [](LayerDrawKey& k) { k.viewTransform.rotation = 90; }, false},
        {"source box", [](LayerDrawKey& k) { k.sourceBox.nz = 2; }, false},
        {"target box", [](LayerDrawKey& k) { k.targetBox.x = -1; }, false},
        {"value", [](LayerDrawKey& k) { k.values[1] = 0.25f; }, false},
        {"option", [](LayerDrawKey& k) { k.option = 3; }, false},
        {"point", [](LayerDrawKey& k) { k.points[1].y = 4.5f; }, false},
        {"point count", [](LayerDrawKey& k) { k.points.push_back({0, 0}); }, false},
        {"NaN", [](LayerDrawKey& k) { k.values[0] = std::numeric_limits<float>::quiet_NaN(); }, false},
        // Caches, the carried words and the result follow from the rest or are the output.
        {"cached sine", [](LayerDrawKey& k) { k.layerTransform.sinRot = 0.5f; }, true},
        {"reciprocal", [](LayerDrawKey& k) { k.viewTransform.invScaleX = 3; }, true},
        {"extra words", [](LayerDrawKey& k) { k.layerTransform.extra[0] = 7; }, true},
        {"result", [](LayerDrawKey& k) { k.result = new ilSmartImage(ilPixel()); }, true},
        {"minus zero", [](LayerDrawKey& k) { k.values[0] = -0.0f; }, true},
    };
    for (const Change& c : changes) {
        // A fresh key for every row keeps the changes from adding up.
        LayerDrawKey changed;
        changed.points = base.points;
        c.apply(changed);
        EXPECT_EQ(LayerDrawKey::equals(base, changed), c.stillEqual) << c.what;
        // Checked both ways round, since equality must not depend on which key comes first.
        EXPECT_EQ(LayerDrawKey::equals(changed, base), c.stillEqual) << c.what;
    }
    EXPECT_TRUE(LayerDrawKey::equals(base, base));
    LayerDrawKey nan;
    nan.values[0] = std::numeric_limits<float>::quiet_NaN();
    // Values compare as floats and not as bytes: -0.0 equals 0.0 above, while NaN differs even
    // from itself. A key holding NaN therefore never matches, not even its own copy.
    EXPECT_FALSE(LayerDrawKey::equals(nan, nan));

    const LayerStackDrawRequest request;
    EXPECT_EQ(request.owner, nullptr);
    EXPECT_EQ(request.transform.scaleX, 1.0f);
    EXPECT_EQ(request.sourceBox.nz, 1);
    EXPECT_EQ(request.flag, 0);
    EXPECT_TRUE(request.points.empty() && request.words.empty());
}

}  // namespace
