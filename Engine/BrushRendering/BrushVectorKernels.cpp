// SSE2 kernels of the brush and mask modes: Marker (25), Smudge (27), GlowBrush (28), Pastel (29), Clear
// (33), LayerMask (34), LayerMaskInverse (35) and MaskMultiply (100). MarkerColorless keeps its plain
// kernel.
//
// The 16-bit modes hold a pixel of a plane pair as four 16-bit lanes D_X = 256 hi_X + lo_X (two pixels
// per register) and form every product as mulhi(x, y) = (x × y) >> 16, truncated separately where the
// plain kernels truncate a sum of products once: their results lie a few 16-bit units from the plain
// ones. Each mode is one lane formula shared by its one-pixel and four-pixel forms, which apply the same
// per-pixel tests, so both give identical pixels for any split of a row.

#include <emmintrin.h>

#include <cstdint>

#include "BrushRendering/MaskBlendModes.h"
#include "BrushRendering/MaskBlenders.h"
#include "BrushRendering/VectorKernels.h"
#include "BrushRendering/VectorLanes.h"
#include "BrushRendering/WetMediaBlenders.h"

namespace npc {

namespace {

using namespace lanes;

// ---- Marker ---------------------------------------------------------------------------------------------

// T_X = sat16(2 min(D_X >> 1, mulhi(D_A, s_X << 8) >> 1) + mulhi(65535 − D_A, s_X << 8)): the darker of
// canvas and ink where the canvas is opaque, the ink where it is empty; the minimum is taken on halved
// values (its lowest bit cleared). r_X = sat16(sat16(mulhi(T_X, w) + mulhi(65535 − w, D_X)) + 1), its alpha
// at least D_A + 1. A pixel at least as opaque as the ink (D_A ≥ (s_A × 65535) >> 8, which is
// D_A + 1 ≥ 256 s_A) takes no ink: its alpha stays and each colour lane moves toward the halved minimum
// only, r_X = D_X − mulhi(D_X − 2 min(…), w).
struct MarkerLanes {
    __m128i D, DA, s16, darker;
    MarkerLanes(__m128i d, __m128i s)
        : D(d), DA(alpha(d)), s16(shl<8>(s)), darker(shl<1>(_mm_min_epi16(shr<1>(D), shr<1>(mulhi(DA, s16))))) {}

    static __m128i alphaLanes() { return _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0); }
    static __m128i alphaOne() { return _mm_set_epi16(1, 0, 0, 0, 1, 0, 0, 0); }

