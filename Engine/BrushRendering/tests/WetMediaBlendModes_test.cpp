// The wet-media brush modes (Marker, MarkerColorless, Smudge, GlowBrush, Pastel) and the modes that remove
// or mask colour (Clear, LayerMask, LayerMaskInverse, MaskMultiply): their per-pixel formulas, their
// parameters, and their row kernels driven through memory images.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "BrushRendering/BlenderFactory.h"
#include "BrushRendering/LayerBackground.h"
#include "BrushRendering/MaskBlendModes.h"
#include "BrushRendering/MaskBlenders.h"
#include "BrushRendering/WetMediaBlendModes.h"
#include "BrushRendering/WetMediaBlenders.h"
#include "Image/Memory/KVMemoryImg.h"
#include "TestPixels.h"

namespace {

using namespace npc::pixel;
using MemRef = om::RefPtr<ilKVMemoryImg>;

MemRef image32(int w, int h, const std::vector<uint32_t>& words) {
    MemRef image(new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved));
    image->validate();
    std::memcpy(image->pixelData, words.data(), words.size() * 4);
    return image;
}
MemRef image8(int w, int h, const std::vector<uint8_t>& bytes) {
    MemRef image(new ilKVMemoryImg(w, h, 1, 1, ilUChar, ilInterleaved));
    image->validate();
    std::memcpy(image->pixelData, bytes.data(), bytes.size());
    return image;
}
std::vector<uint32_t> words(const MemRef& image) {
    const auto* p = static_cast<const uint32_t*>(image->pixelData);
    return std::vector<uint32_t>(p, p + image->size.x * image->size.y);
}
uint32_t value16(uint32_t hi, uint32_t lo, int x) {
    return channel16(hi, lo, x);
}
// A 16-bit pixel from four 16-bit channels.
void split16(const uint32_t (&v)[4], uint32_t& hi, uint32_t& lo) {
    store16(hi, lo, v);
}

TEST(WetMediaModes, MarkerStrengthFollowsOpacityAndAmount) {
    npc::MarkerBlender marker;
    EXPECT_EQ(marker.mode(), 25);
    EXPECT_EQ(marker.amount16, 65535);
    EXPECT_EQ(marker.marker_strength, 16383);
    marker.set_opacity(0.0f);
    EXPECT_EQ(marker.marker_strength, 1638);
    marker.set_opacity(0.5f);
    marker.set_amount(0.5f);
    EXPECT_EQ(marker.marker_strength, static_cast<int>((((0.5f * 0.5f) * 0.9f) + 0.1f) * 0.25f * 65535.0f));

    npc::MarkerColorlessBlender colorless;
    EXPECT_EQ(colorless.marker_strength, 65535);
    EXPECT_EQ(colorless.pickup_ratio, 4096);
    colorless.set_pickup(0.05f);
    EXPECT_EQ(colorless.pickup_ratio, 204);
    colorless.set_amount(0.25f);
    EXPECT_EQ(colorless.marker_strength, 16383);

    npc::PastelBlender pastel;
    EXPECT_EQ(pastel.mix_rate16, 1);
    EXPECT_EQ(pastel.canvas_share16, 0);
    EXPECT_EQ(pastel.color, 0u);
    pastel.set_deposit(2.0f);  // clamped like the factors
    EXPECT_EQ(pastel.deposit16, 65535);
}

TEST(WetMediaModes, MarkerBuildsTowardTheInkAndNeverLightens) {
    // Opaque red ink over an empty canvas: alpha rises by about a quarter of the rest per dab toward 65279
    // (the ink's alpha in 16 bits), where truncation stops it a few units short.
    uint32_t hi = 0, lo = 0;
    uint32_t previous = 0;
    for (int dab = 0; dab < 80; ++dab) {
        marker_16_masked(0xFF0000FF, hi, lo, 255, 16383);
        const uint32_t a = value16(hi, lo, 3);
        if (dab == 0) {
            EXPECT_NEAR(a, 65279 / 4, 64);
        }
        EXPECT_GE(a, previous);
        previous = a;
    }
    EXPECT_LE(previous, 65279u);
    EXPECT_GE(previous, 65279u - 16);

    // Opaque mid-grey canvas: a lighter ink does not lighten it, a darker one darkens it.
    const uint32_t grey[4] = {32768, 32768, 32768, 65535};
    uint32_t gh, gl;
    split16(grey, gh, gl);
    uint32_t h1 = gh, l1 = gl;
    marker_16_masked(0xFFE0E0E0, h1, l1, 255, 16383);
    for (int x = 0; x < 3; ++x) EXPECT_LE(value16(h1, l1, x), 32768u);
    uint32_t h2 = gh, l2 = gl;
    marker_16_masked(0xFF101010, h2, l2, 255, 16383);
    for (int x = 0; x < 3; ++x) EXPECT_LT(value16(h2, l2, x), 32768u - 4000);
    uint32_t h3 = gh, l3 = gl;
    marker_16_masked(0xFF101010, h3, l3, 0, 16383);
    EXPECT_EQ(h3, gh);
    EXPECT_EQ(l3, gl);
}

