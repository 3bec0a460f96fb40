// The SSE2 kernels of Normal, Replace, Paint and SolidColorPaint against their plain kernels: the entries
// each mode overwrites, plain against vector on random premultiplied pixels over every row split (with a
// source image and with the constant colour; 8-bit and 16-bit destinations), one-pixel against
// four-pixel forms, and the vector forms' own edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BlendRows.h"
#include "BrushRendering/BasicBlenders.h"
#include "BrushRendering/CpuFeatures.h"

namespace {

using npc::GenericBlender;

TEST(BasicVectorKernels, VectorEntriesOfEachMode) {
    const struct {
        int mode;
        const char* entries;
    } table[] = {{0, "rmabhH"}, {24, "mabhH"}, {30, "mhH"}, {32, "mbhH"}};
    for (const auto& row : table) {
        auto b = makeBlender(row.mode);
        EXPECT_EQ(vectorEntries(*b), row.entries) << "mode " << row.mode;
    }
    // Paint's one-pixel 16-bit kernel serves its aligned entry too.
    auto paint = makeBlender(30);
    EXPECT_EQ(paint->kernels().blend_row_16_masked, paint->kernels().blend_row_16_masked_aligned);
}

void setLimit(GenericBlender& b, float limit) {
    if (b.mode() == 30) {
        static_cast<npc::PaintBlender&>(b).set_alpha_limit(limit);
    } else if (b.mode() == 32) {
        static_cast<npc::SolidColorPaintBlender&>(b).set_alpha_limit(limit);
    }
}

// ---- 8-bit destinations ---------------------------------------------------------------------------------

// The units by which each mode's vector kernels may differ from its plain ones (−1: not compared).
// Normal's vector kernels are the plain integer formulas. Replace's one-pixel masked form truncates once
// where the plain form truncates three times (one unit); its four-pixel form divides by 255 with rounding
// instead of by 256 (two units). Paint's vector coverage uses m where the plain one uses m + 1 and keeps
// 16 bits where the plain one keeps 8, which moves the covered source by −1..+2 units before the result
// is truncated to 8 bits (three in all), and its ratio comes from the approximate reciprocal. SolidColorPaint's four-pixel form drops the + 1 of the coverage.
struct Tolerance {
    int mode;
    int unmasked;
    int masked;
    int fourAgainstOne;  // masked one-pixel against four-pixel forms
};
const Tolerance kModes[] = {{0, 0, 0, 0}, {24, 0, 2, 2}, {30, -1, 3, 0}, {32, 0, 1, 1}};

TEST(BasicVectorKernels, VectorKernelsStayNearThePlainOnesOnEveryRowSplit) {
    ASSERT_TRUE(npc::cpu_features().sse2);
    std::mt19937 rng(3);
    constexpr int kW = 40, kH = 3;
    for (const Tolerance& t : kModes) {
        auto b = makeBlender(t.mode);
        for (const float limit : {1.0f, 0.6f}) {
            setLimit(*b, limit);
            for (const bool constantColour : {false, true}) {
                for (const bool masked : {false, true}) {
                    const int allowed = masked ? t.masked : t.unmasked;
                    for (const float opacity : {1.0f, 0.6f}) {
                        // Unmasked below full opacity the drivers use the constant mask.
                        const bool limited = t.mode == 30 || t.mode == 32;
                        if (allowed < 0 || (!masked && opacity != 1.0f) || (limit != 1.0f && !limited)) {
                            continue;
                        }
                        b->set_opacity(opacity);
                        const SplitMiss miss = plainAgainstVectorOnRowSplits(*b, rng, kW, kH, masked, constantColour);
                        EXPECT_LE(miss.worst, allowed)
                            << "mode " << t.mode << (masked ? " masked" : "") << (constantColour ? " constant" : "")
                            << " opacity " << opacity << " limit " << limit << ", worst at " << miss.where;
                    }
                }
            }
        }
    }
}

TEST(BasicVectorKernels, FourPixelFormsAgreeWithTheOnePixelForms) {
    std::mt19937 rng(11);
    constexpr int kW = 37, kH = 2;
    for (const Tolerance& t : kModes) {
        auto b = makeBlender(t.mode);
        setLimit(*b, 0.8f);
        for (const bool masked : {false, true}) {
            b->set_opacity(masked ? 0.8f : 1.0f);
            const BlendImages in = randomImages(rng, kW, kH, masked);
            const auto whole = blendImages(*b, in, ilTile{0, 0, 0, kW, kH, 1});
            const auto single = blendPixelByPixel(*b, in);
            int worst = 0;
            for (std::size_t i = 0; i < whole.size(); ++i) {
                worst = std::max(worst, channelDistance(whole[i], single[i]));
            }
            EXPECT_LE(worst, masked ? t.fourAgainstOne : 0) << "mode " << t.mode << (masked ? " masked" : "");
        }
    }
}

// Normal's unmasked vector form over long rows (it takes sixteen pixels at a time where the processor
// allows) equals the plain kernel on every word: whole blocks of zero source words, blocks only partly
// zero, zero destination blocks and random words, with the block grid shifted by the row's head.
TEST(BasicVectorKernels, NormalOverLongRowsEqualsThePlainKernel) {
    std::mt19937 rng(5);
    constexpr int kW = 150, kH = 2;
    auto b = makeBlender(0);
    for (int head = 0; head < 8; head += 3) {
        BlendImages in = randomImages(rng, kW, kH, false);
        for (int i = 0; i < kW * kH; ++i) {
            const int block = (i / 16) % 5;
            if (block == 1 || (block == 3 && i % 16 < 9)) {
                in.src[i] = 0;
            }
            if (block == 2 || block == 4) {
                in.dst[i] = 0;
            }
        }
        const ilTile box{head, 0, 0, kW - head, kH, 1};
        b->install_kernels(false);
        const auto plain = blendImages(*b, in, box);
        b->install_kernels(true);
        EXPECT_EQ(blendImages(*b, in, box), plain) << "head " << head;
    }
}

// The masked Normal kernels, every row form alike, give t over d with the covered source
// t = (k × s) >> 8, k = (((m + 1) × op16) >> 16) + 1, per channel in 16-bit lanes, clamped at 255.
uint32_t maskedNormalModel(uint32_t s, uint32_t d, uint32_t m, uint32_t op16) {
    const uint32_t k = (((m + 1) * op16) >> 16) + 1;
    const uint32_t tA = (k * (s >> 24)) >> 8;
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        const uint32_t t = (k * ((s >> (8 * c)) & 255)) >> 8, dc = (d >> (8 * c)) & 255;
        out |= std::min<uint32_t>(t + dc - ((dc * (tA + 1)) >> 8), 255) << (8 * c);
    }
    return out;
}