    // All ones in the lanes of a pixel at least as opaque as its ink.
    __m128i saturated() const { return alpha(_mm_cmpeq_epi16(subs(s16, adds(D, alphaOne())), zero())); }
    __m128i inked(__m128i w) const {
        const __m128i T = adds(darker, mulhi(inv(DA), s16));
        const __m128i r = adds(adds(mulhi(T, w), mulhi(inv(w), D)), k16(1));
        return adds(r, _mm_and_si128(subs(adds(D, alphaOne()), r), alphaLanes()));
    }
    // w without its alpha lanes, so that the alpha stays.
    __m128i kept(__m128i wColour) const { return sub(D, mulhi(subs(D, darker), wColour)); }
};

// w = (m × strength) >> 8; a mask byte of 0 leaves the pixel.
void markerRow16Masked(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src, const uint32_t*,
                       const uint8_t* mask, std::size_t n) {
    const auto strength = static_cast<uint32_t>(static_cast<const MarkerBlender&>(b).marker_strength);
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    const std::size_t maskStep = static_cast<std::size_t>(b.mask_step());
    for (std::size_t i = 0; i < n; ++i, src += step, mask += maskStep) {
        if (*mask == 0) {
            continue;
        }
        const __m128i w = k16(static_cast<int>((*mask * strength) >> 8));
        const MarkerLanes p(load16(hi[i], lo[i]), widen(*src));
        const uint32_t A = 256 * (hi[i] >> 24) + (lo[i] >> 24);
        const bool saturated = A + 1 >= 256 * (*src >> 24);
        store16(saturated ? p.kept(_mm_andnot_si128(MarkerLanes::alphaLanes(), w)) : p.inked(w), hi[i], lo[i]);
    }
}

// Groups whose four pixels all take ink, or none does, compute only their own form.
void markerRow16MaskedAligned(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src,
                              const uint32_t*, const uint8_t* mask, std::size_t n) {
    const auto strength = static_cast<int>(static_cast<const MarkerBlender&>(b).marker_strength);
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    const std::size_t maskStep = static_cast<std::size_t>(b.mask_step());
    for (std::size_t i = 0; i < n; i += 4, src += 4 * step, mask += 4 * maskStep) {
        const uint32_t m = load_mask4(mask, maskStep);
        if (m == 0) {
            continue;
        }
        const __m128i m16 = mask_lanes(m);
        const Pair16 w = spread(mulhi(shl<8>(m16), k16(strength)));
        const Pair16 uncovered = spread(_mm_cmpeq_epi16(m16, zero()));
        const Pair16 s = source_lanes(src, step);
        const Pair16 D = load16x4(hi + i, lo + i);
        const MarkerLanes pLo(D.lo, s.lo), pHi(D.hi, s.hi);
        const __m128i colourOnly = MarkerLanes::alphaLanes();
        const Pair16 r{select(pLo.saturated(), pLo.kept(_mm_andnot_si128(colourOnly, w.lo)), pLo.inked(w.lo)),
                       select(pHi.saturated(), pHi.kept(_mm_andnot_si128(colourOnly, w.hi)), pHi.inked(w.hi))};
        store16x4(select(uncovered, D, r), hi + i, lo + i);
    }
}

// ---- Smudge ---------------------------------------------------------------------------------------------

// Under the mask the destination takes c = (m × op16) >> 8 of the smudge buffer, D' = sat16(mulhi(65535
// − c, D) + mulhi(c, P)); a pixel of coverage 0 keeps its destination. For every pixel the buffer takes `a`
// of the destination as it was before the dab, P' = sat16(mulhi(D, a) + mulhi(P, 65535 − a)).
__m128i smudged(__m128i D, __m128i P, __m128i c) {
    return adds(mulhi(inv(c), D), mulhi(c, P));
}
__m128i picked(__m128i D, __m128i P, __m128i a) {
    return adds(mulhi(D, a), mulhi(P, inv(a)));
}

// Inputs 2 and 3 are the smudge buffer; with the constant colour nothing happens.
void smudgeRow16Masked(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src,
                       const uint32_t* src2, const uint8_t* mask, std::size_t n) {
    if (b.source_step() != 1 || src2 == nullptr) {
        return;
    }
    const __m128i a = k16(static_cast<const SmudgeBlender&>(b).pickup_rate16);
    const auto op16 = static_cast<uint32_t>(b.opacity16());
    auto* sh = const_cast<uint32_t*>(src);
    auto* sl = const_cast<uint32_t*>(src2);
    const std::size_t maskStep = static_cast<std::size_t>(b.mask_step());
    for (std::size_t i = 0; i < n; ++i, mask += maskStep) {
        const __m128i D = load16(hi[i], lo[i]);
        const __m128i P = load16(sh[i], sl[i]);
        store16(picked(D, P, a), sh[i], sl[i]);
        const uint32_t c = (*mask * op16) >> 8;
        if (c != 0) {
            store16(smudged(D, P, k16(static_cast<int>(c))), hi[i], lo[i]);
        }
    }
}

// The buffer changes under uncovered pixels too, so a group of zero mask bytes is not skipped.
void smudgeRow16MaskedAligned(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src,
                              const uint32_t* src2, const uint8_t* mask, std::size_t n) {
    if (b.source_step() != 1 || src2 == nullptr) {
        return;
    }
    const __m128i a = k16(static_cast<const SmudgeBlender&>(b).pickup_rate16);
    const __m128i op16 = k16(b.opacity16());
    auto* sh = const_cast<uint32_t*>(src);
    auto* sl = const_cast<uint32_t*>(src2);
    const std::size_t maskStep = static_cast<std::size_t>(b.mask_step());
    for (std::size_t i = 0; i < n; i += 4, mask += 4 * maskStep) {
        const Pair16 D = load16x4(hi + i, lo + i);
        const Pair16 P = load16x4(sh + i, sl + i);
        store16x4({picked(D.lo, P.lo, a), picked(D.hi, P.hi, a)}, sh + i, sl + i);
        const uint32_t m = load_mask4(mask, maskStep);
        if (m == 0) {
            continue;
        }
        const __m128i c16 = mulhi(shl<8>(mask_lanes(m)), op16);
        const Pair16 c = spread(c16);
        const Pair16 uncovered = spread(_mm_cmpeq_epi16(c16, zero()));
        const Pair16 r{smudged(D.lo, P.lo, c.lo), smudged(D.hi, P.hi, c.hi)};
        store16x4(select(uncovered, D, r), hi + i, lo + i);
    }
}

// ---- Pastel ---------------------------------------------------------------------------------------------

// The brush colour's lanes for a call: K << 8 and G = mulhi(deposit16, K << 8), in both pixels of a
// register, with the mix rate and canvas share.
struct PastelTerms {
    __m128i K, G, mix, share;
    explicit PastelTerms(const PastelBlender& p) {
        const __m128i k = widen(p.color);
        K = shl<8>(_mm_unpacklo_epi64(k, k));
        G = mulhi(k16(p.deposit16), K);
        mix = k16(p.mix_rate16);
        share = k16(p.canvas_share16);
    }
};

// The pick-up target X = sat16(sat16(mulhi(mulhi(D_A, K), 65535 − share) + mulhi(D, share)) +
// mulhi(65535 − D_A, G)) (the brush colour scaled by the canvas alpha and mixed with the canvas, plus
// the deposit where the canvas is empty); P' = sat16(mulhi(X, mix) + mulhi(P, 65535 − mix)), and the
// destination takes g of the new pick-up: D' = sat16(mulhi(65535 − g, D) + mulhi(g, P')). P becomes P';
// answers D'.
__m128i pastelled(const PastelTerms& t, __m128i D, __m128i& P, __m128i g) {
    const __m128i DA = alpha(D);
    const __m128i X = adds(adds(mulhi(mulhi(DA, t.K), inv(t.share)), mulhi(D, t.share)), mulhi(inv(DA), t.G));
    P = adds(mulhi(X, t.mix), mulhi(P, inv(t.mix)));
    return adds(mulhi(inv(g), D), mulhi(g, P));
}

// The coverage c = (op16 + 1) × m: c ≤ 255 leaves the pixel and its pick-up alone, else g = c >> 8.
uint32_t pastelCoverage(uint32_t op16, uint32_t m) {
    const uint32_t c = (op16 + 1) * m;
    return c <= 255 ? 0 : c >> 8;
}

// Inputs 2 and 3 are the pick-up pair; with the constant colour nothing happens.
void pastelRow16Masked(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src,
                       const uint32_t* src2, const uint8_t* mask, std::size_t n) {
    if (b.source_step() != 1 || src2 == nullptr) {
        return;
    }
    const PastelTerms t(static_cast<const PastelBlender&>(b));
    const auto op16 = static_cast<uint32_t>(b.opacity16());
    auto* ph = const_cast<uint32_t*>(src);
    auto* pl = const_cast<uint32_t*>(src2);
    const std::size_t maskStep = static_cast<std::size_t>(b.mask_step());
    for (std::size_t i = 0; i < n; ++i, mask += maskStep) {
        const uint32_t g = pastelCoverage(op16, *mask);
        if (g == 0) {
            continue;
        }
        __m128i P = load16(ph[i], pl[i]);
        const __m128i D = pastelled(t, load16(hi[i], lo[i]), P, k16(static_cast<int>(g)));
        store16(P, ph[i], pl[i]);
        store16(D, hi[i], lo[i]);
    }
}

void pastelRow16MaskedAligned(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src,
                              const uint32_t* src2, const uint8_t* mask, std::size_t n) {
    if (b.source_step() != 1 || src2 == nullptr) {
        return;
    }
    const PastelTerms t(static_cast<const PastelBlender&>(b));
    const auto op16 = static_cast<uint32_t>(b.opacity16());
    auto* ph = const_cast<uint32_t*>(src);
    auto* pl = const_cast<uint32_t*>(src2);
    const std::size_t maskStep = static_cast<std::size_t>(b.mask_step());
    for (std::size_t i = 0; i < n; i += 4, mask += 4 * maskStep) {
        const uint32_t m = load_mask4(mask, maskStep);
        const uint32_t g[4] = {pastelCoverage(op16, m & 0xFF), pastelCoverage(op16, (m >> 8) & 0xFF),
                               pastelCoverage(op16, (m >> 16) & 0xFF), pastelCoverage(op16, m >> 24)};
        if ((g[0] | g[1] | g[2] | g[3]) == 0) {
            continue;
        }
        const __m128i g16 = _mm_setr_epi16(static_cast<short>(g[0]), static_cast<short>(g[1]),
                                           static_cast<short>(g[2]), static_cast<short>(g[3]), 0, 0, 0, 0);
        const Pair16 gg = spread(g16);
        const Pair16 alone = spread(_mm_cmpeq_epi16(g16, zero()));
        const Pair16 D = load16x4(hi + i, lo + i);
        const Pair16 P = load16x4(ph + i, pl + i);
        Pair16 P2 = P;
        const Pair16 r{pastelled(t, D.lo, P2.lo, gg.lo), pastelled(t, D.hi, P2.hi, gg.hi)};
        store16x4(select(alone, P, P2), ph + i, pl + i);
        store16x4(select(alone, D, r), hi + i, lo + i);
    }
}

// ---- GlowBrush ------------------------------------------------------------------------------------------

// The covered source rounded to 8 bits, s' = min(65535, ((s × f) >> 8) + 256) >> 8 with the 8.8 coverage
// f; a dodge o = rint((d << 8) × rcp(256 − s')) by the refined reciprocal (256 − s' ≥ 1), capped by the
// destination alpha, plus the covered source where the destination is transparent:
// out = min(255, sat16(min(d_A, o) + s' − ((d_A × s') >> 8))). In the alpha lane o ≥ d_A, so alpha grows
// as in over compositing. A mask byte or source word of 0 leaves the pixel.
uint32_t glowBrush(uint32_t s, uint32_t d, uint32_t m, uint32_t op16) {
    const __m128i sp = shr<8>(covered(widen(s), k16(static_cast<int>(coverage(m, op16)))));
    const __m128i dd = widen(d);
    const __m128i da = alpha(dd);
    const __m128 q = _mm_mul_ps(float_lo(shl<8>(dd)), rcp_ps(float_lo(sub(k16(256), sp))));
    const __m128i o = _mm_packs_epi32(_mm_cvtps_epi32(q), zero());
    return narrow(sub(adds(_mm_min_epi16(da, o), sp), shr<8>(mul(da, sp))));
}

// At opacity 0 nothing is covered: the + 256 of the coverage lifts a positive one only.
void glowBrushRowMasked(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                        std::size_t n) {
    const auto op16 = static_cast<uint32_t>(b.opacity16());
    if (op16 == 0) {
        return;
    }
    layer::each_pixel_masked(b, dst, src, mask, n,
                             [op16](uint32_t s, uint32_t d, uint32_t m) { return glowBrush(s, d, m, op16); });
}

// ---- Clear ----------------------------------------------------------------------------------------------

// Unmasked: out_X = (d_X × (256 − s_A)) >> 8, exact in 16-bit lanes. A source or destination word of 0
// would come out unchanged anyway, so the tests only save work.
__m128i cleared(__m128i s, __m128i d) {
    return shr<8>(mul(d, sub(k16(256), alpha(s))));
}

void clearRow(const GenericBlender& b, uint32_t* dst, const uint32_t* src, std::size_t n) {
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    for (std::size_t i = 0; i < n; ++i, src += step) {
        if (*src != 0 && dst[i] != 0) {
            dst[i] = narrow(cleared(widen(*src), widen(dst[i])));
        }
    }
}

// A group whose source or destination bytes are all 0 is skipped; nothing is ever copied.
void clearRowAligned(const GenericBlender& b, uint32_t* dst, const uint32_t* src, std::size_t n) {
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    for (std::size_t i = 0; i < n; i += 4, src += 4 * step) {
        const __m128i s = load_src4(src, step);
        auto* p = reinterpret_cast<__m128i*>(dst + i);
        const __m128i d = _mm_load_si128(p);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(s, zero())) == 0xFFFF ||
            _mm_movemask_epi8(_mm_cmpeq_epi8(d, zero())) == 0xFFFF) {
            continue;
        }
        _mm_store_si128(p, _mm_packus_epi16(cleared(_mm_unpacklo_epi8(s, zero()), _mm_unpacklo_epi8(d, zero())),
                                            cleared(_mm_unpackhi_epi8(s, zero()), _mm_unpackhi_epi8(d, zero()))));
    }
}

