#include "BrushRendering/SeparableBlenders.h"

#include <algorithm>
#include <cstdint>

#include "BrushRendering/BasicBlendModes.h"

namespace npc {

namespace {

using pixel::channel;

// Signed arithmetic throughout: the blend terms go negative before their clamps, and shifts of negative
// sums are arithmetic. Products of a masked kernel stay below 2^31 except SoftLight's, done in 64 bits.
uint32_t clampByte(int64_t v) {
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 255));
}
// A colour channel held to 0..a, a the result's alpha: where a formula's colour and alpha round apart,
// the pixel stays premultiplied.
uint32_t clampColour(int64_t v, uint32_t a) {
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, a));
}

// The unmasked operators: one colour channel from s, d and the two alphas.
struct Multiply {
    static int64_t colour(int64_t s, int64_t d, int64_t sa, int64_t da) {
        return (d * (256 - sa + s) + s * (256 - da)) >> 8;
    }
    // Covered source S (16-bit units plus 256), t = S − 256, and their alphas.
    static int64_t masked(int64_t S, int64_t, int64_t d, int64_t SA, int64_t, int64_t da) {
        return (S * (256 - da) + (65535 - SA + S) * d) >> 16;
    }
};
struct Add {
    static int64_t colour(int64_t s, int64_t d, int64_t sa, int64_t da) {
        return s + d - std::max<int64_t>(0, (s * d - (da - d) * (sa - s)) >> 8);
    }
    static int64_t masked(int64_t S, int64_t, int64_t d, int64_t SA, int64_t, int64_t da) {
        return (256 * d + S - (std::max<int64_t>(0, S * d - (da - d) * (SA - S)) >> 8)) >> 8;
    }
};
struct Screen {
    static int64_t colour(int64_t s, int64_t d, int64_t, int64_t) { return s + d - (s * d) / 256; }
    static int64_t masked(int64_t S, int64_t, int64_t d, int64_t, int64_t, int64_t) {
        return (d * (65536 - S) + 256 * S) >> 16;
    }
};
struct Lighten {
    static int64_t colour(int64_t s, int64_t d, int64_t sa, int64_t da) {
        return std::max(d * (256 - sa) + 256 * s, 256 * d + s * (256 - da)) >> 8;
    }
    static int64_t masked(int64_t S, int64_t, int64_t d, int64_t SA, int64_t, int64_t da) {
        return std::max(d * (65535 - SA) + 256 * S, S * (256 - da) + 65536 * d) >> 16;
    }
};
struct Darken {
    static int64_t colour(int64_t s, int64_t d, int64_t sa, int64_t da) {
        return std::min(d * (256 - sa) + 256 * s, 256 * d + s * (256 - da)) >> 8;
    }
    static int64_t masked(int64_t S, int64_t, int64_t d, int64_t SA, int64_t, int64_t da) {
        return std::min(d * (65535 - SA) + 256 * S, S * (256 - da) + 65536 * d) >> 16;
    }
};
struct Overlay {
    static int64_t colour(int64_t s, int64_t d, int64_t sa, int64_t da) {
        return ((d - da + 256) * s + (s - sa + 256) * d - (2 * s - sa) * std::max<int64_t>(0, 2 * d - da)) >> 8;
    }
    static int64_t masked(int64_t S, int64_t, int64_t d, int64_t SA, int64_t, int64_t da) {
        return (d * (S - SA + 65535) + (d - da + 256) * S - std::max<int64_t>(0, 2 * d - da) * (2 * S - SA)) >> 16;
    }
};
struct HardLight {
    static int64_t colour(int64_t s, int64_t d, int64_t sa, int64_t da) {
        return ((d - da + 256) * s + (s - sa + 256) * d - (2 * d - da) * std::max<int64_t>(0, 2 * s - sa)) >> 8;
    }
    static int64_t masked(int64_t S, int64_t, int64_t d, int64_t SA, int64_t, int64_t da) {
        return (d * (S - SA + 65535) + (d - da + 256) * S - std::max<int64_t>(0, 2 * S - SA) * (2 * d - da)) >> 16;
    }
};
// trunc(x / da) with x and the quotient each rounded to single precision; 0 without destination alpha
// (a word of alpha 0 but colour bits set would divide by zero).
int64_t softTerm(int64_t x, int64_t da) {
    if (da <= 0) {
        return 0;
    }
    return static_cast<int64_t>(static_cast<float>(x) / static_cast<float>(da));
}
struct SoftLight {
    static int64_t colour(int64_t s, int64_t d, int64_t sa, int64_t da) {
        return (s * (d - da + 256) + (s - sa + 256) * d - softTerm((2 * s - sa) * d * d, da)) >> 8;
    }
    static int64_t masked(int64_t S, int64_t, int64_t d, int64_t SA, int64_t, int64_t da) {
        return (d * (S - SA + 65535) + (d - da + 256) * S - softTerm((2 * S - SA) * d * d, da)) >> 16;
    }
};
// trunc(max(0, (a / b) × x)) in single precision; 0 when b is 0.
int64_t burnTerm(int64_t a, int64_t b, int64_t x) {
    if (b <= 0) {
        return 0;
    }
    const float g = (static_cast<float>(a) / static_cast<float>(b)) * static_cast<float>(x);
    return g > 0.0f ? static_cast<int64_t>(g) : 0;
}
// g is s_A d_A B of the burn function B: a full backdrop channel (d at its alpha) stays full, B = 1,
// before a source channel of 0 burns to 0.
struct ColorBurn {
    static int64_t colour(int64_t s, int64_t d, int64_t sa, int64_t da) {
        const int64_t g = d >= da ? sa * da : burnTerm(sa, s, d * sa + (s - sa) * da);
        return s + d - ((da * s + d * sa - g) >> 8);
    }
    static int64_t masked(int64_t, int64_t t, int64_t d, int64_t, int64_t tA, int64_t da) {
        const int64_t g = d >= da ? tA * da : burnTerm(tA, t, d * tA + da * (t - tA));
        return (256 * d + t - ((da * t + d * tA - g) >> 8)) >> 8;
    }
};
struct LinearBurn {
    static int64_t colour(int64_t s, int64_t d, int64_t sa, int64_t da) {
        return s + d - (std::min(sa * da, d * sa + s * da) >> 8);
    }
    static int64_t masked(int64_t S, int64_t, int64_t d, int64_t SA, int64_t, int64_t da) {
        return (256 * d + S - (std::min(da * SA, SA * d + da * S) >> 8)) >> 8;
    }
};
// The divisor a − s + 1 is at least 1 for premultiplied input; a source channel above its alpha would
// make it 0 or negative, so it is held at 1.
struct ColorDodge {
    static int64_t colour(int64_t s, int64_t d, int64_t sa, int64_t da) {
        const int64_t q = (d * sa) / std::max<int64_t>(1, sa - s + 1);
        return ((s + d) * 256 + (std::min(da, q) - d) * sa - s * da) >> 8;
    }
    static int64_t masked(int64_t S, int64_t, int64_t d, int64_t SA, int64_t, int64_t da) {
        const int64_t q = (SA * d) / std::max<int64_t>(1, SA - S + 1);
        return (S * (256 - da) + (std::min(da, q) - d) * SA + 65536 * d) >> 16;
    }
};
struct Glow {
    static int64_t colour(int64_t s, int64_t d, int64_t, int64_t da) {
        return std::min(da, (256 * d) / (256 - s)) + ((s * (256 - da)) >> 8);
    }
};
struct SoftGlow {
    static int64_t colour(int64_t s, int64_t d, int64_t, int64_t da) {
        return s + d - std::max<int64_t>(0, (s * d - (da - d) * (256 - s)) >> 8);
    }
    static int64_t masked(int64_t S, int64_t, int64_t d, int64_t, int64_t, int64_t da) {
        return (256 * d + S - (std::max<int64_t>(0, S * d - (da - d) * (65536 - S)) >> 8)) >> 8;
    }
};

