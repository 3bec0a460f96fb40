// Texture brush icons: the swatch's size and place on backgrounds of two sizes, tinted and plain
// swatches, the mask and its two picture forms.

#include <gtest/gtest.h>

#include <cstring>

#include "Image/Memory/KVMemoryImg.h"
#include "UI/Dialogs/BrushEditor/TextureIconComposer.h"

namespace {

// Fills the picture with the low bytes of value, one per channel, so channels may be at most 4. On
// a little-endian machine 0xFF0000FF is stored as 255, 0, 0, 255, opaque red, and with one channel
// 255 gives a single full byte.
om::RefPtr<ilKVMemoryImg> picture(int32_t width, int32_t height, int32_t channels, uint32_t value) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(width, height, 1, channels, ilUChar, ilInterleaved));
    image->validate();
    auto* p = static_cast<uint8_t*>(image->pixelData);
    for (int32_t i = 0; i < width * height; ++i) {
        std::memcpy(p + int64_t(i) * channels, &value, size_t(channels));
    }
    return image;
}

// Returns the pixel in the same packing as the constants below, alpha in the top byte and the
// first channel in the lowest, so the two can be compared directly.
uint32_t at(ilImage* image, int32_t x, int32_t y) {
    uint32_t v = 0;
    image->getTile(x, y, 0, 1, 1, 1, &v, x, y, 0, 1, 1, 1, nullptr);
    return v;
}

constexpr uint32_t kBackground = 0xFFC8C8C8u;  // opaque light grey
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kBlack = 0xFF000000u;

TEST(TextureIconComposer, TheSwatchIsFourFifthsOfTheBackgroundPlacedATenthIn) {
    struct Case {
        int32_t side;
        // The offset is a tenth of the swatch, not of the background, and both round down. For 64
        // the swatch is 51 wide and starts at 5, so it ends at 55. For 57 it is 45 wide and runs
        // from 4 to 48; for 80 it is 64 wide and runs from 6 to 69.
        int32_t first, last;  // the swatch's first and last column (and row)
    } cases[] = {{64, 5, 55}, {57, 4, 48}, {80, 6, 69}};
    for (const Case& c : cases) {
        om::RefPtr<ilKVMemoryImg> background = picture(c.side, c.side, 4, kBackground);
        TpTextureIconComposer composer(background.get(), nullptr, nullptr, nullptr);
        // White gives the tint full coverage, so the swatch turns out pure red and its edges can
        // be checked to the exact pixel.
        om::RefPtr<ilKVMemoryImg> white = picture(100, 100, 4, 0xFFFFFFFFu);
        om::RefPtr<ilImage> icon = composer.colouredIcon(white.get(), false, PaintColor{1, 0, 0, 1}, false);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->getWidth(), c.side);
        for (int32_t p : {c.first, c.last}) {
            EXPECT_EQ(at(icon.get(), p, p), kRed) << c.side << " at " << p;
        }
        EXPECT_EQ(at(icon.get(), c.first - 1, c.first - 1), kBackground) << c.side;
        EXPECT_EQ(at(icon.get(), c.last + 1, c.last + 1), kBackground) << c.side;
    }
}