// Masked, on the 8.8 lanes of the layer drivers: q = 65535 − S_A, out_X = (q × (d_X << 8)) >> 24.
struct ClearMasked {
    static __m128i masked(__m128i s, __m128i d, __m128i f, __m128i) {
        return shr<8>(mulhi(inv(alpha(covered(s, f))), shl<8>(d)));
    }
};

// ---- LayerMask and LayerMaskInverse ---------------------------------------------------------------------

// round-to-nearest(from + x × (to − from)) on the four float lanes of one pixel, clamped to 0..255 by the
// packs: the destination blends toward the background (LayerMaskInverse) or rises from it (LayerMask).
template <bool kInverse>
__m128 layerMask(__m128 d, __m128 bg, float x) {
    const __m128 from = kInverse ? d : bg;
    const __m128 to = kInverse ? bg : d;
    return _mm_add_ps(from, _mm_mul_ps(_mm_set1_ps(x), _mm_sub_ps(to, from)));
}

// Every pixel of the row with its own x = xAt(i), four per step where the row allows, each by the same
// lanes as a single one.
template <bool kInverse, class X>
void layerMaskPixels(const GenericBlender& b, uint32_t* dst, std::size_t n, X&& xAt) {
    const __m128 bg = float_lo(widen(layer_mask_background(b.option())));
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        auto* p = reinterpret_cast<__m128i*>(dst + i);
        const __m128i d = _mm_loadu_si128(p);
        const __m128i lo = _mm_unpacklo_epi8(d, zero()), hi = _mm_unpackhi_epi8(d, zero());
        const __m128i r01 = round_pack(layerMask<kInverse>(float_lo(lo), bg, xAt(i)),
                                       layerMask<kInverse>(float_hi(lo), bg, xAt(i + 1)));
        const __m128i r23 = round_pack(layerMask<kInverse>(float_lo(hi), bg, xAt(i + 2)),
                                       layerMask<kInverse>(float_hi(hi), bg, xAt(i + 3)));
        _mm_storeu_si128(p, _mm_packus_epi16(r01, r23));
    }
    for (; i < n; ++i) {
        const __m128 r = layerMask<kInverse>(float_lo(widen(dst[i])), bg, xAt(i));
        dst[i] = narrow(round_pack(r, r));
    }
}