// ColorDodge and Glow brighten black: a destination whose colour channels are all 0 first gets 1 in
// each (alpha kept), and that word is part of the result.
constexpr uint32_t kColourBits = 0x00FFFFFF;
uint32_t liftBlack(uint32_t d) {
    return (d & kColourBits) == 0 ? d | 0x00010101 : d;
}

template <class Op, bool kLift>
uint32_t blendPixel(uint32_t s, uint32_t d) {
    if (kLift) {
        d = liftBlack(d);
    }
    const int64_t sa = channel(s, 3), da = channel(d, 3);
    const uint32_t a = clampByte((sa * 256 + (256 - sa) * da) >> 8);
    uint32_t out = a << 24;
    for (int x = 0; x < 3; ++x) {
        out |= clampColour(Op::colour(channel(s, x), channel(d, x), sa, da), a) << (8 * x);
    }
    return out;
}

template <class Op, bool kLift>
void blendRow(const GenericBlender& b, uint32_t* dst, const uint32_t* src, std::size_t n) {
    layer::each_pixel(b, dst, src, n, blendPixel<Op, kLift>);
}

// k = ((m × op16) >> 8) + 256 and S_X = ((k × s_X) >> 8) + 256: the covered source in 16-bit units,
// rounded up, so that full coverage of an opaque source meets the unmasked result within a unit.
template <class Op, bool kLift, bool kBurnAlpha>
uint32_t blendPixelMasked(uint32_t s, uint32_t d, uint32_t m, uint32_t op16) {
    if (kLift) {
        d = liftBlack(d);
    }
    const int64_t k = ((m * op16) >> 8) + 256;
    const int64_t SA = ((k * channel(s, 3)) >> 8) + 256;
    const int64_t tA = SA - 256;
    const int64_t da = channel(d, 3);
    const int64_t a = kBurnAlpha ? tA : SA;
    const uint32_t outA = clampByte(((65535 - a) * da + 256 * a) >> 16);
    uint32_t out = outA << 24;
    for (int x = 0; x < 3; ++x) {
        const int64_t S = ((k * channel(s, x)) >> 8) + 256;
        out |= clampColour(Op::masked(S, S - 256, channel(d, x), SA, tA, da), outA) << (8 * x);
    }
    return out;
}

