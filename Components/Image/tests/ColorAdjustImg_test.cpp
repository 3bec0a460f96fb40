/*
 * Runs ilColorAdjustImg::adjust on small four-channel images and compares the pixels before and
 * after. AdjustImage copies packed pixels into a new image and reads them back, and
 * randomPremultiplied supplies repeatable input from a fixed seed. Tests that pass a
 * ColorAdjustAnalysis slot start it at null, let adjust fill or replace it, and release what it
 * holds at the end. The expected colours are premultiplied, so a channel is judged against the
 * pixel's alpha rather than against 255.
 */
#include "Image/Adjust/ColorAdjustImg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Image/Adjust/ColorAdjust.h"
#include "Image/Base/ImageTypes.h"
#include "Image/Smart/SmartImage.h"

namespace {

// Red sits in the lowest byte and alpha in the highest: rgba(10, 20, 30, 255) is 0xFF1E140A. The
// arguments are not masked, so a value above 255 would spill into the next channel.
uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | (g << 8) | (b << 16) | (a << 24); }

struct AdjustImage {
    om::RefPtr<ilColorAdjustImg> image;
    AdjustImage(int32_t w, int32_t h, const std::vector<uint32_t>& pixels)
        : image(new ilColorAdjustImg(w, h, 1, 4, ilUChar, ilInterleaved)) {
        // validate() comes before the first use of pixelData. The copy takes its length from the
        // vector and not from w and h, so the vector must not hold more than w * h pixels.
        image->validate();
        std::memcpy(image->pixelData, pixels.data(), pixels.size() * 4);
    }
    // Answers a copy, so a vector taken before another adjust keeps the earlier pixels.
    std::vector<uint32_t> pixels() const {
        const uint32_t* p = static_cast<const uint32_t*>(image->pixelData);
        return std::vector<uint32_t>(p, p + image->size.x * image->size.y);
    }
};

// Random valid premultiplied pixels, with some clear ones and some grey ones.
std::vector<uint32_t> randomPremultiplied(int n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint32_t> out(n);
    for (uint32_t& p : out) {
        // About one pixel in five is forced clear; the others draw alpha from 0 to 255 and so are
        // clear now and then too.
        const uint32_t a = rng() % 5 == 0 ? 0 : rng() % 256;
        // Drawing from 0 to a keeps each colour at or below its alpha: with a = 100 the remainder
        // of 101 gives 0 to 100. A clear pixel gets zero in every channel, so the whole word is 0.
        const uint32_t r = a ? rng() % (a + 1) : 0, g = a ? rng() % (a + 1) : 0, b = a ? rng() % (a + 1) : 0;
        p = rng() % 7 == 0 ? rgba(r, r, r, a) : rgba(r, g, b, a);
    }
    return out;
}

// A premultiplied colour cannot exceed its alpha: alpha 128 with red 128 passes, alpha 128 with
// red 129 fails.
bool premultipliedValid(uint32_t p) {
    const uint32_t a = p >> 24;
    return (p & 0xFF) <= a && ((p >> 8) & 0xFF) <= a && ((p >> 16) & 0xFF) <= a;
}