TEST(WetMediaModes, MarkerColorlessFadesTheCanvasAndFillsThePickup) {
    const uint32_t canvas[4] = {40000, 20000, 10000, 65535};
    uint32_t hi, lo;
    split16(canvas, hi, lo);
    uint32_t ph = 0, pl = 0;  // a fully transparent pick-up
    const uint32_t c = 6;  // a pick-up ratio of 0.05: the new pick-up alpha is still 0 in 8 bits
    marker_colorless_16_masked(hi, lo, ph, pl, 255, c, 65535);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(value16(ph, pl, x), (c * canvas[x]) >> 12) << x;
        // q_A = 0: every target is 255/256 of the scaled canvas, so the canvas only fades slightly.
        const uint32_t scaled = (canvas[x] * 65520) >> 16;
        const uint32_t target = (scaled * 255) >> 8;
        EXPECT_NEAR(value16(hi, lo, x), (scaled * (65535 - 65279) + 65279 * target) >> 16, 1) << x;
        EXPECT_LT(value16(hi, lo, x), canvas[x]);
    }
    // Outside the mask the canvas stays, but both planes of the pick-up take on the canvas.
    split16(canvas, hi, lo);
    const uint32_t before[4] = {1000, 2000, 3000, 4000};
    split16(before, ph, pl);
    const uint32_t keepHi = hi, keepLo = lo;
    marker_colorless_16_masked(hi, lo, ph, pl, 0, c, 65535);
    EXPECT_EQ(hi, keepHi);
    EXPECT_EQ(lo, keepLo);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(value16(ph, pl, x), (c * canvas[x] + (4096 - c) * before[x]) >> 12) << x;
    }
}

TEST(WetMediaModes, SmudgeExchangesCanvasAndBuffer) {
    const uint32_t canvas[4] = {1000, 30000, 65535, 65535};
    const uint32_t buffer[4] = {50000, 0, 12345, 65535};
    uint32_t hi, lo, sh, sl;
    split16(canvas, hi, lo);
    split16(buffer, sh, sl);
    smudge_16_masked(hi, lo, sh, sl, 255, 65535, 65535);
    const uint32_t c = (255 * 65535) >> 8;
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(value16(sh, sl, x), (65535 * canvas[x]) >> 16) << x;  // one unit below the old canvas
        EXPECT_EQ(value16(hi, lo, x), (buffer[x] * c + canvas[x] * (65535 - c)) >> 16) << x;
    }
    // Zero coverage, from the mask or from a product below 256: the canvas stays, the buffer is updated.
    for (const uint32_t op : {65535u, 1u}) {
        split16(canvas, hi, lo);
        split16(buffer, sh, sl);
        smudge_16_masked(hi, lo, sh, sl, op == 1 ? 255 : 0, op, 65535);
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(value16(hi, lo, x), canvas[x]);
            EXPECT_EQ(value16(sh, sl, x), (65535 * canvas[x]) >> 16);
        }
    }
}

TEST(WetMediaModes, GlowBrushDodgesWithinTheAlpha) {
    // A black source changes nothing on an opaque destination and raises the alpha of a partly clear one.
    EXPECT_EQ(glow_brush_masked(0xFF000000, 0xFF406080, 255, 65535), 0xFF406080u);
    const uint32_t out = glow_brush_masked(0xFF000000, 0x80203040, 255, 65535);
    EXPECT_GT(out >> 24, 0x80u);
    EXPECT_EQ(glow_brush_masked(0, 0x80203040, 255, 65535), 0x80203040u);
    EXPECT_EQ(glow_brush_masked(0xFFFFFFFF, 0x80203040, 0, 65535), 0x80203040u);
    // A bright source dodges: never above the destination's alpha where it is opaque.
    const uint32_t dodged = glow_brush_masked(0xFF808080, 0xFF404040, 255, 65535);
    for (int x = 0; x < 3; ++x) EXPECT_GT(channel(dodged, x), 0x40u);
    std::mt19937 rng(3);
    for (int i = 0; i < 5000; ++i) {
        const uint32_t d = randomPixel(rng) | 0xFF000000u;
        const uint32_t r = glow_brush_masked(randomPixel(rng), d, rng() & 255, rng() & 65535);
        EXPECT_EQ(r >> 24, 255u);
        for (int x = 0; x < 3; ++x) EXPECT_GE(channel(r, x), channel(d, x));
    }
}

