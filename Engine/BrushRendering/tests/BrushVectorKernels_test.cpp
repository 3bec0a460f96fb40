// The SSE2 kernels of the brush and mask modes (Marker, Smudge, GlowBrush, Pastel, Clear, LayerMask,
// LayerMaskInverse, MaskMultiply) against their plain kernels: the entries each mode overwrites, plain
// against vector on random premultiplied pixels over every row split (16-bit destination and pick-up
// pairs for the 16-bit modes, one-byte images for MaskMultiply's 8-bit entries), and one-pixel against
// four-pixel forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BlendRows.h"
#include "BrushRendering/BlenderFactory.h"
#include "BrushRendering/CpuFeatures.h"
#include "BrushRendering/LayerBackground.h"
#include "BrushRendering/WetMediaBlenders.h"
#include "TestPixels.h"

namespace {

using npc::GenericBlender;

// A visible background for the layer-mask modes while a test runs.
struct Background {
    static bool colour(float rgba[4]) {
        rgba[0] = 0.2f;
        rgba[1] = 0.5f;
        rgba[2] = 0.9f;
        rgba[3] = 1.0f;
        return true;
    }
    Background() { layerBackgroundHook.currentBackground = colour; }
    ~Background() { layerBackgroundHook.currentBackground = nullptr; }
};

// Which entries each mode overwrites with SSE2 forms (the letters of vectorEntries).
TEST(BrushVectorKernels, VectorEntriesOfEachMode) {
    const struct {
        int mode;
        const char* entries;
    } table[] = {
        {25, "hH"}, {26, ""}, {27, "hH"}, {28, "mb"}, {29, "hH"}, {33, "rmab"}, {34, "rm"}, {35, "rm"}, {100, "mbeE"},
    };
    for (const auto& row : table) {
        auto b = makeBlender(row.mode);
        EXPECT_EQ(vectorEntries(*b), row.entries) << "mode " << row.mode;
    }
    // GlowBrush's one vector kernel serves its aligned entry too.
    auto glow = makeBlender(28);
    EXPECT_EQ(glow->kernels().blend_row_masked, glow->kernels().blend_row_masked_aligned);
}

// ---- 32-bit modes ---------------------------------------------------------------------------------------

// The units by which each mode's vector kernels may differ from its plain ones (−1: no vector form).
// GlowBrush divides by the covered source rounded to 8 bits. The layer-mask kernels of both sets round
// bg + (d − bg) × s_A / 255 to nearest in float, so they agree exactly.
struct Tolerance32 {
    int mode;
    int unmasked;
    int masked;
};
const Tolerance32 kModes32[] = {{28, -1, 2}, {33, 0, 0}, {34, 0, 0}, {35, 0, 0}, {100, -1, 0}};

TEST(BrushVectorKernels, VectorKernelsStayNearThePlainOnesOnEveryRowSplit) {
    ASSERT_TRUE(npc::cpu_features().sse2);
    const Background background;
    std::mt19937 rng(5);
    constexpr int kW = 40, kH = 3;
    for (const Tolerance32& t : kModes32) {
        auto b = makeBlender(t.mode);
        b->set_option(true);
        b->set_factor1(0.7f);  // MaskMultiply's texture depth
        for (const bool masked : {false, true}) {
            const int allowed = masked ? t.masked : t.unmasked;
            for (const float opacity : {1.0f, 0.6f}) {
                if (allowed < 0 || (!masked && opacity != 1.0f)) {
                    continue;
                }
                b->set_opacity(opacity);
                const SplitMiss miss = plainAgainstVectorOnRowSplits(*b, rng, kW, kH, masked);
                EXPECT_LE(miss.worst, allowed) << "mode " << t.mode << (masked ? " masked" : "") << ", worst at "
                                               << miss.where;
            }
        }
    }
}

TEST(BrushVectorKernels, FourPixelFormsEqualTheOnePixelForms) {
    const Background background;
    std::mt19937 rng(13);
    constexpr int kW = 37, kH = 2;
    for (const Tolerance32& t : kModes32) {
        auto b = makeBlender(t.mode);
        b->set_option(true);
        b->set_factor1(0.3f);
        for (const bool masked : {false, true}) {
            b->set_opacity(masked ? 0.8f : 1.0f);
            const BlendImages in = randomImages(rng, kW, kH, masked);
            const auto whole = blendImages(*b, in, ilTile{0, 0, 0, kW, kH, 1});
            EXPECT_EQ(whole, blendPixelByPixel(*b, in)) << "mode " << t.mode << (masked ? " masked" : "");
        }
    }
}

TEST(BrushVectorKernels, FullMasksOverOpaqueSourcesEqualTheOnePixelForm) {
    // Runs of mask 255 and of opaque source words, long enough for whole vector groups, broken by other
    // bytes and words: at opacity 1 and just below it.
    std::mt19937 rng(21);
    constexpr int kW = 67, kH = 3;
    for (const float opacity : {1.0f, 0.999f}) {
        auto b = makeBlender(0);
        b->set_opacity(opacity);
        for (int trial = 0; trial < 20; ++trial) {
            BlendImages in = randomImages(rng, kW, kH, true);
            for (int i = 0; i < kW * kH; ++i) {
                if (rng() % 16 != 0) {
                    in.mask[i] = 255;
                }
                if (rng() % 16 != 0) {
                    in.src[i] |= 0xFF000000u;
                }
            }
            EXPECT_EQ(blendImages(*b, in, ilTile{0, 0, 0, kW, kH, 1}), blendPixelByPixel(*b, in))
                << "opacity " << opacity << " trial " << trial;
        }
    }
}

uint32_t blendOne(int mode, uint32_t s, uint32_t d, int m, float factor1 = 1.0f) {
    auto b = makeBlender(mode);
    b->set_factor1(factor1);
    BlendImages in{1, 1, {d}, {s}, {}};
    if (m >= 0) {
        in.mask.push_back(static_cast<uint8_t>(m));
    }
    return blendImages(*b, in, ilTile{0, 0, 0, 1, 1, 1})[0];
}

TEST(BrushVectorKernels, EdgeWords) {
    // MaskMultiply at factor 1 = 1.0 and mask 0 writes 0; at mask 255 it scales by 65535/65536.
    EXPECT_EQ(blendOne(100, 0xFF804020, 0x12345678, 0), 0u);
    EXPECT_EQ(blendOne(100, 0xFF804020, 0x12345678, 255), 0xFE7F3F1Fu);
    // GlowBrush with a black source over an opaque destination keeps the alpha; the vector form's
    // covered source rounded to 8 bits is 1 (the plain one's 256 of 65536), which lifts each colour
    // channel by up to two units. Over a partly transparent destination the alpha grows.
    const uint32_t glow = blendOne(28, 0xFF000000, 0xFF406080, 255);
    EXPECT_EQ(glow >> 24, 0xFFu);
    EXPECT_LE(channelDistance(glow, 0xFF406080), 2);
    EXPECT_GT(blendOne(28, 0xFF000000, 0x80203040, 255) >> 24, 0x80u);
    // Clear with an opaque source at full coverage erases; a transparent source leaves the pixel.
    EXPECT_EQ(blendOne(33, 0xFF000000, 0xFF8040C0, -1), 0u);
    EXPECT_EQ(blendOne(33, 0xFF000000, 0xFF8040C0, 255), 0u);
    EXPECT_EQ(blendOne(33, 0, 0xFF8040C0, 255), 0xFF8040C0u);
    // Mask bytes 0, 0, 255, 0 over rows of every start: only the third pixel of a group changes, in the
    // one-pixel and the four-pixel forms alike.
    for (const int mode : {28, 33}) {
        expectOnlyCoveredPixelsChange(mode);
    }
}

// ---- 16-bit modes with their pick-up pairs --------------------------------------------------------------

// The 16-bit units by which vector and plain may differ: the products truncated separately, with
// Marker's halved minimum and added 1 (−2..+1), Smudge's one product per term, and Pastel's five
// truncations of the pick-up target carried into the pick-up and the destination, whose coverage
// ((op16 + 1) × m) >> 8 may be one above the plain one.
struct Tolerance16 {
    int mode;
    bool pickup;
    int units;
};
const Tolerance16 kModes16[] = {{25, false, 2}, {27, true, 1}, {29, true, 5}};

uint32_t value16(const Planes& p, int i, int x) {
    return 256 * ((p.hi[i] >> (8 * x)) & 255) + ((p.lo[i] >> (8 * x)) & 255);
}

std::shared_ptr<GenericBlender> make16(int mode) {
    auto b = makeBlender(mode);
    if (mode == 27) {
        static_cast<npc::SmudgeBlender&>(*b).set_pickup_rate(0.7f);
    } else if (mode == 29) {
        auto& pastel = static_cast<npc::PastelBlender&>(*b);
        pastel.set_color(0xC0402010);
        pastel.set_mix_rate(0.4f);
        pastel.set_canvas_share(0.3f);
        pastel.set_deposit(0.2f);
    }
    return b;
}

// Masks: an image with zero bytes mixed in, or the constant mask (opacity below 1, no mask image).
TEST(BrushVectorKernels, SixteenBitVectorKernelsStayNearThePlainOnesOnEveryRowSplit) {
    std::mt19937 rng(9);
    constexpr int kW = 40, kH = 2;
    for (const Tolerance16& t : kModes16) {
        auto b = make16(t.mode);
        for (const bool masked : {true, false}) {
            for (const float opacity : {1.0f, 0.6f}) {
                if (!masked && opacity == 1.0f) {
                    continue;  // no mask at full opacity: these modes draw nothing
                }
                b->set_opacity(opacity);
                const SplitMiss miss = plainAgainstVectorOnRowSplits16(*b, rng, kW, kH, masked, t.pickup);
                EXPECT_LE(miss.worst, t.units) << "mode " << t.mode << (masked ? " masked" : " constant mask")
                                               << " opacity " << opacity << ", worst at " << miss.where;
            }
        }
    }
}

TEST(BrushVectorKernels, SixteenBitFourPixelFormsEqualTheOnePixelForms) {
    std::mt19937 rng(17);
    constexpr int kW = 37, kH = 2;
    for (const Tolerance16& t : kModes16) {
        auto b = make16(t.mode);
        for (const bool masked : {true, false}) {
            b->set_opacity(masked ? 0.9f : 0.7f);
            const Images16 in = randomImages16(rng, kW, kH, masked);
            const Planes whole = blend16(*b, in, ilTile{0, 0, 0, kW, kH, 1}, t.pickup);
            const Planes single = blend16PixelByPixel(*b, in, t.pickup);
            EXPECT_EQ(whole.hi, single.hi) << "mode " << t.mode << (masked ? " masked" : "");
            EXPECT_EQ(whole.lo, single.lo) << "mode " << t.mode << (masked ? " masked" : "");
            EXPECT_EQ(whole.ph, single.ph) << "mode " << t.mode << (masked ? " masked" : "");
            EXPECT_EQ(whole.pl, single.pl) << "mode " << t.mode << (masked ? " masked" : "");
        }
    }
}

// Marker with the constant colour instead of a source image, and the vector forms' own edges: the
// added 1 of Marker, Smudge's untouched zero-coverage destination beside its updated buffer.
TEST(BrushVectorKernels, SixteenBitEdges) {
    Images16 in;
    in.w = 8;
    in.h = 1;
    in.planes = {std::vector<uint32_t>(8, 0xFF804020u), std::vector<uint32_t>(8, 0x10203040u),
                 std::vector<uint32_t>(8, 0x80402010u), std::vector<uint32_t>(8, 0x01020304u)};
    in.mask = {0, 0, 255, 0, 128, 255, 1, 0};
    const ilTile box{0, 0, 0, 8, 1, 1};

    auto marker = make16(25);
    marker->set_colour(0xFF102030);
    const auto markerWith = [&](bool vector) {
        marker->install_kernels(vector);
        auto hi = imageOf(8, 1, 4, in.planes.hi.data()), lo = imageOf(8, 1, 4, in.planes.lo.data());
        auto mask = imageOf(8, 1, 1, in.mask.data());
        marker->set_output(hi.get(), 0, 0);
        marker->set_output_low(lo.get(), 0, 0);
        marker->set_mask(mask.get(), 0, 0, false);
        marker->blend_rect(box);
        const auto* h = static_cast<const uint32_t*>(hi->pixelData);
        const auto* l = static_cast<const uint32_t*>(lo->pixelData);
        return Planes{std::vector<uint32_t>(h, h + 8), std::vector<uint32_t>(l, l + 8), {}, {}};
    };
    const Planes mp = markerWith(false), mv = markerWith(true);
    for (int i = 0; i < 8; ++i) {
        EXPECT_LE(distance16(mp.hi[i], mp.lo[i], mv.hi[i], mv.lo[i]), 2) << i;
        if (in.mask[i] == 0) {
            EXPECT_EQ(mv.hi[i], in.planes.hi[i]) << i;
            EXPECT_EQ(mv.lo[i], in.planes.lo[i]) << i;
        } else {
            EXPECT_TRUE(mv.hi[i] != in.planes.hi[i] || mv.lo[i] != in.planes.lo[i]) << i;
        }
    }

    // Smudge at pick-up rate 1: the buffer takes the destination wherever it is, covered or not; both
    // forms leave uncovered destinations exactly.
    auto smudge = make16(27);
    static_cast<npc::SmudgeBlender&>(*smudge).set_pickup_rate(1.0f);
    smudge->install_kernels(true);
    const Planes sv = blend16(*smudge, in, box, true);
    smudge->install_kernels(false);
    const Planes sp = blend16(*smudge, in, box, true);
    for (int i = 0; i < 8; ++i) {
        EXPECT_LE(distance16(sv.ph[i], sv.pl[i], in.planes.hi[i], in.planes.lo[i]), 1) << i;
        if (in.mask[i] == 0) {
            EXPECT_EQ(sv.hi[i], in.planes.hi[i]) << i;
            EXPECT_EQ(sv.lo[i], in.planes.lo[i]) << i;
            EXPECT_EQ(sp.hi[i], in.planes.hi[i]) << i;
            EXPECT_EQ(sp.lo[i], in.planes.lo[i]) << i;
        }
    }
}

// Marker never lightens a canvas that the ink cannot make more opaque: an opaque canvas stays opaque and
// exactly as it is under a lighter ink, however many dabs; a darker ink darkens it. A canvas the marker
// itself has filled (alpha at the ink's 65279) is not lightened by a lighter ink either. Plain and vector
// forms, one pixel and four.
TEST(BrushVectorKernels, MarkerNeverLightensAnOpaqueCanvas) {
    constexpr int kW = 9;
    const ilTile box{0, 0, 0, kW, 1, 1};
    const auto canvas = [](uint32_t hi, uint32_t lo, uint32_t ink) {
        Images16 in;
        in.w = kW;
        in.h = 1;
        in.planes = {std::vector<uint32_t>(kW, hi), std::vector<uint32_t>(kW, lo), std::vector<uint32_t>(kW, ink),
                     std::vector<uint32_t>(kW, 0)};
        in.mask.assign(kW, 255);
        in.constantColour = true;
        return in;
    };
    const auto dabs = [&](npc::GenericBlender& b, Images16& in, uint32_t ink, int count) {
        in.planes.ph.assign(kW, ink);
        for (int i = 0; i < count; ++i) {
            const Planes out = blend16(b, in, box, false);
            in.planes.hi = out.hi;
            in.planes.lo = out.lo;
        }
    };
    auto marker = make16(25);
    for (const bool vector : {false, true}) {
        marker->install_kernels(vector);
        const char* form = vector ? "vector" : "plain";
        // Red 30000, green 20000, blue 10000, opaque.
        const uint32_t hi = 0xFF274E75u, lo = 0xFF102030u;
        for (const uint32_t ink : {0xFFF0F0F0u, 0xFF8080FFu}) {
            Images16 in = canvas(hi, lo, ink);
            dabs(*marker, in, ink, 1000);
            for (int i = 0; i < kW; ++i) {
                EXPECT_EQ(in.planes.hi[i], hi) << form << std::hex << " ink " << ink << " pixel " << i;
                EXPECT_EQ(in.planes.lo[i], lo) << form << std::hex << " ink " << ink << " pixel " << i;
            }
        }
        // A translucent ink: the canvas keeps its alpha, no channel rises.
        Images16 veiled = canvas(hi, lo, 0x80707070u);
        dabs(*marker, veiled, 0x80707070u, 200);
        for (int i = 0; i < kW; ++i) {
            EXPECT_EQ(value16(veiled.planes, i, 3), 65535u) << form;
            EXPECT_LE(value16(veiled.planes, i, 0), 30000u) << form;
            EXPECT_LE(value16(veiled.planes, i, 1), 20000u) << form;
            EXPECT_LE(value16(veiled.planes, i, 2), 10000u) << form;
        }
        Images16 darker = canvas(hi, lo, 0xFF101010u);
        dabs(*marker, darker, 0xFF101010u, 40);
        for (int i = 0; i < kW; ++i) {
            EXPECT_EQ(value16(darker.planes, i, 3), 65535u) << form;
            EXPECT_LT(value16(darker.planes, i, 0), 30000u - 20000) << form;
            EXPECT_LE(value16(darker.planes, i, 2), 10000u) << form;
        }

        Images16 filled = canvas(0, 0, 0xFF102030u);
        dabs(*marker, filled, 0xFF102030u, 100);
        const Planes before = filled.planes;
        dabs(*marker, filled, 0xFFF0F0F0u, 1000);
        for (int i = 0; i < kW; ++i) {
            EXPECT_GE(value16(before, i, 3), 65279u - 16) << form;
            for (int x = 0; x < 4; ++x) {
                EXPECT_LE(value16(filled.planes, i, x), value16(before, i, x) + (x == 3 ? 16 : 0))
                    << form << " channel " << x << " pixel " << i;
            }
            EXPECT_GE(value16(filled.planes, i, 3), value16(before, i, 3)) << form;
        }
    }
}

// ---- MaskMultiply on one-byte images --------------------------------------------------------------------

std::vector<uint8_t> multiply8(GenericBlender& b, const std::vector<uint8_t>& dst, const std::vector<uint8_t>& src,
                               const std::vector<uint8_t>& mask, int w, int h, const ilTile& box) {
    auto d = imageOf(w, h, 1, dst.data()), s = imageOf(w, h, 1, src.data()), m = imageOf(w, h, 1, mask.data());
    b.set_output(d.get(), 0, 0);
    b.set_source(s.get(), 0, 0, false);
    b.set_mask(m.get(), 0, 0, false);
    b.blend_rect(box);
    const auto* p = static_cast<const uint8_t*>(d->pixelData);
    std::vector<uint8_t> out(p, p + dst.size());
    b.set_output(nullptr, 0, 0);
    b.set_source(nullptr, 0, 0, false);
    b.set_mask(nullptr, 0, 0, false);
    return out;
}

// The vector forms take the full 16-bit factor where the plain kernel takes its high byte.
TEST(BrushVectorKernels, MaskMultiplyOnOneByteImages) {
    std::mt19937 rng(21);
    constexpr int kW = 64, kH = 2;
    std::vector<uint8_t> dst(kW * kH), src(kW * kH), mask(kW * kH);
    auto b = makeBlender(100);
    for (const float depth : {0.0f, 0.37f, 1.0f}) {
        b->set_factor1(depth);
        for (int head = 0; head < 8; ++head) {
            for (int tail = 0; tail < 8; ++tail) {
                for (int i = 0; i < kW * kH; ++i) {
                    dst[i] = static_cast<uint8_t>(rng());
                    src[i] = static_cast<uint8_t>(rng());
                    mask[i] = rng() % 4 == 0 ? 0 : static_cast<uint8_t>(rng());
                }
                const ilTile box{head, 0, 0, kW - head - tail, kH, 1};
                b->install_kernels(false);
                const auto plain = multiply8(*b, dst, src, mask, kW, kH, box);
                b->install_kernels(true);
                const auto vector = multiply8(*b, dst, src, mask, kW, kH, box);
                for (int i = 0; i < kW * kH; ++i) {
                    const int x = i % kW;
                    if (x < head || x >= kW - tail) {
                        ASSERT_EQ(vector[i], dst[i]) << "outside the box";
                    } else {
                        ASSERT_LE(std::abs(plain[i] - vector[i]), 2) << depth << " pixel " << i;
                    }
                }
            }
        }
        // Sixteen pixels per step against one at a time.
        const auto whole = multiply8(*b, dst, src, mask, kW, kH, ilTile{0, 0, 0, kW, kH, 1});
        std::vector<uint8_t> single = dst;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                single = multiply8(*b, single, src, mask, kW, kH, ilTile{x, y, 0, 1, 1, 1});
            }
        }
        EXPECT_EQ(whole, single) << depth;
    }
}

}  // namespace