TEST(TextureIconComposer, MasksCutTheSwatchAndBothPictureFormsGiveTheSameMask) {
    // The mask's left half is closed: there the background shows through.
    om::RefPtr<ilKVMemoryImg> grey = picture(64, 64, 1, 255);
    // The open half is black with full alpha. Since it must equal the grey mask's 255, a
    // four-channel picture is read by its alpha and not by its colour.
    om::RefPtr<ilKVMemoryImg> rgba = picture(64, 64, 4, 0xFF000000u);
    for (int32_t y = 0; y < 64; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            static_cast<uint8_t*>(grey->pixelData)[y * 64 + x] = 0;
            static_cast<uint32_t*>(rgba->pixelData)[y * 64 + x] = 0;
        }
    }
    om::RefPtr<ilKVMemoryImg> fromGrey = TpTextureIconComposer::maskFromPicture(grey.get());
    om::RefPtr<ilKVMemoryImg> fromRgba = TpTextureIconComposer::maskFromPicture(rgba.get());
    ASSERT_TRUE(fromGrey && fromRgba);
    EXPECT_EQ(fromRgba->size.c, 1);
    EXPECT_EQ(std::memcmp(fromGrey->pixelData, fromRgba->pixelData, 64 * 64), 0);
    // Both channels are full, yet the mask comes out closed: a picture that is neither one nor
    // four channels still gives a mask, but one that hides everything.
    om::RefPtr<ilKVMemoryImg> twoChannels = picture(4, 4, 2, 0xFFFFu);
    om::RefPtr<ilKVMemoryImg> none = TpTextureIconComposer::maskFromPicture(twoChannels.get());
    ASSERT_TRUE(none);
    EXPECT_EQ(static_cast<uint8_t*>(none->pixelData)[0], 0) << "other channel counts mask everything";

    om::RefPtr<ilKVMemoryImg> background = picture(64, 64, 4, kBackground);
    TpTextureIconComposer composer(background.get(), rgba.get(), nullptr, nullptr);
    // Without a texture: a black swatch over the whole icon, cut by the mask.
    om::RefPtr<ilImage> plain = composer.plainIcon(nullptr, true, false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(at(plain.get(), 10, 30), kBackground);
    EXPECT_EQ(at(plain.get(), 50, 30), kBlack);
    EXPECT_EQ(at(plain.get(), 2, 2), kBackground);
    EXPECT_EQ(at(plain.get(), 62, 62), kBlack);

    om::RefPtr<ilKVMemoryImg> texture = picture(16, 16, 4, 0xFF00FF00u);  // opaque green
    om::RefPtr<ilImage> masked = composer.plainIcon(texture.get(), true, false);
    EXPECT_EQ(at(masked.get(), 10, 30), kBackground);
    EXPECT_EQ(at(masked.get(), 50, 30), 0xFF00FF00u);
    // Pixel (10, 30) is in the closed half of the mask but inside the swatch, so it turns green
    // once the mask is off. Pixel (2, 2) is outside the swatch, which starts at 5.
    om::RefPtr<ilImage> square = composer.plainIcon(texture.get(), false, false);
    EXPECT_EQ(at(square.get(), 10, 30), 0xFF00FF00u) << "without the mask the swatch stays square";
    EXPECT_EQ(at(square.get(), 2, 2), kBackground);

    // The tint takes its coverage from the texture's first channel.
    om::RefPtr<ilKVMemoryImg> dark = picture(16, 16, 4, 0xFF000000u);
    om::RefPtr<ilImage> none2 = composer.colouredIcon(dark.get(), false, PaintColor{1, 0, 0, 1}, false);
    EXPECT_EQ(at(none2.get(), 30, 30), kBackground);
}

// The program's own pictures: a 40-pixel card and its mask, and twice that for the double resolution.
TEST(TextureIconComposer, TheProgramsPicturesGiveIconsAtBothResolutions) {
    // Made without arguments, the composer uses the program's own pictures, so this test depends
    // on those being available when it runs.
    TpTextureIconComposer composer;
    om::RefPtr<ilKVMemoryImg> texture = picture(64, 64, 4, 0xFFFFFFFFu);
    for (bool hiRes : {false, true}) {
        om::RefPtr<ilImage> icon = composer.colouredIcon(texture.get(), true, PaintColor{0, 0, 1, 1}, hiRes);
        ASSERT_TRUE(icon) << hiRes;
        const int32_t side = hiRes ? 80 : 40;
        EXPECT_EQ(icon->getWidth(), side);
        // Blue is the third channel and so the third byte from the bottom: 0xFFFF0000 is opaque
        // blue in this packing, not red.
        EXPECT_EQ(at(icon.get(), side / 2, side / 2), 0xFFFF0000u) << "blue in the middle of the swatch";
        EXPECT_EQ(at(icon.get(), 0, 0) >> 24, 0u) << "the card's corner is transparent";
    }
}

TEST(TextureIconComposer, MissingPicturesGiveNoIcon) {
    om::RefPtr<ilKVMemoryImg> background = picture(64, 64, 4, kBackground);
    om::RefPtr<ilKVMemoryImg> texture = picture(16, 16, 4, 0xFFFFFFFFu);
    // Only the normal-size background is given. A missing texture for a tinted icon, or a missing
    // double-size background, gives a null icon, so callers have to check the result; a missing
    // mask is tolerated.
    TpTextureIconComposer composer(background.get(), nullptr, nullptr, nullptr);
    EXPECT_FALSE(composer.colouredIcon(nullptr, true, PaintColor{0, 0, 0, 1}, false)) << "no texture";
    EXPECT_FALSE(composer.colouredIcon(texture.get(), true, PaintColor{0, 0, 0, 1}, true)) << "no 2x background";
    EXPECT_FALSE(composer.plainIcon(texture.get(), true, true));
    EXPECT_TRUE(composer.plainIcon(texture.get(), true, false)) << "a missing mask only leaves the swatch square";
}

}  // namespace
