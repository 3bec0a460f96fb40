// The layer blend modes: plain against SSE2 kernels on random premultiplied pixels over every row split,
// one-pixel against four-pixel forms, the separable operators against their real-valued definitions,
// the hue, saturation, colour and luminosity promises, and the edge words of each mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "BlendRows.h"
#include "BrushRendering/BlenderFactory.h"
#include "BrushRendering/CpuFeatures.h"
#include "BrushRendering/HslBlenders.h"
#include "BrushRendering/SeparableBlenders.h"
#include "TestPixels.h"

namespace {

using npc::GenericBlender;

// The units by which the SSE2 kernels may differ from the plain ones on premultiplied input. The masked
// hue, saturation, colour and luminosity kernels scale the source by the plain kernels' coverage and
// differ by the reciprocal's rounding only. ColorDodge's masked vector kernel rounds the covered source
// to 8 bits first, which has no bound near a channel equal to its alpha.
struct Tolerance {
    int mode;
    int unmasked;
    int masked;
};
const Tolerance kModes[] = {
    {1, 1, 1},  {2, 1, 1},  {3, 1, 1},  {4, 1, 1},  {5, 1, 1},  {6, 1, 1},    {8, 1, 4},  {9, 1, 4}, {10, 1, 4},
    {11, 1, 4}, {13, 1, 1}, {14, 1, 1}, {15, 1, 1}, {16, 1, 1}, {21, 3, 255}, {22, 2, 2}, {23, 1, 1},
};

// Which entries each mode overwrites with SSE2 forms (the letters of vectorEntries).
TEST(LayerBlendModes, VectorEntriesOfEachMode) {
    const struct {
        int mode;
        const char* entries;
    } table[] = {
        {1, "rmab89"}, {2, "rmab"}, {3, "rmab"}, {4, "rmab"},  {5, "rmab"},  {6, "rmab"},  {8, "rm"}, {9, "rm"},
        {10, "rm"},    {11, "rm"},  {13, "rmab"}, {14, "rmab"}, {15, "rmab"}, {16, "rmab"}, {21, "rm"}, {22, "rm"},
        {23, "rmab"},
    };
    for (const auto& row : table) {
        auto b = makeBlender(row.mode);
        EXPECT_EQ(vectorEntries(*b), row.entries) << "mode " << row.mode;
    }
}

TEST(LayerBlendModes, VectorKernelsStayNearThePlainOnesOnEveryRowSplit) {
    ASSERT_TRUE(npc::cpu_features().sse2);
    std::mt19937 rng(7);
    constexpr int kW = 40, kH = 3;
    for (const Tolerance& t : kModes) {
        auto b = makeBlender(t.mode);
        for (const bool masked : {false, true}) {
            for (const float opacity : {1.0f, 0.6f}) {
                if (!masked && opacity != 1.0f) {
                    continue;
                }
                b->set_opacity(opacity);
                const SplitMiss miss = plainAgainstVectorOnRowSplits(*b, rng, kW, kH, masked);
                EXPECT_LE(miss.worst, masked ? t.masked : t.unmasked)
                    << "mode " << t.mode << (masked ? " masked" : "") << ", worst at " << miss.where;
            }
        }
    }
}

TEST(LayerBlendModes, FourPixelFormsEqualTheOnePixelForms) {
    std::mt19937 rng(11);
    constexpr int kW = 37, kH = 2;
    for (const Tolerance& t : kModes) {
        auto b = makeBlender(t.mode);
        for (const bool masked : {false, true}) {
            b->set_opacity(masked ? 0.8f : 1.0f);
            const BlendImages in = randomImages(rng, kW, kH, masked);
            const auto whole = blendImages(*b, in, ilTile{0, 0, 0, kW, kH, 1});
            EXPECT_EQ(whole, blendPixelByPixel(*b, in)) << "mode " << t.mode << (masked ? " masked" : "");
        }
    }
}

// --- the separable operators against their definitions in real numbers ---

double unit(uint32_t p, int x) {
    return static_cast<double>((p >> (8 * x)) & 255);
}

// Premultiplied compositing with a blend function B of the unpremultiplied colours (0..1):
// s (1 − da) + d (1 − sa) + sa da B(s / sa, d / da), in byte units.
double composite(double s, double d, double sa, double da, const std::function<double(double, double)>& B) {
    const double cs = sa > 0 ? s / sa : 0, cb = da > 0 ? d / da : 0;
    return s * (1 - da / 255) + d * (1 - sa / 255) + sa * da / 255 * B(cs, cb);
}

double screenFn(double cs, double cb) {
    return cs + cb - cs * cb;
}
double hardLightFn(double cs, double cb) {
    return cs <= 0.5 ? 2 * cs * cb : screenFn(cb, 2 * cs - 1);
}

// Real-valued result channel x of each mode; Glow and SoftGlow act on the premultiplied values directly.
double exact(int mode, double s, double d, double sa, double da) {
    switch (mode) {
        case 1: return composite(s, d, sa, da, [](double cs, double cb) { return cs * cb; });
        case 2: return composite(s, d, sa, da, [](double cs, double cb) { return std::min(1.0, cs + cb); });
        case 3: return composite(s, d, sa, da, screenFn);
        case 4: return composite(s, d, sa, da, [](double cs, double cb) { return hardLightFn(cb, cs); });
        case 5: return composite(s, d, sa, da, [](double cs, double cb) { return std::max(cs, cb); });
        case 6: return composite(s, d, sa, da, [](double cs, double cb) { return std::min(cs, cb); });
        case 13:  // a full backdrop stays full, else a source channel of 0 burns to 0
            return composite(s, d, sa, da, [](double cs, double cb) {
                return cb >= 1 ? 1.0 : cs > 0 ? 1 - std::min(1.0, (1 - cb) / cs) : 0.0;
            });
        case 14: return composite(s, d, sa, da, [](double cs, double cb) { return std::max(0.0, cs + cb - 1); });
        case 15: return composite(s, d, sa, da, hardLightFn);
        case 16:
            return composite(s, d, sa, da, [](double cs, double cb) { return (1 - 2 * cs) * cb * cb + 2 * cs * cb; });
        case 21:
            return composite(s, d, sa, da, [](double cs, double cb) {
                return cb == 0 ? 0.0 : (cs >= 1 ? 1.0 : std::min(1.0, cb / (1 - cs)));
            });
        case 22: return std::min(da, d / (1 - s / 256)) + s * (1 - da / 256);
        case 23: return s + d - std::max(0.0, s * d / 255 - (da - d) * (1 - s / 255));
        default: return 0;
    }
}

// The alpha of every separable mode is the union of both alphas.
double exactAlpha(double sa, double da) {
    return sa + da - sa * da / 255;
}

const int kSeparable[] = {1, 2, 3, 4, 5, 6, 13, 14, 15, 16, 21, 22, 23};

uint32_t liftBlack(uint32_t d) {
    return (d & 0xFFFFFF) == 0 ? d | 0x010101 : d;
}

// Plain and vector kernels, unmasked and masked, against the real operator. The masked kernels blend the
// covered source, each channel s k / 65536 rounded up by one unit; ColorDodge's divisor sa − s + 1
// moves the source down by up to one unit, so its result may lie anywhere between the two.
TEST(LayerBlendModes, SeparableModesFollowTheirOperators) {
    std::mt19937 rng(3);
    for (const int mode : kSeparable) {
        auto b = makeBlender(mode);
        for (const bool vector : {false, true}) {
            b->install_kernels(vector);
            for (const bool masked : {false, true}) {
                b->set_opacity(masked ? 0.7f : 1.0f);
                BlendImages in;
                in.w = 64;
                in.h = 16;
                for (int i = 0; i < in.w * in.h; ++i) {
                    uint32_t s, d;
                    do {
                        s = randomPixel(rng);
                        d = randomPixel(rng);
                    } while ((s >> 24) == 0 || (d >> 24) == 0);
                    in.src.push_back(s);
                    in.dst.push_back(d);
                    if (masked) {
                        in.mask.push_back(static_cast<uint8_t>(1 + rng() % 255));
                    }
                }
                const auto out = blendImages(*b, in, ilTile{0, 0, 0, in.w, in.h, 1});
                const double op16 = static_cast<double>(b->opacity16());
                double worst = 0;
                for (std::size_t i = 0; i < out.size(); ++i) {
                    const uint32_t d = mode == 21 || mode == 22 ? liftBlack(in.dst[i]) : in.dst[i];
                    const double k = masked ? (std::floor(in.mask[i] * op16 / 256) + 256) / 65536 : 1.0;
                    const double up = masked && mode != 13 ? 1.0 : 0.0;  // burn blends the covered source as is
                    const double sa = unit(in.src[i], 3) * k + up, da = unit(d, 3);
                    for (int x = 0; x < 4; ++x) {
                        const double s = unit(in.src[i], x) * k + up, dx = unit(d, x);
                        double lo = x == 3 ? exactAlpha(sa, da) : exact(mode, s, dx, sa, da);
                        double hi = lo;
                        if (mode == 21 && x < 3) {
                            const double other = exact(mode, std::max(0.0, s - 1), dx, sa, da);
                            lo = std::min(lo, other);
                            hi = std::max(hi, other);
                        }
                        const double got = unit(out[i], x);
                        const double miss = std::max({0.0, std::min(lo, 255.0) - got, got - std::min(hi, 255.0)});
                        worst = std::max(worst, miss);
                    }
                }
                // The masked vector dodge divides by the covered source rounded to 8 bits.
                EXPECT_LE(worst, mode == 21 && vector && masked ? 8.0 : 2.5) << "mode " << mode << (vector ? " vector" : " plain") << (masked ? " masked" : "");
            }
        }
    }
}

// --- edge words ---

uint32_t blendOne(int mode, bool vector, uint32_t s, uint32_t d, int m = -1, float opacity = 1.0f) {
    auto b = makeBlender(mode);
    b->install_kernels(vector);
    b->set_opacity(opacity);
    BlendImages in;
    in.w = in.h = 1;
    in.src = {s};
    in.dst = {d};
    if (m >= 0) {
        in.mask = {static_cast<uint8_t>(m)};
    }
    return blendImages(*b, in, ilTile{0, 0, 0, 1, 1, 1})[0];
}

TEST(LayerBlendModes, EdgeWords) {
    for (const int mode : kSeparable) {
        for (const bool vector : {false, true}) {
            // Over the word 0 the unmasked result is exactly the source.
            EXPECT_EQ(blendOne(mode, vector, 0x80402010, 0), 0x80402010u) << mode;
            // A zero mask byte or a zero source leaves the pixel.
            EXPECT_EQ(blendOne(mode, vector, 0x80402010, 0x40302010, 0), 0x40302010u) << mode;
            EXPECT_EQ(blendOne(mode, vector, 0, 0x40302010, 255), 0x40302010u) << mode;
            // Two opaque pixels stay opaque.
            EXPECT_EQ(blendOne(mode, vector, 0xFF6080A0, 0xFF305070) >> 24, 255u) << mode;
            // (Multiply's masked vector form weights the destination by 255 − Da and gives 254.)
            EXPECT_EQ(blendOne(mode, vector, 0xFF6080A0, 0xFF305070, 255) >> 24, mode == 1 && vector ? 254u : 255u)
                << mode;
        }
    }
}

// Color Burn keeps a full backdrop channel full, whatever the source, before a source channel of 0 burns
// to 0: black or red over white stays white, masked or not.
TEST(LayerBlendModes, ColorBurnKeepsAFullBackdrop) {
    for (const bool vector : {false, true}) {
        for (const int m : {-1, 255}) {
            EXPECT_EQ(blendOne(13, vector, 0xFF000000, 0xFFFFFFFF, m), 0xFFFFFFFFu) << vector << " " << m;
            EXPECT_EQ(blendOne(13, vector, 0xFF0000FF, 0xFFFFFFFF, m), 0xFFFFFFFFu) << vector << " " << m;
            // A full channel beside burnt ones: green and blue of black over yellow burn to 0.
            EXPECT_EQ(blendOne(13, vector, 0xFF000000, 0xFF00FFFF, m) & 0xFF, 0xFFu) << vector << " " << m;
        }
        // Partly covered backdrop: a channel equal to the destination alpha counts as full.
        const uint32_t half = blendOne(13, vector, 0xFF000000, 0x80808080);
        EXPECT_EQ(half, 0xFF808080u) << vector;
    }
}

// No colour channel of a result exceeds its alpha, for any mode, unmasked and masked, plain and vector.
TEST(LayerBlendModes, ColourNeverExceedsAlpha) {
    EXPECT_EQ(blendOne(3, false, 0xEBEA27AD, 0x77770705), 0xF4F42DAFu);
    std::mt19937 rng(29);
    for (const Tolerance& t : kModes) {
        auto b = makeBlender(t.mode);
        for (const bool vector : {false, true}) {
            b->install_kernels(vector);
            for (const bool masked : {false, true}) {
                for (const float opacity : {1.0f, 0.55f}) {
                    if (!masked && opacity != 1.0f) {
                        continue;
                    }
                    b->set_opacity(opacity);
                    const BlendImages in = randomImages(rng, 128, 32, masked);
                    const auto out = blendImages(*b, in, ilTile{0, 0, 0, 128, 32, 1});
                    int misses = 0;
                    for (std::size_t i = 0; i < out.size() && misses < 3; ++i) {
                        for (int x = 0; x < 3; ++x) {
                            if (((out[i] >> (8 * x)) & 255) > (out[i] >> 24)) {
                                ADD_FAILURE() << "mode " << t.mode << (vector ? " vector" : " plain")
                                              << (masked ? " masked" : "") << std::hex << ": s " << in.src[i] << " d "
                                              << in.dst[i] << (masked ? " m " : "") << (masked ? +in.mask[i] : 0)
                                              << " gives " << out[i];
                                ++misses;
                                break;
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(LayerBlendModes, MendedDivisions) {
    for (const bool vector : {false, true}) {
        // A source channel one above its alpha made ColorDodge's integer divisor 0.
        EXPECT_EQ(blendOne(21, vector, 0x10000011, 0xFF808080) >> 24, 255u);
        EXPECT_EQ(blendOne(21, vector, 0x10000011, 0xFF808080, 255) >> 24, 255u);
        // SoftLight over a word of alpha 0 with colour bits: no division by the alpha.
        EXPECT_EQ(blendOne(16, vector, 0x80402010, 0x00102030), 0x8050382Eu);
    }
}

// Words that are not premultiplied (colour above alpha) give no defined colour but no fault either: no
// division by zero, no overflow (the sanitizer build checks), the alpha still the union of both.
TEST(LayerBlendModes, AnyWordsWithoutFault) {
    std::mt19937 rng(99);
    for (const Tolerance& t : kModes) {
        auto b = makeBlender(t.mode);
        for (const bool vector : {false, true}) {
            b->install_kernels(vector);
            for (const bool masked : {false, true}) {
                BlendImages in;
                in.w = 61;
                in.h = 3;
                for (int i = 0; i < in.w * in.h; ++i) {
                    in.src.push_back(static_cast<uint32_t>(rng()));
                    in.dst.push_back(static_cast<uint32_t>(rng()));
                    if (masked) {
                        in.mask.push_back(static_cast<uint8_t>(rng()));
                    }
                }
                const auto out = blendImages(*b, in, ilTile{0, 0, 0, in.w, in.h, 1});
                if (!masked && t.mode != 21 && t.mode != 22) {
                    for (std::size_t i = 0; i < out.size(); ++i) {
                        const double sa = unit(in.src[i], 3), da = unit(in.dst[i], 3);
                        EXPECT_NEAR(unit(out[i], 3), exactAlpha(sa, da), 2.0) << "mode " << t.mode;
                    }
                }
            }
        }
    }
}

TEST(LayerBlendModes, DodgeAndGlowBrightenBlack) {
    // Opaque black becomes colour 1 first; without that the dodge would leave it black.
    EXPECT_EQ(blendOne(21, false, 0xFFC0C0C0, 0xFF000000), 0xFF030303u);
    EXPECT_EQ(blendOne(21, true, 0xFFC0C0C0, 0xFF000000), 0xFF050505u);
    EXPECT_EQ(blendOne(22, false, 0xFFC0C0C0, 0xFF000000), 0xFF040404u);
    EXPECT_EQ(blendOne(22, true, 0xFFC0C0C0, 0xFF000000), 0xFF050505u);
}

TEST(LayerBlendModes, MultiplyOnOneByteImages) {
    auto b = makeBlender(1);
    std::mt19937 rng(5);
    constexpr int kW = 53;
    std::vector<uint8_t> src(kW), dst(kW);
    for (int i = 0; i < kW; ++i) {
        src[i] = static_cast<uint8_t>(rng());
        dst[i] = static_cast<uint8_t>(rng());
    }
    src[0] = 0;
    src[1] = 255;
    dst[0] = dst[1] = 255;
    const auto run = [&](bool vector, float strength, int head) {
        b->install_kernels(vector);
        b->set_factor1(strength);
        auto d = imageOf(kW, 1, 1, dst.data());
        auto s = imageOf(kW, 1, 1, src.data());
        b->set_output(d.get(), 0, 0);
        b->set_source(s.get(), 0, 0, false);
        b->blend_rect(ilTile{head, 0, 0, kW - head, 1, 1});
        const auto* p = static_cast<const uint8_t*>(d->pixelData);
        return std::vector<uint8_t>(p, p + kW);
    };
    // Strength 0: the plain kernel still scales by 254/256 or 255/256, the vector kernel keeps the byte.
    EXPECT_EQ(run(false, 0.0f, 0)[0], 253);
    EXPECT_EQ(run(false, 0.0f, 0)[1], 254);
    EXPECT_EQ(run(true, 0.0f, 0), dst);
    for (const float strength : {1.0f, 0.5f, 0.1f}) {
        for (int head = 0; head < 16; ++head) {
            const auto plain = run(false, strength, head), vector = run(true, strength, head);
            for (int i = 0; i < kW; ++i) {
                EXPECT_LE(std::abs(plain[i] - vector[i]), 2) << strength << " " << i;
                if (i < head) {
                    EXPECT_EQ(vector[i], dst[i]);
                } else if (strength == 1.0f) {
                    EXPECT_EQ(plain[i], (src[i] * dst[i]) >> 8) << "full strength multiplies";
                }
            }
        }
    }
}

// --- hue, saturation, colour and luminosity ---

double lum(uint32_t p) {
    return 0.299 * unit(p, 0) + 0.587 * unit(p, 1) + 0.114 * unit(p, 2);
}
double chroma(uint32_t p) {
    const double c[3] = {unit(p, 0), unit(p, 1), unit(p, 2)};
    return *std::max_element(c, c + 3) - *std::min_element(c, c + 3);
}
// The hue as the position of the middle channel between the smallest and the largest, with their order.
struct Hue {
    int largest, smallest;
    double middle;
};
Hue hueOf(uint32_t p) {
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int a, int b) { return unit(p, a) < unit(p, b); });
    const double lo = unit(p, order[0]), hi = unit(p, order[2]);
    return Hue{order[2], order[0], (unit(p, order[1]) - lo) / (hi - lo)};
}

uint32_t opaqueColour(std::mt19937& rng) {
    return 0xFF000000u | (rng() & 0xFFFFFF);
}

// On opaque pixels: Color, Hue and Saturation keep the destination's luminosity, Luminosity takes the
// source's; Color and Hue take the source hue, Saturation keeps the destination's; Saturation never
// gives more chroma than the source has, and the same where nothing clips.
TEST(LayerBlendModes, HslModesKeepWhatTheyPromise) {
    std::mt19937 rng(13);
    for (const int mode : {8, 9, 10, 11}) {
        auto b = makeBlender(mode);
        for (const bool vector : {false, true}) {
            b->install_kernels(vector);
            BlendImages in;
            in.w = 256;
            in.h = 4;
            for (int i = 0; i < in.w * in.h; ++i) {
                in.src.push_back(opaqueColour(rng));
                in.dst.push_back(opaqueColour(rng));
            }
            const auto out = blendImages(*b, in, ilTile{0, 0, 0, in.w, in.h, 1});
            for (std::size_t i = 0; i < out.size(); ++i) {
                const uint32_t s = in.src[i], d = in.dst[i], o = out[i];
                ASSERT_EQ(o >> 24, 255u);
                EXPECT_NEAR(lum(o), lum(mode == 11 ? s : d), 2.0) << mode << std::hex << " s " << s << " d " << d;
                const uint32_t hueSide = mode == 10 ? d : s;
                if (mode != 11 && chroma(hueSide) >= 48 && chroma(o) >= 48) {
                    const Hue want = hueOf(hueSide), got = hueOf(o);
                    EXPECT_NEAR(got.middle, want.middle, 0.06) << mode << std::hex << " s " << s << " d " << d;
                    if (want.middle > 0.1 && want.middle < 0.9) {
                        EXPECT_EQ(got.largest, want.largest) << mode << std::hex << " s " << s << " d " << d;
                        EXPECT_EQ(got.smallest, want.smallest) << mode << std::hex << " s " << s << " d " << d;
                    }
                }
                if (mode == 10) {
                    EXPECT_LE(chroma(o), chroma(s) + 2) << std::hex << " s " << s << " d " << d;
                    // No clipping when the destination's luminosity leaves room for the source's chroma.
                    if (lum(d) > chroma(s) + 2 && lum(d) + chroma(s) + 2 < 255 && chroma(d) >= 8) {
                        EXPECT_NEAR(chroma(o), chroma(s), 2.5) << std::hex << " s " << s << " d " << d;
                    }
                }
            }
            // A grey source gives Color and Hue a grey of the destination's luminosity.
            if (mode == 8 || mode == 9) {
                const uint32_t o = blendOne(mode, vector, 0xFF808080, 0xFF2080E0);
                EXPECT_LE(chroma(o), 1) << mode;  // the union term d (256 − s_A) adds up to one unit
                EXPECT_NEAR(lum(o), lum(0xFF2080E0), 1.5) << mode;
            }
        }
    }
}

TEST(LayerBlendModes, HslMaskedEdges) {
    for (const bool vector : {false, true}) {
        for (const int mode : {8, 9, 10, 11}) {
            // Full coverage of an opaque source keeps its alpha; over the word 0 the result is the
            // covered source.
            EXPECT_EQ(blendOne(mode, vector, 0xFF6080A0, 0xFF305070, 255) >> 24, 255u) << mode;
            const uint32_t covered = blendOne(mode, vector, 0xFF6080A0, 0, 255);
            EXPECT_LE(channelDistance(covered, 0xFF6080A0), 1) << mode;
        }
        // Saturation over a transparent destination gives the scaled source, every plain channel at least 1.
        EXPECT_EQ(blendOne(10, false, 0x80000000, 0x00000000, 128), 0x41010101u);
    }
}

}  // namespace