// x = s_A × (1/255); every pixel is written.
template <bool kInverse>
void layerMaskRow(const GenericBlender& b, uint32_t* dst, const uint32_t* src, std::size_t n) {
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    layerMaskPixels<kInverse>(b, dst, n, [src, step](std::size_t i) {
        return static_cast<float>(src[i * step] >> 24) * 0.003921569f;
    });
}

// x = a8 × (1/255) with the 8-bit coverage a8 of the layer-mask modes; every pixel is written.
template <bool kInverse>
void layerMaskRowMasked(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                        std::size_t n) {
    const auto op16 = static_cast<uint32_t>(b.opacity16());
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    const std::size_t maskStep = static_cast<std::size_t>(b.mask_step());
    layerMaskPixels<kInverse>(b, dst, n, [=](std::size_t i) {
        return static_cast<float>(pixel::layer_mask_alpha(src[i * step], mask[i * maskStep], op16)) * 0.003921569f;
    });
}

// ---- MaskMultiply ---------------------------------------------------------------------------------------

// w = sat16(((f16 × m) >> 8) + (65535 − f16)) from 16-bit mask lanes; out = (s × w) >> 16 on 8-bit lanes.
// The one-byte kernels use the full 16-bit factor where the plain one uses its high byte.
__m128i maskWeight(__m128i m16, __m128i f16) {
    return adds(mulhi(shl<8>(m16), f16), inv(f16));
}