TEST(BasicVectorKernels, MaskedNormalOverLongRowsFollowsTheLaneFormula) {
    std::mt19937 rng(9);
    constexpr int kW = 150, kH = 2;
    for (const bool constant : {false, true}) {
        for (const float opacity : {1.0f, 0.6f}) {
            auto b = makeBlender(0);
            b->set_opacity(opacity);
            b->install_kernels(true);
            for (int head = 0; head < 8; head += 3) {
                BlendImages in = randomImages(rng, kW, kH, true);
                in.constantColour = constant;
                for (int i = 0; i < kW * kH; ++i) {
                    const int block = (i / 8) % 5;  // whole blocks of eight zero mask bytes, and zero destinations
                    if (block == 1 || (block == 3 && i % 8 < 5)) {
                        in.mask[size_t(i)] = 0;
                    }
                    if (block == 2 || block == 4) {
                        in.dst[size_t(i)] = 0;
                    }
                }
                const ilTile box{head, 0, 0, kW - head, kH, 1};
                const auto out = blendImages(*b, in, box);
                const auto op16 = static_cast<uint32_t>(b->opacity16());
                for (int i = 0; i < kW * kH; ++i) {
                    const uint32_t src = in.src[constant ? 0 : size_t(i)];
                    const uint32_t want =
                        i % kW < head ? in.dst[size_t(i)] : maskedNormalModel(src, in.dst[size_t(i)], in.mask[size_t(i)], op16);
                    ASSERT_EQ(out[size_t(i)], want) << "pixel " << i << " head " << head << " constant " << constant
                                                    << " opacity " << opacity;
                }
            }
        }
    }
}

