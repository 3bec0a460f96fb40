// SSE2 kernels of Color, Hue, Saturation and Luminosity: one pixel per step in single precision on
// four lanes, P = s × Da and Q = d × Sa (the alpha lane of both Sa × Da), with the refined reciprocal
// instead of the divisions of the scale factor's terms; lum, max and min are spread over all lanes. The
// result lane is (256 (s + d) − (P + Q) + rint(W)) >> 8, W the blend term (Sa × Da in the alpha lane).

#include <emmintrin.h>

#include <cstdint>

#include "BrushRendering/LayerModes.h"
#include "BrushRendering/VectorLanes.h"

namespace npc {

namespace {

template <int lane>
__m128 broadcast(__m128 x) {
    return _mm_shuffle_ps(x, x, _MM_SHUFFLE(lane, lane, lane, lane));
}

// lum, max and min of the three colour lanes, in every lane; lum as 0.299 x0 + 0.587 x1 + 0.114 x2.
struct Spread {
    __m128 lum, max, min;
    explicit Spread(__m128 x) {
        const __m128 m = _mm_mul_ps(x, _mm_set_ps(0.0f, 0.114f, 0.587f, 0.299f));
        lum = _mm_add_ps(_mm_add_ps(broadcast<0>(m), broadcast<1>(m)), broadcast<2>(m));
        const __m128 x0 = broadcast<0>(x), x1 = broadcast<1>(x), x2 = broadcast<2>(x);
        max = _mm_max_ps(_mm_max_ps(x0, x1), x2);
        min = _mm_min_ps(_mm_min_ps(x0, x1), x2);
    }
};

enum class Mode { kColor, kHue, kSaturation, kLuminosity };

// n × rcp(d), the refined reciprocal.
__m128 quotient(__m128 n, __m128 d) {
    return _mm_mul_ps(n, rcp_ps(d));
}

template <Mode M>
uint32_t blendPixel(uint32_t s, uint32_t d) {
    const __m128i s32 = _mm_unpacklo_epi16(lanes::widen(s), lanes::zero());
    const __m128i d32 = _mm_unpacklo_epi16(lanes::widen(d), lanes::zero());
    // Exact products below 2^16, so the 16-bit multiply is enough.
    const __m128i p = _mm_mullo_epi16(s32, _mm_set1_epi32(static_cast<int>(d >> 24)));
    const __m128i q = _mm_mullo_epi16(d32, _mm_set1_epi32(static_cast<int>(s >> 24)));
    const __m128 P = _mm_cvtepi32_ps(p), Q = _mm_cvtepi32_ps(q);
    const __m128 sada = broadcast<3>(P);

    const bool baseIsP = M == Mode::kColor || M == Mode::kHue;
    const __m128 B = baseIsP ? P : Q;  // the colour whose deviation is scaled
    const Spread b(B), o(baseIsP ? Q : P);
    const __m128 L = M == Mode::kLuminosity ? o.lum : (baseIsP ? o.lum : b.lum);
    const __m128 clip = quotient(_mm_sub_ps(sada, L), _mm_sub_ps(b.max, b.lum));
    const __m128 floor = quotient(L, _mm_sub_ps(b.lum, b.min));
    __m128 k;
    __m128 defined = _mm_cmpneq_ps(b.min, b.max);
    if (M == Mode::kColor || M == Mode::kLuminosity) {
        k = _mm_min_ps(_mm_min_ps(_mm_set1_ps(1.0f), clip), floor);
    } else {
        const __m128 ratio = quotient(_mm_sub_ps(o.max, o.min), _mm_sub_ps(b.max, b.min));
        k = _mm_min_ps(_mm_min_ps(ratio, clip), floor);
        if (M == Mode::kHue) {
            defined = _mm_and_ps(defined, _mm_cmpneq_ps(o.min, o.max));
        }
    }
    k = _mm_and_ps(k, defined);
    const __m128 alphaLane = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
    const __m128 blend = _mm_add_ps(_mm_mul_ps(k, _mm_sub_ps(B, b.lum)), L);
    const __m128 w = _mm_or_ps(_mm_and_ps(alphaLane, sada), _mm_andnot_ps(alphaLane, blend));
    const __m128i sum = _mm_sub_epi32(_mm_slli_epi32(_mm_add_epi32(s32, d32), 8), _mm_add_epi32(p, q));
    const __m128i r = _mm_srai_epi32(_mm_add_epi32(sum, _mm_cvtps_epi32(w)), 8);
    const __m128i packed = _mm_packs_epi32(r, r);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(packed, packed)));
}

template <Mode M>
void row(const GenericBlender& b, uint32_t* dst, const uint32_t* src, std::size_t n) {
    layer::each_pixel(b, dst, src, n, blendPixel<M>);
}

// The plain kernels' coverage k = ((m × op16) >> 8) + 256 scales all four source lanes first, each to at
// least 1: s' = ((s × k) >> 16) + 1, exact in the unsigned high product. A destination word of 0 takes s'
// (what the blend gives it), Saturation any destination of alpha 0.
template <Mode M>
void rowMasked(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask, std::size_t n) {
    const auto op16 = static_cast<uint32_t>(b.opacity16());
    layer::each_pixel_masked(b, dst, src, mask, n, [op16](uint32_t s, uint32_t d, uint32_t m) {
        const int k = static_cast<int>(((m * op16) >> 8) + 256);
        const uint32_t sp = lanes::narrow(lanes::add(lanes::mulhi(lanes::widen(s), lanes::k16(k)), lanes::k16(1)));
        const bool takesSource = M == Mode::kSaturation ? (d >> 24) == 0 : d == 0;
        return takesSource ? sp : blendPixel<M>(sp, d);
    });
}

template <Mode M>
void install(KernelTable& k) {
    k.blend_row = row<M>;
    k.blend_row_masked = rowMasked<M>;
}

}  // namespace

void install_hsl_vector_kernels(int mode, KernelTable& k) {
    switch (mode) {
        case 8: install<Mode::kColor>(k); break;
        case 9: install<Mode::kHue>(k); break;
        case 10: install<Mode::kSaturation>(k); break;
        case 11: install<Mode::kLuminosity>(k); break;
        default: break;
    }
}

}  // namespace npc
