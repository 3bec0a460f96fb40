/*
 * Checks the image helpers by building tiny images of known pixels, passing them through a helper
 * and reading back sizes or single pixels. Pixels are compared as 32-bit values with alpha in the
 * top byte and, in RGBA order, red in the lowest. Two pieces of shared state matter: the
 * resources' scale factor, which loading must put back, and PaintColor's static channel order,
 * which the test that changes it restores.
 */
#include "Toolkit/Graphics/UIImages.h"

#include <gtest/gtest.h>

#include "FakeResources.h"

namespace {

using toolkit_test::FakeResources;
using toolkit_test::pixelAt;
using toolkit_test::solidImage;

TEST(UIImages, ScaleUIImageResamplesByTheRelativeFactor) {
    om::RefPtr<ilKVMemoryImg> image = solidImage(20, 10, 0xff0000ffu);
    om::RefPtr<ilKVMemoryImg> scaled = scaleUIImage(image.get(), false, 1.5f);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->size.x, 30);
    EXPECT_EQ(scaled->size.y, 15);
    EXPECT_EQ(scaleUIImage(image.get(), true, 2.0f).get(), image.get());
    om::RefPtr<ilKVMemoryImg> half = scaleUIImage(image.get(), true, 1.0f);
    EXPECT_EQ(half->size.x, 10);
    EXPECT_EQ(scaleUIImage(nullptr, false, 2.0f).get(), nullptr);
}

// A request at scale 2 is answered by the -2x file if there is one; otherwise the plain file is
// loaded at scale 1 and enlarged, here from 5 x 7 to 10 x 14.
TEST(UIImages, LoadingFallsBackToTheResampled1xImageAndRestoresTheScale) {
    FakeResources resources;
    resources.add("both.png", solidImage(4, 3, 0xff000001u).get());
    resources.add("both-2x.png", solidImage(8, 6, 0xff000002u).get());
    resources.add("only.png", solidImage(5, 7, 0xff000003u).get());
    // Neither 1 nor 2, so a load that left its own scale behind would show in the checks below.
    resources.scaleFactor = 1.25f;

    om::RefPtr<ilKVMemoryImg> picture = loadUIImageAtScale(u"both.png", 2.0f);
    ASSERT_TRUE(picture);
    EXPECT_EQ(pixelAt(picture.get(), 0, 0), 0xff000002u);
    EXPECT_EQ(resources.scaleFactor, 1.25f);

    om::RefPtr<ilKVMemoryImg> resampled = loadUIImageAtScale(u"only.png", 2.0f);
    ASSERT_TRUE(resampled);
    EXPECT_EQ(resampled->size.x, 10);
    EXPECT_EQ(resampled->size.y, 14);
    EXPECT_EQ(resources.scaleFactor, 1.25f);

    EXPECT_EQ(loadUIImageAtScale(u"missing.png", 2.0f).get(), nullptr);
    EXPECT_EQ(resources.scaleFactor, 1.25f);
    EXPECT_EQ(resources.loads, (std::vector<std::string>{"both.png@2.000000", "only.png@2.000000", "only.png@1.000000",
                                                         "missing.png@2.000000", "missing.png@1.000000"}));

    EXPECT_TRUE(isHighResolutionScale(2.0f));
    EXPECT_FALSE(isHighResolutionScale(1.0f));
    EXPECT_EQ(resources.scaleFactor, 1.25f);
    // No canvas view controller here: the UI runs at scale 1.
    EXPECT_EQ(uiScaleFactor(), 1.0f);
}

TEST(UIImages, OpacityMasksAndFills) {
    om::RefPtr<ilKVMemoryImg> image = solidImage(2, 2, 0xff3264c8u);  // (200, 100, 50, 255)
    // Opacity multiplies colour as well as alpha: 200 becomes 100, and 255 becomes 127.5, which
    // rounds up to 128 (0x80).
    om::RefPtr<ilKVMemoryImg> faded = imageWithOpacity(image.get(), 0.5f);
    EXPECT_EQ(pixelAt(faded.get(), 1, 1), 0x80193264u);  // (100, 50, 25, 128)
    EXPECT_EQ(pixelAt(image.get(), 1, 1), 0xff3264c8u);

    om::RefPtr<ilKVMemoryImg> clear = solidImage(3, 2, 0x00000000u);
    om::RefPtr<ilKVMemoryImg> mask = createAlphaMask(clear.get());
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->size.c, 1);
    const auto* m = static_cast<const std::uint8_t*>(mask->pixelData);
    EXPECT_EQ(std::vector<int>(m, m + 6), std::vector<int>(6, 0));
    om::RefPtr<ilKVMemoryImg> alphaMask = createAlphaMask(image.get());
    EXPECT_EQ(static_cast<const std::uint8_t*>(alphaMask->pixelData)[0], 255);

    // The order is global, so it is put back below for other tests; a failing EXPECT does not
    // leave the function, so the restore is still reached.
    const bool savedOrder = PaintColor::isBGRAOrder;
    PaintColor::isBGRAOrder = true;
    // A value slightly above 1 must not wrap: 1.00005 has to give 255, not 0, while 0.5 rounds to
    // 128.
    om::RefPtr<ilKVMemoryImg> bgra = solidColorImage(2, 1, PaintColor{1.0f, 0.5f, 0.00001f, 1.00005f});
    EXPECT_EQ(pixelAt(bgra.get(), 1, 0), 0xffff8000u);  // bytes blue 0, green 128, red 255, alpha 255
    PaintColor::isBGRAOrder = false;
    om::RefPtr<ilKVMemoryImg> rgba = solidColorImage(1, 1, PaintColor{1.0f, 0.5f, 0.0f, 1.0f});
    EXPECT_EQ(pixelAt(rgba.get(), 0, 0), 0xff0080ffu);
    PaintColor::isBGRAOrder = savedOrder;
    EXPECT_EQ(solidColorImage(0, 5, PaintColor{}).get(), nullptr);

    om::RefPtr<ilKVMemoryImg> composed = composeImageOver(solidImage(1, 1, 0x80000080u).get(), solidImage(2, 2, 0xff00ff00u).get());
    EXPECT_EQ(pixelAt(composed.get(), 1, 1), 0xff00ff00u);
    EXPECT_NE(pixelAt(composed.get(), 0, 0), 0xff00ff00u);
    EXPECT_EQ(composeImageOver(nullptr, image.get()).get(), nullptr);
    // Without the file formats installed there is nothing to write with.
    EXPECT_FALSE(saveImageAsPNG(image.get(), u"/tmp/never-written.png"));
    EXPECT_FALSE(saveImageAsPNG(nullptr, u"/tmp/never-written.png"));
}