uint32_t blendOne(int mode, uint32_t s, uint32_t d, int m, int x = 0, int w = 1) {
    auto b = makeBlender(mode);
    BlendImages in{w, 1, std::vector<uint32_t>(w, d), std::vector<uint32_t>(w, s), {}};
    if (m >= 0) {
        in.mask.assign(w, static_cast<uint8_t>(m));
    }
    return blendImages(*b, in, ilTile{0, 0, 0, w, 1, 1})[x];
}

TEST(BasicVectorKernels, EdgeWords) {
    // Normal with an opaque source at full coverage gives exactly the source, in the one-pixel and the
    // four-pixel forms (pixel 4 of a 12-pixel row lies in the aligned middle).
    for (const int x : {0, 4}) {
        EXPECT_EQ(blendOne(0, 0xFF0000FF, 0x80402010, 255, x, 12), 0xFF0000FFu) << x;
        EXPECT_EQ(blendOne(0, 0xFF0000FF, 0x80402010, -1, x, 12), 0xFF0000FFu) << x;
        EXPECT_EQ(blendOne(0, 0xFF0000FF, 0, 255, x, 12), 0xFF0000FFu) << x;
    }
    // Replace at full coverage: the four-pixel form gives exactly s, the one-pixel form
    // ((256 − 255) × d + 255 × s) >> 8.
    EXPECT_EQ(blendOne(24, 0xFF0000FF, 0x80402010, 255, 4, 12), 0xFF0000FFu);
    EXPECT_EQ(blendOne(24, 0xFF0000FF, 0x80402010, 255, 0, 1), 0xFE0000FEu);
    // Paint: an opaque source at full coverage over an opaque destination leaves about 510/65536 of the
    // destination's colour.
    const uint32_t paint = blendOne(30, 0xFF0000FF, 0xFF00FF00, 255);
    EXPECT_EQ(paint >> 24, 0xFFu);
    EXPECT_GE(paint & 0xFF, 0xFDu);
    EXPECT_LE((paint >> 8) & 0xFF, 2u);
    // SolidColorPaint raises only the channels below the target.
    for (const int x : {0, 4}) {
        EXPECT_EQ(blendOne(32, 0xFF2040C0, 0xFF802020, 255, x, 12), 0xFF8040C0u) << x;
    }
    // Mask bytes 0, 0, 255, 0 over rows of every start: only the third pixel of a group changes, in the
    // one-pixel and the four-pixel forms alike.
    for (const int mode : {0, 24, 30, 32}) {
        expectOnlyCoveredPixelsChange(mode);
    }
}