// Glow, masked: the covered source back in 8 bits, h = S >> 8, through the unmasked operator with the
// division rounded to nearest.
uint32_t glowPixelMasked(uint32_t s, uint32_t d, uint32_t m, uint32_t op16) {
    d = liftBlack(d);
    const int64_t k = ((m * op16) >> 8) + 256;
    const int64_t da = channel(d, 3);
    const int64_t ha = (((k * channel(s, 3)) >> 8) + 256) >> 8;
    const uint32_t outA = clampByte(da + ha - ((da * ha) >> 8));
    uint32_t out = outA << 24;
    for (int x = 0; x < 3; ++x) {
        const int64_t h = (((k * channel(s, x)) >> 8) + 256) >> 8;
        const int64_t div = 256 - h;
        const int64_t q = (2 * 256 * channel(d, x) + div) / (2 * div);
        out |= clampColour(std::min(da, q) + h - ((da * h) >> 8), outA) << (8 * x);
    }
    return out;
}

template <uint32_t (*F)(uint32_t, uint32_t, uint32_t, uint32_t)>
void maskedRow(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask, std::size_t n) {
    const uint32_t op16 = static_cast<uint32_t>(b.opacity16());
    layer::each_pixel_masked(b, dst, src, mask, n, [op16](uint32_t s, uint32_t d, uint32_t m) { return F(s, d, m, op16); });
}

// Multiply on one-byte images: factor 1 is the strength, w = b + ((255 − b) × (255 − f8) >> 8).
void multiplyRow8(const GenericBlender& b, uint8_t* dst, const uint8_t* src, std::size_t n) {
    const uint32_t f8 = static_cast<uint32_t>(b.factor1_16()) >> 8;
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    for (std::size_t i = 0; i < n; ++i, src += step) {
        const uint32_t v = *src;
        dst[i] = static_cast<uint8_t>(((v + (((255 - v) * (255 - f8)) >> 8)) * dst[i]) >> 8);
    }
}

template <class Op, bool kLift = false, bool kBurnAlpha = false>
void installPlain(KernelTable& k) {
    k.blend_row = blendRow<Op, kLift>;
    k.blend_row_masked = maskedRow<blendPixelMasked<Op, kLift, kBurnAlpha>>;
}

}  // namespace

QS_LAYER_MODE_BODY(MultiplyBlender, 1, install_separable_vector_kernels, (installPlain<Multiply>(m_kernels),
                                                m_kernels.blend_row_8 = multiplyRow8,
                                                m_kernels.blend_row_8_aligned = multiplyRow8,
                                                m_kernels.row_8_reads_source = true))
QS_LAYER_MODE_BODY(AddBlender, 2, install_separable_vector_kernels, installPlain<Add>(m_kernels))
QS_LAYER_MODE_BODY(ScreenBlender, 3, install_separable_vector_kernels, installPlain<Screen>(m_kernels))
QS_LAYER_MODE_BODY(OverlayBlender, 4, install_separable_vector_kernels, installPlain<Overlay>(m_kernels))
QS_LAYER_MODE_BODY(LightenBlender, 5, install_separable_vector_kernels, installPlain<Lighten>(m_kernels))
QS_LAYER_MODE_BODY(DarkenBlender, 6, install_separable_vector_kernels, installPlain<Darken>(m_kernels))
QS_LAYER_MODE_BODY(ColorBurnBlender, 13, install_separable_vector_kernels, (installPlain<ColorBurn, false, true>(m_kernels)))
QS_LAYER_MODE_BODY(LinearBurnBlender, 14, install_separable_vector_kernels, installPlain<LinearBurn>(m_kernels))
QS_LAYER_MODE_BODY(HardLightBlender, 15, install_separable_vector_kernels, installPlain<HardLight>(m_kernels))
QS_LAYER_MODE_BODY(SoftLightBlender, 16, install_separable_vector_kernels, installPlain<SoftLight>(m_kernels))
QS_LAYER_MODE_BODY(ColorDodgeBlender, 21, install_separable_vector_kernels, (installPlain<ColorDodge, true>(m_kernels)))
QS_LAYER_MODE_BODY(GlowBlender, 22, install_separable_vector_kernels, (m_kernels.blend_row = blendRow<Glow, true>,
                                             m_kernels.blend_row_masked = maskedRow<glowPixelMasked>))
QS_LAYER_MODE_BODY(SoftGlowBlender, 23, install_separable_vector_kernels, installPlain<SoftGlow>(m_kernels))

}  // namespace npc