TEST(UIImages, AOneChannelMaskCutsTheImageByItsValue) {
    // A mask clear on the left column and full on the right, as createAlphaMask makes it.
    om::RefPtr<ilKVMemoryImg> source(new ilKVMemoryImg(2, 1, 1, 4, ilUChar, ilInterleaved));
    source->validate();
    static_cast<std::uint32_t*>(source->pixelData)[0] = 0x00000000u;
    static_cast<std::uint32_t*>(source->pixelData)[1] = 0xff000000u;
    om::RefPtr<ilKVMemoryImg> mask = createAlphaMask(source.get());
    om::RefPtr<ilKVMemoryImg> image = solidImage(2, 1, 0xff3264c8u);
    // The second image is changed in place. Mask value 0 clears colour and alpha together, and 255
    // leaves the pixel as it was.
    blendImageInto(mask.get(), image.get());
    EXPECT_EQ(pixelAt(image.get(), 0, 0), 0u);
    EXPECT_EQ(pixelAt(image.get(), 1, 0), 0xff3264c8u);
}

TEST(UIImages, NineSliceKeepsTheCornersAndStretchesTheInsetMiddle) {
    // A 10 x 10 source: every pixel its own colour, the 2 x 2 middle inside the one-pixel insets one colour.
    om::RefPtr<ilKVMemoryImg> source = solidImage(10, 10, 0);
    auto* p = static_cast<std::uint32_t*>(source->pixelData);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            // With insets of 3 the middle part spans 3 to 6; its outermost pixels keep their own
            // colours, so a stretch that sampled them would show in the result.
            const bool middle = x >= 4 && x <= 5 && y >= 4 && y <= 5;
            p[y * 10 + x] = middle ? 0xff808080u : 0xff000000u | std::uint32_t(y * 10 + x);
        }
    }
    // Height comes before width in the last two arguments: 20, 40 gives an image 40 wide.
    om::RefPtr<ilKVMemoryImg> result = nineSliceImage(source.get(), 3, 3, 3, 3, 20, 40);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->size.x, 40);
    EXPECT_EQ(result->size.y, 20);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            // Corners are copied unscaled: the far ones start at 40 - 3 = 37 and 20 - 3 = 17 in
            // the result, and at 10 - 3 = 7 in the source.
            EXPECT_EQ(pixelAt(result.get(), x, y), p[y * 10 + x]);
            EXPECT_EQ(pixelAt(result.get(), 37 + x, y), p[y * 10 + 7 + x]);
            EXPECT_EQ(pixelAt(result.get(), x, 17 + y), p[(7 + y) * 10 + x]);
            EXPECT_EQ(pixelAt(result.get(), 37 + x, 17 + y), p[(7 + y) * 10 + 7 + x]);
        }
    }
    for (int y = 3; y < 17; ++y) {
        for (int x = 3; x < 37; ++x) {
            ASSERT_EQ(pixelAt(result.get(), x, y), 0xff808080u) << x << "," << y;
        }
    }
    om::RefPtr<ilKVMemoryImg> wide = stretchImageHorizontally(source.get(), 3, 3, 40);
    EXPECT_EQ(wide->size.x, 40);
    EXPECT_EQ(pixelAt(wide.get(), 39, 9), p[99]);
    om::RefPtr<ilKVMemoryImg> tall = stretchImageVertically(source.get(), 3, 3, 30);
    EXPECT_EQ(tall->size.y, 30);
    EXPECT_EQ(pixelAt(tall.get(), 0, 29), p[90]);
}

}  // namespace