// SolidColorPaint's vector forms never lower a channel, and a pixel that has reached its target stays.
TEST(BasicVectorKernels, SolidColorPaintNeverLowersAChannel) {
    std::mt19937 rng(23);
    auto b = makeBlender(32);
    setLimit(*b, 0.7f);
    b->set_opacity(0.9f);
    for (const bool constantColour : {false, true}) {
        BlendImages in = randomImages(rng, 40, 2, true);
        in.constantColour = constantColour;
        const auto once = blendImages(*b, in, ilTile{0, 0, 0, 40, 2, 1});
        for (std::size_t i = 0; i < once.size(); ++i) {
            for (int x = 0; x < 4; ++x) {
                EXPECT_GE((once[i] >> (8 * x)) & 255, (in.dst[i] >> (8 * x)) & 255) << i;
            }
        }
    }
    BlendImages full{16, 1, std::vector<uint32_t>(16, 0x10101010u), std::vector<uint32_t>(16, 0xFF4080C0u),
                     std::vector<uint8_t>(16, 255)};
    b->set_opacity(1.0f);
    setLimit(*b, 1.0f);
    for (int i = 0; i < 40; ++i) {
        full.dst = blendImages(*b, full, ilTile{0, 0, 0, 16, 1, 1});
    }
    EXPECT_EQ(blendImages(*b, full, ilTile{0, 0, 0, 16, 1, 1}), full.dst);
    for (const uint32_t p : full.dst) {
        EXPECT_LE(channelDistance(p, 0xFF4080C0u), 1);
    }
}

// ---- 16-bit destinations --------------------------------------------------------------------------------

// The 16-bit units by which vector and plain may differ. Normal and Replace truncate two products
// separately and add 1. Paint's coverage uses m where the plain one uses m + 1, which moves the covered
// source by up to about s_X units, and its ratio comes from the approximate reciprocal (a relative error
// below 1.5 × 2^−12, some 24 units of the destination's share). SolidColorPaint's
// four-pixel form drops the + 1 of the coverage.
struct Tolerance16 {
    int mode;
    int units;
    int fourAgainstOne;
};
const Tolerance16 kModes16[] = {{0, 1, 0}, {24, 1, 0}, {30, 300, 0}, {32, 1, 1}};

TEST(BasicVectorKernels, SixteenBitVectorKernelsStayNearThePlainOnesOnEveryRowSplit) {
    std::mt19937 rng(7);
    constexpr int kW = 40, kH = 2;
    for (const Tolerance16& t : kModes16) {
        auto b = makeBlender(t.mode);
        setLimit(*b, 0.75f);
        for (const bool constantColour : {false, true}) {
            for (const bool masked : {true, false}) {
                for (const float opacity : {1.0f, 0.6f}) {
                    if (!masked && opacity == 1.0f) {
                        continue;  // without a mask at full opacity the unmasked entries run
                    }
                    b->set_opacity(opacity);
                    const SplitMiss miss = plainAgainstVectorOnRowSplits16(*b, rng, kW, kH, masked, false, constantColour);
                    EXPECT_LE(miss.worst, t.units) << "mode " << t.mode << (masked ? " masked" : " constant mask")
                                                   << (constantColour ? " constant colour" : "") << " opacity "
                                                   << opacity << ", worst at " << miss.where;
                }
            }
        }
    }
}

TEST(BasicVectorKernels, SixteenBitFourPixelFormsAgreeWithTheOnePixelForms) {
    std::mt19937 rng(19);
    constexpr int kW = 37, kH = 2;
    for (const Tolerance16& t : kModes16) {
        auto b = makeBlender(t.mode);
        setLimit(*b, 0.9f);
        b->set_opacity(0.85f);
        const Images16 in = randomImages16(rng, kW, kH, true);
        const Planes whole = blend16(*b, in, ilTile{0, 0, 0, kW, kH, 1}, false);
        const Planes single = blend16PixelByPixel(*b, in, false);
        int worst = 0;
        for (std::size_t i = 0; i < whole.hi.size(); ++i) {
            worst = std::max(worst, distance16(whole.hi[i], whole.lo[i], single.hi[i], single.lo[i]));
        }
        EXPECT_LE(worst, t.fourAgainstOne) << "mode " << t.mode;
    }
}

Images16 uniform16(int w, uint32_t hi, uint32_t lo, uint32_t src, uint8_t m) {
    Images16 in;
    in.w = w;
    in.h = 1;
    in.planes = {std::vector<uint32_t>(w, hi), std::vector<uint32_t>(w, lo), std::vector<uint32_t>(w, src),
                 std::vector<uint32_t>(w, 0)};
    in.mask.assign(w, m);
    return in;
}
uint32_t channel16(const Planes& p, int i, int x) {
    return 256 * ((p.hi[i] >> (8 * x)) & 255) + ((p.lo[i] >> (8 * x)) & 255);
}

