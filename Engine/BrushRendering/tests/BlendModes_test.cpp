// The per-pixel formulas of Normal, Replace, Paint and SolidColorPaint as tables of exact bytes:
// (source, destination, mask, opacity as 0..65535[, alpha limit]) -> result.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>

#include "BrushRendering/BasicBlendModes.h"
#include "TestPixels.h"

namespace {

using namespace npc::pixel;

// Pixels are packed words with alpha in the top byte, so channel 3 is alpha and channels 0 to 2
// are the colour. m is a mask byte, 0..255, and op an opacity, 0..65535; the kernels combine the
// two into one coverage.
struct Row {
    uint32_t s, d, m, op, out;
};
// The limit uses the 0..65535 scale of op: 65535 sets no lower ceiling and 32767 is about half.
struct LimitRow {
    uint32_t s, d, m, op, limit, out;
};
// A 16-bit pixel is two words: hi holds the high byte of each channel and lo the low byte at the
// same position. With hi 0x80402010 and lo 0x11223344, alpha is 0x8011 and channel 0 is 0x1044.
// Read outHi and outLo together in the same way, since a one-unit change can alter both.
struct Row16 {
    uint32_t s, hi, lo, m, op, outHi, outLo;
};

// Each channel is s + d − ((d × (sA + 1)) >> 8). For the second row sA is 128, so a destination
// byte of 0x80 keeps 128 − ((128 × 129) >> 8) = 64, and adding 0x40, 0x20 and 0x10 gives 0x80,
// 0x60 and 0x50.
TEST(BlendModes, NormalUnmasked) {
    const struct {
        uint32_t s, d, out;
    } rows[] = {
        {0xFF0000FF, 0x80402010, 0xFF0000FF},  // an opaque source gives exactly the source
        {0x80402010, 0xFF808080, 0xFF806050},
        {0x80402010, 0x00FFFFFF, 0x80BF9F8F},  // only the all-zero word counts as empty here
        {0x00000000, 0xFF808080, 0xFF808080},  // a zero source leaves the pixel
        {0x80402010, 0x00000000, 0x80402010},  // a zero destination takes the source
        {0x01010101, 0x7F7F7F7F, 0x80808080},
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
        {0xC0C00000, 0x40004000, 0xD0C01000},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(normal(r.s, r.d), r.out) << std::hex << r.s << " over " << r.d;
    }
}

// The mask and opacity first scale the source by k = (((m + 1) × op) >> 16) + 1, out of 256. Mask
// 255 at full opacity gives k = 256, which keeps the source exact. Mask 128 gives 129, so
// 0x80402010 becomes 0x40201008 before it is laid over 0xFF808080, which yields 0xFF807068.
TEST(BlendModes, NormalMasked) {
    const Row rows[] = {
        {0xFF0000FF, 0x80402010, 255, 65535, 0xFF0000FF},
        {0x80402010, 0xFF808080, 255, 65535, 0xFF806050},
        {0x80402010, 0xFF808080, 128, 65535, 0xFF807068},
        {0x80402010, 0x00FFFFFF, 255, 65535, 0x80402010},  // alpha 0: the colour bits are ignored
        {0x80402010, 0x00FFFFFF, 200, 32767, 0x32190C06},
        {0x00000000, 0xFF808080, 255, 65535, 0xFF808080},
        {0x80402010, 0xFF808080, 0, 65535, 0xFF808080},
        {0xFF0000FF, 0xFF00FF00, 255, 1, 0xFF00FF00},  // coverage 1 scales the source to 0
        {0x01010101, 0x7F7F7F7F, 77, 40000, 0x7F7F7F7F},
        {0xFFFFFFFF, 0xFFFFFFFF, 255, 65535, 0xFFFFFFFF},
        {0xC0C00000, 0x40004000, 255, 32767, 0x88602800},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(normal_masked(r.s, r.d, r.m, r.op), r.out) << std::hex << r.s << " over " << r.d;
    }
}

// Replace mixes all four channels alike and never looks at alpha, so the colour bits of 0x00FFFFFF
// do take part here, unlike in the masked Normal. Mask 128 at full opacity is an even mix: alpha
// becomes (128 × 128 + 128 × 255) >> 8 = 191, or 0xBF.
TEST(BlendModes, ReplaceMasked) {
    const Row rows[] = {
        {0xFF0000FF, 0x80402010, 255, 65535, 0xFE0000FE},  // (255 s + d) / 256, not exactly s
        {0x80402010, 0xFF808080, 255, 65535, 0x80402010},
        {0x80402010, 0xFF808080, 128, 65535, 0xBF605048},
        {0x80402010, 0x00FFFFFF, 200, 32767, 0x32B4A7A1},
        {0x00000000, 0xFF808080, 255, 65535, 0x00000000},  // a transparent source makes transparent
        {0x80402010, 0xFF808080, 0, 65535, 0xFF808080},
        {0xFF0000FF, 0xFF00FF00, 255, 1, 0xFE00FE00},
        {0x01010101, 0x7F7F7F7F, 77, 40000, 0x67676767},
        {0xFFFFFFFF, 0xFFFFFFFF, 255, 65535, 0xFEFEFEFE},
        {0xC0C00000, 0x40004000, 255, 32767, 0x80602000},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(replace_masked(r.s, r.d, r.m, r.op), r.out) << std::hex << r.s << " on " << r.d;
    }
}

// Compare rows that differ only in the limit. On an empty destination, limit 32767 halves the
// whole result: 0x31180C06 becomes 0x180C0603. On an opaque one it halves the move of the colour
// instead: 0x80 goes to 0x70 rather than 0x60, while alpha stays within a unit.
TEST(BlendModes, PaintMasked) {
    const LimitRow rows[] = {
        {0xFF0000FF, 0x80402010, 255, 65535, 65535, 0xFE0000FD},
        {0x80402010, 0xFF808080, 255, 65535, 65535, 0xFF7F6050},
        {0x80402010, 0xFF808080, 128, 65535, 65535, 0xFF7F7068},
        {0x80402010, 0x00FFFFFF, 255, 65535, 65535, 0x7F3F1F0F},
        {0x80402010, 0x00FFFFFF, 200, 32767, 65535, 0x31180C06},
        {0x00000000, 0xFF808080, 255, 65535, 65535, 0xFF808080},
        {0x80402010, 0xFF808080, 0, 65535, 65535, 0xFF808080},
        {0xFF0000FF, 0xFF00FF00, 255, 1, 65535, 0xFF00FF00},  // coverage 0
        {0xC0C00000, 0x40004000, 255, 32767, 65535, 0x875F2800},
        {0xFF0000FF, 0x80402010, 255, 65535, 32767, 0x7F01007D},  // alpha held below the limit
        {0x80402010, 0xFF808080, 255, 65535, 32767, 0xFE7F7068},  // above the limit: alpha kept
        {0x80402010, 0xFF808080, 128, 65535, 32767, 0xFE7F7874},
        {0x80402010, 0x00FFFFFF, 200, 32767, 32767, 0x180C0603},
        {0x01010101, 0x7F7F7F7F, 77, 40000, 32767, 0x7E7E7E7E},
        {0xFFFFFFFF, 0xFFFFFFFF, 255, 65535, 32767, 0xFEFEFEFE},
        {0xC0C00000, 0x40004000, 255, 32767, 32767, 0x572F2800},
    };
    for (const LimitRow& r : rows) {
        EXPECT_EQ(paint_masked(r.s, r.d, r.m, r.op, r.limit), r.out) << std::hex << r.s << " on " << r.d;
    }
}

// Each channel is raised toward its own target, the source byte scaled by the limit, and one
// already above it is kept. With limit 32767 a source byte of 0xFF gives (255 × 32767) >> 16 =
// 127, so channel 0 becomes 0x7F while an alpha of 0x80 stays.
TEST(BlendModes, SolidColorPaint) {
    // The unmasked kernel takes no mask or opacity, so those two columns are fillers and are not
    // passed on.
    const LimitRow unmasked[] = {
        {0xFF0000FF, 0x80402010, 0, 0, 65535, 0xFE4020FE},
        {0x80402010, 0xFF808080, 0, 0, 65535, 0xFF808080},  // never lowers a channel
        {0x80402010, 0x00FFFFFF, 0, 0, 65535, 0x7FFFFFFF},
        {0xFF0000FF, 0xFF00FF00, 0, 0, 65535, 0xFF00FFFE},  // raises only the channels below
        {0xC0C00000, 0x40004000, 0, 0, 65535, 0xBFBF4000},
        {0xFF0000FF, 0x80402010, 0, 0, 32767, 0x8040207F},
        {0xFF0000FF, 0xFF00FF00, 0, 0, 32767, 0xFF00FF7F},
        {0xC0C00000, 0x40004000, 0, 0, 32767, 0x5F5F4000},
    };
    for (const LimitRow& r : unmasked) {
        EXPECT_EQ(solid_color_paint(r.s, r.d, r.limit), r.out) << std::hex << r.s << " on " << r.d;
    }
    // Coverage moves a channel only part of the way to its target. Mask 200 at opacity 32767
    // covers about 100/256, so an alpha of 0 with source alpha 0x80 rises to 50 (0x32), and to 25
    // (0x19) when the limit is halved. The unmasked form reaches only 0xFE for a source byte of
    // 0xFF at the full limit; this one reaches 0xFF.
    const LimitRow masked[] = {
        {0xFF0000FF, 0x80402010, 255, 65535, 65535, 0xFF4020FF},  // target 257 s at the full limit
        {0x80402010, 0xFF808080, 128, 65535, 65535, 0xFF808080},
        {0x80402010, 0x00FFFFFF, 200, 32767, 65535, 0x32FFFFFF},
        {0xFF0000FF, 0xFF00FF00, 255, 1, 65535, 0xFF00FF00},
        {0xC0C00000, 0x40004000, 255, 32767, 65535, 0x805F4000},
        {0xFF0000FF, 0x80402010, 255, 65535, 32767, 0x8040207F},
        {0x80402010, 0x00FFFFFF, 200, 32767, 32767, 0x19FFFFFF},
        {0xC0C00000, 0x40004000, 255, 32767, 32767, 0x4F2F4000},
        {0x80402010, 0xFF808080, 0, 65535, 32767, 0xFF808080},
    };
    for (const LimitRow& r : masked) {
        // The masked kernel expects the limit already converted by solid_color_target_scale,
        // whereas the unmasked one above takes the raw limit.
        EXPECT_EQ(solid_color_paint_masked(r.s, r.d, r.m, r.op, solid_color_target_scale(r.limit)), r.out)
            << std::hex << r.s << " on " << r.d;
    }
}

// The array reference fixes the table size at six rows, so a table of another length does not
// compile. Kernels that need a further argument must be wrapped to fit this function pointer type.
void expect16(const Row16 (&rows)[6], void (*f)(uint32_t, uint32_t&, uint32_t&, uint32_t, uint32_t),
              const char* name) {
    for (const Row16& r : rows) {
        // The kernel writes its result through these two references, so each row works on copies
        // and its inputs remain for the failure message.
        uint32_t hi = r.hi, lo = r.lo;
        f(r.s, hi, lo, r.m, r.op);
        EXPECT_EQ(hi, r.outHi) << name << std::hex << " s " << r.s << " on " << r.hi << "/" << r.lo;
        EXPECT_EQ(lo, r.outLo) << name << std::hex << " s " << r.s << " on " << r.hi << "/" << r.lo;
    }
}

TEST(BlendModes, SixteenBitLayouts) {
    const Row16 normalRows[] = {
        {0xFF0000FF, 0x80402010, 0x11223344, 255, 65535, 0xFF0000FF, 0xFF0000FF},  // an opaque dab: the source
        {0x80402010, 0xFF808080, 0xFFFFFFFF, 255, 65535, 0xFF806050, 0xFE7E9EAE},
        {0x80402010, 0x00FFFFFF, 0x00FFFFFF, 200, 32767, 0x31180C06, 0xFFFF7F3F},  // D_A = 0
        {0x80402010, 0x40201008, 0x80402010, 128, 65535, 0x70381C0E, 0x5F2F170B},
        {0x00000000, 0xFF808080, 0x00000000, 255, 65535, 0xFF808080, 0x00000000},
        {0x80402010, 0x40201008, 0x80402010, 0, 65535, 0x40201008, 0x80402010},
    };
    expect16(normalRows, normal_16_masked, "normal");
    // A 256th of the destination survives even full coverage. The transparent source turns alpha
    // 0xFF00 into 0x00FF, which shows only in the low word; the 8-bit table has plain 0 there.
    const Row16 replaceRows[] = {
        {0xFF0000FF, 0x80402010, 0x11223344, 255, 65535, 0xFE0000FE, 0x80402010},
        {0x80402010, 0xFF808080, 0xFFFFFFFF, 255, 65535, 0x80402010, 0x7F406070},
        {0x80402010, 0x00FFFFFF, 0x00FFFFFF, 200, 32767, 0x31B4A8A2, 0xFFFF7F3F},
        {0x80402010, 0x40201008, 0x80402010, 128, 65535, 0x6030180C, 0x3F1F0F07},
        {0x00000000, 0xFF808080, 0x00000000, 255, 65535, 0x00000000, 0xFF808080},
        {0x80402010, 0x40201008, 0x80402010, 0, 65535, 0x40201008, 0x80402010},
    };
    expect16(replaceRows, replace_16_masked, "replace");

    // The lambdas bind the limit as a constant. They must stay without captures, because only then
    // do they convert to the plain function pointer f.
    const struct {
        const char* name;
        void (*f)(uint32_t, uint32_t&, uint32_t&, uint32_t, uint32_t);
        Row16 rows[6];
    } limited[] = {
        {"paint 1.0",
         [](uint32_t s, uint32_t& hi, uint32_t& lo, uint32_t m, uint32_t op) { paint_16_masked(s, hi, lo, m, op, 65535); },
         {{0xFF0000FF, 0x80402010, 0x11223344, 255, 65535, 0xFF0000FF, 0x7E40200E},
          {0x80402010, 0xFF808080, 0xFFFFFFFF, 255, 65535, 0xFF806050, 0xFE7E7E7E},
          {0x80402010, 0x00FFFFFF, 0x00FFFFFF, 200, 32767, 0x32190C06, 0x3F1F8F47},
          {0x80402010, 0x40201008, 0x80402010, 128, 65535, 0x70381C0E, 0xBE5E2E16},
          {0x00000000, 0xFF808080, 0x00000000, 255, 65535, 0xFF808080, 0x00000000},
          {0x80402010, 0x40201008, 0x80402010, 0, 65535, 0x40201008, 0x80402010}}},
        {"paint 0.5",
         [](uint32_t s, uint32_t& hi, uint32_t& lo, uint32_t m, uint32_t op) { paint_16_masked(s, hi, lo, m, op, 32767); },
         {{0xFF0000FF, 0x80402010, 0x11223344, 255, 65535, 0x8000007F, 0x10492490},
          {0x80402010, 0xFF808080, 0xFFFFFFFF, 255, 65535, 0xFF807068, 0xFEBEBEBE},
          {0x80402010, 0x00FFFFFF, 0x00FFFFFF, 200, 32767, 0x190C0603, 0x1F8F4723},
          {0x80402010, 0x40201008, 0x80402010, 128, 65535, 0x5028140A, 0x7F3F1F0F},
          {0x00000000, 0xFF808080, 0x00000000, 255, 65535, 0xFF808080, 0x00000000},
          {0x80402010, 0x40201008, 0x80402010, 0, 65535, 0x40201008, 0x80402010}}},
        {"solid 1.0",
         [](uint32_t s, uint32_t& hi, uint32_t& lo, uint32_t m, uint32_t op) {
             solid_color_paint_16_masked(s, hi, lo, m, op, solid_color_target_scale(65535));
         },
         {{0xFF0000FF, 0x80402010, 0x11223344, 255, 65535, 0xFF4020FF, 0x7F22330F},
          {0x80402010, 0xFF808080, 0xFFFFFFFF, 255, 65535, 0xFF808080, 0xFFFFFFFF},
          {0x80402010, 0x00FFFFFF, 0x00FFFFFF, 200, 32767, 0x32FFFFFF, 0x32FFFFFF},
          {0x80402010, 0x40201008, 0x80402010, 128, 65535, 0x6030180C, 0x80402010},
          {0x00000000, 0xFF808080, 0x00000000, 255, 65535, 0xFF808080, 0x00000000},
          {0x80402010, 0x40201008, 0x80402010, 0, 65535, 0x40201008, 0x80402010}}},
        {"solid 0.5",
         [](uint32_t s, uint32_t& hi, uint32_t& lo, uint32_t m, uint32_t op) {
             // In the first row alpha 0x8011 already exceeds the halved target of about 0x7FFF and
             // stays, as do the two middle channels, whose source is 0. Only channel 0 rises, from
             // 0x1044 to 0x7F10.
             solid_color_paint_16_masked(s, hi, lo, m, op, solid_color_target_scale(32767));
         },
         {{0xFF0000FF, 0x80402010, 0x11223344, 255, 65535, 0x8040207F, 0x11223310},
          {0x80402010, 0xFF808080, 0xFFFFFFFF, 255, 65535, 0xFF808080, 0xFFFFFFFF},
          {0x80402010, 0x00FFFFFF, 0x00FFFFFF, 200, 32767, 0x19FFFFFF, 0x00FFFFFF},
          {0x80402010, 0x40201008, 0x80402010, 128, 65535, 0x40201008, 0x80402010},
          {0x00000000, 0xFF808080, 0x00000000, 255, 65535, 0xFF808080, 0x00000000},
          {0x80402010, 0x40201008, 0x80402010, 0, 65535, 0x40201008, 0x80402010}}},
    };
    for (const auto& table : limited) {
        expect16(table.rows, table.f, table.name);
    }
}


TEST(BlendModes, PaintAlphaApproachesTheLimitAndNeverPassesIt) {
    for (const uint32_t limit : {32767u, 16383u, 65535u}) {
        // Repeated full-coverage dabs of an opaque colour, 8-bit and 16-bit.
        uint32_t d = 0;
        uint32_t hi = 0, lo = 0;
        for (int i = 0; i < 200; ++i) {
            d = paint_masked(0xFF2080C0, d, 255, 65535, limit);
            paint_16_masked(0xFF2080C0, hi, lo, 255, 65535, limit);
            // The 8-bit alpha is brought to the 16-bit scale before comparing. For limit 32767 an
            // alpha of 127 passes (32512) and 128 fails (32768).
            ASSERT_LE(channel(d, 3) * 256, std::max<uint32_t>(limit, 256));
            ASSERT_LE(channel16(hi, lo, 3), limit);
        }
        // Convergence is asked of the 16-bit pair only, to within two units; the 8-bit result is
        // held just to the upper bound.
        EXPECT_GE(channel16(hi, lo, 3) + 2, limit) << "converges to the limit";
    }
    // A destination above the limit keeps its alpha (within a unit per dab) and takes on the source
    // colour.
    uint32_t hi = 0xE0E0E0E0, lo = 0;
    for (int i = 0; i < 100; ++i) {
        // The alpha is read again before every dab, so the tolerance is one unit per dab and a
        // slow drift over the hundred dabs is accepted. The casts to int let the difference go
        // negative instead of wrapping.
        const int before = static_cast<int>(channel16(hi, lo, 3));
        paint_16_masked(0xFF0000FF, hi, lo, 255, 65535, 32767);
        ASSERT_LE(std::abs(static_cast<int>(channel16(hi, lo, 3)) - before), 1);
    }
    // The source has 0xFF in channel 0 and 0 in channel 1. With alpha held near 0xE0, the first
    // must stay near that alpha while the second falls from 0xE0 almost to nothing.
    EXPECT_GT(channel(hi, 0), 0xD0u);
    EXPECT_LT(channel(hi, 1), 0x10u);
}

TEST(BlendModes, SolidColorPaintNeverLowersAChannelAndConverges) {
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const uint32_t s = randomPixel(rng), d = randomPixel(rng);
        // The generator has a fixed seed, so a failing case comes back on every run as long as the
        // order and number of draws stay the same.
        const uint32_t m = rng() & 255, op = rng() & 65535, limit = rng() & 65535;
        const uint32_t outs[] = {solid_color_paint(s, d, limit),
                                 solid_color_paint_masked(s, d, m, op, solid_color_target_scale(limit))};
        for (const uint32_t out : outs) {
            for (int x = 0; x < 4; ++x) {
                ASSERT_GE(channel(out, x), channel(d, x));
            }
        }
    }
    uint32_t d = 0x10101010;
    for (int i = 0; i < 100; ++i) {
        d = solid_color_paint_masked(0xFF8040C0, d, 255, 65535, solid_color_target_scale(65535));
    }
    // This checks for a fixed point, not for a particular value: after 100 dabs one more must
    // return the same word.
    EXPECT_EQ(d, solid_color_paint_masked(0xFF8040C0, d, 255, 65535, solid_color_target_scale(65535)))
        << "further dabs change nothing";
}