// Each parameter record has a kind selected but no effective change, so the output must equal the
// input bit for bit, without rounding from a trip through another colour model.
TEST(ColorAdjustImg, NeutralSettingsLeavePixelsAndCacheAlone) {
    const std::vector<uint32_t> source = randomPremultiplied(40 * 30, 1);
    ColorAdjustParm none;  // kind 7
    ColorAdjustParm bc;
    bc.setType(ColorAdjustParm::kTonalBrightnessContrast);
    ColorAdjustParm sv;
    sv.setType(ColorAdjustParm::kTonalSaturationValue);
    ColorAdjustParm balance;
    balance.setType(ColorAdjustParm::kColorBalance);
    ColorAdjustParm hsl;
    hsl.setHslMode(2);
    hsl.setHueSaturationLightness(false, 0, 0, 0, 0, 0, 0);
    ColorAdjustParm range;
    const float q[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    range.setColorRanges(true, false, false, q, q, false, q, q, false, q, q);
    for (const ColorAdjustParm* parm : {&none, &bc, &sv, &balance, &hsl, &range}) {
        AdjustImage img(40, 30, source);
        ColorAdjustAnalysis* cache = nullptr;
        img.image->adjust(parm, &cache);
        EXPECT_EQ(img.pixels(), source) << "kind " << parm->type;
        // These kinds must leave the slot null. The remaining ones may fill it or not; the test
        // accepts both and only releases what it gets.
        if (parm->type == ColorAdjustParm::kNone || parm->type >= ColorAdjustParm::kHueSaturationLightness) {
            EXPECT_EQ(cache, nullptr) << "kind " << parm->type;
        }
        if (cache != nullptr) cache->release();
    }
    // Null parameters and a one-channel image: nothing happens.
    AdjustImage img(40, 30, source);
    img.image->adjust(nullptr, nullptr);
    EXPECT_EQ(img.pixels(), source);
    om::RefPtr<ilColorAdjustImg> grey(new ilColorAdjustImg(4, 4, 1, 1, ilUChar, ilInterleaved));
    ColorAdjustParm invert;
    invert.setType(ColorAdjustParm::kInvert);
    // Nothing is compared for the one-channel image; the call just has to return.
    grey->adjust(&invert, nullptr);
}

TEST(ColorAdjustImg, BrightnessRaisesAndLowersByHalfRange) {
    const std::vector<uint32_t> source = {rgba(0, 0, 0, 255), rgba(255, 255, 255, 255), rgba(0, 0, 0, 0)};
    ColorAdjustParm up;
    up.addBrightnessContrast(ColorAdjustParm::kAllRanges, 1.0f, 0.0f);
    AdjustImage a(3, 1, source);
    a.image->adjust(&up, nullptr);
    // A brightness of 1 adds half the range, 127.5: black becomes 127 after truncation, white
    // stays clamped at 255, and the clear pixel stays 0. Alpha is unchanged.
    EXPECT_EQ(a.pixels(), (std::vector<uint32_t>{rgba(127, 127, 127, 255), rgba(255, 255, 255, 255), 0u}));

    ColorAdjustParm down;
    down.addBrightnessContrast(ColorAdjustParm::kAllRanges, -1.0f, 0.0f);
    AdjustImage b(3, 1, source);
    b.image->adjust(&down, nullptr);
    // The mirror case: white drops by 127.5 to 127 and black is clamped at 0.
    EXPECT_EQ(b.pixels(), (std::vector<uint32_t>{rgba(0, 0, 0, 255), rgba(127, 127, 127, 255), 0u}));
}

TEST(ColorAdjustImg, InvertAndHueSaturationLightnessValues) {
    const std::vector<uint32_t> source = {rgba(10, 20, 30, 255), rgba(10, 20, 30, 128), rgba(0, 0, 0, 0)};
    ColorAdjustParm invert;
    invert.setType(ColorAdjustParm::kInvert);
    AdjustImage a(3, 1, source);
    a.image->adjust(&invert, nullptr);
    // Inversion works within the premultiplied range, alpha minus channel: 255 - 10 = 245 for the
    // opaque pixel, but 128 - 10 = 118 for the half-transparent one. Taking 255 - 10 there would
    // exceed its alpha.
    EXPECT_EQ(a.pixels(), (std::vector<uint32_t>{rgba(245, 235, 225, 255), rgba(118, 108, 98, 128), 0u}));
    a.image->adjust(&invert, nullptr);
    // Inverting the same image again gives the source back: 255 - 245 = 10.
    EXPECT_EQ(a.pixels()[0], source[0]);

    ColorAdjustParm desaturate;
    desaturate.setHslMode(2);
    desaturate.setHueSaturationLightness(false, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.1f);
    AdjustImage b(1, 1, {rgba(255, 0, 0, 255)});
    b.image->adjust(&desaturate, nullptr);
    // Pure red has lightness (255 + 0) / 2 = 127.5. With the saturation gone all three channels
    // take the lightness, and raising it by a tenth gives 140.25, stored as 140.
    EXPECT_EQ(b.pixels()[0], rgba(140, 140, 140, 255));
}

TEST(ColorAdjustImg, EveryKindKeepsClearPixelsAndValidPremultiplication) {
    const int w = 70, h = 45;  // more than one 32 x 32 analysis block each way
    const std::vector<uint32_t> source = randomPremultiplied(w * h, 9);
    std::vector<ColorAdjustParm> parms(7);
    parms[0].addBrightnessContrast(ColorAdjustParm::kAllRanges, 0.3f, 0.4f);
    parms[1].addSaturationValue(ColorAdjustParm::kAllRanges, 0.5f, -0.2f);
    parms[2].addBalanceColor(ColorAdjustParm::kAllRanges, ColorAdjustParm::kRed, 0.4f);
    parms[2].setApplyHueToGray(true);
    // The bounds fall from 0.95 to 0.05, so this source range runs across the end of the hue
    // circle.
    const float hs[4] = {0.9f, 0.95f, 0.05f, 0.1f}, ht[4] = {0.3f, 0.35f, 0.45f, 0.5f};
    const float any[4] = {0.0f, 0.1f, 0.9f, 1.0f};
    parms[3].setColorRanges(true, false, true, hs, ht, true, any, any, false, any, any);
    parms[4].setColorRanges(true, true, true, hs, ht, false, any, any, false, any, any);
    parms[5].setHslMode(2);
    parms[5].setHueSaturationLightness(false, 0.0f, -60.0f, 0.0f, 0.3f, 0.0f, -0.2f);
    parms[6].setType(ColorAdjustParm::kInvert);
    for (const ColorAdjustParm& parm : parms) {
        AdjustImage img(w, h, source);
        ColorAdjustAnalysis* cache = nullptr;
        img.image->adjust(&parm, &cache);
        const std::vector<uint32_t> out = img.pixels();
        bool changed = false;
        for (int i = 0; i < w * h; ++i) {
            // Without this flag an adjust that did nothing would pass all the checks below.
            changed |= out[i] != source[i];
            if (parm.type == ColorAdjustParm::kColorRangeMask) {
                // A mask pixel is 0 where the source is clear and otherwise opaque with red 255.
                // The continue is needed because the alpha comparison below would fail for any
                // source alpha from 1 to 254.
                EXPECT_TRUE((source[i] >> 24) == 0 ? out[i] == 0 : (out[i] >> 24) == 255 && (out[i] & 0xFF) == 255);
                continue;
            }
            // ASSERT ends the test at the first bad pixel instead of reporting up to 70 * 45 =
            // 3150 of them.
            ASSERT_EQ(out[i] >> 24, source[i] >> 24) << "kind " << parm.type << " pixel " << i;
            if ((source[i] >> 24) == 0) {
                EXPECT_EQ(out[i], source[i]);
            }
            ASSERT_TRUE(premultipliedValid(out[i])) << "kind " << parm.type << " pixel " << i;
        }
        EXPECT_TRUE(changed) << "kind " << parm.type;
        if (cache != nullptr) cache->release();
    }
}

// With all three ranges off no pixel is selected, and the mask kind then writes 0 everywhere, even
// over opaque pixels. The replace kind with no ranges, tested above, leaves the image alone
// instead.
TEST(ColorAdjustImg, RangeMaskWithoutRangesClearsTheImage) {
    const std::vector<uint32_t> source = randomPremultiplied(16, 4);
    ColorAdjustParm mask;
    const float q[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    mask.setColorRanges(true, true, false, q, q, false, q, q, false, q, q);
    AdjustImage img(4, 4, source);
    img.image->adjust(&mask, nullptr);
    EXPECT_EQ(img.pixels(), std::vector<uint32_t>(16, 0u));
}

TEST(ColorAdjustImg, AnalysisIsKeyedByPixelCountOnly) {
    const int w = 33, h = 34;
    const std::vector<uint32_t> first = randomPremultiplied(w * h, 11);
    const std::vector<uint32_t> second = randomPremultiplied(w * h, 12);
    ColorAdjustParm sv;
    sv.addSaturationValue(ColorAdjustParm::kAllRanges, 0.0f, 0.5f);

    ColorAdjustAnalysis* cache = nullptr;
    AdjustImage a(w, h, first);
    a.image->adjust(&sv, &cache);
    ASSERT_NE(cache, nullptr);
    // The slot holds the only reference, so the test has to release it.
    EXPECT_EQ(cache->refCount, 1);
    EXPECT_EQ(cache->pixelCount, w * h);
    ColorAdjustAnalysis* kept = cache;

    // Same size, other pixels, same slot: the first image's analysis is used.
    AdjustImage b(w, h, second);
    b.image->adjust(&sv, &cache);
    EXPECT_EQ(cache, kept);
    ColorAdjustAnalysis* fresh = nullptr;
    AdjustImage c(w, h, second);
    c.image->adjust(&sv, &fresh);
    // b and c start from the same pixels and use the same parameters; they can differ only because
    // b was adjusted with the analysis of the first image.
    EXPECT_NE(b.pixels(), c.pixels());

    // The analysis matches the pixels it was built from.
    float hsva[4];
    // The index is row 5, column 7: 5 * 33 + 7 = 172.
    fresh->hsvAt(5 * w + 7, hsva);
    const uint32_t p = second[5 * w + 7];
    EXPECT_EQ(hsva[3], static_cast<float>(p >> 24));
    if ((p >> 24) != 0) {
        // Undoes the premultiplication: channel 64 at alpha 128 gives 64 * 255 / 128 = 127.5. The
        // min absorbs float rounding above 255, and the largest channel is the HSV value on a 0 to
        // 255 scale.
        const float f = 255.0f / static_cast<float>(p >> 24);
        const float r = std::min(255.0f, (p & 0xFF) * f), g = std::min(255.0f, ((p >> 8) & 0xFF) * f),
                    bl = std::min(255.0f, ((p >> 16) & 0xFF) * f);
        EXPECT_NEAR(hsva[2], std::max(r, std::max(g, bl)), 1e-3f);
    }

    // Another pixel count replaces the record in the slot.
    AdjustImage d(w + 1, h, randomPremultiplied((w + 1) * h, 13));
    // The slot goes in holding a record for 33 * 34 = 1122 pixels and comes out with one for 34 *
    // 34 = 1156. The test releases only the new record, so the old one must not be used after this
    // call.
    d.image->adjust(&sv, &fresh);
    EXPECT_EQ(fresh->pixelCount, (w + 1) * h);
    EXPECT_EQ(fresh->refCount, 1);
    cache->release();
    fresh->release();
}

}  // namespace