TEST(WetMediaModes, PastelMixesThroughThePickup) {
    const uint32_t canvas[4] = {30000, 30000, 30000, 65535};
    uint32_t hi, lo, ph = 0, pl = 0;
    split16(canvas, hi, lo);
    const uint32_t keepHi = hi, keepLo = lo;
    pastel_16_masked(hi, lo, ph, pl, 1, 255, 0xFF0000FF, 65535, 0, 65535);  // e = 255 < 256
    EXPECT_EQ(hi, keepHi);
    EXPECT_EQ(lo, keepLo);
    EXPECT_EQ(ph, 0u);
    // Full mix rate, no canvas share: the pick-up becomes the brush colour scaled by the canvas alpha and
    // the canvas moves toward it by the coverage.
    pastel_16_masked(hi, lo, ph, pl, 255, 65535, 0xFF0000FF, 65535, 0, 65535);
    EXPECT_GT(value16(ph, pl, 0), 60000u);
    EXPECT_EQ(value16(ph, pl, 1), 0u);
    EXPECT_GT(value16(hi, lo, 0), 60000u);
    EXPECT_LT(value16(hi, lo, 1), 1000u);
    // A colour above its alpha cannot spill into the next channel of the pick-up.
    const uint32_t invalid[4] = {65535, 0, 0, 0};
    split16(invalid, hi, lo);
    ph = pl = 0;
    pastel_16_masked(hi, lo, ph, pl, 255, 65535, 0xFFFFFFFF, 65535, 65535, 65535);
    EXPECT_EQ(value16(ph, pl, 0), 65534u);
    EXPECT_EQ(value16(ph, pl, 1), value16(ph, pl, 2));
}