// The two-channels-per-lane evaluation of Normal against the formula channel by channel, on random
// words (premultiplied or not) and every coverage.
TEST(BlendModes, NormalEqualsItsFormulaChannelByChannel) {
    // The + 1 makes an opaque source remove the destination fully, as (d × 256) >> 8 = d. It also
    // keeps an opaque destination opaque: (255 × (a + 1)) >> 8 is exactly a, which the source
    // alpha then adds back.
    const auto overByChannel = [](uint32_t t, uint32_t d) {
        uint32_t out = 0;
        for (int x = 0; x < 4; ++x) {
            const uint32_t dx = channel(d, x);
            // The clamp matters for words that are not premultiplied. A source with alpha 0 and
            // colour 255 over 255 would sum to 510 and spill into the next channel.
            out |= std::min(255u, channel(t, x) + dx - ((dx * (channel(t, 3) + 1)) >> 8)) << (8 * x);
        }
        return out;
    };
    std::mt19937 rng(99);
    for (int i = 0; i < 300000; ++i) {
        const uint32_t s = i % 2 ? randomPixel(rng) : static_cast<uint32_t>(rng());
        const uint32_t d = i % 3 ? randomPixel(rng) : static_cast<uint32_t>(rng());
        const uint32_t m = rng() & 255, op = i % 5 ? 65535 : rng() & 65535;
        // Both zero cases agree with the formula: a zero source takes away (d × 1) >> 8 = 0, and a
        // zero destination adds nothing.
        ASSERT_EQ(normal(s, d), s == 0 ? d : d == 0 ? s : overByChannel(s, d));
        uint32_t expected = d;
        // Without this condition a destination with alpha 0 but non-zero colour bits would be
        // replaced by t = 0 below, although nothing was painted.
        if (s != 0 && m != 0) {
            const uint32_t k = (((m + 1) * op) >> 16) + 1;
            uint32_t t = 0;
            for (int x = 0; x < 4; ++x) {
                // k lies in 1..256, so the product shifted by 8 is at most 255 and cannot reach
                // the neighbouring channel.
                t |= ((k * channel(s, x)) >> 8) << (8 * x);
            }
            expected = channel(d, 3) == 0 ? t : overByChannel(t, d);
        }
        // ASSERT ends the test at the first mismatch, so a broken kernel prints one set of inputs
        // rather than up to 300000.
        ASSERT_EQ(normal_masked(s, d, m, op), expected) << std::hex << s << " " << d << " " << m << " " << op;
    }
}

}  // namespace
