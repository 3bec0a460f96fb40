// SSE2 kernels of the separable layer modes. Each mode is a lane formula on two pixels at a time
// (VectorLanes.h): s, d the 8-bit lanes, sa, da their alpha broadcasts; masked forms work on the 8.8
// lanes S, D (or 8.6: S >> 2, D >> 2) and shift back before packing. Products that the plain kernels
// form exactly are truncated separately here; the divisions use the refined reciprocal.

#include <emmintrin.h>

#include "BrushRendering/VectorKernels.h"
#include "BrushRendering/VectorLanes.h"

namespace npc {

namespace {

using namespace lanes;

// The 8.8 inputs of a masked lane formula.
struct Covered {
    __m128i S, SA, D, DA;
    Covered(__m128i s, __m128i d, __m128i f) : S(covered(s, f)), SA(alpha(S)), D(shl<8>(d)), DA(alpha(D)) {}
};

// (x × y) rounded to nearest with one lane-wise reciprocal: rint(a × rcp(b)), clamped to 16 bits, for
// eight lanes given as floats.
__m128i divide(__m128 aLo, __m128 aHi, __m128 bLo, __m128 bHi) {
    return round_pack(_mm_mul_ps(aLo, rcp_ps(bLo)), _mm_mul_ps(aHi, rcp_ps(bHi)));
}

struct Multiply {
    static __m128i blend(__m128i s, __m128i d) {
        const __m128i sa = alpha(s), da = alpha(d);
        __m128i t = adds(mul(sub(k16(256), da), s), mul(d, sub(k16(256), sa)));
        t = adds(t, mul(d, s));
        return shr<8>(t);
    }
    // The destination term weights by 255 − Da, the source term by 65535 − SA.
    static __m128i masked(__m128i s, __m128i d, __m128i f, __m128i) {
        const Covered c(s, d, f);
        __m128i t = adds(mulhi(shl<8>(sub(k16(255), alpha(d))), c.S), mulhi(inv(c.SA), c.D));
        t = adds(t, mulhi(c.S, c.D));
        return shr<8>(t);
    }
};

struct Add {
    static __m128i blend(__m128i s, __m128i d) {
        const __m128i sa = alpha(s), da = alpha(d);
        const __m128i x = subs(mul(d, s), mul(sub(da, d), sub(sa, s)));
        return sub(adds(d, s), shr<8>(x));
    }
    static __m128i masked(__m128i s, __m128i d, __m128i f, __m128i) {
        const Covered c(s, d, f);
        const __m128i S6 = shr<2>(c.S), D6 = shr<2>(c.D), SA6 = shr<2>(c.SA), DA6 = shr<2>(c.DA);
        const __m128i x = subs(mulhi(S6, D6), mulhi(subs(DA6, D6), subs(SA6, S6)));
        return shr<6>(sub(adds(S6, D6), shl<2>(x)));
    }
};

struct Screen {
    static __m128i blend(__m128i s, __m128i d) { return sub(adds(d, s), shr<8>(mul(d, s))); }
    static __m128i masked(__m128i s, __m128i d, __m128i f, __m128i) {
        const Covered c(s, d, f);
        return shr<8>(adds(subs(c.S, mulhi(c.S, c.D)), c.D));
    }
};

// The premultiplied overlay and hard light in one expression each: the last term is 0 on the darker
// half of the blend function.
__m128i lightSum(__m128i s, __m128i d, __m128i sa, __m128i da) {
    return add(shr<1>(mul(d, adds(subs(k16(256), sa), s))), shr<1>(mul(s, adds(subs(k16(256), da), d))));
}
// S − SA / 2 reaches 32768 for a fully covered opaque white source, one past the range of the signed
// products: held at 32767.
__m128i halfOff(__m128i x) {
    return sub(x, shr<15>(_mm_cmpeq_epi16(x, k16(0x8000))));
}
__m128i lightSumMasked(const Covered& c) {
    return add(shr<2>(mulhi(adds(inv(c.DA), c.D), c.S)), shr<2>(mulhi(adds(inv(c.SA), c.S), c.D)));
}

// Colour lanes held to the alpha lane where the truncated products let them round above it.
__m128i heldToAlpha(__m128i r) {
    return _mm_min_epi16(r, alpha(r));
}

struct Overlay {
    static __m128i blend(__m128i s, __m128i d) {
        const __m128i sa = alpha(s), da = alpha(d);
        return shr<7>(sub(lightSum(s, d, sa, da), mul(subs(d, shr<1>(da)), sub(shl<1>(s), sa))));
    }
    static __m128i masked(__m128i s, __m128i d, __m128i f, __m128i) {
        const Covered c(s, d, f);
        return heldToAlpha(
            shr<6>(sub(lightSumMasked(c), mulhs(halfOff(sub(c.S, shr<1>(c.SA))), subs(c.D, shr<1>(c.DA))))));
    }
};

struct HardLight {
    static __m128i blend(__m128i s, __m128i d) {
        const __m128i sa = alpha(s), da = alpha(d);
        return shr<7>(sub(lightSum(s, d, sa, da), mul(sub(shl<1>(d), da), subs(s, shr<1>(sa)))));
    }
    static __m128i masked(__m128i s, __m128i d, __m128i f, __m128i) {
        const Covered c(s, d, f);
        return heldToAlpha(
            shr<6>(sub(lightSumMasked(c), mulhs(halfOff(subs(c.S, shr<1>(c.SA))), sub(c.D, shr<1>(c.DA))))));
    }
};

template <bool kMax>
struct LightenDarken {
    static __m128i pick(__m128i a, __m128i b) { return kMax ? _mm_max_epi16(a, b) : _mm_min_epi16(a, b); }
    static __m128i blend(__m128i s, __m128i d) {
        const __m128i sa = alpha(s), da = alpha(d);
        return pick(adds(shr<8>(mul(d, sub(k16(256), sa))), s), adds(shr<8>(mul(s, sub(k16(256), da))), d));
    }
    static __m128i masked(__m128i s, __m128i d, __m128i f, __m128i) {
        const Covered c(s, d, f);
        return pick(shr<8>(adds(mulhi(inv(c.SA), c.D), c.S)), shr<8>(adds(mulhi(inv(c.DA), c.S), c.D)));
    }
};

// q = rint(a × m × rcp(x)), 0 in the lanes where x is 0.
__m128i burnQuotient(__m128i a, __m128i m, __m128i x) {
    const __m128i q = divide(_mm_mul_ps(float_lo(a), float_lo(m)), _mm_mul_ps(float_hi(a), float_hi(m)), float_lo(x),
                             float_hi(x));
    return _mm_andnot_si128(_mm_cmpeq_epi16(x, zero()), q);
}

// q is half of s_A d_A B: a full backdrop lane (d ≥ d_A) takes all of s_A d_A, before a source lane of
// 0 burns to 0.
struct ColorBurn {
    static __m128i blend(__m128i s, __m128i d) {
        const __m128i sa = alpha(s), da = alpha(d);
        const __m128i l = add(shr<1>(mul(sa, d)), shr<1>(mul(da, s)));
        const __m128i full = shr<1>(mul(da, sa));
        const __m128i q = select(_mm_cmpeq_epi16(subs(da, d), zero()), full, burnQuotient(sa, subs(l, full), s));
        return subs(add(d, s), shr<7>(sub(l, q)));
    }
    // Here the covered source G has no added 256; a transparent destination word takes G.
    static __m128i masked(__m128i s, __m128i d, __m128i f, __m128i dz) {
        const __m128i G = mulhi(shl<8>(s), f), GA = alpha(G);
        const __m128i D = shl<8>(d), DA = alpha(D);
        const __m128i t = add(shr<1>(mulhi(D, GA)), shr<1>(mulhi(DA, G)));
        const __m128i full = shr<1>(mulhi(DA, GA));
        const __m128i q = select(_mm_cmpeq_epi16(subs(DA, D), zero()), full, burnQuotient(GA, subs(t, full), G));
        const __m128i r = shr<7>(subs(add(shr<1>(D), shr<1>(G)), sub(t, q)));
        return select(dz, shr<8>(G), r);
    }
};

struct LinearBurn {
    static __m128i blend(__m128i s, __m128i d) {
        const __m128i sa = alpha(s), da = alpha(d);
        const __m128i m = _mm_min_epi16(shr<2>(mul(sa, da)), add(shr<2>(mul(sa, d)), shr<2>(mul(s, da))));
        return subs(adds(d, s), shr<6>(m));
    }
    static __m128i masked(__m128i s, __m128i d, __m128i f, __m128i dz) {
        const Covered c(s, d, f);
        const __m128i m =
            _mm_min_epi16(shr<2>(mulhi(c.DA, c.SA)), add(shr<2>(mulhi(c.SA, c.D)), shr<2>(mulhi(c.DA, c.S))));
        return select(dz, shr<8>(c.S), shr<6>(subs(adds(shr<2>(c.D), shr<2>(c.S)), m)));
    }
};

// rint(x² × rcp(a)) per lane, 0 where a is 0 (a word of alpha 0 but colour bits set).
__m128i softQuotient(__m128 xLo, __m128 xHi, __m128i a, int shift) {
    __m128i lo = _mm_cvtps_epi32(_mm_mul_ps(_mm_mul_ps(xLo, xLo), rcp_ps(float_lo(a))));
    __m128i hi = _mm_cvtps_epi32(_mm_mul_ps(_mm_mul_ps(xHi, xHi), rcp_ps(float_hi(a))));
    if (shift != 0) {
        lo = _mm_srai_epi32(lo, 1);
        hi = _mm_srai_epi32(hi, 1);
    }
    return _mm_andnot_si128(_mm_cmpeq_epi16(a, zero()), _mm_packs_epi32(lo, hi));
}

struct SoftLight {
    static __m128i blend(__m128i s, __m128i d) {
        const __m128i sa = alpha(s), da = alpha(d);
        const __m128i q = softQuotient(float_lo(d), float_hi(d), da, 0);
        const __m128i sum = add(mul(s, adds(subs(k16(256), da), d)), mul(d, adds(subs(k16(256), sa), s)));
        return shr<8>(sub(sum, mul(sub(shl<1>(s), sa), q)));
    }
    static __m128i masked(__m128i s, __m128i d, __m128i f, __m128i dz) {
        const Covered c(s, d, f);
        const __m128i q = softQuotient(float_lo(c.D), float_hi(c.D), c.DA, 1);
        const __m128i r = shr<6>(sub(lightSumMasked(c), mulhs(q, halfOff(sub(c.S, shr<1>(c.SA))))));
        return heldToAlpha(select(dz, shr<8>(c.S), r));
    }
};

struct ColorDodge {
    static constexpr bool kLiftBlack = true;
    static __m128i blend(__m128i s, __m128i d) {
        const __m128i sa = alpha(s), da = alpha(d);
        const __m128i num = mul(sa, d);
        const __m128i den = subs(adds(sa, k16(1)), s);
        const __m128i o = divide(float_lo(num), float_hi(num), float_lo(den), float_hi(den));
        const __m128i mix = shr<8>(mul(sa, _mm_min_epi16(o, da)));
        return adds(adds(mix, sub(s, shr<8>(mul(s, da)))), sub(d, shr<8>(mul(sa, d))));
    }
    // The covered source rounded back to 8 bits.
    static __m128i masked(__m128i s, __m128i d, __m128i f, __m128i) { return blend(shr<8>(covered(s, f)), d); }
};

struct Glow {
    static constexpr bool kLiftBlack = true;
    static __m128i blend(__m128i s, __m128i d) {
        const __m128i da = alpha(d);
        const __m128i num = shl<8>(d);
        const __m128i den = subs(k16(256), s);
        const __m128i o = divide(float_lo(num), float_hi(num), float_lo(den), float_hi(den));
        return sub(add(_mm_min_epi16(da, o), s), shr<8>(mul(da, s)));
    }
    static __m128i masked(__m128i s, __m128i d, __m128i f, __m128i) { return blend(shr<8>(covered(s, f)), d); }
};

struct SoftGlow {
    static __m128i blend(__m128i s, __m128i d) {
        const __m128i da = alpha(d);
        return sub(adds(d, s), shr<8>(subs(mul(d, s), mul(sub(da, d), sub(k16(256), s)))));
    }
    // 16384 is 1.0 in 8.6.
    static __m128i masked(__m128i s, __m128i d, __m128i f, __m128i) {
        const Covered c(s, d, f);
        const __m128i S6 = shr<2>(c.S), D6 = shr<2>(c.D), DA6 = shr<2>(c.DA);
        const __m128i x = subs(mulhi(S6, D6), mulhi(subs(DA6, D6), subs(k16(16384), S6)));
        return shr<6>(sub(adds(S6, D6), shl<2>(x)));
    }
};

// Multiply on one-byte pixels: (d × sat16(((s × k) >> 8) + 256 − k)) >> 8 with k = factor1_16 >> 8.
__m128i multiply8(__m128i s, __m128i d, __m128i k, __m128i base) {
    const __m128i w = adds(shr<8>(mul(s, k)), base);
    return mulhi(shl<8>(d), w);
}
void multiplyRow8(const GenericBlender& b, uint8_t* dst, const uint8_t* src, std::size_t n) {
    const int k = b.factor1_16() >> 8;
    const __m128i kk = k16(k), base = k16(256 - k);
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    for (std::size_t i = 0; i < n; ++i, src += step) {
        const __m128i r = multiply8(_mm_cvtsi32_si128(*src), _mm_cvtsi32_si128(dst[i]), kk, base);
        dst[i] = static_cast<uint8_t>(_mm_cvtsi128_si32(r));
    }
}
void multiplyRow8Aligned(const GenericBlender& b, uint8_t* dst, const uint8_t* src, std::size_t n) {
    const int k = b.factor1_16() >> 8;
    const __m128i kk = k16(k), base = k16(256 - k);
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    for (std::size_t i = 0; i < n; i += 16, src += 16 * step) {
        const __m128i s = step == 0 ? _mm_set1_epi8(static_cast<char>(*src))
                                    : _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        auto* p = reinterpret_cast<__m128i*>(dst + i);
        const __m128i d = _mm_load_si128(p);
        const __m128i lo = multiply8(_mm_unpacklo_epi8(s, zero()), _mm_unpacklo_epi8(d, zero()), kk, base);
        const __m128i hi = multiply8(_mm_unpackhi_epi8(s, zero()), _mm_unpackhi_epi8(d, zero()), kk, base);
        _mm_store_si128(p, _mm_packus_epi16(lo, hi));
    }
}

template <class Op>
void installOnePixel(KernelTable& k) {
    k.blend_row = row<Op>;
    k.blend_row_masked = row_masked<Op>;
}
template <class Op>
void installFourPixel(KernelTable& k) {
    installOnePixel<Op>(k);
    k.blend_row_aligned = row_aligned<Op>;
    k.blend_row_masked_aligned = row_masked_aligned<Op>;
}

}  // namespace

void install_separable_vector_kernels(int mode, KernelTable& k) {
    switch (mode) {
        case 1:
            installFourPixel<Multiply>(k);
            k.blend_row_8 = multiplyRow8;
            k.blend_row_8_aligned = multiplyRow8Aligned;
            break;
        case 2: installFourPixel<Add>(k); break;
        case 3: installFourPixel<Screen>(k); break;
        case 4: installFourPixel<Overlay>(k); break;
        case 5: installFourPixel<LightenDarken<true>>(k); break;
        case 6: installFourPixel<LightenDarken<false>>(k); break;
        case 13: installFourPixel<ColorBurn>(k); break;
        case 14: installFourPixel<LinearBurn>(k); break;
        case 15: installFourPixel<HardLight>(k); break;
        case 16: installFourPixel<SoftLight>(k); break;
        // No four-pixel forms: their aligned entries keep the defaults, which call these.
        case 21: installOnePixel<ColorDodge>(k); break;
        case 22: installOnePixel<Glow>(k); break;
        case 23: installFourPixel<SoftGlow>(k); break;
        default: break;
    }
}

}  // namespace npc