TEST(WetMediaModes, KernelsThroughTheBlenders) {
    const int w = 19, h = 2;  // rows longer than the eight-entry constant mask
    std::mt19937 rng(11);
    std::vector<uint32_t> hiStart(w * h), loStart(w * h), pickHi(w * h), pickLo(w * h);
    std::vector<uint8_t> maskBytes(w * h);
    for (int i = 0; i < w * h; ++i) {
        hiStart[i] = randomPixel(rng);
        loStart[i] = rng();
        pickHi[i] = randomPixel(rng);
        pickLo[i] = rng();
        maskBytes[i] = static_cast<uint8_t>(rng());
    }
    const ilTile box{0, 0, 0, w, h, 1};
    for (const int mode : {26, 27, 29}) {
        // With a pick-up pair every pixel follows the formula, both planes of the pick-up included.
        MemRef hi = image32(w, h, hiStart), lo = image32(w, h, loStart);
        MemRef ph = image32(w, h, pickHi), pl = image32(w, h, pickLo), mask = image8(w, h, maskBytes);
        auto blender = std::static_pointer_cast<npc::GenericBlender>(npc::CreateBlender(mode));
        ASSERT_EQ(blender->mode(), mode);
        blender->install_kernels(false);  // the plain kernels are the formulas; BrushVectorKernels_test compares the rest
        if (mode == 29) {
            auto& pastel = static_cast<npc::PastelBlender&>(*blender);
            pastel.set_color(0xC0402010);
            pastel.set_mix_rate(0.4f);
            pastel.set_canvas_share(0.3f);
            pastel.set_deposit(0.2f);
        }
        blender->set_output(hi.get(), 0, 0);
        blender->set_output_low(lo.get(), 0, 0);
        blender->set_source(ph.get(), 0, 0, true);
        blender->set_source_low(pl.get(), 0, 0, true);
        blender->set_mask(mask.get(), 0, 0, false);
        blender->blend_rect(box);
        for (int i = 0; i < w * h; ++i) {
            uint32_t eh = hiStart[i], el = loStart[i], eph = pickHi[i], epl = pickLo[i];
            if (mode == 26) {
                const auto& mc = static_cast<const npc::MarkerColorlessBlender&>(*blender);
                marker_colorless_16_masked(eh, el, eph, epl, maskBytes[i], mc.pickup_ratio >> 5, mc.marker_strength);
            } else if (mode == 27) {
                smudge_16_masked(eh, el, eph, epl, maskBytes[i], 65535, 65535);
            } else {
                const auto& p = static_cast<const npc::PastelBlender&>(*blender);
                pastel_16_masked(eh, el, eph, epl, maskBytes[i], 65535, p.color, p.mix_rate16, p.canvas_share16,
                                 p.deposit16);
            }
            ASSERT_EQ(words(hi)[i], eh) << mode << " " << i;
            ASSERT_EQ(words(lo)[i], el) << mode << " " << i;
            ASSERT_EQ(words(ph)[i], eph) << mode << " " << i;
            ASSERT_EQ(words(pl)[i], epl) << mode << " " << i;
        }
        // With the constant colour instead of a pick-up image they do nothing (the constant mask at a
        // lower opacity included).
        MemRef hi2 = image32(w, h, hiStart), lo2 = image32(w, h, loStart);
        blender->reset();
        blender->set_output(hi2.get(), 0, 0);
        blender->set_output_low(lo2.get(), 0, 0);
        blender->set_colour(0xFFFFFFFF);
        blender->set_opacity(0.5f);
        blender->blend_rect(box);
        EXPECT_EQ(words(hi2), hiStart) << mode;
        EXPECT_EQ(words(lo2), loStart) << mode;
    }
    // Without a mask at full opacity the 16-bit modes draw nothing; GlowBrush neither.
    for (const int mode : {25, 28}) {
        MemRef hi = image32(w, h, hiStart), lo = image32(w, h, loStart);
        auto blender = std::static_pointer_cast<npc::GenericBlender>(npc::CreateBlender(mode));
        blender->set_output(hi.get(), 0, 0);
        if (mode == 25) blender->set_output_low(lo.get(), 0, 0);
        blender->set_colour(0xFF0000FF);
        blender->blend_rect(box);
        EXPECT_EQ(words(hi), hiStart) << mode;
    }
}

// ---- Clear, LayerMask, LayerMaskInverse, MaskMultiply --------------------------------------------------

bool whiteBackground(float rgba[4]) {
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f;
    return true;
}

TEST(MaskModes, ClearErasesByTheSourceAlpha) {
    EXPECT_EQ(clear(0xFF000000, 0xFF8040C0), 0u);
    EXPECT_EQ(clear_masked(0xFF000000, 0xFF8040C0, 255, 65535), 0u);
    EXPECT_EQ(clear(0, 0xFF8040C0), 0xFF8040C0u);
    EXPECT_EQ(clear_masked(0x80000000, 0xFF8040C0, 0, 65535), 0xFF8040C0u);
    const uint32_t half = clear(0x80000000, 0xFF8040C0);
    EXPECT_EQ(half, 0x7F402060u);
    const uint32_t partly = clear_masked(0xFF000000, 0xFF8040C0, 128, 65535);
    EXPECT_NEAR(channel(partly, 3), 127, 2);
}