void maskMultiplyRowMasked(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                           std::size_t n) {
    const __m128i f16 = k16(b.factor1_16());
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    const std::size_t maskStep = static_cast<std::size_t>(b.mask_step());
    for (std::size_t i = 0; i < n; ++i, src += step, mask += maskStep) {
        dst[i] = narrow(mulhi(widen(*src), maskWeight(k16(*mask), f16)));
    }
}

void maskMultiplyRowMaskedAligned(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                                  std::size_t n) {
    const __m128i f16 = k16(b.factor1_16());
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    const std::size_t maskStep = static_cast<std::size_t>(b.mask_step());
    for (std::size_t i = 0; i < n; i += 4, src += 4 * step, mask += 4 * maskStep) {
        const Pair16 w = spread(maskWeight(mask_lanes(load_mask4(mask, maskStep)), f16));
        const Pair16 s = source_lanes(src, step);
        _mm_store_si128(reinterpret_cast<__m128i*>(dst + i),
                        _mm_packus_epi16(mulhi(s.lo, w.lo), mulhi(s.hi, w.hi)));
    }
}

void maskMultiplyRow8Masked(const GenericBlender& b, uint8_t* dst, const uint8_t* src, const uint8_t* mask,
                            std::size_t n) {
    const __m128i f16 = k16(b.factor1_16());
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    const std::size_t maskStep = static_cast<std::size_t>(b.mask_step());
    for (std::size_t i = 0; i < n; ++i, src += step, mask += maskStep) {
        dst[i] = static_cast<uint8_t>(_mm_cvtsi128_si32(mulhi(k16(*src), maskWeight(k16(*mask), f16))));
    }
}