// An opaque source at full coverage gives exactly the source, 257 × s in every channel, over any
// destination: transparent, opaque or random, in the plain and the vector forms (one pixel and four).
TEST(BasicVectorKernels, SixteenBitNormalOfAnOpaqueDabIsTheSource) {
    std::mt19937 rng(23);
    auto normal = makeBlender(0);
    const ilTile box{0, 0, 0, 12, 1, 1};
    for (const bool vector : {false, true}) {
        normal->install_kernels(vector);
        for (const uint32_t s : {0xFFFFFFFFu, 0xFF0000FFu, 0xFF804020u, 0xFF000000u}) {
            for (int kind = 0; kind < 3; ++kind) {
                Images16 in = uniform16(12, 0, 0, s, 255);
                for (int i = 0; i < 12; ++i) {
                    if (kind == 1) {
                        in.planes.hi[i] = 0xFF102030u;
                        in.planes.lo[i] = 0xFF405060u;
                    } else if (kind == 2) {
                        random16(rng, in.planes.hi[i], in.planes.lo[i]);
                    }
                }
                const Planes out = blend16(*normal, in, box, false);
                for (int i = 0; i < 12; ++i) {
                    EXPECT_EQ(out.hi[i], s) << std::hex << s << " kind " << kind << " pixel " << i << (vector ? " vector" : " plain");
                    EXPECT_EQ(out.lo[i], s) << std::hex << s << " kind " << kind << " pixel " << i << (vector ? " vector" : " plain");
                }
            }
        }
    }
}

TEST(BasicVectorKernels, SixteenBitEdges) {
    const ilTile box{0, 0, 0, 12, 1, 1};
    // Normal with a transparent source leaves a value above 0 and turns 0 into 1 (the added 1), in both
    // forms (pixels 0..3 and the aligned middle alike).
    auto normal = makeBlender(0);
    const Planes kept = blend16(*normal, uniform16(12, 0x80402010u, 0x11223344u, 0, 255), box, false);
    const Planes raised = blend16(*normal, uniform16(12, 0, 0, 0, 255), box, false);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(kept.hi[i], 0x80402010u) << i;
        EXPECT_EQ(kept.lo[i], 0x11223344u) << i;
        EXPECT_EQ(raised.hi[i], 0u) << i;
        EXPECT_EQ(raised.lo[i], 0x01010101u) << i;
    }
    // Paint with limit 0.5: repeated full-coverage dabs of an opaque colour raise alpha toward 32767 and
    // not beyond it by more than the approximate reciprocal's error; a destination above the limit keeps
    // its alpha and takes on the source colour.
    auto paint = makeBlender(30);
    setLimit(*paint, 0.5f);
    Images16 below = uniform16(12, 0, 0, 0xFF0000FFu, 255);
    Images16 above = uniform16(12, 0xF000F000u, 0, 0xFF0000FFu, 255);
    for (int dab = 0; dab < 60; ++dab) {
        below.planes = blend16(*paint, below, box, false);
        above.planes = blend16(*paint, above, box, false);
        for (int i = 0; i < 12; ++i) {
            ASSERT_LE(channel16(below.planes, i, 3), 32767u + 16) << "dab " << dab << " pixel " << i;
        }
    }
    for (int i = 0; i < 12; ++i) {
        EXPECT_GE(channel16(below.planes, i, 3), 32767u - 64) << i;
        EXPECT_NEAR(static_cast<double>(channel16(above.planes, i, 3)), 0xF000, 16) << i;
        EXPECT_GE(channel16(above.planes, i, 0), 0xF000u - 256) << i;
        EXPECT_LE(channel16(above.planes, i, 1), 256u) << i;
    }
}

}  // namespace