TEST(MaskModes, LayerMasksBlendTowardTheBackground) {
    EXPECT_EQ(layer_mask(0x00000000, 0xFF8040C0, 0), 0u);
    EXPECT_EQ(layer_mask(0xFF000000, 0xFF8040C0, 0), 0xFF8040C0u);
    EXPECT_EQ(layer_mask(0x00000000, 0xFF8040C0, 0xFFFFFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(layer_mask_inverse(0xFF000000, 0xFF8040C0, 0), 0u);
    EXPECT_EQ(layer_mask_inverse(0x00000000, 0xFF8040C0, 0), 0xFF8040C0u);
    const uint32_t half = layer_mask_inverse(0x80000000, 0xFF8040C0, 0);
    for (int x = 0; x < 4; ++x) EXPECT_NEAR(channel(half, x), channel(0xFF8040C0, x) / 2, 1) << x;
    const uint32_t halfMasked = layer_mask_inverse_masked(0x80000000, 0xFF8040C0, 255, 65535, 0);
    for (int x = 0; x < 4; ++x) EXPECT_NEAR(channel(halfMasked, x), channel(0xFF8040C0, x) / 2, 1) << x;
    // The masked form writes every pixel: a mask byte of 0 gives the background.
    EXPECT_EQ(layer_mask_masked(0xFF000000, 0xFF8040C0, 0, 65535, 0x11223344), 0x11223344u);
    EXPECT_EQ(layer_mask_masked(0xFF000000, 0xFF8040C0, 255, 65535, 0x11223344), 0xFF8040C0u);

    // The background only with the option set and a visible background.
    EXPECT_EQ(npc::layer_mask_background(true), 0u);
    layerBackgroundHook.currentBackground = whiteBackground;
    EXPECT_EQ(npc::layer_mask_background(false), 0u);
    EXPECT_EQ(npc::layer_mask_background(true), 0xFFFFFFFFu);

    const int w = 12, h = 1;
    std::vector<uint32_t> content(w * h, 0xFF8040C0);
    for (const bool option : {false, true}) {
        MemRef dst = image32(w, h, content);
        MemRef layer = image32(w, h, std::vector<uint32_t>(w * h, 0));
        npc::LayerMaskBlender mask;
        mask.set_option(option);
        mask.set_output(dst.get(), 0, 0);
        mask.set_source(layer.get(), 0, 0, false);
        mask.blend_rect(ilTile{0, 0, 0, w, h, 1});
        EXPECT_EQ(words(dst), std::vector<uint32_t>(w * h, option ? 0xFFFFFFFFu : 0u)) << option;
    }
    // At opacity 0 the driver skips the mask and the content stays visible; lower opacity hides more.
    MemRef dst = image32(w, h, content);
    MemRef layer = image32(w, h, std::vector<uint32_t>(w * h, 0xFF000000));
    npc::LayerMaskBlender mask;
    mask.set_option(false);
    mask.set_output(dst.get(), 0, 0);
    mask.set_source(layer.get(), 0, 0, false);
    mask.set_opacity(0.0f);
    mask.blend_rect(ilTile{0, 0, 0, w, h, 1});
    EXPECT_EQ(words(dst), content);
    mask.set_opacity(0.5f);
    mask.blend_rect(ilTile{0, 0, 0, w, h, 1});
    EXPECT_NEAR(channel(words(dst)[0], 3), 128, 2);
    layerBackgroundHook.currentBackground = nullptr;
}

TEST(MaskModes, MaskMultiplyScalesTheSourceByTheMask) {
    npc::MaskMultiplyBlender mm;
    mm.set_factor1(0.5f);
    const uint32_t f16 = static_cast<uint32_t>(mm.factor1_16());
    EXPECT_EQ(((f16 * 0) >> 8) + (65535 - f16), 32768u);
    EXPECT_EQ(mask_multiply_masked(0xFF804020, 0, f16), 0x7F402010u);
    EXPECT_EQ(mask_multiply_masked(0xFF804020, 255, 65535), 0xFE7F3F1Fu);
    EXPECT_EQ(mask_multiply_8(200, 0, 255), 0);
    EXPECT_EQ(mask_multiply_8(200, 255, 255), 198);
    EXPECT_EQ(mask_multiply_8(200, 0, 0), 199);

    // One-byte stamp mask times a texture: destination the product, input 2 the stamp, input 4 the texture.
    const int w = 20, h = 2;
    std::vector<uint8_t> stamp(w * h), texture(w * h);
    for (int i = 0; i < w * h; ++i) {
        stamp[i] = static_cast<uint8_t>(i * 13);
        texture[i] = static_cast<uint8_t>(255 - i * 7);
    }
    MemRef product = image8(w, h, std::vector<uint8_t>(w * h, 0x55));
    MemRef stampImage = image8(w, h, stamp), textureImage = image8(w, h, texture);
    mm.set_output(product.get(), 0, 0);
    mm.set_source(stampImage.get(), 0, 0, false);
    mm.set_mask(textureImage.get(), 0, 0, false);
    mm.set_factor1(0.75f);
    mm.install_kernels(false);
    mm.blend_rect(ilTile{0, 0, 0, w, h, 1});
    const auto* out = static_cast<const uint8_t*>(product->pixelData);
    const uint32_t f8 = static_cast<uint32_t>(mm.factor1_16()) >> 8;
    for (int i = 0; i < w * h; ++i) ASSERT_EQ(out[i], mask_multiply_8(stamp[i], texture[i], f8)) << i;
}

}  // namespace