__m128i bytes16(const uint8_t* p, std::size_t step) {
    return step == 0 ? _mm_set1_epi8(static_cast<char>(*p)) : _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

void maskMultiplyRow8MaskedAligned(const GenericBlender& b, uint8_t* dst, const uint8_t* src, const uint8_t* mask,
                                   std::size_t n) {
    const __m128i f16 = k16(b.factor1_16());
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    const std::size_t maskStep = static_cast<std::size_t>(b.mask_step());
    for (std::size_t i = 0; i < n; i += 16, src += 16 * step, mask += 16 * maskStep) {
        const __m128i s = bytes16(src, step), m = bytes16(mask, maskStep);
        const __m128i lo = mulhi(_mm_unpacklo_epi8(s, zero()), maskWeight(_mm_unpacklo_epi8(m, zero()), f16));
        const __m128i hi = mulhi(_mm_unpackhi_epi8(s, zero()), maskWeight(_mm_unpackhi_epi8(m, zero()), f16));
        _mm_store_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
}

}  // namespace

void install_brush_vector_kernels(int mode, KernelTable& k) {
    switch (mode) {
        case 25:
            k.blend_row_16_masked = markerRow16Masked;
            k.blend_row_16_masked_aligned = markerRow16MaskedAligned;
            break;
        case 27:
            k.blend_row_16_masked = smudgeRow16Masked;
            k.blend_row_16_masked_aligned = smudgeRow16MaskedAligned;
            break;
        case 28:
            k.blend_row_masked = glowBrushRowMasked;
            k.blend_row_masked_aligned = glowBrushRowMasked;
            break;
        case 29:
            k.blend_row_16_masked = pastelRow16Masked;
            k.blend_row_16_masked_aligned = pastelRow16MaskedAligned;
            break;
        case 33:
            k.blend_row = clearRow;
            k.blend_row_aligned = clearRowAligned;
            k.blend_row_masked = row_masked<ClearMasked>;
            k.blend_row_masked_aligned = row_masked_aligned<ClearMasked>;
            break;
        // Their aligned entries keep the defaults, which call these.
        case 34:
            k.blend_row = layerMaskRow<false>;
            k.blend_row_masked = layerMaskRowMasked<false>;
            break;
        case 35:
            k.blend_row = layerMaskRow<true>;
            k.blend_row_masked = layerMaskRowMasked<true>;
            break;
        // blend_row (a copy of the source) stays plain.
        case 100:
            k.blend_row_masked = maskMultiplyRowMasked;
            k.blend_row_masked_aligned = maskMultiplyRowMaskedAligned;
            k.blend_row_8_masked = maskMultiplyRow8Masked;
            k.blend_row_8_masked_aligned = maskMultiplyRow8MaskedAligned;
            break;
        default: break;
    }
}

}  // namespace npc
